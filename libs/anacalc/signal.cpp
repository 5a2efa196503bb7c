// Spectrum, inverse transform, circular correlation and the step and impulse
// responses of a discrete transfer function.
#include "internal.h"

#include <algorithm>
#include <cmath>

namespace anacalc {

namespace {

// cos and sin of 2*pi*k/n for k = 0 ... n-1: a product i*j of indices maps to
// the table entry (i*j) mod n, which keeps the angles exact for large i*j.
void twiddles(int64_t n, std::vector<double>& c, std::vector<double>& s) {
    c.resize(size_t(n));
    s.resize(size_t(n));
    for (int64_t k = 0; k < n; ++k) {
        // Each angle is computed straight from k rather than accumulated, so rounding does not
        // build up along the table.
        const double a = kTwoPi * double(k) / double(n);
        c[size_t(k)] = std::cos(a);
        s[size_t(k)] = std::sin(a);
    }
}

// In-place radix-2 decimation-in-frequency forward transform, then the
// bit-reversal reordering; n is a power of two.
void radix2(std::vector<double>& re, std::vector<double>& im) {
    const int64_t n = int64_t(re.size());
    std::vector<double> c, s;
    twiddles(n, c, s);
    // Each pass combines points half a block apart and steps through the table by n / len, so one
    // table serves every pass. For n = 8, len 8, 4 and 2 use entries 0 1 2 3, then 0 2, then 0.
    for (int64_t len = n; len >= 2; len /= 2) {
        const int64_t half = len / 2, stride = n / len;
        for (int64_t base = 0; base < n; base += len)
            for (int64_t k = 0; k < half; ++k) {
                const int64_t a = base + k, b = a + half;
                // Both differences must be taken before the sums below overwrite element a.
                const double xr = re[size_t(a)] - re[size_t(b)];
                const double xi = im[size_t(a)] - im[size_t(b)];
                re[size_t(a)] += re[size_t(b)];
                im[size_t(a)] += im[size_t(b)];
                const double wr = c[size_t(k * stride)], wi = -s[size_t(k * stride)];
                re[size_t(b)] = xr * wr - xi * wi;
                im[size_t(b)] = xr * wi + xi * wr;
            }
    }
    // j follows i in bit-reversed order by carrying from the top bit down: for n = 8, i = 1, 2, 3,
    // 4 gives j = 4, 2, 6, 1. The i < j test swaps each pair once; a second swap would undo the
    // first.
    for (int64_t i = 1, j = 0; i < n; ++i) {
        int64_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[size_t(i)], re[size_t(j)]);
            std::swap(im[size_t(i)], im[size_t(j)]);
        }
    }
}

enum class Drive { Step, Impulse };

// Runs the difference equation from rest, one sample per T. For num {1} and den {1, -0.5} a step
// gives 1, 1.5, 1.75. It stops with 2 once the output leaves the limit, keeping the samples and
// integrals gathered so far.
int32_t respond(double* out, double* iae, double* iae2, double* num, double* den, double T,
                double Tend, Drive drive) {
    *iae = 0.0;
    *iae2 = 0.0;
    // out is a plain array of 202 doubles without a record header. It is cleared before the
    // argument check, so a refused call still leaves zeros.
    std::fill(out, out + 202, 0.0);
    const int32_t nn = hdr(num[1]), nd = hdr(den[1]);
    // Without a positive sample time or coefficients there is nothing to
    // simulate; refuse instead of dividing by zero.
    if (nn < 1 || nd < 1 || nn + 2 > kMaxRecord || nd + 2 > kMaxRecord || !(T > 0.0) ||
        !std::isfinite(Tend))
        return kBadArgs;
    const int32_t count = hdr(Tend / T);
    // Every B-th sample is stored so that a long run fits in out. Tend = 10 with T = 0.01 gives 5
    // + 1 + 1 = 7, so 143 of the 1000 samples are kept.
    const int32_t B = std::max(hdr(hdr(Tend / (200.0 * T) + 1.0) + 1.0), 1);
    // x[k] and y[k] hold the input and output of k samples ago.
    std::vector<double> x(static_cast<size_t>(nn), 0.0), y(static_cast<size_t>(nd), 0.0);
    const double* b = num + 2;
    const double* a = den + 2;
    int32_t stored = 0;
    for (int32_t i = 0; i < count; ++i) {
        x[0] = (drive == Drive::Step || i == 0) ? 1.0 : 0.0;
        double s = 0.0;
        for (int32_t k = 0; k < nn; ++k)
            s += b[k] * x[size_t(k)];
        double r = 0.0;
        for (int32_t k = 1; k < nd; ++k)
            r += a[k] * y[size_t(k)];
        // A zero a[0] makes this infinite or NaN, which the limit test below reports as 2.
        y[0] = (s - r) / a[0];
        // Shifting from the oldest end keeps values from being overwritten before they move.
        // Element 0 stays in place, so y[0] is still the current output below.
        for (int32_t k = nn - 1; k >= 1; --k)
            x[size_t(k)] = x[size_t(k - 1)];
        for (int32_t k = nd - 1; k >= 1; --k)
            y[size_t(k)] = y[size_t(k - 1)];
        if (i % B == 0 && stored < 201)
            out[stored++] = y[0];
        *iae += T * std::fabs(x[0] - y[0]);
        *iae2 += T * *iae;
        // A response that is no longer a number has diverged as well.
        if (!(std::fabs(y[0]) <= 10.47197551))
            return 2;
    }
    return kOk;
}

} // namespace

// The transform is held in re and im until the input has been read, so out may be x itself. Only
// the first row of x is used.
int32_t fft(double* out, double* x, double T) {
    const int32_t r = hdr(x[0]), n = hdr(x[1]);
    if (r <= 0 || n <= 0 || int64_t(n) + 2 > kMaxRecord)
        return kBadArgs;
    const double* d = x + 2;
    int64_t N = n;
    std::vector<double> re, im;
    if (n <= 256) {
        std::vector<double> c, s;
        twiddles(N, c, s);
        re.assign(size_t(N), 0.0);
        im.assign(size_t(N), 0.0);
        for (int64_t k = 0; k < N; ++k) {
            double C = 0.0, S = 0.0;
            for (int64_t j = 0; j < N; ++j) {
                const size_t t = size_t((k * j) % N);
                C += d[j] * c[t];
                S += d[j] * s[t];
            }
            re[size_t(k)] = C;
            im[size_t(k)] = S;
        }
    } else {
        // Long inputs are cut to the largest power of two that fits: 1000 values give N = 512 and
        // the remaining 488 are ignored.
        N = 1;
        while (N * 2 <= n)
            N *= 2;
        re.assign(d, d + N);
        im.assign(size_t(N), 0.0);
        radix2(re, im);
    }
    double* row0 = out + 2;
    double* row2 = out + 2 + 2 * N;
    double* row3 = out + 2 + 3 * N;
    double* row4 = out + 2 + 4 * N;
    for (int64_t k = 0; k < N; ++k) {
        const double a = re[size_t(k)], b = im[size_t(k)];
        // Magnitude in decibels: a = 3, b = 4 gives about 13.98. A bin of exactly zero gives minus
        // infinity.
        row0[k] = 20.0 * std::log(std::sqrt(a * a + b * b)) / std::log(10.0);
        row2[k] = double(k + 1) * kTwoPi / (double(N) * T);
        row3[k] = a;
        row4[k] = b;
    }
    out[0] = 5.0;
    out[1] = double(N);
    return kOk;
}

// Overwrites the row count in the caller's input with 2 and reads n real parts followed by n
// imaginary parts. The size check allows n up to 16383.
int32_t ifft(double* out, double* in) {
    in[0] = 2.0;
    const int32_t n = hdr(in[1]);
    if (n < 1 || 2 + 2 * int64_t(n) > kMaxRecord) {
        out[0] = 0.0;
        out[1] = double(n);
        return kBadArgs;
    }
    std::vector<double> c, s;
    twiddles(n, c, s);
    const double* re = in + 2;
    const double* im = in + 2 + n;
    // Every output needs every input, so results wait here until the end and out may be the same
    // array as in.
    std::vector<double> o(static_cast<size_t>(2 * int64_t(n)));
    for (int64_t i = 0; i < n; ++i) {
        double sr = 0.0, si = 0.0;
        for (int64_t j = 0; j < n; ++j) {
            const size_t t = size_t((i * j) % n);
            sr += re[j] * c[t] - im[j] * s[t];
            si += re[j] * s[t] + im[j] * c[t];
        }
        o[size_t(i)] = sr / double(n);
        o[size_t(n + i)] = si / double(n);
    }
    std::copy(o.begin(), o.end(), out + 2);
    out[0] = 2.0;
    out[1] = double(n);
    return kOk;
}

int32_t correl(double* out, double* a, double* b) {
    if (hdr(a[0]) <= 0 || hdr(a[1]) <= 0 || hdr(b[0]) <= 0 || hdr(b[1]) <= 0)
        return errorarray(out, kBadArgs);
    // The longer input is cut to the shorter length, and the index into b wraps at that length.
    // For {1, 2, 3} and {4, 5, 6}, lag 1 gives (1*5 + 2*6 + 3*4) / 3 = 9.67.
    const int32_t n = std::min(hdr(a[1]), hdr(b[1]));
    if (int64_t(n) + 2 > kMaxRecord)
        return errorarray(out, kBadArgs);
    std::vector<double> o(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (int32_t j = 0; j < n; ++j)
            s += a[2 + j] * b[2 + (i + j) % n];
        o[size_t(i)] = s / double(n);
    }
    std::copy(o.begin(), o.end(), out + 2);
    out[0] = 1.0;
    out[1] = double(n);
    return kOk;
}

int32_t step(double* out, double* iae, double* iae2, double* num, double* den, double T,
             double Tend) {
    return respond(out, iae, iae2, num, den, T, Tend, Drive::Step);
}

// After sample 0 the input is 0, so iae then adds up T times the magnitude of the output itself.
int32_t impulse(double* out, double* iae, double* iae2, double* num, double* den, double T,
                double Tend) {
    return respond(out, iae, iae2, num, den, T, Tend, Drive::Impulse);
}

} // namespace anacalc
