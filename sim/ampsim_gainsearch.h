#pragma once
// The simulated amplifier's side of the automatic gain search: the trial
// positioning that "AC" sets up and starts, and what "2C" reads of it.
#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace sim {

// One trial as the amplifier ran it: the gains it held and what it measured.
struct TrialRecord {
    double PG1 = 0, PG2 = 0, VG1 = 0, VG2 = 0, VIC = 0, ratio = 0;
    int inPosition = 0;   // pulses
    int settleMs = 0;     // as "2C"/"11" answers it
    qint32 peak = 0;      // overshoot in pulses, as "2C"/"10" answers it
    bool failed = false;  // as "2C"/"12" answers it
};

struct GainTrials {
    // Set up with "AC": the trial option ("01"), the travel in 1/10000
    // revolution ("02") and the speed in r/min ("03").
    int option = 0;
    int travel = 0;
    int speed = 0;
    // Polls of "2C"/"00" that a started trial answers busy (-1: for ever).
    int busyPolls = 2;
    int busyLeft = 0;
    bool direction = false; // the option 0 trials go back and forth
    std::vector<TrialRecord> runs;
};

// The encoder of the simulated motor ("02"/"11" answers it).
inline constexpr quint32 kEncoderPulses = 131072;

} // namespace sim
