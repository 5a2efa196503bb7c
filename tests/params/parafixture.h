#pragma once
// The parameter list window as the Parameter menu opens it, on a copy of
// the system folder, talking to the simulated amplifier on a pty, with
// message boxes answered by the test.
#include "link/disptext.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/settings.h"
#include "params/paramet.h"
#include "platform/windows.h"
#include "programfixture.h"
#include "typing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

#include "qstringprint.h"

namespace paratest {

using namespace ssparams;

class ParaWin : public testsupport::WiredProgram {
  protected:
    void SetUp() override {
        testsupport::ResetProgram();
        ParamHooksGet().Reset();
        WireProgram();
        msgs.shown.clear();
    }

    // Settings and per-type file names as the start-up leaves them.
    void SetType(int type, int variant = 0, int paraFlag = 0) {
        sslink::SysState& s = sslink::Sys();
        s.AmpType = type;
        s.ModelVariant = variant;
        s.ParaFlag = paraFlag;
        LoadTypeTables(type, paraFlag, variant);
        s.PicPath = folder.Path();
    }

    // The type's settings, the main window, the simulator of `type` on the
    // program's port (stations 0 to 2 on the multi-drop types, station 0
    // the unit and the current one) and the window opened from its menu
    // item, activated by the program.
    paramet_frm* Open(int type, int variant = 0, int paraFlag = 0) {
        SetType(type, variant, paraFlag);
        mainwin::ShowMain();
        main = mainwin::MainForm();
        if (!main) {
            ADD_FAILURE() << "no main window";
            return nullptr;
        }
        sim::AmpOptions o;
        o.ampType = type;
        o.sysFolder = folder.Path();
        o.modelVariant = variant;
        o.paraFlag = paraFlag;
        o.stationMode = sslink::Link().StaNoMode == 1;
        if (type == 12 || type == 13)
            o.stations = {0, 1, 2};
        else if (o.stationMode)
            o.stations = {sim::StationNumber(sslink::Link().StaChar.at(0))};
        const QByteArray station = sslink::Link().StaChar;
        StartLink(o);
        if (HasFatalFailure())
            return nullptr;
        sslink::Link().SysPath = folder.Path();
        sslink::Link().StaChar = station;
        msgs.shown.clear();
        win = qobject_cast<paramet_frm*>(testsupport::OpenFromMenu(QStringLiteral("paramet_frm")));
        return win;
    }

    // Reads all parameters with the read button.
    void ReadAll() {
        Amp().ClearLog();
        QTest::mouseClick(win->Command1[2], Qt::LeftButton);
    }

    // Leaves no child window active, as the main window's area does when
    // the activation goes elsewhere: the list is deactivated.
    void Deactivate() {
        main->Area()->setActiveSubWindow(nullptr);
        QApplication::processEvents();
    }

    // A window that sends nothing while it opens and is activated, opened
    // from its menu: the first of those the type has.
    QWidget* OpenQuiet() {
        for (auto [array, index] : {std::pair{4, 1}, std::pair{5, 4}, std::pair{3, 3}})
            if (MenuItem(array, index))
                if (QWidget* w = ActiveChild(); w && w != win)
                    return w;
        return nullptr;
    }
    QWidget* ActiveChild() const {
        QMdiSubWindow* sub = main ? main->Area()->activeSubWindow() : nullptr;
        return sub ? sub->widget() : nullptr;
    }
    // Sends `key` to the entry box as the keyboard does, the box focused.
    void KeyToEntry(QKeyEvent& key) {
        testsupport::FocusOn(win->Text11);
        QApplication::sendEvent(QApplication::focusWidget(), &key);
    }

    // Clicks cell (row, column) of the grid, scrolled into view first.
    void ClickCell(int row, int column) {
        const QModelIndex at = win->Grid1->model()->index(row, column);
        win->Grid1->scrollTo(at);
        QTest::mouseClick(win->Grid1->viewport(), Qt::LeftButton, {},
                          win->Grid1->visualRect(at).center());
    }

    // Selects row `row` as a click on the grid does and types `text`,
    // ended by Enter.
    void Type(int row, const QString& text) {
        ClickCell(row, 2);
        testsupport::ActivateAndFocus(main);
        testsupport::Type(win->Text11, text);
        testsupport::KeyToFocus(Qt::Key_Return);
    }

    QStringList FramesOf(const QByteArray& cmd) const {
        QStringList out;
        for (const sim::LogEntry& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == cmd)
                out << QString::fromLatin1(e.data);
        return out;
    }

    void Param(int no, char f1, char f2, quint32 raw, int station = 0) {
        Amp().SetParam(station, no, {f1, f2, raw});
    }
    sim::Item ParamOf(int no, int station = 0) {
        sim::Item it;
        EXPECT_TRUE(Amp().GetParam(station, no, it)) << "parameter " << no;
        return it;
    }

    QPointer<paramet_frm> win;
};

} // namespace paratest
