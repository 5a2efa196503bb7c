// ampsim: the simulated amplifier on a pseudo-terminal, for demos and for
// trying the program without hardware. Prints the slave path and serves
// until it is interrupted.
#include "sim/ampsim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <unistd.h>

static volatile std::sig_atomic_t g_stop = 0;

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
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop)
        pause();
    amp.Stop();
    return 0;
}
