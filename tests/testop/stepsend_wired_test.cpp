// Step feed as the Test menu opens it, against the simulated amplifier:
// the feed word of an amount, the start once the amplifier is ready, the
// temporary stop and its resume, the older types' amount row, the load
// gauge, and the entry and exit of test mode 5 on every type that offers
// the window.
#include "testop/stepsend.h"
#include "wiredfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace wiredtest;
using testop::stepsend_frm;

namespace {

class StepFeed : public WiredTest {
  protected:
    // Opened from the Test menu and entered (OK at "0086"), its poll
    // stopped so that the test drives it. The amplifier's own clock stands
    // still: a feed stays under way until the test ends it.
    stepsend_frm* OpenFeed(int type, int variant = 0, int feedMax = 31) {
        sim::AmpOptions o;
        o.timeScale = 0;
        Start(type, variant, o);
        amp_->SetFeedMax(sta, feedMax);
        msgs.Answer(1);
        auto* w = Menu<stepsend_frm>(7, 5);
        if (!w)
            return nullptr;
        Activate(w);
        if (!Open("stepsend_frm") || !w->ActDone)
            return nullptr;
        w->Timer1->stop();
        w->Timer2->stop();
        amp_->ClearLog();
        msgs.shown.clear();
        return w;
    }
    // The signal words written since the log was last cleared.
    QStringList Words() const {
        QStringList out;
        for (const QString& f : Sent())
            if (f.startsWith("A1 00"))
                out << f.mid(5);
        return out;
    }
    void Type(stepsend_frm* w, const QString& amount) {
        w->Text1->setText(amount);
    }
    void Click(stepsend_frm* w, int button) {
        amp_->ClearLog();
        msgs.shown.clear();
        QTest::mouseClick(w->Command1[size_t(button)], Qt::LeftButton);
    }
};

// The amount coded into the signal word: below 16 in bits 19-22, 16 as
// bit 29, above 16 as both; the start adds bit 11. An amount the code
// cannot hold (48 would reach bit 24, the temporary stop) is refused
// even where the amplifier's own limit allows it.
TEST_F(StepFeed, FeedWordOfTheAmountThenItsStartOnceReady) {
    stepsend_frm* w = OpenFeed(5, 0, 63);
    ASSERT_TRUE(w) << Dump();
    EXPECT_EQ(amp_->TestState(sta).mode, '5');
    const struct {
        const char* amount;
        QStringList words;
    } cases[] = {
        {"3", {"001A0001", "001A0801"}},
        {"15", {"007A0001", "007A0801"}},
        {"16", {"20020001", "20020801"}},
        {"17", {"200A0001", "200A0801"}},
        {"48", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        // End the feed before: a held feed would be resumed instead.
        amp_->SetTestMode(sta, '0');
        amp_->SetTestMode(sta, '5');
        Type(w, c.amount);
        Click(w, 0);
        EXPECT_EQ(Words(), c.words) << Dump();
        EXPECT_EQ(msgs.Numbers(), c.words.isEmpty() ? QStringList{"0014"} : QStringList{}) << Dump();
        // The amplifier feeds only what it was started with.
        EXPECT_EQ(amp_->TestState(sta).moving, !c.words.isEmpty());
    }
}

TEST_F(StepFeed, StopHoldsTheFeedASecondStopEndsItStartResumes) {
    stepsend_frm* w = OpenFeed(5);
    ASSERT_TRUE(w) << Dump();
    Type(w, "3");
    Click(w, 0);
    ASSERT_TRUE(amp_->TestState(sta).moving) << Dump();
    Click(w, 1);
    EXPECT_EQ(Words(), QStringList({"01020001"}));
    EXPECT_TRUE(amp_->TestState(sta).paused);
    Click(w, 1);
    EXPECT_EQ(Words(), QStringList({"00000001"}));
    EXPECT_FALSE(amp_->TestState(sta).moving);
    // A new feed, held, then resumed by Start: the amount is not sent again.
    Click(w, 0);
    Click(w, 1);
    ASSERT_TRUE(amp_->TestState(sta).paused) << Dump();
    Type(w, "7");
    Click(w, 0);
    EXPECT_EQ(Words(), QStringList({"00020001", "01020001", "00020001"})) << Dump();
    EXPECT_TRUE(amp_->TestState(sta).moving);
    EXPECT_FALSE(amp_->TestState(sta).paused);
    // Closing leaves the mode with the exit rows, the signal word cleared.
    Click(w, 2);
    QApplication::processEvents();
    EXPECT_FALSE(Open("stepsend_frm"));
    EXPECT_EQ(Sent(), QStringList({"8B 201EA5", "A1 0000000000", "8B 211EA5", "8B 221EA5",
                                   "8B 000000"}))
        << Dump();
    EXPECT_EQ(amp_->TestState(sta).mode, '0');
}

TEST_F(StepFeed, AmplifierNeverReadyLeavesTheFeedWordWithoutStart) {
    stepsend_frm* w = OpenFeed(5);
    ASSERT_TRUE(w) << Dump();
    amp_->SetPermitReads(sta, -1);
    Type(w, "3");
    Click(w, 0);
    EXPECT_EQ(msgs.Numbers(), QStringList({"9611"}));
    EXPECT_EQ(Words(), QStringList({"001A0001"}));
    // It asked more than once before it gave up.
    EXPECT_GT(Count("12 80"), 1) << Dump();
    EXPECT_FALSE(amp_->TestState(sta).moving);
    EXPECT_TRUE(Open("stepsend_frm"));
}

// "Feeding" shows while whole steps remain (halves to even) or while the
// amplifier reports a feed under way.
TEST_F(StepFeed, FeedingShownByRemainingStepsOrTheFeedUnderWay) {
    stepsend_frm* w = OpenFeed(6);
    ASSERT_TRUE(w) << Dump();
    const struct {
        qint32 tenths;
        bool feeding;
        bool shown;
    } cases[] = {{4, false, false}, {5, false, false}, {15, false, true}, {-12, false, true},
                 {0, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tenths);
        if (c.feeding) {
            Type(w, "2");
            Click(w, 0);
        }
        amp_->SetFeedLeft(sta, c.tenths);
        w->Timer2_Timer();
        EXPECT_EQ(w->Label3->isVisibleTo(w), c.shown) << Dump();
    }
    EXPECT_EQ(w->Label3->text(), w->RunText);
}

TEST_F(StepFeed, LoadGaugeOfTheOlderTypes) {
    stepsend_frm* w = OpenFeed(1);
    ASSERT_TRUE(w) << Dump();
    EXPECT_TRUE(w->Picture1->isEnabled());
    const struct {
        int load;
        const char* picture;
    } cases[] = {{5, "over1.wmf"}, {6, "over2.wmf"}, {30, "over2.wmf"}, {31, "over3.wmf"},
                 {0, "over1.wmf"}, {-1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.load);
        amp_->SetLoadValue(sta, c.load);
        w->Timer1_Timer();
        EXPECT_EQ(w->Picture1->property("PicFile").toString(), c.picture);
        EXPECT_EQ(w->Picture1->pixmap().isNull(), QString(c.picture).isEmpty());
    }
}

// Types 3 and 8 take the amount from 0 below the amplifier's limit and
// write it with a start row; Shift stops by the stop row; Stop does nothing.
TEST_F(StepFeed, OlderTypesWriteTheAmountAndStartByRow) {
    stepsend_frm* w = OpenFeed(3, 0, 10);
    ASSERT_TRUE(w) << Dump();
    for (const auto& [amount, good] : {std::pair<const char*, bool>{"0", true}, {"9", true},
                                       {"10", false}, {"4x", false}}) {
        SCOPED_TRACE(amount);
        msgs.shown.clear();
        Type(w, amount);
        QTest::keyClick(w->Text1, Qt::Key_Return);
        EXPECT_EQ(msgs.Numbers(), good ? QStringList{} : QStringList{"0014"});
    }
    Type(w, "9");
    Click(w, 0);
    EXPECT_EQ(Sent(), QStringList({"A0 1400000009", "A1 0000000031", "A0 151EA5"})) << Dump();
    EXPECT_TRUE(amp_->TestState(sta).moving);
    Click(w, 1);
    EXPECT_TRUE(Sent().isEmpty()) << Dump();
    amp_->ClearLog();
    QTest::keyClick(w->Text1, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(Sent(), QStringList({"A0 131EA5"})) << Dump();
    EXPECT_FALSE(amp_->TestState(sta).moving);
    // An empty box: Start sends nothing.
    Type(w, "");
    Click(w, 0);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// Types 7 and 14 start only while both stroke-end inputs allow a move;
// otherwise the stop word goes out with "0195".
TEST_F(StepFeed, StrokeEndInputsRefuseTheStart) {
    stepsend_frm* w = OpenFeed(14);
    ASSERT_TRUE(w) << Dump();
    amp_->SetStrokeWord(sta, 2);
    Type(w, "2");
    Click(w, 0);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0195"}));
    EXPECT_EQ(Words(), QStringList({"01020001"})) << Dump();
    amp_->SetStrokeWord(sta, 6);
    Click(w, 0);
    EXPECT_EQ(Words(), QStringList({"00120001", "00120801"})) << Dump();
}

// Every type whose Test menu offers step feed opens it from the menu,
// enters test mode 5 and leaves it on closing (type 14 variant 2 keeps
// the mode and only stops the feed).
TEST_F(StepFeed, OpensFromTheMenuOnEveryTypeThatOffersIt) {
    const std::pair<int, int> kinds[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
                                         {6, 0}, {7, 0}, {8, 0}, {14, 0}, {14, 2}};
    for (const auto& [type, variant] : kinds) {
        SCOPED_TRACE(testing::Message() << "type " << type << " variant " << variant);
        stepsend_frm* w = OpenFeed(type, variant);
        ASSERT_TRUE(w) << Dump();
        EXPECT_EQ(amp_->TestState(sta).mode, '5');
        EXPECT_EQ(w->Label5->isVisibleTo(w), type == 14 && variant == 2);
        EXPECT_EQ(w->Picture1->isVisibleTo(w), type != 14);
        Click(w, 2);
        QApplication::processEvents();
        EXPECT_FALSE(Open("stepsend_frm"));
        if (type == 14 && variant == 2) {
            EXPECT_EQ(Count("8B"), 0) << Dump();
            EXPECT_EQ(amp_->TestState(sta).mode, '5');
        } else {
            EXPECT_EQ(Count("8B 000000"), 1) << Dump();
            EXPECT_EQ(amp_->TestState(sta).mode, '0');
        }
        delete main;
        platform::WindowsReset();
        LinkFixture::TearDown();
    }
}

} // namespace
