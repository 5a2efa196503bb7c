#pragma once
// Clocks that tests install, so that a slow machine (load, the sanitizers)
// never changes what a test sees.
#include "platform/clock.h"
#include "platform/serialport.h"
#include "sim/stallmeter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>

namespace testsupport {

// What this process's serial ports show a simulated peer's stall meter.
inline sim::StallMeter::ProgramSide ProgramLine() {
    using platform::SerialPort;
    sim::StallMeter::ProgramSide p;
    // Taken first: bytes counted as taken after it cannot also count as
    // waiting in the device.
    p.arrived = SerialPort::WaitingInDevices();
    p.sent = SerialPort::SentTotal();
    // After the count: a write between the two makes it later, never
    // earlier, than the sending of what was counted.
    p.sentAt = SerialPort::LastSendAt();
    p.received = SerialPort::ReceivedTotal();
    const auto in = SerialPort::LastInputFlush();
    p.inFlushAt = in.at;
    p.receivedAtInFlush = in.received;
    const auto out = SerialPort::LastOutputFlush();
    p.outFlushAt = out.at;
    p.sentAtOutFlush = out.sent;
    const auto opening = SerialPort::LastOpening();
    p.openedAt = opening.at;
    p.sentAtOpen = opening.sent;
    p.receivedAtOpen = opening.received;
    return p;
}

// The clock of tests against a simulated peer: it runs `factor` times faster
// than real time, except for the real time the peer stalls (requests waiting
// unread or being answered, answers still on their way to the program;
// `peerStalled` gives its running total in seconds). A slow machine then
// delays the peer's answers in real time only, never past the program's
// timeouts, while a peer that stays silent or late on purpose lets the time
// run as before. Stillness lasts ten real seconds in a row at most, so a
// peer that never finishes cannot stop the clock; a loaded machine with two
// cores can keep the peer from its work for seconds (the simulated machine
// stepped through the time since the last request, under the sanitizers).
class PeerClock : public platform::Clock {
public:
    PeerClock(double factor, double start, std::function<double()> peerStalled)
        : factor_(factor), now_(start), lastReal_(Real()), stalled_(std::move(peerStalled)) {}
    // The peer a test holds (it may replace or drop it): a simulated
    // amplifier or flash target, fed by this process's serial ports.
    template <class Peer>
    PeerClock(double factor, double start, const std::unique_ptr<Peer>& peer)
        : PeerClock(factor, start, [&peer] {
              if (!peer)
                  return 0.0;
              return peer->Stalled(ProgramLine());
          }) {}

    double Now() const override {
        std::lock_guard lk(mu_);
        const double real = Real();
        const double dt = real - lastReal_;
        const double total = stalled_ ? stalled_() : 0.0;
        // A new peer starts its total afresh.
        double still = std::clamp(total - lastStalled_, 0.0, dt);
        lastStalled_ = total;
        // The peer's meter and this clock read the real time a moment apart:
        // a call that was mostly still counts as still.
        stillRun_ = still * 2 >= dt ? stillRun_ + dt : 0.0;
        // Past the limit the time runs until the peer moves again: a peer
        // whose stall never ends must not hold every later wait as well.
        if (stillRun_ > MaxStill)
            still = 0;
        now_ += (dt - still) * factor_;
        lastReal_ = real;
        return now_;
    }

    int RealMs(double seconds) const override {
        return seconds <= 0 ? 0 : int(std::ceil(seconds * 1000.0 / factor_));
    }

private:
    static constexpr double MaxStill = 10.0; // real seconds in a row
    static double Real() {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    const double factor_;
    mutable std::mutex mu_;
    mutable double now_;
    mutable double lastReal_;
    mutable double lastStalled_ = 0;
    mutable double stillRun_ = 0;
    std::function<double()> stalled_;
};

// A clock that moves only when the program sleeps on it, by exactly the time
// slept, and at once: waits end after their clock time however slowly the
// machine runs. For code that waits on the clock with no peer on a line.
class StepClock : public platform::Clock {
public:
    explicit StepClock(double start) : now_(start) {}
    double Now() const override {
        std::lock_guard lk(mu_);
        return now_;
    }
    // The time asked for passes at once.
    int RealMs(double seconds) const override {
        std::lock_guard lk(mu_);
        if (seconds > 0)
            now_ += seconds;
        return 0;
    }

private:
    mutable std::mutex mu_;
    mutable double now_;
};

} // namespace testsupport
