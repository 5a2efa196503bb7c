#pragma once
// Frames of the amplifier protocol on plain byte buffers.
//   request: SOH [station] CC STX data ETX sum
//   reply:   STX [station] status data ETX sum
// The sum is the last two upper-case hexadecimal digits of the byte sum of
// everything after the opening character up to and including ETX.
#include <QByteArray>

namespace sslink {

constexpr char SOH = 0x01;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char EOT = 0x04;

// Two-character sum of `body`.
QByteArray SumCalc(const QByteArray& body);

// Complete request frame; `station` is put in front of the command only when
// not empty.
QByteArray BuildRequest(const QByteArray& station, const QByteArray& cmd, const QByteArray& data);

// True when `r` (of length L) starts with STX, holds ETX at L-3 and ends with
// the sum of its characters after STX.
bool ReplyFrameGood(const QByteArray& r);

// Status letters that let a reply continue after STX.
inline bool StatusContinues(char c) { return c == 'A' || c == 'a' || c == 'J' || c == 'j'; }

} // namespace sslink
