#include "mainwin/menustate.h"

#include <QByteArray>
#include <QList>

namespace mainwin {

namespace {

// Columns: types 1, 2, 3, 8 | 4 | 5 | 6 | 7 | 9 | 10 | 11 | 12 unit |
// 12 servo | 13 unit | 13 servo | 14 | 15. A cell is Y (on), N (off) or K
// (kept as it is); "/cond" turns the state over when the condition holds:
// v1, v2 the model variant, v12 variant 1 or 2, sm0 station numbers off.
struct Row {
    int array;
    int index;
    const char* cells;
};
constexpr Row kTable[] = {
    {0, 7, "N N N N N N Y Y N Y N Y Y Y"},             // Analysis (main entry)
    {0, 8, "Y N Y Y Y N N N N N N N Y/v1 N"},          // Point table (main entry)
    {0, 9, "Y Y Y Y Y Y N N N N N N N/v1 N"},          // Positioning programs (main entry)
    {2, 1, "N N N N Y Y Y/sm0 N Y Y N N Y/sm0 Y/sm0"}, // station setting
    {2, 2, "Y N Y Y Y Y N N N N Y Y N N"},             // station setting, second entry
    {2, 3, "Y Y Y Y N Y Y Y N Y N Y N Y/v1"},          // automatic operation
    {3, 2, "Y Y Y Y Y Y N N Y Y Y Y N N"},             // multi-axis monitor
    {3, 3, "N N N N N N Y Y N Y N Y Y Y"},             // graph
    {4, 2, "Y N Y Y Y Y Y Y Y Y Y Y Y Y"},             // values at alarm
    {5, 0, "Y Y Y Y Y Y Y Y Y N Y N Y Y"},             // input/output signals
    {5, 1, "N N N N N N N N Y Y N N Y N"},             // input/output functions
    {5, 2, "Y N Y Y N Y Y Y N Y N Y Y Y"},             // reasons for no rotation
    {5, 3, "Y N N N N N Y Y Y Y Y Y Y Y"},             // power-on data
    {5, 4, "Y N Y Y Y Y Y Y Y Y Y Y Y Y"},             // software number
    {5, 5, "Y Y Y Y Y Y Y/v2 Y/v2 N Y N Y Y Y"},       // motor information
    {5, 6, "N N N N N Y Y Y N Y N Y Y Y"},             // load inertia
    {5, 7, "Y Y Y Y Y Y Y Y N Y N Y Y N"},             // absolute-encoder data
    {5, 8, "Y N Y Y Y Y Y N N N N N N N/v1"},          // analog-input offset adjustment
    {5, 9, "N N Y N N Y Y Y N Y N Y Y Y"},             // amplifier name
    {5, 10, "N N N N N N N N Y Y Y Y N N"},            // unit list
    {5, 11, "Y Y Y Y Y Y N/v1 N/v1 N N N N N N"},      // fully-closed loop page 1
    {5, 12, "Y Y Y Y Y Y N/v2 N/v2 N N N N N N"},      // fully-closed loop page 2
    {6, 0, "Y Y Y Y Y Y Y Y N N N N Y Y"},             // parameter list
    {6, 1, "N N N N N N Y Y N Y N Y Y Y"},             // tuning
    {6, 2, "Y Y Y Y N Y Y Y Y Y Y Y Y Y"},             // read-only parameter list
    {6, 4, "N N N N N N N N Y Y Y Y N N"},             // parameter list, second entry
    {6, 5, "Y Y Y Y Y Y N N Y Y Y Y N N"},             // multi-station parameters
    {6, 6, "K K K K K K N N Y Y N N Y N"},             // device assignment
    {7, 0, "Y Y Y Y Y Y Y/v2 Y/v2 N Y N Y Y Y"},       // jog
    {7, 1, "Y N Y Y Y Y Y Y N Y N Y Y Y/v1"},          // positioning
    {7, 2, "Y N Y Y Y Y Y/v12 Y/v12 N Y N Y Y Y"},     // third test mode
    {7, 3, "Y Y Y Y Y Y Y Y Y N Y N Y Y"},             // forced output
    {7, 4, "Y N Y Y N Y Y Y N Y N Y N Y/v1"},          // program operation
    {7, 5, "Y Y Y Y Y N N N N N N N Y/v1 N"},          // step feed
    {7, 6, "Y Y Y Y Y Y N N N N N N N/v1 N"},          // positioning-program test run
    {8, 0, "Y Y Y Y N Y Y Y Y Y Y Y Y Y"},             // machine analyser
    {8, 1, "Y Y Y Y N Y Y Y Y Y Y Y Y Y/v1"},          // gain search
    {8, 2, "Y Y Y Y N Y Y Y Y Y Y Y Y Y"},             // machine simulation
};
constexpr int kColumns = 14;

// Items the enable step switches on before the table applies; the device
// assignment (6, 6) is not among them, so a K cell keeps its last state.
constexpr int kEnableCount[MainEntryCount] = {11, 0, 5, 4, 3, 13, 6, 7, 3, 1, 2};

bool CellState(const QByteArray& cell, const MenuSelect& s, bool& kept) {
    const QList<QByteArray> parts = cell.split('/');
    kept = parts[0] == "K";
    bool on = parts[0] == "Y";
    if (parts.size() > 1) {
        const QByteArray& c = parts[1];
        const bool flip = (c == "v1" && s.ModelVariant == 1) ||
                          (c == "v2" && s.ModelVariant == 2) ||
                          (c == "v12" && (s.ModelVariant == 1 || s.ModelVariant == 2)) ||
                          (c == "sm0" && s.StaNoMode == 0);
        if (flip)
            on = !on;
    }
    return on;
}

void Apply(int ampType, const MenuSelect& s, const MenuSetter& set) {
    const int col = MenuColumn(ampType, s.UnitStation);
    if (col < 0)
        return;
    for (int a = 0; a < MainEntryCount; ++a)
        for (int i = 0; i < kEnableCount[a]; ++i)
            set(a, i, true);
    for (const Row& r : kTable) {
        const QList<QByteArray> cells = QByteArray(r.cells).split(' ');
        Q_ASSERT(cells.size() == kColumns);
        bool kept = false;
        const bool on = CellState(cells[col], s, kept);
        if (!kept)
            set(r.array, r.index, on);
    }
}

} // namespace

int MenuColumn(int ampType, bool unitStation) {
    switch (ampType) {
    case 1:
    case 2:
    case 3:
    case 8:
        return 0;
    case 4:
        return 1;
    case 5:
        return 2;
    case 6:
        return 3;
    case 7:
        return 4;
    case 9:
        return 5;
    case 10:
        return 6;
    case 11:
        return 7;
    case 12:
        return unitStation ? 8 : 9;
    case 13:
        return unitStation ? 10 : 11;
    case 14:
        return 12;
    case 15:
        return 13;
    default:
        return -1;
    }
}

void MenuByTypeA(int ampType, const MenuSelect& s, const MenuSetter& set) {
    Apply(ampType, s, set);
}
void MenuByTypeB(int ampType, const MenuSelect& s, const MenuSetter& set) {
    Apply(ampType, s, set);
}
void MenuByType(int ampType, const MenuSelect& s, const MenuSetter& set) {
    Apply(ampType, s, set);
}

void MenuStatesApply(int ampType, const MenuSelect& s, const MenuSetter& set) {
    switch (ampType) {
    case 1:
    case 2:
    case 3:
    case 8:
        MenuByTypeA(ampType, s, set);
        break;
    case 4:
        MenuByTypeB(ampType, s, set);
        break;
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        MenuByType(ampType, s, set);
        break;
    default:
        break;
    }
}

} // namespace mainwin
