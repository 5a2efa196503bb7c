#pragma once
// Start-up: reads the registry, the settings files, the shared display
// texts and the per-type file names, opens the serial port and shows the
// first window. Runs once when the program starts and again (the re-entry,
// `ReEntry` set) when the system settings were saved.
#include "platform/hooks.h"

#include <QString>

namespace sslink {

// The windows the start-up shows or runs. link/ knows no window: the main
// program sets these before the first run (tests set them too); an unset
// hook is skipped. Automatic operation opens the window "prgope_frm" of the
// table of windows once the program has one.
struct StartupHooks {
    using H = platform::Hook<void()>;
    H ShowSplash{"startup.ShowSplash"};     // setup_frm, shown without waiting for it
    H UnloadSplash{"startup.UnloadSplash"}; // setup_frm unloaded after the wait
    H ResetTables{
        "startup.ResetTables"}; // GraphSetTbl (the monitors' tables are reset by Main itself)
    H MainFormLoad{"startup.MainFormLoad"}; // the open main window's load handler, on the re-entry
    H ShowMain{"startup.ShowMain"};         // mdimain_frm, shown or brought forward
    H ProcessEvents{"startup.ProcessEvents"}; // pending window events; unset = the application's

    void Reset() { *this = StartupHooks(); }
};
StartupHooks& MainHooks();

// The window automatic operation starts in.
inline const QString AutoStartForm = QStringLiteral("prgope_frm");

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
