// The typed scales' rules shared by the graph windows.
#include "graph/scaleentry.h"

#include "graph/clsgraph2.h"

#include <algorithm>

namespace graph {

bool AllDigits(const QString& t) {
    for (QChar c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

long long DigitsValue(const QString& t) {
    long long v = 0;
    for (QChar c : t) {
        v = v * 10 + (c.unicode() - '0');
        if (v > 1000000000LL)
            return 1000000000LL;
    }
    return v;
}

bool XDivAccept(const QString& text, bool hasSamples, double lastMs, QString& out) {
    if (!AllDigits(text))
        return false;
    long long v = std::clamp(DigitsValue(text), 1LL, 9999999LL);
    if (hasSamples && lastMs / double(v) > 32767) {
        const long long T = (long long)Nearest(lastMs);
        v = T / 32767 + (T % 32767 != 0 ? 1 : 0);
    }
    out = QString::number(std::max(v, 1LL));
    return true;
}

bool YDivAccept(const QString& text, QString& out) {
    if (!AllDigits(text))
        return false;
    out = QString::number(std::clamp(DigitsValue(text), 1LL, 130000LL));
    return true;
}

} // namespace graph
