// The simulated amplifier's test operation seen from the wire: the guarded
// entry, the mode, the permission after the stop pattern, and the motor's
// ramp, move and stroke end, from the simulator's own model. The
// amplifier's clock is the test's: time passes only where the test says so.
#include "sim/ampsim.h"
#include "tests/sim/wiresum.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class SimTestOp : public ::testing::Test {
  protected:
    void Open(int type) {
        sim::AmpOptions o;
        o.ampType = type;
        o.clock = [this] { return now.load(); };
        o.sysFolder = QStringLiteral(SERVOSTAT_SYSDATA_DIR);
        amp = std::make_unique<sim::AmpSim>(o);
        QString err;
        ASSERT_TRUE(amp->Start(&err)) << err.toStdString();
        fd = ::open(amp->SlavePath().toLatin1().constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0) << amp->SlavePath().toStdString() << ": " << std::strerror(errno);
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    void TearDown() override {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // The status letter and data of the reply to one request.
    QByteArray Ask(const QByteArray& cmd, const QByteArray& data) {
        // No line (the failure says why): nothing to wait for.
        if (fd < 0)
            return {};
        const QByteArray body = cmd + '\x02' + data + '\x03';
        unsigned s = 0;
        for (char c : body)
            s += static_cast<unsigned char>(c);
        const QByteArray frame =
            '\x01' + body + QByteArray::number(s & 0xFF, 16).toUpper().rightJustified(2, '0');
        EXPECT_EQ(::write(fd, frame.constData(), frame.size()), frame.size());
        // The simulator answers every request here: its answer is waited for
        // as long as a busy machine may take.
        const QByteArray got = ReadAnswer(fd);
        EXPECT_TRUE(got.size() >= 3 && got[got.size() - 3] == '\x03')
            << "no whole answer to " << cmd.constData() << "/" << data.constData()
            << " within 30 s, got \"" << got.toStdString() << "\"";
        return got.mid(1, got.size() - 4);
    }
    // The amplifier's clock moves on by `seconds`.
    void Pass(double seconds) { now = now.load() + seconds; }
    // Moves the clock on in `step`s until the motor stands (60 s at most).
    void PassUntilStill(double step) {
        for (double t = 0; t < 60 && amp->TestState(0).moving; t += step)
            Pass(step);
    }
    std::atomic<double> now{100.0};
    std::unique_ptr<sim::AmpSim> amp;
    int fd = -1;
};

TEST_F(SimTestOp, ModeNeedsTheGuardedEntry) {
    Open(5);
    EXPECT_EQ(Ask("8B", "000001"), "D") << "no entry yet";
    EXPECT_EQ(Ask("90", "001234"), "D") << "wrong guard";
    EXPECT_EQ(Ask("90", "001EA5"), "A");
    EXPECT_EQ(Ask("8B", "000001"), "A");
    EXPECT_EQ(Ask("2A", "02"), "A0001");
    EXPECT_EQ(Ask("8B", "000000"), "A");
    EXPECT_EQ(Ask("2A", "02"), "A0000");
    EXPECT_EQ(Ask("8B", "000001"), "D") << "leaving disarms";
}

// Test operation and the machine analyser share the one test-mode state:
// the mode chosen by either shows in both reads, and either exit ends it.
TEST_F(SimTestOp, OneTestModeForTestOperationAndAnalyser) {
    Open(10);
    EXPECT_EQ(Ask("8B", "000006"), "D") << "no entry yet";
    EXPECT_EQ(Ask("90", "001EA5"), "A");
    EXPECT_TRUE(amp->TestModeOn(0));
    EXPECT_EQ(Ask("8B", "000006"), "A");
    EXPECT_EQ(Ask("00", "12").right(1), "6");
    EXPECT_EQ(Ask("2A", "02").right(1), "6");
    EXPECT_EQ(Ask("AD", "001EA5"), "A") << "an excitation starts in analyser mode";
    EXPECT_EQ(Ask("8B", "000001"), "A") << "switch to JOG within the entry";
    EXPECT_EQ(Ask("00", "12").right(1), "1");
    EXPECT_EQ(Ask("AD", "001EA5"), "D") << "no excitation outside analyser mode";
    EXPECT_EQ(Ask("90", "101EA5"), "A");
    EXPECT_FALSE(amp->TestModeOn(0));
    EXPECT_EQ(Ask("2A", "02").right(1), "0") << "leaving the entry leaves the mode";
    EXPECT_EQ(Ask("8B", "000001"), "D");
    EXPECT_EQ(Ask("8B", "100001"), "C") << "no second selection request";
    amp->SetConfirm(0, '0');
    EXPECT_EQ(Ask("00", "40"), "A0000");
    amp->SetAnaSide(0, '0', true, 0);
    EXPECT_EQ(Ask("00", "40"), "A0001") << "one answer for both windows";
}

TEST_F(SimTestOp, StopPatternGrantsThePermission) {
    Open(5); // stop pattern bits 1, 6, 7; permission bit 9
    Ask("90", "001EA5");
    Ask("8B", "000001");
    amp->SetPermitReads(0, 1);
    Ask("A1", "00000000C2");
    EXPECT_EQ(Ask("12", "80"), "A00000000");
    EXPECT_EQ(Ask("12", "80"), "A00000200");
}

TEST_F(SimTestOp, JogRampsUpTurnsAndRampsDown) {
    Open(5);
    Ask("90", "001EA5");
    Ask("8B", "000001");
    Ask("A0", "110BB8");     // 3000 r/min
    Ask("A0", "1000000064"); // 100 ms
    Ask("A1", "00000010C2"); // forward
    Pass(0.02);
    const sim::TestOp a = amp->TestState(0);
    EXPECT_GT(a.vel, 0.0);
    EXPECT_LT(a.vel, 3000.0) << "still ramping";
    Pass(0.15);
    EXPECT_DOUBLE_EQ(amp->TestState(0).vel, 3000.0);
    EXPECT_GT(amp->TestState(0).pos, a.pos);
    Ask("A1", "00000000C2"); // stop pattern
    Pass(0.15);
    EXPECT_DOUBLE_EQ(amp->TestState(0).vel, 0.0);
}

TEST_F(SimTestOp, MoveEndsAtItsTargetOrTheStrokeEnd) {
    Open(5);
    Ask("90", "001EA5");
    Ask("8B", "000002");
    Ask("A0", "110BB8");
    Ask("A0", "1000000032");
    EXPECT_EQ(Ask("A0", "1200010000"), "A"); // 65536 pulses forward
    PassUntilStill(0.005);
    EXPECT_DOUBLE_EQ(amp->TestState(0).pos, 65536.0);
    amp->SetStrokeEnds(0, 1e9, 0.0);
    EXPECT_EQ(Ask("A0", "12FFFE0000"), "A"); // 131072 back: 65536 past the end
    PassUntilStill(0.005);
    EXPECT_DOUBLE_EQ(amp->TestState(0).pos, 0.0);
    EXPECT_EQ(Ask("2A", "05"), "A00000002") << "reverse no longer allowed";
    EXPECT_EQ(Ask("A0", "13FFFF"), "D") << "the stop is guarded";
}

// Step feed by the signal word: the feed word makes the amplifier ready,
// the start bit feeds that many tenths of a turn, bit 24 holds and resumes.
TEST_F(SimTestOp, StepFeedMovesItsStepsHeldAndResumedByTheSignalWord) {
    Open(5);
    Ask("90", "001EA5");
    Ask("8B", "000005");
    EXPECT_EQ(Ask("A1", "00001A0001"), "A"); // 3 steps
    EXPECT_EQ(Ask("12", "80"), "A00000200") << "ready to feed";
    EXPECT_EQ(Ask("A1", "00001A0801"), "A");
    EXPECT_TRUE(amp->TestState(0).moving);
    Pass(0.1);
    const QByteArray left = Ask("2A", "0E");
    ASSERT_EQ(left.left(5), "A0020");
    const int tenths = left.mid(5).toInt(nullptr, 16);
    EXPECT_GT(tenths, 0);
    EXPECT_LT(tenths, 30) << "part of the feed has gone";
    EXPECT_EQ(Ask("A1", "0001020001"), "A"); // hold
    EXPECT_EQ(Ask("2A", "09"), "A000C0000");
    Pass(1.0); // the motor brakes to a stand
    const double held = amp->TestState(0).pos;
    EXPECT_EQ(amp->TestState(0).vel, 0.0);
    Pass(1.0);
    EXPECT_DOUBLE_EQ(amp->TestState(0).pos, held);
    for (const char* w : {"0000020001", "0001020001", "0000020001"}) // resume
        Ask("A1", w);
    EXPECT_FALSE(amp->TestState(0).paused);
    PassUntilStill(0.05);
    EXPECT_NEAR(amp->TestState(0).pos, 3 * 131072.0 / 10, 1.0);
    EXPECT_EQ(Ask("2A", "0D"), "A00010000") << "in position";
    EXPECT_EQ(Ask("2A", "0E"), "A002000000000");
}

} // namespace
