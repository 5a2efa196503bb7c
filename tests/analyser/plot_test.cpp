// Frequency-response plots: coordinates, clipping, grid, curve, markers and
// their texts, extremes.
#include "analyser/anaplot.h"
#include "analyser/anastate.h"
#include "link/globals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace analyser;

namespace {

// Checks the plotting routines without a window: each test fills the global analyser result with
// known numbers, lets the routines draw into in-memory pictures and inspects the recorded lines.
// Lines are kept in drawing order, so the tests find curve segments and markers by index, counted
// from the grid's size where a grid was drawn first. The result, the marker frequencies and the
// scale are shared globals, which the fixture sets up again before each of its tests.
constexpr int W = 393, H = 155; // the screen pictures in their own units

// A result of 300 points from 0.1 rad/s to 1125 Hz with the given values.
void MakeResult(double (*gain)(int), double (*phase)(int)) {
    auto& s = sslink::Sys();
    AnaSettingsReset();
    // Element 0 holds 1 and element 1 the point count, so point i sits at index i + 2 and the 300
    // points fill indices 2 to 301.
    for (auto* a : {&s.AnaMagd, &s.AnaPhad, &s.AnaWd}) {
        (*a)[0] = 1;
        (*a)[1] = 300;
    }
    const double lo = -1, hi = std::log10(7068.5834715);
    for (int i = 0; i < 300; ++i) {
        // Evenly spaced in the logarithm: i = 0 gives 0.1 rad/s, i = 299 the top.
        s.AnaWd[size_t(i + 2)] = std::pow(10.0, lo + (hi - lo) * i / 299.0);
        s.AnaMagd[size_t(i + 2)] = gain(i);
        s.AnaPhad[size_t(i + 2)] = phase(i);
    }
    // The power above may miss the top by a rounding error, and a marker set to exactly 1125 Hz
    // must still count as inside the curve.
    s.AnaWd[301] = kTwoPi * 1125; // the last point exactly at 1125 Hz
}

class Plot : public ::testing::Test {
  protected:
    void SetUp() override {
        AnaStateReset();
        AnaScale().Reset();
        MakeResult([](int i) { return 20.0 - 0.1 * i; }, [](int i) { return -0.5 * i; });
    }
    AnaPicture gain{W, H, QColor(128, 128, 128)};
    AnaPicture phase{W, H, QColor(128, 128, 128)};
    MarkerTexts t;
};

TEST(PlotGeometry, ClipTable) {
    // The limits are -100 and extent + 100, so a height of 155 allows up to 255; NaN goes to the
    // lower limit.
    const struct {
        double v;
        int extent;
        double want;
    } cases[] = {{50, 155, 50},     {255, 155, 255},     {255.01, 155, 255}, {1e9, 155, 255},
                 {-100, 155, -100}, {-100.5, 155, -100}, {NAN, 155, -100},   {-INFINITY, 10, -100}};
    for (const auto& c : cases)
        EXPECT_EQ(PlotClip(c.v, c.extent), c.want) << c.v;
}

TEST(PlotGeometry, AxesPlaceTheEdgesAndTheScale) {
    EXPECT_NEAR(FreqX(0.1, W), 0, 1e-9);
    EXPECT_NEAR(FreqX(2000, W), W, 1e-9);
    // Zero and negative frequencies have no logarithm and land on the left edge, while a positive
    // one below 0.1 Hz gets a negative x.
    EXPECT_EQ(FreqX(0, W), 0);
    EXPECT_EQ(FreqX(-5, W), 0); // a damaged file's negative frequency
    EXPECT_LT(FreqX(0.05, W), 0);
    // 0 dB at 4H/6 and 20 dB per division: +80 dB at the top, -40 at the bottom.
    EXPECT_NEAR(ValueY(80, H * 4 / 6.0, H, 20), 0, 1e-9);
    // A division is H/6 high: -40 dB lies two divisions below the zero line at 4H/6, which makes
    // 6H/6 = H.
    EXPECT_NEAR(ValueY(-40, H * 4 / 6.0, H, 20), H, 1e-9);
    EXPECT_NEAR(ValueY(135, H / 2.0, H, 45), 0, 1e-9);
    EXPECT_NEAR(ValueY(-135, H / 2.0, H, 45), H, 1e-9);
}

TEST(PlotGeometry, MarkerTexts) {
    const struct {
        double hz;
        const char* want;
    } freq[] = {{0.5, "0.5"},    {12.4, "12"}, {12.5, "13"},
                {0.123, "0.12"}, {1, "1"},     {1125, "1125"}};
    // The decimal separator may be a comma, so it is normalised before comparing.
    for (const auto& c : freq)
        EXPECT_EQ(MarkerFreqText(c.hz).replace(',', '.'), QString::fromLatin1(c.want)) << c.hz;
    EXPECT_EQ(MarkerValueText(-12.3, "dB"), "-12dB");
    EXPECT_EQ(MarkerValueText(-0.4, "deg"), "0deg");
    EXPECT_EQ(MarkerValueText(44.6, "deg"), "45deg");
}

TEST_F(Plot, GridHasFiveRowsAndThirtySevenColumns) {
    GainGridDraw(gain);
    int rows = 0, cols = 0;
    for (const PlotLine& l : gain.Lines()) {
        EXPECT_EQ(l.style, Qt::DotLine);
        EXPECT_EQ(l.width, 1);
        if (l.line.y1() == l.line.y2())
            ++rows;
        else
            ++cols;
    }
    EXPECT_EQ(rows, 5);
    // Steps of 1 to 9 in each decade from 0.2 to 2000 Hz: 8 + 9 + 9 + 9 + 2 = 37.
    EXPECT_EQ(cols, 37);
    EXPECT_NEAR(gain.Lines().back().line.x1(), W, 1e-9); // 2000 Hz at the right edge
}

TEST_F(Plot, CurveMarkersAndExtremes) {
    Ana().AnaWp1 = kTwoPi * 10; // 10 Hz
    Ana().AnaWz1 = kTwoPi * 0.5;
    int div = 20;
    GainGridDraw(gain);
    const size_t grid = gain.Lines().size();
    GainPlot(gain, H * 4 / 6.0, div, t);
    const auto& lines = gain.Lines();
    // 300 points make 299 segments, followed by one line for each marker.
    ASSERT_EQ(lines.size(), grid + 299 + 2);
    EXPECT_EQ(lines[grid].color, QColor(255, 255, 255));
    EXPECT_EQ(lines[grid + 299].color, QColor(255, 0, 0));   // marker 1 first
    EXPECT_EQ(lines[grid + 300].color, QColor(255, 255, 0)); // then marker 2
    EXPECT_NEAR(lines[grid + 299].line.x1(), FreqX(10, W), 1e-9);
    EXPECT_EQ(t.Freq1, "10");
    EXPECT_EQ(t.Freq2.replace(',', '.'), "0.5");
    // The value at the last point at or below 10 Hz (point i: 20 - 0.1 i).
    const auto& s = sslink::Sys();
    // Here 10 Hz falls between points 172 and 173, so point 172 counts: 20 - 17.2 = 2.8, shown as
    // "3dB".
    int last = 0;
    for (int i = 2; i <= 301; ++i)
        if (s.AnaWd[size_t(i)] / kTwoPi <= 10)
            last = i;
    EXPECT_EQ(t.Value1, MarkerValueText(s.AnaMagd[size_t(last)], "dB"));
    EXPECT_EQ(AnaScale().AnaGainMax, 20);
    EXPECT_NEAR(AnaScale().AnaGainMin, 20 - 29.9, 1e-9);
    EXPECT_EQ(AnaScale().AnaGainDiv, 20);
}

TEST_F(Plot, MarkersOutsideTheirBandShowDashes) {
    Ana().AnaWp1 = kTwoPi * 0.05; // below 0.1 Hz
    Ana().AnaWz1 = kTwoPi * 1125; // the last point: still drawn
    PhaseGridDraw(phase);
    const size_t grid = phase.Lines().size();
    PhasePlot(phase, gain, H / 2.0, 45, t);
    // Only marker 2 adds a line; marker 1 lies off the axis and leaves just its dashes.
    ASSERT_EQ(phase.Lines().size(), grid + 299 + 1);
    EXPECT_EQ(phase.Lines().back().color, QColor(255, 255, 0));
    EXPECT_NEAR(phase.Lines().back().line.x1(), FreqX(1125, W), 1e-9);
    EXPECT_EQ(t.Value1, "---");
    EXPECT_EQ(t.Value2, MarkerValueText(sslink::Sys().AnaPhad[301], "deg"));
    EXPECT_TRUE(t.Freq1.isEmpty()); // the phase routines write no frequency text
}

TEST_F(Plot, WildValuesAreClippedNotWrapped) {
    MakeResult([](int i) { return i == 150 ? 500.0 : (i == 151 ? NAN : 0.0); },
               [](int) { return 0.0; });
    sslink::Sys().AnaWd[2] = 0; // a damaged file's zero frequency
    int div = 20;
    GainPlot(gain, H * 4 / 6.0, div, t);
    const auto& l = gain.Lines();
    EXPECT_EQ(l[0].line.x1(), 0);
    // Segment k joins points k and k + 1, so segment 149 ends at the 500 dB point. Unclipped, its
    // y would be about 103 - 25 * 25.8 = -543.
    EXPECT_EQ(l[149].line.y2(), -100); // +500 dB leaves upward
    EXPECT_EQ(l[150].line.y2(), -100); // not a number: clipped, plot goes on
    EXPECT_EQ(l.size(), 299u);
}

TEST_F(Plot, PrintCurvesAreBlackWithTheirMarkerStyles) {
    Ana().AnaWp1 = kTwoPi * 10;
    Ana().AnaWz1 = kTwoPi * 40;
    GainPlotPrint(gain, H * 4 / 6.0, 20, t);
    const auto& g = gain.Lines();
    EXPECT_EQ(g[0].color, QColor(0, 0, 0));
    // No grid was drawn, so the curve takes indices 0 to 298 and the markers 299 and 300.
    EXPECT_EQ(g[299].width, 1);
    EXPECT_EQ(g[299].style, Qt::SolidLine);
    EXPECT_EQ(g[300].width, 2);
    EXPECT_EQ(g[300].style, Qt::DotLine);
    PhasePlotPrint(phase, gain, H / 2.0, 45, t);
    EXPECT_EQ(phase.Lines()[300].style, Qt::SolidLine);
    EXPECT_EQ(phase.Lines()[300].width, 2);
}

} // namespace
