#pragma once
// A trial positioning of the two-inertia machine under the amplifier's
// model-following loop, as the gain search runs it: a model position loop
// (PG1) and a model speed loop (VG1) compute the ideal motion and its torque;
// the position loop (PG2) and a PI speed loop (VG2, integral time VIC) make
// the motor follow the model. The torque is limited; the machine is stepped
// exactly over each control period with the torque held (zero-order hold).
// What the trial measures (settling time, overshoot, failure) follows from
// the gains, so the search has a real optimum to find.
//
// tests/gainsearch/make_trial_reference.py computes the same trials
// independently with NumPy and SciPy; keep the two in step.
#include "machine_sim.h"

namespace machinesim {

// Control period of the loop and the time after the end of the command in
// which the motor must settle.
constexpr double kTrialPeriod = 0.0002;   // s
constexpr double kSettleWindow = 1.0;     // s
constexpr double kTrialPulses = 131072.0; // encoder pulses per motor revolution

// What the amplifier holds when the trial starts.
struct LoopGains {
    double PG1 = 0;   // model position gain, rad/s
    double PG2 = 0;   // position gain, rad/s
    double VG1 = 0;   // model speed gain, rad/s
    double VG2 = 0;   // speed gain, rad/s, for the motor alone
    double VICms = 0; // speed integral time, ms (0 or less: no integral)
    double ratio = 0; // load inertia ratio the amplifier assumes
};

struct TrialSetup {
    double travel = 0;         // command travel, rad
    double speed = 0;          // command speed, rad/s
    double accTime = 0.05;     // time from standstill to `speed`, s
    double torqueLimit = 3.0;  // N m
    double inPosition = 0;     // in-position range, rad
    double motorInertia = 0;   // the motor inertia the amplifier knows, kg m^2
};

struct TrialResult {
    double commandTime = 0; // end of the command, s
    double settle = 0;      // from the end of the command until the motor stays in position, s
    double peak = 0;        // greatest overshoot beyond the target, rad (0 when none)
    bool settled = false;   // in position before the window ended
    bool failed = false;    // overshoot beyond the in-position range, not settled, or diverged
};

// The command position at time t (s): a trapezoid of speed (a triangle when
// the travel is too short to reach `speed`), ending at `travel`.
double TrialCommand(const TrialSetup& s, double t, double* endTime = nullptr);

TrialResult RunTrial(const TwoInertia& m, const LoopGains& g, const TrialSetup& s);

} // namespace machinesim
