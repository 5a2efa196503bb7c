// The graph window's side of the measuring cursors: the bars, dragging,
// chaining and the panel are CursorBars'; here the window builds them with
// its black brackets and answers the read-out dialog.
#include "graph/graph2.h"
#include "graph/picturebox.h"

#include <QLabel>

namespace graph {

void graph2_frm::CursorsBuild() {
    // A released bar recalculates the read-out only while the panel is open.
    CursorBars::CursorsBuild(this, PicGraph_, LblChScl, DivSuffix, {Qt::black, true});
    CursorDialogMake();
}

void graph2_frm::CursorRecalc(int mode) {
    CursorDialogRecalc(mode);
}

QString graph2_frm::lblMsecText(int i) const {
    return lblMsec.at(size_t(i))->text();
}

} // namespace graph
