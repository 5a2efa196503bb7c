/*
 * Supplies the program's time and turns spans of it into real milliseconds. Sleep and TimerMs both
 * go through the installed clock's RealMs, so a ScaledClock changes blocking waits and timer
 * intervals alike. SetClock swaps the shared pointer they depend on.
 */
#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace platform {

namespace {
double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

class SystemClockImpl : public Clock {
public:
    double Now() const override { return MonotonicSeconds(); }
    int RealMs(double seconds) const override {
        // Rounded up so that a short positive wait does not become 0: 0.0004 seconds gives 1 ms.
        return seconds <= 0 ? 0 : int(std::ceil(seconds * 1000.0));
    }
};

SystemClockImpl g_system;
Clock* g_current = &g_system;
} // namespace

int Clock::Seconds() const { return int(std::fmod(std::floor(Now()), 60.0)); }

uint32_t Clock::TickMs() const {
    return uint32_t(uint64_t(std::floor(Now() * 1000.0)) & 0xFFFFFFFFu);
}

void Clock::Sleep(double seconds) const {
    std::this_thread::sleep_for(std::chrono::milliseconds(RealMs(seconds)));
}

Clock& CurrentClock() { return *g_current; }

int TimerMs(int ms) {
    const int real = g_current->RealMs(ms / 1000.0);
    return real < 1 ? 1 : real;
}
void SetClock(Clock* c) { g_current = c ? c : &g_system; }

ScaledClock::ScaledClock(double factor, double start)
    : factor_(factor), start_(start), origin_(MonotonicSeconds()) {}

// With factor 100 and start 58, 0.05 real seconds after construction this reads 63, and Seconds()
// gives 3.
double ScaledClock::Now() const { return start_ + (MonotonicSeconds() - origin_) * factor_; }

int ScaledClock::RealMs(double seconds) const {
    return seconds <= 0 ? 0 : int(std::ceil(seconds * 1000.0 / factor_));
}

} // namespace platform
