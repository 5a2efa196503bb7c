// The measuring cursors of the simulation graph: the panel, the bars,
// their letters and links, chaining and the limits of every move; and the
// copy of the window onto the print layout.
#include "simulation/simgraph.h"

#include "graph/graphprint.h"
#include "graph/picturebox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace simulation {

namespace {

constexpr int BarW = 2; // 30 twips

int Px(double v) {
    return int(std::nearbyint(v));
}

} // namespace

void msimGraph_frm::BtnCursor_Click() {
    graph::clsGraph2& m = *m_clsGraph2;
    bool on = false;
    if (m.CursorBtn) {
        if (CursorDlg)
            CursorDlg->hide();
        for (QWidget* w : {static_cast<QWidget*>(BtnChainH), static_cast<QWidget*>(BtnChainV)})
            w->hide();
        for (int i = 0; i < 2; ++i)
            for (QWidget* w : {static_cast<QWidget*>(LblABH[size_t(i)]), PicCursorH[size_t(i)],
                               static_cast<QWidget*>(LblABV[size_t(i)]), PicCursorV[size_t(i)]})
                w->hide();
        for (int i = 0; i < 3; ++i) {
            linChainH[size_t(i)]->hide();
            linChainV[size_t(i)]->hide();
        }
    } else {
        for (int ch = 0; ch < 2; ++ch) {
            QString u = LblChScl[size_t(ch)]->text();
            if (!DivSuffix.isEmpty() && u.endsWith(DivSuffix))
                u.chop(DivSuffix.size());
            m.unit[size_t(ch)] = m.AChSel[size_t(ch)] == -1 ? QString() : u;
        }
        if (CursorDlg) {
            CursorDlg->show();
            // Its activation fills it once this handler has returned.
            QTimer::singleShot(0, CursorDlg, [d = CursorDlg] {
                if (d && d->isVisible())
                    d->Form_Activate();
            });
        }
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

void msimGraph_frm::CursorH() {
    for (QWidget* w : {static_cast<QWidget*>(BtnChainV), static_cast<QWidget*>(LblABV[0]),
                       static_cast<QWidget*>(LblABV[1]), PicCursorV[0], PicCursorV[1],
                       linChainV[0], linChainV[1], linChainV[2]})
        w->hide();
    m_clsGraph2->ChainHOn = !m_clsGraph2->ChainHOn;
    BtnChainH_Click(); // the chain stays as it was; its picture is refreshed
    for (QWidget* w : {static_cast<QWidget*>(BtnChainH), static_cast<QWidget*>(LblABH[0]),
                       static_cast<QWidget*>(LblABH[1]), PicCursorH[0], PicCursorH[1],
                       linChainH[0], linChainH[1], linChainH[2]})
        w->show();
    CursorHSetup();
}

void msimGraph_frm::CursorV() {
    for (QWidget* w : {static_cast<QWidget*>(BtnChainH), static_cast<QWidget*>(LblABH[0]),
                       static_cast<QWidget*>(LblABH[1]), PicCursorH[0], PicCursorH[1],
                       linChainH[0], linChainH[1], linChainH[2]})
        w->hide();
    m_clsGraph2->ChainVOn = !m_clsGraph2->ChainVOn;
    BtnChainV_Click();
    for (QWidget* w : {static_cast<QWidget*>(BtnChainV), static_cast<QWidget*>(LblABV[0]),
                       static_cast<QWidget*>(LblABV[1]), PicCursorV[0], PicCursorV[1],
                       linChainV[0], linChainV[1], linChainV[2]})
        w->show();
    CursorVSetup();
}

void msimGraph_frm::BtnChainH_Click() {
    graph::clsGraph2& m = *m_clsGraph2;
    m.ChainHOn = !m.ChainHOn;
    BtnChainH->setIcon(QIcon(m.CurImgData[m.ChainHOn ? 0 : 1]));
    BtnChainH->setProperty("picture", m.ChainHOn ? "graphChainHOn.bmp" : "graphChainHOff.bmp");
}

void msimGraph_frm::BtnChainV_Click() {
    graph::clsGraph2& m = *m_clsGraph2;
    m.ChainVOn = !m.ChainVOn;
    BtnChainV->setIcon(QIcon(m.CurImgData[m.ChainVOn ? 2 : 3]));
    BtnChainV->setProperty("picture", m.ChainVOn ? "graphChainVOn.bmp" : "graphChainVOff.bmp");
}

void msimGraph_frm::CursorHSetup() {
    const QRect plot = PicGraph_->geometry();
    const QSize outer = PlotOuter();
    for (int i = 0; i < 2; ++i)
        PicCursorH[size_t(i)]->setGeometry(plot.x() + m_clsGraph2->CursorPosH[size_t(i)],
                                           plot.y(), BarW, outer.height());
    LblABH[1]->resize(LblABH[1]->width(), LblABH[0]->height());
    for (QLabel* l : LblABH)
        l->move(l->x(), outer.height() - l->height() - 2);
    const int bottom = plot.y() + outer.height();
    const int yb = bottom + 25;
    linChainH[0]->setGeometry(linChainH[0]->x(), bottom, 1, yb - bottom);
    linChainH[1]->setGeometry(linChainH[1]->x(), bottom, 1, yb - bottom);
    linChainH[2]->setGeometry(linChainH[2]->x(), yb, linChainH[2]->width(), 1);
    BtnChainH->move(BtnChainH->x(), yb - BtnChainH->height() / 2);
    CursorHMove(0, 0);
}

void msimGraph_frm::CursorVSetup() {
    const QRect plot = PicGraph_->geometry();
    const QSize outer = PlotOuter();
    for (int i = 0; i < 2; ++i)
        PicCursorV[size_t(i)]->setGeometry(plot.x(), plot.y() + m_clsGraph2->CursorPosV[size_t(i)],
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

// Moves cursor `index` of a pair by `d` pixels within the limits: a chained
// pair keeps its distance inside 0 .. `extent`; an unchained cursor cannot
// pass its partner.
static void MovePair(std::array<int, 2>& pos, bool chained, bool both, int index, float d,
                     int extent) {
    const int dist = pos[1] - pos[0];
    auto one = [&](int i) {
        int v = Px(pos[size_t(i)] + double(d));
        if (i == 0) {
            const int upper = chained ? Px(extent - dist) : pos[1];
            if (v < 0)
                v = 0;
            else if (v > upper)
                v = upper;
        } else {
            const int lower = chained ? dist : pos[0];
            if (v < lower)
                v = lower;
            else if (v > extent)
                v = extent;
        }
        pos[size_t(i)] = v;
    };
    if (both)
        one(1 - index);
    one(index);
}

void msimGraph_frm::CursorHMove(int index, float dx) {
    graph::clsGraph2& m = *m_clsGraph2;
    const bool both = !m.KeyInput.at(size_t(index)) && m.ChainHOn;
    MovePair(m.CursorPosH, m.ChainHOn, both, index, dx, PlotOuter().width());
    const int left = PicGraph_->x();
    const int a = m.CursorPosH[0], b = m.CursorPosH[1];
    PicCursorH[0]->move(left + a, PicCursorH[0]->y());
    LblABH[0]->move(a + BarW - LblABH[0]->width(), LblABH[0]->y());
    PicCursorH[1]->move(left + b, PicCursorH[1]->y());
    LblABH[1]->move(b, LblABH[1]->y());
    const int xa = left + a + BarW, xb = left + b;
    linChainH[0]->move(xa, linChainH[0]->y());
    linChainH[1]->move(xb, linChainH[1]->y());
    linChainH[2]->setGeometry(std::min(xa, xb), linChainH[2]->y(), std::abs(xb - xa) + 1, 1);
    BtnChainH->move((xa + xb) / 2 - BtnChainH->width() / 2, BtnChainH->y());
}

void msimGraph_frm::CursorVMove(int index, float dy) {
    graph::clsGraph2& m = *m_clsGraph2;
    MovePair(m.CursorPosV, m.ChainVOn, m.ChainVOn, index, dy, PlotOuter().height());
    const int top = PicGraph_->y();
    const int a = m.CursorPosV[0], b = m.CursorPosV[1];
    PicCursorV[0]->move(PicCursorV[0]->x(), top + a);
    LblABV[0]->move(LblABV[0]->x(), a + BarW - 2 - LblABV[0]->height());
    PicCursorV[1]->move(PicCursorV[1]->x(), top + b);
    LblABV[1]->move(LblABV[1]->x(), b + 2);
    const int ya = top + a + BarW, yb = top + b;
    linChainV[0]->move(linChainV[0]->x(), ya);
    linChainV[1]->move(linChainV[1]->x(), yb);
    linChainV[2]->setGeometry(linChainV[2]->x(), std::min(ya, yb), 1, std::abs(yb - ya) + 1);
    BtnChainV->move(BtnChainV->x(), (ya + yb) / 2 - BtnChainV->height() / 2);
}

void msimGraph_frm::PrintCopy(graph::graph2Print_frm& f) {
    auto copy = [](QLabel* to, const QLabel* from) { to->setText(from->text()); };
    for (int ch = 0; ch < 2; ++ch) {
        f.LblCh[size_t(ch)]->setText(cboCH[size_t(ch)]->currentText());
        f.lblYDiv[size_t(ch)]->setText(CmbYDiv_[size_t(ch)]->currentText());
        copy(f.LblChScl[size_t(ch)], LblChScl[size_t(ch)]);
    }
    for (int i = 0; i < 3; ++i) {
        
        copy(f.lblmsec[size_t(i)], lblMsec[size_t(i)]);
        copy(f.lblSampling_[size_t(i)], lblSampling_[size_t(i)]);
    }
    copy(f.lblCH1, lblCH1);
    copy(f.lblCH2, lblCH2);
    copy(f.lblFileName, lblFileName);
    copy(f.lblFile[0], lblFile0);
    copy(f.lblMsecUnit, lblMsecUnit);
    f.lblXDiv->setText(CmbXDiv->currentText());
    copy(f.lblMsDev, lblMsDev);
    for (int d = 0; d <= 10; ++d) {
        copy(f.lblCH1Zero[size_t(d)], lblCH1Zero[size_t(d)]);
        copy(f.lblCH2Zero[size_t(d)], lblCH2Zero[size_t(d)]);
        f.lblCH1Zero[size_t(d)]->setFont(lblCH1Zero[size_t(d)]->font());
        f.lblCH2Zero[size_t(d)]->setFont(lblCH2Zero[size_t(d)]->font());
    }
    for (size_t i = 0; i < f.PicScale_->lines.size() && i < PicScale_->lines.size(); ++i)
        f.PicScale_->lines[i].color = PicScale_->lines[i].color;

    const graph::clsGraph2& m = *m_clsGraph2;
    if (!m.CursorBtn || !CursorDlg)
        return;
    const graph::graph2Cursor_frm& d = *CursorDlg;
    for (int i = 0; i < 2; ++i) {
        f.optCursor[size_t(i)]->setText(d.optCursor[size_t(i)]->text());
        f.optCursor[size_t(i)]->setChecked(d.optCursor[size_t(i)]->isChecked());
        f.optCh[size_t(i)]->setText(d.optCh[size_t(i)]->text());
        f.optCh[size_t(i)]->setChecked(d.optCh[size_t(i)]->isChecked());
    }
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
        const double sx = double(f.PicGraph_->width()) / PicGraph_->width();
        int x[2];
        for (int k = 0; k < 2; ++k) {
            QLabel* tag = f.LblABH[size_t(k)];
            tag->move(int(LblABH[size_t(k)]->x() * sx), tag->y());
            QWidget* mark = f.PicCursorH[size_t(k)];
            mark->move(int((PicCursorH[size_t(k)]->x() - PicGraph_->x()) * sx), 0);
            x[k] = mark->x() + f.PicGraph_->x();
            f.linChainH[size_t(k)]->move(x[k], f.linChainH[size_t(k)]->y());
        }
        f.linChainH[2]->setGeometry(std::min(x[0], x[1]), f.linChainH[2]->y(),
                                    std::abs(x[1] - x[0]) + 1, 1);
        f.BtnChainH->move(x[0] + (x[1] - x[0]) / 2 - f.BtnChainH->width() / 2,
                          f.BtnChainH->y());
        f.BtnChainH->setPixmap(m.CurImgData[m.ChainHOn ? 0 : 1]);
        f.BtnChainH->setProperty("picture", m.ChainHOn ? "graphChainHOn.bmp" : "graphChainHOff.bmp");
    } else {
        const double sy = double(f.PicGraph_->height()) / PicGraph_->height();
        int y[2];
        for (int k = 0; k < 2; ++k) {
            QLabel* tag = f.LblABV[size_t(k)];
            tag->move(tag->x(), int(LblABV[size_t(k)]->y() * sy));
            QWidget* mark = f.PicCursorV[size_t(k)];
            mark->move(0, int((PicCursorV[size_t(k)]->y() - PicGraph_->y()) * sy));
            y[k] = mark->y() + f.PicGraph_->y();
            f.linChainV[size_t(k)]->move(f.linChainV[size_t(k)]->x(), y[k]);
        }
        f.linChainV[2]->setGeometry(f.linChainV[2]->x(), std::min(y[0], y[1]), 1,
                                    std::abs(y[1] - y[0]) + 1);
        f.BtnChainV->move(f.BtnChainV->x(),
                          y[0] + (y[1] - y[0]) / 2 - f.BtnChainV->height() / 2);
        f.BtnChainV->setPixmap(m.CurImgData[m.ChainVOn ? 2 : 3]);
        f.BtnChainV->setProperty("picture", m.ChainVOn ? "graphChainVOn.bmp" : "graphChainVOff.bmp");
    }
    const std::pair<QLineEdit*, const QLineEdit*> boxes[] = {
        {f.txtA, d.txtA},     {f.txtB, d.txtB},       {f.txtA_B, d.txtA_B},
        {f.txtAV, d.txtAV},   {f.txtMax, d.txtMax},   {f.txtMin, d.txtMin},
        {f.txtAVal, d.txtAVal}, {f.txtBVal, d.txtBVal}, {f.txtA_BVal, d.txtA_BVal}};
    for (const auto& [to, from] : boxes)
        to->setText(from->text());
    const std::pair<QLabel*, const QLabel*> labels[] = {{f.lblA, d.lblA},   {f.lblB, d.lblB},
                                                        {f.lblA_B, d.lblA_B}, {f.lblAV, d.lblAV},
                                                        {f.lblMax, d.lblMax}, {f.lblMin, d.lblMin}};
    for (const auto& [to, from] : labels)
        to->setText(from->text());
    for (int i = 0; i < 6; ++i)
        f.lblUnit[size_t(i)]->setText(d.lblUnit[size_t(i)]->text());
    f.fraCursor->setTitle(d.fraCursor->title());
    f.fraCh->setTitle(d.fraCh->title());
}

} // namespace simulation
