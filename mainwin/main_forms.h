#pragma once

namespace mainwin {

// Enters the windows of every feature subsystem built into the program in
// the table of windows by name, and ties their hooks to the main window.
void RegisterFeatureForms();

} // namespace mainwin
