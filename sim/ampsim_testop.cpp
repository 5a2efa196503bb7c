// The simulated amplifier's test operation. "90" enters the test mode
// (guarded, ampsim_analyser.cpp), "8B" selects and leaves it, "A0" takes
// the speed, the acceleration time and the positioning start and stop,
// "A1" the forced signal word, "2A" answers the reads of the test pages.
// The motor follows the signal word and the values with a linear speed
// ramp; position is counted in encoder pulses.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>

namespace sim {

namespace {

// The stroke-end inputs of the input word "12"/"00": bit 1 forward, bit 2
// reverse, set while that side is free.
constexpr quint32 kStrokeInputs = 6;

constexpr double TestopPulsesPerRev = 131072.0;
// Step feed: one step of the feed amount is a tenth of a turn, fed at
// 60 r/min.
constexpr double PulsesPerStep = TestopPulsesPerRev / 10;
constexpr int FeedSpeed = 60;

bool TestopHexOnly(const QByteArray& t, int n) {
    if (t.size() != n)
        return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

bool OldTest(int type) {
    return (type >= 1 && type <= 4) || type == 8;
}

} // namespace

// Fields 1 to 5 of the type's "bitpos.dat" record (stop pattern bits and
// the forward and reverse bits); the older types' fixed words otherwise.
// Read once, on the thread that makes the amplifier: the serving thread
// makes no Qt objects.
void AmpSim::LoadTestBits() {
    std::array<int, 5> b{0, 4, 5, 10, 11};
    testBits_ = b;
    if (OldTest(opt_.ampType) || opt_.sysFolder.isEmpty())
        return;
    QFile f(QDir(opt_.sysFolder).filePath(QStringLiteral("bitpos.dat")));
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(opt_.ampType - 1) * 23))
        return;
    const QByteArray rec = f.read(21);
    bool okReady = false;
    const int ready = rec.mid(15, 3).trimmed().toInt(&okReady);
    if (okReady && ready >= 0 && ready <= 31)
        readyBit_ = ready;
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        const int v = rec.mid(i * 3, 3).trimmed().toInt(&ok);
        if (ok && v >= 0 && v <= 30)
            b[size_t(i)] = v;
    }
    testBits_ = b;
}

void AmpSim::TestSeed(Station& st) {
    const int type = opt_.ampType;
    st.top.maxAccTime = (type == 3 || type == 7 || type == 8) ? 20000 : 50000;
    // Type 7's JOG parameters (E0, E1) and positioning items (E2 to E6) as
    // data items of every type: speed, two times, distance (two decimals),
    // dwell.
    st.items[0xE0] = {'1', '0', 1000};
    st.items[0xE1] = {'1', '0', 1000};
    st.items[0xE2] = {'1', '0', 500};
    st.items[0xE3] = {'1', '0', 100};
    st.items[0xE4] = {'1', '0', 100};
    st.items[0xE5] = {'1', '3', 131072};
    st.items[0xE6] = {'1', '0', 0};
    // Type 14 reports its stroke-end inputs in the input word: both closed
    // (no stroke end reached) on a machine at rest. (Type 7 carries its
    // test-operation signal on bit 1 of that word.)
    if (type == 14)
        st.readyBits = kStrokeInputs;
}

// Every station's motor to now before anything of a test operation changes,
// so that the machines see the change at its own instant.
void AmpSim::TestAdvance(Station&) {
    MachineAdvance();
}

void AmpSim::TestStep(Station& st, double now) {
    TestOp& t = st.top;
    const double dt = t.lastT < 0 ? 0 : std::clamp(now - t.lastT, 0.0, 1.0);
    t.lastT = now;
    const std::array<int, 5>& b = testBits_;
    double want = 0;
    if (t.mode == '1') {
        const bool fwd = t.signal >> b[3] & 1, rev = t.signal >> b[4] & 1;
        if (fwd != rev)
            want = fwd ? t.speed : -t.speed;
    } else if (t.moving && !t.paused) {
        const double left = t.target - t.pos;
        const double rate = t.speed / std::max(t.accTime / 1000.0, 0.001);
        const double brake = t.vel * t.vel / (2 * std::max(rate, 1.0)) / 60 * TestopPulsesPerRev;
        want = std::abs(left) <= std::max(brake, 1.0) ? 0 : (left > 0 ? t.speed : -t.speed);
        if (std::abs(left) <= 1.0) {
            t.pos = t.target;
            t.moving = false;
            want = 0;
            t.vel = 0;
        }
    }
    if (t.mode == '0')
        want = 0;
    // Ramp at the acceleration time per speed setting (at least 1 ms); a
    // speed set to none while the motor turns (a stop's last write) brakes
    // at the rate of the speed it turns at.
    const double rate =
        std::max({double(t.speed), std::abs(t.vel), 1.0}) / std::max(t.accTime / 1000.0, 0.001);
    const double step = rate * dt;
    if (std::abs(want - t.vel) <= step)
        t.vel = want;
    else
        t.vel += want > t.vel ? step : -step;
    t.pos += t.vel / 60 * TestopPulsesPerRev * dt;
    if (t.moving && (t.target - t.pos) * (t.vel) < 0 && std::abs(t.vel) < step) {
        t.pos = t.target;
        t.moving = false;
        t.vel = 0;
    }
    // The stroke ends stop the motor.
    if ((t.pos >= t.fwdLimit && t.vel > 0) || (t.pos <= t.revLimit && t.vel < 0)) {
        t.pos = t.vel > 0 ? t.fwdLimit : t.revLimit;
        t.vel = 0;
        t.moving = false;
    }
    DiagMotorMoved(st);
}

// "8B"/"00" + four digits selects the test mode after the guarded entry
// ("90", ampsim_analyser.cpp): 0001 JOG, 0002 positioning, 0006 the
// machine analyser, 0000 leaves the mode (and the entry with it).
// "8B"/"20".."22" + guard are the exit requests.
AmpSim::Reply AmpSim::TestModeCmd(Station& st, const QByteArray& data) {
    TestAdvance(st);
    TestOp& t = st.top;
    const QByteArray dn = data.left(2), rest = data.mid(2);
    if (dn == "20" || dn == "21" || dn == "22" || dn == "23") {
        if (rest != GuardValue)
            return {'D', {}};
        return {'A', {}};
    }
    if (dn != "00")
        return {'C', {}};
    if (!TestopHexOnly(rest, 4) || rest.toInt(nullptr, 16) > 6)
        return {'D', {}};
    if (rest == "0000") {
        t.mode = '0';
        t.armed = false;
        t.moving = false;
        t.paused = false;
        // Leaving the mode releases every forced output.
        t.outOn = {};
        t.outWord = {};
        return {'A', {}};
    }
    // A mode needs the guarded entry first, except test mode 3.
    if (!t.armed && rest != "0003")
        return {'D', {}};
    t.mode = rest[3];
    if (t.alarmOnMode)
        AlarmRaise(st, t.alarmOnMode);
    return {'A', {}};
}

// "A0"/"10" + eight digits: acceleration time; "A0"/"11" + four digits:
// speed; "A0"/"12" + eight digits: start a move by that signed distance;
// "A0"/"13" + guard: stop the move.
AmpSim::Reply AmpSim::TestValueCmd(Station& st, const QByteArray& data) {
    TestAdvance(st);
    TestOp& t = st.top;
    const QByteArray dn = data.left(2), v = data.mid(2);
    if (dn == "10" || dn == "12") {
        if (!TestopHexOnly(v, 8))
            return {'D', {}};
        const qint32 n = qint32(v.toUInt(nullptr, 16));
        if (dn == "10") {
            if (n < 0 || n > t.maxAccTime)
                return {'D', {}};
            t.accTime = n;
            return {'A', {}};
        }
        // A move needs the positioning mode; a zero distance moves nothing.
        if (t.mode != '2' && n != 0)
            return {'D', {}};
        t.target = t.pos + n;
        t.moving = n != 0;
        t.signal &= ~(1u << opEndBit_);
        return {'A', {}};
    }
    if (dn == "11") {
        if (!TestopHexOnly(v, 4) || v.toInt(nullptr, 16) > t.maxSpeed)
            return {'D', {}};
        t.speed = v.toInt(nullptr, 16);
        return {'A', {}};
    }
    if (dn == "13") {
        if (v != GuardValue)
            return {'D', {}};
        t.moving = false;
        t.paused = false;
        t.target = t.pos;
        return {'A', {}};
    }
    // Step feed of the older types: "14" + eight digits the amount, "15" +
    // guard starts a feed of that many steps (in test mode 5; taken and
    // ignored in any other).
    if (dn == "14") {
        if (!TestopHexOnly(v, 8) || v.toUInt(nullptr, 16) > 0xFFFF)
            return {'D', {}};
        t.feedAmount = int(v.toUInt(nullptr, 16));
        return {'A', {}};
    }
    if (dn == "15") {
        if (v != GuardValue)
            return {'D', {}};
        if (t.mode == '5' && t.feedAmount > 0 && !t.moving) {
            t.target = t.pos + t.feedAmount * PulsesPerStep;
            t.speed = FeedSpeed;
            t.moving = true;
            t.paused = false;
        }
        return {'A', {}};
    }
    return {'C', {}};
}

// "A1"/"00" + eight digits: the forced signal word. In a test mode the stop
// pattern grants the start permission (status-word bit of the operation
// end) after the set number of reads. Type 7's positioning runs by bits:
// 11 / 12 rising start a move by its items, 24 rising holds or resumes it,
// 17 falling while held cancels it.
AmpSim::Reply AmpSim::TestSignalCmd(Station& st, const QByteArray& data) {
    TestAdvance(st);
    TestOp& t = st.top;
    if (data.left(2) != "00")
        return {'C', {}};
    if (!TestopHexOnly(data.mid(2), 8))
        return {'D', {}};
    const quint32 w = data.mid(2).toUInt(nullptr, 16), old = t.signal;
    t.signal = w;
    const std::array<int, 5>& b = testBits_;
    const quint32 stop = 1u << b[0] | 1u << b[1] | 1u << b[2];
    if (t.mode != '0' && w == stop) {
        st.signalWord &= ~(1u << opEndBit_);
        st.opEndAfter = t.permitReads;
    }
    if (t.mode == '5')
        StepFeedSignal(st, old, w);
    if (opt_.ampType == 7 && t.mode == '2') {
        auto rose = [&](int bit) { return (w >> bit & 1) && !(old >> bit & 1); };
        if ((rose(11) || rose(12)) && (w >> 17 & 1)) {
            auto it = st.items.find(0xE5);
            const double d = it == st.items.end() ? 0 : double(it->second.raw & 0xFFFFFF);
            const double pulses = d * t.gearNum / (t.gearDen ? t.gearDen : 1);
            t.target = t.pos + (rose(11) ? pulses : -pulses);
            auto sp = st.items.find(0xE2);
            t.speed = sp == st.items.end() ? 500 : int(sp->second.raw & 0xFFFF);
            t.moving = pulses != 0;
            t.paused = false;
        } else if (rose(24) && t.moving) {
            t.paused = !t.paused;
        } else if (!(w >> 17 & 1) && t.paused) {
            t.moving = false;
            t.paused = false;
        }
    }
    return {'A', {}};
}

// Step feed by the signal word: bits 0 and 17 with an amount (bits 19 to
// 22 count 1 to 15, bit 29 adds 16) make a feed word, after which the
// amplifier reports itself ready to feed (the operation-end bit of "12"/"80")
// after the set number of reads (-1: never); bit 11 rising while ready
// starts the feed; bit 24 rising holds or resumes it; bit 17 falling while
// held cancels it.
void AmpSim::StepFeedSignal(Station& st, quint32 old, quint32 w) {
    TestOp& t = st.top;
    auto rose = [&](int bit) { return (w >> bit & 1) && !(old >> bit & 1); };
    const bool base = (w & 1) && (w >> 17 & 1);
    const int amount = int(w >> 19 & 15) + int(w >> 29 & 1) * 16;
    if (base && amount > 0 && !(w >> 11 & 1) && !(w >> 24 & 1) && !t.moving) {
        st.signalWord &= ~(1u << opEndBit_);
        st.opEndAfter = t.permitReads;
    }
    if (rose(11) && base && amount > 0 && (st.signalWord >> opEndBit_ & 1) && !t.moving) {
        t.target = t.pos + amount * PulsesPerStep;
        t.speed = FeedSpeed;
        t.moving = true;
        t.paused = false;
    } else if (rose(24) && t.moving) {
        t.paused = !t.paused;
    } else if (!(w >> 17 & 1) && t.paused) {
        t.moving = false;
        t.paused = false;
        t.target = t.pos;
    }
}

// "2A" reads: 00 load value (9), 01 input word (13), 02 status: status digit,
// two zeros, active test mode (9), 03 speed limit (9), 04 acceleration
// limit (13), 05 stroke-end word: bit 1 forward, bit 2 reverse allowed (13),
// 06 type 7 speed setting (9), 07 / 08 gear numerator / denominator (9),
// 09 run status: bit 19 held, bit 18 moving (13).
AmpSim::Reply AmpSim::TestReadCmd(Station& st, const QByteArray& data) {
    TestAdvance(st);
    const TestOp& t = st.top;
    if (data == "00") {
        // The load ratio: the motor's torque, in percent of its rating; a
        // motor at rest carries none.
        const int load = t.loadValue
                             ? *t.loadValue
                             : int(std::min(std::lround(std::fabs(st.axis.TorquePercent())), 999L));
        return {'A', Hex(quint32(load), 4)};
    }
    if (data == "01") {
        TestOp& w = st.top;
        if (w.inputReads == 0) {
            w.input = w.inputLater;
            w.inputReads = -1;
        } else if (w.inputReads > 0) {
            --w.inputReads;
        }
        return {'A', Hex(t.input, 8)};
    }
    if (data == "02")
        return {'A', QByteArray(1, st.statusDigit) + "00" + t.mode};
    if (data == "03")
        return {'A', Hex(quint32(t.maxSpeed), 4)};
    if (data == "04")
        return {'A', Hex(quint32(t.maxAccTime), 8)};
    if (data == "05") {
        const int w = t.strokeForce >= 0
                          ? t.strokeForce
                          : (t.pos < t.fwdLimit ? 2 : 0) | (t.pos > t.revLimit ? 4 : 0);
        return {'A', Hex(quint32(w), 8)};
    }
    if (data == "06")
        return {'A', Hex(quint32(t.speedSetting), 4)};
    if (data == "07")
        return {'A', Hex(quint16(t.gearNum), 4)};
    if (data == "08")
        return {'A', Hex(quint16(t.gearDen), 4)};
    if (data == "09")
        return {'A', Hex((t.paused ? 1u << 19 : 0) | (t.moving ? 1u << 18 : 0), 8)};
    // 0A ready word: bit 1 (the older types) and the ready bit of the type
    // while no move is under way.
    if (data == "0A")
        return {'A', Hex(t.moving || t.notReady ? 0u : (1u << 1 | 1u << readyBit_), 8)};
    // 0B remaining move as a monitor value: signed pulses, no decimals.
    if (data == "0B") {
        const qint32 left = t.moving ? qint32(std::llround(t.target - t.pos)) : 0;
        return {'A', "0000" + Hex(quint32(left), 8)};
    }
    // 0C step-feed amount limit (9); 0D step-feed status word: bit 0 a
    // feed under way (held too), bit 16 in position (13); 0E remaining
    // feed as a monitor value in tenths of a step (17).
    if (data == "0C")
        return {'A', Hex(quint32(t.feedMax), 4)};
    if (data == "0D")
        return {'A', Hex((t.moving ? 1u : 0u) | (t.moving ? 0u : 1u << 16), 8)};
    if (data == "0E") {
        const qint32 left = t.feedLeftForce ? *t.feedLeftForce
                            : t.moving ? qint32(std::llround((t.target - t.pos) / PulsesPerStep * 10))
                                       : 0;
        return {'A', "0020" + Hex(quint32(left), 8)};
    }
    // 10 output count (outputs of the older types, output words of the
    // others); 11 special output pin setting; 20 + i output i (older types:
    // state "8"/"0" and three-character name) or output word i + 1.
    if (data == "10")
        return {'A', Hex(OldTest(opt_.ampType) ? quint32(t.outOn.size()) : quint32(t.outWord.size()), 4)};
    if (data == "11")
        return {'A', Hex(quint32(t.specialPin), 4)};
    if (TestopHexOnly(data, 2)) {
        const int i = data.toInt(nullptr, 16) - 0x20;
        static const char* const names[] = {"RD ", "ALM", "INP", "ZSP"};
        if (OldTest(opt_.ampType) && i >= 0 && i < int(t.outOn.size()))
            return {'A', QByteArray(t.outOn[size_t(i)] ? "8" : "0") + names[i]};
        if (!OldTest(opt_.ampType) && i >= 0 && i < int(t.outWord.size()))
            return {'A', Hex(t.outWord[size_t(i)], 8)};
    }
    return {'C', {}};
}

// "A2"/"20"+i: force output i (older types, "0001" on, "0000" off) or
// write output word i + 1 (the others, eight digits); "A2"/"10" +
// "00000000" releases every forced output. Only test mode 4 forces
// anything; a release is taken in any mode.
AmpSim::Reply AmpSim::TestOutputCmd(Station& st, const QByteArray& data) {
    TestAdvance(st);
    TestOp& t = st.top;
    const QByteArray dn = data.left(2), v = data.mid(2);
    if (!TestopHexOnly(dn, 2))
        return {'C', {}};
    const bool old = OldTest(opt_.ampType);
    if (dn == "10") {
        if (v != "00000000")
            return {'D', {}};
        t.outOn = {};
        t.outWord = {};
        return {'A', {}};
    }
    const int i = dn.toInt(nullptr, 16) - 0x20;
    if (i < 0 || i >= (old ? int(t.outOn.size()) : int(t.outWord.size())))
        return {'C', {}};
    if (!TestopHexOnly(v, old ? 4 : 8) || (old && v != "0000" && v != "0001"))
        return {'D', {}};
    const bool release = v.toUInt(nullptr, 16) == 0;
    if (t.mode != '4' && !release)
        return {'D', {}};
    if (old)
        t.outOn[size_t(i)] = !release;
    else
        t.outWord[size_t(i)] = v.toUInt(nullptr, 16);
    return {'A', {}};
}

void AmpSim::SetSpecialPin(int station, int value) {
    std::lock_guard lk(mu_);
    stations_[station].top.specialPin = value;
}

void AmpSim::SetFeedMax(int station, int max) {
    std::lock_guard lk(mu_);
    stations_[station].top.feedMax = max;
}

void AmpSim::SetFeedLeft(int station, qint32 tenths) {
    std::lock_guard lk(mu_);
    stations_[station].top.feedLeftForce = tenths;
}

void AmpSim::SetStrokeEndActive(int station, bool fwd, bool rev) {
    std::lock_guard lk(mu_);
    Station& st = stations_[station];
    TestAdvance(st);
    st.top.strokeForce = fwd || rev ? (fwd ? 0 : 2) | (rev ? 0 : 4) : -1;
    if (opt_.ampType == 14)
        st.readyBits = (st.readyBits | kStrokeInputs) & ~quint32((fwd ? 2 : 0) | (rev ? 4 : 0));
}

void AmpSim::SetLoadValue(int station, int value) {
    std::lock_guard lk(mu_);
    stations_[station].top.loadValue = value;
}

void AmpSim::SetTestInputAfter(int station, quint32 word, int reads) {
    std::lock_guard lk(mu_);
    stations_[station].top.inputLater = word;
    stations_[station].top.inputReads = reads;
}

void AmpSim::SetNotReady(int station, bool hold) {
    std::lock_guard lk(mu_);
    stations_[station].top.notReady = hold;
}

void AmpSim::SetTestInput(int station, quint32 word) {
    std::lock_guard lk(mu_);
    stations_[station].top.input = word;
}

void AmpSim::SetTestLimits(int station, int maxSpeed, qint32 maxAccTime) {
    std::lock_guard lk(mu_);
    stations_[station].top.maxSpeed = maxSpeed;
    stations_[station].top.maxAccTime = maxAccTime;
}

void AmpSim::SetConfirm(int station, char c) {
    std::lock_guard lk(mu_);
    stations_[station].top.confirm = c;
}

void AmpSim::SetPermitReads(int station, int reads) {
    std::lock_guard lk(mu_);
    stations_[station].top.permitReads = reads;
}

void AmpSim::SetTestMode(int station, char mode) {
    std::lock_guard lk(mu_);
    Station& st = stations_[station];
    TestAdvance(st);
    st.top.mode = mode;
    if (mode == '0')
        st.top.moving = false;
}

void AmpSim::SetStrokeEnds(int station, double fwd, double rev) {
    std::lock_guard lk(mu_);
    stations_[station].top.fwdLimit = fwd;
    stations_[station].top.revLimit = rev;
}

void AmpSim::SetStrokeWord(int station, int word) {
    std::lock_guard lk(mu_);
    stations_[station].top.strokeForce = word;
}

void AmpSim::SetAlarmOnMode(int station, int alarmNo) {
    std::lock_guard lk(mu_);
    stations_[station].top.alarmOnMode = alarmNo;
}

void AmpSim::SetTestSignal(int station, quint32 word) {
    std::lock_guard lk(mu_);
    TestSignalCmd(stations_[station], "00" + Hex(word, 8));
}

void AmpSim::SetTestSignals(const std::vector<int>& stations, quint32 word) {
    std::lock_guard lk(mu_);
    pinned_ = AmpClock();
    for (int station : stations)
        TestSignalCmd(stations_[station], "00" + Hex(word, 8));
    pinned_ = -1;
}

void AmpSim::SetTestSpeed(int station, int speed, qint64 accTime) {
    std::lock_guard lk(mu_);
    Station& st = stations_[station];
    TestAdvance(st);
    st.top.speed = speed;
    st.top.accTime = accTime;
}

void AmpSim::SetGear(int station, qint16 num, qint16 den) {
    std::lock_guard lk(mu_);
    stations_[station].top.gearNum = num;
    stations_[station].top.gearDen = den;
}

TestOp AmpSim::TestState(int station) {
    std::lock_guard lk(mu_);
    Station& st = stations_[station];
    TestAdvance(st);
    return st.top;
}

} // namespace sim
