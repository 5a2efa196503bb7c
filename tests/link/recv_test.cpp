// The receive routine against the simulated amplifier on a pty: resends,
// line resets, the one failure count and the four result forms.
#include "link/frame.h"
#include "link/link.h"
#include "platform/serialport.h"
#include "platform/waitrule.h"
#include "linkfixture.h"

#include <QCoreApplication>
#include <QThread>
#include <sys/resource.h>

#include <cmath>

using namespace sslink;
using sim::Fault;
using sim::FaultKind;

namespace {

// Reply to "05"/"1A" from the item the fixture seeds: value 0x000064, F1 "1",
// F2 "0" (its sum has a letter, so a lower-case sum differs).
const QByteArray kItemData = "10000064";
// As returned by RecvReply: in station mode the sum still covers the
// station character that was removed.
QByteArray GoodReply(const QByteArray& station = {}) {
    const QByteArray body = station + "A" + kItemData + ETX;
    return STX + body.mid(station.size()) + SumCalc(body);
}

Fault F(FaultKind k, char letter = 'B') {
    Fault f;
    f.kind = k;
    f.letter = letter;
    return f;
}

class Recv : public testsupport::LinkFixture {
  protected:
    void Start(bool stationMode = false, double clockFactor = 20.0) {
        sim::AmpOptions o;
        o.stationMode = stationMode;
        o.stations = {0, 3};
        StartLink(o, clockFactor);
        for (int s : o.stations)
            Amp().SetItem(s, 0x1A, {'1', '0', 0x64});
    }
    // The amplifier logs a frame as it takes it in; the counts are complete
    // once it has taken in `frames`.
    void Settle(int frames) { Amp().WaitFrames(frames, 5000); }
};

struct Scenario {
    const char* name;
    std::vector<FaultKind> faults;
    QByteArray expected; // "<good>" stands for the good reply
    int frames;          // frames the amplifier received
    int eots;            // line resets
};

TEST_F(Recv, ScenarioTable) {
    const Scenario table[] = {
        {"good reply", {}, "<good>", 1, 0},
        {"three silences", {FaultKind::Silence, FaultKind::Silence, FaultKind::Silence}, "", 4, 3},
        {"three error replies",
         {FaultKind::ErrorLetter, FaultKind::ErrorLetter, FaultKind::ErrorLetter},
         QByteArray("\x02"
                    "B"),
         4,
         0},
        {"three damaged frames",
         {FaultKind::BadSum, FaultKind::BadSum, FaultKind::BadSum},
         "Err",
         4,
         0},
        {"mixed, damaged last",
         {FaultKind::Silence, FaultKind::ErrorLetter, FaultKind::NoEtx},
         "Err",
         4,
         1},
        {"mixed, error last",
         {FaultKind::BadSum, FaultKind::Silence, FaultKind::ErrorLetter},
         QByteArray("\x02"
                    "B"),
         4,
         1},
        {"mixed, silence last",
         {FaultKind::ErrorLetter, FaultKind::BadSum, FaultKind::Silence},
         "",
         4,
         1},
        {"two failures then good", {FaultKind::Silence, FaultKind::BadSum}, "<good>", 3, 1},
        {"reply cut halfway", {FaultKind::Cut}, "<good>", 2, 1},
        {"lower-case sum is damaged", {FaultKind::LowerSum}, "<good>", 2, 0},
        {"stray bytes after the reply", {FaultKind::Garbage}, "<good>", 1, 0},
    };
    Start();
    for (const Scenario& s : table) {
        SCOPED_TRACE(s.name);
        Amp().ClearLog();
        Amp().ClearFaults();
        for (FaultKind k : s.faults) {
            Fault f = F(k);
            f.delayMs = 5; // slow: far below the two-second wait
            Amp().PushFault(f);
        }
        SendCmd("05", "1A");
        const QByteArray r = RecvReply(13);
        EXPECT_EQ(r, s.expected == "<good>" ? GoodReply() : s.expected);
        // Each resend repeats the same request.
        const auto log = Amp().Log();
        int frames = 0;
        for (const auto& e : log) {
            if (e.kind == sim::LogEntry::Frame) {
                ++frames;
                EXPECT_EQ(e.bytes, QByteArray("\x01"
                                              "05\x02"
                                              "1A\x03"
                                              "DC"));
            }
        }
        Settle(s.frames);
        EXPECT_EQ(Amp().FrameCount(), s.frames);
        EXPECT_EQ(Amp().EotCount(), s.eots);
    }
}

// A request that acts (a move by a distance) is sent once, whatever
// happens to its answer: a damaged or lost answer may follow a request the
// amplifier carried out, and a resend would start the move again. The first
// failure is the result; the next request gets its own answer.
TEST_F(Recv, ARequestThatActsIsNeverSentTwice) {
    const struct {
        const char* name;
        FaultKind failure;
        QByteArray result; // "<good>" stands for the good reply
        int eots;
    } cases[] = {
        {"good reply", FaultKind::None, "<good>", 0},
        {"damaged frame", FaultKind::BadSum, "Err", 0},
        {"no ETX", FaultKind::NoEtx, "Err", 0},
        {"error reply", FaultKind::ErrorLetter,
         QByteArray("\x02"
                    "B"),
         0},
        {"silence", FaultKind::Silence, "", 1},
        {"reply cut halfway", FaultKind::Cut, "", 1},
    };
    // A clock only twice as fast as real time: the late answer's 40 real ms
    // stay far inside the link's wait however late the machine schedules
    // the amplifier's thread.
    Start(false, 2.0);
    Amp().SetItem(0, 0x1B, {'1', '0', 0x77});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Amp().ClearLog();
        Amp().ClearFaults();
        if (c.failure != FaultKind::None) {
            Fault f = F(c.failure);
            f.delayMs = 5;
            Amp().PushFault(f);
        }
        SendCmd("05", "1A");
        EXPECT_EQ(RecvReplyOnce(13), c.result == "<good>" ? GoodReply() : c.result);
        SendCmd("05", "1B");
        const QByteArray r = RecvReply(13);
        ASSERT_EQ(r.size(), 13);
        EXPECT_EQ(r.mid(2, 8), "10000077");
        Settle(2);
        EXPECT_EQ(Amp().FrameCount(), 2) << "the request once, then the next one";
        EXPECT_EQ(Amp().EotCount(), c.eots);
    }
}

// The frame is still sent a fourth time after the third failure, but its
// answer no longer goes unread: the receive waits for it (the usual
// character wait) and throws it away. Before, a late answer to the fourth
// sending was taken as the answer to the next request.
TEST_F(Recv, ALateAnswerToTheFourthSendingNeverAnswersTheNextRequest) {
    const struct {
        const char* name;
        FaultKind failure;
        QByteArray result;
    } cases[] = {
        {"three error replies", FaultKind::ErrorLetter,
         QByteArray("\x02"
                    "B")},
        {"three damaged frames", FaultKind::BadSum, "Err"},
        {"three silences", FaultKind::Silence, ""},
    };
    // A clock only twice as fast as real time: the late answer's 40 real ms
    // stay far inside the link's wait however late the machine schedules
    // the amplifier's thread.
    Start(false, 2.0);
    Amp().SetItem(0, 0x1B, {'1', '0', 0x77});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Amp().ClearLog();
        Amp().PushFault(F(c.failure), 3);
        Fault late = F(FaultKind::Late);
        late.delayMs = 40; // a twelfth of the link's wait
        Amp().PushFault(late);
        SendCmd("05", "1A");
        EXPECT_EQ(RecvReply(13), c.result);
        EXPECT_EQ(Amp().FrameCount(), 4) << "the fourth sending is kept";
        // The next request follows at once and gets its own answer.
        SendCmd("05", "1B");
        const QByteArray r = RecvReply(13);
        ASSERT_EQ(r.size(), 13);
        EXPECT_EQ(r.mid(2, 8), "10000077");
        EXPECT_EQ(Amp().FrameCount(), 5);
    }
}

TEST_F(Recv, SlowCharactersWithinTheWaitAreOneGoodReply) {
    // A clock only twice as fast as real time: a loaded machine's scheduling
    // delays stay far below the per-character wait.
    Start(false, 2.0);
    Fault f = F(FaultKind::Slow);
    f.delayMs = 5;
    Amp().PushFault(f);
    SendCmd("05", "1A");
    EXPECT_EQ(RecvReply(13), GoodReply());
    Settle(1);
    EXPECT_EQ(Amp().FrameCount(), 1);
    EXPECT_EQ(Amp().EotCount(), 0);
}

TEST_F(Recv, StationModeRemovesTheStationCharacter) {
    Start(true);
    Link().StaChar = "3";
    SendCmd("05", "1A");
    EXPECT_EQ(RecvReply(13), GoodReply("3"));
    ASSERT_EQ(Amp().FrameCount(), 1);
    EXPECT_EQ(Amp().Log()[0].bytes, QByteArray("\x01"
                                               "305\x02"
                                               "1A\x03"
                                               "0F"));

    Amp().ClearLog();
    Amp().PushFault(F(FaultKind::BadSum), 3);
    SendCmd("05", "1A");
    EXPECT_EQ(RecvReply(13), "Err");
    Settle(4);

    Amp().PushFault(F(FaultKind::ErrorLetter, 'D'), 3);
    SendCmdTo("0", "05", "1A");
    EXPECT_EQ(RecvReply(13), QByteArray("\x02"
                                        "D"));
    EXPECT_EQ(Link().StaChar, "3") << "SendCmdTo leaves the current station";
}

TEST_F(Recv, AbsentStationIsSilent) {
    Start(true);
    Link().StaChar = "5";
    SendCmd("05", "1A");
    EXPECT_EQ(RecvReply(13), "");
    EXPECT_EQ(Amp().EotCount(), 3);
}

TEST_F(Recv, StatusLettersThatLetTheReplyContinue) {
    Start();
    Amp().SetJStatus(true);
    SendCmd("05", "1A");
    QByteArray r = RecvReply(13);
    ASSERT_EQ(r.size(), 13);
    EXPECT_EQ(r[1], 'J');
    Amp().SetJStatus(false);
    Amp().SetAlarm(0, 0x21);
    SendCmd("05", "1A");
    r = RecvReply(13);
    ASSERT_EQ(r.size(), 13);
    EXPECT_EQ(r[1], 'a');
    EXPECT_EQ(Amp().EotCount(), 0);
}

TEST_F(Recv, UnknownCommandGetsAnErrorLetter) {
    Start();
    SendCmd("ZZ", "00");
    EXPECT_EQ(RecvReply(5), QByteArray("\x02"
                                       "B"));
    EXPECT_TRUE(Amp().WaitFrames(4, 60000));
    EXPECT_EQ(Amp().FrameCount(), 4);
}

TEST_F(Recv, ClosedPortSendsNothingAndGivesEmpty) {
    Start();
    commun_frm::Get().Comm1().close();
    const QByteArray before = Link().LastFrame;
    SendCmd("05", "1A");
    EXPECT_EQ(Link().LastFrame, before);
    EXPECT_EQ(RecvReply(13), "");
    EXPECT_EQ(Amp().FrameCount(), 0);
}

TEST_F(Recv, WaitsCrossTheMinuteBoundary) {
    // The clock starts at 58.6 s: the seconds field goes from 59 to 0 during
    // the character wait and the line-reset wait.
    sim::AmpOptions o;
    StartLink(o, 20.0, 58.6);
    Amp().SetItem(0, 0x1A, {'1', '0', 0x64});
    Amp().PushFault(F(FaultKind::Silence));
    const double t0 = platform::CurrentClock().Now();
    SendCmd("05", "1A");
    EXPECT_EQ(RecvReply(13), GoodReply());
    const double took = platform::CurrentClock().Now() - t0;
    EXPECT_GE(took, 2.0);
    // About 3.4 s: 1.4 to the wait's end, 2 for the reset, and the answer. A
    // wait that missed the turn of the minute would last a minute; each
    // wait ends as late as the loaded machine wakes the program, twenty
    // times over on this clock.
    EXPECT_LE(took, 10.0);
}

TEST_F(Recv, LineNoiseAsReplyNeverBreaksTheLink) {
    Start();
    // Unasked bytes before and during an exchange: SendCmd discards what
    // waits; a reply spoilt by noise is retried.
    Amp().SendRaw(QByteArray("\x02\x02\x03zz\x01\x04garbage", 15));
    SendCmd("05", "1A");
    EXPECT_EQ(RecvReply(13), GoodReply());
    for (int len : {5, 9, 17, 21}) {
        SendCmd("05", "1A"); // 13-character reply read with the wrong length
        const QByteArray r = RecvReply(len);
        EXPECT_TRUE(r.isEmpty() || r == "Err") << len;
    }
}

TEST_F(Recv, OverflowResetsTheLineOncePerRun) {
    Start();
    auto& port = commun_frm::Get().Comm1();
    auto flood = [&] {
        Amp().SendRaw(QByteArray(3000, 'x'));
        for (int i = 0; i < 200 && port.inBufferCount() < 3000; ++i)
            port.waitForInput(10, 3000);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    flood();
    for (int i = 0; i < 200 && Amp().EotCount() == 0; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(Link().RxOverDone, 1);
    EXPECT_EQ(Amp().EotCount(), 1);
    EXPECT_EQ(Amp().FrameCount(), 0) << "no frame is resent";
    flood();
    QThread::msleep(50);
    EXPECT_EQ(Amp().EotCount(), 1) << "a second overflow sends nothing";
    // Other events do nothing.
    commun_frm::Get().Comm1_OnComm(1001);
    EXPECT_EQ(Amp().EotCount(), 1);
}

// An overflow met while another exchange waits (its events run) is answered
// once that wait is over: the line's EOT never falls inside a sequence.
TEST_F(Recv, AnOverflowMetDuringAWaitIsAnsweredAfterIt) {
    Start();
    int overDuring = -1;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            commun_frm::Get().Comm1_OnComm(platform::SerialPort::OverflowEvent);
            overDuring = Link().RxOverDone;
        },
        Qt::QueuedConnection);
    SendCmd("05", "1A");
    EXPECT_FALSE(RecvReply(13).isEmpty()); // its wait runs the overflow's event
    EXPECT_EQ(overDuring, 0) << "the overflow was answered inside the wait";
    for (int i = 0; i < 200 && Amp().EotCount() == 0; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(Link().RxOverDone, 1);
    EXPECT_EQ(Amp().EotCount(), 1);
    EXPECT_EQ(platform::PendingAfterWaits(), 0);
}

// Real time: the character wait and the line-reset wait last one to two
// seconds each, and the thread sleeps meanwhile. A loaded machine wakes the
// thread late by a fraction of a second; a wait of twice its length is a
// fault.
TEST_F(Recv, RealTimeTwoSecondWaitsWithoutSpinning) {
    sim::AmpOptions o;
    StartLink(o, 1.0);
    Amp().SetItem(0, 0x1A, {'1', '0', 0x64});
    Amp().PushFault(F(FaultKind::Silence));
    rusage ru0{}, ru1{};
    getrusage(RUSAGE_THREAD, &ru0);
    const double t0 = platform::CurrentClock().Now();
    SendCmd("05", "1A");
    EXPECT_EQ(RecvReply(13), GoodReply());
    const double wall = platform::CurrentClock().Now() - t0;
    getrusage(RUSAGE_THREAD, &ru1);
    auto secs = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    const double cpu =
        secs(ru1.ru_utime) - secs(ru0.ru_utime) + secs(ru1.ru_stime) - secs(ru0.ru_stime);

    const auto log = Amp().Log();
    ASSERT_EQ(log.size(), 3u);
    ASSERT_EQ(log[1].kind, sim::LogEntry::Eot);
    const double charWait = log[1].time - log[0].time;
    const double resetWait = log[2].time - log[1].time;
    EXPECT_GE(charWait, 1.0);
    EXPECT_LE(charWait, 3.0);
    EXPECT_GE(resetWait, 1.0);
    EXPECT_LE(resetWait, 3.0);
    EXPECT_LT(cpu, 0.05 * wall) << "cpu " << cpu << " s over " << wall << " s";
}

} // namespace
