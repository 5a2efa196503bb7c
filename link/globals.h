#pragma once
// Shared state of the program: the settings the start-up reads, the station
// state and the reply-check flags. One instance for the whole run (`Sys()`);
// the link's own state (last frame, station mode and character, off-line
// flag, system folder) stays in `Link()`.
#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

namespace sslink {

// The guard value that clear, reset, start/stop, mode-entry and block-write
// requests carry in their data field.
inline constexpr char GuardValue[] = "1EA5";

// One item choice of the multi-axis monitor: five texts and a number (-1:
// none).
struct MultiMoniItem {
    std::array<QString, 5> Text{};
    int No = -1;
};

struct SysState {
    // Registry values.
    QString SysFontName;
    QString UserCorpStr;
    QString UserNameStr;
    QString LangName;

    // "sysfix.dat" and "stafix.dat".
    int AmpType = 0;
    int BaudNo = 0;
    int ComPortNo = 0;
    int ParaFlag = 0;
    QString ParaClass = QStringLiteral("N"); // "N" when ParaFlag is 0, else "S"
    int ModelVariant = 0;
    QByteArray StafixLine; // line 1 of "stafix.dat", 17 characters
    int StaLineNo = 0;
    QString UnitStaNo; // line 2 of "stafix.dat"
    bool ParityNone = false;
    bool ReEntry = false;

    // Per-type data-file names (from "dispchr.idx" and the index files).
    QString DispTextFile;
    QString ParaIdxFile, ParaDefFile, MoniIdxFile, MoniDefFile;
    QString DipMapFile, DopMapFile, AlarmMsgFile, DifMapFile, DofMapFile;
    QString FuncDevIFile, FuncDevOFile, HelpFile;
    int HelpNo = 0;
    int HelpNo2 = 0;

    // Shared texts of the display-text file, read by the start-up, and the
    // fixed unit texts.
    std::array<QString, 50> GroupTitle; // entry n: caption of group n's window; 0: main caption
    std::array<QString, 4> BtnText;     // entries 1 to 3
    QString StaCapText, StaCapText2, AxisCapText;
    std::array<QString, 3> SpeedUnit;
    std::array<QString, 2> LenUnit;
    std::array<QString, 2> FeedUnit;

    // Values of other subsystems that the start-up sets at the end of a run.
    QString UserFilePath; // the user file being opened, saved or printed
    QString PicPath;
    int AnaMeasFlag = 0;
    int SimFromAna = 0;
    std::array<int, 2> TunMode{};
    // The indirect registers' option pairs: the first of each pair at start.
    std::array<int, 8> RegOptState{-1, 0, -1, 0, -1, 0, -1, 0};
    std::array<int, 4> ParaBusy{};
    int MoniHold = 0;       // 1 while a window does its own traffic: the monitors skip their polls
    QString CtrlModeLetter; // control mode of the older types' last parameter read, "P" or "R"
    int ParaRowHeight = 0;  // row height of the parameter list's grid, in twips

    // Station state.
    int StaNo = 0;
    int StaIndex = 0;
    bool CapHold = false;
    bool StaChgDone = false;
    QString ActStation = QStringLiteral("-1");
    QByteArray ReplyStation; // station of the last station-addressed request, "" = current
    std::array<QString, 9> UnitStaList{}; // type 12: station numbers of the axes, from the unit
    std::array<bool, 17> AxisPresent{};   // axis k present in the unit's axis bit map
    std::array<QString, 16> AxisStaNo{};  // station number of axis k, "" when absent or not read
    std::array<QString, 8> StaFilePath{}; // multi-station window: file of station column 4 + k
    std::array<int, 16> StaParaCount{};   // multi-station window: parameters held in column 4 + k
    int StaRowHeight = 0;                 // multi-station window: row height of its grid, twips

    // Reply check.
    std::array<bool, 32> AlarmSeen{};
    QString AlarmTime;
    bool AlarmWinOpen = false;
    QByteArray LastStatus;
    int CommErrFlag = 0;

    // Parameter group tables: row k (1-based, row 0 unused) holds the
    // parameter number, minimum and maximum as texts; limits carry the
    // locale's decimal separator.
    struct GroupRow {
        QString No, Min, Max;
    };
    std::vector<GroupRow> TunTbl;
    std::vector<GroupRow> GainTbl; // "paragain.dat", the gain search
    std::vector<GroupRow> AnaTbl;  // "paramana.dat", the machine analyser
    std::vector<GroupRow> SimTbl;  // "paramsim.dat", the machine simulation

    // Tuning pages' cache of display texts by tuning-table entry (1..25;
    // "" = unknown), and the six texts of the last gain-search result
    // (inertia ratio, then gain-table entries 3 to 7).
    std::array<QString, 26> TunVal{};
    std::array<QString, 6> GsResult{};

    // Main window.
    QString MainTitle;   // line 1 of "menuinf.dat", the base of the main caption
    int TunDigitPos = 0; // position of the tuning-mode digit in tuning entry 2's text

    // Values the menus, the File menu and help share with the windows they open.
    int DevReadAtOpen = 0; // -1: the device windows read the assignment from the amplifier
    int DevOpenAbort = 0;  // 1: the device windows abort their own opening
    int GsClosed = 0;      // 1 after the gain-search window unloaded
    QString HelpSection;   // "00".."49": section of "syshelp.dat" the help-text window shows
    int ParaSvMode = 0;    // parameter save/read dialog: 0 reads files, 1 saves
    int IPBoxMode = 0;     // name box over that dialog: 1 makes a folder, else renames a column
    QString GraphPrevFile; // graph file label before a load, put back when refused
    int AnaFileFlag = 0;   // 1: the analyser result came from a file
    int AnaShownFlag = 0;  // 1: the analyser window shows a result
    std::array<double, 303> AnaMagd{}, AnaPhad{}, AnaWd{}; // analyser gain, phase, frequency
    std::array<bool, 2> PrgRefreshReq{}; // program-data window: (1) reload after a file open
    std::array<int, 2>
        UnloadFlag{}; // closing flags: 0 device-assignment pair, 1 multi-axis monitor

    // Item choices the monitors remember for the whole run, emptied by the
    // first start-up and by a start-up for another amplifier kind
    // (`MoniTablesReset`): the high-speed monitor's 8 slots of 4 items of 5
    // texts, and the multi-axis monitor's 9 axes of 16 items, one table for
    // type 13 and one for the other types. `TablesType` and `TablesVariant`
    // name the kind they (and the graph settings) were made for.
    using HighMoniSlot = std::array<std::array<QString, 5>, 4>;
    std::array<HighMoniSlot, 8> HighMoniSave{};
    using MultiMoniAxis = std::array<MultiMoniItem, 16>;
    std::array<MultiMoniAxis, 9> MultiMoniTbl{};
    std::array<MultiMoniAxis, 9> MultiMoniTbl13{};
    int TablesType = -1, TablesVariant = -1;

    void Reset() { *this = SysState(); }
};
SysState& Sys();

// Empties the monitors' remembered item choices: every text empty, every
// multi-axis item number -1.
void MoniTablesReset();

// Settings B1..B7 of the parameter-block parameter that open the extended
// parameter blocks; menu gates and the gain-search preparation accept
// subsets of them. One list for the whole program.
inline constexpr std::array<const char*, 8> ParaBlockSet = {"",     "0000", "000A", "000B", "000C",
                                                            "000E", "100E", "110E"}; // index 1..7

// The five settings (B1, B2, B4, B5, B6) that open the tuning parameters:
// the tuning item admits them on types 10, 12, 14 and 15, and the tuning
// pages' block check accepts them.
inline constexpr std::array<int, 5> TuningBlocks = {1, 2, 4, 5, 6};

} // namespace sslink
