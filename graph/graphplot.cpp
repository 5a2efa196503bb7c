// Drawing of the record and the vertical scales of the two analog channels.
#include "graph/clsgraph2.h"
#include "graph/graphlayout.h"
#include "graph/picturebox.h"
#include "graph/traceruns.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

namespace graph {

namespace {

const QColor GridScreen(0, 128, 0);
const QColor GridPaper(200, 200, 200);
const QColor DigPaper(100, 100, 100);

constexpr int kNoColumn = INT_MIN;

int GraphplotPx(double v) {
    return int(Nearest(v));
}

// The value of the number a text starts with ("." as decimal point); 0 when
// it starts with none.
double LeadingValue(const QString& t) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const auto m = re.match(t);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

QString NumText(double v) {
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    if (v == 0)
        v = 0; // no "-0"
    return l.toString(v, 'f', QLocale::FloatingPointShortest);
}

// Nearest whole number, halves to even, as Nearest gives it, for the
// magnitudes a plot meets: adding and taking away 1.5 x 2^52 rounds once in
// the default mode. Larger magnitudes and NaN take Nearest itself.
inline double RoundEven(double v) {
    constexpr double k = 6755399441055744.0;
    if (std::fabs(v) < 2251799813685248.0) // 2^51
        return (v + k) - k;
    return Nearest(v);
}

} // namespace

void clsGraph2::DrawGraph() {
    if (disp_)
        GraphPlot(*disp_, 1);
}

void clsGraph2::GridPlot(GraphDisplay&, QPainter& p, int medium, int W, int H) {
    p.setPen(QPen(medium == 1 ? GridScreen : GridPaper, 1));
    for (int i = 1; i <= 9; ++i) {
        const int y = GraphplotPx(i * double(H) / 10);
        p.drawLine(0, y, GraphplotPx(W), y);
    }
    for (int i = 1; i <= 9; ++i) {
        const int x = GraphplotPx(i * double(W) / 10);
        p.drawLine(x, 0, x, GraphplotPx(H));
    }
}

void clsGraph2::AnaChPlot(GraphDisplay& f, QPainter& p, QImage& img, int k, int medium, int W,
                          int H) {
    const double y0 = GraphplotPx(H / 10.0 * GraphZeroPos[size_t(k)]);
    const double g = -H / (YDiv[size_t(k)] * 10);
    p.setPen(medium == 1 ? QPen(ColorOf(AChColor[size_t(k)]), 1) : f.PaperPen(k));
    const auto& a = a_[size_t(k)];
    TraceRuns trace(p, img);
    // Segments that stay in one pixel column are chained: their union is
    // one line from the column's least to its greatest point.
    int colX = kNoColumn;
    double lo = 0, hi = 0;
    auto endColumn = [&] {
        if (colX != kNoColumn)
            trace.Vertical(colX, lo, hi);
        colX = kNoColumn;
    };
    double y2 = 0;
    bool known = false; // y2 holds the pixel row of sample i
    for (int i = 0; i + 1 < buffSize_; ++i) {
        const int x1 = xPix_[size_t(i)], x2 = xPix_[size_t(i) + 1];
        if (!(x1 <= W && x2 >= 0)) {
            known = false;
            continue;
        }
        const double y1 = known ? y2 : RoundEven(y0 + g * a[size_t(i)]);
        y2 = RoundEven(y0 + g * a[size_t(i) + 1]);
        known = true;
        // A sample that is no number breaks the trace: no run bridges it.
        if (std::isnan(y1) || std::isnan(y2)) {
            endColumn();
            trace.Finish();
            continue;
        }
        // Segments wholly above or below the plot are left out; the rest is
        // clipped by the picture.
        if ((y1 < 0 && y2 < 0) || (y1 > H && y2 > H))
            continue;
        if (x1 == x2) {
            if (x1 != colX) {
                endColumn();
                colX = x1;
                lo = hi = y1;
            }
            lo = std::min(lo, std::min(y1, y2));
            hi = std::max(hi, std::max(y1, y2));
            continue;
        }
        endColumn();
        trace.Segment(x1, y1, x2, y2);
    }
    endColumn();
    trace.Finish();
    PlotPoints[size_t(4 + k)] = trace.PainterPoints();
}

void clsGraph2::DigChPlot(QPainter& p, QPainter& ps, QImage& img, int k, int medium, int H,
                          int W, int stripW) {
    const int yb = GraphplotPx(H / 10.0 * (GraphZeroPos[2] + k));
    const int hi = GraphplotPx(yb - 0.8 * H / 10);
    const QColor c = medium == 1 ? ColorOf(DChColor[size_t(k)]) : DigPaper;
    p.setPen(QPen(c, 1));
    ps.setPen(QPen(c, 1));
    const auto& d = d_[size_t(k)];
    int prev = buffSize_ > 0 ? d[0] : 0;
    TraceRuns trace(p, img);
    // Within one pixel column every segment is a point at a level or the
    // edge between the two: the column shows one level, or the edge (two
    // levels in one column always have an edge between them there).
    int colX = kNoColumn;
    bool high = false, low = false, edge = false;
    auto endColumn = [&] {
        if (colX == kNoColumn)
            return;
        if (edge || (high && low))
            trace.Vertical(colX, hi, yb);
        else
            trace.Vertical(colX, high ? hi : yb, high ? hi : yb);
        colX = kNoColumn;
    };
    for (int i = 0; i + 1 < buffSize_; ++i) {
        const int x1 = xPix_[size_t(i)], x2 = xPix_[size_t(i) + 1];
        if (!(x1 <= W && x2 >= 0))
            continue;
        const int v = d[size_t(i)];
        const bool changed = v != prev;
        prev = v; // samples out of view leave it
        if (x1 == x2) {
            if (x1 != colX) {
                endColumn();
                colX = x1;
                high = low = edge = false;
            }
            high = high || v == 1;
            low = low || v != 1;
            edge = edge || changed;
            continue;
        }
        endColumn();
        const int y = v == 1 ? hi : yb;
        trace.Segment(x1, y, x2, y);
        if (changed)
            trace.Vertical(x1, hi, yb);
    }
    endColumn();
    trace.Finish();
    PlotPoints[size_t(k)] = trace.PainterPoints();
    const int ys = yb + 10;
    const int xa = GraphplotPx(stripW - 6.0), xb = GraphplotPx(stripW);
    ps.drawLine(xa, ys - 3, xb, ys);
    ps.drawLine(xa, ys + 3, xb, ys);
    ps.drawLine(xa, ys - 3, xa, ys + 3);
}

void clsGraph2::GraphPlot(GraphDisplay& f, int medium) {
    PictureBox* pg = f.PicGraph();
    PictureBox* sc = f.PicScale();
    if (!pg || !sc)
        return;
    pg->Cls();
    sc->Cls();
    PlotPoints.fill(0);
    const int W = pg->width(), H = pg->height();
    {
        QPainter p(&pg->Image());
        GridPlot(f, p, medium, W, H);
        if (!GraphDataOK || buffSize_ <= 0 || TimeDev == 0 || int(t_.size()) < buffSize_) {
            pg->update();
            return;
        }
        const double r = W / (double(TimeDev) * 10);
        const double s = Nearest(-double(GrapgXPos) * TimeDev * r);
        if (mode_ == 0) {
            if (QLabel* m = f.lblTriggrPos()) {
                if (GraphTrigPos == -1) {
                    m->hide();
                } else {
                    const double xt =
                        Nearest(r * t_[size_t(buffSize_ - 1)] * (GraphTrigPos / 10.0) / 10);
                    m->move(GraphplotPx(xt + s + 5) - m->width() / 2, m->y());
                    m->show();
                }
            }
        }
        QPainter ps(&sc->Image());
        // Far-off columns (and a time that is no number) are held within
        // the int range; they are out of view all the same.
        xPix_.resize(size_t(buffSize_));
        for (int i = 0; i < buffSize_; ++i) {
            const double x = t_[size_t(i)] * r + s;
            xPix_[size_t(i)] = x >= -1e9 && x <= 1e9 ? GraphplotPx(x) : x > 0 ? 1000000000 : -1000000000;
        }
        for (int k = 0; k < 4; ++k)
            if (DChSel[size_t(k)] != -1)
                DigChPlot(p, ps, pg->Image(), k, medium, H, W, sc->width());
        for (int k = 0; k < 2; ++k) {
            if (AChSel[size_t(k)] == -1)
                continue;
            // A channel without a scale (one the setting sent as off, the
            // amplifier not offering it) is left out; the other is drawn.
            if (!(YDiv[size_t(k)] != 0) || !std::isfinite(YDiv[size_t(k)]))
                continue;
            AnaChPlot(f, p, pg->Image(), k, medium, W, H);
        }
    }
    pg->update();
    sc->update();
    if (buffSize_ < 2)
        return;
    if (QLabel* l = f.lblSampling(2)) {
        QLocale loc;
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        l->setText(loc.toString(t_[1] - t_[0], 'f', 2));
    }
}

void clsGraph2::BtnGraph(int ch) {
    if ((ch != 0 && ch != 1) || !disp_)
        return;
    YDiv[size_t(ch)] = 0;
    QComboBox* cmb = disp_->CmbYDiv(ch);
    const int z = GraphZeroPos[size_t(ch)];
    const bool on = cmb && cmb->isEnabled();
    if (on)
        YDiv[size_t(ch)] = LeadingValue(cmb->currentText());
    for (int d = 0; d <= 10; ++d) {
        if (QLabel* l = disp_->lblChZero(ch, d))
            ScaleLabelText(l, on ? NumText(-YDiv[size_t(ch)] * (d - z)) : QString(), false);
        disp_->SetTickColor(ch, d + 1, Qt::black);
    }
    if (z >= 0 && z <= 10) {
        if (QLabel* l = disp_->lblChZero(ch, z))
            ScaleLabelText(l, QStringLiteral("0"), true);
        disp_->SetTickColor(ch, z + 1, QColor(255, 0, 0));
    }
    if (disp_->PicScale())
        disp_->PicScale()->update();
}

void clsGraph2::UpDownGraph(int ch, int mode) {
    int z = 0;
    if (mode == 1) {
        z = GraphZeroPos.at(size_t(ch)) + 1;
        if (ch == 2) {
            const int L = DChSel[3] != -1 ? 6 : DChSel[2] != -1 ? 7 : DChSel[1] != -1 ? 8 : 9;
            if (z >= L)
                z = L;
        } else if (z > 10) {
            z = 10;
        }
    } else if (mode == 0) {
        z = GraphZeroPos.at(size_t(ch)) - 1;
        if (ch == 2) {
            if (z <= 1)
                z = 1;
        } else if (z <= 0) {
            z = 0;
        }
    } else {
        BtnGraph(ch);
        DrawGraph();
        return;
    }
    GraphZeroPos.at(size_t(ch)) = z;
    BtnGraph(ch);
    DrawGraph();
    if (ch != 2 && CursorBtn && disp_)
        disp_->CursorRecalc(2);
}

void clsGraph2::OptimazeGraph() {
    for (int k = 0; k < 2; ++k) {
        if (AChSel[size_t(k)] == -1 || buffSize_ <= 0)
            continue;
        const auto& a = a_[size_t(k)];
        double mx = a[0], mn = a[0];
        for (int i = 0; i < buffSize_; ++i) {
            mx = std::max(mx, a[size_t(i)]);
            mn = std::min(mn, a[size_t(i)]);
        }
        double c = Nearest(std::fabs(mx - mn) * 1.2 / 10 + 0.9);
        double d;
        if (c <= 1)
            d = 1;
        else if (c == 2)
            d = 2;
        else if (c <= 5)
            d = 5;
        else if (c <= 10)
            d = 10;
        else
            d = std::ceil(c / 5) * 5;
        // In double: far from zero the intermediate line lies far outside
        // any integer range before it is brought to an edge.
        double z = Nearest(((mx - mn) / 2 + mn) / d) + 5;
        if (z < 0) {
            z = 0;
            d = Nearest(1.2 * std::fabs(std::min(mx, mn)) / 10 + 0.9);
        } else if (z > 10) {
            z = 10;
            d = Nearest(1.2 * std::fabs(std::max(mx, mn)) / 10 + 0.9);
        }
        if (d <= 0)
            d = 1;
        GraphZeroPos[size_t(k)] = int(z);
        if (disp_ && disp_->CmbYDiv(k))
            disp_->CmbYDiv(k)->setEditText(QString::number(d, 'f', 0)); // whole, as its check takes it

        BtnGraph(k);
    }
    DrawGraph();
    if (CursorBtn && disp_)
        disp_->CursorRecalc(2);
}

} // namespace graph
