// JOG as the program opens it (Test menu) against the simulated amplifier.
#include "testop/jogope.h"
#include "wiredfixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace wiredtest;
using testop::jogope_frm;

namespace {

class JogWired : public WiredTest, public ::testing::WithParamInterface<bool> {};

// Type 7 writes the acceleration time into the two parameters that take it,
// whatever their kind: a hexadecimal item gets the digits as typed, padded
// by the write to its six value digits (padded to eight first, it was
// refused with "0014" and the page closed).
TEST_P(JogWired, Type7AccelerationReachesBothParametersAsTyped) {
    const bool hex = GetParam();
    Start(7);
    if (hex) {
        amp_->SetItem(sta, 0xE0, {'0', '0', 0x1000});
        amp_->SetItem(sta, 0xE1, {'0', '0', 0x1000});
    }
    QPointer<jogope_frm> w = Menu<jogope_frm>(7, 0);
    for (int i = 0; i < 1000 && w && !w->Activated; ++i)
        QTest::qWait(10);
    ASSERT_TRUE(w && w->Activated) << Dump();
    amp_->ClearLog();
    msgs.shown.clear();
    w->Text2->setFocus();
    w->Text2->selectAll();
    QTest::keyClicks(w->Text2, "1500");
    QTest::mouseClick(w->Command2[0], Qt::LeftButton);
    const QString field = hex ? "10001500" : "100005DC"; // mode, decimals, six digits
    EXPECT_TRUE(Sent().contains("84 E0" + field)) << Dump();
    EXPECT_TRUE(Sent().contains("84 E1" + field)) << Dump();
    EXPECT_FALSE(msgs.Numbers().contains("0014")) << Dump();
    EXPECT_TRUE(Open("jogope_frm")) << Dump();
    sim::Item it;
    ASSERT_TRUE(amp_->GetItem(sta, 0xE0, it));
    EXPECT_EQ(it.raw, hex ? 0x1500u : 1500u);
}

INSTANTIATE_TEST_SUITE_P(ItemKinds, JogWired, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Hexadecimal" : "Decimal"; });

} // namespace
