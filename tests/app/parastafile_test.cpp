// The multi-station parameters on a single amplifier without station
// characters: a column that cannot be read leaves the grid empty, and the
// File menu's Save As and Print stay off while the first row has no name.
#include "programrun.h"

#include "link/forms.h"
#include "mainwin/mdimain.h"
#include "params/parasta.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ParastaFileItems, StayOffAfterAColumnWithoutStation) {
    apptest::ProgramRun run({1});
    QString why;
    ASSERT_TRUE(run.Start(&why)) << why.toStdString();
    const auto opened = run.Open({6, 5, {}});
    ASSERT_FALSE(opened.isEmpty());
    auto* w = qobject_cast<ssparams::parasta_frm*>(opened.first().data());
    ASSERT_TRUE(w);
    QAction* save = run.Main()->Item(1, 1);
    QAction* print = run.Main()->Item(1, 2);
    EXPECT_FALSE(save->isEnabled()) << "an empty grid at opening";
    // The message is a real box, answered as a person answers it: it takes
    // the activation from the main window while it is up.
    platform::SetPresenter(nullptr);
    QStringList seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen << box->text();
            box->defaultButton()->click();
        }
    });
    answer.start(50);
    QTest::mouseClick(w->Command1[0], Qt::LeftButton); // read the column
    answer.stop();
    platform::SetPresenter(&run.msgs);
    ASSERT_FALSE(seen.isEmpty());
    apptest::ProgramRun::Settle();
    EXPECT_TRUE(w->MSFlexGrid1->item(2, 1) == nullptr || w->MSFlexGrid1->item(2, 1)->text().isEmpty());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(print->isEnabled());
}

} // namespace
