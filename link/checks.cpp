/*
 * Checks text before it is used, turns numbers into text and offers string access with positions
 * counted from 1. The Chk functions answer 0 for accepted and 1 for refused, except ChkTunRange,
 * which returns true for accepted and shows a message for a refused value. The checks that take a
 * count differ only in the predicate they hand to ScanFirst, and both numeric range checks reuse
 * ChkDigits. Numbers are formatted with the default QLocale, and DotToLocal brings dotted text to
 * the same separator.
 */
#include "link/checks.h"

#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"

#include <QLocale>

#include <charconv>

namespace sslink {

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool IsUpperHex(QChar c) {
    return IsDigit(c) || (c >= u'A' && c <= u'F');
}

// Scans the first n characters; a count beyond the text refuses, since the
// missing characters cannot pass.
template <class Pred> int ScanFirst(const QString& text, int n, Pred ok) {
    if (n < 0 || n > text.size())
        return 1;
    for (int i = 0; i < n; ++i)
        if (!ok(i, text[i]))
            return 1;
    return 0;
}

} // namespace

QString LocaleSep() {
    return QLocale().decimalPoint();
}

QString EntryNumber(double v, int decimals) {
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    if (v == 0)
        v = 0; // no "-0"
    return loc.toString(v, 'f', decimals < 0 ? QLocale::FloatingPointShortest : decimals);
}

QString EntryNumber(float v) {
    // Widened to double, 0.2f would show its binary noise (0.200000003).
    char buf[64];
    // to_chars writes the shortest digits that read back as the same float, so 0.2f becomes the
    // text 0.2 and then the double 0.2. The call below passes a double and so picks the other
    // overload.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return EntryNumber(r.ec == std::errc() ? QByteArray(buf, int(r.ptr - buf)).toDouble() : double(v));
}

int ChkDigits(const QString& text, int n) {
    return ScanFirst(text, n, [](int, QChar c) { return IsDigit(c); });
}

int ChkAlnum(const QString& text, int n) {
    return ScanFirst(text, n, [](int, QChar c) {
        return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

int ChkSignedDigits(const QString& text, int n) {
    // A minus counts only at index 0 and with n above 1, so a lone minus is refused.
    return ScanFirst(text, n,
                     [n](int i, QChar c) { return IsDigit(c) || (i == 0 && n > 1 && c == u'-'); });
}

int ChkHexText(const QString& text, int n) {
    return ScanFirst(text, n, [](int, QChar c) { return IsUpperHex(c); });
}

// Each character is held against the bounds at its own position, not as part of a number: with
// bounds 00 and 25, 19 is refused because 9 exceeds 5.
int ChkCharRange(const QString& lower, const QString& upper, const QString& text) {
    if (lower.size() < text.size() || upper.size() < text.size())
        return 1;
    for (int i = 0; i < text.size(); ++i)
        if (text[i] < lower[i] || text[i] > upper[i])
            return 1;
    return 0;
}

// Empty text passes ChkDigits and counts as 0, so it is accepted when 0 lies in the range.
int ChkNumRange(const QString& text, qint32 min, qint32 max) {
    if (ChkDigits(text, int(text.size())) != 0)
        return 1;
    qint64 v = 0;
    for (QChar c : text) {
        v = v * 10 + (c.unicode() - '0');
        if (v > qint64(max))
            return 1; // also keeps a long text from overflowing
    }
    return (v < min || v > max) ? 1 : 0;
}

bool ChkTunRange(int i, const QString& text) {
    const auto& tbl = Sys().TunTbl;
    if (i < 1 || i >= int(tbl.size()))
        throw RunError(ErrSubscript,
                       QStringLiteral("Subscript out of range: tuning entry %1").arg(i));
    const auto& row = tbl[size_t(i)];
    // Numeric as the locale reads it: signs, its separator and exponents;
    // no thousands separators; blanks around it are allowed, nothing else.
    QLocale loc;
    loc.setNumberOptions(QLocale::RejectGroupSeparator);
    bool numeric = false;
    const double value = loc.toDouble(text.trimmed(), &numeric);
    // Entries other than 8 and 12 take plain digits only, and the untrimmed text is tested, so
    // surrounding blanks are refused there.
    if (numeric && (i == 8 || i == 12 || ChkDigits(text, int(text.size())) == 0)) {
        bool okMin = false, okMax = false;
        const double lo = loc.toDouble(row.Min.trimmed(), &okMin);
        const double hi = loc.toDouble(row.Max.trimmed(), &okMax);
        if (okMin && okMax && lo <= value && value <= hi)
            return true;
    }
    MsgShow("9300", row.No + " : ( " + row.Min + " - " + row.Max + " )", 0);
    return false;
}

namespace {

// The character after each replacement is skipped: with a dot as the new text, ,,5 becomes .,5.
// One-character text stays unchanged, since p starts above size - 2.
void ReplaceSkipping(QString& text, QChar from, const QString& to) {
    qsizetype p = 0;
    while (p <= text.size() - 2) {
        const qsizetype f = text.indexOf(from, p);
        if (f < 0)
            break;
        text.replace(f, 1, to);
        p = f + 2;
    }
}

} // namespace

QString CommaToDot(QString& text) {
    ReplaceSkipping(text, u',', QStringLiteral("."));
    return text;
}

void DotToLocal(QString& text) {
    ReplaceSkipping(text, u'.', LocaleSep());
}

// A miss gives -1 + 1 = 0; searching a,b,c for a comma from position 3 gives 4.
int JInStr(int start, const QString& text, const QString& sought) {
    if (start < 1)
        throw RunError(ErrInvalidCall,
                       QStringLiteral("Invalid procedure call: start %1").arg(start));
    if (start > text.size())
        return 0;
    return int(text.indexOf(sought, start - 1)) + 1;
}

bool SingleByteText(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

bool FileFieldFits(const QString& text, int width) {
    return text.size() <= width && SingleByteText(text);
}

void FileTextRefused(const QString& text) {
    MsgShow(QStringLiteral("0231"), QStringLiteral("\r\n") + text, 48);
}

// QString::left returns the whole text for a negative count, so the count is raised to 0 first.
QString JLeft(const QString& text, int n) {
    return text.left(std::max(0, n));
}

int JLen(const QString& text) {
    return int(text.size());
}

// n = 0 means the rest of the text, while a negative n gives an empty result.
QString JMid(const QString& text, int start, int n) {
    if (start < 1)
        throw RunError(ErrInvalidCall,
                       QStringLiteral("Invalid procedure call: start %1").arg(start));
    return n == 0 ? text.mid(start - 1) : text.mid(start - 1, std::max(0, n));
}

bool IsHexDigits(const QByteArray& t) {
    if (t.isEmpty())
        return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

} // namespace sslink
