#pragma once
// What the main window calls elsewhere in the program, in windows and tables
// not built into this library. Each hook is set by the code that owns the work;
// an unset hook is skipped (EndProgram: the application's exit).
#include <QString>

#include <functional>

namespace mainwin {

struct MainWinHooks {
    // Loads the hidden common-dialog window (`cmddialo_frm`) without showing it.
    std::function<void()> LoadCmdDialog;
    // Shows the memory monitor (`debugmod_frm`) without waiting for it, or
    // brings the open one to the front.
    std::function<void()> ShowMemoryMonitor;
    // Menu dispatch: main entry (array 0) or item `index` of item array
    // 1..10. The version item (array 2, item 4) is the main window's own.
    std::function<void(int array, int index)> MenuClick;
    // Ends the program once the main window has unloaded.
    std::function<void()> EndProgram;

    void Reset() { *this = MainWinHooks(); }
};
MainWinHooks& MainWinHooksGet();

} // namespace mainwin
