// What a person does while the status monitor polls, through the program's
// real menus, with real boxes on screen and mouse and keys delivered through
// the application: a question answers to one key at once, the busy note
// halts nothing, a click on a control that was off stays nothing, and an
// entry left by a click on another window is checked and written.
#include "person.h"
#include "programrun.h"

#include "link/link.h"
#include "mainwin/mdimain.h"
#include "platform/msgbox.h"
#include "platform/waitrule.h"
#include "platform/windows.h"
#include "sim/ampsim.h"
#include "tuning/tunman.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using apptest::Kind;
using apptest::ProgramRun;
namespace person = testsupport::person;

std::string Str(const QString& s) {
    return s.toStdString();
}

// Boxes shown for real, on screen, and recorded; busy notes recorded.
class ScreenBoxes : public platform::MessagePresenter {
  public:
    ScreenBoxes() { platform::SetPresenter(this); }
    ~ScreenBoxes() override { platform::SetPresenter(nullptr); }
    int Present(const platform::MessageRequest& m) override {
        shown << m.number;
        return platform::ScreenPresenter().Present(m);
    }
    void Note(const platform::MessageRequest& m) override { notes << m.number; }
    QStringList shown, notes;
};

// Follows the link's waits: the requests sent, and an action run once,
// inside the first wait at which `when` holds (a poll's, where asked), as
// events the wait lets run.
class Waits : public sslink::WaitWatcher {
  public:
    Waits() { sslink::SetWaitWatcher(this); }
    ~Waits() override { sslink::SetWaitWatcher(nullptr); }
    void AtWait() override {
        ++count;
        if (!act)
            return;
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                if (!act || (onTick && !platform::InTickWait()) || (when && !when()))
                    return;
                const std::function<void()> a = std::exchange(act, nullptr);
                actedAt = count;
                a();
            },
            Qt::QueuedConnection);
    }
    void Sent(const QByteArray& cmd, const QByteArray& data, int) override {
        sent << QString::fromLatin1(cmd + ' ' + data);
    }
    int count = 0;
    int actedAt = -1;
    bool onTick = true;
    std::function<bool()> when;
    std::function<void()> act;
    QStringList sent;
};

class PollWaits : public ::testing::Test {
  protected:
    void TearDown() override {
        waits.reset();
        boxes.reset();
        run.reset();
    }

    // The program of `kind` with the status monitor open through its menu
    // and polling.
    bool Start(Kind kind) {
        run = std::make_unique<ProgramRun>(kind);
        QString why;
        if (!run->Start(&why)) {
            ADD_FAILURE() << Str(why);
            return false;
        }
        boxes = std::make_unique<ScreenBoxes>();
        waits = std::make_unique<Waits>();
        if (!ChooseByMouse(3, 0) || !platform::WindowFind(QStringLiteral("monidsp_frm"))) {
            ADD_FAILURE() << "Monitor > Status Monitor opened nothing";
            return false;
        }
        return UntilWaits(4);
    }
    mainwin::mdimain_frm* Main() const { return run->Main(); }

    // Menu `array`'s item `index` chosen with the mouse: a click on the
    // menu's title in the menu bar, one on the item.
    bool ChooseByMouse(int array, int index) {
        QAction* entry = Main()->Item(0, array - 1);
        QAction* item = Main()->Item(array, index);
        if (!entry || !item || !item->isEnabled())
            return false;
        return person::ChooseByMouse(Main()->menuBar(), entry, item);
    }

    // Lets events run until `n` more waits have passed (the monitor polls).
    bool UntilWaits(int n) {
        const int to = waits->count + n;
        if (QTest::qWaitFor([&] { return waits->count >= to; }, 60000))
            return true;
        ADD_FAILURE() << "the status monitor does not poll";
        return false;
    }

    QAbstractButton* Button(const QString& window, const QString& name) {
        QWidget* w = platform::WindowFind(window);
        return w ? w->findChild<QAbstractButton*>(name) : nullptr;
    }

    std::unique_ptr<ProgramRun> run;
    std::unique_ptr<ScreenBoxes> boxes;
    std::unique_ptr<Waits> waits;
};

// Test > Jog asks whether to start; the status monitor polls behind the
// question. One Return, pressed while a poll's tick waits on the amplifier,
// answers it at once, and the jog page enters test operation.
TEST_F(PollWaits, TheJogQuestionAnswersToOneKeyWhileTheMonitorPolls) {
    for (const Kind kind : {Kind{1, 0}, Kind{14, 2}}) {
        SCOPED_TRACE(Str(kind.Name()));
        ASSERT_TRUE(Start(kind));
        bool gone = false;
        QString asked;
        waits->when = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
        waits->act = [&] {
            QPointer<QWidget> box = QApplication::activeModalWidget();
            asked = box->windowTitle();
            // The window system gives a new box the keyboard.
            if (!person::Activate(box))
                return;
            person::Key(Qt::Key_Return);
            gone = !box || !box->isVisible();
        };
        // Nobody else answers: a question still up after many more polls
        // is closed, so that the test ends.
        QTimer guard;
        int polls = 0;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                box && waits->actedAt > 0 && waits->count > waits->actedAt + 40 && ++polls > 0)
                box->reject();
        });
        guard.start(50);
        ASSERT_TRUE(ChooseByMouse(7, 0));
        guard.stop();
        EXPECT_GT(waits->actedAt, 0) << "the question never met a poll's wait";
        EXPECT_TRUE(gone) << "the question " << Str(asked) << " took the key only after the poll";
        EXPECT_EQ(boxes->shown, QStringList{"0086"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return run->Amp().TestState(0).mode != '0'; }, 30000))
            << "the jog page did not enter test operation";
        EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("jogope_frm")));
        EXPECT_TRUE(boxes->notes.isEmpty()) << Str(boxes->notes.join(' '));
        TearDown();
    }
}

// Read All of the parameter list, and a click on the menu bar while it
// reads: the click is refused with the busy note, which stops nothing; the
// reading goes on to its end with no box in front of it, with the requests
// and the values of a reading nobody disturbs.
TEST_F(PollWaits, ReadAllGoesOnPastAClickOnTheMenuBar) {
    ASSERT_TRUE(Start({1, 0}));
    ASSERT_TRUE(ChooseByMouse(6, 0));
    QAbstractButton* read = Button(QStringLiteral("paramet_frm"), QStringLiteral("Command1_2"));
    ASSERT_TRUE(read && read->isEnabled());
    auto* grid = platform::WindowFind(QStringLiteral("paramet_frm"))->findChild<QTableWidget*>(QStringLiteral("Grid1"));
    ASSERT_TRUE(grid);
    auto values = [&] {
        QStringList v;
        for (int r = 1; r < grid->rowCount(); ++r)
            v << (grid->item(r, 2) ? grid->item(r, 2)->text() : QString());
        return v;
    };
    person::Click(read);
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::PendingAfterWaits() == 0; }, 30000));
    const QStringList undisturbedValues = values();
    waits->sent.clear();
    person::Click(read);
    const QStringList undisturbed = waits->sent;
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::PendingAfterWaits() == 0; }, 30000));

    int boxesInFront = 0;
    QTimer guard; // a box in front would halt the reading: it is counted and closed
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxesInFront;
            box->reject();
        }
    });
    guard.start(50);
    waits->onTick = false;
    waits->when = [] { return !platform::InTickWait(); };
    int from = -1;
    waits->act = [&] {
        from = waits->sent.size();
        QMenuBar* bar = Main()->menuBar();
        person::Click(bar, bar->actionGeometry(Main()->Item(0, 0)).center());
        person::DismissPopup();
    };
    waits->sent.clear();
    person::Click(read);
    guard.stop();
    ASSERT_GE(from, 0) << "the click never met the reading's wait";
    EXPECT_LT(from, waits->sent.size() / 2) << "the click came late in the reading";
    EXPECT_EQ(boxesInFront, 0) << "a box halted the reading";
    EXPECT_EQ(boxes->notes, QStringList{"0210"});
    EXPECT_TRUE(boxes->shown.isEmpty()) << Str(boxes->shown.join(' '));
    EXPECT_EQ(waits->sent, undisturbed);
    EXPECT_EQ(values(), undisturbedValues);
}

// A click on the status monitor's Clear while it is off, during a poll's
// tick that turns it on again: without a wait the click does nothing, and
// so it does here; nothing is cleared after the tick. (The same click while
// it is on clears once the tick is over.)
TEST_F(PollWaits, AClickOnAControlThatWasOffStaysNothingAfterThePoll) {
    ASSERT_TRUE(Start({1, 0}));
    QAbstractButton* clear = Button(QStringLiteral("monidsp_frm"), QStringLiteral("Command1(1)"));
    ASSERT_TRUE(clear && clear->isEnabled());
    // The monitor's poll only reads its items; the clearing writes.
    const QString poll = waits->sent.last().left(3);
    auto clears = [&] {
        int n = 0;
        for (const QString& s : waits->sent)
            n += s.startsWith(poll) ? 0 : 1;
        return n;
    };
    auto duringATick = [&](std::function<void()> act) {
        waits->sent.clear();
        waits->actedAt = -1;
        waits->act = std::move(act);
        ASSERT_TRUE(QTest::qWaitFor([&] { return waits->actedAt > 0; }, 60000)) << "no poll came";
        ASSERT_TRUE(QTest::qWaitFor([] { return platform::PendingAfterWaits() == 0; }, 30000));
        ASSERT_TRUE(UntilWaits(6));
    };
    duringATick([&] { person::Click(clear); });
    EXPECT_GT(clears(), 0) << "a click held during the poll did not clear after it: " << Str(waits->sent.join(", "));
    duringATick([&] {
        clear->setEnabled(false);
        person::Click(clear);
        clear->setEnabled(true);
    });
    EXPECT_EQ(clears(), 0) << "the click on the control while off cleared: " << Str(waits->sent.join(", "));
}

// A gain typed into the manual tuning page (continuous writing on), then a
// click on the status monitor's Clear while its poll waits: the page's box
// is left by that click, and its value checked and written once the poll's
// tick is over; the page shows what the amplifier holds.
TEST_F(PollWaits, AnEntryLeftByAClickOnAnotherWindowIsCheckedAndWritten) {
    ASSERT_TRUE(Start({10, 0}));
    ASSERT_TRUE(ChooseByMouse(6, 1));
    auto* page = qobject_cast<tuning::tunman_frm*>(platform::WindowFind(QStringLiteral("tunman1_frm")));
    ASSERT_TRUE(page);
    Main()->Area()->tileSubWindows();
    ASSERT_TRUE(UntilWaits(2));
    person::Click(page->Command9);
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::PendingAfterWaits() == 0; }, 30000));
    QLineEdit* box = page->Gain[1];
    person::Click(box);
    ASSERT_EQ(QApplication::focusWidget(), box);
    person::Key(Qt::Key_A, Qt::ControlModifier);
    person::Type(QStringLiteral("900"));
    QAbstractButton* clear = Button(QStringLiteral("monidsp_frm"), QStringLiteral("Command1(1)"));
    ASSERT_TRUE(clear);
    ASSERT_EQ(person::WidgetAt(clear, clear->rect().center()), clear) << "Clear is covered";
    waits->sent.clear();
    bool stillThere = false;
    waits->act = [&] {
        person::Click(clear);
        stillThere = QApplication::focusWidget() == box; // nothing moves during the wait
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return waits->actedAt > 0 && platform::PendingAfterWaits() == 0; }, 60000));
    EXPECT_TRUE(stillThere);
    sim::Item gain;
    ASSERT_TRUE(run->Amp().GetParam(0, 6, gain));
    EXPECT_EQ(gain.raw, 900u) << "the box left was not written: " << Str(waits->sent.join(", "));
    EXPECT_EQ(box->text(), QStringLiteral("900"));
    EXPECT_NE(QApplication::focusWidget(), box);
    EXPECT_TRUE(boxes->shown.isEmpty()) << Str(boxes->shown.join(' '));
}

} // namespace
