// The simulated amplifier's diagnosis requests.
//   "3C"/"00" number of reasons why the motor does not turn (9); "3C"/b the
//     code of reason b, four characters (9; types other than 1-3 and 8).
//   "3D"/a c  item c of reason a, a blank and eleven characters of text,
//     NUL characters past the reason's last item (17; types 1-3 and 8).
//   "3E"/"00" number of power-ons, "3E"/"01" power-on hours (13).
//   "3F"/0A..0F the load-inertia values: motor, load and total inertia
//     (10^-6 kg m^2), viscous friction (10^-5 N m s/rad), estimation
//     progress (%), inertia ratio x 10; unsigned 16 bits (9).
//   "4A"/00..07 absolute encoder, signed 32 bits (13): position from home
//     (pulses), revolutions from home, multi-turn data, one-turn position,
//     both at the home position setting, absolute position now and at home.
//   "4B"/decimal n + 1..n + 3 (n 20, type 2 11): the older types' texts of
//     the position from home and of the home position's multi-turn data and
//     one-turn position, twelve characters right-aligned (17).
//   "4C"/dn the older types' scale items as data items (13): type 1 04 and
//     05, types 3 and 8 05 and 06: electronic gear denominator, numerator.
//   "4D"/0A..0D the encoder's multi-turn data (even) and one-turn position
//     (odd) as monitor values (17).
//   "3B"/"00" stored offset (mV), "3B"/"01" input voltage (0.01 V), signed
//     16 bits (9); "3B"/"10" input voltage as a monitor value (17).
//   "BB"/"00" + guard, or "01" + guard + "0000" (the older types' table
//     field): start the offset adjustment (5).
//   "4F"/"00" the name, four character codes (13); "CF"/"00" + eight
//     digits writes it (5).
//   "0B"/"02" the software number, a blank and fifteen characters (21);
//     "0B"/"10" the motor code, six characters and "00" (13); "0B"/"11"
//     the encoder resolution, unsigned 32 bits (13).
// The older types also read the stored offset as the memory word 20001E5E.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"


#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr qint64 PulsesPerRev = 131072;
constexpr quint32 OffsetCell = 0x20001E5E;

// The katakana reason the older types split over two items, and the item
// that completes it (character 5 the internal speed's number).
const QByteArray SplitReason("\xC5\xB2\xCC\xDE\xBF\xB8\xC4\xDE\xBE\xB2\x20", 11);

bool OldDiag(int type) {
    return type == 1 || type == 2 || type == 3 || type == 8;
}

qint64 FloorDiv(qint64 a, qint64 b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

QByteArray Signed32(qint64 v) {
    return Hex(quint32(v & 0xFFFFFFFF), 8);
}

QByteArray Word16(double v) {
    return Hex(quint32(std::clamp(std::llround(v), 0LL, 65535LL)), 4);
}

int Clamp16(int v) {
    return std::clamp(v, -32768, 32767);
}

QByteArray TextItem(const char* t) {
    return QByteArray(t).leftJustified(11, ' ').left(11);
}

} // namespace

bool AmpSim::DiagDispatch(Station& st, const QByteArray& cmd, const QByteArray& data, Reply& out) {
    using Handler = Reply (AmpSim::*)(Station&, const QByteArray&);
    static const std::map<QByteArray, Handler> table = {
        {"3C", &AmpSim::ReasonRead},  {"3D", &AmpSim::ReasonItem},  {"3E", &AmpSim::PowerOnRead},
        {"3F", &AmpSim::InertiaRead}, {"4A", &AmpSim::EncoderRead}, {"4B", &AmpSim::EncoderText},
        {"4C", &AmpSim::ScaleRead},   {"4D", &AmpSim::EncoderMoni}, {"3B", &AmpSim::OffsetRead},
        {"BB", &AmpSim::OffsetStart}, {"4F", &AmpSim::NameRead},    {"CF", &AmpSim::NameWrite},
        {"0B", &AmpSim::IdentRead},
    };
    auto h = table.find(cmd);
    if (h == table.end())
        return false;
    DiagAdvance(st);
    out = (this->*h->second)(st, data);
    return true;
}

// Brings the load-inertia estimate and a running offset adjustment up to now.
void AmpSim::DiagAdvance(Station& st) {
    TestAdvance(st);
    DiagState& d = st.diag;
    const double now = AmpClock();
    if (d.started < 0)
        d.started = now;
    if (d.adjustEnd >= 0 && now >= d.adjustEnd) {
        // The amplifier has measured the input: its offset cancels it.
        d.offsetMv = Clamp16(-d.strayMv);
        d.adjustEnd = -1;
    }
}

void AmpSim::DiagMotorMoved(Station& st) {
    static const machinesim::TwoInertia machine;
    DiagState& d = st.diag;
    d.inertia.feed(machine, st.top.vel - d.lastRpm);
    d.lastRpm = st.top.vel;
}

bool AmpSim::DiagCell(Station& st, quint32 address, quint32& word) {
    if (!OldDiag(opt_.ampType) || (address & ~1u) != OffsetCell)
        return false;
    DiagAdvance(st);
    word = quint16(st.diag.offsetMv);
    return true;
}

// The reasons of the station's state: none while the motor turns.
std::vector<QByteArray> AmpSim::ReasonCodesOf(Station& st) {
    if (st.diag.reasonCodes)
        return *st.diag.reasonCodes;
    const TestOp& t = st.top;
    std::vector<QByteArray> r;
    if (std::abs(t.vel) >= 1 || std::abs(st.moni.speed) >= 1)
        return r;
    if (st.alarm)
        r.push_back("0001");
    if (t.mode == '0' && (t.input & 1) == 0)
        r.push_back("0002");
    const int stroke = t.strokeForce >= 0 ? t.strokeForce
                                          : (t.pos < t.fwdLimit ? 2 : 0) | (t.pos > t.revLimit ? 4 : 0);
    if ((stroke & 2) == 0)
        r.push_back("0003");
    if ((stroke & 4) == 0)
        r.push_back("0004");
    if (t.mode != '0')
        r.push_back("0008");
    else if (r.empty())
        r.push_back("0005");
    return r;
}

std::vector<std::vector<QByteArray>> AmpSim::ReasonItemsOf(Station& st) {
    if (st.diag.reasonItems)
        return *st.diag.reasonItems;
    std::vector<std::vector<QByteArray>> out;
    for (const QByteArray& code : ReasonCodesOf(st)) {
        if (code == "0001")
            out.push_back({TextItem("ALARM")});
        else if (code == "0002")
            out.push_back({TextItem("SON OFF")});
        else if (code == "0003")
            out.push_back({TextItem("LSP OFF")});
        else if (code == "0004")
            out.push_back({TextItem("LSN OFF")});
        else if (code == "0005")
            out.push_back({TextItem("SPEED CMD 0")});
        else if (code == "0008" && st.top.speed == 0)
            out.push_back({SplitReason, TextItem(" SPD1")}); // JOG runs at internal speed 1
        else if (code == "0008")
            out.push_back({TextItem("TEST WAIT")});
    }
    return out;
}

AmpSim::Reply AmpSim::ReasonRead(Station& st, const QByteArray& data) {
    if (!IsHex(data) || data.size() > 2)
        return {'C', {}};
    DiagState& d = st.diag;
    const bool old = OldDiag(opt_.ampType);
    const int dn = data.toInt(nullptr, 16);
    if (dn == 0) {
        d.reasonsTaken = true;
        if (old)
            d.itemsTaken = ReasonItemsOf(st);
        else
            d.codesTaken = ReasonCodesOf(st);
        return {'A', Hex(quint32(old ? d.itemsTaken.size() : d.codesTaken.size()), 4)};
    }
    if (old)
        return {'C', {}};
    const std::vector<QByteArray> codes = d.reasonsTaken ? d.codesTaken : ReasonCodesOf(st);
    if (size_t(dn) > codes.size())
        return {'C', {}};
    return {'A', codes[size_t(dn - 1)].leftJustified(4, ' ').left(4)};
}

AmpSim::Reply AmpSim::ReasonItem(Station& st, const QByteArray& data) {
    if (!OldDiag(opt_.ampType) || data.size() < 2 || !IsHex(data))
        return {'C', {}};
    const int a = data.left(data.size() - 1).toInt(nullptr, 16);
    const int c = data.right(1).toInt(nullptr, 16);
    DiagState& d = st.diag;
    const auto entries = d.reasonsTaken ? d.itemsTaken : ReasonItemsOf(st);
    if (a < 1 || size_t(a) > entries.size() || c < 1 || c > 4)
        return {'C', {}};
    const std::vector<QByteArray>& items = entries[size_t(a - 1)];
    const QByteArray t = size_t(c) <= items.size() ? items[size_t(c - 1)].leftJustified(11, ' ').left(11)
                                                    : QByteArray(11, '\0');
    return {'A', "0" + t};
}

quint32 AmpSim::OperatingHours(const Station& st) const {
    const DiagState& d = st.diag;
    if (d.hoursFixed)
        return *d.hoursFixed;
    return d.hoursAtStart + (d.started < 0 ? 0 : quint32((AmpClock() - d.started) / 3600.0));
}

AmpSim::Reply AmpSim::PowerOnRead(Station& st, const QByteArray& data) {
    if (data == "00")
        return {'A', Hex(st.diag.powerOns, 8)};
    if (data == "01")
        return {'A', Hex(OperatingHours(st), 8)};
    return {'C', {}};
}

AmpSim::Reply AmpSim::InertiaRead(Station& st, const QByteArray& data) {
    if (!IsHex(data) || data.size() > 2)
        return {'C', {}};
    const int k = data.toInt(nullptr, 16) - 0x0A;
    if (k < 0 || k > 5)
        return {'A', "0000"}; // data numbers below the values read 0
    const DiagState& d = st.diag;
    if (d.inertiaWords)
        return {'A', Hex((*d.inertiaWords)[size_t(k)], 4)};
    static const machinesim::TwoInertia m;
    const double jm = m.Jm * 1e6, ratio = d.inertia.ratio;
    const double values[6] = {jm,
                              ratio * jm,
                              (1 + ratio) * jm,
                              (m.Dm + m.DL) * 1e5,
                              100 * d.inertia.progress(),
                              ratio * 10};
    return {'A', Word16(values[k])};
}

AmpSim::Reply AmpSim::EncoderRead(Station& st, const QByteArray& data) {
    if (data.size() != 2 || !IsHex(data))
        return {'C', {}};
    const DiagState& d = st.diag;
    const qint64 a = d.encBase + std::llround(st.top.pos), h = d.encHome;
    const qint64 ma = FloorDiv(a, PulsesPerRev), mh = FloorDiv(h, PulsesPerRev);
    const qint64 values[8] = {a - h, ma - mh, ma, a - ma * PulsesPerRev, mh, h - mh * PulsesPerRev, a, h};
    const int dn = data.toInt(nullptr, 16);
    if (dn > 7)
        return {'C', {}};
    return {'A', Signed32(values[dn])};
}

AmpSim::Reply AmpSim::EncoderText(Station& st, const QByteArray& data) {
    bool ok = false;
    const int dn = data.toInt(&ok, 10);
    if (!ok || data.size() != 2)
        return {'C', {}};
    const DiagState& d = st.diag;
    const qint64 a = d.encBase + std::llround(st.top.pos), h = d.encHome;
    const qint64 mh = FloorDiv(h, PulsesPerRev);
    const int n = opt_.ampType == 2 ? 11 : 20;
    qint64 v = 0;
    if (dn == n + 1)
        v = a - h;
    else if (dn == n + 2)
        v = mh;
    else if (dn == n + 3)
        v = h - mh * PulsesPerRev;
    return {'A', QByteArray::number(v).rightJustified(12, ' ')};
}

AmpSim::Reply AmpSim::ScaleRead(Station& st, const QByteArray& data) {
    if (data.size() != 2 || !IsHex(data))
        return {'C', {}};
    const int dn = data.toInt(nullptr, 16);
    const int first = opt_.ampType == 1 ? 4 : 5; // the denominator, then the numerator
    qint32 v = 0;
    if (dn == first)
        v = st.top.gearDen;
    else if (dn == first + 1)
        v = st.top.gearNum;
    return {'A', "10" + Hex(quint32(v) & 0xFFFFFF, 6)};
}

AmpSim::Reply AmpSim::EncoderMoni(Station& st, const QByteArray& data) {
    if (data.size() != 2 || !IsHex(data))
        return {'C', {}};
    const int dn = data.toInt(nullptr, 16);
    const qint64 a = st.diag.encBase + std::llround(st.top.pos);
    const qint64 ma = FloorDiv(a, PulsesPerRev);
    qint64 v = 0;
    if (dn >= 0x0A && dn <= 0x0D)
        v = dn % 2 == 0 ? ma : a - ma * PulsesPerRev;
    return {'A', "  00" + Signed32(v)};
}

AmpSim::Reply AmpSim::OffsetRead(Station& st, const QByteArray& data) {
    const DiagState& d = st.diag;
    const int inputMv = d.strayMv + d.offsetMv;
    if (data == "00")
        return {'A', Hex(quint16(d.offsetMv), 4)};
    if (data == "01")
        return {'A', Hex(quint16(Clamp16(int(std::lround(inputMv / 10.0)))), 4)};
    if (data == "10")
        return {'A', "  40" + Signed32(inputMv)};
    return {'C', {}};
}

AmpSim::Reply AmpSim::OffsetStart(Station& st, const QByteArray& data) {
    const bool now = data == QByteArray("00") + GuardValue;
    const bool table = data == QByteArray("01") + GuardValue + "0000" && OldDiag(opt_.ampType);
    if (!now && !table)
        return {data.startsWith("00") || data.startsWith("01") ? 'D' : 'C', {}};
    DiagState& d = st.diag;
    d.adjustEnd = AmpClock() + d.adjustSeconds;
    ++d.adjustStarts;
    if (d.adjustSeconds <= 0)
        DiagAdvance(st);
    return {'A', {}};
}

AmpSim::Reply AmpSim::IdentRead(Station& st, const QByteArray& data) {
    const DiagState& d = st.diag;
    if (data == "02") {
        const QByteArray v = UnitStation(st) ? QByteArray("UNIT SW A1.20") : QByteArray("AXIS SW B3.04");
        return {'A', " " + v.leftJustified(15, ' ')};
    }
    if (data == "10")
        return {'A', d.motorCode.leftJustified(6, ' ').left(6) + "00"};
    if (data == "11")
        return {'A', Hex(d.resolution, 8)};
    return {'C', {}};
}

AmpSim::Reply AmpSim::NameRead(Station& st, const QByteArray& data) {
    if (data != "00")
        return {'C', {}};
    QByteArray name = st.diag.name;
    if (name.isEmpty()) {
        for (const auto& [no, s] : stations_)
            if (&s == &st)
                name = "AX" + QByteArray::number(no).rightJustified(2, '0');
    }
    QByteArray out;
    for (char c : name.leftJustified(4, ' ').left(4))
        out += Hex(quint8(c), 2);
    return {'A', out};
}

AmpSim::Reply AmpSim::NameWrite(Station& st, const QByteArray& data) {
    if (data.left(2) != "00")
        return {'C', {}};
    const QByteArray codes = data.mid(2);
    if (codes.size() != 8 || !IsHex(codes))
        return {'D', {}};
    st.diag.name = QByteArray::fromHex(codes);
    return {'A', {}};
}

void AmpSim::SetReasonCodes(int station, std::optional<std::vector<QByteArray>> codes) {
    std::lock_guard lk(mu_);
    stations_[station].diag.reasonCodes = std::move(codes);
}

void AmpSim::SetReasonItems(int station,
                            std::optional<std::vector<std::vector<QByteArray>>> entries) {
    std::lock_guard lk(mu_);
    stations_[station].diag.reasonItems = std::move(entries);
}

void AmpSim::SetPowerOn(int station, quint32 count, quint32 hours) {
    std::lock_guard lk(mu_);
    stations_[station].diag.powerOns = count;
    stations_[station].diag.hoursFixed = hours;
}

void AmpSim::SetInertiaWords(int station, std::optional<std::array<quint16, 6>> words) {
    std::lock_guard lk(mu_);
    stations_[station].diag.inertiaWords = words;
}

void AmpSim::SetEncoder(int station, qint64 base, qint64 home) {
    std::lock_guard lk(mu_);
    stations_[station].diag.encBase = base;
    stations_[station].diag.encHome = home;
}

void AmpSim::SetAnalogInput(int station, int strayMv, int offsetMv, double adjustSeconds) {
    std::lock_guard lk(mu_);
    DiagState& d = stations_[station].diag;
    d.strayMv = strayMv;
    d.offsetMv = offsetMv;
    d.adjustSeconds = adjustSeconds;
}

void AmpSim::SetAmpName(int station, const QByteArray& fourChars) {
    std::lock_guard lk(mu_);
    stations_[station].diag.name = fourChars;
}

DiagState AmpSim::Diag(int station) {
    std::lock_guard lk(mu_);
    Station& st = stations_[station];
    DiagAdvance(st);
    return st.diag;
}

} // namespace sim
