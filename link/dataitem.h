#pragma once
// One data item of the amplifier, read with "05" and written with "84": two
// format characters (F1: bit 0 decimal, bit 3 read-only; F2: decimals plus
// one, or on hexadecimal items "F" digits shown as nothing) and six
// hexadecimal digits, a 24-bit two's-complement number when decimal.
#include <QByteArray>
#include <QString>

namespace sslink {

// Reads item `dataNo` with command `cmd` and returns its display text, or ""
// when the exchange failed (the reply check has shown why). On success
// `format` gets F1 F2 and `digits` the six value digits. A data number other
// than two hexadecimal digits is refused with "0014" before any frame.
QString DataRead(const QByteArray& cmd, const QByteArray& dataNo, QByteArray& format,
                 QByteArray& digits);
// The same read, addressed to the unit station on type 12.
QString UnitDataRead(const QByteArray& cmd, const QByteArray& dataNo, QByteArray& format,
                     QByteArray& digits);

// Writes the typed `value` to item `dataNo` after reading its format: 0 when
// written or read-only (nothing sent then), 1 when the read or the write
// failed or the text does not fit the item ("0014", nothing sent).
int DataWrite(const QByteArray& fmtChar, const QByteArray& dataNo, const QString& value);

// How F1 chooses decimal display. The data-item reads take it as a decimal
// digit ("1", "3", "5", "7", "9"; a letter shows hexadecimal digits); the
// parameter pages take it as a hexadecimal digit and look at bit 0, so "B",
// "D" and "F" are decimal there, as in the range test `ParaToHex`.
enum class F1Rule { DecimalDigit, HexBit0 };

// Display text of a value reply's eight data characters (F1 F2 H1..H6).
// The decimals digit and six value digits that write `value` to an item of
// format `format` (F1 F2), as DataWrite sends them; "" after "0014" when the
// text does not fit the item.
QByteArray DataWriteField(const QByteArray& format, const QString& value);

QString DataDecode(const QByteArray& fmtAndDigits, F1Rule rule = F1Rule::DecimalDigit);

// `digits` (optional leading "-") with the locale's separator placed so
// that n - 1 digits follow it.
QString DecPointIns(const QString& digits, int n);

// 1 when the value (F1 F2 H1..H6) lies outside the range text "min-max"
// (optionally ending in "h"), else 0.
int ParaToHex(const QByteArray& value, const QString& range);

// Unsigned value of up to eight hexadecimal digits, as decimal text; "" for
// other text.
QString HexToVal(const QString& hex);
// Upper-case hexadecimal with at least two digits (300 gives 12C).
QString Hex2(qint64 v);
QString Hex2(const QString& number);

} // namespace sslink
