/*
 * Declares the routines through which the library's source files call each other. The central data
 * form is a record: a double array holding the row and column counts in its first two entries and
 * the data, row by row, from index 2. Negative counts mark complex data, with all real parts
 * before all imaginary parts. Results go into arrays the caller supplies and must size, while the
 * int32_t return value is a status, kOk on success. The routines stack: pzcl runs zfz for zeros
 * and for poles, and zfz runs roots, which runs eig, before ztos.
 */
#pragma once
// The library's routines as hidden C++ functions. Routines call each other
// only through these, never through the exported C names, so that another
// library exporting the same name (filtcalc's `copy`) can never be called by
// mistake.
#include "record.h"

namespace anacalc {

// Array core.
int32_t polyval(double* out, double* p, double* x);
int32_t rationalval(double* out, double* num, double* den, double* x);
int32_t transpose(double* out, double* a);
int32_t add(double* out, double* a, double* b);
int32_t sub(double* out, double* a, double* b);
int32_t mult(double* out, double* a, double* b);

// Identification and frequency response.
int32_t arx(double* out, double* y, double* u, int32_t na, int32_t nb);
// The caller provides 2 + n doubles; the result is a single row.
int32_t logspace(double* out, double lo, double hi, int32_t n);
int32_t bode(double* out, double* num, double* den, double lo, double hi, int32_t n);
int32_t bode2(double* out, double* num, double* den, double* w, int32_t n);
// margin relies on the result being one 3 x n record, which divide_freq then splits into gain,
// phase and frequency.
int32_t dbode(double* out, double* num, double* den, double lo, double hi, int32_t n, double T);
int32_t dbode2(double* out, double* num, double* den, double* w, int32_t n, double T);
// Takes a real square matrix only. The result needs 2 + 2n doubles: n real parts, then n imaginary
// parts, also when the eigenvalues are all real.
int32_t eig(double* out, double* a);
// A polynomial of n coefficients gives n - 1 roots in eig's layout, so out needs 2n doubles. At
// least two coefficients are required.
int32_t roots(double* out, double* p);

// Polynomial and array utilities.
int32_t copy(double* dst, double* src);
int32_t apndRow(double* out, double* a, double* b, int32_t start, int32_t end);
int32_t apndColumn(double* out, double* a, double* b, int32_t start, int32_t end);
int32_t getRow(double* out, double* a, int32_t start, int32_t end);
int32_t getColumn(double* out, double* a, int32_t start, int32_t end);
int32_t Mdiff(double* out, double* a, int32_t k);
int32_t Msign(double* out, double* a);
int32_t mulr(double* out, double* x, double* y);
int32_t divide_array(double* src, double* out1, double* out2, double* out3);
int32_t divide_tf(double* src, double* num, double* den);
int32_t divide_freq(double* src, double* gain, double* phase, double* w);
int32_t cf_sort(double* p, double* q);
int32_t z2s(double* out1, double* out2, double* mag, double* src, double T);
int32_t poly(double* roots, double* dst);
// The result comes last here, unlike in add or mult, where it comes first. Swapping the order
// compiles without a warning, since the parameters share one type.
int32_t conv(double* a, double* b, double* out);
int32_t polmult(double* p, double* f, int32_t k);

// Model conversion and element decomposition.
int32_t d2c(double* numd, double* dend, double T, double* numc, double* denc);
int32_t c2d(double* numc, double* denc, double T, double* numd, double* dend);
int32_t tfc_elem(double* num, double* den, double* Z, double* P, double* wz, double* wp,
                 double* zz, double* zp);
int32_t tfd_elem(double* num, double* den, double T, double* Z, double* P, double* wz,
                 double* wp, double* zz, double* zp);
int32_t eig_cancel(double* num, double* den, double tz, double tw, double* wz, double* wp,
                   double* z, double* p);
int32_t mfilter(double w, int32_t m, int32_t n, double* num, double* den);

// Further analysis routines.
int32_t inv(double* out, double* a);
// With a of size r x c and b of size c x k, the result is r x k. Each row of a is one regressor
// and each column one observation.
int32_t jcff(double* out, double* a, double* b);
// Accepts only the complex layout that eig and roots write, with both counts negative, and returns
// kBadArgs for a real record or a T that is not positive. It leaves out untouched on failure.
int32_t ztos(double* out, double* z, double T);
// Writes a 4 x (n - 1) table for n coefficients, so out needs 2 + 4(n - 1) doubles. The rows are
// real part, imaginary part, frequency and damping; mode picks the row to sort by.
int32_t zfz(double* out, double* p, double T, int32_t mode);
// Both tables must have room for the full zfz result, because cancellation happens in place
// afterwards and only then shrinks them.
int32_t pzcl(double* zeros, double* poles, double* num, double* den, double T);
int32_t fft(double* out, double* x, double T);
int32_t ifft(double* out, double* in);
int32_t correl(double* out, double* a, double* b);
// pm and gm are plain pairs without a header: the frequency first, then the margin. The status is
// kOk even when the response fails, so a caller must look at the values to learn whether a
// crossing was found.
int32_t margin(double* pm, double* gm, double* num, double* den, double T, double lo,
               double hi, int32_t n);
int32_t step(double* out, double* iae, double* iae2, double* num, double* den, double T,
             double Tend);
int32_t impulse(double* out, double* iae, double* iae2, double* num, double* den, double T,
                double Tend);

// Machine characteristic values (static work area: not reentrant).
int32_t m_chara(double* num, double* den, double T, double zthr, double wth, double phm,
                int32_t discrete, double* out);

// Band models and the matching frequency.
int32_t make_L(double* num, double* den, double L, double ztol, double wtol, double* outNum,
               double* outDen);
int32_t make_M(double* num, double* den, double L, double fH, double ztol, double wtol,
               double* outNum, double* outDen);
int32_t make_H(double* num, double* den, double H, double ztol, double wtol, double* outNum,
               double* outDen);
// Returns the frequency itself and not a status. reduce_LM takes a zero as having no matching
// frequency and gives up with 1.
double GetHz(double* numL, double* denL, double* numM, double* denM);

// Band merging and model reduction.
int32_t adjust_LM(double* numL, double* denL, double* numM, double* denM, double zL, double wL,
                  double zM, double wM, double hz, double* outNum, double* outDen, double* sL1,
                  double* sL2, double* sM1, double* sM2);
// Returns 1 without a matching frequency and 2 when a right-half-plane pole has no partner; in
// both cases the outputs stay as clear_data left them.
int32_t reduce_LM(double* numLM, double* denLM, double* numL, double* denL, double* numM,
                  double* denM, double* outNum, double* outDen);
// s1 and s2 return the high band model that was finally used. A return of 2 leaves the outputs
// holding the last trial of the corner search, so they must not be used then.
int32_t adjust_LMH(double* numL, double* denL, double* numM, double* denM, double* numH,
                   double* denH, double* numR, double* denR, double zH, double wH, double hz,
                   double* outNum, double* outDen, double* s1, double* s2);

// Machine-analyser computation.
int32_t mch_anlz1(double* Tm222, double* Wr222, double* Tm177, double* Wr177, double* Tm711,
                  double* Wr711, double* zeta, double* wth, double phm, int32_t* arx_n,
                  int32_t bodenum, double* gpeak0, double* numL, double* denL, double* numM,
                  double* denM, double* numH, double* denH, double* numLM, double* denLM);
int32_t mch_anlz2(double* numL, double* denL, double* numM, double* denM, double* numH,
                  double* denH, double* numLM, double* denLM, double* zeta, double* wth,
                  int32_t* arx_n, double* numLMH, double* denLMH);
int32_t mch_anlz3(double* numLMH, double* denLMH, double* zeta, double* wth, double phm,
                  int32_t* arx_n, int32_t bodenum, double gpeak0, double* numd, double* dend,
                  double* ts, double* magd, double* phad, double* wd, double* wp1, double* wz1,
                  double* je, double* wmax);
int32_t mch_anlz(double* Tm222, double* Wr222, double* Tm177, double* Wr177, double* Tm711,
                 double* Wr711, double* zeta, double* wth, double phm, int32_t* arx_n,
                 int32_t bodenum, double* numd, double* dend, double* ts, double* magd,
                 double* phad, double* wd, double* wp1, double* wz1, double* je, double* wmax);
// Weights (low, mid, high) of the composite response at a point whose
// frequencies in the three band grids are xL, xM, xH.
void cmpWeights(double xL, double xM, double xH, double w[3]);
int32_t dbode_cmp(double* Tm222, double* Wr222, double* Tm177, double* Wr177, double* Tm711,
                  double* Wr711, int32_t* arx_n, int32_t bodenum, double* magd, double* phad,
                  double* wd);

constexpr double kVersion = 1.08;

} // namespace anacalc
