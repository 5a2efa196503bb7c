#pragma once
// Parameter group tables of the newer amplifier types, the range of a
// parameter from the type's definition file, the signal bit positions of
// "bitpos.dat" and the blanking of an alarm message record.
#include "link/globals.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace sslink {

using GroupTable = std::vector<SysState::GroupRow>;

// Column (1-based) of the parameter number in the group files: 8, 15 or
// 22 by amplifier type; 0 for types without one.
int ParaTblColumn(int ampType);

// Loads group file `file` of the system folder into `tbl`: row k (from 1)
// of line k, one empty row after the last line. True (-1) when the file was
// read to its end; false (0) after message "0039", the table then keeping
// what was stored so far. Types without a parameter column get an empty
// table and true.
int ParaTblLoad(GroupTable& tbl, const QString& file);

// The four loads the main window makes when it loads (results ignored).
void ParaTblLoadAll();

// Range of parameter `number` (decimal text) from the type's definition
// file, with the locale's separator and without a trailing "h": the range
// of the parameter's own record, chosen among the older types' alternatives
// as the parameter list chooses it (ParaDefChoose with `ListClass` and
// `CtrlModeLetter`); where several may apply, the narrowest bounds. True
// (-1) on success; false (0) after message "0039", min and max unchanged.
int ParaDefGet(const QString& number, QString& min, QString& max);

// Data number of entry i of each table: the parameter number in upper-case
// hexadecimal, at least two digits. An entry outside the table, the empty
// last row or a number that is no number raises RunError.
QByteArray GainNo(int i);
QByteArray TunNo(int i);
QByteArray SimNo(int i);
QByteArray AnaNo(int i);

// Bit number of field 1..7 of the current type's "bitpos.dat" record (a
// blank field is bit 0). A missing file or record, or a bit of 31 or more,
// raises RunError.
int BitPosField(int field);
// Masks of fields 1, 2, 3 and 4 (flag 0) or 5 (flag not 0); of fields 1 to
// 3. Eight upper-case hexadecimal digits.
QString BitPosRead(int flag);
QString BitPosGet();

// The 129-byte record of the alarm message file.
struct AlarmMsgRec {
    QByteArray Code;      // 3
    QByteArray LineCount; // 2
    QByteArray DispNo;    // 9
    QByteArray Name;      // 23
    QByteArray Text;      // 90
    QByteArray LineEnd;   // 2
};
void AlarmRecClear(AlarmMsgRec& rec);

} // namespace sslink
