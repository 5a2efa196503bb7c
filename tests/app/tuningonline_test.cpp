// Continuous writing on the manual tuning page, as a user switches it on:
// it writes every value of the page at once, so it is refused, as the
// write-confirmation pages refuse their write, while one of those values
// could not be read from the amplifier.
#include "programrun.h"

#include "link/globals.h"
#include "sim/ampsim.h"
#include "tuning/tuning.h"
#include "tuning/tunman.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using apptest::ProgramRun;

TEST(TuningOnline, RefusedWhileAValueToWriteWasNeverRead) {
    for (const bool unreadable : {true, false}) {
        SCOPED_TRACE(unreadable ? "command filter unreadable" : "every value read");
        ProgramRun run({10});
        QString why;
        ASSERT_TRUE(run.Start(&why)) << why.toStdString();
        const auto& tbl = sslink::Sys().TunTbl;
        // A hexadecimal value whose digits are all blanked reads as nothing.
        if (unreadable)
            run.Amp().SetParam(0, tbl[19].No.trimmed().toInt(), {'0', '1', 0xFFFFFF});
        const auto opened = run.Open({6, 1, {}});
        ASSERT_EQ(opened.size(), 1);
        auto* page = qobject_cast<tuning::tunman_frm*>(opened[0].data());
        ASSERT_TRUE(page);
        ASSERT_EQ(sslink::Sys().TunVal[19].isEmpty(), unreadable);
        run.msgs.shown.clear();
        run.Amp().ClearLog();
        QTest::mouseClick(page->Command9, Qt::LeftButton);
        ProgramRun::Settle();
        int writes = 0;
        for (const sim::LogEntry& e : run.Amp().Log())
            writes += e.cmd == "84" ? 1 : 0;
        QStringList shown;
        for (const auto& m : run.msgs.shown)
            shown << m.number;
        if (unreadable) {
            EXPECT_EQ(shown, QStringList{"0381"});
            EXPECT_EQ(writes, 0) << "nothing is written";
            EXPECT_EQ(tuning::Tun().TunOnline, 0);
            EXPECT_TRUE(page->Command8->isEnabled());
            EXPECT_TRUE(page->Picture10->property("PicFile").toString().endsWith("OFF.bmp") ||
                        page->Picture10->property("PicFile").toString().isEmpty());
        } else {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(' ').toStdString();
            EXPECT_GT(writes, 5);
            EXPECT_EQ(tuning::Tun().TunOnline, 1);
            EXPECT_FALSE(page->Command8->isEnabled());
            EXPECT_TRUE(page->Picture10->property("PicFile").toString().endsWith("ON.bmp"));
        }
    }
}

} // namespace
