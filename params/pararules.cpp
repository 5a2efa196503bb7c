/*
 * Reads a type's record from "paradef.dat", works out which parameters a block setting leaves out,
 * judges and reshapes value texts and builds the write data field. A typed entry goes through
 * ParaEntryAdjust and then ParaInputChk, whose core, ParaRangeRule, is also the last test of
 * ParaDefRefusal. A refusal travels as text: an empty string means the value is taken, and
 * ParaDefTakes and ParaValueTakes test for just that. ParaValueBrought and ParaSameValue rest on
 * the common form that ParaFormOf draws from a definition's ranges. Value texts carry the locale's
 * decimal separator, while stored ranges use "." until DotToLocal has changed them.
 */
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

// The default locale without digit grouping in either direction: where "," groups digits, "1,234"
// fails to convert instead of becoming 1234, and numbers turned back into text carry no group
// separators.
QLocale NumLocale() {
    QLocale loc;
    loc.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return loc;
}

} // namespace

// Records have a fixed length and no index, so the type alone gives the place: type 3 starts at
// byte 2 * 11 = 22. Nine of the eleven bytes are used, three for the count and three for each
// special parameter number.
ParadefRec ParadefRead(const QString& sysPath, int ampType) {
    QFile f(sysPath + QStringLiteral("paradef.dat"));
    if (!f.open(QIODevice::ReadOnly))
        throw RunError(sslink::ErrFileNotFound, QStringLiteral("File not found: paradef.dat"));
    if (ampType < 1 || !f.seek(qint64(ampType - 1) * ParadefRecLen))
        throw RunError(sslink::ErrPastEnd, QStringLiteral("Input past end of file"));
    const QByteArray rec = f.read(9);
    // Seeking beyond the end of a file can succeed, so a missing record may show itself only here,
    // as a short read.
    if (rec.size() < 9)
        throw RunError(sslink::ErrPastEnd, QStringLiteral("Input past end of file"));
    bool ok = false;
    ParadefRec r;
    // A blank count trims to an empty text, which does not convert and so raises error 13 too.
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

// A setting is recognised by the exact text of the value column. Where a range is given it stops
// short of, or starts after, the number BlockParaNo returns, so the block parameter itself stays
// in the list: type 1 has it at 19 and leaves out 0 to 18 or 20 to 64.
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
    // The default range skips nothing. Its Kind is 0 even when the text matched a setting, for
    // example the first one on type 1 with a row count other than 80.
    return {};
}

// Types outside the old lists keep the number text as stored, leading blanks included, and lose
// trailing blanks only.
QString ShownNo(int t, const QString& defNo) {
    if (!OldListType(t)) {
        QString s = defNo;
        while (s.endsWith(u' '))
            s.chop(1);
        return s;
    }
    return DefLeadingNo(defNo);
}

// There are two kinds of 0: an entry that breaks the range leaves `fault` untouched, a rule that
// cannot be completed writes it. The caller therefore has to set `fault` to 0 beforehand to tell
// them apart.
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
            // Each digit is held against the digits at its own position, not the number as a
            // whole: in "0000-1111h" the entry 0010 passes and 0002 fails. Positions count from
            // the left, so a short entry has to be padded with zeros before it comes here.
            if (entry[i] < min[i] || entry[i] > max[i])
                return off == 1 ? 1 : 0;
        }
        return 1;
    }
    const QString sep = sslink::LocaleSep();
    const QLocale loc = NumLocale();
    // The digit check below has no place for a sign, so a negative entry is tested by converting
    // it.
    if (entry.startsWith(u'-')) {
        bool ok = false;
        loc.toDouble(entry, &ok);
        if (!ok)
            return 0;
    } else {
        // Only the first separator is taken out for the digit check; the conversion further down
        // still works on the whole entry.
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
    // Both bounds belong to the range. `off` lifts this comparison alone: entry and bounds have
    // converted by now, so an unreadable range is a fault even with the bounds switched off.
    if (off != 1 && (v < lo || v > hi))
        return 0;
    return 1;
}

// The answer is still 0 after the message, so a caller with its own message for invalid entries
// shows that one as well.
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

namespace {

// Digits of a hexadecimal range's bounds.
int PararulesHexWidth(const QString& min, const QString& max) {
    return int(std::max(min.size(), max.size()));
}

// `text` is a plain decimal number: an optional "-", digits, and at most
// one `sep` followed by digits.
bool PararulesDecimalForm(const QString& text, const QString& sep) {
    QString t = text;
    if (t.startsWith(u'-'))
        t.remove(0, 1);
    const qsizetype p = t.indexOf(sep);
    QString whole = p < 0 ? t : t.left(p);
    QString frac = p < 0 ? QString() : t.mid(p + sep.size());
    // Digits are needed on both sides of a separator: "5." and ".5" are refused, and so is a lone
    // "-". A second separator ends up in `frac` and fails as a non-digit.
    if (whole.isEmpty() || (p >= 0 && frac.isEmpty()))
        return false;
    for (const QChar c : whole + frac)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Lower case is refused. ParaValueBrought and ParaSameValue raise the case first; ParaDefRefusal
// tests the value as it stands.
bool PararulesHexForm(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// A decimal number of plain form as a whole number of units of 10^-places
// (places at least its own); false when it is none or too long.
bool PararulesScaled(const QString& text, int places, const QString& sep, qint64& out) {
    if (!PararulesDecimalForm(text, sep))
        return false;
    const bool neg = text.startsWith(u'-');
    const QString t = neg ? text.mid(1) : text;
    const qsizetype p = t.indexOf(sep);
    const QString whole = p < 0 ? t : t.left(p);
    const QString frac = p < 0 ? QString() : t.mid(p + sep.size());
    if (frac.size() > places)
        return false;
    // Filling the decimals makes texts of different length comparable: with two places "-1.5"
    // becomes the digits "150" and ends as -150.
    QString digits = whole + frac.leftJustified(places, u'0');
    // Leading zeros go before the length is tested, so they cannot make a number too long; one
    // digit is kept so that zero stays "0".
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    // Seventeen digits fit a 64-bit integer with room to spare. `out` is not written when the
    // answer is false.
    if (digits.size() > 17)
        return false;
    out = digits.toLongLong() * (neg ? -1 : 1);
    return true;
}

QString PararulesTrimRight(QString s) {
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

} // namespace

// The value has to pass each range of the definition, and the first one it fails is named. Form
// comes before digits or places, and these before the bounds, so the reason given is the most
// specific one.
QString ParaDefRefusal(const QString& value, const ParaDef* def, int off) {
    if (!def || def->Ranges.isEmpty())
        return QStringLiteral("this amplifier has no such parameter");
    const QString sep = sslink::LocaleSep();
    const int places = PararulesPlaces(value, sep);
    for (const QString& stored : def->Ranges) {
        QString range = stored;
        sslink::DotToLocal(range);
        QString min, max;
        // The bounds split here keep the stored ".", which the count of allowed places below looks
        // for; the localised `range` serves the messages and ParaRangeRule.
        if (!SplitRange(stored, min, max))
            return QStringLiteral("its range in the definitions (%1) cannot be read").arg(range);
        const bool hex = stored.endsWith(u'h');
        if (hex) {
            if (!PararulesHexForm(value))
                return QStringLiteral("not a hexadecimal value of its range %1").arg(range);
            if (value.size() > PararulesHexWidth(min, max))
                return QStringLiteral("more digits than its range %1").arg(range);
        } else {
            if (!PararulesDecimalForm(value, sep))
                return QStringLiteral("not a number of its range %1").arg(range);
            // The places a value may have are those its range shows: more
            // would be rounded by the amplifier to a value nobody wrote.
            const int allowed = std::max(PararulesPlaces(min, QStringLiteral(".")),
                                         PararulesPlaces(max, QStringLiteral(".")));
            if (places > allowed)
                return QStringLiteral("more decimal places than its range %1").arg(range);
        }
        int fault = 0;
        if (ParaRangeRule(value, range, off, &fault) != 1) {
            // The rule reports a fault apart from a plain refusal, so a value it could not compare
            // is not described as lying outside the range.
            if (fault != 0 && hex)
                return QStringLiteral("more digits than its range %1").arg(range);
            if (fault != 0)
                return QStringLiteral("not a number of its range %1").arg(range);
            return QStringLiteral("outside its range %1").arg(range);
        }
    }
    return QString();
}

bool ParaDefTakes(const QString& value, const ParaDef* def, int off) {
    return ParaDefRefusal(value, def, off).isEmpty();
}

QString ParaValueRefusal(const QString& value, const ParaDef* def, int off,
                         const QByteArray& format, const QString& shown) {
    // Without both format characters the display is unknown, so nothing is taken: a null
    // definition yields the refusal for a parameter the amplifier does not have.
    if (!def || format.size() < 2)
        return ParaDefRefusal(value, nullptr, off);
    // TypeBits gives -1 for a character that is no hexadecimal digit; bit 0 of -1 is set, so such
    // a type is judged by the definition as well.
    if ((TypeBits(format[0]) & 1) || format[1] == '0')
        return ParaDefRefusal(value, def, off);
    // A parameter whose display blanks its leading digits is written back
    // only as the amplifier shows it.
    return shown == value
               ? QString()
               : QStringLiteral("not as the amplifier shows this parameter (%1)").arg(shown);
}

bool ParaValueTakes(const QString& value, const ParaDef* def, int off, const QByteArray& format,
                    const QString& shown) {
    return ParaValueRefusal(value, def, off, format, shown).isEmpty();
}

ParaForm ParaFormOf(const ParaDef* def) {
    ParaForm out;
    if (!def || def->Ranges.isEmpty())
        return out;
    for (qsizetype i = 0; i < def->Ranges.size(); ++i) {
        const QString& stored = def->Ranges[i];
        QString min, max;
        if (!SplitRange(stored, min, max))
            return {};
        ParaForm f;
        f.Known = true;
        f.Hex = stored.endsWith(u'h');
        if (f.Hex)
            f.Width = PararulesHexWidth(min, max);
        else
            f.Places = std::max(PararulesPlaces(min, QStringLiteral(".")),
                                PararulesPlaces(max, QStringLiteral(".")));
        // Unused fields stay 0 (Places for hexadecimal, Width for decimal), so one comparison
        // covers both kinds. Ranges such as "0-10" and "0.0-1.0" disagree in their places and
        // leave the form unknown.
        if (i > 0 && (f.Hex != out.Hex || f.Places != out.Places || f.Width != out.Width))
            return {};
        out = f;
    }
    return out;
}

QString ParaValueBrought(const QString& value, const ParaDef* def) {
    const ParaForm f = ParaFormOf(def);
    if (!f.Known)
        return value;
    QString out;
    if (f.Hex) {
        const QString u = value.toUpper();
        if (!PararulesHexForm(u) || u.size() > f.Width)
            return value;
        out = u.rightJustified(f.Width, u'0');
    } else {
        const QString sep = sslink::LocaleSep();
        qint64 units = 0;
        if (!PararulesScaled(value, f.Places, sep, units))
            return value;
        // The padding keeps one digit before the separator: with one place, 5 units become "05"
        // and then "0.5", while "50" gives 500 units and "50.0". The sign is put back last, and
        // zero units get none.
        out = QString::number(units < 0 ? -units : units).rightJustified(f.Places + 1, u'0');
        if (f.Places > 0)
            out.insert(out.size() - f.Places, sep);
        if (units < 0)
            out.prepend(u'-');
    }
    // A value its parameter does not take stays as the file has it: the
    // write refuses it and names it so.
    return ParaDefTakes(out, def, 0) ? out : value;
}

// Only equality is judged here; neither text is held against the bounds. Identical texts agree
// even where the definition is missing.
bool ParaSameValue(const QString& cell, const QString& shown, const ParaDef* def) {
    const QString a = PararulesTrimRight(cell), b = PararulesTrimRight(shown);
    if (a == b)
        return true;
    const ParaForm f = ParaFormOf(def);
    if (!f.Known)
        return false;
    if (f.Hex) {
        bool okA = false, okB = false;
        const QString ua = a.toUpper(), ub = b.toUpper();
        // Eight hexadecimal digits are the most a 32-bit unsigned number holds.
        if (!PararulesHexForm(ua) || !PararulesHexForm(ub) || ua.size() > 8 || ub.size() > 8)
            return false;
        return ua.toUInt(&okA, 16) == ub.toUInt(&okB, 16) && okA && okB;
    }
    const QString sep = sslink::LocaleSep();
    qint64 x = 0, y = 0;
    // Comparing whole units avoids the rounding of floating point. A text with more decimals than
    // the form has does not scale, so it matches only by being identical.
    return PararulesScaled(a, f.Places, sep, x) && PararulesScaled(b, f.Places, sep, y) && x == y;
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
    // The digits kept are read as one integer, so a carry runs through by itself: "9.96" to one
    // place gives 99, the 6 raises it to 100, and the result is "10.0". The limit of 17 digits
    // leaves room for that step.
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

// The cell's present text is the pattern: its decimals set the places, and on a hexadecimal range
// its length sets the digits. An entry that does not convert keeps its text, for the range check
// to judge.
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
            // Negative zero equals 0, so the assignment drops the sign that "-0.04" would leave at
            // one place.
            if (v == 0)
                v = 0; // no "-0"
            e = loc.toString(v, 'f', n);
        }
    }
    // With a cell "00FF" the entry "1a" becomes "001A", and "12345" is cut to its first four
    // digits, "1234".
    if (!special && range.endsWith(u'h')) {
        const int w = int(cell.size());
        e = e.size() < w ? e.rightJustified(w, u'0') : e.left(w);
    }
    return e;
}

QString ParaRefusalLine(const QString& heading, int paraNo, const QString& value,
                        const QString& why) {
    // Value and reason are filled in by one call, so a "%4" inside the value is not taken for the
    // reason's place. Numbers below 10 get a leading zero.
    return QStringLiteral("%1%2 %3: %4")
        .arg(heading)
        .arg(paraNo, 2, 10, QLatin1Char('0'))
        .arg(value.isEmpty() ? QStringLiteral("(empty)") : value, why);
}

QString ParaWhereLines(const QString& station, const QString& file) {
    QString out;
    if (!station.isEmpty())
        out += QStringLiteral("\r\nStation: ") + station;
    if (!file.isEmpty())
        out += QStringLiteral("\r\nFile: ") + file;
    return out;
}

ParaWritable ParaWritableOf(int count, const std::function<QString(int)>& cellOf,
                            const std::function<const ParaDef*(int)>& defOf, int off,
                            const QString& heading, bool blanksWait) {
    ParaWritable out;
    for (int n = 0; n < count; ++n) {
        const QString cell = PararulesTrimRight(cellOf(n));
        if (cell.isEmpty() || cell.startsWith(QLatin1String("---")))
            continue;
        // Trailing blanks are already gone, so a blank found here stands before or between digits.
        // The definition is fetched only for a value that is really judged.
        const QString why =
            blanksWait && cell.contains(u' ') ? QString() : ParaDefRefusal(cell, defOf(n), off);
        if (why.isEmpty())
            ++out.Takes;
        else
            out.Refused << ParaRefusalLine(heading, n, cell, why);
    }
    return out;
}

QString ParaWriteAccount::Text(const QString& where) const {
    QString out = QStringLiteral("\r\nWritten: %1").arg(Written);
    if (!Refused.isEmpty())
        out += QStringLiteral("\r\nNot written, as the amplifier does not take them:\r\n") +
               Refused.join(QStringLiteral("\r\n"));
    if (!NotHeld.isEmpty())
        out += QStringLiteral("\r\nWritten, but the amplifier holds another value: ") + NotHeld;
    return out + where;
}

int HelpContext(int t, int n, const QString& name, const QString& noHelp1, const QString& noHelp2,
                int helpNo) {
    const QString trimmed = name.trimmed();
    if (trimmed == noHelp1.trimmed() || trimmed == noHelp2.trimmed())
        n = -1;
    const bool unit = t == 12 || t == 13;
    if (trimmed.isEmpty() || n > helpNo || n == -1)
        return unit ? 402 : 400;
    // On type 14 these four numbers share the help page of the number before them: 47 gives 1046.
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

// Traced for parameter 10 and "50.0" on a decimal type: number "0A", then the mode, decimals digit
// 2 (one decimal plus one), and 500 as "0001F4".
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
        // The count has to fit one hexadecimal digit.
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
        // The limits of a signed 24-bit number. Within them the two upper digits of the 32-bit
        // form merely repeat the sign, so cutting to six digits loses nothing: -1 becomes
        // "FFFFFF".
        if (!ok || v < -0x800000 || v > 0x7FFFFF)
            return {};
        digits = QByteArray::number(quint32(qint32(v)), 16).toUpper().rightJustified(8, '0');
    } else {
        const bool blanked = format[1] != '0';
        if (blanked) {
            // A display that blanks digits keeps its own decimals digit from `format`, whatever
            // separator the text had. " 12" becomes "F12" and is then filled to "FFFF12" in the
            // field.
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
