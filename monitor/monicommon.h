#pragma once
// What the monitor pages share: the monitor definition file and the choice
// between its two files, the decoding of a 17-character monitor value
// reply, and the extra value of the linear types.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace monitor {

constexpr int MoniRecLen = 46;
constexpr int MoniRows = 18; // rows of a monitor page

// One record of a monitor definition file: name (35 bytes) and unit (6),
// trailing blanks removed.
struct MoniDefRec {
    QString Name;
    QString Unit;
};

// True when the current station is the unit of a multi-axis type: type 12
// at the station `UnitStaNo` names, type 13 at station 0.
bool AtUnitStation();
// `MoniIdxFile` at the unit station, else `MoniDefFile`.
QString MoniFileChoose();
// Opens the definition file `name` of the system folder; RunError when it
// cannot be read.
void MoniFileOpen(QFile& f, const QString& name);
// Record `n` (from 1); RunError when the file holds no such record.
MoniDefRec MoniDefRead(QFile& f, int n);

// The unit text of monitor row `row`: the types that keep the unit in a
// memory cell read it through `unitGet(address, position)` (one character,
// "" when the read failed); the others take the record's unit. False when
// a memory-cell read failed; RunError when the character is no index of
// its unit table.
bool MoniUnitTextOf(int row, const QString& recUnit,
                    const std::function<QString(const QString&, int)>& unitGet, QString& text);

// Display text of a monitor value reply: positions 7-14 as a signed 32-bit
// hexadecimal number when position 6 is "0", else as they stand; position 5
// a digit n: the locale's separator with n - 1 digits after it.
QString MoniValueDecode(const QByteArray& reply);

// The extra value of the linear types: type 9 shows v / 10 with at most one
// decimal and the separator always ("###.#"), the others v in decimal.
QString ExtraValueText(int ampType, quint32 v);

} // namespace monitor
