#pragma once
// The program's waits on the amplifier as the wire shows them. The program
// sends a request and sleeps on the port until the reply is in; then it lets
// the window events that came meanwhile run, and goes on with its sequence.
// The simulator takes each request in and, before it answers, notes it and
// posts an event to the program. The first event the program's thread runs
// after that lies inside the wait that ends the exchange, one level above
// the handler that sent the request: there the wait is seen (`seen`, for
// bookkeeping; every event is looked at by this object's filter, or by the
// owner's through Look). The posted event runs among the events of that same
// wait, perhaps after others queued before it: there `at` runs, where an
// action is an event inside that wait, as a person's click made while the
// program waited would be. Requests that come in before the wait is seen
// (a request sent again after a silence or a damaged reply) are the same
// wait's. Nothing of the program's own account of its waits is read.
#include "linkfixture.h"
#include "sim/ampsim.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace testsupport {

class WireWaits : public QObject {
  public:
    struct Wait {
        int number = 0; // from 1
        std::vector<sim::LogEntry> requests;
    };
    using At = std::function<void(const std::vector<sim::LogEntry>& requests)>;

    // With `filter`, this object looks at every event itself; without, its
    // owner calls Look first thing in its own application event filter.
    explicit WireWaits(sim::AmpSim& amp, At at = {}, bool filter = true)
        : at(std::move(at)), amp_(amp), shared_(std::make_shared<Shared>()) {
        shared_->owner = this;
        if (filter)
            qApp->installEventFilter(this);
        amp_.SetFrameHook([s = shared_](const sim::LogEntry& e) {
            // The simulator's thread: the request is noted, and an event
            // posted that the program runs once the answer has gone.
            std::lock_guard lk(s->mu);
            s->pending.push_back(e);
            const long seq = ++s->seq;
            QMetaObject::invokeMethod(
                qApp, [s, seq] { s->Posted(seq); }, Qt::QueuedConnection);
        });
    }
    ~WireWaits() override {
        amp_.SetFrameHook({});
        shared_->owner = nullptr;
    }
    WireWaits(const WireWaits&) = delete;
    WireWaits& operator=(const WireWaits&) = delete;

    // Takes the requests that came in since the last look: a wait, seen now.
    void Look() {
        std::vector<sim::LogEntry> requests;
        long first = 0;
        {
            std::lock_guard lk(shared_->mu);
            requests.swap(shared_->pending);
            first = shared_->seq - long(requests.size()) + 1;
        }
        if (requests.empty())
            return;
        ++count;
        unrun_[first] = {count, requests};
        if (seen)
            seen(unrun_[first]);
    }
    bool eventFilter(QObject*, QEvent*) override {
        Look();
        return false;
    }

    // Waits seen so far.
    int count = 0;
    std::function<void(const Wait&)> seen;
    At at;
    // As `at`, with the wait's number.
    std::function<void(const Wait&)> atWait;

  private:
    struct Shared {
        std::mutex mu;
        std::vector<sim::LogEntry> pending;
        long seq = 0;
        WireWaits* owner = nullptr; // the program's thread only
        void Posted(long s) {
            if (owner)
                owner->Run(s);
        }
    };
    // The event posted for request `s`: the wait it began is run once.
    void Run(long s) {
        Look();
        const auto it = unrun_.find(s);
        if (it == unrun_.end())
            return;
        const Wait w = std::move(it->second);
        unrun_.erase(it);
        if (atWait)
            atWait(w);
        if (at)
            at(w.requests);
    }

    sim::AmpSim& amp_;
    std::shared_ptr<Shared> shared_;
    std::map<long, Wait> unrun_; // by the first request's number
};

// The link fixture's amplifier, which the waits below watch unless given
// another.
inline sim::AmpSim& TheFixtureAmp() {
    EXPECT_TRUE(FixtureAmp()) << "no link fixture's amplifier to watch";
    return *FixtureAmp();
}

// Delivers `act` once, as an event, in the first wait on the amplifier
// after which `when` holds (as a person acts while the program waits on the
// amplifier). `when` is asked in each wait, before the act.
class AtWaitWhen {
  public:
    AtWaitWhen(std::function<bool()> when, std::function<void()> act)
        : AtWaitWhen(TheFixtureAmp(), std::move(when), std::move(act)) {}
    AtWaitWhen(sim::AmpSim& amp, std::function<bool()> when, std::function<void()> act)
        : when_(std::move(when)), act_(std::move(act)),
          waits_(amp, [this](const std::vector<sim::LogEntry>&) {
              if (act_ && when_())
                  std::exchange(act_, nullptr)();
          }) {}
    AtWaitWhen(const AtWaitWhen&) = delete;
    AtWaitWhen& operator=(const AtWaitWhen&) = delete;
    // The act has been delivered.
    bool Done() const { return !act_; }

  private:
    std::function<bool()> when_;
    std::function<void()> act_;
    WireWaits waits_;
};

// Delivers `act` once, as an event, in the first wait on the amplifier.
class AtFirstWait : public AtWaitWhen {
  public:
    explicit AtFirstWait(std::function<void()> act, std::function<bool()> when = nullptr)
        : AtFirstWait(TheFixtureAmp(), std::move(act), std::move(when)) {}
    AtFirstWait(sim::AmpSim& amp, std::function<void()> act, std::function<bool()> when = nullptr)
        : AtWaitWhen(
              amp, when ? std::move(when) : [] { return true; }, std::move(act)) {}
};

// Delivers `act` once, as an event, in the `nth` wait (from 1) on the
// amplifier; `Reached` tells whether it came there.
class AtNthWait {
  public:
    AtNthWait(int nth, std::function<void()> act)
        : AtNthWait(TheFixtureAmp(), nth, std::move(act)) {}
    AtNthWait(sim::AmpSim& amp, int nth, std::function<void()> act)
        : act_(std::move(act)), waits_(amp) {
        waits_.atWait = [this, nth](const WireWaits::Wait& w) {
            if (act_ && w.number == nth)
                std::exchange(act_, nullptr)();
        };
    }
    AtNthWait(const AtNthWait&) = delete;
    AtNthWait& operator=(const AtNthWait&) = delete;
    bool Reached() const { return !act_; }

  private:
    std::function<void()> act_;
    WireWaits waits_;
};

} // namespace testsupport
