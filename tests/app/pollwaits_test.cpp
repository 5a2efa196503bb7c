// What a person does while the status monitor polls, through the program's
// real menus, with real boxes on screen and mouse and keys delivered through
// the application: a question answers to one key at once, the busy note
// halts nothing, a click on a control that was off stays nothing, an
// entry left by a click on another window is checked and written, and a
// name typed into the file dialog is the name the dialog takes. Which waits
// are the monitor's the test learns from the simulator's wire.
#include "person.h"
#include "programrun.h"
#include "screenboxes.h"

#include "link/link.h"
#include "mainwin/mdimain.h"
#include "platform/msgbox.h"
#include "platform/windows.h"
#include "sim/ampsim.h"
#include "testop/prgope.h"
#include "tuning/tunman.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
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

using testsupport::ScreenBoxes;

// The wire as the simulator takes it, request by request. The program sends
// a request, waits on its reply and lets the events that came meanwhile run
// once it is in: an event the simulator posts as the request comes runs in
// that wait, between that exchange and the next of the same sequence. Each
// request is counted, and an action run once, in the wait of the first
// request that `when` accepts that is one of the monitor's polls (a request
// of the commands in `poll`; any request without `onTick`).
class Waits {
  public:
    explicit Waits(sim::AmpSim& amp) : amp_(amp) {
        amp_.SetFrameHook([this](const sim::LogEntry& e) {
            const QString request = QString::fromLatin1(e.cmd + ' ' + e.data);
            QMetaObject::invokeMethod(
                qApp, [this, request] { Came(request); }, Qt::QueuedConnection);
        });
    }
    ~Waits() { amp_.SetFrameHook({}); }
    Waits(const Waits&) = delete;
    Waits& operator=(const Waits&) = delete;

    // True when `request` is one of the monitor's polls.
    bool Polls(const QString& request) const { return poll.contains(request.left(2)); }

    int count = 0;
    int actedAt = -1;
    bool onTick = true;
    std::function<bool()> when;
    std::function<void()> act;
    QStringList sent;
    QSet<QString> poll; // the monitor's commands

  private:
    void Came(const QString& request) {
        sent << request;
        ++count;
        if (!act || (onTick && !Polls(request)) || (when && !when()))
            return;
        const std::function<void()> a = std::exchange(act, nullptr);
        actedAt = count;
        a();
    }

    sim::AmpSim& amp_;
};

class PollWaits : public ::testing::Test {
  protected:
    void TearDown() override {
        waits.reset();
        boxes.reset();
        run.reset();
    }

    // The program of `kind` with the status monitor (or the monitor that
    // Monitor menu item `monitor` opens) open through its menu and polling;
    // `baud`: the amplifier's characters take the wire time of that rate;
    // `stations`: the stations it serves.
    bool Start(Kind kind, int monitor = 0, int baud = 0, std::vector<int> stations = {}) {
        run = std::make_unique<ProgramRun>(kind);
        run->baud = baud;
        if (baud > 0)
            run->clockFactor = 1.0; // the line's pace is real time
        run->stations = std::move(stations);
        QString why;
        if (!run->Start(&why)) {
            ADD_FAILURE() << Str(why);
            return false;
        }
        boxes = std::make_unique<ScreenBoxes>();
        waits = std::make_unique<Waits>(run->Amp());
        static const char* const names[] = {"monidsp_frm", "highmoni_frm", "TjkMoni_frm"};
        if (!ChooseByMouse(3, monitor) || !platform::WindowFind(QLatin1String(names[monitor]))) {
            ADD_FAILURE() << "Monitor menu item " << monitor << " opened nothing";
            return false;
        }
        if (monitor == 2 && !ChooseAxisItems())
            return false;
        // The keyboard goes to the main window again, as a click on it
        // gives it back after the choice has closed.
        if (!person::Activate(Main())) {
            ADD_FAILURE() << "the main window does not take the keyboard";
            return false;
        }
        // The monitor alone on the line: its commands are its polls'.
        if (!UntilWaits(4))
            return false;
        const int from = waits->sent.size();
        if (!UntilWaits(8))
            return false;
        for (const QString& r : waits->sent.mid(from))
            waits->poll.insert(r.left(2));
        return true;
    }
    // The multi-axis monitor's items chosen as a person chooses them: its
    // item button, the first axis, the first lines of its list, OK.
    bool ChooseAxisItems() {
        QAbstractButton* choose = Button(QStringLiteral("TjkMoni_frm"), QStringLiteral("Command1(0)"));
        if (!choose || !choose->isEnabled()) {
            ADD_FAILURE() << "the multi-axis monitor offers no choice of items";
            return false;
        }
        bool picked = false;
        QTimer pick;
        QObject::connect(&pick, &QTimer::timeout, [&] {
            QWidget* d = platform::WindowFind(QStringLiteral("TjkSel_frm"));
            if (picked || !d || !d->isVisible())
                return;
            picked = true;
            // The first axis's items.
            if (auto* combo = d->findChild<QComboBox*>(QStringLiteral("Combo1")))
                person::ChooseNextEntry(combo);
            auto* list = d->findChild<QListWidget*>(QStringLiteral("List1"));
            for (int i = 0; list && i < std::min(4, list->count()); ++i)
                person::ClickCell(list, i, 0);
            person::Click(d->findChild<QAbstractButton*>(QStringLiteral("Command1(0)")));
        });
        pick.start(20);
        person::Click(choose);
        pick.stop();
        if (!picked)
            ADD_FAILURE() << "the choice of items never came up";
        return picked;
    }
    // Test > Jog beside the monitor, its question answered with Return as
    // it comes (by `answer`, which goes on answering), entered; the
    // windows side by side.
    bool OpenJog(QTimer& answer) { return OpenTestPage(answer, 0); }
    // The same for the Test menu's item `index`.
    bool OpenTestPage(QTimer& answer, int index) {
        AnswerQuestions(answer);
        if (!ChooseByMouse(7, index) ||
            !QTest::qWaitFor([&] { return run->Amp().TestState(0).mode != '0'; }, 30000)) {
            ADD_FAILURE() << "Test menu item " << index << " did not enter test operation";
            return false;
        }
        Main()->Area()->tileSubWindows();
        return true;
    }
    // Questions answered with Return as they come, by `answer`.
    static void AnswerQuestions(QTimer& answer) {
        QObject::connect(&answer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                person::Activate(box);
                person::Key(Qt::Key_Return);
            }
        });
        answer.start(20);
    }
    // Runs `act` inside the next wait of a poll's tick, as events that wait
    // lets run; false, with a failure, when none came.
    bool DuringATick(std::function<void()> act) {
        waits->actedAt = -1;
        waits->onTick = true;
        waits->when = nullptr;
        waits->act = std::move(act);
        if (QTest::qWaitFor([&] { return waits->actedAt > 0; }, 60000))
            return true;
        ADD_FAILURE() << "no poll's wait came";
        return false;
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

// Read All of the parameter list, and while it reads a click on the menu
// bar and one on the status monitor's Clear: the menu opens at once (it
// starts no exchange), the Clear is refused with the busy note, which stops
// nothing; the reading goes on to its end with no box in front of it, with
// the requests and the values of a reading nobody disturbs, and the refused
// Clear never acts later.
TEST_F(PollWaits, ReadAllGoesOnPastAClickOnTheMenuBar) {
    ASSERT_TRUE(Start({1, 0}));
    // The monitor's poll only reads its items; its Clear writes.
    const QString poll = waits->sent.last().left(3);
    ASSERT_TRUE(ChooseByMouse(6, 0));
    Main()->Area()->tileSubWindows();
    QAbstractButton* clear = Button(QStringLiteral("monidsp_frm"), QStringLiteral("Command1(1)"));
    ASSERT_TRUE(clear && clear->isEnabled());
    ASSERT_EQ(person::WidgetAt(clear, clear->rect().center()), clear) << "Clear is covered";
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
    // The list holds the monitor's poll while it is in front: a reading
    // clicked from outside any wait has ended once the click returns and the
    // amplifier has answered all.
    auto readAlone = [&] {
        person::Click(read);
        ASSERT_TRUE(run->Amp().WaitIdle(30000));
        ProgramRun::Settle();
    };
    readAlone();
    const QStringList undisturbedValues = values();
    waits->sent.clear();
    readAlone();
    const QStringList undisturbed = waits->sent;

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
    waits->when = [&] { return !waits->Polls(waits->sent.last()); };
    int from = -1;
    bool menuOpened = false;
    waits->act = [&] {
        from = waits->sent.size();
        QMenuBar* bar = Main()->menuBar();
        person::Click(bar, bar->actionGeometry(Main()->Item(0, 0)).center());
        menuOpened = person::OpenPopup() != nullptr;
        person::DismissPopup();
        person::Click(clear);
    };
    waits->sent.clear();
    person::Click(read);
    guard.stop();
    ASSERT_GE(from, 0) << "the click never met the reading's wait";
    EXPECT_LT(from, waits->sent.size() / 2) << "the click came late in the reading";
    EXPECT_EQ(boxesInFront, 0) << "a box halted the reading";
    EXPECT_TRUE(menuOpened) << "the File menu did not open while the list read";
    EXPECT_EQ(boxes->notes, QStringList{"0210"});
    EXPECT_TRUE(boxes->shown.isEmpty()) << Str(boxes->shown.join(' '));
    EXPECT_EQ(waits->sent, undisturbed);
    EXPECT_EQ(values(), undisturbedValues);
    // Nothing waits its turn: the refused Clear never clears (a held one
    // would in the loop's next passes, once the reading has ended).
    waits->sent.clear();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(run->Amp().WaitIdle(30000));
        ProgramRun::Settle();
    }
    for (const QString& r : waits->sent)
        EXPECT_TRUE(r.startsWith(poll)) << "the refused Clear cleared: " << Str(r);
}

// The menu keys while a monitor polls at the pace of a 9600-baud line, each
// pressed while a poll's tick waits on the amplifier: they start no
// exchange and act at once. Alt with the Test menu's access key opens it,
// Down marks an item, Escape closes it; F10 opens the first menu and Right
// walks to Test; ten times each. Return on Test > Jog chooses it: the jog
// page's question comes once the tick is over.
TEST_F(PollWaits, MenuKeysActAtOnceWhileAMonitorPolls) {
    struct Case {
        Kind kind;
        int monitor;
        std::vector<int> stations;
    };
    const Case cases[] = {{{1, 0}, 0, {}}, {{13, 0}, 2, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.kind.Name()));
        ASSERT_TRUE(Start(c.kind, c.monitor, 9600, c.stations));
        QMenuBar* bar = Main()->menuBar();
        QAction* test = Main()->Item(0, 6);
        ASSERT_TRUE(test && test->menu() && test->isEnabled());
        for (const bool f10 : {false, true}) {
            int opened = 0, marked = 0, closed = 0;
            for (int i = 0; i < 10; ++i) {
                ASSERT_TRUE(DuringATick([&] {
                    QMenu* menu = person::OpenMenuByKeys(bar, test, f10);
                    if (!menu)
                        return;
                    ++opened;
                    // Down marks the next item that can be chosen (where
                    // the menu has one at this station).
                    const QList<QAction*> items = menu->actions();
                    const auto open = std::count_if(items.begin(), items.end(), [](QAction* a) {
                        return a->isEnabled() && a->isVisible() && !a->isSeparator();
                    });
                    QAction* before = menu->activeAction();
                    person::Key(Qt::Key_Down);
                    QAction* now = menu->activeAction();
                    marked += open == 0 || (now && (now != before || open == 1)) ? 1 : 0;
                    person::Key(Qt::Key_Escape);
                    closed += person::OpenPopup() ? 0 : 1;
                    person::Key(Qt::Key_Escape); // the menu bar too
                }));
            }
            EXPECT_EQ(opened, 10) << (f10 ? "F10" : "Alt+T");
            EXPECT_EQ(marked, 10) << (f10 ? "F10" : "Alt+T");
            EXPECT_EQ(closed, 10) << (f10 ? "F10" : "Alt+T");
        }
        person::DismissPopup();
        EXPECT_TRUE(boxes->notes.isEmpty()) << Str(boxes->notes.join(' '));
        if (c.kind.type == 1) {
            // Return on Test > Jog: the page opens after the tick and asks.
            QAction* jog = Main()->Item(7, 0);
            ASSERT_TRUE(jog && jog->isEnabled());
            bool chosen = false, askedInTheWait = false;
            QTimer answer; // the question is answered as it comes: No
            QObject::connect(&answer, &QTimer::timeout, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    person::Activate(box);
                    person::Key(Qt::Key_Escape);
                }
            });
            answer.start(20);
            ASSERT_TRUE(DuringATick([&] {
                QMenu* menu = person::OpenMenuByKeys(bar, test, false);
                if (!menu || !person::ArrowTo(menu, jog))
                    return;
                person::Key(Qt::Key_Return);
                chosen = true;
                askedInTheWait = !boxes->shown.isEmpty();
            }));
            EXPECT_TRUE(chosen);
            EXPECT_FALSE(askedInTheWait) << "the page opened inside the poll's wait";
            EXPECT_TRUE(QTest::qWaitFor([&] { return boxes->shown.contains(QStringLiteral("0086")); }, 30000))
                << "Return on Test > Jog chose nothing";
            EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 30000));
            answer.stop();
        }
        TearDown();
    }
}

// Two windows that poll at once take turns between their exchanges, so
// that neither starves: the status monitor beside the jog page turning
// forward (its load poll on type 1, its watchdog on type 14 variant 2), and
// on type 12 with four stations the multi-axis monitor beside the status
// monitor. Each sends at least once in every stretch of 60 requests.
TEST_F(PollWaits, TwoWindowsPollingSideBySideTakeTurns) {
    struct Case {
        Kind kind;
        std::vector<int> stations;
    };
    const Case cases[] = {{{1, 0}, {}}, {{14, 2}, {}}, {{12, 0}, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.kind.Name()));
        const bool axes = c.kind.type == 12;
        ASSERT_TRUE(Start(c.kind, axes ? 2 : 0, 0, c.stations));
        // Whose request each is: the first window's, or the other's.
        std::function<bool(const sim::LogEntry&)> first;
        QTimer answer;
        if (axes) {
            // The multi-axis monitor polls the axes' stations, the status
            // monitor the unit's.
            ASSERT_TRUE(ChooseByMouse(3, 0));
            first = [](const sim::LogEntry& e) { return e.station != 0; };
        } else {
            // The monitor's own requests, before the page opens.
            QSet<QString> monitor;
            for (const QString& r : waits->sent)
                monitor.insert(r);
            first = [monitor](const sim::LogEntry& e) {
                return monitor.contains(QString::fromLatin1(e.cmd + ' ' + e.data));
            };
            ASSERT_TRUE(OpenJog(answer));
            QAbstractButton* forward = Button(QStringLiteral("jogope_frm"), QStringLiteral("Command2(0)"));
            ASSERT_TRUE(forward && forward->isEnabled());
            ASSERT_EQ(person::WidgetAt(forward, forward->rect().center()), forward) << "Forward is covered";
            person::Click(forward);
            ASSERT_TRUE(QTest::qWaitFor([&] { return run->Amp().TestState(0).vel > 0; }, 30000))
                << "the motor does not turn";
        }
        run->Amp().ClearLog();
        ASSERT_TRUE(QTest::qWaitFor([&] { return run->Amp().Log().size() >= 600; }, 60000)) << "the line went quiet";
        const std::vector<sim::LogEntry> log = run->Amp().Log();
        int ones = 0, others = 0, longestOne = 0, longestOther = 0, runOne = 0, runOther = 0;
        QStringList seen;
        for (const sim::LogEntry& e : log) {
            if (e.kind != sim::LogEntry::Frame)
                continue;
            const bool one = first(e);
            (one ? ones : others) += 1;
            runOne = one ? 0 : runOne + 1;     // requests since the first window's last
            runOther = one ? runOther + 1 : 0; // since the other's last
            longestOne = std::max(longestOne, runOne);
            longestOther = std::max(longestOther, runOther);
            if (seen.size() < 80)
                seen << QString::fromLatin1(e.cmd + ' ' + e.data) + (one ? "" : "*");
        }
        EXPECT_GT(ones, 60) << Str(seen.join(" | "));
        EXPECT_GT(others, 60) << Str(seen.join(" | "));
        EXPECT_LE(longestOne, 60) << "the first window starved: " << Str(seen.join(" | "));
        EXPECT_LE(longestOther, 60) << "the other window starved: " << Str(seen.join(" | "));
        answer.stop();
        TearDown();
    }
}

// The jog page's Stop clicked while the status monitor's poll waits on the
// amplifier (type 14 variant 2, the monitor's sixteen items): the stop word
// is the very next request on the wire, after the reply under way, before
// the rest of the monitor's cycle; the motor stops.
TEST_F(PollWaits, AStopGoesOutBeforeTheOtherWindowsNextRequest) {
    ASSERT_TRUE(Start({14, 2}));
    QTimer answer;
    ASSERT_TRUE(OpenJog(answer));
    QAbstractButton* forward = Button(QStringLiteral("jogope_frm"), QStringLiteral("Command2(0)"));
    QAbstractButton* stop = Button(QStringLiteral("jogope_frm"), QStringLiteral("Command1(0)"));
    ASSERT_TRUE(forward && stop);
    ASSERT_EQ(person::WidgetAt(stop, stop->rect().center()), stop) << "Stop is covered";
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        person::Click(forward);
        ASSERT_TRUE(QTest::qWaitFor([&] { return run->Amp().TestState(0).vel > 0; }, 30000));
        qsizetype at = -1;
        // In the middle of the monitor's cycle.
        waits->when = [&] { return waits->sent.size() >= 2 && waits->sent.last().startsWith(QLatin1String("09 8")) &&
                                   !waits->sent.last().endsWith(QLatin1String("8F")); };
        waits->act = [&] {
            at = waits->sent.size();
            person::Click(stop);
        };
        waits->actedAt = -1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return waits->actedAt > 0; }, 60000)) << "no poll's wait came";
        waits->when = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return waits->sent.size() > at + 2; }, 30000));
        // The page's own watchdog may have come due in the same wait; the
        // monitor's next item comes after the stop.
        qsizetype k = at;
        while (k < waits->sent.size() && waits->sent[k] == QLatin1String("2A 02"))
            ++k;
        ASSERT_LT(k, waits->sent.size());
        EXPECT_TRUE(waits->sent[k].startsWith(QLatin1String("A1 ")))
            << "the stop waited: " << Str(waits->sent.mid(at - 2, 8).join(" | "));
        EXPECT_TRUE(QTest::qWaitFor([&] { return run->Amp().TestState(0).vel == 0.0; }, 30000))
            << "the motor did not stop";
    }
    answer.stop();
}

// Forward pressed while the status monitor's poll waits on the amplifier
// waits its turn; Stop (or Shift) pressed right after it, in the same
// wait, goes out at once. The Forward that then gets its turn sends
// nothing: a stop is the last word, and the motor never turns.
TEST_F(PollWaits, AStopAfterAHeldForwardIsTheLastWord) {
    struct Case {
        Kind kind;
        bool shift;
    };
    const Case cases[] = {{{1, 0}, false}, {{1, 0}, true}, {{14, 2}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.kind.Name()) + (c.shift ? " Shift" : " Stop"));
        ASSERT_TRUE(Start(c.kind));
        QTimer answer;
        ASSERT_TRUE(OpenJog(answer));
        QWidget* page = platform::WindowFind(QStringLiteral("jogope_frm"));
        QAbstractButton* forward =
            Button(QStringLiteral("jogope_frm"), QStringLiteral("Command2(0)"));
        QAbstractButton* stop = Button(QStringLiteral("jogope_frm"), QStringLiteral("Command1(0)"));
        ASSERT_TRUE(page && forward && stop);
        // The keyboard in the page, as a click into its first entry gives it.
        auto* speed = page->findChild<QLineEdit*>(QStringLiteral("Text1"));
        ASSERT_TRUE(speed);
        ASSERT_TRUE(person::Activate(Main()));
        person::Click(speed);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return page->isAncestorOf(QApplication::focusWidget()); }, 30000))
            << "focus in "
            << Str(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                               : "nothing")
            << ", Text1 " << (speed->isEnabled() ? "on" : "off");
        ASSERT_TRUE(UntilWaits(4));
        qsizetype at = -1;
        ASSERT_TRUE(DuringATick([&] {
            at = waits->sent.size();
            person::Click(forward);
            if (c.shift)
                person::Key(Qt::Key_Shift, Qt::ShiftModifier);
            else
                person::Click(stop);
        }));
        // Long enough for the monitor's pass to end and the held press to
        // have had its turn.
        ASSERT_TRUE(UntilWaits(40));
        const QStringList after = waits->sent.mid(at);
        qsizetype stopAt = -1;
        for (qsizetype i = 0; i < after.size() && stopAt < 0; ++i)
            if (after[i].startsWith(QLatin1String("A1 ")))
                stopAt = i;
        ASSERT_GE(stopAt, 0) << "no stop went out: " << Str(after.mid(0, 12).join(" | "));
        // The stop's own words: its signal word, and the speed set to none.
        const QStringList stopWords = {after[stopAt], QStringLiteral("A0 110000")};
        for (qsizetype i = stopAt + 1; i < after.size(); ++i) {
            const bool start = after[i].startsWith(QLatin1String("A1 ")) ||
                               after[i].startsWith(QLatin1String("A0 1"));
            EXPECT_FALSE(start && !stopWords.contains(after[i]))
                << "the start went on after the stop: " << Str(after.mid(stopAt, 12).join(" | "));
        }
        EXPECT_EQ(run->Amp().TestState(0).vel, 0.0) << "the motor turns";
        answer.stop();
        TearDown();
    }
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
        // A held click acts once the monitor's pass under way has ended.
        ASSERT_TRUE(UntilWaits(30));
    };
    duringATick([&] { person::Click(clear); });
    EXPECT_GT(clears(), 0) << "a click held during the poll did not clear after it: " << Str(waits->sent.join(", "));
    // It clears right after the reply under way, not after the pass: its
    // first request follows the poll's request it was clicked during, or
    // the one sent with it.
    const auto first = std::find_if(waits->sent.begin(), waits->sent.end(),
                                    [&](const QString& r) { return !r.startsWith(poll); });
    EXPECT_LE(first - waits->sent.begin(), 2)
        << "the click waited for the monitor's pass: " << Str(waits->sent.join(", "));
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
    ASSERT_TRUE(UntilWaits(4));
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
    sim::Item gain;
    (void)QTest::qWaitFor(
        [&] { return waits->actedAt > 0 && run->Amp().GetParam(0, 6, gain) && gain.raw == 900u; },
        60000);
    ASSERT_GT(waits->actedAt, 0) << "no poll came";
    EXPECT_TRUE(stillThere);
    ASSERT_TRUE(run->Amp().GetParam(0, 6, gain));
    EXPECT_EQ(gain.raw, 900u) << "the box left was not written: " << Str(waits->sent.join(", "));
    EXPECT_EQ(box->text(), QStringLiteral("900"));
    EXPECT_NE(QApplication::focusWidget(), box);
    EXPECT_TRUE(boxes->shown.isEmpty()) << Str(boxes->shown.join(' '));
}

// Program operation beside the status monitor at the pace of a 9600-baud
// line: File > Open chosen with the mouse, then the file's name typed into
// the dialog's name box key by key, each key while a poll of the monitor
// waits on the amplifier (the dialog's list of names that match comes up
// under the box as it is typed), and Return. The box holds exactly what
// was typed, and the program file opens: by its name in the folder the
// dialog shows, and by its full path.
TEST_F(PollWaits, TypingInTheFileDialogIsNeverLostWhileAMonitorPolls) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList lines = {"TIMES(2)", "SPN(100)", "MOV(2000)", "TIM(50)"};
    const QString path = dir.filePath(QStringLiteral("run.prg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }
    // Names alike in the folder, so that the list of matches has entries.
    for (const char* other : {"run2.prg", "rest.prg"}) {
        QFile f(dir.filePath(QLatin1String(other)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("TIM(50)\r\n");
    }
    // The dialog opens in the working folder.
    const QString wasCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    struct Back {
        QString to;
        ~Back() { QDir::setCurrent(to); }
    } back{wasCurrent};

    ASSERT_TRUE(Start({1, 0}, 0, 9600));
    // Test > Program operation, its question answered as it comes.
    QTimer answer;
    AnswerQuestions(answer);
    ASSERT_TRUE(ChooseByMouse(7, 4));
    testop::prgope_frm* page = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            page = qobject_cast<testop::prgope_frm*>(
                platform::WindowFind(QStringLiteral("prgope_frm")));
            return page && page->isVisible() && !QApplication::activeModalWidget();
        },
        30000))
        << "program operation did not open";
    Main()->Area()->tileSubWindows();
    for (const QString& typed : {QStringLiteral("run.prg"), path}) {
        SCOPED_TRACE(Str(typed));
        page->List1->clear();
        page->Label4->clear();
        ASSERT_TRUE(person::Activate(Main()));
        QPointer<QFileDialog> dialog;
        QString inBox;
        int keys = 0, doneAt = -1;
        bool popup = false;
        // Each key in a poll's wait, the next one in the next.
        std::function<void()> key = [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d) {
                waits->act = key; // the dialog is still on its way
                return;
            }
            if (!dialog) {
                dialog = d;
                // The window system gives a new dialog the keyboard.
                person::Activate(d);
            }
            auto* box = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (keys < typed.size()) {
                person::Type(typed.mid(keys++, 1));
                popup = popup || person::OpenPopup();
                waits->act = key;
                return;
            }
            inBox = box ? box->text() : QStringLiteral("(no name box)");
            doneAt = waits->count;
            // The list of matches closes with Escape; Return opens.
            if (person::OpenPopup())
                waits->act = [&] {
                    person::Key(Qt::Key_Escape);
                    waits->act = [] { person::Key(Qt::Key_Return); };
                };
            else
                waits->act = [] { person::Key(Qt::Key_Return); };
        };
        waits->onTick = true;
        waits->when = nullptr;
        waits->act = key;
        // A dialog that never takes the name is closed, so that the test
        // ends.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (dialog && doneAt > 0 && waits->count > doneAt + 30)
                dialog->reject();
        });
        guard.start(50);
        ASSERT_TRUE(ChooseByMouse(1, 0)) << "File > Open is not there";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog && doneAt > 0; }, 60000))
            << "the dialog never closed";
        guard.stop();
        waits->act = nullptr;
        EXPECT_EQ(Str(inBox), Str(typed))
            << (popup ? "the list of matches was up" : "no list of matches came up");
        EXPECT_EQ(Str(page->Label4->text()), Str(path)) << "the program did not open";
        QStringList shown;
        for (int i = 0; i < page->List1->count(); ++i)
            shown << page->List1->item(i)->text();
        EXPECT_EQ(Str(shown.join(" | ")), Str(lines.join(" | ")));
        EXPECT_TRUE(boxes->shown.isEmpty()) << Str(boxes->shown.join(' '));
        EXPECT_TRUE(boxes->notes.isEmpty()) << Str(boxes->notes.join(' '));
    }
    answer.stop();
}

} // namespace
