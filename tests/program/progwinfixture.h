#pragma once
// The program data window and its editors against the simulated amplifier
// on a pty, on a copy of the system folder, message boxes answered by the
// test.
#include "link/disptext.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/settings.h"
#include "linkfixture.h"
#include "platform/windows.h"
#include "program/prgdata.h"
#include "program/prgedit.h"
#include "program/prglang.h"
#include "program/prgstore.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <map>
#include <vector>

namespace pwtest {

using namespace ssprog;

constexpr quint32 STOPW = 0x01000000;

// The program memory an amplifier holding `progs` has (program k of the
// list is program k + 1; an empty one is left out of the directory), its
// directory and its checksum worked out as a plain sum.
inline sim::PrgMemory Image(const std::vector<std::vector<quint32>>& progs) {
    sim::PrgMemory m;
    m.words[0] = STOPW;
    int next = 1;
    for (size_t p = 0; p < progs.size(); ++p) {
        if (progs[p].empty())
            continue;
        m.words[121 + p / 4] |= quint32(next) << (8 * (3 - p % 4));
        for (quint32 w : progs[p])
            m.words[next++] = w;
    }
    quint64 sum = 0;
    for (int a = 0; a < 125; ++a)
        sum += m.words[a];
    m.words[125] = quint32(sum);
    return m;
}

class ProgWinTest : public testsupport::LinkFixture {
  protected:
    void SetUp() override { Start(14, 1); }

    void Start(int type, int variant) {
        sim::AmpOptions o;
        o.ampType = type;
        StartLink(o);
        sslink::Sys().Reset();
        sslink::Link().SysPath = folder.Path();
        Prg().Reset();
        boxes.shown.clear();
        sslink::SysState& s = sslink::Sys();
        s.AmpType = type;
        s.ModelVariant = variant;
        s.DispTextFile = QStringLiteral("disp%1.dat").arg(type, 2, 10, QLatin1Char('0'));
        sslink::ReadSharedTexts(folder.Path() + s.DispTextFile, type);
    }

    void TearDown() override {
        sslink::Sys().ParaBusy = {};
        PrgEditors().UnloadAll();
        delete win.data();
        for (int i = platform::WindowCount() - 1; i >= 0; --i)
            delete platform::WindowAt(i);
        platform::WindowsReset();
        QApplication::processEvents();
        SetPrgWin(nullptr);
        Prg().Reset();
        LinkFixture::TearDown();
    }

    prgope2_frm* Open() {
        auto* w = new prgope2_frm;
        platform::WindowLoad(w, PrgDataName);
        win = w;
        if (!w->Form_Load())
            return nullptr;
        w->show();
        return w;
    }

    // Committed text of program p (index), compiled as an editor check does.
    void SetProgram(int p, const QString& text) {
        Prg().PrgStore[size_t(p)].WorkText = text;
        Prg().PrgRangeChk = -1;
        ASSERT_EQ(PrgCompile(p), -1) << text.toStdString();
        Prg().PrgRangeChk = 0;
    }

    std::vector<sim::LogEntry> Frames(const QByteArray& cmd) const {
        std::vector<sim::LogEntry> out;
        for (const sim::LogEntry& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == cmd)
                out.push_back(e);
        return out;
    }
    QByteArrayList Data(const QByteArray& cmd) const {
        QByteArrayList l;
        for (const sim::LogEntry& e : Frames(cmd))
            l << e.data;
        return l;
    }
    void Click(int k) {
        win->Command1[size_t(k)]->click();
        amp_->WaitIdle(60000);
    }
    sim::PrgMemory Memory() const { return amp_->Program(0); }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
    QPointer<prgope2_frm> win;
};

} // namespace pwtest
