// The trial positioning: command profile, model-following loop and the
// machine stepped exactly over each control period (Stepper).
#include "trial_sim.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace machinesim {

namespace {

double Clamp(double v, double limit) {
    return std::min(limit, std::max(-limit, v));
}

} // namespace

double TrialCommand(const TrialSetup& s, double t, double* endTime) {
    const double acc = s.accTime > 0 ? s.speed / s.accTime : 0;
    if (acc <= 0 || s.travel <= 0) {
        if (endTime)
            *endTime = 0;
        return t > 0 ? s.travel : 0;
    }
    const double ta = std::min(s.accTime, std::sqrt(s.travel / acc));
    const double vp = acc * ta;
    const double tc = (s.travel - vp * ta) / vp; // time at constant speed
    const double end = 2 * ta + tc;
    if (endTime)
        *endTime = end;
    if (t <= 0)
        return 0;
    if (t < ta)
        return 0.5 * acc * t * t;
    if (t < ta + tc)
        return 0.5 * acc * ta * ta + vp * (t - ta);
    if (t < end) {
        const double r = end - t;
        return s.travel - 0.5 * acc * r * r;
    }
    return s.travel;
}

TrialResult RunTrial(const TwoInertia& m, const LoopGains& g, const TrialSetup& s) {
    TrialResult out;
    const double h = kTrialPeriod;
    Stepper machine(m, h);
    double end = 0;
    TrialCommand(s, 0, &end);
    out.commandTime = end;

    const double jest = (1.0 + g.ratio) * s.motorInertia; // the amplifier's model inertia
    const double ti = g.VICms * 1e-3;
    const double limit = s.torqueLimit;
    double th = 0;             // motor position
    double thm = 0, wm = 0;    // model position and speed
    double integ = 0, tau = 0;
    const long steps = std::lround((end + kSettleWindow) / h);
    long lastOut = -1, first = -1;
    for (long k = 1; k <= steps; ++k) {
        const double t = double(k) * h;
        const double tc = TrialCommand(s, t);
        // Model loop: the ideal motion and the torque it takes.
        const double w1 = g.PG1 * (tc - thm);
        const double taum = jest > 0 ? Clamp(jest * g.VG1 * (w1 - wm), limit) : 0;
        if (jest > 0)
            wm += taum / jest * h;
        thm += wm * h;
        // Position and speed loops make the motor follow the model; the
        // integral holds while the torque stands at its limit.
        const double dw = g.PG2 * (thm - th);
        const double e = wm + dw - machine.MotorSpeed();
        if (std::fabs(tau) < limit)
            integ += e * h;
        const double pi = g.VG2 * s.motorInertia * (e + (ti > 0 ? integ / ti : 0));
        tau = Clamp(pi + taum, limit);
        const double wOld = machine.MotorSpeed();
        machine.Step(tau);
        th += (wOld + machine.MotorSpeed()) * h / 2;
        if (!std::isfinite(th)) {
            out.failed = true;
            return out;
        }
        if (t >= end) {
            if (first < 0)
                first = k;
            if (std::fabs(s.travel - th) >= s.inPosition)
                lastOut = k;
        }
        out.peak = std::max(out.peak, th - s.travel);
    }
    if (first < 0) {
        out.failed = true;
        return out;
    }
    out.settled = lastOut < steps;
    // Settled from the step after the last one out of position.
    out.settle = lastOut < 0 ? 0.0 : std::max(0.0, double(lastOut + 1) * h - end);
    out.failed = !out.settled || out.peak > s.inPosition;
    return out;
}

} // namespace machinesim
