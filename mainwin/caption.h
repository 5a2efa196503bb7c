#pragma once
// The main window's caption (amplifier kind, class, baud rate, program title
// and the current station) and the menu states of the amplifier type.
#include <QString>

namespace mainwin {

class mdimain_frm;

// Fixes the station-number mode of the types that have a fixed one, composes
// the caption from "kindsdsp.dat", "clsdisp.dat", "bolatdsp.dat" and
// "stadisp.dat", makes the configured station current and applies the menu
// states. No error handling of its own: RunError goes to the caller, and what
// was done before it stays done.
void MainCaptionSet(mdimain_frm& form);
// The same on the loaded main window; nothing without one.
void MainCaptionSet();


} // namespace mainwin
