// The simulated amplifier's fully-closed loop requests (types 10 and 11):
// "6A" + dn a monitor item (status form: two characters, the decimals digit,
// "0" for a signed value and eight digits; or eight or four characters),
// "EA" "00" + guard clears the item read last, "6B" + dn a status word,
// "6D" + dn a 32-bit value, "6E" + dn reads and "EE" writes a parameter
// as "05"/"84" do, the encoder items only while the parameter block holds
// the block value (else "E").
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

namespace sim {

namespace {

enum class MoniForm { Status, Hex8, Hex4 };

bool MoniFormOf(int dn, MoniForm& f, char& decimals) {
    decimals = '0';
    switch (dn) {
    case 0x00: case 0x03: case 0x04: case 0x10: case 0x12:
        f = MoniForm::Status;
        return true;
    case 0x11:
        f = MoniForm::Status;
        decimals = '2'; // load speed in r/min with one decimal
        return true;
    case 0x01: case 0x02: case 0x06: case 0x07: case 0x14: case 0x15:
        f = MoniForm::Hex8;
        return true;
    case 0x05: case 0x13:
        f = MoniForm::Hex4;
        return true;
    default:
        return false;
    }
}

// The parameter-block parameter and the encoder items of a type.
int BlockParam(int type) {
    return type == 11 ? 40 : 19;
}
bool EncoderItem(int no) {
    return no == 62 || no == 63;
}

} // namespace

void AmpSim::FcSeed(Station& st) {
    st.fc = FcState();
    st.fc.moni = {{0x00, 123456}, {0x01, 123400},    {0x02, 56},   {0x03, quint32(-12)},
                  {0x04, 7890},   {0x06, 0x00000003}, {0x07, 0},    {0x10, 65432},
                  {0x11, 15005},  {0x12, 8},          {0x14, 0x0001F00A}, {0x15, 0}};
    st.fc.direct = {{0x00, 0x00100000}, {0x01, 0xFFFF8000}};
}

bool AmpSim::FcDispatch(Station& st, const QByteArray& cmd, const QByteArray& data, Reply& out) {
    const int type = opt_.ampType;
    if (type != 10 && type != 11)
        return false;
    FcState& fc = st.fc;
    const bool dnOk = data.size() == 2 && IsHex(data);
    const int dn = dnOk ? data.toInt(nullptr, 16) : -1;
    if (cmd == "6A") {
        MoniForm f;
        char dec;
        if (!dnOk || !MoniFormOf(dn, f, dec)) {
            out = {'C', {}};
            return true;
        }
        fc.lastRead = dn;
        const quint32 v = fc.moni[dn];
        if (f == MoniForm::Status)
            out = {'A', QByteArray("00") + dec + '0' + Hex8(v)};
        else if (f == MoniForm::Hex8)
            out = {'A', Hex8(v)};
        else
            out = {'A', "00" + fc.encoderId.left(2).rightJustified(2, '0')};
        return true;
    }
    if (cmd == "EA") {
        if (data.left(2) != "00")
            out = {'C', {}};
        else if (data.mid(2) != GuardValue)
            out = {'D', {}};
        else if (fc.lastRead < 0)
            out = {'A', {}}; // nothing read yet: nothing to clear
        else {
            fc.moni[fc.lastRead] = 0;
            ++fc.clears;
            out = {'A', {}};
        }
        return true;
    }
    if (cmd == "6B") {
        quint32 w = 0;
        const quint32 sel = st.params.count(50) ? st.params[50].raw : 0;
        switch (dn) {
        case 0: w = st.servoOn ? 1u << testBits_[0] : 0; break;
        case 1: w = fc.encAlarm ? 1u << 28 : 0; break;
        case 2: {
            // Fully-closed control is in force with function 1, or with
            // function 2 while the input switches to the load side.
            const quint32 function = sel & 0xF;
            w = (function == 1 || (function == 2 && fc.loadSide)) ? 1u << 16 : 0;
            break;
        }
        case 3: w = fc.loadSide ? 1u : 0; break;
        default: out = {'C', {}}; return true;
        }
        out = {'A', Hex8(w)};
        return true;
    }
    if (cmd == "6D") {
        auto it = fc.direct.find(dn);
        out = it == fc.direct.end() ? Reply{'C', {}} : Reply{'A', Hex8(it->second)};
        return true;
    }
    if (cmd == "6E" || cmd == "EE") {
        const QByteArray dnText = cmd == "6E" ? data : data.left(2);
        const int no = dnText.size() == 2 && IsHex(dnText) ? dnText.toInt(nullptr, 16) : -1;
        const auto blk = st.params.find(BlockParam(type));
        const bool open = blk != st.params.end() && blk->second.raw == FcBlockValue;
        if (EncoderItem(no) && !open) {
            out = {'E', {}};
            return true;
        }
        if (cmd == "6E") {
            auto it = st.params.find(no);
            if (no < 0 || it == st.params.end()) {
                out = {'C', {}};
                return true;
            }
            out = {'A', QByteArray(1, it->second.f1) + it->second.f2 + Hex(it->second.raw, 6)};
            return true;
        }
        if (data.size() != 10) {
            out = {'D', {}};
            return true;
        }
        out = WriteParam(st, data); // the write field as "84" takes it
        return true;
    }
    return false;
}

void AmpSim::SetFcMonitor(int station, int dataNo, quint32 value) {
    std::lock_guard lk(mu_);
    stations_[station].fc.moni[dataNo] = value;
}
void AmpSim::SetFcDirect(int station, int dataNo, quint32 value) {
    std::lock_guard lk(mu_);
    stations_[station].fc.direct[dataNo] = value;
}
void AmpSim::SetFcEncoder(int station, const QByteArray& id, bool alarm, bool loadSide) {
    std::lock_guard lk(mu_);
    FcState& fc = stations_[station].fc;
    fc.encoderId = id;
    fc.encAlarm = alarm;
    fc.loadSide = loadSide;
}
FcState AmpSim::Fc(int station) const {
    std::lock_guard lk(mu_);
    auto it = stations_.find(station);
    return it == stations_.end() ? FcState() : it->second.fc;
}

} // namespace sim
