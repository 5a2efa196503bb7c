/*
 * Holds the program's one shared state, built on the first Sys() call.
 */
#include "link/globals.h"

namespace sslink {

SysState& Sys() {
    static SysState s;
    return s;
}

void MoniTablesReset() {
    SysState& s = Sys();
    s.HighMoniSave = {};
    s.MultiMoniTbl = {};
    s.MultiMoniTbl13 = {};
}

} // namespace sslink
