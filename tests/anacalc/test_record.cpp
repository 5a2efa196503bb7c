// The array record: header validation, construction, error records, and the
// internal record operations the other routines build on.
#include "anacalc.h"
#include "record.h"
#include "testutil.h"

#include <limits>

using namespace actest;

namespace {

// Pins down the flat array format the numeric routines exchange, and the helpers beneath them. A
// record is two header slots, rows and columns, then the values row by row. Two negative counts
// mark a complex record, whose imaginary block follows the whole real block; zero rows mark an
// error record with its code in the second slot. The tests move from header checks and builders to
// complex arithmetic, angle unwrapping and in-place clean-up, and end by comparing the frequency
// responses with the same steps done on whole records.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Copies header and values together, so one comparison covers both shape and contents.
std::vector<double> vec(const anacalc::Record& r) { return {r.begin(), r.end()}; }

// When written is false, the expected rows, cols and kind are ignored and the zeros in the table
// are only fillers.
struct StateCase {
    const char* name;
    double r, c;
    int32_t status;
    bool written;
    int32_t rows, cols, kind;
};

TEST(ArrayRecord, StatecheckReadsHeadersAsTheTableSays) {
    // The size limit counts the header: 2 + 32766 real values, or 2 + 2 * 16383 for a complex
    // record, both make 32768 slots. A record that is too large gives 512 but still reports its
    // shape, unlike the invalid and error headers.
    const StateCase cases[] = {
        {"error record passes its code", 0, 7, 7, false, 0, 0, 0},
        {"mixed signs", 2, -3, 1, false, 0, 0, 0},
        {"complex", -2, -3, 0, true, 2, 3, -1},
        {"largest real", 1, 32766, 0, true, 1, 32766, 1},
        {"one past the largest real", 1, 32767, 512, true, 1, 32767, 1},
        {"largest complex", -1, -16383, 0, true, 1, 16383, -1},
        {"one past the largest complex", -1, -16384, 512, true, 1, 16384, -1},
        {"truncated toward zero", 2.9, 3.7, 0, true, 2, 3, 1},
        {"-0.5 reads as 0: error record", -0.5, 9, 9, false, 0, 0, 0},
        {"product beyond 32 bits", 100000, 100000, 512, true, 100000, 100000, 1},
        {"NaN rows read as 0", kNaN, 5, 5, false, 0, 0, 0},
        {"NaN columns: invalid", 3, kNaN, 1, false, 0, 0, 0},
        {"huge saturates and is too large", 1e300, 1e300, 512, true, 2147483647, 2147483647, 1},
    };
    for (const auto& c : cases) {
        double r[2] = {c.r, c.c};
        // No case expects -5, so a value that is still -5 afterwards proves the output was not
        // written.
        int32_t rows = -5, cols = -5, kind = -5;
        EXPECT_EQ(statecheck(r, &rows, &cols, &kind), c.status) << c.name;
        if (c.written) {
            EXPECT_EQ(rows, c.rows) << c.name;
            EXPECT_EQ(cols, c.cols) << c.name;
            EXPECT_EQ(kind, c.kind) << c.name;
        } else {
            EXPECT_EQ(rows, -5) << c.name << ": outputs must stay untouched";
            EXPECT_EQ(cols, -5) << c.name;
            EXPECT_EQ(kind, -5) << c.name;
        }
    }
}

// Zero rows pass the column count through as the code, so 0x5 gives the record [0, 5] and status
// 5. Mixed signs become [0, 1] and an oversized request becomes [0, 512].
TEST(ArrayRecord, ZerosBuildsRecordsOrErrorRecords) {
    struct Z {
        int32_t rows, cols, status;
        double h0, h1;
    } cases[] = {{0, 5, 5, 0, 5}, {0, 0, 0, 0, 0}, {-2, 3, 1, 0, 1}, {1, 32767, 512, 0, 512},
                 {3, 2, 0, 3, 2}};
    for (const auto& c : cases) {
        // Eight slots hold the 3x2 case exactly. The 1x32767 case gets the same small buffer, so
        // it may write no more than its error header.
        Buf b(8);
        EXPECT_EQ(zeros(b.p(), c.rows, c.cols), c.status) << c.rows << "x" << c.cols;
        EXPECT_EQ(b[0], c.h0);
        EXPECT_EQ(b[1], c.h1);
        EXPECT_INTACT(b);
    }
    // A complex 2x3 record takes 2 + 2 * 6 = 14 slots.
    Buf cplx(14);
    EXPECT_EQ(zeros(cplx.p(), -2, -3), 0);
    EXPECT_EQ(cplx[0], -2);
    EXPECT_EQ(cplx[1], -3);
    for (size_t i = 2; i < 14; ++i)
        EXPECT_EQ(cplx[i], 0.0);
    EXPECT_INTACT(cplx);
}

TEST(ArrayRecord, ErrorarrayStoresAndReturnsTheCode) {
    Buf b(2);
    EXPECT_EQ(errorarray(b.p(), 1536), 1536);
    EXPECT_EQ(b[0], 0.0);
    EXPECT_EQ(b[1], 1536.0);
    EXPECT_INTACT(b);
}

TEST(RecordOps, CangleGivesPlusPiOnTheNegativeRealAxis) {
    EXPECT_EQ(anacalc::cangle(-1, 0.0), anacalc::kPi);
    // std::atan2 would return -pi for a negative zero imaginary part, so it cannot simply replace
    // cangle. The points compared with it below all lie off the negative real axis.
    EXPECT_EQ(anacalc::cangle(-1, -0.0), anacalc::kPi);
    EXPECT_EQ(anacalc::cangle(0, 0), 0.0);
    EXPECT_EQ(anacalc::cangle(0, 2), anacalc::kHalfPi);
    EXPECT_EQ(anacalc::cangle(0, -2), -anacalc::kHalfPi);
    const double pts[][2] = {{1, 2}, {-1, 2}, {-1, -2}, {1, -2}, {3, 0.5}, {-3, 0.5}, {-3, -0.5},
                             {1e-300, 1}, {-7, 1e-12}};
    for (const auto& p : pts)
        EXPECT_NEAR(anacalc::cangle(p[0], p[1]), std::atan2(p[1], p[0]), 1e-15)
            << p[0] << "," << p[1];
}

TEST(RecordOps, ChypotAndCdivide) {
    EXPECT_EQ(anacalc::chypot(-3, 0), 3.0);
    EXPECT_DOUBLE_EQ(anacalc::chypot(3, 4), 5.0);
    // Squaring 1e200 directly would overflow to infinity, so the magnitude has to be formed with
    // scaling.
    EXPECT_DOUBLE_EQ(anacalc::chypot(1e200, 1e200), std::hypot(1e200, 1e200));
    double re, im;
    ASSERT_TRUE(anacalc::cdivide(1, 2, 3, 4, re, im));  // (1+2j)/(3+4j) = 0.44 + 0.08j
    EXPECT_DOUBLE_EQ(re, 0.44);
    EXPECT_DOUBLE_EQ(im, 0.08);
    // Here the divisor's real part is the larger one, whereas above it was the imaginary part, so
    // both orders of magnitude are covered.
    ASSERT_TRUE(anacalc::cdivide(1, 2, 4, -3, re, im));  // = -0.08 + 0.44j
    EXPECT_DOUBLE_EQ(re, -0.08);
    EXPECT_DOUBLE_EQ(im, 0.44);
    EXPECT_FALSE(anacalc::cdivide(1, 2, 0, 0, re, im));
}

TEST(RecordOps, AnglearrayMakesOneAdjustmentPerPoint) {
    // Points whose raw angles are 3.0, -3.0, -2.9.
    std::vector<double> r = {-1.0, -3.0, std::cos(3.0), std::cos(-3.0), std::cos(-2.9),
                             std::sin(3.0), std::sin(-3.0), std::sin(-2.9)};
    // The step from 3.0 to -3.0 is -6, beyond -pi, so 2*pi is added and gives about 3.283. The raw
    // -2.9 is close to the raw -3.0 but must follow the adjusted value, so it gets 2*pi as well.
    anacalc::Record a = anacalc::anglearray(r.data());
    ASSERT_EQ(a.size(), 5u);
    EXPECT_NEAR(a[2], 3.0, 1e-15);
    EXPECT_NEAR(a[3], -3.0 + anacalc::kTwoPi, 1e-15);
    EXPECT_NEAR(a[4], -2.9 + anacalc::kTwoPi, 1e-15);
    // Each row unwraps on its own: row 1 starts afresh at -3.0.
    const double ang[4] = {3.0, -3.0, -3.0, 2.9};
    // Two rows of two points: the real parts of all four go in first, then the imaginary parts.
    std::vector<double> two = {-2, -2};
    for (double x : ang)
        two.push_back(std::cos(x));
    for (double x : ang)
        two.push_back(std::sin(x));
    a = anacalc::anglearray(two.data());
    EXPECT_NEAR(a[3], -3.0 + anacalc::kTwoPi, 1e-15);
    EXPECT_NEAR(a[4], -3.0, 1e-15);
    // Within row 1 the step from -3.0 to 2.9 is +5.9, above pi, so 2*pi is subtracted.
    EXPECT_NEAR(a[5], 2.9 - anacalc::kTwoPi, 1e-15);
    std::vector<double> bad = {0, 7};
    EXPECT_TRUE(anacalc::anglearray(bad.data()).empty());
    EXPECT_TRUE(anacalc::absarray(bad.data()).empty());
}

TEST(RecordOps, ClearDataClearsTheIncomingExtentOnly) {
    // The extent is rows * columns + 2, here 6 + 2 = 8 slots, which leaves the imaginary block
    // from slot 8 on as it was.
    Buf cplx(14, {-2, -3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    anacalc::clear_data(cplx.p());
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(cplx[i], 0.0);
    EXPECT_EQ(cplx[8], 7.0) << "only the real block's extent is cleared";
    Buf err(4, {0, 5, 1, 2});
    anacalc::clear_data(err.p());
    EXPECT_EQ(err.data(0, 4), (std::vector<double>{0, 0, 1, 2})) << "an error record: its header";
    Buf mixed(4, {-2, 3, 1, 2});
    anacalc::clear_data(mixed.p());
    EXPECT_EQ(mixed.data(0, 4), (std::vector<double>{-2, 3, 1, 2})) << "count -4: nothing";
    // A garbage header never clears past a whole record.
    Buf huge(32768, {1e9, 1e9});
    anacalc::clear_data(huge.p());
    EXPECT_EQ(huge[32767], 0.0);
    EXPECT_INTACT(huge);
}

TEST(RecordOps, VectorcheckAndPolycheckNormaliseInPlace) {
    anacalc::Shape s;
    // A 3x1 column turns into a 1x3 row by swapping the header alone; the values already lie in
    // the right order.
    std::vector<double> col = {3, 1, 1, 2, 3};
    EXPECT_EQ(anacalc::vectorcheck(col.data(), s), 0);
    EXPECT_EQ(col[0], 1);
    EXPECT_EQ(col[1], 3);
    std::vector<double> mat = {2, 2, 1, 2, 3, 4};
    EXPECT_EQ(anacalc::vectorcheck(mat.data(), s), 4);
    // Only the first coefficient is zero in both parts and is dropped. The second has a zero real
    // part but 2j, so it stays. The real block moves down one slot and the imaginary block two.
    std::vector<double> cp = {-1, -3, 0, 0, 5, 0, 2, 6};  // 0, 0+2j, 5+6j
    EXPECT_EQ(anacalc::polycheck(cp.data(), s), 0);
    EXPECT_EQ(cp[0], -1);
    EXPECT_EQ(cp[1], -2);
    EXPECT_EQ(cp[2], 0);
    EXPECT_EQ(cp[3], 5);
    EXPECT_EQ(cp[4], 2);
    EXPECT_EQ(cp[5], 6);
    std::vector<double> empty = {0, 0};
    // As an error record this would carry code 0, which reads as success, so validate reports 1
    // instead.
    EXPECT_EQ(anacalc::validate(empty.data(), s), 1) << "[0, 0] carries no shape";
}

TEST(RecordOps, FillAndEyeArraysRespectTheLimit) {
    anacalc::Record e = anacalc::eyearray(2, 3, 5, 0);
    EXPECT_EQ(vec(e), (std::vector<double>{2, 3, 5, 0, 0, 0, 5, 0}));
    // The negative row count does not need a matching column sign: the result is a complex 2x2
    // record with 1 + 1j on the diagonal.
    e = anacalc::eyearray(-2, 2, 1, 1);
    EXPECT_EQ(vec(e), (std::vector<double>{-2, -2, 1, 0, 0, 1, 1, 0, 0, 1}));
    // 182 * 182 = 33124 values exceed the limit, while 181 * 181 = 32761 plus the header still
    // fit. An empty record signals the refusal.
    EXPECT_TRUE(anacalc::eyearray(182, 182, 1, 0).empty());
    EXPECT_FALSE(anacalc::eyearray(181, 181, 1, 0).empty());
    // As a real record 128x128 would fit, but with an imaginary part it needs 2 + 2 * 16384 =
    // 32770 slots.
    EXPECT_TRUE(anacalc::fillarray(128, 128, 1, 1).empty());
    EXPECT_EQ(vec(anacalc::fillarray(1, 2, 4, 0)), (std::vector<double>{1, 2, 4, 4}));
}

} // namespace

namespace {

// The responses evaluate point by point; they must give bit for bit what the
// record chain gives: s = j*w, rationalval, then absarray and anglearray.
TEST(RecordOps, ResponsesEqualTheRecordChain) {
    const int n = 700;
    std::vector<double> num = {-1, -3, 0.5, 2, 7, 0.25, 0, -1};  // complex numerator
    std::vector<double> den = {1, 5, 1, 3, 40, 300, 900};
    // The top frequency is 10^3.2, about 1585 rad/s, so w*T reaches about 0.79 and stays well
    // below pi in the discrete pass.
    const double lo = -1, hi = 3.2, T = 0.0005;
    for (int discrete = 0; discrete < 2; ++discrete) {
        std::vector<double> x(2 + 2 * n), w(n);
        x[0] = -1;
        x[1] = -n;
        const double step = (hi - lo) / (n - 1);
        for (int i = 0; i < n; ++i) {
            // The order of operations matters here: the checks below are exact, and an
            // algebraically equal form such as std::pow could differ in the last bit.
            w[size_t(i)] = std::exp(std::log(10.0) * (double(i) * step + lo));
            if (discrete) {
                x[size_t(2 + i)] = std::cos(w[size_t(i)] * T);
                x[size_t(2 + n + i)] = std::sin(w[size_t(i)] * T);
            } else {
                x[size_t(2 + i)] = 0.0 + 0.0 * w[size_t(i)];
                x[size_t(2 + n + i)] = 0.0 + 1.0 * w[size_t(i)];
            }
        }
        // Fresh copies are taken for each call because the helpers can normalise a polynomial in
        // place.
        std::vector<double> nb = num, db = den, H(2 + 2 * n);
        ASSERT_EQ(rationalval(H.data(), nb.data(), db.data(), x.data()), 0);
        anacalc::Record mag = anacalc::absarray(H.data()), ang = anacalc::anglearray(H.data());
        std::vector<double> nb2 = num, db2 = den, out(2 + 3 * n);
        if (discrete)
            ASSERT_EQ(dbode(out.data(), nb2.data(), db2.data(), lo, hi, n, T), 0);
        else
            ASSERT_EQ(bode(out.data(), nb2.data(), db2.data(), lo, hi, n), 0);
        for (int i = 0; i < n; ++i) {
            // The output holds n gains in dB, then n unwrapped phases in degrees, then n
            // frequencies, which is why the offsets step by n.
            ASSERT_EQ(out[size_t(2 + i)], 20.0 * std::log10(mag[size_t(2 + i)])) << i;
            ASSERT_EQ(out[size_t(2 + n + i)], ang[size_t(2 + i)] * anacalc::kRadToDeg) << i;
            ASSERT_EQ(out[size_t(2 + 2 * n + i)], w[size_t(i)]) << i;
        }
    }
}

} // namespace
