// The positioning-program memory behind the program transfer requests:
// 126 words of 32 bits, addressed by two hexadecimal digits, each word as
// eight upper-case hexadecimal digits.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

namespace sim {

namespace {

// Takes exactly two upper-case digits: "0A" gives 10, while "0a" is refused by the comparison with
// toUpper(), since toInt() reads either case.
bool Hex2(const QByteArray& t, int& v) {
    if (t.size() != 2)
        return false;
    bool ok = false;
    v = t.toInt(&ok, 16);
    return ok && t == t.toUpper();
}

// The amplifier's own ranges of the opcodes that take an argument.
std::pair<qint32, qint32> DefaultRange(int opcode) {
    switch (opcode) {
    case 0x02:
        return {1, 2000};
    case 0x03:
    case 0x07:
        return {0, 10000};
    case 0x10:
    case 0x11:
    case 0x12:
        return {1, 3};
    case 0x20:
        return {0, 5175};
    case 0x21:
    case 0x22:
    case 0x23:
        return {0, 20000};
    case 0x27:
        return {0, 100};
    case 0x2A:
        return {0, 999999};
    // An opcode not listed here still gets a range, so the range requests answer for it rather
    // than refuse it.
    default:
        return {-999999, 999999};
    }
}

} // namespace

// Returns a copy taken under the lock; an unknown station gives a default memory and is not
// created.
PrgMemory AmpSim::Program(int station) const {
    std::lock_guard lk(mu_);
    auto s = stations_.find(station);
    return s == stations_.end() ? PrgMemory{} : s->second.prg;
}

// Replaces the whole state, so the fault settings (flipAt, failWriteAt, writeRefused) and the
// argument ranges change along with the words.
void AmpSim::SetProgram(int station, const PrgMemory& m) {
    std::lock_guard lk(mu_);
    auto s = stations_.find(station);
    if (s != stations_.end())
        s->second.prg = m;
}

void AmpSim::DamageProgram(int station, int address) {
    std::lock_guard lk(mu_);
    auto s = stations_.find(station);
    // Flips the lowest bit, so a second call on the same address restores the word.
    if (s != stations_.end() && address >= 0 && address <= 125)
        s->second.prg.words[address] ^= 1u;
}

// Address: 13 characters, the word.
AmpSim::Reply AmpSim::PrgRead(Station& st, const QByteArray& data) {
    int a = 0;
    if (!Hex2(data, a))
        return {'D', {}};
    if (a > 125)
        return {'C', {}};
    quint32 w = st.prg.words[a];
    // Only the answer is altered; the stored word stays as it is for Program() and for the test
    // run.
    if (a == st.prg.flipAt)
        w ^= 1;
    return {'A', Hex8(w)};
}

// Address and word: 5 characters.
AmpSim::Reply AmpSim::PrgWrite(Station& st, const QByteArray& data) {
    int a = 0;
    if (data.size() != 10 || !Hex2(data.left(2), a))
        return {'D', {}};
    bool ok = false;
    const quint32 w = data.mid(2).toUInt(&ok, 16);
    if (!ok || data.mid(2) != data.mid(2).toUpper())
        return {'D', {}};
    // Checked after the digits, so a malformed word gets 'D' even when its address is beyond 125.
    if (a > 125)
        return {'C', {}};
    if (st.prg.writeRefused || a == st.prg.failWriteAt)
        return {'D', {}};
    st.prg.words[a] = w;
    return {'A', {}};
}

// The data is the opcode; a range set in argRange goes before the default. A negative limit is
// sent as two's complement: -999999 becomes FFF0BDC1.
AmpSim::Reply AmpSim::PrgArgMin(Station& st, const QByteArray& data) {
    int op = 0;
    if (!Hex2(data, op))
        return {'D', {}};
    auto r = st.prg.argRange.find(op);
    return {'A',
            Hex8(quint32(r == st.prg.argRange.end() ? DefaultRange(op).first : r->second.first))};
}

AmpSim::Reply AmpSim::PrgArgMax(Station& st, const QByteArray& data) {
    int op = 0;
    if (!Hex2(data, op))
        return {'D', {}};
    auto r = st.prg.argRange.find(op);
    return {'A',
            Hex8(quint32(r == st.prg.argRange.end() ? DefaultRange(op).second : r->second.second))};
}

// "00": eight digits, the last "1" while writing is refused.
AmpSim::Reply AmpSim::PrgWriteStatus(Station& st, const QByteArray& data) {
    if (data != "00")
        return {'C', {}};
    // Tells of writeRefused only: an address refused through failWriteAt does not show here.
    return {'A', st.prg.writeRefused ? "00000001" : "00000000"};
}

// "00": count of R registers, "01": of D registers.
AmpSim::Reply AmpSim::PrgRegCount(Station& st, const QByteArray& data) {
    // The counts are only reported; RegCmd accepts registers 1 to 4 whatever they say.
    if (data == "00")
        return {'A', Hex8(quint32(st.prg.regR))};
    if (data == "01")
        return {'A', Hex8(quint32(st.prg.regD))};
    return {'C', {}};
}

} // namespace sim
