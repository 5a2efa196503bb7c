#pragma once
// The frame sum as the simulator's tests compute it on their own: the last
// two upper-case hexadecimal digits of the byte sum.
#include <QByteArray>

inline QByteArray Sum(const QByteArray& b) {
    unsigned s = 0;
    for (char c : b)
        s += static_cast<unsigned char>(c);
    return QByteArray::number(s, 16).toUpper().right(2);
}
