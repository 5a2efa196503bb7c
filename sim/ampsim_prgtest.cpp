// The simulated amplifier's program test run. The PC enters it with the
// enter row ("EC"/"01" + guard) and selects it with "8B"/"00" + "0005";
// from then on the two simulated input words ("EC"/"05", "EC"/"22") are
// the machine's inputs: with the servo-on signal (the "bitpos.dat" field-1
// bit) on, a rising start input ST1 (bit 4) starts the program that DI0 to
// DI3 (bits 5 to 8) select, which then steps through the program memory on
// the amplifier's clock. "6C" reads the input status (10), the test status
// (11) and the output status (20); "6D" the run status (10), a plain
// status (11) and the executing step (23). "EC"/"06", "07" and "8B" +
// "0000" leave the run, "EC"/"24" is the closing request.
//
// Registers: "6A"/"6B" + "0" n read R n / D n, "EA"/"EB" write them; an R
// register takes an option prefix ("30" or "00") and 24 bits and reads back
// its value sign-extended, without the prefix.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

namespace sim {

namespace {

constexpr quint32 StopWord = 0x01000000;
constexpr int StartBit = 4;  // ST1
constexpr int SelectBit = 5; // DI0 to DI3
constexpr int RunBit = 0;    // status word: program operation active
constexpr int BusyBit = 11;  // status word: a program is running
constexpr int StopBit = 16;  // status word: stopped, the stop release is off

bool HexOnly(const QByteArray& t, int n) {
    if (t.size() != n)
        return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

qint32 PrgtestSigned24(quint32 v) {
    v &= 0xFFFFFF;
    return (v & 0x800000) ? qint32(v) - 0x1000000 : qint32(v);
}

// Register n of "0" n, 1 to 4, as an index; -1 when malformed.
int RegIndex(const QByteArray& data) {
    if (data.size() < 2 || data[0] != '0' || data[1] < '1' || data[1] > '4')
        return -1;
    return data[1] - '1';
}

} // namespace

bool AmpSim::PrgTestDispatch(Station& st, const QByteArray& cmd, const QByteArray& data,
                             Reply& out) {
    PrgTestSim& p = st.prgt;
    const QByteArray dn = data.left(2), rest = data.mid(2);
    if (cmd == "6A" || cmd == "6B" || cmd == "EA" || cmd == "EB") {
        out = RegCmd(st, cmd, data);
        return true;
    }
    if (cmd == "02" && data == "70") {
        // The identification every type gives; a class set by a test takes
        // data characters 14 and 15.
        QByteArray id = "0" + QByteArray("SIMAMP T" + Hex(quint32(opt_.ampType), 2) + " V10")
                                  .leftJustified(15, ' ');
        if (!p.idClass.isEmpty())
            id.replace(13, 2, p.idClass.leftJustified(2, ' ').left(2));
        out = {'A', id};
        return true;
    }
    if (cmd == "90" && (dn == "04" || dn == "14")) {
        out = rest == GuardValue ? Reply{'A', {}} : Reply{'D', {}};
        if (rest == GuardValue)
            p.unlocked = dn == "04";
        return true;
    }
    if (cmd == "12" && data == "20") {
        PrgTestAdvance(st);
        // The output word that also tells of servo-on (bitpos field 1).
        quint32 w = (st.servoOn ? 1u << testBits_[0] : 0u) | p.statusExtra;
        if (p.running)
            w |= 1u << RunBit | 1u << BusyBit;
        if (st.top.mode == '5' && !(p.in2 >> StopBit & 1))
            w |= 1u << StopBit;
        out = {'A', Hex8(w)};
        return true;
    }
    if (cmd == "8B" && dn == "00" && (rest == "0005" || rest == "0000")) {
        TestAdvance(st);
        PrgTestAdvance(st);
        if (rest == "0005") {
            // Without the program test's own entry this is the step feed's
            // mode 5, entered as every test mode is.
            if (!p.entered)
                return false;
            st.top.mode = '5';
            out = {'A', {}};
            return true;
        }
        p.running = false;
        p.entered = false;
        return false; // the test mode itself is left as every mode is
    }
    if (cmd == "EC") {
        PrgTestAdvance(st);
        const bool guarded = dn == "01" || dn == "06" || dn == "07" || dn == "24";
        if (guarded && rest != GuardValue) {
            out = {'D', {}};
            return true;
        }
        if (dn == "01") {
            p.entered = true;
        } else if (dn == "06" || dn == "07") {
            p.running = false;
            p.entered = false;
        } else if (dn == "24") {
            ++p.closings;
            p.running = false;
        } else if (dn == "05" || dn == "22") {
            if (!HexOnly(rest, 8)) {
                out = {'D', {}};
                return true;
            }
            const quint32 w = rest.toUInt(nullptr, 16);
            if (dn == "22") {
                p.in2 = w;
            } else {
                const bool rose = (w >> StartBit & 1) && !(p.in1 >> StartBit & 1);
                const bool servo = w >> testBits_[0] & 1;
                p.in1 = w;
                if (!servo)
                    p.running = false;
                if (rose && servo && st.top.mode == '5' && !p.running) {
                    p.program = int(w >> SelectBit & 0xF);
                    const int start = int(st.prg.words[121 + p.program / 4] >>
                                              (8 * (3 - p.program % 4)) & 0xFF);
                    if (start >= 1 && start <= 120) {
                        p.running = true;
                        p.step = 0;
                        p.forStart = -1;
                        PrgStepBegin(st, AmpClock());
                    }
                }
            }
        } else {
            out = {'C', {}};
            return true;
        }
        out = {'A', {}};
        return true;
    }
    if (cmd == "6C") {
        PrgTestAdvance(st);
        if (dn == "10")
            out = {'A', Hex8(p.inputStatus)};
        else if (dn == "11")
            out = {'A', QByteArray(1, st.statusDigit) + "00" +
                            (st.top.mode == '5' ? '5' : st.stopCause)};
        else if (dn == "20")
            out = {'A', Hex8(p.outputs | (st.top.mode == '5' && (p.in1 >> testBits_[0] & 1) ? 1u : 0u) |
                             (p.ran && !p.running ? 1u << 7 : 0u))};
        else
            out = {'C', {}};
        return true;
    }
    if (cmd == "6D") {
        PrgTestAdvance(st);
        if (dn == "10") {
            const int prog = p.running ? p.program : int(p.in1 >> SelectBit & 0xF);
            out = {'A', Hex8(quint32(prog) << 19 | (p.running ? 1u << 18 : 0u))};
        } else if (dn == "11") {
            out = {'A', QByteArray(1, st.statusDigit) + "00" + st.top.mode};
        } else if (dn == "23") {
            out = {'A', Hex8(quint32(p.step))};
        } else {
            out = {'C', {}};
        }
        return true;
    }
    return false;
}

// The step at the list index `p.step` of the running program begins at
// amplifier time `at`: what it does at once and when it ends.
void AmpSim::PrgStepBegin(Station& st, double at) {
    PrgTestSim& p = st.prgt;
    const int start = int(st.prg.words[121 + p.program / 4] >> (8 * (3 - p.program % 4)) & 0xFF);
    const int addr = start + p.step;
    if (addr < 1 || addr > 120) {
        p.running = false;
        return;
    }
    const quint32 w = st.prg.words[addr];
    const int op = int(w >> 24 & 0x7F);
    qint32 arg = PrgtestSigned24(w);
    if (w & 0x80000000u) {
        const int r = int(w & 0xFFFFFF);
        arg = r >= 1 && r <= 4 ? p.R[size_t(r - 1)] : (r >= 257 && r <= 260 ? p.D[size_t(r - 257)] : 0);
    }
    double seconds = 0.2; // a move, a setting
    if (w == StopWord || w == 0) {
        p.running = false;
        p.ran = true;
        return;
    }
    switch (op) {
    case 0x02: // TIM: tens of milliseconds
        seconds = std::max(arg, 0) * 0.01;
        break;
    case 0x11: // OUTON
    case 0x12: // OUTOF
        if (arg >= 1 && arg <= 3) {
            const quint32 bit = 1u << (10 + arg);
            p.outputs = op == 0x11 ? (p.outputs | bit) : (p.outputs & ~bit);
        }
        seconds = 0.01;
        break;
    case 0x07: // FOR
        p.forStart = p.step + 1;
        p.forLeft = std::max(arg, 1);
        seconds = 0.01;
        break;
    case 0x08: // NEXT
        seconds = 0.01;
        break;
    default:
        break;
    }
    p.stepEnd = at + seconds;
}

// The running program stepped to the amplifier's clock.
void AmpSim::PrgTestAdvance(Station& st) {
    PrgTestSim& p = st.prgt;
    const double now = AmpClock();
    for (int guard = 0; p.running && now >= p.stepEnd && guard < 10000; ++guard) {
        const int start =
            int(st.prg.words[121 + p.program / 4] >> (8 * (3 - p.program % 4)) & 0xFF);
        const quint32 w = st.prg.words[start + p.step];
        if ((w >> 24 & 0x7F) == 0x08 && p.forStart >= 0 && --p.forLeft > 0)
            p.step = p.forStart;
        else
            ++p.step;
        PrgStepBegin(st, p.stepEnd);
    }
}

AmpSim::Reply AmpSim::RegCmd(Station& st, const QByteArray& cmd, const QByteArray& data) {
    PrgTestSim& p = st.prgt;
    const int n = RegIndex(data);
    if (n < 0)
        return {'D', {}};
    if (cmd == "6A" || cmd == "6B") {
        if (data.size() != 2)
            return {'D', {}};
        const bool r = cmd == "6A";
        qint32 v = r ? p.R[size_t(n)] : p.D[size_t(n)];
        if ((r ? p.flipR : p.flipD) == n)
            v += 1;
        return {'A', Hex8(quint32(v))};
    }
    if (cmd == "EA") {
        const QByteArray prefix = data.mid(2, 2), v = data.mid(4);
        if (data.size() != 10 || (prefix != "30" && prefix != "00") || !HexOnly(v, 6))
            return {'D', {}};
        p.R[size_t(n)] = PrgtestSigned24(v.toUInt(nullptr, 16));
        p.rPrefix[size_t(n)] = prefix;
        return {'A', {}};
    }
    const QByteArray v = data.mid(2);
    if (data.size() != 10 || !HexOnly(v, 8))
        return {'D', {}};
    p.D[size_t(n)] = qint32(v.toUInt(nullptr, 16));
    return {'A', {}};
}

void AmpSim::SetPrgIdClass(int station, const QByteArray& cls) {
    std::lock_guard lk(mu_);
    stations_[station].prgt.idClass = cls;
}

void AmpSim::SetPrgInputStatus(int station, quint32 word) {
    std::lock_guard lk(mu_);
    stations_[station].prgt.inputStatus = word;
}

void AmpSim::SetPrgStatusExtra(int station, quint32 bits) {
    std::lock_guard lk(mu_);
    stations_[station].prgt.statusExtra = bits;
}

PrgTestSim AmpSim::PrgTest(int station) {
    std::lock_guard lk(mu_);
    Station& st = stations_[station];
    PrgTestAdvance(st);
    return st.prgt;
}

void AmpSim::SetPrgTest(int station, const PrgTestSim& t) {
    std::lock_guard lk(mu_);
    stations_[station].prgt = t;
}

} // namespace sim
