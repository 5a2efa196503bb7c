// The trial positioning: command profile, model-following loop and the
// machine stepped exactly over each control period.
#include "trial_sim.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace machinesim {

namespace {

using M4 = std::array<std::array<double, 4>, 4>;

M4 Mul(const M4& a, const M4& b) {
    M4 c{};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                c[i][j] += a[i][k] * b[k][j];
    return c;
}

// exp(A) by scaling and squaring with a Taylor series (A is small and well
// scaled here: one control period of the machine).
M4 Expm(M4 a) {
    double norm = 0;
    for (auto& r : a)
        for (double v : r)
            norm = std::max(norm, std::fabs(v));
    int s = 0;
    while (norm > 0.5) {
        norm /= 2;
        ++s;
    }
    const double f = std::ldexp(1.0, -s);
    for (auto& r : a)
        for (double& v : r)
            v *= f;
    M4 e{}, term{};
    for (int i = 0; i < 4; ++i)
        e[i][i] = term[i][i] = 1.0;
    for (int k = 1; k <= 24; ++k) {
        term = Mul(term, a);
        for (auto& r : term)
            for (double& v : r)
                v /= k;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                e[i][j] += term[i][j];
    }
    for (int i = 0; i < s; ++i)
        e = Mul(e, e);
    return e;
}

// States: motor speed, load speed, shaft twist; the torque held over one
// period T. Row i of the result: the new state i from the old states
// (columns 0-2) and the torque (column 3).
M4 Discrete(const TwoInertia& m, double T) {
    M4 a{};
    a[0] = {-(m.Dm + m.C) / m.Jm, m.C / m.Jm, -m.K / m.Jm, 1.0 / m.Jm};
    a[1] = {m.C / m.JL, -(m.DL + m.C) / m.JL, m.K / m.JL, 0.0};
    a[2] = {1.0, -1.0, 0.0, 0.0};
    for (auto& r : a)
        for (double& v : r)
            v *= T;
    return Expm(a);
}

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
    const M4 d = Discrete(m, h);
    double end = 0;
    TrialCommand(s, 0, &end);
    out.commandTime = end;

    const double jest = (1.0 + g.ratio) * s.motorInertia; // the amplifier's model inertia
    const double ti = g.VICms * 1e-3;
    const double limit = s.torqueLimit;
    std::array<double, 3> x{}; // motor speed, load speed, twist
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
        const double e = wm + dw - x[0];
        if (std::fabs(tau) < limit)
            integ += e * h;
        const double pi = g.VG2 * s.motorInertia * (e + (ti > 0 ? integ / ti : 0));
        tau = Clamp(pi + taum, limit);
        const double wOld = x[0];
        const std::array<double, 3> o = x;
        for (int i = 0; i < 3; ++i)
            x[size_t(i)] = d[i][0] * o[0] + d[i][1] * o[1] + d[i][2] * o[2] + d[i][3] * tau;
        th += (wOld + x[0]) * h / 2;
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
