// Program operation as the program opens it (Test menu, File menu, its
// buttons), against the simulated amplifier: the runs, stops, the watchdog,
// the editor, the closing and the automatic start.
#include "files/prgfile.h"
#include "mainwin/staset.h"
#include "link/startup.h"
#include "testop/autoope.h"
#include "testop/prgedit.h"
#include "testop/prgope.h"
#include "typing.h"
#include "wiredfixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace wiredtest;
using testop::prgope_frm;

namespace {

QByteArray Slurp(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PrgOpe : public WiredTest {
  protected:
    // Ends one case of a table: the window closed without its save question,
    // the program and the simulator gone, so that the next case starts anew.
    void EndCase() {
        if (QWidget* p = platform::WindowFind("prgope_frm")) {
            ssfiles::Prg().PrgChanged = 0;
            p->close();
        }
        QApplication::processEvents();
        delete main;
        platform::WindowsReset();
        LinkFixture::TearDown();
    }
    // Program operation opened from the Test menu with `program` loaded
    // through the File menu.
    prgope_frm* OpenWith(int type, const QByteArray& program) {
        Start(type);
        prgope_frm* w = Menu<prgope_frm>(7, 4);
        if (!w)
            return nullptr;
        if (!program.isEmpty()) {
            folder.Write(QStringLiteral("t.prg"), program);
            files.Answer(folder.File(QStringLiteral("t.prg")));
            mainwin::FileMenuClick(0);
        }
        amp_->ClearLog();
        msgs.shown.clear();
        return w;
    }
    // The frames of the program itself: what the watchdog, the ready waits
    // and the waits' reads add between them left out.
    QStringList Program() const {
        QStringList out;
        for (const QString& f : Sent())
            if (!f.startsWith("2A 02") && !f.startsWith("2A 0A") && !f.startsWith("2A 0B") &&
                !f.startsWith("12 80") && !f.startsWith("2A 01") && !f.startsWith("03 "))
                out << f;
        return out;
    }
    void Click(prgope_frm* w, int i) { QTest::mouseClick(w->Command1[size_t(i)], Qt::LeftButton); }
    // Clicks button `i` of the window as a person does while the run waits
    // on the amplifier: at the first reply wait once the amplifier has
    // received `n` frames beginning with `frame`.
    void ClickWhen(prgope_frm* w, int i, const QString& frame, int n) {
        QPointer<prgope_frm> p(w);
        clicker_.reset(); // one watcher at a time
        clicker_ = std::make_unique<testsupport::AtWaitWhen>(
            [this, frame, n] { return Count(frame) >= n; },
            [this, p, i] {
                if (p)
                    Click(p, i);
            });
    }
    std::unique_ptr<testsupport::AtWaitWhen> clicker_;
    ScriptedFileDialog files;
};

TEST_F(PrgOpe, TimesThreeWithStopSyncAndMove) {
    prgope_frm* w = OpenWith(5, "TIMES(3)\r\nSTC(10)\r\nSPN(3000)\r\nSYNC(3)\r\nMOV(20000)\r\n"
                                "STOP\r\nTIM(1)\r\n");
    ASSERT_TRUE(w) << Dump();
    EXPECT_EQ(w->List1->count(), 7);
    EXPECT_EQ(w->Label4->text(), folder.File("t.prg"));
    // The machine answers the wait after a few reads.
    amp_->SetTestInputAfter(sta, 1u << 3, 3);
    Click(w, 0);
    const QStringList entry = {"A1 0000000000", "A0 131EA5", "90 001EA5", "8B 000002",
                               "A1 00000000C2"};
    const QStringList pass = {"A0 100000000A", "A0 110BB8", "A0 1200004E20"};
    EXPECT_EQ(Program(), entry + pass + pass + pass) << Dump();
    EXPECT_EQ(msgs.Numbers(), QStringList({"0086"}));
    EXPECT_GE(Count("2A 01"), 4) << "the first pass waited for input 3";
    EXPECT_EQ(Count("03 00"), 0) << "STOP ends each pass before TIM";
    EXPECT_GE(amp_->TestState(sta).pos, 3 * 20000.0 - 1);
    EXPECT_EQ(w->List1->currentRow(), 5) << "the STOP line was the last shown";
    EXPECT_TRUE(w->Command1[0]->isEnabled());
    EXPECT_TRUE(w->Timer1->isActive()) << "the watchdog keeps running after the run";
    EXPECT_EQ(amp_->TestState(sta).mode, '2');
    // A second Start makes no checks and asks nothing, but enters again.
    amp_->ClearLog();
    Click(w, 0);
    EXPECT_EQ(Program().mid(0, 4),
              QStringList({"A0 131EA5", "90 001EA5", "8B 000002", "A1 00000000C2"}))
        << Dump();
    EXPECT_EQ(msgs.Numbers(), QStringList({"0086"}));
    // Closing leaves the mode with the stop and the exit rows.
    amp_->ClearLog();
    Click(w, 3);
    EXPECT_EQ(Program(), QStringList({"A0 131EA5", "A0 131EA5", "8B 201EA5", "A1 0000000000",
                                      "8B 211EA5", "8B 221EA5", "8B 000000"}))
        << Dump();
    EXPECT_FALSE(Open("prgope_frm"));
    EXPECT_EQ(amp_->TestState(sta).mode, '0');
}

// A program file whose STC the editor refuses (60000; the editor takes up
// to 50000), or whose TIM is beyond the number the loader reads, is not
// taken: "0015" names the line, "0242" the line, the reason and the file, and Start
// then runs the program held before; nothing of the file reaches the
// amplifier. Before, a file's STC up to 99999 was taken and sent.
TEST_F(PrgOpe, AProgramFileWithAValueTheEditorRefusesIsNotTakenNorRun) {
    prgope_frm* w = OpenWith(5, "SPN(10)\r\n");
    ASSERT_TRUE(w) << Dump();
    const struct {
        const char* program;
        const char* number;
        const char* said;
    } files_[] = {{"SPN(20)\r\nSTC(60000)\r\n", "0015", " STC(60000)"},
                  {"SPN(20)\r\nTIM(40000)\r\n", "0242",
                   "\r\nLine 2: the number of \"TIM(40000)\" is too large"}};
    for (const auto& f : files_) {
        SCOPED_TRACE(f.program);
        folder.Write(QStringLiteral("bad.prg"), f.program);
        files.Answer(folder.File(QStringLiteral("bad.prg")));
        msgs.shown.clear();
        mainwin::FileMenuClick(0);
        ASSERT_EQ(msgs.Numbers(), QStringList{f.number});
        EXPECT_TRUE(msgs.shown[0].text.contains(f.said)) << msgs.shown[0].text.toStdString();
        if (QString(f.number) == "0242") {
            EXPECT_TRUE(msgs.shown[0].text.endsWith(" (" + folder.File("bad.prg") + ")"))
                << msgs.shown[0].text.toStdString();
        }
        EXPECT_EQ(w->Label4->text(), folder.File("t.prg"));
        ASSERT_EQ(w->List1->count(), 1);
        EXPECT_EQ(w->List1->item(0)->text(), "SPN(10)");
    }
    amp_->ClearLog();
    msgs.shown.clear();
    Click(w, 0);
    const QStringList ran = Program();
    EXPECT_TRUE(ran.contains("A0 11000A")) << Dump();
    EXPECT_FALSE(ran.contains("A0 110014")) << Dump();
    EXPECT_TRUE(ran.filter("A0 10").isEmpty()) << Dump();
    Click(w, 3);
}

TEST_F(PrgOpe, StopEndsASyncWaitAtOnceButNotATimedWait) {
    prgope_frm* w = OpenWith(5, "SYNC(4)\r\nSPN(10)\r\n");
    ASSERT_TRUE(w);
    ClickWhen(w, 1, "2A 01", 3);
    Click(w, 0);
    EXPECT_EQ(Count("A0 11"), 0) << "the line after the wait never ran: " << Dump();
    EXPECT_EQ(Program().last(), "A0 131EA5");
    EXPECT_EQ(w->StopReq, 1);
    EXPECT_TRUE(w->Command1[0]->isEnabled());
    EXPECT_EQ(w->List1->currentRow(), 0) << "the stop shows the first line again";

    // TIM(2): the stop's row goes out at once, the wait runs out first.
    prgope_frm* v = w;
    folder.Write(QStringLiteral("u.prg"), "TIM(2)\r\nSPN(10)\r\n");
    files.Answer(folder.File(QStringLiteral("u.prg")));
    mainwin::FileMenuClick(0);
    amp_->ClearLog();
    ClickWhen(v, 1, "03 00", 2);
    Click(v, 0);
    const QStringList s = Sent();
    const int stop = s.indexOf("A0 131EA5", 1);
    ASSERT_GT(stop, 0) << Dump();
    EXPECT_GT(s.lastIndexOf("03 00"), stop) << "the wait went on after the stop: " << Dump();
    EXPECT_EQ(Count("A0 11"), 0) << Dump();
}

// Shift alone pressed while the run waits on the amplifier: the stop's row
// is the next request on the wire, after the reply under way, and the line
// after the wait never runs.
TEST_F(PrgOpe, ShiftDuringARunStopsItAfterTheReplyUnderWay) {
    prgope_frm* w = OpenWith(5, "SYNC(4)\r\nSPN(10)\r\n");
    ASSERT_TRUE(w);
    qsizetype at = -1;
    testsupport::AtWaitWhen shift([this] { return Count("2A 01") >= 3; },
                                  [&] {
                                      at = Sent().size();
                                      testsupport::KeyToFocus(Qt::Key_Shift, Qt::ShiftModifier);
                                  });
    Click(w, 0);
    ASSERT_TRUE(shift.Done()) << Dump();
    const QStringList s = Sent();
    ASSERT_GT(s.size(), at) << Dump();
    EXPECT_EQ(s[at], "A0 131EA5") << "the stop goes out after the reply under way: " << Dump();
    EXPECT_EQ(Count("A0 11"), 0) << "the line after the wait never ran: " << Dump();
    EXPECT_EQ(w->StopReq, 1);
}

TEST_F(PrgOpe, WatchdogAlarmStopsTheRunAndTheWindowStays) {
    prgope_frm* w = OpenWith(5, "SPN(10)\r\n");
    ASSERT_TRUE(w);
    // The run waits for a machine that is not ready; the alarm comes then.
    amp_->SetNotReady(sta, true);
    // The alarm comes once the run has entered and asked a few times.
    const auto waiting = [this] {
        const QStringList s = Sent();
        const int entered = s.lastIndexOf("A1 00000000C2");
        return entered >= 0 && s.size() - entered > 3;
    };
    // It comes with the watchdog's request (the status), once the run has
    // entered and asked a few times: the watchdog is the first to meet it
    // (a request of the run's that met it would end the run on its own).
    std::atomic<bool> raised{false};
    auto after = std::make_shared<int>(-1);
    amp_->SetFrameHook([this, &raised, after](const sim::LogEntry& e) {
        if (e.cmd == "A1")
            *after = 0;
        else if (*after >= 0)
            ++*after;
        if (!raised && *after > 3 && e.cmd == "2A" && e.data == "02") {
            raised = true;
            amp_->SetAlarm(sta, 0x16);
        }
    });
    Click(w, 0);
    amp_->SetFrameHook({});
    EXPECT_TRUE(raised) << "the watchdog never ticked while the run waited: " << Dump();
    EXPECT_TRUE(waiting()) << "the run waited for the machine: " << Dump();
    EXPECT_EQ(w->StopReq, 1);
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(Count("A0 11"), 0) << Dump();
    EXPECT_TRUE(Open("prgope_frm"));
}

// The amplifier falls silent during a run: the run, the watchdog and the
// stop that follows all fail, and one "0001" says so.
TEST_F(PrgOpe, OneLinkLossDuringARunGivesOneMessage) {
    prgope_frm* w = OpenWith(5, "SPN(10)\r\n");
    ASSERT_TRUE(w);
    amp_->SetNotReady(sta, true);
    QTimer::singleShot(80, [this] { amp_->PushFault(sim::Fault{sim::FaultKind::Silence}, 1000); });
    Click(w, 0);
    for (int i = 0; i < 400 && msgs.Numbers().isEmpty(); ++i)
        QTest::qWait(5);
    QTest::qWait(200);
    amp_->ClearFaults();
    EXPECT_EQ(msgs.Numbers().count("0001"), 1) << Dump();
}

TEST_F(PrgOpe, RefusalsAtTheFirstStart) {
    struct C {
        const char* what;
        std::function<void(sim::AmpSim&, int)> arm;
        int answer; // to "0086"
        QStringList msgs;
        bool closes;
    } cases[] = {
        {"another mode on", [](sim::AmpSim& a, int s) { a.SetTestMode(s, '1'); }, 1, {"0043"}, true},
        {"cancel at 0086", [](sim::AmpSim&, int) {}, 2, {"0086"}, true},
        {"input on, not confirmed",
         [](sim::AmpSim& a, int s) {
             a.SetTestInput(s, 2);
             a.SetConfirm(s, '0');
         },
         1,
         {"0086", "0071"},
         false},
        {"never permitted", [](sim::AmpSim& a, int s) { a.SetPermitReads(s, -1); }, 1,
         {"0086", "9611"}, false},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        prgope_frm* w = OpenWith(5, "SPN(10)\r\n");
        ASSERT_TRUE(w);
        c.arm(*amp_, sta);
        msgs.Answer(c.answer);
        Click(w, 0);
        QApplication::processEvents();
        EXPECT_EQ(msgs.Numbers().mid(0, c.msgs.size()), c.msgs) << Dump();
        EXPECT_EQ(Count("A0 11"), 0) << Dump();
        EXPECT_EQ(Open("prgope_frm"), !c.closes);
        EndCase();
    }
}

// A test mode left on in the amplifier refuses the start with a message that
// names the mode that is on.
TEST_F(PrgOpe, AnotherModeOnNamesThatMode) {
    struct C {
        char mode;
        const char* number;
        const char* names;
    } cases[] = {{'1', "0043", "JOG operation"}, {'2', "0044", "Positioning or program operation"},
                 {'3', "0045", "Test mode 3"},   {'4', "0046", "Forced output"},
                 {'5', "0047", "Step feed"},     {'6', "0069", "machine analyser measurement"}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.mode);
        prgope_frm* w = OpenWith(5, "SPN(10)\r\n");
        ASSERT_TRUE(w);
        amp_->SetTestMode(sta, c.mode);
        Click(w, 0);
        QApplication::processEvents();
        ASSERT_EQ(msgs.Numbers(), QStringList({c.number})) << Dump();
        EXPECT_TRUE(msgs.shown[0].text.contains(c.names)) << msgs.shown[0].text.toStdString();
        EXPECT_FALSE(msgs.shown[0].text.contains("alarm")) << msgs.shown[0].text.toStdString();
        EXPECT_EQ(Count("A0 11"), 0) << Dump();
        EndCase();
    }
}

TEST_F(PrgOpe, OlderTypeMirrorsTheInputAndWaitsForReadyBitOne) {
    prgope_frm* w = OpenWith(1, "SPN(10)\r\nSTOP\r\n");
    ASSERT_TRUE(w) << Dump();
    amp_->SetTestInput(sta, 1);
    Click(w, 0);
    EXPECT_EQ(Program(), QStringList({"A1 0000000001", "A0 131EA5", "90 001EA5", "8B 000002",
                                      "A1 0000000031", "A0 11000A"}))
        << Dump();
    EXPECT_GE(Count("2A 0A"), 1);
}

TEST_F(PrgOpe, EditorOkKeepsTheChangeCancelTakesItBack) {
    prgope_frm* w = OpenWith(5, "TIMES(2)\r\nSPN(10)\r\n");
    ASSERT_TRUE(w);
    Click(w, 2);
    auto* ed = qobject_cast<testop::prgedit_frm*>(platform::WindowFind("prgedit_frm"));
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->Text1->toPlainText(), "TIMES(2)\nSPN(10)\n");
    EXPECT_EQ(ed->Label2->text(), folder.File("t.prg"));
    EXPECT_TRUE(sslink::Sys().UserFilePath.isEmpty());
    EXPECT_FALSE(ed->Check1->isVisibleTo(ed));
    // A refused text keeps the editor open and the program as it was.
    ed->Text1->setPlainText("TIMES(2)\nSPN(10)\nSTC(60000)");
    QTest::mouseClick(ed->Command1[3], Qt::LeftButton);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0015"}));
    EXPECT_TRUE(Open("prgedit_frm"));
    EXPECT_EQ(w->List1->count(), 2);
    // The hidden keys show the endless switch; it acts at once.
    QTest::keyClick(ed->Text1, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ed->Check1->isVisibleTo(ed));
    QTest::mouseClick(ed->Check1, Qt::LeftButton);
    EXPECT_TRUE(w->Label2->isVisibleTo(w));
    ed->Text1->setPlainText("spn(20)\nmov(5)");
    QTest::mouseClick(ed->Command1[3], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(Open("prgedit_frm"));
    EXPECT_EQ(w->List1->count(), 2);
    EXPECT_EQ(w->List1->item(1)->text(), "MOV(5)");
    EXPECT_EQ(ssfiles::Prg().PrgTimes, 1.0);
    EXPECT_EQ(ssfiles::Prg().PrgChanged, 1);
    // Cancel brings back what the editor opened with, and clears the change.
    Click(w, 2);
    ed = qobject_cast<testop::prgedit_frm*>(platform::WindowFind("prgedit_frm"));
    ASSERT_TRUE(ed);
    EXPECT_TRUE(ed->Check1->isChecked());
    ed->Text1->setPlainText("STOP\n");
    QTest::mouseClick(ed->Command1[4], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(w->List1->item(0)->text(), "SPN(20)");
    EXPECT_EQ(ssfiles::Prg().PrgChanged, 0);
}

TEST_F(PrgOpe, UnsavedEditAskedBeforeTheCloseChangesAnything) {
    folder.Write(QStringLiteral("autoope.dat"), "1\r\n");
    prgope_frm* w = OpenWith(5, "SPN(10)\r\n");
    ASSERT_TRUE(w);
    Click(w, 0);
    Click(w, 2);
    ASSERT_TRUE(Open("prgedit_frm"));
    amp_->ClearLog();
    msgs.shown.clear();
    msgs.Answer(1); // OK: stay open to save
    Click(w, 3);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0036"}));
    EXPECT_TRUE(Open("prgope_frm"));
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(Count("8B"), 0) << "nothing leaves the mode yet: " << Dump();
    EXPECT_EQ(Slurp(folder.File("autoope.dat")), "1\r\n");
    msgs.Answer(2); // Cancel: close without saving
    w->close();
    QApplication::processEvents();
    EXPECT_FALSE(Open("prgope_frm"));
    EXPECT_EQ(Count("8B 000000"), 1) << Dump();
    // Closed by its frame, the automatic start still keeps the program.
    EXPECT_EQ(Slurp(folder.File("autoope.dat")), "1\r\n" + folder.File("t.prg").toLatin1() + "\r\n");
}

// A station change that program operation keeps open (its "0036" answered
// OK, to save the edit first) is given up with "9616" naming the window by
// the caption on its title bar, as the person knows it; before, by the
// program's internal name "prgope_frm".
TEST_F(PrgOpe, AStationChangeItKeepsFromClosingNamesItByItsCaption) {
    // Type 10 with station numbers on, at station 1.
    const QByteArray stafix = "01 01 01 01 01 01\r\n05\r\n";
    folder.Write(QStringLiteral("stafix.dat"), stafix);
    sslink::Link().StaNoMode = 1;
    sslink::Link().StaChar = "1";
    sslink::Sys().StafixLine = stafix.left(17);
    sslink::Sys().StaLineNo = 1;
    prgope_frm* w = OpenWith(10, "SPN(10)\r\n");
    ASSERT_TRUE(w) << Dump();
    Click(w, 0);
    Click(w, 2);
    ASSERT_TRUE(Open("prgedit_frm"));
    ASSERT_EQ(w->windowTitle(), "Program Operation");
    msgs.shown.clear();
    ASSERT_TRUE(MenuItem(2, 1)) << "Setup > Station Setting is off";
    auto* set = qobject_cast<mainwin::staset_frm*>(platform::WindowFind("staset_frm"));
    ASSERT_TRUE(set);
    msgs.Answer(1); // the change's notice
    msgs.Answer(1); // "0036": OK, stay open to save
    set->Combo1[1]->setCurrentIndex(3);
    QTest::mouseClick(set->Command1[0], Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(msgs.Numbers(), QStringList({"0185", "0036", "9616"})) << Dump();
    const QString said = msgs.shown.at(msgs.Numbers().indexOf("9616")).text;
    EXPECT_TRUE(said.endsWith("Window: Program Operation")) << said.toStdString();
    EXPECT_TRUE(Open("prgope_frm"));
    platform::WindowUnload(QStringLiteral("staset_frm"));
    ssfiles::Prg().PrgChanged = 0; // closed at the end without the question
}

// A move that makes no progress does not hold the program for ever.
TEST_F(PrgOpe, StuckMoveEndsTheRunWithAMessage) {
    Start(5);
    LinkFixture::TearDown();
    StartLink([&] {
        sim::AmpOptions a;
        a.ampType = 5;
        a.sysFolder = folder.Path();
        a.stations = {sta};
        return a;
    }(), 60.0);
    sslink::Link().SysPath = folder.Path();
    prgope_frm* w = Menu<prgope_frm>(7, 4);
    ASSERT_TRUE(w);
    folder.Write(QStringLiteral("s.prg"), "SPN(0)\r\nMOV(1000)\r\nSPN(5)\r\n");
    files.Answer(folder.File(QStringLiteral("s.prg")));
    mainwin::FileMenuClick(0);
    msgs.shown.clear();
    Click(w, 0);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0086", "9640"})) << Dump();
    EXPECT_EQ(Count("A0 110005"), 0);
    EXPECT_TRUE(w->Command1[0]->isEnabled());
}

TEST_F(PrgOpe, AutomaticStartOpensProgramOperationWithTheProgram) {
    folder.Write(QStringLiteral("a.prg"), "TIMES(2)\r\nSPN(10)\r\n");
    folder.Write(QStringLiteral("autoope.dat"),
                 "1\r\n" + folder.File(QStringLiteral("a.prg")).toLatin1() + "\r\n");
    Start(5);
    delete main;
    platform::WindowsReset();
    mainwin::InstallProgramHooks();
    mainwin::ShowPrgOpe(); // what the start-up opens for automatic operation
    auto* w = qobject_cast<prgope_frm*>(platform::WindowFind("prgope_frm"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(mainwin::MainForm());
    EXPECT_EQ(w->List1->count(), 2);
    EXPECT_EQ(w->Label4->text(), folder.File("a.prg"));
    EXPECT_TRUE(w->windowTitle().endsWith(" - automatic operation")) << w->windowTitle().toStdString();
}

TEST_F(PrgOpe, AutomaticStartSettingWritesTheFile) {
    Start(5);
    auto* a = Menu<testop::autoope_frm>(2, 3);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->Option1[1]->isChecked()) << "the folder's file says 0";
    a->Option1[0]->click();
    QTest::mouseClick(a->Command2[0], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Slurp(folder.File("autoope.dat")), "1\r\n");
    auto* w = qobject_cast<prgope_frm*>(platform::WindowFind("prgope_frm"));
    ASSERT_TRUE(w) << "OK with the automatic start opens program operation";
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_TRUE(w->windowTitle().endsWith(" - automatic operation"));
    folder.Write(QStringLiteral("b.prg"), "STOP\r\n");
    files.Answer(folder.File(QStringLiteral("b.prg")));
    mainwin::FileMenuClick(0);
    Click(w, 3);
    QApplication::processEvents();
    EXPECT_EQ(Slurp(folder.File("autoope.dat")), "1\r\n" + folder.File("b.prg").toLatin1() + "\r\n");
    // Off writes "0"; Cancel changes nothing and forgets the user path.
    a = Menu<testop::autoope_frm>(2, 3);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->Option1[0]->isChecked());
    a->Option1[1]->click();
    QTest::mouseClick(a->Command2[0], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Slurp(folder.File("autoope.dat")), "0\r\n");
    EXPECT_FALSE(Open("prgope_frm"));
    a = Menu<testop::autoope_frm>(2, 3);
    ASSERT_TRUE(a);
    a->Option1[0]->click();
    sslink::Sys().UserFilePath = "x";
    QTest::mouseClick(a->Command2[1], Qt::LeftButton);
    EXPECT_EQ(Slurp(folder.File("autoope.dat")), "0\r\n");
    EXPECT_TRUE(sslink::Sys().UserFilePath.isEmpty());
}

} // namespace

namespace {

// A file opened during a run counts from the next run: the run goes on with
// the program it started with, and an endless TIMES-only program still
// yields to Stop.
TEST_F(PrgOpe, RunKeepsItsProgramWhenAnotherIsOpenedAndEndlessYieldsToStop) {
    prgope_frm* w = OpenWith(5, "SYNC(2)\r\nSPN(11)\r\n");
    ASSERT_TRUE(w);
    folder.Write(QStringLiteral("n.prg"), "SPN(22)\r\n");
    files.Answer(folder.File(QStringLiteral("n.prg")));
    // The test's own timer: not one of the page's, whose ticks the run skips.
    auto* t = new QTimer;
    QObject::connect(w, &QObject::destroyed, t, &QObject::deleteLater);
    QObject::connect(t, &QTimer::timeout, t, [this, t] {
        if (Count("2A 01") < 3)
            return;
        t->stop();
        mainwin::FileMenuClick(0); // during the wait for input 2
        amp_->SetTestInput(sta, 1u << 2);
    });
    t->start(2);
    Click(w, 0);
    EXPECT_EQ(Count("A0 11000B"), 1) << Dump();
    EXPECT_EQ(Count("A0 110016"), 0) << Dump();
    EXPECT_EQ(w->List1->item(0)->text(), "SPN(22)");

    // Endless repetition of a program of a TIMES line alone.
    folder.Write(QStringLiteral("e.prg"), "TIMES(1)\r\n");
    files.Answer(folder.File(QStringLiteral("e.prg")));
    mainwin::FileMenuClick(0);
    w->Label2->show();
    amp_->ClearLog();
    ClickWhen(w, 1, "A1 00000000C2", 1); // Stop once the run repeats
    Click(w, 0);
    EXPECT_EQ(w->StopReq, 1);
    EXPECT_EQ(Program(), QStringList({"A0 131EA5", "90 001EA5", "8B 000002", "A1 00000000C2",
                                      "A0 131EA5"}))
        << Dump();
}

} // namespace

namespace {

QStringList Items(const prgope_frm* w) {
    QStringList l;
    for (int i = 0; i < w->List1->count(); ++i)
        l << w->List1->item(i)->text();
    return l;
}

// The widest program the editor takes, typed key by key, saved through the
// File menu and opened again: the same lines and the same repeat count. A
// line holding a character the file's single-byte set cannot hold (the
// check takes what follows a closing parenthesis as it stands) is refused
// when the program is saved: "0231" names it and the file stays as it was.
TEST_F(PrgOpe, ATypedProgramReadsBackFromItsFileOrIsRefused) {
    prgope_frm* w = OpenWith(5, "SPN(10)\r\n");
    ASSERT_TRUE(w);
    auto type = [&](const QStringList& lines) {
        Click(w, 2);
        auto* ed = qobject_cast<testop::prgedit_frm*>(platform::WindowFind("prgedit_frm"));
        ASSERT_TRUE(ed);
        ASSERT_TRUE(testsupport::RetypeText(main, ed->Text1, lines, true));
        QTest::mouseClick(ed->Command1[3], Qt::LeftButton);
        QApplication::processEvents();
    };
    type({"TIMES(99)", "SPN(9999)", "STC(50000)", "MOV(-9999999)", "SYNC(31)", "TIM(50)",
          "mov(9999999)"});
    ASSERT_FALSE(Open("prgedit_frm")) << Dump();
    const QStringList shown = Items(w);
    ASSERT_EQ(shown.size(), 7);
    const QString path = folder.File("wide.prg");
    FileMenu(files, 1, path);
    EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();
    FileMenu(files, 0, folder.File("t.prg"));
    ASSERT_NE(Items(w), shown);
    FileMenu(files, 0, path);
    EXPECT_EQ(Items(w), shown);
    EXPECT_EQ(ssfiles::Prg().PrgTimes, 99.0);
    EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();

    const QString omega = QString::fromUtf8("SPN(10) \u03a9");
    type({omega});
    ASSERT_FALSE(Open("prgedit_frm")) << Dump();
    const QByteArray before = Slurp(path);
    FileMenu(files, 1, path);
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0126", "0231"})); // replace it? yes; refused
    EXPECT_TRUE(msgs.shown.last().text.endsWith(omega));
    EXPECT_EQ(Slurp(path), before);
}

// Program operation closing with the automatic start on writes the path of
// the program shown into "autoope.dat". A path the single-byte file holds
// (Latin-1 letters) comes back as written and names its program; one it
// cannot hold is refused ("0231") and the file keeps the program it named.
// Before, "\u03a9mega.prg" was written as "?mega.prg", a file that is not
// there.
TEST_F(PrgOpe, TheAutomaticStartKeepsOnlyAPathItCanGiveBack) {
    Start(5);
    const QString latin = folder.File(QString::fromUtf8("Pr\u00fcfung.prg"));
    const QString greek = folder.File(QString::fromUtf8("\u03a9mega.prg"));
    for (const QString& p : {latin, greek}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SPN(10)\r\n");
    }
    folder.Write(QStringLiteral("autoope.dat"), "1\r\n");
    for (const QString& path : {latin, greek}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = Slurp(folder.File("autoope.dat"));
        msgs.shown.clear();
        prgope_frm* w = Menu<prgope_frm>(7, 4);
        ASSERT_TRUE(w);
        FileMenu(files, 0, path);
        ASSERT_EQ(w->List1->count(), 1) << Dump();
        Click(w, 3);
        QApplication::processEvents();
        ASSERT_FALSE(Open("prgope_frm"));
        testop::AutoFile back;
        ASSERT_TRUE(testop::AutoFileRead(back));
        if (path == latin) {
            EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();
            EXPECT_EQ(back.path, latin);
            EXPECT_TRUE(QFile::exists(back.path));
        } else {
            EXPECT_EQ(msgs.Numbers(), QStringList{"0231"});
            EXPECT_EQ(Slurp(folder.File("autoope.dat")), before);
            EXPECT_EQ(back.path, latin);
        }
    }
}

} // namespace
