#pragma once
// The pace of a polling window whose tick may outlast its timer's period.
// A tick's receives let events run, but a timer never re-enters its own
// handler: a timeout that comes due during the tick is passed over, and the
// next tick would wait for the following one, leaving the line idle for most
// of a period. Instead the next tick follows as soon as a tick that overran
// ends: when the wire is the limit the polls run back to back, otherwise at
// the timer's period. The timer stays a plain QTimer run by the event loop.
#include <QElapsedTimer>
#include <QObject>

class QTimer;

namespace monitor {

class PollPace {
  public:
    // `timer` is the window's poll timer.
    explicit PollPace(QTimer* timer);

    // At the start of a tick: false when a tick is under way already (the
    // timeout is remembered for the end of that tick).
    bool Enter();
    // At the end of the tick, on every path that passed Enter.
    void Leave();
    // True from Enter to Leave.
    bool Busy() const { return running_; }

  private:
    // When the timer's next timeout is due, in ms of clock_; -1 when it is
    // stopped.
    qint64 NextDue() const;

    QTimer* timer_;
    QElapsedTimer clock_;
    qint64 dueAtStart_ = -1;
    bool running_ = false;
    bool missed_ = false;
    int period_ = -1; // the timer's period while it runs at once after an overrun
};

} // namespace monitor
