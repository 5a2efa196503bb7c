// The simulated amplifier's monitor items, alarm details and their
// requests. Monitor requests: "09"/"00" the item count, "09"/80+k item k
// (17 characters: two blanks, decimals, display type, eight value
// characters), "09"/"F0" the extra value of the linear types, "89"/"00" +
// guard the clear of the cumulative items. Alarm details: "03"/"01" the
// second alarm, "03"/"20" and "03"/"22" the entry counts of the two
// parameter-error lists (older types: of the current and the second
// alarm), "03"/"21" and "03"/"23" the next entry of each list, "0D" and
// "0E" with entry and item digits the items of the older types.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

#include <cmath>

namespace sim {

namespace {

constexpr double MonitorPulsesPerRev = 131072;
constexpr double LeadMm = 10; // travel per revolution of the linear axes
constexpr double Pi = 3.14159265358979323846;

quint32 Wrap(double v) {
    return quint32(qint64(std::llround(std::fmod(v, 4294967296.0))));
}

using K = MoniKind;

// Rotary servo items (most types; the servo stations of the multi-axis types).
const std::vector<MoniDef> kRotary = {
    {K::FbPulses, '0', '0'},  {K::CmdPulses, '0', '0'}, {K::Droop, '0', '0'},
    {K::CmdFreq, '3', '0'},   {K::Speed, '0', '0'},     {K::SpeedCmd, '0', '0'},
    {K::Torque, '2', '0'},    {K::PeakLoad, '2', '0'},  {K::EffLoad, '2', '0'},
    {K::RegenLoad, '0', '0'}, {K::BusVolt, '0', '0'},   {K::AnaSpeed, '3', '0'},
    {K::AnaTorque, '3', '0'}, {K::InRevPos, '0', '0'},  {K::Inertia, '2', '0'},
    {K::Inputs, '0', '1'},
};
// Type 1: as the rotary set up to the inputs, then the line speed.
const std::vector<MoniDef> kType1 = {
    {K::FbPulses, '0', '0'},  {K::CmdPulses, '0', '0'}, {K::Droop, '0', '0'},
    {K::CmdFreq, '3', '0'},   {K::Speed, '0', '0'},     {K::SpeedCmd, '0', '0'},
    {K::Torque, '2', '0'},    {K::PeakLoad, '2', '0'},  {K::EffLoad, '2', '0'},
    {K::RegenLoad, '0', '0'}, {K::BusVolt, '0', '0'},   {K::AnaSpeed, '3', '0'},
    {K::InRevPos, '0', '0'},  {K::Inputs, '0', '1'},    {K::LineSpeed, '2', '0'},
};
// Type 3: positioning amplifier, every item a length.
const std::vector<MoniDef> kType3 = {
    {K::Position, '4', '0'}, {K::CmdPosition, '4', '0'}, {K::Remaining, '4', '0'},
    {K::Droop, '0', '0'},    {K::Speed, '0', '0'},       {K::Torque, '2', '0'},
    {K::PeakLoad, '2', '0'}, {K::BusVolt, '0', '0'},
};
// Type 8: positions first, the feed rate in row 6.
const std::vector<MoniDef> kType8 = {
    {K::Position, '4', '0'}, {K::CmdPosition, '4', '0'}, {K::Remaining, '4', '0'},
    {K::Speed, '0', '0'},    {K::Torque, '2', '0'},      {K::PeakLoad, '2', '0'},
    {K::FeedRate, '0', '0'}, {K::BusVolt, '0', '0'},     {K::Inputs, '0', '1'},
};
// Types 5 to 7: linear motors; the page adds the extra value after these.
const std::vector<MoniDef> kLinear = {
    {K::FbPulses, '0', '0'}, {K::CmdPulses, '0', '0'}, {K::Droop, '0', '0'},
    {K::Speed, '0', '0'},    {K::SpeedCmd, '0', '0'},  {K::Torque, '2', '0'},
    {K::PeakLoad, '2', '0'}, {K::EffLoad, '2', '0'},   {K::RegenLoad, '0', '0'},
    {K::BusVolt, '0', '0'},  {K::AnaSpeed, '3', '0'},  {K::Inputs, '0', '1'},
};
// The unit of the multi-axis types.
const std::vector<MoniDef> kUnit = {
    {K::BusVolt, '0', '0'},    {K::RegenLoad, '0', '0'}, {K::UnitTemp, '2', '0'},
    {K::InputPower, '3', '0'}, {K::AxisCount, '0', '0'}, {K::Inputs, '0', '1'},
};

} // namespace

const std::vector<MoniDef>& MoniItems(int ampType, bool unit) {
    if (unit && (ampType == 12 || ampType == 13))
        return kUnit;
    switch (ampType) {
    case 1:
        return kType1;
    case 3:
        return kType3;
    case 8:
        return kType8;
    case 5:
    case 6:
    case 7:
        return kLinear;
    default:
        return kRotary;
    }
}

bool AmpSim::UnitStation(const Station& st) const {
    const int type = opt_.ampType;
    if (type != 12 && type != 13)
        return false;
    const int unit = type == 12 ? opt_.unitStation : 0;
    auto it = stations_.find(unit);
    return it != stations_.end() && &it->second == &st;
}

// Brings the counts of a station up to now: they grow with the speed a test
// set and with the command travel of the test operation (its servo axis
// follows that command; the feedback lags it by the axis's position error).
static void Advance(MoniState& m, const TestOp& t, double now) {
    if (m.last < 0) {
        m.last = now;
        m.topPos = t.pos;
    }
    const double dt = now - m.last;
    m.last = now;
    const double pulses = m.speed / 60.0 * dt * MonitorPulsesPerRev + (t.pos - m.topPos);
    m.topPos = t.pos;
    m.fb += pulses;
    m.cmd += pulses;
    m.pos += pulses / MonitorPulsesPerRev * LeadMm;
}

void AmpSim::MoniAdvance(Station& st) {
    TestAdvance(st); // the servo axes to the amplifier's clock
    Advance(st.moni, st.top, AmpClock());
}

double AmpSim::MotorRpm(Station& st) {
    MoniAdvance(st);
    return st.moni.speed + st.axis.SpeedRpm();
}

static double TorquePct(const MoniState& m, double speed, double now) {
    const double base = std::abs(speed) / 3000.0 * 40.0 + 5.0;
    return base + (m.ripple ? 1.5 * std::sin(2 * Pi * 7 * now) : 0.0);
}

AmpSim::Reply AmpSim::MoniRead(Station& st, const QByteArray& data) {
    if (data.size() != 2 || !IsHex(data))
        return {'C', {}};
    const int dn = data.toInt(nullptr, 16);
    MoniState& m = st.moni;
    const double speed = MotorRpm(st);
    const double now = AmpClock();
    const double command = m.speed + st.axis.CommandRpm();
    const std::vector<MoniDef>& items = MoniItems(opt_.ampType, UnitStation(st));
    if (dn == 0x00)
        return {'A', Hex(quint32(m.count >= 0 ? m.count : int(items.size())), 4)};
    if (dn == 0xF0)
        return {'A', Hex(m.extra, 4)};
    const int k = dn - 0x80;
    if (k < 0 || k >= int(items.size()))
        return {'C', {}};
    const MoniDef& d = items[size_t(k)];
    const double wob = m.ripple ? std::sin(2 * Pi * 3 * now) : 0.0;
    const double torque = TorquePct(m, m.speed, now) + st.axis.TorquePercent();
    m.peak = std::max(m.peak, std::abs(torque));
    // The speed a test set keeps a steady position deviation; the axis its own.
    const double droopSet = m.speed / 60.0 * MonitorPulsesPerRev / 40.0;
    const double droop = droopSet + st.axis.PositionError();
    double v = 0;
    switch (d.kind) {
    case K::FbPulses:
        v = m.fb - st.axis.PositionError();
        break;
    case K::CmdPulses:
        v = m.cmd + droopSet;
        break;
    case K::Droop:
        v = droop;
        break;
    case K::CmdFreq:
        v = command / 60.0 * MonitorPulsesPerRev / 1000.0 * 100.0;
        break;
    case K::Speed:
        v = speed + 2.0 * wob;
        break;
    case K::SpeedCmd:
        v = command;
        break;
    case K::Torque:
        v = torque * 10.0;
        break;
    case K::PeakLoad:
        v = m.peak * 10.0;
        break;
    case K::EffLoad:
        v = torque * 7.0;
        break;
    case K::RegenLoad:
        v = 2;
        break;
    case K::BusVolt:
        v = 283 + 1.0 * wob;
        break;
    case K::AnaSpeed:
        v = speed / 3000.0 * 1000.0;
        break;
    case K::AnaTorque:
        v = torque / 100.0 * 1000.0;
        break;
    case K::InRevPos:
        v = std::fmod(std::abs(m.fb - st.axis.PositionError()), MonitorPulsesPerRev);
        break;
    case K::Inertia:
        v = 35;
        break;
    case K::LineSpeed:
        v = speed * 0.05 * 10.0;
        break;
    case K::Position:
        v = m.pos * 1000.0;
        break;
    case K::CmdPosition:
        v = (m.pos + droop / MonitorPulsesPerRev * LeadMm) * 1000.0;
        break;
    case K::Remaining:
        v = 0;
        break;
    case K::FeedRate:
        v = speed * LeadMm / 1.0;
        break;
    case K::UnitTemp:
        v = 412 + 3.0 * wob;
        break;
    case K::InputPower:
        v = 12 + std::abs(speed) / 30.0;
        break;
    case K::AxisCount:
        v = double(Axes().size());
        break;
    case K::Inputs:
        v = 0x00000C81;
        break;
    }
    quint32 raw = Wrap(std::round(v));
    if (auto p = m.pinned.find(k); p != m.pinned.end())
        raw = p->second;
    return {'A', QByteArray("  ") + d.decimals + d.display + Hex(raw, 8)};
}

AmpSim::Reply AmpSim::MoniClear(Station& st, const QByteArray& data) {
    if (data.left(2) != "00")
        return {'C', {}};
    if (data.mid(2) != GuardValue)
        return {'D', {}};
    MoniAdvance(st);
    MoniState& m = st.moni;
    m.fb = m.cmd = m.peak = 0;
    ++m.clears;
    return {'A', {}};
}

AmpSim::Reply AmpSim::AlarmMore(Station& st, const QByteArray& data) {
    const int type = opt_.ampType;
    const bool old = type == 1 || type == 2 || type == 3 || type == 8;
    auto number = [](int a) {
        return QByteArray("00") + (a ? Hex(quint32(a), 2) : QByteArray("FF"));
    };
    AlarmDetail& d = st.detail;
    if (data == "01" && old)
        return {'A', number(st.alarm2)};
    if (data == "20" || data == "22") {
        const bool first = data == "20";
        size_t n = old ? d.items[first ? 0 : 1].size() : (first ? d.list1 : d.list2).size();
        (first ? st.cursor1 : st.cursor2) = 0;
        return {'A', Hex(quint32(n), 4)};
    }
    if ((data == "21" || data == "23") && !old) {
        const bool first = data == "21";
        const std::vector<QByteArray>& list = first ? d.list1 : d.list2;
        size_t& cur = first ? st.cursor1 : st.cursor2;
        // Past the end the list starts again, as a ring.
        if (list.empty())
            return {'A', "0000"};
        const QByteArray e = list[cur % list.size()];
        ++cur;
        return {'A', e.leftJustified(4, '0').left(4)};
    }
    return {'C', {}};
}

// Item c of entry b of the older types' list: data "bc" in hexadecimal
// without leading zeros; twelve data characters. False for a malformed field.
static bool MonitorItemOf(const std::vector<std::vector<QByteArray>>& list, const QByteArray& data,
                   QByteArray& text) {
    if (data.size() < 2 || !IsHex(data))
        return false;
    const int b = data.left(data.size() - 1).toInt(nullptr, 16);
    const int c = data.right(1).toInt(nullptr, 16);
    text.clear();
    if (b >= 1 && size_t(b) <= list.size() && c >= 1 && size_t(c) <= list[size_t(b - 1)].size())
        text = list[size_t(b - 1)][size_t(c - 1)];
    text = text.leftJustified(12, ' ').left(12);
    return true;
}

AmpSim::Reply AmpSim::ParamErrItem(Station& st, const QByteArray& data) {
    QByteArray t;
    return MonitorItemOf(st.detail.items[0], data, t) ? Reply{'A', t} : Reply{'C', {}};
}

AmpSim::Reply AmpSim::ParamErrItem2(Station& st, const QByteArray& data) {
    QByteArray t;
    return MonitorItemOf(st.detail.items[1], data, t) ? Reply{'A', t} : Reply{'C', {}};
}

void AmpSim::SetAlarm2(int station, int alarmNo) {
    std::lock_guard lk(mu_);
    stations_[station].alarm2 = alarmNo;
}

void AmpSim::SetAlarmDetail(int station, AlarmDetail d) {
    std::lock_guard lk(mu_);
    stations_[station].detail = std::move(d);
}

void AmpSim::SetMotorSpeed(int station, double rpm) {
    std::lock_guard lk(mu_);
    Station& st = stations_[station];
    MoniAdvance(st);
    st.moni.speed = rpm;
}

void AmpSim::SetMoniRipple(int station, bool on) {
    std::lock_guard lk(mu_);
    stations_[station].moni.ripple = on;
}

void AmpSim::SetMoniValue(int station, int index, quint32 raw) {
    std::lock_guard lk(mu_);
    Station& st = stations_[station];
    MoniAdvance(st);
    MoniState& m = st.moni;
    const std::vector<MoniDef>& items = MoniItems(opt_.ampType, UnitStation(st));
    const MoniKind k =
        index >= 0 && index < int(items.size()) ? items[size_t(index)].kind : MoniKind::Inputs;
    const double s = double(qint32(raw));
    if (k == MoniKind::FbPulses)
        m.fb = s;
    else if (k == MoniKind::CmdPulses)
        m.cmd = s;
    else
        m.pinned[index] = raw;
}

void AmpSim::SetMoniExtra(int station, quint32 value) {
    std::lock_guard lk(mu_);
    stations_[station].moni.extra = value & 0xFFFF;
}

void AmpSim::SetMoniCount(int station, int count) {
    std::lock_guard lk(mu_);
    stations_[station].moni.count = count;
}

int AmpSim::MoniClears(int station) const {
    std::lock_guard lk(mu_);
    auto it = stations_.find(station);
    return it == stations_.end() ? 0 : it->second.moni.clears;
}

} // namespace sim
