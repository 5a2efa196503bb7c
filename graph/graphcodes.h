#pragma once
// The two-digit codes and the level text the amplifier is told in the
// channel and trigger settings.
#include <QByteArray>
#include <QString>

namespace graph {

// Code of an analog channel: its data number less 11h, last two digits.
QByteArray AnaCode(int chDataNo);
// Code of a signal: its bit number, plus 80h for an output signal.
QByteArray SigCode(const QString& sigBit, bool output);
// First character of the decimal text of 10 - pos/10 - 1.
QByteArray TrigPosDigit(int pos);
// Decimal text of a level as the read-out shows it and as it is scaled.
QString LevelText(double level);
// The level in raw counts as four hexadecimal digits (halves to even,
// two's complement); false when the scale or the level cannot give a count.
bool TrigLevHex(double level, double scale, QByteArray& out);

} // namespace graph
