// ARX fit, grids, continuous and discrete responses, eigenvalues and roots:
// the edge cases and status codes. Values against SciPy are in
// test_reference.cpp.
#include "anacalc.h"
#include "testutil.h"

#include <cmath>
#include <string>

using namespace actest;

namespace {

// Builds a record from a header and the samples f(0) to f(n - 1). The count n is not checked
// against rows * cols, so callers must keep them in step. A lambda can serve as f only if it
// captures nothing.
std::vector<double> series(int rows, int cols, int n, double (*f)(int)) {
    std::vector<double> r{double(rows), double(cols)};
    for (int i = 0; i < n; ++i)
        r.push_back(f(i));
    return r;
}
// Both signals are fixed functions of the index, so each run fits the same data. The remainder
// terms add variation beyond the few sinusoids. The indices stay below 256, which keeps i * 104729
// under 27 million and inside an int.
double uOf(int i) { return std::sin(0.37 * i) + 0.5 * std::cos(1.91 * i) + ((i * 7919) % 13) / 13.0; }
double yOf(int i) { return std::cos(0.11 * i) + ((i * 104729) % 17) / 17.0; }

// Only the shape of y differs between the two calls. The samples are the same, so the results must
// agree exactly, not just closely. With both orders 3 the result is 2 + 2 * 4 = 10 doubles.
TEST(Arx, ColumnAndRowDataFitAlike) {
    Buf yr = Buf::of(series(1, 256, 256, yOf)), ur = Buf::of(series(1, 256, 256, uOf));
    Buf yc = Buf::of(series(256, 1, 256, yOf)), uc = Buf::of(series(1, 256, 256, uOf));
    Buf o1(12), o2(12);
    ASSERT_EQ(arx(o1.p(), yr.p(), ur.p(), 3, 3), 0);
    ASSERT_EQ(arx(o2.p(), yc.p(), uc.p(), 3, 3), 0);
    EXPECT_EQ(o1.data(0, 10), o2.data(0, 10));
    EXPECT_INTACT(o1);
}

// The result has two rows of L + 1 = 5: the numerator in o[2..6], the denominator in o[7..11]. The
// denominator has only 1, a1, a2 and a3, so its row is filled up with a 0 to the common length.
TEST(Arx, ResultLayoutForUnequalOrders) {
    Buf y = Buf::of(series(1, 256, 256, yOf)), u = Buf::of(series(1, 256, 256, uOf)), o(12);
    ASSERT_EQ(arx(o.p(), y.p(), u.p(), 3, 5), 0);
    EXPECT_EQ(o[0], 2);
    EXPECT_EQ(o[1], 5);  // L = max(3, 5 - 1) = 4
    EXPECT_EQ(o[7], 1.0) << "denominator row starts with 1";
    EXPECT_EQ(o[11], 0.0) << "a4 does not exist";
    EXPECT_INTACT(o);
}

// With N samples and largest lag L there are N - L equations. Order 5 on 4 samples has too few
// even to start (128), while order 4 gives none and ends as a singular system (16). Orders 91 and
// 91 mean 182 unknowns and a normal matrix of 182 * 182 = 33124 elements. Constant signals make
// the lagged columns copies of each other up to sign, hence singular.
TEST(Arx, StatusTable) {
    const auto y256 = series(1, 256, 256, yOf), u256 = series(1, 256, 256, uOf);
    struct C {
        const char* name;
        std::vector<double> y, u;
        int na, nb;
        int32_t status;
    } cases[] = {
        {"complex y", {-1, -256}, u256, 2, 2, 100},
        {"error record u", y256, {0, 4}, 2, 2, 100},
        {"negative order", y256, u256, -1, 3, 100},
        {"y not a vector", {2, 128}, u256, 2, 2, 101},
        {"u not a vector", y256, {2, 128}, 2, 2, 102},
        {"lengths differ", y256, series(1, 255, 255, uOf), 2, 2, 128},
        {"fewer samples than the largest lag", series(1, 4, 4, yOf), series(1, 4, 4, uOf), 5, 2, 128},
        {"no data terms (N = L): singular", series(1, 4, 4, yOf), series(1, 4, 4, uOf), 4, 2, 16},
        {"zero orders", y256, u256, 0, 0, 16},
        {"normal matrix beyond the limit", y256, u256, 91, 91, 512},
        {"constant data: singular", series(1, 64, 64, [](int) { return 1.0; }),
         series(1, 64, 64, [](int) { return 1.0; }), 2, 2, 16},
        {"a NaN sample cannot be fitted", series(1, 64, 64, [](int i) { return i == 9 ? NAN : yOf(i); }),
         series(1, 64, 64, uOf), 2, 2, 16},
    };
    for (auto& c : cases) {
        // Pads to 2 + 256 doubles, so that short literals such as {2, 128} have their claimed
        // samples behind them. The header is untouched, and the checks still see the shape under
        // test.
        c.y.resize(std::max<size_t>(c.y.size(), 258));
        c.u.resize(std::max<size_t>(c.u.size(), 258));
        Buf y = Buf::of(c.y), u = Buf::of(c.u), o(200);
        EXPECT_EQ(arx(o.p(), y.p(), u.p(), c.na, c.nb), c.status) << c.name;
        EXPECT_EQ(o[0], 0) << c.name;
        EXPECT_EQ(o[1], c.status) << c.name;
        EXPECT_INTACT(o);
    }
}

// The bounds are exponents of ten, both included: 0 to 2 in three points gives 1, 10, 100. A
// single point leaves no step between the bounds and is refused with 64.
TEST(Logspace, GridAndStatus) {
    Buf o(5);
    ASSERT_EQ(logspace(o.p(), 0, 2, 3), 0);
    EXPECT_DOUBLE_EQ(o[2], 1);
    EXPECT_DOUBLE_EQ(o[3], 10);
    EXPECT_DOUBLE_EQ(o[4], 100);
    EXPECT_INTACT(o);
    EXPECT_EQ(logspace(o.p(), 0, 2, 1), 64);
    EXPECT_EQ(o[1], 64);
    Buf big(4);
    // 32767 points and the header make 32769 doubles. The output holds only four, so the size must
    // be refused before a point is written.
    EXPECT_EQ(logspace(big.p(), 0, 2, 32767), 512);
    EXPECT_INTACT(big);
}

// The result has three rows of n: gain in dB from o[2], phase in degrees from o[5], frequency in
// rad/s from o[8]. For 1/(s + 1) the squared modulus of the denominator is 1 + w^2, hence 1.01, 2
// and 101 at w = 0.1, 1 and 10.
TEST(Bode, FirstOrderLagAtThreeFrequencies) {
    Buf num = Buf::of(rec(1, 1, {1})), den = Buf::of(rec(1, 2, {1, 1})), o(11);
    ASSERT_EQ(bode(o.p(), num.p(), den.p(), -1, 1, 3), 0);
    EXPECT_EQ(o[0], 3);
    EXPECT_EQ(o[1], 3);
    EXPECT_NEAR(o[2], 20 * std::log10(1 / std::sqrt(1.01)), 1e-12);
    EXPECT_NEAR(o[3], 20 * std::log10(1 / std::sqrt(2.0)), 1e-12);
    EXPECT_NEAR(o[4], 20 * std::log10(1 / std::sqrt(101.0)), 1e-12);
    EXPECT_NEAR(o[5], -std::atan(0.1) * 180 / M_PI, 1e-12);
    EXPECT_NEAR(o[6], -45, 1e-12);
    EXPECT_NEAR(o[7], -std::atan(10.0) * 180 / M_PI, 1e-12);
    EXPECT_NEAR(o[8], 0.1, 1e-15);
    EXPECT_NEAR(o[9], 1, 1e-15);
    EXPECT_NEAR(o[10], 10, 1e-14);
    EXPECT_INTACT(o);
}

// 1/(jw)^2 = -1/w^2 lies on the negative real axis, where the sign of a zero imaginary part
// decides between +180 and -180. The comparison is exact and covers each point, since one flipped
// sign would show as a jump of 360 degrees in the plot.
TEST(Bode, DoubleIntegratorLiesAtPlus180) {
    Buf num = Buf::of(rec(1, 1, {1})), den = Buf::of(rec(1, 3, {1, 0, 0})), o(2 + 3 * 7);
    ASSERT_EQ(bode(o.p(), num.p(), den.p(), -2, 3, 7), 0);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(o[2 + 7 + i], 180.0) << "point " << i;
    EXPECT_INTACT(o);
}

// The codes also show the order of the checks. 40000 points break the grid limit, the 16383 limit
// and the result limit, yet report the first, 500. 20000 points pass the grid but report 498 ahead
// of the result size. 12000 points pass both and fail only because 2 + 3 * 12000 = 36002 doubles
// are too many.
TEST(Bode, StatusTable) {
    struct C {
        const char* name;
        std::vector<double> num;
        int n;
        int32_t status;
    } cases[] = {
        {"one point: grid fails", rec(1, 1, {1}), 1, 499},
        {"n + 2 beyond the limit", rec(1, 1, {1}), 40000, 500},
        {"more than 16383 points", rec(1, 1, {1}), 20000, 498},
        {"result beyond the limit", rec(1, 1, {1}), 12000, 512},
        {"numerator not a vector", rec(2, 2, {1, 2, 3, 4}), 10, 4},
        {"numerator error record", {0, 77}, 10, 77},
    };
    for (auto& c : cases) {
        Buf num = Buf::of(c.num), den = Buf::of(rec(1, 2, {1, 1})), o(40);
        o[0] = 1;
        o[1] = 30;  // incoming header: clear_data clears 32 doubles
        EXPECT_EQ(bode(o.p(), num.p(), den.p(), -1, 1, c.n), c.status) << c.name;
        EXPECT_EQ(o[1], c.status) << c.name;
        EXPECT_INTACT(o);
    }
}

TEST(Bode2, PointsMustMatchN) {
    Buf num = Buf::of(rec(1, 1, {1})), den = Buf::of(rec(1, 2, {1, 1}));
    // The frequencies may come as a column, but n has to equal their number: 3 works and 4 gives
    // 100. They are handed to the result as they are, so the last one is compared exactly.
    Buf wcol = Buf::of(rec(3, 1, {0.1, 1, 10})), o(11);
    ASSERT_EQ(bode2(o.p(), num.p(), den.p(), wcol.p(), 3), 0);
    EXPECT_NEAR(o[6], -45, 1e-12);
    EXPECT_EQ(o[10], 10);
    EXPECT_INTACT(o);
    Buf o2(11);
    EXPECT_EQ(bode2(o2.p(), num.p(), den.p(), wcol.p(), 4), 100);
    EXPECT_EQ(o2[1], 100);
    EXPECT_INTACT(o2);
}

// pi/T is about 3141.6, below the requested 10^4, so the upper end is pulled down and the 50
// points spread from 10 to pi/T. The frequency row starts at o[2 + 2 * 50].
TEST(Dbode, ClipsAtNyquistSwapsAndRefuses) {
    Buf num = Buf::of(rec(1, 2, {0.5, 0.5})), den = Buf::of(rec(1, 2, {1, -0.5}));
    const double T = 0.001;
    Buf o(2 + 3 * 50);
    ASSERT_EQ(dbode(o.p(), num.p(), den.p(), 1, 4, 50, T), 0);
    EXPECT_NEAR(o[2 + 100 + 49], M_PI / T, 1e-9) << "last point at pi/T";
    EXPECT_NEAR(o[2 + 100], 10, 1e-12);
    EXPECT_INTACT(o);
    Buf sw(2 + 3 * 50);
    ASSERT_EQ(dbode(sw.p(), num.p(), den.p(), 4, 1, 50, T), 0);
    EXPECT_EQ(sw.data(0, 152), o.data(0, 152)) << "lo and hi in the wrong order are swapped";

    // 10^3.6 is about 3981, already above pi/T, so clipping leaves no range and 2048 is returned.
    // A bad numerator gives the general code 1536 here, where bode passes on the 4. 11000 points
    // would need 33002 doubles.
    struct C {
        const char* name;
        std::vector<double> num;
        double lo, hi;
        int n;
        int32_t status;
    } cases[] = {
        {"whole range above pi/T", rec(1, 2, {0.5, 0.5}), 3.6, 4, 10, 2048},
        {"one point", rec(1, 2, {0.5, 0.5}), 1, 2, 1, 64},
        {"numerator not a vector: evaluation failure", rec(2, 2, {1, 2, 3, 4}), 1, 2, 10, 1536},
        {"result beyond the limit", rec(1, 2, {0.5, 0.5}), 1, 2, 11000, 512},
        {"scratch beyond the limit", rec(1, 2, {0.5, 0.5}), 1, 2, 17000, 512},
    };
    for (auto& c : cases) {
        Buf n = Buf::of(c.num), o2(40);
        EXPECT_EQ(dbode(o2.p(), n.p(), den.p(), c.lo, c.hi, c.n, T), c.status) << c.name;
        EXPECT_EQ(o2[1], c.status) << c.name;
        EXPECT_INTACT(o2);
    }
}

TEST(Dbode2, GivenFrequenciesAndFailures) {
    Buf num = Buf::of(rec(1, 2, {0.5, 0.5})), den = Buf::of(rec(1, 2, {1, -0.5}));
    // A frequency of 0 is allowed when the points are given directly; a logarithmic grid cannot
    // contain it. There z = 1 and the gain is 1/0.5 = 2, about 6.02 dB.
    Buf w = Buf::of(rec(1, 2, {0.0, 100.0})), o(8);
    ASSERT_EQ(dbode2(o.p(), num.p(), den.p(), w.p(), 2, 0.001), 0);
    EXPECT_NEAR(o[2], 20 * std::log10(2.0), 1e-12) << "DC gain 1/(1-0.5)";
    EXPECT_EQ(o[6], 0.0);
    EXPECT_EQ(o[7], 100.0);
    EXPECT_INTACT(o);
    Buf bad = Buf::of({0, 3}), o2(8);
    // The code 3 of the numerator is replaced by 1536, and n = 0 ends the same way. 20000 also
    // disagrees with the two given points, but the size code 512 is the one reported.
    EXPECT_EQ(dbode2(o2.p(), bad.p(), den.p(), w.p(), 2, 0.001), 1536);
    EXPECT_EQ(dbode2(o2.p(), num.p(), den.p(), w.p(), 0, 0.001), 1536);
    EXPECT_EQ(dbode2(o2.p(), num.p(), den.p(), w.p(), 20000, 0.001), 512);
    EXPECT_INTACT(o2);
}

// The characteristic polynomial is x^2 + 3x + 2, with roots -1 and -2. The result is a complex
// column even when each value is real: the header is negative and a block of zero imaginary parts
// follows the real parts.
TEST(Eig, ValuesOrderAndStatus) {
    Buf a = Buf::of(rec(2, 2, {0, 1, -2, -3})), o(6);
    ASSERT_EQ(eig(o.p(), a.p()), 0);
    EXPECT_EQ(o[0], -2);
    EXPECT_EQ(o[1], -1);
    EXPECT_NEAR(o[2], -1, 1e-14);
    EXPECT_NEAR(o[3], -2, 1e-14);
    EXPECT_EQ(o[4], 0);
    EXPECT_EQ(o[5], 0);
    EXPECT_INTACT(o);
    EXPECT_EQ(a.data(0, 6), rec(2, 2, {0, 1, -2, -3})) << "input unchanged";

    // This matrix has the eigenvalues +-j. Here the positive imaginary part comes first, whereas
    // tfc_elem lists its pole pair with the negative one first.
    Buf rot = Buf::of(rec(2, 2, {0, 1, -1, 0})), o2(6);
    ASSERT_EQ(eig(o2.p(), rot.p()), 0);
    EXPECT_NEAR(o2[4], 1, 1e-15) << "+j first";
    EXPECT_NEAR(o2[5], -1, 1e-15);

    // The program's load probe: input 1, 1, 1, 0 into four doubles.
    Buf probe = Buf::of({1, 1, 1, 0}), po(4);
    // The header 1, 1 makes this the 1 x 1 matrix [1], so the trailing 0 is not an element. The
    // complex result, 1 + 0j, fills the four output doubles exactly.
    ASSERT_EQ(eig(po.p(), probe.p()), 0);
    EXPECT_EQ(po.data(0, 4), (std::vector<double>{-1, -1, 1, 0}));
    EXPECT_INTACT(po);

    struct C {
        const char* name;
        std::vector<double> a;
        int32_t status;
    } cases[] = {
        {"not square", rec(2, 3, {1, 2, 3, 4, 5, 6}), 2},
        {"complex", crec(1, 1, {1}, {1}), 256},
        {"error record", {0, 12}, 12},
        {"empty record", {0, 0}, 1},
        {"NaN in the matrix", rec(2, 2, {NAN, 1, 1, 1}), 16},
        {"infinity in the matrix", rec(2, 2, {INFINITY, 1, 1, 1}), 16},
    };
    for (auto& c : cases) {
        Buf in = Buf::of(c.a), out(6);
        // Both streams are captured around the call alone and released before the checks, so that
        // a failure message of the test itself is not swallowed or counted as output of eig.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int32_t st = eig(out.p(), in.p());
        const std::string printed = testing::internal::GetCapturedStdout() +
                                    testing::internal::GetCapturedStderr();
        EXPECT_EQ(st, c.status) << c.name;
        EXPECT_EQ(out[1], c.status) << c.name;
        EXPECT_EQ(printed, "") << c.name << ": the library prints nothing";
        EXPECT_INTACT(out);
    }
}

// x^2 + 3x + 2 has the roots -2 and -1. The test takes the smaller and the larger, so it does not
// depend on the order in which they are returned.
TEST(Roots, CompanionRootsAndStatus) {
    Buf p = Buf::of(rec(1, 3, {1, 3, 2})), o(6);
    ASSERT_EQ(roots(o.p(), p.p()), 0);
    EXPECT_EQ(o[0], -2);
    EXPECT_EQ(o[1], -1);
    EXPECT_NEAR(std::min(o[2], o[3]), -2, 1e-14);
    EXPECT_NEAR(std::max(o[2], o[3]), -1, 1e-14);
    EXPECT_INTACT(o);

    // Without its two leading zeros this is x + 1, with the single root -1 stored as a complex 1 x
    // 1 record. The caller's record is shortened, as in polyval.
    Buf q = Buf::of(rec(1, 4, {0, 0, 1, 1})), o2(4);
    ASSERT_EQ(roots(o2.p(), q.p()), 0);
    EXPECT_EQ(o2.data(0, 4), (std::vector<double>{-1, -1, -1, 0}));
    EXPECT_EQ(q.data(0, 4), (std::vector<double>{1, 2, 1, 1})) << "leading zeros removed in place";
    EXPECT_INTACT(o2);

    // 183 coefficients mean degree 182 and a companion matrix of 182 * 182 = 33124 elements. The
    // polynomial itself is short; it is the matrix built from it that exceeds the limit.
    std::vector<double> big(2 + 183, 1.0);
    big[0] = 1;
    big[1] = 183;
    struct C {
        const char* name;
        std::vector<double> p;
        int32_t status;
    } cases[] = {
        {"constant", rec(1, 1, {5}), 32},
        {"all zero", rec(1, 3, {0, 0, 0}), 32},
        {"complex polynomial", crec(1, 2, {1, 2}, {1, 0}), 256},
        {"companion beyond the limit", big, 512},
        {"not a vector", rec(2, 2, {1, 2, 3, 4}), 4},
    };
    for (auto& c : cases) {
        Buf in = Buf::of(c.p), out(8);
        EXPECT_EQ(roots(out.p(), in.p()), c.status) << c.name;
        EXPECT_EQ(out[1], c.status) << c.name;
        EXPECT_INTACT(out);
    }
}

} // namespace
