// The gain search's first wizard page while its Next reads the gains the
// search restores later, through the program as main() starts it at a
// servo station of the multi-axis unit: Next pressed again during the reads,
// and the page's close box.
#include "programrun.h"
#include "wirewaits.h"

#include "gainsearch/gsstate.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "platform/windows.h"
#include "sim/ampsim.h"

#include <QAbstractButton>
#include <QAction>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using apptest::ProgramRun;

// Delivers an action, as an event, in a chosen wait on the amplifier (the
// wire's: the `n`-th request answered, from 1).
class AtWaits {
  public:
    explicit AtWaits(sim::AmpSim& amp) : waits_(amp) {
        waits_.atWait = [this](const testsupport::WireWaits::Wait& w) {
            const auto a = acts.find(w.number);
            if (a != acts.end())
                a->second();
        };
    }
    std::map<int, std::function<void()>> acts;

  private:
    testsupport::WireWaits waits_;
};

// The parameter behind gain-table entry `entry`.
int GainParam(int entry) {
    return sslink::Sys().GainTbl[size_t(entry)].No.trimmed().toInt();
}

// What the amplifier was asked since log entry `from`: command and data.
QStringList AskedSince(sim::AmpSim& amp, size_t from) {
    QStringList r;
    const std::vector<sim::LogEntry> log = amp.Log();
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].kind == sim::LogEntry::Frame)
            r << QString::fromLatin1(log[i].cmd + ' ' + log[i].data);
    return r;
}

TEST(GainSearchWizard, NextPressedDuringItsReadsReadsOnceAndItsCloseBoxEndsTheWizard) {
    ProgramRun run({12, 0, true});
    QString why;
    ASSERT_TRUE(run.Start(&why)) << why.toStdString();
    const int station = 1;
    QStringList reads;
    for (int e : {3, 4, 5, 6, 7, 8, 2})
        reads << QString::fromLatin1("05 " + sslink::GainNo(e));

    // Three quick presses of Next: the first reads the seven gains, the two
    // that come while it waits on the amplifier are refused. The amplifier
    // changes entry 3 meanwhile: a second read would have taken the new
    // value as the gain to restore.
    // Test > Program Operation is off while any page of the gain search is
    // open, from the page's opening on, and on again when the last closes.
    QAction* progOpe = run.Main()->Item(7, 4);
    ASSERT_TRUE(progOpe && progOpe->isEnabled());
    const auto opened = run.Open({8, 1, {}});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_FALSE(progOpe->isEnabled());
    QWidget* wiz1 = opened[0];
    ASSERT_EQ(platform::WindowName(wiz1), "gainsearchwiz1_frm");
    auto* next = wiz1->findChild<QAbstractButton*>(QStringLiteral("Command1"));
    ASSERT_TRUE(next);
    sim::Item held;
    ASSERT_TRUE(run.Amp().GetParam(station, GainParam(3), held));
    sim::Item changed = held;
    changed.raw = held.raw + 5;
    run.msgs.shown.clear();
    size_t from = run.Amp().Log().size();
    {
        AtWaits at(run.Amp());
        at.acts[1] = [&] {
            run.Amp().SetParam(station, GainParam(3), changed);
            QTest::mouseClick(next, Qt::LeftButton);
        };
        at.acts[2] = [&] { QTest::mouseClick(next, Qt::LeftButton); };
        QTest::mouseClick(next, Qt::LeftButton);
        ProgramRun::Settle();
    }
    EXPECT_EQ(AskedSince(run.Amp(), from), reads);
    EXPECT_EQ(run.msgs.Numbers(), (QStringList{"0210", "0210"}));
    EXPECT_EQ(gainsearch::Gs().GsOrigGain[0], QString::number(held.raw))
        << "the gain to restore is the one read before the change";
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("gainsearchwiz1_frm")));
    ASSERT_TRUE(platform::WindowLoaded(QStringLiteral("gainsearchwiz2_frm")));
    EXPECT_FALSE(progOpe->isEnabled()) << "the second page holds it off";
    run.CloseChildren();
    ProgramRun::Settle();
    EXPECT_TRUE(progOpe->isEnabled());

    // The close box during the first read: the page goes, the wizard ends,
    // and nothing more is asked of the amplifier.
    const auto again = run.Open({8, 1, {}});
    ASSERT_EQ(again.size(), 1);
    wiz1 = again[0];
    next = wiz1->findChild<QAbstractButton*>(QStringLiteral("Command1"));
    auto* frame = qobject_cast<QMdiSubWindow*>(wiz1->parentWidget());
    ASSERT_TRUE(next && frame);
    gainsearch::Gs().GsOrigGain.fill(QStringLiteral("kept"));
    run.msgs.shown.clear();
    from = run.Amp().Log().size();
    bool goneAtOnce = false;
    {
        AtWaits at(run.Amp());
        at.acts[1] = [&] {
            frame->close();
            goneAtOnce = !platform::WindowLoaded(QStringLiteral("gainsearchwiz1_frm"));
        };
        QTest::mouseClick(next, Qt::LeftButton);
        ProgramRun::Settle();
    }
    EXPECT_TRUE(goneAtOnce);
    EXPECT_EQ(AskedSince(run.Amp(), from), reads.mid(0, 1));
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("gainsearchwiz1_frm")));
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("gainsearchwiz2_frm")));
    EXPECT_TRUE(run.msgs.Numbers().isEmpty());
    EXPECT_EQ(gainsearch::Gs().GsOrigGain[0], QStringLiteral("kept"))
        << "the read the close ended stores nothing";
}

} // namespace
