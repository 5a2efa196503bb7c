#pragma once
// Shared state of the gain search: the values that pass between the wizard,
// the start pages and the search window, and the factor ranges of the grid.
// The result texts (`GsResult`) and `GsClosed` live in the link's shared
// state, `OptGainBase` and the inertia values in the analyser's result.
#include <QString>

#include <array>

namespace gainsearch {

struct SearchShared {
    // Ranges of the speed-response factor wsc2 and the position-gain factor
    // kwpc1. Between the second start page and the opening of the search
    // window `wsc2_min` carries the proposed speed-gain limit instead.
    double wsc2_min = 0, wsc2_max = 0;
    double kwpc1_min = 0, kwpc1_max = 0;
    double GsKwpc1 = 0; // kwpc1 of the point the last search chose

    // Display texts of gain-table entries 3, 4, 5, 6, 7, 8 and 2, in this
    // order, as the amplifier held them when the sequence started.
    std::array<QString, 7> GsOrigGain;

    int GsLoaded = 0;      // 1 once the search window opened with the saved gains read
    int GsBackFlag = -1;   // 0: the search window was left with Back
    int GsOptionFlag = -1; // option of the second start page: -1 first, 0 second

    QString GsFilePath;    // analyser result file of the search ("" = the result in memory)
    double GsWmaxSave = 0; // AnaWmax as the first start page went on
    QString GsRatioText, GsLimitText; // the second start page's entries at its last Start

    void Reset() { *this = SearchShared(); }
};
SearchShared& Gs();

// Index into GsOrigGain of gain-table entry `entry` (3..8, 2).
inline int OrigIndex(int entry) {
    return entry == 2 ? 6 : entry - 3;
}

} // namespace gainsearch
