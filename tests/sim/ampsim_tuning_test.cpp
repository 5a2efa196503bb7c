// The simulated amplifier's tuning items seen from the wire: the range each
// takes on a write, the filter words' layout, the unit station without
// tuning items, and the inertia ratio it estimates in auto-tuning mode 1
// from the machine it drives.
#include "sim/ampsim.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "wiresum.h"

namespace {

class TuningWire : public ::testing::Test {
  protected:
    void Open(int type, std::vector<int> stations = {0}) {
        sim::AmpOptions o;
        o.ampType = type;
        o.sysFolder = QStringLiteral(SERVOSTAT_SYSDATA_DIR);
        o.stationMode = type == 12 || type == 13;
        o.stations = stations;
        amp = std::make_unique<sim::AmpSim>(o);
        ASSERT_TRUE(amp->Start());
        fd = ::open(amp->SlavePath().toLatin1().constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
        sta = o.stationMode ? QByteArray(1, sim::StationChar(stations.back())) : QByteArray();
    }
    void TearDown() override {
        if (fd >= 0)
            ::close(fd);
    }
    // The reply's status letter and data to a request.
    QByteArray Ask(const QByteArray& cmd, const QByteArray& data) {
        const QByteArray body = sta + cmd + '\x02' + data + '\x03';
        const QByteArray frame = '\x01' + body + Sum(body);
        EXPECT_EQ(::write(fd, frame.constData(), frame.size()), frame.size());
        QByteArray got;
        char buf[256];
        pollfd p{fd, POLLIN, 0};
        // Up to ETX and the two sum characters.
        while (!(got.indexOf('\x03') >= 0 && got.size() >= got.indexOf('\x03') + 3) &&
               poll(&p, 1, 3000) > 0) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, n);
        }
        return got.mid(1 + sta.size(), got.size() - 4 - sta.size());
    }
    // The tuning entry's parameter as the data number, the write's answer.
    char Write(int entry, char decimals, quint32 digits) {
        const QByteArray dn = Dn(entry);
        return Ask("84", dn + '0' + decimals + QByteArray::number(digits, 16).toUpper().rightJustified(6, '0'))
            .at(0);
    }
    QByteArray Dn(int entry) const {
        return QByteArray::number(amp->TuningItems().param[size_t(entry)], 16).toUpper().rightJustified(2, '0');
    }
    std::unique_ptr<sim::AmpSim> amp;
    int fd = -1;
    QByteArray sta;
};

TEST_F(TuningWire, ItemsOfEveryNewerTypeWithTheirRanges) {
    for (int type = 10; type <= 15; ++type) {
        SCOPED_TRACE(type);
        sim::AmpOptions o;
        o.ampType = type;
        o.sysFolder = QStringLiteral(SERVOSTAT_SYSDATA_DIR);
        sim::AmpSim a(o);
        const sim::TunItems items = a.TuningItems();
        for (int e = 1; e <= 25; ++e)
            EXPECT_GE(items.param[size_t(e)], 0) << e;
        const sim::TunItem& inr = items.byParam.at(items.param[8]);
        EXPECT_FALSE(inr.hex);
        EXPECT_EQ(inr.places, 1);
        EXPECT_EQ(inr.max, 3000);
        EXPECT_TRUE(items.byParam.at(items.param[9]).hex);
    }
}

TEST_F(TuningWire, WritesOutsideTheRangesOrTheWordsAreRefused) {
    Open(10);
    struct Case {
        int entry;
        char decimals; // "0": none, "2": one decimal place
        quint32 digits;
        char answer;
    } cases[] = {
        {3, '0', 2000, 'A'},  {3, '0', 2001, 'D'},   {3, '0', 0, 'D'},
        {8, '2', 3000, 'A'},  {8, '2', 3001, 'D'},   {8, '3', 30000, 'A'}, // 300.00
        {9, '0', 0x031F, 'A'}, {9, '0', 0x0320, 'D'}, {9, '0', 0x0405, 'D'},
        {9, '0', 0x1203, 'A'}, {10, '0', 0x2000, 'D'}, {11, '0', 0x1210, 'A'},
        {11, '0', 0x0300, 'D'}, {11, '0', 0x0020, 'D'}, {11, '0', 0x220F, 'D'},
        {21, '0', 1000, 'A'}, {21, '0', 1001, 'D'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Write(c.entry, c.decimals, c.digits), c.answer)
            << c.entry << " " << std::hex << c.digits;
    sim::Item it;
    amp->GetParam(0, amp->TuningItems().param[9], it);
    EXPECT_EQ(it.raw, 0x1203u); // the last word taken
}

TEST_F(TuningWire, TheUnitStationHasNoTuningItems) {
    Open(12, {0, 1});
    sta = "0"; // the unit station: its own parameters take what they are sent
    EXPECT_EQ(Ask("84", QByteArray("0A") + "00" + "000020").at(0), 'A');
}

TEST_F(TuningWire, AutoTuningModeOneEstimatesTheMachinesInertia) {
    Open(10);
    machinesim::TwoInertia m;
    m.JL = 2 * m.Jm;
    amp->SetMachine(0, m);
    // Mode 1 in the tuning-mode word: each look at the ratio moves it.
    ASSERT_EQ(Write(2, '0', 0x010C), 'A');
    double last = 7.0;
    for (int i = 0; i < 25; ++i) {
        const QByteArray r = Ask("05", Dn(8));
        ASSERT_EQ(r.at(0), 'A');
        const double v = r.mid(3).toInt(nullptr, 16) / 10.0;
        EXPECT_LE(v, last);
        last = v;
    }
    EXPECT_NEAR(last, 2.0, 0.15);
    // Mode 2: the ratio is the one written.
    ASSERT_EQ(Write(2, '0', 0x020C), 'A');
    ASSERT_EQ(Write(8, '2', 55), 'A');
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Ask("05", Dn(8)).mid(3).toInt(nullptr, 16), 55);
}

} // namespace
