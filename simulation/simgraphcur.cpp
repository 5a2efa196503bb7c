// The copy of the simulation graph onto the print layout, with the
// cursors and their read-out while the panel is open.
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
