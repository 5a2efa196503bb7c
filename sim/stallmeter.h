#pragma once
// The real time a simulated peer keeps the program waiting through no choice
// of its own: from the moment bytes are seen waiting unread on its line (or
// it starts reading) until it has read and answered them. Its deliberate
// delays (wire time, a late or slow answer) are left out. A test clock
// subtracts this time, so that a machine slowed down by load or by the
// sanitizers never makes the peer look slow to the program.
#include <sys/ioctl.h>

#include <chrono>
#include <mutex>

namespace sim {

class StallMeter {
public:
    static double RealNow() {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    // Seconds stalled so far. `fd` is the peer's side of the line, looked at
    // for bytes waiting unread (-1: none to look at); `sent` counts the bytes
    // the program has written so far (-1: unknown). Bytes written and not yet
    // read by the peer stall too while the line still carries them (the
    // kernel hands a pseudo-terminal's bytes over a little later); bytes
    // that never arrive (the writer flushed them away) stop counting after
    // FlightLimit seconds.
    double Stalled(int fd, long long sent = -1) {
        int waiting = 0;
        const bool unread = fd >= 0 && ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
        std::lock_guard lk(mu_);
        const double now = RealNow();
        bool flying = false;
        if (sent >= 0) {
            if (!synced_ || sent + offset_ < read_) { // a new writer, or a peer met late
                offset_ = read_ - sent;
                synced_ = true;
            }
            flying = sent + offset_ > read_ && !unread && depth_ == 0;
            if (!flying) {
                flightSince_ = -1;
            } else if (flightSince_ < 0) {
                flightSince_ = now;
            } else if (now - flightSince_ > FlightLimit) {
                offset_ = read_ - sent; // lost on the way
                flying = false;
                flightSince_ = -1;
                if (depth_ == 0)
                    Close(now);
            }
        }
        // Bytes that arrive while the peer waits on purpose wait on purpose.
        if ((unread || flying) && since_ < 0 && held_ == 0)
            since_ = now;
        return stalled_ + (since_ >= 0 ? now - since_ : 0.0);
    }

    // The peer has read `n` bytes of the line.
    void Read(long long n) {
        std::lock_guard lk(mu_);
        read_ += n;
    }

    // The peer reads and answers for the life of a Work; a Pause inside it
    // waits on purpose.
    struct Work {
        StallMeter& m;
        explicit Work(StallMeter& s) : m(s) { m.Begin(); }
        ~Work() { m.End(); }
    };
    struct Pause {
        StallMeter& m;
        explicit Pause(StallMeter& s) : m(s) { m.Hold(); }
        ~Pause() { m.Resume(); }
    };

    // The line is gone: nothing waits any more.
    void Reset() {
        std::lock_guard lk(mu_);
        Close(RealNow());
        depth_ = held_ = 0;
    }

private:
    void Begin() {
        std::lock_guard lk(mu_);
        if (depth_++ == 0 && held_ == 0 && since_ < 0)
            since_ = RealNow();
    }
    void End() {
        std::lock_guard lk(mu_);
        if (--depth_ == 0)
            Close(RealNow());
    }
    void Hold() {
        std::lock_guard lk(mu_);
        if (held_++ == 0)
            Close(RealNow());
    }
    void Resume() {
        std::lock_guard lk(mu_);
        if (--held_ == 0 && depth_ > 0)
            since_ = RealNow();
    }
    void Close(double now) {
        if (since_ >= 0)
            stalled_ += now - since_;
        since_ = -1;
    }

    static constexpr double FlightLimit = 0.25;

    std::mutex mu_;
    double stalled_ = 0;
    double since_ = -1; // start of the stall in progress, -1: none
    int depth_ = 0, held_ = 0;
    long long read_ = 0;    // bytes the peer has read
    long long offset_ = 0;  // the peer's count minus the writer's, with nothing in flight
    bool synced_ = false;
    double flightSince_ = -1;
};

} // namespace sim
