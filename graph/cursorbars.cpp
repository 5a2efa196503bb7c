// The measuring cursors shared by the sampling graph and the simulation
// graph: bars, letters, brackets, dragging, chaining and the panel.
#include "graph/cursorbars.h"

#include "graph/clsgraph2.h"
#include "graph/graphprint.h"
#include "graph/picturebox.h"
#include "platform/caught.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace graph {

namespace {

constexpr int BarW = 2; // about 30 twips

int Px(double v) {
    return int(Nearest(v));
}

// A plain coloured strip used for both bars and brackets. It starts hidden and belongs to
// `parent`; CursorH or CursorV shows it.
QWidget* Rule(QWidget* parent, const QColor& c) {
    auto* w = new QWidget(parent);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("background: %1").arg(c.name()));
    w->hide();
    return w;
}

// Moves cursor `index` of a pair by `d` pixels within the limits: a chained
// pair keeps its distance inside 0 .. `extent`; an unchained cursor cannot
// pass its partner.
void MovePair(std::array<int, 2>& pos, bool chained, bool both, int index, float d, int extent) {
    // Measured before either cursor moves, since the partner's move would change it. Both limits
    // below rely on the first position not exceeding the second.
    const int dist = pos[1] - pos[0];
    auto one = [&](int i) {
        int v = Px(pos[size_t(i)] + double(d));
        if (i == 0) {
            // When chained, A has to stop early enough for B to fit. With positions 100 and 300,
            // extent 500 and a move of 250, A stops at 500 - 200 = 300 and B at 500, so the
            // distance is still 200.
            const int upper = chained ? Px(extent - dist) : pos[1];
            if (v < 0)
                v = 0;
            else if (v > upper)
                v = upper;
        } else {
            // The mirror case: B cannot go below the distance, because A would then be under 0.
            // With 100 and 300 moved by -150, A stops at 0 and B at 200.
            const int lower = chained ? dist : pos[0];
            if (v < lower)
                v = lower;
            else if (v > extent)
                v = extent;
        }
        pos[size_t(i)] = v;
    };
    // The partner gets the same shift. Without `both`, a chained cursor moves alone but still
    // within the chained limits, and the distance changes.
    if (both)
        one(1 - index);
    one(index);
}

} // namespace

void CursorBars::CursorsBuild(QWidget* form, QWidget* plot,
                              const std::array<QLabel*, 2>& scaleCaptions, const QString& divSuffix,
                              const CursorStyle& style) {
    form_ = form;
    plot_ = plot;
    // Addresses are kept, not copies, because the panel reads the captions afresh when it opens.
    // The array and the suffix must therefore outlive this object.
    scaleCaptions_ = &scaleCaptions;
    divSuffix_ = &divSuffix;
    style_ = style;
    const QColor bar(192, 192, 192); // reads on the plot's black
    for (int i = 0; i < 2; ++i) {
        PicCursorH[size_t(i)] = Rule(form, bar);
        PicCursorH[size_t(i)]->setObjectName(QStringLiteral("PicCursorH(%1)").arg(i));
        PicCursorH[size_t(i)]->setCursor(Qt::SizeHorCursor);
        PicCursorV[size_t(i)] = Rule(form, bar);
        PicCursorV[size_t(i)]->setObjectName(QStringLiteral("PicCursorV(%1)").arg(i));
        PicCursorV[size_t(i)]->setCursor(Qt::SizeVerCursor);
        // Mouse events on the bars go to the form's event filter, which has to hand them to
        // CursorBarEvent for dragging to work.
        PicCursorH[size_t(i)]->installEventFilter(form);
        PicCursorV[size_t(i)]->installEventFilter(form);
        const QString tag = i == 0 ? QStringLiteral("A") : QStringLiteral("B");
        // The letters are children of the plot and use its coordinates, while bars and brackets
        // are children of the form. That is why the move methods add the plot's position to the
        // bars but not to the letters.
        for (QLabel** l : {&LblABH[size_t(i)], &LblABV[size_t(i)]}) {
            *l = new QLabel(tag, plot);
            (*l)->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192)"));
            (*l)->setAlignment(Qt::AlignCenter);
            (*l)->resize(10, 14);
            (*l)->hide();
        }
    }
    for (int i = 0; i < 3; ++i) {
        linChainH[size_t(i)] = Rule(form, style.chain);
        linChainV[size_t(i)] = Rule(form, style.chain);
    }
    // The three buttons must exist by now, since they are connected and hidden here.
    QObject::connect(BtnCursor, &QPushButton::clicked, form,
                     platform::Slot([this] { BtnCursor_Click(); }));
    QObject::connect(BtnChainH, &QPushButton::clicked, form,
                     platform::Slot([this] { BtnChainH_Click(); }));
    QObject::connect(BtnChainV, &QPushButton::clicked, form,
                     platform::Slot([this] { BtnChainV_Click(); }));
    BtnChainH->hide();
    BtnChainV->hide();
}

void CursorBars::CursorDialogMake() {
    CursorDlg = new graph2Cursor_frm(form_);
    CursorDlg->m_tgtForm = this;
}

void CursorBars::CursorDialogDrop() {
    if (CursorDlg) {
        // The back pointer is cleared before the dialog is hidden, so nothing that hiding sets off
        // finds this window through it.
        CursorDlg->m_tgtForm = nullptr;
        CursorDlg->hide();
        // Deletion waits for the event loop, so a handler of the dialog that is still running can
        // finish. The QPointer then becomes null by itself.
        CursorDlg->deleteLater();
    }
}

void CursorBars::CursorDialogRecalc(int mode) {
    if (CursorDlg)
        CursorDlg->CursorRecalc(mode);
}

// The frame is included. Bar lengths and cursor limits use this size, so positions are counted
// from the plot's outer edge.
QSize CursorBars::PlotOuter() const {
    return plot_->frameGeometry().size();
}

QSize CursorBars::PlotInner() const {
    return plot_->contentsRect().size();
}

// Toggles the panel. CursorBtn holds the old state until the end of the method, and its value on
// entry decides between closing and opening.
void CursorBars::BtnCursor_Click() {
    clsGraph2& m = CursorModel();
    bool on = false;
    if (m.CursorBtn) {
        if (CursorDlg)
            CursorDlg->hide();
        for (QWidget* w : {static_cast<QWidget*>(BtnChainH), static_cast<QWidget*>(BtnChainV)})
            w->hide();
        // Both pairs are hidden without asking which was on show, so the choice of pair need not
        // be known here.
        for (int i = 0; i < 2; ++i)
            for (QWidget* w : {static_cast<QWidget*>(LblABH[size_t(i)]), PicCursorH[size_t(i)],
                               static_cast<QWidget*>(LblABV[size_t(i)]), PicCursorV[size_t(i)]})
                w->hide();
        for (int i = 0; i < 3; ++i) {
            linChainH[size_t(i)]->hide();
            linChainV[size_t(i)]->hide();
        }
    } else {
        const QString& suffix = *divSuffix_;
        for (int ch = 0; ch < 2; ++ch) {
            QString u = (*scaleCaptions_)[size_t(ch)]->text();
            // The unit is what remains of the caption: if the suffix were "/div", a caption
            // "V/div" would give "V". A caption without the suffix is taken as it is.
            if (!suffix.isEmpty() && u.endsWith(suffix))
                u.chop(suffix.size());
            m.unit[size_t(ch)] = m.AChSel[size_t(ch)] == -1 ? QString() : u;
        }
        if (CursorDlg) {
            CursorDlg->show();
            // Its activation fills it once this handler has returned.
            QTimer::singleShot(0, CursorDlg, platform::Slot([d = CursorDlg] {
                                   // `d` is a copy of the QPointer and reads null if the dialog
                                   // has gone. The visibility test covers a second click that
                                   // closed the panel before the timer fired.
                                   if (d && d->isVisible())
                                       d->Form_Activate();
                               }));
        }
        // Zero selects the time bars, any other value the level bars.
        if (m.CursorSelHV != 0)
            CursorV();
        else
            CursorH();
        on = true;
    }
    m.CursorBtn = on;
    BtnCursor->setIcon(QIcon(m.CurImgData[on ? 4 : 5]));
    BtnCursor->setProperty("picture", on ? "graphCurOn.bmp" : "graphCurOff.bmp");
}

void CursorBars::CursorH() {
    for (QWidget* w : {static_cast<QWidget*>(BtnChainV), static_cast<QWidget*>(LblABV[0]),
                       static_cast<QWidget*>(LblABV[1]), PicCursorV[0], PicCursorV[1], linChainV[0],
                       linChainV[1], linChainV[2]})
        w->hide();
    CursorModel().ChainHOn = !CursorModel().ChainHOn;
    BtnChainH_Click(); // the chain stays as it was; its picture is refreshed
    for (QWidget* w : {static_cast<QWidget*>(BtnChainH), static_cast<QWidget*>(LblABH[0]),
                       static_cast<QWidget*>(LblABH[1]), PicCursorH[0], PicCursorH[1], linChainH[0],
                       linChainH[1], linChainH[2]})
        w->show();
    CursorHSetup();
}

void CursorBars::CursorV() {
    for (QWidget* w : {static_cast<QWidget*>(BtnChainH), static_cast<QWidget*>(LblABH[0]),
                       static_cast<QWidget*>(LblABH[1]), PicCursorH[0], PicCursorH[1], linChainH[0],
                       linChainH[1], linChainH[2]})
        w->hide();
    // The same double flip as in CursorH: a chain that is on goes off here and on again in the
    // click handler, which sets picture 2.
    CursorModel().ChainVOn = !CursorModel().ChainVOn;
    BtnChainV_Click();
    for (QWidget* w : {static_cast<QWidget*>(BtnChainV), static_cast<QWidget*>(LblABV[0]),
                       static_cast<QWidget*>(LblABV[1]), PicCursorV[0], PicCursorV[1], linChainV[0],
                       linChainV[1], linChainV[2]})
        w->show();
    CursorVSetup();
}

// Switching the chain on moves nothing. MovePair measures the distance at each move, so the pair
// is held at whatever distance it has by then.
void CursorBars::BtnChainH_Click() {
    clsGraph2& m = CursorModel();
    m.ChainHOn = !m.ChainHOn;
    BtnChainH->setIcon(QIcon(m.CurImgData[m.ChainHOn ? 0 : 1]));
    BtnChainH->setProperty("picture", m.ChainHOn ? "graphChainHOn.bmp" : "graphChainHOff.bmp");
}

void CursorBars::BtnChainV_Click() {
    clsGraph2& m = CursorModel();
    m.ChainVOn = !m.ChainVOn;
    BtnChainV->setIcon(QIcon(m.CurImgData[m.ChainVOn ? 2 : 3]));
    BtnChainV->setProperty("picture", m.ChainVOn ? "graphChainVOn.bmp" : "graphChainVOff.bmp");
}

// Sets the heights and vertical places of the time bars, letters and bracket. The horizontal
// places are left to CursorHMove at the end, so x values are passed through unchanged until then.
void CursorBars::CursorHSetup() {
    const QRect plot = plot_->geometry();
    const QSize outer = PlotOuter();
    for (int i = 0; i < 2; ++i)
        PicCursorH[size_t(i)]->setGeometry(plot.x() + CursorModel().CursorPosH[size_t(i)], plot.y(),
                                           BarW, outer.height());
    LblABH[1]->resize(LblABH[1]->width(), LblABH[0]->height());
    for (QLabel* l : LblABH)
        l->move(l->x(), outer.height() - l->height() - 2);
    const int bottom = plot.y() + outer.height();
    // The bracket's two legs reach 25 pixels below the plot, and the chain button is centred on
    // the line that joins them.
    const int yb = bottom + 25;
    linChainH[0]->setGeometry(linChainH[0]->x(), bottom, 1, yb - bottom);
    linChainH[1]->setGeometry(linChainH[1]->x(), bottom, 1, yb - bottom);
    linChainH[2]->setGeometry(linChainH[2]->x(), yb, linChainH[2]->width(), 1);
    BtnChainH->move(BtnChainH->x(), yb - BtnChainH->height() / 2);
    // A move by zero lays out the x positions and also pulls the cursors back into a smaller plot.
    // When both move, 100 and 450 in a width of 400 become 50 and 400, with the distance of 350
    // kept.
    CursorHMove(0, 0);
}

// The counterpart of CursorHSetup with the axes exchanged: letters at the plot's right edge,
// bracket 15 pixels beyond it, and the vertical places filled in by CursorVMove.
void CursorBars::CursorVSetup() {
    const QRect plot = plot_->geometry();
    const QSize outer = PlotOuter();
    for (int i = 0; i < 2; ++i)
        PicCursorV[size_t(i)]->setGeometry(plot.x(), plot.y() + CursorModel().CursorPosV[size_t(i)],
                                           outer.width(), BarW);
    LblABV[1]->resize(LblABV[0]->width(), LblABV[1]->height());
    for (QLabel* l : LblABV)
        l->move(outer.width() - l->width() - 2, l->y());
    const int right = plot.x() + outer.width();
    const int xb = right + 15;
    linChainV[0]->setGeometry(right, linChainV[0]->y(), xb - right, 1);
    linChainV[1]->setGeometry(right, linChainV[1]->y(), xb - right, 1);
    linChainV[2]->setGeometry(xb, linChainV[2]->y(), 1, linChainV[2]->height());
    BtnChainV->move(xb - BtnChainV->width() / 2, BtnChainV->y());
    CursorVMove(0, 0);
}

void CursorBars::CursorHMove(int index, float dx) {
    clsGraph2& m = CursorModel();
    // A set KeyInput flag lets this cursor move alone although the chain is on.
    const bool both = !m.KeyInput.at(size_t(index)) && m.ChainHOn;
    MovePair(m.CursorPosH, m.ChainHOn, both, index, dx, PlotOuter().width());
    const int left = plot_->x();
    const int a = m.CursorPosH[0], b = m.CursorPosH[1];
    PicCursorH[0]->move(left + a, PicCursorH[0]->y());
    // A's letter ends at the right edge of its bar and B's starts at the left edge of its own, so
    // the letters stay out of the span between the bars.
    LblABH[0]->move(a + BarW - LblABH[0]->width(), LblABH[0]->y());
    PicCursorH[1]->move(left + b, PicCursorH[1]->y());
    LblABH[1]->move(b, LblABH[1]->y());
    // The bracket joins A's right edge to B's left edge. With the plot at 10 and cursors at 100
    // and 300, it runs from 112 to 310 and is 199 wide.
    const int xa = left + a + BarW, xb = left + b;
    linChainH[0]->move(xa, linChainH[0]->y());
    linChainH[1]->move(xb, linChainH[1]->y());
    // With both cursors on one spot, A's right edge lies BarW beyond B's left edge, so the ends
    // swap. The minimum and absolute value keep the width positive.
    linChainH[2]->setGeometry(std::min(xa, xb), linChainH[2]->y(), std::abs(xb - xa) + 1, 1);
    BtnChainH->move((xa + xb) / 2 - BtnChainH->width() / 2, BtnChainH->y());
}

void CursorBars::CursorVMove(int index, float dy) {
    clsGraph2& m = CursorModel();
    // KeyInput plays no part for the level bars: the chain alone decides whether both move.
    MovePair(m.CursorPosV, m.ChainVOn, m.ChainVOn, index, dy, PlotOuter().height());
    const int top = plot_->y();
    const int a = m.CursorPosV[0], b = m.CursorPosV[1];
    PicCursorV[0]->move(PicCursorV[0]->x(), top + a);
    // A's letter stands above its bar and B's below its own, again outside the span.
    LblABV[0]->move(LblABV[0]->x(), a + BarW - 2 - LblABV[0]->height());
    PicCursorV[1]->move(PicCursorV[1]->x(), top + b);
    LblABV[1]->move(LblABV[1]->x(), b + 2);
    const int ya = top + a + BarW, yb = top + b;
    linChainV[0]->move(linChainV[0]->x(), ya);
    linChainV[1]->move(linChainV[1]->x(), yb);
    linChainV[2]->setGeometry(linChainV[2]->x(), std::min(ya, yb), 1, std::abs(yb - ya) + 1);
    BtnChainV->move(BtnChainV->x(), (ya + yb) / 2 - BtnChainV->height() / 2);
}

void CursorBars::CursorsFollowPlot(QSize before, QSize now) {
    clsGraph2& m = CursorModel();
    // The old size is a divisor below, so an empty one is turned away here.
    if (!m.CursorBtn || before.width() <= 0 || before.height() <= 0)
        return;
    // Only the shown pair follows the plot's new size.
    if (m.CursorSelHV != 0) {
        // Positions scale with the plot: a cursor at 100 in a height of 300 goes to 150 when the
        // height becomes 450.
        if (now.height() != before.height())
            for (int& y : m.CursorPosV)
                y = Px(y * double(now.height()) / before.height());
        // Runs even when the height is unchanged, because the bars' length follows the width.
        CursorVSetup();
    } else {
        // An unchanged width skips the scaling, but the layout still runs since the bars' length
        // follows the height.
        if (now.width() != before.width())
            for (int& x : m.CursorPosH)
                x = Px(x * double(now.width()) / before.width());
        CursorHSetup();
    }
}

bool CursorBars::CursorBarEvent(QObject* o, QEvent* e) {
    int h = -1, v = -1;
    for (int i = 0; i < 2; ++i) {
        if (o == PicCursorH[size_t(i)])
            h = i;
        if (o == PicCursorV[size_t(i)])
            v = i;
    }
    // Events of other objects are left to the caller.
    if (h < 0 && v < 0)
        return false;
    const int i = h >= 0 ? h : v;
    const QEvent::Type t = e->type();
    // The filter also sees painting and other events of the bars. Returning false lets them
    // through, and the cast below is valid only for the three mouse types.
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(e);
    switch (t) {
    case QEvent::MouseButtonPress:
        (h >= 0 ? DragH : DragV)[size_t(i)] = true;
        // The press point is kept in the bar's own coordinates, which the move steps below depend
        // on.
        DownX = Px(me->position().x());
        DownY = Px(me->position().y());
        return true;
    case QEvent::MouseMove:
        if (h >= 0 && DragH[size_t(i)]) {
            clsGraph2& m = CursorModel();
            // Dragging overrides the key flags. A chained pair needs both cleared so that it moves
            // together; otherwise the partner's flag is left as it was.
            if (m.ChainHOn)
                m.KeyInput = {false, false};
            else
                m.KeyInput[size_t(i)] = false;
            // The bar moves with the pointer, so the difference from the press point is just the
            // distance still to go. Pressed at 1 and moved to 7, the bar shifts by 6 and the
            // pointer reads 1 again. DownX must therefore stay unchanged during a drag. At a limit
            // the difference remains, and the bar waits for the pointer to come back.
            CursorHMove(i, float(Px(me->position().x()) - DownX));
            CursorDialogRecalc(1);
        } else if (v >= 0 && DragV[size_t(i)]) {
            CursorVMove(i, float(Px(me->position().y()) - DownY));
            CursorDialogRecalc(1);
        }
        // The move is consumed even when no drag is under way.
        return true;
    case QEvent::MouseButtonRelease:
        (h >= 0 ? DragH : DragV)[size_t(i)] = false;
        if (!style_.releaseNeedsPanel || CursorModel().CursorBtn)
            CursorDialogRecalc(2);
        return true;
    default:
        return false;
    }
}

void CursorBars::PrintCursors(graph2Print_frm& f) {
    const clsGraph2& m = CursorModel();
    // With the panel closed, the print layout is left untouched.
    if (!m.CursorBtn || !CursorDlg)
        return;
    const graph2Cursor_frm& d = *CursorDlg;
    for (int i = 0; i < 2; ++i) {
        f.optCursor[size_t(i)]->setText(d.optCursor[size_t(i)]->text());
        f.optCursor[size_t(i)]->setChecked(d.optCursor[size_t(i)]->isChecked());
        f.optCh[size_t(i)]->setText(d.optCh[size_t(i)]->text());
        f.optCh[size_t(i)]->setChecked(d.optCh[size_t(i)]->isChecked());
    }
    // The dialog's first option decides which pair the page shows, and the other pair is hidden
    // along with its bracket and button.
    const bool time = d.optCursor[0]->isChecked();
    for (int k = 0; k < 2; ++k) {
        f.PicCursorH[size_t(k)]->setVisible(time);
        f.LblABH[size_t(k)]->setVisible(time);
        f.PicCursorV[size_t(k)]->setVisible(!time);
        f.LblABV[size_t(k)]->setVisible(!time);
    }
    for (int i = 0; i < 3; ++i) {
        f.linChainH[size_t(i)]->setVisible(time);
        f.linChainV[size_t(i)]->setVisible(!time);
    }
    f.BtnChainH->setVisible(time);
    f.BtnChainV->setVisible(!time);
    // The marks stand at the same fraction of the plot as on the screen.
    if (time) {
        // Page plot width over screen plot width. The time bars need just this ratio, as their
        // height is the layout's own.
        const double sx = double(f.PicGraph_->width()) / plot_->width();
        int x[2];
        for (int k = 0; k < 2; ++k) {
            QLabel* tag = f.LblABH[size_t(k)];
            // The letter's position is already relative to the plot, so it is scaled directly.
            tag->move(int(LblABH[size_t(k)]->x() * sx), tag->y());
            QWidget* mark = f.PicCursorH[size_t(k)];
            // The bar's position is relative to the form, so the plot's offset comes off before
            // scaling. A bar at 310 with the plot at 10 and a ratio of 1.5 lands at 450.
            mark->move(int((PicCursorH[size_t(k)]->x() - plot_->x()) * sx), 0);
            // The bracket lies outside the page's plot, so the plot's own offset is added: 450
            // with the plot at 40 gives 490.
            x[k] = mark->x() + f.PicGraph_->x();
            f.linChainH[size_t(k)]->move(x[k], f.linChainH[size_t(k)]->y());
        }
        f.linChainH[2]->setGeometry(std::min(x[0], x[1]), f.linChainH[2]->y(),
                                    std::abs(x[1] - x[0]) + 1, 1);
        // Centred on the bracket by taking off half the button's own width.
        f.BtnChainH->move(x[0] + (x[1] - x[0]) / 2 - f.BtnChainH->width() / 2, f.BtnChainH->y());
        f.BtnChainH->setPixmap(m.CurImgData[m.ChainHOn ? 0 : 1]);
        f.BtnChainH->setProperty("picture",
                                 m.ChainHOn ? "graphChainHOn.bmp" : "graphChainHOff.bmp");
    } else {
        // The level pair is handled the same way with y in place of x, scaled by the ratio of the
        // heights.
        const double sy = double(f.PicGraph_->height()) / plot_->height();
        int y[2];
        for (int k = 0; k < 2; ++k) {
            QLabel* tag = f.LblABV[size_t(k)];
            tag->move(tag->x(), int(LblABV[size_t(k)]->y() * sy));
            QWidget* mark = f.PicCursorV[size_t(k)];
            mark->move(0, int((PicCursorV[size_t(k)]->y() - plot_->y()) * sy));
            y[k] = mark->y() + f.PicGraph_->y();
            f.linChainV[size_t(k)]->move(f.linChainV[size_t(k)]->x(), y[k]);
        }
        f.linChainV[2]->setGeometry(f.linChainV[2]->x(), std::min(y[0], y[1]), 1,
                                    std::abs(y[1] - y[0]) + 1);
        f.BtnChainV->move(f.BtnChainV->x(), y[0] + (y[1] - y[0]) / 2 - f.BtnChainV->height() / 2);
        f.BtnChainV->setPixmap(m.CurImgData[m.ChainVOn ? 2 : 3]);
        f.BtnChainV->setProperty("picture",
                                 m.ChainVOn ? "graphChainVOn.bmp" : "graphChainVOff.bmp");
    }
    // The read-outs are copied as text, not recalculated, so the page shows the same figures as
    // the dialog.
    const std::pair<QLineEdit*, const QLineEdit*> boxes[] = {
        {f.txtA, d.txtA},       {f.txtB, d.txtB},       {f.txtA_B, d.txtA_B},
        {f.txtAV, d.txtAV},     {f.txtMax, d.txtMax},   {f.txtMin, d.txtMin},
        {f.txtAVal, d.txtAVal}, {f.txtBVal, d.txtBVal}, {f.txtA_BVal, d.txtA_BVal}};
    for (const auto& [to, from] : boxes)
        to->setText(from->text());
    const std::pair<QLabel*, const QLabel*> labels[] = {{f.lblA, d.lblA},     {f.lblB, d.lblB},
                                                        {f.lblA_B, d.lblA_B}, {f.lblAV, d.lblAV},
                                                        {f.lblMax, d.lblMax}, {f.lblMin, d.lblMin}};
    for (const auto& [to, from] : labels)
        to->setText(from->text());
    for (int i = 0; i < 6; ++i)
        f.lblUnit[size_t(i)]->setText(d.lblUnit[size_t(i)]->text());
    f.fraCursor->setTitle(d.fraCursor->title());
    f.fraCh->setTitle(d.fraCh->title());
}

} // namespace graph
