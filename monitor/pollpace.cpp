#include "monitor/pollpace.h"

#include <QTimer>

namespace monitor {

PollPace::PollPace(QObject* owner, QTimer* timer, std::function<void()> tick)
    : owner_(owner), timer_(timer), tick_(std::move(tick)) {
    clock_.start();
}

qint64 PollPace::NextDue() const {
    const int left = timer_->remainingTime();
    return left < 0 ? -1 : clock_.elapsed() + left;
}

bool PollPace::Enter() {
    if (running_) {
        missed_ = true;
        return false;
    }
    running_ = true;
    missed_ = false;
    dueAtStart_ = NextDue();
    return true;
}

void PollPace::Leave() {
    running_ = false;
    const qint64 due = NextDue();
    // The timeout that was due during the tick has gone by (the timer's next
    // one lies a period further on), or arrived while the tick ran.
    const bool overran =
        missed_ || (due >= 0 && dueAtStart_ >= 0 && due > dueAtStart_ + timer_->interval() / 2);
    missed_ = false;
    if (!overran || due < 0)
        return;
    QTimer::singleShot(0, owner_, [this] {
        if (timer_->isActive() && !running_)
            tick_();
    });
}

} // namespace monitor
