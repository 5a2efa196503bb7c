// Frequency responses of continuous (s = jw) and discrete (z = e^jwT)
// transfer functions as gain/phase/frequency records.
#include "internal.h"

#include <algorithm>
#include <cmath>

namespace anacalc {

namespace {

inline int32_t fail(double* out, int32_t code) { return errorarray(out, code); }

// Rows of the result: gain in dB, unwrapped phase in degrees, frequency.
int32_t bodeRows(double* out, const double* H, const double* w, int32_t n) {
    Record mag = absarray(H);
    if (mag.empty())
        return fail(out, kMagnitude);
    Record ang = anglearray(H);
    if (ang.empty())
        return fail(out, kNoMemory);
    const int32_t st = zeros(out, 3, n);
    if (st != kOk)
        return st;
    double* g = out + 2;
    double* ph = g + n;
    double* f = ph + n;
    for (int32_t i = 0; i < n; ++i) {
        g[i] = 20.0 * std::log10(mag[size_t(2 + i)]);
        ph[i] = ang[size_t(2 + i)] * kRadToDeg;
        f[i] = w[i];
    }
    return kOk;
}

// Continuous response at the n frequencies w[0..n-1]. s = j*w is formed as
// the product of the 1 x 1 record 0 + 1j with the frequency row would form it.
int32_t bodeAt(double* out, double* num, double* den, const double* w, int32_t n) {
    if (int64_t(2) * n + 2 > kMaxRecord)
        return fail(out, kBodeTooMany);
    Record s = scratch(2 * int64_t(n) + 2);
    if (zeros(s.data(), -1, -n) != kOk)
        return fail(out, kNoMemory);
    for (int32_t i = 0; i < n; ++i) {
        s[size_t(2 + i)] = 0.0 + 0.0 * w[i];
        s[size_t(2 + n + i)] = 0.0 + 1.0 * w[i];
    }
    Record H = scratch(2 * int64_t(n) + 2);
    const int32_t st = rationalval(H.data(), num, den, s.data());
    if (st != kOk)
        return fail(out, st);
    return bodeRows(out, H.data(), w, n);
}

// Discrete response at the n frequencies w[0..n-1] (plain values).
int32_t dbodeAt(double* out, double* num, double* den, const double* w, int32_t n, double T) {
    if (int64_t(2) * n + 2 > kMaxRecord)
        return fail(out, kTooLarge);
    Record z = scratch(2 * int64_t(n) + 2);
    if (zeros(z.data(), -1, -n) == kOk) {
        for (int32_t i = 0; i < n; ++i) {
            z[size_t(2 + i)] = std::cos(w[i] * T);
            z[size_t(2 + n + i)] = std::sin(w[i] * T);
        }
    }
    Record H = scratch(2 * int64_t(n) + 2);
    // A failed evaluation leaves an error record, which the magnitude step
    // then refuses.
    rationalval(H.data(), num, den, z.data());
    return bodeRows(out, H.data(), w, n);
}

} // namespace

int32_t bode(double* out, double* num, double* den, double lo, double hi, int32_t n) {
    clear_data(out);
    if (int64_t(n) + 2 > kMaxRecord)
        return fail(out, kBodeScratch);
    Record w = scratch(int64_t(n) + 2);
    if (logspace(w.data(), lo, hi, n) != kOk)
        return fail(out, kBodeGrid);
    return bodeAt(out, num, den, w.data() + 2, n);
}

int32_t bode2(double* out, double* num, double* den, double* w, int32_t n) {
    clear_data(out);
    if (int64_t(n) + 2 > kMaxRecord)
        return fail(out, kBodeScratch);
    if (int64_t(2) * n + 2 > kMaxRecord)
        return fail(out, kBodeTooMany);
    // The points come from w's own header; they must be a real vector of
    // exactly n frequencies, or the evaluation would not match the result's n
    // columns. A column counts as well as a row.
    Shape ws;
    if (validate(w, ws) != kOk || ws.complex() || (ws.rows != 1 && ws.cols != 1) ||
        ws.count() != n)
        return fail(out, kBadArgs);
    return bodeAt(out, num, den, w + 2, n);
}

int32_t dbode(double* out, double* num, double* den, double lo, double hi, int32_t n, double T) {
    clear_data(out);
    if (lo > hi)
        std::swap(lo, hi);
    const double lmax = std::log10(kPi / T);
    if (hi > lmax) {
        if (lo > lmax)
            return fail(out, kAboveNyquist);
        hi = lmax;
    }
    if (int64_t(n) + 2 > kMaxRecord)
        return fail(out, kTooLarge);
    Record w = scratch(int64_t(n) + 2);
    const int32_t st = logspace(w.data(), lo, hi, n);
    if (st != kOk)
        return fail(out, st);
    return dbodeAt(out, num, den, w.data() + 2, n, T);
}

int32_t dbode2(double* out, double* num, double* den, double* w, int32_t n, double T) {
    clear_data(out);
    return dbodeAt(out, num, den, w + 2, n, T);
}

} // namespace anacalc
