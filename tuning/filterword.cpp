/*
 * Splits four-digit hexadecimal filter words into list positions and kept digits, and packs chosen
 * positions back into a word. Both unpackers run RequireWord before they index the characters, so
 * a short or malformed word raises error 13, while a well-formed digit beyond the lists raises
 * error 380.
 */
#include "tuning/filterword.h"

#include "link/checks.h"
#include "link/dataitem.h"
#include "link/runerror.h"

namespace tuning {

namespace {

constexpr int kInvalidProperty = 380;
constexpr int kTypeMismatch = 13;

int HexDigit(QChar c) {
    bool ok = false;
    const int v = QString(c).toInt(&ok, 16);
    return ok ? v : -1;
}

} // namespace

QString NotchFreqText(int n) {
    if (n < 1 || n > kNotchCodes)
        return QString();
    // Tenths of 45000 / n, a half rounded up, in whole numbers: no binary
    // fraction decides a half.
    const int tenths = (2 * 45000 + n) / (2 * n);
    // With n = 7 the tenths are 90007 / 14 = 6429, shown as 642.9; with n = 9 they are 5000, shown
    // as 500.
    QString t = QString::number(tenths / 10);
    if (tenths % 10 != 0) {
        t += QLatin1Char('.') + QString::number(tenths % 10);
        sslink::DotToLocal(t);
    }
    return t;
}

QStringList NotchFreqList() {
    QStringList l;
    for (int n = 1; n <= kNotchCodes; ++n)
        l << NotchFreqText(n);
    return l;
}

QStringList NotchDepthList() {
    return {QStringLiteral("-40"), QStringLiteral("-14"), QStringLiteral("- 8"),
            QStringLiteral("- 4")};
}

void RequireWord(const QString& word) {
    bool hex = word.size() == 4;
    for (QChar c : word)
        hex = hex && HexDigit(c) >= 0;
    if (!hex)
        throw sslink::RunError(kTypeMismatch,
                               QStringLiteral("Type mismatch: filter setting \"%1\"").arg(word));
}

NotchWord NotchUnpack(const QString& word) {
    RequireWord(word);
    NotchWord w;
    w.first = word[0];
    w.depth = HexDigit(word[1]);
    w.code = word.mid(2, 2).toInt(nullptr, 16);
    // Code 0 passes, since it means off; depth digits from 4 and codes from 32 are refused.
    if (w.depth >= kNotchDepths || w.code > kNotchCodes)
        throw sslink::RunError(kInvalidProperty,
                               QStringLiteral("Invalid property value: filter setting %1").arg(word));
    return w;
}

QString NotchPack(QChar first, int depth, int code) {
    // The depth must be a single digit or the word grows past four: '0', 1 and 31 give "011F".
    return QString(first) + QString::number(depth) + sslink::Hex2(qint64(code)).right(2);
}

AdaptWord AdaptUnpack(const QString& word) {
    RequireWord(word);
    AdaptWord a;
    a.sensitivity = HexDigit(word[0]);
    a.mode = word[1];
    a.lowPass = word[2];
    a.last = word[3];
    // The mode digit is not limited here; ShowAdapt leaves the check boxes alone for one it does
    // not know.
    if (a.sensitivity > 1)
        throw sslink::RunError(
            kInvalidProperty,
            QStringLiteral("Invalid property value: suppression setting %1").arg(word));
    return a;
}

} // namespace tuning
