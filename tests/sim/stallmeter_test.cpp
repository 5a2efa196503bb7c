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

// The program's side: bytes taken off the line, its last throw-away of its
// input and the bytes taken by then.
StallMeter::ProgramSide Taken(long long received, double flushedAt = -1, long long atFlush = 0) {
    StallMeter::ProgramSide p;
    p.received = received;
    p.inFlushAt = flushedAt;
    p.receivedAtInFlush = atFlush;
    return p;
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
        m.Stalled(-1, Taken(received));
        if (!c.answerAfterFlush)
            m.Wrote(6);
        Pass(0.002);
        const double flushedAt = StallMeter::RealNow();
        Pass(0.002);
        if (c.answerAfterFlush)
            m.Wrote(6); // the peer answers before the program looks again
        const double first = m.Stalled(-1, Taken(received, flushedAt, atFlush));
        const double waited = 0.03;
        Pass(waited);
        const double second = m.Stalled(-1, Taken(received, flushedAt, atFlush));
        if (c.answerAfterFlush)
            EXPECT_GE(second - first, waited) << "the answer untaken on the line holds the clock";
        else
            EXPECT_EQ(second, first) << "nothing is on its way";
        // Taken off the line: the stall ends.
        if (c.answerAfterFlush)
            received += 6;
        const double taken = m.Stalled(-1, Taken(received, flushedAt, atFlush));
        Pass(0.01);
        EXPECT_EQ(m.Stalled(-1, Taken(received, flushedAt, atFlush)), taken);
    }
}

// An answer the line still carries holds the clock past the time after
// which one that has reached the program's side and waits there untaken
// (the program is not reading) no longer does.
TEST(StallMeter, AnAnswerStillOnTheLineHoldsLongerThanOneWaitingUntaken) {
    for (const bool arrived : {false, true}) {
        SCOPED_TRACE(arrived ? "arrived, untaken" : "still on the line");
        StallMeter m;
        m.Stalled(-1, Taken(0));
        m.Wrote(6);
        StallMeter::ProgramSide p = Taken(0);
        p.arrived = arrived ? 6 : 0;
        const double first = m.Stalled(-1, p);
        Pass(0.6); // past the time an untaken answer holds the clock
        const double second = m.Stalled(-1, p);
        Pass(0.05);
        const double third = m.Stalled(-1, p);
        if (arrived) {
            EXPECT_EQ(third, second) << "the program is not reading: the clock runs";
        } else {
            EXPECT_GE(second - first, 0.6);
            EXPECT_GE(third - second, 0.05) << "on its way: the clock holds";
        }
        // Taken: nothing holds any more.
        p.received = 6;
        p.arrived = 0;
        const double taken = m.Stalled(-1, p);
        Pass(0.01);
        EXPECT_EQ(m.Stalled(-1, p), taken);
    }
}

// A request the program threw away before the line handed it over never
// reaches the peer: it holds the clock only until the throw-away is seen.
TEST(StallMeter, ARequestThrownAwayOnTheWayStopsHoldingAtOnce) {
    StallMeter m;
    StallMeter::ProgramSide p = Taken(0);
    p.sent = 0;
    m.Stalled(-1, p);
    p.sent = 8; // written, not yet read by the peer
    const double first = m.Stalled(-1, p);
    Pass(0.02);
    const double second = m.Stalled(-1, p);
    EXPECT_GE(second - first, 0.02) << "on its way, it holds the clock";
    p.outFlushAt = StallMeter::RealNow();
    p.sentAtOutFlush = 8;
    const double flushed = m.Stalled(-1, p);
    Pass(0.02);
    EXPECT_EQ(m.Stalled(-1, p), flushed);
    // The next request is on its way again; read, it stops holding.
    p.sent = 16;
    m.Stalled(-1, p);
    Pass(0.02);
    const double next = m.Stalled(-1, p);
    EXPECT_GE(next - flushed, 0.02);
    m.Read(8);
    const double read = m.Stalled(-1, p);
    Pass(0.01);
    EXPECT_EQ(m.Stalled(-1, p), read);
}

// The program sleeps until the answer reaches it and asks the meter only
// then: the answer held the clock from its writing (the end of the peer's
// work on it), not from the program's late look; the time before the
// writing ran.
TEST(StallMeter, AnAnswerHoldsTheClockFromItsWritingHoweverLateTheProgramLooks) {
    StallMeter m;
    const double start = m.Stalled(-1, Taken(0));
    Pass(0.05); // nothing on its way: this time runs
    const double working = StallMeter::RealNow();
    {
        StallMeter::Work answering(m);
        m.Read(8);
        m.Wrote(6);
    }
    const double wrote = StallMeter::RealNow();
    Pass(0.1); // the program sleeps; the line hands the answer over
    StallMeter::ProgramSide p = Taken(0);
    p.arrived = 6;
    const double asking = StallMeter::RealNow();
    const double looked = m.Stalled(-1, p);
    const double asked = StallMeter::RealNow();
    EXPECT_GE(looked - start, asking - wrote) << "the answer's time on its way holds the clock";
    EXPECT_LE(looked - start, asked - working) << "the time before the request ran";
    p.received = 6;
    p.arrived = 0;
    const double taken = m.Stalled(-1, p);
    Pass(0.01);
    EXPECT_EQ(m.Stalled(-1, p), taken);
}

// The program is preempted between its request and its first look: the
// request held the clock from its sending. The peer then reads it in two
// pieces (the line hands it over in parts): the time between them holds the
// clock too, however late the program looks.
TEST(StallMeter, ARequestHoldsTheClockFromItsSendingAndUntilItIsReadWhole) {
    StallMeter m;
    StallMeter::ProgramSide p = Taken(0);
    p.sent = 0;
    const double start = m.Stalled(-1, p);
    const double startedAt = StallMeter::RealNow();
    Pass(0.05); // nothing on its way: this time runs
    p.sentAt = StallMeter::RealNow();
    p.sent = 8;
    Pass(0.1); // the program is preempted before it looks
    const double asking = StallMeter::RealNow();
    const double looked = m.Stalled(-1, p);
    EXPECT_GE(looked - start, asking - p.sentAt) << "on its way since its sending";
    EXPECT_LE(looked - start, StallMeter::RealNow() - startedAt - 0.05) << "the time before it ran";
    {
        StallMeter::Work reading(m);
        m.Read(5);
    }
    Pass(0.1); // the rest is still on its way
    const double second = m.Stalled(-1, p);
    EXPECT_GE(second - looked, 0.1) << "the rest held the clock from the end of the first piece";
    {
        StallMeter::Work answering(m);
        m.Read(3);
        m.Wrote(6);
    }
    p.received = 6;
    const double taken = m.Stalled(-1, p);
    Pass(0.01);
    EXPECT_EQ(m.Stalled(-1, p), taken);
}

// The meter's first look comes after the program opened its line to the
// peer and sent, or after the peer answered: what the program sent since
// the opening and the peer has not read, and what the peer wrote since and
// the program has not taken, are on their way. A line opened before the
// peer began tells nothing of the kind: nothing is taken to be on its way.
TEST(StallMeter, AtTheFirstLookWhatCameSinceTheLineWasOpenedIsOnItsWay) {
    for (const bool openedAfter : {true, false}) {
        for (const bool answered : {false, true}) {
            SCOPED_TRACE(std::string(openedAfter ? "opened after the peer began" : "opened before") +
                         (answered ? ", answered" : ", not yet read"));
            const double before = StallMeter::RealNow();
            Pass(0.002);
            StallMeter m;
            Pass(0.002);
            StallMeter::ProgramSide p;
            p.openedAt = openedAfter ? StallMeter::RealNow() : before;
            p.sentAtOpen = 100; // other lines' bytes before the opening
            p.receivedAtOpen = 50;
            p.sent = 108;
            p.received = 50;
            p.arrived = 0;
            if (answered) {
                StallMeter::Work w(m);
                m.Read(8);
                m.Wrote(6);
            }
            const double first = m.Stalled(-1, p);
            Pass(0.03);
            const double second = m.Stalled(-1, p);
            if (openedAfter)
                EXPECT_GE(second - first, 0.03) << "on its way: the clock holds";
            else
                EXPECT_EQ(second, first) << "nothing known to be on its way";
        }
    }
}

} // namespace
