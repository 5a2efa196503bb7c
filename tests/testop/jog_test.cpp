// The JOG window against the simulated amplifier: the entry with its checks,
// a start and a stop, the watchdog, the load poll and the exit, frame by
// frame as the amplifier received them.
#include "testopfixture.h"

#include "testop/jogope.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace optest;
using testop::jogope_frm;

namespace {

// The parameter the entry checks first on types 10, 12, 14 and 15.
int AnaParam() {
    // The parameter number is text in hexadecimal; a failed conversion would give 0 without
    // notice.
    return sslink::AnaNo(2).toInt(nullptr, 16);
}

// The frames of a normal exit, in the order they must arrive. The last one takes the amplifier out
// of test mode, as "8B 000001" put it in at entry.
const QStringList kExit = {"8B 201EA5", "A1 0000000000", "8B 211EA5", "8B 221EA5", "8B 000000"};

class Jog : public TestOpTest {
  protected:
    jogope_frm* OpenJog() { return OpenPage<jogope_frm>(0); }
};

// Follows one whole session on type 5, clearing the log before each step so that each comparison
// sees only the frames of that step.
TEST_F(Jog, Type5EntryStartStopAndExitFrames) {
    Start(5);
    // These limits must be set before the window opens, because the entry reads them and the two
    // range labels show them.
    Amp().SetTestLimits(0, 4500, 30000);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    // The mode row "8B 000001" comes last, after the status, the inputs, the signal word and the
    // limits have been dealt with.
    EXPECT_EQ(SentBeforeTicks(), QStringList({"2A 02", "2A 01", "A1 0000000000", "90 001EA5",
                                              "2A 03", "2A 04", "8B 000001"}))
        << Dump();
    EXPECT_EQ(msgs.Numbers(), QStringList({"0086"}));
    EXPECT_EQ(w->Label1[1]->text(), "( 0-4500 )");
    EXPECT_EQ(w->Label1[4]->text(), "( 0-30000 )");
    EXPECT_EQ(w->Text1->text(), "200");
    EXPECT_EQ(w->Text2->text(), "1000");
    EXPECT_EQ(Amp().TestState(0).mode, '1');

    Amp().ClearLog();
    QTest::mouseClick(w->Command2[0], Qt::LeftButton);
    // Stop pattern of type 5: bits 1, 6, 7; forward adds bit 12.
    EXPECT_EQ(Sent(), QStringList({"A0 1100C8", "A0 10000003E8", "A1 00000000C2", "12 80",
                                   "A1 00000010C2"}))
        << Dump();
    QTest::qWait(30);
    EXPECT_GT(Amp().TestState(0).vel, 0.0) << "the motor turns forward";

    Amp().ClearLog();
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    // Stopping first drops the direction bit by sending the bare stop pattern, and only then sets
    // the speed to 0.
    EXPECT_EQ(Sent(), QStringList({"A1 00000000C2", "A0 110000"}));

    Amp().ClearLog();
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_EQ(Sent(), kExit);
    EXPECT_EQ(Amp().TestState(0).mode, '0');
    EXPECT_EQ(msgs.Numbers(), QStringList({"0086"}));
}

// Type 1 sends no "2A 03" or "2A 04" at entry, so its limits are the fixed 5175 and 50000, and the
// input that is on returns as bit 0 of the signal word.
TEST_F(Jog, OldTypeMirrorsInputBitAndUsesFixedWords) {
    Start(1);
    Amp().SetTestInput(0, 0x1);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    EXPECT_EQ(SentBeforeTicks(),
              QStringList({"2A 02", "2A 01", "A1 0000000001", "90 001EA5", "8B 000001"}))
        << Dump();
    EXPECT_EQ(w->MaxSpeed, 5175);
    EXPECT_EQ(w->MaxAccTime, 50000);
    Amp().ClearLog();
    QTest::mouseClick(w->Command2[1], Qt::LeftButton);
    // The word 0831 is the stop pattern 0031 of this type plus bit 11 for reverse. Unlike type 5,
    // no stop word and no "12 80" poll come before it.
    EXPECT_EQ(Sent(), QStringList({"A0 1100C8", "A0 10000003E8", "A1 0000000831"})) << Dump();
}

// Each entry refusal: its message, the window closed, and nothing of the
// mode sent (no entry row, no exit rows).
struct Refusal {
    const char* name;
    int type;
    // Runs after Start and before the menu choice, so whatever it sets is in place for the first
    // entry check.
    std::function<void(sim::AmpSim&, testsupport::ScriptedPresenter&)> arrange;
    QStringList messages;
    // True only where the entry gets as far as the "90 00" row before it is refused.
    bool entryRowSent;
};

class JogRefusal : public Jog, public ::testing::WithParamInterface<Refusal> {};

// A refused entry must not send the exit rows either, since the mode was never entered. The three
// counts at the end tell how far the entry got.
TEST_P(JogRefusal, ClosesWithItsMessage) {
    const Refusal& c = GetParam();
    Start(c.type);
    c.arrange(Amp(), msgs);
    ASSERT_TRUE(Choose(0));
    EXPECT_FALSE(Open("jogope_frm")) << Dump();
    EXPECT_EQ(msgs.Numbers(), c.messages) << Dump();
    EXPECT_EQ(Count("90 00"), c.entryRowSent ? 1 : 0) << Dump();
    EXPECT_EQ(Count("8B 2"), 0) << "no exit rows: " << Dump();
    EXPECT_EQ(Count("8B 000000"), 0) << Dump();
}

// The message lists also fix the order of the checks: a mode already on, an alarm, a status digit
// or the parameter check refuses before the question "0086" is asked, while an input that is on is
// dealt with after it.
const Refusal kRefusals[] = {
    {"ModeAlreadyOn", 5, [](sim::AmpSim& a, auto&) { a.SetTestMode(0, '2'); }, {"0044"}, false},
    {"Cancelled", 5, [](sim::AmpSim&, auto& m) { m.Answer(2); }, {"0086"}, false},
    {"InputOnNotConfirmed",
     5,
     [](sim::AmpSim& a, auto&) {
         a.SetTestInput(0, 0x2);
         // With the answer '0' this input ends in "0071"; the same input with the simulator's
         // default answer gives "0091" and enters the mode, as a later test shows.
         a.SetConfirm(0, '0');
     },
     {"0086", "0071"},
     false},
    {"AlarmPresent", 5, [](sim::AmpSim& a, auto&) { a.SetAlarm(0, 0x16); }, {"0004"}, false},
    {"StatusDigit", 2, [](sim::AmpSim& a, auto&) { a.SetOpStatus(0, '1', '0'); }, {"0124"}, false},
    {"ParameterCheck",
     10,
     [](sim::AmpSim& a, auto&) {
         a.SetParam(0, AnaParam(), {'1', '0', 0x001000});
     },
     {"0077"},
     false},
    {"ModeRowRefused",
     1,
     [](sim::AmpSim& a, auto&) {
         // Four exchanges pass: the status, the inputs, the signal word and the "90 00" row. The
         // fifth, the mode row, then gets the error letter, and so do its repeats.
         a.PushFault({}, 4);
         a.PushFault({sim::FaultKind::ErrorLetter, 'D', 0}, 4);
     },
     {"0086", "0002"},
     true},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Entry, JogRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Jog, ParameterCheckMessageHasNoIcon) {
    Start(14);
    Amp().SetParam(0, AnaParam(), {'1', '0', 0x001000});
    ASSERT_TRUE(Choose(0));
    ASSERT_EQ(msgs.Numbers(), QStringList({"0077"}));
    EXPECT_EQ(msgs.shown[0].style, 0);
}

TEST_F(Jog, InputOnConfirmedIsKeptInTheSignalWord) {
    Start(5);
    Amp().SetTestInput(0, 0x2); // field 1 of type 5 is bit 1
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0086", "0091"}));
    // InputBit is the position, not the mask: bit 1 gives 1 << 1 = 2 in the signal word below.
    EXPECT_EQ(w->InputBit, 1);
    EXPECT_TRUE(Sent().contains("A1 0000000002")) << Dump();
    EXPECT_EQ(w->Entered, 1);
}

// A link error in mid-entry must leave both flags at 0. The window stays open, and because
// Activated is still 0 the next activation runs the entry from its first step.
TEST_F(Jog, Type7LinkErrorOnExtraSignalRowLeavesWindowOpenNotEntered) {
    Start(7);
    // Status, input: fine; the input-bit word, then the extra word fails.
    Amp().PushFault({}, 3);
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'B', 0}, 4); // every resend too
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(Open("jogope_frm"));
    EXPECT_EQ(w->Activated, 0);
    EXPECT_EQ(w->Entered, 0);
    EXPECT_EQ(Count("8B") + Count("90"), 0) << Dump();
    // The next activation starts over and enters.
    Amp().ClearLog();
    msgs.shown.clear();
    Activate(w);
    EXPECT_EQ(w->Entered, 1) << Dump();
    // The extra signal row of type 7 sets bit 17 alone, and this time it gets through.
    EXPECT_TRUE(Sent().contains("A1 0000020000")) << Dump();
}

// On type 7 the acceleration time lives in the parameters E0 and E1, so a start overwrites the
// user's values. The window keeps the old ones from the entry and must write them back on closing.
TEST_F(Jog, Type7SavesAndRestoresSpeedAndAccelerationParameters) {
    Start(7);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->MaxAccTime, 20000); // read at entry on type 7
    EXPECT_EQ(w->SavedSpeed, 300);
    EXPECT_EQ(w->SavedValues[0], "1000");
    TypeInto(w->Text2, "1500");
    Amp().ClearLog();
    QTest::mouseClick(w->Command2[0], Qt::LeftButton);
    const QStringList s = Sent();
    // The typed 1500 is 05DC and goes to both parameters, not just one.
    EXPECT_TRUE(s.contains("84 E0100005DC")) << Dump();
    EXPECT_TRUE(s.contains("84 E1100005DC")) << Dump();
    EXPECT_EQ(Count("A0 10"), 0) << "the time goes to the parameters, not the row: " << Dump();
    sim::Item it;
    // Reads the simulator's own store, which proves that the write was accepted and not merely
    // sent.
    ASSERT_TRUE(Amp().GetItem(0, 0xE0, it));
    EXPECT_EQ(it.raw, 1500u);

    Amp().ClearLog();
    testsupport::CloseBox(w);
    EXPECT_EQ(Sent().mid(0, 5), kExit) << Dump();
    // The saved values go back only after the five exit frames: first the speed 300 as 012C, then
    // each parameter is read again before 1000, or 03E8, is written to it.
    EXPECT_EQ(Sent().mid(5),
              QStringList({"A0 11012C", "05 E0", "84 E0100003E8", "05 E1", "84 E1100003E8"}))
        << Dump();
    ASSERT_TRUE(Amp().GetItem(0, 0xE0, it));
    EXPECT_EQ(it.raw, 1000u);
}

TEST_F(Jog, Type7GroupWithoutTheParameterRowsEndsTheTestCleanly) {
    Start(7);
    // The group ends after row 14: the rows that read and write the saved
    // parameters are missing.
    QFile f(folder.File("command.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray table = f.readAll();
    f.close();
    for (const char* row : {"2316", "2317", "2318", "2319", "2320"})
        table.replace(QByteArray(row) + ' ', QByteArray("2X") + (row + 2) + ' ');
    folder.Write("command.dat", table);
    ASSERT_TRUE(Choose(0));
    EXPECT_TRUE(msgs.Numbers().contains("0039")) << Dump();
    EXPECT_FALSE(Open("jogope_frm"));
    EXPECT_EQ(Count("05 E"), 0) << Dump();
    EXPECT_EQ(Count("84"), 0) << Dump();
    // The amplifier leaves test mode: the exit frames went out.
    EXPECT_EQ(Count("8B 000000"), 1) << Dump();
}

struct Entry {
    int type;
    const char* speed;
    const char* time;
    bool refused;
};

// The limits themselves are accepted and one more is refused: 5175 and 50000 on type 1, and 20000
// for the time on type 3. A sign, a decimal point or the letter O in place of a zero is refused as
// well.
TEST_F(Jog, TypedValuesAreCheckedBeforeAnythingIsSent) {
    const Entry cases[] = {
        {1, "5175", "50000", false}, {1, "5176", "1000", true}, {1, "-1", "1000", true},
        {1, "12.5", "1000", true},   {1, "200", "50001", true}, {3, "200", "20001", true},
        {3, "200", "20000", false},  {1, "2OO", "1000", true},
    };
    for (const Entry& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " " + c.time + " type " + std::to_string(c.type));
        Start(c.type);
        jogope_frm* w = OpenJog();
        ASSERT_TRUE(w);
        TypeInto(w->Text1, c.speed);
        TypeInto(w->Text2, c.time);
        Amp().ClearLog();
        msgs.shown.clear();
        QTest::mouseClick(w->Command2[0], Qt::LeftButton);
        EXPECT_EQ(msgs.Numbers(), c.refused ? QStringList({"0014"}) : QStringList()) << Dump();
        // Works both ways: a refused value sends nothing, and an accepted one must send something.
        EXPECT_EQ(Sent().isEmpty(), c.refused) << Dump();
        // Closes this round so that the next one can call Start with another type.
        EndCase();
    }
}

// An empty field is not treated as a wrong value: no "0014" appears, and the only message is the
// question from the opening.
TEST_F(Jog, EmptyEntryStartsNothingSilently) {
    Start(1);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    TypeInto(w->Text1, "");
    Amp().ClearLog();
    QTest::mouseClick(w->Command2[0], Qt::LeftButton);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(msgs.Numbers(), QStringList({"0086"}));
}

TEST_F(Jog, Type3RangeLabelAndLimit) {
    Start(3);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->MaxAccTime, 20000);
    // The label is the window's own text 14 unchanged, so its upper end has to agree with
    // MaxAccTime.
    EXPECT_EQ(w->Label1[4]->text(), w->Texts[14]);
    EXPECT_EQ(w->Label1[4]->text(), "( 0-20000 )");
}

// 9999 is above the limit of 5175. After the message the whole entry is selected, so that typing
// replaces it.
TEST_F(Jog, EnterKeyChecksAndSelects) {
    Start(1);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    TypeInto(w->Text1, "9999");
    Amp().ClearLog();
    msgs.shown.clear();
    testsupport::KeyToFocus(Qt::Key_Return);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0014"}));
    EXPECT_EQ(w->Text1->selectedText(), "9999");
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(Jog, StrokeEndRefusesThatDirection) {
    Start(14);
    Amp().SetStrokeWord(0, 0x2); // forward allowed, reverse not
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    Amp().ClearLog();
    QTest::mouseClick(w->Command2[1], Qt::LeftButton);
    EXPECT_EQ(msgs.Numbers().last(), "0195");
    // The stroke word is read on the press. The refused direction then gets the stop pattern and
    // speed 0, with no speed or time from the fields and no direction bit.
    EXPECT_EQ(Sent(), QStringList({"2A 05", "A1 0000000031", "A0 110000"})) << Dump();
}

TEST_F(Jog, NoStartPermissionGivesMessageByType) {
    struct C {
        int type, variant;
        const char* msg; // nullptr: the Test menu offers no JOG
    } cases[] = {
        {11, 1, "9610"}, {11, 2, nullptr}, {10, 2, nullptr}, {13, 0, "9610"}, {5, 0, "9611"}};
    for (const C& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.variant));
        Start(c.type, c.variant);
        // On these variants the menu item is disabled, so no window can be opened and the case
        // ends here.
        if (!c.msg) {
            EXPECT_FALSE(main->Item(7, 0)->isEnabled());
            EndCase();
            continue;
        }
        // Permission is never given with -1, so the start has to give up by itself.
        Amp().SetPermitReads(sta, -1);
        jogope_frm* w = OpenJog();
        ASSERT_TRUE(w) << Dump();
        Amp().ClearLog();
        msgs.shown.clear();
        QTest::mouseClick(w->Command2[0], Qt::LeftButton);
        // The numbers agree with those NotReadyMsg gives for the same type and variant.
        EXPECT_EQ(msgs.Numbers(), QStringList({c.msg})) << Dump();
        EXPECT_GT(Count("12 80"), 1) << "polled until the wait ran out";
        EXPECT_EQ(Sent().last(), "12 80") << "no motion word: " << Dump();
        EndCase();
    }
}

TEST_F(Jog, ShiftAloneStopsCtrlShiftDoesNot) {
    Start(1);
    jogope_frm* w = OpenJog();
    ASSERT_TRUE(w);
    // Key events go to the focused widget, so the main window has to be active and the field
    // focused first.
    testsupport::ActivateAndFocus(main);
    testsupport::FocusOn(w->Text1);
    Amp().ClearLog();
    // Shift pressed while Ctrl is held, then a key: as the keyboard sends them.
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    for (const auto& [key, mods] : {std::pair<Qt::Key, Qt::KeyboardModifiers>{Qt::Key_Control,
                                                                              Qt::ControlModifier},
                                    {Qt::Key_Shift, both},
                                    {Qt::Key_A, both}}) {
        // The events are built by hand to carry exact modifiers: Shift arrives with Ctrl already
        // held, which must not count as Shift alone.
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    EXPECT_TRUE(Sent().isEmpty());
    // The Shift key itself: Qt reports the state after the press.
    testsupport::KeyToFocus(Qt::Key_Shift);
    // Shift alone sends the stop pattern of type 1 and then speed 0, in the same order as the stop
    // button on type 5.
    EXPECT_EQ(Sent(), QStringList({"A1 0000000031", "A0 110000"}));
    // The stop button takes the focus; the second half lets the check pass where the application
    // has no focused widget at all.
    EXPECT_TRUE(w->Command1[0]->hasFocus() || !QApplication::focusWidget());
}

} // namespace
