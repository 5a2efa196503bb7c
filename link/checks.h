#pragma once
// Checks of typed text and small text conversions shared by all windows.
// Character tests compare character codes, never locale rules. Checks return
// 1 when the text is refused and 0 when it is accepted.
#include <QByteArray>
#include <QString>

namespace sslink {

// The locale's decimal separator (what formatting 0 with "." gives).
QString LocaleSep();
// A number as an entry shows it, in the form the entries' checks take back:
// fixed notation (no exponent), the locale's decimal separator and no group
// separators. decimals < 0: the fewest digits that give the value again; a
// single-precision value gives its own shortest digits.
QString EntryNumber(double v, int decimals = -1);
QString EntryNumber(float v);

int ChkDigits(const QString& text, int n);       // "0"-"9"
int ChkAlnum(const QString& text, int n);        // "0"-"9", "A"-"Z", "a"-"z"
int ChkSignedDigits(const QString& text, int n); // digits, "-" first when n > 1
// Upper-case hexadecimal digits only: the text goes into a frame as typed.
int ChkHexText(const QString& text, int n);
// True for a non-empty text of upper-case hexadecimal digits only (a data
// field as it goes into a frame).
bool IsHexDigits(const QByteArray& t);
// Each character between the characters at the same position of the limits.
int ChkCharRange(const QString& lower, const QString& upper, const QString& text);
// Plain digits with a value from min to max (the empty text is 0).
int ChkNumRange(const QString& text, qint32 min, qint32 max);

// A value typed for entry i of the tuning table: true when accepted, else
// message "9300" with the parameter number and the allowed range.
bool ChkTunRange(int i, const QString& text);

// Comma to dot, and dot to the locale's separator: each hit skips the
// character after it (so a text of one character never changes).
QString CommaToDot(QString& text);
void DotToLocal(QString& text);

// The program's files are single-byte (Latin-1): true when every character
// of `text` has its byte there.
bool SingleByteText(const QString& text);
// True when `text` goes into a file field of `width` bytes as it stands:
// single-byte, and no longer than the field.
bool FileFieldFits(const QString& text, int width);
// A text that a file cannot hold as it stands is refused before anything is
// written: message "0231" (exclamation) with the text appended.
void FileTextRefused(const QString& text);

// Text functions that count characters, 1-based as the callers count.
int JInStr(int start, const QString& text, const QString& sought);
QString JLeft(const QString& text, int n);
int JLen(const QString& text);
QString JMid(const QString& text, int start, int n); // n = 0: to the end

} // namespace sslink
