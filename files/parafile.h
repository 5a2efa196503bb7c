#pragma once
// Parameter files: fixed 70-byte records of number, name, value, unit and
// range, one per grid row, in an 8-bit code page; and the printout of the
// parameter list.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QTableWidget;
class QWidget;

namespace sslink {
struct FormFileOps;
struct ParaDef;
}

namespace ssfiles {

constexpr int kRecLen = 70;

struct ParaFileRec {
    QString No, Name, Value, Unit, Range;
};

// One record as stored: fields cut or padded, "," turned into "." in the
// value and range, CR LF at the end.
QByteArray RecEncode(const ParaFileRec& r);
// The fields of one stored record, trailing blanks removed, "." left as is.
ParaFileRec RecDecode(const QByteArray& rec);
// The whole records of `data` (an incomplete tail is ignored).
std::vector<ParaFileRec> RecSplit(const QByteArray& data);
// True when `data` is whole 70-byte records, each ending CR LF (no bytes at
// all included): a parameter file, not a file cut short or of another kind.
bool WholeRecords(const QByteArray& data);
// The bytes of the parameter file `path`, or false with a message: "0234"
// for a file larger than any parameter file, "0039" with the error number,
// the reason and the file when it cannot be read.
bool ParaFileReadWhole(const QString& path, QByteArray& data);
// The records of a parameter file read from `path`, "." left as is. A file
// that is not whole records gives "0138" with the path and false.
bool RecordsRead(const QByteArray& data, const QString& path, std::vector<ParaFileRec>& recs);

// What the amplifier's definitions ask of a parameter file's records: entry
// p for parameter number p, with the names a record of it may carry (more
// than one where class or control mode choose among records); `Defined`
// false for a number the amplifier does not have.
struct ParaPlace {
    bool Defined = false;
    QStringList Names;
};
using ParaPlaces = std::vector<ParaPlace>;
// The places of definitions `defs`, each by the number its record carries.
ParaPlaces PlacesOf(const std::vector<sslink::ParaDef>& defs);
// Places every record of `recs` by the parameter number it carries: `at`[p]
// is the index in `recs` of parameter p's record, -1 where the file has
// none (an empty record, no number and no value, holds no parameter). False,
// with "0250" naming file `path`, the record and the numbers expected and
// found, when a record carries no number, a number `places` does not
// define, a number an earlier record carries, or a name that none of its
// number's names is (a file of another amplifier type); `at` is then empty.
bool RecordsPlace(const std::vector<ParaFileRec>& recs, const ParaPlaces& places,
                  const QString& path, std::vector<int>& at);

// Fills the parameter list window from `UserFilePath`: a row for each
// parameter up to the highest number the file carries (or the amplifier's
// count last read), its number and name from the amplifier's definitions
// and its value from the record that carries its number; a parameter the
// file has no record of shows its number alone and is not written. False,
// and the window unchanged, when the file could not be read ("0039" with
// the error number), is longer than any parameter file ("0234"), is not
// whole records ("0138") or its records are not this amplifier's
// parameters ("0250").
bool ParaFileLoad(QWidget* paramet);
// Five simulation gains from `UserFilePath` into `Text1`..`Text5` of `msimu`,
// each from the record of its parameter number (a box whose parameter the
// file lacks is emptied); a file that is not whole records ("0138") or
// whose records are not this amplifier's parameters ("0250") changes no box.
bool SimParaLoad(QWidget* msimu);
// Writes set `set` (0: the list window; 1..8: that station column of the
// multi-station window) of `grid` to `UserFilePath`, replacing the file
// whole through the one save routine. True when the file holds the page and
// after "0013" (nothing to save: nothing written); false after a failure
// ("0012" with the error number shown) or when a cell does not fit its
// field as it stands ("0231": longer than the field, or a character without
// a byte); the old file then stays as it was.
bool ParaFileSave(QWidget* form, QTableWidget& grid, int set);

// Prints the parameter list window. RunError 482 on a printer failure.
void ParaPrint(QWidget* paramet);

// What the station printouts read of the multi-station window.
struct StaPage {
    QTableWidget* grid = nullptr; // rows 0-1 titles, parameters from row 2
    QString title;                // caption of its title label
    QString heads[5];             // column titles: number, name, value, unit, range
};
// One station column (the one of the grid's current cell) in the layout of
// the list printout. Nothing is printed when the current cell is outside
// the station columns. RunError 482 on a printer failure.
void ParaStaPrint(const StaPage& page);
// All columns side by side on landscape pages.
void ParaStaPrintAll(const StaPage& page);

// The File menu's routines for `paramet_frm`.
sslink::FormFileOps ParametFileOps();
// The File menu's routines for `msimu_frm` (Open only).
sslink::FormFileOps MsimuFileOps();

} // namespace ssfiles
