// The simulated amplifier's commands: what each request does to the model
// of a station and what it answers. Error letters: "B" unknown command, "C"
// unknown data number, "D" data out of range or malformed, "E" read-only.
// Reply data lengths follow the reply lengths: 5 characters carry no data,
// 9 carry 4, 13 carry 8, 21 carry 16.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

#include <cmath>

namespace sim {

namespace {

qint64 Signed24(quint32 raw) {
    raw &= 0xFFFFFF;
    return raw >= 0x800000 ? qint64(raw) - 0x1000000 : qint64(raw);
}

// Decimal places of a decimal item's F2 ("0": none, "3": two).
int Decimals(char f2) {
    return (f2 >= '1' && f2 <= '9') ? f2 - '1' : 0;
}

int HexVal(char c) {
    return QByteArray(1, c).toInt(nullptr, 16);
}

bool OldType(int type) {
    return type >= 1 && type <= 8;
}
bool UnitType(int type) {
    return type == 12 || type == 13;
}

// Value reply of an item store: F1 F2 and six digits.
bool ReadStore(const std::map<int, Item>& store, const QByteArray& data, QByteArray& out) {
    if (!IsHex(data) || data.size() > 4)
        return false;
    auto it = store.find(data.toInt(nullptr, 16));
    if (it == store.end())
        return false;
    out = QByteArray(1, it->second.f1) + it->second.f2 + Hex(it->second.raw, 6);
    return true;
}

// Data number, K, d, six digits. A decimal value arrives with d-1 decimal
// places and is rescaled to the item's own; a hexadecimal item stores the
// digits as sent.
char WriteStore(std::map<int, Item>& store, const QByteArray& data) {
    if (data.size() < 10)
        return 'D';
    const QByteArray dn = data.left(data.size() - 8);
    const char d = data[data.size() - 7];
    const QByteArray digits = data.right(6);
    if (!IsHex(dn) || !IsHex(digits) || !IsHex(QByteArray(1, d)) || !IsHex(data.mid(dn.size(), 1)))
        return 'D';
    auto it = store.find(dn.toInt(nullptr, 16));
    if (it == store.end())
        return 'C';
    Item& i = it->second;
    if ((HexVal(i.f1) & 8) != 0)
        return 'E';
    const quint32 raw = digits.toUInt(nullptr, 16);
    if ((HexVal(i.f1) & 1) == 0) {
        i.raw = raw;
        return 'A';
    }
    const int sent = d == '0' ? 0 : HexVal(d) - 1;
    const double v = double(Signed24(raw)) * std::pow(10.0, Decimals(i.f2) - sent);
    const qint64 stored = qint64(std::llround(v));
    if (stored < -0x800000 || stored > 0x7FFFFF)
        return 'D';
    i.raw = quint32(stored) & 0xFFFFFF;
    return 'A';
}

} // namespace

void AmpSim::Seed(int stationNo, Station& st) {
    const int type = opt_.ampType;
    const bool defined = SeedFromDefinitions(stationNo, st);
    if (!defined || OldType(type)) {
        // Data items of every type: one of each display kind (on the newer
        // types only without definitions, where "05" reaches parameters).
        st.items[0x01] = {'1', '0', 1234};
        st.items[0x02] = {'1', '3', 1234};
        st.items[0x03] = {'1', '2', quint32(-5) & 0xFFFFFF};
        st.items[0x04] = {'0', '0', 0x00ABCD};
        st.items[0x05] = {'0', '1', 0xFFF1A2};
        st.items[0x06] = {'9', '0', 42};
    }
    if (!defined) {
        // Parameters 0 to 31: decimal, some with decimals, one hexadecimal.
        for (int p = 0; p < 32; ++p)
            st.params[p] = {'1', char('0' + p % 3), quint32(100 + p + type)};
        st.params[0x1F] = {'0', '0', 0x000100};
        st.paraCount = 32;
    }
    TestSeed(st);
    if (type == 12 && stationNo == opt_.unitStation) {
        // The unit lists its own station at parameter 0A and the station of
        // axis k at 0B + k, up to 12.
        const std::vector<int> axes = Axes();
        st.params[0x0A] = {'1', '0', quint32(opt_.unitStation)};
        for (int k = 0; k < 8; ++k) {
            const int sta = k < int(axes.size()) ? axes[size_t(k)] : -1;
            st.params[0x0B + k] = {'1', '0', quint32(sta >= 0 ? sta : 0)};
        }
    }
    SeedDevAssign(stationNo, st);
    FcSeed(st);
    if (defined)
        TunSeed(stationNo, st);
}

AmpSim::Reply AmpSim::Dispatch(Station& st, const QByteArray& cmd, const QByteArray& data) {
    using Handler = Reply (AmpSim::*)(Station&, const QByteArray&);
    static const std::map<QByteArray, Handler> table = {
        {"05", &AmpSim::ReadItem},   {"84", &AmpSim::WriteItem},  {"15", &AmpSim::ReadParam},
        {"94", &AmpSim::WriteParam}, {"16", &AmpSim::ParamCount}, {"01", &AmpSim::OpStatus},
        {"03", &AmpSim::AlarmRead},  {"83", &AmpSim::AlarmReset}, {"93", &AmpSim::BlockWrite},
        {"13", &AmpSim::Reported},   {"06", &AmpSim::MemRead},    {"86", &AmpSim::MemWrite},
        {"07", &AmpSim::Identify},   {"00", &AmpSim::Status00},
        {"02", &AmpSim::MotorInfo},   {"12", &AmpSim::SignalRead}, {"92", &AmpSim::SignalWrite},
        {"1F", &AmpSim::AnaIdentify}, {"90", &AmpSim::TestEntryCmd},
        {"AD", &AmpSim::AnaSettingCmd}, {"2D", &AmpSim::AnaStatusCmd}, {"2E", &AmpSim::AnaSampleCmd},
        {"09", &AmpSim::MoniRead},   {"89", &AmpSim::MoniClear},  {"0D", &AmpSim::ParamErrItem},
        {"0E", &AmpSim::ParamErrItem2}, {"0A", &AmpSim::AlarmValueRead},
        {"0B", &AmpSim::UnitListRead}, {"0C", &AmpSim::IoRead}, {"0F", &AmpSim::FuncRead},
        {"41", &AmpSim::GraphRead},  {"C1", &AmpSim::GraphWrite}, {"C2", &AmpSim::GraphZero},
        {"42", &AmpSim::GraphSample}, {"43", &AmpSim::GraphExponent},
        {"8B", &AmpSim::TestModeCmd}, {"A0", &AmpSim::TestValueCmd}, {"A1", &AmpSim::TestSignalCmd},
        {"2A", &AmpSim::TestReadCmd}, {"A2", &AmpSim::TestOutputCmd},
        {"33", &AmpSim::HistRead},   {"B3", &AmpSim::HistClear},
        {"19", &AmpSim::PrgRead},    {"99", &AmpSim::PrgWrite},   {"1B", &AmpSim::PrgArgMin},
        {"1C", &AmpSim::PrgArgMax},  {"1D", &AmpSim::PrgWriteStatus}, {"1E", &AmpSim::PrgRegCount},
        {"AC", &AmpSim::TrialCmd},   {"2C", &AmpSim::TrialRead},
    };
    CheckAlarmTriggers(st, cmd, data);
    // The fully-closed items of types 10 and 11 share their codes with the
    // program test run's registers and rows of the other types.
    if (Reply r; FcDispatch(st, cmd, data, r))
        return r;
    if (Reply r; PrgTestDispatch(st, cmd, data, r))
        return r;
    auto h = table.find(cmd);
    if (h == table.end() && cmd.size() == 2 && (cmd[0] == '5' || (cmd[0] == 'D' && cmd[1] != '0')))
        return PtbCmd(st, cmd, data); // point table "50"-"57", "D1"-"D6"
    if (Reply r; h == table.end() && DiagDispatch(st, cmd, data, r))
        return r;
    if (h == table.end())
        return {'B', {}};
    return (this->*h->second)(st, data);
}

// "05" + data number: 13 characters. The data number has exactly two
// digits; any other width is malformed.
AmpSim::Reply AmpSim::ReadItem(Station& st, const QByteArray& data) {
    if (data.size() != 2)
        return {'D', {}};
    // Every parameter is also read as the data item of its number (the
    // gain-search check reads the parameter-block setting so); on the older
    // types their own data items 01 to 06 come first.
    QByteArray out;
    if (!ReadStore(st.items, data, out)) {
        TunBeforeRead(st, data);
        if (!ReadStore(st.params, data, out))
            return {'C', {}};
    }
    return {'A', out};
}

// "84": data number (exactly two digits), K, d, six digits; 5 characters.
AmpSim::Reply AmpSim::WriteItem(Station& st, const QByteArray& data) {
    if (data.size() != 10)
        return {'D', {}};
    const char r = WriteStore(st.items, data);
    if (r == 'C' && !OldType(opt_.ampType)) {
        // Tuning items take only values within their ranges.
        if (IsHex(data) && TunCheckWrite(st, data) != 'A')
            return {'D', {}};
        return {WriteStore(st.params, data), {}};
    }
    return {r, {}};
}

// "15" + parameter number: 13 characters.
AmpSim::Reply AmpSim::ReadParam(Station& st, const QByteArray& data) {
    QByteArray out;
    if (!ReadStore(st.params, data, out))
        return {'C', {}};
    return {'A', out};
}

// "94" + parameter write field: 5 characters.
AmpSim::Reply AmpSim::WriteParam(Station& st, const QByteArray& data) {
    const QByteArray dn = data.left(data.size() - 8);
    const int no = IsHex(dn) && data.size() >= 10 ? dn.toInt(nullptr, 16) : -1;
    if (no >= 0 && no == st.writeFailAt)
        return {'D', {}};
    const char r = WriteStore(st.params, data);
    auto m = st.writeMangle.find(no);
    if (r == 'A' && m != st.writeMangle.end())
        st.params[no].raw ^= m->second;
    return {r, {}};
}

// "16"/"00": number of parameters, 9 characters: those of the list, not
// the device-assignment parameters the amplifier keeps beyond it.
AmpSim::Reply AmpSim::ParamCount(Station& st, const QByteArray& data) {
    if (data != "00")
        return {'C', {}};
    return {'A', Hex(quint32(st.paraCount), 4)};
}

// "01"/"00": status digit, two zeros, stop cause (9 characters);
// "01"/"01": the status as eight digits (13 characters).
AmpSim::Reply AmpSim::OpStatus(Station& st, const QByteArray& data) {
    if (data == "00")
        return {'A', QByteArray(1, st.statusDigit) + "00" + st.stopCause};
    if (data == "01")
        return {'A', QByteArray("0000000") + st.statusDigit};
    return {'C', {}};
}

// "03": alarm number, 9 characters, the number in data characters 3-4, "FF"
// for none. Older types read it at "00", newer ones at "02"; the unit types
// read the unit's alarm (the first station with one) at "10".
AmpSim::Reply AmpSim::AlarmRead(Station& st, const QByteArray& data) {
    const int type = opt_.ampType;
    auto number = [](int a) {
        return QByteArray("00") + (a ? Hex(quint32(a), 2) : QByteArray("FF"));
    };
    if (data == (OldType(type) ? "00" : "02"))
        return {'A', number(st.alarm)};
    if (data == "10" && UnitType(type)) {
        for (const auto& [no, s] : stations_)
            if (s.alarm)
                return {'A', number(s.alarm)};
        return {'A', number(0)};
    }
    return AlarmMore(st, data);
}

// "83"/"00" + guard: alarm reset, 5 characters.
AmpSim::Reply AmpSim::AlarmReset(Station& st, const QByteArray& data) {
    if (data.left(2) != "00")
        return {'C', {}};
    if (data.mid(2) != GuardValue)
        return {'D', {}};
    st.alarm = 0;
    st.alarm2 = 0;
    return {'A', {}};
}

// "93"/"00" + guard starts, "93"/"01" + guard ends a block write; 5 characters.
AmpSim::Reply AmpSim::BlockWrite(Station& st, const QByteArray& data) {
    const QByteArray dn = data.left(2);
    if (dn != "00" && dn != "01")
        return {'C', {}};
    if (data.mid(2) != GuardValue)
        return {'D', {}};
    st.blockWrite = dn == "00";
    return {'A', {}};
}

// "13"/"00": count of parameters that need a power cycle; "13"/"10"+k: the
// k-th of them ("FFFF" past the list). 9 characters.
AmpSim::Reply AmpSim::Reported(Station& st, const QByteArray& data) {
    if (data == "00")
        return {'A', Hex(quint32(st.reported.size()), 4)};
    if (IsHex(data) && data.size() == 2 && data.toInt(nullptr, 16) >= 0x10) {
        const size_t k = size_t(data.toInt(nullptr, 16) - 0x10);
        return {'A', k < st.reported.size() ? Hex(quint32(st.reported[k]), 4) : "FFFF"};
    }
    return {'C', {}};
}

// "06"/"00" + address: the 16-bit word holding the address (older types
// 1-3 and 8: the byte in the low position), 9 characters; "06"/"01" +
// address: the 32-bit long, 13 characters. Big-endian; unwritten memory is 0.
AmpSim::Reply AmpSim::MemRead(Station& st, const QByteArray& data) {
    const QByteArray dn = data.left(2);
    const QByteArray addr = data.mid(2);
    if (dn != "00" && dn != "01")
        return {'C', {}};
    if (addr.size() != 8 || !IsHex(addr))
        return {'D', {}};
    const quint32 a = addr.toUInt(nullptr, 16);
    auto byte = [&](quint32 at) -> quint32 {
        auto i = st.memory.find(at);
        return i == st.memory.end() ? 0 : i->second;
    };
    const int type = opt_.ampType;
    if (quint32 cell = 0; dn == "00" && DiagCell(st, a, cell))
        return {'A', Hex(cell, 4)};
    if (dn == "00") {
        if (type == 1 || type == 2 || type == 3 || type == 8)
            return {'A', Hex(byte(a), 4)};
        const quint32 w = a & ~1u;
        return {'A', Hex(byte(w) << 8 | byte(w + 1), 4)};
    }
    const quint32 l = a & ~3u;
    return {'A', Hex(byte(l) << 24 | byte(l + 1) << 16 | byte(l + 2) << 8 | byte(l + 3), 8)};
}

// "86"/"00" + address + "00" + byte, "86"/"01" + address + word,
// "86"/"02" + address + long: 5 characters.
AmpSim::Reply AmpSim::MemWrite(Station& st, const QByteArray& data) {
    const QByteArray dn = data.left(2);
    const int width = dn == "00" ? 1 : dn == "01" ? 2 : dn == "02" ? 4 : 0;
    if (width == 0)
        return {'C', {}};
    const QByteArray addr = data.mid(2, 8);
    QByteArray value = data.mid(10);
    if (width == 1) {
        if (!value.startsWith("00"))
            return {'D', {}};
        value = value.mid(2);
    }
    if (addr.size() != 8 || !IsHex(addr) || value.size() != 2 * width || !IsHex(value))
        return {'D', {}};
    const quint32 a = addr.toUInt(nullptr, 16);
    const quint32 v = value.toUInt(nullptr, 16);
    for (int i = 0; i < width; ++i)
        st.memory[a + quint32(i)] = quint8(v >> (8 * (width - 1 - i)));
    return {'A', {}};
}

// "07"/"00" and "07"/"01", and "02"/"70" on types 10-15: identification,
// 21 characters. "07"/"02" on types 1-3: the software number, 21
// characters ("0", the 11-character number, four blanks).
AmpSim::Reply AmpSim::Identify(Station&, const QByteArray& data) {
    const int type = opt_.ampType;
    if (data == "02") {
        if (type > 3)
            return {'C', {}};
        return {'A', "0" + opt_.softwareNo.leftJustified(11, ' ').left(11) + "    "};
    }
    const bool literal = data == "70" && !OldType(type);
    if (data != "00" && data != "01" && !literal)
        return {'C', {}};
    const QByteArray text =
        QByteArray("SIMAMP T") + Hex(quint32(type), 2) + (data == "01" ? " OPT" : " V10");
    return {'A', "0" + text.leftJustified(15, ' ').left(15)};
}

std::vector<int> AmpSim::Axes() const {
    if (!opt_.axes.empty())
        return opt_.axes;
    std::vector<int> axes;
    for (int s : opt_.stations)
        if (s != opt_.unitStation)
            axes.push_back(s);
    return axes;
}

// "00"/"80": the unit's axis bit map (bit k: axis k present, bit 16: the
// additional unit), 13 characters; "00"/"90"+k: the station number of axis
// k as four decimal digits, 9 characters. On the other types station 0
// answers for the stations on its line the same way.
AmpSim::Reply AmpSim::UnitInfo(Station&, const QByteArray& data) {
    if (data.size() != 2 || !IsHex(data))
        return {'C', {}};
    const std::vector<int> axes = Axes();
    const int dn = data.toInt(nullptr, 16);
    if (dn == 0x80) {
        quint32 map = additionalUnit_ ? 1u << 16 : 0;
        for (size_t k = 0; k < axes.size() && k < 16; ++k)
            if (axes[k] >= 0)
                map |= 1u << k;
        return {'A', Hex(map, 8)};
    }
    // A place without an axis reads station 0.
    const size_t k = size_t(dn - 0x90);
    if (dn >= 0x90 && dn < 0xA0)
        return {'A', QByteArray::number(k < axes.size() && axes[k] >= 0 ? axes[k] : 0).rightJustified(4, '0')};
    return {'C', {}};
}

} // namespace sim
