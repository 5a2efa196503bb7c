#pragma once
// One download run as a fixed sequence of states per mode. The whole
// application image (and in boot mode the write-control program) is built and
// checked before the first byte goes to the port; each state runs with its
// own receive time-out; every failure leaves through one path that removes
// the temporary image and tells whether the amplifier's flash may already be
// erased.
#include <QString>

namespace platform {
class SerialPort;
}

namespace romburn {

struct DownloadOutcome {
    bool ok = false;
    // True once a byte went out that may have changed the flash: the user
    // must be told the software is erased when the run failed.
    bool eraseWarn = false;
};

class DownloadRun {
public:
    DownloadRun(platform::SerialPort& port, const QString& source, const QString& imagePath);
    // Runs the states of Rom().DlMode; ErrText and ErrTrace tell a failure.
    DownloadOutcome Run();

    // Time-outs of the states in milliseconds.
    static constexpr int BootTimeout = 5000;
    static constexpr int ProgramTimeout = 20000;

private:
    struct State;
    static const State* States(int mode, int& n);
    bool Convert();
    bool CheckWrCtl();
    bool BaudMatch();
    bool WriteControl();
    bool Erase();
    bool Application();

    platform::SerialPort& port_;
    QString source_;
    QString image_;
};

} // namespace romburn
