#include "lapack.h"

#include <mutex>

// A threaded OpenBLAS names this; other LAPACK builds do not.
extern "C" void openblas_set_num_threads(int) __attribute__((weak));

namespace anacalc {

void LapackOneThread() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (openblas_set_num_threads)
            openblas_set_num_threads(1);
    });
}

} // namespace anacalc
