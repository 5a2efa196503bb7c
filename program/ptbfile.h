#pragma once
// Point-table files: one 48-byte record per point (number, position, speed,
// acceleration, deceleration, dwell, auxiliary code, CR LF), fixed-width
// blank-padded fields, "." as decimal separator whatever the locale.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace ssprog {

class poszq5k_frm;
class PrgPrinter;

constexpr int PosRecLen = 48;

// One record from seven cell texts ("," becomes "."; cut or padded).
QByteArray PosFileRec(const QStringList& cells);

// Why a point-table file is not taken.
struct PosFileFault {
    bool range = false; // a value the entry refuses; else the file is damaged
    int point = 0;      // the record it concerns (0: the file as a whole)
    int column = -1;    // its field (-1: the record as a whole)
    QString why;        // what is wrong, in words
    bool count = false; // more points than the amplifier holds (`why` names them)
};
// The seven fields of every record of `bytes`; false (and `rows` empty) when
// the bytes are not a point-table file (shorter than a record, not whole
// records, more points than a table holds, a record without its line end
// or numbered other than its place, a field that is not a number), hold
// more points than `points`, the amplifier's, or hold a value the point
// table's entry would refuse (outside its column's range, a position with
// more decimals than a unit has or in another unit than the first
// point's); `fault`, when given, says which.
bool PosFileParse(const QByteArray& bytes, std::vector<QStringList>& rows,
                  PosFileFault* fault = nullptr, int points = 255);

// Fills the window's grid from file `path`; false after a message, with the
// grid as it was: "0039" with the error number, the reason and the file for
// a file that cannot be read or is damaged, "0237" with the file's and the
// amplifier's numbers of points and the file for a file of more points than
// the amplifier holds (the window's PosPoints), "0236" with the point, the
// column, the value and the file for a value out of its range.
bool PosFileLoad(poszq5k_frm& w, const QString& path);
// Writes the grid whole to `path`; false after a message, no file written:
// a cell the reader would not take back as it stands is refused ("0231" too
// long or a character without its byte, "0235" no number).
bool PosFileSave(poszq5k_frm& w, const QString& path);
void PosPrint(poszq5k_frm& w, PrgPrinter& prn);
// Where the user prints; RunError 482 on a printer failure, nothing when
// the print dialog is cancelled.
void PosPrint(poszq5k_frm& w);

} // namespace ssprog
