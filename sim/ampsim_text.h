#pragma once
// Text helpers of the simulated amplifier's command handlers: the
// amplifier's own reading and writing of hexadecimal data fields.
#include <QByteArray>

namespace sim {

// True for a non-empty text of upper-case hexadecimal digits only.
inline bool IsHex(const QByteArray& t) {
    if (t.isEmpty())
        return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// `v` as exactly `digits` upper-case hexadecimal digits (high digits cut).
inline QByteArray Hex(quint32 v, int digits) {
    return QByteArray::number(v, 16).toUpper().rightJustified(digits, '0').right(digits);
}

inline QByteArray Hex8(quint32 v) { return Hex(v, 8); }

} // namespace sim
