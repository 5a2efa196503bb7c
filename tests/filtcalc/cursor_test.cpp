// Cursor statistics: the edge cases of the read-out and NumPy on a recorded
// channel (ref/cursor_reference.py, data in ref/cursor_reference.txt).
#include "filtcalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Placed in the outputs before each call, so a row that expects it proves CursorData left that
// output unwritten.
constexpr double kUnset = -777.0;

struct Stats {
    int status;
    double max = kUnset, min = kUnset, rms = kUnset;
};

// ubound is the highest valid index, not the count: four samples go with 3, and an empty array
// with -1.
Stats Cursor(const std::vector<double>& data, int first, int last, int ubound) {
    Stats s{};
    s.status = CursorData(data.data(), first, last, ubound, &s.max, &s.min, &s.rms);
    return s;
}

} // namespace

TEST(CursorData, EdgeCases) {
    const std::vector<double> four{1, 2, 3, 4}, two{3, 4}, signs{-2, 5, -7};
    // Two rows traced: samples {3, 4} read over 0..3 count as 3, 4, 4, 4, so rms is sqrt(57/4);
    // with first 2 and last 1, max and min both take sample 2, which is 3, and status is still 0.
    struct Row {
        const char* what;
        const std::vector<double>* data;
        int first, last, ubound, status;
        double max, min, rms;
    } rows[] = {
        {"whole array", &four, 0, 3, 3, 0, 4, 1, std::sqrt(30.0 / 4)},
        {"single sample", &signs, 2, 2, 2, 0, -7, -7, 7},
        {"last before first: rms kept", &four, 2, 1, 3, 0, 3, 3, kUnset},
        {"past the end repeats the last sample", &two, 0, 3, 1, 0, 4, 3,
         std::sqrt((9.0 + 16 + 16 + 16) / 4)},
        {"first beyond the array", &four, 4, 6, 3, 1, kUnset, kUnset, kUnset},
        {"negative first (refused, not read)", &four, -1, 2, 3, 1, kUnset, kUnset, kUnset},
        {"empty array", &four, 0, 0, -1, 1, kUnset, kUnset, kUnset},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Stats s = Cursor(*r.data, r.first, r.last, r.ubound);
        EXPECT_EQ(s.status, r.status);
        EXPECT_EQ(s.max, r.max);
        EXPECT_EQ(s.min, r.min);
        EXPECT_DOUBLE_EQ(s.rms, r.rms);
    }
}

// A cursor far past the end never reads there.
TEST(CursorData, FarPastTheEndCountsRepeats) {
    const std::vector<double> data{2.0, 2.0};
    // Indices 1 to 1000000 all count as the last sample. Summing it once but dividing by the range
    // length would give 0.002 instead of 2.
    const Stats s = Cursor(data, 1, 1000000, 1);
    EXPECT_EQ(s.status, 0);
    EXPECT_DOUBLE_EQ(s.rms, 2.0);
}

// A range inside the data reads nothing beyond it, whatever upper bound the
// caller names (the array on the heap ends at its last element).
TEST(CursorData, RangeInsideTheDataReadsNothingPastIt) {
    const auto* data = new double[3]{1.0, -3.0, 2.0};
    double max = kUnset, min = kUnset, rms = kUnset;
    EXPECT_EQ(CursorData(data, 0, 2, 3, &max, &min, &rms), 0);
    // This call overwrites the first one's results, so the checks below cover samples 1 and -3
    // only: rms is sqrt((1 + 9) / 2), and a max of 2 would show that the third sample was read.
    EXPECT_EQ(CursorData(data, 0, 1, 2000000000, &max, &min, &rms), 0);
    delete[] data;
    EXPECT_EQ(max, 1.0);
    EXPECT_EQ(min, -3.0);
    EXPECT_DOUBLE_EQ(rms, std::sqrt(5.0));
}

TEST(CursorData, AgreesWithNumpy) {
    std::ifstream in(FILTCALC_REF_DIR "/cursor_reference.txt");
    ASSERT_TRUE(in) << "reference data missing";
    std::vector<double> x;
    std::string line;
    int windows = 0;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        // Keeps the decimal point a point, whatever the global locale is.
        ls.imbue(std::locale::classic());
        std::string key;
        ls >> key;
        if (key == "samples") {
            size_t n;
            ls >> n;
            x.resize(n);
            for (double& v : x)
                ls >> v;
            // A line with fewer than n values leaves the stream failed, which stops the test here.
            ASSERT_TRUE(ls);
        } else if (key == "window") {
            int first, last, ub;
            double mx, mn, ms, rms;
            ls >> first >> last >> ub >> mx >> mn >> ms >> rms;
            ASSERT_TRUE(ls);
            SCOPED_TRACE(line.substr(0, 30));
            const Stats s = Cursor(x, first, last, ub);
            EXPECT_EQ(s.status, 0);
            // Max and min are samples picked unchanged, so they must match exactly; only the sums
            // need a tolerance.
            EXPECT_EQ(s.max, mx);
            EXPECT_EQ(s.min, mn);
            // Sequential against NumPy's pairwise summation over ≤ 2000
            // terms: a few hundred ulps at most.
            EXPECT_NEAR(s.rms * s.rms, ms, 1e-12 * ms);
            EXPECT_NEAR(s.rms, rms, 1e-12 * rms);
            ++windows;
        }
    }
    // Lines with other keys are skipped silently, so without this count a file with no windows
    // would pass.
    EXPECT_EQ(windows, 9);
}
