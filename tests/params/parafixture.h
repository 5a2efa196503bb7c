#pragma once
// The parameter list window on a copy of the system folder, talking to the
// simulated amplifier on a pty, with message boxes answered by the test.
#include "link/disptext.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/settings.h"
#include "linkfixture.h"
#include "params/paramet.h"
#include "platform/windows.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <ostream>

#include "qstringprint.h"

namespace paratest {

using namespace ssparams;

class ParaWin : public testsupport::LinkFixture {
  protected:
    void SetUp() override {
        sslink::Sys().Reset();
        platform::WindowsReset();
        ParamHooksGet().Reset();
        msgs.shown.clear();
    }

    void TearDown() override {
        if (win)
            delete win.data();
        platform::WindowsReset();
        QApplication::processEvents();
        testsupport::LinkFixture::TearDown();
    }

    // Settings and per-type file names as the start-up leaves them.
    void SetType(int type, int variant = 0, int paraFlag = 0) {
        sslink::SysState& s = sslink::Sys();
        s.AmpType = type;
        s.ModelVariant = variant;
        s.ParaFlag = paraFlag;
        s.DispTextFile = QStringLiteral("disp%1.dat").arg(type, 2, 10, QLatin1Char('0'));
        sslink::ReadSharedTexts(folder.Path() + s.DispTextFile, type);
        sslink::IdxLookupAll(folder.Path(), type, paraFlag, variant, true);
    }

    // The simulator of `type` (stations 0 to 2 on the multi-drop types,
    // station 0 the unit) and the window opened on it.
    paramet_frm* Open(int type, int variant = 0, int paraFlag = 0) {
        sim::AmpOptions o;
        o.ampType = type;
        o.sysFolder = folder.Path();
        o.modelVariant = variant;
        o.paraFlag = paraFlag;
        if (type == 12 || type == 13) {
            o.stationMode = true;
            o.stations = {0, 1, 2};
        }
        StartLink(o);
        if (HasFatalFailure())
            return nullptr;
        sslink::Link().SysPath = folder.Path();
        SetType(type, variant, paraFlag);
        win = qobject_cast<paramet_frm*>(OpenParamet());
        if (win)
            win->Form_Activate();
        return win;
    }

    // Reads all parameters with the read button.
    void ReadAll() {
        Amp().ClearLog();
        win->Command1_Click(2);
    }

    QStringList FramesOf(const QByteArray& cmd) const {
        QStringList out;
        for (const sim::LogEntry& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == cmd)
                out << QString::fromLatin1(e.data);
        return out;
    }

    // Selects row `row` as a click on the grid does and types `text`.
    void Type(int row, const QString& text) {
        win->Grid1->setCurrentCell(row, 2);
        win->Grid1_Click();
        win->Text11->setText(text);
        win->Text11_Enter();
    }

    void Param(int no, char f1, char f2, quint32 raw, int station = 0) {
        Amp().SetParam(station, no, {f1, f2, raw});
    }
    sim::Item ParamOf(int no, int station = 0) {
        sim::Item it;
        EXPECT_TRUE(Amp().GetParam(station, no, it)) << "parameter " << no;
        return it;
    }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter msgs;
    QPointer<paramet_frm> win;
};

} // namespace paratest
