/*
 * Turns frequency response samples into pictures: a logarithmic grid, a curve, two marker lines
 * and the markers' texts. Grid clears the picture, so it has to run before the curve is drawn on
 * top. The gain and phase routines, for screen and print, hand their pens to Curve, which reads
 * the response from Sys() and the marker frequencies from Ana() and leaves the extremes it met in
 * AnaScale().
 */
#include "analyser/anaplot.h"

#include "analyser/anastate.h"
#include "link/checks.h"
#include "link/globals.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace analyser {

namespace {

const QColor kWhite(255, 255, 255), kRed(255, 0, 0), kYellow(255, 255, 0), kBlack(0, 0, 0);
constexpr double kTopMarkerHz = 1125.0;

QColor WindowText() {
    return QGuiApplication::palette().color(QPalette::WindowText);
}

void Grid(AnaPicture& p) {
    p.Clear(WindowText());
    const int h = p.H(), w = p.W();
    const QColor c = p.DrawColor();
    double y = 0;
    for (int k = 1; k <= 5; ++k) {
        y += h / 6.0;
        p.Line(0, y, w, y, c, Qt::DotLine, 1);
    }
    // This equals ln(20000), the divisor in FreqX, so grid and curve line up only while both keep
    // the same axis. With w = 600, 1 Hz falls at 600 * 2.303 / 9.903, about 139.5.
    const double div = std::log(10.0 * 2000) - std::log(10.0 * 0.1);
    auto vline = [&](double f) {
        const double x = w * std::log(10 * f) / div;
        p.Line(x, 0, x, h, c, Qt::DotLine, 1);
    };
    for (int k = 2; k <= 9; ++k)
        vline(k / 10.0);
    for (double decade : {1.0, 10.0, 100.0})
        for (int k = 1; k <= 9; ++k)
            vline(k * decade);
    vline(1000);
    vline(2000);
}

struct CurveStyle {
    bool gain;
    QColor curve;
    QColor m1, m2;
    Qt::PenStyle s1, s2;
    int w1, w2;
    bool freqTexts;
};

// Samples start at element 2, behind two header entries, so n of them fill elements 2 to n + 1.
// The width may come from another picture, while the height is that of p.
int Curve(AnaPicture& p, int width, double zero, int perDiv, const CurveStyle& cs, MarkerTexts& t) {
    const sslink::SysState& s = sslink::Sys();
    const AnaState& a = Ana();
    AnaScaleState& sc = AnaScale();
    const auto& val = cs.gain ? s.AnaMagd : s.AnaPhad;
    double& vmax = cs.gain ? sc.AnaGainMax : sc.AnaPhaseMax;
    double& vmin = cs.gain ? sc.AnaGainMin : sc.AnaPhaseMin;
    const int h = p.H();
    // The cap of 300 keeps the highest index at 301, inside the 303-element response arrays.
    const int n = std::clamp(a.AnaBodeNum, 0, 300);
    std::vector<double> xs(size_t(n + 2)), ys(size_t(n + 2));
    const double f1 = a.AnaWp1 / kTwoPi, f2 = a.AnaWz1 / kTwoPi;
    int idx1 = 0, idx2 = 0;
    for (int i = 2; i <= n + 1; ++i) {
        const double v = val[size_t(i)];
        // The first sample replaces both extremes, so values from an earlier plot do not linger.
        if (i == 2) {
            vmax = vmin = v;
        } else if (v >= vmax) {
            vmax = v;
        } else if (!(v >= vmin)) {
            vmin = v;
        }
        ys[size_t(i)] = PlotClip(ValueY(v, zero, h, perDiv), h);
        const double f = s.AnaWd[size_t(i)] / kTwoPi;
        // The index ends on the last sample at or below the marker frequency, without
        // interpolation: with samples at 40, 50 and 60 Hz, a marker at 55 Hz takes the value at 50
        // Hz. This relies on ascending frequencies.
        if (!(f1 > kTopMarkerHz) && f1 >= f)
            idx1 = i;
        if (!(f2 > kTopMarkerHz) && f2 >= f)
            idx2 = i;
        xs[size_t(i)] = PlotClip(FreqX(f, width), width);
    }
    for (int j = 2; j <= n; ++j)
        p.Line(xs[size_t(j)], ys[size_t(j)], xs[size_t(j + 1)], ys[size_t(j + 1)], cs.curve,
               Qt::SolidLine, 2);
    const QString unit = cs.gain ? QStringLiteral("dB") : QStringLiteral("deg");
    auto marker = [&](double f, int idx, const QColor& c, Qt::PenStyle st, int w, QString& ft,
                      QString& vt) {
        // A NaN frequency fails this test as well and gets dashes. The phase routines pass
        // freqTexts as false, so the frequency texts of the gain plot are left untouched.
        if (f >= 0.1 && f <= kTopMarkerHz) {
            if (f != 0) {
                const double x = FreqX(f, width);
                p.Line(x, 0, x, h, c, st, w);
            }
            if (cs.freqTexts)
                ft = MarkerFreqText(f);
            vt = MarkerValueText(val[size_t(idx)], unit);
        } else {
            if (cs.freqTexts)
                ft = QStringLiteral("---");
            vt = QStringLiteral("---");
        }
    };
    marker(f1, idx1, cs.m1, cs.s1, cs.w1, t.Freq1, t.Value1);
    marker(f2, idx2, cs.m2, cs.s2, cs.w2, t.Freq2, t.Value2);
    return 0;
}

} // namespace

AnaScaleState& AnaScale() {
    static AnaScaleState s;
    return s;
}

AnaPicture::AnaPicture(int w, int h, QColor background)
    : image_(std::max(1, w), std::max(1, h), QImage::Format_RGB32), back_(background) {
    image_.fill(back_);
}

void AnaPicture::Clear(QColor drawColor) {
    image_.fill(back_);
    lines_.clear();
    draw_ = drawColor;
}

// Paints the line and also records it, with the coordinates as given, even where they lie outside
// the image.
void AnaPicture::Line(double x1, double y1, double x2, double y2, QColor c, Qt::PenStyle s,
                      int width) {
    lines_.push_back({QLineF(x1, y1, x2, y2), c, s, width});
    QPainter painter(&image_);
    painter.setPen(QPen(c, width, s));
    painter.drawLine(QLineF(x1, y1, x2, y2));
}

// Lets a coordinate run at most 100 units past either edge, so extreme values stay bounded while
// lines can still leave the picture. For extent 300 the range is -100 to 400; NaN fails both tests
// and becomes -100.
double PlotClip(double v, int extent) {
    if (v > extent + 100)
        return extent + 100;
    if (v >= -100)
        return v;
    return -100;
}

// Maps 0.1 Hz to 0 and 2000 Hz to w; positive frequencies below 0.1 Hz come out negative. With w =
// 600, 100 Hz gives 600 * ln(1000) / ln(20000), about 418.5.
double FreqX(double hz, int w) {
    if (!(hz > 0))
        return std::isnan(hz) ? hz : 0.0; // 0 and below (a damaged file) sit at the left edge
    return w * std::log(10 * hz) / std::log(20000.0);
}

// Larger values lie higher, since y grows downward. With zero = 200, h = 300 and perDiv = 20, a
// value of 20 gives 200 - 300 * 20 / 120 = 150, one division up.
double ValueY(double v, double zero, int h, int perDiv) {
    return zero - h * v / (6.0 * perDiv);
}

QString MarkerFreqText(double hz) {
    QString t;
    if (hz >= 1) {
        t = QString::number(std::round(hz), 'f', 0);
    } else {
        t = QString::number(std::round(hz * 100) / 100, 'f', 2);
        // Trailing zeros go first, then a bare point: 0.5 passes from "0.50" to "0.5", and 0.999
        // from "1.00" to "1". The local separator is put in last because this trimming looks for
        // '.'.
        while (t.endsWith('0'))
            t.chop(1);
        if (t.endsWith('.'))
            t.chop(1);
    }
    sslink::DotToLocal(t);
    return t;
}

QString MarkerValueText(double v, const QString& unit) {
    double r = std::round(v);
    if (r == 0)
        r = 0; // no "-0"
    return QString::number(r, 'f', 0) + unit;
}

void GainGridDraw(AnaPicture& p) {
    Grid(p);
}
void PhaseGridDraw(AnaPicture& p) {
    Grid(p);
}
void GainGridPrint(AnaPicture& p) {
    Grid(p);
}
void PhaseGridPrint(AnaPicture& p) {
    Grid(p);
}

int GainPlot(AnaPicture& gain, double zero, int& perDiv, MarkerTexts& t) {
    // The screen plot records its division in the shared scale; the print form does not, though
    // both overwrite the gain extremes.
    AnaScale().AnaGainDiv = perDiv;
    return Curve(gain, gain.W(), zero, perDiv,
                 {true, kWhite, kRed, kYellow, Qt::SolidLine, Qt::SolidLine, 2, 2, true}, t);
}

int PhasePlot(AnaPicture& phase, const AnaPicture& gain, double zero, int perDiv, MarkerTexts& t) {
    return Curve(phase, gain.W(), zero, perDiv,
                 {false, kWhite, kRed, kYellow, Qt::SolidLine, Qt::SolidLine, 2, 2, false}, t);
}

// With everything black, the pen tells the markers apart: a thin solid line for the first, a wider
// dotted one for the second.
int GainPlotPrint(AnaPicture& gain, double zero, int perDiv, MarkerTexts& t) {
    return Curve(gain, gain.W(), zero, perDiv,
                 {true, kBlack, kBlack, kBlack, Qt::SolidLine, Qt::DotLine, 1, 2, true}, t);
}

int PhasePlotPrint(AnaPicture& phase, const AnaPicture& gain, double zero, int perDiv,
                   MarkerTexts& t) {
    return Curve(phase, gain.W(), zero, perDiv,
                 {false, kBlack, kBlack, kBlack, Qt::SolidLine, Qt::SolidLine, 1, 2, false}, t);
}

} // namespace analyser
