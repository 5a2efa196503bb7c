/*
 * Builds request frames and tests reply frames, both closed by the same sum.
 */
#include "link/frame.h"

namespace sslink {

QByteArray SumCalc(const QByteArray& body) {
    unsigned sum = 0;
    for (char c : body)
        sum += static_cast<unsigned char>(c);
    return QByteArray::number(sum, 16).toUpper().right(2);
}

QByteArray BuildRequest(const QByteArray& station, const QByteArray& cmd, const QByteArray& data) {
    const QByteArray body = station + cmd + STX + data + ETX;
    return SOH + body + SumCalc(body);
}

bool ReplyFrameGood(const QByteArray& r) {
    const qsizetype L = r.size();
    // Four is the shortest frame, STX, ETX and two sum digits; testing it first keeps both index
    // reads inside the buffer.
    if (L < 4 || r[0] != STX || r[L - 3] != ETX)
        return false;
    return r.right(2) == SumCalc(r.mid(1, L - 3));
}

} // namespace sslink
