// The watchdog, the load poll and the exit of the test-mode sequence, on the
// JOG window: its timers tick on the event loop, the amplifier's side
// changed between ticks.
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

// Drives the JOG window's timers against the simulated amplifier and checks whether the window
// stays open, which message numbers appear and which frames go out. A test calls Start first, then
// opens the window through the Test menu, and in most cases clears the amplifier's log so that the
// entry's frames do not count. It then alters the amplifier, the shared link flag or a data file
// and runs ticks, a click or a close. Timer2 carries the watchdog and Timer1 the load poll.
// Closing normally sends the exit rows, so many tests recognise a proper exit by its "8B 2"
// frames.
class Watchdog : public TestOpTest {
  protected:
    // Gives nullptr when the menu item is unavailable or the window did not stay open, so each
    // caller asserts the result before using it.
    jogope_frm* OpenJog() { return OpenPage<jogope_frm>(0); }
};

// What the amplifier does between two ticks, and what the window does.
struct TickCase {
    const char* name;
    int type;
    std::function<void(sim::AmpSim&)> change;
    QStringList messages; // after "0086"
    bool closes;
    // The CommErrFlag expected after the tick; 0 together with closes also turns on the check of
    // the exit rows.
    int commErr;
};

class WatchdogTick : public Watchdog, public ::testing::WithParamInterface<TickCase> {};

// One quiet tick sets the baseline, the row's change is applied to the amplifier, and a single
// further tick must bring the whole reaction.
TEST_P(WatchdogTick, Reacts) {
    const TickCase& c = GetParam();
    Start(c.type);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w) << Dump();
    testsupport::Ticks(w->Timer2); // a quiet tick first: the letter "A" is kept
    ASSERT_TRUE(Open("jogope_frm"));
    Amp().ClearLog();
    c.change(Amp());
    testsupport::Ticks(w->Timer2);
    EXPECT_EQ(Open("jogope_frm"), !c.closes) << Dump();
    // mid(1) drops the message shown on opening, so a row lists just what the ticks added.
    EXPECT_EQ(msgs.Numbers().mid(1), c.messages) << Dump();
    EXPECT_EQ(sslink::Sys().CommErrFlag, c.commErr);
    if (c.closes && c.commErr == 0) {
        // The prefix matches 8B 201EA5, 8B 211EA5 and 8B 221EA5, but not the closing 8B 000000,
        // hence 3.
        EXPECT_EQ(Count("8B 2"), 3) << "exit rows: " << Dump();
    }
}

// Leaving the test mode closes the window on all three types listed, but the message 0054 is
// expected on type 5 alone. The last row changes nothing and shows that a tick by itself does not
// close the window.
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
    // Queued after the window has opened, so the entry runs undisturbed and the tick meets the
    // silence.
    Amp().PushFault({sim::FaultKind::Silence, 'B', 0}, 4);
    testsupport::Ticks(w->Timer2);
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_EQ(sslink::Sys().CommErrFlag, -1);
    EXPECT_EQ(msgs.Numbers().last(), "0001") << Dump();
}

TEST_F(Watchdog, FlagOfAnotherWindowClosesWithoutATickRequest) {
    Start(5);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    Amp().ClearLog();
    // The amplifier still answers here; the flag alone must close the window, before the tick
    // sends its own request.
    sslink::Sys().CommErrFlag = -1;
    testsupport::Ticks(w->Timer2);
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_EQ(Count("2A 02"), 0) << Dump();
    EXPECT_EQ(Count("8B 2"), 3) << "the exit still runs: " << Dump();
}

TEST_F(Watchdog, UnitAlarmCheckedOnEveryTenthTick) {
    Start(13); // servo station 1; the unit is station 0
    // Start has already stored its own line for type 13, so the file and the copy in memory are
    // replaced together, before the window opens.
    folder.Write("stafix.dat", "01 02 03 01 05 06\r\n00\r\n");
    sslink::Sys().StafixLine = "01 02 03 01 05 06";
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w) << Dump();
    // Twenty ticks hold two tenth ticks, wherever the count stood.
    Amp().ClearLog();
    // If the count stood at 7, for example, the 3rd and the 13th of these ticks would be the tenth
    // ones.
    testsupport::Ticks(w->Timer2, 20);
    ASSERT_TRUE(Open("jogope_frm")) << Dump();
    EXPECT_EQ(Count("03 10"), 2) << Dump();
    EXPECT_EQ(Count("2A 02"), 20);
    // A unit alarm closes the window with its code.
    Amp().SetAlarm(0, 0x33);
    // Any ten consecutive ticks include one tenth tick, so the alarm must be found within them.
    testsupport::Ticks(w->Timer2, 10);
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_TRUE(msgs.Numbers().contains("0156")) << Dump();
}

TEST_F(Watchdog, LoadPollOfOldTypesClosesOnAlarmRise) {
    Start(2);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    // Type 2 runs no watchdog timer; the load poll on Timer1 is what notices an alarm.
    EXPECT_FALSE(w->Timer2->isActive());
    Amp().ClearLog();
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(Sent(), QStringList({"2A 00"}));
    // The mode going off is not noticed by the load poll.
    Amp().SetTestMode(0, '0');
    testsupport::Ticks(w->Timer1);
    EXPECT_TRUE(Open("jogope_frm"));
    Amp().SetAlarm(0, 0x10);
    testsupport::Ticks(w->Timer1);
    EXPECT_FALSE(Open("jogope_frm"));
    // The flag still at 0 shows that the alarm closed the window, not a link error.
    EXPECT_EQ(sslink::Sys().CommErrFlag, 0);
}

TEST_F(Watchdog, ExitStopsAtTheFirstFailedRow) {
    Start(5);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    Amp().ClearLog();
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'B', 0}, 4);
    testsupport::CloseBox(w);
    EXPECT_FALSE(Open("jogope_frm"));
    // A later row such as 8B 211EA5 among the frames would mean that the exit went on after the
    // failure.
    for (const QString& f : Sent())
        EXPECT_EQ(f, "8B 201EA5") << "only exit row 5 and its resends: " << Dump();
}

TEST_F(Watchdog, Type14Variant2ExitSendsOnlyTheStopPattern) {
    Start(14, 2);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w) << Dump();
    EXPECT_TRUE(w->Label3->isVisibleTo(w));
    Amp().ClearLog();
    testsupport::CloseBox(w);
    // The whole list is compared, so an 8B row before or after the stop pattern fails the test.
    EXPECT_EQ(Sent(), QStringList({"A1 0000000031"})) << Dump();
}

TEST_F(Watchdog, LaterActivationSendsNothing) {
    Start(5);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    Amp().ClearLog();
    Activate(w);
    // Timer requests at the end of the log are dropped, since a tick may fall after the
    // activation; any other frame still counts.
    EXPECT_TRUE(SentBeforeTicks().isEmpty()) << Dump();
}

TEST_F(Watchdog, CloseDuringAHandlerDefersTheDelete) {
    Start(5);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    // The guard turns null when the window is deleted, which separates a window that is closed
    // from one that is gone.
    QPointer<jogope_frm> guard(w);
    // A close clicked while a start waits for the permission: the start
    // sends no motion word and the window survives until the start ends.
    Amp().SetPermitReads(0, 3);
    Amp().ClearLog();
    {
        testsupport::AtFirstWait closer([guard] { testsupport::CloseBox(guard); });
        QTest::mouseClick(w->Command2[0], Qt::LeftButton);
    }
    EXPECT_FALSE(Open("jogope_frm"));
    // The exit rows follow the start's end; the window goes after them.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return guard.isNull(); }, "the closed window to go"));
    EXPECT_EQ(Count("A1 00000010C2"), 0) << Dump();
    EXPECT_EQ(Count("8B 2"), 3) << Dump();
    // The list is cut at the first exit row, because the start's own requests come before it in
    // the log.
    EXPECT_EQ(Sent().mid(Sent().indexOf("8B 201EA5")),
              QStringList({"8B 201EA5", "A1 0000000000", "8B 211EA5", "8B 221EA5", "8B 000000"}))
        << "the exit after the start's last request: " << Dump();
}

TEST_F(Watchdog, DamagedCommandTableIsALoadErrorAndNothingIsSent) {
    Start(5);
    // Written after Start has set up the folder and before the menu click, so opening the window
    // meets the damaged table.
    folder.Write("command.dat", "2301 8B 00  5 G    \r\n");
    // Choose checks that the menu item itself works, so the missing window below is due to the
    // file and not to the menu.
    ASSERT_TRUE(Choose(0));
    EXPECT_EQ(msgs.Numbers(), QStringList({"0039"}));
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(Watchdog, MissingTextsMeanNoWindow) {
    Start(5);
    folder.Write("disp05.dat", "");
    ASSERT_TRUE(Choose(0));
    EXPECT_FALSE(Open("jogope_frm"));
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
    Amp().ClearLog();
    {
        // The click lands while the start's handler is still waiting for a reply, so the stop's
        // rows may come later and are waited for below.
        testsupport::AtFirstWait stop(
            [w] { QTest::mouseClick(w->Command1[0], Qt::LeftButton); });
        QTest::mouseClick(w->Command2[0], Qt::LeftButton);
    }
    EXPECT_TRUE(Open("jogope_frm"));
    // The stop's own rows go out once the start has ended.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Count("A0 110000") == 1; }, "the stop's rows"));
    EXPECT_EQ(Count("A1 00000010C2"), 0) << "no motion word: " << Dump();
    EXPECT_EQ(Count("A0 110000"), 1) << Dump();
    EXPECT_EQ(Amp().TestState(0).vel, 0.0);
}

TEST_F(Watchdog, MissingSignalBitFileIsReportedAndNothingEntered) {
    Start(5);
    QFile::remove(folder.File("bitpos.dat"));
    ASSERT_TRUE(Choose(0));
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_EQ(msgs.Numbers().last(), "0039") << Dump();
    // Unlike the tests that expect an empty log, this one rules out just the 8B and 90 requests;
    // others may have been sent before the file was missed.
    EXPECT_EQ(Count("8B") + Count("90"), 0) << Dump();
}

} // namespace
