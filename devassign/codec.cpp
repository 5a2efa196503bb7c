/*
 * Converts slot and device codes to and from the forms used for display and lookup, tests two slot
 * choices for overlap and builds the data of a write. SlotListsSet fills the slot lists in the
 * shared Dev() state; GetSlotNO and SlotCmpChk read them, so it has to run before them. WriteField
 * uses neither list and works from its arguments and the locale's decimal point.
 */
#include "devassign/codec.h"

#include "devassign/devtables.h"

#include <QLocale>

#include <cmath>

namespace devassign {

namespace {

QString SlotAt(const QStringList& l, int i) {
    return i < l.size() ? l[i] : QString();
}

bool IsDecimal(const QString& code, int* value = nullptr) {
    bool ok = false;
    const int v = code.trimmed().toInt(&ok, 10);
    if (ok && value)
        *value = v;
    return ok && !code.trimmed().isEmpty();
}

} // namespace

// Entry 0 stays empty so that slot n sits at index n. Texts 14 to 16 follow at input entries 9 to
// 11, texts 17 to 22 at output entries 9 to 14. GetSlotNO and SlotCmpChk rely on these positions.
void SlotListsSet(const QStringList& texts) {
    DevState& d = Dev();
    d.InSlotList = QStringList{QString()};
    d.OutSlotList = QStringList{QString()};
    for (int i = 1; i <= 8; ++i) {
        d.InSlotList << QString::number(i);
        d.OutSlotList << QString::number(i);
    }
    for (int t = 14; t <= 16; ++t)
        d.InSlotList << texts.value(t);
    for (int t = 17; t <= 22; ++t)
        d.OutSlotList << texts.value(t);
}

// Mode 0 turns a code into its text, any other mode a text into its code. Direction counts only in
// mode 0 for A, C and F: C gives output entry 11 for direction 2, otherwise input entry 10. Slots
// 1 to 8 pass through unchanged.
QString GetSlotNO(int mode, const QString& slot, int direction) {
    const QStringList& in = Dev().InSlotList;
    const QStringList& out = Dev().OutSlotList;
    if (mode == 0) {
        const bool o = direction == 2;
        if (slot == QLatin1String("A"))
            return o ? SlotAt(out, 9) : SlotAt(in, 9);
        if (slot == QLatin1String("B"))
            return SlotAt(out, 10);
        if (slot == QLatin1String("C"))
            return o ? SlotAt(out, 11) : SlotAt(in, 10);
        if (slot == QLatin1String("D"))
            return SlotAt(out, 12);
        if (slot == QLatin1String("E"))
            return SlotAt(out, 13);
        if (slot == QLatin1String("F"))
            return o ? SlotAt(out, 14) : SlotAt(in, 11);
        if (slot == QLatin1String("0"))
            return QStringLiteral("-");
        return slot;
    }
    auto is = [&](const QStringList& l, int i) {
        // An empty entry must not match, or an empty slot would come back as a letter.
        return i < l.size() && !l[i].isEmpty() && slot == l[i];
    };
    if (is(out, 9) || is(in, 9))
        return QStringLiteral("A");
    if (is(out, 10))
        return QStringLiteral("B");
    if (is(out, 11) || is(in, 10))
        return QStringLiteral("C");
    if (is(out, 12))
        return QStringLiteral("D");
    if (is(out, 13))
        return QStringLiteral("E");
    if (is(out, 14) || is(in, 11))
        return QStringLiteral("F");
    if (slot == QLatin1String("-"))
        return QStringLiteral("0");
    return slot;
}

// Pads to two places: "5" becomes "05" and "A" becomes "0A", while "123" stays as it is.
QString PackKey(const QString& code) {
    int v = 0;
    if (IsDecimal(code, &v))
        return QStringLiteral("%1").arg(v, 2, 10, QChar('0'));
    if (code.size() == 1)
        return QStringLiteral("0") + code;
    return code;
}

QString UnpackKey(const QString& code) {
    int v = 0;
    if (IsDecimal(code, &v))
        return QStringLiteral("%1").arg(v, 2, 10, QChar('0'));
    return code.left(2);
}

// Matches the start of the name after its leading blanks, so "AB" also finds "  ABC". The first
// hit in list order wins; -1 means none.
int DevIndexByName(const std::vector<FuncDevRec>& list, const QString& name) {
    for (size_t i = 0; i < list.size(); ++i) {
        const QString& n = list[i].DevName;
        int lead = 0;
        while (lead < n.size() && n[lead] == QLatin1Char(' '))
            ++lead;
        if (QStringView(n).mid(lead).startsWith(name))
            return int(i);
    }
    return -1;
}

// The key must already have the form UnpackKey gives: code "5" is found by "05", not by "5".
int DevIndexByKey(const std::vector<FuncDevRec>& list, const QString& key) {
    for (size_t i = 0; i < list.size(); ++i)
        if (UnpackKey(list[i].DevCode) == key)
            return int(i);
    return -1;
}

// Returns 1 when the choices overlap. For direction 1, F overlaps with everything, A with slots 1
// to 4 and C with 5 to 8, so A with "3" gives 1 and A with "5" gives 0.
int SlotCmpChk(int direction, const QString& a, const QString& b) {
    if (direction != 1)
        return a == b ? 1 : 0;
    const QStringList& in = Dev().InSlotList;
    const QString A = SlotAt(in, 9), C = SlotAt(in, 10), F = SlotAt(in, 11);
    if (a == b)
        return 1;
    if ((!F.isEmpty() && (a == F || b == F)))
        return 1;
    auto group = [](const QString& g, const QString& other, const char* lo, const char* hi) {
        // The length test is needed because strings compare character by character: "10" would
        // otherwise fall between "1" and "4".
        return !g.isEmpty() && other.size() == 1 && other >= QLatin1String(lo) &&
               other <= QLatin1String(hi);
    };
    if ((a == A && group(A, b, "1", "4")) || (b == A && group(A, a, "1", "4")))
        return 1;
    if ((a == C && group(C, b, "5", "8")) || (b == C && group(C, a, "5", "8")))
        return 1;
    return 0;
}

QByteArray WriteField(const QByteArray& dataNo, char writeMode, const QByteArray& format,
                      const QString& value) {
    if (format.size() < 2)
        return {};
    // The display type read as a decimal digit: odd is a decimal item.
    const char type = format[0];
    const char decimals = format[1];
    const bool decimal = type >= '0' && type <= '9' && ((type - '0') & 1) != 0;
    QByteArray digits;
    char fmt = '0';
    if (decimal) {
        // A decimal item goes as a whole number without places: the value
        // rounded (a half to the even neighbour), in 24 bits.
        QString t = value.trimmed();
        t.replace(QLocale().decimalPoint(), QStringLiteral("."));
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return {};
        const double whole = std::nearbyint(v);
        // Tested after rounding: 8388607.4 passes, while 8388607.5 rounds to 8388608 and is
        // refused.
        if (whole < -8388608.0 || whole > 8388607.0)
            return {};
        // The mask keeps the low 24 bits in two's complement, so -2 goes out as "FFFFFE".
        digits = QByteArray::number(quint32(qint32(whole)) & 0xFFFFFF, 16)
                     .toUpper()
                     .rightJustified(6, '0');
    } else {
        const QByteArray hex = value.trimmed().toLatin1().toUpper();
        if (hex.isEmpty() || hex.size() > 6)
            return {};
        for (char c : hex)
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
                return {};
        if (decimals != '0') {
            // Unused leading places are filled with F here and with 0 below: "101" becomes
            // "FFF101" with the format's second character passed on, or "000101" when that
            // character is '0'.
            digits = hex.rightJustified(6, 'F');
            fmt = decimals;
        } else {
            digits = hex.rightJustified(6, '0');
        }
    }
    return dataNo + writeMode + fmt + digits;
}

} // namespace devassign
