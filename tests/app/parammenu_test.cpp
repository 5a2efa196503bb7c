// The Parameters menu as each amplifier kind shows it: no caption twice
// (items 0 and 4 open the one parameter list window, for the amplifier or
// for the unit station), and on the unit types the enabled list item opens
// the list that reads the unit station's parameters.
#include "programrun.h"

#include "link/globals.h"
#include "mainwin/mdimain.h"
#include "params/paramet.h"
#include "params/pararules.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using apptest::Kind;
using apptest::ProgramRun;

class ParamMenu : public ::testing::TestWithParam<Kind> {};

TEST_P(ParamMenu, EachCaptionOnceAndTheListItemReadsItsStation) {
    ProgramRun run(GetParam());
    QString why;
    ASSERT_TRUE(run.Start(&why)) << why.toStdString();
    QSet<QString> seen;
    for (int i = 0; i < 7; ++i) {
        QAction* a = run.Main()->Item(6, i);
        ASSERT_TRUE(a);
        const QString caption = apptest::Plain(a->text());
        EXPECT_FALSE(seen.contains(caption)) << "\"" << caption.toStdString() << "\" twice";
        seen << caption;
    }
    const int type = GetParam().type;
    const bool unit = type == 12 || type == 13;
    const int item = unit ? 4 : 0;
    ASSERT_TRUE(run.Main()->Item(6, item)->isEnabled());
    EXPECT_FALSE(run.Main()->Item(6, unit ? 0 : 4)->isEnabled());
    const auto opened = run.Open({6, item, {}});
    ASSERT_EQ(opened.size(), 1);
    auto* list = qobject_cast<ssparams::paramet_frm*>(opened[0].data());
    ASSERT_TRUE(list);
    // Read All, pressed once the list has nothing under way (it refuses a
    // press meanwhile); the read is waited for until its rows are there.
    const sslink::SysState& s = sslink::Sys();
    QPointer<ssparams::paramet_frm> alive(list);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive && !list->Reading && s.ParaBusy[0] == 0; }, 30000))
        << "the list still busy after 30 s";
    const int shown = int(run.msgs.shown.size());
    QTest::mouseClick(list->Command1[2], Qt::LeftButton); // read all
    (void)QTest::qWaitFor([&] { return !alive || (!list->Reading && list->Grid1->rowCount() > 10); },
                          30000);
    ASSERT_TRUE(alive);
    EXPECT_EQ(run.msgs.Numbers().mid(shown), QStringList()) << "messages during the read";
    const std::vector<ssparams::ParaDefRec> defs =
        ssparams::ParaDefLoad(run.SysPath() + (unit ? s.ParaIdxFile : s.ParaDefFile));
    ASSERT_GT(defs.size(), 10u);
    ASSERT_GT(list->Grid1->rowCount(), 10) << "rows after Read All, waited up to 30 s";
    for (int row = 1; row <= 10; ++row) {
        const QTableWidgetItem* name = list->Grid1->item(row, 1);
        EXPECT_EQ(name ? name->text().trimmed() : QString(),
                  defs[size_t(row - 1)].DefName.trimmed())
            << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ParamMenu, ::testing::Values(Kind{5}, Kind{10}, Kind{12}, Kind{13}),
                         [](const auto& info) { return info.param.Name().toStdString(); });

} // namespace
