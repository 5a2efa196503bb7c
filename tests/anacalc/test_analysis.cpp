// Inversion, least squares, root tables, transforms, correlation, margins,
// time responses and the version number.
#include "anacalc.h"
#include "testutil.h"

#include <cmath>

using namespace actest;

namespace {

using V = std::vector<double>;

TEST(Inv, RealComplexAndSingular) {
    // The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is {6, -7, -2, 4} / 10. Data starts at
    // index 2, after the row and column counts.
    Buf a = Buf::of(rec(2, 2, {4, 7, 2, 6})), o(6);
    ASSERT_EQ(inv(o.p(), a.p()), 0);
    EXPECT_NEAR(o[2], 0.6, 1e-15);
    EXPECT_NEAR(o[3], -0.7, 1e-15);
    EXPECT_NEAR(o[4], -0.2, 1e-15);
    EXPECT_NEAR(o[5], 0.4, 1e-15);
    EXPECT_INTACT(o);
    // 1 / (1 + j) = 0.5 - 0.5j
    Buf c = Buf::of(crec(1, 1, {1}, {1})), oc(4);
    ASSERT_EQ(inv(oc.p(), c.p()), 0);
    // A negative row count marks a complex record: the real parts come first, then the imaginary
    // parts.
    EXPECT_EQ(oc[0], -1);
    EXPECT_NEAR(oc[2], 0.5, 1e-16);
    EXPECT_NEAR(oc[3], -0.5, 1e-16);
    EXPECT_INTACT(oc);

    struct C {
        const char* name;
        V a;
        int32_t status;
    } cases[] = {
        {"singular real: an error, never success", rec(2, 2, {1, 2, 2, 4}), 16},
        {"singular complex", crec(2, 2, {1, 1, 1, 1}, {1, 1, 1, 1}), 16},
        {"NaN: no inverse to report", rec(2, 2, {NAN, 2, 2, 4}), 16},
        {"not square", rec(2, 3, {1, 2, 3, 4, 5, 6}), 2},
        {"error record", {0, 64}, 64},
        {"too large", {1, 40000}, 512},
    };
    // Each failure is reported twice, as the return value and as the record {0, status}. An input
    // already in that form passes its own status on, as 64 does here. The oversized case consists
    // of a header alone, so its size must be refused before an element is read.
    for (auto& k : cases) {
        Buf in = Buf::of(k.a), out(10, 3.0);
        EXPECT_EQ(inv(out.p(), in.p()), k.status) << k.name;
        EXPECT_EQ(out[0], 0) << k.name;
        EXPECT_EQ(out[1], k.status) << k.name;
        EXPECT_INTACT(out);
    }
}

TEST(Jcff, LeastSquaresLineAndFailures) {
    // Fit y = c0 + c1 t on t = 0..3: rows of a are the regressors.
    Buf a = Buf::of(rec(2, 4, {1, 1, 1, 1, 0, 1, 2, 3})), b = Buf::of(rec(4, 1, {1, 3, 5, 7}));
    Buf o(4);
    // The points 1, 3, 5, 7 lie exactly on y = 1 + 2t, so the result is the 2 x 1 column {1, 2}.
    ASSERT_EQ(jcff(o.p(), a.p(), b.p()), 0);
    EXPECT_EQ(o[0], 2);
    EXPECT_EQ(o[1], 1);
    EXPECT_NEAR(o[2], 1, 1e-13);
    EXPECT_NEAR(o[3], 2, 1e-13);
    EXPECT_INTACT(o);

    Buf bad = Buf::of({-1, -4}), o2(4);
    EXPECT_EQ(jcff(o2.p(), bad.p(), b.p()), 100);
    EXPECT_EQ(o2.data(0, 2), (V{0, 100}));
    // Rank-deficient regressors: the singular inverse makes the whole call fail.
    Buf dup = Buf::of(rec(2, 4, {1, 2, 3, 4, 2, 4, 6, 8})), o3(4);
    // The second regressor is twice the first, so the product of a with its transpose is {30, 60,
    // 60, 120} with determinant 0. The record carries status 16, the one inv gives for a singular
    // matrix.
    EXPECT_NE(jcff(o3.p(), dup.p(), b.p()), 0);
    EXPECT_EQ(o3[0], 0);
    EXPECT_EQ(o3[1], 16);
    EXPECT_INTACT(o3);
}

TEST(RootTables, ZtosZfzPzcl) {
    const double T = 0.001;
    Buf z = Buf::of(crec(3, 1, {-0.5, 0, 0}, {0, 0, 2})), o(8);
    // The real parts come back at indexes 2 to 4 and the imaginary parts at 5 to 7. Each root maps
    // to ln|z| / T + j angle / T; 2j gives about 693.1 + 1570.8j.
    ASSERT_EQ(ztos(o.p(), z.p(), T), 0);
    EXPECT_NEAR(o[2], std::log(0.5) / T, 1e-9);
    // For z = -0.5 a four-quadrant angle would give pi / T, about 3141.6, here.
    EXPECT_EQ(o[5], 0) << "principal arctangent: no pi";
    EXPECT_EQ(o[3], 0);
    EXPECT_EQ(o[6], 0) << "z = 0 maps to 0, not -inf";
    EXPECT_NEAR(o[4], std::log(2.0) / T, 1e-9);
    EXPECT_NEAR(o[7], M_PI / 2 / T, 1e-9);
    EXPECT_INTACT(o);
    // Unlike inv, a refused ztos writes no error record; the caller has to look at the return
    // value.
    Buf untouched(8, 3.0);
    Buf realz = Buf::of(rec(1, 1, {0.5}));
    EXPECT_EQ(ztos(untouched.p(), realz.p(), T), 100);
    EXPECT_EQ(ztos(untouched.p(), z.p(), 0), 100);
    EXPECT_EQ(untouched[2], 3.0);

    // Roots 0.5 and 0.9: s = ln(0.5)/T and ln(0.9)/T, sorted by natural frequency.
    Buf p = Buf::of(rec(1, 3, {1, -1.4, 0.45})), t(10);
    // The table has one column per root and four rows: real part, imaginary part, natural
    // frequency and damping. The roots map to about -105.4 and -693.1. Mode 0 puts the lower
    // frequency, -105.4, first; mode 2 puts the lower real part, -693.1, first.
    ASSERT_EQ(zfz(t.p(), p.p(), T, 0), 0);
    EXPECT_EQ(t.data(0, 2), (V{4, 2}));
    EXPECT_NEAR(t[2], std::log(0.9) / T, 1e-6);
    EXPECT_NEAR(t[3], std::log(0.5) / T, 1e-6);
    EXPECT_NEAR(t[6], -std::log(0.9) / T, 1e-6);
    EXPECT_NEAR(t[8], 1, 1e-12);
    EXPECT_INTACT(t);
    Buf t2(10);
    ASSERT_EQ(zfz(t2.p(), p.p(), T, 2), 0);
    EXPECT_NEAR(t2[2], std::log(0.5) / T, 1e-6) << "sorted by real part";

    struct C {
        const char* name;
        V p;
        double T;
        int mode;
        int32_t status;
    } cases[] = {
        {"constant polynomial", rec(1, 1, {3}), T, 0, 201},
        {"mode 3", rec(1, 3, {1, -1.4, 0.45}), T, 3, 111},
        {"T = 0", rec(1, 3, {1, -1.4, 0.45}), 0, 0, 111},
        {"two rows", rec(2, 1, {1, 2}), T, 0, 111},
        {"negative T: mapping fails", rec(1, 3, {1, -1.4, 0.45}), -T, 0, 202},
    };
    // The status tells how far the call came: 111 refuses the arguments, 201 means the polynomial
    // has no roots to give, 202 comes from the mapping. So T = 0 stops at the argument check,
    // while a negative T gets past it.
    for (auto& k : cases) {
        Buf in = Buf::of(k.p), out(10, 3.0);
        EXPECT_EQ(zfz(out.p(), in.p(), k.T, k.mode), k.status) << k.name;
        EXPECT_EQ(out[2], 3.0) << k.name << ": nothing written";
        EXPECT_INTACT(out);
    }
}

TEST(RootTables, PzclRemovesCloseZeroPolePairs) {
    const double T = 0.001;
    // Zero at s = -10 (z = e^(-10T)); pole at s = -12: 0.3 * 10 = 3 > 2.
    auto run = [&](double pole, V& zeros, V& poles) {
        Buf num = Buf::of(rec(1, 2, {1, -std::exp(-10 * T)}));
        Buf den = Buf::of(rec(1, 3, {1, -(std::exp(pole * T) + std::exp(-1000 * T)),
                                      std::exp(pole * T) * std::exp(-1000 * T)}));
        // Room for the two counts and four values per root: one zero, two poles.
        Buf zt(6), pt(10);
        const int32_t st = pzcl(zt.p(), pt.p(), num.p(), den.p(), T);
        EXPECT_INTACT(zt);
        EXPECT_INTACT(pt);
        zeros = zt.data(0, 6);
        poles = pt.data(0, 10);
        return st;
    };
    V zeros, poles;
    // The distance of 2 is within the tolerance of 3, so the zero and the pole at -12 both leave
    // their tables and the column counts drop to 0 and 1.
    ASSERT_EQ(run(-12, zeros, poles), 0);
    EXPECT_EQ(zeros[1], 0);
    EXPECT_EQ(poles[1], 1);
    EXPECT_NEAR(poles[2], -1000, 1e-6) << "only the far pole remains";
    // Now the distance is 3.5, above 3, and both tables stay complete.
    ASSERT_EQ(run(-13.5, zeros, poles), 0);
    EXPECT_EQ(zeros[1], 1);
    EXPECT_EQ(poles[1], 2);

    Buf k = Buf::of(rec(1, 1, {2})), den = Buf::of(rec(1, 2, {1, -0.5})), zt(6), pt(6);
    EXPECT_EQ(pzcl(zt.p(), pt.p(), k.p(), den.p(), T), 201) << "numerator without zeros";
    Buf num = Buf::of(rec(1, 2, {1, -0.5}));
    // A constant gives 201 as numerator but 102 as denominator, so the status tells which side
    // failed.
    EXPECT_EQ(pzcl(zt.p(), pt.p(), num.p(), k.p(), T), 102) << "any denominator failure";
}

TEST(Transforms, FftDirectAndFast) {
    V x256{1, 256}, x300{1, 300};
    // Both records start with the same 256 samples. The longer one also yields 256 columns, so the
    // two results can be compared element by element.
    for (int i = 0; i < 300; ++i) {
        const double v = std::sin(0.3 * i) + 0.25 * std::cos(1.7 * i) + (i % 7) * 0.1;
        if (i < 256)
            x256.push_back(v);
        x300.push_back(v);
    }
    Buf a = Buf::of(x256), b = Buf::of(x300), fa(2 + 5 * 256, 3.0), fb(2 + 5 * 256, 3.0);
    ASSERT_EQ(fft(fa.p(), a.p(), 0.01), 0);
    ASSERT_EQ(fft(fb.p(), b.p(), 0.01), 0);
    EXPECT_EQ(fa.data(0, 2), (V{5, 256}));
    EXPECT_EQ(fb.data(0, 2), (V{5, 256}));
    EXPECT_EQ(fa[2 + 256], 3.0) << "row 1 is not written";
    // Row r starts at index 2 + 256 r. Rows 0 and 3 agree between the two lengths, while row 4 has
    // the opposite sign.
    for (int k = 0; k < 256; ++k) {
        EXPECT_NEAR(fa[size_t(2 + k)], fb[size_t(2 + k)], 1e-9) << k;
        EXPECT_NEAR(fa[size_t(2 + 3 * 256 + k)], fb[size_t(2 + 3 * 256 + k)], 1e-10) << k;
        EXPECT_NEAR(fa[size_t(2 + 4 * 256 + k)], -fb[size_t(2 + 4 * 256 + k)], 1e-10) << k;
    }
    // Row 2 holds the frequencies and starts at the first harmonic, 2 pi / 2.56 s or about 2.454
    // rad/s, not at 0.
    EXPECT_NEAR(fa[2 + 2 * 256], 2 * M_PI / (256 * 0.01), 1e-12);
    EXPECT_INTACT(fa);
    EXPECT_INTACT(fb);
    Buf bad = Buf::of({0, 5}), untouched(4, 3.0);
    EXPECT_EQ(fft(untouched.p(), bad.p(), 0.01), 100);
    EXPECT_EQ(untouched[2], 3.0);
}

TEST(Transforms, IfftAndCorrel) {
    // The header says one row of four, but the buffer has space for a second row, which the call
    // needs to rewrite the input in place. Element 0 is the mean, 10 / 4; element 1 is (1 + 2j - 3
    // - 4j) / 4 = -0.5 - 0.5j.
    Buf in = Buf::of({1, 4, 1, 2, 3, 4, 0, 0, 0, 0}), o(10);
    ASSERT_EQ(ifft(o.p(), in.p()), 0);
    EXPECT_EQ(in[0], 2) << "the input is rewritten as two rows";
    EXPECT_EQ(o.data(0, 2), (V{2, 4}));
    EXPECT_NEAR(o[2], 2.5, 1e-15);
    EXPECT_NEAR(o[3], -0.5, 1e-15);
    EXPECT_NEAR(o[7], -0.5, 1e-15);  // imaginary of element 1
    EXPECT_INTACT(o);
    Buf zero = Buf::of({2, 0}), oz(4);
    EXPECT_EQ(ifft(oz.p(), zero.p()), 100);
    // The record here is {0, 0}, so the 100 shows in the return value alone.
    EXPECT_EQ(oz.data(0, 2), (V{0, 0}));

    Buf a = Buf::of(rec(1, 3, {1, 2, 3})), b = Buf::of(rec(1, 4, {1, 0, 0, 5})), oc(5);
    // The shorter length, 3, counts, and the 5 in b is ignored. With b cut to {1, 0, 0} the
    // circular sums at lags 0, 1 and 2 pick 1, 3 and 2 from a, each divided by 3.
    ASSERT_EQ(correl(oc.p(), a.p(), b.p()), 0);
    EXPECT_EQ(oc[1], 3);
    EXPECT_NEAR(oc[2], 1.0 / 3, 1e-15);
    EXPECT_NEAR(oc[3], 1.0, 1e-15);
    EXPECT_NEAR(oc[4], 2.0 / 3, 1e-15);
    EXPECT_INTACT(oc);
    Buf e = Buf::of({0, 3});
    EXPECT_EQ(correl(oc.p(), e.p(), b.p()), 100);
    EXPECT_EQ(oc.data(0, 2), (V{0, 100}));
}

TEST(Margins, CrossingsAndNone) {
    // A discrete integrator with gain and a lag: gain crosses 0 dB, phase
    // crosses -180.
    const double T = 0.001;
    Buf num = Buf::of(rec(1, 3, {0, 0, 0.05})), den = Buf::of(rec(1, 3, {1, -1.5, 0.5}));
    double pm[2], gm[2];
    // The sweep limits are exponents of ten: from 1 rad/s to pi / T, about 3141.6 rad/s, in 400
    // points.
    ASSERT_EQ(margin(pm, gm, num.p(), den.p(), T, 0, std::log10(M_PI / T), 400), 0);
    EXPECT_GT(pm[0], 0);
    EXPECT_LT(pm[1], 180);
    EXPECT_GT(gm[0], pm[0]);
    // No gain crossing: the starting values stay.
    Buf small = Buf::of(rec(1, 1, {1e-6})), flat = Buf::of(rec(1, 1, {1}));
    // A flat gain of 1e-6, or -120 dB, still returns 0. A caller recognises the absent crossing by
    // the starting values, not by the status.
    ASSERT_EQ(margin(pm, gm, small.p(), flat.p(), T, 0, 3, 100), 0);
    EXPECT_EQ(pm[0], 0);
    EXPECT_EQ(pm[1], 1800000);
    EXPECT_EQ(gm[1], 1000000);
    // A failed response leaves them too.
    ASSERT_EQ(margin(pm, gm, num.p(), den.p(), T, 0, 3, 1), 0);
    EXPECT_EQ(pm[1], 1800000);
}

TEST(TimeResponses, StepImpulseAndDivergence) {
    Buf one = Buf::of(rec(1, 1, {1}));
    Buf out(202, 5.0);
    double iae = -1, iae2 = -1;
    ASSERT_EQ(step(out.p(), &iae, &iae2, one.p(), one.p(), 0.5, 1000), 0);
    // The output equals the unit step throughout, so no error accumulates.
    EXPECT_EQ(iae, 0);
    EXPECT_EQ(iae2, 0);
    for (int i = 0; i < 167; ++i)
        EXPECT_EQ(out[size_t(i)], 1.0) << i;
    // The output has no header, and the unused tail is set to 0, replacing the 5.0 fill.
    EXPECT_EQ(out[167], 0.0) << "2000 steps, every 12th stored: 167 values";
    EXPECT_INTACT(out);

    // y(k) = 0.5 y(k-1) + x(k): impulse response 0.5^k, every second step
    // stored (10 steps: B = 2).
    Buf den = Buf::of(rec(1, 2, {1, -0.5})), oi(202);
    ASSERT_EQ(impulse(oi.p(), &iae, &iae2, one.p(), den.p(), 1, 10), 0);
    // Steps 0, 2 and 4 are stored: 1, 0.5^2 and 0.5^4. Ten steps fill five places, so index 5 is
    // 0.
    EXPECT_EQ(oi[0], 1.0);
    EXPECT_EQ(oi[1], 0.25);
    EXPECT_EQ(oi[2], 0.0625);
    EXPECT_EQ(oi[5], 0.0);
    EXPECT_INTACT(oi);

    Buf unstable = Buf::of(rec(1, 2, {1, -2})), ou(202);
    // The pole at z = 2 doubles the response at each step, which is reported as status 2.
    EXPECT_EQ(step(ou.p(), &iae, &iae2, one.p(), unstable.p(), 1, 100), 2);
    Buf zeroLead = Buf::of(rec(1, 2, {0, 1}));
    EXPECT_EQ(step(ou.p(), &iae, &iae2, one.p(), zeroLead.p(), 1, 100), 2)
        << "an infinite response is a diverging one";
    EXPECT_EQ(step(ou.p(), &iae, &iae2, one.p(), one.p(), 0, 100), 100);
    EXPECT_INTACT(ou);
}

TEST(Version, IsOnePointOhEight) {
    double v = 0;
    EXPECT_EQ(versiondll1(&v), 0);
    // Compared without a tolerance: the routine must deliver exactly the double that the literal
    // 1.08 gives.
    EXPECT_EQ(v, 1.08);
}

} // namespace
