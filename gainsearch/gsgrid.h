#pragma once
// The search grid of the gain search: 21 x 21 points of the position-gain
// factor kwpc1 (index i) and the speed-response factor wsc2 (index j), with
// a flag and an evaluation per point, and the bookkeeping between the trial
// passes: keep the best coarse points and flag their neighbours, drop the
// failed ones and flag theirs, and finally choose one point.
#include <QtGlobal>

#include <array>
#include <vector>

namespace gainsearch {

inline constexpr int kGridSize = 21;

struct SearchGrid {
    // Indexes 1 to 21 in each direction (0 and 22 unused).
    std::array<std::array<qint16, kGridSize + 2>, kGridSize + 2> Mtflg{};
    std::array<std::array<double, kGridSize + 2>, kGridSize + 2> ev{};
    void Clear() { *this = SearchGrid(); }
};

// Sorts stack(first .. last) ascending and makes every exchange in mt_gain
// too (both 1-based). Equal values are exchanged as well: the order of equal
// values is part of the result. Returns 0.
int quicksort(std::vector<double>& stack, std::vector<qint16>& mt_gain, int first, int last);

// The bookkeeping of step 2 (after pass 1), 3 (after pass 2) or 4 (after
// pass 3) on the grid of kwpc1_end x wsc2_end points. Step 4 writes the
// chosen point's factors into wsc2 and kwpc1 and returns 0, or returns 2
// and leaves them when no point qualifies; steps 2 and 3 (and any other
// step number) return 0.
int gainsearch(int kwpc1_end, int wsc2_end, SearchGrid& grid, int step_flg, double wsc2_min,
               double wsc2_max, double kwpc1_min, double kwpc1_max, double& wsc2, double& kwpc1);

} // namespace gainsearch
