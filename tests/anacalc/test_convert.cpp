// Tustin conversions, zero/pole decompositions, cancellation and the corner
// factor.
#include "anacalc.h"
#include "testutil.h"

#include <cmath>

using namespace actest;

namespace {

using ConvertV = std::vector<double>;

// T/2 * (z + 1)/(z - 1) is the Tustin image of 1/s: with z = (1 + sT/2)/(1 - sT/2) the quotient (z
// + 1)/(z - 1) becomes 2/(sT), and T/2 cancels. The records hold rows, columns, then the
// coefficients from the highest power down, so {0, 1} over {1, 0} is 1/s.
TEST(Tustin, IntegratorBothWays) {
    const double T = 0.001;
    Buf numd = Buf::of(rec(1, 2, {T / 2, T / 2})), dend = Buf::of(rec(1, 2, {1, -1}));
    Buf numc(4), denc(4);
    ASSERT_EQ(d2c(numd.p(), dend.p(), T, numc.p(), denc.p()), 0);
    EXPECT_NEAR(numc[2], 0, 1e-18);
    EXPECT_NEAR(numc[3], 1, 1e-15);
    EXPECT_EQ(denc.data(0, 4), (ConvertV{1, 2, 1, 0}));
    EXPECT_INTACT(numc);
    EXPECT_INTACT(denc);

    // The way back starts from 1/s and must return the pair used above. The denominator is
    // compared exactly because its leading coefficient is scaled to 1; the numerator carries that
    // scaling and gets a tolerance.
    Buf nc = Buf::of(rec(1, 2, {0, 1})), dc = Buf::of(rec(1, 2, {1, 0})), nd(4), dd(4);
    ASSERT_EQ(c2d(nc.p(), dc.p(), T, nd.p(), dd.p()), 0);
    EXPECT_NEAR(nd[2], T / 2, 1e-18);
    EXPECT_NEAR(nd[3], T / 2, 1e-18);
    EXPECT_EQ(dd.data(0, 4), (ConvertV{1, 2, 1, -1}));
    EXPECT_INTACT(nd);
    EXPECT_INTACT(dd);
}

// A constant has no s or z to substitute, so T drops out and only the scaling by the denominator
// is left: 6/3 becomes 2/1 in both directions.
TEST(Tustin, ConstantModelAndShortDenominator) {
    Buf b = Buf::of(rec(1, 1, {6})), a = Buf::of(rec(1, 1, {3})), n(3), d(3);
    ASSERT_EQ(d2c(b.p(), a.p(), 0.01, n.p(), d.p()), 0);
    EXPECT_EQ(n.data(0, 3), (ConvertV{1, 1, 2}));
    EXPECT_EQ(d.data(0, 3), (ConvertV{1, 1, 1}));
    ASSERT_EQ(c2d(b.p(), a.p(), 0.01, n.p(), d.p()), 0);
    EXPECT_EQ(n.data(0, 3), (ConvertV{1, 1, 2}));
    EXPECT_INTACT(n);

    // The denominator is read at the numerator's positions: a shorter one is
    // refused instead of read past its end.
    Buf num3 = Buf::of(rec(1, 3, {1, 2, 3})), den2 = Buf::of(rec(1, 2, {1, 1})), o1(5), o2(5);
    EXPECT_EQ(d2c(num3.p(), den2.p(), 0.01, o1.p(), o2.p()), 4);
    EXPECT_EQ(c2d(num3.p(), den2.p(), 0.01, o1.p(), o2.p()), 4);
    EXPECT_INTACT(o1);
    EXPECT_INTACT(o2);
}

// The denominator s^2 + 2s + 5 has the poles -1 +- 2j. Their frequency is the modulus, sqrt(5),
// and their damping is -Re/modulus = 1/sqrt(5). P holds both real parts in [2..3] and then both
// imaginary parts in [4..5].
TEST(Elements, ContinuousPolesWithoutZeros) {
    Buf num = Buf::of(rec(1, 1, {1})), den = Buf::of(rec(1, 3, {1, 2, 5}));
    Buf Z(6, 7.0), P(6), wz(4, 7.0), wp(4), zz(4, 7.0), zp(4);
    ASSERT_EQ(tfc_elem(num.p(), den.p(), Z.p(), P.p(), wz.p(), wp.p(), zz.p(), zp.p()), 0);
    EXPECT_EQ(Z[0], 0);
    EXPECT_EQ(Z[1], 32) << "the zero record is roots' error record";
    EXPECT_EQ(wz.data(0, 2), (ConvertV{0, 1}));
    EXPECT_EQ(zz.data(0, 2), (ConvertV{0, 1}));
    EXPECT_EQ(P[0], -2);
    EXPECT_NEAR(P[2], -1, 1e-14);
    EXPECT_NEAR(P[4], -2, 1e-14) << "negative imaginary part first";
    EXPECT_NEAR(P[5], 2, 1e-14);
    EXPECT_EQ(wp.data(0, 2), (ConvertV{2, 1}));
    EXPECT_NEAR(wp[2], std::sqrt(5.0), 1e-14);
    EXPECT_NEAR(wp[3], std::sqrt(5.0), 1e-14);
    EXPECT_NEAR(zp[2], 1 / std::sqrt(5.0), 1e-14);
    EXPECT_NEAR(zp[3], 1 / std::sqrt(5.0), 1e-14);
    for (Buf* b : {&Z, &P, &wz, &wp, &zz, &zp})
        EXPECT_INTACT(*b);
}

// The pole lies at z = -0.5. The expected s-plane value is ln(0.5)/T, about -693.1, with imaginary
// part 0, which is what z = +0.5 would give; the logarithm of the negative number itself would add
// j*pi/T. A real stable pole then has damping 1.
TEST(Elements, DiscreteNegativeRealPoleIsReflected) {
    const double T = 0.001;
    Buf num = Buf::of(rec(1, 1, {1})), den = Buf::of(rec(1, 2, {1, 0.5}));
    Buf Z(4), P(4), wz(3), wp(3), zz(3), zp(3);
    ASSERT_EQ(tfd_elem(num.p(), den.p(), T, Z.p(), P.p(), wz.p(), wp.p(), zz.p(), zp.p()), 0);
    EXPECT_NEAR(P[2], std::log(0.5) / T, 1e-9);
    EXPECT_EQ(P[3], 0);
    EXPECT_NEAR(wp[2], -std::log(0.5) / T, 1e-9);
    EXPECT_EQ(zp[2], 1);
    for (Buf* b : {&Z, &P, &wz, &wp, &zz, &zp})
        EXPECT_INTACT(*b);
}

// The poles are -1 and -1 +- 9.95j (frequency 10, damping 0.1), the zeros -1.01 +- 10j (frequency
// 10.05, damping 0.1005). The pairs differ by about 0.5 percent, well inside both thresholds of
// 0.05, so they drop out together and only the real pole -1 stays.
TEST(Cancel, CloseZeroPairTakesThePolePair) {
    Buf num = Buf::of(rec(1, 3, {1, 2.02, 101})), den = Buf::of(rec(1, 4, {1, 3, 102, 100}));
    Buf wz(4, 7.0), wp(5), z(6, 7.0), p(8);
    ASSERT_EQ(eig_cancel(num.p(), den.p(), 0.05, 0.05, wz.p(), wp.p(), z.p(), p.p()), 0);
    EXPECT_EQ(wz[0], 0) << "no zero remains: left as cleared";
    EXPECT_EQ(z[0], 0);
    EXPECT_EQ(wp[0], 1);
    EXPECT_EQ(wp[1], 1);
    EXPECT_NEAR(wp[2], 1, 1e-12);
    EXPECT_EQ(p[0], -1);
    // The second header entry is -2 here, and the single pole follows as its real part and then
    // its imaginary part.
    EXPECT_EQ(p[1], -2);
    EXPECT_NEAR(p[2], -1, 1e-12);
    EXPECT_NEAR(p[3], 0, 1e-12);
    for (Buf* b : {&wz, &wp, &z, &p})
        EXPECT_INTACT(*b);

    // Tight thresholds: nothing matches, everything stays.
    Buf wz2(4), wp2(5), z2(6), p2(8);
    // The same 0.5 percent gap is far above 1e-6, so both zeros and all three poles must be
    // reported.
    ASSERT_EQ(eig_cancel(num.p(), den.p(), 1e-6, 1e-6, wz2.p(), wp2.p(), z2.p(), p2.p()), 0);
    EXPECT_EQ(wz2.data(0, 2), (ConvertV{2, 1}));
    EXPECT_EQ(z2.data(0, 2), (ConvertV{-2, -2}));
    EXPECT_EQ(wp2.data(0, 2), (ConvertV{3, 1}));
    EXPECT_INTACT(p2);
}

// The factor is ((s + w)/w)^(m - n). For w = 100, m = 2, n = 0 this gives s^2 + 200s + 10000 over
// 10000; with n larger the quotient turns over. Equal orders give 1/1, not two equal cubics.
TEST(CornerFactor, LeadLagAndUnity) {
    struct C {
        double w;
        int m, n;
        ConvertV num, den;
    } cases[] = {
        {100, 2, 0, {1, 3, 1, 200, 10000}, {1, 1, 10000}},
        {100, 0, 1, {1, 1, 100}, {1, 2, 1, 100}},
        {100, 3, 3, {1, 1, 1}, {1, 1, 1}},
    };
    for (auto& c : cases) {
        Buf num(6), den(6);
        ASSERT_EQ(mfilter(c.w, c.m, c.n, num.p(), den.p()), 0);
        EXPECT_EQ(num.data(0, c.num.size()), c.num);
        EXPECT_EQ(den.data(0, c.den.size()), c.den);
        EXPECT_INTACT(num);
        EXPECT_INTACT(den);
    }
}

} // namespace
