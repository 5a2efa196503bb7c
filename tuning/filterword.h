#pragma once
// The amplifier's filter words and the lists the filter pages choose from.
// A resonance filter word has four hexadecimal digits: digit 1 is kept as
// the amplifier has it, digit 2 the notch depth code (0 to 3), digits 3
// and 4 the notch frequency code n (1 to 31, "00" = off), at 4500 / n Hz.
// The adaptive vibration suppression word: digit 1 the sensitivity (0, 1),
// digit 2 the mode ("0" off, "1" on, "2" on with the filter held), digit 3
// the low-pass filter ("0" on), digit 4 kept.
#include <QString>
#include <QStringList>

namespace tuning {

inline constexpr int kNotchCodes = 31;
inline constexpr int kNotchDepths = 4;

// 4500 / n Hz rounded half up to one decimal, without decimals when
// whole, with the locale's decimal separator ("642,9" in a comma locale).
QString NotchFreqText(int n);
// The 31 frequency texts (item i: code i + 1) and the 4 depth texts
// (item = depth code: "-40", "-14", "- 8", "- 4").
QStringList NotchFreqList();
QStringList NotchDepthList();

struct NotchWord {
    QChar first;   // digit 1, kept
    int depth = 0; // list item of the depth
    int code = 0;  // notch frequency code; 0 = off
    bool On() const { return code != 0; }
};
// The parts of a resonance filter word. A word that is not four
// hexadecimal digits, or a depth or frequency code the lists do not hold,
// raises RunError 380 (invalid property value): the page reports "0039".
NotchWord NotchUnpack(const QString& word);
// digit 1, depth, code as two upper-case hexadecimal digits.
QString NotchPack(QChar first, int depth, int code);

struct AdaptWord {
    int sensitivity = 0; // list item of the sensitivity
    QChar mode;          // '0', '1', '2' (other digits are kept as they are)
    QChar lowPass;       // '0': on
    QChar last;          // kept
};
// The parts of an adaptive vibration suppression word; a word that is not
// four hexadecimal digits or a sensitivity beyond the list raises RunError
// 380.
AdaptWord AdaptUnpack(const QString& word);

// RunError 13 (type mismatch) unless `word` is four hexadecimal digits.
void RequireWord(const QString& word);

} // namespace tuning
