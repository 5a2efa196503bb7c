// The wait rule by itself, under the program's application object: what
// waits its turn goes first in, first out, each inside the catch every event
// runs in; work posted during a wait waits for it, and runs in the loop of the
// modal window it belongs to. This is the rule's own unit test: it reads the
// rule's state (what still waits its turn) where the other tests of windows
// see only the wire, the screen and their own event filters.
#include "person.h"
#include "scriptedpresenter.h"

#include "link/globals.h"
#include "link/link.h"
#include "platform/caught.h"
#include "platform/letevents.h"
#include "platform/waitrule.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QWindow>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

namespace person = testsupport::person;

// A window with a poll of its own: a timer whose tick waits as a reply's
// wait does, and runs `inWait` there once.
class Polling {
  public:
    Polling() {
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("Press"), &window);
        layout->addWidget(button);
        window.resize(200, 80);
        timer = new QTimer(&window);
        QObject::connect(timer, &QTimer::timeout, [this] {
            ++ticks;
            if (inWait)
                QMetaObject::invokeMethod(qApp, std::exchange(inWait, nullptr), Qt::QueuedConnection);
            inTick = true;
            platform::LetEventsRun();
            inTick = false;
        });
        window.show();
        person::Activate(&window);
    }
    QWidget window;
    QPushButton* button = nullptr;
    QTimer* timer = nullptr;
    int ticks = 0;
    bool inTick = false; // the tick's wait runs events now
    std::function<void()> inWait;
};

// Calls put off during a poll's wait and a click held there go after the
// wait in the order they came; one that fails shows its error as a handler's
// would and stops none of the others; nothing is left waiting.
TEST(WaitRule, WhatWaitsItsTurnGoesInOrderEachInItsOwnCatch) {
    testsupport::ScriptedPresenter msgs;
    Polling poll;
    QStringList ran;
    QObject::connect(poll.button, &QPushButton::clicked, [&] { ran << "click"; });
    QStringList duringTheWait;
    bool tick = false;
    poll.inWait = [&] {
        tick = poll.inTick;
        platform::AfterWaits(&poll.window, [&] { ran << "first"; });
        person::Click(poll.button);
        platform::AfterWaits(&poll.window, [&] {
            ran << "failing";
            throw std::runtime_error("the put-off call failed");
        });
        platform::WhenFree(&poll.window, [&] { ran << "last"; });
        duringTheWait = ran;
    };
    poll.timer->start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() >= 4; }, 30000)) << ran.join(' ').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return platform::PendingAfterWaits() == 0; }, 30000));
    poll.timer->stop();
    ASSERT_TRUE(tick) << "the calls were not put off in a poll's wait";
    EXPECT_TRUE(duringTheWait.isEmpty()) << duringTheWait.join(' ').toStdString();
    EXPECT_EQ(ran, QStringList({"first", "click", "failing", "last"}));
    ASSERT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_TRUE(msgs.shown[0].text.contains(QLatin1String("the put-off call failed")))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(platform::PendingAfterWaits(), 0);
}

// Work a window posts for later while another exchange waits runs after
// that wait, never inside it; a modal window's own posted work runs in its
// loop, without waiting for it to close.
TEST(WaitRule, PostedWorkWaitsForTheWaitAndRunsInItsModalWindow) {
    QWidget owner;
    bool ran = false, ranInWait = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            platform::WhenFree(&owner, [&] {
                ran = true;
                ranInWait = platform::InWait();
            });
        },
        Qt::QueuedConnection);
    platform::LetEventsRun();
    EXPECT_FALSE(ran) << "the posted work ran inside the wait";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 30000));
    EXPECT_FALSE(ranInWait);

    QDialog dialog;
    bool inItsLoop = false;
    QTimer::singleShot(0, &dialog, [&] {
        platform::WhenFree(&dialog, [&] {
            inItsLoop = dialog.isVisible();
            dialog.accept();
        });
    });
    QTimer guard; // the test ends whatever happens
    QObject::connect(&guard, &QTimer::timeout, &dialog, &QDialog::reject);
    guard.start(20000);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(inItsLoop);
    EXPECT_EQ(platform::PendingAfterWaits(), 0);
}

// A call put off until the waits are over that asks a question of its own:
// what waits behind it runs once the question is answered, never inside it
// (where it would, say, unload the window under the asking handler).
TEST(WaitRule, WhatWaitsBehindAPutOffCallThatAsksWaitsForTheAnswer) {
    Polling poll;
    QStringList ran;
    bool behindRanWhileUp = false;
    poll.inWait = [&] {
        platform::AfterWaits(&poll.window, [&] {
            ran << "asks";
            QDialog box;
            // Answered after the loop has turned many times over.
            int turns = 0;
            std::function<void()> turn = [&] {
                behindRanWhileUp = behindRanWhileUp || ran.contains(QLatin1String("behind"));
                if (++turns < 50)
                    QTimer::singleShot(2, &box, turn);
                else
                    box.accept();
            };
            QTimer::singleShot(0, &box, turn);
            box.exec();
            ran << "answered";
        });
        platform::AfterWaits(&poll.window, [&] { ran << "behind"; });
    };
    poll.timer->start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() >= 3; }, 30000)) << ran.join(' ').toStdString();
    poll.timer->stop();
    EXPECT_FALSE(behindRanWhileUp);
    EXPECT_EQ(ran, QStringList({"asks", "answered", "behind"}));
    EXPECT_TRUE(QTest::qWaitFor([] { return platform::PendingAfterWaits() == 0; }, 30000));
}

// A double click on a cell whose text the poll changes at every tick, made
// while the tick waits: it is held, and acts on that cell once the tick is
// over; what it met there is its place, not the text the poll replaced.
TEST(WaitRule, AHeldDoubleClickOnAPolledCellActsOnItsPlace) {
    Polling poll;
    auto* table = new QTableWidget(3, 2, &poll.window);
    poll.window.layout()->addWidget(table);
    poll.window.resize(300, 260);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("0")));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QObject::connect(poll.timer, &QTimer::timeout, table, [&] {
        table->item(1, 1)->setText(QString::number(poll.ticks)); // the poll's value
    });
    QList<QPair<int, int>> opened;
    bool inWait = true;
    QObject::connect(table, &QTableWidget::cellDoubleClicked, [&](int r, int c) {
        opened << qMakePair(r, c);
        inWait = platform::InWait();
    });
    QTest::qWait(0);
    const QRect cell = table->visualItemRect(table->item(1, 1));
    poll.inWait = [&] {
        QWindow* win = person::TopWindow(table->viewport());
        QTest::mouseDClick(win, Qt::LeftButton, {}, person::InTop(table->viewport(), cell.center()));
    };
    poll.timer->start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 30000)) << "the double click never acted";
    poll.timer->stop();
    EXPECT_EQ(opened, (QList<QPair<int, int>>{{1, 1}}));
    EXPECT_FALSE(inWait) << "it acted inside the poll's wait";
}

} // namespace

namespace {

// A window whose poll makes `exchanges` exchanges a pass, each followed by
// a wait as a reply's, and notes each in `log`; its timer runs back to back.
class Passes {
  public:
    Passes(QString name, int exchanges, QStringList* log, bool givesWay)
        : name_(std::move(name)), exchanges_(exchanges), log_(log) {
        window.resize(120, 60);
        timer = new QTimer(&window);
        timer->setInterval(0);
        if (givesWay)
            platform::PollYields(timer);
        QObject::connect(timer, &QTimer::timeout, &window, platform::Slot([this] { Pass(); }));
        window.show();
    }
    void Pass() {
        if (std::exchange(busy_, true))
            return;
        struct Free {
            bool& b;
            ~Free() { b = false; }
        } free{busy_};
        ++passes;
        for (int k = 0; k < exchanges_; ++k) {
            platform::NoteRequest();
            ++sent;
            if (log_)
                *log_ << QStringLiteral("%1%2").arg(name_).arg(k);
            if (k == atWait && inWait)
                QMetaObject::invokeMethod(qApp, std::exchange(inWait, nullptr), Qt::QueuedConnection);
            platform::LetEventsRun();
        }
        ++whole;
    }
    QWidget window;
    QTimer* timer = nullptr;
    int passes = 0, whole = 0, sent = 0;
    int atWait = -1;
    std::function<void()> inWait;

  private:
    QString name_;
    int exchanges_;
    QStringList* log_;
    bool busy_ = false;
};

} // namespace

// A press made while a poll that gives way waits goes right after that
// wait: the poll's pass ends there and the next tick starts it afresh. A
// poll that does not give way finishes its pass first.
TEST(WaitRule, APollThatGivesWayEndsItsPassForAPress) {
    for (const bool givesWay : {true, false}) {
        SCOPED_TRACE(givesWay ? "gives way" : "does not give way");
        QStringList log;
        Passes poll(QStringLiteral("p"), 5, &log, givesWay);
        QWidget other;
        auto* button = new QPushButton(QStringLiteral("Press"), &other);
        other.resize(120, 60);
        other.move(200, 0);
        other.show();
        person::Activate(&other);
        QObject::connect(button, &QPushButton::clicked, [&] { log << "click"; });
        poll.atWait = 1;
        poll.inWait = [&] { person::Click(button); };
        poll.timer->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("click") && poll.whole >= 2; }, 30000))
            << log.join(' ').toStdString();
        poll.timer->stop();
        const qsizetype at = log.indexOf("click");
        ASSERT_GE(at, 2);
        if (givesWay) {
            EXPECT_EQ(log.mid(at - 2, 2), QStringList({"p0", "p1"}));
            // The pass ended right after the wait the press came in; the
            // next one is whole.
            EXPECT_EQ(log.mid(at + 1, 5), QStringList({"p0", "p1", "p2", "p3", "p4"}));
        } else {
            EXPECT_EQ(log.mid(at - 5, 5), QStringList({"p0", "p1", "p2", "p3", "p4"}));
        }
        EXPECT_EQ(platform::PendingAfterWaits(), 0);
    }
}

// A press held in a poll's wait carries the stops asked as it came: a stop
// asked after it, before it ran, ends what it starts; a press after the stop
// starts as usual.
TEST(WaitRule, AHeldPressKnowsOfAStopAskedAfterIt) {
    Polling poll;
    QList<bool> stopped;
    QObject::connect(poll.button, &QPushButton::clicked,
                     [&] { stopped << platform::StoppedSince(platform::StopsAtPress()); });
    poll.inWait = [&] {
        person::Click(poll.button);
        platform::NoteStop(); // a stop pressed after it, in the same wait
    };
    poll.timer->start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stopped.isEmpty(); }, 30000));
    poll.timer->stop();
    QTest::qWait(20);
    person::Click(poll.button);
    EXPECT_EQ(stopped, (QList<bool>{true, false}));
}

// A stop run as a turn between two exchanges of a handler the rule has
// ended still runs: the end is that handler's, not the turn's. The turn
// leaves the link's state of the handler below as it found it (the reply
// station included).
TEST(WaitRule, ATurnAboveAnEndedHandlerRunsAndKeepsTheReplyStation) {
    sslink::commun_frm::Get(); // the link's turn state
    bool turnRan = false, endedInTurn = true;
    QByteArray stationAfter;
    QWidget window;
    auto* host = new QTimer(&window);
    host->setSingleShot(true);
    QObject::connect(host, &QTimer::timeout, &window, platform::Slot([&] {
        sslink::Sys().ReplyStation = "3";
        // Ended inside one of its calls.
        platform::Caught([] { throw platform::WaitStop{platform::WaitStop::Gone}; });
        // A stop asked for while it waits.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                platform::StopTurn([&] {
                    turnRan = true;
                    endedInTurn = platform::HandlerEnded();
                    sslink::Sys().ReplyStation = "7";
                });
            },
            Qt::QueuedConnection);
        platform::WaitEvents wait;
        QCoreApplication::processEvents();
        stationAfter = sslink::Sys().ReplyStation;
    }));
    host->start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stationAfter.isEmpty(); }, 30000));
    EXPECT_TRUE(turnRan);
    EXPECT_FALSE(endedInTurn);
    EXPECT_EQ(stationAfter, "3");
}

// Polls that run back to back side by side share the line by exchanges:
// each keeps well over 0.8/n of the exchanges, whatever its pass's length.
TEST(WaitRule, PollsSideBySideShareTheExchanges) {
    const std::vector<std::vector<int>> cases = {{16, 6}, {6, 16}, {16, 6, 4}, {1, 16, 16}};
    for (const auto& lengths : cases) {
        SCOPED_TRACE(testing::Message() << lengths.size() << " polls");
        std::vector<std::unique_ptr<Passes>> polls;
        for (size_t i = 0; i < lengths.size(); ++i) {
            polls.push_back(std::make_unique<Passes>(QString::number(i), lengths[i], nullptr, false));
            polls.back()->window.move(int(i) * 130, 0);
        }
        for (auto& p : polls)
            p->timer->start();
        auto total = [&] {
            int n = 0;
            for (auto& p : polls)
                n += p->sent;
            return n;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return total() >= 2000; }, 60000));
        for (auto& p : polls)
            p->timer->stop();
        const double fair = 1.0 / double(polls.size());
        for (size_t i = 0; i < polls.size(); ++i)
            EXPECT_GE(double(polls[i]->sent) / total(), 0.8 * fair)
                << "poll " << i << " of " << lengths[i] << " exchanges a pass: " << polls[i]->sent
                << " of " << total();
    }
}
