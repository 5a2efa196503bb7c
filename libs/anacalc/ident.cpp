// Least-squares ARX fit, logarithmic grids, eigenvalues and polynomial roots.
#include "internal.h"
#include "lapack.h"

#include <algorithm>
#include <cmath>

namespace anacalc {

namespace {

// Failure exit shared by the routines here: the code goes to errorarray together with the result
// array, and its return value becomes the routine's own. A failing zeros call is the exception, as
// its status is handed back unchanged.
inline int32_t identFail(double* out, int32_t code) { return errorarray(out, code); }

// Four sums of products over the same range at once: each sum still runs in
// ascending order of its terms (the same rounding as one sum at a time), but
// the four independent chains overlap in the processor.
inline void dot4(const double* a, const double* b0, const double* b1, const double* b2,
                 const double* b3, int64_t n, double s[4]) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int64_t t = 0; t < n; ++t) {
        const double x = a[t];
        s0 += x * b0[t];
        s1 += x * b1[t];
        s2 += x * b2[t];
        s3 += x * b3[t];
    }
    s[0] = s0;
    s[1] = s1;
    s[2] = s2;
    s[3] = s3;
}

// Serves the columns left over after the blocks of four, and the right-hand side. It adds in the
// same ascending order as dot4, so a matrix entry does not depend on which of the two computed it.
// An empty range gives 0.
inline double dot(const double* a, const double* b, int64_t n) {
    double s = 0.0;
    for (int64_t t = 0; t < n; ++t)
        s += a[t] * b[t];
    return s;
}

} // namespace

// Fits y(t) = -a1*y(t-1) - ... + b0*u(t) + b1*u(t-1) + ... by building the normal equations
// M*theta = r from sums of products and solving them. The result has two rows of L+1 coefficients
// in ascending delay, numerator first.
int32_t arx(double* out, double* y, double* u, int32_t na, int32_t nb) {
    const int32_t yr = hdr(y[0]), yc = hdr(y[1]), ur = hdr(u[0]), uc = hdr(u[1]);
    // Negative orders would index before the data.
    if (yr <= 0 || yc <= 0 || ur <= 0 || uc <= 0 || na < 0 || nb < 0)
        return identFail(out, kBadArgs);
    if (yr != 1 && yc != 1)
        return identFail(out, kArxBadY);
    if (ur != 1 && uc != 1)
        return identFail(out, kArxBadU);
    const int64_t N = int64_t(yr) * yc;
    if (N != int64_t(ur) * uc)
        return identFail(out, kArxLength);
    if (N + 2 > kMaxRecord)
        return identFail(out, kTooLarge);
    // Oldest sample a regressor reaches back to. Input lags start at 0 and output lags at 1, so nb
    // counts one less: na = 2 and nb = 4 give L = 3, and t = 3 is the first usable sample. L equal
    // to N leaves no terms, so M is all zero and dgesv reports it as singular.
    const int32_t L = std::max(na, nb - 1);
    if (L > N)
        return identFail(out, kArxLength);
    const int64_t p = int64_t(na) + nb;
    if (p * p > kMaxRecord)
        return identFail(out, kTooLarge);
    if (p == 0)
        return identFail(out, kSingular);

    const double* yd = y + 2;
    const double* ud = u + 2;
    const int64_t T = N - L;  // number of terms, t = L ... N-1
    // Regressor column c as a pointer to its value at t = L: the term at t is
    // col(c)[t - L]. Output lags give -y(t-1-c) (sign applied to the sums),
    // input lags u(t-(c-na)).
    auto col = [&](int64_t c) { return c < na ? yd + L - 1 - c : ud + L - (c - na); };
    // Negating the sums rather than the samples lets col point straight into the caller's data.
    // Between two output lags the signs cancel, and between an output and an input lag the sum
    // turns negative.
    auto sign = [&](int64_t c) { return c < na ? -1.0 : 1.0; };

    std::vector<double> M(static_cast<size_t>(p * p)), r(static_cast<size_t>(p));
    for (int64_t c = 0; c < p; ++c) {
        // M is symmetric, so e starts at the diagonal and each sum is stored in both halves. With
        // p = 6 and c = 0, one block covers columns 0 to 3 and the loop after it covers 4 and 5.
        int64_t e = c;
        for (; e + 3 < p; e += 4) {
            double s[4];
            dot4(col(c), col(e), col(e + 1), col(e + 2), col(e + 3), T, s);
            for (int k = 0; k < 4; ++k) {
                const double v = sign(c) * sign(e + k) * s[k];
                M[size_t((e + k) + c * p)] = v;
                M[size_t(c + (e + k) * p)] = v;
            }
        }
        for (; e < p; ++e) {
            const double v = sign(c) * sign(e) * dot(col(c), col(e), T);
            M[size_t(e + c * p)] = v;
            M[size_t(c + e * p)] = v;
        }
        r[size_t(c)] = sign(c) * dot(col(c), yd + L, T);
    }

    // dgesv reports only an exactly zero pivot. A NaN or infinity would pass through it and come
    // back as coefficients.
    if (!allFinite(M.data(), p * p) || !allFinite(r.data(), p))
        return identFail(out, kSingular);
    std::vector<int> ipiv(static_cast<size_t>(p));
    const int n = int(p), one = 1;
    int info = 0;
    LapackOneThread();
    dgesv_(&n, &one, M.data(), &n, ipiv.data(), r.data(), &n, &info);
    if (info != 0)
        return identFail(out, kSingular);

    // dgesv has replaced r by the solution: na output coefficients, then nb input coefficients.
    // The shorter row relies on the zeros set here for its tail: na = 2 and nb = 2 give b0 b1 0
    // over 1 a1 a2.
    const int32_t st = zeros(out, 2, L + 1);
    if (st != kOk)
        return st;
    double* num = out + 2;
    double* den = out + 2 + (L + 1);
    for (int32_t k = 0; k < nb; ++k)
        num[k] = r[size_t(na + k)];
    den[0] = 1.0;
    for (int32_t k = 0; k < na; ++k)
        den[k + 1] = r[size_t(k)];
    return kOk;
}

// lo and hi are exponents of ten, not the end values: lo = 0, hi = 2 and n = 3 give 1, 10 and 100
// up to rounding. Fewer than two points are refused because the step divides by n - 1.
int32_t logspace(double* out, double lo, double hi, int32_t n) {
    if (n < 2)
        return identFail(out, kFewPoints);
    const int32_t st = zeros(out, 1, n);
    if (st != kOk)
        return st;
    const double step = (hi - lo) / double(n - 1);
    const double ln10 = std::log(10.0);
    double* d = out + 2;
    for (int32_t i = 0; i < n; ++i)
        d[i] = std::exp(ln10 * (double(i) * step + lo));
    return kOk;
}

int32_t eig(double* out, double* a) {
    Shape s;
    const int32_t st = validate(a, s);
    if (st != kOk)
        return identFail(out, st);
    if (s.rows != s.cols)
        return identFail(out, kNotSquare);
    if (s.complex())
        return identFail(out, kComplex);
    const int n = s.rows;
    if (!allFinite(a + 2, int64_t(n) * n))
        return identFail(out, kSingular);
    // dgeev overwrites its matrix, so it works on this column-major record and not on the
    // caller's.
    Record cm = colmajor(a, n, n);
    std::vector<double> wr(static_cast<size_t>(n)), wi(static_cast<size_t>(n)), work(static_cast<size_t>(3 * n));
    // Three times n is the smallest workspace dgeev accepts when no eigenvectors are wanted. With
    // both jobs set to N it does not touch the vector arrays, so one dummy can stand for both. The
    // two final ones are the hidden lengths of the job strings.
    const int lwork = 3 * n;
    int info = 0;
    double dummy = 0.0;
    LapackOneThread();
    dgeev_("N", "N", &n, cm.data(), &n, wr.data(), wi.data(), &dummy, &n, &dummy, &n,
           work.data(), &lwork, &info, 1, 1);
    // A failed eigenvalue computation is reported, never passed off as a
    // result the caller did not get.
    if (info != 0)
        return identFail(out, kSingular);
    const int32_t zs = zeros(out, -n, -1);
    if (zs != kOk)
        return zs;
    for (int i = 0; i < n; ++i) {
        out[2 + i] = wr[size_t(i)];
        out[2 + n + i] = wi[size_t(i)];
    }
    return kOk;
}

// The roots are the eigenvalues of the companion matrix, with coefficients given highest power
// first. For 1, -3, 2 the rows are 3 -2 and 1 0, whose eigenvalues are 1 and 2.
int32_t roots(double* out, double* p) {
    Shape s;
    const int32_t st = polycheck(p, s);
    if (st != kOk)
        return identFail(out, st);
    const int32_t n = s.cols;
    if (n < 2)
        return identFail(out, kFewCoeffs);
    const int32_t m = n - 1;
    const int kind = s.complex() ? -1 : 1;
    if (recordSize(m, m, kind) > kMaxRecord)
        return identFail(out, kTooLarge);
    Record c(size_t(recordSize(m, m, kind)), 0.0);
    c[0] = kind * m;
    c[1] = kind * m;
    const int64_t mm = int64_t(m) * m;
    if (!s.complex()) {
        for (int32_t k = 0; k < m; ++k)
            c[size_t(2 + k)] = -p[2 + k + 1] / p[2];
    } else {
        const double* pr = p + 2;
        const double* pi = p + 2 + n;
        for (int32_t k = 0; k < m; ++k) {
            double qr, qi;
            if (!cdivide(pr[k + 1], pi[k + 1], pr[0], pi[0], qr, qi))
                return identFail(out, kNoMemory);
            c[size_t(2 + k)] = -qr;
            c[size_t(2 + mm + k)] = -qi;
        }
    }
    // Ones below the diagonal, at row i and column i - 1 of the row-major data. For a first-degree
    // polynomial the loop does not run, and the single entry is already the root.
    for (int32_t i = 1; i < m; ++i)
        c[size_t(2 + int64_t(i) * m + (i - 1))] = 1.0;
    return eig(out, c.data());
}

} // namespace anacalc
