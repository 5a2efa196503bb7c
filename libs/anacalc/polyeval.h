#pragma once
// One point of a polynomial value, exactly as polyval forms it: the power
// column x^(n-1-k) at k, complex powers formed as the product of two 1 x 1
// records would form them (a power whose imaginary part is exactly 0 counts
// as a real record), then the row of coefficients times the column, summed
// from the highest power down. Shared by polyval and the frequency
// responses, which evaluate point by point without intermediate records.
#include <cstdint>

namespace anacalc {

// PC: the polynomial is complex; XC: the points are complex. pr and pim are
// n doubles of work space each.
template <bool PC, bool XC>
inline void pointValue(const double* prr, const double* pii, int32_t n, double xr, double xi,
                       double* pr, double* pim, double& vr, double& vi) {
    pr[n - 1] = 1.0;
    pim[n - 1] = 0.0;
    if (!XC || xi == 0.0) {
        for (int32_t k = n - 2; k >= 0; --k) {
            pr[k] = xr * pr[k + 1];
            pim[k] = 0.0;
        }
    } else {
        for (int32_t k = n - 2; k >= 0; --k) {
            const double ar = pr[k + 1], ai = pim[k + 1];
            double rr = 0.0, ri = 0.0;
            if (ai == 0.0) {
                rr += ar * xr;
                ri += ar * xi;
            } else {
                rr += ar * xr;
                ri += ai * xr;
                ri += ar * xi;
                rr -= ai * xi;
            }
            pr[k] = rr;
            pim[k] = ri;
        }
    }
    vr = 0.0;
    vi = 0.0;
    for (int32_t k = 0; k < n; ++k) {
        vr += prr[k] * pr[k];
        if (PC)
            vi += pii[k] * pr[k];
        if (XC)
            vi += prr[k] * pim[k];
        if (PC && XC)
            vr -= pii[k] * pim[k];
    }
}

} // namespace anacalc

namespace anacalc {

// pointValue for a block of m complex points at once, two points per
// instruction: every point still takes exactly pointValue's operations in
// pointValue's order (its branches become selections between values computed
// anyway; lane-wise products and sums round as the scalar ones do), so the
// results are the same to the bit. Pr and Pi hold n * m doubles of work
// space each; m is even (the caller pads a short block).
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairMask __attribute__((vector_size(16)));

inline Pair loadPair(const double* p) {
    Pair v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
inline void storePair(double* p, Pair v) { __builtin_memcpy(p, &v, sizeof v); }

template <bool PC>
inline void blockValues(const double* prr, const double* pii, int32_t n, const double* xr,
                        const double* xi, int32_t m, double* Pr, double* Pi, double* vr,
                        double* vi) {
    const Pair zero = {0.0, 0.0}, one = {1.0, 1.0};
    double* r1 = Pr + int64_t(n - 1) * m;
    double* i1 = Pi + int64_t(n - 1) * m;
    for (int32_t j = 0; j < m; j += 2) {
        storePair(r1 + j, one);
        storePair(i1 + j, zero);
    }
    for (int32_t k = n - 2; k >= 0; --k) {
        const double* ar = Pr + int64_t(k + 1) * m;
        const double* ai = Pi + int64_t(k + 1) * m;
        double* rr = Pr + int64_t(k) * m;
        double* ri = Pi + int64_t(k) * m;
        for (int32_t j = 0; j < m; j += 2) {
            const Pair br = loadPair(xr + j), bi = loadPair(xi + j);
            const Pair a = loadPair(ar + j), b = loadPair(ai + j);
            const Pair realPath = br * a;          // point with imaginary part 0
            const Pair t1 = zero + a * br;         // power with imaginary part 0 ...
            const Pair t2 = zero + a * bi;
            const Pair u1 = t1 - b * bi;           // ... or a complex power
            const Pair u2 = (zero + b * br) + a * bi;
            const PairMask realPower = b == zero, realPoint = bi == zero;
            storePair(rr + j, realPoint ? realPath : (realPower ? t1 : u1));
            storePair(ri + j, realPoint ? zero : (realPower ? t2 : u2));
        }
    }
    for (int32_t j = 0; j < m; j += 2) {
        storePair(vr + j, zero);
        storePair(vi + j, zero);
    }
    for (int32_t k = 0; k < n; ++k) {
        const Pair cr = {prr[k], prr[k]};
        const Pair ci = PC ? Pair{pii[k], pii[k]} : zero;
        const double* r = Pr + int64_t(k) * m;
        const double* im = Pi + int64_t(k) * m;
        for (int32_t j = 0; j < m; j += 2) {
            const Pair pr = loadPair(r + j), pim = loadPair(im + j);
            Pair a = loadPair(vr + j) + cr * pr;
            Pair b = loadPair(vi + j);
            if (PC)
                b = b + ci * pr;
            b = b + cr * pim;
            if (PC)
                a = a - ci * pim;
            storePair(vr + j, a);
            storePair(vi + j, b);
        }
    }
}

} // namespace anacalc
