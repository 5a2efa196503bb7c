// The exported C entry points. Each forwards to the library's own hidden
// implementation and keeps every C++ exception inside the library: running
// out of memory is status 1024, as the record routines report it.
#define ANACALC_BUILDING
#include "anacalc.h"
#include "internal.h"

#include <new>

namespace {

// Runs a routine; when it cannot get memory, the status is 1024 and, for the
// routines that report failures in their output record, that record says so.
template <class F> int32_t guard(double* errOut, F&& f) {
    // The call runs inside the try block, and f is used before guard returns, so the lambdas below
    // may capture the caller's parameters by reference.
    try {
        return f();
    } catch (...) {
        // A null errOut means there is no single record to mark; the status is then the only sign
        // of the failure. errorarray runs outside the try block here, so it must not throw.
        if (errOut)
            anacalc::errorarray(errOut, anacalc::kNoMemory);
        // Any exception ends up here whatever its type, so callers see kNoMemory for all of them.
        return anacalc::kNoMemory;
    }
}

} // namespace

// The anacalc:: prefix is essential: the exported functions have the same names, and an
// unqualified call would run the entry point again instead of the implementation. The first
// argument must be the record the routine writes its result to, as it is overwritten on failure.
#define AC_WITH_RECORD(out, call) return guard(out, [&] { return anacalc::call; })
// Leaves the output records as the routine had them when it stopped, so the caller must test the
// status before using any of them.
#define AC_PLAIN(call) return guard(nullptr, [&] { return anacalc::call; })

extern "C" {

// This function, statecheck and zeros are called without guard and therefore must not throw, or
// the exception would leave through a C entry point.
int32_t errorarray(double* rec, int32_t code) { return anacalc::errorarray(rec, code); }
int32_t statecheck(double* rec, int32_t* rows, int32_t* cols, int32_t* kind) {
    return anacalc::statecheck(rec, rows, cols, kind);
}
int32_t zeros(double* rec, int32_t rows, int32_t cols) { return anacalc::zeros(rec, rows, cols); }
// polyval prepares out as a row of zeros before evaluate allocates its work space. Without the
// error record, running out of memory there would leave what looks like a valid result.
int32_t polyval(double* out, double* p, double* x) { AC_WITH_RECORD(out, polyval(out, p, x)); }
int32_t rationalval(double* out, double* num, double* den, double* x) {
    AC_WITH_RECORD(out, rationalval(out, num, den, x));
}
int32_t transpose(double* out, double* a) { AC_WITH_RECORD(out, transpose(out, a)); }
int32_t add(double* out, double* a, double* b) { AC_WITH_RECORD(out, add(out, a, b)); }
int32_t sub(double* out, double* a, double* b) { AC_WITH_RECORD(out, sub(out, a, b)); }
int32_t mult(double* out, double* a, double* b) { AC_WITH_RECORD(out, mult(out, a, b)); }

int32_t arx(double* out, double* y, double* u, int32_t na, int32_t nb) {
    AC_WITH_RECORD(out, arx(out, y, u, na, nb));
}
int32_t logspace(double* out, double lo, double hi, int32_t n) {
    AC_WITH_RECORD(out, logspace(out, lo, hi, n));
}
// lo and hi are powers of ten: lo = 0, hi = 2 and n = 3 give the frequencies 1, 10 and 100. The
// result has three rows of n values: gain in decibels, phase in degrees and frequency. Its header
// is written before the work space is allocated, so the guard has to replace it on failure.
int32_t bode(double* out, double* num, double* den, double lo, double hi, int32_t n) {
    AC_WITH_RECORD(out, bode(out, num, den, lo, hi, n));
}
// w must be a real row or column record with exactly n values; anything else gives kBadArgs.
int32_t bode2(double* out, double* num, double* den, double* w, int32_t n) {
    AC_WITH_RECORD(out, bode2(out, num, den, w, n));
}
// The limits are powers of ten here too, are swapped when lo > hi, and hi is cut to log10(pi / T).
// With T = 0.01 that is about 2.497, so a grid asked to run from 0 to 3 ends near 314.16 instead
// of 1000. If lo is above the limit as well, the status is kAboveNyquist.
int32_t dbode(double* out, double* num, double* den, double lo, double hi, int32_t n, double T) {
    AC_WITH_RECORD(out, dbode(out, num, den, lo, hi, n, T));
}
// The frequencies are taken from w at index 2 onwards and their number from n alone, so w must
// hold at least n of them. An n below 1 gives kMagnitude.
int32_t dbode2(double* out, double* num, double* den, double* w, int32_t n, double T) {
    AC_WITH_RECORD(out, dbode2(out, num, den, w, n, T));
}
int32_t eig(double* out, double* a) { AC_WITH_RECORD(out, eig(out, a)); }
int32_t roots(double* out, double* p) { AC_WITH_RECORD(out, roots(out, p)); }

// From here on the macro differs from routine to routine: those under AC_PLAIN do not mark a
// record when memory runs out, even where the first parameter is called out.
int32_t copy(double* dst, double* src) { AC_PLAIN(copy(dst, src)); }
int32_t apndRow(double* out, double* a, double* b, int32_t start, int32_t end) {
    AC_PLAIN(apndRow(out, a, b, start, end));
}
int32_t apndColumn(double* out, double* a, double* b, int32_t start, int32_t end) {
    AC_PLAIN(apndColumn(out, a, b, start, end));
}
int32_t getRow(double* out, double* a, int32_t start, int32_t end) {
    AC_PLAIN(getRow(out, a, start, end));
}
int32_t getColumn(double* out, double* a, int32_t start, int32_t end) {
    AC_PLAIN(getColumn(out, a, start, end));
}
int32_t Mdiff(double* out, double* a, int32_t k) { AC_PLAIN(Mdiff(out, a, k)); }
int32_t Msign(double* out, double* a) { AC_PLAIN(Msign(out, a)); }
int32_t mulr(double* out, double* x, double* y) { AC_PLAIN(mulr(out, x, y)); }
// The macro has room for one error record at most, so a routine with several outputs reports
// through its status alone.
int32_t divide_array(double* src, double* out1, double* out2, double* out3) {
    AC_PLAIN(divide_array(src, out1, out2, out3));
}
int32_t divide_tf(double* src, double* num, double* den) { AC_PLAIN(divide_tf(src, num, den)); }
int32_t divide_freq(double* src, double* gain, double* phase, double* w) {
    AC_PLAIN(divide_freq(src, gain, phase, w));
}
// The record marked on failure is q, the second parameter, and not the first as in the routines
// above.
int32_t cf_sort(double* p, double* q) { AC_WITH_RECORD(q, cf_sort(p, q)); }
int32_t z2s(double* out1, double* out2, double* mag, double* src, double T) {
    AC_PLAIN(z2s(out1, out2, mag, src, T));
}
// The parameter roots hides the exported function of that name inside this body; the call passes
// the record. The record marked on failure is dst.
int32_t poly(double* roots, double* dst) { AC_WITH_RECORD(dst, poly(roots, dst)); }
// The output comes last here, unlike in add or mult. All three parameters have the same type, so
// the compiler does not notice a wrong order.
int32_t conv(double* a, double* b, double* out) { AC_WITH_RECORD(out, conv(a, b, out)); }
int32_t polmult(double* p, double* f, int32_t k) { AC_PLAIN(polmult(p, f, k)); }

// d2c and c2d mirror each other, with T between the two pairs of records. Swapped pairs still
// compile, as all of them are double pointers.
int32_t d2c(double* numd, double* dend, double T, double* numc, double* denc) {
    AC_PLAIN(d2c(numd, dend, T, numc, denc));
}
int32_t c2d(double* numc, double* denc, double T, double* numd, double* dend) {
    AC_PLAIN(c2d(numc, denc, T, numd, dend));
}
int32_t tfc_elem(double* num, double* den, double* Z, double* P, double* wz, double* wp,
                 double* zz, double* zp) {
    AC_PLAIN(tfc_elem(num, den, Z, P, wz, wp, zz, zp));
}
// T stands between den and Z, so the records after it sit one place later than in tfc_elem.
int32_t tfd_elem(double* num, double* den, double T, double* Z, double* P, double* wz, double* wp,
                 double* zz, double* zp) {
    AC_PLAIN(tfd_elem(num, den, T, Z, P, wz, wp, zz, zp));
}
int32_t eig_cancel(double* num, double* den, double tz, double tw, double* wz, double* wp,
                   double* z, double* p) {
    AC_PLAIN(eig_cancel(num, den, tz, tw, wz, wp, z, p));
}
int32_t mfilter(double w, int32_t m, int32_t n, double* num, double* den) {
    AC_PLAIN(mfilter(w, m, n, num, den));
}

// out is the last parameter and is not marked on failure; only the status tells.
int32_t m_chara(double* num, double* den, double T, double zthr, double wth, double phm,
                int32_t discrete, double* out) {
    AC_PLAIN(m_chara(num, den, T, zthr, wth, phm, discrete, out));
}
int32_t make_L(double* num, double* den, double L, double ztol, double wtol, double* outNum,
               double* outDen) {
    AC_PLAIN(make_L(num, den, L, ztol, wtol, outNum, outDen));
}
// Takes fH after L, which make_L and make_H do not have, so the tolerances sit one place later
// than in those two.
int32_t make_M(double* num, double* den, double L, double fH, double ztol, double wtol,
               double* outNum, double* outDen) {
    AC_PLAIN(make_M(num, den, L, fH, ztol, wtol, outNum, outDen));
}
int32_t make_H(double* num, double* den, double H, double ztol, double wtol, double* outNum,
               double* outDen) {
    AC_PLAIN(make_H(num, den, H, ztol, wtol, outNum, outDen));
}
double GetHz(double* numL, double* denL, double* numM, double* denM) {
    // No status: running out of memory finds no frequency (0).
    try {
        // guard cannot be used here because it returns int32_t, which would cut a frequency of
        // 12.7 down to 12.
        return anacalc::GetHz(numL, denL, numM, denM);
    } catch (...) {
        // kNoMemory would be wrong as a return value, since the caller would read it as a
        // frequency of 1024.
        return 0.0;
    }
}
int32_t adjust_LM(double* numL, double* denL, double* numM, double* denM, double zL, double wL,
                  double zM, double wM, double hz, double* outNum, double* outDen, double* sL1,
                  double* sL2, double* sM1, double* sM2) {
    AC_PLAIN(adjust_LM(numL, denL, numM, denM, zL, wL, zM, wM, hz, outNum, outDen, sL1, sL2,
                       sM1, sM2));
}
int32_t reduce_LM(double* numLM, double* denLM, double* numL, double* denL, double* numM,
                  double* denM, double* outNum, double* outDen) {
    AC_PLAIN(reduce_LM(numLM, denLM, numL, denL, numM, denM, outNum, outDen));
}
int32_t adjust_LMH(double* numL, double* denL, double* numM, double* denM, double* numH,
                   double* denH, double* numR, double* denR, double zH, double wH, double hz,
                   double* outNum, double* outDen, double* s1, double* s2) {
    AC_PLAIN(adjust_LMH(numL, denL, numM, denM, numH, denH, numR, denR, zH, wH, hz, outNum,
                        outDen, s1, s2));
}

// The analyser steps report 1 (no result) when memory runs out.
#define AC_STEP(call)                                                                              \
    try {                                                                                          \
        return anacalc::call;                                                                      \
    } catch (...) {                                                                                \
        return 1;                                                                                  \
    }

// The steps answer an exception with 1 and not 1024, so a test for kNoMemory does not catch it
// here. No output record is marked either.
int32_t mch_anlz1(double* Tm222, double* Wr222, double* Tm177, double* Wr177, double* Tm711,
                  double* Wr711, double* zeta, double* wth, double phm, int32_t* arx_n,
                  int32_t bodenum, double* gpeak0, double* numL, double* denL, double* numM,
                  double* denM, double* numH, double* denH, double* numLM, double* denLM) {
    AC_STEP(mch_anlz1(Tm222, Wr222, Tm177, Wr177, Tm711, Wr711, zeta, wth, phm, arx_n, bodenum,
                      gpeak0, numL, denL, numM, denM, numH, denH, numLM, denLM));
}
int32_t mch_anlz2(double* numL, double* denL, double* numM, double* denM, double* numH,
                  double* denH, double* numLM, double* denLM, double* zeta, double* wth,
                  int32_t* arx_n, double* numLMH, double* denLMH) {
    AC_STEP(mch_anlz2(numL, denL, numM, denM, numH, denH, numLM, denLM, zeta, wth, arx_n, numLMH,
                      denLMH));
}
// gpeak0 is passed by value here but by address to mch_anlz1, so a caller that runs the steps one
// by one keeps a double of its own for it.
int32_t mch_anlz3(double* numLMH, double* denLMH, double* zeta, double* wth, double phm,
                  int32_t* arx_n, int32_t bodenum, double gpeak0, double* numd, double* dend,
                  double* ts, double* magd, double* phad, double* wd, double* wp1, double* wz1,
                  double* je, double* wmax) {
    AC_STEP(mch_anlz3(numLMH, denLMH, zeta, wth, phm, arx_n, bodenum, gpeak0, numd, dend, ts,
                      magd, phad, wd, wp1, wz1, je, wmax));
}
// The records numL to numLMH and gpeak0 from the signatures of the separate steps are not
// parameters here; a caller that needs them has to run the steps one at a time.
int32_t mch_anlz(double* Tm222, double* Wr222, double* Tm177, double* Wr177, double* Tm711,
                 double* Wr711, double* zeta, double* wth, double phm, int32_t* arx_n,
                 int32_t bodenum, double* numd, double* dend, double* ts, double* magd,
                 double* phad, double* wd, double* wp1, double* wz1, double* je, double* wmax) {
    AC_STEP(mch_anlz(Tm222, Wr222, Tm177, Wr177, Tm711, Wr711, zeta, wth, phm, arx_n, bodenum,
                     numd, dend, ts, magd, phad, wd, wp1, wz1, je, wmax));
}
int32_t dbode_cmp(double* Tm222, double* Wr222, double* Tm177, double* Wr177, double* Tm711,
                  double* Wr711, int32_t* arx_n, int32_t bodenum, double* magd, double* phad,
                  double* wd) {
    AC_STEP(dbode_cmp(Tm222, Wr222, Tm177, Wr177, Tm711, Wr711, arx_n, bodenum, magd, phad, wd));
}

// From here on the routines go through guard again, so running out of memory is 1024 and no longer
// 1.
int32_t inv(double* out, double* a) { AC_WITH_RECORD(out, inv(out, a)); }
int32_t jcff(double* out, double* a, double* b) { AC_PLAIN(jcff(out, a, b)); }
int32_t ztos(double* out, double* z, double T) { AC_PLAIN(ztos(out, z, T)); }
int32_t zfz(double* out, double* p, double T, int32_t mode) { AC_PLAIN(zfz(out, p, T, mode)); }
// The parameter zeros hides the exported function zeros in this body, so the name passed on is the
// caller's record.
int32_t pzcl(double* zeros, double* poles, double* num, double* den, double T) {
    AC_PLAIN(pzcl(zeros, poles, num, den, T));
}
int32_t fft(double* out, double* x, double T) { AC_PLAIN(fft(out, x, T)); }
int32_t ifft(double* out, double* in) { AC_PLAIN(ifft(out, in)); }
int32_t correl(double* out, double* a, double* b) { AC_PLAIN(correl(out, a, b)); }
int32_t margin(double* pm, double* gm, double* num, double* den, double T, double lo, double hi,
               int32_t n) {
    AC_PLAIN(margin(pm, gm, num, den, T, lo, hi, n));
}
// step and impulse share one parameter list, so a mix-up of the two still compiles. Neither marks
// out, iae or iae2 when memory runs out.
int32_t step(double* out, double* iae, double* iae2, double* num, double* den, double T,
             double Tend) {
    AC_PLAIN(step(out, iae, iae2, num, den, T, Tend));
}
int32_t impulse(double* out, double* iae, double* iae2, double* num, double* den, double T,
                double Tend) {
    AC_PLAIN(impulse(out, iae, iae2, num, den, T, Tend));
}
// value is written without a test, so it must point to a double.
int32_t versiondll1(double* value) {
    *value = anacalc::kVersion;
    return anacalc::kOk;
}

} // extern "C"
