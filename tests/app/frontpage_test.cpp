// The page a person works in keeps the front: a test page opened through
// its menu while the status monitor polls asks its question on the screen,
// the person answers it with the keyboard, the window manager gives the
// main window back the keyboard, and once the page has entered its test
// mode and the monitor has polled on, the page is the active window, stands
// in front of the monitor and has the keyboard.
#include "person.h"
#include "programrun.h"
#include "screenboxes.h"

#include "mainwin/mdimain.h"
#include "platform/windows.h"
#include "sim/ampsim.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Its own namespace: the test sources of the program are compiled a few at
// a time as one unit.
namespace frontpage {
namespace {

using apptest::Kind;
using apptest::ProgramRun;
namespace person = testsupport::person;

std::string Str(const QString& s) {
    return s.toStdString();
}

struct PageCase {
    const char* name;
    Kind kind;
    int index; // its item in the Test menu
    const char* form;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class FrontPage : public ::testing::TestWithParam<PageCase> {};

// The name of the window whose frame stands in front in the main window's
// area, and of the active one.
QString Front(QMdiArea* area) {
    const QList<QMdiSubWindow*> order = area->subWindowList(QMdiArea::StackingOrder);
    return order.isEmpty() ? QString() : platform::WindowName(order.last()->widget());
}
QString Active(QMdiArea* area) {
    QMdiSubWindow* sub = area->activeSubWindow();
    return sub ? platform::WindowName(sub->widget()) : QString();
}

TEST_P(FrontPage, ThePageAnsweredStaysInFrontOfThePollingMonitor) {
    const PageCase& c = GetParam();
    ProgramRun run(c.kind);
    QString why;
    ASSERT_TRUE(run.Start(&why)) << Str(why);
    mainwin::mdimain_frm* m = run.Main();
    ASSERT_TRUE(person::ChooseByMouse(m->menuBar(), m->Item(0, 2), m->Item(3, 0)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return platform::WindowFind(QStringLiteral("monidsp_frm")) != nullptr; }, 30000));
    // Polling.
    const int polled = run.Amp().FrameCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.Amp().FrameCount() > polled + 10; }, 30000));

    // The question on the screen, answered with Return (OK) by the person.
    testsupport::ScreenBoxes boxes;
    int answered = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QPointer<QWidget> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !person::Activate(box))
            return;
        person::Key(Qt::Key_Return);
        ++answered;
    });
    answer.start(50);
    ASSERT_TRUE(person::ChooseByMouse(m->menuBar(), m->Item(0, 6), m->Item(7, c.index)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.Amp().TestState(0).mode != '0'; }, 30000))
        << c.form << " did not enter test operation; asked " << Str(boxes.shown.join(' '));
    answer.stop();
    EXPECT_EQ(boxes.shown, QStringList{QStringLiteral("0086")});
    EXPECT_EQ(answered, 1);
    // The box gone, the window manager gives the main window back the
    // keyboard (the offscreen platform does nothing by itself).
    ASSERT_TRUE(person::Activate(m));
    // The monitor polls on beside the page.
    const int entered = run.Amp().FrameCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.Amp().FrameCount() > entered + 40; }, 30000));
    QTest::qWait(200);
    QMdiArea* area = m->Area();
    EXPECT_EQ(Str(Active(area)), c.form);
    EXPECT_EQ(Str(Front(area)), c.form);
    // The keyboard is on a control of the page.
    QString keys;
    for (QWidget* w = QApplication::focusWidget(); w && keys.isEmpty(); w = w->parentWidget())
        keys = platform::WindowName(w);
    EXPECT_EQ(Str(keys), c.form) << "the keyboard is elsewhere";
}

INSTANTIATE_TEST_SUITE_P(TestPages, FrontPage,
                         ::testing::Values(PageCase{"ForcedOutput", Kind{1, 0}, 3, "doout_frm"},
                                           PageCase{"Jog", Kind{1, 0}, 0, "jogope_frm"}),
                         [](const ::testing::TestParamInfo<PageCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
} // namespace frontpage
