#pragma once
// The real time a simulated peer keeps the program waiting through no choice
// of its own: from the moment bytes are seen waiting unread on its line (or
// it starts reading) until it has read and answered them. Its deliberate
// delays (wire time, a late or slow answer) are left out. A test clock
// subtracts this time, so that a machine slowed down by load or by the
// sanitizers never makes the peer look slow to the program.
#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>

namespace sim {

class StallMeter {
public:
    static double RealNow() {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    // What the program's side of the line shows the meter (-1: unknown).
    struct ProgramSide {
        long long sent = -1;     // bytes the program has written so far
        double sentAt = -1;      // when it last wrote (steady-clock seconds; -1: unknown)
        long long received = -1; // bytes it has taken off the line
        // Its last throw-away of waiting input (steady-clock seconds, -1:
        // never) and its count of bytes taken by then.
        double inFlushAt = -1;
        long long receivedAtInFlush = 0;
        // Its last throw-away of what waited to be sent, and its count of
        // bytes written by then: what the line had not yet handed over is gone.
        double outFlushAt = -1;
        long long sentAtOutFlush = 0;
        // Bytes that have reached the program's side and wait there untaken.
        long long arrived = -1;
        // Its last opening of a port (-1: never) and its counts then.
        double openedAt = -1;
        long long sentAtOpen = 0, receivedAtOpen = 0;
    };

    // Seconds stalled so far. `fd` is the peer's side of the line, looked at
    // for bytes waiting unread (-1: none to look at). Bytes the program has
    // written and the peer not yet read stall too while the line still
    // carries them (the kernel hands a pseudo-terminal's bytes over a
    // little later, much later on a busy machine); those the program threw
    // away before the line handed them over never come, and bytes that
    // never arrive for another reason stop counting after FlightLimit
    // seconds. The same holds for the peer's answer on its way back: what
    // the peer wrote before the program's last throw-away of its input is
    // no longer on its way, what it wrote after is, however late this meter
    // is asked; an answer that has reached the program's side and waits
    // there untaken stops counting after BackLimit (the program is not
    // reading), one the line still carries after TransitLimit. `at`, when
    // given, gets the real time up to which the total counts: a clock that
    // moves on to that time with it never runs through a stall the meter
    // counted, however long the asking took.
    double Stalled(int fd, const ProgramSide& p, double* at = nullptr) {
        int waiting = 0;
        const bool unread = fd >= 0 && ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
        std::lock_guard lk(mu_);
        const double now = RealNow();
        bool flying = false;
        if (p.sent >= 0) {
            if (!synced_ || p.sent + offset_ < read_) { // a new writer, or a peer met late
                offset_ = read_ - p.sent;
                // Met first after the program opened its line to this peer:
                // all it sent since is for the peer, on its way or read.
                if (!synced_ && OpenedSince(p) && p.sent - p.sentAtOpen >= read_ - readAtBegun_)
                    offset_ = readAtBegun_ - p.sentAtOpen;
                synced_ = true;
                outFlushedAt_ = p.outFlushAt;
            } else if (p.outFlushAt != outFlushedAt_) {
                outFlushedAt_ = p.outFlushAt;
                if (!unread && p.sentAtOutFlush + offset_ > read_)
                    offset_ = read_ - p.sentAtOutFlush; // thrown away on the way
            }
            flying = p.sent + offset_ > read_ && !unread && depth_ == 0;
            if (!flying) {
                flightSince_ = -1;
            } else if (flightSince_ < 0) {
                flightSince_ = now;
            } else if (now - flightSince_ > FlightLimit) {
                offset_ = read_ - p.sent; // lost on the way
                flying = false;
                flightSince_ = -1;
                if (depth_ == 0)
                    Close(now);
            }
        }
        bool back = false;
        if (p.received >= 0) {
            if (!backSynced_) {
                backOffset_ = wrote_ - p.received; // nothing on its way
                // Unless the line was opened since this peer began: all it
                // wrote since is for the program, taken or on its way.
                if (OpenedSince(p) && p.received - p.receivedAtOpen <= wrote_ - wroteBase_)
                    backOffset_ = wroteBase_ - p.receivedAtOpen;
                backSynced_ = true;
                flushedAt_ = p.inFlushAt;
            } else if (p.inFlushAt != flushedAt_) {
                backOffset_ = WroteBy(p.inFlushAt) - p.receivedAtInFlush;
                flushedAt_ = p.inFlushAt;
            }
            if (p.received + backOffset_ > wrote_)
                backOffset_ = wrote_ - p.received; // taken more than was counted
            const long long owed = wrote_ - (p.received + backOffset_);
            back = owed > 0 && depth_ == 0;
            // Arrived whole (or not known to be still on the line).
            const bool there = p.arrived < 0 || p.arrived >= owed;
            if (!back || !there)
                thereSince_ = -1;
            else if (thereSince_ < 0)
                thereSince_ = now;
            if (!back) {
                backSince_ = -1;
            } else if (backSince_ < 0) {
                backSince_ = now;
            } else if ((thereSince_ >= 0 && now - thereSince_ > BackLimit) ||
                       now - backSince_ > TransitLimit) {
                backOffset_ = wrote_ - p.received; // never taken off the line
                back = false;
                backSince_ = thereSince_ = -1;
            }
        }
        // Bytes that arrive while the peer waits on purpose wait on purpose.
        if ((unread || flying || back) && since_ < 0 && held_ == 0) {
            // What is owed has been owed since it was written, not since the
            // program's look: a program preempted between its request and
            // its look, or asleep until the answer reaches it, would
            // otherwise see that time pass as running. Not before the last
            // stall ended, though: that time is counted (and a request the
            // peer read only in part has been owed since).
            double from = now;
            if (const double at = back ? WrittenAt(p.received + backOffset_) : -1; at >= 0)
                from = std::min(from, at);
            if ((unread || flying) && p.sentAt >= 0)
                from = std::min(from, p.sentAt);
            since_ = std::min(std::max(from, quietFrom_), now);
        }
        // The answer has reached the program and nothing else waits.
        if (p.received >= 0 && !unread && !flying && !back && depth_ == 0)
            Close(now);
        if (at)
            *at = now;
        return stalled_ + (since_ >= 0 ? now - since_ : 0.0);
    }

    // The peer has read `n` bytes of the line.
    void Read(long long n) {
        std::lock_guard lk(mu_);
        read_ += n;
    }
    // The peer has written `n` bytes to the line.
    void Wrote(long long n) {
        std::lock_guard lk(mu_);
        wrote_ += n;
        // Stamped after the write: a flush that may have met these bytes
        // counts them as on their way (at worst a stall to BackLimit).
        writes_.push_back({RealNow(), wrote_});
        if (writes_.size() > MaxWrites) {
            wroteBase_ = writes_.front().total;
            writes_.pop_front();
        }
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
        backSynced_ = false;
        backSince_ = thereSince_ = -1;
        writes_.clear();
        wroteBase_ = wrote_;
        begun_ = RealNow();
        readAtBegun_ = read_;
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
        if (--held_ == 0) {
            quietFrom_ = RealNow();
            if (depth_ > 0)
                since_ = quietFrom_;
        }
    }
    // The bytes written up to time `t`; what is older is no longer needed.
    long long WroteBy(double t) {
        while (!writes_.empty() && writes_.front().at <= t) {
            wroteBase_ = writes_.front().total;
            writes_.pop_front();
        }
        return wroteBase_;
    }
    void Close(double now) {
        if (since_ >= 0)
            stalled_ += now - since_;
        since_ = -1;
        quietFrom_ = now;
    }
    // The program opened its line after this meter began (or was reset).
    bool OpenedSince(const ProgramSide& p) const { return p.openedAt >= 0 && p.openedAt >= begun_; }
    // When the byte after the first `taken` was written (-1: not known).
    double WrittenAt(long long taken) const {
        for (const auto& w : writes_)
            if (w.total > taken)
                return w.at;
        return -1;
    }

    // A busy machine's kernel can take a good part of a second to hand a
    // pseudo-terminal's bytes over; bytes longer on their way are lost.
    static constexpr double FlightLimit = 2.0;
    static constexpr double TransitLimit = 2.0;
    // An answer the program leaves on its side without a flush (it sleeps,
    // or the answer came too late to be read) stops counting after this.
    static constexpr double BackLimit = 0.5;

    std::mutex mu_;
    double stalled_ = 0;
    double since_ = -1; // start of the stall in progress, -1: none
    int depth_ = 0, held_ = 0;
    long long read_ = 0;    // bytes the peer has read
    long long offset_ = 0;  // the peer's count minus the writer's, with nothing in flight
    bool synced_ = false;
    double flightSince_ = -1;
    long long wrote_ = 0;      // bytes the peer has written
    long long backOffset_ = 0; // the peer's count minus the program's, with nothing on its way
    double flushedAt_ = -1;
    struct Write {
        double at;
        long long total;
    };
    static constexpr size_t MaxWrites = 1 << 16;
    std::deque<Write> writes_; // the peer's writes since the last flush seen
    long long wroteBase_ = 0;  // the bytes written before them
    bool backSynced_ = false;
    double backSince_ = -1;
    double thereSince_ = -1; // the answer owed has all reached the program's side
    double outFlushedAt_ = -1;
    // The earliest time a stall that starts now may count from: the end of
    // the last one, or of the last wait on purpose.
    double quietFrom_ = RealNow();
    double begun_ = quietFrom_; // created, or the line last gone
    long long readAtBegun_ = 0;
};

} // namespace sim
