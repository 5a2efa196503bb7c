// Cutting, joining, splitting, signs, differences, the plain product, root
// sorting and mapping, polynomials from roots, convolution, first-order
// factors.
#include "anacalc.h"
#include "testutil.h"

#include <cmath>
#include <functional>

using namespace actest;

namespace {

using UtilsV = std::vector<double>;

// Row and column numbers count from 1 and both ends are included; values lie row after row behind
// the two header numbers.
TEST(Utilities, CutAndJoin) {
    Buf b = Buf::of(rec(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // With 0 rows the left operand adds nothing, so rows 2 to 2 of b are the whole result: header
    // 1 x 3 and the values 4, 5, 6.
    Buf empty = Buf::of({0, 3}), o(5);
    ASSERT_EQ(apndRow(o.p(), empty.p(), b.p(), 2, 2), 0);
    EXPECT_EQ(o.data(0, 5), (UtilsV{1, 3, 4, 5, 6}));
    EXPECT_INTACT(o);

    // Appending in place.
    Buf a = Buf::of(rec(1, 3, {0, 0, 0}), 11);
    // One row of a plus rows 3 and 4 of b make 3 x 3, so the buffer needs 2 + 9 = 11 doubles. The
    // output may be the first input because new rows go behind the old ones.
    ASSERT_EQ(apndRow(a.p(), a.p(), b.p(), 3, 4), 0);
    EXPECT_EQ(a.data(0, 11), (UtilsV{3, 3, 0, 0, 0, 7, 8, 9, 10, 11, 12}));
    EXPECT_INTACT(a);

    // Appended columns cannot simply go to the end: each output row is a row of a1 followed by
    // columns 2 to 3 of the same row of b3, so 1 is followed by 11 and 12, then 2 by 21 and 22.
    Buf a1 = Buf::of(rec(2, 1, {1, 2}));
    Buf b3 = Buf::of(rec(2, 3, {10, 11, 12, 20, 21, 22})), oc(8);
    ASSERT_EQ(apndColumn(oc.p(), a1.p(), b3.p(), 2, 3), 0);
    EXPECT_EQ(oc.data(0, 8), (UtilsV{2, 3, 1, 11, 12, 2, 21, 22}));
    EXPECT_INTACT(oc);

    // og is sized for the larger of the two results: the column takes 4 doubles and the row after
    // it takes 5.
    Buf m = Buf::of(rec(2, 3, {1, 2, 3, 4, 5, 6})), og(5);
    ASSERT_EQ(getColumn(og.p(), m.p(), 3, 3), 0);
    EXPECT_EQ(og.data(0, 4), (UtilsV{2, 1, 3, 6}));
    ASSERT_EQ(getRow(og.p(), m.p(), 2, 2), 0);
    EXPECT_EQ(og.data(0, 5), (UtilsV{1, 3, 4, 5, 6}));
    EXPECT_INTACT(og);
}

TEST(Utilities, BadArgumentsGiveTheFailureOutput) {
    Buf m23 = Buf::of(rec(2, 3, {1, 2, 3, 4, 5, 6})), m24 = Buf::of(rec(2, 4, {1, 2, 3, 4, 5, 6, 7, 8}));
    // Six values, so the steps 0 and 7 used with Mdiff below lie just outside 1 to 6.
    Buf d = Buf::of(rec(1, 6, {1, 4, 1, 3, 6, 10}));
    // Only a header, with none of the 40000 values it announces: the call has to be refused from
    // the sizes alone, before a value is read.
    Buf huge = Buf::of({20000, 2});
    // The inputs are bound inside each call, so the loop below can hand every case a fresh output
    // buffer.
    struct C {
        const char* name;
        std::function<int32_t(double*)> call;
    } cases[] = {
        {"apndRow column counts differ", [&](double* o) { return apndRow(o, m23.p(), m24.p(), 1, 1); }},
        {"apndRow end past b", [&](double* o) { return apndRow(o, m23.p(), m23.p(), 1, 3); }},
        {"apndRow start 0", [&](double* o) { return apndRow(o, m23.p(), m23.p(), 0, 1); }},
        {"apndRow result beyond the limit", [&](double* o) { return apndRow(o, huge.p(), huge.p(), 1, 20000); }},
        {"apndColumn row counts differ", [&](double* o) { return apndColumn(o, d.p(), m23.p(), 1, 1); }},
        {"getColumn end 4", [&](double* o) { return getColumn(o, m23.p(), 3, 4); }},
        {"getRow end before start", [&](double* o) { return getRow(o, m23.p(), 2, 1); }},
        {"Mdiff k = 0", [&](double* o) { return Mdiff(o, d.p(), 0); }},
        {"Mdiff k = 7", [&](double* o) { return Mdiff(o, d.p(), 7); }},
        {"mulr inner dimensions differ", [&](double* o) { return mulr(o, m23.p(), m24.p()); }},
        {"mulr complex", [&](double* o) {
             // Negative sizes in the header mark the record as complex, which mulr refuses.
             Buf c = Buf::of(crec(1, 1, {1}, {1}));
             return mulr(o, c.p(), m23.p());
         }},
    };
    for (auto& c : cases) {
        // The fill of 5.0 reveals a write inside the buffer but behind the header, which the guard
        // zone would not notice.
        Buf o(10, 5.0);
        EXPECT_EQ(c.call(o.p()), 100) << c.name;
        EXPECT_EQ(o[0], 0) << c.name;
        EXPECT_EQ(o[1], 0) << c.name;
        EXPECT_EQ(o[2], 5.0) << c.name << ": nothing behind the failure output";
        EXPECT_INTACT(o);
    }
}

TEST(Utilities, DifferencesSignsAndProduct) {
    // With step 2 the later values subtract the one two places back, 6 - 1 = 5 and 10 - 3 = 7,
    // while the first two subtract the first value: 1 - 1 = 0 and 3 - 1 = 2. The result keeps the
    // input's length.
    Buf d = Buf::of(rec(1, 4, {1, 3, 6, 10})), o(6);
    ASSERT_EQ(Mdiff(o.p(), d.p(), 2), 0);
    EXPECT_EQ(o.data(0, 6), (UtilsV{1, 4, 0, 2, 5, 7}));
    EXPECT_INTACT(o);

    Buf s = Buf::of(rec(1, 3, {-2, 0, 5})), os(5);
    ASSERT_EQ(Msign(os.p(), s.p()), 0);
    EXPECT_EQ(os.data(0, 5), (UtilsV{1, 3, -1, 0, 1}));
    ASSERT_EQ(Msign(s.p(), s.p()), 0) << "in place";
    EXPECT_EQ(s.data(0, 5), (UtilsV{1, 3, -1, 0, 1}));
    // NaN is neither above nor below zero; its sign must come out as 0, not as NaN.
    Buf nan = Buf::of(rec(1, 1, {NAN})), on(3);
    ASSERT_EQ(Msign(on.p(), nan.p()), 0);
    EXPECT_EQ(on[2], 0);
    EXPECT_INTACT(os);

    // The product is y times x, 3 x 2 by 2 x 1: the rows of y give 1*1 + 0*2 = 1, 0*1 + 1*2 = 2
    // and 1*1 + 1*2 = 3.
    Buf x = Buf::of(rec(2, 1, {1, 2})), y = Buf::of(rec(3, 2, {1, 0, 0, 1, 1, 1})), om(5);
    ASSERT_EQ(mulr(om.p(), x.p(), y.p()), 0);
    EXPECT_EQ(om.data(0, 5), (UtilsV{3, 1, 1, 2, 3})) << "the left factor is the third argument";
    // A 1 x 1 factor scales the other record, although 1 x 1 by 2 x 1 does not fit as a matrix
    // product.
    Buf k = Buf::of(rec(1, 1, {2})), ok(4);
    ASSERT_EQ(mulr(ok.p(), x.p(), k.p()), 0);
    EXPECT_EQ(ok.data(0, 4), (UtilsV{2, 1, 2, 4}));
    EXPECT_INTACT(om);
    EXPECT_INTACT(ok);
}

TEST(Utilities, Splitting) {
    // The first row becomes the numerator and the second the denominator, each as a record of one
    // row.
    Buf tf = Buf::of(rec(2, 3, {0.1, 0.2, 0.3, 1, -1.5, 0.7})), num(5), den(5);
    ASSERT_EQ(divide_tf(tf.p(), num.p(), den.p()), 0);
    EXPECT_EQ(num.data(0, 5), (UtilsV{1, 3, 0.1, 0.2, 0.3}));
    EXPECT_EQ(den.data(0, 5), (UtilsV{1, 3, 1, -1.5, 0.7}));
    EXPECT_INTACT(num);
    EXPECT_INTACT(den);
    // A record without rows cannot be split. One buffer can serve as both outputs here because a
    // failure may change nothing behind the header.
    Buf e = Buf::of({0, 5}), untouched(5, 9.0);
    EXPECT_EQ(divide_tf(e.p(), untouched.p(), untouched.p()), 4);
    EXPECT_EQ(untouched[1], 0.0);
    EXPECT_EQ(untouched[2], 9.0);
    Buf one = Buf::of(rec(1, 3, {1, 2, 3}));
    EXPECT_EQ(divide_tf(one.p(), untouched.p(), untouched.p()), 4) << "one row only";
    EXPECT_EQ(untouched[2], 9.0);

    // Three rows of 300, each value equal to its index, so a value tells where it came from: gain
    // is 0 to 299, phase starts at 300 and the last frequency is 899.
    UtilsV b(2 + 900);
    b[0] = 3;
    b[1] = 300;
    for (int i = 0; i < 900; ++i)
        b[size_t(2 + i)] = i;
    Buf bode = Buf::of(b), g(302), ph(302), w(302);
    ASSERT_EQ(divide_freq(bode.p(), g.p(), ph.p(), w.p()), 0);
    EXPECT_EQ(g[1], 300);
    EXPECT_EQ(ph[2], 300);
    EXPECT_EQ(w[301], 899);
    EXPECT_INTACT(g);
    EXPECT_INTACT(ph);
    EXPECT_INTACT(w);

    // The header counts groups of four, not values: 1 x 2 stands for eight doubles. The outputs
    // take the fourth, third and first value of each group; the second, 11 and 21, goes nowhere.
    Buf grouped = Buf::of({1, 2, 10, 11, 12, 13, 20, 21, 22, 23}), o1(4), o2(4), o3(4);
    ASSERT_EQ(divide_array(grouped.p(), o1.p(), o2.p(), o3.p()), 0);
    EXPECT_EQ(o1.data(0, 4), (UtilsV{1, 2, 13, 23}));
    EXPECT_EQ(o2.data(0, 4), (UtilsV{1, 2, 12, 22}));
    EXPECT_EQ(o3.data(0, 4), (UtilsV{1, 2, 10, 20}));
    EXPECT_INTACT(o1);
    EXPECT_INTACT(o3);
}

TEST(Utilities, CopyCopiesHeaderAndRealExtent) {
    // The extent is the product of the two sizes, and -1 times -2 is 2: only the real values 1 and
    // 2 follow the header, and the fill of 7 stays where 3 and 4 would go.
    Buf src = Buf::of(crec(1, 2, {1, 2}, {3, 4})), dst(6, 7.0);
    ASSERT_EQ(copy(dst.p(), src.p()), 0);
    EXPECT_EQ(dst.data(0, 6), (UtilsV{-1, -2, 1, 2, 7, 7})) << "the imaginary block is not counted";
    // 0 times 9 gives no values, but the header is still copied whole, so the 9 in its second
    // place survives.
    Buf err = Buf::of({0, 9}), d2(3, 7.0);
    ASSERT_EQ(copy(d2.p(), err.p()), 0);
    EXPECT_EQ(d2.data(0, 3), (UtilsV{0, 9, 7}));
    Buf bogus = Buf::of({1e6, 1e6}), d3(4, 7.0);
    EXPECT_EQ(copy(d3.p(), bogus.p()), 512) << "a header beyond any record is not copied";
    EXPECT_EQ(d3[0], 0.0);
    EXPECT_EQ(d3[2], 7.0);
    EXPECT_INTACT(dst);
    EXPECT_INTACT(d3);
}

TEST(Roots, SortMapBuild) {
    // The real root -0.5 moves to the front, and the pair follows with its negative imaginary part
    // first. Here, as in poly and conv, the output is the last argument, while z2s takes its
    // outputs first.
    Buf p = Buf::of(crec(3, 1, {-1, -1, -0.5}, {2, -2, 0})), q(8);
    ASSERT_EQ(cf_sort(p.p(), q.p()), 0);
    EXPECT_EQ(q.data(0, 8), (UtilsV{-3, -1, -0.5, -1, -1, 0, -2, 2}));
    EXPECT_INTACT(q);

    // The mapping is s = ln(z) / T: ln(exp(-0.5)) / 0.001 = -500, with magnitude 500. There is one
    // root, so the second place of mag keeps its -1.
    Buf z = Buf::of(crec(1, 1, {std::exp(-0.5)}, {0})), s1(4), s2(4);
    double mag[2] = {0, -1};
    ASSERT_EQ(z2s(s1.p(), s2.p(), mag, z.p(), 0.001), 0);
    EXPECT_NEAR(s1[2], -500, 1e-9);
    EXPECT_EQ(s1[3], 0);
    EXPECT_EQ(s2.data(0, 4), s1.data(0, 4));
    EXPECT_NEAR(mag[0], 500, 1e-9);
    EXPECT_EQ(mag[1], -1);
    EXPECT_INTACT(s1);
    Buf real = Buf::of(rec(1, 1, {0.5})), r1(3, 7.0), r2(3, 7.0);
    ASSERT_EQ(z2s(r1.p(), r2.p(), mag, real.p(), 0.001), 0);
    EXPECT_EQ(r1.data(0, 3), (UtilsV{1, 1, 7})) << "a real record gets only its header";

    // (s + 1)(s + 2) = s^2 + 3s + 2, highest power first.
    Buf rts = Buf::of(crec(2, 1, {-1, -2}, {0, 0})), pp(5);
    ASSERT_EQ(poly(rts.p(), pp.p()), 0);
    EXPECT_EQ(pp.data(0, 5), (UtilsV{1, 3, 1, 3, 2}));
    EXPECT_INTACT(pp);
    // A conjugate pair gives real coefficients: (s + 1)^2 + 4 = s^2 + 2s + 5.
    Buf pair = Buf::of(crec(2, 1, {-1, -1}, {2, -2})), pp2(5);
    ASSERT_EQ(poly(pair.p(), pp2.p()), 0);
    EXPECT_EQ(pp2.data(0, 5), (UtilsV{1, 3, 1, 2, 5}));
    // Without roots the polynomial is the constant 1, whatever the second header value says.
    Buf none = Buf::of({0, 32}), pp3(3);
    ASSERT_EQ(poly(none.p(), pp3.p()), 0);
    EXPECT_EQ(pp3.data(0, 3), (UtilsV{1, 1, 1}));
    EXPECT_INTACT(pp3);
}

TEST(Polynomials, ConvolutionAndFactor) {
    Buf a = Buf::of(rec(1, 2, {1, 1})), b = Buf::of(rec(1, 2, {1, 2})), o(5);
    ASSERT_EQ(conv(a.p(), b.p(), o.p()), 0);
    EXPECT_EQ(o.data(0, 5), (UtilsV{1, 3, 1, 3, 2}));
    EXPECT_INTACT(o);
    // Operands of unequal length: 4 and 2 coefficients give 4 + 2 - 1 = 5, for instance 3*2 + 4*1
    // = 10 in the fourth place.
    Buf l = Buf::of(rec(1, 4, {1, -2, 3, 4})), o2(7);
    ASSERT_EQ(conv(l.p(), b.p(), o2.p()), 0);
    EXPECT_EQ(o2.data(0, 7), (UtilsV{1, 5, 1, 0, -1, 10, 8}));
    EXPECT_INTACT(o2);
    // An operand with 0 coefficients and one with 1 give 0 + 1 - 1 = 0: only the header is written
    // and the 7 behind it stays.
    Buf e = Buf::of({1, 0}), c1 = Buf::of(rec(1, 1, {3})), o3(3, 7.0);
    ASSERT_EQ(conv(e.p(), c1.p(), o3.p()), 0);
    EXPECT_EQ(o3.data(0, 3), (UtilsV{1, 0, 7}));

    // Against the plain sum over zero-padded copies, bit for bit, also with
    // infinite and undefined coefficients (0 times infinity counts).
    const double inf = INFINITY;
    const std::pair<UtilsV, UtilsV> cases[] = {
        {{1.5, -2.25, 3e-3, 7, 0.5}, {2, -1, 0.125}},
        {{1, 2}, {3, -4, 5, 6, -7}},
        {{inf, 1, 2}, {1, 2, 3, 4, 5, 6}},
        {{1, 2, 3, 4, 5}, {2, NAN, 1}},
        {{1, -inf}, {2, 3, 4}},
    };
    for (const auto& [x, y] : cases) {
        // N is one more than the number of result coefficients. Padding both copies to N + 1 keeps
        // px[k - m] and py[k - m] in range for each k used.
        const size_t N = x.size() + y.size();
        UtilsV px(N + 1, 0.0), py(N + 1, 0.0);
        std::copy(x.begin(), x.end(), px.begin());
        std::copy(y.begin(), y.end(), py.begin());
        UtilsV expect;
        for (size_t k = 0; k + 2 <= N; ++k) {
            double sum = 0;
            // The index m walks up the longer operand, or y when the lengths are equal. The order
            // of the additions decides the rounding, so swapping it could break the exact
            // comparison. Padding zeros take part: for {inf, 1, 2} and six coefficients, k = 6
            // includes inf * 0, which makes the sum NaN.
            for (size_t m = 0; m <= k; ++m)
                sum += x.size() > y.size() ? px[m] * py[k - m] : px[k - m] * py[m];
            expect.push_back(sum);
        }
        UtilsV rx{1, double(x.size())}, ry{1, double(y.size())};
        rx.insert(rx.end(), x.begin(), x.end());
        ry.insert(ry.end(), y.begin(), y.end());
        // Two header doubles and N - 1 coefficients fill this buffer exactly, so one coefficient
        // too many lands in the guard zone.
        Buf bx = Buf::of(rx), by = Buf::of(ry), out(N + 1);
        ASSERT_EQ(conv(bx.p(), by.p(), out.p()), 0);
        for (size_t k = 0; k < expect.size(); ++k) {
            // NaN is unequal even to itself, so an expected NaN needs its own check.
            if (std::isnan(expect[k]))
                EXPECT_TRUE(std::isnan(out[2 + k])) << k;
            else
                EXPECT_EQ(out[2 + k], expect[k]) << k;
        }
        EXPECT_INTACT(out);
    }

    // The product replaces p: 2, then 2*4 + 3*1 = 11, then 3*4 = 12. p therefore needs room for
    // one more value than it brings, 5 doubles in all.
    Buf p = Buf::of(rec(1, 2, {2, 3}), 5), f = Buf::of(rec(1, 2, {1, 4}));
    ASSERT_EQ(polmult(p.p(), f.p(), 2), 0);
    EXPECT_EQ(p.data(0, 5), (UtilsV{1, 2, 2, 11, 12})) << "header k, k + 1 values";
    EXPECT_INTACT(p);
    // With k = 1 polmult returns 4 and leaves the record as it was.
    Buf p1 = Buf::of(rec(1, 1, {2}), 4);
    EXPECT_EQ(polmult(p1.p(), f.p(), 1), 4);
    EXPECT_EQ(p1.data(0, 3), (UtilsV{1, 1, 2}));
}

} // namespace
