/*
 * Thins and refines a grid of trial points between passes, then picks one point. Positive flags
 * mark live points and a negated flag a dropped one, while the sign of the evaluation tells
 * success from failure. `gainsearch` dispatches on the step number: step 2 ranks points with
 * `quicksort` and flags others two apart, step 3 flags direct neighbours of good points, and step
 * 4 only reads the grid. Newly flagged points need their evaluations before the next step, which
 * judges by them.
 */
#include "gainsearch/gsgrid.h"

#include "gainsearch/gsnumeric.h"

namespace gainsearch {

namespace {

// Room for every point of the grid in the sort lists (1-based).
constexpr int kListSize = 442;

void Step2(int iEnd, int jEnd, SearchGrid& g) {
    auto& M = g.Mtflg;
    auto& ev = g.ev;
    std::vector<double> stack(kListSize + 1);
    std::vector<qint16> keys(kListSize + 1);
    int m = 0;
    for (int j = 1; j <= jEnd; ++j)
        for (int i = 1; i <= iEnd; ++i)
            if (M[i][j] == 1 && m < kListSize) {
                ++m;
                stack[size_t(m)] = std::abs(ev[i][j]);
                // Both indexes travel through the sort as one key: i = 5, j = 21 gives 521, split
                // again into 521 / 100 = 5 and 521 - 500 = 21.
                keys[size_t(m)] = qint16(i * 100 + j);
            }
    if (m >= 2)
        quicksort(stack, keys, 1, m);
    // The quota is a quarter of the flagged points, rounded down: 36 points give 9. With fewer
    // than four it is 0 and the loop below drops them all.
    const int quota = m / 4;
    int kept = 0;
    for (int n = 1; n <= m; ++n) {
        const int i = keys[size_t(n)] / 100;
        const int j = keys[size_t(n)] - 100 * i;
        // Failed points never use up the quota; a point with evaluation 0
        // keeps its flag without using it either.
        if (ev[i][j] < 0 || kept == quota)
            M[i][j] = qint16(-M[i][j]);
        else if (ev[i][j] > 0)
            ++kept;
    }
    // Points two grid steps away from a kept coarse point.
    for (int i = 1; i <= iEnd; i += 4)
        for (int j = 3; j <= jEnd - 2; j += 4)
            if (M[i][j - 2] > 0 || M[i][j + 2] > 0)
                M[i][j] = 2;
    for (int j = 1; j <= jEnd; j += 4)
        for (int i = 3; i <= iEnd - 2; i += 4)
            if (M[i - 2][j] > 0 || M[i + 2][j] > 0)
                M[i][j] = 2;
    for (int j = 3; j <= jEnd - 2; j += 4)
        for (int i = 3; i <= iEnd - 2; i += 4) {
            // At least two corners must be kept, one of them at i - 2: the two corners at i + 2
            // alone give c = 2 but no flag. None of these three loops writes the points they read,
            // so a new 2 never leads to another.
            const int c = (M[i - 2][j - 2] > 0) + (M[i - 2][j + 2] > 0) + (M[i + 2][j - 2] > 0) +
                          (M[i + 2][j + 2] > 0);
            if (c >= 2 && (M[i - 2][j - 2] > 0 || M[i - 2][j + 2] > 0))
                M[i][j] = 2;
        }
}

void Step3(int iEnd, int jEnd, SearchGrid& g) {
    auto& M = g.Mtflg;
    // Failed points go negative before any neighbours are flagged, so that they attract no further
    // points.
    for (int j = 1; j <= jEnd; ++j)
        for (int i = 1; i <= iEnd; ++i)
            if ((M[i][j] == 1 || M[i][j] == 2) && g.ev[i][j] < 0)
                M[i][j] = qint16(-M[i][j]);
    // One grid step from a good point; only the lower neighbour counts.
    for (int j = 2; j <= jEnd - 1; j += 2)
        for (int i = 1; i <= iEnd; i += 2)
            if (M[i][j - 1] > 0)
                M[i][j] = 3;
    for (int j = 1; j <= jEnd; j += 2)
        for (int i = 2; i <= iEnd - 1; i += 2)
            if (M[i - 1][j] > 0)
                M[i][j] = 3;
    for (int j = 2; j <= jEnd - 1; j += 2)
        for (int i = 2; i <= iEnd - 1; i += 2) {
            const int c = (M[i - 1][j - 1] > 0) + (M[i - 1][j + 1] > 0) + (M[i + 1][j - 1] > 0) +
                          (M[i + 1][j + 1] > 0);
            if (c >= 2 && (M[i - 1][j - 1] > 0 || M[i - 1][j + 1] > 0))
                M[i][j] = 3;
        }
}

int Step4(int iEnd, int jEnd, const SearchGrid& g, double wMin, double wMax, double kMin,
          double kMax, double& wsc2, double& kwpc1) {
    const auto& M = g.Mtflg;
    const auto& ev = g.ev;
    // The demand on the neighbourhood is relaxed until some point meets it. The candidate counts
    // itself, so 8 tolerates one cell without success in a full 3 x 3 block, while a corner of the
    // grid has only 4 cells and can qualify from need = 4 down.
    for (int need = 8; need >= 0; --need) {
        double best = 10000;
        bool found = false;
        for (int j = 1; j <= jEnd; ++j)
            for (int i = 1; i <= iEnd; ++i) {
                // With `<=` the later of two equal points wins, in order of j and then i; an
                // evaluation above 10000 is never chosen.
                if (!(M[i][j] > 0 && ev[i][j] > 0 && ev[i][j] <= best))
                    continue;
                // Successful cells of the 3 x 3 neighbourhood inside the grid,
                // the candidate itself included; dropped points count too.
                int c = 0;
                for (int a = i - 1; a <= i + 1; ++a)
                    for (int b = j - 1; b <= j + 1; ++b)
                        if (a >= 1 && a <= iEnd && b >= 1 && b <= jEnd && ev[a][b] > 0)
                            ++c;
                if (c >= need) {
                    found = true;
                    best = ev[i][j];
                    // Index 1 maps to the minimum and 21 to the maximum: for 0.5 to 1.5, i = 6
                    // gives 0.5 + 1.0 * 5 / 20 = 0.75.
                    kwpc1 = kMin + (kMax - kMin) * (i - 1) / 20.0;
                    wsc2 = wMin + (wMax - wMin) * (j - 1) / 20.0;
                }
            }
        if (found)
            return 0;
    }
    return 2;
}

} // namespace

int quicksort(std::vector<double>& stack, std::vector<qint16>& mt_gain, int first, int last) {
    // The pivot is a copy: it does not move with the exchanges.
    const int p = int(Round((first + last) / 2.0));
    const double x = stack[size_t(p)];
    int i = first, j = last;
    for (;;) {
        // The strict comparisons stop at values equal to the pivot, which keeps both scans inside
        // the range without index checks.
        while (stack[size_t(i)] < x)
            ++i;
        while (x < stack[size_t(j)])
            --j;
        if (i >= j)
            break;
        std::swap(stack[size_t(i)], stack[size_t(j)]);
        std::swap(mt_gain[size_t(i)], mt_gain[size_t(j)]);
        ++i;
        --j;
    }
    if (first < i - 1)
        quicksort(stack, mt_gain, first, i - 1);
    if (j + 1 < last)
        quicksort(stack, mt_gain, j + 1, last);
    return 0;
}

int gainsearch(int kwpc1_end, int wsc2_end, SearchGrid& grid, int step_flg, double wsc2_min,
               double wsc2_max, double kwpc1_min, double kwpc1_max, double& wsc2, double& kwpc1) {
    const int iEnd = std::min(kwpc1_end, kGridSize), jEnd = std::min(wsc2_end, kGridSize);
    switch (step_flg) {
    case 2:
        Step2(iEnd, jEnd, grid);
        return 0;
    case 3:
        Step3(iEnd, jEnd, grid);
        return 0;
    case 4:
        return Step4(iEnd, jEnd, grid, wsc2_min, wsc2_max, kwpc1_min, kwpc1_max, wsc2, kwpc1);
    default:
        return 0;
    }
}

} // namespace gainsearch
