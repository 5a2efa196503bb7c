// The program text editor is opened from Program Operation and works in
// its stead: when its OK or Cancel closes it, Program Operation is the
// active window again, whatever other windows were opened before.
#include "programrun.h"

#include "link/forms.h"
#include "mainwin/mdimain.h"
#include "platform/windows.h"
#include "testop/prgedit.h"
#include "testop/prgope.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString ActiveName(apptest::ProgramRun& run) {
    QMdiSubWindow* sub = run.Main()->Area()->activeSubWindow();
    return sub ? platform::WindowName(sub->widget()) : QString();
}

TEST(EditorClose, TheWindowThatOpenedTheEditorIsActiveAgain) {
    apptest::ProgramRun run({1});
    QString why;
    ASSERT_TRUE(run.Start(&why)) << why.toStdString();
    // Other windows first, in the order a person may have opened them.
    ASSERT_FALSE(run.Open({3, 0, {}}).isEmpty()) << "status monitor";
    ASSERT_FALSE(run.Open({5, 3, {}}).isEmpty()) << "power-on data";
    ASSERT_FALSE(run.Open({7, 4, {}}).isEmpty()) << "program operation";
    auto* ope = qobject_cast<testop::prgope_frm*>(platform::WindowFind(QStringLiteral("prgope_frm")));
    ASSERT_TRUE(ope);
    for (int button : {3, 4}) { // OK, Cancel
        SCOPED_TRACE(button == 3 ? "OK" : "Cancel");
        run.Main()->Area()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(ope->parentWidget()));
        ASSERT_EQ(ActiveName(run), "prgope_frm");
        ope->Command1[2]->click(); // edit
        apptest::ProgramRun::Settle();
        auto* ed = qobject_cast<testop::prgedit_frm*>(platform::WindowFind(QStringLiteral("prgedit_frm")));
        ASSERT_TRUE(ed);
        ASSERT_EQ(ActiveName(run), "prgedit_frm");
        ed->Text1->setPlainText(QStringLiteral("SPN(20)\nMOV(5)\n"));
        ed->Command1[size_t(button)]->click();
        apptest::ProgramRun::Settle();
        ASSERT_FALSE(platform::WindowFind(QStringLiteral("prgedit_frm")))
            << run.msgs.Numbers().join(' ').toStdString();
        // The editor's frame goes once the poll under way has ended.
        (void)QTest::qWaitFor([&] { return ActiveName(run) == QLatin1String("prgope_frm"); }, 10000);
        EXPECT_EQ(ActiveName(run), "prgope_frm");
    }
}

} // namespace
