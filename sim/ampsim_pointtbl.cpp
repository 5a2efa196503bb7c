// The point table of an amplifier with built-in positioning: a number of
// points, each with six values held as 24-bit numbers with the display
// type of their column. Reads and writes address a point by two
// hexadecimal digits; a write field is point, mode, decimals digit and six
// hexadecimal digits.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

namespace sim {

namespace {

bool HexField(const QByteArray& t, int& v) {
    bool ok = false;
    v = t.toInt(&ok, 16);
    return ok && !t.isEmpty() && t == t.toUpper();
}

// Point 1..count, or -1.
int PointOf(const PointTable& t, const QByteArray& field) {
    int p = 0;
    if (field.size() != 2 || !HexField(field, p) || p < 1 || p > t.count)
        return -1;
    return p;
}

} // namespace

PointTable AmpSim::Points(int station) const {
    std::lock_guard lk(mu_);
    auto s = stations_.find(station);
    return s == stations_.end() ? PointTable{} : s->second.ptb;
}

void AmpSim::SetPoints(int station, const PointTable& t) {
    std::lock_guard lk(mu_);
    auto s = stations_.find(station);
    if (s != stations_.end())
        s->second.ptb = t;
}

quint32& PointTable::At(int point, int col) {
    if (int(raw.size()) < point)
        raw.resize(size_t(point), std::array<quint32, 6>{});
    return raw[size_t(point - 1)][size_t(col - 1)];
}

AmpSim::Reply AmpSim::PtbCount(Station& st, const QByteArray& data) {
    if (data != "00")
        return {'C', {}};
    return {'A', Hex(quint32(st.ptb.count) & 0xFFFF, 4)};
}

AmpSim::Reply AmpSim::PtbStatus(Station& st, const QByteArray& data) {
    if (data != "00")
        return {'C', {}};
    return {'A', Hex8(st.ptb.status)};
}

// "5c" + point: F1 F2 and six digits of column c.
AmpSim::Reply AmpSim::PtbRead(Station& st, const QByteArray& cmd, const QByteArray& data) {
    const int c = cmd[1] - '0';
    const int p = PointOf(st.ptb, data);
    if (p < 0)
        return {'C', {}};
    PointTable& t = st.ptb;
    quint32 v = t.At(p, c);
    if (p == t.flipPoint && c == t.flipCol)
        v = (v + 1) & 0xFFFFFF;
    const char f2 = c == 1 ? t.posF2 : '0';
    return {'A', QByteArray(1, t.f1[size_t(c - 1)]) + f2 + Hex(v & 0xFFFFFF, 6)};
}

// "Dc" + point, mode, decimals digit, six digits. The amplifier keeps the
// digits as they come and shows them in its own unit: the unit of the table
// only moves the decimal point, so a position sent in another unit reads
// back with the amplifier's decimals (which the program reports).
AmpSim::Reply AmpSim::PtbWrite(Station& st, const QByteArray& cmd, const QByteArray& data) {
    const int c = cmd[1] - '0';
    if (data.size() != 10)
        return {'D', {}};
    const int p = PointOf(st.ptb, data.left(2));
    int digits = 0, d = 0;
    if (p < 0)
        return {'C', {}};
    if (data[2] != '0' || !HexField(data.mid(3, 1), d) || !HexField(data.mid(4), digits))
        return {'D', {}};
    PointTable& t = st.ptb;
    if ((QByteArray(1, t.f1[size_t(c - 1)]).toInt(nullptr, 16) & 8) != 0)
        return {'E', {}};
    if (p == t.refusePoint && c == t.refuseCol)
        return {'D', {}};
    t.At(p, c) = quint32(digits) & 0xFFFFFF;
    return {'A', {}};
}

AmpSim::Reply AmpSim::PtbCmd(Station& st, const QByteArray& cmd, const QByteArray& data) {
    if (cmd == "50")
        return PtbCount(st, data);
    if (cmd == "57")
        return PtbStatus(st, data);
    if (cmd.size() == 2 && cmd[1] >= '1' && cmd[1] <= '6')
        return cmd[0] == '5' ? PtbRead(st, cmd, data) : PtbWrite(st, cmd, data);
    return {'B', {}};
}

} // namespace sim
