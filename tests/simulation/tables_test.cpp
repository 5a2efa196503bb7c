// The simulation where the system folder gives it no gain ranges: the older
// amplifier types, whose group files have no parameter column, and a tuning
// table file cut short. The window is chosen from the Analysis menu with the
// mouse and its boxes typed as a person does; an error that reached the
// catch at event dispatch would fail the test.
#include "person.h"
#include "simfixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace simtest;

namespace {

namespace person = testsupport::person;

class SimTables : public SimProgram {
  protected:
    QAction* AnalysisEntry() const { return main->Item(0, 7); }
    // Analysis > Machine Simulation with the mouse: a click on the menu's
    // title, one on the item. False when the menu did not open.
    bool ChooseSimulation() {
        person::Activate(main);
        const bool chosen =
            person::ChooseByMouse(main->menuBar(), AnalysisEntry(), main->Item(8, 2));
        QApplication::processEvents();
        return chosen;
    }
};

// Types 1, 2, 3 and 8 keep the Analysis menu shut (its entry is off, though
// its simulation item is on): neither the mouse nor the menu's access key
// opens it. The window is still opened where another window opens it, as
// the analyser screen's simulation button does: it says by number that the
// type has no gain tables and does not stay. Before, it opened with every
// gain's range 0 to 0, and leaving a box raised "tuning entry 3" to the
// catch at event dispatch.
TEST_F(SimTables, TypesWithoutGainTablesRefuseTheSimulationAtItsStart) {
    for (int type : {1, 2, 3, 8}) {
        SCOPED_TRACE(type);
        SetUp();
        Start(type);
        boxes.shown.clear();
        amp_->ClearLog();
        EXPECT_FALSE(ChooseSimulation()) << "the Analysis menu opened";
        person::Key(person::AccessKey(AnalysisEntry()->text()), Qt::AltModifier);
        EXPECT_FALSE(person::OpenPopup()) << "the Analysis menu opened from its access key";
        person::Key(Qt::Key_Escape);
        EXPECT_FALSE(Window(QStringLiteral("msimu_frm")));

        sslink::FormShow(QStringLiteral("msimu_frm"));
        QApplication::processEvents();
        EXPECT_EQ(boxes.Numbers(), QStringList{"0168"});
        EXPECT_FALSE(Window(QStringLiteral("msimu_frm")));
        EXPECT_EQ(amp_->FrameCount(), 0);
        TearDown();
    }
}

// A tuning table file that ends after its third line (a damaged system
// folder): PG1's range (entry 3) is there, VG1's (entry 5) is not. Leaving
// the VG1 box says "0039" with the reason and keeps the box for its
// correction, as a refusal does; the gain keeps its value. Before, the
// error reached the catch at event dispatch.
TEST_F(SimTables, ATuningTableCutShortRefusesTheGainWithItsReason) {
    QFile f(folder.File(QStringLiteral("paratun.dat")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray tun = f.readAll();
    f.close();
    qsizetype end = -1;
    for (int line = 0; line < 3; ++line)
        end = tun.indexOf('\n', end + 1);
    ASSERT_GT(end, 0);
    folder.Write("paratun.dat", tun.left(end + 1));
    Start(10);
    boxes.shown.clear();
    ASSERT_TRUE(ChooseSimulation());
    ASSERT_TRUE(Window(QStringLiteral("msimu_frm")));
    const int vg1 = Msim().VG1;
    // PG1 checks against its range as before.
    Type("msimu_frm", "Text1", QStringLiteral("40"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    EXPECT_EQ(Msim().PG1, 40);
    Type("msimu_frm", "Text2", QStringLiteral("200"));
    ASSERT_EQ(boxes.Numbers(), QStringList{"0039"});
    EXPECT_TRUE(boxes.shown.front().text.contains(QLatin1String("tuning entry 5")))
        << boxes.shown.front().text.toStdString();
    EXPECT_EQ(Msim().VG1, vg1);
    EXPECT_EQ(QApplication::focusWidget(), Ctl<QWidget>("msimu_frm", "Text2"));
}

} // namespace
