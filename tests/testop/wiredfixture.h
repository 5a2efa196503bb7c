#pragma once
// The program as wired, on the simulated amplifier: the main window with
// its menus and table of windows, a fresh system folder, scripted message
// boxes and file dialogs, and the frames the amplifier received.
#include "scripteddialog.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "link/trace.h"
#include "linkfixture.h"
#include "mainwin/dispatch.h"
#include "mainwin/filemenu.h"
#include "link/formtable.h"
#include "mainwin/main_forms.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/numlibs.h"
#include "mainwin/program.h"
#include "platform/filedialog.h"
#include "platform/serialport.h"
#include "platform/windows.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <deque>

namespace wiredtest {

using testsupport::ScriptedFileDialog;

class WiredTest : public testsupport::LinkFixture {
  protected:
    void SetUp() override {
        sslink::Link().Reset();
        sslink::Sys().Reset();
        sslink::MainMenus().Reset();
        mainwin::MainWinHooksGet().Reset();
        mainwin::NumLibsReset();
        platform::WindowsReset();
        sslink::FormTableReset();
        mainwin::FileMenuHooksGet().Reset();
        mainwin::RegisterFeatureForms();
        mainwin::InstallDispatch();
        mainwin::MainWinHooksGet().EndProgram = [] {};
        sslink::Link().SysPath = folder.Path();
    }

    void TearDown() override {
        for (int i = platform::WindowCount() - 1; i >= 0; --i)
            if (QWidget* w = platform::WindowAt(i); w && !w->parentWidget())
                delete w;
        platform::WindowsReset();
        QApplication::processEvents();
        LinkFixture::TearDown();
        sslink::FormTableReset();
        mainwin::NumLibsReset();
    }

    // The type's settings as the start-up leaves them, the main window and
    // the simulated amplifier of the type on the program's port.
    void Start(int type, int variant = 0, sim::AmpOptions o = {}) {
        sslink::SysState& s = sslink::Sys();
        s.AmpType = type;
        s.ModelVariant = variant;
        s.BaudNo = 1;
        s.DispTextFile = QStringLiteral("disp%1.dat").arg(type, 2, 10, QLatin1Char('0'));
        sslink::ReadSharedTexts(folder.Path() + s.DispTextFile, type);
        sslink::IdxLookupAll(folder.Path(), type, 0, variant, true);
        s.UnitStaNo = QStringLiteral("00");
        s.PicPath = folder.Path();
        mainwin::ShowMain();
        main = mainwin::MainForm();
        ASSERT_TRUE(main);
        o.ampType = type;
        o.modelVariant = variant;
        o.sysFolder = folder.Path();
        o.stationMode = sslink::Link().StaNoMode == 1;
        o.stations = {sim::StationNumber(sslink::Link().StaChar.at(0))};
        if (type == 12 || type == 13)
            o.stations = {0, 1};
        o.unitStation = 0;
        StartLink(o);
        sslink::Link().SysPath = folder.Path();
        sta = o.stations.front();
        msgs.shown.clear();
    }

    template <class W> W* Menu(int array, int index) {
        main->submenu_Click(array, index);
        QApplication::processEvents();
        return qobject_cast<W*>(platform::WindowFind(Names(array, index)));
    }
    static QString Names(int array, int index);

    QStringList Sent() const {
        QStringList out;
        for (const auto& e : amp_->Log())
            out << QString::fromLatin1(e.cmd + ' ' + e.data);
        return out;
    }
    int Count(const QString& prefix) const {
        int n = 0;
        for (const QString& f : Sent())
            n += f.startsWith(prefix) ? 1 : 0;
        return n;
    }
    int IndexOf(const QString& frame, int from = 0) const { return Sent().indexOf(frame, from); }
    bool Open(const char* name) const { return platform::WindowLoaded(QString::fromLatin1(name)); }
    std::string Dump() const {
        return (Sent().join(" | ") + "  msgs: " + msgs.Numbers().join(' ')).toStdString();
    }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter msgs;
    QPointer<mainwin::mdimain_frm> main;
    int sta = 0;
};

inline QString WiredTest::Names(int array, int index) {
    static const std::map<std::pair<int, int>, const char*> n = {
        {{2, 3}, "autoope_frm"}, {{7, 2}, "motor_frm"},    {{7, 3}, "doout_frm"},
        {{7, 4}, "prgope_frm"},  {{7, 5}, "stepsend_frm"},
    };
    auto it = n.find({array, index});
    return it == n.end() ? QString() : QString::fromLatin1(it->second);
}

} // namespace wiredtest
