#pragma once
// A window's timer run by the event loop, as the running program runs it:
// the test waits until ticks that began after its call have ended. A tick
// that starts inside another (an event point of the first) is part of the
// outer one and is not counted.
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testsupport {

namespace detail {
// Sees each of the timer's events before the timer turns it into its
// signal, and the end of each call of the window's handler after it.
class TickCount : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Timer)
            return false;
        // The ticks asked for have run: a tick that falls due before the
        // wait returns (one event pass can hold several when a tick takes
        // longer than the interval) is left out, as a late tick is.
        if (depth == 0 && begun >= limit)
            return true;
        if (depth++ == 0)
            ++begun;
        return false;
    }
    void Ended() {
        if (depth > 0 && --depth == 0)
            ++ended;
    }
    int limit = 0;
    int depth = 0;
    int begun = 0;
    int ended = 0;
};
} // namespace detail

// Lets the event loop run until `n` ticks of `timer` (running, started by
// its window) have begun and ended; no further tick runs meanwhile. Ends early, true, when the window
// stops its timer or deletes it on the way; false, with a failure that
// says what was seen, when the timer is not running or the ticks do not
// come within the bound. A tick that the window lets pass (its other
// timer's tick still waiting) counts as well: where two timers of a window
// share the line, wait for what the tick shows (WaitUntil).
inline bool Ticks(QTimer* timer, int n = 1, int boundMs = 60000) {
    if (!timer || !timer->isActive()) {
        ADD_FAILURE() << "the timer " << (timer ? qPrintable(timer->objectName()) : "(none)")
                      << " is not running, so no tick comes";
        return false;
    }
    QPointer<QTimer> t(timer);
    const QString name = timer->objectName();
    detail::TickCount count;
    count.limit = n;
    timer->installEventFilter(&count);
    // Connected after the window's own handler: called when it returns.
    QObject::connect(timer, &QTimer::timeout, &count, [&count] { count.Ended(); });
    const bool done = QTest::qWaitFor(
        [&] { return !t || count.ended >= n || (count.depth == 0 && !t->isActive()); }, boundMs);
    if (t)
        t->removeEventFilter(&count);
    if (!done)
        ADD_FAILURE() << "the timer " << qPrintable(name) << " did not end " << n
                      << " tick(s) within " << boundMs / 1000 << " s: " << count.begun << " begun, "
                      << count.ended << " ended";
    return done;
}

// While it lives, the windows' poll timers (a widget's QTimer "Timer...")
// have no tick: a test looks at what an action left before the next tick,
// however long the action took on a loaded machine. A held tick is left
// out, as a late one is; the timers keep running.
class TicksHeld : public QObject {
  public:
    TicksHeld() { QCoreApplication::instance()->installEventFilter(this); }
    ~TicksHeld() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Timer)
            return false;
        const auto* t = qobject_cast<QTimer*>(o);
        return t && t->parent() && t->parent()->isWidgetType() &&
               t->objectName().startsWith(QLatin1String("Timer"));
    }
};

// Lets the event loop run until `done` holds; false, with a failure that
// names `what`, when it does not within the bound.
inline bool WaitUntil(const std::function<bool()>& done, const std::string& what,
                      int boundMs = 60000) {
    if (QTest::qWaitFor(done, boundMs))
        return true;
    ADD_FAILURE() << "waited " << boundMs / 1000 << " s for " << what << " in vain";
    return false;
}

} // namespace testsupport
