#pragma once
// Which menu items of the main window can be used, by amplifier type, model
// variant, station-number mode and (types 12 and 13) unit or servo station.
// The states are one table of data; the three procedures below only pick
// its column.
#include <functional>

namespace mainwin {

// Menu item by array and index: array 0 is the main entries (`mainmenu`),
// 1 to 10 the item arrays `submenu1` to `submenu10`.
constexpr int MainEntryCount = 11;
constexpr int GroupSize[MainEntryCount] = {MainEntryCount, 4, 5, 4, 3, 13, 7, 7, 3, 1, 2};

// Sets item (array, index) on or off.
using MenuSetter = std::function<void(int array, int index, bool on)>;

// What decides the states besides the amplifier type.
struct MenuSelect {
    int ModelVariant = 0;
    int StaNoMode = 0;        // after the caption step fixed it for the type
    bool UnitStation = false; // types 12 and 13: the current station is the unit
};

// Table column of amplifier type `ampType`, or -1 for a type without one.
int MenuColumn(int ampType, bool unitStation);

// The enable step, then the table column of the type. A type without a
// column changes nothing.
void MenuByTypeA(int ampType, const MenuSelect& s, const MenuSetter& set); // types 1, 2, 3, 8
void MenuByTypeB(int ampType, const MenuSelect& s, const MenuSetter& set); // type 4
void MenuByType(int ampType, const MenuSelect& s, const MenuSetter& set);  // 5, 6, 7, 9 to 15

// The procedure that serves `ampType` (the three above; none outside 1..15).
void MenuStatesApply(int ampType, const MenuSelect& s, const MenuSetter& set);

} // namespace mainwin
