// The parameter list's detail help as a user opens it: after reading the
// amplifier, a double-click on any row of the older types' list shows the
// help of that row's own parameter (the help files are numbered as the
// definition files the rows come from), in the control mode the amplifier
// is in.
#include "programrun.h"

#include "monitor/detinf_frm.h"
#include "params/paramet.h"
#include "platform/windows.h"
#include "sim/ampsim.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using apptest::ProgramRun;

TEST(DetailHelp, EveryRowOfTheListOpensTheHelpOfItsOwnParameter) {
    struct Case {
        int type;
        bool speedControl; // types 3 and 8: parameter 2 says which records apply
    } cases[] = {{1, false}, {3, true}, {8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ProgramRun run({c.type});
        QString why;
        ASSERT_TRUE(run.Start(&why)) << why.toStdString();
        if (c.speedControl)
            run.Amp().SetParam(0, 2, {'0', '0', 0x0000});
        const auto opened = run.Open({6, 0, {}});
        ASSERT_EQ(opened.size(), 1);
        auto* list = qobject_cast<ssparams::paramet_frm*>(opened[0].data());
        ASSERT_TRUE(list);
        QTest::mouseClick(list->Command1[2], Qt::LeftButton); // read all
        ProgramRun::Settle();
        QTableWidget* grid = list->Grid1;
        ASSERT_GT(grid->rowCount(), 40);
        int rows = 0;

        for (int row = 1; row < grid->rowCount(); ++row) {
            QTableWidgetItem* cell = grid->item(row, 1);
            const QString name = cell ? cell->text().trimmed() : QString();
            if (name.isEmpty())
                continue; // a row the block setting hides has no help
            grid->scrollToItem(cell);
            QString help;
            bool shown = false;
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [&] {
                auto* d = qobject_cast<monitor::detinf_frm*>(
                    platform::WindowFind(QStringLiteral("detinf_frm")));
                if (d && d->isVisible()) {
                    shown = true;
                    help = d->Text1Value;
                    d->close();
                }
            });
            answer.start(1);
            // A double-click: press and release, then the second press.
            const QPoint at = grid->visualItemRect(cell).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            ProgramRun::Settle();
            answer.stop();
            EXPECT_TRUE(shown) << "row " << row << ": no help window";
            const QString first = help.section(QStringLiteral("\r\n"), 0, 0);
            EXPECT_TRUE(first == name || first.startsWith(name + QStringLiteral(" (")))
                << "row " << row << " '" << name.toStdString() << "' shows the help of '"
                << first.toStdString() << "'";
            ++rows;
        }
        EXPECT_GT(rows, 30); // the block setting hides the rest
        EXPECT_TRUE(run.msgs.shown.isEmpty()) << run.msgs.shown.value(0).number.toStdString();
    }
}

} // namespace
