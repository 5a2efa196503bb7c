// Polynomial and rational evaluation, transpose, sums and products.
#include "anacalc.h"
#include "testutil.h"

using namespace actest;

namespace {

// The leading zeros are removed in the input itself: {0, 0, 3, 1} becomes a record of two
// coefficients, 3x + 1, which gives 7 at x = 2. A caller that uses p again therefore finds a
// shorter record.
TEST(Polyval, StripsLeadingZerosInTheCallersRecord) {
    Buf p = Buf::of(rec(1, 4, {0, 0, 3, 1}));
    Buf x = Buf::of(rec(1, 1, {2}));
    Buf out(3);
    ASSERT_EQ(polyval(out.p(), p.p(), x.p()), 0);
    EXPECT_EQ(out.data(0, 3), (std::vector<double>{1, 1, 7}));
    EXPECT_EQ(p.data(0, 4), (std::vector<double>{1, 2, 3, 1}));
    EXPECT_INTACT(out);

    // Stripping stops at the last coefficient, so a polynomial of zeros keeps one 0 and stays a
    // valid 1 x 1 record, whose value is 0 at each point.
    Buf z = Buf::of(rec(1, 3, {0, 0, 0}));
    Buf x3 = Buf::of(rec(3, 1, {1, 2, 3}));
    Buf out3(5);
    ASSERT_EQ(polyval(out3.p(), z.p(), x3.p()), 0);
    EXPECT_EQ(out3.data(0, 5), (std::vector<double>{1, 3, 0, 0, 0}));
    EXPECT_EQ(z.data(0, 3), (std::vector<double>{1, 1, 0}));
    EXPECT_EQ(x3[0], 1);
    EXPECT_EQ(x3[1], 3) << "a column of points is rewritten as a row";
    EXPECT_INTACT(out3);
}

TEST(Polyval, RealPolynomialAtComplexPoints) {
    // p = x^2 + 1 at j, 2 (imaginary part exactly 0 after a complex point), 1 + j.
    Buf p = Buf::of(rec(1, 3, {1, 0, 1}));
    Buf x = Buf::of(crec(1, 3, {0, 2, 1}, {1, 0, 1}));
    // Three complex results need 2 + 2 * 3 = 8 doubles: real parts in [2..4], imaginary parts in
    // [5..7].
    Buf out(8);
    ASSERT_EQ(polyval(out.p(), p.p(), x.p()), 0);
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(out[1], -3);
    EXPECT_EQ(out[2], 0);   // j^2 + 1
    EXPECT_EQ(out[3], 5);   // real point
    EXPECT_EQ(out[4], 1);   // (1+j)^2 + 1 = 1 + 2j
    EXPECT_EQ(out[5], 0);
    EXPECT_EQ(out[6], 0) << "a point with imaginary part 0 gives a real value";
    EXPECT_EQ(out[7], 2);
    EXPECT_INTACT(out);
}

// A refused call leaves the error record {0, code} in the output and returns the same code. An
// error record given as input hands its own code on, as the 9 in the first case.
TEST(Polyval, StatusTable) {
    struct C {
        const char* name;
        std::vector<double> p, x;
        int32_t status;
    } cases[] = {
        {"error record p", {0, 9}, rec(1, 1, {1}), 9},
        {"empty record p [0, 0] is refused", {0, 0}, rec(1, 1, {1}), 1},
        {"mixed-sign header", {2, -1, 1, 1}, rec(1, 1, {1}), 1},
        {"p not a vector", rec(2, 2, {1, 2, 3, 4}), rec(1, 1, {1}), 4},
        {"x not a vector", rec(1, 1, {1}), rec(2, 2, {1, 2, 3, 4}), 4},
        {"p beyond the limit", {1, 40000}, rec(1, 1, {1}), 512},
    };
    // The record of 40000 coefficients consists of its header alone, so it has to be refused from
    // the header before any coefficient is read.
    for (auto& c : cases) {
        Buf p = Buf::of(c.p), x = Buf::of(c.x), out(6);
        EXPECT_EQ(polyval(out.p(), p.p(), x.p()), c.status) << c.name;
        EXPECT_EQ(out[0], 0) << c.name;
        EXPECT_EQ(out[1], c.status) << c.name;
        EXPECT_INTACT(out);
    }
}

// (x + 1)/(x - 1) at 0, 1 and 3 gives -1, then 0 in place of a division by zero, then 4/2 = 2. A
// zero in the result therefore need not be a zero of the numerator.
TEST(Rationalval, ZeroDenominatorGivesZeroAndCodesAreTranslated) {
    Buf num = Buf::of(rec(1, 2, {1, 1})), den = Buf::of(rec(1, 2, {1, -1}));
    Buf x = Buf::of(rec(1, 3, {0, 1, 3}));
    Buf out(5);
    ASSERT_EQ(rationalval(out.p(), num.p(), den.p(), x.p()), 0);
    EXPECT_EQ(out.data(0, 5), (std::vector<double>{1, 3, -1, 0, 2}));
    EXPECT_INTACT(out);

    // Complex denominator value 0 at x = j: (x+1)/(x^2+1).
    Buf numc = Buf::of(rec(1, 2, {1, 1})), denc = Buf::of(rec(1, 3, {1, 0, 1}));
    Buf xc = Buf::of(crec(1, 2, {0, 1}, {1, 1}));
    Buf outc(6);
    ASSERT_EQ(rationalval(outc.p(), numc.p(), denc.p(), xc.p()), 0);
    // Real and imaginary part of the first point lie at [2] and [4], since the two real parts come
    // first; both must be 0 where the denominator vanishes.
    EXPECT_EQ(outc[2], 0);
    EXPECT_EQ(outc[4], 0);
    // (2+j)/(1+2j) = (4 - 3j)/5
    EXPECT_DOUBLE_EQ(outc[3], 0.8);
    EXPECT_DOUBLE_EQ(outc[5], -0.6);
    EXPECT_INTACT(outc);

    // Faults of the point record are reported under this function's own codes 100 and 101, while
    // those of the numerator come through unchanged.
    struct C {
        const char* name;
        std::vector<double> num, x;
        int32_t status;
    } cases[] = {
        {"x an error record gives 100, not its code", rec(1, 1, {1}), {0, 7}, 100},
        {"x not a vector", rec(1, 1, {1}), rec(2, 2, {1, 2, 3, 4}), 100},
        {"more than 16383 points", rec(1, 1, {1}), {1, 16384}, 101},
        {"bad numerator passes its code", {0, 33}, rec(1, 1, {1}), 33},
    };
    for (auto& c : cases) {
        std::vector<double> xs = c.x;
        // The points are padded to 2 + 16384 doubles so that the header naming 16384 points has
        // storage behind it. The header stays as given, so the shorter cases are still judged by
        // their own shape.
        xs.resize(std::max<size_t>(xs.size(), 16386), 0.0);
        Buf n = Buf::of(c.num), d = Buf::of(rec(1, 1, {1})), x2 = Buf::of(xs), o(8);
        EXPECT_EQ(rationalval(o.p(), n.p(), d.p(), x2.p()), c.status) << c.name;
        EXPECT_EQ(o[1], c.status) << c.name;
        EXPECT_INTACT(o);
    }
}

TEST(AddSub, ScalarExpansionAndMismatch) {
    Buf s = Buf::of(crec(1, 1, {2}, {0})), m = Buf::of(rec(2, 2, {1, 2, 3, 4}));
    Buf out(6);
    ASSERT_EQ(add(out.p(), s.p(), m.p()), 0);
    EXPECT_EQ(out.data(0, 6), (std::vector<double>{2, 2, 3, 4, 5, 6}))
        << "a complex scalar with imaginary part 0 expands as a real record";
    EXPECT_INTACT(out);

    Buf sc = Buf::of(rec(1, 1, {10})), out2(6);
    // The order of the operands holds when the scalar is the left one: 10 - 1 = 9, not 1 - 10.
    ASSERT_EQ(sub(out2.p(), sc.p(), m.p()), 0);
    EXPECT_EQ(out2.data(0, 6), (std::vector<double>{2, 2, 9, 8, 7, 6}));
    EXPECT_INTACT(out2);

    Buf a = Buf::of(rec(2, 3, {1, 2, 3, 4, 5, 6})), b = Buf::of(rec(3, 2, {1, 2, 3, 4, 5, 6}));
    Buf out3(8);
    // Both matrices have six elements, but 2 x 3 and 3 x 2 must not be added element by element:
    // the shapes are compared, not the counts.
    EXPECT_EQ(add(out3.p(), a.p(), b.p()), 8);
    EXPECT_EQ(out3[0], 0);
    EXPECT_EQ(out3[1], 8);

    // Complex minus real: the imaginary block is 0 - 0 where b has none.
    Buf c = Buf::of(crec(1, 2, {1, 2}, {3, 4})), r = Buf::of(rec(1, 2, {1, 1}));
    Buf out4(6);
    ASSERT_EQ(sub(out4.p(), c.p(), r.p()), 0);
    // The real parts are 1 - 1 and 2 - 1; the imaginary parts 3 and 4 pass through, and the result
    // stays complex.
    EXPECT_EQ(out4.data(0, 6), (std::vector<double>{-1, -2, 0, 1, 3, 4}));
    EXPECT_INTACT(out4);
}

// (1 + j)(2 - j) = 3 + j. The real product shows that matrices are stored row by row: the first
// element is 1 * 5 + 2 * 7 = 19 and the second 1 * 6 + 2 * 8 = 22.
TEST(Mult, ProductsExpansionAndLimits) {
    // (1+j)(2 - j) for a 1x1 pair; a 2x2 real product.
    Buf a = Buf::of(crec(1, 1, {1}, {1})), b = Buf::of(crec(1, 1, {2}, {-1})), o(4);
    ASSERT_EQ(mult(o.p(), a.p(), b.p()), 0);
    EXPECT_EQ(o.data(0, 4), (std::vector<double>{-1, -1, 3, 1}));
    EXPECT_INTACT(o);
    Buf m1 = Buf::of(rec(2, 2, {1, 2, 3, 4})), m2 = Buf::of(rec(2, 2, {5, 6, 7, 8})), o2(6);
    ASSERT_EQ(mult(o2.p(), m1.p(), m2.p()), 0);
    EXPECT_EQ(o2.data(0, 6), (std::vector<double>{2, 2, 19, 22, 43, 50}));
    EXPECT_INTACT(o2);

    // 1 x 1 by 1 x n is an ordinary product.
    Buf s = Buf::of(rec(1, 1, {3})), v = Buf::of(rec(1, 3, {1, 2, 3})), o3(5);
    ASSERT_EQ(mult(o3.p(), s.p(), v.p()), 0);
    EXPECT_EQ(o3.data(0, 5), (std::vector<double>{1, 3, 3, 6, 9}));
    // Scalar on the right of a 2 x 2: expansion through the diagonal record.
    Buf o4(6);
    ASSERT_EQ(mult(o4.p(), m1.p(), s.p()), 0);
    EXPECT_EQ(o4.data(0, 6), (std::vector<double>{2, 2, 3, 6, 9, 12}));

    // A column and a row of 200 ones each fit easily, but combining them calls for 200 * 200 =
    // 40000 elements. The two calls below reach that size in different places, in the expanded
    // scalar and in the product, and the code tells which.
    std::vector<double> col(202, 1.0);
    col[0] = 200;
    col[1] = 1;
    std::vector<double> row(202, 1.0);
    row[0] = 1;
    row[1] = 200;
    Buf c = Buf::of(col), r = Buf::of(row), o5(8);
    EXPECT_EQ(mult(o5.p(), s.p(), c.p()), 1024) << "the 200 x 200 diagonal record cannot be made";
    EXPECT_EQ(o5[1], 1024);
    EXPECT_EQ(mult(o5.p(), c.p(), r.p()), 512) << "the 200 x 200 product exceeds the limit";
    EXPECT_EQ(o5[1], 512);
    Buf x = Buf::of(rec(2, 3, {1, 2, 3, 4, 5, 6}));
    // Neither operand is 1 x 1, so nothing can be expanded and the inner sizes 3 and 2 simply do
    // not match.
    EXPECT_EQ(mult(o5.p(), x.p(), x.p()), 8);
    EXPECT_INTACT(o5);
}

TEST(Transpose, ComplexBlocksBothTransposed) {
    // 2 + 2 * 6 = 14 doubles. Each block is transposed on its own and the imaginary parts keep
    // their sign, so this is the plain transpose, not the conjugate one.
    Buf a = Buf::of(crec(2, 3, {1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12})), o(14);
    ASSERT_EQ(transpose(o.p(), a.p()), 0);
    EXPECT_EQ(o.data(0, 14),
              (std::vector<double>{-3, -2, 1, 4, 2, 5, 3, 6, 7, 10, 8, 11, 9, 12}));
    EXPECT_INTACT(o);
    Buf e = Buf::of({0, 16}), o2(4);
    // An error record passes through with its code, so a failure early in a chain of calls is
    // still visible at the end.
    EXPECT_EQ(transpose(o2.p(), e.p()), 16);
    EXPECT_EQ(o2[1], 16);
}

} // namespace
