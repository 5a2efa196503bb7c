#pragma once
// Public interface of libfiltcalc.so ("filtcalc.dll"): the servo-loop
// simulation, the graph cursor statistics and a few transfer-function
// builders. Every routine takes plain double arrays and records owned by
// the caller and returns a 32-bit status (0 = success).
//
// The program loads the library by name at run time; the *Fn typedefs are
// the pointer types to resolve the exports with. Tests may also link the
// library and call the declarations directly.
#include <cstdint>

#if defined(FILTCALC_BUILDING)
#define FILTCALC_EXPORT __attribute__((visibility("default")))
#else
#define FILTCALC_EXPORT
#endif

namespace filtcalc {

// Status values of the loop simulation.
enum SimStatus : int32_t {
    kSimOk = 0,
    kSimOverspeed = 1,     // motor speed beyond 1047.197551 rad/s (10000 r/min)
    kSimDeviation = 2,     // a position difference beyond ten revolutions
    kSimModelTooLong = 3,  // machine model does not fit the delay lines (rmfc2)
    kSimBadArgument = 4,   // a divisor is 0, a value is not finite, or the run is too long
};

// Capacities the simulation relies on.
inline constexpr int kSimPoints = 5000;      // each result array holds this many points
inline constexpr int kModelCoefficients = 60; // delay-line length of rmfc2: n + 1 <= 60

// Indexes into the records the simulation reads.
enum PatternIndex { kPatSpeed = 0, kPatT1, kPatT2, kPatT3, kPatT4, kPatT5, kPatWm1, kPatWm2 };
enum MotorIndex { kMotInertia = 0, kMotL, kMotR, kMotKt, kMotKe, kMotTrqLimit, kMotRatedTrq };
enum MachineIndex {
    kMacK = 0, kMacZeta = 1, kMacA = 2, kMacB = 3, kMacTm = 6, kMacJtotal = 7, kMacFriction = 9
};
enum GainIndex { kGainPG1 = 0, kGainVG1, kGainPG2, kGainVG2, kGainVIC };

} // namespace filtcalc

extern "C" {

// Result arrays, by argument position: a1 θc−θm, a2 θc−θ, a3 θm−θ, a5 Rq,
// a6 ω1, a7 ωm, a8 ω, a9 ωL, a10 Iref, a11 Im, a12 Ipi.
FILTCALC_EXPORT int32_t rmfc1(double* a1, double* a2, double* a3, const double* pattern,
                              double* a5, double* a6, double* a7, double* a8, double* a9,
                              double* a10, double* a11, double* a12, double h,
                              const double* motor, const double* machine, const double* gains,
                              double ttot, double ppr, double* info);

FILTCALC_EXPORT int32_t rmfc2(double* a1, double* a2, double* a3, const double* pattern,
                              double* a5, double* a6, double* a7, double* a8, double* a9,
                              double* a10, double* a11, double* a12, double h,
                              const double* motor, const double* machine, const double* gains,
                              double ttot, const double* num, const double* den, double ppr,
                              double* info);

FILTCALC_EXPORT int32_t CursorData(const double* data, int32_t first, int32_t last,
                                   int32_t ubound, double* max, double* min, double* rms);
FILTCALC_EXPORT int32_t versiondll2(double* value);

FILTCALC_EXPORT int32_t cloop(double* numc, double* denc, const double* num, const double* den,
                              double sign);
FILTCALC_EXPORT int32_t copy(double* dst, const double* src);
FILTCALC_EXPORT int32_t copy2(double* numo, double* deno, const double* num, const double* den);
FILTCALC_EXPORT int32_t picon(double* num, double* den, double a, double b, double c, double d);
FILTCALC_EXPORT int32_t filnot(double* num, double* den, double x, double y, double z);
FILTCALC_EXPORT int32_t fillpf(double* num, double* den, double a, double b, double c);
FILTCALC_EXPORT int32_t test(double* p1, double* p2, double* p3, double* p4, double a, double b);

} // extern "C"

namespace filtcalc {
using Rmfc1Fn = decltype(&::rmfc1);
using Rmfc2Fn = decltype(&::rmfc2);
using CursorDataFn = decltype(&::CursorData);
using Versiondll2Fn = decltype(&::versiondll2);
using CloopFn = decltype(&::cloop);
using CopyFn = decltype(&::copy);
using Copy2Fn = decltype(&::copy2);
using PiconFn = decltype(&::picon);
using FilnotFn = decltype(&::filnot);
using FillpfFn = decltype(&::fillpf);
using TestFn = decltype(&::test);
} // namespace filtcalc
