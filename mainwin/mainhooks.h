#pragma once
// What the main window calls elsewhere in the program, in windows and tables
// not built into this library. Each hook is set by the code that owns the work;
// an unset hook is skipped (EndProgram: the application's exit). The open and
// save dialogs need no hidden host window (platform/filedialog.h).
#include "platform/hooks.h"

#include <QString>

namespace mainwin {

struct MainWinHooks {
    // Shows the memory monitor (`debugmod_frm`) without waiting for it, or
    // brings the open one to the front.
    platform::Hook<void()> ShowMemoryMonitor{"mdimain_frm.ShowMemoryMonitor"};
    // Menu dispatch: main entry (array 0) or item `index` of item array
    // 1..10. The version item (array 2, item 4) is the main window's own.
    platform::Hook<void(int array, int index)> MenuClick{"mdimain_frm.MenuClick"};
    // Ends the program once the main window has unloaded.
    platform::Hook<void()> EndProgram{"mdimain_frm.EndProgram"};

    void Reset() { *this = MainWinHooks(); }
};
MainWinHooks& MainWinHooksGet();

} // namespace mainwin
