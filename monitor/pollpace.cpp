#include "monitor/pollpace.h"

#include <QTimer>

namespace monitor {

PollPace::PollPace(QTimer* timer) : timer_(timer) {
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
    if (period_ >= 0) {
        // The tick that followed an overrun: back to the timer's period.
        timer_->start(period_);
        period_ = -1;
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
    // The timer's own next timeout comes at once; like every tick it waits
    // while another window's exchange waits on the amplifier.
    period_ = timer_->interval();
    timer_->start(0);
}

} // namespace monitor
