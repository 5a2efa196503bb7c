#pragma once
// The main program's wiring: the start-up's window hooks and the menu items
// the window services switch, set from this library's windows.
namespace mainwin {

// Sets sslink::MainHooks(): splash, main window load and show, window events.
// Table resets belong to other windows and stay unset until those are
// built.
void InstallProgramHooks();

// Shows the main window (loading it on its first show), maximised.
void ShowMain();

// The automatic start: the main window, then program operation in it,
// which loads the program that "autoope.dat" names.
void ShowPrgOpe();

} // namespace mainwin
