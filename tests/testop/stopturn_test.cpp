// A start and a stop of the JOG, positioning and step feed windows pressed
// while the other waits on the amplifier, as a person presses them: a start
// pressed during a stop's exchange is refused, never sent between the stop's
// request and its reply nor after it; a stop pressed while a start waits
// wins over the start; a stop released during a poll's wait is not lost.
#include "testopfixture.h"

#include "testop/jogope.h"
#include "testop/posope.h"
#include "testop/stepsend.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace optest;

namespace {

struct TurnCase {
    const char* name;
    int type;
    int menuIndex; // Test menu item
    // The window's start (forward) and stop buttons, and the entry that
    // holds the focus.
    std::function<QAbstractButton*(QWidget*)> start, stop;
    std::function<QLineEdit*(QWidget*)> entry;
    const char* amount;      // typed before the start ("" keeps the default)
    const char* stopFirst;   // the stop's first request
    const char* stopLast;    // the stop's last request
    const char* motion;      // the start's request that sets the motor going
    const char* keyStop;     // the first request of the Shift key's stop
    std::function<bool(sim::AmpSim&)> still; // the motor holds still
};

template <class W> W* As(QWidget* w) {
    return qobject_cast<W*>(w);
}

bool JogStill(sim::AmpSim& a) {
    return a.TestState(0).vel == 0.0;
}
bool MoveHeld(sim::AmpSim& a) {
    return !a.TestState(0).moving || a.TestState(0).paused;
}

const TurnCase kCases[] = {
    {"JogType5", 5, 0, [](QWidget* w) { return As<testop::jogope_frm>(w)->Command2[0]; },
     [](QWidget* w) { return As<testop::jogope_frm>(w)->Command1[0]; },
     [](QWidget* w) { return As<testop::jogope_frm>(w)->Text1; }, "", "A1 00000000C2",
     "A0 110000", "A1 00000010C2", "A1 00000000C2", JogStill},
    {"JogType1", 1, 0, [](QWidget* w) { return As<testop::jogope_frm>(w)->Command2[0]; },
     [](QWidget* w) { return As<testop::jogope_frm>(w)->Command1[0]; },
     [](QWidget* w) { return As<testop::jogope_frm>(w)->Text1; }, "", "A1 0000000031",
     "A0 110000", "A1 0000000431", "A1 0000000031", JogStill},
    {"PositioningType5", 5, 1, [](QWidget* w) { return As<testop::posope_frm>(w)->Command1[0]; },
     [](QWidget* w) { return As<testop::posope_frm>(w)->Command1[2]; },
     [](QWidget* w) { return As<testop::posope_frm>(w)->Text1; }, "", "A0 131EA5", "A0 131EA5",
     "A0 1200020000", "A0 131EA5", MoveHeld},
    {"StepFeedType5", 5, 5, [](QWidget* w) { return As<testop::stepsend_frm>(w)->Command1[0]; },
     [](QWidget* w) { return As<testop::stepsend_frm>(w)->Command1[1]; },
     [](QWidget* w) { return As<testop::stepsend_frm>(w)->Text1; }, "3", "2A 09",
     "A1 0001020001", "A1 00001A0801", "A0 131EA5", MoveHeld},
};

class StopTurn : public TestOpTest, public ::testing::WithParamInterface<TurnCase> {
  protected:
    // The case's window opened and entered, the amount typed, the entry
    // focused; nullptr when it did not stay open.
    QWidget* OpenCase() {
        const TurnCase& c = GetParam();
        Start(c.type);
        QWidget* w = OpenPage<QWidget>(c.menuIndex);
        if (!w)
            return nullptr;
        if (*c.amount)
            TypeInto(c.entry(w), QString::fromLatin1(c.amount));
        testsupport::ActivateAndFocus(main);
        testsupport::FocusOn(c.entry(w));
        Amp().ClearLog();
        msgs.shown.clear();
        return w;
    }
};

TEST_P(StopTurn, StartPressedDuringTheStopsWaitIsRefused) {
    const TurnCase& c = GetParam();
    QWidget* w = OpenCase();
    ASSERT_TRUE(w) << Dump();
    QPointer<QWidget> p(w);
    {
        testsupport::AtWaitWhen start([this, &c] { return Count(c.stopFirst) > 0; },
                                      [p, &c] {
                                          if (p)
                                              QTest::mouseClick(c.start(p), Qt::LeftButton);
                                      });
        QTest::mouseClick(c.stop(w), Qt::LeftButton);
        EXPECT_TRUE(start.Done()) << "the stop never waited: " << Dump();
    }
    EXPECT_EQ(Count(c.stopLast), 1) << "the stop ran to its end: " << Dump();
    EXPECT_EQ(Count(c.motion), 0) << "no start, neither inside the stop nor after it: " << Dump();
    EXPECT_EQ(msgs.Numbers(), QStringList({"0210"})) << Dump();
    EXPECT_TRUE(platform::WindowLoaded(platform::WindowName(w)));
}

TEST_P(StopTurn, StopPressedDuringTheStartsWaitWins) {
    const TurnCase& c = GetParam();
    QWidget* w = OpenCase();
    ASSERT_TRUE(w) << Dump();
    QPointer<QWidget> p(w);
    {
        testsupport::AtFirstWait stop([p, &c] {
            if (p)
                QTest::mouseClick(c.stop(p), Qt::LeftButton);
        });
        QTest::mouseClick(c.start(w), Qt::LeftButton);
        EXPECT_TRUE(stop.Done());
    }
    // The stop's own requests follow the start's end.
    EXPECT_EQ(Count(c.motion), 0) << "no motion: " << Dump();
    EXPECT_EQ(Count(c.stopLast), 1) << Dump();
    EXPECT_TRUE(c.still(Amp())) << Dump();
    EXPECT_TRUE(msgs.Numbers().isEmpty()) << Dump();
}

// Shift alone pressed while the start waits on the amplifier: the stop's
// first request is the very next on the wire, after the reply under way,
// not after the start's sequence; the start sends no motion.
TEST_P(StopTurn, ShiftDuringTheStartsWaitStopsAfterTheReplyUnderWay) {
    const TurnCase& c = GetParam();
    QWidget* w = OpenCase();
    ASSERT_TRUE(w) << Dump();
    qsizetype at = -1;
    {
        testsupport::AtFirstWait shift([&] {
            at = Sent().size();
            testsupport::KeyToFocus(Qt::Key_Shift, Qt::ShiftModifier);
        });
        QTest::mouseClick(c.start(w), Qt::LeftButton);
        EXPECT_TRUE(shift.Done()) << "the start never waited: " << Dump();
    }
    const QStringList s = Sent();
    ASSERT_GT(at, 0) << Dump();
    ASSERT_GT(s.size(), at) << Dump();
    EXPECT_EQ(s[at], c.keyStop) << "the stop goes out after the reply under way: " << Dump();
    EXPECT_EQ(Count(c.motion), 0) << "no motion: " << Dump();
    EXPECT_TRUE(c.still(Amp())) << Dump();
    EXPECT_TRUE(msgs.Numbers().isEmpty()) << Dump();
}

// The stop button pressed while nothing waits and released during the
// wait of the window's own poll: the release is the click, the motor stops.
TEST_P(StopTurn, StopReleasedDuringAPollStillStops) {
    const TurnCase& c = GetParam();
    QWidget* w = OpenCase();
    ASSERT_TRUE(w) << Dump();
    QTest::mouseClick(c.start(w), Qt::LeftButton);
    ASSERT_EQ(Count(c.motion), 1) << Dump();
    Amp().ClearLog();
    QPointer<QWidget> p(w);
    QTest::mousePress(c.stop(w), Qt::LeftButton);
    testsupport::AtFirstWait release([p, &c] {
        if (p)
            QTest::mouseRelease(c.stop(p), Qt::LeftButton);
    });
    EXPECT_TRUE(testsupport::WaitUntil([&] { return release.Done() && Count(c.stopLast) == 1; },
                                       "the stop"))
        << Dump();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return c.still(Amp()); }, "the motor to stop"))
        << Dump();
}

INSTANTIATE_TEST_SUITE_P(TestPages, StopTurn, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
