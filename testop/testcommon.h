#pragma once
// Small rules the test-operation windows share: which types use the fixed
// signal words, the conversions of reply digits and of typed values into
// request digits.
#include "platform/waitrule.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

namespace testop {

// Types with the fixed signal words ("00000031" ...) and the input bit read
// directly from the input row.
inline bool OldSignalType(int t) {
    return (t >= 1 && t <= 4) || t == 8;
}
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

// A stop a person asks for (a stop button, the Shift key): it goes out at
// once; asked for while a wait runs events, as a turn of its own there,
// after the reply under way and before anything further of the handler that
// waits (a start of the same page sees it and sends no motion word). Asked
// for again while it is under way, it is the same stop.
class PendingStop {
  public:
    void Ask(std::function<void()> stop);

  private:
    bool running_ = false;
};

} // namespace testop
