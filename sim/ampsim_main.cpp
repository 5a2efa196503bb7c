// ampsim: the simulated amplifier on a pseudo-terminal, for demos and for
// trying the program without hardware. Prints the slave path and serves
// until it is interrupted. An alarm can be raised while it runs: after a
// set time (--alarm-after) or whenever it receives SIGUSR1.
#include "sim/ampsim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <signal.h>
#include <cstdio>
#include <unistd.h>

static volatile std::sig_atomic_t g_stop = 0;
static volatile std::sig_atomic_t g_alarm = 0;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription("Simulated servo amplifier on a pseudo-terminal");
    p.addHelpOption();
    p.addOption({"type", "Amplifier type code.", "n", "1"});
    p.addOption({"stations", "Comma-separated stations served; turns station characters on.", "list"});
    p.addOption({"unit", "Types 12 and 13: the station that answers for the unit.", "n", "0"});
    p.addOption({"baud", "Emulate the wire time of this bit rate (0 = none).", "rate", "0"});
    p.addOption({"link", "Also make a symbolic link to the slave at this path.", "path"});
    p.addOption({"sysfolder", "System folder whose parameter definitions and signal bits to use.", "dir"});
    p.addOption({"variant", "Model variant (selects the definition file).", "n", "0"});
    p.addOption({"flag", "Parameter flag (selects the definition file).", "n", "0"});
    p.addOption({"alarm", "Alarm number (hexadecimal) raised by --alarm-after and SIGUSR1.", "code", "16"});
    p.addOption({"alarm-after", "Raise the alarm this many seconds after the start.", "seconds"});
    p.addOption({"alarm-station", "Station that raises the alarm (default: the first served).", "n"});
    p.process(app);

    sim::AmpOptions o;
    bool ok = false;
    o.ampType = p.value("type").toInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "ampsim: --type takes a number\n");
        return 2;
    }
    o.baud = p.value("baud").toInt(&ok);
    if (!ok || o.baud < 0) {
        std::fprintf(stderr, "ampsim: --baud takes a non-negative number\n");
        return 2;
    }
    if (p.isSet("stations")) {
        o.stationMode = true;
        o.stations.clear();
        for (const QString& s : p.value("stations").split(',', Qt::SkipEmptyParts)) {
            const int n = s.trimmed().toInt(&ok);
            if (!ok || n < 0 || n > 31) {
                std::fprintf(stderr, "ampsim: stations are 0 to 31\n");
                return 2;
            }
            o.stations.push_back(n);
        }
    }
    o.unitStation = p.value("unit").toInt(&ok);
    if (!ok || o.unitStation < 0 || o.unitStation > 31) {
        std::fprintf(stderr, "ampsim: --unit takes a station 0 to 31\n");
        return 2;
    }
    o.sysFolder = p.value("sysfolder");
    o.modelVariant = p.value("variant").toInt();
    o.paraFlag = p.value("flag").toInt();
    const int alarmNo = p.value("alarm").toInt(&ok, 16);
    if (!ok || alarmNo < 1 || alarmNo > 0xFE) {
        std::fprintf(stderr, "ampsim: --alarm takes a number 01 to FE (hexadecimal)\n");
        return 2;
    }
    int alarmAfter = 0;
    if (p.isSet("alarm-after")) {
        alarmAfter = p.value("alarm-after").toInt(&ok);
        if (!ok || alarmAfter < 1) {
            std::fprintf(stderr, "ampsim: --alarm-after takes whole seconds from 1\n");
            return 2;
        }
    }
    int alarmStation = o.stations.empty() ? 0 : o.stations.front();
    if (p.isSet("alarm-station")) {
        alarmStation = p.value("alarm-station").toInt(&ok);
        if (!ok || std::find(o.stations.begin(), o.stations.end(), alarmStation) == o.stations.end()) {
            std::fprintf(stderr, "ampsim: --alarm-station names a served station\n");
            return 2;
        }
    }
    // The signals wait blocked (the simulator's threads inherit the mask)
    // until the loop below takes them: one sent as soon as the line is
    // announced neither ends the program nor goes unseen.
    sigset_t handled, unblocked;
    sigemptyset(&handled);
    for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGALRM})
        sigaddset(&handled, s);
    sigprocmask(SIG_BLOCK, &handled, &unblocked);
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGUSR1, [](int) { g_alarm = 1; });
    std::signal(SIGALRM, [](int) { g_alarm = 1; });
    // Each station starts with the items and parameters of its type.
    sim::AmpSim amp(o);
    QString err;
    if (!amp.Start(&err)) {
        std::fprintf(stderr, "ampsim: %s\n", qPrintable(err));
        return 1;
    }
    if (p.isSet("link")) {
        const QString l = p.value("link");
        QFile::remove(l);
        if (!QFile::link(amp.SlavePath(), l))
            std::fprintf(stderr, "ampsim: cannot link %s\n", qPrintable(l));
    }
    std::printf("%s\n", qPrintable(amp.SlavePath()));
    std::fflush(stdout);
    if (alarmAfter > 0)
        ::alarm(unsigned(alarmAfter));
    while (!g_stop) {
        sigsuspend(&unblocked);
        if (g_alarm) {
            g_alarm = 0;
            amp.RaiseAlarm(alarmStation, alarmNo);
            std::fprintf(stderr, "ampsim: alarm %02X raised at station %d\n", alarmNo, alarmStation);
        }
    }
    amp.Stop();
    return 0;
}
