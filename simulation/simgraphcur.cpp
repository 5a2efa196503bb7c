// The copy of the simulation graph onto the print layout, with the
// cursors and their read-out while the panel is open.
#include "simulation/simgraph.h"

#include "graph/graphprint.h"
#include "graph/picturebox.h"

#include <QComboBox>
#include <QLabel>

namespace simulation {

void msimGraph_frm::PrintCopy(graph::graph2Print_frm& f) {
    auto copy = [](QLabel* to, const QLabel* from) { to->setText(from->text()); };
    for (int ch = 0; ch < 2; ++ch) {
        f.LblCh[size_t(ch)]->setText(cboCH[size_t(ch)]->currentText());
        f.lblYDiv[size_t(ch)]->setText(CmbYDiv_[size_t(ch)]->currentText());
        copy(f.LblChScl[size_t(ch)], LblChScl[size_t(ch)]);
    }
    for (int i = 0; i < 3; ++i) {
        copy(f.lblSampling_[size_t(i)], lblSampling_[size_t(i)]);
    }
    copy(f.lblCH1, lblCH1);
    copy(f.lblCH2, lblCH2);
    copy(f.lblFileName, lblFileName);
    copy(f.lblFile[0], lblFile0);
    copy(f.lblMsecUnit, lblMsecUnit);
    f.lblXDiv->setText(CmbXDiv->currentText());
    copy(f.lblMsDev, lblMsDev);
    f.TimesCopy(lblMsec);
    f.ScaleCopy(lblCH1Zero, lblCH2Zero, *PicScale_);

    PrintCursors(f);
}

} // namespace simulation
