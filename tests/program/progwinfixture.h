#pragma once
// The program data window and its editors as a user reaches them: the main
// window on a copy of the system folder, the window opened from the
// Programs menu, programs chosen in its list box by key and opened with
// its edit button, against the simulated amplifier on a pty, message boxes
// answered by the test.
#include "link/disptext.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/settings.h"
#include "platform/windows.h"
#include "program/prgdata.h"
#include "program/prgedit.h"
#include "program/prglang.h"
#include "program/prgstore.h"
#include "programfixture.h"
#include "typing.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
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

class ProgWinTest : public testsupport::WiredProgram {
  protected:
    void SetUp() override { Start(14, 1); }

    // The program wired and started for `type`, the amplifier on its port.
    void Start(int type, int variant) {
        testsupport::ResetProgram();
        Prg().Reset();
        WireProgram();
        StartWired(type, variant, {});
        amp_->WaitIdle(60000);
        amp_->ClearLog();
        boxes.shown.clear();
    }

    void TearDown() override {
        sslink::Sys().ParaBusy = {};
        PrgEditors().UnloadAll();
        WiredProgram::TearDown();
        SetPrgWin(nullptr);
        Prg().Reset();
    }

    // The program data window opened from the Programs menu; nullptr, with
    // a failure added, when the menu does not offer it.
    prgope2_frm* Open() {
        QAction* programs = main ? main->Item(0, 9) : nullptr;
        if (!programs || !programs->isEnabled()) {
            ADD_FAILURE() << "the Programs menu is off";
            return nullptr;
        }
        win = qobject_cast<prgope2_frm*>(MenuOpen(10, 0, PrgDataName));
        return win;
    }

    // The editor of program p (0 = program 1; 16 the reference view once
    // listed), chosen in the data window's list box by key and opened with
    // its edit button.
    prgedit2_frm* Edit(int p) {
        if (!win && !Open())
            return nullptr;
        testsupport::ActivateChild(win);
        if (!testsupport::ChooseEntry(win->Combo1, p))
            return nullptr;
        win->Command1[2]->click();
        QApplication::processEvents();
        return PrgEditors().Editor(p);
    }

    // Replaces the editor's text by `lines`, typed key by key, each line
    // ended by Enter but the last.
    void TypeInto(prgedit2_frm* ed, const QStringList& lines) {
        testsupport::RetypeText(main, ed->Text1, lines, false);
    }

    // The close box of the data window: true when the window is gone.
    bool CloseData() {
        testsupport::CloseBox(win);
        QApplication::processEvents();
        return !platform::WindowLoaded(PrgDataName);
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
    // The frames sent ("cmd data") and the message numbers shown.
    std::string Dump() const {
        QStringList f;
        for (const sim::LogEntry& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame)
                f << QString::fromLatin1(e.cmd + ' ' + e.data);
        return (f.join(" | ") + "  msgs: " + boxes.Numbers().join(' ')).toStdString();
    }
    void Click(int k) {
        win->Command1[size_t(k)]->click();
        amp_->WaitIdle(60000);
    }
    sim::PrgMemory Memory() const { return amp_->Program(0); }

    testsupport::ScriptedPresenter& boxes = msgs;
    QPointer<prgope2_frm> win;
};

} // namespace pwtest
