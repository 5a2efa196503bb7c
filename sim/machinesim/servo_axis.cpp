// The speed loop around the two-inertia machine, one control period a step.
#include "servo_axis.h"

#include <algorithm>
#include <cmath>

namespace machinesim {

namespace {

constexpr double kTwoPi = 6.283185307179586;

double RadPerS(double rpm) {
    return rpm * kTwoPi / 60.0;
}

} // namespace

ServoAxis::ServoAxis(const AxisData& d, double T) : d_(d), T_(T), plant_(d.machine, T) {
    // Crossover at the bandwidth for the whole inertia; the integral's
    // corner well below it.
    kp_ = d.bandwidth * (d.machine.Jm + d.machine.JL);
    ki_ = kp_ / d.integralTime;
}

void ServoAxis::Step(double cmdRpm) {
    cmdRpm_ = cmdRpm;
    const double wCmd = RadPerS(cmdRpm);
    const double w0 = plant_.MotorSpeed();
    const double e = wCmd - w0;
    const double limit = d_.torqueLimit * d_.ratedTorque;
    double u = kp_ * e + integral_;
    limited_ = std::fabs(u) > limit;
    if (limited_)
        u = std::clamp(u, -limit, limit); // no integration while limited
    else
        integral_ += ki_ * e * T_;
    torque_ = u;
    plant_.Step(u);
    const double perRad = d_.pulsesPerRev / kTwoPi;
    cmdPos_ += wCmd * T_ * perRad;
    motorPos_ += (w0 + plant_.MotorSpeed()) / 2 * T_ * perRad;
}

double ServoAxis::SpeedRpm() const {
    return plant_.MotorSpeed() * 60.0 / kTwoPi;
}

double ServoAxis::TorquePercent() const {
    return torque_ / d_.ratedTorque * 100.0;
}

double ServoAxis::PositionError() const {
    return cmdPos_ - motorPos_;
}

} // namespace machinesim
