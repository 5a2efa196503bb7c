#pragma once
// The program as a test drives it, on the simulated amplifier: the program's
// state reset before a test and the windows it left closed after it (for
// any fixture), and in ProgramFixture the type's display texts and
// parameter tables as the start-up reads them, a fresh system folder and
// scripted message boxes. WiredProgram adds the
// program wired from the start (table of windows, menus' dispatch) and its
// start for a type: settings, main window, then the amplifier on the port.
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/settings.h"
#include "linkfixture.h"
#include "mainwin/dispatch.h"
#include "mainwin/filemenu.h"
#include "mainwin/main_forms.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/numlibs.h"
#include "mainwin/program.h"
#include "person.h"
#include "platform/windows.h"
#include "scripteddialog.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"
#include "wirewaits.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

// The settings, the link, the menus, the main window's and the File menu's
// hooks, the numeric libraries, the list of windows and the table of
// windows, all as before the program starts.
inline void ResetProgram() {
    sslink::Link().Reset();
    sslink::Sys().Reset();
    sslink::MainMenus().Reset();
    mainwin::MainWinHooksGet().Reset();
    mainwin::NumLibsReset();
    platform::WindowsReset();
    sslink::FormTableReset();
    mainwin::FileMenuHooksGet().Reset();
}

// Deletes every top-level window a test left open and empties the list of
// windows.
inline void CloseWindows() {
    for (int i = platform::WindowCount() - 1; i >= 0; --i)
        if (QWidget* w = platform::WindowAt(i); w && !w->parentWidget())
            delete w;
    platform::WindowsReset();
    QApplication::processEvents();
}

// Makes `w`, a child window of the main window, the active one through
// the main window's area, as a click on its frame does: the main window
// runs its activation handler.
inline void ActivateChild(QWidget* w) {
    auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    if (area->activeSubWindow() == sub)
        area->setActiveSubWindow(nullptr); // activated afresh, as a user coming back
    area->setActiveSubWindow(sub);
    QApplication::processEvents();
}

// Clicks the close box of `w`'s frame in the main window's area (or of `w`
// itself when it has no frame), as a person closes a window.
inline void CloseBox(QWidget* w) {
    if (!w)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->close();
    else
        w->close();
}

// Clicks the middle of the title bar of `w`'s frame in the main window's
// area, as a person brings a window to the front.
inline void ClickTitle(QWidget* w) {
    auto* frame = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
    if (!frame) {
        ADD_FAILURE() << "the window has no frame in the main window's area";
        return;
    }
    const int h = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, h / 2));
}

// Chooses menu item `index` of item array `array` of the main window as a
// person does: its action is triggered, so a disabled item opens nothing;
// the events it leaves (activations, deferred deletes) run. False when the
// item is missing or disabled.
inline bool ChooseMenuItem(int array, int index) {
    mainwin::mdimain_frm* main = mainwin::MainForm();
    QAction* a = main ? main->Item(array, index) : nullptr;
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    QApplication::processEvents();
    return true;
}

// The menu items (array, index) that open window `form` (the parameter
// list has one for a servo station and one for the unit).
inline std::vector<std::pair<int, int>> MenuItemsOf(const QString& form) {
    static const std::pair<const char*, std::pair<int, int>> items[] = {
        {"monidsp_frm", {3, 0}},   {"highmoni_frm", {3, 1}},  {"TjkMoni_frm", {3, 2}},
        {"alarm_frm", {4, 0}},     {"alarmhis_frm", {4, 1}},  {"alarmdsp_frm", {4, 2}},
        {"didodsp_frm", {5, 0}},   {"funcdsp_frm", {5, 1}},   {"funcdsp2_frm", {5, 1}},
        {"rotrea_frm", {5, 2}},    {"poweron_frm", {5, 3}},   {"swnum_frm", {5, 4}},
        {"motinf_frm", {5, 5}},    {"inertia_frm", {5, 6}},   {"absdata_frm", {5, 7}},
        {"vcauto_frm", {5, 8}},    {"name_frm", {5, 9}},      {"unitlst_frm", {5, 10}},
        {"closedfc_frm", {5, 11}}, {"closedre_frm", {5, 12}}, {"paramet_frm", {6, 0}},
        {"paramet_frm", {6, 4}},   {"parasta_frm", {6, 5}},   {"jogope_frm", {7, 0}},
        {"posope_frm", {7, 1}},    {"motor_frm", {7, 2}},     {"doout_frm", {7, 3}},
        {"prgope_frm", {7, 4}},    {"stepsend_frm", {7, 5}},  {"prgtest_frm", {7, 6}},
    };
    std::vector<std::pair<int, int>> out;
    for (const auto& [name, item] : items)
        if (form == QLatin1String(name))
            out.push_back(item);
    return out;
}

// Opens window `form` through the first enabled menu item for it, as a
// click does (the window's load, show and first activation run as the
// program runs them); the window, or nullptr when it did not stay open.
// A failure is added when no item for it is there and on.
inline QWidget* OpenFromMenu(const QString& form) {
    for (const auto& [array, index] : MenuItemsOf(form))
        if (ChooseMenuItem(array, index))
            return platform::WindowFind(form);
    ADD_FAILURE() << "no menu item for " << form.toStdString() << " is there and on";
    return nullptr;
}

// Chooses item `item` of the main window's File menu (0 Open, 1 Save, 2
// Print) as a person does with the mouse: the menu opened under its title,
// then a click on the item. The menu is closed again if it stays up.
inline void ClickFileItem(mainwin::mdimain_frm* main, int item) {
    QAction* a = main ? main->Item(1, item) : nullptr;
    QMenu* menu = nullptr;
    for (QObject* o : a ? a->associatedObjects() : QObjectList())
        if ((menu = qobject_cast<QMenu*>(o)))
            break;
    if (!menu) {
        ADD_FAILURE() << "File item " << item << " is in no menu";
        return;
    }
    menu->popup(main->mapToGlobal(QPoint(0, 0)));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    menu->hide();
}

class ProgramFixture : public LinkFixture {
  protected:
    // The display texts and the parameter tables of `type` (parameter class
    // `paraFlag`, variant `variant`) from the test's system folder.
    void LoadTypeTables(int type, int paraFlag = 0, int variant = 0) {
        sslink::SysState& s = sslink::Sys();
        s.DispTextFile = QStringLiteral("disp%1.dat").arg(type, 2, 10, QLatin1Char('0'));
        sslink::ReadSharedTexts(folder.Path() + s.DispTextFile, type);
        sslink::IdxLookupAll(folder.Path(), type, paraFlag, variant, true);
    }

    TempSysFolder folder;
    ScriptedPresenter msgs;
};

class WiredProgram : public ProgramFixture {
  protected:
    void SetUp() override {
        ResetProgram();
        WireProgram();
    }

    void TearDown() override {
        CloseWindows();
        LinkFixture::TearDown();
        sslink::FormTableReset();
        mainwin::NumLibsReset();
    }

    // The table of windows and the menus' dispatch as the program sets them
    // up; ending the program ends nothing.
    void WireProgram() {
        mainwin::RegisterFeatureForms();
        mainwin::InstallDispatch();
        mainwin::MainWinHooksGet().EndProgram = [] {};
        sslink::Link().SysPath = folder.Path();
    }

    // The type's settings as the start-up leaves them, the main window and
    // the simulated amplifier of the type on the program's port, answering
    // as the program's station, or as `unitStations` (station `unit` the
    // unit) where the test names them.
    void StartWired(int type, int variant, sim::AmpOptions o, std::vector<int> unitStations = {},
                    int unit = 0) {
        sslink::SysState& s = sslink::Sys();
        s.AmpType = type;
        s.ModelVariant = variant;
        s.BaudNo = 1;
        LoadTypeTables(type, 0, variant);
        s.UnitStaNo = QStringLiteral("%1").arg(unit, 2, 10, QLatin1Char('0'));
        s.PicPath = folder.Path();
        mainwin::ShowMain();
        main = mainwin::MainForm();
        ASSERT_TRUE(main);
        o.ampType = type;
        o.modelVariant = variant;
        o.sysFolder = folder.Path();
        o.stationMode = sslink::Link().StaNoMode == 1;
        o.stations = {sim::StationNumber(sslink::Link().StaChar.at(0))};
        if (!unitStations.empty())
            o.stations = unitStations;
        o.unitStation = unit;
        StartLink(o);
        sslink::Link().SysPath = folder.Path();
        sta = o.stations.front();
        msgs.shown.clear();
    }

    // The window `form` that menu item (array, index) opens, triggered as a
    // click does; nullptr, with a failure added, when the item is off.
    QWidget* MenuOpen(int array, int index, const QString& form) {
        QAction* a = main ? main->Item(array, index) : nullptr;
        if (!a || !a->isEnabled()) {
            ADD_FAILURE() << "menu item " << array << "," << index << " is not there or off";
            return nullptr;
        }
        a->trigger();
        QApplication::processEvents();
        return platform::WindowFind(form);
    }
    // File item `item` (0 Open, 1 Save, 2 Print) of the main window's File
    // menu, triggered as a click does, with `files` answering the file
    // dialog with `path` (none for "").
    void FileMenu(ScriptedFileDialog& files, int item, const QString& path) {
        // The window in front enables its File items when it is activated,
        // which may still be on its way from the event loop.
        QAction* a = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                a = main ? main->Item(1, item) : nullptr;
                return a && a->isEnabled();
            },
            30000);
        ASSERT_TRUE(a && a->isEnabled()) << "File item " << item << " is not there or off after 30 s";
        if (!path.isEmpty())
            files.Answer(path);
        a->trigger();
        QApplication::processEvents();
    }

    // File item `item` chosen with the mouse as a person does (a click on
    // the File menu's title, one on the item), `files` answering the file
    // dialog with `path`.
    void FileMenuByMouse(ScriptedFileDialog& files, int item, const QString& path) {
        person::Activate(main);
        QAction* entry = main ? main->Item(0, 0) : nullptr;
        QAction* a = main ? main->Item(1, item) : nullptr;
        ASSERT_TRUE(entry && a && a->isEnabled()) << "File item " << item << " is not there or off";
        files.Answer(path);
        ASSERT_TRUE(person::ChooseByMouse(main->menuBar(), entry, a)) << "the File menu did not open";
        QApplication::processEvents();
    }
    // A click on `w` as a person makes it, the amplifier's answers awaited.
    void ClickAndWait(QWidget* w) {
        person::Click(w);
        amp_->WaitIdle(60000);
        QApplication::processEvents();
    }

    // Chooses menu item (array, index) as a person does (ChooseMenuItem).
    bool MenuItem(int array, int index) { return ChooseMenuItem(array, index); }

    // Makes `w` the active child window (ActivateChild).
    void Activate(QWidget* w) { ActivateChild(w); }

    QPointer<mainwin::mdimain_frm> main;
    int sta = 0;
};

} // namespace testsupport
