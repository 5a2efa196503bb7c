// Parameters > Tuning on an amplifier as it is delivered, the simulator
// started as scripts/run starts it: each type with tuning pages opens the
// auto-tuning page its tuning mode names.
#include "programrun.h"

#include "link/globals.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

namespace {

using apptest::Kind;
using apptest::ProgramRun;

class TuningAsDelivered : public ::testing::TestWithParam<Kind> {};

TEST_P(TuningAsDelivered, OpensTheAutoTuningPage) {
    ProgramRun run(GetParam());
    run.standalone = true;
    QString why;
    ASSERT_TRUE(run.Start(&why)) << why.toStdString();
    const auto opened = run.Open({6, 1, {}});
    QWidget* page = platform::WindowFind(QStringLiteral("tunreal_frm"));
    ASSERT_TRUE(page) << "windows opened: " << opened.size()
                      << "; messages: " << run.msgs.Numbers().join(' ').toStdString();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(sslink::Sys().TunMode[1], 1);
}

INSTANTIATE_TEST_SUITE_P(Types, TuningAsDelivered,
                         ::testing::Values(Kind{10, 0}, Kind{11, 0}, Kind{11, 3}, Kind{12, 0, true},
                                           Kind{13, 0, true}, Kind{14, 0}, Kind{15, 0}),
                         [](const auto& info) { return info.param.Name().toStdString(); });

} // namespace
