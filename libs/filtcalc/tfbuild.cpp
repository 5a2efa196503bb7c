// Small transfer-function builders on one-row polynomial records
// [rows, cols, coefficients in descending powers of z].
#include "internal.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdint>

namespace filtcalc::detail {
namespace {

// Largest coefficient count of a record (32768 doubles with the header).
constexpr int64_t kMaxCoefficients = 32766;

// Coefficient count read from a record's column element. The records are
// not validated; a count that is not a positive number is taken as none,
// and the count is bounded by the record size limit.
int64_t Count(double cols) {
    if (!(cols >= 1.0))
        return 0;
    return std::min<int64_t>(static_cast<int64_t>(std::floor(cols)), kMaxCoefficients);
}

} // namespace

int32_t CopyRecord(double* dst, const double* src) {
    const int64_t n = Count(src[1]) + 2;
    for (int64_t i = 0; i < n; ++i)
        dst[i] = src[i];
    return 0;
}

int32_t ClosedLoop(double* numc, double* denc, const double* num, const double* den, double sign) {
    CopyRecord(numc, num);
    const int64_t cn = Count(num[1]);
    const int64_t cd = Count(den[1]);
    const int64_t n = std::max(cn, cd);
    denc[0] = 1.0;
    denc[1] = static_cast<double>(n);
    // Coefficients are aligned at the constant term; a missing one is 0.
    for (int64_t j = 0; j < n; ++j) {
        const double dv = j < cd ? den[2 + cd - 1 - j] : 0.0;
        const double nv = j < cn ? num[2 + cn - 1 - j] : 0.0;
        denc[2 + n - 1 - j] = sign >= 0 ? dv - nv : dv + nv;
    }
    return 0;
}

int32_t SpreadZ2(double* numo, double* deno, const double* num, const double* den) {
    const int64_t n = Count(num[1]);
    numo[0] = num[0];
    numo[1] = 2.0 * num[1];
    deno[0] = den[0];
    deno[1] = 2.0 * den[1];
    for (int64_t i = 0; i < n; ++i) {
        numo[2 + 2 * i] = num[2 + i];
        numo[3 + 2 * i] = 0.0;
        deno[2 + 2 * i] = den[2 + i];
        deno[3 + 2 * i] = 0.0;
    }
    return 0;
}

int32_t PiController(double* num, double* den, double a, double b, double c, double d) {
    const double K = a * d * 0.0001;
    const double Ti = b * 0.001;
    num[0] = 1.0;
    num[1] = 4.0;
    num[2] = 0.0;
    num[3] = 0.0;
    num[4] = K * (Ti + c);
    num[5] = a * b * d * -1e-7;
    den[0] = 1.0;
    den[1] = 4.0;
    den[2] = 0.0;
    den[3] = Ti;
    den[4] = -Ti;
    den[5] = 0.0;
    return 0;
}

// x + y·z^-k with 33 coefficients. A delay outside 0..32 would write past
// the record; it is refused with 1 and nothing is written.
int32_t CombFilter(double* num, double* den, double x, double y, double z) {
    if (!(z > -1.0 && z < 33.0))
        return 1;
    const int k = static_cast<int>(z);
    // All 35 elements, the last coefficient included, are cleared.
    for (int i = 0; i < 35; ++i) {
        num[i] = 0.0;
        den[i] = 0.0;
    }
    num[0] = den[0] = 1.0;
    num[1] = den[1] = 33.0;
    num[2] = x;
    num[2 + k] = y;
    den[2] = 1.0;
    return 0;
}

int32_t LowPass(double* num, double* den, double a, double b, double c) {
    const double q = 10.0 * a * c / b;
    for (double* r : {num, den}) {
        r[0] = 1.0;
        r[1] = 1.0;
        r[2] = 1.0;
        r[3] = 0.0;
    }
    // b = 0 makes q infinite or NaN: refused like an out-of-range cut-off.
    if (q == 0.0 || q > 9000.0 || !std::isfinite(q))
        return 1;
    const double alpha = q * 0.00011111111111111112;
    num[1] = 2.0;
    num[2] = alpha;
    num[3] = 0.0;
    den[1] = 2.0;
    den[2] = 1.0;
    den[3] = alpha - 1.0;
    return 0;
}

int32_t Arith(double* p1, double* p2, double* p3, double* p4, double a, double b) {
    *p1 = a + b;
    *p2 = a - b;
    *p3 = a * b;
    *p4 = a / b;
    return 0;
}

} // namespace filtcalc::detail
