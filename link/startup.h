#pragma once
// Start-up: reads the registry, the settings files, the shared display
// texts and the per-type file names, opens the serial port and shows the
// first window. Runs once when the program starts and again (the re-entry,
// `ReEntry` set) when the system settings were saved.
#include <functional>

namespace sslink {

// The windows the start-up shows or runs. link/ knows no window: the main
// program sets these before the first run (tests set them too); an unset
// hook is skipped.
struct StartupHooks {
    std::function<void()> ShowSplash;    // setup_frm, shown without waiting for it
    std::function<void()> UnloadSplash;  // setup_frm unloaded after the wait
    std::function<void()> ResetTables;   // GraphSetTbl (the monitors' tables are reset by Main itself)
    std::function<void()> MainFormLoad;  // the open main window's load handler, on the re-entry
    std::function<void()> ShowPrgOpe;    // prgope_frm (it loads the main window first)
    std::function<void()> ShowMain;      // mdimain_frm, shown or brought forward
    std::function<void()> ProcessEvents; // pending window events; unset = the application's

    void Reset() { *this = StartupHooks(); }
};
StartupHooks& MainHooks();

enum class MainResult {
    GoOn, // the program runs on (on-line or off-line)
    End,  // the program must end now
};

// Seconds the splash window stays up.
constexpr double SplashSeconds = 3.0;

MainResult Main();

// The splash wait: lets window events run until `seconds` of the monotonic
// clock have passed, sleeping between looks.
void SplashWait(double seconds);

} // namespace sslink
