// The frequency responses keep their results to the bit: a third-order
// model on 10,922 points, continuous and discrete, against the results the
// library gave before its evaluation was made faster (an FNV-1a digest of
// every double of the result, and a few points written out exactly).
#include "anacalc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

uint64_t Digest(const std::vector<double>& v) {
    uint64_t h = 1469598103934665603ull;
    for (double d : v) {
        uint64_t b;
        std::memcpy(&b, &d, sizeof b);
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

} // namespace
