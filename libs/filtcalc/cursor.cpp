// Statistics of one graph channel between the two time cursors.
#include "internal.h"

#include <cmath>
#include <cstdint>

namespace filtcalc::detail {

// Indexes past ubound count as repeats of the last sample (the cursor may
// stand beyond the recorded data). A negative first index is refused like
// one beyond the array: it would read before the caller's buffer.
int32_t CursorStats(const double* data, int32_t first, int32_t last, int32_t ubound, double* max,
                    double* min, double* rms) {
    if (first > ubound || first < 0 || !data)
        return 1;
    double hi = data[first];
    double lo = data[first];
    double sum = data[first] * data[first];
    // The last sample is read only when the cursor range runs past it.
    const double tail = last > ubound ? data[ubound] * data[ubound] : 0.0;
    for (int64_t i = int64_t{first} + 1; i <= last; ++i) {
        if (i <= ubound) {
            const double v = data[i];
            if (v > hi)
                hi = v;
            if (v < lo)
                lo = v;
            sum += v * v;
        } else {
            sum += tail;
        }
    }
    if (max)
        *max = hi;
    if (min)
        *min = lo;
    const int64_t n = int64_t{last} - first + 1;
    if (n > 0 && rms)
        *rms = std::sqrt(sum / static_cast<double>(n));
    return 0;
}

} // namespace filtcalc::detail
