#pragma once
// The number rules of the gain search: rounding a half to the even
// neighbour, whole parts, 16-bit conversions that refuse what does not fit,
// and the texts in which gains travel to the amplifier and to the screen.
#include <QString>

namespace gainsearch {

// Nearest whole number, a half to the even neighbour (2.5 gives 2).
double Round(double x);
// The same at one decimal (2.25 gives 2.2).
double Round1(double x);
// Round into a 16-bit integer; a value outside (or not a number) raises
// run-time error 6 (overflow).
int CInt(double x);
// The largest whole number not above x.
double Int(double x);
// a / b; a zero divisor or a result that is not finite raises run-time
// error 11 (division by zero).
double Div(double a, double b);

// The shortest decimal text of v with the locale's separator, at most 15
// significant digits and no exponent ("2.5", "3", "0.1").
QString PlainText(double v);
// v formatted "0.0" with the locale's separator.
QString Fixed1(double v);
// The plain text when it holds the separator, else "0.0" format: the text in
// which a load inertia ratio is written ("3" goes as "3.0", "2.5" as is).
QString RatioText(double v);
// The same rule for a saved text: kept when it holds the separator, else its
// value formatted "0.0".
QString RatioOfText(const QString& text);
// The value of a display text (locale separator); 0 for text that is no
// number.
double Num(const QString& text);
// The number at the start of a text, read with "." as the separator
// ("12.5abc" 12.5, "33,7" 33, "x" 0).
double Val(const QString& text);

} // namespace gainsearch
