#pragma once
// Internal routines of filtcalc. They have hidden visibility (the library is
// built with -fvisibility=hidden), so the library's own calls always reach
// these and never an equally named export of another loaded library
// (anacalc exports its own `copy`).
#include <cstdint>

namespace filtcalc::detail {

struct SimArgs {
    double* out[11];  // argument positions 1, 2, 3, 5 .. 12
    const double* pattern;
    double h;
    const double* motor;
    const double* machine;
    const double* gains;
    double ttot;
    const double* num;  // rmfc2 only
    const double* den;  // rmfc2 only
    double ppr;
    double* info;
};

int32_t RunTwoMass(const SimArgs& a);       // rmfc1
int32_t RunDiscreteModel(const SimArgs& a); // rmfc2

int32_t CursorStats(const double* data, int32_t first, int32_t last, int32_t ubound, double* max,
                    double* min, double* rms);

int32_t CopyRecord(double* dst, const double* src);
int32_t ClosedLoop(double* numc, double* denc, const double* num, const double* den, double sign);
int32_t SpreadZ2(double* numo, double* deno, const double* num, const double* den);
int32_t PiController(double* num, double* den, double a, double b, double c, double d);
int32_t CombFilter(double* num, double* den, double x, double y, double z);
int32_t LowPass(double* num, double* den, double a, double b, double c);
int32_t Arith(double* p1, double* p2, double* p3, double* p4, double a, double b);

} // namespace filtcalc::detail
