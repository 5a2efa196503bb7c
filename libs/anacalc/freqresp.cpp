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
#include "share.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace anacalc {

namespace {

inline int32_t freqrespFail(double* out, int32_t code) { return errorarray(out, code); }

// What polyval would refuse in a polynomial evaluated at complex points.
int32_t checkPoly(double* p, Shape& s) {
    const int32_t st = polycheck(p, s);
    if (st != kOk)
        return st;
    return recordSize(s.cols, 1, -1) > kMaxRecord ? kTooLarge : kOk;
}

// fabs lane by lane: the sign bit cleared (of a NaN as well).
inline Pair absPair(Pair v) {
    PairMask bits;
    __builtin_memcpy(&bits, &v, sizeof bits);
    bits &= PairMask{0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
    __builtin_memcpy(&v, &bits, sizeof v);
    return v;
}

inline Pair sqrtPair(Pair v) {
#if defined(__SSE2__)
    return (Pair)_mm_sqrt_pd((__m128d)v);
#else
    return Pair{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

// Real polynomials at points on the imaginary axis (s = jw, the continuous
// responses), as blockValues evaluates them. There the power column's steps
// come out alternately real and imaginary, the other part exactly +0, and
// each power is the one before times w, rounded once (negated at every
// second step: j*j = -1). This forms those same values with one product per
// power instead of the general complex step, two points at a time in
// registers, then sums exactly as blockValues does, the +0 parts included:
// their products (c * +0, the same for every point) decide the sign of a sum
// that comes to zero and turn an infinite coefficient into NaN as before.
// A pair where the shortcut would not give the same bits takes pointValue's
// general way: a point off the axis (its real part not +0), w 0 or not
// finite, or a highest power that overflows or vanishes (the powers grow or
// shrink monotonically, so the highest one decides for all).
//
// Both polynomials are taken at the longer one's length T, the shorter one
// with leading zero coefficients: the sum of a zero coefficient's terms is
// +0 + (+0 * power) = +0 in both parts, the start every sum has anyway, so
// the padding changes no bit. T is a constant of the instantiation, so the
// powers stay in registers.
constexpr int32_t kAxisMax = 8; // longest polynomial taken this way

struct AxisPoly {
    double c[kAxisMax];  // the coefficients, padded at the front with +0
    double cz[kAxisMax]; // c[k] * +0
    AxisPoly(const double* coef, int32_t n, int32_t top) {
        for (int32_t k = 0; k < top; ++k) {
            c[k] = k < top - n ? 0.0 : coef[k - (top - n)];
            cz[k] = c[k] * 0.0;
        }
    }
};

template <int T>
inline void axisSum(const AxisPoly& p, const Pair* pw, Pair& vr, Pair& vi) {
    vr = Pair{0.0, 0.0};
    vi = Pair{0.0, 0.0};
#pragma GCC unroll 8
    for (int k = 0; k < T; ++k) {
        const int e = T - 1 - k;
        const Pair c = {p.c[k], p.c[k]}, cz = {p.cz[k], p.cz[k]};
        if ((e & 1) == 0) {
            vr = vr + c * pw[e];
            vi = vi + cz;
        } else {
            vr = vr + cz;
            vi = vi + c * pw[e];
        }
    }
}

// Fills nr, ni, dr, di for m points (m even); pr and pim: work space of T
// doubles each for the general way (the polynomials as given: num, nn and
// den, nd).
template <int T>
void axisValues(const AxisPoly& np, const AxisPoly& dp, const double* num, int32_t nn,
                const double* den, int32_t nd, const double* xr, const double* xi, int32_t m,
                double* nr, double* ni, double* dr, double* di, double* pr, double* pim) {
    const Pair zero = {0.0, 0.0}, inf = {HUGE_VAL, HUGE_VAL};
    const PairMask none = {0, 0};
    for (int32_t j = 0; j < m; j += 2) {
        const Pair w = loadPair(xi + j);
        PairMask re;
        __builtin_memcpy(&re, xr + j, sizeof re);
        Pair pw[T];
        pw[0] = Pair{1.0, 1.0};
#pragma GCC unroll 8
        for (int e = 1; e < T; ++e)
            pw[e] = (e & 1) != 0 ? pw[e - 1] * w : -(pw[e - 1] * w);
        const Pair hw = absPair(pw[T - 1]), aw = absPair(w);
        // Everything but: +0 real parts, 0 < |w| < inf, 0 < |highest power| < inf.
        const PairMask off = (re != none) | ~(aw > zero) | ~(aw < inf) | ~(hw > zero) | ~(hw < inf);
        if ((off[0] | off[1]) == 0) {
            Pair a, b;
            axisSum<T>(np, pw, a, b);
            storePair(nr + j, a);
            storePair(ni + j, b);
            axisSum<T>(dp, pw, a, b);
            storePair(dr + j, a);
            storePair(di + j, b);
            continue;
        }
        for (int32_t q = j; q < j + 2; ++q) {
            pointValue<false, true>(num, nullptr, nn, xr[q], xi[q], pr, pim, nr[q], ni[q]);
            pointValue<false, true>(den, nullptr, nd, xr[q], xi[q], pr, pim, dr[q], di[q]);
        }
    }
}

using AxisFn = void (*)(const AxisPoly&, const AxisPoly&, const double*, int32_t, const double*,
                        int32_t, const double*, const double*, int32_t, double*, double*, double*,
                        double*, double*, double*);

AxisFn axisFor(int32_t top) {
    static constexpr AxisFn fns[kAxisMax] = {axisValues<1>, axisValues<2>, axisValues<3>,
                                             axisValues<4>, axisValues<5>, axisValues<6>,
                                             axisValues<7>, axisValues<8>};
    return top >= 1 && top <= kAxisMax ? fns[top - 1] : nullptr;
}

// The quotient num / den, its magnitude and the ratio its angle takes the
// arc tangent of, two points per instruction: each lane takes cdivide's,
// chypot's and cangle's operations on its own values (their branches become
// selections between values computed anyway), so every result is the one
// the scalar routines give, to the bit. A zero denominator gives 0 + 0j.
inline void quotientPairs(const double* nr, const double* ni, const double* dr, const double* di,
                          int32_t m, double* hr, double* hi, double* mag, double* ratio) {
    const Pair zero = {0.0, 0.0}, one = {1.0, 1.0};
    for (int32_t j = 0; j < m; j += 2) {
        const Pair a = loadPair(nr + j), b = loadPair(ni + j);
        const Pair c = loadPair(dr + j), d = loadPair(di + j);
        // cdivide by Smith's method; both ways share their shape.
        const PairMask some = (c != zero) | (d != zero);
        const PairMask byC = absPair(c) >= absPair(d);
        const Pair p = byC ? c : d, q = byC ? d : c;
        const Pair r = q / p;
        const Pair t = p + r * q;
        const Pair reNum = byC ? a + r * b : r * a + b;
        const Pair imNum = byC ? b - r * a : r * b - a;
        const Pair re = some ? reNum / t : zero;
        const Pair im = some ? imNum / t : zero;
        storePair(hr + j, re);
        storePair(hi + j, im);
        // chypot
        const Pair fa = absPair(re), fb = absPair(im);
        const PairMask aBig = fa > fb;
        const Pair big = aBig ? fa : fb, small = aBig ? fb : fa;
        const Pair s = small / big;
        const Pair h = big * sqrtPair(one + s * s);
        storePair(mag + j, im == zero ? fa : h);
        // cangle's argument of the arc tangent
        const PairMask low = fb <= fa;
        storePair(ratio + j, low ? im / re : re / im);
    }
}

// cangle's ending, given the arc tangent's argument quotientPairs formed.
inline double angleFrom(double a, double b, double ratio) {
    if (a == 0.0 && b == 0.0)
        return 0.0;
    const double t = std::atan(ratio);
    if (std::fabs(b) <= std::fabs(a)) {
        if (a > 0.0)
            return t;
        return std::signbit(b) && b != 0.0 ? t - kPi : t + kPi;
    }
    return b > 0.0 ? kHalfPi - t : -kHalfPi - t;
}

// Works through points [from, to) in blocks, one step at a time over a
// block: the steps of neighbouring points are independent, so the processor
// overlaps them (and the polynomial steps run on several points per
// instruction), and a block's values stay in the cache. The phase is left in
// radians, not yet unwrapped (see unwrapDegrees). Axis: the points lie on
// the imaginary axis and the polynomials are real (axisValues).
template <bool NC, bool DC, bool Axis, class Point>
void stream(double* out, const double* num, int32_t nn, const double* den, int32_t nd,
            int32_t n, int32_t from, int32_t to, const Point& point) {
    // Block length: the power tables of the longer polynomial stay within
    // 2 x 32768 doubles.
    const int32_t kBlock = 2 * std::max<int32_t>(1, std::min<int32_t>(128, 16384 / std::max(nn, nd)));
    const size_t tbl = static_cast<size_t>(std::max(nn, nd)) * static_cast<size_t>(kBlock);
    // Work space kept by each thread: every value in it is written before
    // it is read.
    thread_local std::vector<double> work;
    const size_t need = 2 * tbl + 10 * static_cast<size_t>(kBlock);
    if (work.size() < need)
        work.resize(need);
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
    double* mag = hi + kBlock;
    double* ratio = mag + kBlock;
    double* g = out + 2;
    double* ph = g + n;
    double* f = ph + n;
    const int32_t top = std::max(nn, nd);
    const AxisFn axis = Axis ? axisFor(top) : nullptr;
    const AxisPoly np(num + 2, nn, axis ? top : 0), dp(den + 2, nd, axis ? top : 0);
    for (int32_t b = from; b < to; b += kBlock) {
        const int32_t m = std::min(to - b, kBlock);
        for (int32_t j = 0; j < m; ++j)
            point(b + j, xr[j], xi[j], f[b + j]);
        // An odd block evaluates one more point, which is not used (on the
        // axis, at 1j, so that it never sends the block the general way).
        const int32_t even = m + (m & 1);
        if (even != m) {
            xr[m] = Axis ? 0.0 : 1.0;
            xi[m] = Axis ? 1.0 : 0.0;
        }
        if (axis) {
            axis(np, dp, num + 2, nn, den + 2, nd, xr, xi, even, nr, ni, dr, di, Pr, Pi);
        } else {
            blockValues<NC>(num + 2, num + 2 + nn, nn, xr, xi, even, Pr, Pi, nr, ni);
            blockValues<DC>(den + 2, den + 2 + nd, nd, xr, xi, even, Pr, Pi, dr, di);
        }
        quotientPairs(nr, ni, dr, di, even, hr, hi, mag, ratio);
        for (int32_t j = 0; j < m; ++j)
            g[b + j] = 20.0 * std::log10(mag[j]);
        for (int32_t j = 0; j < m; ++j)
            ph[b + j] = angleFrom(hr[j], hi[j], ratio[j]);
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

// A response of many points is shared with helper threads (share.h) in
// shares of kShare points. Every point is computed alone, by the same
// operations in the same order wherever it falls, so the sharing changes no
// result.
constexpr int32_t kShare = 512;

// The work of one response as a shared job: it keeps copies of the
// polynomials and the points, since a helper may still be busy with it
// after the call has returned.
template <bool NC, bool DC, bool Axis, class Point>
class ResponseJob : public SharedJob {
  public:
    ResponseJob(const double* num, int32_t nn, const double* den, int32_t nd, int32_t n,
                const Point& point)
        : SharedJob(n, kShare), num_(num, num + 2 + nn * (NC ? 2 : 1)),
          den_(den, den + 2 + nd * (DC ? 2 : 1)), nn_(nn), nd_(nd), point_(point) {
        point_.Keep(n);
    }
    void Work(double* rec, int32_t from, int32_t to) const override {
        stream<NC, DC, Axis>(rec, num_.data(), nn_, den_.data(), nd_, Points(), from, to, point_);
    }

  private:
    std::vector<double> num_, den_;
    int32_t nn_, nd_;
    Point point_;
};

template <bool NC, bool DC, bool Axis, class Point>
void streamAll(double* out, const double* num, int32_t nn, const double* den, int32_t nd,
               int32_t n, const Point& point) {
    const unsigned helpers = HelpersFor((n + kShare - 1) / kShare);
    if (helpers == 0)
        stream<NC, DC, Axis>(out, num, nn, den, nd, n, 0, n, point);
    else
        RunShared(std::make_shared<ResponseJob<NC, DC, Axis, Point>>(num, nn, den, nd, n, point),
                  out, helpers);
    unwrapDegrees(out + 2 + n, n);
}

// Evaluates num/den at the n points that point(i, re, im, w) gives. `evalFail`
// is the status for a polynomial the evaluation refuses (0: its own code).
template <bool Axis = false, class Point>
int32_t freqrespRespond(double* out, double* num, double* den, int32_t n, int32_t evalFail, const Point& point) {
    Shape ns, ds;
    int32_t st = checkPoly(num, ns);
    if (st == kOk)
        st = checkPoly(den, ds);
    if (st != kOk)
        return freqrespFail(out, evalFail != 0 ? evalFail : st);
    // The header as zeros() sets and checks it; the values need no clearing
    // first, every one of them is written below.
    out[0] = 3.0;
    out[1] = double(n);
    Shape os;
    st = statecheck(out, &os.rows, &os.cols, &os.kind);
    if (st != kOk)
        return errorarray(out, st);
    const int32_t nn = ns.cols, nd = ds.cols;
    if (ns.complex())
        ds.complex() ? streamAll<true, true, false>(out, num, nn, den, nd, n, point)
                     : streamAll<true, false, false>(out, num, nn, den, nd, n, point);
    else
        ds.complex() ? streamAll<false, true, false>(out, num, nn, den, nd, n, point)
                     : streamAll<false, false, Axis>(out, num, nn, den, nd, n, point);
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

// The points of the four responses: on the imaginary axis or on the unit
// circle, from the grid or from the caller's frequencies. Keep(n) makes a
// point source hold its own copy of the caller's frequencies.
struct GridAxis {
    Grid grid;
    void Keep(int32_t) {}
    void operator()(int32_t i, double& re, double& im, double& w) const {
        w = grid.at(i);
        jw(w, re, im);
    }
};

// The caller's frequencies; Keep(n) copies them.
struct FreqList {
    const double* w;
    std::vector<double> kept;
    void Keep(int32_t n) {
        kept.assign(w, w + n);
        w = kept.data();
    }
};

struct ListAxis : FreqList {
    void operator()(int32_t i, double& re, double& im, double& f) const {
        f = w[i];
        jw(f, re, im);
    }
};

struct GridCircle {
    Grid grid;
    double T;
    void Keep(int32_t) {}
    void operator()(int32_t i, double& re, double& im, double& w) const {
        w = grid.at(i);
        re = std::cos(w * T);
        im = std::sin(w * T);
    }
};

struct ListCircle : FreqList {
    double T;
    void operator()(int32_t i, double& re, double& im, double& f) const {
        f = w[i];
        re = std::cos(f * T);
        im = std::sin(f * T);
    }
};

} // namespace

int32_t bode(double* out, double* num, double* den, double lo, double hi, int32_t n) {
    clear_data(out);
    if (int64_t(n) + 2 > kMaxRecord)
        return freqrespFail(out, kBodeScratch);
    if (n < 2)
        return freqrespFail(out, kBodeGrid);
    if (int64_t(2) * n + 2 > kMaxRecord)
        return freqrespFail(out, kBodeTooMany);
    return freqrespRespond<true>(out, num, den, n, 0, GridAxis{Grid{lo, (hi - lo) / double(n - 1)}});
}

int32_t bode2(double* out, double* num, double* den, double* w, int32_t n) {
    clear_data(out);
    if (int64_t(n) + 2 > kMaxRecord)
        return freqrespFail(out, kBodeScratch);
    if (int64_t(2) * n + 2 > kMaxRecord)
        return freqrespFail(out, kBodeTooMany);
    // The points come from w's own header; they must be a real vector of
    // exactly n frequencies, or the evaluation would not match the result's n
    // columns. A column counts as well as a row.
    Shape ws;
    if (validate(w, ws) != kOk || ws.complex() || (ws.rows != 1 && ws.cols != 1) ||
        ws.count() != n)
        return freqrespFail(out, kBadArgs);
    return freqrespRespond<true>(out, num, den, n, 0, ListAxis{{w + 2, {}}});
}

int32_t dbode(double* out, double* num, double* den, double lo, double hi, int32_t n, double T) {
    clear_data(out);
    if (lo > hi)
        std::swap(lo, hi);
    const double lmax = std::log10(kPi / T);
    if (hi > lmax) {
        if (lo > lmax)
            return freqrespFail(out, kAboveNyquist);
        hi = lmax;
    }
    if (int64_t(n) + 2 > kMaxRecord)
        return freqrespFail(out, kTooLarge);
    if (n < 2)
        return freqrespFail(out, kFewPoints);
    if (int64_t(2) * n + 2 > kMaxRecord)
        return freqrespFail(out, kTooLarge);
    return freqrespRespond(out, num, den, n, kMagnitude, GridCircle{Grid{lo, (hi - lo) / double(n - 1)}, T});
}

int32_t dbode2(double* out, double* num, double* den, double* w, int32_t n, double T) {
    clear_data(out);
    if (int64_t(2) * n + 2 > kMaxRecord)
        return freqrespFail(out, kTooLarge);
    if (n < 1)
        return freqrespFail(out, kMagnitude);  // no points: the evaluation fails
    return freqrespRespond(out, num, den, n, kMagnitude, ListCircle{{w + 2, {}}, T});
}

} // namespace anacalc
