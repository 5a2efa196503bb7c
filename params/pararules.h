#pragma once
// Rules of the parameter pages that need no window: the definition records,
// the per-type record of "paradef.dat", the block parameter and its skip
// range, the choice among alternative records of the older types, the range
// rule of typed values, the judgement of a value by the amplifier's
// definitions, the adjustment of a typed value to its row and the write
// data field.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace ssparams {

constexpr int ParaDefRecLen = 71;
constexpr int ParadefRecLen = 11;

// One record of a parameter definition file, fields as stored (blanks kept).
struct ParaDefRec {
    QString DefNo;      // 6: number, on types 1, 2, 3 and 8 with class and mode letters
    QString DefName;    // 29
    QString DefUnit;    // 15
    QString DefRange;   // 13: "min-max", "." decimals, final "h" = hexadecimal
    QString DefInitial; // 6
};

// The records of definition file `path`; a last record without its line end
// still counts. RunError 53 when the file cannot be read.
std::vector<ParaDefRec> ParaDefLoad(const QString& path);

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

// Older types: whether a record serves the class and control mode (an
// empty letter serves every record).
bool DefQualifies(int ampType, const QString& defNo, const QString& cls, const QString& mode);
bool OldListType(int ampType); // 1, 2, 3 and 8

// One parameter as the amplifier's definitions describe it: the record the
// lists show, and the ranges (as stored: "." decimals, no trailing blanks)
// that a value for it must meet.
struct ParaDef {
    ParaDefRec Rec;
    QStringList Ranges;
};

// The parameters that the records `defs` of a definition file describe, in
// order, one entry each: every list and every check of a value takes its
// definitions from here. On types 1, 2, 3 and 8 one parameter may have
// several consecutive records of one number, one per class and control
// mode: the record shown is the first that serves `cls` and `mode`
// (`DefQualifies`), the first of them when none does; a value must meet the
// range of each record that serves them (so of more than one where a letter
// is not known), of each of them when none does.
std::vector<ParaDef> ParaDefChoose(int ampType, const std::vector<ParaDefRec>& defs,
                                   const QString& cls, const QString& mode);
// The definition of parameter `paraNo` in `defs` whose first parameter is
// `first`; nullptr when there is none.
const ParaDef* ParaDefOf(const std::vector<ParaDef>& defs, int first, int paraNo);
// The class the parameter pages choose records by: on types 1, 2 and 3 the
// amplifier's parameter flag ("N" for 0, "S" otherwise), else `ParaClass`.
QString ListClass(int ampType);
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
// Whether `value`, about to be written, is one the entry takes: one that
// `def` takes for a parameter the amplifier shows by decimal digits
// (display type with bit 0, or no decimals digit: `format`), or, for one
// whose display blanks digits, only as the amplifier shows it (`shown`). A
// value from a grid goes out only when it passes: what the grid's own
// columns say (a file's range text) decides nothing.
bool ParaValueTakes(const QString& value, const ParaDef* def, int off, const QByteArray& format,
                    const QString& shown);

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
