#pragma once
// The fully-closed pages' data: their list rows and monitor items, named by
// per-type index files of the system folder, their command rows, and the
// reading and writing of one value as the pages do it.
#include <QByteArray>
#include <QString>

#include <vector>

namespace closedloop {

// One row of a page's list file (20-byte records).
struct ClosedParaRec {
    QByteArray Label; // 7, not used by the pages
    QByteArray No;    // 3, decimal, blank-padded
    QByteArray Req;   // 6: command at 2-3, data number at 5-6 (direct rows)
    char Kind = ' ';  // '0' parameter, '1' direct, '2' fixed
    QByteArray DataNo() const; // the parameter number in hexadecimal, two digits at least
    QByteArray ReqCmd() const { return Req.mid(1, 2); }
    QByteArray ReqDn() const { return Req.mid(4, 2); }
};

// One item of a page's monitor item file (48-byte records).
struct ClosedMoniRec {
    QByteArray Code, Name, Unit, Cmd, DataNo, Kept;
    int Len = 0;
};

// The file that record `AmpType` of index file `idx` names, cut at its first
// blank. RunError when the index or its record is missing or names nothing.
QString IndexName(const QString& idx);
// Every whole record of the list file named by `idx`; RunError when the
// file is missing, empty or a parameter row's number is no number.
std::vector<ClosedParaRec> ListRead(const QString& idx);
// Every whole record of the monitor item file named by `idx`; RunError when
// missing, empty, or a reply length is not one the link knows.
std::vector<ClosedMoniRec> MoniRead(const QString& idx);

// `count` command rows of group `group` (two characters) of the type's
// block, each the record from column 6 on (command at 1-2, data number at
// 4-5). RunError when the group is missing or holds fewer than `count` rows:
// a page never takes another group's rows for its own.
std::vector<QByteArray> CmdRows(const QByteArray& group, int count);

// The eight characters of a 32-bit two's-complement number in decimal, ""
// when they are not eight hexadecimal digits.
QString Signed32(const QByteArray& hex8);

// The range check of a selection parameter: the text's characters 1 to 4,
// each neither below the minimum's nor above the maximum's at the same
// position (character codes; a missing character is below every other).
// `maxLen` longer texts fail.
bool PositionsWithin(const QString& text, const QString& min, const QString& max, int maxLen = 4);

// Numeric check: the text is a number from min to max (both may carry the
// locale's separator).
bool NumberWithin(const QString& text, const QString& min, const QString& max);

} // namespace closedloop
