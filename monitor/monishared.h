#pragma once
// What the high-speed and the multi-axis monitors keep between their
// windows: the high-speed monitor's four requests and the clear row its
// dialog found, the multi-axis monitor's working table and its skip flag.
// The choices that outlive the windows (`HighMoniSave`, `MultiMoniTbl`,
// `MultiMoniTbl13`) are in the program's shared state.
#include "link/globals.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace monitor {

// Texts of a `MultiMoniItem`, in their order.
enum MultiText { ItemName = 0, ItemUnit = 1, ItemCmd = 2, AxisCaption = 3, AxisSta = 4 };
using MultiTable = std::array<sslink::SysState::MultiMoniAxis, 9>;

// Texts of a high-speed monitor row in its slot.
enum HighText { HighCmd = 0, HighIdx = 1, HighName = 2, HighValue = 3, HighUnit = 4 };

struct MoniShared {
    std::array<QString, 4> HighMoniCmd{}; // "CC DD": the request of each shown row
    std::array<QString, 4> HighMoniIdx{}; // the item's line in the dialog's list
    QByteArray HighClearRow;              // the clear request of group 32
    MultiTable MultiMoniWork{};           // the open multi-axis monitor's items
    int MultiMoniSkip = 0;                // -1: the next poll tick drops its reply and ends

    void Reset() { *this = MoniShared(); }
};
MoniShared& Moni();

// The slot of `HighMoniSave` for the amplifier type and the current station.
int HighSlot();

// Every item of `t` cleared: texts empty, item number -1.
void MultiClear(MultiTable& t);
// Used slots of axis row `r` (from slot 0 to the first free one).
int MultiUsed(const MultiTable& t, int r);

} // namespace monitor
