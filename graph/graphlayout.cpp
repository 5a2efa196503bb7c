// The layout pieces the graph windows share.
#include "graph/graphlayout.h"

#include "graph/clsgraph2.h"
#include "graph/picturebox.h"
#include "link/forms.h"

#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiSubWindow>

#include <algorithm>

namespace graph {

// Fits a graph window's parts to its current size, working from the widgets' geometry as it
// stands. LayoutAllowed is the gate: on true the sizes can be laid out, on false it has changed
// nothing or has just asked for a larger window. The other routines place or fill single groups.
// SetTimeTexts passes each label through TimeLabelFit, which may change the widths LayTimeLabels
// centres by; the only state kept here is the width stored on each time label.
bool LayoutAllowed(QWidget* form, int minW, int minH) {
    QWidget* parent = form->parentWidget();
    QWidget* frame = parent && qobject_cast<QMdiSubWindow*>(parent) ? parent : form;
    if (form->isMinimized() || frame->isMinimized())
        return false;
    if (QWidget* main = sslink::MainMenus().MainForm; main && main->isMinimized())
        return false;
    if (frame->isMaximized()) {
        if (QWidget* main = sslink::MainMenus().MainForm)
            if (main->width() < minW || main->height() < minH)
                main->resize(std::max(main->width(), minW), std::max(main->height(), minH));
    } else if (form->width() < minW || form->height() < minH) {
        // Inside the main window's area the frame grows by what the window
        // lacks; the resize comes back with the raised size.
        const int dw = std::max(minW - form->width(), 0), dh = std::max(minH - form->height(), 0);
        // Growing by the shortfall keeps the frame's borders: with minW 600, a 550 wide form in a
        // 558 wide frame gives a 608 wide frame.
        if (frame != form)
            frame->resize(frame->width() + dw, frame->height() + dh);
        else
            form->resize(form->width() + dw, form->height() + dh);
        return false;
    }
    return true;
}

void LayScaleTicks(PictureBox* scale, const std::array<QLabel*, 11>& ch1Zero,
                   const std::array<QLabel*, 11>& ch2Zero, int plotH) {
    for (int i = 1; i <= 11; ++i) {
        // The strip's rows lie 10 pixels below the plot's: for plotH 400 the ticks run from y 10
        // to 410, 40 apart.
        const int y = int(Nearest((i - 1) * double(plotH) / 10 + 10));
        scale->lines[size_t(i)].line = QLine(44, y, 52, y);
        // Entries 1 to 11 are the first channel's ticks and 13 to 23 the second's; `lines` must
        // hold at least 24.
        scale->lines[size_t(12 + i)].line = QLine(101, y, 109, y);
        ch1Zero[size_t(i - 1)]->move(ch1Zero[size_t(i - 1)]->x(),
                                     y - ch1Zero[size_t(i - 1)]->height() / 2);
        ch2Zero[size_t(i - 1)]->move(ch2Zero[size_t(i - 1)]->x(),
                                     y - ch2Zero[size_t(i - 1)]->height() / 2);
    }
    // The rules in entries 0 and 12 take their ends from the outer ticks, so they must follow the
    // loop.
    scale->lines[0].line = QLine(44, scale->lines[1].line.y1(), 44, scale->lines[11].line.y1());
    scale->lines[12].line =
        QLine(101, scale->lines[13].line.y1(), 101, scale->lines[23].line.y1());
}

void LayTimeLabels(const std::array<QLabel*, 3>& msec, QLabel* unit, const QRect& plot,
                   int unitDrop) {
    const int pl = plot.x(), pw = plot.width();
    const int mt = plot.y() + plot.height() + 1;
    msec[2]->move(pl, mt);
    msec[0]->move(pl + (pw - msec[0]->width()) / 2, mt);
    msec[1]->move(pl + pw - msec[1]->width() / 2, mt);
    unit->move(pl + pw - msec[1]->width() / 2, mt + msec[1]->height() + unitDrop);
}

void SetTimeTexts(const std::array<QLabel*, 3>& msec, int timeDev, int xPos) {
    // Widened before multiplying, as the product may exceed int. With timeDev 20 and xPos 3 the
    // texts are 60, 160 and 260.
    const long long left = (long long)timeDev * xPos;
    msec[2]->setText(QString::number(left));
    msec[0]->setText(QString::number(left + 5LL * timeDev));
    msec[1]->setText(QString::number(left + 10LL * timeDev));
    for (size_t i = 0; i < 3; ++i)
        TimeLabelFit(msec[i], i == 2);
}

void TimeLabelFit(QLabel* l, bool fromLeft) {
    // The first call stores the laid-out width on the label, so that a shorter number later can
    // shrink it back to that width.
    const char* key = "laidWidth";
    if (!l->property(key).isValid())
        l->setProperty(key, l->width());
    const int frame = l->width() - l->contentsRect().width();
    const int w = std::max(l->property(key).toInt(),
                           l->fontMetrics().horizontalAdvance(l->text()) + frame + 1);
    if (w == l->width())
        return;
    const int x = fromLeft ? l->x() : l->x() + (l->width() - w) / 2;
    l->setGeometry(x, l->y(), w, l->height());
}

void ScaleLabelText(QLabel* l, const QString& text, bool bold) {
    // Starting from the parent's font, not the label's own, stops earlier reductions from adding
    // up.
    QFont f = l->parentWidget() ? l->parentWidget()->font() : l->font();
    f.setBold(bold);
    // A font set in pixels reports no point size, and the loop below needs one to step down from.
    if (f.pointSizeF() <= 0)
        f.setPointSizeF(QFontInfo(f).pointSizeF());
    const int room = l->contentsRect().width();
    // Half a point at a time, down to the smallest size that still draws.
    while (QFontMetrics(f).horizontalAdvance(text) > room && f.pointSizeF() > 1.5)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    l->setFont(f);
    l->setText(text);
}

void LaySamplingRow(const std::array<QLabel*, 3>& sampling, QWidget* line, QLabel* msDev,
                    QComboBox* xDiv, const QWidget* quit, int formH) {
    // Heights come first, then the x positions from right to left, since each label is placed from
    // its right-hand neighbour's new position.
    for (QLabel* l : sampling)
        l->move(l->x(), formH - l->height() - 2);
    sampling[1]->move(quit->x() - sampling[1]->width() - 5, sampling[1]->y());
    sampling[2]->move(sampling[1]->x() - sampling[2]->width() - 5, sampling[2]->y());
    sampling[0]->move(sampling[2]->x() - sampling[0]->width() - 10, sampling[0]->y());
    line->setGeometry(sampling[2]->x(), sampling[2]->y() + sampling[2]->height(),
                      sampling[2]->width(), 1);
    msDev->move(quit->x() - msDev->width() - 5, sampling[0]->y() - msDev->height() - 2);
    xDiv->move(msDev->x() - xDiv->width() - 5, sampling[0]->y() - xDiv->height() - 2);
}

} // namespace graph
