#pragma once
// Station addressing on a multi-drop line: station numbers 0 to 31 travel as
// one character, "0" to "9" then "A" to "V".
#include <QByteArray>
#include <QString>

class QLabel;
class QTableWidget;
class QWidget;

namespace sslink {

// Station character of station n (0..31); empty for any other number.
QByteArray StaCharOf(int n);

// "" gives "-1"; a numeric text is returned unchanged; any other text gives
// its first character's code minus that of "A", plus 10 ("A" = 10, "V" = 31).
QString StaToNum(const QString& station);

// Finds station `number` (mode 1: the axis index instead). With `station`
// "-1" on entry only its character is returned there; otherwise the station
// becomes current. Sets StaIndex and rewrites the caption's station brackets
// unless CapHold is set.
void StaSelect(QString& station, int number, int mode);

// Makes current the station "stafix.dat" line 1 gives for the amplifier
// type; errors give "0039" and leave the current station as it was.
void StaFixSelect();

// Reads which axes the unit has (`mapRow`: the bit map, 13 characters) and
// their station numbers (`staRow`: command code and base data number, axis
// k at base + k, 9 characters) into AxisPresent and AxisStaNo. Rows carry
// the command code at 1-2 and the data number at 4-5. True when every read
// succeeded.
bool AxisListRead(const QByteArray& mapRow, const QByteArray& staRow);

// The multi-station parameter grid (four fixed columns, then one column per
// station): clears rows 2 on, puts `text` in row 1 of every station column
// and forgets the parameter counts.
void StaGridClear(QTableWidget& grid, const QString& text);
// Shows in `label` the file of the grid's current station column, when that
// column holds parameters and a file; else nothing.
void StaGridLabel(const QTableWidget& grid, QLabel& label);

// Disables the main window's File items save and print when the grid's
// cell at row 2, column 1 is empty or absent (nothing to save or print);
// never enables them. `form` is the window that holds the grid.
void FileMenuByGrid(QWidget* form, const QTableWidget& grid);

// Type 12: reads the axes' station numbers from the unit station into
// UnitStaList; 0 on success, -1 when a read failed.
int UnitStaListRead();

// The caption with its station field set to `staNo`, the station in use,
// and everything after that field dropped. With a unit station (`unitNo`
// 0 or more, the multi-axis types) the field shows the unit's station and
// is followed by four blanks, the axis label and `staNo` in brackets. A
// caption without a station field comes back unchanged.
QString StaCaptionRewrite(const QString& caption, int staNo, int unitNo,
                          const QString& axisCapText);

// The station the unit field of the caption shows: type 12 the unit
// station of "stafix.dat", type 13 station 0; -1 for the types without one.
int CaptionUnitStation(int ampType);

} // namespace sslink
