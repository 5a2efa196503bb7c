/*
 * Draws a control loop as a row of blocks and summing points joined by arrows, with feedback lines
 * underneath. LoopBlock frames the input fields of its gains and SumPoint paints its own circle
 * and signs, while LoopDiagram places both in a row and paints the lines between them. The widgets
 * must be added in signal order, since each arrow runs from one to the next. Line ends are worked
 * out from the widgets' geometry at each paint, so they follow the layout.
 */
#include "platform/caught.h"
#include "tuning/tundiagram.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tuning {

namespace {

constexpr int kSumSize = 30;  // a summing point's widget
constexpr int kSumRadius = 8; // its circle
constexpr int kGap = 30;      // room for an arrow between two blocks
constexpr int kOut = 40;      // the load's output line
constexpr int kFeedback = 16; // distance between the two feedback lines
constexpr int kArrowHead = 6;

// The circle in the parent's coordinates. It must match the one SumPoint::paintEvent draws, or the
// arrows end short of it or inside it.
QRect SumCircle(const QWidget* sum) {
    const QPoint c = sum->geometry().center();
    return QRect(c.x() - kSumRadius, c.y() - kSumRadius, 2 * kSumRadius, 2 * kSumRadius);
}

// A line from `a` to `b` that ends in an arrow head at `b`; the line runs
// horizontally or vertically.
void Arrow(QPainter& p, QPoint a, QPoint b) {
    p.drawLine(a, b);
    // Unit direction of the line, with one of the two 0. An arrow to the right that ends at (100,
    // 50) gets its head's other corners at (94, 47) and (94, 53).
    const int dx = b.x() == a.x() ? 0 : (b.x() > a.x() ? 1 : -1);
    const int dy = b.y() == a.y() ? 0 : (b.y() > a.y() ? 1 : -1);
    QPainterPath head;
    head.moveTo(b);
    head.lineTo(b.x() - dx * kArrowHead - dy * kArrowHead / 2,
                b.y() - dy * kArrowHead - dx * kArrowHead / 2);
    head.lineTo(b.x() - dx * kArrowHead + dy * kArrowHead / 2,
                b.y() - dy * kArrowHead + dx * kArrowHead / 2);
    head.closeSubpath();
    p.fillPath(head, p.pen().color());
}

} // namespace

SumPoint::SumPoint(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSumSize, kSumSize);
}

void SumPoint::paintEvent(QPaintEvent*) {
    platform::Caught([&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(palette().color(QPalette::WindowText));
        const QPoint c = rect().center();
        p.drawEllipse(c, kSumRadius, kSumRadius);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        // "+" where the forward path comes in, "-" where the feedback does.
        p.drawText(QRect(0, 0, c.x() - kSumRadius + 2, c.y() - 1), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("+"));
        p.drawText(QRect(c.x() + 3, c.y() + kSumRadius - 2, width() - c.x() - 3,
                         height() - c.y() - kSumRadius + 2),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("-"));
    });
}

LoopBlock::LoopBlock(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(8, 6, 8, 6);
    grid_->setHorizontalSpacing(4);
    grid_->setVerticalSpacing(1);
}

void LoopBlock::AddGain(QLabel* name, QLabel* shortName, QWidget* box, QWidget* upDown,
                        QLabel* unit) {
    // `rows_` is the next free grid row. The first gain takes rows 0 and 1; the second takes row 2
    // as a spacer, 3 for its name and 4 for its fields. Without `upDown` column 2 stays empty, so
    // the units still line up.
    if (rows_ > 0)
        grid_->setRowMinimumHeight(rows_++, 6); // a little air between two gains
    grid_->addWidget(name, rows_++, 0, 1, 4);
    grid_->addWidget(shortName, rows_, 0);
    grid_->addWidget(box, rows_, 1);
    if (upDown)
        grid_->addWidget(upDown, rows_, 2);
    grid_->addWidget(unit, rows_, 3);
    ++rows_;
}

LoopDiagram::LoopDiagram(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setSpacing(kGap);
    // Room for the output line on the right and the feedback lines below.
    row->setContentsMargins(4, 4, kOut + 4, 2 * kFeedback + 8);
}

// Centring each widget vertically puts it on the one height at which paintEvent draws the forward
// path.
void LoopDiagram::Add(QWidget* w) {
    w->setParent(this);
    static_cast<QHBoxLayout*>(layout())->addWidget(w, 0, Qt::AlignVCenter);
    chain_.push_back(w);
}

// Either sum may be null and then gets no line. Both must be children of this diagram, because
// their geometry is used in its coordinates.
void LoopDiagram::SetFeedback(SumPoint* speedSum, SumPoint* positionSum) {
    speedSum_ = speedSum;
    positionSum_ = positionSum;
}

void LoopDiagram::paintEvent(QPaintEvent*) {
    platform::Caught([&] {
        if (chain_.empty())
            return;
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::WindowText), 1));
        const QMargins m = layout()->contentsMargins();
        const int y = m.top() + (height() - m.top() - m.bottom()) / 2;
        // Lines meet a summing point at its circle, not at the edge of its larger widget.
        auto entry = [&](QWidget* w) {
            return qobject_cast<SumPoint*>(w) ? SumCircle(w).left() : w->geometry().left();
        };
        auto exit = [&](QWidget* w) {
            return qobject_cast<SumPoint*>(w) ? SumCircle(w).right() + 1
                                              : w->geometry().right() + 1;
        };
        for (size_t i = 0; i + 1 < chain_.size(); ++i)
            Arrow(p, QPoint(exit(chain_[i]), y), QPoint(entry(chain_[i + 1]), y));
        const int outFrom = exit(chain_.back());
        const int node = outFrom + kOut / 2;
        Arrow(p, QPoint(outFrom, y), QPoint(outFrom + kOut, y));
        p.setBrush(p.pen().color());
        p.drawEllipse(QPoint(node, y), 2, 2);
        p.setBrush(Qt::NoBrush);
        int bottom = y;
        for (QWidget* w : chain_)
            bottom = std::max(bottom, w->geometry().bottom());
        // Starts one step early because the loop adds the step first: with `bottom` at 100 the
        // lines run at 112 and 128. The bottom margin set in the constructor must leave room for
        // both.
        int level = bottom + 12 - kFeedback;
        for (SumPoint* sum : {speedSum_, positionSum_}) {
            if (!sum)
                continue;
            level += kFeedback;
            const QRect c = SumCircle(sum);
            // QRect::center() rounds down on the even-sized circle; the added 1 gives the true
            // middle.
            const int x = c.center().x() + 1;
            p.drawLine(node, y, node, level);
            p.drawLine(node, level, x, level);
            Arrow(p, QPoint(x, level), QPoint(x, c.bottom() + 1));
        }
    });
}

} // namespace tuning
