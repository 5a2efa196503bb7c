// The last catch at event dispatch: a run-time error that escapes a slot is
// shown as "0039" with its number and text, and the program goes on.
#include "link/link.h"
#include "link/runerror.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(LastCatch, AnErrorEscapingASlotIsShownAndTheProgramGoesOn) {
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter msgs;
    sslink::Link().SysPath = folder.Path();
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        if (clicks == 1)
            throw sslink::RunError(53, QStringLiteral("File not found: x.dat"));
        if (clicks == 2)
            throw std::runtime_error("bad state");
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_TRUE(msgs.shown[0].text.endsWith(" 53: File not found: x.dat"))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(msgs.shown[0].style, 48);

    // Still alive: the next events run, a timer included.
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(msgs.Numbers().size(), 2);
    EXPECT_TRUE(msgs.shown[1].text.endsWith(" 51: bad state"));
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    QTest::qWait(20);
    EXPECT_TRUE(timerRan);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(msgs.Numbers().size(), 2);

    // Without a message file the box still says it.
    sslink::Link().SysPath = folder.Path() + "missing/";
    clicks = 0;
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(msgs.Numbers().size(), 3);
    EXPECT_EQ(msgs.shown[2].number, "0039");
    EXPECT_TRUE(msgs.shown[2].text.contains("53: File not found: x.dat"));
}

} // namespace
