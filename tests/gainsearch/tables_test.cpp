// The gain search where the system folder gives it no gain table: the older
// amplifier types, whose group files have no parameter column, and a gain
// table file cut short. An error that reached the catch at event dispatch
// would fail the test.
#include "gsfixture.h"
#include "person.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

using gstest::GsProgram;
namespace person = testsupport::person;

class SearchTables : public GsProgram {
  protected:
    QAction* AnalysisEntry() const { return main->Item(0, 7); }
    // Analysis > Gain Search with the mouse: a click on the menu's title,
    // one on the item. False when the menu did not open.
    bool ChooseGainSearch() {
        person::Activate(main);
        const bool chosen =
            person::ChooseByMouse(main->menuBar(), AnalysisEntry(), main->Item(8, 1));
        QApplication::processEvents();
        return chosen;
    }
    bool AnySearchWindow() const {
        for (const char* n : {"gainsearchwiz1_frm", "gainsearchwiz2_frm", "bfgainsearch1_frm",
                              "bfgainsearch2_frm", "gainsearch_frm", "inpset_frm"})
            if (Window(QLatin1String(n)))
                return true;
        return false;
    }
};

// Types 1, 2, 3 and 8 keep the Analysis menu shut (its entry is off, though
// its gain-search item is on): neither the mouse nor the menu's access key
// opens it. The search is still entered where another window calls the
// item, as the analyser screen's gain-search button does whatever the
// item's state: it says by number that the type has no gain table, opens
// nothing and sends nothing. Before, the wizard opened and its Next raised
// "gain entry 3" to the catch at event dispatch.
TEST_F(SearchTables, TypesWithoutAGainTableRefuseTheSearchAtItsStart) {
    for (int type : {1, 2, 3, 8}) {
        SCOPED_TRACE(type);
        SetUp();
        Start(type);
        boxes.shown.clear();
        amp_->ClearLog();
        EXPECT_FALSE(ChooseGainSearch()) << "the Analysis menu opened";
        person::Key(person::AccessKey(AnalysisEntry()->text()), Qt::AltModifier);
        EXPECT_FALSE(person::OpenPopup()) << "the Analysis menu opened from its access key";
        person::Key(Qt::Key_Escape);
        EXPECT_FALSE(AnySearchWindow());

        mainwin::MenuDispatch(8, 1);
        QApplication::processEvents();
        EXPECT_EQ(boxes.Numbers(), QStringList{"0168"});
        EXPECT_FALSE(AnySearchWindow());
        // Refused the same way again, not with "a search window is open".
        mainwin::MenuDispatch(8, 1);
        QApplication::processEvents();
        EXPECT_EQ(boxes.Numbers(), (QStringList{"0168", "0168"}));
        EXPECT_FALSE(AnySearchWindow());
        EXPECT_EQ(amp_->FrameCount(), 0);
        TearDown();
    }
}

// A gain table file that ends after its second line (a damaged system
// folder), on a type whose search runs: Analysis > Gain Search with the
// mouse, then Next on the first page, which reads entry 3 that the table
// lacks. The page says "0039" with the reason and ends the wizard, reading
// nothing; before, the error reached the catch at event dispatch.
TEST_F(SearchTables, AGainTableCutShortEndsTheWizardWithItsReason) {
    QFile f(folder.File(QStringLiteral("paragain.dat")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray gain = f.readAll();
    f.close();
    const qsizetype second = gain.indexOf('\n', gain.indexOf('\n') + 1);
    ASSERT_GT(second, 0);
    folder.Write("paragain.dat", gain.left(second + 1));
    Start(10);
    boxes.shown.clear();
    ASSERT_TRUE(ChooseGainSearch());
    ASSERT_TRUE(Window("gainsearchwiz1_frm"));
    amp_->ClearLog();
    person::Click(Ctl<QAbstractButton>("gainsearchwiz1_frm", "Command1"));
    QApplication::processEvents();
    ASSERT_EQ(boxes.Numbers(), QStringList{"0039"});
    EXPECT_TRUE(boxes.shown.front().text.contains(QLatin1String("entry 3")))
        << boxes.shown.front().text.toStdString();
    EXPECT_FALSE(AnySearchWindow());
    EXPECT_EQ(amp_->FrameCount(), 0) << "nothing is read for an entry the table lacks";
}

} // namespace
