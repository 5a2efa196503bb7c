/*
 * Keeps the one state object that the monitor windows share, picks a save slot by amplifier type,
 * and clears or counts multi-axis tables.
 */
#include "monitor/monishared.h"

#include "monitor/monicommon.h"

namespace monitor {

MoniShared& Moni() {
    static MoniShared m;
    return m;
}

int HighSlot() {
    const sslink::SysState& s = sslink::Sys();
    switch (s.AmpType) {
    case 11:
        return 1;
    case 12:
        return AtUnitStation() ? 4 : 2;
    case 13:
        return s.StaNo == 0 ? 5 : 3;
    case 14:
        return 6;
    case 15:
        return 7;
    default:
        return 0; // type 10 and every type outside 10 to 15
    }
}

void MultiClear(MultiTable& t) {
    for (auto& row : t)
        for (sslink::MultiMoniItem& it : row)
            it = sslink::MultiMoniItem();
}

int MultiUsed(const MultiTable& t, int r) {
    int n = 0;
    // The bound is tested first, so a full row gives 16; an item behind a gap is not counted.
    while (n < 16 && t[size_t(r)][size_t(n)].No != -1)
        ++n;
    return n;
}

} // namespace monitor
