// Root records and polynomials: sorting and mapping roots, polynomials from
// roots, convolution and first-order factors.
#include "internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace anacalc {

namespace {

// Number of roots of a root record (complex n x 1 column): its row count.
inline int32_t rootCount(const double* rec) { return std::abs(hdr(rec[0])); }

} // namespace

int32_t cf_sort(double* p, double* q) {
    clear_data(q);
    const int32_t n = rootCount(p);
    if (2 + 2 * int64_t(n) > kMaxRecord)
        return kTooLarge;
    std::vector<double> key(static_cast<size_t>(n));
    const double* pr = p + 2;
    const double* pi = p + 2 + n;
    for (int32_t i = 0; i < n; ++i) {
        const double k = std::sqrt(pr[i] * pr[i] + pi[i] * pi[i]);
        key[size_t(i)] = pi[i] < 0.0 ? -k : k;
    }
    q[0] = p[0];
    q[1] = p[1];
    std::memmove(q + 2, p + 2, sizeof(double) * size_t(2 * n));
    double* qr = q + 2;
    double* qi = q + 2 + n;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; j < n; ++j) {
            const double ki = std::fabs(key[size_t(i)]), kj = std::fabs(key[size_t(j)]);
            if (ki > kj || (ki == kj && key[size_t(j)] < 0.0)) {
                std::swap(key[size_t(i)], key[size_t(j)]);
                std::swap(qr[i], qr[j]);
                std::swap(qi[i], qi[j]);
            }
        }
    return kOk;
}

int32_t z2s(double* out1, double* out2, double* mag, double* src, double T) {
    const int32_t r = hdr(src[0]), c = hdr(src[1]);
    const int32_t n = std::abs(r);
    if (2 + 2 * int64_t(n) > kMaxRecord)
        return kTooLarge;
    out1[0] = src[0];
    out1[1] = src[1];
    if (r < 0 && c < 0) {
        for (int32_t i = 0; i < n; ++i) {
            const double x = src[2 + i], y = src[2 + n + i];
            const double sr = (x == 0.0 && y == 0.0) ? 0.0 : std::log(std::sqrt(x * x + y * y));
            const double si = std::atan2(y, x);
            out1[2 + i] = sr / T;
            out1[2 + n + i] = si / T;
            out2[2 + i] = out1[2 + i];
            out2[2 + n + i] = out1[2 + n + i];
            mag[i] = std::sqrt(out1[2 + i] * out1[2 + i] + out1[2 + n + i] * out1[2 + n + i]);
        }
    }
    out2[0] = out1[0];
    out2[1] = out1[1];
    return kOk;
}

int32_t poly(double* roots, double* dst) {
    clear_data(dst);
    const int32_t n = rootCount(roots);
    if (n == 0) {
        dst[0] = 1.0;
        dst[1] = 1.0;
        dst[2] = 1.0;
        return kOk;
    }
    if (2 + 2 * int64_t(n) > kMaxRecord)
        return kTooLarge;
    std::vector<double> cr(static_cast<size_t>(n) + 1, 0.0), ci(static_cast<size_t>(n) + 1, 0.0);
    std::vector<double> tr(static_cast<size_t>(n) + 1), ti(static_cast<size_t>(n) + 1);
    cr[0] = 1.0;
    for (int32_t k = 0; k < n; ++k) {
        const double rr = roots[2 + k], ri = roots[2 + n + k];
        for (int32_t m = 0; m <= k; ++m) {
            tr[size_t(m)] = cr[size_t(m)] * rr - ci[size_t(m)] * ri;
            ti[size_t(m)] = cr[size_t(m)] * ri + ci[size_t(m)] * rr;
        }
        for (int32_t m = 0; m <= k; ++m) {
            cr[size_t(m + 1)] -= tr[size_t(m)];
            ci[size_t(m + 1)] -= ti[size_t(m)];
        }
    }
    dst[0] = 1.0;
    dst[1] = double(n + 1);
    for (int32_t m = 0; m <= n; ++m)
        dst[2 + m] = cr[size_t(m)];
    return kOk;
}

int32_t conv(double* a, double* b, double* out) {
    clear_data(out);
    // Only the column counts are read (real 1 x n polynomials); a negative
    // count holds no coefficients.
    const int64_t na = std::max<int32_t>(hdr(a[1]), 0), nb = std::max<int32_t>(hdr(b[1]), 0);
    const int64_t N = na + nb;
    if (N + 1 > kMaxRecord || na + 2 > kMaxRecord || nb + 2 > kMaxRecord)
        return kTooLarge;
    std::vector<double> pa(static_cast<size_t>(N + 1), 0.0), pb(static_cast<size_t>(N + 1), 0.0);
    std::memcpy(pa.data(), a + 2, sizeof(double) * size_t(na));
    std::memcpy(pb.data(), b + 2, sizeof(double) * size_t(nb));
    const bool aLonger = na > nb;
    // Only the terms where both factors have coefficients are summed (in the
    // same order, so with the same rounding): a term with a padding zero
    // adds nothing, unless its partner is not finite, where 0 times infinity
    // makes the whole sum not a number. That happens for out[k] when a
    // non-finite a(m) has m <= k - nb, or a non-finite b(j) has j <= k - na.
    auto firstBad = [](const std::vector<double>& v, int64_t n) {
        for (int64_t i = 0; i < n; ++i)
            if (!std::isfinite(v[size_t(i)]))
                return i;
        return std::numeric_limits<int64_t>::max() / 2;
    };
    const int64_t badA = firstBad(pa, na), badB = firstBad(pb, nb);
    for (int64_t k = 0; k + 2 <= N; ++k) {
        double s = 0.0;
        if (aLonger) {
            const int64_t from = std::max<int64_t>(0, k - nb + 1), to = std::min<int64_t>(k, na - 1);
            for (int64_t m = from; m <= to; ++m)
                s += pa[size_t(m)] * pb[size_t(k - m)];
        } else {
            const int64_t from = std::max<int64_t>(0, k - na + 1), to = std::min<int64_t>(k, nb - 1);
            for (int64_t j = from; j <= to; ++j)
                s += pa[size_t(k - j)] * pb[size_t(j)];
        }
        if (badA <= k - nb || badB <= k - na)
            s = std::numeric_limits<double>::quiet_NaN();
        out[2 + k] = s;
    }
    out[0] = 1.0;
    out[1] = N < 2 ? 0.0 : double(N - 1);
    return kOk;
}

int32_t polmult(double* p, double* f, int32_t k) {
    if (k < 2 || int64_t(k) + 3 > kMaxRecord)
        return kNotVector;
    p[0] = 1.0;
    p[1] = double(k);
    double* c = p + 2;
    const double f0 = f[2], f1 = f[3];
    c[k] = c[k - 1] * f1;
    for (int32_t m = k - 1; m >= 1; --m)
        c[m] = c[m - 1] * f1 + c[m] * f0;
    c[0] = c[0] * f0;
    return kOk;
}

} // namespace anacalc
