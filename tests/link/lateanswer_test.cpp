// An amplifier that answers a request only after the link's silence, EOT
// and resend, and then answers the resend as well: the reply frame names no
// command, so before, every later request took the answer of the one
// before it. Every later read and write must get its own answer.
#include "link/frame.h"
#include "link/link.h"
#include "link/trace.h"
#include "platform/clock.h"
#include "linkfixture.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <thread>

using namespace sslink;
using sim::Fault;
using sim::FaultKind;

namespace {

// One request of a sequence: a read of an item, or a write to it.
struct Step {
    int item;
    std::optional<quint32> write; // the value written; none: a read
};

QByteArray Hex(quint32 v, int digits) {
    return QByteArray::number(v, 16).toUpper().rightJustified(digits, '0');
}

// The answer the amplifier gives to `s` with the item holding `raw`.
QByteArray OwnAnswer(const Step& s, quint32 raw) {
    const QByteArray body = s.write ? QByteArray("A\x03") : "A00" + Hex(raw, 6) + '\x03';
    return STX + body + SumCalc(body);
}

Fault Late(int pastFrames = 1, FaultKind spoilt = FaultKind::None) {
    Fault f;
    f.kind = spoilt;
    f.pastFrames = pastFrames;
    return f;
}

Fault Plain(FaultKind k) {
    Fault f;
    f.kind = k;
    return f;
}

class LateAnswer : public testsupport::LinkFixture {
  protected:
    void Start(double clockFactor = 20.0) {
        StartLink({}, clockFactor);
        // Hexadecimal items with values no two alike: a shifted answer shows.
        for (int i = 0; i < 8; ++i)
            Amp().SetItem(0, 0x10 + i, {'0', '0', Seed(i)});
    }
    static quint32 Seed(int i) { return 0x1000u + 0x111u * quint32(i); }

    QByteArray Run(const Step& s) {
        if (s.write)
            SendCmd("84", Hex(quint32(s.item), 2) + "00" + Hex(*s.write, 6));
        else
            SendCmd("05", Hex(quint32(s.item), 2));
        return RecvReply(s.write ? 5 : 13);
    }

    quint32 Raw(int item) {
        sim::Item it;
        EXPECT_TRUE(Amp().GetItem(0, item, it));
        return it.raw;
    }

    // "cmd data" of a step as the amplifier's log shows it.
    static QString Frame(const Step& s) {
        return s.write ? QStringLiteral("84 %1").arg(QString::fromLatin1(
                             Hex(quint32(s.item), 2) + "00" + Hex(*s.write, 6)))
                       : QStringLiteral("05 %1").arg(QString::fromLatin1(Hex(quint32(s.item), 2)));
    }
};

// Reads in runs, and writes, each item read after it is written.
const std::vector<Step> kSequence = {
    {0x10, {}},       {0x11, {}}, {0x12, 0x00ABCD}, {0x12, {}},
    {0x13, {}},       {0x14, {}}, {0x15, 0x0BEEF0}, {0x15, {}},
};

TEST_F(LateAnswer, EveryLaterReadAndWriteGetsItsOwnAnswer) {
    const Fault none = Plain(FaultKind::None);
    const struct {
        const char* name;
        // Faults by frame: the sendings before the first late one answered
        // plainly, then these in order.
        int plainBefore;
        std::vector<Fault> faults;
        std::vector<int> late; // steps answered late
        bool mayFail;          // the late step may end in a link failure
    } cases[] = {
        {"late on a read", 0, {Late()}, {0}, false},
        {"late on a write", 2, {Late()}, {2}, false},
        {"late on the read after a write", 3, {Late()}, {3}, false},
        {"late on two requests of the sequence", 0, {Late(), none, none, none, none, Late()},
         {0, 4}, false},
        {"late past two resends", 3, {Late(2)}, {3}, false},
        {"late, the resend's answer damaged", 3, {Late(), Plain(FaultKind::BadSum)}, {3}, false},
        {"late, the resend refused with an error letter", 3,
         {Late(), Plain(FaultKind::ErrorLetter)}, {3}, false},
        {"late with stray bytes after it", 3, {Late(1, FaultKind::Garbage)}, {3}, false},
        {"late then silent", 3, {Late(), Plain(FaultKind::Silence)}, {3}, false},
        {"late on a write then silent", 2, {Late(), Plain(FaultKind::Silence)}, {2}, false},
        // The damaged late answer is resent for; the resend's answer may
        // meet the flush before that resend, in part: a failure then, never
        // another request's value.
        {"late and damaged", 3, {Late(1, FaultKind::BadSum)}, {3}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        Amp().PushFault({}, c.plainBefore);
        for (const Fault& f : c.faults)
            Amp().PushFault(f);
        for (size_t i = 0; i < kSequence.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const Step& s = kSequence[i];
            const QByteArray got = Run(s);
            const QByteArray own = OwnAnswer(s, Raw(s.item));
            const bool late = std::find(c.late.begin(), c.late.end(), int(i)) != c.late.end();
            if (late && c.mayFail && got != own) {
                EXPECT_EQ(got, "Err") << "a link failure, not another request's answer";
            } else {
                EXPECT_EQ(got, own);
            }
        }
        // The writes went in, and nothing else was written.
        for (int i = 0; i < 8; ++i) {
            const quint32 want = i == 2 ? 0x00ABCDu : i == 5 ? 0x0BEEF0u : Seed(i);
            EXPECT_EQ(Raw(0x10 + i), want) << "item " << i;
        }
        // Only the late requests were sent again.
        QStringList want;
        for (const Step& s : kSequence)
            want << Frame(s);
        QStringList sent = Frames();
        sent.removeDuplicates(); // the sequence has no request twice
        EXPECT_EQ(sent, want);
        const QStringList all = Frames();
        for (size_t i = 0; i < kSequence.size(); ++i) {
            const bool late = std::find(c.late.begin(), c.late.end(), int(i)) != c.late.end();
            if (!late) {
                EXPECT_EQ(all.count(Frame(kSequence[i])), 1) << Frame(kSequence[i]).toStdString();
            }
        }
    }
}

// A request that acts is never sent again; its silence resets the line.
// An answer that comes after that reset, while the program would already
// send its next request, is drained: the next request gets its own.
TEST_F(LateAnswer, AnAnswerAfterTheLineResetOfARequestThatActsIsDrained) {
    // A clock twice as fast as real time, starting on a whole second with
    // the request. The answer comes 4.5 s of the clock after it: past the
    // character wait (2 s) and the reset after it (ending at 4 s), when the
    // next request goes out; the drain's character wait ends at 6 s.
    Start(2.0);
    Fault late = Plain(FaultKind::Late);
    late.delayMs = 2250;
    Amp().PushFault(late);
    SendCmd("05", "10");
    EXPECT_EQ(RecvReplyOnce(13), "") << "a silence, as the link saw it";
    EXPECT_EQ(Run({0x11, {}}), OwnAnswer({0x11, {}}, Raw(0x11)));
    EXPECT_EQ(Frames(), QStringList({"05 10", "05 11"}));
    EXPECT_EQ(Amp().EotCount(), 1);
}

// The drain costs a normal amplifier only where a sending went unanswered:
// after an error reply or a damaged answer every sending has had its
// answer and the next request goes out at once; after a silence one more
// character wait passes, for an answer that does not come. The waits that
// ran out with nothing come are counted by the link's trace, not timed: a
// loaded machine makes no wait run out and takes none away.
TEST_F(LateAnswer, ANormalAmplifierWaitsOnlyForASendingLeftUnanswered) {
    const struct {
        const char* name;
        FaultKind first;
        int ranOut; // character waits that ended with nothing come
    } cases[] = {
        {"error letter, then the answer", FaultKind::ErrorLetter, 0},
        {"damaged answer, then the answer", FaultKind::BadSum, 0},
        {"answer with its first character damaged, then the answer", FaultKind::NoStx, 0},
        // The silence's own wait, then the drain's for the answer it owes.
        {"silence, then the answer", FaultKind::Silence, 2},
    };
    // A clock only twice as fast as real time: no delay of a loaded machine
    // comes near a character wait.
    Start(2.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Amp().PushFault(Plain(c.first));
        LinkTrace::Get().clear();
        EXPECT_EQ(Run({0x10, {}}), OwnAnswer({0x10, {}}, Raw(0x10)));
        const QStringList trace = LinkTrace::Get().lines();
        EXPECT_EQ(trace.filter(QRegularExpression(QStringLiteral("^RX wait ran out"))).size(),
                  c.ranOut)
            << trace.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Frames().size(), 2) << "the request and its one resend";
        Amp().ClearLog();
    }
}

// An answer that comes during the line reset after a silence is thrown
// away with the line's input before the resend: it has come, and the
// receive does not wait for it again once the resend's answer is in.
TEST_F(LateAnswer, AnAnswerThrownAwayByTheLineResetIsNotAwaitedAgain) {
    // A clock twice as fast as real time, starting on a whole second with
    // the request: the character wait ends at 2 s, the reset's wait at 4 s;
    // the answer comes at 3 s. The resend's answer follows at once; a wait
    // for the answer thrown away would end only at 6 s.
    Start(2.0);
    Fault late = Plain(FaultKind::Late);
    late.delayMs = 1500;
    Amp().PushFault(late);
    const double t0 = platform::CurrentClock().Now();
    EXPECT_EQ(Run({0x10, {}}), OwnAnswer({0x10, {}}, Raw(0x10)));
    const double took = platform::CurrentClock().Now() - t0;
    EXPECT_GE(took, 3.0);
    EXPECT_LE(took, 5.0);
    EXPECT_EQ(Run({0x11, {}}), OwnAnswer({0x11, {}}, Raw(0x11)));
    EXPECT_EQ(Frames(), QStringList({"05 10", "05 10", "05 11"}));
}

// A line that does not settle while an answer is still owed leaves the
// reply in doubt: a link failure, never a value that may be another
// request's. The next request gets its own answer.
TEST_F(LateAnswer, ALineThatDoesNotSettleLeavesTheReplyInDoubt) {
    const QByteArray whole = OwnAnswer({0x10, {}}, 0x1000);
    const struct {
        const char* name;
        QByteArray bytes; // after the late answer, while the resend's is awaited
    } cases[] = {
        {"noise with no answer in it", QByteArray(40, 'x')},
        {"one answer more than was sent", whole.left(4) + whole},
    };
    // A clock only twice as fast as real time: the bytes sent once the late
    // answer is out reach the link well inside its character wait.
    Start(2.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Amp().ClearLog();
        Amp().PushFault(Late());
        Amp().PushFault(Plain(FaultKind::Silence)); // the resend's answer never comes
        SendCmd("05", "10");
        std::thread more([&] {
            if (Amp().WaitFrames(2, 30000) && Amp().WaitIdle(30000))
                Amp().SendRaw(c.bytes);
        });
        const QByteArray got = RecvReply(13);
        more.join();
        EXPECT_EQ(got, "Err");
        EXPECT_EQ(Run({0x11, {}}), OwnAnswer({0x11, {}}, Raw(0x11)));
    }
}

} // namespace
