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
constexpr double kDisplayTop = kTwoPi * 1125.0; // highest frequency the analyser shows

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
    const machinesim::RawSet raw = machinesim::measureRun(m, x)[1];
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

    x.amplitude = 1000.0; // far beyond 3000 r/min
    EXPECT_TRUE(machinesim::measure(m, x, 2).overrange);
}

// ---- Characteristic values ----------------------------------------------

struct Case {
    const char* machine;
    double noise; // speed noise, rad/s (sigma)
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
        // Against the exact values the bilinear shift adds at most 6 % here.
        EXPECT_NEAR(st.wz1 / truth[0], 1.0, 0.10);
        EXPECT_NEAR(st.wp1 / truth[2], 1.0, 0.10);
    } else {
        // Nothing to find in the analysed range.
        EXPECT_TRUE(st.wz1 == 0 || st.wz1 > kDisplayTop) << st.wz1;
        EXPECT_TRUE(st.wp1 == 0 || st.wp1 > kDisplayTop) << st.wp1;
    }
    EXPECT_EQ(st.ts, 0.00022222222222);

    // wmax from the larger peak gain: the first step's or the discrete final
    // model's.
    Buf fn = Buf::of(st.numLMH.data(0, 63)), fd = Buf::of(st.denLMH.data(0, 63)), zn = Buf(64),
        zd = Buf(64), R = Buf(8);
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

INSTANTIATE_TEST_SUITE_P(Analyser, KnownMachine,
                         ::testing::Values(Case{"stiff", 0, 1}, Case{"low", 0, 1},
                                           Case{"mid", 0, 1}, Case{"high", 0, 1},
                                           Case{"heavy", 0, 1}, Case{"stiff", 0.1, 1},
                                           Case{"low", 0.1, 2}, Case{"mid", 0.1, 3},
                                           Case{"high", 0.1, 4}, Case{"heavy", 0.1, 5},
                                           Case{"mid", 0.1, 6}, Case{"high", 0.1, 7}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return std::string(i.param.machine) +
                                    (i.param.noise > 0 ? "_noisy" : "_clean") +
                                    std::to_string(i.param.seed);
                         });

} // namespace

namespace {

// ---- One call, failures ---------------------------------------------------

TEST(Analyser, OneCallEqualsTheThreeSteps) {
    for (const char* name : {"mid", "heavy"}) {
        Samples s = measureMachine(machine(name), 0.1, 11);
        Steps st;
        ASSERT_EQ(st.run(s), 0) << name;
        Steps one;
        const int32_t r = mch_anlz(
            s.Tm(0), s.Wr(0), s.Tm(1), s.Wr(1), s.Tm(2), s.Wr(2), one.set.zeta, one.set.wth,
            one.set.phm, one.set.arx_n, one.set.bodenum, one.numd.p(), one.dend.p(), &one.ts,
            one.magd.p(), one.phad.p(), one.wd.p(), &one.wp1, &one.wz1, &one.je, &one.wmax);
        EXPECT_EQ(r, 0);
        for (auto [a, b] : {std::pair{&st.numd, &one.numd},
                            {&st.dend, &one.dend},
                            {&st.magd, &one.magd},
                            {&st.phad, &one.phad},
                            {&st.wd, &one.wd}}) {
            EXPECT_EQ(a->data(0, a->size()), b->data(0, b->size())) << name;
            EXPECT_INTACT(*b);
        }
        EXPECT_EQ(std::vector<double>({st.ts, st.wp1, st.wz1, st.je, st.wmax}),
                  std::vector<double>({one.ts, one.wp1, one.wz1, one.je, one.wmax}));

        // Step 3 again on the same final model: the same results (the work
        // area of the characteristic values carries nothing over).
        Steps again = st;
        again.step3();
        EXPECT_EQ(again.magd.data(0, 303), st.magd.data(0, 303));
        EXPECT_EQ(again.wmax, st.wmax);

        // The plotted model is the final model times (s + wlow)/s.
        Buf R = Buf(8), lead = Buf::of({1, 2, 1, 0}), integ = Buf::of({1, 2, 1, 0});
        Buf fn = Buf::of(st.numLMH.data(0, 63)), fd = Buf::of(st.denLMH.data(0, 63));
        m_chara(fn.p(), fd.p(), 0.00022222222222, 0.3, 0.05, 10.0, 0, R.p());
        lead[3] = R[2];
        Buf mn = Buf(70), md = Buf(70), zn = Buf(70), zd = Buf(70);
        conv(fn.p(), lead.p(), mn.p());
        conv(fd.p(), integ.p(), md.p());
        c2d(mn.p(), md.p(), 0.00022222222222, zn.p(), zd.p());
        EXPECT_EQ(zn.data(0, 2 + size_t(zn[1])), st.numd.data(0, 2 + size_t(zn[1])));

        // Merged and final models: constant coefficients not negative, and
        // the gain of the reference band model at the matching frequency.
        const double hz = GetHz(st.numL.p(), st.denL.p(), st.numM.p(), st.denM.p());
        ASSERT_GT(hz, 0);
        auto gainAt = [](Buf& num, Buf& den, double w) {
            Buf out = Buf(40);
            bode(out.p(), num.p(), den.p(), std::log10(w), 2.0, 10);
            return out[2];
        };
        const double w = kTwoPi * hz;
        Buf& refN = hz <= 10 ? st.numL : st.numM;
        Buf& refD = hz <= 10 ? st.denL : st.denM;
        const double g = gainAt(refN, refD, w);
        for (auto [n, d] : {std::pair{&st.numLM, &st.denLM}, {&st.numLMH, &st.denLMH}}) {
            EXPECT_GE((*n)[1 + size_t((*n)[1])], 0);
            EXPECT_GE((*d)[1 + size_t((*d)[1])], 0);
            EXPECT_NEAR(gainAt(*n, *d, w), g, 1e-8);
        }
    }
}

TEST(Analyser, ZeroDataFailsTheFirstStepAndWritesNothing) {
    Samples s = measureMachine(machine("mid"), 0, 1);
    Samples zero = s;
    for (int p = 0; p < 3; ++p)
        std::fill(zero.set[p].Tm.begin() + 2, zero.set[p].Tm.end(), 0.0),
            std::fill(zero.set[p].Wr.begin() + 2, zero.set[p].Wr.end(), 0.0);
    // All three sets zero, or only the 0.222 ms set (fitted last).
    Samples only222 = s;
    std::fill(only222.set[0].Tm.begin() + 2, only222.set[0].Tm.end(), 0.0);
    std::fill(only222.set[0].Wr.begin() + 2, only222.set[0].Wr.end(), 0.0);
    for (Samples* in : {&zero, &only222}) {
        Steps st;
        EXPECT_EQ(st.step1(*in), 1);
        EXPECT_EQ(st.gpeak0, -1);
        for (Buf* b : st.all()) {
            EXPECT_EQ(b->data(0, 2), (V{0, 0}));
            EXPECT_EQ((*b)[2], -99.0) << "nothing written";
            EXPECT_INTACT(*b);
        }
        Steps one;
        EXPECT_EQ(mch_anlz(in->Tm(0), in->Wr(0), in->Tm(1), in->Wr(1), in->Tm(2), in->Wr(2),
                           one.set.zeta, one.set.wth, one.set.phm, one.set.arx_n, 300, one.numd.p(),
                           one.dend.p(), &one.ts, one.magd.p(), one.phad.p(), one.wd.p(), &one.wp1,
                           &one.wz1, &one.je, &one.wmax),
                  1);
        EXPECT_EQ(one.ts, -1);
        EXPECT_EQ(one.magd[2], -99.0);
        EXPECT_EQ(dbode_cmp(in->Tm(0), in->Wr(0), in->Tm(1), in->Wr(1), in->Tm(2), in->Wr(2),
                            one.set.arx_n, 300, one.magd.p(), one.phad.p(), one.wd.p()),
                  1);
        EXPECT_EQ(one.magd[2], -99.0);
    }
}

// No matching frequency: speed answering torque with a phase lead (a
// first-order difference) in the low and mid sets.
Samples leadingSamples() {
    Samples s = measureMachine(machine("mid"), 0, 1);
    for (int p = 1; p < 3; ++p) {
        auto& a = s.set[p];
        for (size_t k = 2; k < a.Tm.size(); ++k)
            a.Wr[k] = a.Tm[k] - 0.5 * (k > 2 ? a.Tm[k - 1] : 0.0) + 1e-7 * std::sin(double(k * k));
    }
    return s;
}

TEST(Analyser, NoMatchingFrequencyFailsStepsOneAndTwo) {
    Samples s = leadingSamples();
    Steps st;
    EXPECT_EQ(st.step1(s), 1);
    EXPECT_EQ(st.numL[0], 1) << "the continuous models are written";
    EXPECT_EQ(st.numH[0], 1);
    EXPECT_EQ(st.numLM[0], 0) << "the merged model is not";
    EXPECT_EQ(st.gpeak0, -1);
    // Step 2 given the same models and a merged model fails too.
    Steps ok;
    Samples good = measureMachine(machine("mid"), 0, 1);
    ASSERT_EQ(ok.step1(good), 0);
    st.numLM = ok.numLM;
    st.denLM = ok.denLM;
    EXPECT_EQ(st.step2(), 1);
    EXPECT_EQ(st.numLMH[2], -99.0);
}

TEST(Analyser, UnmatchedUnstablePoleFailsStepTwo) {
    Samples s = measureMachine(machine("mid"), 0, 1);
    Steps st;
    ASSERT_EQ(st.step1(s), 0);
    // A merged model with a pole at +3 and only a zero of positive damping.
    st.numLM = Buf::of({1, 2, 1, 10}, 48);
    st.denLM = Buf::of({1, 3, 1, 17, -60}, 48);
    EXPECT_EQ(st.step2(), 2);
    EXPECT_EQ(st.numLMH.data(0, 3), (V{0, 0, -99}));
    EXPECT_INTACT(st.numLMH);
}

TEST(Analyser, StepThreeWithoutInertiaKeepsTheOldLimit) {
    Steps st;
    // A lightly damped pair only: no well-damped pole, so no inertia. (The
    // shorter numerator is read with leading zeros.)
    st.numLMH = Buf::of({1, 1, 1}, 63);
    st.denLMH = Buf::of({1, 3, 1, 0.02, 10000}, 63);
    st.gpeak0 = 2;
    st.wmax = 123;
    EXPECT_EQ(st.step3(), 1);
    EXPECT_EQ(st.wmax, 123);
    EXPECT_EQ(st.je, 0);
    EXPECT_EQ(st.ts, 0.00022222222222);
    EXPECT_EQ(st.magd.data(0, 2), (V{1, 300}));
    EXPECT_EQ(st.numd[0], 1);
    for (Buf* b : st.all())
        EXPECT_INTACT(*b);

    // A peak gain of the first step above the final model's sets the limit.
    Samples s = measureMachine(machine("mid"), 0, 1);
    Steps run;
    ASSERT_EQ(run.run(s), 0);
    run.gpeak0 = 1e9;
    ASSERT_EQ(run.step3(), 0);
    EXPECT_EQ(run.wmax, 10000.0 / 1e9 / run.je);
}

// A numerator several coefficients shorter than the denominator (as a stored
// result set may hold) gives what the same numerator written out with its
// leading zeros gives; the conversion's working arrays hold the denominator's
// count.
TEST(Analyser, StepThreeShortNumeratorEqualsItsZeroPaddedForm) {
    const V den = {1, 6, 1, 0.5, 3, 2, 0.02, 10000};
    Steps shortNum, padded;
    shortNum.numLMH = Buf::of({1, 2, 1, 3}, 63);
    padded.numLMH = Buf::of({1, 6, 0, 0, 0, 0, 1, 3}, 63);
    for (Steps* st : {&shortNum, &padded}) {
        st->denLMH = Buf::of(den, 63);
        st->gpeak0 = 2;
        st->step3();
        for (Buf* b : st->all())
            EXPECT_INTACT(*b);
    }
    EXPECT_EQ(shortNum.st3, padded.st3);
    EXPECT_EQ(shortNum.numd.data(0, 12), padded.numd.data(0, 12));
    EXPECT_EQ(shortNum.dend.data(0, 12), padded.dend.data(0, 12));
    EXPECT_EQ(shortNum.magd.data(0, 302), padded.magd.data(0, 302));
    EXPECT_EQ(shortNum.je, padded.je);
}

TEST(Analyser, StepThreeRefusesAModelThatDoesNotFitItsArrays) {
    Steps st;
    st.ts = -1;
    const std::pair<V, V> models[] = {
        {{1, 3, 1, 2, 3}, {1, 2, 1, 5}}, // improper: numerator longer
        {{1, 0}, {1, 2, 1, 5}},          // no numerator
        {{1, 1, 1}, {1, 70}},            // longer than the orders' arrays
    };
    for (const auto& [n, d] : models) {
        st.numLMH = Buf::of(n, 63);
        st.denLMH = Buf::of(d, 80);
        EXPECT_EQ(st.step3(), 1);
        EXPECT_EQ(st.ts, -1) << "nothing written";
    }
}

TEST(Analyser, ResponseLengthOutsideTheRecordIsRefused) {
    Samples s = measureMachine(machine("mid"), 0, 1);
    Steps st;
    ASSERT_EQ(st.step1(s), 0);
    ASSERT_EQ(st.step2(), 0);
    for (int32_t n : {1, 0, -5, 10923}) {
        st.set.bodenum = n;
        st.ts = -1;
        EXPECT_EQ(st.step3(), 1) << n;
        EXPECT_EQ(st.ts, -1) << "nothing written for " << n;
        Buf m = Buf(8), p = Buf(8), w = Buf(8);
        EXPECT_EQ(dbode_cmp(s.Tm(0), s.Wr(0), s.Tm(1), s.Wr(1), s.Tm(2), s.Wr(2), st.set.arx_n, n,
                            m.p(), p.p(), w.p()),
                  1);
        EXPECT_INTACT(m);
    }
}

// ---- Composite response --------------------------------------------------

TEST(Composite, WeightsAddToOneAndFollowTheBandEdges) {
    // The composite grid and its band grids, as the routine builds them.
    Buf g = Buf(302);
    logspace(g.p(), -1.0, std::log10(7068.583470577035), 300);
    for (int k = 0; k < 300; ++k) {
        const double x = g[2 + size_t(k)];
        const double xL = x < 441.7864669800938 ? x : 0, xM = x < 1767.1458753755217 ? x : 0;
        double w[3];
        anacalc::cmpWeights(xL, xM, x, w);
        EXPECT_NEAR(w[0] + w[1] + w[2], 1.0, 1e-12) << x;
        for (double v : w)
            EXPECT_TRUE(v >= 0 && v <= 1 + 1e-12) << x;
    }
    struct Edge {
        double x, low, mid, high;
    } edges[] = {
        {100.0, 1, 0, 0},
        {220.8932334900469, 1, 0, 0},      // 35.15625 Hz: the cross-fade starts
        {287.16120428257562, 0.5, 0.5, 0}, // its middle
        {353.42917507510435, 0, 1, 0},     // 56.25 Hz: mid alone
        {883.5729376877608, 0, 1, 0},      // 140.625 Hz exactly: mid 1, high 0
        {1148.6448229816674, 0, 0.5, 0.5},
        {1413.716708252574, 0, 0, 1}, // 225 Hz: high alone
        {5000.0, 0, 0, 1},
    };
    for (const Edge& e : edges) {
        double w[3];
        anacalc::cmpWeights(e.x < 441.7864669800938 ? e.x : 0, e.x < 1767.1458753755217 ? e.x : 0,
                            e.x, w);
        EXPECT_NEAR(w[0], e.low, 1e-9) << e.x;
        EXPECT_NEAR(w[1], e.mid, 1e-9) << e.x;
        EXPECT_NEAR(w[2], e.high, 1e-9) << e.x;
    }
}

TEST(Composite, BlendsTheThreeDiscreteModels) {
    Samples s = measureMachine(machine("mid"), 0.1, 3);
    Settings set;
    Buf magd = Buf(303), phad = Buf(303), wd = Buf(303);
    ASSERT_EQ(dbode_cmp(s.Tm(0), s.Wr(0), s.Tm(1), s.Wr(1), s.Tm(2), s.Wr(2), set.arx_n, 300,
                        magd.p(), phad.p(), wd.p()),
              0);
    for (Buf* b : {&magd, &phad, &wd}) {
        EXPECT_EQ(b->data(0, 2), (V{1, 300}));
        EXPECT_INTACT(*b);
    }
    const V& grid = machineRef("cgrid");
    for (size_t k = 0; k < 300; ++k)
        ASSERT_NEAR(wd[2 + k], grid[k], 1e-9 * grid[k]);

    // Each band model's own response where it stands alone.
    auto response = [&](int set, int32_t na, double T, Buf& out) {
        Buf par = Buf(2 + 2 * (na + 1)), num = Buf(na + 3), den = Buf(na + 3);
        ASSERT_EQ(arx(par.p(), s.Wr(set), s.Tm(set), na, na), 0);
        divide_tf(par.p(), num.p(), den.p());
        Buf w = Buf::of(V(wd.data(0, 302)));
        ASSERT_EQ(dbode2(out.p(), num.p(), den.p(), w.p(), 300, T), 0);
    };
    Buf L = Buf(902), H = Buf(902), corr = Buf(902);
    response(2, 25, 0.00711111111, L);
    response(0, 15, 0.00022222222, H);
    Buf cn = Buf::of({1, 3, 1, 883.5729339601876, 195175.2824067535}),
        cd = Buf::of({1, 1, 195175.2824067535}), w = Buf::of(V(wd.data(0, 302)));
    bode2(corr.p(), cn.p(), cd.p(), w.p(), 300);
    for (size_t k = 0; k < 300; ++k) {
        const double x = wd[2 + k];
        if (x < 220.8932334900469) {
            EXPECT_EQ(magd[2 + k], L[2 + k]) << x;
            EXPECT_NEAR(phad[2 + k], L[2 + 300 + k] + corr[2 + 300 + k], 1e-9) << x;
        } else if (x >= 1413.716708252574) {
            EXPECT_EQ(magd[2 + k], H[2 + k]) << x;
            EXPECT_EQ(phad[2 + k], H[2 + 300 + k]) << x;
        }
    }

    // Against the machine (SciPy) from 1 Hz to 1 kHz, away from the
    // resonances: the gain, and the phase with the half-sample lag of the
    // 0.222 ms hold (the slower sets have theirs given back).
    const V& gain = machineRef("mid.cgain");
    const V& phase = machineRef("mid.cphase");
    const V& truth = machineRef("mid.truth");
    double worstGain = 0, worstPhase = 0;
    for (size_t k = 0; k < 300; ++k) {
        const double x = grid[k];
        if (x < kTwoPi || x > kTwoPi * 1000 || (x > 0.5 * truth[0] && x < 1.5 * truth[2]))
            continue;
        const double lag = x * 0.00022222222222 / 2 * 57.29577951308232;
        worstGain = std::max(worstGain, std::fabs(magd[2 + k] - gain[k]));
        worstPhase =
            std::max(worstPhase, std::fabs(std::remainder(phad[2 + k] - phase[k] + lag, 360.0)));
    }
    EXPECT_LT(worstGain, 3.0);
    EXPECT_LT(worstPhase, 15.0);
}

} // namespace
