#pragma once
// The records of a parameter definition file and the one choice among the
// alternative records that types 1, 2, 3 and 8 hold for a parameter number
// (one per class or control mode). Every user of a parameter's definition
// takes it from here: the parameter pages and ParaDefGet alike.
#include <QString>
#include <QStringList>

#include <vector>

namespace sslink {

constexpr int ParaDefRecLen = 71;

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

bool OldListType(int ampType); // 1, 2, 3 and 8
// Older types: whether a record serves the class and control mode (an
// empty letter serves every record).
bool DefQualifies(int ampType, const QString& defNo, const QString& cls, const QString& mode);
// The whole number at the start of a record's number field; "" for none.
QString DefLeadingNo(const QString& defNo);

// One parameter as the amplifier's definitions describe it: the record the
// lists show, and the ranges (as stored: "." decimals, no trailing blanks)
// that a value for it must meet.
struct ParaDef {
    ParaDefRec Rec;
    QStringList Ranges;
    // The names of every record of the parameter (alternatives included),
    // without trailing blanks: a file's record names one of them.
    QStringList Names = {};
};

// The parameters that the records `defs` of a definition file describe, in
// order, one entry each. On types 1, 2, 3 and 8 one parameter may have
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
// The class records are chosen by: on types 1, 2 and 3 the amplifier's
// parameter flag ("N" for 0, "S" otherwise), else `ParaClass`.
QString ListClass(int ampType);

// Splits a stored range at its first "-" after a leading sign into its
// bounds, a trailing "h" of the maximum removed. False without a "-".
bool SplitRange(const QString& range, QString& min, QString& max);

} // namespace sslink
