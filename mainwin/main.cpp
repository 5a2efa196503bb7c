// Servostat: set-up, diagnosis and tuning of servo amplifiers.
#include "link/startup.h"
#include "mainwin/app.h"
#include "mainwin/main_forms.h"
#include "mainwin/program.h"
#include "platform/windows.h"

#include <cstdio>
#include <cstring>

namespace {

const char Usage[] =
    "Usage: servostat [--help]\n"
    "Set-up, diagnosis and tuning of servo amplifiers over a serial port.\n"
    "\n"
    "The program takes no options. Its settings are the values SystemFilePath (the system\n"
    "folder), SystemFontName, UserCorp, UserName and Language of the group CurrentVersion in\n"
    "its settings file, with the serial ports in the group Ports (COM1=/dev/ttyUSB0); the\n"
    "environment variable SERVOSTAT_REGISTRY names that file. ./scripts/run makes the settings\n"
    "and a system folder and starts the program against the simulated amplifier.\n";

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
    }
    // Its event dispatch is the last catch of run-time errors: they are shown
    // and the program goes on.
    mainwin::ServostatApp app(argc, argv);
    app.setApplicationName(QStringLiteral("Servostat"));
    // Closing the main window ends the program, not the last window closed
    // (the splash goes before the main window opens).
    app.setQuitOnLastWindowClosed(false);

    mainwin::InstallProgramHooks();
    mainwin::RegisterFeatureForms();
    if (sslink::Main() == sslink::MainResult::End)
        return 1;
    if (platform::WindowCount() == 0)
        return 1; // nothing to show: the start-up could not open a window
    return app.exec();
}
