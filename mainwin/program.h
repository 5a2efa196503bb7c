#pragma once
// The main program's wiring: the start-up's window hooks and the menu items
// the window services switch, set from this library's windows.
namespace mainwin {

// Sets sslink::MainHooks(): splash, main window load and show, window events.
// Table resets and program operation belong to other windows and stay unset
// until those are built.
void InstallProgramHooks();

// Shows the main window (loading it on its first show), maximised.
void ShowMain();

} // namespace mainwin
