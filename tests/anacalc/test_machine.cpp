// The machine analyser's computation on synthetic measurements of machines
// with known parameters: characteristic values against the exact values of
// the generating model, responses against SciPy's, the one-call form against
// the three steps, and the composite response's blend.
#include "internal.h"
#include "machine_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace actest;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDisplayTop = kTwoPi * 1125.0;  // highest frequency the analyser shows

// ---- The generator -------------------------------------------------------

TEST(MachineGenerator, MatchesSciPyZeroOrderHold) {
    const machinesim::TwoInertia m = machine("mid");
    const std::vector<int> bits = machinesim::prbs(256);
    for (int ph = 0; ph < 3; ++ph) {
        std::vector<double> u;
        for (int b : bits)
            u.push_back(std::round(b * machinesim::kPhaseAmplitude[size_t(ph)] * 2000.0) / 2000.0);
        const std::vector<double> y = machinesim::simulate(m, machinesim::kPeriods[size_t(ph)], u);
        const V& ref = machineRef("mid.zoh." + std::to_string(ph));
        ASSERT_EQ(ref.size(), y.size());
        double scale = 0;
        for (double v : ref)
            scale = std::max(scale, std::fabs(v));
        for (size_t k = 0; k < y.size(); ++k)
            ASSERT_NEAR(y[k], ref[k], 1e-9 * scale) << "phase " << ph << " sample " << k;
    }
}

TEST(MachineGenerator, DeliversTheRecordsOfTheMeasurementRun) {
    const machinesim::TwoInertia m = machine("mid");
    machinesim::Excitation x;
    x.torqueScale = 2.5;
    const machinesim::RawSet raw = machinesim::measure(m, x, 1);
    ASSERT_EQ(raw.torque.size(), 256u);
    EXPECT_FALSE(raw.overrange);
    // 0.6 N m at 2.5 N m per 2000 counts.
    EXPECT_EQ(std::abs(raw.torque[0]), 480);
    const machinesim::AnalysisSet a = machinesim::analysisSet(raw, x.torqueScale);
    ASSERT_EQ(a.Tm.size(), 258u);
    ASSERT_EQ(a.Wr.size(), 258u);
    EXPECT_EQ(a.Tm[0], 1);
    EXPECT_EQ(a.Tm[1], 256);
    EXPECT_EQ(a.Wr[1], 256);
    EXPECT_EQ(a.Tm[2], 2.5 * raw.torque[0] / 2000.0);
    EXPECT_EQ(a.Wr[2], 0.0) << "the speed is delayed by one sample";
    EXPECT_EQ(a.Wr[3], raw.speed[0] * 2 * 3.141592654 / 10 / 60);
    // Speed counts of 0.1 r/min: within half a count of the exact speed.
    std::vector<double> u;
    for (int16_t c : raw.torque)
        u.push_back(x.torqueScale * c / 2000.0);
    const std::vector<double> w = machinesim::simulate(m, machinesim::kPeriods[1], u);
    for (size_t k = 0; k < 256; ++k)
        ASSERT_NEAR(raw.speed[k], w[k] * 600 / kTwoPi, 0.5 + 1e-9);

    x.amplitude = 1000.0;  // far beyond 3000 r/min
    EXPECT_TRUE(machinesim::measure(m, x, 2).overrange);
}

// ---- Characteristic values ----------------------------------------------

struct Case {
    const char* machine;
    double noise;  // speed noise, rad/s (sigma)
    uint64_t seed;
};

// Relative tolerances against the values the method must see (the exact
// frequencies moved by the bilinear transform of the band they are
// identified in, see make_machine_reference.py).
constexpr double kFreqTol = 0.04;
constexpr double kInertiaTol = 0.04;

class KnownMachine : public ::testing::TestWithParam<Case> {};

TEST_P(KnownMachine, StepsGiveItsCharacteristicValues) {
    const Case c = GetParam();
    Samples s = measureMachine(machine(c.machine), c.noise, c.seed);
    ASSERT_FALSE(s.overrange);
    Steps st;
    ASSERT_EQ(st.step1(s), 0);
    ASSERT_EQ(st.step2(), 0);
    ASSERT_EQ(st.step3(), 0);
    for (Buf* b : st.all())
        EXPECT_INTACT(*b);

    const V& truth = machineRef(std::string(c.machine) + ".truth");
    const V& seen = machineRef(std::string(c.machine) + ".seen");
    const double J = truth[5];
    EXPECT_NEAR(st.je / (10000 * J), 1.0, kInertiaTol) << "je " << st.je;
    if (seen[1] < kDisplayTop) {
        EXPECT_NEAR(st.wz1 / seen[0], 1.0, kFreqTol) << "wz1 " << st.wz1 << " exact " << truth[0];
        EXPECT_NEAR(st.wp1 / seen[1], 1.0, kFreqTol) << "wp1 " << st.wp1 << " exact " << truth[2];
    } else {
        // Nothing to find in the analysed range.
        EXPECT_TRUE(st.wz1 == 0 || st.wz1 > kDisplayTop) << st.wz1;
        EXPECT_TRUE(st.wp1 == 0 || st.wp1 > kDisplayTop) << st.wp1;
    }
    EXPECT_EQ(st.ts, 0.00022222222222);

    // wmax from the larger peak gain: the first step's or the discrete final
    // model's.
    Buf fn = Buf::of(st.numLMH.data(0, 63)), fd = Buf::of(st.denLMH.data(0, 63)), zn = Buf(64), zd = Buf(64),
        R = Buf(8);
    c2d(fn.p(), fd.p(), 0.00022222222222, zn.p(), zd.p());
    m_chara(zn.p(), zd.p(), 0.00022222222222, 0.3, 0.05, 10.0, 1, R.p());
    EXPECT_EQ(R[3], st.je);
    EXPECT_EQ(st.wmax, 10000.0 / std::max(st.gpeak0, R[6]) / st.je);

    // The response: the grid from 0.1 rad/s to pi/T, and the gain of the
    // machine (SciPy, generating model with its friction pole turned into an
    // integrator) between 1 Hz and 1 kHz, away from the resonances whose
    // frequencies the bilinear transform moves.
    const V& grid = machineRef("grid");
    const V& gain = machineRef(std::string(c.machine) + ".gain");
    EXPECT_EQ(st.magd[0], 1);
    EXPECT_EQ(st.magd[1], 300);
    double worst = 0, worstAt = 0;
    for (size_t k = 0; k < 300; ++k) {
        ASSERT_NEAR(st.wd[2 + k], grid[k], 1e-9 * grid[k]);
        const double w = grid[k];
        if (w < kTwoPi || w > kTwoPi * 1000)
            continue;
        bool nearResonance = false;
        for (double r : {truth[0], truth[2], seen[0], seen[1]})
            nearResonance |= w > 0.75 * r && w < 1.33 * r;
        if (nearResonance)
            continue;
        if (std::fabs(st.magd[2 + k] - gain[k]) > worst) {
            worst = std::fabs(st.magd[2 + k] - gain[k]);
            worstAt = w / kTwoPi;
        }
    }
    EXPECT_LT(worst, 3.0) << "dB at " << worstAt << " Hz";
}

INSTANTIATE_TEST_SUITE_P(
    Analyser, KnownMachine,
    ::testing::Values(Case{"stiff", 0, 1}, Case{"low", 0, 1}, Case{"mid", 0, 1}, Case{"high", 0, 1},
                      Case{"heavy", 0, 1}, Case{"stiff", 0.1, 1}, Case{"low", 0.1, 2},
                      Case{"mid", 0.1, 3}, Case{"high", 0.1, 4}, Case{"heavy", 0.1, 5},
                      Case{"mid", 0.1, 6}, Case{"high", 0.1, 7}),
    [](const ::testing::TestParamInfo<Case>& i) {
        return std::string(i.param.machine) + (i.param.noise > 0 ? "_noisy" : "_clean") +
               std::to_string(i.param.seed);
    });

} // namespace
