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
