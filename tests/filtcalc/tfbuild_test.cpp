// The small exports: version, transfer-function builders and arithmetic.
#include "filtcalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Vec = std::vector<double>;

namespace {
// A record buffer with a guard value after `size` elements.
Vec Buffer(size_t size) {
    // The 99.0 fill marks elements an export leaves alone, so a test can tell "not written" from
    // "written as zero".
    Vec v(size + 1, 99.0);
    v[size] = -4242.0;
    return v;
}
} // namespace

TEST(Versiondll2, AlwaysSixTenThousandths) {
    double v = 0;
    EXPECT_EQ(versiondll2(&v), 0);
    EXPECT_EQ(v, 0.0006);
    // The version window adds anacalc's 1.08.
    EXPECT_DOUBLE_EQ(1.08 + v, 1.0806);
}

// The closed-loop denominator is den - num for a positive or zero sign and den + num for a
// negative one, with the shorter polynomial lined up at the constant term. In the fourth row 2, 3,
// 4 plus 1, 5 gives 2, 3 + 1, 4 + 5 = 2, 4, 9.
TEST(Cloop, SignSelectsSumOrDifferenceAlignedAtConstantTerm) {
    struct Row {
        Vec num, den;
        double sign;
        Vec denc;
    } rows[] = {
        {{1, 1, 1}, {1, 2, 1, 2}, -1, {1, 2, 1, 3}},
        {{1, 1, 1}, {1, 2, 1, 2}, 1, {1, 2, 1, 1}},
        {{1, 1, 1}, {1, 2, 1, 2}, 0, {1, 2, 1, 1}},
        // A numerator longer than the denominator.
        {{1, 3, 2, 3, 4}, {1, 2, 1, 5}, -1, {1, 3, 2, 4, 9}},
        {{1, 2, 0.5, 0.25}, {1, 3, 1, 0, 0}, 1, {1, 3, 1, -0.5, -0.25}},
    };
    for (const Row& r : rows) {
        // denc is sized from the expected result, since it takes the longer of the two lengths and
        // can outgrow den.
        Vec numc = Buffer(r.num.size()), denc = Buffer(r.denc.size());
        EXPECT_EQ(cloop(numc.data(), denc.data(), r.num.data(), r.den.data(), r.sign), 0);
        // The numerator passes through unchanged; the guard is cut off before comparing.
        EXPECT_EQ(Vec(numc.begin(), numc.end() - 1), r.num);
        EXPECT_EQ(Vec(denc.begin(), denc.end() - 1), r.denc);
        EXPECT_EQ(numc.back(), -4242.0);
        EXPECT_EQ(denc.back(), -4242.0);
    }
}

TEST(Copy, CopiesHeaderAndColumns) {
    // The header declares three columns, so 7, 8, 9 are copied and the 10 behind them must stay
    // out.
    const Vec src{1, 3, 7, 8, 9, 10};
    Vec dst = Buffer(6);
    EXPECT_EQ(copy(dst.data(), src.data()), 0);
    EXPECT_EQ(Vec(dst.begin(), dst.begin() + 5), Vec(src.begin(), src.begin() + 5));
    EXPECT_EQ(dst[5], 99.0);  // beyond the declared columns
    // A column count that is not a positive number copies the header only.
    const Vec bad{1, -5, 7};
    // Had -5 been taken as a count of one or more, the 7 would have replaced the 99.0 in the last
    // element.
    Vec d2 = Buffer(3);
    copy(d2.data(), bad.data());
    EXPECT_EQ(d2[0], 1);
    EXPECT_EQ(d2[1], -5);
    EXPECT_EQ(d2[2], 99.0);
}

TEST(Copy2, ReplacesZByZSquared) {
    // The result also gets a trailing zero, a factor z in both records that cancels in the ratio:
    // 3z + 4 becomes 3z^3 + 4z, stored as 3, 0, 4, 0 with a count of 4.
    const Vec num{1, 2, 3, 4}, den{1, 2, 1, -0.5};
    Vec numo = Buffer(6), deno = Buffer(6);
    EXPECT_EQ(copy2(numo.data(), deno.data(), num.data(), den.data()), 0);
    EXPECT_EQ(Vec(numo.begin(), numo.end() - 1), (Vec{1, 4, 3, 0, 4, 0}));
    EXPECT_EQ(Vec(deno.begin(), deno.end() - 1), (Vec{1, 4, 1, 0, -0.5, 0}));
    EXPECT_EQ(numo.back(), -4242.0);
}

TEST(Picon, PiWithOneStepDelay) {
    Vec num = Buffer(6), den = Buffer(6);
    const double a = 200, b = 20, c = 0.00022, d = 3;
    EXPECT_EQ(picon(num.data(), den.data(), a, b, c, d), 0);
    // The inputs are scaled before use: K = 200 x 3 x 1e-4 = 0.06 and Ti = 20 x 1e-3 = 0.02.
    const double K = a * d * 1e-4, Ti = b * 1e-3;
    EXPECT_EQ(Vec(num.begin(), num.begin() + 4), (Vec{1, 4, 0, 0}));
    EXPECT_DOUBLE_EQ(num[4], K * (Ti + c));
    EXPECT_DOUBLE_EQ(num[5], -K * Ti);
    EXPECT_EQ(Vec(den.begin(), den.end() - 1), (Vec{1, 4, 0, Ti, -Ti, 0}));
    // As a transfer function: K (1 + c/Ti · z/(z − 1)) / z at z = 2.
    auto at = [](const Vec& p, double z) {
        // Horner's scheme over the four coefficients, highest power first; index 2 skips the two
        // header elements.
        double v = 0;
        for (int i = 2; i < 6; ++i)
            v = v * z + p[i];
        return v;
    };
    // Checks the ratio independently of how the records are scaled. Both sides come to 0.06 x
    // 1.022 / 2 = 0.03066.
    EXPECT_NEAR(at(num, 2) / at(den, 2), K * (1 + c / Ti * 2 / (2 - 1)) / 2, 1e-12);
}

TEST(Filnot, CombFilterRecordsFullyCleared) {
    struct Row {
        double z;
        int k;
    } rows[] = {{0, 0}, {5.9, 5}, {32, 32}};
    // The delay is cut to a whole number, so 5.9 acts as 5. 32 is the largest that fits and lands
    // on element 34, the last of the record.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.z);
        Vec num = Buffer(35), den = Buffer(35);
        EXPECT_EQ(filnot(num.data(), den.data(), 0.5, -0.25, r.z), 0);
        Vec en(35, 0.0), ed(35, 0.0);
        en[0] = ed[0] = 1;
        en[1] = ed[1] = 33;
        en[2] = 0.5;
        // With k = 0 both gains fall on the same coefficient, and the second replaces the first
        // instead of adding to it.
        en[2 + r.k] = -0.25;
        ed[2] = 1;
        EXPECT_EQ(Vec(num.begin(), num.end() - 1), en);  // element 34 too
        EXPECT_EQ(Vec(den.begin(), den.end() - 1), ed);
        EXPECT_EQ(num.back(), -4242.0);
    }
    // A delay beyond the 33 coefficients would write past the record.
    for (double z : {33.0, -1.0, std::nan("")}) {
        // NaN is in the list because it compares false with both limits, so a plain "below or
        // above" check would let it through.
        Vec num = Buffer(35), den = Buffer(35);
        EXPECT_EQ(filnot(num.data(), den.data(), 1, 1, z), 1);
        EXPECT_EQ(num[0], 99.0);
    }
}

// With b = c = 1 the accepted rows follow g = a / 900: the numerator is g, 0 and the denominator
// 1, g - 1, so a = 450 gives 0.5 and -0.5. A refused row still gets valid records, a plain gain of
// one, along with status 1.
TEST(Fillpf, CutOffRange) {
    struct Row {
        double a, b, c;
        int status;
        Vec num, den;
    } rows[] = {
        {900, 1, 1, 0, {1, 2, 1, 0}, {1, 2, 1, 0}},            // q = 9000 accepted
        {450, 1, 1, 0, {1, 2, 0.5, 0}, {1, 2, 1, -0.5}},
        {-90, 1, 1, 0, {1, 2, -0.1, 0}, {1, 2, 1, -1.1}},      // negative q accepted
        {900.1, 1, 1, 1, {1, 1, 1, 0}, {1, 1, 1, 0}},          // above 9000
        {0, 1, 1, 1, {1, 1, 1, 0}, {1, 1, 1, 0}},              // q = 0
        {1, 0, 1, 1, {1, 1, 1, 0}, {1, 1, 1, 0}},              // b = 0: q infinite
        {0, 0, 1, 1, {1, 1, 1, 0}, {1, 1, 1, 0}},              // q NaN
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.a);
        Vec num = Buffer(4), den = Buffer(4);
        EXPECT_EQ(fillpf(num.data(), den.data(), r.a, r.b, r.c), r.status);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(num[i], r.num[i], 1e-15) << i;
            EXPECT_NEAR(den[i], r.den[i], 1e-15) << i;
        }
        EXPECT_EQ(num.back(), -4242.0);
    }
}

TEST(Test, FourOperations) {
    double p[4] = {};
    // Unequal operands show up a swapped order: 4 - 6 would give -2 and 4 / 6 would not give 1.5.
    EXPECT_EQ(test(&p[0], &p[1], &p[2], &p[3], 6, 4), 0);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 24);
    EXPECT_EQ(p[3], 1.5);
}
