// The graph's sampling runs: the amplifier takes a record of a motor
// following a speed profile (command, speed, torque, position error and
// status signals) once started, reports busy for a few polls, then hands
// the record out sample by sample.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

#include <cmath>

namespace sim {

namespace {

int CodeOf(const GraphSim& g, int k) {
    return k < int(g.codes.size()) ? g.codes[size_t(k)] : k;
}

qint16 Clip16(double v) {
    return qint16(std::clamp(std::lround(v), -32768L, 32767L));
}

// Takes the record: a trapezoidal speed command starting at the trigger
// position, the motor following it through a first-order lag, torque from
// its acceleration, the position error the lag leaves, and four signals.
void TakeRecord(GraphSim& g) {
    const int n = g.buffSize;
    int startAt = n / 10;
    if (g.trigField.size() == 4 && g.trigField.mid(2, 2) != "FF" && g.trigField.mid(2, 1) != "F") {
        const int p = g.trigField.left(1).toInt();
        startAt = n * (9 - std::clamp(p, 0, 8)) / 10;
    }
    std::vector<double> cmd(static_cast<size_t>(n)), spd(cmd), trq(cmd), err(cmd);
    const double top = 3000, ramp = std::max(n / 10, 1), hold = std::max(n / 4, 1);
    const double tau = std::max(n / 40.0, 1.0);
    double v = 0, e = 0;
    for (int i = 0; i < n; ++i) {
        const double k = i - startAt;
        double c = 0;
        if (k >= 0 && k < ramp)
            c = top * k / ramp;
        else if (k >= ramp && k < ramp + hold)
            c = top;
        else if (k >= ramp + hold && k < 2 * ramp + hold)
            c = top * (2 * ramp + hold - k) / ramp;
        const double dv = (c - v) / tau;
        v += dv;
        e += (c - v) / 10;
        cmd[size_t(i)] = c;
        spd[size_t(i)] = v;
        trq[size_t(i)] = dv * 40 + (v > 1 ? 150 : v < -1 ? -150 : 0);
        err[size_t(i)] = e;
    }
    auto wave = [&](int code, int i) -> qint16 {
        switch (code) {
        case 0:
            return Clip16(cmd[size_t(i)]);
        case 1:
            return Clip16(spd[size_t(i)]);
        case 2:
            return Clip16(trq[size_t(i)]);
        case 3:
            return Clip16(err[size_t(i)]);
        default:
            return Clip16(1000 * std::sin(2 * M_PI * (code % 7 + 1) * i / n));
        }
    };
    // Analog channel of a channel-setting code: the channel whose data
    // number gave that code; "FF" is off.
    auto chanOf = [&](const QByteArray& code) -> int {
        if (code == "FF" || !IsHex(code))
            return -1;
        const int idx = code.toInt(nullptr, 16);
        return idx < g.channels ? CodeOf(g, idx) : -1;
    };
    const int c1 = chanOf(g.chSet.mid(8, 2)), c2 = chanOf(g.chSet.mid(10, 2));
    g.a1.assign(size_t(n), 0);
    g.a2.assign(size_t(n), 0);
    g.dig.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        if (c1 >= 0)
            g.a1[size_t(i)] = wave(c1, i);
        if (c2 >= 0)
            g.a2[size_t(i)] = wave(c2, i);
        const bool servo = true, running = cmd[size_t(i)] != 0;
        const bool zeroSpeed = std::fabs(spd[size_t(i)]) < 50;
        const bool inPos = std::fabs(cmd[size_t(i)] - spd[size_t(i)]) < 30 && !running;
        g.dig[size_t(i)] =
            quint8((servo ? 1 : 0) | (running ? 2 : 0) | (zeroSpeed ? 4 : 0) | (inPos ? 8 : 0));
    }
}

} // namespace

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
    GraphSim& g = st.graph;
    const int dn = data.toInt(nullptr, 16);
    switch (dn) {
    case 0x00:
        return {'A', Hex(quint32(g.channels), 4)};
    case 0x01:
        return {'A', Hex(quint32(g.buffSize), 4)};
    case 0x02: {
        int digit = 0;
        if (g.armed && g.busyLeft > 0) {
            digit = 1 + (g.busyPolls - g.busyLeft) % 3;
            if (--g.busyLeft == 0) {
                g.armed = false;
                TakeRecord(g);
            }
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
    case 0x03:
        if (v.size() != 4 || !ok)
            return {'D', {}};
        g.trigField = v;
        g.trigAnalog = dn == 0x03;
        return {'A', {}};
    case 0x04:
        if (v.size() != 4 || !ok)
            return {'D', {}};
        g.trigLevel = qint16(v.toInt(nullptr, 16));
        return {'A', {}};
    case 0x05:
        if (v != GuardValue)
            return {'D', {}};
        g.armed = true;
        g.busyLeft = std::max(g.busyPolls, 1);
        g.readPtr = 0;
        g.starts++;
        return {'A', {}};
    case 0x06:
        if (v != GuardValue)
            return {'D', {}};
        g.armed = false;
        g.busyLeft = 0;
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
    const int k = data.toInt(nullptr, 16);
    auto it = st.graph.exponent.find(k);
    return {'A', it == st.graph.exponent.end() ? QByteArray("0000") : it->second};
}

} // namespace sim
