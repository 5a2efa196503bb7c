#pragma once
// The program's waits on the amplifier as the wire shows them. The program
// sends a request and sleeps on the port until the reply is in; then it lets
// the window events that came meanwhile run, and goes on with its sequence.
// The simulator takes each request in and, before it answers, posts an event
// to the program: that event runs among those the wait lets run, between
// that exchange and the next of the same sequence, as a person's click made
// while the program waited would. Requests that come in before the event has
// run (a request sent again after a silence, or after a damaged reply) are
// the same wait's.
//
// `at` runs there, on the program's thread, with the wait's requests; an
// action it takes is an event inside that wait. Nothing of the program's own
// account of its waits is read.
#include "linkfixture.h"
#include "sim/ampsim.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace testsupport {

class WireWaits {
  public:
    using At = std::function<void(const std::vector<sim::LogEntry>& requests)>;

    explicit WireWaits(sim::AmpSim& amp, At at = {})
        : at(std::move(at)), amp_(amp), shared_(std::make_shared<Shared>()) {
        shared_->owner = this;
        amp_.SetFrameHook([s = shared_](const sim::LogEntry& e) {
            // The simulator's thread: the request is noted and, for the first
            // of a wait, an event posted; the program takes it once the
            // answer has gone.
            std::lock_guard lk(s->mu);
            s->pending.push_back(e);
            if (s->pending.size() == 1)
                QMetaObject::invokeMethod(
                    qApp, [s] { s->Run(); }, Qt::QueuedConnection);
        });
    }
    ~WireWaits() {
        amp_.SetFrameHook({});
        shared_->owner = nullptr;
    }
    WireWaits(const WireWaits&) = delete;
    WireWaits& operator=(const WireWaits&) = delete;

    // Waits met so far.
    int count = 0;
    At at;

  private:
    struct Shared {
        std::mutex mu;
        std::vector<sim::LogEntry> pending;
        WireWaits* owner = nullptr; // the program's thread only
        void Run() {
            std::vector<sim::LogEntry> requests;
            {
                std::lock_guard lk(mu);
                requests.swap(pending);
            }
            if (!owner || requests.empty())
                return;
            ++owner->count;
            if (owner->at)
                owner->at(requests);
        }
    };

    sim::AmpSim& amp_;
    std::shared_ptr<Shared> shared_;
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
        : act_(std::move(act)), waits_(amp, [this, nth](const std::vector<sim::LogEntry>&) {
              if (act_ && waits_.count == nth)
                  std::exchange(act_, nullptr)();
          }) {}
    AtNthWait(const AtNthWait&) = delete;
    AtNthWait& operator=(const AtNthWait&) = delete;
    bool Reached() const { return !act_; }

  private:
    std::function<void()> act_;
    WireWaits waits_;
};

} // namespace testsupport
