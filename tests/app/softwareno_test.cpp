// Diagnosis > Software Number against the simulator started as
// AMPSIM_ARGS="--software-no ..." ./scripts/run starts it: the window shows
// the number the amplifier was given, on each type that has one.
#include "programrun.h"

#include "platform/windows.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using apptest::Kind;
using apptest::ProgramRun;

TEST(SoftwareNumberAsGiven, DiagnosisShowsTheNumberTheAmplifierWasGiven) {
    const struct {
        int type;
        const char* number;
    } cases[] = {
        {1, "SVA-0101-S0"},
        {2, "SVB-0201-N0"},
        {3, "SVC-0301-S1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ProgramRun run(Kind{c.type, 0});
        run.standalone = true;
        run.ampsimArgs = {QStringLiteral("--software-no"), QLatin1String(c.number)};
        QString why;
        ASSERT_TRUE(run.Start(&why)) << why.toStdString();
        run.Open({5, 4, {}});
        QWidget* page = platform::WindowFind(QStringLiteral("swnum_frm"));
        ASSERT_TRUE(page) << "messages: " << run.msgs.Numbers().join(' ').toStdString();
        auto* label = page->findChild<QLabel*>(QStringLiteral("Label2"));
        ASSERT_TRUE(label);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !label->text().trimmed().isEmpty(); }, 60000));
        EXPECT_EQ(label->text().trimmed().toStdString(), c.number);
        EXPECT_TRUE(run.msgs.Numbers().isEmpty()) << run.msgs.Numbers().join(' ').toStdString();
    }
}

} // namespace
