// The simulated amplifier seen from the wire (a raw descriptor on the pty,
// not the program's link): framing, stations, the data-item store, noise.
#include "sim/ampsim.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>

#include "wiresum.h"

namespace {

QByteArray Request(const QByteArray& sta, const QByteArray& cmd, const QByteArray& data) {
    const QByteArray body = sta + cmd + '\x02' + data + '\x03';
    return '\x01' + body + Sum(body);
}

class Wire : public ::testing::Test {
  protected:
    void Open(sim::AmpOptions o) {
        amp = std::make_unique<sim::AmpSim>(o);
        ASSERT_TRUE(amp->Start());
        fd = ::open(amp->SlavePath().toLatin1().constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    void TearDown() override {
        if (fd >= 0)
            ::close(fd);
    }
    // Sends `bytes` and collects what comes back: the answer may take
    // `firstMs` to begin (a loaded machine), then ends at 100 ms of quiet.
    QByteArray Ask(const QByteArray& bytes, int firstMs = 3000) {
        EXPECT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
        QByteArray got;
        char buf[256];
        pollfd p{fd, POLLIN, 0};
        for (int ms = firstMs; poll(&p, 1, ms) > 0; ms = 100) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, n);
        }
        return got;
    }
    QByteArray Reply(const QByteArray& sta, char status, const QByteArray& data) {
        const QByteArray body = sta + status + data + '\x03';
        return '\x02' + body + Sum(body);
    }
    std::unique_ptr<sim::AmpSim> amp;
    int fd = -1;
};

TEST(StationChars, BothWays) {
    for (int n = 0; n < 32; ++n)
        EXPECT_EQ(sim::StationNumber(sim::StationChar(n)), n);
    EXPECT_EQ(sim::StationChar(10), 'A');
    EXPECT_EQ(sim::StationChar(31), 'V');
    EXPECT_EQ(sim::StationNumber('W'), -1);
    EXPECT_EQ(sim::StationNumber('a'), -1);
}

TEST_F(Wire, ItemStoreReadWriteAndRefusals) {
    Open({});
    amp->SetItem(0, 0x10, {'1', '3', 0});        // two decimals
    amp->SetItem(0, 0x11, {'0', '1', 0xFFFF12}); // hex with blank digits
    amp->SetItem(0, 0x12, {'9', '0', 7});        // read-only decimal
    amp->SetItem(0, 0x12C, {'1', '0', 5});       // three-digit data number
    struct Case {
        const char* name;
        QByteArray cmd, data;
        QByteArray reply; // status + data
        int item;
        quint32 raw; // stored afterwards (item < 0: not checked)
    } cases[] = {
        {"read", "05", "10", "A13000000", 0x10, 0},
        {"-1.5 with one decimal into two decimals", "84", "1002FFFFF1", "A", 0x10, 0xFFFF6A},
        {"read back", "05", "10", "A13FFFF6A", 0x10, 0xFFFF6A},
        {"whole number into two decimals", "84", "10000000C8", "A", 0x10, 200 * 100},
        {"hex digits stored as sent", "84", "1101FFFF34", "A", 0x11, 0xFFFF34},
        {"read-only refused", "84", "1200000001", "E", 0x12, 7},
        {"unknown item", "05", "77", "C", -1, 0},
        // The amplifier takes a data number of exactly two digits.
        {"three-digit data number", "05", "12C", "D", -1, 0},
        {"one-digit data number", "05", "C", "D", -1, 0},
        {"three-digit data number written", "84", "12C00000009", "D", 0x12C, 5},
        {"not hexadecimal", "84", "10001234G6", "D", 0x10, 200 * 100},
        {"too short", "84", "10", "D", -1, 0},
        {"beyond 24 bits after scaling", "84", "10007FFFFF", "D", 0x10, 200 * 100},
        {"unknown command", "ZZ", "00", "B", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ask(Request("", c.cmd, c.data)), Reply("", c.reply[0], c.reply.mid(1)));
        if (c.item >= 0) {
            sim::Item it;
            ASSERT_TRUE(amp->GetItem(0, c.item, it));
            EXPECT_EQ(it.raw, c.raw);
        }
    }
}

TEST_F(Wire, StationsAlarmAndSilence) {
    sim::AmpOptions o;
    o.stationMode = true;
    o.stations = {0, 12};
    Open(o);
    amp->SetItem(12, 0x01, {'1', '0', 1});
    amp->SetAlarm(12, 0x33);
    EXPECT_EQ(Ask(Request("C", "05", "01")), Reply("C", 'a', "10000001"));
    EXPECT_EQ(Ask(Request("C", "ZZ", "01")), Reply("C", 'b', ""));
    EXPECT_EQ(Ask(Request("D", "05", "01"), 300), "") << "absent station stays silent";
    QByteArray bad = Request("C", "05", "01");
    bad[bad.size() - 1] = 'x';
    EXPECT_EQ(Ask(bad, 300), "") << "a damaged sum is not answered";
    const auto log = amp->Log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].station, 12);
    EXPECT_EQ(log[2].station, 13);
    EXPECT_FALSE(log[3].sumOk);
}

// The unit types' analyser run and gain search check the unit's alarm with
// "02"/"00" at the unit station between their steps: 9 characters, the
// alarm of any axis in the last two data characters ("FF": none).
TEST_F(Wire, UnitAlarmCheckOfTheAnalyser) {
    for (int type : {12, 13}) {
        SCOPED_TRACE(type);
        TearDown();
        sim::AmpOptions o;
        o.ampType = type;
        o.stationMode = true;
        o.stations = {0, 1, 2};
        Open(o);
        EXPECT_EQ(Ask(Request("0", "02", "00")), Reply("0", 'A', "00FF"));
        amp->SetAlarm(2, 0x2A);
        EXPECT_EQ(Ask(Request("0", "02", "00")), Reply("0", 'A', "002A"));
        EXPECT_EQ(Ask(Request("0", "03", "10")), Reply("0", 'A', "002A")) << "as the unit's alarm read";
    }
}

TEST_F(Wire, EotAndNoiseDiscardPartialFrames) {
    Open({});
    amp->SetItem(0, 0x01, {'1', '0', 1});
    const QByteArray req = Request("", "05", "01");
    // Half a frame, EOT, noise, a frame without end that runs too long, then
    // a good frame: only the good one is answered.
    QByteArray noise =
        req.left(4) + '\x04' + QByteArray("\xff\x00zz", 4) + '\x01' + QByteArray(600, 'Q');
    EXPECT_EQ(Ask(noise, 300), "");
    EXPECT_EQ(Ask(req), Reply("", 'A', "10000001"));
    EXPECT_EQ(amp->EotCount(), 1);
    EXPECT_EQ(amp->FrameCount(), 1);
}

// A fault late past the resend: the answer waits for the further frames
// (EOT is no frame), then goes out with theirs, in order, the gap on the
// amplifier's clock between them; a frame silenced meanwhile stays silent.
TEST_F(Wire, AnAnswerLatePastTheResendGoesOutWithTheResendsInOrder) {
    std::atomic<double> t{100.0};
    std::atomic<bool> running{false};
    sim::AmpOptions o;
    o.clock = [&] { return running ? t.fetch_add(0.001) : t.load(); };
    Open(o);
    amp->SetItem(0, 0x01, {'1', '0', 1});
    const QByteArray req = Request("", "05", "01"), ans = Reply("", 'A', "10000001");
    sim::Fault late;
    late.pastFrames = 1;
    late.gapMs = 30;
    amp->PushFault(late);
    EXPECT_EQ(Ask(req, 300), "") << "held";
    // The resend brings the held answer at once; the resend's own answer
    // waits for the amplifier's clock to move by the gap.
    EXPECT_EQ(Ask('\x04' + req), ans);
    t = t + 0.031;
    EXPECT_EQ(Ask({}), ans);

    // Past two resends, the second unanswered.
    running = true;
    late.pastFrames = 2;
    amp->PushFault(late);
    amp->PushFault({sim::FaultKind::Silence});
    EXPECT_EQ(Ask(req, 300), "");
    EXPECT_EQ(Ask(req, 300), "");
    EXPECT_EQ(Ask(req), ans + ans);
    EXPECT_EQ(amp->FrameCount(), 5);
    EXPECT_EQ(amp->EotCount(), 1);
}

// Two exchanges at once on the wire: a frame begun before the amplifier
// answered the one before is marked; one after the answer, or after the EOT
// of a program that gave up waiting, is not.
TEST_F(Wire, AFrameBegunBeforeTheAnswerToTheOneBeforeIsMarked) {
    Open({});
    amp->SetItem(0, 0x01, {'1', '0', 1});
    const QByteArray req = Request("", "05", "01"), ans = Reply("", 'A', "10000001");
    EXPECT_EQ(Ask(req), ans);
    EXPECT_EQ(Ask(req), ans);
    sim::Fault slow{sim::FaultKind::Late};
    slow.delayMs = 300;
    amp->PushFault(slow);
    EXPECT_EQ(Ask(req + '\x04' + req), ans + ans) << "given up with an EOT";
    amp->PushFault(slow);
    EXPECT_EQ(Ask(req + req), ans + ans) << "the next frame at once";
    const std::vector<sim::LogEntry> log = amp->Log();
    std::vector<bool> owed;
    for (const sim::LogEntry& e : log)
        if (e.kind == sim::LogEntry::Frame)
            owed.push_back(e.whileOwed);
    EXPECT_EQ(owed, (std::vector<bool>{false, false, false, false, false, true}));
}

TEST_F(Wire, MemoryReadsAndWritesByWidth) {
    struct Case {
        const char* name;
        int type;
        QByteArray cmd, data;
        QByteArray reply; // status + data
    };
    const Case cases[] = {
        {"older type: the byte in the low half", 2, "06", "00FFFF8000", "A00A1"},
        {"older type, odd address", 2, "06", "00FFFF8001", "A00B2"},
        {"word: the aligned word holding the address", 5, "06", "00FFFF8001", "AA1B2"},
        {"long", 5, "06", "01FFFF8000", "AA1B2C3D4"},
        {"word below the on-chip area is unwritten", 5, "06", "0000007FFE", "A0000"},
        {"byte write", 5, "86", "0000001001005A", "A"},
        {"read back, odd byte in the low half", 5, "06", "0000001001", "A005A"},
        {"word write", 5, "86", "0100002000BEEF", "A"},
        {"long write", 5, "86", "0200002004DEADBEEF", "A"},
        {"read back a long", 5, "06", "0100002004", "ADEADBEEF"},
        {"byte write without its 00", 5, "86", "00000010015A5A", "D"},
        {"value of the wrong length", 5, "86", "0100002000BEE", "D"},
        {"address not hexadecimal", 5, "06", "000000G000", "D"},
        {"short address", 5, "06", "000000100", "D"},
        {"unknown data number", 5, "86", "0300002000BEEF", "C"},
    };
    int type = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.type != type) {
            ::close(fd);
            sim::AmpOptions o;
            o.ampType = c.type;
            Open(o);
            type = c.type;
            ASSERT_TRUE(amp->SetMemory(0, 0xFFFF8000, QByteArray::fromHex("A1B2C3D4")));
        }
        EXPECT_EQ(Ask(Request("", c.cmd, c.data)), Reply("", c.reply[0], c.reply.mid(1)));
    }
    EXPECT_EQ(amp->GetMemory(0, 0x2000, 8), QByteArray::fromHex("BEEF0000DEADBEEF"));
    EXPECT_FALSE(amp->SetMemory(7, 0, "x")) << "a station not served has no memory";
}

// A point-table write carries the digits of the value and the decimals
// digit of the unit the table shows; the amplifier keeps the digits and
// reads them back in its own unit, whatever unit they were written in. A
// cell armed to refuse its write answers "D", and only that cell.
TEST_F(Wire, PointTableKeepsTheDigitsWrittenInAnyUnit) {
    sim::AmpOptions o;
    o.ampType = 7;
    Open(o);
    sim::PointTable t;
    t.posF2 = '4'; // the amplifier shows positions with three decimals
    t.refusePoint = 4; // and does not take the speed of point 4
    t.refuseCol = 2;
    amp->SetPoints(0, t);
    struct Case {
        const char* name;
        QByteArray cmd, data;
        QByteArray reply; // status + data
    };
    const Case cases[] = {
        {"unit 1000: 999999 with no decimals", "D1", "01000F423F", "A"},
        {"read back in the amplifier's unit", "51", "01", "A140F423F"},
        {"unit 10: -12.34 with two decimals", "D1", "0203FFFB2E", "A"},
        {"read back, the same digits", "51", "02", "A14FFFB2E"},
        {"unit 1: 1.500", "D1", "03040005DC", "A"},
        {"read back", "51", "03", "A140005DC"},
        {"a speed: no decimals digit", "D2", "0100001388", "A"},
        {"read back", "52", "01", "A10001388"},
        {"decimals digit not hexadecimal", "D1", "010G000001", "D"},
        {"write mode other than 0", "D1", "0114000001", "D"},
        {"point beyond the table", "D1", "2004000001", "C"},
        {"a cell whose write is refused", "D2", "0400000001", "D"},
        {"its neighbour is taken", "D3", "0400000001", "A"},
        {"the same column of another point", "D2", "0500000001", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ask(Request("", c.cmd, c.data)), Reply("", c.reply[0], c.reply.mid(1)));
    }
    EXPECT_EQ(amp->Points(0).raw[0][0], 0x0F423Fu);
}

} // namespace

namespace {

// The analyser's excitation takes its 256 samples at the phase's period on
// the amplifier's clock: on a clock slowed a thousandfold (57 s for the
// shortest phase) every poll of the first moments answers busy, however
// many; on a fast one it ends, however slowly the machine runs.
TEST_F(Wire, TheExcitationTakesItsTimeOnTheAmplifiersClock) {
    for (const double scale : {0.001, 1000.0}) {
        SCOPED_TRACE(scale);
        sim::AmpOptions o;
        o.ampType = 10;
        o.timeScale = scale;
        Open(o);
        ASSERT_EQ(Ask(Request("", "90", "001EA5")), Reply("", 'A', {}));
        ASSERT_EQ(Ask(Request("", "8B", "000006")), Reply("", 'A', {}));
        ASSERT_EQ(Ask(Request("", "AD", "030000")), Reply("", 'A', {})); // the first period
        ASSERT_EQ(Ask(Request("", "AD", "001EA5")), Reply("", 'A', {}));
        const QByteArray busy = Reply("", 'A', "0001"), done = Reply("", 'A', "0000");
        if (scale < 1) {
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(Ask(Request("", "2D", "00")), busy) << "poll " << i;
        } else {
            QByteArray r;
            for (int i = 0; i < 1000 && r != done; ++i)
                r = Ask(Request("", "2D", "00"));
            EXPECT_EQ(r, done);
        }
        TearDown();
        fd = -1;
    }
}

} // namespace
