// The program's catch around its handlers: a run-time error that escapes a
// slot is shown as "0039" with its number and text, and the program goes
// on; one that crosses Qt's frames to the last catch at event dispatch is
// shown too, and noted (the tests fail on it).
#include "link/link.h"
#include "link/runerror.h"
#include "nestedfail.h"
#include "platform/caught.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

// The raise comes from a timer's slot, which runs inside the program's
// catch as every handler of the program's does.
TEST(LastCatch, AnErrorEscapingASlotIsShownAndTheProgramGoesOn) {
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter msgs;
    sslink::Link().SysPath = folder.Path();
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(0);
    int calls = 0;
    QObject::connect(&timer, &QTimer::timeout, platform::Slot([&] {
        ++calls;
        if (calls == 1)
            throw sslink::RunError(53, QStringLiteral("File not found: x.dat"));
        if (calls == 2)
            throw std::runtime_error("bad state");
    }));
    const auto fire = [&timer, &calls](int want) {
        timer.start();
        for (int i = 0; i < 200 && calls < want; ++i)
            QTest::qWait(5);
    };
    fire(1);
    ASSERT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_TRUE(msgs.shown[0].text.endsWith(" 53: File not found: x.dat"))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(msgs.shown[0].style, 48);

    // Still alive: the next events run, the same slot's included.
    fire(2);
    ASSERT_EQ(msgs.Numbers().size(), 2);
    EXPECT_TRUE(msgs.shown[1].text.endsWith(" 51: bad state"));
    fire(3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(msgs.Numbers().size(), 2);
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    // Without a message file the box still says it.
    sslink::Link().SysPath = folder.Path() + "missing/";
    calls = 0;
    fire(1);
    ASSERT_EQ(msgs.Numbers().size(), 3);
    EXPECT_EQ(msgs.shown[2].number, "0039");
    EXPECT_TRUE(msgs.shown[2].text.contains("53: File not found: x.dat"));
}

// A timer whose slot raises on every tick while a box of the last catch is
// up (the box's own event loop runs the timer): one box at a time, the
// timer stops, and one more box tells how many further errors came.
TEST(LastCatch, ARepeatingFailureShowsOneBoxAtATimeAndStops) {
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter msgs;
    sslink::Link().SysPath = folder.Path();
    QTimer timer;
    timer.setInterval(0);
    int calls = 0;
    QObject::connect(&timer, &QTimer::timeout, platform::Slot([&] {
        ++calls;
        throw std::runtime_error("tick failed");
    }));
    int depth = 0, deepest = 0;
    msgs.whileShown = [&](const platform::MessageRequest&) {
        deepest = std::max(deepest, ++depth);
        if (msgs.shown.size() == 1)
            timer.start();
        for (int i = 0; i < 20; ++i)
            QTest::qWait(5);
        --depth;
    };
    // The first error comes from a queued call; the timer starts while its
    // box is up.
    QMetaObject::invokeMethod(qApp, platform::Slot([] { throw std::runtime_error("first"); }),
                              Qt::QueuedConnection);
    for (int i = 0; i < 400 && msgs.shown.size() < 2; ++i)
        QTest::qWait(5);
    EXPECT_EQ(deepest, 1) << "a box opened inside a box";
    EXPECT_GE(calls, 1);
    EXPECT_FALSE(timer.isActive()) << "the failing timer goes on";
    ASSERT_EQ(msgs.Numbers(), QStringList({"0039", "0039"}));
    EXPECT_TRUE(msgs.shown[0].text.endsWith(" 51: first"));
    EXPECT_TRUE(msgs.shown[1].text.contains("further errors")) << msgs.shown[1].text.toStdString();
    const int after = calls;
    QTest::qWait(30);
    EXPECT_EQ(calls, after);
}

// A slot that is not the program's own catch (a raw lambda) lets its error
// cross Qt's frames: the last catch at event dispatch still shows it and the
// program goes on, and it is noted as having crossed (the tests fail on
// that everywhere else).
TEST(LastCatch, AnErrorThatCrossesQtsFramesIsShownAndNoted) {
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter msgs;
    sslink::Link().SysPath = folder.Path();
    QStringList crossed;
    platform::SetArrivalHook([&](const char* what) { crossed << QString::fromLatin1(what); });
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(0);
    bool raised = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        raised = true;
        throw std::runtime_error("across");
    });
    timer.start();
    for (int i = 0; i < 200 && !raised; ++i)
        QTest::qWait(5);
    testsupport::FailEscapesThroughQt();
    ASSERT_TRUE(raised);
    EXPECT_EQ(crossed.size(), 1);
    ASSERT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_TRUE(msgs.shown[0].text.endsWith(" 51: across"));
}

} // namespace
