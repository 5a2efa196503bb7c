// The frequency responses keep their results to the bit: a third-order
// model on 10,922 points, continuous and discrete, against the results the
// library gave before its evaluation was made faster (an FNV-1a digest of
// every double of the result, and a few points written out exactly).
#include "anacalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// nanAsOne: every NaN counts as the same value (its sign bit depends on the
// order in which the compiler takes the operands of a sum or product).
uint64_t Digest(const std::vector<double>& v, bool nanAsOne = false) {
    uint64_t h = 1469598103934665603ull;
    for (double d : v) {
        uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        if (nanAsOne && std::isnan(d))
            b = 0x7ff8000000000000ull;
        for (int k = 0; k < 8; ++k) {
            h ^= (b >> (8 * k)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

struct Point {
    int i;
    double gain, phase, w;
};

struct Case {
    const char* name;
    bool discrete;
    uint64_t digest;
    std::vector<Point> points;
};

TEST(BodeBits, ThirdOrderModelGivesItsStoredResultsToTheBit) {
    const int n = 10922;
    const Case cases[] = {
        {"bode", false, 0x561db2181a6d5107ull,
         {{0, -0x1.08151841dc0dcp+6, -0x1.64b80c0680742p-7, 0x1.9999999999998p-4},
          {1, -0x1.08151841eee9cp+6, -0x1.652ba4c6b83e6p-7, 0x1.9a1e5544c6aa5p-4},
          {5460, -0x1.09d3917101d2p+6, -0x1.5643f76b7f9eap+3, 0x1.8fbf4019a0152p+6},
          {10921, -0x1.8fff71e839307p+6, -0x1.66cee933d1514p+6, 0x1.86a000000000ep+16}}},
        {"dbode", true, 0xc624146ceed580a2ull,
         {{0, -0x1.0825f300eff5bp+6, -0x1.42fd71d926168p-19, 0x1.9999999999998p-4},
          {1, -0x1.0825f300eff5bp+6, -0x1.4357482880f81p-19, 0x1.9a0b86ebefa6cp-4},
          {5460, -0x1.0825f2dab9b34p+6, -0x1.da1f143a45c6ep-11, 0x1.2ca1d29d25d69p+5},
          {10921, -0x1.0804269072181p+6, -0x1.ee70b147b5879p-57, 0x1.b9c955e551623p+13}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> num{1, 3, 1.0, 40.0, 250000.0}, den{1, 4, 1.0, 560.0, 1.03e6, 5.0e8};
        std::vector<double> o(2 + 3 * n, 0.0);
        const int st = c.discrete
                           ? dbode(o.data(), num.data(), den.data(), -1, 5, n, 0.00022222222222)
                           : bode(o.data(), num.data(), den.data(), -1, 5, n);
        ASSERT_EQ(st, 0);
        for (const Point& p : c.points) {
            EXPECT_EQ(o[size_t(2 + p.i)], p.gain) << p.i;
            EXPECT_EQ(o[size_t(2 + n + p.i)], p.phase) << p.i;
            EXPECT_EQ(o[size_t(2 + 2 * n + p.i)], p.w) << p.i;
        }
        EXPECT_EQ(Digest(o), c.digest);
    }
}

// The ways a response may take through its evaluation, each against the
// digest of the results the library gave before: frequencies where a point
// goes the general way amid points that do not (0, negative, infinite, NaN,
// and those whose highest power overflows or vanishes), numerators and
// denominators that come to exactly zero, the longest polynomials taken the
// short way and the first that is not, an infinite coefficient, complex
// coefficients, and an odd number of points.
TEST(BodeBits, EveryEvaluationPathGivesItsStoredResults) {
    using V = std::vector<double>;
    const double inf = HUGE_VAL, nan = std::nan("");
    const V mixed{0.5, 0.0, 2.0, -0.0, -3.0, 1e-200, 7.0, 1e-120, 1e200, 11.0, 1e120, inf, 13.0, -inf,
                  nan, 17.0, 5e-324, 1.7e308, 1e3, 1e5, 19.0};
    struct Case {
        const char* name;
        V num, den; // records
        V w;        // the frequencies (bode2); empty: the range lo..hi of n points (bode)
        double lo, hi;
        int n;
        uint64_t digest;
    };
    auto row = [](V c) {
        V r{1, double(c.size())};
        r.insert(r.end(), c.begin(), c.end());
        return r;
    };
    V cplx{-1, -3, 1.0, 2.0, 3.0, 0.5, -1.0, 0.25}; // (1 + 0.5j)s^2 + (2 - j)s + (3 + 0.25j)
    const Case cases[] = {
        {"points off the short way", row({1.0, 40.0, 250000.0}), row({1.0, 560.0, 1.03e6, 5.0e8}),
         mixed, 0, 0, 0, 0xadf1c2da36bb8cc3ull},
        {"zero numerator and denominator", row({1.0, 0.0, 4.0}), row({1.0, 0.0, 1.0}),
         {2.0, 1.0, 2.0, 1.0, 3.0, 0.5, 2.0}, 0, 0, 0, 0xbc4dd986e40fbb53ull},
        {"zero sums of both signs", row({-1.0, 0.0, 4.0, 0.0}), row({2.0, -0.0, -8.0}),
         {2.0, -2.0, 1.0, 0.0, 2.0}, 0, 0, 0, 0x4edbf8b84d9dfb2cull},
        {"eight coefficients", row({1.0, -2.0, 3.0, -4.0, 5.0, -6.0, 7.0, -8.0}),
         row({1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625, 0.0078125}), {}, -3.0, 3.0, 601, 0xfca495f25767ba02ull},
        {"nine coefficients", row({1.0, -2.0, 3.0, -4.0, 5.0, -6.0, 7.0, -8.0, 9.0}),
         row({1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625, 0.0078125, 0.00390625}), {}, -3.0,
         3.0, 601, 0x4b68df24901fec22ull},
        {"infinite coefficient", row({1.0, inf, 2.0}), row({1.0, 3.0}), {}, -1.0, 1.0, 9, 0xa94a0953540f387aull},
        {"complex numerator", cplx, row({1.0, 2.0, 5.0}), {}, -2.0, 2.0, 101, 0x76ca94d3dac76dedull},
        {"complex denominator", row({1.0, 2.0, 5.0}), cplx, {}, -2.0, 2.0, 101, 0xac16b124665b9575ull},
        {"range past the doubles", row({1.0, 1.0}), row({1.0, 2.0, 1.0}), {}, -330.0, 320.0, 651, 0x4b0442c2e5f02253ull},
        {"odd number of points", row({3.0}), row({1.0, 1.0}), {}, 0.0, 2.0, 7, 0xf537600a47092963ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V num = c.num, den = c.den;
        const int n = c.w.empty() ? c.n : int(c.w.size());
        V o(2 + 3 * size_t(n), 0.0);
        int st;
        if (c.w.empty()) {
            st = bode(o.data(), num.data(), den.data(), c.lo, c.hi, n);
        } else {
            V w{1, double(n)};
            w.insert(w.end(), c.w.begin(), c.w.end());
            st = bode2(o.data(), num.data(), den.data(), w.data(), n);
        }
        ASSERT_EQ(st, 0);
        EXPECT_EQ(Digest(o, true), c.digest) << std::hex << "0x" << Digest(o, true);
    }
}

} // namespace
