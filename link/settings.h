#pragma once
// Settings and index files of the system folder: the registry values, the
// two settings files, the list of display-text files, the per-type index
// files and the small selection lists of the setting windows. Every file is
// single-byte text with CR LF line ends; fixed records are read by their
// byte widths. Failures of a file operation or conversion raise RunError.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QFile;

namespace sslink {

// Record lengths in bytes, line end included.
constexpr int SysfixRecLen = 4;
constexpr int StafixLine1Len = 19;
constexpr int IdxRecLen = 31;
constexpr int HelpIdxRecLen = 34;
constexpr int BaudRecLen = 7;
constexpr int KindsRecLen = 31;
constexpr int ClsRecLen = 31;
constexpr int StaRecLen = 4;

// The numeric value of the leading number of a text, as the original
// platform read numbers: blanks skipped, an optional sign, digits and an
// optional fraction; a text without digits is 0.
double Val(const QByteArray& text);
// Rounds to the nearest integer, halves to even; RunError 6 (overflow)
// outside [lo, hi].
int RoundInt(double v, int lo = -32768, int hi = 32767);

// Next text line of `f` without its end (CR LF, a lone CR or LF); false at
// the end of the file.
bool ReadTextLine(QFile& f, QByteArray& line);

// Opens a file of the system folder for reading; RunError 53 when it is
// missing or not a plain file.
void OpenForRead(QFile& f);
// The next line, or RunError 62 (input past end of file).
QByteArray NextLineOrFail(QFile& f);

// The whole records of a record file (a trailing partial record is past the
// end). A missing file is an empty list.
QList<QByteArray> ReadRecords(const QString& path, int recLen);
// Record count of a list sized by the file length: length / recLen rounded,
// halves to even.
int RecordCount(qint64 fileLength, int recLen);

// One registry value into `value`: 0 on success, otherwise a registry
// error code (2 not found, 13 not a plain string, 234 too long). The text
// stands in a buffer of 1023 characters and is cut at its first NUL.
int RegGetStr(const QString& valueName, QString& value);

// ---- settings files -----------------------------------------------------

struct SysfixValues {
    int AmpType = 0;
    int BaudNo = 0;
    int ComPort = 0;
    int ParaFlag = 0;
    int StaNoMode = 0;
    int ModelVariant = 0;
};
// "sysfix.dat" as six text lines.
SysfixValues ReadSysfix(const QString& sysPath);

// Column (1-based) of the station field of `ampType` in "stafix.dat" line 1.
int StafixColumn(int ampType);

// Display-text file name of `ampType`: line `ampType` of "dispchr.idx".
QByteArray ReadDispChr(const QString& sysPath, int ampType);

// Baud-rate text of record `baudNo` of "bolatdsp.dat" (first five
// characters, trailing blanks removed; "" past the end). A missing file is
// created empty.
QString ReadBaudText(const QString& sysPath, int baudNo);

// Line 1 of "autoope.dat" asks for the automatic start of program operation.
bool AutoStartWanted(const QString& sysPath);

// ---- selection lists ------------------------------------------------------

struct KindRec {
    int type = 0;
    int variant = 0;
    QString name; // blanks on the right removed
};
QList<KindRec> ReadKinds(const QString& sysPath);

struct ClsRec {
    int type = 0;
    int variant = 0;
    int cls = 0; // the class value, stored as "sysfix.dat" record 4
    QString name;
};
QList<ClsRec> ReadClasses(const QString& sysPath);

// Station texts of "stadisp.dat": entry n is the text of station line n.
QStringList ReadStationTexts(const QString& sysPath);
// Port names of "portdsp.dat": entry k names port number k (0 = search).
QStringList ReadPortNames(const QString& sysPath);

// ---- per-type index files -------------------------------------------------

// What a record of an index file sets. A slot's name or number may be left
// null. `iName`/`iNo` take an "I" record of types 12 and 13, `dName`/`dNo`
// the "D" record that belongs to it, `oneName`/`oneNo` the record of every
// other type (and every match of a file scanned by last match).
struct IdxTargets {
    bool lastMatch = false;
    QString* iName = nullptr;
    int* iNo = nullptr;
    QString* dName = nullptr;
    int* dNo = nullptr;
    QString* oneName = nullptr;
    int* oneNo = nullptr;
};

// Scans index file `file` of the system folder (records of `recLen` bytes)
// for amplifier type t, parameter flag f and model variant v and sets the
// targets; clears them first when `clear`. A missing file is created empty.
void IdxLookup(const QString& sysPath, const QString& file, int recLen, int t, int f, int v,
               const IdxTargets& targets, bool clear);

// The ten index files of the start-up, in its order, with their targets in
// Sys(); `clear` as IdxLookup takes it.
void IdxLookupAll(const QString& sysPath, int t, int f, int v, bool clear);

} // namespace sslink
