// The simulated amplifier's parameters from the system folder's definition
// files, its status reads before a gain search, and its signal words.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <map>
#include <vector>

namespace sim {

namespace {

constexpr int DefRecLen = 71;

// A parameter as its definition record describes it: hexadecimal when the
// range ends in "h", else decimal with the maximum's decimal places.
Item ItemOf(const QByteArray& rec) {
    const QByteArray range = rec.mid(50, 13).trimmed();
    const QByteArray init = rec.mid(63, 6).trimmed();
    if (range.endsWith('h'))
        return {'0', '0', init.toUInt(nullptr, 16) & 0xFFFFFF};
    const qsizetype dash = range.indexOf('-', 1);
    const QByteArray max = dash < 0 ? QByteArray() : range.mid(dash + 1);
    const qsizetype dot = max.indexOf('.');
    const int places = dot < 0 ? 0 : int(max.size() - dot - 1);
    const qint64 v = std::llround(init.toDouble() * std::pow(10.0, places));
    return {'1', char(places ? '1' + places : '0'), quint32(v) & 0xFFFFFF};
}

} // namespace

namespace {

// The parameter number at the start of a record's number field and the
// class ("N", "S") and control-mode ("P", "R") letters behind it.
bool DefNumber(const QByteArray& rec, int& no, QByteArray& letters) {
    const QByteArray field = rec.left(6).trimmed();
    qsizetype k = 0;
    while (k < field.size() && field[k] >= '0' && field[k] <= '9')
        ++k;
    if (k == 0)
        return false;
    no = field.left(k).toInt();
    letters = field.mid(k);
    return true;
}

// A record serves this amplifier when its letters name its class and its
// control mode, or name none of that kind.
bool Serves(const QByteArray& letters, char cls, char mode) {
    const bool anyClass = !letters.contains('N') && !letters.contains('S');
    const bool anyMode = !letters.contains('P') && !letters.contains('R');
    return (anyClass || letters.contains(cls)) && (anyMode || letters.contains(mode));
}

} // namespace

bool AmpSim::SeedFromDefinitions(int stationNo, Station& st) {
    const int type = opt_.ampType;
    if (opt_.sysFolder.isEmpty())
        return false;
    LoadBitPositions();
    if (type < 1 || type > 15)
        return false;
    // The unit station of a multi-axis unit keeps its own parameters.
    const bool unit =
        (type == 12 && stationNo == opt_.unitStation) || (type == 13 && stationNo == 0);
    const QString name = QStringLiteral("prm%1%2%3%4.dat")
                             .arg(unit ? "i" : "d")
                             .arg(type, 2, 10, QChar('0'))
                             .arg(opt_.modelVariant)
                             .arg(opt_.paraFlag);
    QFile f(QDir(opt_.sysFolder).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    // The records of each parameter, in file order: the older types keep one
    // per class or control mode.
    std::map<int, std::vector<QByteArray>> records;
    for (int r = 0; (r + 1) * DefRecLen <= all.size() + 2; ++r) {
        const QByteArray rec = all.mid(r * DefRecLen, DefRecLen);
        int no = 0;
        QByteArray letters;
        if (DefNumber(rec, no, letters))
            records[no].push_back(rec);
    }
    // This amplifier's class is its parameter flag; its control mode is
    // parameter 2 (last digit 0: speed control).
    const char cls = opt_.paraFlag == 0 ? 'N' : 'S';
    auto pick = [&](int no, char mode) -> const QByteArray& {
        const std::vector<QByteArray>& recs = records[no];
        for (const QByteArray& rec : recs) {
            int n = 0;
            QByteArray letters;
            DefNumber(rec, n, letters);
            if (Serves(letters, cls, mode))
                return rec;
        }
        return recs.front();
    };
    char mode = 'P';
    if (records.count(2)) {
        const Item p2 = ItemOf(pick(2, 'P'));
        mode = (p2.raw % ((p2.f1 == '1') ? 10 : 16)) == 0 ? 'R' : 'P';
    }
    for (const auto& [no, recs] : records) {
        st.params[no] = ItemOf(pick(no, mode));
        st.paramRange[no] = pick(no, mode).mid(50, 13).trimmed();
    }
    st.paraCount = int(records.size());
    return !st.params.empty();
}

bool AmpSim::ParamInRange(int station, int paraNo, const Item& it, QByteArray* range) const {
    std::lock_guard lk(mu_);
    const auto s = stations_.find(station);
    if (s == stations_.end())
        return true;
    const auto r = s->second.paramRange.find(paraNo);
    if (r == s->second.paramRange.end())
        return true;
    if (range)
        *range = r->second;
    QByteArray text = r->second;
    const bool hex = text.endsWith('h');
    if (hex)
        text.chop(1);
    const qsizetype dash = text.indexOf('-', 1);
    if (dash < 0)
        return true;
    const QByteArray lo = text.left(dash), hi = text.mid(dash + 1);
    if (hex) {
        // Digit by digit, as the amplifier's range of a word of fields.
        const QByteArray v = Hex(it.raw, int(hi.size()));
        if (v.size() != hi.size() || lo.size() != hi.size())
            return false;
        for (qsizetype i = 0; i < v.size(); ++i)
            if (v[i] < lo[i] || v[i] > hi[i])
                return false;
        return true;
    }
    const int places = it.f2 >= '1' && it.f2 <= '9' ? it.f2 - '1' : 0;
    const qint32 raw = qint32(it.raw << 8) >> 8; // 24 bits, signed
    const double v = raw / std::pow(10.0, places);
    return v >= lo.toDouble() && v <= hi.toDouble();
}

void AmpSim::LoadBitPositions() {
    QFile f(QDir(opt_.sysFolder).filePath(QStringLiteral("bitpos.dat")));
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(opt_.ampType - 1) * 23))
        return;
    bool ok = false;
    const int bit = f.read(21).mid(18, 3).trimmed().toInt(&ok);
    if (ok && bit >= 0 && bit <= 30)
        opEndBit_ = bit;
}

// "00"/"05": the amplifier's state before a gain search (the status letter
// tells of an alarm); "00"/"12": data character 1 "0" when the amplifier
// cannot run one, which it cannot in a test mode (the analyser's mode check
// then finds the "0" it asks for); character 4 the test mode. 9 characters.
// Other data numbers: the unit's axis list.
AmpSim::Reply AmpSim::Status00(Station& st, const QByteArray& data) {
    if (data == "05")
        return {'A', "0000"};
    if (data == "12")
        return {'A', QByteArray(st.searchReady && st.top.mode == '0' ? "100" : "000") + st.top.mode};
    if (data == "40") // test operation's confirmation, the analyser's start permission
        return {'A', QByteArray("000") + st.top.confirm};
    return UnitInfo(st, data);
}

// "12"/"80": the status signal word, "12"/"00": the input signal word,
// "12"/"20": the output signal word (the "bitpos.dat" field-1 bit: the
// servo is on), as eight hexadecimal digits; 13 characters.
AmpSim::Reply AmpSim::SignalRead(Station& st, const QByteArray& data) {
    if (data == "00")
        return {'A', Hex8(st.inputWord | st.readyBits)};
    if (data == "20")
        return {'A', Hex8(st.servoOn ? 1u << testBits_[0] : 0u)};
    if (data != "80")
        return {'C', {}};
    if (st.opEndAfter == 0)
        st.signalWord |= 1u << opEndBit_;
    else if (st.opEndAfter > 0)
        --st.opEndAfter;
    quint32 word = st.signalWord;
    // The analyser's test-operation select ("92" with the field-1 bit, bit 0
    // here) turns the motor over to the excitation: the amplifier reports it
    // on the same bit as an ended operation.
    if (st.top.mode == '6' && st.top.armed && (st.inputWord & 1u) && !st.anaSelectOff)
        word |= 1u << opEndBit_;
    return {'A', Hex8(word)};
}

// "92"/"00" + eight digits: the input signal word; 5 characters.
AmpSim::Reply AmpSim::SignalWrite(Station& st, const QByteArray& data) {
    if (data.left(2) != "00")
        return {'C', {}};
    if (data.size() != 10 || !IsHex(data.mid(2)))
        return {'D', {}};
    st.inputWord = data.mid(2).toUInt(nullptr, 16);
    return {'A', {}};
}

void AmpSim::SetSignalWord(int station, quint32 word) {
    std::lock_guard lk(mu_);
    stations_[station].signalWord = word;
}

quint32 AmpSim::SignalWord(int station) const {
    std::lock_guard lk(mu_);
    auto s = stations_.find(station);
    return s == stations_.end() ? 0 : s->second.signalWord;
}

quint32 AmpSim::InputWord(int station) const {
    std::lock_guard lk(mu_);
    auto s = stations_.find(station);
    return s == stations_.end() ? 0 : s->second.inputWord;
}

void AmpSim::StartOperation(int station, int reads) {
    std::lock_guard lk(mu_);
    Station& st = stations_[station];
    st.signalWord &= ~(1u << opEndBit_);
    st.opEndAfter = reads;
}

void AmpSim::SetSearchReady(int station, bool ready) {
    std::lock_guard lk(mu_);
    stations_[station].searchReady = ready;
}

} // namespace sim
