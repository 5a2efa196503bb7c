// File > Exit taken back at a child window's own question, as a person does
// it in the program as main() starts it: every child window's question is
// asked before any child closes, so a Cancel there leaves every window open.
#include "programrun.h"

#include "mainwin/mdimain.h"
#include "platform/windows.h"

#include <QAction>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using apptest::ProgramRun;

TEST(ExitCancel, CancelAtTheDeviceAssignmentsQuestionKeepsTheMonitorOpen) {
    ProgramRun run({12});
    QString why;
    ASSERT_TRUE(run.Start(&why)) << why.toStdString();
    // The status monitor first, then the device assignment.
    ASSERT_FALSE(run.Open({3, 0, {}}).isEmpty());
    ASSERT_TRUE(platform::WindowLoaded(QStringLiteral("monidsp_frm")));
    ASSERT_FALSE(run.Open({6, 6, {}}).isEmpty());
    ASSERT_TRUE(platform::WindowLoaded(QStringLiteral("FUNCDEV1_FRM")));
    // "End?" with OK, then Cancel at "Close the device assignment?".
    run.msgs.shown.clear();
    run.msgs.answer = [](const platform::MessageRequest& m) {
        return m.number == QLatin1String("0181") ? platform::IdCancel : 0;
    };
    QPointer<mainwin::mdimain_frm> main = run.Main();
    QAction* exit = main->Item(1, 3);
    ASSERT_TRUE(exit && exit->isEnabled());
    exit->trigger();
    ProgramRun::Settle();
    ASSERT_TRUE(run.msgs.Numbers().contains(QStringLiteral("0181")))
        << run.msgs.Numbers().join(' ').toStdString();
    EXPECT_TRUE(main && main->isVisible()) << "the program ended after Cancel";
    EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("FUNCDEV1_FRM")));
    EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("monidsp_frm")))
        << "the status monitor closed although the exit was taken back";
    run.msgs.answer = nullptr;
}

} // namespace
