#pragma once

namespace gainsearch {

// Enters the gain-search windows in the program's table of windows and ties
// the services they use to the main window.
void RegisterGainSearchForms();

} // namespace gainsearch
