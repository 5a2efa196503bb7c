#pragma once
// Gain and phase of the analyser result over a logarithmic frequency axis
// from 0.1 Hz to 2 kHz, with the grid, the two marker lines at the
// characteristic frequencies and their texts. Each routine draws into one
// picture in its own units (x to the right, y downward).
#include <QColor>
#include <QImage>
#include <QLineF>
#include <QString>

#include <vector>

namespace analyser {

// Vertical scale (owned by the analyser screen) and the extremes of the
// last plot of each kind (read by the screen's scale fit).
struct AnaScaleState {
    double AnaGainZero = 0, AnaPhaseZero = 0; // y of the 0 dB / 0 degree line
    int AnaGainDiv = 20, AnaPhaseDiv = 45;    // per division; H / 6 is one division
    double AnaGainMax = 0, AnaGainMin = 0, AnaPhaseMax = 0, AnaPhaseMin = 0;
    void Reset() { *this = AnaScaleState(); }
};
AnaScaleState& AnaScale();

// One picture: its image, and the lines drawn since it was last cleared
// (what tests and the print form look at).
struct PlotLine {
    QLineF line;
    QColor color;
    Qt::PenStyle style;
    int width;
};
class AnaPicture {
  public:
    AnaPicture(int w, int h, QColor background);
    int W() const { return image_.width(); }
    int H() const { return image_.height(); }
    const QImage& Image() const { return image_; }
    const std::vector<PlotLine>& Lines() const { return lines_; }
    QColor Background() const { return back_; }

    void Clear(QColor drawColor);
    void Line(double x1, double y1, double x2, double y2, QColor c, Qt::PenStyle s, int width);
    QColor DrawColor() const { return draw_; }

  private:
    QImage image_;
    QColor back_, draw_;
    std::vector<PlotLine> lines_;
};

// Texts a curve routine writes: the two marker frequencies (gain routines
// only) and the two marker values.
struct MarkerTexts {
    QString Freq1, Freq2; // marker 1 (AnaWp1), marker 2 (AnaWz1)
    QString Value1, Value2;
};

// 2 pi as the analyser takes it.
inline constexpr double kTwoPi = 6.283185308;

double PlotClip(double v, int extent);
// x of a frequency in Hz on a picture W wide; 0 for a frequency of 0 or
// below.
double FreqX(double hz, int w);
double ValueY(double v, double zero, int h, int perDiv);
// Marker frequency text: no decimals from 1 Hz up, else at most two.
QString MarkerFreqText(double hz);
// Marker value text: a whole number followed by the unit ("dB", "deg").
QString MarkerValueText(double v, const QString& unit);

void GainGridDraw(AnaPicture& p);
void PhaseGridDraw(AnaPicture& p);
void GainGridPrint(AnaPicture& p);
void PhaseGridPrint(AnaPicture& p);

// Curves of the current result. Screen: white curve, red and yellow markers;
// print: black. The phase routines take W from the gain picture of the
// same form.
int GainPlot(AnaPicture& gain, double zero, int& perDiv, MarkerTexts& t);
int PhasePlot(AnaPicture& phase, const AnaPicture& gain, double zero, int perDiv, MarkerTexts& t);
int GainPlotPrint(AnaPicture& gain, double zero, int perDiv, MarkerTexts& t);
int PhasePlotPrint(AnaPicture& phase, const AnaPicture& gain, double zero, int perDiv,
                   MarkerTexts& t);

} // namespace analyser
