#include "params/pararules.h"

#include "link/checks.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "link/settings.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace ssparams {

using sslink::RunError;
using sslink::SplitRange;

namespace {

QLocale NumLocale() {
    QLocale loc;
    loc.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return loc;
}

} // namespace

ParadefRec ParadefRead(const QString& sysPath, int ampType) {
    QFile f(sysPath + QStringLiteral("paradef.dat"));
    if (!f.open(QIODevice::ReadOnly))
        throw RunError(sslink::ErrFileNotFound, QStringLiteral("File not found: paradef.dat"));
    if (ampType < 1 || !f.seek(qint64(ampType - 1) * ParadefRecLen))
        throw RunError(sslink::ErrPastEnd, QStringLiteral("Input past end of file"));
    const QByteArray rec = f.read(9);
    if (rec.size() < 9)
        throw RunError(sslink::ErrPastEnd, QStringLiteral("Input past end of file"));
    bool ok = false;
    ParadefRec r;
    r.InitCount = rec.left(3).trimmed().toInt(&ok);
    if (!ok)
        throw RunError(13, QStringLiteral("Type mismatch"));
    r.Special[0] = QString::fromLatin1(rec.mid(3, 3)).trimmed();
    r.Special[1] = QString::fromLatin1(rec.mid(6, 3)).trimmed();
    return r;
}

int BlockParaNo(int ampType) {
    switch (ampType) {
    case 2:
    case 6:
    case 11:
        return 40;
    case 3:
    case 8:
        return 20;
    case 4:
        return 12;
    default:
        return 19;
    }
}

QString BlockSetting1() {
    return QString::fromLatin1(sslink::ParaBlockSet[1]);
}
QString BlockSetting2() {
    return QString::fromLatin1(sslink::ParaBlockSet[2]);
}

SkipRange BlockSkip(int ampType, const QString& shown, int rows) {
    const int which = shown == BlockSetting1() ? 1 : shown == BlockSetting2() ? 2 : 0;
    auto range = [which](int from, int to) { return SkipRange{which, from, to}; };
    switch (ampType) {
    case 1:
        if (which == 1 && rows == 80)
            return range(20, 64);
        if (which == 2)
            return range(0, 18);
        break;
    case 2:
        if (which == 1)
            return range(12, 39);
        if (which == 2)
            return range(0, 39);
        break;
    case 3:
    case 8:
        if (which == 1 && rows == 80)
            return range(21, 64);
        if (which == 2)
            return range(0, 19);
        break;
    default:
        break;
    }
    return {};
}

QString ShownNo(int t, const QString& defNo) {
    if (!OldListType(t)) {
        QString s = defNo;
        while (s.endsWith(u' '))
            s.chop(1);
        return s;
    }
    return DefLeadingNo(defNo);
}

int ParaRangeRule(const QString& entry, const QString& range, int off, int* fault) {
    auto broken = [fault](int no) {
        if (fault)
            *fault = no;
        return 0;
    };
    QString min, max;
    if (!SplitRange(range, min, max))
        return broken(sslink::ErrInvalidCall);
    const int len = int(entry.size());
    if (range.endsWith(u'h')) {
        if (sslink::ChkHexText(entry, len) != 0)
            return 0;
        // A digit beyond the bounds' length has nothing to be compared with.
        for (int i = 0; i < len; ++i) {
            if (i >= min.size() || i >= max.size())
                return broken(sslink::ErrInvalidCall);
            if (entry[i] < min[i] || entry[i] > max[i])
                return off == 1 ? 1 : 0;
        }
        return 1;
    }
    const QString sep = sslink::LocaleSep();
    const QLocale loc = NumLocale();
    if (entry.startsWith(u'-')) {
        bool ok = false;
        loc.toDouble(entry, &ok);
        if (!ok)
            return 0;
    } else {
        QString digits = entry;
        const qsizetype p = digits.indexOf(sep);
        if (p >= 0)
            digits.remove(p, sep.size());
        if (sslink::ChkDigits(digits, int(digits.size())) != 0)
            return 0;
    }
    bool okE = false, okMin = false, okMax = false;
    const double v = loc.toDouble(entry, &okE);
    const double lo = loc.toDouble(min, &okMin);
    const double hi = loc.toDouble(max, &okMax);
    if (!okE || !okMin || !okMax)
        return broken(13);
    if (off != 1 && (v < lo || v > hi))
        return 0;
    return 1;
}

int ParaInputChk(const QString& entry, const QString& range, int off) {
    int fault = 0;
    const int r = ParaRangeRule(entry, range, off, &fault);
    if (fault != 0)
        sslink::MsgShow("0039", QStringLiteral(" %1").arg(fault), 48);
    return r;
}

namespace {

// Digits after the first `sep` of `text`; 0 without one.
int PararulesPlaces(const QString& text, const QString& sep) {
    const qsizetype p = text.indexOf(sep);
    return p < 0 ? 0 : int(text.size() - p - sep.size());
}

} // namespace

bool ParaDefTakes(const QString& value, const ParaDef* def, int off) {
    if (!def || def->Ranges.isEmpty())
        return false;
    const QString sep = sslink::LocaleSep();
    const int places = PararulesPlaces(value, sep);
    for (const QString& stored : def->Ranges) {
        // The places a value may have are those its range shows: more would
        // be rounded by the amplifier to a value nobody wrote. A value for
        // a hexadecimal parameter has none.
        QString min, max;
        if (!SplitRange(stored, min, max))
            return ParaInputChk(value, stored, off) == 1; // says why
        const int allowed =
            stored.endsWith(u'h') ? 0 : std::max(PararulesPlaces(min, QStringLiteral(".")),
                                                 PararulesPlaces(max, QStringLiteral(".")));
        if (places > allowed || (allowed == 0 && value.contains(sep)))
            return false;
        QString range = stored;
        sslink::DotToLocal(range);
        if (ParaInputChk(value, range, off) != 1)
            return false;
    }
    return true;
}

bool ParaValueTakes(const QString& value, const ParaDef* def, int off, const QByteArray& format,
                    const QString& shown) {
    if (!def || format.size() < 2)
        return false;
    if ((TypeBits(format[0]) & 1) || format[1] == '0')
        return ParaDefTakes(value, def, off);
    return shown == value;
}

namespace {

// `text` (digits with one separator `sep`, an optional leading "-") rounded
// to `n` decimals on its digits, an exact half away from zero; anything else
// comes back unchanged.
QString RoundDecimals(const QString& text, int n, const QString& sep) {
    QString t = text;
    const bool neg = t.startsWith(u'-');
    if (neg)
        t.remove(0, 1);
    const qsizetype p = t.indexOf(sep);
    if (p < 0)
        return text;
    const QString whole = t.left(p);
    const QString frac = t.mid(p + sep.size());
    const QString digits = whole + frac.left(n);
    if (frac.size() <= n || digits.size() > 17)
        return text;
    for (const QChar c : whole + frac)
        if (!c.isDigit())
            return text;
    qint64 v = digits.isEmpty() ? 0 : digits.toLongLong();
    if (frac[n] >= u'5')
        ++v;
    QString out = QString::number(v).rightJustified(n + 1, u'0');
    if (n > 0)
        out.insert(out.size() - n, sep);
    return neg ? u'-' + out : out;
}

} // namespace

QString ParaEntryAdjust(const QString& entry, const QString& cell, const QString& range,
                        bool special, bool& refused, bool roundExtra) {
    refused = false;
    QString e = entry.toUpper();
    const QString sep = sslink::LocaleSep();
    const qsizetype d = cell.indexOf(sep);
    const qsizetype p = e.indexOf(sep);
    if (p >= 0 && d < 0) {
        refused = true;
        return e;
    }
    if (d >= 0) {
        const int n = int(cell.size() - d - sep.size());
        if (p >= 0 && e.size() - p - sep.size() > n) {
            if (roundExtra)
                e = RoundDecimals(e, n, sep);
            else
                e.truncate(p + sep.size() + n); // cut, not rounded
        }
        const QLocale loc = NumLocale();
        bool ok = false;
        double v = loc.toDouble(e, &ok);
        if (ok) {
            if (v == 0)
                v = 0; // no "-0"
            e = loc.toString(v, 'f', n);
        }
    }
    if (!special && range.endsWith(u'h')) {
        const int w = int(cell.size());
        e = e.size() < w ? e.rightJustified(w, u'0') : e.left(w);
    }
    return e;
}

int HelpContext(int t, int n, const QString& name, const QString& noHelp1, const QString& noHelp2,
                int helpNo) {
    const QString trimmed = name.trimmed();
    if (trimmed == noHelp1.trimmed() || trimmed == noHelp2.trimmed())
        n = -1;
    const bool unit = t == 12 || t == 13;
    if (trimmed.isEmpty() || n > helpNo || n == -1)
        return unit ? 402 : 400;
    if (t == 14 && (n == 47 || n == 49 || n == 51 || n == 53))
        --n;
    return n + (unit ? 1100 : 1000);
}

int TypeBits(char f1) {
    if (f1 >= '0' && f1 <= '9')
        return f1 - '0';
    if (f1 >= 'A' && f1 <= 'F')
        return f1 - 'A' + 10;
    if (f1 >= 'a' && f1 <= 'f')
        return f1 - 'a' + 10;
    return -1;
}

QByteArray ParaWriteField(int paraNo, char mode, const QString& value, const QByteArray& format) {
    if (paraNo < 0 || paraNo > 0xFF || format.size() < 2 || value.isEmpty())
        return {};
    const QByteArray no = QByteArray::number(paraNo, 16).toUpper().rightJustified(2, '0');
    const int bits = TypeBits(format[0]);
    if (bits < 0)
        return {};
    QString t = value;
    char dec = '0';
    const QString sep = sslink::LocaleSep();
    if (const qsizetype p = t.indexOf(sep); p >= 0) {
        const qsizetype k = t.size() - p; // digits after the separator, plus one
        if (k > 15)
            return {};
        dec = "0123456789ABCDEF"[k];
        t.remove(p, sep.size());
    }
    QByteArray digits;
    if (bits & 1) {
        static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
        if (!whole.match(t).hasMatch())
            return {};
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        if (!ok || v < -0x800000 || v > 0x7FFFFF)
            return {};
        digits = QByteArray::number(quint32(qint32(v)), 16).toUpper().rightJustified(8, '0');
    } else {
        const bool blanked = format[1] != '0';
        if (blanked) {
            t.replace(u' ', u'F'); // the display shows "F" digits as blanks
            dec = format[1];
        }
        if (t.size() > 8 || sslink::ChkHexText(t, int(t.size())) != 0)
            return {};
        digits = t.toLatin1().rightJustified(8, blanked ? 'F' : '0');
        // The amplifier takes 24 bits: nothing may stand above them.
        if (digits.left(2) != (blanked ? "FF" : "00"))
            return {};
    }
    return no + mode + dec + digits.right(6);
}

} // namespace ssparams
