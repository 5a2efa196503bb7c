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

// How much of each step of a test clock a peer's stalls hold it still.
// Stall the peer's meter counts for a stretch the clock has already moved
// past (it dates a stall back to the sending of a request or the writing of
// an answer, or reads the real time a moment after the clock did) is not
// lost but holds the steps that follow. Stillness lasts MaxStill real
// seconds in a row at most, so a peer that never finishes cannot stop the
// clock; a loaded machine with two cores can keep the peer from its work
// for seconds (the simulated machine stepped through the time since the
// last request, under the sanitizers).
class StallHold {
public:
    // `total`: the peer's running total of stalled seconds when the clock
    // starts to leave them out.
    explicit StallHold(double total = 0) : last_(total) {}

    // The part of a step of `dt` real seconds to leave out, the peer's
    // total now being `total`.
    double Still(double total, double dt) {
        if (total < last_) // a new peer starts its total afresh
            owed_ = 0;
        else
            owed_ += total - last_;
        last_ = total;
        double still = std::min(owed_, dt);
        owed_ -= still;
        // The peer's meter and the clock read the real time a moment apart:
        // a step that was mostly still counts as still.
        stillRun_ = still * 2 >= dt ? stillRun_ + dt : 0.0;
        // Past the limit the time runs until the peer moves again: a peer
        // whose stall never ends must not hold every later wait as well.
        if (stillRun_ > MaxStill) {
            still = 0;
            owed_ = 0;
        }
        return still;
    }

private:
    static constexpr double MaxStill = 10.0; // real seconds in a row
    double last_;
    double owed_ = 0; // stalled seconds not yet left out
    double stillRun_ = 0;
};

// The clock of tests against a simulated peer: it runs `factor` times faster
// than real time, except for the real time the peer stalls (requests waiting
// unread or being answered, answers still on their way to the program).
// `peerStalled` gives the peer's running total in seconds and the real time
// it counts up to (its meter's reading of the time), to which the clock then
// moves: a thread preempted while it asks sees the clock stand at the
// meter's reading, never run through a stall the meter counted after its
// own look at the time. A slow machine then delays the peer's answers in
// real time only, never past the program's timeouts, while a peer that
// stays silent or late on purpose lets the time run as before.
class PeerClock : public platform::Clock {
public:
    using Meter = std::function<double(double* at)>;
    PeerClock(double factor, double start, Meter peerStalled)
        : factor_(factor), now_(start), stalled_(std::move(peerStalled)) {}
    // The peer a test holds (it may replace or drop it, and may create it
    // after the clock): a simulated amplifier or flash target, fed by this
    // process's serial ports.
    template <class Peer>
    PeerClock(double factor, double start, const std::unique_ptr<Peer>& peer)
        : PeerClock(factor, start, [&peer](double* at) {
              if (!peer)
                  return 0.0;
              return peer->Stalled(ProgramLine(), at);
          }) {}

    double Now() const override {
        std::lock_guard lk(mu_);
        double at = Real();
        const double total = stalled_ ? stalled_(&at) : 0.0;
        if (!started_) {
            // The clock starts here: the peer's stalls before are none of
            // its business.
            started_ = true;
            hold_ = StallHold(total);
            lastReal_ = at;
            return now_;
        }
        // Another reading of the time went further meanwhile.
        if (at <= lastReal_)
            return now_;
        const double dt = at - lastReal_;
        now_ += (dt - hold_.Still(total, dt)) * factor_;
        lastReal_ = at;
        return now_;
    }

    int RealMs(double seconds) const override {
        return seconds <= 0 ? 0 : int(std::ceil(seconds * 1000.0 / factor_));
    }

private:
    static double Real() {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    const double factor_;
    mutable std::mutex mu_;
    mutable double now_;
    mutable double lastReal_ = 0; // the real time the clock has reached
    mutable bool started_ = false;
    Meter stalled_;
    mutable StallHold hold_;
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
