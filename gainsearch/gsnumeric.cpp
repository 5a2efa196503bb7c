/*
 * Rounds, converts and formats numbers for the gain search. The text functions write the locale's
 * decimal separator and `Num` reads it back, whereas `Val` accepts only a point. `CInt` and `Div`
 * throw a run error when the result does not fit, while unreadable text quietly gives 0.
 */
#include "gainsearch/gsnumeric.h"

#include "link/runerror.h"

#include <QLocale>

#include <cmath>

namespace gainsearch {

namespace {

constexpr int kErrDivision = 11;

QString Sep() {
    return QLocale().decimalPoint();
}

} // namespace

double Round(double x) {
    // nearbyint rounds in the current mode, which is to nearest, ties to even.
    return std::nearbyint(x);
}

double Round1(double x) {
    return std::nearbyint(x * 10.0) / 10.0;
}

int CInt(double x) {
    const double r = Round(x);
    // The range is tested after rounding: 32767.4 passes as 32767, while 32767.5 rounds to the
    // even 32768 and throws.
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
        throw sslink::RunError(sslink::ErrOverflow, QStringLiteral("Overflow"));
    return int(r);
}

double Int(double x) {
    return std::floor(x);
}

double Div(double a, double b) {
    const double q = a / b;
    if (b == 0 || !std::isfinite(q))
        throw sslink::RunError(kErrDivision, QStringLiteral("Division by zero"));
    return q;
}

QString PlainText(double v) {
    if (v == 0 || !std::isfinite(v))
        return QStringLiteral("0");
    // Fifteen significant digits hold every double's decimal value that a
    // person would type; the rest is noise of the binary form.
    const int mag = int(std::floor(std::log10(std::fabs(v))));
    // `mag` is the power of ten of the first digit, so 123.456 gets 14 - 2 = 12 decimals; for
    // values below 0.1 the cap of 15 applies.
    const int decimals = std::max(0, std::min(15, 14 - mag));
    QString t = QString::number(v, 'f', decimals);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    // A tiny negative such as -1e-20 prints as signed zeros, which the trimming above leaves as
    // "-0".
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t.replace(u'.', Sep());
}

QString Fixed1(double v) {
    return QString::number(Round1(v), 'f', 1).replace(u'.', Sep());
}

QString RatioText(double v) {
    const QString t = PlainText(v);
    // A whole number gains one decimal, so 3 becomes 3.0, while 2.75 keeps all its digits.
    return t.contains(Sep()) ? t : Fixed1(v);
}

QString RatioOfText(const QString& text) {
    return text.contains(Sep()) ? text : Fixed1(Num(text));
}

double Num(const QString& text) {
    QString t = text.trimmed();
    t.replace(Sep(), QStringLiteral("."));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

double Val(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    bool dot = false;
    // Takes the longest leading number, without exponents: "12.5abc" gives 12.5, "1.2.3" gives 1.2
    // and "1e3" gives 1.
    while (i < t.size() && (t[i].isDigit() || (t[i] == u'.' && !dot))) {
        dot = dot || t[i] == u'.';
        ++i;
    }
    bool ok = false;
    const double v = t.left(i).toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace gainsearch
