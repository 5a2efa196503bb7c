#pragma once
// What the main window calls elsewhere in the program, in windows and tables
// not built into this library. Each hook is set by the code that owns the work;
// an unset hook is skipped (EndProgram: the application's exit).
#include <QString>

#include <functional>

namespace mainwin {

// The four parameter group tables the main window loads, in its order.
enum class GroupTable { GainTbl, TunTbl, AnaTbl, SimTbl };

struct MainWinHooks {
    // Loads one parameter group table from a file of the system folder
    // ("paragain.dat" into GainTbl, "paratun.dat" into TunTbl,
    // "paramana.dat" into AnaTbl, "paramsim.dat" into SimTbl). Reports its
    // own errors; the main window goes on with the next table whatever it
    // returns.
    std::function<bool(GroupTable table, const QString& file)> ParaTblLoad;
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
