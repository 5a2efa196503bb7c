/*
 * Declares the flat C entry points for fitting, converting and evaluating transfer functions held
 * as [1, count, coefficients...], highest power first. In the analyser's path arx fits each of
 * three sample sets, divide_tf splits the parameters and d2c makes the models continuous.
 * adjust_LM then merges the two slower sets, reduce_LM shortens the result and adjust_LMH adds the
 * fastest set, before c2d, m_chara and dbode yield the final model, its characteristic values and
 * its response. mch_anlz runs these steps in order; dbode_cmp instead blends the responses of the
 * three discrete models.
 */
#pragma once
// C interface of libanacalc ("anacalc.dll"): numeric routines on the flat
// array record [rows, cols, data...]. Every routine returns a 32-bit status,
// 0 for success. Arrays pass as a pointer to element 0 of the caller's array;
// the caller owns every array and makes output arrays large enough.
#include <stdint.h>

#if defined(ANACALC_BUILDING)
// Keeps the symbols exported even when the library is built with hidden visibility. With C linkage
// they carry no parameter types, so a changed signature still links against callers built with the
// old one.
#define ANACALC_API __attribute__((visibility("default")))
#else
#define ANACALC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Array record and array core */
ANACALC_API int32_t errorarray(double* rec, int32_t code);
ANACALC_API int32_t statecheck(double* rec, int32_t* rows, int32_t* cols, int32_t* kind);
ANACALC_API int32_t zeros(double* rec, int32_t rows, int32_t cols);
ANACALC_API int32_t polyval(double* out, double* p, double* x);
ANACALC_API int32_t rationalval(double* out, double* num, double* den, double* x);
ANACALC_API int32_t transpose(double* out, double* a);
ANACALC_API int32_t add(double* out, double* a, double* b);
ANACALC_API int32_t sub(double* out, double* a, double* b);
ANACALC_API int32_t mult(double* out, double* a, double* b);

/* Identification and frequency response */
ANACALC_API int32_t arx(double* out, double* y, double* u, int32_t na, int32_t nb);
// lo and hi are exponents of ten, not frequencies: dbode_cmp passes -1.0 and log10(7068.58) for n
// points from 0.1 to about 7068.58 rad/s.
ANACALC_API int32_t logspace(double* out, double lo, double hi, int32_t n);
ANACALC_API int32_t bode(double* out, double* num, double* den, double lo, double hi, int32_t n);
// Takes its frequencies from the record w. out needs 2 + 3n doubles; the phase is the second
// block, so point k has its phase at out[2 + n + k].
ANACALC_API int32_t bode2(double* out, double* num, double* den, double* w, int32_t n);
// lo and hi are exponents of ten, as in logspace. T is the sampling time in seconds, and must be
// the one the discrete model was made with.
ANACALC_API int32_t dbode(double* out, double* num, double* den, double lo, double hi, int32_t n,
                          double T);
ANACALC_API int32_t dbode2(double* out, double* num, double* den, double* w, int32_t n, double T);
ANACALC_API int32_t eig(double* out, double* a);
ANACALC_API int32_t roots(double* out, double* p);

/* Polynomial and array utilities */
ANACALC_API int32_t copy(double* dst, double* src);
ANACALC_API int32_t apndRow(double* out, double* a, double* b, int32_t start, int32_t end);
ANACALC_API int32_t apndColumn(double* out, double* a, double* b, int32_t start, int32_t end);
ANACALC_API int32_t getRow(double* out, double* a, int32_t start, int32_t end);
ANACALC_API int32_t getColumn(double* out, double* a, int32_t start, int32_t end);
ANACALC_API int32_t Mdiff(double* out, double* a, int32_t k);
ANACALC_API int32_t Msign(double* out, double* a);
ANACALC_API int32_t mulr(double* out, double* x, double* y);
ANACALC_API int32_t divide_array(double* src, double* out1, double* out2, double* out3);
// Separates the parameter record written by arx into numerator and denominator. For order n the
// analyser gives each of them n + 3 doubles.
ANACALC_API int32_t divide_tf(double* src, double* num, double* den);
// Splits a response of 2 + 3n doubles into three records of 2 + n each: 100 points take 302
// doubles in and 102 for each output.
ANACALC_API int32_t divide_freq(double* src, double* gain, double* phase, double* w);
ANACALC_API int32_t cf_sort(double* p, double* q);
ANACALC_API int32_t z2s(double* out1, double* out2, double* mag, double* src, double T);
ANACALC_API int32_t poly(double* roots, double* dst);
// The output comes last here but first in add or mult. All are plain double pointers, so swapped
// arguments still compile.
ANACALC_API int32_t conv(double* a, double* b, double* out);
ANACALC_API int32_t polmult(double* p, double* f, int32_t k);

/* Model conversion and element decomposition */
ANACALC_API int32_t d2c(double* numd, double* dend, double T, double* numc, double* denc);
// Reads denc at the positions of numc, so a shorter numerator must first be padded with leading
// zeros: two coefficients against four become [1, 4, 0, 0, b1, b0]. It writes as many coefficients
// as the padded numerator has.
ANACALC_API int32_t c2d(double* numc, double* denc, double T, double* numd, double* dend);
ANACALC_API int32_t tfc_elem(double* num, double* den, double* Z, double* P, double* wz,
                             double* wp, double* zz, double* zp);
ANACALC_API int32_t tfd_elem(double* num, double* den, double T, double* Z, double* P,
                             double* wz, double* wp, double* zz, double* zp);
ANACALC_API int32_t eig_cancel(double* num, double* den, double tz, double tw, double* wz,
                               double* wp, double* z, double* p);
ANACALC_API int32_t mfilter(double w, int32_t m, int32_t n, double* num, double* den);

/* Machine characteristic models (m_chara and the routines that call it,
   GetHz, reduce_LM and the mch_anlz steps, share one static work area: never
   run two of them at once) */
ANACALC_API int32_t m_chara(double* num, double* den, double T, double zthr, double wth,
                            double phm, int32_t discrete, double* out);
ANACALC_API int32_t make_L(double* num, double* den, double L, double ztol, double wtol,
                           double* outNum, double* outDen);
ANACALC_API int32_t make_M(double* num, double* den, double L, double fH, double ztol,
                           double wtol, double* outNum, double* outDen);
ANACALC_API int32_t make_H(double* num, double* den, double H, double ztol, double wtol,
                           double* outNum, double* outDen);
// Returns the value itself rather than a status. The analyser takes zero as failure and otherwise
// hands the value to adjust_LM and adjust_LMH as hz.
ANACALC_API double GetHz(double* numL, double* denL, double* numM, double* denM);
ANACALC_API int32_t adjust_LM(double* numL, double* denL, double* numM, double* denM, double zL,
                              double wL, double zM, double wM, double hz, double* outNum,
                              double* outDen, double* sL1, double* sL2, double* sM1,
                              double* sM2);
// Status 1 and status 2 are distinct failures, and mch_anlz2 passes each on unchanged. The result
// can hold the poles of the merged model plus one real pole, so size the outputs from that model's
// actual degree.
ANACALC_API int32_t reduce_LM(double* numLM, double* denLM, double* numL, double* denL,
                              double* numM, double* denM, double* outNum, double* outDen);
ANACALC_API int32_t adjust_LMH(double* numL, double* denL, double* numM, double* denM,
                               double* numH, double* denH, double* numR, double* denR,
                               double zH, double wH, double hz, double* outNum, double* outDen,
                               double* s1, double* s2);

/* Machine-analyser computation */
ANACALC_API int32_t mch_anlz1(double* Tm222, double* Wr222, double* Tm177, double* Wr177,
                              double* Tm711, double* Wr711, double* zeta, double* wth,
                              double phm, int32_t* arx_n, int32_t bodenum, double* gpeak0,
                              double* numL, double* denL, double* numM, double* denM,
                              double* numH, double* denH, double* numLM, double* denLM);
// Needs the models mch_anlz1 wrote. The outputs need n222 + n177 + n711 + 3 doubles each, the
// orders being arx_n[2] to arx_n[4], each 1 to 180. A status of 2 can come with numLMH and denLMH
// already written.
ANACALC_API int32_t mch_anlz2(double* numL, double* denL, double* numM, double* denM,
                              double* numH, double* denH, double* numLM, double* denLM,
                              double* zeta, double* wth, int32_t* arx_n, double* numLMH,
                              double* denLMH);
// Rejects a numerator longer than the denominator. numd and dend can be one coefficient longer
// than the input, as the low-frequency integrator is multiplied back: orders 10, 10, 10 allow 31
// coefficients in and 32 out, 34 doubles with the header. wmax is 10000 / peak / je, using the
// larger of gpeak0 and the final model's peak; if the peak or je is zero the status is 1, though
// other outputs are already written.
ANACALC_API int32_t mch_anlz3(double* numLMH, double* denLMH, double* zeta, double* wth,
                              double phm, int32_t* arx_n, int32_t bodenum, double gpeak0,
                              double* numd, double* dend, double* ts, double* magd,
                              double* phad, double* wd, double* wp1, double* wz1, double* je,
                              double* wmax);
// Stops at the first stage with a non-zero status and returns it. magd, phad and wd take bodenum +
// 2 doubles each, and bodenum must be at least 2.
ANACALC_API int32_t mch_anlz(double* Tm222, double* Wr222, double* Tm177, double* Wr177,
                             double* Tm711, double* Wr711, double* zeta, double* wth,
                             double phm, int32_t* arx_n, int32_t bodenum, double* numd,
                             double* dend, double* ts, double* magd, double* phad, double* wd,
                             double* wp1, double* wz1, double* je, double* wmax);
// Weights the three responses by frequency, with linear cross-fades between neighbouring bands. At
// 300 rad/s the slowest set counts about 0.403 and the middle one 0.597. Both slower sets first
// get their half-sample phase lag added back.
ANACALC_API int32_t dbode_cmp(double* Tm222, double* Wr222, double* Tm177, double* Wr177,
                              double* Tm711, double* Wr711, int32_t* arx_n, int32_t bodenum,
                              double* magd, double* phad, double* wd);

/* Further analysis routines */
ANACALC_API int32_t inv(double* out, double* a);
ANACALC_API int32_t jcff(double* out, double* a, double* b);
ANACALC_API int32_t ztos(double* out, double* z, double T);
ANACALC_API int32_t zfz(double* out, double* p, double T, int32_t mode);
ANACALC_API int32_t pzcl(double* zeros, double* poles, double* num, double* den, double T);
ANACALC_API int32_t fft(double* out, double* x, double T);
ANACALC_API int32_t ifft(double* out, double* in);
ANACALC_API int32_t correl(double* out, double* a, double* b);
ANACALC_API int32_t margin(double* pm, double* gm, double* num, double* den, double T,
                           double lo, double hi, int32_t n);
ANACALC_API int32_t step(double* out, double* iae, double* iae2, double* num, double* den,
                         double T, double Tend);
ANACALC_API int32_t impulse(double* out, double* iae, double* iae2, double* num, double* den,
                            double T, double Tend);
ANACALC_API int32_t versiondll1(double* value);

#ifdef __cplusplus
}
#endif
