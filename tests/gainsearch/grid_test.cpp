// The grid bookkeeping between the passes, the sort it relies on, and the
// number rules of the search.
#include "gainsearch/gsgrid.h"
#include "gainsearch/gsnumeric.h"
#include "link/runerror.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

using gainsearch::SearchGrid;

// Keys of the sorted list, from position 1.
std::vector<int> Sorted(std::vector<double> values, std::vector<int> keys) {
    // Both lists get a dummy element at position 0 because the sort works on positions 1 to n. The
    // return drops it again.
    std::vector<double> s{0};
    std::vector<qint16> k{0};
    for (size_t i = 0; i < values.size(); ++i) {
        s.push_back(values[i]);
        k.push_back(qint16(keys[i]));
    }
    // Sorts values and keys in place together, so the keys tell where each value stood before.
    gainsearch::quicksort(s, k, 1, int(values.size()));
    return {k.begin() + 1, k.end()};
}

// The keys pin down what happens to ties: two equal values with keys 1, 2 must come out as 2, 1,
// so replacing the sort with a stable one would fail here.
TEST(Quicksort, OrderOfEqualValuesIsPartOfTheResult) {
    EXPECT_EQ(Sorted({3, 1, 2}, {1, 2, 3}), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(Sorted({5, 5}, {1, 2}), (std::vector<int>{2, 1}));
    EXPECT_EQ(Sorted({7, 7, 7}, {1, 2, 3}), (std::vector<int>{3, 2, 1}));
    // A longer list comes out sorted.
    std::vector<double> v;
    std::vector<int> k;
    for (int i = 0; i < 441; ++i) {
        // 441 is the number of cells in a 21 by 21 grid. 613 is prime and larger than 441, so no
        // two values are equal and this list tests order alone, not ties.
        v.push_back((i * 7919) % 613 / 10.0);
        k.push_back(i + 1);
    }
    const std::vector<int> out = Sorted(v, k);
    // Keys count from 1, hence the - 1 when a key is turned back into an index of v.
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_LE(v[size_t(out[i - 1] - 1)], v[size_t(out[i] - 1)]);
}

// A grid with the coarse points flagged 1 and their evaluations.
struct Coarse {
    SearchGrid g;
    // The sign of ev carries the outcome: the tests use a negative value for a failed trial and a
    // positive one for a settling time.
    void Set(int i, int j, double ev, int flag = 1) {
        g.Mtflg[i][j] = qint16(flag);
        g.ev[i][j] = ev;
    }
    // Runs one step with fixed ranges, 0.8 to 1.2 for w and 0.4 to 0.9 for k. The two outputs are
    // thrown away, so tests through this helper see only the flags and the return value.
    int Step(int step) {
        double w = -1, k = -1;
        return gainsearch::gainsearch(21, 21, g, step, 0.8, 1.2, 0.4, 0.9, w, k);
    }
    // Looks at indices 1 to 21 only, as the grid is used from 1 in both directions.
    int Count(int flag) const {
        int n = 0;
        for (int i = 1; i <= 21; ++i)
            for (int j = 1; j <= 21; ++j)
                n += g.Mtflg[i][j] == flag;
        return n;
    }
};

TEST(GridStep2, KeepsTheFastestQuarterOfTheSuccessfulCoarsePoints) {
    struct Case {
        const char* what;
        std::vector<std::tuple<int, int, double>> points; // i, j, ev
        std::vector<std::pair<int, int>> kept;
    };
    // In the labels m counts all flagged points, failed ones too, and q is a quarter of m rounded
    // down. The first case depends on that: 8 points give q = 2, while its 6 successful ones alone
    // would give 1.
    const std::vector<Case> cases = {
        {"m = 8, the two fastest failed: q = 2, failures never use it up",
         {{1, 1, -0.01}, {5, 1, -0.02}, {9, 1, 0.05}, {13, 1, 0.06}, {17, 1, 0.07},
          {21, 1, 0.08}, {1, 5, 0.09}, {5, 5, 0.10}},
         {{9, 1}, {13, 1}}},
        {"m = 5: q = 1, only the fastest successful point",
         {{1, 1, 0.3}, {5, 1, 0.2}, {9, 1, 0.4}, {13, 1, 0.5}, {17, 1, 0.6}},
         {{5, 1}}},
        {"m = 3: q = 0, nothing kept", {{1, 1, 0.3}, {5, 1, 0.2}, {9, 1, 0.4}}, {}},
        {"an evaluation of 0 keeps its flag without using up the quota",
         {{1, 1, 0.0}, {5, 1, 0.2}, {9, 1, 0.4}, {13, 1, 0.5}, {17, 1, 0.6}},
         {{1, 1}, {5, 1}}},
    };
    for (const Case& c : cases) {
        Coarse g;
        for (auto [i, j, ev] : c.points)
            g.Set(i, j, ev);
        EXPECT_EQ(g.Step(2), 0);
        // Collected with j in the outer loop, so each expected list must be ordered by j first and
        // then by i.
        std::vector<std::pair<int, int>> kept;
        for (int j = 1; j <= 21; ++j)
            for (int i = 1; i <= 21; ++i)
                if (g.g.Mtflg[i][j] == 1)
                    kept.push_back({i, j});
        EXPECT_EQ(kept, c.kept) << c.what;
        // A dropped point has its flag negated to -1 rather than cleared, so kept and dropped
        // points together must account for every point set.
        EXPECT_EQ(g.Count(-1), int(c.points.size() - c.kept.size())) << c.what;
    }
    // All 36 successful: nine stay.
    Coarse all;
    // Six values of i times six of j give 36 points with distinct evaluations, so the quota is 36
    // / 4 = 9 and no tie can blur which ones stay.
    for (int i = 1; i <= 21; i += 4)
        for (int j = 1; j <= 21; j += 4)
            all.Set(i, j, 0.1 + i * 0.01 + j * 0.001);
    all.Step(2);
    EXPECT_EQ(all.Count(1), 9);
    EXPECT_EQ(all.Count(-1), 27);
}

TEST(GridStep2, FlagsPointsTwoStepsFromAKeptPoint) {
    // (5, 9) kept alone: its four neighbours two steps away, no centre.
    Coarse g;
    g.Set(5, 9, 0.1);
    // Four slower points bring m to 5 and so q to 1, which is just enough to keep (5, 9) and
    // nothing else.
    for (auto [i, j] : std::vector<std::pair<int, int>>{{1, 1}, {9, 1}, {13, 1}, {17, 1}})
        g.Set(i, j, 0.5);
    g.Step(2);
    ASSERT_EQ(g.g.Mtflg[5][9], 1);
    for (auto [i, j] : std::vector<std::pair<int, int>>{{5, 7}, {5, 11}, {3, 9}, {7, 9}})
        EXPECT_EQ(g.g.Mtflg[i][j], 2) << i << "," << j;
    for (auto [i, j] : std::vector<std::pair<int, int>>{{3, 7}, {3, 11}, {7, 7}, {7, 11}})
        EXPECT_EQ(g.g.Mtflg[i][j], 0) << i << "," << j;

    // (9, 9) and (9, 13) kept: the centre (11, 11) has both good corners on
    // its lower-kwpc1 side, (7, 11) has them on the other side only.
    Coarse h;
    h.Set(9, 9, 0.1);
    h.Set(9, 13, 0.1);
    // Six slow points on the far edge raise m to 8 and q to 2, so both fast points are kept.
    for (int i = 1; i <= 21; i += 4)
        h.Set(i, 21, 0.9);
    h.Step(2);
    ASSERT_EQ(h.g.Mtflg[9][9], 1);
    ASSERT_EQ(h.g.Mtflg[9][13], 1);
    EXPECT_EQ(h.g.Mtflg[11][11], 2);
    EXPECT_EQ(h.g.Mtflg[7][11], 0);
}

TEST(GridStep3, DropsFailedPointsAndCountsOnlyTheLowerNeighbour) {
    // The flags of the earlier passes are set by hand, so step 3 is tested without running step 2
    // first.
    Coarse g;
    g.Set(5, 1, 0.2, 1);  // good
    g.Set(7, 3, 0.2, 2);  // good, pass 2
    g.Set(9, 3, -0.2, 2); // failed in pass 2
    g.Set(3, 3, 0.3, 1);  // (3, 1) not good, (3, 3) good: (3, 2) stays 0
    g.Step(3);
    EXPECT_EQ(g.g.Mtflg[9][3], -2);
    EXPECT_EQ(g.g.Mtflg[5][2], 3);  // lower wsc2 neighbour (5, 1) good
    EXPECT_EQ(g.g.Mtflg[3][2], 0);  // only the upper one good
    EXPECT_EQ(g.g.Mtflg[8][3], 3);  // lower kwpc1 neighbour (7, 3) good
    EXPECT_EQ(g.g.Mtflg[10][3], 0); // (9, 3) failed
}

TEST(GridStep4, ChoosesTheFastestAmongTheBestSurrounded) {
    // A point and its neighbours inside the grid, all successful; the
    // point itself the fastest of them.
    auto fill = [](SearchGrid& g, int i0, int j0, double ev) {
        // Clipping at the border gives 9 filled cells for an interior point, 6 for an edge point
        // and 4 for a corner. The cases below rest on these counts.
        for (int i = i0 - 1; i <= i0 + 1; ++i)
            for (int j = j0 - 1; j <= j0 + 1; ++j)
                if (i >= 1 && i <= 21 && j >= 1 && j <= 21) {
                    g.ev[i][j] = i == i0 && j == j0 ? ev : ev + 0.05;
                    g.Mtflg[i][j] = 3;
                }
    };
    // The expected values stand as k, then w, whereas the search call takes w before k.
    struct Case {
        const char* what;
        std::function<void(SearchGrid&)> make;
        int result;
        double k, w;
    };
    const std::vector<Case> cases = {
        {"an interior point with all nine cells good wins over a faster edge point",
         [&](SearchGrid& g) {
             fill(g, 11, 6, 0.2);
             fill(g, 21, 15, 0.1);
         },
         0, 0.4 + 0.5 * 10 / 20, 0.8 + 0.4 * 5 / 20},
        {"an edge point qualifies from six cells on",
         [&](SearchGrid& g) { fill(g, 21, 15, 0.1); }, 0, 0.9, 0.8 + 0.4 * 14 / 20},
        {"a corner point from four",
         [&](SearchGrid& g) { fill(g, 1, 1, 0.1); }, 0, 0.4, 0.8},
        {"equal settling times at the same count: the later point in the walk",
         [&](SearchGrid& g) {
             // Both points have nine good cells and 0.1, so only the walk order decides. The
             // winner (15, 5) gives k = 0.4 + 0.5 * 14 / 20 = 0.75 and w = 0.88.
             fill(g, 5, 5, 0.1);
             fill(g, 15, 5, 0.1);
         },
         0, 0.4 + 0.5 * 14 / 20, 0.8 + 0.4 * 4 / 20},
        {"nothing successful", [](SearchGrid& g) { g.ev[3][3] = -0.1; g.Mtflg[3][3] = 3; }, 2,
         -1, -1},
    };
    for (const Case& c : cases) {
        SearchGrid g;
        c.make(g);
        // Starting from -1, outside both ranges, shows that a search without a successful point
        // returns 2 and leaves w and k untouched.
        double w = -1, k = -1;
        EXPECT_EQ(gainsearch::gainsearch(21, 21, g, 4, 0.8, 1.2, 0.4, 0.9, w, k), c.result) << c.what;
        EXPECT_DOUBLE_EQ(k, c.k) << c.what;
        EXPECT_DOUBLE_EQ(w, c.w) << c.what;
    }
    // The interior choice with the kwpc1 range 0.4 to 0.9 at (11, 6).
    SearchGrid g;
    // Index 1 is the lower end of a range and 21 the upper, so i = 11 lies halfway, at 0.65, and j
    // = 6 a quarter of the way, at 0.9.
    fill(g, 11, 6, 0.2);
    double w = 0, k = 0;
    gainsearch::gainsearch(21, 21, g, 4, 0.8, 1.2, 0.4, 0.9, w, k);
    EXPECT_DOUBLE_EQ(k, 0.65);
    EXPECT_DOUBLE_EQ(w, 0.9);
}

TEST(Numbers, RoundingTextsAndRefusals) {
    using namespace gainsearch;
    // The default locale belongs to the whole process, so it is set here and put back to C at the
    // end for the tests that follow.
    QLocale::setDefault(QLocale::c());
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Round1 does the same on
    // tenths: 2.25 gives 2.2.
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_DOUBLE_EQ(Round1(2.25), 2.2);
    EXPECT_EQ(CInt(49.5), 50);
    // 32768 is one above the largest signed 16-bit value and must raise an error instead of
    // wrapping.
    EXPECT_THROW(CInt(32768), sslink::RunError);
    EXPECT_THROW(Div(1, 0), sslink::RunError);
    EXPECT_EQ(PlainText(44.599999999999994), "44.6");
    EXPECT_EQ(PlainText(3), "3");
    EXPECT_EQ(PlainText(0.1 + 0.2), "0.3");
    EXPECT_EQ(RatioText(2), "2.0");
    EXPECT_EQ(RatioText(2.5), "2.5");
    EXPECT_EQ(RatioOfText("3"), "3.0");
    EXPECT_EQ(RatioOfText("3.5"), "3.5");
    EXPECT_DOUBLE_EQ(Val("12.5abc"), 12.5);
    // Val stops at the comma and yields 33, whereas Num, tested below, follows the locale and
    // reads 33.7 from the same text.
    EXPECT_DOUBLE_EQ(Val("33,7"), 33);
    // A comma locale shows and reads its own separator.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(PlainText(2.5), "2,5");
    EXPECT_EQ(RatioText(3), "3,0");
    EXPECT_DOUBLE_EQ(Num("33,7"), 33.7);
    QLocale::setDefault(QLocale::c());
}

} // namespace
