// Romburn: writes new firmware into a servo amplifier's flash memory.
#include "tools/romburn/common.h"
#include "tools/romburn/forms.h"
#include "tools/romburn/frmsvdwld.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

const char Usage[] =
    "Usage: romburn [--help]\n"
    "Writes firmware (S-records, .mot) into a servo amplifier's flash memory over a serial\n"
    "port, after the write-control program an information file (.inf) names.\n"
    "\n"
    "The program takes no options: the port and the information file are chosen in its\n"
    "window (ﾌｧｲﾙ > 環境設定) and kept in its settings file, with the serial ports in the group\n"
    "Ports (COM1=/dev/pts/7); the environment variable SERVOSTAT_REGISTRY names that file.\n"
    "build/bin/flashsim INFO serves a simulated flash target (tools/romburn/sample/).\n";

} // namespace

int main(int argc, char** argv) {
    // Help is answered before the QApplication is built, so it works without a display and returns
    // before a window exists. Other arguments are passed over here.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Romburn");
    QApplication::setOrganizationName("Halverston");
    QApplication::setApplicationVersion("1.0.0");
    QApplication::setWindowIcon(romburn::ProgramIcon());
    // Locals are destroyed in reverse order, so the presenter, declared before the window,
    // outlives it, and the pointer given to SetPresenter stays valid as long as the window exists.
    romburn::QtPresenter presenter;
    romburn::SetPresenter(&presenter);
    romburn::frmSvDwLd w;
    // A false start-up ends the program with exit code 0, before the event loop is entered.
    if (!w.Form_Load())
        return 0;
    w.show();
    return app.exec();
}
