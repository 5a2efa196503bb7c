/*
 * Keeps named blocks, point paths and shafts in three containers and paints them as a line
 * diagram. The Add calls and SetLineShown change that stored state and request a repaint, and
 * paintEvent rebuilds the picture from it. Shafts go down first, then paths, then blocks, so a
 * filled shape covers the lines that run beneath it. Coordinates are stored as the page gives them
 * and are shifted only while painting.
 */
#include "closedloop/cldiagram.h"
#include "platform/caught.h"

#include <QPainter>
#include <QPainterPath>

namespace closedloop {

namespace {
constexpr int kHeadLength = 7;
constexpr int kHeadHalf = 3;
} // namespace

ClosedDiagram::ClosedDiagram(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Diagram"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Adding a name again replaces its shape and rectangle, because the map holds one item per name.
void ClosedDiagram::AddBlock(const QString& name, Shape shape, const QRect& r) {
    blocks_.insert(name, Item{shape, r});
    update();
}

void ClosedDiagram::AddPath(const QList<QPoint>& points, bool head, int number) {
    paths_.append(Path{points, head, number, true});
    update();
}

void ClosedDiagram::AddShaft(const QPoint& from, const QPoint& to) {
    shafts_.append(QLine(from, to));
    update();
}

void ClosedDiagram::SetLineShown(int number, bool shown) {
    // The loop does not stop at a match, since several paths may share a number and must switch
    // together.
    for (Path& p : paths_)
        if (p.number == number && p.shown != shown) {
            p.shown = shown;
            update();
        }
}

// The first path with this number gives the answer; an unknown number counts as not shown.
bool ClosedDiagram::LineShown(int number) const {
    for (const Path& p : paths_)
        if (p.number == number)
            return p.shown;
    return false;
}

QList<QLine> ClosedDiagram::Segments() const {
    QList<QLine> out;
    for (const Path& p : paths_)
        for (qsizetype i = 1; p.shown && i < p.points.size(); ++i)
            out << QLine(p.points[i - 1], p.points[i]);
    // A shaft is reported as its single centre line, not as the two lines painted for it.
    for (const QLine& s : shafts_)
        out << s;
    return out;
}

void ClosedDiagram::paintEvent(QPaintEvent*) {
    platform::Caught([&] {
        QPainter p(this);
        p.translate(-pos()); // the drawing is laid out in the page's coordinates
        const QColor ink = palette().color(QPalette::WindowText);
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
        for (const QLine& s : shafts_) {
            // Two lines three pixels apart, along the shaft.
            const QPoint off = s.dx() == 0 ? QPoint(2, 0) : QPoint(0, 2);
            // A vertical shaft at x = 50 is drawn at x = 48 and x = 52.
            p.drawLine(s.translated(-off));
            p.drawLine(s.translated(off));
        }
        for (const Path& path : paths_) {
            if (!path.shown || path.points.size() < 2)
                continue;
            for (qsizetype i = 1; i < path.points.size(); ++i)
                p.drawLine(path.points[i - 1], path.points[i]);
            if (!path.head)
                continue;
            const QPoint tip = path.points.last();
            const QPoint from = path.points[path.points.size() - 2];
            const QPoint d = tip - from;
            const int len = std::max(std::abs(d.x()), std::abs(d.y()));
            // Two equal last points give no direction, and the divisions below would be by zero.
            if (len == 0)
                continue;
            const QPointF u(double(d.x()) / len, double(d.y()) / len);
            const QPointF n(-u.y(), u.x());
            // For a last piece from (10,20) to (40,20), u is (1,0), the base is (33,20) and the
            // rear corners are (33,23) and (33,17).
            const QPointF base = QPointF(tip) - u * kHeadLength;
            QPainterPath head;
            head.moveTo(tip);
            head.lineTo(base + n * kHeadHalf);
            head.lineTo(base - n * kHeadHalf);
            head.closeSubpath();
            // Saving confines the brush and smoothing to the head; later boxes need the empty
            // brush.
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(ink);
            p.drawPath(head);
            p.restore();
        }
        for (const Item& b : blocks_) {
            switch (b.shape) {
            case Shape::Box:
                // A one pixel pen paints one pixel beyond the width and height, so the rectangle
                // is shrunk to stay inside its bounds.
                p.drawRect(b.rect.adjusted(0, 0, -1, -1));
                break;
            case Shape::Circle:
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setBrush(palette().color(QPalette::Window));
                p.drawEllipse(QRectF(b.rect).adjusted(0.5, 0.5, -0.5, -0.5));
                p.restore();
                break;
            case Shape::Load: {
                const QRect r = b.rect.adjusted(0, 0, -1, -1);
                p.save();
                p.setClipRect(r);
                // Starting one height left of the box lets the slanted lines reach the upper left
                // corner; the clip cuts off what lies outside.
                for (int x = r.left() - r.height(); x < r.right(); x += 5)
                    p.drawLine(x, r.bottom(), x + r.height(), r.top());
                p.restore();
                // The outline waits for the restore, as the clip would cut its right and bottom
                // edges.
                p.drawRect(r);
                break;
            }
            case Shape::Dot:
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setBrush(ink);
                p.drawEllipse(b.rect);
                p.restore();
                break;
            }
        }
    });
}

} // namespace closedloop
