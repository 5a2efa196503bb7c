// Time-domain simulation of the model-following servo loop.
//
// One tick is h/10. The control blocks run every 10 ticks (period h), the
// position loops every 20 (2h), the current controller of the two-mass
// machine every 5; the motor and machine are integrated every tick (rmfc1)
// or the identified discrete model runs every Pm ticks (rmfc2). Pattern step
// counts, output interval and decimation use the fixed period 0.00011 s,
// whatever h is, because the machine simulation window always passes that.
#include "filtcalc.h"
#include "internal.h"

#include <cmath>
#include <initializer_list>
#include <cstdint>

namespace filtcalc::detail {
namespace {

constexpr double kStepsPerSecond = 9090.90909090909;   // 1 / 0.00011
constexpr double kDecimationPerSecond = 1.8181818181818181;
constexpr double kFixedStep = 0.00011;
constexpr double kTicksPerSecond = 90909.09090909091;  // 10 / 0.00011
constexpr double kRpmToRadS = 0.10471975511965977;     // 2π/60
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSpeedLimit = 1047.197551;            // 10000 r/min
constexpr double kDeviationLimit = 62.83185307179586;  // ten revolutions
constexpr double kRadSToRpmPercent = 0.0954929658551372; // 60/(2π)/100
// Bound on the tick count so that every counter fits a 32-bit integer
// (about 23000 s of simulated time at h = 0.00011 s).
constexpr double kMaxTicks = 2147483647.0;

inline bool Finite(double x) { return std::isfinite(x); }

// trunc(x + 0.5), as the pattern step counts are rounded.
inline int64_t RoundSteps(double x) { return static_cast<int64_t>(x + 0.5); }

// Clamp in the order the loop has always used: upper bound first.
inline double Clamp(double x, double lim) {
    if (x > lim)
        x = lim;
    if (x < -lim)
        x = -lim;
    return x;
}

// Checks shared by both routines. Any value the loop divides by must be
// non-zero and every value it reads finite: a zero torque constant or
// integral time would otherwise fill the graph with NaN and report success.
bool CommonArgsValid(const SimArgs& a) {
    for (double* p : a.out)
        if (!p)
            return false;
    if (!a.pattern || !a.motor || !a.machine || !a.gains || !a.info)
        return false;
    if (!Finite(a.h) || a.h <= 0.0 || !Finite(a.ttot) || a.ttot < 0.0 || !Finite(a.ppr) ||
        a.ppr == 0.0)
        return false;
    if (a.ttot * 10.0 / a.h >= kMaxTicks)
        return false;
    for (int i : {kPatSpeed, kPatT1, kPatT2, kPatT3, kPatT4, kPatWm1, kPatWm2})
        if (!Finite(a.pattern[i]))
            return false;
    for (int i : {kPatT1, kPatT2, kPatT3, kPatT4})
        if (std::fabs(a.pattern[i] * kStepsPerSecond) >= kMaxTicks / 4)
            return false;
    for (int i : {kMotKt, kMotTrqLimit, kMotRatedTrq})
        if (!Finite(a.motor[i]))
            return false;
    if (a.motor[kMotKt] == 0.0)
        return false;
    for (int i = 0; i < 5; ++i)
        if (!Finite(a.gains[i]))
            return false;
    return a.gains[kGainVIC] != 0.0;
}

// Delay lines and coefficients of the identified model (rmfc2).
struct DiscreteModel {
    int n = 0;
    double num[kModelCoefficients] = {};
    double den[kModelCoefficients] = {};
    double u[kModelCoefficients] = {};  // u[k]: input k model periods back
    double y[kModelCoefficients] = {};  // y[k]: output k model periods back
};

// Reads NUM and DEN. The delay lines hold 60 values, so a model with more
// than 59 delays (from a damaged or foreign result file) is refused rather
// than run past their end; DEN must hold as many coefficients as NUM.
int32_t LoadModel(const SimArgs& a, DiscreteModel& m) {
    if (!a.num || !a.den)
        return kSimModelTooLong;
    const double cols = a.num[1];
    const double denCols = a.den[1];
    if (!Finite(cols) || !Finite(denCols) || cols < 1.0 || cols >= kModelCoefficients + 1.0)
        return kSimModelTooLong;
    m.n = static_cast<int>(cols) - 1;
    if (std::trunc(denCols) < m.n + 1)
        return kSimModelTooLong;
    for (int k = 0; k <= m.n; ++k) {
        m.num[k] = a.num[2 + k];
        m.den[k] = a.den[2 + k];
        if (!Finite(m.num[k]) || !Finite(m.den[k]))
            return kSimBadArgument;
    }
    return m.den[0] == 0.0 ? kSimBadArgument : kSimOk;
}

template <bool kDiscrete>
int32_t Run(const SimArgs& a) {
    if (!CommonArgsValid(a))
        return kSimBadArgument;

    const double* pat = a.pattern;
    const double* mot = a.motor;
    const double* mac = a.machine;
    const double h = a.h;
    const double Kt = mot[kMotKt];
    const double PG1 = a.gains[kGainPG1], VG1 = a.gains[kGainVG1];
    const double PG2 = a.gains[kGainPG2], VG2 = a.gains[kGainVG2];
    const double VIC = a.gains[kGainVIC];

    // 1. Current limit.
    const double Imax = mot[kMotTrqLimit] * 0.01 * mot[kMotRatedTrq] / Kt;

    // 2. Machine.
    double Jmod = 0, Ja = 0, Jb = 0, K = 0, Cd = 0, L = 0, Rw = 0, Ke = 0, Cf = 0, Tm = 0;
    if constexpr (!kDiscrete) {
        for (int i : {kMotInertia, kMotL, kMotR, kMotKe})
            if (!Finite(mot[i]))
                return kSimBadArgument;
        const double Jm = mot[kMotInertia] * 0.0001;
        const double fa = mac[kMacA], fb = mac[kMacB];
        Ja = fa * Jm;
        Jb = fb * Jm;
        Jmod = (fa + fb) * Jm;
        K = mac[kMacK];
        const double wr = std::sqrt(K * (1.0 / Ja + 1.0 / Jb));
        Cd = 2.0 * mac[kMacZeta] * wr * Jb / (fa + fb);
        L = mot[kMotL];
        Rw = mot[kMotR];
        Ke = mot[kMotKe];
        if (L == 0.0 || Ja == 0.0 || Jb == 0.0 || Jmod == 0.0 || !Finite(Ja) || !Finite(Jb) ||
            !Finite(Jmod) || !Finite(K) || !Finite(Cd))
            return kSimBadArgument;
    } else {
        Jmod = mac[kMacJtotal] * 0.0001;
        Cf = mac[kMacFriction] * (mot[kMotRatedTrq] / Kt) * kRadSToRpmPercent;
        Tm = mac[kMacTm];
        if (Jmod == 0.0 || !Finite(Jmod) || !Finite(Cf) || !Finite(Tm))
            return kSimBadArgument;
    }

    // The model period in ticks; a period shorter than one
    // tick would run the model once only, so it is refused.
    DiscreteModel model;
    int64_t Pm = 0;
    if constexpr (kDiscrete) {
        if (const int32_t st = LoadModel(a, model); st != kSimOk)
            return st;
        const double ticks = Tm * kTicksPerSecond;
        if (!(ticks >= 1.0) || ticks >= kMaxTicks)
            return kSimBadArgument;
        Pm = static_cast<int64_t>(ticks);
    }

    // 3. Pattern. A ramp of one step (or none) would divide by zero or turn
    // its sign; it is taken as a single full step instead.
    const int64_t N1 = RoundSteps(pat[kPatT1] * kStepsPerSecond);
    const int64_t N2 = RoundSteps(pat[kPatT2] * kStepsPerSecond);
    const int64_t N3 = RoundSteps(pat[kPatT3] * kStepsPerSecond);
    const int64_t N4 = RoundSteps(pat[kPatT4] * kStepsPerSecond);
    const double Wc = pat[kPatSpeed] * kRpmToRadS;
    const double W1 = pat[kPatWm1] * kRpmToRadS;
    const double W2 = pat[kPatWm2] * kRpmToRadS;
    const double up = N2 > 1 ? (Wc - W1) / static_cast<double>(N2 - 1) : Wc - W1;
    const double down = N4 > 1 ? (Wc - W2) / static_cast<double>(N4 - 1) : Wc - W2;

    // 4. Decimation and output description.
    const int64_t D = static_cast<int64_t>(a.ttot * kDecimationPerSecond + 1.0);
    a.info[0] = static_cast<double>(D) * kFixedStep;
    a.info[1] = std::trunc(a.ttot / a.info[0]);

    // 5. Ticks.
    const int64_t S = static_cast<int64_t>(a.ttot * 10.0 / h);
    // 6.
    if (S <= 1)
        return kSimOk;

    double R = 0, Rq = 0, thc = 0, thm = 0, th = 0, w1 = 0, wm = 0, w = 0, wL = 0, dw = 0;
    double integ = 0, Im = 0, Ipi = 0, Iref = 0, I = 0, Ic = 0, V = 0, Ks = 0, Ts = 0;
    double d1 = 0, d2 = 0, d3 = 0, wfb = 0, Ilog = 0;
    bool firstRamp = true;
    int64_t c5 = 1, c10 = 1, c20 = 1, cM = 1, m = 1, j = 1, k = 0;
    const double ppr = a.ppr;
    const double Tvic = VIC * 0.001;
    const double modelGain = VG1 * Jmod / Kt;
    const double piGain = VG2 * Jmod / Kt;
    const double modelAccel = Kt * h / Jmod;
    double* const* out = a.out;

    for (int64_t i = 1; i <= S - 1; ++i) {
        const bool ctl = c10 == 1;
        const bool pos = c20 == 1;

        if (ctl) {  // 1. pattern
            if (m <= N1) {
                R = 0;
            } else if (m <= N1 + N2) {
                if (firstRamp) {
                    R = W1;
                    firstRamp = false;
                } else {
                    R = R + up;
                    if (R > Wc)
                        R = Wc;
                }
            } else if (m < N1 + N2 + N3) {
                // constant speed
            } else {
                R = R - down;
                if (R < 0.99 * W2)
                    R = 0;
            }
            // Whole encoder pulses per second.
            Rq = static_cast<double>(RoundSteps(R * ppr / kTwoPi)) * kTwoPi / ppr;
            ++m;
        }
        if (pos) {  // 2. command and model position loop
            thc = thc + 2.0 * h * Rq;
            w1 = PG1 * (thc - thm);
        }
        if (ctl) {  // 3. model speed loop
            Im = Clamp((w1 - wm) * modelGain, Imax);
            wm = wm + Im * modelAccel;
        }
        if (pos) {  // 4. position loop
            thm = thm + 2.0 * h * wm;
            dw = PG2 * (thm - th);
        }
        if (ctl) {  // 5. speed loop
            const double e = wm + dw - w;
            wfb = w;
            if (std::fabs(Iref) < Imax)
                integ = integ + e * h;
            Ipi = Clamp((e + integ / Tvic) * piGain, Imax);
            Iref = Clamp(Ipi + Im, Imax);
        }
        if constexpr (!kDiscrete) {
            if (c5 == 1) {  // 6. current controller
                const double eI = Iref - I;
                Ic = Ic + eI * h * 600.0;
                V = (eI + Ic) * L * 12000.0;
            }
            // 7. motor and two-mass machine, one tick.
            I = I + (V - Ke * w - Rw * I) * h / (10.0 * L);
            w = w + (Kt * I - Ts) * h / (10.0 * Ja);
            if (std::fabs(w) > kSpeedLimit)
                return kSimOverspeed;
            wL = wL + Ts * h / (10.0 * Jb);
            th = th + w * h * 0.1;
            Ks = Ks + K * (w - wL) * h * 0.1;
            Ts = Ks + Cd * (w - wL);
        } else {
            if (cM == 1) {  // 8. identified machine model
                Ilog = Iref;
                const double F = w * Cf;
                Iref = Iref - F;
                model.u[0] = Iref * Kt;
                double acc = 0;
                for (int q = 0; q <= model.n; ++q)
                    acc += model.num[q] * model.u[q];
                for (int q = 1; q <= model.n; ++q)
                    acc -= model.den[q] * model.y[q];
                const double y0 = acc / model.den[0];
                model.y[0] = y0;
                for (int q = model.n; q >= 1; --q) {
                    model.u[q] = model.u[q - 1];
                    model.y[q] = model.y[q - 1];
                }
                w = y0;
                th = th + y0 * Tm;
                if (std::fabs(y0) > kSpeedLimit)
                    return kSimOverspeed;
            }
        }
        if (pos) {  // 9. deviation check
            d1 = thc - thm;
            d2 = thc - th;
            d3 = thm - th;
            if (std::fabs(d1) > kDeviationLimit || std::fabs(d2) > kDeviationLimit ||
                std::fabs(d3) > kDeviationLimit)
                return kSimDeviation;
        }
        if (ctl) {  // 10. output
            if (j == D + 1) {
                // The arrays hold kSimPoints points; with h other than
                // 0.00011 s the run could produce more, which are dropped.
                if (k < kSimPoints) {
                    out[0][k] = d1;
                    out[1][k] = d2;
                    out[2][k] = d3;
                    out[3][k] = Rq;
                    out[4][k] = w1;
                    out[5][k] = wm;
                    out[6][k] = kDiscrete ? wfb : w;
                    out[7][k] = kDiscrete ? 0.0 : wL;
                    out[8][k] = kDiscrete ? Ilog : Iref;
                    out[9][k] = Im;
                    out[10][k] = Ipi;
                }
                j = 1;
                ++k;
            }
            ++j;
        }

        // Phase counters: back to 1 after their period.
        c5 = c5 == 5 ? 1 : c5 + 1;
        c10 = c10 == 10 ? 1 : c10 + 1;
        c20 = c20 == 20 ? 1 : c20 + 1;
        if constexpr (kDiscrete)
            cM = cM == Pm ? 1 : cM + 1;
    }
    return kSimOk;
}

} // namespace

int32_t RunTwoMass(const SimArgs& a) { return Run<false>(a); }
int32_t RunDiscreteModel(const SimArgs& a) { return Run<true>(a); }

} // namespace filtcalc::detail
