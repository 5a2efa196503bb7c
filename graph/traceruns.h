#pragma once
// The pixels of one trace, handed over segment by segment as the plot
// computes them (one line per pair of samples) and drawn as that line
// drawing would draw them.
//
// A dense record puts many samples into each pixel column. Drawn line by
// line, every column gets dozens of painter calls that each set a pixel or
// two. Here the segments that stay within one column (vertical) and those
// that join neighbouring columns are gathered into one vertical run per
// column, from the least to the greatest pixel any of them sets there, and
// the runs are filled straight into the picture. Which pixels the painter
// sets for a line between neighbouring columns depends on its rise alone (a
// shift by whole pixels shifts them alike); the painter is asked once per
// rise, and its answer kept for the run of the program. A line it draws in
// any other shape, a pen other than a plain one-pixel pen, or a segment that
// leaves the picture vertically or spans several columns goes to the painter
// as a line: it clips them as it always has.
#include <QImage>
#include <QLineF>
#include <QVector>

#include <vector>

class QPainter;

namespace graph {

class TraceRuns {
  public:
    // Draws with `p`'s pen into `img` (the device `p` paints on).
    TraceRuns(QPainter& p, QImage& img);
    ~TraceRuns(); // Finish
    TraceRuns(const TraceRuns&) = delete;
    TraceRuns& operator=(const TraceRuns&) = delete;

    // A segment within pixel column x (either end may lie far off the
    // picture, or be infinite; never NaN).
    void Vertical(int x, double y1, double y2) {
        if (!fast_) {
            Line(x, y1, x, y2);
            return;
        }
        const double lo = y1 < y2 ? y1 : y2, hi = y1 < y2 ? y2 : y1;
        if (x >= 0 && x < w_ && hi >= 0 && lo <= h_ - 1)
            AddRun(x, lo < 0 ? 0 : int(lo), hi > h_ - 1 ? h_ - 1 : int(hi));
    }
    // A segment from column x1 to another column x2.
    void Segment(int x1, double y1, int x2, double y2);
    // Draws what is gathered (where the trace breaks, too: no run may
    // bridge the gap).
    void Finish();

    // Points handed to the painter so far: two per run and per line.
    qint64 PainterPoints() const { return points_; }

  private:
    void AddRun(int x, int top, int bottom) {
        int& t = top_[size_t(x)];
        int& b = bottom_[size_t(x)];
        t = top < t ? top : t;
        b = bottom > b ? bottom : b;
        first_ = x < first_ ? x : first_;
        last_ = x > last_ ? x : last_;
    }
    void Line(int x1, double y1, int x2, double y2);

    QPainter& p_;
    QImage& img_;
    bool fast_ = false;
    int w_ = 0, h_ = 0;
    QRgb colour_ = 0;
    // Per column: the run gathered so far (top > bottom: none).
    std::vector<int> top_, bottom_;
    int first_ = 0, last_ = -1; // columns that hold a run
    QVector<QLineF> lines_;
    qint64 points_ = 0;
};

} // namespace graph
