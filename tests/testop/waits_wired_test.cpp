// Test windows opened from the Test menu while something else happens in
// the middle of their sequences: the page closes while its own "0014" box is
// up, the output unit of forced output is chosen while a poll tick waits on
// the amplifier, and the link goes silent during a program run.
#include "testop/doout.h"
#include "testop/jogope.h"
#include "testop/posope.h"
#include "testop/prgope.h"
#include "testop/testpage.h"
#include "link/globals.h"
#include "link/link.h"
#include "ticks.h"
#include "wiredfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <utility>

using namespace wiredtest;

namespace {

class Waits : public WiredTest {
  protected:
    // Runs events until `done`, with a generous bound; false on the bound.
    static bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
        for (int i = 0; i < ms / 5 && !done(); ++i)
            QTest::qWait(5);
        return done();
    }
};

// An alarm arises while the box that refuses a typed value is still up:
// the watchdog's ticks pass while the handler that showed the box runs, so
// the page stays under its box; once the box is answered the watchdog
// finds the alarm, the page closes and the amplifier leaves the test mode.
struct BoxCase {
    const char* name;
    int type;
    int item; // Test menu item: 0 JOG, 1 positioning
};

class CloseUnderBox : public Waits, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(CloseUnderBox, ThePageStaysUnderItsOwnBoxAndClosesAfterIt) {
    const BoxCase c = GetParam();
    Start(c.type);
    msgs.Answer(1); // "0086": start
    ASSERT_TRUE(MenuItem(7, c.item));
    QPointer<QWidget> w = platform::WindowFind(c.item == 0 ? "jogope_frm" : "posope_frm");
    ASSERT_TRUE(w) << Dump();
    // Entered, and the watchdog has seen the amplifier without an alarm.
    ASSERT_TRUE(WaitFor([&] {
        return amp_->TestState(sta).mode != '0' && sslink::Sys().LastStatus == "A";
    })) << Dump();
    auto* text = w->findChild<QLineEdit*>("Text1");
    ASSERT_TRUE(text);
    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, "99999999");
    bool stayed = false, alarmed = false;
    msgs.whileShown = [&](const platform::MessageRequest& m) {
        if (m.number != "0014" || std::exchange(alarmed, true))
            return;
        amp_->SetAlarm(sta, 0x16);
        // The box's own event loop runs two ticks of the watchdog (the
        // load poll's on the types that poll the load instead).
        auto* page = qobject_cast<testop::TestPage*>(w.data());
        ASSERT_TRUE(page);
        testsupport::Ticks(page->Timer2->isActive() ? page->Timer2 : page->Timer1, 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        stayed = !w.isNull() && Open(c.item == 0 ? "jogope_frm" : "posope_frm");
    };
    // Forward.
    QPushButton* forward = c.item == 0 ? qobject_cast<testop::jogope_frm*>(w)->Command2[0]
                                       : qobject_cast<testop::posope_frm*>(w)->Command1[0];
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_TRUE(msgs.Numbers().contains("0014")) << Dump();
    EXPECT_TRUE(stayed) << "the page closed under its own box";
    EXPECT_TRUE(WaitFor([&] { return w.isNull(); })) << "the page is never deleted";
    EXPECT_EQ(amp_->TestState(sta).mode, '0') << msgs.Numbers().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, CloseUnderBox,
                         ::testing::Values(BoxCase{"Jog10", 10, 0}, BoxCase{"Pos10", 10, 1},
                                           BoxCase{"Jog1", 1, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// Type 12 forced output: the output unit chosen (by key, in the combo box)
// while a poll tick waits for its reply. The tick ends with the unit it
// started with, the new unit's table follows, and the poll goes on however
// often the unit changes.
TEST_F(Waits, ForcedOutputUnitChosenDuringATickKeepsPolling) {
    Start(12);
    msgs.Answer(1);
    ASSERT_TRUE(MenuItem(7, 3));
    QPointer<testop::doout_frm> w = qobject_cast<testop::doout_frm*>(platform::WindowFind("doout_frm"));
    ASSERT_TRUE(w) << Dump();
    ASSERT_TRUE(WaitFor([&] { return w && w->ActDone == 1 && w->Timer1->isActive(); })) << Dump();
    QComboBox* combo = w->Combo1;
    ASSERT_GT(combo->count(), 1);
    // Each change arrives while the program waits on a reply of the tick;
    // the wire shows whether a request went out before the one under way
    // was answered.
    std::function<void()> act;
    int nested = 0;
    testsupport::WireWaits watch(*amp_, [&](const std::vector<sim::LogEntry>& requests) {
        for (const sim::LogEntry& e : requests)
            nested += e.whileOwed ? 1 : 0;
        if (act)
            std::exchange(act, nullptr)();
    });
    for (int change = 0; change < 6; ++change) {
        SCOPED_TRACE(change);
        act = [&] {
            combo->setFocus();
            QTest::keyClick(combo, change % 2 == 0 ? Qt::Key_Down : Qt::Key_Up);
        };
        ASSERT_TRUE(WaitFor([&] { return !act; })) << "no wait came";
        const int want = change % 2 == 0 ? 1 : 0;
        EXPECT_TRUE(WaitFor([&] { return w && w->UnitSel == want; })) << Dump();
        // Polling again: the lamps' words are read anew.
        amp_->ClearLog();
        EXPECT_TRUE(WaitFor([&] { return Count("2A ") >= 3; }))
            << "the poll stopped after the unit change: " << Dump();
        EXPECT_TRUE(w->Timer1->isActive());
        EXPECT_FALSE(w->Option1[0]->text().isEmpty()) << "the table stays blank";
    }
    EXPECT_EQ(nested, 0) << "a request was sent inside another's wait";
    // It still notices the amplifier: an alarm closes it, and it leaves the
    // test mode.
    amp_->SetAlarm(sta, 0x16);
    EXPECT_TRUE(WaitFor([&] { return w.isNull(); })) << Dump();
    EXPECT_EQ(amp_->TestState(sta).mode, '0');
}

} // namespace
