// Servostat: set-up, diagnosis and tuning of servo amplifiers.
#include "link/startup.h"
#include "mainwin/app.h"
#include "mainwin/main_forms.h"
#include "mainwin/program.h"
#include "platform/windows.h"

int main(int argc, char** argv) {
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
