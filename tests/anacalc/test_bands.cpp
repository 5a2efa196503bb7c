// Characteristic values, band models, the matching frequency and the
// merging steps on small models whose answers are known in closed form.
#include "anacalc.h"
#include "testutil.h"

#include <cmath>
#include <complex>
#include <cstring>

using namespace actest;

namespace {

using V = std::vector<double>;
using Cx = std::complex<double>;
constexpr double kBandsTwoPi = 6.283185307179586;

// Polynomial product (descending powers) and value at a complex point,
// computed here independently of the library.
V mul(const V& a, const V& b) {
    V c(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            c[i + j] += a[i] * b[j];
    return c;
}
Cx at(const V& p, Cx s) {
    Cx v = 0;
    for (double c : p)
        v = v * s + c;
    return v;
}
// Record [1, n, p...] with room for `room` doubles.
Buf poly(const V& p, size_t room = 0) {
    V r{1, double(p.size())};
    r.insert(r.end(), p.begin(), p.end());
    return Buf::of(r, room);
}
V coeffs(const Buf& b) {
    return b.data(2, size_t(b[1]));
}
V quad(double w, double z) {
    return {1.0, 2 * z * w, w * w};
}

struct Chara {
    double wlow, je, wp1, wz1, gpeak, wlim;
};
Chara chara(const V& num, const V& den, double T = 0.00022222222222, int discrete = 0) {
    Buf n = poly(num), d = poly(den), out = Buf(8);
    EXPECT_EQ(m_chara(n.p(), d.p(), T, 0.3, 0.05, 10.0, discrete, out.p()), 0);
    EXPECT_INTACT(out);
    EXPECT_EQ(out.data(0, 2), (V{1, 6}));
    return {out[2], out[3], out[4], out[5], out[6], out[7]};
}

// ---- m_chara --------------------------------------------------------------

TEST(Chara, FirstOrderMachineGivesItsInertia) {
    const double J0 = 4e-4, wl = 6.0;
    const Chara c = chara({1.0}, {J0, J0 * wl});
    EXPECT_NEAR(c.wlow, wl, 1e-12);
    EXPECT_NEAR(c.je, 10000 * J0, 1e-9);
    EXPECT_EQ(c.wp1, 0);
    EXPECT_EQ(c.wz1, 0);
    // The phase never reaches -170 degrees: the gain at pi/T.
    const double wN = 3.141592653589793 / 0.00022222222222;
    EXPECT_NEAR(c.gpeak, 1 / std::abs(at({J0, J0 * wl}, Cx(0, wN))), 1e-9 * c.gpeak);
    EXPECT_NEAR(c.wlim, 1 / c.gpeak / (c.je / 10000), 1e-9 * c.wlim);

    // The same machine as a discrete model (bilinear at 0.222 ms).
    Buf n = poly({1.0}), d = poly({J0, J0 * wl}), nd = Buf(4), dd = Buf(4), n2 = poly({0.0, 1.0});
    c2d(n2.p(), d.p(), 0.00022222222222, nd.p(), dd.p());
    const Chara dc = chara(coeffs(nd), coeffs(dd), 0.00022222222222, 1);
    EXPECT_NEAR(dc.wlow, wl, 1e-6);
    // The bilinear transform bends the gain towards pi/T: within 1 %.
    EXPECT_NEAR(dc.je / (10000 * J0), 1.0, 0.01);
}

TEST(Chara, ResonancePairs) {
    struct Row {
        const char* what;
        V num, den;
        double wz1, wp1;
    } rows[] = {
        // Equal frequency and damping: the pair cancels.
        {"cancelling pair", quad(100, 0.05), mul({1, 10}, quad(100, 0.05)), 0, 0},
        // Zero 60, pole 100: accepted; the next zero does not lie above the
        // pole, so the last accepted pair gives the pole.
        {"anti-resonance below resonance", quad(60, 0.02), mul({1, 5}, quad(100, 0.02)), 60, 100},
        // Zero above 628 rad/s: reported, but the inertia uses 1/(s + wlow).
        {"zero above 100 Hz", quad(700, 0.02), mul({1, 5}, quad(1000, 0.02)), 700, 1000},
        // Dampings apart by more than 3 at equal frequency: accepted.
        {"damping apart", quad(100, 0.01), mul({1, 5}, quad(100, 0.1)), 100, 100},
    };
    for (const Row& r : rows) {
        const Chara c = chara(r.num, r.den);
        EXPECT_NEAR(c.wz1, r.wz1, 1e-9 * (r.wz1 + 1)) << r.what;
        EXPECT_NEAR(c.wp1, r.wp1, 1e-9 * (r.wp1 + 1)) << r.what;
    }
    // The work area carries nothing from one call to the next.
    const Chara first = chara(rows[1].num, rows[1].den);
    chara(rows[2].num, rows[2].den);
    chara({1.0}, mul(mul({1, 1}, quad(10, 0.01)), mul(quad(20, 0.01), quad(40, 0.01))));
    const Chara again = chara(rows[1].num, rows[1].den);
    EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);

    // Cancelling pair: the model is 1/(s + 10), so J = 1.
    EXPECT_NEAR(chara(rows[0].num, rows[0].den).je, 10000, 1e-6);

    // Zero above 100 Hz: J over 2 wlow .. 628.3 rad/s with Gr = 1/(s + wlow),
    // computed here on the same 500-point grid.
    const Chara c = chara(rows[2].num, rows[2].den);
    double s1 = 0, s2 = 0;
    const double a = std::log10(10.0), b = std::log10(628.3185307179587);
    for (int i = 0; i < 500; ++i) {
        const double w = std::pow(10.0, a + (b - a) * i / 499.0);
        const Cx s(0, w);
        const double r =
            std::abs(1.0 / (s + 5.0)) / std::abs(at(rows[2].num, s) / at(rows[2].den, s));
        s1 += r;
        s2 += r * r;
    }
    EXPECT_NEAR(c.je, 10000 * s2 / s1, 1e-6 * c.je);
}

TEST(Chara, NoWellDampedPoleGivesNoInertia) {
    const Chara c = chara({1.0}, quad(100, 0.01));
    EXPECT_EQ(c.wlow, 0);
    EXPECT_EQ(c.je, 0) << "no estimate rather than a value that is not a number";
    EXPECT_EQ(c.wlim, 0);
}

TEST(Chara, PeakGainBeyondThePhaseLimit) {
    // 1/((s + 1)(s^2 + 2 0.05 300 s + 300^2)): the phase passes -170 degrees
    // just below the resonance, so the peak gain is the resonance peak.
    const V den = mul({1, 1}, quad(300, 0.05));
    const Chara c = chara({1.0}, den);
    double peak = 0;
    for (int i = 0; i < 1000; ++i) {
        const double w =
            std::pow(10.0, std::log10(3.141592653589793 / 0.00022222222222) * i / 999.0);
        if (w > 250)
            peak = std::max(peak, std::abs(1.0 / at(den, Cx(0, w))));
    }
    EXPECT_NEAR(c.gpeak, peak, 0.02 * peak);
    EXPECT_LT(c.gpeak, 1.0 / 90000) << "not the larger gain before the limit";
}

// ---- Band models ----------------------------------------------------------

double gainOf(const Buf& num, const Buf& den, double w) {
    return std::abs(at(coeffs(num), Cx(0, w)) / at(coeffs(den), Cx(0, w)));
}

TEST(BandModels, LowBandCases) {
    const double L = 8.0, wc = kBandsTwoPi * L, w0 = 31.41592653589793;
    {
        // Every root above 10 Hz: a constant with the input's gain at 5 Hz.
        Buf n = poly({1.0}), d = poly(quad(200, 0.3)), on = Buf(8), od = Buf(8);
        ASSERT_EQ(make_L(n.p(), d.p(), L, 0.045, 0.15, on.p(), od.p()), 0);
        EXPECT_EQ(od.data(0, 3), (V{1, 1, 1}));
        EXPECT_EQ(on.data(0, 2), (V{1, 1}));
        EXPECT_NEAR(on[2], gainOf(n, d, w0), 1e-12);
        EXPECT_INTACT(on);
        EXPECT_INTACT(od);
    }
    {
        // One real pole kept: k (s + wc) / (wc (s + p)).
        Buf n = poly({10.0}), d = poly({1, 10}), on = Buf(8), od = Buf(8);
        ASSERT_EQ(make_L(n.p(), d.p(), L, 0.045, 0.15, on.p(), od.p()), 0);
        ASSERT_EQ(on[1], 2);
        ASSERT_EQ(od[1], 2);
        EXPECT_NEAR(on[3] / on[2], wc, 1e-9);
        EXPECT_NEAR(od[2], wc, 1e-9);
        EXPECT_NEAR(od[3], wc * 10, 1e-9);
        EXPECT_NEAR(gainOf(on, od, w0), gainOf(n, d, w0), 1e-12);
    }
    {
        // A right-half-plane zero at +20: the numerator ends k (20 - s).
        Buf n = poly({-1, 20}), d = poly(mul({1, 5}, {1, 30})), on = Buf(8), od = Buf(8);
        ASSERT_EQ(make_L(n.p(), d.p(), L, 0.045, 0.15, on.p(), od.p()), 0);
        EXPECT_GT(on[2 + size_t(on[1]) - 1], 0);
        EXPECT_GT(od[2 + size_t(od[1]) - 1], 0);
        EXPECT_NEAR(gainOf(on, od, w0), gainOf(n, d, w0), 1e-12);
        const V c = coeffs(on);
        EXPECT_NEAR(std::abs(at(c, Cx(20, 0))) / c.back(), 0, 1e-12) << "the zero stays at +20";
    }
}

TEST(BandModels, MidBandCornerFactors) {
    // Pole 5 below the band, pole pair 200 and zero pair 150 in it.
    const double L = 6.0, fH = 100.0;
    const V num = quad(150, 0.05), den = mul({1, 5}, quad(200, 0.1));
    Buf n = poly(num), d = poly(den), on = Buf(8), od = Buf(8);
    ASSERT_EQ(make_M(n.p(), d.p(), L, fH, 0.045, 0.15, on.p(), od.p()), 0);
    ASSERT_EQ(on[1], 4);
    ASSERT_EQ(od[1], 4);
    // num: zero pair x wL x (s + wH); den: pole pair x (s + wL) x wH.
    const double wL = kBandsTwoPi * L, wH = kBandsTwoPi * fH;
    const V en = mul(num, {1, wH}), ed = mul(quad(200, 0.1), {1, wL});
    const V cn = coeffs(on), cd = coeffs(od);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(cn[i] / cn[0], en[i], 1e-9 * std::abs(en[i]) + 1e-9);
        EXPECT_NEAR(cd[i] / cd[0], ed[i], 1e-9 * std::abs(ed[i]) + 1e-9);
    }
    EXPECT_NEAR(gainOf(on, od, 314.1592653589793), gainOf(n, d, 314.1592653589793), 1e-15);
}

TEST(BandModels, HighBandIgnoresTheCancellationTolerances) {
    const V num = mul({1, 3000}, quad(1500, 0.02)),
            den = mul(mul({1, 5}, {1, 400}), quad(2000, 0.03));
    Buf n = poly(num), d = poly(den), a1 = Buf(10), a2 = Buf(10), b1 = Buf(10), b2 = Buf(10);
    ASSERT_EQ(make_H(n.p(), d.p(), 100, 0.045, 0.15, a1.p(), a2.p()), 0);
    ASSERT_EQ(make_H(n.p(), d.p(), 100, 0.9, 0.9, b1.p(), b2.p()), 0);
    EXPECT_EQ(a1.data(0, 10), b1.data(0, 10));
    EXPECT_EQ(a2.data(0, 10), b2.data(0, 10));
    EXPECT_EQ(a1[1], a2[1]) << "equal degrees";
    EXPECT_NEAR(gainOf(a1, a2, 3141.592653589793), gainOf(n, d, 3141.592653589793), 1e-15);
}

// ---- Matching frequency ----------------------------------------------------

TEST(MatchingFrequency, Cases) {
    Buf nL = poly({1.0}), dL = poly({1, 1});
    struct Row {
        const char* what;
        V num, den;
        double hz;
    } rows[] = {
        // No pair: the mid model from 4 Hz to 100 Hz; the first point is
        // already below -90 degrees.
        {"below -90 at once", {1.0}, mul({1, 10}, {1, 20}), 25.132741228718345 / kBandsTwoPi},
        // Never below -90: the lowest phase, at the sweep's end (100 Hz).
        {"lowest phase", {1.0}, {1, 10}, 100.0},
        // Phase lead everywhere: none.
        {"no lag", {1, 10}, {1.0}, 0.0},
    };
    for (const Row& r : rows) {
        Buf n = poly(r.num), d = poly(r.den);
        EXPECT_NEAR(GetHz(nL.p(), dL.p(), n.p(), d.p()), r.hz, 1e-9 * (r.hz + 1)) << r.what;
    }
    // An anti-resonance below 15 Hz sweeps the low model up to it.
    Buf nM = poly(mul({1, 0.0}, quad(60, 0.05))),
        dM = poly(mul(mul({1, 3}, {1, 3}), quad(120, 0.05)));
    Buf nL2 = poly({1.0}), dL2 = poly(mul({1, 2}, {1, 3}));
    const double hz = GetHz(nL2.p(), dL2.p(), nM.p(), dM.p());
    EXPECT_GT(hz, 1.0);
    EXPECT_LE(hz, 60 / kBandsTwoPi + 1e-9);
}

// ---- Merging and reduction --------------------------------------------------

TEST(Merging, MatchingAtTenHertzUsesTheLowModel) {
    Buf nL = poly({2.0}), dL = poly({1, 3}), nM = poly({5.0}), dM = poly(mul({1, 3}, {1, 400}));
    Buf on = Buf(20), od = Buf(20), s1 = Buf(20), s2 = Buf(20), s3 = Buf(20), s4 = Buf(20);
    ASSERT_EQ(adjust_LM(nL.p(), dL.p(), nM.p(), dM.p(), 0.045, 0.15, 0.045, 0.15, 10.0, on.p(),
                        od.p(), s1.p(), s2.p(), s3.p(), s4.p()),
              0);
    const double w = kBandsTwoPi * 10;
    EXPECT_NEAR(gainOf(on, od, w), gainOf(nL, dL, w), 1e-12 * gainOf(nL, dL, w));
    for (Buf* b : {&on, &od, &s1, &s2, &s3, &s4})
        EXPECT_INTACT(*b);
}

TEST(Merging, ReductionWithoutZerosKeepsEveryPoleAndAddsTheRealOne) {
    Buf nLM = poly({100.0}), dLM = poly(mul({1, 5}, {1, 50}));
    Buf nL = poly({1.0}), dL = poly({1, 1}), nM = poly({1.0}), dM = poly(mul({1, 10}, {1, 20}));
    Buf on = Buf(12), od = Buf(12), r = Buf(12);
    ASSERT_EQ(reduce_LM(nLM.p(), dLM.p(), nL.p(), dL.p(), nM.p(), dM.p(), on.p(), od.p()), 0);
    ASSERT_EQ(od[1], 4);
    ASSERT_EQ(roots(r.p(), od.p()), 0);
    V re(r.data(2, 3));
    std::sort(re.begin(), re.end());
    EXPECT_NEAR(re[0], -50, 1e-6);
    EXPECT_NEAR(re[1], -5, 1e-6);
    EXPECT_NEAR(re[2], -5, 1e-6);
    EXPECT_EQ(on[1], 4) << "the corner factor at 100 Hz makes up the degree";
    EXPECT_INTACT(on);
    EXPECT_INTACT(od);
}

TEST(Merging, UnmatchedRightHalfPlanePoles) {
    Buf nL = poly({1.0}), dL = poly({1, 1}), nM = poly({1.0}), dM = poly(mul({1, 10}, {1, 20}));
    {
        // reduce_LM: pole +3, last zero -10 of the other sign.
        Buf nLM = poly({1, 10}), dLM = poly(mul({1, -3}, {1, 20})), on = Buf(12, 7.0),
            od = Buf(12, 7.0);
        EXPECT_EQ(reduce_LM(nLM.p(), dLM.p(), nL.p(), dL.p(), nM.p(), dM.p(), on.p(), od.p()), 2);
        EXPECT_EQ(on.data(0, 2), (V{0, 0}));
    }
    // adjust_LMH: a right-half-plane pole pair in the high band with a
    // matching right-half-plane zero pair is removed; without a match and a
    // last zero of positive damping the step fails.
    Buf nR = poly({1.0}), dR = poly({1, 5});
    {
        Buf nH = poly(mul({1, 5000}, quad(2000, -0.05))), dH = poly(mul({1, 5}, quad(2100, -0.06)));
        Buf on = Buf(20), od = Buf(20), s1 = Buf(20), s2 = Buf(20), r = Buf(20);
        ASSERT_EQ(adjust_LMH(nL.p(), dL.p(), nM.p(), dM.p(), nH.p(), dH.p(), nR.p(), dR.p(), 0.045,
                             0.15, 20.0, on.p(), od.p(), s1.p(), s2.p()),
                  0);
        ASSERT_EQ(roots(r.p(), s2.p()), 0);
        const int n = -int(r[0]);
        for (int i = 0; i < n; ++i)
            EXPECT_LT(r[2 + size_t(i)], 0) << "no unstable pole left";
        ASSERT_EQ(roots(r.p(), s1.p()), 0);
        for (int i = 0; i < -int(r[0]); ++i)
            EXPECT_LT(r[2 + size_t(i)], 0) << "no right-half-plane zero left";
    }
    {
        Buf nH = poly(mul({1, 5000}, quad(2000, 0.05))), dH = poly(mul({1, 5}, quad(2100, -0.06)));
        Buf on = Buf(20), od = Buf(20), s1 = Buf(20), s2 = Buf(20);
        EXPECT_EQ(adjust_LMH(nL.p(), dL.p(), nM.p(), dM.p(), nH.p(), dH.p(), nR.p(), dR.p(), 0.045,
                             0.15, 20.0, on.p(), od.p(), s1.p(), s2.p()),
                  2);
        for (Buf* b : {&on, &od, &s1, &s2})
            EXPECT_INTACT(*b);
    }
}

} // namespace
