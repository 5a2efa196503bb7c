#pragma once
// Helpers of the machine-analyser routines: polynomial records on the heap,
// zero/pole lists with natural frequency and damping, gains at single
// frequencies, the fit error of a candidate model and the gain match.
#include "internal.h"

#include <cmath>
#include <vector>

namespace anacalc::model {

// Band edges (10 Hz and 100 Hz) in rad/s.
constexpr double kLowEdge = 62.83185307179586;
constexpr double kHighEdge = 628.3185307179587;

// roots() never returns more than 181 roots (a larger companion matrix is
// refused), so every root list fits this many doubles.
constexpr int64_t kRootRecord = 2 + 2 * 182;

// Number of coefficients of a real 1 x n polynomial record (0 for a damaged
// header), never more than a record holds.
int32_t coeffs(const double* p);
// A copy of a polynomial record (header and coefficients).
Record polyCopy(const double* p);
// Writes a polynomial record into a caller's record.
void put(double* dst, const Record& p);
// Product of two polynomials, sized from their coefficient counts.
Record product(double* a, double* b);

// Zeros and poles of a model with natural frequencies and dampings, sorted by
// ascending natural frequency.
struct Elements {
    Record Z, P, wz, wp, zz, zp;
    int32_t nz = 0, np = 0;
    Elements();
    void countRoots();
    double zre(int32_t i) const { return Z[size_t(2 + i)]; }
    double zim(int32_t i) const { return Z[size_t(2 + nz + i)]; }
    double pre(int32_t i) const { return P[size_t(2 + i)]; }
    double pim(int32_t i) const { return P[size_t(2 + np + i)]; }
    double wZ(int32_t i) const { return wz[size_t(2 + i)]; }
    double wP(int32_t i) const { return wp[size_t(2 + i)]; }
    double dZ(int32_t i) const { return zz[size_t(2 + i)]; }
    double dP(int32_t i) const { return zp[size_t(2 + i)]; }
};
Elements continuousElements(double* num, double* den);
Elements discreteElements(double* num, double* den, double T);

// A complex k x 1 root record built from chosen entries of a root record
// (real parts at re[i], imaginary parts at im[i]).
Record rootRecord(const std::vector<double>& re, const std::vector<double>& im);
// Monic polynomial of the given roots (1 for none).
Record polyOfRoots(const std::vector<double>& re, const std::vector<double>& im);

// num/den := num/den times the corner factor ((s + w)/w)^d.
void cornerFactor(Record& num, Record& den, double w, int32_t d);

// Linear gain |num/den (j w0)|, taken as the first point of a 10-point sweep
// from w0 up to 10^hi rad/s; NaN when the response cannot be computed.
double gainAt(double* num, double* den, double w0, double hi);
// Gains (dB) of the 10-point sweep from a to b rad/s; false on failure.
bool gains10(double* num, double* den, double a, double b, double g[10]);
// Sum of squared gain differences (dB) against the reference gains over
// the same sweep; NaN when the candidate's response cannot be computed.
double fitError(const double ref[10], double* num, double* den, double a, double b);

// num := k num (or -k num when its constant coefficient is negative);
// den := -den when its constant coefficient is negative.
void scaleSigned(double* num, double* den, double k);
// Gain match at the matching frequency hz (Hz): the candidate takes the
// gain of the low band model (hz <= 10 Hz or not a number) or of the mid
// band model there.
void gainMatch(double* num, double* den, double hz, double* numL, double* denL, double* numM,
               double* denM);

// Band models built from root lists computed once per model: the band
// searches try several corner frequencies on the same roots.
// Roots of a model as one list: real parts, imaginary parts, natural
// frequencies.
struct RootList {
    std::vector<double> re, im, w;
    int32_t size() const { return int32_t(w.size()); }
    // Roots from ascending position: from the first whose natural frequency
    // is not below lo, up to before the first that is not below hi.
    void select(double lo, double hi, std::vector<double>& sre, std::vector<double>& sim) const {
        int32_t i = 0;
        while (i < size() && w[size_t(i)] < lo)
            ++i;
        for (; i < size() && w[size_t(i)] < hi; ++i) {
            sre.push_back(re[size_t(i)]);
            sim.push_back(im[size_t(i)]);
        }
    }
    int32_t below(double edge) const {
        int32_t n = 0;
        while (n < size() && w[size_t(n)] < edge)
            ++n;
        return n;
    }
};

// Zeros and poles left by the cancellation of near pairs (low and mid band),
// or all of them (high band).
void cancelledRoots(double* num, double* den, double ztol, double wtol, RootList& zl, RootList& pl);
void allRoots(double* num, double* den, RootList& zl, RootList& pl);
void buildL(double* num, double* den, const RootList& zl, const RootList& pl, double L,
            double* outNum, double* outDen);
void buildM(double* num, double* den, const RootList& zl, const RootList& pl, double L, double fH,
            double* outNum, double* outDen);
void buildH(double* num, double* den, const RootList& zl, const RootList& pl, double H,
            double* outNum, double* outDen);

inline bool isZero(double v) {
    return v == 0.0 || std::isnan(v);
}

} // namespace anacalc::model
