#pragma once
// The amplifier check before an automatic gain search, and the caches of
// the tuning pages and of the gain-search result.
#include "platform/hooks.h"

namespace sslink {

// The window the preparation opens last. link/ knows no window: the gain
// search sets it (tests too); unset, nothing opens.
struct GainPrepHooks {
    platform::Hook<void()> ShowStartPage{"gainprep.ShowStartPage"}; // bfgainsearch1_frm

    void Reset() { *this = GainPrepHooks(); }
};
GainPrepHooks& GainHooks();

// Checks, in a fixed order, that the amplifier may run a gain search, sets
// its gain-adjustment mode digit to manual mode 2 (asking first when it
// differs) and opens the start page. Every refusal ends it after its
// message.
void GainSearchPrep();

// Reads the filter and variable-gain entries 9 to 18 and, by control mode
// `mode` (types other than 11 and 13), the command-filter entries into
// TunVal; a failed read leaves its entry empty and the next one follows.
void GainBlockRead(int mode);

// Empties TunVal 2 to 19 and 25.
void TunTextClear();
// Empties the six GsResult texts.
void WizTextClear();

} // namespace sslink
