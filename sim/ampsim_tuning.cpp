// The simulated amplifier's tuning items: ranges and filter words checked on
// every write, and the load inertia ratio estimated from the simulated
// machine while auto-tuning mode 1 is in force.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace sim {

namespace {

// The definition file is addressed by position: the record of parameter p starts at byte p * 71,
// so a lookup needs no search.
constexpr int TuningDefRecLen = 71;

// Sign-extends the low 24 bits, the six hexadecimal digits of a data field: 0xFFFFFF gives -1 and
// 0x800000 gives -8388608.
qint64 TuningSigned24(quint32 raw) {
    raw &= 0xFFFFFF;
    return raw >= 0x800000 ? qint64(raw) - 0x1000000 : qint64(raw);
}

int TuningHexVal(char c) {
    return QByteArray(1, c).toInt(nullptr, 16);
}

// Column (0-based) of the parameter numbers of `ampType` in the group files.
int GroupColumn(int ampType) {
    // The types fall into three column groups; -1 for any other type makes Load fail before it
    // reads anything.
    switch (ampType) {
    case 10:
    case 12:
    case 15:
        return 7;
    case 11:
    case 13:
        return 14;
    case 14:
        return 21;
    default:
        return -1;
    }
}

// "min-max" (a final "h": hexadecimal), split at the first "-" after the
// first character; decimal limits scaled to the maximum's places.
bool ParseRange(QByteArray range, TunItem& it) {
    range = range.trimmed();
    it.hex = range.endsWith('h');
    if (it.hex)
        range.chop(1);
    // Searching from index 1 keeps the sign of a negative minimum out of the split: "-1.5-20.25"
    // splits at index 4, and the maximum's two places then scale the limits to -150 and 2025.
    const qsizetype dash = range.indexOf('-', 1);
    if (dash < 0)
        return false;
    const QByteArray lo = range.left(dash), hi = range.mid(dash + 1);
    bool ok1 = false, ok2 = false;
    if (it.hex) {
        it.min = lo.toLongLong(&ok1, 16);
        it.max = hi.toLongLong(&ok2, 16);
        return ok1 && ok2;
    }
    const qsizetype dot = hi.indexOf('.');
    it.places = dot < 0 ? 0 : int(hi.size() - dot - 1);
    const double scale = std::pow(10.0, it.places);
    it.min = std::llround(lo.toDouble(&ok1) * scale);
    it.max = std::llround(hi.toDouble(&ok2) * scale);
    return ok1 && ok2;
}

} // namespace

bool NotchWordOk(quint32 w) {
    // The unmasked shift also refuses any bit above the fourth digit. 0x131F passes, 0x1320 fails
    // on its low byte.
    return (w >> 12) <= 1 && ((w >> 8) & 0xF) <= 3 && (w & 0xFF) <= 0x1F;
}

bool LowPassWordOk(quint32 w) {
    // The lowest digit is left unchecked, so 0x121F passes as 0x1210 does.
    return (w >> 12) <= 1 && ((w >> 8) & 0xF) <= 2 && ((w >> 4) & 0xF) <= 1;
}

bool TunItems::Load(const QString& folder, int ampType, const QString& defFile) {
    *this = TunItems();
    modeDigitPos = (ampType == 11 || ampType == 13) ? 4 : 2;
    const int col = GroupColumn(ampType);
    QFile tbl(QDir(folder).filePath(QStringLiteral("paratun.dat")));
    QFile def(QDir(folder).filePath(defFile));
    if (col < 0 || !tbl.open(QIODevice::ReadOnly) || !def.open(QIODevice::ReadOnly))
        return false;
    const QByteArray defs = def.readAll();
    int entry = 0;
    while (!tbl.atEnd()) {
        const QByteArray line = tbl.readLine();
        // Counted before the line is parsed, so a skipped line still uses up its entry number.
        // Entries run from 1 to 25; index 0 of param stays -1.
        if (++entry >= int(param.size()))
            break;
        bool ok = false;
        const int p = line.mid(col, 3).trimmed().toInt(&ok);
        // The last record may be up to two bytes short, as the range field ends well before the
        // record does.
        if (!ok || p < 0 || (p + 1) * TuningDefRecLen > defs.size() + 2)
            continue;
        TunItem it;
        it.entry = entry;
        if (!ParseRange(defs.mid(p * TuningDefRecLen + 50, 13), it))
            continue;
        // Both maps are filled only once the range has parsed, so an entry whose param is not -1
        // has an item in byParam.
        param[size_t(entry)] = p;
        byParam[p] = it;
    }
    return !byParam.empty();
}

char TunItems::CheckWrite(int paraNo, char f2, const QByteArray& data) const {
    const auto i = byParam.find(paraNo);
    if (i == byParam.end())
        return 'A';
    const TunItem& it = i->second;
    const quint32 raw = data.right(6).toUInt(nullptr, 16);
    if (it.hex) {
        // The filter words; other hexadecimal items take what they are sent.
        const bool notch = it.entry == TunFilter1Entry || it.entry == TunFilter2Entry;
        if (!notch && it.entry != TunLowPassEntry)
            return 'A';
        if (qint64(raw) < it.min || qint64(raw) > it.max)
            return 'D';
        return (notch ? NotchWordOk(raw) : LowPassWordOk(raw)) ? 'A' : 'D';
    }
    // The value as the item stores it: sent with d - 1 places, kept with
    // the item's own (F2 - 1).
    const char d = data[data.size() - 7];
    const int sent = d == '0' ? 0 : TuningHexVal(d) - 1;
    const int own = (f2 >= '1' && f2 <= '9') ? f2 - '1' : 0;
    // Rounded to the stored places first, then compared in the range's places. With d '3', f2 '2'
    // and a range of two places, raw 1234 (12.34) is stored as 123 and checked as 1230.
    const qint64 v = std::llround(double(TuningSigned24(raw)) * std::pow(10.0, own - sent));
    const double toRange = std::pow(10.0, it.places - own);
    const double inRange = double(v) * toRange;
    // The small margin keeps a value exactly on a limit from being refused through floating-point
    // error.
    return (inRange < double(it.min) - 1e-9 || inRange > double(it.max) + 1e-9) ? 'D' : 'A';
}

void AmpSim::TunSeed(int stationNo, Station& st) {
    const int type = opt_.ampType;
    if (opt_.sysFolder.isEmpty() || type < 10 || type > 15)
        return;
    st.tun.axis = !((type == 12 && stationNo == opt_.unitStation) || (type == 13 && stationNo == 0));
    // The items are shared by the stations and loaded once; after a failed load the map is still
    // empty, so the next seeding tries again.
    if (!tunItems_.byParam.empty())
        return;
    const QString def = QStringLiteral("prmd%1%2%3.dat")
                            .arg(type, 2, 10, QChar('0'))
                            .arg(opt_.modelVariant)
                            .arg(opt_.paraFlag);
    tunItems_.Load(opt_.sysFolder, type, def);
}

char AmpSim::TunCheckWrite(Station& st, const QByteArray& data) {
    if (!st.tun.axis)
        return 'A';
    // What precedes the last eight characters (K, d and six digits) is the parameter number in
    // hexadecimal.
    const int p = data.left(data.size() - 8).toInt(nullptr, 16);
    const auto it = st.params.find(p);
    if (it == st.params.end())
        return 'A';
    return tunItems_.CheckWrite(p, it->second.f2, data);
}

void AmpSim::TunBeforeRead(Station& st, const QByteArray& data) {
    if (!st.tun.axis)
        return;
    const int inertia = tunItems_.param[TunInertiaEntry];
    const int mode = tunItems_.param[TunModeEntry];
    // Only a read of the inertia ratio itself moves the estimate; other reads leave it alone.
    if (inertia < 0 || mode < 0 || data.toInt(nullptr, 16) != inertia)
        return;
    const auto m = st.params.find(mode);
    auto r = st.params.find(inertia);
    if (m == st.params.end() || r == st.params.end())
        return;
    // Auto-tuning mode 1: every look at the ratio finds the estimate one
    // step further along the machine's.
    const QByteArray word = Hex(m->second.raw, 4);
    // The position counts from 1 at the left of the four digits: in 0105, position 2 holds the '1'
    // that selects the mode.
    if (word[tunItems_.modeDigitPos - 1] != '1')
        return;
    const int places = (r->second.f2 >= '1' && r->second.f2 <= '9') ? r->second.f2 - '1' : 0;
    const double scale = std::pow(10.0, places);
    const double now = double(TuningSigned24(r->second.raw)) / scale;
    // The stored value is the estimator's only memory, so a ratio written by the PC becomes the
    // next starting point. With the default gain of 0.3, 7.0 on a machine of ratio 10 goes to
    // about 7.9, stored as 79 with one place.
    const double next = machinesim::inertiaEstimateStep(st.tun.machine, now);
    const TunItem& item = tunItems_.byParam[inertia];
    const qint64 v = std::clamp<qint64>(std::llround(next * scale), item.min, item.max);
    r->second.raw = quint32(v) & 0xFFFFFF;
}

void AmpSim::SetMachine(int station, const machinesim::TwoInertia& m) {
    // Only the machine is replaced; the stored ratio stays and closes in on the new one over the
    // following reads.
    std::lock_guard lk(mu_);
    stations_[station].tun.machine = m;
}

TunItems AmpSim::TuningItems() const {
    // Returns a copy made under the lock, so the caller can use it without holding mu_.
    std::lock_guard lk(mu_);
    return tunItems_;
}

} // namespace sim
