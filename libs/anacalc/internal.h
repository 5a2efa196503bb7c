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
int32_t logspace(double* out, double lo, double hi, int32_t n);
int32_t bode(double* out, double* num, double* den, double lo, double hi, int32_t n);
int32_t bode2(double* out, double* num, double* den, double* w, int32_t n);
int32_t dbode(double* out, double* num, double* den, double lo, double hi, int32_t n, double T);
int32_t dbode2(double* out, double* num, double* den, double* w, int32_t n, double T);
int32_t eig(double* out, double* a);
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
int32_t jcff(double* out, double* a, double* b);
int32_t ztos(double* out, double* z, double T);
int32_t zfz(double* out, double* p, double T, int32_t mode);
int32_t pzcl(double* zeros, double* poles, double* num, double* den, double T);
int32_t fft(double* out, double* x, double T);
int32_t ifft(double* out, double* in);
int32_t correl(double* out, double* a, double* b);
int32_t margin(double* pm, double* gm, double* num, double* den, double T, double lo,
               double hi, int32_t n);
int32_t step(double* out, double* iae, double* iae2, double* num, double* den, double T,
             double Tend);
int32_t impulse(double* out, double* iae, double* iae2, double* num, double* den, double T,
                double Tend);

constexpr double kVersion = 1.08;

} // namespace anacalc
