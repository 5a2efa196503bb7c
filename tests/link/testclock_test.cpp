// The test clock of the link's tests against a peer that stalls: however
// long asking the peer's meter takes (a thread preempted on a loaded
// machine), the time the peer stalled never runs on the clock. Before, a
// stall the meter counted past the clock's own reading of the real time was
// dropped and the next reading ran through it: the link gave up on an
// answer that was only slow and sent the request again, and a machine
// slower still let the first answer pass for the second and the second for
// the next request's (the graph's channel table took a count for a channel
// code, "0039"; the positioning window a status for an axis alarm, "0156").
#include "testclocks.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using testsupport::PeerClock;

double Real() {
    return sim::StallMeter::RealNow();
}

TEST(PeerClock, APeerStalledThroughoutNeverLetsTheClockRunHoweverLongItIsAsked) {
    const struct {
        const char* name;
        bool before; // the asking pauses before the meter reads the time
    } cases[] = {{"preempted before the meter reads the time", true},
                 {"preempted after it", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stalled throughout: its total is the real time its meter reads.
        const double start = Real();
        bool pause = false;
        auto rest = [&](bool before) {
            if (pause && before == c.before)
                std::this_thread::sleep_for(std::chrono::milliseconds(200)); // 20 s of the clock
        };
        PeerClock clock(100, 1000.0, [&](double* at) {
            rest(true);
            *at = Real();
            rest(false);
            return *at - start;
        });
        const double first = clock.Now();
        pause = true;
        clock.Now();
        pause = false;
        clock.Now();
        EXPECT_NEAR(clock.Now(), first, 1e-6) << "the clock ran while the peer stalled";
    }
}

} // namespace
