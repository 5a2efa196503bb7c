// Drawing of a full graph. The goal case: a record of 32767 samples on both
// analog and all four digital channels, filled with noise (every sample a
// new value, the worst case for a trace), drawn whole on the plot of a
// maximised window, 1850 x 950. Each figure is the median of many timed
// redraws with the 95th percentile and the spread (least and greatest): on a
// busy machine single redraws wait for a processor now and then, and the
// median and the percentile show how the drawing fares all the same. Also
// the points each trace hands to the painter per pixel column, the same
// redraw with its repaint on the screen, a smooth record drawn whole and
// scrolled to its last screen, and the noise on a plot of the window's
// working size.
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
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

class BenchDisplay : public QWidget, public graph::GraphDisplay {
  public:
    BenchDisplay(int w, int h) {
        resize(w + 130, h + 20);
        pic = new graph::PictureBox(this);
        pic->setGeometry(125, 0, w, h);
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

struct Figures {
    double median, p95, least, greatest;
};

// Times `reps` calls of `draw` (after two that warm the caches) in ms.
Figures Timed(const std::function<void()>& draw, int reps) {
    draw();
    draw();
    std::vector<double> t;
    t.reserve(size_t(reps));
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer e;
        e.start();
        draw();
        t.push_back(double(e.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    auto at = [&](double q) { return t[std::min(t.size() - 1, size_t(q * double(t.size())))]; };
    return {at(0.5), at(0.95), t.front(), t.back()};
}

void Print(const char* what, const Figures& f, const char* goal = nullptr) {
    std::printf("%-44s median %6.2f ms  95%% %6.2f ms  spread %6.2f .. %6.2f ms", what, f.median,
                f.p95, f.least, f.greatest);
    if (goal)
        std::printf("   goal: %s", goal);
    std::printf("\n");
}

const int n = 32767;

// Noise: a pseudo-random walk around a sine and uniform noise on the analog
// channels, random bits on the four digital ones.
void FillNoise(graph::clsGraph2& m) {
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 16) & 0x7fff;
    };
    m.SetBuffSize(n);
    for (int i = 0; i < n; ++i) {
        m.SetTimeSum(i, i * 0.5);
        m.SetACh(0, i, 3000 * std::sin(i / 500.0) + (next() % 2001 - 1000));
        m.SetACh(1, i, next() % 8001 - 4000);
        const int bits = next();
        for (int k = 0; k < 4; ++k)
            m.SetDCh(k, i, (bits >> k) & 1);
    }
}

void ShowAll(graph::clsGraph2& m) {
    m.AChSel = {0, 1};
    m.DChSel = {0, 1, 2, 3};
    m.YDiv = {1000, 1000};
    m.GraphDataOK = true;
    m.TimeDev = int(std::ceil(n * 0.5 / 10)); // the whole record on screen
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(20, std::atoi(argv[1])) : 300;
    std::printf("%d timed redraws per figure\n", reps);

    // The goal case.
    {
        BenchDisplay d(1850, 950);
        graph::clsGraph2 m;
        m.Init(&d, "GRAPH2_FILE", 0);
        FillNoise(m);
        ShowAll(m);
        Print("noisy 6 channels, full buffer, 1850 x 950", Timed([&] { m.DrawGraph(); }, reps),
              "median <= 8 ms, 95% <= 16 ms");
        qint64 most = 0;
        for (qint64 p : m.PlotPoints)
            most = std::max(most, p);
        std::printf("%-44s %.2f (the busiest of the six traces)   goal: <= 2\n",
                    "points to the painter per pixel column", double(most) / 1850);
        d.show();
        Print("the same with its repaint on the screen", Timed([&] {
                  m.DrawGraph();
                  d.pic->repaint();
              }, reps));
    }

    // A smooth record: drawn whole, then 1000 ms of it scrolled to its end.
    {
        BenchDisplay d(800, 400);
        graph::clsGraph2 m;
        m.Init(&d, "GRAPH2_FILE", 0);
        m.SetBuffSize(n);
        for (int i = 0; i < n; ++i) {
            m.SetTimeSum(i, i * 0.5);
            m.SetACh(0, i, 3000 * std::sin(i / 500.0));
            m.SetACh(1, i, 1500 * std::cos(i / 120.0));
            for (int k = 0; k < 4; ++k)
                m.SetDCh(k, i, (i >> (8 + k)) & 1);
        }
        ShowAll(m);
        Print("smooth 6 channels, full buffer, 800 x 400", Timed([&] { m.DrawGraph(); }, reps));
        m.TimeDev = 100; // 1000 ms on screen: 2000 of 32767 samples
        m.GrapgXPos = m.HScrollMax();
        Print("the same scrolled to its end (1/16 in view)", Timed([&] { m.DrawGraph(); }, reps));
    }

    // The noise on the window's working size.
    {
        BenchDisplay d(551, 300);
        graph::clsGraph2 m;
        m.Init(&d, "GRAPH2_FILE", 0);
        FillNoise(m);
        ShowAll(m);
        Print("noisy 6 channels, full buffer, 551 x 300", Timed([&] { m.DrawGraph(); }, reps));
    }
    return 0;
}
