// The stall meter's view of a peer's answer on its way back to the program
// around the program's throw-away of waiting input: the test clock holds
// still only while an answer written after the throw-away waits untaken.
#include "sim/stallmeter.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using sim::StallMeter;

void Pass(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

TEST(StallMeter, AnAnswerWrittenAfterAFlushIsOnItsWayHoweverLateTheMeterIsAsked) {
    const struct {
        const char* name;
        bool answerAfterFlush;
    } cases[] = {{"the answer came after the flush", true},
                 {"the answer came before the flush and was thrown away", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StallMeter m;
        const long long atFlush = 100; // bytes the program had taken at the flush
        long long received = atFlush;
        // Synced with nothing on its way.
        m.Stalled(-1, -1, received, -1, 0);
        if (!c.answerAfterFlush)
            m.Wrote(6);
        Pass(0.002);
        const double flushedAt = StallMeter::RealNow();
        Pass(0.002);
        if (c.answerAfterFlush)
            m.Wrote(6); // the peer answers before the program looks again
        const double first = m.Stalled(-1, -1, received, flushedAt, atFlush);
        const double waited = 0.03;
        Pass(waited);
        const double second = m.Stalled(-1, -1, received, flushedAt, atFlush);
        if (c.answerAfterFlush)
            EXPECT_GE(second - first, waited) << "the answer untaken on the line holds the clock";
        else
            EXPECT_EQ(second, first) << "nothing is on its way";
        // Taken off the line: the stall ends.
        if (c.answerAfterFlush)
            received += 6;
        const double taken = m.Stalled(-1, -1, received, flushedAt, atFlush);
        Pass(0.01);
        EXPECT_EQ(m.Stalled(-1, -1, received, flushedAt, atFlush), taken);
    }
}

} // namespace
