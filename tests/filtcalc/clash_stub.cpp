// Stands in for another loaded library that exports routines under the same
// names as filtcalc (anacalc exports its own `copy`). Each call is counted
// and writes nonsense, so a call that reached here from filtcalc shows.
#include <cstdint>

static int32_t calls = 0;

extern "C" {
__attribute__((visibility("default"))) int32_t copy(double* dst, const double*) {
    ++calls;
    dst[0] = -1;
    return 77;
}
__attribute__((visibility("default"))) int32_t test(double* p1, double*, double*, double*, double,
                                                    double) {
    ++calls;
    *p1 = -1;
    return 77;
}
__attribute__((visibility("default"))) int32_t clash_stub_calls() { return calls; }
}
