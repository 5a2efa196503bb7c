// The watchdog, the load poll and the exit of the test-mode sequence, on the
// JOG window: each tick driven by its slot, the amplifier's side changed
// between ticks.
#include "testopfixture.h"

#include "link/replycheck.h"
#include "link/stations.h"

#include "testop/jogope.h"
#include <QFile>
#include <QLabel>

#include <QTest>

using namespace optest;
using testop::jogope_frm;

namespace {

class Watchdog : public TestOpTest {
  protected:
    jogope_frm* OpenJog() { return Enter<jogope_frm>(testop::OpenJogope()); }
};

// What the amplifier does between two ticks, and what the window does.
struct TickCase {
    const char* name;
    int type;
    std::function<void(sim::AmpSim&)> change;
    QStringList messages; // after "0086"
    bool closes;
    int commErr;
};

class WatchdogTick : public Watchdog, public ::testing::WithParamInterface<TickCase> {};

TEST_P(WatchdogTick, Reacts) {
    const TickCase& c = GetParam();
    Start(c.type);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w) << Dump();
    w->Timer2_Timer(); // a quiet tick first: the letter "A" is kept
    ASSERT_TRUE(Open("jogope_frm"));
    Amp().ClearLog();
    c.change(Amp());
    w->Timer2_Timer();
    EXPECT_EQ(Open("jogope_frm"), !c.closes) << Dump();
    EXPECT_EQ(msgs.Numbers().mid(1), c.messages) << Dump();
    EXPECT_EQ(sslink::Sys().CommErrFlag, c.commErr);
    if (c.closes && c.commErr == 0) {
        EXPECT_EQ(Count("8B 2"), 3) << "exit rows: " << Dump();
    }
}

const TickCase kTicks[] = {
    {"ModeLeftType5", 5, [](sim::AmpSim& a) { a.SetTestMode(0, '0'); }, {"0054"}, true, 0},
    {"ModeLeftType6Silent", 6, [](sim::AmpSim& a) { a.SetTestMode(0, '0'); }, {}, true, 0},
    {"ModeLeftType11Silent", 11, [](sim::AmpSim& a) { a.SetTestMode(0, '0'); }, {}, true, 0},
    {"AlarmArrives", 5, [](sim::AmpSim& a) { a.SetAlarm(0, 0x21); }, {"0004"}, true, 0},
    {"ModeStillOn", 5, [](sim::AmpSim&) {}, {}, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Jog, WatchdogTick, ::testing::ValuesIn(kTicks),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Watchdog, LinkErrorSetsTheSharedFlagAndStillExits) {
    Start(5);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    Amp().ClearLog();
    Amp().PushFault({sim::FaultKind::Silence, 'B', 0}, 4);
    w->Timer2_Timer();
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_EQ(sslink::Sys().CommErrFlag, -1);
    EXPECT_EQ(msgs.Numbers().last(), "0001") << Dump();
}

TEST_F(Watchdog, FlagOfAnotherWindowClosesWithoutATickRequest) {
    Start(5);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    Amp().ClearLog();
    sslink::Sys().CommErrFlag = -1;
    w->Timer2_Timer();
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_EQ(Count("2A 02"), 0) << Dump();
    EXPECT_EQ(Count("8B 2"), 3) << "the exit still runs: " << Dump();
}

TEST_F(Watchdog, UnitAlarmCheckedOnEveryTenthTick) {
    sim::AmpOptions o;
    o.stationMode = true;
    o.stations = {0, 1};
    Start(13, 0, o);
    folder.Write("stafix.dat", "01 02 03 01 05 06\r\n00\r\n");
    sslink::Sys().StafixLine = "01 02 03 01 05 06";
    sslink::Link().StaNoMode = 1;
    QString sta = QStringLiteral("1");
    sslink::StaSelect(sta, 1, 0);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w) << Dump();
    Amp().ClearLog();
    for (int i = 0; i < 11; ++i)
        w->Timer2_Timer();
    ASSERT_TRUE(Open("jogope_frm")) << Dump();
    EXPECT_EQ(Count("03 10"), 2) << Dump();
    EXPECT_EQ(Count("2A 02"), 11);
    // A unit alarm closes the window with its code.
    Amp().SetAlarm(0, 0x33);
    for (int i = 0; i < 10 && Open("jogope_frm"); ++i)
        w->Timer2_Timer();
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_TRUE(msgs.Numbers().contains("0156")) << Dump();
}

TEST_F(Watchdog, LoadPollOfOldTypesClosesOnAlarmRise) {
    Start(2);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Timer2->isActive());
    Amp().ClearLog();
    w->Timer1_Timer();
    EXPECT_EQ(Sent(), QStringList({"2A 00"}));
    // The mode going off is not noticed by the load poll.
    Amp().SetTestMode(0, '0');
    w->Timer1_Timer();
    EXPECT_TRUE(Open("jogope_frm"));
    Amp().SetAlarm(0, 0x10);
    w->Timer1_Timer();
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_EQ(sslink::Sys().CommErrFlag, 0);
}

TEST_F(Watchdog, ExitStopsAtTheFirstFailedRow) {
    Start(5);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    Amp().ClearLog();
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'B', 0}, 4);
    w->close();
    EXPECT_FALSE(Open("jogope_frm"));
    for (const QString& f : Sent())
        EXPECT_EQ(f, "8B 201EA5") << "only exit row 5 and its resends: " << Dump();
}

TEST_F(Watchdog, Type14Variant2ExitSendsOnlyTheStopPattern) {
    Start(14, 2);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w) << Dump();
    EXPECT_TRUE(w->Label3->isVisibleTo(w));
    Amp().ClearLog();
    w->close();
    EXPECT_EQ(Sent(), QStringList({"A1 0000000031"})) << Dump();
}

TEST_F(Watchdog, LaterActivationSendsNothing) {
    Start(5);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    Amp().ClearLog();
    w->Form_Activate();
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(Watchdog, CloseDuringAHandlerDefersTheDelete) {
    Start(5);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    QPointer<jogope_frm> guard(w);
    // A close clicked while a start waits for the permission: the start
    // sends no motion word and the window survives until the start ends.
    Amp().SetPermitReads(0, 3);
    QTimer::singleShot(0, w, [w] { w->close(); });
    Amp().ClearLog();
    w->Command2_Click(0);
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_EQ(Count("A1 00000010C2"), 0) << Dump();
    EXPECT_EQ(Count("8B 2"), 3) << Dump();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(Watchdog, DamagedCommandTableIsALoadErrorAndNothingIsSent) {
    Start(5);
    folder.Write("command.dat", "2301 8B 00  5 G    \r\n");
    QWidget* opened = testop::OpenJogope();
    ASSERT_TRUE(opened);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0039"}));
    Enter<jogope_frm>(opened);
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(Watchdog, MissingTextsMeanNoWindow) {
    Start(5);
    folder.Write("disp05.dat", "");
    EXPECT_EQ(testop::OpenJogope(), nullptr);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0039"}));
    EXPECT_TRUE(Sent().isEmpty());
}

} // namespace

namespace {

TEST_F(Watchdog, StopDuringThePermissionWaitWinsOverTheStart) {
    Start(5);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    Amp().SetPermitReads(0, 3);
    QTimer::singleShot(0, w, [w] { w->Command1_Click(0); });
    Amp().ClearLog();
    w->Command2_Click(0);
    EXPECT_TRUE(Open("jogope_frm"));
    EXPECT_EQ(Count("A1 00000010C2"), 0) << "no motion word: " << Dump();
    EXPECT_EQ(Count("A0 110000"), 1) << Dump();
    EXPECT_EQ(Amp().TestState(0).vel, 0.0);
}

TEST_F(Watchdog, MissingSignalBitFileIsReportedAndNothingEntered) {
    Start(5);
    QFile::remove(folder.File("bitpos.dat"));
    Enter<jogope_frm>(testop::OpenJogope());
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_EQ(msgs.Numbers().last(), "0039") << Dump();
    EXPECT_EQ(Count("8B") + Count("90"), 0) << Dump();
}

} // namespace
