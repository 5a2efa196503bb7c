// The positioning window against the simulated amplifier: its entry, the
// signed distance, the start permission, the stroke ends, and type 7's
// items, pulses and hold / resume / cancel words.
#include "testopfixture.h"

#include "link/checks.h"
#include "testop/jogope.h"
#include "testop/posope.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace optest;
using testop::posope_frm;

namespace {

// A number as the window shows it, with the locale's separator.
QString L(const char* t) {
    // Replaces each point, so with a comma locale "1310.72" becomes "1310,72"; expected texts can
    // then be written one way whatever the locale.
    return QString::fromLatin1(t).replace(QLatin1Char('.'), sslink::LocaleSep());
}

class Pos : public TestOpTest {
  protected:
    // Page 1 is positioning and page 0 is JOG, the same numbering the tests over both windows use.
    posope_frm* OpenPos() { return OpenPage<posope_frm>(1); }
};

TEST_F(Pos, Type5ReverseMovesBySignedDistance) {
    Start(5);
    posope_frm* w = OpenPos();
    ASSERT_TRUE(w);
    // The entry is checked only up to the first timer tick, because the polling frames that follow
    // depend on timing.
    EXPECT_EQ(SentBeforeTicks(), QStringList({"2A 02", "2A 01", "A1 0000000000", "90 001EA5",
                                              "2A 03", "2A 04", "8B 000002"}))
        << Dump();
    EXPECT_EQ(w->Text3->text(), "131072");
    EXPECT_EQ(w->MaxDistance, 9999999);
    EXPECT_EQ(w->Label1[1]->text(), "( 0-5175 )");
    // isVisibleTo asks whether the label would show with its window, so the check does not depend
    // on the window itself being on screen.
    EXPECT_FALSE(w->Label4[0]->isVisibleTo(w));
    TypeInto(w->Text3, "200");
    Amp().ClearLog();
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    // The numbers travel in hexadecimal: speed 200 is 00C8, time 1000 is 03E8. Reverse is carried
    // by the sign of the distance alone, -200 as a 32-bit two's complement being FFFFFF38. The
    // move comes last, after the signal word and the read of the start permission.
    EXPECT_EQ(Sent(), QStringList({"A0 1100C8", "A0 10000003E8", "A1 00000000C2", "12 80",
                                   "A0 12FFFFFF38"}))
        << Dump();
    QTest::qWait(30);
    EXPECT_LT(Amp().TestState(0).pos, 0.0) << "the motor moves in reverse";
    Amp().ClearLog();
    QTest::mouseClick(w->Command1[2], Qt::LeftButton);
    EXPECT_EQ(Sent(), QStringList({"A0 131EA5"}));
    EXPECT_FALSE(Amp().TestState(0).moving);
    Amp().ClearLog();
    QTest::mouseClick(w->Command1[3], Qt::LeftButton);
    // The stop row is not repeated here, and 8B 000000, which leaves the test mode, has to be the
    // last frame.
    EXPECT_EQ(Sent(),
              QStringList({"8B 201EA5", "A1 0000000000", "8B 211EA5", "8B 221EA5", "8B 000000"}));
    // The list has been kept since the window opened, so this also shows that start, stop and
    // close added no message to the entry's "0086".
    EXPECT_EQ(msgs.Numbers(), QStringList({"0086"}));
}

// The start moves by a distance: after a damaged or lost answer it is not
// sent again (the amplifier may have started the move; a second copy would
// move it again). The message says the move may have started ("0198"), not
// that it failed; a refusal by error letter started nothing ("0002"). The
// window closes, leaving the test mode.
class PosLostStart : public Pos {
  protected:
    // Makes the answer to the move frame fail in the given way and expects `message` as the first
    // message after the click. Every kind of failure has to end alike: one move frame sent, the
    // window closed and the mode left.
    void Run(sim::FaultKind fault, const char* message) {
        Start(5);
        posope_frm* w = OpenPos();
        ASSERT_TRUE(w);
        TypeInto(w->Text3, "200");
        Amp().ClearLog();
        msgs.shown.clear();
        // Speed, time, signal word and the start permission are answered.
        Amp().PushFault({}, 4);
        // Faults are used up one per request, so after four normal answers this one meets the
        // fifth frame, A0 12. With a different number of frames before the move, the count of 4
        // above has to change too.
        Amp().PushFault({fault, 'B', 0});
        QTest::mouseClick(w->Command1[1], Qt::LeftButton);
        EXPECT_EQ(Count("A0 12"), 1) << Dump();
        // value(0) gives an empty string when no message was shown, so the check fails cleanly
        // instead of reading past the list.
        EXPECT_EQ(msgs.Numbers().value(0), message) << Dump();
        EXPECT_FALSE(Open("posope_frm"));
        EXPECT_EQ(Count("8B 000000"), 1) << "the test mode is left: " << Dump();
    }
};

TEST_F(PosLostStart, DamagedAnswer) {
    Run(sim::FaultKind::BadSum, "0198");
    EXPECT_TRUE(msgs.shown.value(0).text.contains("may have started")) << Dump();
}

TEST_F(PosLostStart, NoAnswer) {
    Run(sim::FaultKind::Silence, "0198");
    EXPECT_TRUE(msgs.shown.value(0).text.contains("may have started")) << Dump();
}

TEST_F(PosLostStart, RefusedByTheAmplifier) {
    Run(sim::FaultKind::ErrorLetter, "0002");
}

TEST_F(Pos, OldTypesUseFixedLimitsAndThePollOfFiftyMs) {
    Start(1);
    posope_frm* w = OpenPos();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->MaxSpeed, 5175);
    EXPECT_EQ(Count("2A 03"), 0) << "type 1 reads no limits here";
    // The expected interval goes through platform::TimerMs as well, so the check holds for
    // whatever that function makes of 50 ms.
    EXPECT_EQ(w->Timer1->interval(), platform::TimerMs(50));
}

// Empty speed is refused without a message, while a fraction, a negative distance and a distance
// one past 9999999 give "0014". The limit itself is accepted. One window serves all rows, so the
// row that sends frames stands last.
TEST_F(Pos, EntriesChecked) {
    struct C {
        const char *speed, *time, *dist;
        QStringList msgs;
        bool sends;
    } cases[] = {
        {"", "1000", "10", {}, false},          {"12.5", "1000", "10", {"0014"}, false},
        {"200", "1000", "-5", {"0014"}, false}, {"200", "1000", "10000000", {"0014"}, false},
        {"200", "1000", "9999999", {}, true},
    };
    Start(1);
    posope_frm* w = OpenPos();
    ASSERT_TRUE(w);
    for (const C& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + "/" + c.dist);
        TypeInto(w->Text1, c.speed);
        TypeInto(w->Text2, c.time);
        TypeInto(w->Text3, c.dist);
        Amp().ClearLog();
        msgs.shown.clear();
        QTest::mouseClick(w->Command1[0], Qt::LeftButton);
        EXPECT_EQ(msgs.Numbers(), c.msgs) << Dump();
        // Any frame counts as sending, so a refused entry must not let even the speed or the time
        // out.
        EXPECT_EQ(!Sent().isEmpty(), c.sends) << Dump();
    }
}

// The message depends on type and variant together: type 11 alone gives three different numbers
// for variants 2, 0 and 3.
TEST_F(Pos, NotReadyMessageByTypeAndVariant) {
    struct C {
        int type, variant;
        const char* msg;
    } cases[] = {
        {10, 2, "9609"}, {11, 2, "9609"}, {11, 0, "9610"}, {11, 3, "9611"}, {13, 0, "9610"}};
    for (const C& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.variant));
        Start(c.type, c.variant);
        // -1 means the start permission is never given, however often it is read.
        Amp().SetPermitReads(sta, -1);
        posope_frm* w = OpenPos();
        ASSERT_TRUE(w) << Dump();
        Amp().ClearLog();
        msgs.shown.clear();
        QTest::mouseClick(w->Command1[0], Qt::LeftButton);
        EXPECT_EQ(msgs.Numbers(), QStringList({c.msg})) << Dump();
        EXPECT_EQ(Count("A0 12"), 0) << Dump();
        // A start that was never permitted leaves the window open for another try, unlike a move
        // whose answer was lost.
        EXPECT_TRUE(Open("posope_frm"));
        EndCase();
    }
}

// Stroke word 2 blocks reverse only. The refused start reads the word, sends the stop and goes no
// further, so neither speed nor time is written; the same word then lets a forward start through.
TEST_F(Pos, StrokeEndRefusesReverseAndStops) {
    Start(14);
    Amp().SetStrokeWord(0, 0x2);
    posope_frm* w = OpenPos();
    ASSERT_TRUE(w) << Dump();
    Amp().ClearLog();
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    EXPECT_EQ(Sent(), QStringList({"2A 05", "A0 131EA5"})) << Dump();
    // Only the last message is compared, because those shown while the window opened are still in
    // the list.
    EXPECT_EQ(msgs.Numbers().last(), "0195");
    Amp().ClearLog();
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    EXPECT_EQ(Count("A0 12"), 1) << "forward proceeds: " << Dump();
}

TEST_F(Pos, StrokeEndOfTheSimulatedMachineStopsTheMotor) {
    Start(5);
    // The forward end lies at 1000 and the reverse end far out of reach. The distance of 9999999
    // goes well past 1000, so the end is what stops the motor, not the completed move.
    Amp().SetStrokeEnds(0, 1000, -1e9);
    posope_frm* w = OpenPos();
    ASSERT_TRUE(w);
    TypeInto(w->Text3, "9999999");
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    testsupport::WaitUntil([&] { return !Amp().TestState(0).moving; },
                           "the motor to stop at the stroke end");
    const sim::TestOp t = Amp().TestState(0);
    EXPECT_FALSE(t.moving);
    // The exact position tells a stop at the end from a motor that never started, which would also
    // report that it is not moving.
    EXPECT_DOUBLE_EQ(t.pos, 1000.0);
}

TEST_F(Pos, ModeLeftClosesWithoutMessage) {
    Start(5);
    posope_frm* w = OpenPos();
    ASSERT_TRUE(w);
    Amp().SetTestMode(0, '0');
    // A tick of Timer2, the watchdog, notices that the amplifier has left the mode and closes the
    // window.
    testsupport::Ticks(w->Timer2);
    EXPECT_FALSE(Open("posope_frm"));
    EXPECT_EQ(msgs.Numbers(), QStringList({"0086"}));
}

// None of the 8B exit rows goes out for this variant, so the amplifier stays in the positioning
// mode after the close.
TEST_F(Pos, Type14Variant2ExitSendsOnlyTheStopRequest) {
    Start(14, 2);
    posope_frm* w = OpenPos();
    ASSERT_TRUE(w) << Dump();
    Amp().ClearLog();
    testsupport::CloseBox(w);
    EXPECT_EQ(Sent(), QStringList({"A0 131EA5"})) << Dump();
}

// Type 14 variant 2 keeps the JOG and the positioning mode after their
// windows close, so that every test window after them is refused until the
// amplifier starts again: each of the two says so on its page, as forced
// output and step feed do (before, they said nothing), the window grown to
// show it. The other kinds show nothing of it.
TEST_F(Pos, JogAndPositioningSayWhereTheModelKeepsTheirMode) {
    // The second kind shares the type but not the variant, and the third shares neither, so a note
    // shown on type alone would be caught.
    const struct {
        int type, variant;
    } kinds[] = {{14, 2}, {14, 0}, {5, 0}};
    for (const auto& k : kinds) {
        for (int page : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "type " << k.type << " variant " << k.variant
                                            << (page == 0 ? " JOG" : " positioning"));
            Start(k.type, k.variant);
            QPointer<testop::TestPage> w = OpenPage<testop::TestPage>(page);
            ASSERT_TRUE(w) << Dump();
            auto* note = w->findChild<QLabel*>(QStringLiteral("Label5"));
            ASSERT_TRUE(note);
            const bool keeps = k.type == 14 && k.variant == 2;
            EXPECT_EQ(note->isVisibleTo(w), keeps);
            if (keeps) {
                EXPECT_EQ(note->text(),
                          page == 0
                              ? "This model keeps the JOG mode after the window closes."
                              : "This model keeps the positioning mode after the window closes.");
                // geometry() is in the coordinates of the label's parent, so this comparison means
                // something as long as the label sits directly on the window.
                EXPECT_TRUE(w->rect().contains(note->geometry()))
                    << "the note lies inside the window";
            }
            testsupport::CloseBox(w);
            EndCase();
        }
    }
}

TEST_F(Pos, AlarmOnTheModeRowClosesWithoutExitRows) {
    Start(5);
    Amp().SetAlarmOnMode(0, 0x24);
    // Choose is used instead of OpenPos because the alarm closes the window during its entry,
    // leaving none to return.
    ASSERT_TRUE(Choose(1));
    EXPECT_FALSE(Open("posope_frm"));
    EXPECT_EQ(msgs.Numbers(), QStringList({"0086", "0004"}));
    // Count matches the beginning of a frame: "8B 2" covers the exit rows 8B 20, 21 and 22 but not
    // the entry's own 8B 000002.
    EXPECT_EQ(Count("8B 2"), 0) << Dump();
    EXPECT_EQ(Sent().last(), "03 00") << "the alarm number read last: " << Dump();
}

class Pos7 : public Pos {
  protected:
    // The item and the gear must be set between Start and opening, since the window reads both
    // during its entry.
    posope_frm* Open7(sim::Item distance) {
        Start(7);
        Amp().SetItem(0, 0xE5, distance);
        Amp().SetGear(0, 1, 1);
        return OpenPos();
    }
};

TEST_F(Pos7, EntryReadsItemsAndGearAndShowsDecimals) {
    posope_frm* w = Open7({'1', '3', 131072});
    ASSERT_TRUE(w);
    EXPECT_EQ(SentBeforeTicks(),
              QStringList({"2A 02", "2A 01", "A1 0000000000", "A1 0000000000", "A1 0000000001",
                           "90 001EA5", "2A 03", "2A 04", "8B 000002", "05 E2", "05 E3", "05 E4",
                           "05 E5", "05 E6", "2A 07", "2A 08"}))
        << Dump();
    // Decimals code "3" stands for two places here: the raw 131072 shows as 1310.72, and the raw
    // limit 999999 as 9999.99.
    EXPECT_EQ(w->DistDecimals, "3");
    EXPECT_EQ(w->Text3->text(), L("1310.72"));
    EXPECT_EQ(w->MaxDistance, 999999);
    EXPECT_EQ(w->GearNum, 1);
    EXPECT_EQ(w->Label4[1]->text(), w->Texts[10]);
    // The range names the limit the entry is held to, with its decimals.
    EXPECT_EQ(w->Label1[7]->text(), "( 0-" + L("9999.99") + " )");
}

TEST_F(Pos7, WholeNumberDistanceKeepsItsRangeText) {
    posope_frm* w = Open7({'1', '0', 0});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Label1[7]->text(), w->Texts[19]);
    EXPECT_EQ(w->Label1[7]->text(), "( 0-999999 )");
}

// An accepted entry is padded to two places, while a refused one stays as typed. 10000 fails
// because its raw value 1000000 exceeds 999999, and 1.234 because it has a place too many.
TEST_F(Pos7, DistanceNormalisedToTheItemsDecimals) {
    posope_frm* w = Open7({'1', '3', 131072});
    ASSERT_TRUE(w);
    struct C {
        const char* typed;
        const char* shown;
        bool refused;
    } cases[] = {{"1.5", "1.50", false},   {"9999.99", "9999.99", false}, {"10000", "10000", true},
                 {"1.234", "1.234", true}, {"1.2345", "1.2345", true},    {"abc", "abc", true}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.typed);
        msgs.shown.clear();
        TypeInto(w->Text3, L(c.typed));
        testsupport::KeyToFocus(Qt::Key_Return);
        EXPECT_EQ(w->Text3->text(), L(c.shown));
        EXPECT_EQ(msgs.Numbers(), c.refused ? QStringList({"0014"}) : QStringList());
    }
}

// The steps build on each other: the same two buttons mean start or resume, and hold or cancel,
// depending on the state the previous click left.
TEST_F(Pos7, StartHoldResumeAndCancelWords) {
    posope_frm* w = Open7({'1', '0', 0});
    ASSERT_TRUE(w);
    TypeInto(w->Text3, "999999");
    Amp().ClearLog();
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    // Each item is read before it is written. The distance 999999 is 0F423F after the mode and
    // decimals digits, and the second A1 word differs from the first only by the added 0800.
    EXPECT_EQ(Sent(),
              QStringList({"2A 05", "2A 09", "05 E2", "84 E2100000C8", "05 E3", "84 E3100003E8",
                           "05 E4", "84 E4100003E8", "05 E5", "84 E5100F423F", "05 E6",
                           "84 E610000000", "A1 00000A0001", "A1 00000A0801"}))
        << Dump();
    EXPECT_EQ(w->Label4[0]->text(), "999999000");
    EXPECT_TRUE(Amp().TestState(0).moving);

    Amp().ClearLog();
    QTest::mouseClick(w->Command1[2], Qt::LeftButton);
    EXPECT_EQ(Sent(), QStringList({"2A 09", "A1 0001020001"}));
    EXPECT_TRUE(Amp().TestState(0).paused);

    Amp().ClearLog();
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    // Resuming takes the 0001 in the upper half of the word through 0, 1 and 0 again, and the
    // items are not touched.
    EXPECT_EQ(Sent(),
              QStringList({"2A 05", "2A 09", "A1 0000020001", "A1 0001020001", "A1 0000020001"}))
        << "resumed, nothing written: " << Dump();
    EXPECT_FALSE(Amp().TestState(0).paused);

    QTest::mouseClick(w->Command1[2], Qt::LeftButton); // hold again
    Amp().ClearLog();
    // The stop button pressed while already on hold cancels the rest of the move.
    QTest::mouseClick(w->Command1[2], Qt::LeftButton);
    EXPECT_EQ(Sent(), QStringList({"2A 09", "A1 0000000001"}));
    EXPECT_FALSE(Amp().TestState(0).moving) << "cancelled";
}

TEST_F(Pos7, GearOfZeroLeavesThePulsesEmpty) {
    Start(7);
    // Open7 cannot serve here because it sets the gear to 1 and 1. With a zero as second value no
    // pulse count can be shown, yet the move still starts.
    Amp().SetGear(0, 3, 0);
    posope_frm* w = OpenPos();
    ASSERT_TRUE(w);
    TypeInto(w->Text3, "10");
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    EXPECT_EQ(w->Label4[0]->text(), "");
    EXPECT_EQ(Count("A1 00000A0801"), 1) << Dump();
}

TEST_F(Pos7, ExitSendsInputWordThenRestoresTheItems) {
    posope_frm* w = Open7({'1', '3', 131072});
    ASSERT_TRUE(w);
    TypeInto(w->Text1, "300");
    TypeInto(w->Text3, L("12.5"));
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    sim::Item it;
    ASSERT_TRUE(Amp().GetItem(0, 0xE5, it));
    // 12.5 with two places is stored as 1250, which proves the item was really overwritten before
    // the close has to restore it.
    EXPECT_EQ(it.raw, 1250u);
    Amp().ClearLog();
    testsupport::CloseBox(w);
    const QStringList s = Sent();
    ASSERT_GE(s.size(), 6) << Dump();
    // The first six frames leave the mode, so the items are written back only after 8B 000000. The
    // restored distance 131072 appears below as 020000, behind its own digits 1 and 3.
    EXPECT_EQ(s.mid(0, 6), QStringList({"A1 0000000000", "8B 201EA5", "A1 0000000000", "8B 211EA5",
                                        "8B 221EA5", "8B 000000"}));
    EXPECT_TRUE(s.contains("84 E513020000")) << Dump();
    ASSERT_TRUE(Amp().GetItem(0, 0xE5, it));
    EXPECT_EQ(it.raw, 131072u);
    ASSERT_TRUE(Amp().GetItem(0, 0xE2, it));
    // 500 is what the amplifier held before the window wrote the typed speed of 300.
    EXPECT_EQ(it.raw, 500u);
}

} // namespace

namespace {

// Every amplifier type has what both windows need: rows, texts, signal
// bits; each enters its mode, ticks once and leaves it.
TEST_F(Pos, EveryTypeEntersAndLeavesBothModes) {
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}) {
        for (const char* mode : {"1", "2"}) {
            SCOPED_TRACE("type " + std::to_string(type) + " mode " + mode);
            Start(type);
            // The menu rows match the page numbers, 0 for JOG and 1 for positioning. A disabled
            // row is accepted only for type 4 with mode 2, where the sum below gives 4 * 10 + 2 =
            // 42.
            if (!main->Item(7, *mode == '1' ? 0 : 1)->isEnabled()) {
                // Positioning is not offered on type 4.
                EXPECT_EQ(type * 10 + (*mode - '0'), 42);
                EndCase();
                continue;
            }
            // QPointer turns null if the window is deleted, so the check after the tick fails
            // instead of touching a dead object.
            QPointer<testop::TestPage> w = OpenPage<testop::TestPage>(*mode == '1' ? 0 : 1);
            ASSERT_TRUE(w);
            EXPECT_EQ(w->Entered, 1) << Dump();
            EXPECT_EQ(Amp().TestState(sta).mode, *mode);
            // The watchdog, or the load poll of the older types, ticks.
            testsupport::Ticks(w->Timer2->isActive() ? w->Timer2 : w->Timer1);
            EXPECT_TRUE(w && platform::WindowFind(w->objectName()) == w) << Dump();
            testsupport::CloseBox(w);
            // This holds because Start is called without a variant; type 14 variant 2 would stay
            // in its mode.
            EXPECT_EQ(Amp().TestState(sta).mode, '0') << Dump();
            EXPECT_EQ(msgs.Numbers(), QStringList({"0086"})) << Dump();
            EndCase();
        }
    }
}

} // namespace
