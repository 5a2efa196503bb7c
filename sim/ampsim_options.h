#pragma once
// The ampsim program's command line: every state of the simulated amplifier
// that a test sets in-process can be set here too, so that a person trying
// the program by hand (scripts/run) meets the same paths. One table holds
// the options; the usage text and the README's table come from it.
#include "sim/ampsim.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace sim {

struct StandaloneConfig {
    AmpOptions amp;
    QString link;         // a symbolic link to the slave, made at the start
    QString stallSocket;  // where the stall meter is served (empty: it is not)
    int alarmNo = 0x16;   // raised by SIGUSR1, --alarm-after
    double alarmAfter = -1; // seconds after the start (0: at once), -1: never
    int alarmStation = -1;  // -1: the first served station
    int damageWord = 1;     // the program word SIGUSR2 damages
    bool programDamaged = false; // the memory starts with a damaged sample program
    // States, applied to each served station before the line is served
    // (in the order the options came).
    std::vector<std::function<void(AmpSim&, int station)>> states;
};

// One option of the table: its name, the value it takes (empty: none), what
// it does and the path of the program it opens.
struct StandaloneOption {
    const char* name;
    const char* value;
    const char* does;
    const char* opens;
};
const std::vector<StandaloneOption>& StandaloneOptions();

// Parses the arguments after the program name. False, with what was wrong,
// for an unknown option, a missing or bad value, or options that do not go
// together; nothing is started then.
bool ParseStandalone(const QStringList& args, StandaloneConfig& out, QString& error);
QString StandaloneUsage();

// Applies the states to every served station; false, with why, for a value
// the amplifier cannot take (a parameter it does not hold).
bool ApplyStates(const StandaloneConfig& c, AmpSim& amp, QString& error);

} // namespace sim
