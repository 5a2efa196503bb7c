#pragma once
// The end of the program as a window meets it while it closes: the main
// window says whether it is closing its child windows after the user
// confirmed the end, and a window that had to finish an exchange with the
// amplifier before it could close lets the end go on once it has closed.
#include <functional>

namespace sslink {

struct MainExitHooks {
    std::function<bool()> Exiting; // the children are being closed for the end
    std::function<void()> Resume;  // the end goes on, without the question again

    void Reset() { *this = MainExitHooks(); }
};
MainExitHooks& MainExit();

// True while the main window closes its children for the end of the program.
bool MainExiting();
// Called by a window that held up the end of the program, once it has closed.
void MainExitResume();

} // namespace sslink
