// The exported C entry points: thin wrappers over the hidden routines.
#include "filtcalc.h"
#include "internal.h"

using namespace filtcalc::detail;

extern "C" {

int32_t rmfc1(double* a1, double* a2, double* a3, const double* pattern, double* a5, double* a6,
              double* a7, double* a8, double* a9, double* a10, double* a11, double* a12,
              double h, const double* motor, const double* machine, const double* gains,
              double ttot, double ppr, double* info) {
    // Filled by position, so the order must match the SimArgs fields. out skips the fourth
    // argument, pattern, which puts a5 in out[3]; the two nulls fill num and den.
    const SimArgs args{{a1, a2, a3, a5, a6, a7, a8, a9, a10, a11, a12},
                       pattern, h, motor, machine, gains, ttot, nullptr, nullptr, ppr, info};
    return RunTwoMass(args);
}

int32_t rmfc2(double* a1, double* a2, double* a3, const double* pattern, double* a5, double* a6,
              double* a7, double* a8, double* a9, double* a10, double* a11, double* a12,
              double h, const double* motor, const double* machine, const double* gains,
              double ttot, const double* num, const double* den, double ppr, double* info) {
    // num and den go in before ppr, and LoadModel refuses the run if either is null.
    const SimArgs args{{a1, a2, a3, a5, a6, a7, a8, a9, a10, a11, a12},
                       pattern, h, motor, machine, gains, ttot, num, den, ppr, info};
    return RunDiscreteModel(args);
}

int32_t CursorData(const double* data, int32_t first, int32_t last, int32_t ubound, double* max,
                   double* min, double* rms) {
    return CursorStats(data, first, last, ubound, max, min, rms);
}

int32_t versiondll2(double* value) {
    if (value)
        *value = 0.0006;
    return 0;
}

// numc becomes a copy of num. denc is den - num for sign >= 0, else den + num, aligned at the
// constant term: den 1, -0.5 and num 0.2 with sign -1 give 1, -0.3.
int32_t cloop(double* numc, double* denc, const double* num, const double* den, double sign) {
    return ClosedLoop(numc, denc, num, den, sign);
}

int32_t copy(double* dst, const double* src) { return CopyRecord(dst, src); }

// The column count of num sets how many coefficients are read from both records, so den must hold
// at least as many.
int32_t copy2(double* numo, double* deno, const double* num, const double* den) {
    return SpreadZ2(numo, deno, num, den);
}

int32_t picon(double* num, double* den, double a, double b, double c, double d) {
    return PiController(num, den, a, b, c, d);
}

int32_t filnot(double* num, double* den, double x, double y, double z) {
    return CombFilter(num, den, x, y, z);
}

// A refused cut-off returns 1 but still leaves num and den as one-coefficient records of value 1.
int32_t fillpf(double* num, double* den, double a, double b, double c) {
    return LowPass(num, den, a, b, c);
}

int32_t test(double* p1, double* p2, double* p3, double* p4, double a, double b) {
    return Arith(p1, p2, p3, p4, a, b);
}

} // extern "C"
