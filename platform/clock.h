#pragma once
// The one clock of the program: monotonic seconds, a millisecond tick, and
// the conversion of clock time into real time for blocking waits. Tests
// install a scaled clock so that waits of seconds take milliseconds.
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds since an arbitrary origin.
    virtual double Now() const = 0;
    // Real milliseconds that pass while this clock advances by `seconds`.
    virtual int RealMs(double seconds) const = 0;

    // The whole-seconds field (0 to 59) the link's waits compare.
    int Seconds() const;
    // Millisecond tick, wrapping at 2^32 like a tick counter.
    uint32_t TickMs() const;
    // Blocks for `seconds` of this clock.
    void Sleep(double seconds) const;
};

// The clock in use (the system clock unless a test installed another).
Clock& CurrentClock();
// Installs `c` (nullptr restores the system clock). Not owned.
void SetClock(Clock* c);

// Real milliseconds between the ticks of a window timer that ticks every
// `ms` milliseconds of the clock in use (at least 1).
int TimerMs(int ms);

// Runs `factor` times faster than the system clock, starting at `start`
// seconds (so tests can place a wait across a minute boundary).
class ScaledClock : public Clock {
public:
    ScaledClock(double factor, double start);
    double Now() const override;
    int RealMs(double seconds) const override;

private:
    double factor_;
    double start_;
    double origin_;
};

// Scoped installation of a clock for a test.
class ClockGuard {
public:
    explicit ClockGuard(Clock* c) { SetClock(c); }
    ~ClockGuard() { SetClock(nullptr); }
    ClockGuard(const ClockGuard&) = delete;
    ClockGuard& operator=(const ClockGuard&) = delete;
};

} // namespace platform
