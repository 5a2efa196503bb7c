#pragma once
// Small rules the test-operation windows share: which types use the fixed
// signal words, the conversions of reply digits and of typed values into
// request digits.
#include "platform/waitrule.h"

#include <QByteArray>
#include <QString>


class QObject;

namespace testop {

// Types with the fixed signal words ("00000031" ...) and the input bit read
// directly from the input row.
inline bool OldSignalType(int t) {
    return (t >= 1 && t <= 4) || t == 8;
}
// The run status word of the signal-word moves (positioning on type 7, step
// feed): bit 19 the move is held, bit 18 a move is under way.
constexpr int HeldBit = 19, MovingBit = 18;
// The word that holds such a move: the amplifier holds (or resumes) as bit
// 24 rises with bits 17 and 0 on; bit 17 falling while held ends the move.
constexpr quint32 HoldWord = 0x01020001;
constexpr int HoldBit = 24;

// Types without a watchdog: the load poll instead.
inline bool OldTimerType(int t) {
    return (t >= 1 && t <= 3) || t == 8;
}

// Up to eight hexadecimal digits as an unsigned 32-bit word; 0 for other text.
quint32 HexWord(const QByteArray& digits);
// Four hexadecimal digits read as a signed 16-bit number.
qint16 HexSigned16(const QByteArray& digits);
// Eight hexadecimal digits read as a signed 32-bit number.
qint32 HexSigned32(const QByteArray& digits);
// `v` as upper-case hexadecimal, `digits` wide, zero-filled on the left; a
// negative value in 32-bit two's complement.
QByteArray HexField(qint64 v, int digits);

// The message of a start refused because the amplifier did not grant the
// start permission in time.
QString NotReadyMsg(int ampType, int modelVariant);

// A value typed for a decimal item, as the item's write field: the decimals
// digit (places after the separator plus one, "0" without one) and six
// hexadecimal digits (two's complement when negative). `sep` is the
// separator the text may carry besides ".". False when the text is no
// number that fits 32 bits.
bool WriteField(const QString& text, bool decimalItem, const QString& sep, QByteArray& out);

// The distance typed on type 7 with `dec` (> 1) = places + 1: rewritten to
// exactly dec - 1 places. False when it is no number, negative, has more
// places than the item holds, or exceeds `maxUnits` in units of the last place.
bool NormaliseDistance(const QString& text, int dec, qint64 maxUnits, const QString& sep,
                       QString& out, qint64& units);

} // namespace testop
