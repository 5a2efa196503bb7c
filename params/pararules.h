#pragma once
// Rules of the parameter pages that need no window: the per-type record of
// "paradef.dat", the block parameter and its skip range, the range rule of
// typed values, the judgement of a value by the amplifier's
// definitions, the adjustment of a typed value to its row and the write
// data field.
#include "link/paradef.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace ssparams {

// The definition records and the choice among alternatives live with the
// link, where ParaDefGet takes them too.
using sslink::DefLeadingNo;
using sslink::DefQualifies;
using sslink::ListClass;
using sslink::OldListType;
using sslink::ParaDef;
using sslink::ParaDefChoose;
using sslink::ParaDefLoad;
using sslink::ParaDefOf;
using sslink::ParaDefRec;
using sslink::ParaDefRecLen;

constexpr int ParadefRecLen = 11;

// Record `ampType` of "paradef.dat" in `sysPath`.
struct ParadefRec {
    int InitCount = 0;
    std::array<QString, 2> Special; // "" = none
};
// RunError 53 when the file is missing, 62 when it has no record for the
// type, 13 when the count is no number.
ParadefRec ParadefRead(const QString& sysPath, int ampType);

// The parameter that holds the block setting on `ampType`, as the parameter
// list uses it.
int BlockParaNo(int ampType);

// The two settings of the block parameter that leave parameters out on the
// older types (as the value column shows them).
QString BlockSetting1();
QString BlockSetting2();

// Parameters left out from `From` to `To` (both inclusive); From 1, To 0
// leaves nothing out.
struct SkipRange {
    int Kind = 0; // 1 first block setting, 2 second, 0 none
    int From = 1;
    int To = 0;
    bool Skips(int n) const { return n >= From && n <= To; }
};
// The skip range of `ampType` when the block parameter shows `shown` and
// the list has `rows` parameter rows.
SkipRange BlockSkip(int ampType, const QString& shown, int rows);

// The number column's text of a record.
QString ShownNo(int ampType, const QString& defNo);

// The range rule of a typed value. 1 = valid, 0 = invalid. When the rule
// cannot be completed (no "-" in the range, a value that does not convert,
// a hexadecimal entry longer than its bounds) `fault` gets an error number
// and the answer is 0.
int ParaRangeRule(const QString& entry, const QString& range, int off, int* fault = nullptr);
// The same for the windows that pass the range and the switch-off flag:
// where the rule cannot be completed it shows "0039" first.
int ParaInputChk(const QString& entry, const QString& range, int off);
// Whether `value` (a value cell's text, the locale's separator) is one that
// the amplifier's definition `def` takes: of the form and within the bounds
// of each of its ranges (the bounds not enforced when `off` is 1), with no
// more decimal places than its ranges have (none on a hexadecimal one).
// Without a definition nothing is taken.
bool ParaDefTakes(const QString& value, const ParaDef* def, int off);
// Why `def` does not take `value`, in words naming the range it fails
// ("outside its range 0.1-100.0"); empty when it takes it. Nothing is shown.
QString ParaDefRefusal(const QString& value, const ParaDef* def, int off);
// Whether `value`, about to be written, is one the entry takes: one that
// `def` takes for a parameter the amplifier shows by decimal digits
// (display type with bit 0, or no decimals digit: `format`), or, for one
// whose display blanks digits, only as the amplifier shows it (`shown`). A
// value from a grid goes out only when it passes: what the grid's own
// columns say (a file's range text) decides nothing.
bool ParaValueTakes(const QString& value, const ParaDef* def, int off, const QByteArray& format,
                    const QString& shown);
// Why ParaValueTakes refuses `value`, in words; empty when it takes it.
QString ParaValueRefusal(const QString& value, const ParaDef* def, int off,
                         const QByteArray& format, const QString& shown);

// The form every range of `def` gives a value: hexadecimal of `Width`
// digits, or decimal with `Places` places. Not `Known` without a
// definition, or when its ranges (alternatives) disagree.
struct ParaForm {
    bool Known = false;
    bool Hex = false;
    int Places = 0;
    int Width = 0;
};
ParaForm ParaFormOf(const ParaDef* def);
// A value from a file brought to the places of its definition, as the
// amplifier will show it: a decimal number with its places filled up and
// no leading zeros ("50" is "50.0" for 0.1-100.0, 082 is 82), a
// hexadecimal one upper-cased and padded to its digits. A value that cannot
// be brought without changing it (more places, more digits, no number), or
// that its definition does not take, is returned as it stands, for the
// write to refuse and name.
QString ParaValueBrought(const QString& value, const ParaDef* def);
// Whether the amplifier's display text `shown` holds the value of the cell
// `cell`: compared as numbers in the form of `def` (so "50" and "50.0",
// "082" and "82", "12" and "0012" on a hexadecimal one agree); as text
// (trailing blanks aside) where the definition gives no form or a text is no
// number.
bool ParaSameValue(const QString& cell, const QString& shown, const ParaDef* def);

// One refused value as a message names it: the number heading and the
// parameter's number, the value as it stands and why it is refused
// ("No.57 200.5: outside its range 0.1-100.0").
QString ParaRefusalLine(const QString& heading, int paraNo, const QString& value,
                        const QString& why);
// The lines that say where the values of a message apply: the station, when
// the page addresses one, and the file they came from, when there is one
// (each may be empty).
QString ParaWhereLines(const QString& station, const QString& file);

// What a write of many values could write, judged by the definitions
// before anything goes out: `Takes` counts the values they take, `Refused`
// names the others (ParaRefusalLine each). The cell of parameter n is
// `cellOf(n)` (n from 0 to count - 1; empty or "---": none), its definition
// `defOf(n)`. With `blanksWait`, a value with blanks (a display that blanks
// digits) counts as taken: only the amplifier's own text judges it.
struct ParaWritable {
    int Takes = 0;
    QStringList Refused;
};
ParaWritable ParaWritableOf(int count, const std::function<QString(int)>& cellOf,
                            const std::function<const ParaDef*(int)>& defOf, int off,
                            const QString& heading, bool blanksWait);

// What a write of many parameters did, told in one account at its end: how
// many went out, which were not sent and why, which the amplifier does not
// hold as they were sent.
struct ParaWriteAccount {
    int Written = 0;
    QStringList Refused; // ParaRefusalLine each
    QString NotHeld;     // number entries, "No.12 No.14 "
    bool All() const { return Refused.isEmpty() && NotHeld.isEmpty(); }
    // The text appended to the account's message, `where` (ParaWhereLines)
    // last.
    QString Text(const QString& where) const;
};

// Adjusts an entry typed for a row whose value cell shows `cell` and whose
// range is `range` (upper case, decimals cut and filled to the cell's,
// hexadecimal digits padded or cut to the cell's length unless `special`).
// `refused` is set when a decimal separator was typed for a parameter shown
// without decimals. With `roundExtra` decimals beyond the cell's are rounded
// (an exact half away from zero) instead of cut.
QString ParaEntryAdjust(const QString& entry, const QString& cell, const QString& range,
                        bool special, bool& refused, bool roundExtra = false);

// The 10-character write data field of parameter `paraNo`: number, write
// mode, decimals digit, six value digits. `format` holds the display type and
// decimals digits of the parameter's read reply. Empty when the value text
// does not fit the parameter (not a number, beyond 24 bits, not hexadecimal).
QByteArray ParaWriteField(int paraNo, char mode, const QString& value, const QByteArray& format);

// Help context of the row of parameter `n` named `name` on types 10 to 15;
// `noHelp` holds the two names that have no page of their own.
int HelpContext(int ampType, int n, const QString& name, const QString& noHelp1,
                const QString& noHelp2, int helpNo);

// Bits of a display type digit (a hexadecimal character); -1 when it is none.
int TypeBits(char f1);

} // namespace ssparams
