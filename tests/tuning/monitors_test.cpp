// The amplifier parameter monitors through their windows, opened from a
// tuning page's button: one refresh a second of the program's clock, the
// layout the control mode gives them, and a close in the middle of a read.
#include "ticks.h"
#include "tunfixture.h"

#include "tuning/paramoni.h"
#include "tuning/tunman.h"
#include "tuning/tunreal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace tuning;
using sslink::Sys;

namespace {

class Monitors : public tuntest::TunFixture {
  public:
    // The monitor the manual page's button opens, with or without the
    // variable gains.
    ampprmoni_frm* OpenFromPage(bool varGain) {
        return qobject_cast<ampprmoni_frm*>(MonitorFromPage(varGain));
    }
};

TEST_F(Monitors, RefreshOnceASecondOfTheProgramsClock) {
    Start(10);
    SetHex(2, 0x030C);
    ampprmoni_frm* w = OpenFromPage(false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->L("Label7")->text(), QStringLiteral("37")); // read on activation
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), platform::CurrentClock().RealMs(1.0));
    SetDec(3, 0, 44);
    QTRY_COMPARE_WITH_TIMEOUT(w->L("Label7")->text(), QStringLiteral("44"), 5000);
    // The monitor reads the amplifier and leaves the cache alone.
    EXPECT_EQ(Sys().TunVal[3], QStringLiteral("37"));
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Monitors, TheControlModeGivesTheLayout) {
    struct Case {
        int type, variant, code;
        QStringList names; // rows 1 to 6
    } cases[] = {
        {10, 0, 0, {"INR", "PG1", "PG2", "VG1", "VG2", "VIC"}},
        {10, 0, 2, {"INR", "PG2", "VG1", "VG2", "VIC", ""}},
        {15, 1, 2, {"INR", "PG1", "PG2", "VG1", "VG2", "VIC"}},
        {11, 0, -1, {"INR", "PG1", "PG2", "VG1", "VG2", "VIC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.code);
        Start(c.type, c.variant);
        auto* w = qobject_cast<ampprmoni_frm*>(MonitorFromPage(true, c.code));
        ASSERT_NE(w, nullptr);
        const int nameLabel[6] = {6, 7, 11, 10, 9, 8};
        QStringList names;
        for (int r : nameLabel)
            names << w->L(QStringLiteral("Label1(%1)").arg(r))->text();
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(w->L("Label11")->text().isEmpty(), c.names.last().isEmpty());
        TearDown();
    }
}

TEST_F(Monitors, ClosingDuringAReadEndsTheRefreshQuietly) {
    Start(10);
    ampprmoni_frm* w = OpenFromPage(true);
    ASSERT_NE(w, nullptr);
    // The next reply comes late; the close button is pressed meanwhile.
    Amp().ClearLog();
    sim::Fault late;
    late.kind = sim::FaultKind::Late;
    late.delayMs = 150;
    Amp().PushFault(late);
    QPointer<ampprmoni_frm> alive(w);
    testsupport::AtFirstWait close([b = QPointer<QPushButton>(w->CloseButton)] {
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
    });
    EXPECT_TRUE(testsupport::Ticks(w->Timer1));
    EXPECT_EQ(Reads(), Dns({8})); // no read after the close
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("ampprmoni1_frm")));
    EXPECT_TRUE(boxes.shown.isEmpty());
    // Deleted once the refresh's handler has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 30000));
}

} // namespace

namespace {

// A monitor's tick that comes while another handler's message box is up (a
// value refused) lets its turn pass: no reading starts among that
// handler's doings. The parameter monitor beside the manual page, and the
// auto-tuning page's inertia monitor beside its option dialog.
TEST_F(Monitors, ATickWhileAnotherHandlersMessageBoxIsUpLetsItsTurnPass) {
    for (const bool inertia : {false, true}) {
        SCOPED_TRACE(inertia ? "inertia monitor" : "parameter monitor");
        Start(10);
        QTimer* timer = nullptr;
        std::function<void()> refused; // a handler that shows a message box
        if (inertia) {
            auto* p = qobject_cast<tunreal_frm*>(OpenTuningPage(0x010C));
            ASSERT_NE(p, nullptr);
            p->Command3->click();
            timer = p->Timer1;
            QWidget* options = PageButton(p, "Command6", "tungain_frm");
            ASSERT_NE(options, nullptr);
            refused = [options] {
                TypeIn(options->findChild<QComboBox*>(QStringLiteral("Combo2")), QStringLiteral("65"));
                QTest::mouseClick(options->findChild<QPushButton*>(QStringLiteral("Command1")),
                                  Qt::LeftButton);
            };
        } else {
            ASSERT_NE(OpenFromPage(false), nullptr);
            timer = Find<ampprmoni_frm>("ampprmoni2_frm")->Timer1;
            tunman_frm* page = ManualPage(1);
            ASSERT_NE(page, nullptr);
            refused = [page] {
                TypeIn(page->Gain[0], QStringLiteral("0"));
                testsupport::KeyToFocus(Qt::Key_Return);
            };
        }
        ASSERT_TRUE(timer->isActive());
        int ticks = 0, reads = -1;
        boxes.shown.clear();
        boxes.whileShown = [&](const platform::MessageRequest&) {
            timer->setInterval(10); // ticks come often while the box is up
            const int before = int(Reads().size());
            int seen = 0;
            const auto c = QObject::connect(timer, &QTimer::timeout, [&] { ++seen; });
            (void)QTest::qWaitFor([&] { return seen >= 3; }, 30000);
            QObject::disconnect(c);
            ticks = seen;
            reads = int(Reads().size()) - before;
        };
        refused();
        boxes.whileShown = nullptr;
        EXPECT_EQ(boxes.Numbers(), QStringList{inertia ? "0014" : "9300"});
        EXPECT_GE(ticks, 3) << "ticks came while the box was up";
        EXPECT_EQ(reads, 0);
        TearDown();
    }
}

} // namespace
