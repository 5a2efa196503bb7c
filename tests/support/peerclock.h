#pragma once
// The clock of tests against a simulated peer: it runs `factor` times faster
// than real time, but stands still while the peer is at work (a request on
// its way in or being answered). A machine slowed down by load or by the
// sanitizers then delays the answer in real time only, never past the
// program's timeouts, while a peer that stays silent on purpose lets the
// time run as before. Stillness lasts one real second at most, so a peer
// that never finishes cannot stop the clock for good.
#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>

namespace testsupport {

class PeerClock : public platform::Clock {
public:
    PeerClock(double factor, double start, std::function<bool()> peerBusy)
        : factor_(factor), now_(start), lastReal_(Real()), busy_(std::move(peerBusy)) {}

    double Now() const override {
        std::lock_guard lk(mu_);
        const double real = Real();
        const double dt = real - lastReal_;
        const bool busy = busy_ && busy_();
        // An interval that began or ended with the peer at work is not
        // counted.
        if ((busy || busyBefore_) && still_ + dt <= MaxStill) {
            still_ += dt;
        } else {
            now_ += dt * factor_;
            still_ = 0;
        }
        lastReal_ = real;
        busyBefore_ = busy;
        return now_;
    }

    int RealMs(double seconds) const override {
        return seconds <= 0 ? 0 : int(std::ceil(seconds * 1000.0 / factor_));
    }

private:
    static constexpr double MaxStill = 1.0; // real seconds in a row
    static double Real() {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    const double factor_;
    mutable std::mutex mu_;
    mutable double now_;
    mutable double lastReal_;
    mutable double still_ = 0;
    mutable bool busyBefore_ = false;
    std::function<bool()> busy_;
};

} // namespace testsupport
