// The graph window's File-menu routines: save, load with what the window
// does around it, and print; and the texts a graph file carries.
#include "graph/graph2.h"
#include "graph/graphdlgs.h"
#include "graph/graphprint.h"
#include "graph/picturebox.h"
#include "graph/graphstate.h"
#include "link/globals.h"
#include "platform/msgbox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>

namespace graph {

namespace {

// Carries what the graph window shows to and from a graph file and onto the print form. The texts
// travel as one GraphFileTexts, gathered from the labels on the way out and put back on the same
// labels on the way in. Loading goes through the model's GraphLoad; once FileRead confirms that
// something was read, the window rebuilds its own state from the model and from the texts now on
// its labels, so that part has to come last. The print form gets copies of the current texts and
// pictures, and a failed save is announced through the message presenter.
void Notice(const QString& text) {
    platform::MessageRequest m;
    m.text = text;
    m.style = 0;
    platform::CurrentPresenter().Present(m);
}

} // namespace

// The texts come from the labels and not from the model, so a file gets exactly what the window
// displays at this moment.
void graph2_frm::FileTextsGet(GraphFileTexts& t) {
    t.hardName = txtHardName->text();
    t.modelName = lblHardName2->text();
    for (int ch = 0; ch < 2; ++ch) {
        t.chName[size_t(ch)] = LblCh[size_t(ch)]->text();
        t.chSta[size_t(ch)] = lblCHJK[size_t(ch)]->text();
    }
    for (int k = 0; k < 4; ++k) {
        t.digName[size_t(k)] = LblDigital[size_t(k)]->text();
        t.digSta[size_t(k)] = LblDigJK[size_t(k)]->text();
    }
    t.trig = {lblTrig[0]->text(), lblTrig[1]->text()};
    t.trigSta = LblTrgJK->text();
}

// Must cover the same fields as FileTextsGet, or a text would be lost between saving and loading.
// A long hardware name does not survive the round trip whole, since its box cuts it.
void graph2_frm::FileTextsPut(const GraphFileTexts& t) {
    txtHardName->setText(t.hardName); // the box keeps 18 bytes of it
    lblHardName2->setText(t.modelName);
    for (int ch = 0; ch < 2; ++ch) {
        // The channel name goes through ChannelNameShow, unlike the other texts, which are set on
        // their labels directly.
        ChannelNameShow(ch, t.chName[size_t(ch)]);
        lblCHJK[size_t(ch)]->setText(t.chSta[size_t(ch)]);
    }
    for (int k = 0; k < 4; ++k) {
        LblDigital[size_t(k)]->setText(t.digName[size_t(k)]);
        LblDigJK[size_t(k)]->setText(t.digSta[size_t(k)]);
    }
    lblTrig[0]->setText(t.trig[0]);
    lblTrig[1]->setText(t.trig[1]);
    LblTrgJK->setText(t.trigSta);
}

// True needs both a GraphSave that returns true and an empty UserFilePath afterwards. If GraphSave
// returns true but the path is still filled, the result is false and no notice appears.
bool graph2_frm::Graph2Save() {
    if (!m_clsGraph2->GraphSave()) {
        Notice(MsgText[7]);
        return false;
    }
    return sslink::Sys().UserFilePath.isEmpty(); // emptied by a save that succeeded
}

bool graph2_frm::Graph2Load() {
    clsGraph2& m = *m_clsGraph2;
    // The flag is forced on first, so the handler starts from the same state whether or not the
    // cursors were showing. This happens before the load, hence also when nothing is read in the
    // end.
    m.CursorBtn = true;
    BtnCursor_Click();
    m.GraphLoad();
    if (!m.FileRead) {
        // Nothing was read: the measurement, the settings and the window's
        // state stay as they were. A refused file has had its message,
        // with its number, the reason and the file: the window's own
        // notice would only say it again without them.
        return false;
    }
    // The station numbers are recovered from the captions, so this must follow GraphLoad. An empty
    // caption stores -1.
    if (MultiAxis()) {
        GraphShared& g = Graph();
        for (int ch = 0; ch < 2; ++ch)
            g.AChStaSel[size_t(ch)][0] = StationOfCaption(lblCHJK[size_t(ch)]->text());
        for (int k = 0; k < 4; ++k)
            g.DChStaSel[size_t(k)][0] = StationOfCaption(LblDigJK[size_t(k)]->text());
        g.TrgStaSel[0] = StationOfCaption(LblTrgJK->text());
    }
    for (int ch = 0; ch < 2; ++ch)
        YDivLast[size_t(ch)] = CmbYDiv_[size_t(ch)]->currentText();
    m.BefDataStr();
    // A source of -1 means no trigger and leaves the picture blank. The "picture" property names
    // the bitmap on show, so it has to change together with the pixmap.
    if (m.TrigSrc == -1) {
        picTrig->clear();
        picTrig->setProperty("picture", QString());
    } else {
        picTrig->setPixmap(Graph().GraphPic[m.TrigUp ? 0 : 2]);
        picTrig->setProperty("picture", m.TrigUp ? "GraphUpOn.bmp" : "GraphDwnOn.bmp");
    }
    CmbXDiv_LostFocus();
    m_bWaveOK = TrigOK = true;
    BtnStart->setEnabled(true);
    m_bAnaOK = false;
    RunFlag = false;
    FileLoaded = 1;
    return true;
}

void graph2_frm::Graph2Print() {
    m_clsGraph2->PrintGraph();
}

} // namespace graph

namespace graph {

// Combo boxes and the name box become plain label text on the form.
void graph2_frm::PrintCopy(graph2Print_frm& f) {
    auto copy = [](QLabel* to, const QLabel* from) { to->setText(from->text()); };
    for (int ch = 0; ch < 2; ++ch) {
        copy(f.lblCHJK[size_t(ch)], lblCHJK[size_t(ch)]);
        copy(f.LblCh[size_t(ch)], LblCh[size_t(ch)]);
        f.lblYDiv[size_t(ch)]->setText(CmbYDiv_[size_t(ch)]->currentText());
        copy(f.LblChScl[size_t(ch)], LblChScl[size_t(ch)]);
    }
    for (int k = 0; k < 4; ++k) {
        copy(f.LblDigJK[size_t(k)], LblDigJK[size_t(k)]);
        copy(f.LblDigital[size_t(k)], LblDigital[size_t(k)]);
    }
    // All three trigger labels are printed, whereas a graph file carries just the first two.
    for (int i = 0; i < 3; ++i) {
        copy(f.lblTrig[size_t(i)], lblTrig[size_t(i)]);
        copy(f.lblFile[size_t(i)], lblFile[size_t(i)]);
        copy(f.lblSampling_[size_t(i)], lblSampling_[size_t(i)]);
    }
    copy(f.LblTrgJK, LblTrgJK);
    copy(f.lblCH1, lblCH1);
    copy(f.lblCH2, lblCH2);
    copy(f.lblDig, lblDig);
    f.picTrig->setPixmap(picTrig->pixmap());
    copy(f.lblFileName, lblFileName);
    f.lblHardName->setText(txtHardName->text());
    copy(f.lblHardName2, lblHardName2);
    copy(f.lblMsecUnit, lblMsecUnit);
    f.lblXDiv->setText(CmbXDiv->currentText());
    copy(f.lblMsDev, lblMsDev);
    f.TimesCopy(lblMsec);
    f.ScaleCopy(lblCH1Zero, lblCH2Zero, *PicScale_);

    PrintCursors(f);
}

} // namespace graph
