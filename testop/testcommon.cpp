/*
 * Converts between the hexadecimal digits of requests and replies, numbers and typed text, and
 * picks the message for a refused start. The functions keep no state between calls. Both signed
 * readers rest on HexWord, and WriteField builds the digits of a decimal item with HexField. The
 * two functions that take typed text refuse it by returning false and show no message themselves.
 */
#include "testop/testcommon.h"

#include "link/dataitem.h"
#include "platform/waitrule.h"

#include <QRegularExpression>

#include <cmath>

namespace testop {

quint32 HexWord(const QByteArray& digits) {
    bool ok = false;
    const quint32 v = digits.toUInt(&ok, 16);
    // Empty or malformed text and a real zero both give 0, so a caller cannot tell them apart.
    return ok && digits.size() <= 8 ? v : 0;
}

qint16 HexSigned16(const QByteArray& digits) {
    return qint16(quint16(HexWord(digits.left(4))));
}

qint32 HexSigned32(const QByteArray& digits) {
    return qint32(HexWord(digits.left(8)));
}

QByteArray HexField(qint64 v, int digits) {
    const quint32 u = quint32(v);
    // The width is a minimum: -1 with 4 digits asked for still gives "FFFFFFFF".
    return QByteArray::number(u, 16).toUpper().rightJustified(digits, '0');
}

QString NotReadyMsg(int t, int variant) {
    if ((t == 10 || t == 11) && variant == 2)
        return QStringLiteral("9609");
    if ((t == 11 && variant < 2) || t == 13)
        return QStringLiteral("9610");
    return QStringLiteral("9611");
}

bool WriteField(const QString& text, bool decimalItem, const QString& sep, QByteArray& out) {
    QString v = text.trimmed();
    int p = v.indexOf(sep.isEmpty() ? QStringLiteral(".") : sep);
    if (p < 0)
        p = v.indexOf(QLatin1Char('.'));
    QByteArray q = "0";
    if (p >= 0) {
        // For "-12.5" this is 5 - 3 = 2; the remaining -125 then makes the field "2FFFF83".
        const int places = int(v.size()) - p; // characters after it, plus one
        if (places > 15)
            return false;
        q = QByteArray::number(places, 16).toUpper();
        v.remove(p, 1);
    }
    QByteArray digits;
    if (decimalItem) {
        static const QRegularExpression num(QStringLiteral("^-?[0-9]{1,10}$"));
        if (!num.match(v).hasMatch())
            return false;
        const qint64 n = v.toLongLong();
        // The item holds 24 bits.
        if (n < -0x800000 || n > 0xFFFFFF)
            return false;
        digits = HexField(n, 8);
    } else {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,6}$"));
        if (!hex.match(v).hasMatch())
            return false;
        digits = v.toLatin1().toUpper();
    }
    // The checks above leave only 00 or FF in the two leading digits cut off here.
    out = q + digits.rightJustified(8, '0').mid(2);
    return true;
}

bool NormaliseDistance(const QString& text, int dec, qint64 maxUnits, const QString& sep,
                       QString& out, qint64& units) {
    QString v = text.trimmed();
    if (!sep.isEmpty() && sep != QLatin1String("."))
        v.replace(sep, QStringLiteral("."));
    static const QRegularExpression num(QStringLiteral("^([0-9]{1,12})(?:\\.([0-9]*))?$"));
    const auto m = num.match(v);
    if (!m.hasMatch() || dec < 2 || dec > 15)
        return false;
    qint64 whole = m.captured(1).toLongLong();
    QString frac = m.captured(2);
    // Rounded to three places first, half away from zero.
    if (frac.size() > 3) {
        const bool up = frac[3] >= QLatin1Char('5');
        qint64 f3 = frac.left(3).toLongLong() + (up ? 1 : 0);
        // The carry goes into the whole part: "1.9996" becomes 2 without decimals, which is 200
        // units at dec 3.
        if (f3 == 1000) {
            f3 = 0;
            ++whole;
        }
        frac = QString::number(f3).rightJustified(3, QLatin1Char('0'));
    }
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    const int places = dec - 1;
    if (frac.size() > places)
        return false; // finer than the item can hold: refused, never rounded
    qint64 scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    // units is already written when the maximum below refuses the value; out is not.
    units = whole * scale + frac.leftJustified(places, QLatin1Char('0')).toLongLong();
    if (units > maxUnits)
        return false;
    out = sslink::DecPointIns(QString::number(units), dec);
    return true;
}

} // namespace testop
