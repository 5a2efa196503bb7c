// The simulated amplifier's side of the monitor pages, through the link:
// speed, counts and outputs follow the motor that test operation moves;
// the values at an alarm are frozen when it arises.
#include "link/link.h"
#include "link/replycheck.h"
#include "monifixture.h"

#include <atomic>
#include <memory>

using namespace sslink;

namespace {

class MoniSim : public testsupport::MoniFixture {
  protected:
    QByteArray Ask(const QByteArray& cmd, const QByteArray& data, int length) {
        SendCmd(cmd, data);
        const QByteArray r = RecvReply(length);
        EXPECT_EQ(r.size(), length) << cmd.constData() << "/" << data.constData();
        return r;
    }
    qint32 Value(const QByteArray& cmd, const QByteArray& data) {
        return qint32(Ask(cmd, data, 17).mid(6, 8).toUInt(nullptr, 16));
    }
    quint32 Outputs() { return Ask("0C", "40", 13).mid(2, 8).toUInt(nullptr, 16); }
};

TEST_F(MoniSim, SpeedCountsAndOutputsFollowTheJoggedMotor) {
    // The amplifier's clock is the test's own: it moves only when the test
    // lets time pass, however slowly the machine answers.
    auto now = std::make_shared<std::atomic<double>>(1000.0);
    sim::AmpOptions o;
    o.clock = [now] { return now->load(); };
    const auto pass = [now](double s) { now->store(now->load() + s); };
    StartType(10, 0, o);
    Amp().SetMoniRipple(0, false);
    EXPECT_EQ(Value("09", "84"), 0);
    EXPECT_EQ(Outputs() & 0xF, 0xDu) << "ready, zero speed, in position";
    EXPECT_EQ(Outputs() & 0x40, 0u) << "brake held while the servo is off";
    // JOG forward at 600 r/min, 100 ms ramp.
    Ask("90", "001EA5", 5);
    Ask("8B", "000001", 5);
    Ask("A0", "110258", 5);
    Ask("A0", "1000000064", 5);
    Ask("A1", "0000000431", 5);
    const qint32 fb0 = Value("09", "80");
    pass(0.8);
    EXPECT_EQ(Value("09", "84"), 600);
    // A short ramp and the rest at 10 turns a second: 7 to 8 turns.
    EXPECT_NEAR(Value("09", "80") - fb0, 131072 * 7.5, 131072 * 0.5);
    EXPECT_EQ(Outputs() & 0x7, 0x1u) << "turning: ready, no alarm, not at zero speed";
    // Stopped: the counts stay where the motor stood.
    Ask("A1", "0000000031", 5);
    pass(0.8);
    EXPECT_EQ(Value("09", "84"), 0);
    const qint32 stood = Value("09", "80");
    pass(0.2);
    EXPECT_NEAR(Value("09", "80"), stood, 2);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(MoniSim, AlarmFreezesTheValuesOfItsMoment) {
    StartType(10);
    Amp().SetMoniRipple(0, false);
    EXPECT_EQ(Ask("0A", "00", 9).mid(2, 4), "0010");
    EXPECT_EQ(Value("0A", "84"), 0) << "before any alarm: a machine at rest";
    Amp().SetMotorSpeed(0, 1234);
    Amp().RaiseAlarm(0, 0x31);
    Amp().SetMotorSpeed(0, 0);
    EXPECT_EQ(Value("0A", "84"), 1234);
    EXPECT_EQ(Value("09", "84"), 0);
    EXPECT_EQ(Amp().AlarmValues(0).size(), 16u);
    // A reset and a new alarm take new values.
    Ask("83", "001EA5", 5);
    Amp().RaiseAlarm(0, 0x32);
    EXPECT_EQ(Value("0A", "84"), 0);
}

} // namespace
