#pragma once
// Registers the positioning-program windows in the main window's table of
// windows, with the File menu's routines of the program data window.
namespace ssprog {
void RegisterProgramForms();
} // namespace ssprog
