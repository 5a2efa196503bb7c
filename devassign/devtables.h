#pragma once
// The device assignment's shared tables: which parameters carry the
// assignment, the pins of each I/O unit with their devices and values, the
// device and slot lists of the palette and the automatic-ON settings. They
// outlive the windows; the pin assignment window refills them at each load
// and the user-file routines read and write them directly.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace devassign {

// One connector pin of a pin table.
struct DevPinRec {
    int ParaNo = 0;    // parameter that carries the pin
    QString PinName;   // from the pin map, right-trimmed ("" = no pin on this row)
    QString SlotText;  // type 12: slot as shown; type 14: pair index
    QString DevName;   // device on the pin, as shown
    QString ParaValue; // type 12: four characters; type 14: the pin's two-character key
};

// One function device of the device files.
struct FuncDevRec {
    QString DevCode;
    QString DevName;
    QString DevAbbr;
    QString HiddenFlag; // "1" = hidden until the hidden key combination
};

// Automatic-ON description of one input device.
struct AutoDevRec {
    QString AutoPara; // "" = no automatic-ON setting
    QString BitNo;
    QString InitState; // as the file gives it
    QString AutoState; // current state, "1" on or "0" off
};

// Automatic-ON setting of one slot (type 12).
struct AutoOnRec {
    QString AutoParaNo;
    std::array<QString, 3> AutoFlag{}; // first, second, third device
};

struct ParaInfoRec {
    QByteArray ParaUnit;  // 15 characters
    QByteArray ParaName;  // 29
    QByteArray ParaRange; // 13
};

inline constexpr int DiIfuRows = 40;
inline constexpr int DoIfuRows = 16;
inline constexpr int DiExtRows = 32;
inline constexpr int DoExtRows = 8;
inline constexpr int DevCmdRows = 10;
// Entries the palette can show (its label arrays).
inline constexpr int PaletteInRows = 27;
inline constexpr int PaletteOutRows = 19;

struct DevState {
    QStringList FuncDevPara;           // entry 0 unused; entries 1..n+1 (the last empty)
    std::vector<QByteArray> DevCmdRow; // group "21" rows, 8 characters
    std::array<DevPinRec, DiIfuRows> DiPinIfu{};
    std::array<DevPinRec, DoIfuRows> DoPinIfu{};
    std::array<DevPinRec, DiExtRows> DiPinExt{};
    std::array<DevPinRec, DoExtRows> DoPinExt{};
    DevPinRec OptPara;
    QString OptParaHead;
    std::array<AutoOnRec, 8> AutoOnTbl{};
    std::array<ParaInfoRec, 56> IfuParaInfo{};
    std::array<ParaInfoRec, 40> ExtParaInfo{};
    std::array<ParaInfoRec, 8> AutoParaInfo{};
    ParaInfoRec OptParaInfo;
    QString DevUnitNo = QStringLiteral("00");
    std::array<QString, 2> DevBlankText{};

    // Palette.
    std::vector<FuncDevRec> InDevList, OutDevList;
    std::vector<AutoDevRec> InDevAuto;
    QStringList InSlotList;  // entries 1..11 (entry 0 unused)
    QStringList OutSlotList; // entries 1..14
    std::array<QString, 12> DevSheetText{};
    int DevFocusSkip = 0;
    int DragKind = 0; // 0 none, 1 input, 2 output
    QString DragSlot;

    void Reset() { *this = DevState(); }
    // Empties the four pin tables.
    void ClearPins();
};
DevState& Dev();

// Entry `n` of FuncDevPara as a number (0 when absent or blank).
int FuncDevNo(int n);

// ---- data files ------------------------------------------------------------

// Loads "ParaFuncDev.dat" of the system folder into FuncDevPara: column 8
// for type 12, 22 for type 14 with model variant 2, else 15. RunError on a
// missing or unreadable file.
void FuncDevParaLoad(const QString& sysPath, int ampType, int modelVariant);

// Copies the rows of group "21" (at most ten) into DevCmdRow. False when the
// group is missing from the type's block (message "0039" shown); RunError
// when the command table is unreadable or the group too long or too short.
bool DevCmdRowLoad();

// Pin names of the four pin tables from the pin map files (and for type 12
// the extension-unit lists). Leaves the other fields alone. "0" when done,
// "1" when a file is missing or damaged or a table would overflow.
QString PinMapsRead(const QString& sysPath, int ampType, const QString& dipMap,
                    const QString& dopMap);

// How many rows of a pin table the assignment parameters of FuncDevPara
// carry: type 12 one pin per parameter of the table's block, type 14 two
// pins per parameter (`ext`: the extension unit's tables of type 12).
// Never more than the table holds.
int CarriedPins(int ampType, bool input, bool ext = false);
// Empties the pin names of the rows past CarriedPins: a pin that no
// parameter carries is neither offered, written, compared nor saved (a pin
// map may list pins that the input/output displays show but no parameter
// assigns).
void DropUncarriedPins(int ampType);

// The records of a device file (51 bytes each; a partial last record is
// ignored). RunError 53 when the file is missing.
struct DevFileEntry {
    FuncDevRec dev;
    AutoDevRec autoOn;
};
std::vector<DevFileEntry> DevFileRead(const QString& path);

} // namespace devassign
