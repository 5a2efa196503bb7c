// A library that exports some of anacalc's names, as filtcalc does with
// `copy`. Loaded into the global scope before anacalc, it would catch any
// call anacalc made to its own routines through their exported names.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) int interposer_calls = 0;
#define FAKE(name)                                                                       \
    __attribute__((visibility("default"))) int32_t name(double*, double*, double*, double*) { \
        ++interposer_calls;                                                              \
        return 77;                                                                       \
    }
FAKE(copy)
FAKE(mult)
FAKE(conv)
FAKE(polyval)
FAKE(rationalval)
FAKE(eig)
FAKE(roots)
FAKE(logspace)
FAKE(polmult)
FAKE(zeros)
FAKE(errorarray)
FAKE(statecheck)
FAKE(transpose)
FAKE(inv)
FAKE(dbode)
FAKE(divide_freq)
FAKE(cf_sort)
FAKE(zfz)
FAKE(ztos)
FAKE(tfc_elem)
}
