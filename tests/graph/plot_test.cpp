// Drawing of the record and the vertical scales: automatic scale, zero-line
// moves, scale labels, and where samples and the trigger mark land.
#include "graph/clsgraph2.h"
#include "testdisplay.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using graph::clsGraph2;

namespace {

// A model bound to a display, with channel 0 on and `n` samples 1 ms apart.
struct Bench {
    TestDisplay d{500, 300};
    clsGraph2 m;
    explicit Bench(int n = 0) {
        m.Init(&d, "GRAPH2_FILE", 0);
        m.TimeDev = 100;
        m.AChSel[0] = 0;
        d.cmb[0]->setEnabled(true);
        d.cmb[1]->setEnabled(false);
        if (n > 0) {
            m.SetBuffSize(n);
            for (int i = 0; i < n; ++i)
                m.SetTimeSum(i, i);
        }
    }
    QColor At(int x, int y) { return d.pic->Image().pixelColor(x, y); }
};

const QColor White(255, 255, 255);

} // namespace

TEST(GraphPlot, OptimiseChoosesScaleAndZeroLine) {
    struct {
        double lo, hi;
        int z;
        QString ydiv;
        QString top, bottom;
    } cases[] = {
        {-12, 58, 7, "10", "70", "-30"},        {0, 1000, 9, "125", "1125", "-125"},
        {2000, 2100, 10, "253", "2530", "0"},   {0, 0, 5, "1", "5", "-5"},
        {-2100, -2000, 0, "253", "0", "-2530"},
    };
    for (const auto& c : cases) {
        Bench b(3);
        b.m.SetACh(0, 0, c.lo);
        b.m.SetACh(0, 1, c.hi);
        b.m.SetACh(0, 2, (c.lo + c.hi) / 2);
        b.m.GraphDataOK = true;
        b.m.OptimazeGraph();
        EXPECT_EQ(b.m.GraphZeroPos[0], c.z) << c.lo;
        EXPECT_EQ(b.d.cmb[0]->currentText(), c.ydiv) << c.lo;
        EXPECT_EQ(b.m.YDiv[0], c.ydiv.toDouble());
        EXPECT_EQ(b.d.zero[0][0]->text(), c.top) << c.lo;
        EXPECT_EQ(b.d.zero[0][10]->text(), c.bottom) << c.lo;
        EXPECT_TRUE(b.d.zero[0][size_t(c.z)]->font().bold());
        EXPECT_EQ(b.d.scale->lines[size_t(c.z + 1)].color, QColor(255, 0, 0));
    }
}

TEST(GraphPlot, OptimiseFarFromZeroDoesNotOverflow) {
    Bench b(2);
    b.m.SetACh(0, 0, 1e12);
    b.m.SetACh(0, 1, 1e12 + 1);
    b.m.GraphDataOK = true;
    b.m.OptimazeGraph();
    EXPECT_EQ(b.m.GraphZeroPos[0], 10);
    EXPECT_GT(b.m.YDiv[0], 1e10);
}

TEST(GraphPlot, ZeroLineMovesStopAtTheirLimits) {
    Bench b;
    struct {
        int ch, mode, start, expect;
        std::array<int, 4> dsel;
    } cases[] = {
        {0, 1, 10, 10, {-1, -1, -1, -1}}, // analog at the bottom stays
        {0, 0, 0, 0, {-1, -1, -1, -1}},
        {0, 0, 5, 4, {-1, -1, -1, -1}},
        {2, 1, 7, 8, {0, 1, -1, -1}}, // digital 0 and 1 on: stops at 8
        {2, 1, 8, 8, {0, 1, -1, -1}},
        {2, 1, 8, 9, {0, -1, -1, -1}},
        {2, 1, 6, 6, {0, 1, 2, 3}},
        {2, 0, 1, 1, {0, -1, -1, -1}}, // the high level of digital 0 stays inside
        {2, 0, 2, 1, {0, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        b.m.DChSel = c.dsel;
        b.m.GraphZeroPos[size_t(c.ch)] = c.start;
        b.m.UpDownGraph(c.ch, c.mode);
        EXPECT_EQ(b.m.GraphZeroPos[size_t(c.ch)], c.expect) << c.ch << " " << c.start;
    }
    // Any other mode only refreshes.
    b.m.GraphZeroPos[0] = 3;
    b.m.UpDownGraph(0, 7);
    EXPECT_EQ(b.m.GraphZeroPos[0], 3);
    // With the cursors shown the level read-out follows an analog move.
    b.m.CursorBtn = true;
    b.m.UpDownGraph(0, 1);
    EXPECT_EQ(b.d.recalcs, 1);
}

TEST(GraphPlot, ChannelOffShowsOnlyTheZeroMark) {
    Bench b;
    b.d.cmb[1]->addItem("5");
    b.m.GraphZeroPos[1] = 4;
    b.m.BtnGraph(1);
    for (int d = 0; d <= 10; ++d) {
        EXPECT_EQ(b.d.zero[1][size_t(d)]->text(), d == 4 ? "0" : "") << d;
        EXPECT_EQ(b.d.zero[1][size_t(d)]->font().bold(), d == 4);
        EXPECT_EQ(b.d.scale->lines[size_t(12 + d + 1)].color,
                  d == 4 ? QColor(255, 0, 0) : QColor(Qt::black));
    }
    EXPECT_EQ(b.m.YDiv[1], 0);
}

TEST(GraphPlot, SamplesLandAtTheirTimeAfterScrolling) {
    // 100 ms per division, 500 pixels, scrolled by 3 divisions: 300 ms at
    // x 0 and 1300 ms at x 500. A constant trace at value 1 on zero line 5.
    Bench b(2000);
    for (int i = 0; i < 2000; ++i)
        b.m.SetACh(0, i, i >= 300 && i <= 1300 ? 1.0 : -10.0);
    b.m.YDiv[0] = 1;
    b.m.GraphZeroPos[0] = 5;
    b.m.AChColor[0] = 8;
    b.m.GrapgXPos = 3;
    b.m.GraphDataOK = true;
    b.m.DrawGraph();
    const int y = 150 - 30; // value 1: one division above the zero line
    EXPECT_EQ(b.At(0, y), White);
    EXPECT_EQ(b.At(250, y), White);
    EXPECT_EQ(b.At(499, y), White);
    EXPECT_NE(b.At(250, y + 5), White);
    EXPECT_EQ(b.d.sampling->text(), QLocale().toString(1.0, 'f', 2));
}

TEST(GraphPlot, TriggerMarkAndEmptyRecord) {
    Bench b(1001);
    b.m.GraphTrigPos = 50; // last sample at 1000 ms: xt = 250
    b.m.GraphDataOK = true;
    b.m.DrawGraph();
    EXPECT_TRUE(b.d.trig->isVisibleTo(&b.d));
    EXPECT_EQ(b.d.trig->x(), 255 - b.d.trig->width() / 2);
    b.m.GraphTrigPos = -1;
    b.m.DrawGraph();
    EXPECT_FALSE(b.d.trig->isVisibleTo(&b.d));

    // Not valid: the grid only, no trace.
    for (int i = 0; i < 1001; ++i)
        b.m.SetACh(0, i, 0.0);
    b.m.GraphDataOK = false;
    b.m.DrawGraph();
    const QColor grid(0, 128, 0);
    EXPECT_EQ(b.At(50, 10), grid);           // vertical grid line at 1/10
    EXPECT_EQ(b.At(10, 30), grid);           // horizontal one
    EXPECT_EQ(b.At(20, 150 + 1), Qt::black); // no trace at the zero line
}

TEST(GraphPlot, ChannelThatCannotBeDrawnIsLeftOutAndTheOtherDrawn) {
    // Where a channel without a scale would end the whole plot, it is only
    // left out: channel 1 (green, at its zero line) and the period show.
    Bench b(3);
    b.m.YDiv[0] = 0;
    b.m.AChSel[1] = 1;
    b.m.YDiv[1] = 1;
    b.m.GraphDataOK = true;
    b.m.DrawGraph(); // no crash, nothing reported
    EXPECT_EQ(b.At(1, 150), QColor(0, 255, 0));
    EXPECT_EQ(b.d.sampling->text(), QLocale().toString(1.0, 'f', 2));
    Bench one(1);
    one.m.GraphDataOK = true;
    one.m.DrawGraph(); // one sample: there is no period to show
    EXPECT_EQ(one.d.sampling->text(), "");
}

namespace {

// The plain drawing: one line call per pair of samples, as the record
// would be drawn without gathering dense columns.
QImage PlainPlot(clsGraph2& m, int W, int H) {
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setPen(QColor(0, 128, 0));
    for (int i = 1; i <= 9; ++i) {
        p.drawLine(0, int(graph::Nearest(i * H / 10.0)), W, int(graph::Nearest(i * H / 10.0)));
        p.drawLine(int(graph::Nearest(i * W / 10.0)), 0, int(graph::Nearest(i * W / 10.0)), H);
    }
    const double r = W / (m.TimeDev * 10.0), s = graph::Nearest(-m.GrapgXPos * m.TimeDev * r);
    auto X = [&](int i) { return int(graph::Nearest(m.TimeSum(i) * r + s)); };
    for (int k = 0; k < 4; ++k) {
        if (m.DChSel[size_t(k)] == -1)
            continue;
        const int yb = int(graph::Nearest(H / 10.0 * (m.GraphZeroPos[2] + k)));
        const int hi = int(graph::Nearest(yb - 0.8 * H / 10));
        p.setPen(clsGraph2::ColorOf(m.DChColor[size_t(k)]));
        int prev = m.DCh(k, 0);
        for (int i = 0; i + 1 < m.BuffSize(); ++i) {
            const int x1 = X(i), x2 = X(i + 1);
            if (!(x1 <= W && x2 >= 0))
                continue;
            const int y = m.DCh(k, i) == 1 ? hi : yb;
            p.drawLine(x1, y, x2, y);
            if (m.DCh(k, i) != prev) {
                p.drawLine(x1, hi, x1, yb);
                prev = m.DCh(k, i);
            }
        }
    }
    for (int k = 0; k < 2; ++k) {
        const double y0 = graph::Nearest(H / 10.0 * m.GraphZeroPos[size_t(k)]);
        const double g = -H / (m.YDiv[size_t(k)] * 10);
        p.setPen(clsGraph2::ColorOf(m.AChColor[size_t(k)]));
        for (int i = 0; i + 1 < m.BuffSize(); ++i) {
            const int x1 = X(i), x2 = X(i + 1);
            if (!(x1 <= W && x2 >= 0))
                continue;
            const double y1 = graph::Nearest(y0 + g * m.ACh(k, i)),
                         y2 = graph::Nearest(y0 + g * m.ACh(k, i + 1));
            if ((y1 < 0 && y2 < 0) || (y1 > H && y2 > H))
                continue;
            p.drawLine(QLineF(x1, y1, x2, y2));
        }
    }
    return img;
}

// Pixels where the plot differs from the plain drawing of the same record.
int DiffFromPlain(Bench& b, int W, int H) {
    b.m.DrawGraph();
    const QImage plain = PlainPlot(b.m, W, H);
    int diff = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            diff += b.d.pic->Image().pixel(x, y) != plain.pixel(x, y);
    return diff;
}

} // namespace

TEST(GraphPlot, DenseRecordDrawsTheSamePixelsAsOneLinePerSample) {
    // 20 samples per pixel column at the full view, about 2 when scrolled.
    Bench b(10000);
    for (int i = 0; i < 10000; ++i) {
        b.m.SetTimeSum(i, i * 0.1);
        b.m.SetACh(0, i, 40 * std::sin(i / 37.0) + (i % 13) - 6);
        b.m.SetACh(1, i, 30 * std::cos(i / 5.0));
        for (int k = 0; k < 4; ++k)
            b.m.SetDCh(k, i, ((i * (k + 3)) / 41) % 2);
    }
    b.m.AChSel = {0, 1};
    b.m.DChSel = {0, 1, 2, 3};
    b.m.YDiv = {10, 10};
    b.m.GraphDataOK = true;
    for (auto [timeDev, xpos] : {std::pair{100, 0}, std::pair{10, 37}, std::pair{3, 100}}) {
        b.m.TimeDev = timeDev;
        b.m.GrapgXPos = xpos;
        EXPECT_EQ(DiffFromPlain(b, 500, 300), 0) << timeDev;
    }
}

TEST(GraphPlot, GatheredColumnsDrawTheSamePixelsAsThePlainDrawing) {
    // Every kind of trace, seen whole and scrolled, on the working size and
    // on a maximised window: smooth (a few samples per column), noisy (a new
    // value at every sample), clipped (noise far beyond both edges, so that
    // lines leave and enter the picture), and sparse (several columns
    // between samples).
    enum Kind { Smooth, Noisy, Clipped, Sparse };
    struct Case {
        const char* name;
        Kind kind;
        int n;
        double dt;
    } cases[] = {
        {"smooth", Smooth, 12000, 0.25},
        {"noisy", Noisy, 32767, 0.5},
        {"clipped", Clipped, 20000, 0.5},
        {"sparse", Sparse, 300, 7.3},
    };
    quint32 seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 16) & 0x7fff;
    };
    for (const Case& c : cases) {
        for (auto [W, H] : {std::pair{500, 300}, std::pair{1850, 950}}) {
            Bench b;
            b.d.pic->resize(W, H);
            b.d.scale->resize(121, H + 20);
            b.m.SetBuffSize(c.n);
            for (int i = 0; i < c.n; ++i) {
                b.m.SetTimeSum(i, i * c.dt);
                double v0 = 0, v1 = 0;
                switch (c.kind) {
                case Smooth:
                    v0 = 40 * std::sin(i / 300.0);
                    v1 = 25 * std::cos(i / 41.0);
                    break;
                case Noisy:
                    v0 = 30 * std::sin(i / 500.0) + (next() % 201 - 100) / 10.0;
                    v1 = (next() % 801 - 400) / 10.0;
                    break;
                case Clipped:
                    v0 = (next() % 3001 - 1500) / 10.0; // three times the plot's height
                    v1 = 45 + (next() % 201) / 10.0;    // about the top edge
                    break;
                case Sparse:
                    v0 = (next() % 901 - 450) / 10.0;
                    v1 = 20 * std::sin(i / 5.0);
                    break;
                }
                b.m.SetACh(0, i, v0);
                b.m.SetACh(1, i, v1);
                const int bits = c.kind == Smooth ? (i / 97) : next();
                for (int k = 0; k < 4; ++k)
                    b.m.SetDCh(k, i, (bits >> k) & 1);
            }
            b.m.AChSel = {0, 1};
            b.m.DChSel = {0, 1, 2, 3};
            b.m.YDiv = {10, 10};
            b.m.GraphDataOK = true;
            const int whole = int(std::ceil(c.n * c.dt / 10));
            for (auto [timeDev, xpos] : {std::pair{whole, 0}, std::pair{std::max(1, whole / 7), 3}}) {
                b.m.TimeDev = timeDev;
                b.m.GrapgXPos = xpos;
                EXPECT_EQ(DiffFromPlain(b, W, H), 0) << c.name << " " << W << " " << timeDev;
                // At most one run per pixel column reaches the painter for
                // every trace: its two ends; and the lines that leave the
                // picture at its left and right edges. Lines that leave it at
                // the top or bottom, or join columns further apart, add
                // theirs.
                if (c.kind != Clipped && c.kind != Sparse) {
                    for (qint64 p : b.m.PlotPoints)
                        EXPECT_LE(p, 2 * W + 4) << c.name << " " << W << " " << timeDev;
                }
            }
        }
    }
}

TEST(GraphPlot, SamplesThatAreNoNumberOrInfiniteAndAScaleOfZeroDrawWithinThePlot) {
    // A damaged record: NaN breaks the trace, an infinite sample is a point
    // far off the plot (clipped), and a channel whose scale is 0 or no
    // number is left out; the other trace is drawn and nothing hangs.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double ydiv0;
        double sample;
    } cases[] = {
        {"NaN samples", 10, nan},      {"infinite samples", 10, inf},
        {"-infinite samples", 10, -inf}, {"scale 0", 0, 5},
        {"scale NaN", nan, 5},         {"scale tiny", 1e-320, 5},
    };
    for (const Case& c : cases) {
        Bench b(4000);
        b.m.AChSel = {0, 1};
        b.d.cmb[1]->setEnabled(true);
        for (int i = 0; i < 4000; ++i) {
            b.m.SetTimeSum(i, i * 0.25);
            b.m.SetACh(0, i, i % 7 == 3 || (i > 2000 && i < 2100) ? c.sample : 10.0);
            b.m.SetACh(1, i, -10.0);
        }
        b.m.YDiv = {c.ydiv0, 10};
        b.m.GraphDataOK = true;
        b.m.DrawGraph();
        const QColor ch0 = clsGraph2::ColorOf(b.m.AChColor[0]);
        const QColor ch1 = clsGraph2::ColorOf(b.m.AChColor[1]);
        // Channel 1 at -1 division: 30 pixels below the zero line.
        EXPECT_EQ(b.At(250, 180), ch1) << c.name;
        if (c.ydiv0 == 10) {
            EXPECT_EQ(b.At(120, 120), ch0) << c.name; // one division above
            if (std::isnan(c.sample)) {
                EXPECT_NE(b.At(255, 120), ch0) << c.name; // the gap of the broken trace
            }
        }
    }
}
