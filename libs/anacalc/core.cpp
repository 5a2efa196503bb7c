// Array core: polynomial and rational evaluation, transpose, sums and
// products of records.
#include "internal.h"
#include "polyeval.h"

namespace anacalc {

namespace {

// Does arithmetic on matrices held as flat arrays of doubles: two header entries with the signed
// sizes, negative for complex values, then the real parts row by row, then the imaginary parts. An
// operation checks its inputs, has zeros() prepare out, then fills it; a refused input or shape
// goes through fail. Sums and products with a 1 x 1 operand expand it into a matrix and call
// themselves once more. rationalval runs polyval into two scratch records and divides them point
// by point. The matrix routines and polyval prepare out before they read the values, so out must
// not overlap an input.
inline int32_t fail(double* out, int32_t code) { return errorarray(out, code); }

inline bool isScalar(const Shape& s) { return s.rows == 1 && s.cols == 1; }

// Value of a 1 x 1 record (imaginary part 0 for a real one).
inline void scalarOf(const double* rec, const Shape& s, double& r, double& i) {
    r = rec[2];
    // The imaginary block starts at 2 + count, which is index 3 only because the record holds a
    // single value.
    i = s.complex() ? rec[3] : 0.0;
}

enum class Op { Add, Sub };

int32_t addsub(double* out, double* a, double* b, Op op) {
    Shape sa, sb;
    int32_t st = validate(a, sa);
    if (st != kOk)
        return fail(out, st);
    st = validate(b, sb);
    if (st != kOk)
        return fail(out, st);
    if (sa.rows == sb.rows && sa.cols == sb.cols) {
        // One complex operand is enough to make the result complex; the sign is carried by both
        // sizes in the header.
        const int32_t kind = (sa.complex() || sb.complex()) ? -1 : 1;
        st = zeros(out, kind * sa.rows, kind * sa.cols);
        if (st != kOk)
            return st;
        const int64_t n = sa.count();
        const double* ar = a + 2;
        const double* br = b + 2;
        double* o = out + 2;
        for (int64_t k = 0; k < n; ++k)
            o[k] = op == Op::Add ? ar[k] + br[k] : ar[k] - br[k];
        if (kind < 0) {
            double* oi = out + 2 + n;
            for (int64_t k = 0; k < n; ++k) {
                // A real operand has no imaginary block, so its part counts as 0 instead of being
                // read past the end of the record.
                const double ai = sa.complex() ? a[2 + n + k] : 0.0;
                const double bi = sb.complex() ? b[2 + n + k] : 0.0;
                oi[k] = op == Op::Add ? ai + bi : ai - bi;
            }
        }
        return kOk;
    }
    if (isScalar(sa) || isScalar(sb)) {
        // Two 1 x 1 operands have equal shapes and were handled above, so exactly one operand is
        // expanded here.
        const bool expandA = isScalar(sa);
        double r, i;
        scalarOf(expandA ? a : b, expandA ? sa : sb, r, i);
        const Shape& other = expandA ? sb : sa;
        Record e = fillarray(other.rows, other.cols, r, i);
        if (e.empty())
            return fail(out, kNoMemory);
        // The expanded record has the other operand's shape, so this call takes the equal-shape
        // path and goes no deeper. The operands keep their places because Sub depends on them: 5
        // minus a 2 x 3 matrix becomes a 2 x 3 matrix of fives minus that matrix.
        return expandA ? addsub(out, e.data(), b, op) : addsub(out, a, e.data(), op);
    }
    return fail(out, kDimMismatch);
}

} // namespace

int32_t add(double* out, double* a, double* b) { return addsub(out, a, b, Op::Add); }
int32_t sub(double* out, double* a, double* b) { return addsub(out, a, b, Op::Sub); }

int32_t mult(double* out, double* a, double* b) {
    Shape sa, sb;
    int32_t st = validate(a, sa);
    if (st != kOk)
        return fail(out, st);
    st = validate(b, sb);
    if (st != kOk)
        return fail(out, st);
    if (sa.cols == sb.rows) {
        const bool ac = sa.complex(), bc = sb.complex();
        const int32_t kind = (ac || bc) ? -1 : 1;
        st = zeros(out, kind * sa.rows, kind * sb.cols);
        if (st != kOk)
            return st;
        const int64_t na = sa.count(), nb = sb.count(), no = int64_t(sa.rows) * sb.cols;
        const double* ar = a + 2;
        // For a real operand this points just past its data; ai and bi are read only under the ac
        // and bc tests.
        const double* ai = a + 2 + na;
        const double* br = b + 2;
        const double* bi = b + 2 + nb;
        double* orr = out + 2;
        double* oi = out + 2 + no;
        for (int32_t i = 0; i < sa.rows; ++i)
            for (int32_t j = 0; j < sb.cols; ++j) {
                const int64_t o = int64_t(i) * sb.cols + j;
                for (int32_t k = 0; k < sa.cols; ++k) {
                    const int64_t ia = int64_t(i) * sa.cols + k;
                    const int64_t ib = int64_t(k) * sb.cols + j;
                    // The products accumulate onto the zeros that zeros() left in out, so that
                    // call cannot be replaced by setting the header alone.
                    orr[o] += ar[ia] * br[ib];
                    if (ac)
                        oi[o] += ai[ia] * br[ib];
                    if (bc)
                        oi[o] += ar[ia] * bi[ib];
                    // j * j = -1 turns this product into a subtraction. For (1 + 2j)(3 + 4j) the
                    // real part is 3 - 8 = -5 and the imaginary part 6 + 4 = 10.
                    if (ac && bc)
                        orr[o] -= ai[ia] * bi[ib];
                }
            }
        return kOk;
    }
    if (isScalar(sa) || isScalar(sb)) {
        const bool expandA = isScalar(sa);
        double r, i;
        scalarOf(expandA ? a : b, expandA ? sa : sb, r, i);
        // The side is chosen so that the inner sizes agree in the second call: a scalar times a 3
        // x 2 matrix uses a 3 x 3 factor on the left, a 4 x 3 matrix times a scalar a 3 x 3 factor
        // on the right.
        const int32_t side = expandA ? sb.rows : sa.cols;
        Record e = eyearray(side, side, r, i);
        if (e.empty())
            return fail(out, kNoMemory);
        return expandA ? mult(out, e.data(), b) : mult(out, a, e.data());
    }
    return fail(out, kDimMismatch);
}

int32_t transpose(double* out, double* a) {
    Shape s;
    int32_t st = validate(a, s);
    if (st != kOk)
        return fail(out, st);
    st = zeros(out, s.kind * s.cols, s.kind * s.rows);
    if (st != kOk)
        return st;
    const int64_t n = s.count();
    // Each block is transposed by itself with its signs kept, so a complex matrix is not
    // conjugated.
    for (int block = 0; block < (s.complex() ? 2 : 1); ++block) {
        const double* src = a + 2 + block * n;
        double* dst = out + 2 + block * n;
        // In a 2 x 3 matrix, element (0, 2) moves from offset 2 to offset 2 * 2 + 0 = 4.
        for (int32_t i = 0; i < s.rows; ++i)
            for (int32_t j = 0; j < s.cols; ++j)
                dst[int64_t(j) * s.rows + i] = src[int64_t(i) * s.cols + j];
    }
    return kOk;
}

namespace {

template <bool PC, bool XC>
void evaluate(double* out, const double* p, int32_t n, const double* x, int32_t m) {
    // Work space for pointValue, n doubles for each of two parts, allocated once and reused for
    // every point.
    std::vector<double> pw(2 * static_cast<size_t>(n));
    const double* xi = x + 2 + m;
    double* oi = out + 2 + m;
    for (int32_t i = 0; i < m; ++i) {
        double vr, vi;
        pointValue<PC, XC>(p + 2, p + 2 + n, n, x[2 + i], XC ? xi[i] : 0.0, pw.data(),
                           pw.data() + n, vr, vi);
        out[2 + i] = vr;
        // A real result has no imaginary block, so vi may be stored only when p or x is complex.
        if (PC || XC)
            oi[i] = vi;
    }
}

} // namespace

int32_t polyval(double* out, double* p, double* x) {
    Shape ps, xs;
    int32_t st = polycheck(p, ps);
    if (st != kOk)
        return fail(out, st);
    st = vectorcheck(x, xs);
    if (st != kOk)
        return fail(out, st);
    const int32_t n = ps.cols, m = xs.cols;
    const bool pc = ps.complex(), xc = xs.complex();
    const int32_t kind = (pc || xc) ? -1 : 1;
    st = zeros(out, kind, kind * m);
    if (st != kOk)
        return st;
    // Limits a column of n values, complex when x is. The result's size was checked first, so when
    // both are too large the caller gets the status from zeros().
    if (recordSize(n, 1, xc ? -1 : 1) > kMaxRecord)
        return fail(out, kTooLarge);
    if (pc)
        xc ? evaluate<true, true>(out, p, n, x, m) : evaluate<true, false>(out, p, n, x, m);
    else
        xc ? evaluate<false, true>(out, p, n, x, m) : evaluate<false, false>(out, p, n, x, m);
    return kOk;
}

int32_t rationalval(double* out, double* num, double* den, double* x) {
    Shape xs;
    // Whatever vectorcheck objects to in x is reported as kBadArgs, not under its own code.
    if (vectorcheck(x, xs) != kOk)
        return fail(out, kBadArgs);
    const int64_t m = xs.cols;
    // 2 * m + 2 is the size of a complex row of m points, the larger of the two kinds, so either
    // polyval result fits: 100 points need 202 doubles.
    if (2 * m + 2 > kMaxRecord)
        return fail(out, kTooManyPoints);
    Record nv = scratch(2 * m + 2), dv = scratch(2 * m + 2);
    int32_t st = polyval(nv.data(), num, x);
    if (st != kOk)
        return fail(out, st);
    st = polyval(dv.data(), den, x);
    if (st != kOk)
        return fail(out, st);
    // polyval signs the row count of its result, so a negative first entry means an imaginary
    // block follows.
    const bool nc = nv[0] < 0, dc = dv[0] < 0;
    const int32_t kind = (nc || dc) ? -1 : 1;
    st = zeros(out, kind, kind * int32_t(m));
    if (st != kOk)
        return st;
    const double* nr = nv.data() + 2;
    const double* ni = nv.data() + 2 + m;
    const double* dr = dv.data() + 2;
    const double* di = dv.data() + 2 + m;
    double* orr = out + 2;
    double* oi = out + 2 + m;
    for (int64_t i = 0; i < m; ++i) {
        if (!dc) {
            // A zero denominator leaves the 0 that zeros() stored, so 5 / 0 gives 0 here and not
            // infinity.
            if (dr[i] == 0.0)
                continue;
            orr[i] = nr[i] / dr[i];
            if (nc)
                oi[i] = ni[i] / dr[i];
        } else {
            if (chypot(dr[i], di[i]) == 0.0)
                continue;
            // A complex denominator makes the result complex, so oi[i] exists even when the
            // numerator is real.
            cdivide(nr[i], nc ? ni[i] : 0.0, dr[i], di[i], orr[i], oi[i]);
        }
    }
    return kOk;
}

} // namespace anacalc
