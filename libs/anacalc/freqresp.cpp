// Frequency responses of continuous (s = jw) and discrete (z = e^jwT)
// transfer functions as gain/phase/frequency records.
//
// The responses are evaluated point by point straight into the result: the
// same arithmetic as the point record, rationalval, absarray and anglearray
// chain (the frequency points are always complex, so every value goes
// through the complex division), without a quarter megabyte of intermediate
// records per call. The checks those steps make come first, in their order,
// so the statuses are theirs.
#include "internal.h"
#include "polyeval.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

namespace anacalc {

namespace {

inline int32_t fail(double* out, int32_t code) { return errorarray(out, code); }

// What polyval would refuse in a polynomial evaluated at complex points.
int32_t checkPoly(double* p, Shape& s) {
    const int32_t st = polycheck(p, s);
    if (st != kOk)
        return st;
    return recordSize(s.cols, 1, -1) > kMaxRecord ? kTooLarge : kOk;
}

// Works through points [from, to) in blocks, one step at a time over a
// block: the steps of neighbouring points are independent, so the processor
// overlaps them (and the polynomial steps run on several points per
// instruction), and a block's values stay in the cache. The phase is left in
// radians, not yet unwrapped (see unwrapDegrees).
template <bool NC, bool DC, class Point>
void stream(double* out, const double* num, int32_t nn, const double* den, int32_t nd,
            int32_t n, int32_t from, int32_t to, const Point& point) {
    // Block length: the power tables of the longer polynomial stay within
    // 2 x 32768 doubles.
    const int32_t kBlock = 2 * std::max<int32_t>(1, std::min<int32_t>(128, 16384 / std::max(nn, nd)));
    const size_t tbl = static_cast<size_t>(std::max(nn, nd)) * static_cast<size_t>(kBlock);
    std::vector<double> work(2 * tbl + 8 * static_cast<size_t>(kBlock));
    double* Pr = work.data();
    double* Pi = Pr + tbl;
    double* xr = Pi + tbl;
    double* xi = xr + kBlock;
    double* nr = xi + kBlock;
    double* ni = nr + kBlock;
    double* dr = ni + kBlock;
    double* di = dr + kBlock;
    double* hr = di + kBlock;
    double* hi = hr + kBlock;
    double* g = out + 2;
    double* ph = g + n;
    double* f = ph + n;
    for (int32_t b = from; b < to; b += kBlock) {
        const int32_t m = std::min(to - b, kBlock);
        for (int32_t j = 0; j < m; ++j)
            point(b + j, xr[j], xi[j], f[b + j]);
        // An odd block evaluates one more point, which is not used.
        const int32_t even = m + (m & 1);
        if (even != m) {
            xr[m] = 1.0;
            xi[m] = 0.0;
        }
        blockValues<NC>(num + 2, num + 2 + nn, nn, xr, xi, even, Pr, Pi, nr, ni);
        blockValues<DC>(den + 2, den + 2 + nd, nd, xr, xi, even, Pr, Pi, dr, di);
        for (int32_t j = 0; j < m; ++j) {
            hr[j] = 0.0;
            hi[j] = 0.0;
            // chypot(dr, di) is 0 exactly when both parts are.
            if (dr[j] != 0.0 || di[j] != 0.0)
                cdivide(nr[j], ni[j], dr[j], di[j], hr[j], hi[j]);
        }
        for (int32_t j = 0; j < m; ++j)
            g[b + j] = 20.0 * std::log10(chypot(hr[j], hi[j]));
        for (int32_t j = 0; j < m; ++j)
            ph[b + j] = cangle(hr[j], hi[j]);
    }
}

// The phase unwrapped in one pass (one adjustment per point against the
// adjusted previous point) and turned into degrees.
void unwrapDegrees(double* ph, int32_t n) {
    double prev = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        double a = ph[i];
        if (i > 0) {
            if (a - prev > kPi)
                a -= kTwoPi;
            if (a - prev < -kPi)
                a += kTwoPi;
        }
        prev = a;
        ph[i] = a * kRadToDeg;
    }
}

// A response of many points is shared between threads: the points go in
// shares of kShare, and every thread, the calling one included, takes the
// next share not yet taken until none is left. On a busy machine the calling
// thread simply takes most shares itself. Every point is computed alone, by
// the same operations in the same order wherever it falls, so the sharing
// changes no result.
constexpr int32_t kShare = 1024;
constexpr unsigned kMaxThreads = 4;

// Processors this process may run on (a program pinned to fewer gets no
// more threads than it has processors).
unsigned usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

template <bool NC, bool DC, class Point>
void streamAll(double* out, const double* num, int32_t nn, const double* den, int32_t nd,
               int32_t n, const Point& point) {
    const int32_t shares = (n + kShare - 1) / kShare;
    std::atomic<int32_t> next{0};
    auto work = [&] {
        for (int32_t k; (k = next.fetch_add(1)) < shares;)
            stream<NC, DC>(out, num, nn, den, nd, n, k * kShare, std::min(n, (k + 1) * kShare),
                           point);
    };
    const unsigned threads =
        std::min<unsigned>({kMaxThreads, usableCpus(), static_cast<unsigned>(std::max(1, shares / 2))});
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no thread to be had: the others take its shares
        }
    }
    work();
    for (std::thread& t : helpers)
        t.join();
    unwrapDegrees(out + 2 + n, n);
}

// Evaluates num/den at the n points that point(i, re, im, w) gives. `evalFail`
// is the status for a polynomial the evaluation refuses (0: its own code).
template <class Point>
int32_t respond(double* out, double* num, double* den, int32_t n, int32_t evalFail, Point point) {
    Shape ns, ds;
    int32_t st = checkPoly(num, ns);
    if (st == kOk)
        st = checkPoly(den, ds);
    if (st != kOk)
        return fail(out, evalFail != 0 ? evalFail : st);
    st = zeros(out, 3, n);
    if (st != kOk)
        return st;
    const int32_t nn = ns.cols, nd = ds.cols;
    if (ns.complex())
        ds.complex() ? streamAll<true, true>(out, num, nn, den, nd, n, point)
                     : streamAll<true, false>(out, num, nn, den, nd, n, point);
    else
        ds.complex() ? streamAll<false, true>(out, num, nn, den, nd, n, point)
                     : streamAll<false, false>(out, num, nn, den, nd, n, point);
    return kOk;
}

// s = j*w as the product of the 1 x 1 record 0 + 1j with a real frequency
// row forms it.
inline void jw(double w, double& re, double& im) {
    re = 0.0 + 0.0 * w;
    im = 0.0 + 1.0 * w;
}

// The logspace grid, point by point.
struct Grid {
    double lo, step;
    double ln10 = std::log(10.0);
    double at(int32_t i) const { return std::exp(ln10 * (double(i) * step + lo)); }
};

} // namespace

int32_t bode(double* out, double* num, double* den, double lo, double hi, int32_t n) {
    clear_data(out);
    if (int64_t(n) + 2 > kMaxRecord)
        return fail(out, kBodeScratch);
    if (n < 2)
        return fail(out, kBodeGrid);
    if (int64_t(2) * n + 2 > kMaxRecord)
        return fail(out, kBodeTooMany);
    const Grid grid{lo, (hi - lo) / double(n - 1)};
    return respond(out, num, den, n, 0, [&](int32_t i, double& re, double& im, double& w) {
        w = grid.at(i);
        jw(w, re, im);
    });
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
    const double* wv = w + 2;
    return respond(out, num, den, n, 0, [&](int32_t i, double& re, double& im, double& f) {
        f = wv[i];
        jw(f, re, im);
    });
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
    if (n < 2)
        return fail(out, kFewPoints);
    if (int64_t(2) * n + 2 > kMaxRecord)
        return fail(out, kTooLarge);
    const Grid grid{lo, (hi - lo) / double(n - 1)};
    return respond(out, num, den, n, kMagnitude, [&](int32_t i, double& re, double& im, double& w) {
        w = grid.at(i);
        re = std::cos(w * T);
        im = std::sin(w * T);
    });
}

int32_t dbode2(double* out, double* num, double* den, double* w, int32_t n, double T) {
    clear_data(out);
    if (int64_t(2) * n + 2 > kMaxRecord)
        return fail(out, kTooLarge);
    if (n < 1)
        return fail(out, kMagnitude);  // no points: the evaluation fails
    const double* wv = w + 2;
    return respond(out, num, den, n, kMagnitude, [&](int32_t i, double& re, double& im, double& f) {
        f = wv[i];
        re = std::cos(f * T);
        im = std::sin(f * T);
    });
}

} // namespace anacalc
