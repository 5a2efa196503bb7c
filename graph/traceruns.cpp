#include "graph/traceruns.h"

#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace graph {

namespace {

// Far-off points are held inside the painter's range.
constexpr double kFar = 1e6;

double Held(double y) {
    return std::clamp(y, -kFar, kFar);
}

// The pen every fast trace is drawn with, as far as the shape of its lines
// goes (the colour does not change it).
QPen ShapePen() {
    return QPen(Qt::white, 1);
}

// How the painter draws a line from (0, 0) to (1, d): in column 0 the rows
// from 0 towards d as far as `reach` (d - 1 or d, 0 for a level line), in
// column 1 row d when `next`. `plain`: any other shape; such a line is left
// to the painter.
struct NeighbourLine {
    int reach = 0;
    bool next = false;
    bool plain = true;
};

// The shapes, asked of the painter block by block of rises as they are
// first needed, and kept (the painter draws the same way all along).
class NeighbourLines {
  public:
    static const NeighbourLine& Of(int d) {
        static NeighbourLines table;
        return table.Get(d);
    }

  private:
    static constexpr int kBlock = 64;

    const NeighbourLine& Get(int d) {
        std::vector<NeighbourLine>& v = d >= 0 ? up_ : down_;
        const size_t i = size_t(std::abs(d));
        if (i >= v.size())
            Sample(v, d >= 0 ? 1 : -1, int(i));
        return v[i];
    }

    // Draws the lines of every rise of the block holding |d| = `upTo` (and
    // any block before it not asked yet) and reads their pixels back.
    static void Sample(std::vector<NeighbourLine>& v, int sign, int upTo) {
        const int from = int(v.size());
        const int to = (upTo / kBlock + 1) * kBlock; // rises [from, to)
        v.resize(size_t(to));
        const int count = to - from, h = to + 4;
        // Line k at columns 3k + 1 and 3k + 2; the columns between stay
        // empty unless a line strays.
        QImage img(3 * count + 1, h, QImage::Format_RGB32);
        img.fill(Qt::black);
        const auto startRow = [&](int a) { return sign > 0 ? 2 : 2 + a; };
        {
            QPainter p(&img);
            p.setPen(ShapePen());
            QVector<QLineF> lines;
            for (int k = 0; k < count; ++k) {
                const int a = from + k, y = startRow(a);
                lines.append(QLineF(3 * k + 1, y, 3 * k + 2, y + sign * a));
            }
            p.drawLines(lines);
        }
        const QRgb on = QColor(Qt::white).rgb();
        for (int k = 0; k < count; ++k) {
            const int a = from + k, d = sign * a, y1 = startRow(a), y2 = y1 + d;
            const int x = 3 * k + 1;
            NeighbourLine& e = v[size_t(a)];
            e = NeighbourLine{};
            // Column 0: rows from the start towards the end without a gap;
            // column 1: the end row or nothing; the columns beside: nothing.
            int set = 0, lo = INT_MAX, hi = INT_MIN;
            bool stray = false;
            for (int y = 0; y < h; ++y) {
                const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
                if (row[x - 1] == on || row[x + 2] == on)
                    stray = true;
                if (row[x] == on) {
                    const int off = (y - y1) * sign; // rows towards the end
                    ++set;
                    lo = std::min(lo, off);
                    hi = std::max(hi, off);
                }
                if (row[x + 1] == on) {
                    if (y == y2)
                        e.next = true;
                    else
                        stray = true;
                }
            }
            const bool ok = !stray && lo == 0 && set == hi + 1 &&
                            (hi == a || (hi == a - 1 && e.next));
            if (!ok)
                continue;
            e.reach = sign * hi;
            e.plain = false;
        }
    }

    std::vector<NeighbourLine> up_, down_;
};

} // namespace

TraceRuns::TraceRuns(QPainter& p, QImage& img) : p_(p), img_(img) {
    const QPen& pen = p.pen();
    const QPen shape = ShapePen();
    fast_ = p.device() == &img && pen.style() == Qt::SolidLine && pen.widthF() == shape.widthF() &&
            pen.isCosmetic() == shape.isCosmetic() && pen.capStyle() == shape.capStyle() &&
            pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255 &&
            !p.testRenderHint(QPainter::Antialiasing) && p.transform().isIdentity() &&
            !p.hasClipping() && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
            p.opacity() == 1.0 &&
            (img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32) &&
            !img.isNull();
    if (!fast_)
        return;
    w_ = img.width();
    h_ = img.height();
    colour_ = pen.color().rgb();
    top_.assign(size_t(w_), INT_MAX);
    bottom_.assign(size_t(w_), INT_MIN);
    first_ = w_;
    last_ = -1;
}

TraceRuns::~TraceRuns() {
    Finish();
}

void TraceRuns::Segment(int x1, double y1, int x2, double y2) {
    if (fast_) {
        if (x1 >= w_ || x2 < 0)
            return; // wholly beside the picture: nothing of it shows
        if (x2 == x1 + 1 && x1 >= 0 && x2 < w_ && y1 >= 0 && y1 <= h_ - 1 && y2 >= 0 &&
            y2 <= h_ - 1) {
            const int a = int(y1), b = int(y2);
            const NeighbourLine& e = NeighbourLines::Of(b - a);
            if (!e.plain) {
                AddRun(x1, std::min(a, a + e.reach), std::max(a, a + e.reach));
                if (e.next)
                    AddRun(x2, b, b);
                return;
            }
        }
    }
    Line(x1, y1, x2, y2);
}

void TraceRuns::Line(int x1, double y1, int x2, double y2) {
    lines_.append(QLineF(x1, Held(y1), x2, Held(y2)));
    points_ += 2;
}

void TraceRuns::Finish() {
    if (!lines_.isEmpty()) {
        p_.drawLines(lines_);
        lines_.clear();
    }
    if (!fast_ || first_ > last_)
        return;
    uchar* bits = img_.bits();
    const qsizetype stride = img_.bytesPerLine();
    for (int x = first_; x <= last_; ++x) {
        const int top = top_[size_t(x)], bottom = bottom_[size_t(x)];
        if (top > bottom)
            continue;
        top_[size_t(x)] = INT_MAX;
        bottom_[size_t(x)] = INT_MIN;
        points_ += 2;
        uchar* row = bits + top * stride + qsizetype(x) * 4;
        for (int y = top; y <= bottom; ++y, row += stride)
            *reinterpret_cast<QRgb*>(row) = colour_;
    }
    first_ = w_;
    last_ = -1;
}

} // namespace graph
