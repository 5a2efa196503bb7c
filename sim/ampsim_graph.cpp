// The graph's sampling runs. Every station drives a servo axis (motor and
// load under the speed loop) with the speed command of its test operation;
// once started, the amplifier samples the axis every sampling period of its
// own clock, keeps the samples before the trigger, takes the trigger where
// the chosen source crosses its level with the chosen edge (or follows the
// trigger axis of the line, or runs free), and hands the whole record out
// sample by sample.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

#include <chrono>
#include <cmath>
#include <iterator>

namespace sim {

namespace {

using machinesim::kControlPeriod;

// The channels an amplifier offers unless told otherwise: its eight
// internal quantities and its two analog inputs (80h speed, 81h torque).
constexpr int kDefaultCodes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x80, 0x81};

int CodeOf(const GraphSim& g, int k) {
    if (k < int(g.codes.size()))
        return g.codes[size_t(k)];
    return k < int(std::size(kDefaultCodes)) ? kDefaultCodes[k] : k;
}

qint16 Clip16(double v) {
    return qint16(std::clamp(std::lround(v), -32768L, 32767L));
}

// Source of a two-digit code of the setting: -1 for "FF" (off) and for
// anything that is not hexadecimal.
int CodeValue(const QByteArray& code) {
    if (code.size() != 2 || code == "FF" || !IsHex(code))
        return -1;
    return code.toInt(nullptr, 16);
}

} // namespace

double AmpSim::AmpClock() const {
    if (pinned_ >= 0)
        return pinned_;
    if (opt_.clock)
        return opt_.clock();
    using namespace std::chrono;
    const double real = duration<double>(steady_clock::now().time_since_epoch()).count();
    return real0_ + (real - real0_) * opt_.timeScale;
}

// The value an analog channel of this amplifier reports, in its own counts:
// speeds in r/min, torque in %, position error in pulses, current and load
// ratio in 0.1 %, bus voltage in 0.5 V, command pulses in 0.01 kpps, the
// analog speed input in mV.
static qint16 ChannelRaw(const machinesim::ServoAxis& ax, int code) {
    switch (code) {
    case 0x00:
        return Clip16(ax.CommandRpm());
    case 0x01:
        return Clip16(ax.SpeedRpm());
    case 0x02:
        return Clip16(ax.TorquePercent());
    case 0x03:
        return Clip16(ax.PositionError());
    case 0x04:
        return Clip16(ax.TorquePercent() * 10);
    case 0x05:
        return Clip16(283.0 * 2);
    case 0x06:
        return Clip16(std::fabs(ax.TorquePercent()) * 10);
    case 0x07:
        return Clip16(ax.CommandRpm() / 60 * 4096 / 1000 * 100);
    case 0x80: // 10 V at 3000 r/min
        return Clip16(ax.CommandRpm() * 10000 / 3000);
    case 0x81: // 10 V at 300 %
        return Clip16(ax.TorquePercent() * 10000 / 300);
    default:
        return 0;
    }
}

// The input signals (bits below 80h: the amplifier's own inputs and the
// word the PC forces in a test mode) and the output signals (80h + bit:
// ready, alarm, zero speed, in position, torque limited, -, brake released).
static int SignalBit(const TestOp& t, int alarm, const machinesim::ServoAxis& ax, int code) {
    if (code < 0x80) {
        const quint32 in = t.input | t.signal;
        return code < 32 ? int(in >> code & 1) : 0;
    }
    const bool servoOn = t.mode != '0' || ((t.input | t.signal) & 1);
    switch (code - 0x80) {
    case 0:
        return alarm == 0;
    case 1:
        return alarm != 0;
    case 2:
        return std::fabs(ax.SpeedRpm()) < 50;
    case 3:
        return std::fabs(ax.PositionError()) < 100;
    case 4:
        return ax.TorqueLimited();
    case 6:
        return servoOn;
    default:
        return 0;
    }
}

void AmpSim::MachineAdvance() {
    const double now = AmpClock();
    if (machT_ < 0)
        machT_ = now;
    // After a long silence only the last second of real time is stepped, as
    // the test operation's own motor does (a test's clock: the last 20 s).
    const double cap = opt_.clock ? 20.0 : std::max(1.0, opt_.timeScale);
    if (now - machT_ > cap) {
        machT_ = now - cap;
        for (auto& [no, st] : stations_)
            if (st.top.lastT >= 0)
                st.top.lastT = std::max(st.top.lastT, machT_);
    }
    // In short stretches: the test operation's motor logic (positioning
    // brakes, stroke ends) runs at its own step, and within a stretch the
    // command is a straight line. Every change of the test operation
    // advances the machines first, so a change falls at its own instant.
    constexpr double Stretch = 0.02;
    std::map<int, std::pair<double, double>> cmd; // command at the stretch's ends
    while (now - machT_ >= kControlPeriod) {
        const long long ticks =
            std::max(1LL, (long long)std::floor(std::min(now - machT_, Stretch) / kControlPeriod));
        const double end = machT_ + ticks * kControlPeriod;
        for (auto& [no, st] : stations_) {
            TestStep(st, end);
            cmd[no] = {st.axisCmd, st.top.vel};
        }
        for (long long k = 1; k <= ticks; ++k) {
            const double f = double(k) / double(ticks);
            ++machTick_;
            for (auto& [no, st] : stations_) {
                const auto [v0, v1] = cmd[no];
                st.axis.Step(v0 + (v1 - v0) * f);
            }
            // Axes with a trigger of their own first: those that follow the
            // line's trigger see it in the same period.
            for (int pass = 0; pass < 2; ++pass)
                for (auto& [no, st] : stations_)
                    if (st.graph.armed && (st.graph.trigField.mid(2) == "F0") == (pass == 1))
                        GraphTick(st);
        }
        machT_ = end;
        for (auto& [no, st] : stations_)
            st.axisCmd = st.top.vel;
    }
    // The test operation itself stands at this very moment.
    for (auto& [no, st] : stations_)
        TestStep(st, now);
}

// One control period of an armed station: a sample when one is due.
void AmpSim::GraphTick(Station& st) {
    GraphSim& g = st.graph;
    if (machTick_ < g.nextTick)
        return;
    g.nextTick += g.periodTicks;
    const machinesim::ServoAxis& ax = st.axis;
    auto analog = [&](const QByteArray& code) -> qint16 {
        const int k = CodeValue(code);
        return k >= 0 && k < g.channels ? ChannelRaw(ax, CodeOf(g, k)) : 0;
    };
    GraphPoint s;
    s.a1 = analog(g.chSet.mid(8, 2));
    s.a2 = analog(g.chSet.mid(10, 2));
    for (int i = 0; i < 4; ++i) {
        const int c = CodeValue(g.chSet.mid(2 * i, 2));
        if (c >= 0 && SignalBit(st.top, st.alarm, ax, c))
            s.dig |= quint8(1 << i);
    }
    const QByteArray src = g.trigField.mid(2);
    const bool follows = src == "F0";
    const int code = CodeValue(src);
    const bool own = !follows && code >= 0 && src != "F1";
    if (g.phase != 3 && (own || follows)) {
        bool fired = false;
        const bool ready = int(g.taking.size()) >= g.pre;
        if (follows) {
            fired = ready && lineTrigTick_ >= g.armTick;
        } else {
            const bool rising = g.trigField.mid(1, 1) != "1";
            int cur = 0, level = 0;
            if (g.trigAnalog) {
                cur = analog(src);
                level = g.trigLevel;
            } else {
                cur = SignalBit(st.top, st.alarm, ax, code);
                level = rising ? 1 : 0;
            }
            fired = ready && g.havePrev &&
                    (rising ? g.prevTrig < level && cur >= level : g.prevTrig > level && cur <= level);
            g.prevTrig = cur;
            g.havePrev = true;
            if (fired)
                lineTrigTick_ = machTick_;
        }
        g.taking.push_back(s);
        if (fired) {
            g.phase = 3;
            g.trigIndex = int(g.taking.size()) - 1;
        } else {
            while (int(g.taking.size()) > g.pre)
                g.taking.pop_front();
            g.phase = int(g.taking.size()) >= g.pre ? 1 : 2;
        }
    } else {
        g.taking.push_back(s); // after the trigger, or running free
    }
    if (int(g.taking.size()) < g.buffSize || (g.phase != 3 && (own || follows)))
        return;
    // The record is whole.
    g.a1.clear();
    g.a2.clear();
    g.dig.clear();
    for (const GraphPoint& t : g.taking) {
        g.a1.push_back(t.a1);
        g.a2.push_back(t.a2);
        g.dig.push_back(t.dig);
    }
    g.taking.clear();
    g.period = g.periodTicks * kControlPeriod * 1000;
    g.readPtr = 0;
    g.armed = false;
    g.phase = 0;
}

GraphSim AmpSim::Graph(int station) const {
    std::lock_guard lk(mu_);
    auto it = stations_.find(station);
    return it == stations_.end() ? GraphSim() : it->second.graph;
}

void AmpSim::SetGraph(int station, const GraphSim& g) {
    std::lock_guard lk(mu_);
    stations_[station].graph = g;
}

// "41": reads of the sampling unit; data number 11 onward names channel k.
AmpSim::Reply AmpSim::GraphRead(Station& st, const QByteArray& data) {
    if (!IsHex(data) || data.size() > 2)
        return {'D', {}};
    MachineAdvance();
    GraphSim& g = st.graph;
    const int dn = data.toInt(nullptr, 16);
    switch (dn) {
    case 0x00:
        return {'A', Hex(quint32(g.channels), 4)};
    case 0x01:
        return {'A', Hex(quint32(g.buffSize), 4)};
    case 0x02: {
        int digit = g.armed ? g.phase : 0;
        if (g.busyLeft > 0) {
            --g.busyLeft;
            digit = digit ? digit : 3;
        }
        return {'A', Hex(quint32(digit), 4)};
    }
    case 0x03:
        return {'A', Hex(quint32(g.unitStep), 4)};
    case 0x04: {
        QByteArray out;
        for (int i = 0; i < 4; ++i)
            out += Hex(quint8(g.modelName.leftJustified(4, ' ').at(i)), 2);
        return {'A', out};
    }
    case 0x05:
        return {'A', Hex(quint32(g.basePeriod), 4)};
    default:
        if (dn >= 0x11 && dn - 0x11 < g.channels)
            return {'A', "00" + Hex(quint32(CodeOf(g, dn - 0x11)), 2)};
        return {'C', {}};
    }
}

// "C1": the set-up, start and stop of a sampling run.
AmpSim::Reply AmpSim::GraphWrite(Station& st, const QByteArray& data) {
    if (data.size() < 2 || !IsHex(data.left(2)))
        return {'D', {}};
    MachineAdvance();
    GraphSim& g = st.graph;
    const int dn = data.left(2).toInt(nullptr, 16);
    const QByteArray v = data.mid(2);
    // Trigger fields of the other axes end in "F0"/"F1".
    const bool ok = IsHex(v);
    switch (dn) {
    case 0x00:
        if (v.size() != 12 || !ok)
            return {'D', {}};
        g.chSet = v;
        return {'A', {}};
    case 0x01:
        if (v.size() != 4 || !ok)
            return {'D', {}};
        g.interval = v.toInt(nullptr, 16);
        return {'A', {}};
    case 0x02:
    case 0x03: {
        if (v.size() != 4 || !ok || v[0] > '8' || (v[1] != '0' && v[1] != '1'))
            return {'D', {}};
        // An analog source must be a channel the amplifier offers.
        const int src = CodeValue(v.mid(2));
        if (dn == 0x03 && v.mid(2, 1) != "F" && (src < 0 || src >= g.channels))
            return {'D', {}};
        g.trigField = v;
        g.trigAnalog = dn == 0x03;
        return {'A', {}};
    }
    case 0x04:
        if (v.size() != 4 || !ok)
            return {'D', {}};
        g.trigLevel = qint16(v.toInt(nullptr, 16));
        return {'A', {}};
    case 0x05: {
        if (v != GuardValue)
            return {'D', {}};
        g.armed = true;
        g.busyLeft = g.busyPolls;
        g.readPtr = 0;
        g.starts++;
        g.periodTicks = (g.basePeriod + 1) + g.interval * (g.unitStep + 1);
        g.armTick = machTick_;
        g.nextTick = machTick_ + 1;
        const int p = g.trigField.left(1).toInt();
        g.pre = int((long long)g.buffSize * (9 - p) * 10 / 100);
        g.taking.clear();
        g.havePrev = false;
        g.trigIndex = -1;
        g.phase = 2;
        return {'A', {}};
    }
    case 0x06:
        if (v != GuardValue)
            return {'D', {}};
        g.armed = false;
        g.busyLeft = 0;
        g.phase = 0;
        g.taking.clear();
        g.stops++;
        return {'A', {}};
    default:
        return {'C', {}};
    }
}

// "C2": clears one per-channel entry (two hex digits, then four).
AmpSim::Reply AmpSim::GraphZero(Station& st, const QByteArray& data) {
    if (data.size() != 6 || !IsHex(data))
        return {'D', {}};
    st.graph.zeroed.push_back(data);
    return {'A', {}};
}

// "42": sample j, asked for by the low byte of its number.
AmpSim::Reply AmpSim::GraphSample(Station& st, const QByteArray& data) {
    if (data.size() != 2 || !IsHex(data))
        return {'D', {}};
    GraphSim& g = st.graph;
    const int low = data.toInt(nullptr, 16);
    // The nearest sample with that low byte at or behind the pointer: a
    // resent request gets the same sample again.
    int j = (g.readPtr & ~0xFF) | low;
    if (j > g.readPtr)
        j -= 256;
    if (j < g.readPtr - 128)
        j += 256;
    if (j < 0)
        j += 256;
    const int n = int(g.dig.size());
    g.sampleReads++;
    QByteArray out = "000";
    if (j >= 0 && j < n) {
        out += Hex(g.dig[size_t(j)], 1) + Hex(quint16(g.a1[size_t(j)]), 4) +
               Hex(quint16(g.a2[size_t(j)]), 4);
        g.readPtr = std::max(g.readPtr, j + 1);
    } else {
        out += "000000000";
    }
    return {'A', out};
}

// "43": scale exponent of channel index (data number + channel data number - 17).
AmpSim::Reply AmpSim::GraphExponent(Station& st, const QByteArray& data) {
    if (data.size() != 2 || !IsHex(data))
        return {'D', {}};
    const auto it = st.graph.exponent.find(data.toInt(nullptr, 16));
    return {'A', it == st.graph.exponent.end() ? QByteArray("0000") : it->second};
}

} // namespace sim
