#pragma once
// A servo axis: the two-inertia machine of machine_sim.h under the
// amplifier's speed loop (proportional-integral on the motor speed with a
// torque limit), stepped at the amplifier's control period and following
// a speed command. The simulated amplifier samples it for the graph.
#include "machine_sim.h"

namespace machinesim {

struct AxisData {
    TwoInertia machine{1e-4, 2e-4, 20.0, 0.004, 0.0004, 0.0};
    double ratedTorque = 1.27;  // N m: 100 % torque
    double torqueLimit = 3.0;   // times the rated torque
    double bandwidth = 150.0;   // speed loop crossover, rad/s
    double integralTime = 0.02; // s
    double pulsesPerRev = 131072;
};

// The amplifier's control period: 1/4.5 ms, the unit of its sampling periods.
constexpr double kControlPeriod = 1.0 / 4500;

class ServoAxis {
public:
    explicit ServoAxis(const AxisData& d = {}, double T = kControlPeriod);
    // One control period with the speed command `cmdRpm` (r/min) held.
    void Step(double cmdRpm);
    double CommandRpm() const { return cmdRpm_; }
    double SpeedRpm() const;
    double TorquePercent() const; // the torque command
    double PositionError() const; // pulses: command position less motor position
    bool TorqueLimited() const { return limited_; }

private:
    AxisData d_;
    double T_;
    Stepper plant_;
    double kp_ = 0, ki_ = 0;
    double integral_ = 0, torque_ = 0, cmdRpm_ = 0;
    double cmdPos_ = 0, motorPos_ = 0; // pulses
    bool limited_ = false;
};

} // namespace machinesim
