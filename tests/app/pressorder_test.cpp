// A stop a person gives while the program does not run its event loop (a
// loaded machine, a handler busy between two passes) waits in the window
// system's queue; a test page's own periodic poll whose tick came due and
// was put off meanwhile goes after it, never before. The keys come through
// the window system's queue as its reader hands them in, from a thread of
// its own, and are taken in at the loop's next pass; what went out is read
// from the simulator's log of the wire, at the pace of a 9600-baud line.
#include "person.h"
#include "programrun.h"
#include "wirelog.h"

#include "mainwin/mdimain.h"
#include "platform/msgbox.h"
#include "platform/waitrule.h"
#include "platform/windows.h"
#include "sim/ampsim.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtTest/qtestkeyboard.h>

#include <gtest/gtest.h>

#include <memory>

// Its own namespace: the test sources of the program are compiled a few at
// a time as one unit.
namespace pressorder {
namespace {

using apptest::Kind;
using apptest::ProgramRun;
namespace person = testsupport::person;

// A test page and the request of its own periodic poll.
struct Case {
    Kind kind;
    const char* poll; // "cmd data"
    const char* name;
};

const Case kCases[] = {
    {{1, 0}, "2A 00", "type1_load_poll"},
    {{14, 2}, "2A 02", "type14v2_watchdog"},
};

// Shift pressed on `win`'s keyboard, as the window system's reader hands it
// in: from a thread of its own, which waits until the program has taken it.
// Returns once the key is in the window system's queue (its reader has
// started, and is given generous time to hand it in).
std::unique_ptr<QThread> ShiftHandedIn(QWindow* win) {
    auto handing = std::make_shared<QSemaphore>();
    std::unique_ptr<QThread> reader(QThread::create([win, handing] {
        handing->release();
        // No modifier held as Shift goes down (the window system's word).
        qt_handleKeyEvent(win, QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    }));
    reader->start();
    handing->acquire();
    QThread::msleep(300);
    return reader;
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The jog page's stop: its signal word with the motion bits clear, or its
// speed written 0.
bool StopWord(const QString& f) {
    return f == QLatin1String("A1 0000000031") || f == QLatin1String("A0 110000");
}

class PressOrder : public ::testing::TestWithParam<Case> {
  protected:
    void TearDown() override {
        answer.stop();
        run.reset();
    }

    bool Start() {
        run = std::make_unique<ProgramRun>(GetParam().kind);
        run->baud = 9600;
        run->clockFactor = 1.0; // the line's pace is real time
        QString why;
        if (!run->Start(&why)) {
            ADD_FAILURE() << why.toStdString();
            return false;
        }
        run->msgs.answer = [](const platform::MessageRequest&) { return platform::IdOk; };
        QObject::connect(&answer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                person::Activate(box);
                person::Key(Qt::Key_Return);
            }
        });
        answer.start(20);
        mainwin::mdimain_frm* main = run->Main();
        if (!person::ChooseByMouse(main->menuBar(), main->Item(0, 7 - 1), main->Item(7, 0)) ||
            !QTest::qWaitFor([&] { return run->Amp().TestState(0).mode != '0'; }, 30000)) {
            ADD_FAILURE() << "the jog page did not enter test operation";
            return false;
        }
        QWidget* page = platform::WindowFind(QStringLiteral("jogope_frm"));
        forward = page ? page->findChild<QAbstractButton*>(QStringLiteral("Command2(0)")) : nullptr;
        auto* speed = page ? page->findChild<QLineEdit*>(QStringLiteral("Text1")) : nullptr;
        if (!forward || !speed) {
            ADD_FAILURE() << "the jog page or its controls are missing";
            return false;
        }
        // The keyboard to the page, as a click on its entry gives it.
        person::Click(speed);
        // The keyboard as the window system knows it, before its reader
        // hands in a key of it.
        (void)QInputDevice::primaryKeyboard();
        QTest::qWait(400);
        return true;
    }

    std::vector<QString> Frames(size_t from) const {
        return testsupport::WireFrames(run->Amp(), from);
    }
    size_t LogSize() const { return run->Amp().Log().size(); }

    bool Turning() const {
        const sim::TestOp t = run->Amp().TestState(0);
        return t.vel != 0.0 || t.moving;
    }

    // The program's loop held up, as a loaded machine holds it, past the
    // polls' periods, then let through one pass: until a pass sent nothing,
    // so that the polls' ticks came due in it and wait to go.
    bool PollDueAndWaiting() {
        for (int k = 0; k < 40; ++k) {
            const size_t from = LogSize();
            QThread::msleep(300);
            QCoreApplication::processEvents();
            if (Frames(from).empty())
                return true;
        }
        return false;
    }

    std::unique_ptr<ProgramRun> run;
    QTimer answer;
    QAbstractButton* forward = nullptr;
};

// The motor turning, the loop held up until the page's polls have come due
// and wait; Shift pressed meanwhile reaches the window system's queue; the
// loop goes on. The stop's first word is the first request on the wire,
// each try.
TEST_P(PressOrder, AStopQueuedWhileThePagesPollWaitsGoesFirst) {
    ASSERT_TRUE(Start());
    const QString poll = QLatin1String(GetParam().poll);
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return forward->isEnabled(); }, 30000));
        person::Click(forward);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Turning(); }, 15000)) << "the motor did not turn";
        const size_t polling = LogSize();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const QString& f : Frames(polling))
                    if (f == poll)
                        return true;
                return false;
            },
            15000))
            << "the page does not poll while the motor turns";
        QWindow* win = person::KeyWindow();
        ASSERT_TRUE(win);
        ASSERT_TRUE(PollDueAndWaiting()) << "no pass of the loop left the poll due";
        const size_t from = LogSize();
        // Shift pressed meanwhile.
        const std::unique_ptr<QThread> reader = ShiftHandedIn(win);
        const bool stopped = QTest::qWaitFor(
            [&] {
                for (const QString& f : Frames(from))
                    if (StopWord(f))
                        return true;
                return false;
            },
            15000);
        ASSERT_TRUE(reader->wait(30000));
        QTest::keyRelease(win, Qt::Key_Shift);
        ASSERT_TRUE(stopped) << "no stop word on the wire";
        QStringList before;
        for (const QString& f : Frames(from)) {
            if (StopWord(f))
                break;
            before << f;
        }
        EXPECT_TRUE(before.isEmpty())
            << "went before the stop: " << before.join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Turning(); }, 30000));
        QTest::qWait(500);
    }
}

// The same inside a wait (the link's after a reply): a page's periodic poll
// whose tick was put off before the wait began goes at the wait's end,
// after the stop the window system held as the wait let events run. A page
// of its own: Shift stops, the poll notes its tick; the order is what each
// saw.
TEST(PressOrderInWait, AStopQueuedBeforeTheWaitGoesBeforeAPollPutOff) {
    QWidget page;
    page.resize(300, 120);
    auto* entry = new QLineEdit(&page);
    platform::ShiftStops(&page);
    QStringList seen;
    struct Keys : QObject {
        QStringList* seen = nullptr;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Shift)
                seen->append(QStringLiteral("stop"));
            return false;
        }
    } keys;
    keys.seen = &seen;
    entry->installEventFilter(&keys);
    auto* poll = new QTimer(&page);
    poll->setInterval(50);
    platform::PollsPeriodically(poll);
    QObject::connect(poll, &QTimer::timeout, [&] { seen.append(QStringLiteral("poll")); });
    page.show();
    ASSERT_TRUE(person::Activate(&page));
    entry->setFocus();
    (void)QInputDevice::primaryKeyboard();
    poll->start();
    QWindow* win = person::KeyWindow();
    ASSERT_TRUE(win);
    // The loop held up past the poll's period, then one pass: until the
    // poll did not run in it (its tick came due there and waits).
    bool due = false;
    for (int k = 0; k < 40 && !due; ++k) {
        seen.clear();
        QThread::msleep(150);
        QCoreApplication::processEvents();
        due = !seen.contains(QStringLiteral("poll"));
    }
    ASSERT_TRUE(due);
    seen.clear();
    const std::unique_ptr<QThread> reader = ShiftHandedIn(win);
    platform::RunEventsAsWait();
    ASSERT_TRUE(reader->wait(30000));
    QTest::keyRelease(win, Qt::Key_Shift);
    poll->stop();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.front().toStdString(), "stop") << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("poll"))) << seen.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, PressOrder, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
} // namespace pressorder
