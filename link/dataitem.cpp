/*
 * Reads, decodes, range-checks and writes single amplifier data items. A read sends a command
 * frame, checks the 13-character reply and turns its two format characters and six value digits
 * into display text. A write first reads the item, because the format found there decides how the
 * typed text is encoded, and only then sends the new value. The unit read changes the selected
 * station for its exchange and reselects the former one on the way out.
 */
#include "link/dataitem.h"

#include "link/checks.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/stations.h"

namespace sslink {

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// F1 read as a decimal digit: odd digits show a signed decimal value; the
// letters, "B", "D" and "F" among them, show hexadecimal digits.
bool DecimalDisplay(char f1) {
    return f1 == '1' || f1 == '3' || f1 == '5' || f1 == '7' || f1 == '9';
}

bool DecimalDisplay(char f1, F1Rule rule) {
    if (rule == F1Rule::HexBit0) {
        const int d = HexDigitValue(f1);
        // The test for d >= 0 is needed because -1, the value for a non-digit, has bit 0 set too.
        return d >= 0 && (d & 1) != 0;
    }
    return DecimalDisplay(f1);
}

// Leading whole number of a text ("-12abc" is -12, "x" is 0).
qint64 LeadingNumber(const QString& t) {
    const QString s = t.trimmed();
    qsizetype i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        neg = s[i++] == u'-';
    qint64 v = 0;
    // No more digits are taken once v reaches 2^40, so v stays far below the qint64 limit and
    // still lies outside any 24-bit range.
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9' && v < (qint64(1) << 40); ++i)
        v = v * 10 + (s[i].unicode() - '0');
    return neg ? -v : v;
}

QString Decode(const QByteArray& r) {
    // r: a good 13-character value reply; characters 3 to 10 carry the value.
    return DataDecode(r.mid(2, 8));
}

int Refuse() {
    MsgShow("0014", QString(), 48);
    return 1;
}

QByteArray Refused() {
    Refuse();
    return {};
}

// The amplifier takes a data number of exactly two hexadecimal digits; any
// other width would address another item or be refused on the line.
bool DataNoOk(const QByteArray& dataNo) {
    return dataNo.size() == 2 && IsHexDigits(dataNo);
}

} // namespace

QString DataDecode(const QByteArray& v, F1Rule rule) {
    const char f1 = v.size() > 0 ? v[0] : '0';
    const char f2 = v.size() > 1 ? v[1] : '0';
    const QByteArray h = v.mid(2, 6);
    if (DecimalDisplay(f1, rule)) {
        qint64 n = qint64(h.toUInt(nullptr, 16) & 0xFFFFFF);
        // 24-bit two's complement: FFFFFE is 16777214, less 16777216 gives -2. With F2 = 3 the
        // text then becomes "-0.02" where the separator is a dot.
        if (n >= 0x800000)
            n -= 0x1000000;
        QString text = QString::number(n);
        if (f2 >= '1' && f2 <= '9')
            text = DecPointIns(text, f2 - '0');
        return text;
    }
    // F2 other than 0 turns each F into a blank and drops the leading ones, so FFFF12 shows as
    // "12".
    if (f2 != '0') {
        QString t = QString::fromLatin1(h);
        t.replace(u'F', u' ');
        qsizetype i = 0;
        while (i < t.size() && t[i] == u' ')
            ++i;
        return t.mid(i);
    }
    return QString::fromLatin1(h.right(Sys().AmpType == 4 ? 3 : 4));
}

QString DataRead(const QByteArray& cmd, const QByteArray& dataNo, QByteArray& format,
                 QByteArray& digits) {
    if (!DataNoOk(dataNo)) {
        Refuse();
        return {};
    }
    SendCmd(cmd, dataNo);
    const QByteArray r = RecvReply(13);
    if (ChkReply(QString(), r) != 0 || r.size() < 11)
        return {};
    digits = r.mid(4, 6);
    format = r.mid(2, 2);
    return Decode(r);
}

QString UnitDataRead(const QByteArray& cmd, const QByteArray& dataNo, QByteArray& format,
                     QByteArray& digits) {
    if (!DataNoOk(dataNo)) {
        Refuse();
        return {};
    }
    const int kept = Sys().StaNo;
    // Declared before the station is switched, so that each later way out, a throw included,
    // reselects the former one. The catch is needed because an exception leaving this destructor
    // would end the program.
    struct Restore {
        int no;
        ~Restore() {
            QString none;
            try {
                StaSelect(none, no, 0);
            } catch (const RunError&) {
            }
        }
    } restore{kept};
    const bool unit = Sys().AmpType == 12;
    bool ok = false;
    const int u = Sys().UnitStaNo.trimmed().toInt(&ok);
    QString s = QStringLiteral("-1");
    // Other types switch only when the text is a number from 0 to 31; otherwise the selected
    // station stays.
    if (unit || (ok && u >= 0 && u <= 31))
        StaSelect(s, u, 0); // a unit station outside 0..31 on type 12 raises
    if (unit) {
        Sys().ReplyStation = s.toLatin1();
        SendCmdTo(Sys().ReplyStation, cmd, dataNo);
    } else {
        Sys().ReplyStation.clear();
        SendCmd(cmd, dataNo);
    }
    const QByteArray r = RecvReply(13);
    if (ChkReply(QString::fromLatin1(Sys().ReplyStation), r) != 0 || r.size() < 11)
        return {};
    digits = r.mid(4, 6);
    format = r.mid(2, 2);
    return Decode(r);
}

int DataWrite(const QByteArray& fmtChar, const QByteArray& dataNo, const QString& value) {
    // Everything that goes into the frame is checked before anything is sent.
    if (!DataNoOk(dataNo) || fmtChar.size() != 1 || HexDigitValue(fmtChar[0]) < 0)
        return Refuse();
    QByteArray format, digits;
    if (DataRead("05", dataNo, format, digits).isEmpty())
        return 1;
    const char f1 = format[0];
    if (HexDigitValue(f1) >= 0 && (HexDigitValue(f1) & 8) != 0)
        return 0; // read-only: nothing to write
    const QByteArray field = DataWriteField(format, value);
    if (field.isEmpty())
        return 1;
    SendCmd("84", dataNo + fmtChar + field);
    const QByteArray r = RecvReply(5);
    return ChkReply(QString(), r) != 0 ? 1 : 0;
}

QByteArray DataWriteField(const QByteArray& format, const QString& value) {
    const char f1 = format.size() > 0 ? format[0] : '0';
    const char f2 = format.size() > 1 ? format[1] : '0';
    QString v = value.trimmed();
    QByteArray d = "0";
    QByteArray x;
    if (DecimalDisplay(f1)) {
        const QString sep = LocaleSep();
        const qsizetype p = v.indexOf(sep);
        if (p >= 0) {
            // The decimals come from the typed text, not from the item's F2: with a dot as
            // separator "1.25" has 2 places, so d is "3", the digits 125 become 00007D and the
            // field is "300007D".
            const qsizetype places = v.size() - p - sep.size();
            if (places + 1 > 15)
                return Refused();
            d = QByteArray::number(int(places + 1), 16).toUpper();
            v.remove(p, sep.size());
        }
        // A sign and digits, nothing else; the value must fit 24 bits.
        qsizetype i = (!v.isEmpty() && (v[0] == u'-' || v[0] == u'+')) ? 1 : 0;
        if (i >= v.size() || ChkDigits(v.mid(i), int(v.size() - i)) != 0 || v.size() - i > 9)
            return Refused();
        const qint64 n = LeadingNumber(v);
        if (n < -0x800000 || n > 0x7FFFFF)
            return Refused();
        x = QByteArray::number(quint32(n) & 0xFFFFFF, 16).toUpper().rightJustified(6, '0');
    } else {
        // Hexadecimal items take the digits as typed, upper-cased, at most six.
        const QByteArray t = v.toUpper().toLatin1();
        // Comparing the sizes catches one character that upper-casing turns into several, such as
        // the ff ligature becoming "FF".
        if (!IsHexDigits(t) || t.size() > 6 || v.size() != t.size())
            return Refused();
        if (f2 != '0') {
            if (HexDigitValue(f2) < 0)
                return Refused();
            // Filled with F, which the display drops again: "12" becomes FFFF12 here, but 000012
            // when F2 is 0.
            x = t.rightJustified(6, 'F');
            d = QByteArray(1, f2);
        } else {
            x = t.rightJustified(6, '0');
        }
    }
    return d + x;
}

QString DecPointIns(const QString& digits, int n) {
    if (n < 1)
        return digits;
    QString t = digits;
    if (t == QLatin1String("0")) {
        t = QString(n, u'0');
    } else if (n >= t.size()) {
        // Zeros go between the sign and the digits: "-5" with n = 3 becomes "-005", and the
        // separator then makes it "-0.05".
        if (t.startsWith(u'-'))
            t = u'-' + t.mid(1).rightJustified(n, u'0');
        else
            t = t.rightJustified(n, u'0');
    }
    return t.insert(t.size() - n + 1, LocaleSep());
}

int ParaToHex(const QByteArray& value, const QString& range) {
    if (value.size() < 8)
        throw RunError(
            ErrInvalidCall,
            QStringLiteral("Invalid procedure call: value %1").arg(QLatin1String(value)));
    QString g = range;
    if (g.endsWith(u'h'))
        g.chop(1);
    // Searched from the second character on, so a minus sign of the lower limit is not taken for
    // the dash: "-10-20" splits into -10 and 20.
    const qsizetype dash = g.indexOf(u'-', 1);
    if (dash < 0)
        throw RunError(ErrInvalidCall,
                       QStringLiteral("Invalid procedure call: range %1").arg(range));
    QString min = g.left(dash);
    QString max = g.mid(dash + 1);
    const qsizetype dot = max.lastIndexOf(u'.');
    if (dot >= 0) {
        // The limits are compared as whole numbers without their point. For "0.00-10.00" b is 3:
        // the upper limit becomes 1000, and the lower one loses its third character from the end
        // and becomes 000. This fits limits written with the same number of decimals.
        const qsizetype b = max.size() - dot;
        max.remove(dot, 1);
        if (min.size() >= b)
            min.remove(min.size() - b, 1);
    }
    const int f1 = HexDigitValue(value[0]);
    if (f1 >= 0 && (f1 & 1) != 0) {
        qint64 v = qint64(value.mid(2, 6).toUInt(nullptr, 16) & 0xFFFFFF);
        if (v >= 0x800000)
            v -= 0x1000000;
        return (v < LeadingNumber(min) || v > LeadingNumber(max)) ? 1 : 0;
    }
    // Hexadecimal items with F2 other than 0 are not range-checked and count as inside.
    if (value[1] != '0')
        return 0;
    return ChkCharRange(min.rightJustified(6, u'0'), max.rightJustified(6, u'0'),
                        QString::fromLatin1(value.mid(2, 6)));
}

QString HexToVal(const QString& hex) {
    if (hex.size() > 8)
        return {};
    quint64 v = 0;
    for (QChar c : hex) {
        // Characters above 127 become "?" first; a plain cast would drop the high byte and read
        // U+0141 as "A".
        const int d = HexDigitValue(c.unicode() < 128 ? char(c.unicode()) : '?');
        if (d < 0)
            return {};
        v = v * 16 + quint64(d);
    }
    return QString::number(v);
}

QString Hex2(qint64 v) {
    // Negative values are cut to 32 bits, so -1 gives FFFFFFFF and not sixteen digits.
    const quint64 u = v < 0 ? quint64(quint32(qint32(v))) : quint64(v);
    return QString::number(u, 16).toUpper().rightJustified(2, u'0');
}

QString Hex2(const QString& number) {
    return Hex2(LeadingNumber(number));
}

} // namespace sslink
