// The simulated amplifier's input/output signals and functions.
// "0C" the pins: "00" and "01" the number of input and output signals (the
// older types 1-4 and 8) or 32-bit words (the others), "02" whether the
// dual-use pin of types 7 and 14 serves as input (0) or output (1) (9
// characters each); older types: "10"+n and "40"+n signal n, a state
// character ("8" on) and its three-character code (9 characters); the
// others: "10"+w and "40"+w word w + 1 (13 characters). An older type given
// more signals than its own answers the numbers past them with no signal
// (more inputs than 48 take the outputs' numbers too).
// "0F" the function words of the same layout: "00", "01" their numbers,
// "10"+w, "40"+w the words.
// Outputs follow the station: ready without alarm, alarm, motor at rest
// (zero speed), move finished (in position); a test may fix any word.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

bool Older(int type) {
    return (type >= 1 && type <= 4) || type == 8;
}

// The older types' signals in request order; "   " is a number without a
// signal. Their bit in a fixed word is their position.
const char* const kOldIn[] = {"I01", "I02", "I03", "   ", "I04", "I05",
                              "I06", "I07", "I08", "I09", "I10"};
const char* const kOldOut[] = {"O01", "O02", "O03", "O04", "O05", "O06"};
constexpr int kOldInCount = int(std::size(kOldIn));
constexpr int kOldOutCount = int(std::size(kOldOut));
// Older types' inputs on at rest: servo on, both stroke ends, emergency stop
// (closed contacts).
constexpr quint32 kOldInDefault = 1u << 0 | 1u << 5 | 1u << 6 | 1u << 10;

int PinWords(int type, bool output) {
    if (type == 12)
        return output ? 2 : 3; // base unit words, then the extension unit's
    return output ? 1 : 2;
}

quint32 Fixed(const std::map<int, quint32>& m, int word, quint32 otherwise) {
    auto it = m.find(word);
    return it == m.end() ? otherwise : it->second;
}

} // namespace

OutState AmpSim::Outputs(Station& st) {
    const double rpm = MotorRpm(st);
    const TestOp& t = st.top;
    return {st.alarm == 0,
            st.alarm != 0,
            std::abs(rpm) < 50,
            std::abs(st.axis.PositionError()) < 100 && std::abs(st.moni.speed) < 1,
            st.axis.TorqueLimited(),
            t.mode != '0' || ((t.input | t.signal) & 1)};
}

AmpSim::Reply AmpSim::IoRead(Station& st, const QByteArray& data) {
    if (data.size() != 2 || !IsHex(data))
        return {'C', {}};
    const int type = opt_.ampType;
    const int dn = data.toInt(nullptr, 16);
    const OutState out = Outputs(st);
    const bool old = Older(type);
    if (dn == 0x00)
        return {'A', Hex(quint32(st.io.countIn >= 0 ? st.io.countIn
                                 : old              ? kOldInCount
                                                    : PinWords(type, false)),
                         4)};
    if (dn == 0x01)
        return {'A', Hex(quint32(st.io.countOut >= 0 ? st.io.countOut
                                 : old               ? kOldOutCount
                                                     : PinWords(type, true)),
                         4)};
    if (dn == 0x02)
        return {'A', Hex(quint32(st.io.dualPin), 4)};
    // An older type given more inputs than its own has them on every number
    // from "10" on, into the outputs' numbers.
    const bool output = dn >= 0x40 && !(old && dn - 0x10 < st.io.countIn);
    const int k = dn - (output ? 0x40 : 0x10);
    if (dn < 0x10 || k < 0)
        return {'C', {}};
    if (old) {
        // Numbers past the built-in signals, up to a count a test has set,
        // have no signal.
        const int builtIn = output ? kOldOutCount : kOldInCount;
        if (k >= std::max(builtIn, output ? st.io.countOut : st.io.countIn))
            return {'C', {}};
        if (k >= builtIn)
            return {'A', "0   "};
        const quint32 word = output ? Fixed(st.io.pinOut, 1, out.Bits())
                                    : Fixed(st.io.pinIn, 1, kOldInDefault);
        const char state = (word >> k & 1) ? '8' : '0';
        return {'A', QByteArray(1, state) + (output ? kOldOut : kOldIn)[k]};
    }
    if (k >= PinWords(type, output))
        return {'C', {}};
    const int w = k + 1;
    quint32 word = 0;
    if (output) {
        quint32 derived = w == 1 ? out.Bits() : 0;
        // The dual-use pin of types 7 and 14, on the word's upper bits,
        // shows the zero-speed output.
        if (w == 1 && type == 14 && out.zeroSpeed)
            derived |= 1u << 31;
        if (w == 1 && type == 7 && out.zeroSpeed)
            derived |= 1u << 30;
        word = Fixed(st.io.pinOut, w, derived);
    } else {
        word = Fixed(st.io.pinIn, w, w == 1 ? 0x5u : 0u); // the first pins: servo on, reset off, ...
    }
    return {'A', Hex8(word)};
}

AmpSim::Reply AmpSim::FuncRead(Station& st, const QByteArray& data) {
    if (data.size() != 2 || !IsHex(data))
        return {'C', {}};
    const int dn = data.toInt(nullptr, 16);
    const OutState out = Outputs(st);
    constexpr int kIn = 2, kOut = 1;
    if (dn == 0x00)
        return {'A', Hex(kIn, 4)};
    if (dn == 0x01)
        return {'A', Hex(kOut, 4)};
    const bool output = dn >= 0x40;
    const int k = dn - (output ? 0x40 : 0x10);
    if (dn < 0x10 || k < 0 || k >= (output ? kOut : kIn))
        return {'C', {}};
    const int w = k + 1;
    // Input functions at rest: servo on (bit 0) and the closed emergency
    // stop (bit 21).
    const quint32 word = output ? Fixed(st.io.funcOut, w, w == 1 ? out.Bits() : 0)
                                : Fixed(st.io.funcIn, w, w == 1 ? (1u | 1u << 21) : 0);
    return {'A', Hex8(word)};
}

void AmpSim::SetPinWord(int station, bool output, int word, qint64 value) {
    std::lock_guard lk(mu_);
    auto& m = output ? stations_[station].io.pinOut : stations_[station].io.pinIn;
    if (value < 0)
        m.erase(word);
    else
        m[word] = quint32(value);
}

void AmpSim::SetFuncWord(int station, bool output, int word, qint64 value) {
    std::lock_guard lk(mu_);
    auto& m = output ? stations_[station].io.funcOut : stations_[station].io.funcIn;
    if (value < 0)
        m.erase(word);
    else
        m[word] = quint32(value);
}

void AmpSim::SetIoCounts(int station, int in, int out) {
    std::lock_guard lk(mu_);
    stations_[station].io.countIn = in;
    stations_[station].io.countOut = out;
}

void AmpSim::SetDualPin(int station, int mode) {
    std::lock_guard lk(mu_);
    stations_[station].io.dualPin = mode;
}

} // namespace sim
