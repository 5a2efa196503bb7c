// Values against NumPy/SciPy: the reference data comes from
// make_reference.py beside this file (committed as reference.txt).
#include "anacalc.h"
#include "testutil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace actest;

namespace {

using ReferenceV = std::vector<double>;
using C = std::complex<double>;

// Loads the reference file into a map from key to a list of numbers and shares it between the
// tests. A test walks its numbered cases, wraps the lists as records, calls the library and
// compares the output with the lists of the same case. A record is two header values, rows and
// columns, followed by the data; negated headers mark complex data, stored as the real parts and
// then the imaginary parts.
class Reference : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The map outlives one run of the suite, so a repeated run in the same process reuses it
        // instead of reading the file again.
        if (!data_.empty())
            return;
        data_ = LoadReference(ANACALC_REFERENCE);
        // An empty map has to fail here. The case loops end at the first key has() does not find,
        // so without data a test such as EigenvaluesMatchScipy would run no case and pass.
        ASSERT_FALSE(data_.empty()) << "missing " << ANACALC_REFERENCE;
    }
    static const ReferenceV& get(const std::string& key) {
        auto it = data_.find(key);
        if (it == data_.end()) {
            // ADD_FAILURE marks the test as failed but carries on, so a reference still has to be
            // returned. The static empty list outlives the call, where a local one would leave the
            // caller with a dangling reference.
            ADD_FAILURE() << "no reference " << key;
            static const ReferenceV none;
            return none;
        }
        return it->second;
    }
    // Serves as the loop condition of the tests, without the failure get() records for a missing
    // key. Cases must be numbered from 0 without a gap, because the first missing index ends the
    // loop and later cases would not run.
    static bool has(const std::string& key) { return data_.count(key) != 0; }
    // Builds a 1 by n record: {4, 5} becomes {1, 2, 4, 5}. The braces make a list of two header
    // values; round brackets would make a vector with one element, the count.
    static ReferenceV row(const ReferenceV& values) {
        ReferenceV r{1, double(values.size())};
        r.insert(r.end(), values.begin(), values.end());
        return r;
    }
    // Derives n from the number of values, which must be a perfect square: 9 values give the
    // header 3, 3. round() keeps n whole even if the computed root is slightly off.
    static ReferenceV square(const ReferenceV& values) {
        const double n = std::round(std::sqrt(double(values.size())));
        ReferenceV r{n, n};
        r.insert(r.end(), values.begin(), values.end());
        return r;
    }
    // Each expected complex value has a computed one within tol (relative
    // to max(1, |value|)); the lists are multisets in any order.
    static void expectSameSet(std::vector<C> got, const std::vector<C>& want, double tol,
                              const std::string& what) {
        // Equal counts also mean that got is not empty inside the loop, since a pass removes one
        // value for one expected value. A failed assertion leaves this helper but not the calling
        // test.
        ASSERT_EQ(got.size(), want.size()) << what;
        for (const C& w : want) {
            auto best = std::min_element(got.begin(), got.end(), [&](const C& a, const C& b) {
                return std::abs(a - w) < std::abs(b - w);
            });
            EXPECT_LE(std::abs(*best - w), tol * std::max(1.0, std::abs(w))) << what << " " << w;
            // A matched value is used up, so a double root needs two computed values. For want {1,
            // 1} and got {1, 2} the second pass finds just the 2, at distance 1, and fails.
            got.erase(best);
        }
    }
    // Splits a complex n by 1 record. The row count is stored as -n, hence the change of sign. For
    // n = 3 the real parts are at 2 to 4 and the imaginary parts at 5 to 7.
    static std::vector<C> complexColumn(const Buf& b) {
        const size_t n = size_t(-b[0]);
        std::vector<C> r;
        for (size_t i = 0; i < n; ++i)
            r.emplace_back(b[2 + i], b[2 + n + i]);
        return r;
    }
    // Static because GoogleTest makes a new fixture object for each test, while the data is loaded
    // for the whole suite.
    static std::map<std::string, ReferenceV> data_;
};
std::map<std::string, ReferenceV> Reference::data_;

// Evaluates a real polynomial at five real points, then at five complex ones. The number of cases
// follows the data, but the five points are fixed in the buffer sizes and offsets, so lists of
// another length need changes here.
TEST_F(Reference, PolynomialValuesMatchNumpy) {
    for (int i = 0; has("polyval." + std::to_string(i) + ".p"); ++i) {
        const std::string k = "polyval." + std::to_string(i);
        const ReferenceV& p = get(k + ".p");
        Buf pr = Buf::of(row(p)), x = Buf::of(row(get(k + ".x"))), o(7);
        ASSERT_EQ(polyval(o.p(), pr.p(), x.p()), 0);
        for (size_t j = 0; j < 5; ++j)
            EXPECT_NEAR(o[2 + j], get(k + ".y")[j], 1e-13 * std::max(1.0, std::abs(get(k + ".y")[j])));
        // The header -1, -5 marks a complex row of five: real parts from index 2, imaginary parts
        // from index 7, 12 values in total. The output uses the same layout.
        ReferenceV z{-1, -5};
        for (double v : get(k + ".zre"))
            z.push_back(v);
        for (double v : get(k + ".zim"))
            z.push_back(v);
        Buf zr = Buf::of(z), oc(12);
        ASSERT_EQ(polyval(oc.p(), pr.p(), zr.p()), 0);
        for (size_t j = 0; j < 5; ++j) {
            EXPECT_NEAR(oc[2 + j], get(k + ".wre")[j], 1e-13 * std::max(1.0, std::abs(get(k + ".wre")[j])));
            EXPECT_NEAR(oc[7 + j], get(k + ".wim")[j], 1e-13 * std::max(1.0, std::abs(get(k + ".wim")[j])));
        }
        EXPECT_INTACT(o);
        EXPECT_INTACT(oc);
    }
}

TEST_F(Reference, ComplexPolynomialsAndRatiosMatchNumpy) {
    for (int i = 0; has("cpolyval." + std::to_string(i) + ".pre"); ++i) {
        const std::string k = "cpolyval." + std::to_string(i);
        const ReferenceV &pre = get(k + ".pre"), &pim = get(k + ".pim"), &xre = get(k + ".xre"), &xim = get(k + ".xim");
        // The number of coefficients and the number of points are independent of each other; the
        // outputs below take their length from the points.
        ReferenceV p{-1, -double(pre.size())}, x{-1, -double(xre.size())};
        p.insert(p.end(), pre.begin(), pre.end());
        p.insert(p.end(), pim.begin(), pim.end());
        x.insert(x.end(), xre.begin(), xre.end());
        x.insert(x.end(), xim.begin(), xim.end());
        const size_t m = xre.size();
        Buf pb = Buf::of(p), xb = Buf::of(x), o(2 + 2 * m);
        ASSERT_EQ(polyval(o.p(), pb.p(), xb.p()), 0) << k;
        for (size_t j = 0; j < m; ++j) {
            const C want(get(k + ".yre")[j], get(k + ".yim")[j]);
            // The error is the distance in the complex plane, judged by the size of the whole
            // value. The real and imaginary parts do not get separate tolerances as they do in
            // PolynomialValuesMatchNumpy.
            EXPECT_LE(std::abs(C(o[2 + j], o[2 + m + j]) - want), 1e-13 * std::max(1.0, std::abs(want))) << k;
        }
        EXPECT_INTACT(o);
        // Divides a complex numerator by a real denominator at the points used above. The
        // numerator record is built afresh from p, so this check does not depend on what the first
        // call left in pb.
        Buf pb2 = Buf::of(p), q = Buf::of(row(get(k + ".q"))), r(2 + 2 * m);
        ASSERT_EQ(rationalval(r.p(), pb2.p(), q.p(), xb.p()), 0) << k;
        for (size_t j = 0; j < m; ++j) {
            const C want(get(k + ".rre")[j], get(k + ".rim")[j]);
            EXPECT_LE(std::abs(C(r[2 + j], r[2 + m + j]) - want), 1e-12 * std::max(1.0, std::abs(want))) << k;
        }
        EXPECT_INTACT(r);
    }
}

TEST_F(Reference, RootsMatchNumpy) {
    int cases = 0;
    for (int i = 0; has("roots." + std::to_string(i) + ".p"); ++i, ++cases) {
        const std::string k = "roots." + std::to_string(i);
        const ReferenceV& p = get(k + ".p");
        // A list of n coefficients has n - 1 roots of two values each: four coefficients give
        // three roots and 2 + 6 = 8 values.
        Buf pr = Buf::of(row(p)), o(2 + 2 * (p.size() - 1));
        ASSERT_EQ(roots(o.p(), pr.p()), 0) << k;
        std::vector<C> want;
        for (size_t j = 0; j < get(k + ".re").size(); ++j)
            want.emplace_back(get(k + ".re")[j], get(k + ".im")[j]);
        expectSameSet(complexColumn(o), want, 1e-9, k);
        EXPECT_INTACT(o);
    }
    // The loop stops silently at the first missing key, so a shortened or misnumbered reference
    // would still pass without this minimum.
    EXPECT_GE(cases, 6);
}

TEST_F(Reference, EigenvaluesMatchScipy) {
    for (int i = 0; has("eig." + std::to_string(i) + ".a"); ++i) {
        const std::string k = "eig." + std::to_string(i);
        Buf a = Buf::of(square(get(k + ".a")));
        // Reads n back from the header square() wrote. It sizes the output, a complex n by 1
        // column, and the list of expected values.
        const size_t n = size_t(a[0]);
        Buf o(2 + 2 * n);
        ASSERT_EQ(eig(o.p(), a.p()), 0) << k;
        std::vector<C> want;
        for (size_t j = 0; j < n; ++j)
            want.emplace_back(get(k + ".re")[j], get(k + ".im")[j]);
        // Compared as a set because the library and SciPy may list the eigenvalues in different
        // orders.
        expectSameSet(complexColumn(o), want, 1e-10, k);
        EXPECT_INTACT(o);
    }
}

TEST_F(Reference, RealAndComplexSolvesMatchScipy) {
    for (int i = 0; has("invr." + std::to_string(i) + ".a"); ++i) {
        const std::string k = "invr." + std::to_string(i);
        Buf a = Buf::of(square(get(k + ".a")));
        const ReferenceV& x = get(k + ".x");
        // The expected inverse is a flat list of n * n values, so its length plus the header is
        // the size of the output.
        Buf o(2 + x.size());
        ASSERT_EQ(inv(o.p(), a.p()), 0) << k;
        for (size_t j = 0; j < x.size(); ++j)
            EXPECT_NEAR(o[2 + j], x[j], 1e-12 * std::max(1.0, std::abs(x[j]))) << k;
        EXPECT_INTACT(o);
    }
    for (int i = 0; has("invc." + std::to_string(i) + ".are"); ++i) {
        const std::string k = "invc." + std::to_string(i);
        const ReferenceV &are = get(k + ".are"), &aim = get(k + ".aim");
        const double n = std::round(std::sqrt(double(are.size())));
        // Both dimensions are negated for a complex matrix. For n = 2 the record has 2 + 4 + 4 =
        // 10 values, with the imaginary parts from index 6; the inverse has the same shape, so
        // a.size() fits the output too.
        ReferenceV a{-n, -n};
        a.insert(a.end(), are.begin(), are.end());
        a.insert(a.end(), aim.begin(), aim.end());
        Buf ab = Buf::of(a), o(a.size());
        ASSERT_EQ(inv(o.p(), ab.p()), 0) << k;
        // The result must keep the negative header that marks it as complex.
        EXPECT_EQ(o[0], -n);
        const ReferenceV &xr = get(k + ".xre"), &xi = get(k + ".xim");
        for (size_t j = 0; j < xr.size(); ++j) {
            EXPECT_NEAR(o[2 + j], xr[j], 1e-12 * std::max(1.0, std::abs(xr[j]))) << k;
            EXPECT_NEAR(o[2 + xr.size() + j], xi[j], 1e-12 * std::max(1.0, std::abs(xi[j]))) << k;
        }
        EXPECT_INTACT(o);
    }
    for (int i = 0; has("jcff." + std::to_string(i) + ".a"); ++i) {
        const std::string k = "jcff." + std::to_string(i);
        const ReferenceV &a = get(k + ".a"), &b = get(k + ".b"), &x = get(k + ".x");
        // The matrix shape comes from the lists: one row per value of x and one column per value
        // of b. With 2 values in x and 5 in b the matrix is 2 by 5 and the right-hand side 5 by 1.
        const double m = double(x.size()), n = double(b.size());
        ReferenceV ar{m, n}, br{n, 1};
        ar.insert(ar.end(), a.begin(), a.end());
        br.insert(br.end(), b.begin(), b.end());
        Buf ab = Buf::of(ar), bb = Buf::of(br), o(2 + x.size());
        ASSERT_EQ(jcff(o.p(), ab.p(), bb.p()), 0) << k;
        for (size_t j = 0; j < x.size(); ++j)
            EXPECT_NEAR(o[2 + j], x[j], 1e-11) << k;
        EXPECT_INTACT(o);
    }
}

// Gain (dB), phase (degrees) and frequency rows against the reference.
void expectBode(const Buf& o, const ReferenceV& gain, const ReferenceV& phase, const ReferenceV& w, double tol,
                const std::string& what) {
    const size_t n = w.size();
    // The header is checked before the data because the row offsets depend on it. With n = 4 the
    // gains start at 2, the phases at 6 and the frequencies at 10.
    ASSERT_EQ(o[0], 3) << what;
    ASSERT_EQ(o[1], double(n)) << what;
    for (size_t j = 0; j < n; ++j) {
        EXPECT_NEAR(o[2 + j], gain[j], tol) << what << " gain at " << w[j];
        EXPECT_NEAR(o[2 + n + j], phase[j], tol) << what << " phase at " << w[j];
        // This tolerance is purely relative, so that low and high frequencies of a logarithmic
        // range are held to the same precision. It needs positive frequencies.
        EXPECT_NEAR(o[2 + 2 * n + j], w[j], 1e-13 * w[j]) << what;
    }
}

TEST_F(Reference, ContinuousBodeMatchesScipy) {
    for (int i = 0; has("bode." + std::to_string(i) + ".num"); ++i) {
        const std::string k = "bode." + std::to_string(i);
        // The range list holds the first two sweep arguments and then the number of points, which
        // sizes the three output rows.
        const ReferenceV& r = get(k + ".range");
        Buf num = Buf::of(row(get(k + ".num"))), den = Buf::of(row(get(k + ".den")));
        Buf o(2 + 3 * size_t(r[2]));
        ASSERT_EQ(bode(o.p(), num.p(), den.p(), r[0], r[1], int32_t(r[2])), 0) << k;
        expectBode(o, get(k + ".gain"), get(k + ".phase"), get(k + ".w"), 1e-9, k);
        EXPECT_INTACT(o);
    }
}

TEST_F(Reference, DiscreteBodeMatchesScipy) {
    for (int i = 0; has("dbode." + std::to_string(i) + ".num"); ++i) {
        const std::string k = "dbode." + std::to_string(i);
        const ReferenceV& r = get(k + ".range");
        Buf num = Buf::of(row(get(k + ".num"))), den = Buf::of(row(get(k + ".den")));
        Buf o(2 + 3 * size_t(r[2]));
        // Where the reference was clipped at pi/T, ask for more: the library
        // clips the same way.
        const bool clipped = r[1] >= std::log10(M_PI / r[3]) - 1e-12;
        // The range end is an exponent of ten, so adding 1 asks for a decade more. With T = 0.001
        // the limit log10(pi / T) is about 3.497 and the call asks for 4.497. The frequency row
        // must still match the clipped reference, which proves the clipping.
        ASSERT_EQ(dbode(o.p(), num.p(), den.p(), r[0], r[1] + (clipped ? 1 : 0), int32_t(r[2]), r[3]), 0) << k;
        expectBode(o, get(k + ".gain"), get(k + ".phase"), get(k + ".w"), 1e-8, k);
        EXPECT_INTACT(o);
        // The same frequencies given explicitly.
        Buf w = Buf::of(row(get(k + ".w"))), o2(2 + 3 * size_t(r[2]));
        ASSERT_EQ(dbode2(o2.p(), num.p(), den.p(), w.p(), int32_t(r[2]), r[3]), 0) << k;
        expectBode(o2, get(k + ".gain"), get(k + ".phase"), get(k + ".w"), 1e-8, k);
    }
}

// Compares the data behind the two header values. The tolerance is absolute up to magnitude 1 and
// relative above it: with 1e-12, a wanted 200 may be off by 2e-10. The header itself is not
// checked.
void expectClose(const Buf& b, const ReferenceV& want, double tol, const std::string& what) {
    for (size_t j = 0; j < want.size(); ++j)
        EXPECT_NEAR(b[2 + j], want[j], tol * std::max(1.0, std::abs(want[j]))) << what << " [" << j << "]";
}

TEST_F(Reference, TustinConversionsMatchScipyAndRoundTrip) {
    for (int i = 0; has("c2d." + std::to_string(i) + ".numc"); ++i) {
        const std::string k = "c2d." + std::to_string(i), kd = "d2c." + std::to_string(i);
        const double T = get(k + ".T")[0];
        const ReferenceV &numc = get(k + ".numc"), &denc = get(k + ".denc");
        const size_t n = numc.size();
        // The four records share the length n of the continuous numerator, so numerator and
        // denominator must be listed with equal length, padded with zeros where needed.
        Buf nc = Buf::of(row(numc)), dc = Buf::of(row(denc)), nd(2 + n), dd(2 + n);
        ASSERT_EQ(c2d(nc.p(), dc.p(), T, nd.p(), dd.p()), 0);
        expectClose(nd, get(k + ".numd"), 1e-12, k + " numd");
        expectClose(dd, get(k + ".dend"), 1e-12, k + " dend");
        EXPECT_INTACT(nd);
        EXPECT_INTACT(dd);

        // Back again: the continuous model it started from (made monic).
        Buf nc2(2 + n), dc2(2 + n);
        ASSERT_EQ(d2c(nd.p(), dd.p(), T, nc2.p(), dc2.p()), 0);
        // Dividing both lists by the leading denominator coefficient leaves the ratio unchanged:
        // {0, 6} over {2, 4} becomes {0, 3} over {1, 2}. The divisor comes from denc, because
        // monicD[0] is already 1 after the first step.
        ReferenceV monicN(numc), monicD(denc);
        for (double& v : monicN)
            v /= denc[0];
        for (double& v : monicD)
            v /= denc[0];
        expectClose(nc2, get(kd + ".numc"), 1e-7, kd + " numc");
        expectClose(dc2, get(kd + ".denc"), 1e-7, kd + " denc");
        expectClose(nc2, monicN, 1e-6, k + " round trip numc");
        expectClose(dc2, monicD, 1e-6, k + " round trip denc");
        EXPECT_INTACT(nc2);
        EXPECT_INTACT(dc2);

        // And discrete -> continuous -> discrete.
        Buf nd2(2 + n), dd2(2 + n);
        // Starts from the computed continuous model, not the reference one, so errors of the whole
        // chain count.
        ASSERT_EQ(c2d(nc2.p(), dc2.p(), T, nd2.p(), dd2.p()), 0);
        expectClose(nd2, get(k + ".numd"), 1e-9, k + " round trip numd");
        expectClose(dd2, get(k + ".dend"), 1e-9, k + " round trip dend");
    }
}

// The fitted record [b0 .. b(nb-1), 0...; 1, a1 .. a(na), 0...] as the
// reference lists it: b's, then 1 and the a's.
ReferenceV fitted(const Buf& o, int na, int nb) {
    // The second row starts after cols values, not after nb. With na = 2 and nb = 1 there are 3
    // columns, so b0 is at 2 and 1, a1, a2 are at 5 to 7. The padding zeros are left out.
    const size_t cols = size_t(o[1]);
    ReferenceV r;
    for (int j = 0; j < nb; ++j)
        r.push_back(o[2 + size_t(j)]);
    for (int j = 0; j <= na; ++j)
        r.push_back(o[2 + cols + size_t(j)]);
    return r;
}

TEST_F(Reference, ArxRecoversTheModel) {
    for (int i = 0; has("arx." + std::to_string(i) + ".y"); ++i) {
        const std::string k = "arx." + std::to_string(i);
        const ReferenceV& ord = get(k + ".orders");
        const int na = int(ord[0]), nb = int(ord[1]);
        const double noise = ord[2];
        Buf y = Buf::of(row(get(k + ".y"))), u = Buf::of(row(get(k + ".u")));
        // The longer of the two polynomials sets the width of both rows. With na = 1 and nb = 3, L
        // is 2, a row has 3 values and the record 2 + 6 = 8.
        const size_t L = size_t(std::max(na, nb - 1));
        Buf o(2 + 2 * (L + 1));
        ASSERT_EQ(arx(o.p(), y.p(), u.p(), na, nb), 0) << k;
        EXPECT_INTACT(o);
        const ReferenceV got = fitted(o, na, nb), &ls = get(k + ".lstsq"), &truth = get(k + ".truth");
        for (size_t j = 0; j < got.size(); ++j) {
            // The same least-squares problem as SciPy's solution of it.
            EXPECT_NEAR(got[j], ls[j], 1e-9) << k << " parameter " << j;
            // Without noise the fit must give back the generating parameters. With noise it can
            // just come near them, so the tight check is the one against the least-squares
            // solution above.
            if (noise == 0)
                EXPECT_NEAR(got[j], truth[j], 1e-10) << k << ": noise-free data fits exactly";
            else
                EXPECT_NEAR(got[j], truth[j], 0.06) << k << ": noisy fit within tolerance";
        }
    }
}

TEST_F(Reference, SpectrumInverseAndCorrelationMatchNumpy) {
    for (int i = 0; has("fft." + std::to_string(i) + ".x"); ++i) {
        const std::string k = "fft." + std::to_string(i);
        const ReferenceV &re = get(k + ".re"), &im = get(k + ".im"), &db = get(k + ".db");
        const size_t N = re.size();
        // The output has five rows of N values. Compared are the first (dB), fourth (real) and
        // fifth (imaginary); for N = 8 they start at 2, 26 and 34. N comes from the reference
        // spectrum, not from the input length.
        Buf x = Buf::of(row(get(k + ".x"))), o(2 + 5 * N);
        ASSERT_EQ(fft(o.p(), x.p(), 0.001), 0) << k;
        ASSERT_EQ(o[1], double(N));
        for (size_t j = 0; j < N; ++j) {
            EXPECT_NEAR(o[2 + 3 * N + j], re[j], 1e-10) << k;
            EXPECT_NEAR(o[2 + 4 * N + j], im[j], 1e-10) << k;
            EXPECT_NEAR(o[2 + j], db[j], 1e-8) << k;
        }
        EXPECT_INTACT(o);

        const ReferenceV &cre = get("ifft." + std::to_string(i) + ".re"), &cim = get("ifft." + std::to_string(i) + ".im");
        // The inverse transform takes its complex input as two real rows with a positive header 2,
        // n, unlike the negated headers used for polynomials and matrices.
        ReferenceV in{2, double(cre.size())};
        in.insert(in.end(), cre.begin(), cre.end());
        in.insert(in.end(), cim.begin(), cim.end());
        Buf ib = Buf::of(in), io(in.size());
        ASSERT_EQ(ifft(io.p(), ib.p()), 0);
        const ReferenceV &ore = get("ifft." + std::to_string(i) + ".outre"), &oim = get("ifft." + std::to_string(i) + ".outim");
        for (size_t j = 0; j < ore.size(); ++j) {
            EXPECT_NEAR(io[2 + j], ore[j], 1e-13);
            EXPECT_NEAR(io[2 + ore.size() + j], oim[j], 1e-13);
        }
        EXPECT_INTACT(io);
    }
    Buf a = Buf::of(row(get("correl.a"))), b = Buf::of(row(get("correl.b")));
    const ReferenceV& want = get("correl.out");
    Buf o(2 + want.size());
    ASSERT_EQ(correl(o.p(), a.p(), b.p()), 0);
    expectClose(o, want, 1e-14, "correl");
    EXPECT_INTACT(o);
}

TEST_F(Reference, StepResponseMatchesLfilter) {
    for (int i = 0; has("step." + std::to_string(i) + ".num"); ++i) {
        const std::string k = "step." + std::to_string(i);
        const ReferenceV& t = get(k + ".times");
        // The response is a plain array without a header, so its values start at index 0.
        Buf num = Buf::of(row(get(k + ".num"))), den = Buf::of(row(get(k + ".den"))), o(202);
        double iae = 0, iae2 = 0;
        ASSERT_EQ(step(o.p(), &iae, &iae2, num.p(), den.p(), t[0], t[1]), 0) << k;
        const ReferenceV& y = get(k + ".y");
        for (size_t j = 0; j < y.size(); ++j)
            EXPECT_NEAR(o[j], y[j], 1e-12) << k << " value " << j;
        // Reads one element past the expected response, so y must have fewer than the 202 values
        // of the buffer.
        EXPECT_EQ(o[y.size()], 0.0) << k << ": nothing stored past the last value";
        EXPECT_NEAR(iae, get(k + ".iae")[0], 1e-10 * get(k + ".iae")[0]);
        EXPECT_NEAR(iae2, get(k + ".iae")[1], 1e-10 * get(k + ".iae")[1]);
        EXPECT_INTACT(o);
    }
}

} // namespace
