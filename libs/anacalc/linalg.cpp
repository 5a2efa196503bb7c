// Inversion and least squares, discrete-to-continuous root tables with
// pole/zero cancellation, and stability margins.
#include "internal.h"
#include "lapack.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <new>

namespace anacalc {

namespace {

inline int32_t linalgFail(double* out, int32_t code) { return errorarray(out, code); }

// Work record for a result of rows x cols doubles: never more than a record,
// since a result that would not fit comes back as a two-double error record.
Record linalgWork(int64_t rows, int64_t cols) {
    // The product is taken in 64 bits so that large counts cannot overflow before the cap applies.
    // The lower bound leaves room for two data values even for a 1 x 1 result, which gets 4
    // doubles and not 3.
    return scratch(std::min<int64_t>(2 + std::max<int64_t>(rows * cols, 2), kMaxRecord));
}

} // namespace

int32_t inv(double* out, double* a) {
    Shape s;
    const int32_t st = validate(a, s);
    if (st != kOk)
        return linalgFail(out, st);
    if (s.rows != s.cols)
        return linalgFail(out, kNotSquare);
    const int n = s.rows;
    const int64_t nn = int64_t(n) * n;
    // A complex matrix has twice as many doubles to check. Elimination does not report NaN, so it
    // has to be caught before the solve.
    if (!allFinite(a + 2, s.complex() ? 2 * nn : nn))
        return linalgFail(out, kSingular);
    std::vector<int> ipiv(static_cast<size_t>(n));
    int info = 0;
    if (!s.complex()) {
        Record A = colmajor(a, n, n);
        std::vector<double> X(static_cast<size_t>(nn), 0.0);
        for (int i = 0; i < n; ++i)
            X[size_t(i + int64_t(i) * n)] = 1.0;
        LapackOneThread();
        dgesv_(&n, &n, A.data(), &n, ipiv.data(), X.data(), &n, &info);
        // A singular matrix has no inverse: say so instead of leaving the
        // caller's record as if it held one.
        if (info != 0)
            return linalgFail(out, kSingular);
        const int32_t zs = zeros(out, n, n);
        if (zs != kOk)
            return zs;
        // X is column-major and the record is row-major, so the indices change places during the
        // copy.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                out[2 + int64_t(i) * n + j] = X[size_t(i + int64_t(j) * n)];
        return kOk;
    }
    // colmajor_cplx delivers each element as a real and imaginary pair side by side, while the
    // caller's record keeps the two parts in separate blocks.
    Record Ai = colmajor_cplx(a, n, n);
    std::vector<std::complex<double>> A(static_cast<size_t>(nn)), X(static_cast<size_t>(nn), 0.0);
    for (int64_t k = 0; k < nn; ++k)
        A[size_t(k)] = {Ai[size_t(2 * k)], Ai[size_t(2 * k + 1)]};
    for (int i = 0; i < n; ++i)
        X[size_t(i + int64_t(i) * n)] = 1.0;
    LapackOneThread();
    zgesv_(&n, &n, A.data(), &n, ipiv.data(), X.data(), &n, &info);
    if (info != 0)
        return linalgFail(out, kSingular);
    // Negative counts mark the result as complex. The imaginary block starts nn entries after the
    // real one.
    const int32_t zs = zeros(out, -n, -n);
    if (zs != kOk)
        return zs;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const std::complex<double> v = X[size_t(i + int64_t(j) * n)];
            out[2 + int64_t(i) * n + j] = v.real();
            out[2 + nn + int64_t(i) * n + j] = v.imag();
        }
    return kOk;
}

// Least squares through the normal equations: out = inverse(a * a') * a * b, the x for which a' *
// x comes closest to b.
int32_t jcff(double* out, double* a, double* b) {
    const int32_t ra = hdr(a[0]), ca = hdr(a[1]);
    if (ra <= 0 || ca <= 0 || hdr(b[0]) <= 0 || hdr(b[1]) <= 0)
        return linalgFail(out, kBadArgs);
    Record t = linalgWork(ra, ca), p = linalgWork(ra, ca), m = linalgWork(ra, ra), mi = linalgWork(ra, ra);
    // Each step runs even after an earlier one failed and then works on that step's error record.
    // The statuses are added up, so with several failures the sum need not equal a single error
    // code.
    int32_t st = transpose(t.data(), a);
    st += mult(m.data(), a, t.data());
    st += inv(mi.data(), m.data());
    st += mult(p.data(), mi.data(), a);
    st += mult(out, p.data(), b);
    return st;
}

int32_t ztos(double* out, double* z, double T) {
    const int32_t r = hdr(z[0]), c = hdr(z[1]);
    // Written as a negated comparison so that a NaN for T is refused too.
    if (r >= 0 || c >= 0 || !(T > 0.0))
        return kBadArgs;
    const int32_t n = -r;
    if (2 + 2 * int64_t(n) > kMaxRecord)
        return kBadArgs;
    out[0] = z[0];
    out[1] = z[1];
    for (int32_t i = 0; i < n; ++i) {
        const double x = z[2 + i], y = z[2 + n + i];
        double sr = 0.0, si = 0.0;
        // Computes s = ln(z) / T, the log of the magnitude for the real part and the angle for the
        // imaginary part. For z = 0.5 and T = 0.1 that is about -6.93. A zero real part has its
        // own branches because y / x would divide by zero, and z = 0, which has no logarithm, maps
        // to 0.
        if (x != 0.0) {
            sr = std::log(std::sqrt(x * x + y * y)) / T;
            si = std::atan(y / x) / T;  // principal value, no quadrant correction
        } else if (y > 0.0) {
            sr = std::log(y) / T;
            si = kHalfPi / T;
        } else if (y < 0.0) {
            sr = std::log(-y) / T;
            si = -kHalfPi / T;
        }
        out[2 + i] = sr;
        out[2 + n + i] = si;
    }
    return kOk;
}

int32_t zfz(double* out, double* p, double T, int32_t mode) {
    const int32_t r = hdr(p[0]), n = hdr(p[1]);
    if (r != 1 || n < 1 || int64_t(n) + 2 > kMaxRecord || T == 0.0 || mode < 0 || mode > 2)
        return kZfzArgs;
    // n - 1 complex roots take 2 + 2(n - 1) = 2n doubles, which leaves one to spare. A constant
    // polynomial passes the check above, but roots refuses it, and that comes back as kZfzRoots.
    Record rt = scratch(2 * int64_t(n) + 1), s = scratch(2 * int64_t(n) + 1);
    if (roots(rt.data(), p) != kOk)
        return kZfzRoots;
    if (ztos(s.data(), rt.data(), T) != kOk)
        return kZfzMap;
    const int32_t m = std::abs(hdr(s[0]));
    double* row[4] = {out + 2, out + 2 + m, out + 2 + 2 * int64_t(m), out + 2 + 3 * int64_t(m)};
    for (int32_t k = 0; k < m; ++k) {
        const double re = s[size_t(2 + k)], im = s[size_t(2 + m + k)];
        // The distance from the origin is the natural frequency, and the damping is positive in
        // the left half plane: -3 + 4i gives 5 and 0.6. A root at the origin gets damping 0
        // instead of 0 / 0.
        const double wn = std::sqrt(re * re + im * im);
        row[0][k] = re;
        row[1][k] = im;
        row[2][k] = wn;
        row[3][k] = wn == 0.0 ? 0.0 : -re / wn;
    }
    out[0] = 4.0;
    out[1] = double(m);
    const double* key = row[mode == 0 ? 2 : mode == 1 ? 3 : 0];
    // Exchange sort in ascending order. Whole columns are swapped so that a root's four values
    // stay together; key points into the table itself and so follows the swaps.
    for (int32_t j = 0; j + 1 < m; ++j)
        for (int32_t k = j + 1; k < m; ++k)
            if (key[k] < key[j])
                for (double* rw : row)
                    std::swap(rw[j], rw[k]);
    return kOk;
}

// Cancels zeros against nearby poles. Both tables come sorted by frequency, and a zero takes the
// first pole within reach in that order, not the nearest one.
int32_t pzcl(double* zeros, double* poles, double* num, double* den, double T) {
    int32_t st = zfz(zeros, num, T, 0);
    if (st != kOk)
        return st;
    if (zfz(poles, den, T, 0) != kOk)
        return kPzclPoles;
    const int32_t mz = hdr(zeros[1]), mp = hdr(poles[1]);
    std::vector<char> zGone, pGone;
    try {
        zGone.assign(size_t(mz), 0);
        pGone.assign(size_t(mp), 0);
    } catch (const std::bad_alloc&) {
        return kNoMem103;
    }
    auto at = [](double* t, int32_t m, int row, int32_t k) -> double& {
        return t[2 + int64_t(row) * m + k];
    };
    for (int32_t i = 0; i < mz; ++i) {
        // The reach grows with frequency and damping, between 5 % and 30 % of the frequency. At
        // 100 rad/s a damping of 0.01 reaches 5 and a damping of 0.7 reaches 30. A zero at the
        // origin has reach 0 and, as the comparison is strict, cancels nothing, not even a pole at
        // the same place.
        const double d = std::clamp(std::fabs(at(zeros, mz, 3, i)), 0.05, 0.3);
        const double reach = d * at(zeros, mz, 2, i);
        for (int32_t j = 0; j < mp; ++j) {
            if (pGone[size_t(j)])
                continue;
            const double dist = chypot(at(zeros, mz, 0, i) - at(poles, mp, 0, j),
                                       at(zeros, mz, 1, i) - at(poles, mp, 1, j));
            if (reach > dist) {
                // Marking both and leaving the loop keeps the cancellation one to one.
                pGone[size_t(j)] = zGone[size_t(i)] = 1;
                break;
            }
        }
    }
    // Fewer columns also mean a shorter row stride, so the survivors are gathered in a separate
    // buffer first; moving them in place could overwrite values still to be read. If all are gone,
    // the table becomes 4 x 0.
    auto compact = [&](double* t, int32_t m, const std::vector<char>& gone) {
        int32_t k = 0;
        for (int32_t i = 0; i < m; ++i)
            k += gone[size_t(i)] ? 0 : 1;
        std::vector<double> keep(static_cast<size_t>(4 * int64_t(k)));
        int32_t c = 0;
        for (int32_t i = 0; i < m; ++i) {
            if (gone[size_t(i)])
                continue;
            for (int row = 0; row < 4; ++row)
                keep[size_t(row * int64_t(k) + c)] = at(t, m, row, i);
            ++c;
        }
        std::copy(keep.begin(), keep.end(), t + 2);
        t[0] = 4.0;
        t[1] = double(k);
    };
    compact(zeros, mz, zGone);
    compact(poles, mp, pGone);
    return kOk;
}

int32_t margin(double* pm, double* gm, double* num, double* den, double T, double lo,
               double hi, int32_t n) {
    Record bd = linalgWork(3, n), g = linalgWork(1, n), ph = linalgWork(1, n), w = linalgWork(1, n);
    const int32_t st = dbode(bd.data(), num, den, lo, hi, n, T);
    // These large margins mean that no crossing was found. A crossing replaces them only with a
    // smaller margin, so the tightest of several is kept.
    pm[0] = 0.0;
    pm[1] = 1800000.0;
    gm[0] = 0.0;
    gm[1] = 1000000.0;
    // A failed response leaves the margins at their starting values.
    if (st != kOk || divide_freq(bd.data(), g.data(), ph.data(), w.data()) != kOk)
        return kOk;
    const double* G = g.data() + 2;
    const double* P = ph.data() + 2;
    const double* W = w.data() + 2;
    for (int32_t k = 0; k + 2 < n; ++k) {
        // A phase margin is read where the gain falls through 0, at the grid point before the
        // crossing and without interpolation. Gains of 1.5 then -0.5 with a phase of -140 give a
        // margin of 40.
        if (G[k] >= 0.0 && G[k + 1] < 0.0 && P[k] + 180.0 < pm[1]) {
            pm[0] = W[k];
            pm[1] = P[k] + 180.0;
        }
        // The same for the phase falling through -180: the margin is how far the gain lies below 0
        // at that point.
        if (P[k] >= -180.0 && P[k + 1] < -180.0 && -G[k] < gm[1]) {
            gm[0] = W[k];
            gm[1] = -G[k];
        }
    }
    return kOk;
}

} // namespace anacalc
