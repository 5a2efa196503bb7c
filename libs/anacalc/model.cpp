// Helpers of the machine-analyser routines.
#include "model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace anacalc::model {

int32_t coeffs(const double* p) {
    const int32_t c = hdr(p[1]);
    // A complex record has a negative row count and an error record a zero one, so both count as
    // having no coefficients.
    if (hdr(p[0]) != 1 || c <= 0)
        return 0;
    return int32_t(std::min<int64_t>(c, kMaxRecord - 2));
}

Record polyCopy(const double* p) {
    const int32_t n = coeffs(p);
    Record r(size_t(n) + 2);
    r[0] = 1.0;
    r[1] = double(n);
    std::memcpy(r.data() + 2, p + 2, sizeof(double) * size_t(n));
    return r;
}

void put(double* dst, const Record& p) {
    const int32_t n = coeffs(p.data());
    // The copied header may be damaged or claim more than the cap, so it is rewritten from n
    // afterwards; a damaged one leaves [1, 0] in dst.
    std::memmove(dst, p.data(), sizeof(double) * (size_t(n) + 2));
    dst[0] = 1.0;
    dst[1] = double(n);
}

Record product(double* a, double* b) {
    // Summed in 64 bits because two saturated header counts would overflow int32_t. Factors with 3
    // and 2 coefficients give n = 5 and a buffer of 7 doubles, of which conv fills 6: the header
    // and 4 coefficients.
    const int64_t n = int64_t(std::max(hdr(a[1]), 0)) + std::max(hdr(b[1]), 0);
    Record r = scratch(std::min<int64_t>(n + 2, kMaxRecord));
    conv(a, b, r.data());
    return r;
}

Elements::Elements()
    : Z(scratch(kRootRecord)), P(scratch(kRootRecord)), wz(scratch(kRootRecord)),
      wp(scratch(kRootRecord)), zz(scratch(kRootRecord)), zp(scratch(kRootRecord)) {}

// zim and pim use nz and np as the offset of the imaginary parts, so this must run after the
// records are filled and before those are read.
void Elements::countRoots() {
    // A failed root search leaves an error record: no roots.
    auto count = [](const Record& r, const Record& w) {
        const int32_t n = std::abs(hdr(r[0]));
        return hdr(w[0]) == n && n <= 181 ? n : 0;
    };
    nz = count(Z, wz);
    np = count(P, wp);
}

Elements continuousElements(double* num, double* den) {
    Elements e;
    tfc_elem(num, den, e.Z.data(), e.P.data(), e.wz.data(), e.wp.data(), e.zz.data(), e.zp.data());
    e.countRoots();
    return e;
}

Elements discreteElements(double* num, double* den, double T) {
    Elements e;
    tfd_elem(num, den, T, e.Z.data(), e.P.data(), e.wz.data(), e.wp.data(), e.zz.data(),
             e.zp.data());
    e.countRoots();
    return e;
}

Record rootRecord(const std::vector<double>& re, const std::vector<double>& im) {
    const size_t k = re.size();
    Record r(2 + 2 * k);
    // Negative dimensions mark the record as complex. Roots -1 + 2j and -1 - 2j become [-2, -1,
    // -1, -1, 2, -2]; re and im must be equally long.
    r[0] = -double(k);
    r[1] = -1.0;
    std::copy(re.begin(), re.end(), r.begin() + 2);
    std::copy(im.begin(), im.end(), r.begin() + 2 + long(k));
    return r;
}

Record polyOfRoots(const std::vector<double>& re, const std::vector<double>& im) {
    Record roots = rootRecord(re, im);
    Record p = scratch(int64_t(re.size()) + 3);
    poly(roots.data(), p.data());
    return p;
}

void cornerFactor(Record& num, Record& den, double w, int32_t d) {
    const int64_t e = std::abs(int64_t(d));
    Record fn = scratch(e + 3), fd = scratch(e + 3);
    mfilter(w, d, 0, fn.data(), fd.data());
    // product returns a new record, so num and den are replaced only after conv has read them.
    num = product(num.data(), fn.data());
    den = product(den.data(), fd.data());
}

bool gains10(double* num, double* den, double a, double b, double g[10]) {
    double out[2 + 30] = {};
    // The sweep limits are passed as exponents of ten, so a and b must be positive; g stays
    // untouched on failure.
    if (bode(out, num, den, std::log10(a), std::log10(b), 10) != kOk)
        return false;
    std::copy(out + 2, out + 12, g);
    return true;
}

double gainAt(double* num, double* den, double w0, double hi) {
    double out[2 + 30] = {};
    if (bode(out, num, den, std::log10(w0), hi, 10) != kOk)
        return NAN;
    return std::pow(10.0, out[2] / 20.0);
}

double fitError(const double ref[10], double* num, double* den, double a, double b) {
    double g[10];
    if (!gains10(num, den, a, b, g))
        return NAN;
    double e = 0.0;
    for (int i = 0; i < 10; ++i)
        e += (ref[i] - g[i]) * (ref[i] - g[i]);
    return e;
}

void scaleSigned(double* num, double* den, double k) {
    const int32_t nn = coeffs(num), nd = coeffs(den);
    if (nn > 0) {
        // The constant coefficient is the last one. With k = 2, the coefficients 3, -5 get f = -2
        // and become -6, 10.
        const double f = num[1 + nn] < 0.0 ? -k : k;
        for (int32_t i = 0; i < nn; ++i)
            num[2 + i] *= f;
    }
    if (nd > 0 && den[1 + nd] < 0.0)
        for (int32_t i = 0; i < nd; ++i)
            den[2 + i] = -den[2 + i];
}

void gainMatch(double* num, double* den, double hz, double* numL, double* denL, double* numM,
               double* denM) {
    const bool low = !(hz > 10.0);
    const double w = kTwoPi * hz;
    const double gref = low ? gainAt(numL, denL, w, 2.0) : gainAt(numM, denM, w, 2.0);
    // Measured before num is scaled: a reference gain of 4 against the candidate's 2 gives k = 2.
    // A NaN gain makes k NaN, which then spreads to the whole numerator.
    const double k = gref / gainAt(num, den, w, 2.0);
    scaleSigned(num, den, k);
}

} // namespace anacalc::model
