// Drawing of a full graph: a record of 32767 samples on both analog and all
// four digital channels, drawn whole and scrolled to its last screen. Prints
// the time per redraw against a 60 Hz frame, and the scrolled redraw against
// the whole one (segments out of view cost one comparison each). Then the
// same buffer filled with noise (every sample a new value, the worst case
// for a trace) on a plot of a maximised window, 1850 x 950, and on one of
// the window's working size.
#include "graph/clsgraph2.h"
#include "graph/picturebox.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

class BenchDisplay : public QWidget, public graph::GraphDisplay {
  public:
    BenchDisplay(int w, int h) {
        pic = new graph::PictureBox(this);
        pic->setGeometry(0, 0, w, h);
        scale = new graph::PictureBox(this);
        scale->setGeometry(0, 0, 121, h + 20);
        scale->lines.resize(24);
        for (auto& c : cmb)
            c = new QComboBox(this);
        for (auto& l : labels)
            l = new QLabel(this);
    }
    graph::PictureBox* PicGraph() override { return pic; }
    graph::PictureBox* PicScale() override { return scale; }
    QLabel* lblSampling(int) override { return labels[0]; }
    QComboBox* CmbYDiv(int ch) override { return cmb[size_t(ch)]; }
    QLabel* lblChZero(int, int d) override { return labels[size_t(d)]; }
    void SetTickColor(int, int, QColor) override {}
    QLabel* lblTriggrPos() override { return labels[1]; }

    graph::PictureBox* pic;
    graph::PictureBox* scale;
    std::array<QComboBox*, 2> cmb{};
    std::array<QLabel*, 11> labels{};
};

// The time of one redraw in ms: the least of `reps` (on a busy machine the
// others include time the drawing waited for a processor).
double PerDraw(graph::clsGraph2& m, int reps) {
    double best = 1e9;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        m.DrawGraph();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchDisplay d(800, 400);
    graph::clsGraph2 m;
    m.Init(&d, "GRAPH2_FILE", 0);
    const int n = 32767;
    m.SetBuffSize(n);
    for (int i = 0; i < n; ++i) {
        m.SetTimeSum(i, i * 0.5);
        m.SetACh(0, i, 3000 * std::sin(i / 500.0));
        m.SetACh(1, i, 1500 * std::cos(i / 120.0));
        for (int k = 0; k < 4; ++k)
            m.SetDCh(k, i, (i >> (8 + k)) & 1);
    }
    m.AChSel = {0, 1};
    m.DChSel = {0, 1, 2, 3};
    m.YDiv = {1000, 1000};
    m.GraphDataOK = true;
    m.TimeDev = int(std::ceil(n * 0.5 / 10)); // the whole record on screen
    const double whole = PerDraw(m, 20);
    m.TimeDev = 100; // 1000 ms on screen: 2000 of 32767 samples
    m.GrapgXPos = m.HScrollMax();
    const double scrolled = PerDraw(m, 50);
    std::printf("full graph redraw: %.2f ms = %.3f of a 60 Hz frame\n", whole,
                whole / (1000.0 / 60));
    std::printf("scrolled redraw (1/16 in view): %.2f ms = %.3f of the full redraw\n", scrolled,
                scrolled / whole);

    // Noise: a pseudo-random walk around a sine on both analog channels and
    // random bits on the four digital ones.
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 16) & 0x7fff;
    };
    for (const auto& [w, h] : {std::pair{1850, 950}, std::pair{551, 300}}) {
        BenchDisplay nd(w, h);
        graph::clsGraph2 nm;
        nm.Init(&nd, "GRAPH2_FILE", 0);
        nm.SetBuffSize(n);
        for (int i = 0; i < n; ++i) {
            nm.SetTimeSum(i, i * 0.5);
            nm.SetACh(0, i, 3000 * std::sin(i / 500.0) + (next() % 2001 - 1000));
            nm.SetACh(1, i, next() % 8001 - 4000);
            const int bits = next();
            for (int k = 0; k < 4; ++k)
                nm.SetDCh(k, i, (bits >> k) & 1);
        }
        nm.AChSel = {0, 1};
        nm.DChSel = {0, 1, 2, 3};
        nm.YDiv = {1000, 1000};
        nm.GraphDataOK = true;
        nm.TimeDev = int(std::ceil(n * 0.5 / 10));
        const double noisy = PerDraw(nm, 20);
        std::printf("noisy 6-channel full buffer on %dx%d: %.2f ms = %.3f of a 60 Hz frame\n", w,
                    h, noisy, noisy / (1000.0 / 60));
    }
    return 0;
}
