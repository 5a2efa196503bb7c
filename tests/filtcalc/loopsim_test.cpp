// Loop simulation: output bookkeeping, speed pattern, tracking, failure
// codes and the refusal of arguments the loop cannot run with.
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace filtcalc_test;

namespace {

constexpr double kRpm = 0.10471975511965977;
constexpr double kTwoPi = 6.283185307179586;

// Speed command the loop quantises to whole encoder pulses per second.
double Quantised(double radS, double ppr) {
    return std::trunc(radS * ppr / kTwoPi + 0.5) * kTwoPi / ppr;
}

// A rigid machine: the shaft resonance at 2 kHz, far above the loop.
SimCase Rigid() {
    SimCase c;
    const double Jm = c.motor[0] * 1e-4;
    const double wr = kTwoPi * 2000;
    c.machine[0] = wr * wr / (1 / (1 * Jm) + 1 / (2 * Jm));
    c.pattern = {3000, 0.01, 0.05, 0.3, 0.05, 0.3, 0, 0};
    return c;
}

// The same machine as the analyser would give it: a pure inertia of the
// total 3·Jm, discretised (zero-order hold) at Tm = 0.00022 s:
// ω(z)/T(z) = (Tm/J)·z⁻¹ / (1 − z⁻¹).
SimCase PureInertiaModel() {
    SimCase c = Rigid();
    const double J = c.machine[7] * 1e-4;
    c.num = {0.0, c.machine[6] / J};
    c.den = {1.0, -1.0};
    return c;
}

} // namespace

// Output interval, announced and written point counts.
TEST(LoopSimOutput, IntervalAndPointCounts) {
    struct Row {
        double ttot, interval, announced;
        int written;
    } rows[] = {
        {0.0, 0.00011, 0, 0},       // nothing to run
        {0.00002, 0.00011, 0, 0},   // S = 1: info only
        {0.21, 0.00011, 1909, 1908}, // last interval incomplete: one fewer written
        {1.0, 0.00022, 4545, 4545},
        {2.7, 0.00055, 4909, 4909},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ttot);
        for (bool discrete : {false, true}) {
            const SimRun r = discrete ? RunRmfc2(PureInertiaModel(), row.ttot)
                                      : RunRmfc1(Rigid(), row.ttot);
            EXPECT_EQ(r.status, 0);
            EXPECT_NEAR(r.info[0], row.interval, 1e-15);
            EXPECT_EQ(r.info[1], row.announced);
            EXPECT_EQ(r.Written(), row.written);
            EXPECT_TRUE(r.GuardsIntact());
        }
    }
}

// The arrays hold 5000 points; a control period other than 0.00011 s would
// produce more, which must not run past them.
TEST(LoopSimOutput, ShorterControlPeriodStaysInsideArrays) {
    SimCase c = Rigid();
    c.h = 0.00002;
    const SimRun r = RunRmfc1(c, 1.0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.Written(), filtcalc::kSimPoints);
    EXPECT_TRUE(r.GuardsIntact());
}

// Point k holds control step k + 2 when every step is output (D = 1).
TEST(LoopSimPattern, CommandSpeedEdges) {
    const double ppr = 8192;
    // N1 = 91 dwell steps, N2 = 100 ramp steps, N3 = 200, N4 = 100.
    SimCase base = Rigid();
    base.pattern = {3000, 0.01, 0.011, 0.022, 0.011, 0.1, 0, 0};
    const int N1 = 91, N2 = 100, N3 = 200, N4 = 100;
    auto point = [](int step) { return step - 2; };
    const double Wc = 3000 * kRpm;

    {   // Wm1 = Wm2 = 0: the ramp starts at 0, ends at standstill.
        const SimRun r = RunRmfc1(base, 0.2);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.ch[kRq][point(N1)], 0.0);
        EXPECT_EQ(r.ch[kRq][point(N1 + 1)], 0.0);  // first ramp step: R = Wm1
        EXPECT_EQ(r.ch[kRq][point(N1 + 2)], Quantised(Wc / (N2 - 1), ppr));
        EXPECT_EQ(r.ch[kRq][point(N1 + N2)], Quantised(Wc, ppr));
        EXPECT_EQ(r.ch[kRq][point(N1 + N2 + N3 - 1)], Quantised(Wc, ppr));
        // The decrement reaches exactly 0 after N4 - 1 steps, then falls
        // below it and the command stays at standstill.
        const int stop = N1 + N2 + N3 + N4 - 1;
        EXPECT_GT(r.ch[kRq][point(stop - 2)], 0.0);
        for (int s = stop; s < stop + 50; ++s)
            ASSERT_EQ(r.ch[kRq][point(s)], 0.0) << s;
    }
    {   // A start speed above the command: capped at it on the second step.
        SimCase c = base;
        c.pattern[6] = 4000;
        const SimRun r = RunRmfc1(c, 0.2);
        EXPECT_EQ(r.ch[kRq][point(N1 + 1)], Quantised(4000 * kRpm, ppr));
        EXPECT_EQ(r.ch[kRq][point(N1 + 2)], Quantised(Wc, ppr));
    }
    {   // Wm2 equal to the command speed: the motor never stops.
        SimCase c = base;
        c.pattern[7] = 3000;
        const SimRun r = RunRmfc1(c, 0.2);
        ASSERT_EQ(r.status, 0);
        const int last = r.Written() - 1;
        EXPECT_EQ(r.ch[kRq][last], Quantised(Wc, ppr));
        EXPECT_NEAR(r.ch[kW][last], Wc, 0.01 * Wc);
    }
    {   // Wm2 above 0: the ramp ends near Wm2 and steps to standstill.
        SimCase c = base;
        c.pattern[7] = 600;
        const SimRun r = RunRmfc1(c, 0.2);
        const int stop = N1 + N2 + N3 + N4 - 1;
        EXPECT_NEAR(r.ch[kRq][point(stop - 1)], 600 * kRpm, 1.0);
        EXPECT_EQ(r.ch[kRq][point(stop)], 0.0);
    }
}

TEST(LoopSimPattern, ZeroTorqueLimitClampsEveryCurrent) {
    SimCase c = Rigid();
    c.motor[5] = 0;
    const SimRun r = RunRmfc1(c, 0.1);
    ASSERT_EQ(r.status, 0);
    const int n = r.Written();
    ASSERT_GT(n, 0);
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(r.ch[kIref][k], 0.0);
        ASSERT_EQ(r.ch[kIm][k], 0.0);
        ASSERT_EQ(r.ch[kIpi][k], 0.0);  // the integral never grew
        ASSERT_EQ(r.ch[kW][k], 0.0);
    }
    EXPECT_GT(r.ch[kD2][n - 1], 1.0);  // the command ran away from the motor
}

// A rigid machine follows the trapezoid; at the end of the dwell the droop
// is below one encoder pulse.
TEST(LoopSimTracking, RigidMachineFollowsTrapezoid) {
    for (bool discrete : {false, true}) {
        SCOPED_TRACE(discrete ? "rmfc2" : "rmfc1");
        const SimCase c = discrete ? PureInertiaModel() : Rigid();
        const SimRun r = discrete ? RunRmfc2(c, c.Total()) : RunRmfc1(c, c.Total());
        ASSERT_EQ(r.status, 0);
        const int n = r.Written();
        const double Wc = 3000 * kRpm;
        // Point k is control step 2k + 3 (D = 2); the constant phase is
        // steps 547 .. 3273. The model position loop (PG1 = 60/s) needs
        // about 100 ms to settle into it.
        for (int k = 800; k < 1630; ++k)
            ASSERT_NEAR(r.ch[kW][k], Wc, 0.002 * Wc) << k;
        EXPECT_LT(std::fabs(r.ch[kD2][n - 1]), kTwoPi / c.ppr);
        EXPECT_LT(std::fabs(r.ch[kD1][n - 1]), kTwoPi / c.ppr);
        EXPECT_LT(std::fabs(r.ch[kW][n - 1]), 0.01);
        EXPECT_EQ(r.ch[kRq][n - 1], 0.0);
    }
}

// The analyser's pure-inertia model run through rmfc2 tracks like the
// two-mass machine with a stiff shaft through rmfc1 (the two differ by the
// current loop and the model's sample period only).
TEST(LoopSimTracking, DiscretePureInertiaTracksLikeStiffTwoMass) {
    const SimCase c1 = Rigid(), c2 = PureInertiaModel();
    const SimRun r1 = RunRmfc1(c1, c1.Total()), r2 = RunRmfc2(c2, c2.Total());
    ASSERT_EQ(r1.status, 0);
    ASSERT_EQ(r2.status, 0);
    const int n = r1.Written();
    ASSERT_EQ(n, r2.Written());
    const double Wc = 3000 * kRpm;
    double speedErr = 0, droopErr = 0, droopPeak = 0;
    for (int k = 0; k < n; ++k) {
        speedErr = std::max(speedErr, std::fabs(r1.ch[kW][k] - r2.ch[kW][k]));
        droopErr = std::max(droopErr, std::fabs(r1.ch[kD2][k] - r2.ch[kD2][k]));
        droopPeak = std::max(droopPeak, std::fabs(r1.ch[kD2][k]));
        // The model loop does not see the machine at all.
        ASSERT_EQ(r1.ch[kWm][k], r2.ch[kWm][k]);
    }
    // The current loop of rmfc1 and the model period of rmfc2 delay the
    // motor by different fractions of a millisecond: the droops may differ
    // by the distance covered at full speed in 0.5 ms.
    EXPECT_LT(speedErr, 0.01 * Wc);
    EXPECT_LT(droopErr, Wc * 0.0005);
    EXPECT_GT(droopPeak, 1.0);
    // Without friction the load-speed array of rmfc2 is all zeros.
    EXPECT_EQ(r2.ch[kWL][1500], 0.0);
}

// With Tm = 0.00022 s the model runs every second control step: the speed
// the loop reads changes only there, and friction acts only there.
TEST(LoopSimTracking, DiscreteModelRunsEverySecondControlStep) {
    SimCase c = PureInertiaModel();
    c.pattern = {3000, 0.01, 0.05, 0.2, 0.05, 0.1, 0, 0};  // every step output
    c.machine[9] = 0.01;  // viscous friction
    const SimRun r = RunRmfc2(c, c.Total());
    ASSERT_EQ(r.status, 0);
    int changes[2] = {0, 0};
    for (int k = 1; k < 2000; ++k)
        if (r.ch[kW][k] != r.ch[kW][k - 1])
            ++changes[k % 2];
    EXPECT_GT(changes[0] + changes[1], 900);
    EXPECT_TRUE(changes[0] == 0 || changes[1] == 0);
    // Friction costs current at constant speed: the command stays above the
    // acceleration-free level the model asks for.
    EXPECT_GT(r.ch[kIref][2000], r.ch[kIm][2000] + 1e-3);
}

// Unstable gain sets (positive feedback in one loop) and a torque limit the
// model cannot accelerate with: the run stops with the code the simulation
// window turns into its message, keeping the points written so far.
TEST(LoopSimFailure, UnstableGainsGiveFailureCodes) {
    struct Row {
        const char* what;
        double pg1, vg1, pg2, vg2, trqLimit;
        bool discrete;
        int status;
        double t3 = 0.1;
    } rows[] = {
        {"model speed loop reversed", 60, -300, 60, 300, 300, false, filtcalc::kSimOverspeed},
        {"speed loop reversed", 60, 300, 60, -300, 300, false, filtcalc::kSimOverspeed},
        {"position loop reversed", 60, 300, -30, 300, 300, false, filtcalc::kSimOverspeed},
        {"model position loop reversed", -5, 300, 60, 300, 300, false, filtcalc::kSimDeviation},
        {"torque limit 1 %", 60, 300, 60, 300, 1, false, filtcalc::kSimDeviation, 0.3},
        {"speed loop reversed", 60, 300, 60, -300, 300, true, filtcalc::kSimOverspeed},
        {"model position loop reversed", -5, 300, 60, 300, 300, true, filtcalc::kSimDeviation},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.what) + (row.discrete ? " rmfc2" : " rmfc1"));
        SimCase c = row.discrete ? PureInertiaModel() : Rigid();
        c.gains = {row.pg1, row.vg1, row.pg2, row.vg2, 20};
        c.motor[5] = row.trqLimit;
        c.pattern[3] = row.t3;
        const SimRun r = row.discrete ? RunRmfc2(c, c.Total()) : RunRmfc1(c, c.Total());
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.info[1], std::trunc(c.Total() / r.info[0]));  // announced before the run
        const int n = r.Written();
        EXPECT_GT(n, 0);
        EXPECT_LT(n, r.info[1] - 1);
        EXPECT_TRUE(std::isfinite(r.ch[kD2][n - 1]));
    }
}

// Arguments the loop cannot run with are refused before anything is written:
// a machine model longer than the 60-value delay lines (from a damaged
// result file), and divisors of 0 that would report NaN curves as success.
TEST(LoopSimRefusal, BadArgumentsWriteNothing) {
    struct Row {
        const char* what;
        bool discrete;
        void (*mutate)(SimCase&, double&);
        int status;
    } rows[] = {
        {"60 coefficients fit", true,
         [](SimCase& c, double&) { c.num.resize(60, 0.0), c.den.resize(60, 0.0); }, 0},
        {"61 coefficients", true,
         [](SimCase& c, double&) { c.num.resize(61, 0.0), c.den.resize(61, 0.0); }, 3},
        {"136 coefficients", true,
         [](SimCase& c, double&) { c.num.resize(136, 0.0), c.den.resize(136, 0.0); }, 3},
        {"den shorter than num", true, [](SimCase& c, double&) { c.num.resize(3, 0.0); }, 3},
        {"empty model", true, [](SimCase& c, double&) { c.num.clear(); }, 3},
        {"den leading 0", true, [](SimCase& c, double&) { c.den[0] = 0; }, 4},
        {"model NaN", true, [](SimCase& c, double&) { c.num[1] = NAN; }, 4},
        {"Tm below one tick", true, [](SimCase& c, double&) { c.machine[6] = 0.000005; }, 4},
        {"total inertia 0", true, [](SimCase& c, double&) { c.machine[7] = 0; }, 4},
        {"ppr 0", false, [](SimCase& c, double&) { c.ppr = 0; }, 4},
        {"Kt 0", false, [](SimCase& c, double&) { c.motor[3] = 0; }, 4},
        {"Kt 0", true, [](SimCase& c, double&) { c.motor[3] = 0; }, 4},
        {"VIC 0", false, [](SimCase& c, double&) { c.gains[4] = 0; }, 4},
        {"L 0", false, [](SimCase& c, double&) { c.motor[1] = 0; }, 4},
        {"motor-side factor 0", false, [](SimCase& c, double&) { c.machine[2] = 0; }, 4},
        {"negative stiffness", false, [](SimCase& c, double&) { c.machine[0] = -1; }, 4},
        {"h 0", false, [](SimCase& c, double&) { c.h = 0; }, 4},
        {"total time NaN", false, [](SimCase&, double& t) { t = NAN; }, 4},
        {"total time negative", false, [](SimCase&, double& t) { t = -1; }, 4},
        {"total time beyond 32-bit ticks", false, [](SimCase&, double& t) { t = 1e6; }, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.what) + (row.discrete ? " rmfc2" : " rmfc1"));
        SimCase c = row.discrete ? PureInertiaModel() : Rigid();
        double ttot = 0.05;
        row.mutate(c, ttot);
        const SimRun r = row.discrete ? RunRmfc2(c, ttot) : RunRmfc1(c, ttot);
        EXPECT_EQ(r.status, row.status);
        if (row.status != 0) {
            EXPECT_EQ(r.info[0], -1);  // untouched
            EXPECT_EQ(r.Written(), 0);
        } else {
            EXPECT_GT(r.Written(), 0);
        }
        EXPECT_TRUE(r.GuardsIntact());
    }
}
