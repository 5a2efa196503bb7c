// Tustin conversion between continuous and discrete models, zero/pole
// decomposition with natural frequency and damping, cancellation of close
// zero/pole pairs, and the (1 + s/w)^d corner factor.
#include "internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace anacalc {

namespace {

inline int32_t convertRootCount(const double* rec) { return std::abs(hdr(rec[0])); }

// Scratch able to hold the root record of a polynomial record. The root
// search takes a column (n x 1) as well as a row and counts both dimensions,
// so the room follows rows x columns (never more than a record).
Record rootScratch(const double* poly) {
    const int64_t count = std::abs(int64_t(hdr(poly[0])) * hdr(poly[1]));
    return scratch(std::min<int64_t>(2 * count + 3, kMaxRecord));
}

// Bilinear substitution shared by d2c and c2d: with the first-order factors
// A (raised to j) and B (raised to n - j), out += in[n - j] * A^j * B^(n-j).
int32_t bilinear(double* in1, double* in2, double* out1, double* out2, const double A[2],
                 const double B[2]) {
    clear_data(out1);
    clear_data(out2);
    const int32_t cols = hdr(in1[1]);
    const int32_t n = cols - 1;
    // The denominator is read at the numerator's n + 1 positions; a shorter
    // one (or a header beyond a record) would be read past its end.
    if (n < 0 || int64_t(cols) + 3 > kMaxRecord || hdr(in2[0]) < 1 ||
        int64_t(hdr(in2[0])) * hdr(in2[1]) < cols)
        return kNotVector;
    std::vector<double> acc1(static_cast<size_t>(n) + 1, 0.0), acc2(static_cast<size_t>(n) + 1, 0.0);
    Record q = scratch(int64_t(n) + 4);
    for (int32_t j = n; j >= 0; --j) {
        // q := A^j * B^(n-j) by repeated first-order products.
        int32_t k = 1;
        q[2] = 1.0;
        for (int32_t f = 0; f < n; ++f) {
            const double* fac = f < j ? A : B;
            if (k == 1) {
                q[3] = q[2] * fac[1];
                q[2] = q[2] * fac[0];
                k = 2;
                continue;
            }
            double fr[4] = {1.0, 2.0, fac[0], fac[1]};
            polmult(q.data(), fr, k);
            ++k;
        }
        const double c1 = in1[2 + (n - j)], c2 = in2[2 + (n - j)];
        for (int32_t i = 0; i <= n; ++i) {
            acc1[size_t(i)] += c1 * q[size_t(2 + i)];
            acc2[size_t(i)] += c2 * q[size_t(2 + i)];
        }
    }
    out1[0] = in1[0];
    out1[1] = in1[1];
    out2[0] = in2[0];
    out2[1] = in2[1];
    const double lead = acc2[0];
    for (int32_t i = n; i >= 0; --i)
        out1[2 + i] = acc1[size_t(i)] / lead;
    for (int32_t i = n; i >= 0; --i)
        out2[2 + i] = acc2[size_t(i)] / lead;
    return kOk;
}

// Natural frequencies and damping ratios of a sorted root record.
void elements(const double* R, double* w, double* zeta) {
    const int32_t n = convertRootCount(R);
    w[0] = double(n);
    w[1] = 1.0;
    zeta[0] = double(n);
    zeta[1] = 1.0;
    for (int32_t i = 0; i < n; ++i) {
        const double re = R[2 + i], im = R[2 + n + i];
        w[2 + i] = chypot(re, im);
        zeta[2 + i] = -std::cos(cangle(re, im));
    }
}

// Discrete roots to continuous ones, s = ln(z)/T, a negative real z taken as
// the positive one.
void mapRoots(double* R, double T) {
    const int32_t n = convertRootCount(R);
    if (hdr(R[0]) >= 0)
        return;
    for (int32_t i = 0; i < n; ++i) {
        double x = R[2 + i];
        const double y = R[2 + n + i];
        if (y == 0.0 && x < 0.0)
            x = std::fabs(x);
        double sr = 0.0, si = 0.0;
        if (!(x == 0.0 && y == 0.0)) {
            sr = std::log(std::sqrt(x * x + y * y));
            si = std::atan2(y, x);
        }
        R[2 + i] = sr / T;
        R[2 + n + i] = si / T;
    }
}

int32_t decompose(double* num, double* den, const double* T, double* Z, double* P, double* wz,
                  double* wp, double* zz, double* zp) {
    for (double* o : {Z, P, wz, wp, zz, zp})
        clear_data(o);
    Record rn = rootScratch(num), rd = rootScratch(den);
    roots(rn.data(), num);
    roots(rd.data(), den);
    if (T) {
        mapRoots(rn.data(), *T);
        mapRoots(rd.data(), *T);
    }
    cf_sort(rn.data(), Z);
    cf_sort(rd.data(), P);
    elements(P, wp, zp);
    elements(Z, wz, zz);
    return kOk;
}

} // namespace

int32_t d2c(double* numd, double* dend, double T, double* numc, double* denc) {
    const double A[2] = {T, 2.0}, B[2] = {-T, 2.0};  // 2 + Ts, 2 - Ts
    return bilinear(numd, dend, numc, denc, A, B);
}

int32_t c2d(double* numc, double* denc, double T, double* numd, double* dend) {
    const double A[2] = {2.0, -2.0}, B[2] = {T, T};  // 2z - 2, Tz + T
    return bilinear(numc, denc, numd, dend, A, B);
}

int32_t tfc_elem(double* num, double* den, double* Z, double* P, double* wz, double* wp,
                 double* zz, double* zp) {
    return decompose(num, den, nullptr, Z, P, wz, wp, zz, zp);
}

int32_t tfd_elem(double* num, double* den, double T, double* Z, double* P, double* wz,
                 double* wp, double* zz, double* zp) {
    return decompose(num, den, &T, Z, P, wz, wp, zz, zp);
}

int32_t eig_cancel(double* num, double* den, double tz, double tw, double* wz, double* wp,
                   double* z, double* p) {
    for (double* o : {wz, wp, z, p})
        clear_data(o);
    Record Zs = rootScratch(num), Ps = rootScratch(den);
    Record wzs = rootScratch(num), wps = rootScratch(den);
    Record zzs = rootScratch(num), zps = rootScratch(den);
    tfc_elem(num, den, Zs.data(), Ps.data(), wzs.data(), wps.data(), zzs.data(), zps.data());
    const int32_t nz = convertRootCount(Zs.data()), np = convertRootCount(Ps.data());
    const double* oz = wzs.data() + 2;
    const double* op = wps.data() + 2;
    const double* dz = zzs.data() + 2;
    const double* dp = zps.data() + 2;
    std::vector<char> taken(static_cast<size_t>(np), 0), dropped(static_cast<size_t>(nz), 0);

    auto match = [&](int32_t i) -> int32_t {
        for (int32_t j = 0; j < np; ++j)
            if (std::fabs(op[j] / oz[i] - 1.0) < tw && !taken[size_t(j)] &&
                std::fabs(dp[j] - dz[i]) < tz)
                return j;
        return -1;
    };
    auto take = [&](int32_t j, bool pairToo) {
        taken[size_t(j)] = 1;
        if (pairToo && j + 1 < np && op[j] == op[j + 1])
            taken[size_t(j + 1)] = 1;
    };
    for (int32_t i = 0; i < nz;) {
        if (i == nz - 1) {
            const int32_t j = match(i);
            if (j >= 0) {
                take(j, false);
                dropped[size_t(i)] = 1;
            }
            i += 1;
        } else if (oz[i] == oz[i + 1]) {
            const int32_t j = match(i);
            if (j >= 0) {
                take(j, true);
                dropped[size_t(i)] = dropped[size_t(i + 1)] = 1;
            }
            i += 2;
        } else {
            const int32_t j = match(i);
            if (j >= 0) {
                take(j, true);
                dropped[size_t(i)] = 1;
            }
            i += 1;
        }
    }

    // What remains, as a frequency column and a root record whose header
    // reads -k, -2 (its values form a complex k x 1 column).
    auto emit = [](const double* R, const double* w, int32_t n, const std::vector<char>& gone,
                   double* wout, double* rout) {
        int32_t k = 0;
        for (int32_t i = 0; i < n; ++i)
            k += gone[size_t(i)] ? 0 : 1;
        if (k == 0)
            return;
        wout[0] = double(k);
        wout[1] = 1.0;
        rout[0] = -double(k);
        rout[1] = -2.0;
        int32_t at = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (gone[size_t(i)])
                continue;
            wout[2 + at] = w[i];
            rout[2 + at] = R[2 + i];
            rout[2 + k + at] = R[2 + n + i];
            ++at;
        }
    };
    emit(Zs.data(), oz, nz, dropped, wz, z);
    emit(Ps.data(), op, np, taken, wp, p);
    return kOk;
}

int32_t mfilter(double w, int32_t m, int32_t n, double* num, double* den) {
    clear_data(num);
    clear_data(den);
    const int64_t d = int64_t(m) - n;
    if (std::abs(d) + 3 > kMaxRecord)
        return kTooLarge;
    double* up = d >= 0 ? num : den;
    double* down = d >= 0 ? den : num;
    const int64_t e = std::abs(d);
    // (s + w)^e by e-fold convolution starting from [1].
    Record acc{1.0, 1.0, 1.0}, next;
    const double factor[4] = {1.0, 2.0, 1.0, w};
    for (int64_t i = 0; i < e; ++i) {
        next.assign(size_t(acc.size() + 1), 0.0);
        conv(acc.data(), const_cast<double*>(factor), next.data());
        acc.swap(next);
    }
    std::copy(acc.begin(), acc.end(), up);
    down[0] = 1.0;
    down[1] = 1.0;
    down[2] = e == 0 ? 1.0 : std::pow(w, double(e));
    return kOk;
}

} // namespace anacalc
