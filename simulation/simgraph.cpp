// The simulation graph window: channels from "Msiminf.dat", the copy of the
// results, the scales, scrolling, layout and printout.
#include "simulation/simgraph.h"

#include "graph/graphlayout.h"
#include "graph/graphprint.h"
#include "graph/picturebox.h"
#include "graph/scaleentry.h"
#include "link/checks.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "platform/caught.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace simulation {

namespace {

// Start size of the window, and also the limits Form_Resize hands to LayoutAllowed before it moves
// anything.
constexpr int MinW = 670, MinH = 500;
// The order is fixed: Form_Load stores picture i in CurImgData[i], so moving a name here changes
// which slot gets the picture.
const char* const CurFiles[6] = {"graphChainHOn.bmp",  "graphChainHOff.bmp", "graphChainVOn.bmp",
                                 "graphChainVOff.bmp", "graphCurOn.bmp",     "graphCurOff.bmp"};

// The position is relative to p, which also owns the label as its Qt parent, so nothing here has
// to be deleted by hand.
QLabel* MakeLabel(QWidget* p, int x, int y, int w = 60, int h = 16) {
    auto* l = new QLabel(p);
    l->setGeometry(x, y, w, h);
    return l;
}
QPushButton* MakeButton(QWidget* p, int x, int y, int w, int h) {
    auto* b = new QPushButton(p);
    b->setGeometry(x, y, w, h);
    return b;
}

} // namespace

// Builds and connects the widgets only. The model m_clsGraph2 does not exist until Form_Load makes
// it, and the slots that use it dereference it without a check, so nothing here may trigger them.
msimGraph_frm::msimGraph_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setObjectName(QStringLiteral("msimGraph_frm"));
    resize(MinW, MinH);
    lblCH1 = MakeLabel(this, 4, 8, 40);
    lblCH2 = MakeLabel(this, 141, 9, 40);
    for (int ch = 0; ch < 2; ++ch) {
        cboCH[size_t(ch)] = new QComboBox(this);
        cboCH[size_t(ch)]->setObjectName(QStringLiteral("cboCH(%1)").arg(ch));
        cboCH[size_t(ch)]->setGeometry(ch == 0 ? 4 : 137, 28, 120, 22);
        cboCH[size_t(ch)]->installEventFilter(this);
        // activated is sent for a user's choice but not for setCurrentIndex, so code that changes
        // the row itself must call ChannelSelect afterwards. The lambda copies ch, which gives
        // each combo its own channel number.
        connect(cboCH[size_t(ch)], &QComboBox::activated, this,
                platform::Slot([this, ch] { ChannelSelect(ch); }));
    }
    lblFile0 = MakeLabel(this, 400, 8, 70);
    lblFileName = MakeLabel(this, 474, 8, 190);
    Line1 = new QWidget(this);
    Line1->setStyleSheet(QStringLiteral("background: black"));
    Line1->setGeometry(474, 24, 190, 1);
    PicGraph_ = new graph::PictureBox(this);
    PicGraph_->setGeometry(124, 76, 500, 300);
    // A child of the plot, not of the window: Form_Resize centres it in the plot's own
    // coordinates.
    lblMsg = MakeLabel(PicGraph_, 0, 0, 200, 16);
    lblMsg->hide();
    PicScale_ = new graph::PictureBox(this);
    PicScale_->setGeometry(0, 66, 121, 320);
    PicScale_->lines.resize(24);
    for (int d = 0; d <= 10; ++d) {
        lblCH1Zero[size_t(d)] = MakeLabel(PicScale_, 0, 0, 42);
        lblCH2Zero[size_t(d)] = MakeLabel(PicScale_, 54, 0, 45);
        lblCH1Zero[size_t(d)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblCH2Zero[size_t(d)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int ch = 0; ch < 2; ++ch) {
        BtnGraphUp[size_t(ch)] = MakeButton(this, ch == 0 ? 36 : 88, 56, 16, 16);
        BtnGraphDown[size_t(ch)] = MakeButton(this, ch == 0 ? 36 : 88, 396, 16, 16);
        BtnGraphUp[size_t(ch)]->setObjectName(QStringLiteral("BtnGraphUp(%1)").arg(ch));
        BtnGraphDown[size_t(ch)]->setObjectName(QStringLiteral("BtnGraphDown(%1)").arg(ch));
        BtnGraphUp[size_t(ch)]->setText(QStringLiteral("^"));
        BtnGraphDown[size_t(ch)]->setText(QStringLiteral("v"));
        connect(BtnGraphUp[size_t(ch)], &QPushButton::clicked, this,
                platform::Slot([this, ch] { m_clsGraph2->UpDownGraph(ch, 0); }));
        connect(BtnGraphDown[size_t(ch)], &QPushButton::clicked, this,
                platform::Slot([this, ch] { m_clsGraph2->UpDownGraph(ch, 1); }));
        CmbYDiv_[size_t(ch)] = new QComboBox(this);
        CmbYDiv_[size_t(ch)]->setObjectName(QStringLiteral("CmbYDiv(%1)").arg(ch));
        CmbYDiv_[size_t(ch)]->setEditable(true);
        CmbYDiv_[size_t(ch)]->setGeometry(ch == 0 ? 0 : 62, 414, 60, 22);
        graph::ScaleBoxSetUp(CmbYDiv_[size_t(ch)]);
        CmbYDiv_[size_t(ch)]->installEventFilter(this);
        connect(CmbYDiv_[size_t(ch)], &QComboBox::activated, this,
                platform::Slot([this, ch] { YDivEntry(ch); }));
        LblChScl[size_t(ch)] = MakeLabel(this, ch == 0 ? 2 : 64, 440, 58);
    }
    BtnYOptimaze = MakeButton(this, 0, 458, 122, 22);
    BtnYOptimaze->setObjectName(QStringLiteral("BtnYOptimaze"));
    CmbXDiv = new QComboBox(this);
    CmbXDiv->setObjectName(QStringLiteral("CmbXDiv"));
    CmbXDiv->setEditable(true);
    CmbXDiv->setGeometry(400, 430, 89, 22);
    graph::ScaleBoxSetUp(CmbXDiv);
    CmbXDiv->installEventFilter(this);
    connect(CmbXDiv, &QComboBox::activated, this, platform::Slot(this, &msimGraph_frm::XDivEntry));
    lblMsDev = MakeLabel(this, 492, 434, 50);
    for (int i = 0; i < 3; ++i)
        lblMsec[size_t(i)] = MakeLabel(this, 124, 384, 60);
    lblMsecUnit = MakeLabel(this, 124, 400, 30);
    // The index is not the order on screen: from left to right stand 0 (caption), 2 (the value
    // written by CopyResults) and 1 (the text after it).
    lblSampling_[0] = MakeLabel(this, 352, 470, 90);
    lblSampling_[2] = MakeLabel(this, 444, 470, 60);
    lblSampling_[1] = MakeLabel(this, 512, 470, 30);
    lblSampling_[2]->setObjectName(QStringLiteral("lblSampling(2)"));
    lineSampling = new QWidget(this);
    lineSampling->setStyleSheet(QStringLiteral("background: black"));
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setGeometry(628, 360, 38, 17);
    connect(HScroll1, &QScrollBar::valueChanged, this,
            platform::Slot(this, &msimGraph_frm::HScroll1_Change));
    BtnCursor = MakeButton(this, 590, 410, 76, 36);
    BtnCursor->setObjectName(QStringLiteral("BtnCursor"));
    BtnQuit = MakeButton(this, 566, 476, 101, 22);
    BtnQuit->setObjectName(QStringLiteral("BtnQuit"));
    BtnChainH = MakeButton(this, 300, 396, 40, 18);
    BtnChainV = MakeButton(this, 628, 160, 18, 40);
    connect(BtnQuit, &QPushButton::clicked, this, platform::Slot(this, &QWidget::close));
    // The scale texts are copied after OptimazeGraph, so that a later rejected entry in YDivEntry
    // goes back to the scale in use now and not to the one before.
    connect(BtnYOptimaze, &QPushButton::clicked, this, platform::Slot([this] {
                m_clsGraph2->OptimazeGraph();
                for (int ch = 0; ch < 2; ++ch)
                    LastYDiv[size_t(ch)] = CmbYDiv_[size_t(ch)]->currentText();
            }));
    // The cursor bars (30 twips: 2 pixels), their letters and blue links; a
    // released bar always recalculates the read-out.
    CursorsBuild(this, PicGraph_, LblChScl, DivSuffix, {Qt::blue, false});
}

msimGraph_frm::~msimGraph_frm() {
    // A scale box that still has the focus loses it while the window's
    // children go, after its model: it must call nothing of the window then.
    for (QComboBox* box : {CmbXDiv, CmbYDiv_[0], CmbYDiv_[1]})
        if (box) {
            // Two routes lead from a scale box back into the window: the event filter, through
            // which leaving the box applies its text, and the activated signal. Both have to be
            // cut.
            box->removeEventFilter(this);
            box->disconnect(this);
        }
}

QLabel* msimGraph_frm::lblChZero(int ch, int d) {
    return ch == 0 ? lblCH1Zero.at(size_t(d)) : lblCH2Zero.at(size_t(d));
}

void msimGraph_frm::SetTickColor(int ch, int tick, QColor c) {
    // Both channels share one list with twelve slots each: channel 1, tick 3 is 1 * 12 + 3 = 15.
    // The highest valid pair, channel 1 with tick 11, gives 23, the last of the 24 lines made in
    // the constructor.
    PicScale_->lines.at(size_t(ch * 12 + tick)).color = c;
}

QString msimGraph_frm::lblMsecText(int i) const {
    return lblMsec.at(size_t(i))->text();
}

void msimGraph_frm::CursorRecalc(int mode) {
    CursorDialogRecalc(mode);
}

// Makes the model, then loads texts and channels, then sets the controls to their start state.
// Only a failed text load returns false. A standard exception is shown as a message and the result
// is still true, and the result of LoadChannelTable is not used either.
bool msimGraph_frm::Form_Load() {
    using namespace sslink;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, so each set needs exactly one restore. The destructor does it on
    // every way out, including the early return.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    try {
        // Asks the next Form_Activate to select both channels again and so copy the results.
        m_bDrawGraph = true;
        // Has to come before everything that draws or lays out. Once the pointer is set,
        // resizeEvent also begins to call Form_Resize.
        m_clsGraph2 = std::make_unique<graph::clsGraph2>(Sys().AmpType);
        CursorDialogMake();
        CursorDlg->hide();
        const QWidget* main = MainMenus().MainForm;
        CursorDlg->move((main ? main->frameGeometry().topLeft() : QPoint()) + QPoint(7, 67));
        m_clsGraph2->Init(this, QStringLiteral("MSIM_GRAPH_FILE"), 1);
        resize(MinW, MinH);
        SetFormFont(this, 0);
        move(0, 0);
        PicScale_->SetBackColor(palette().color(QPalette::Window));
        // No results have been copied yet, so the flag is cleared before the first drawing.
        // CopyResults sets it once a channel is selected.
        m_clsGraph2->GraphDataOK = false;
        DragH = DragV = {false, false};
        m_clsGraph2->DrawGraph();
        for (int ch = 0; ch < 2; ++ch) {
            const QColor c = graph::clsGraph2::ColorOf(m_clsGraph2->AChColor[size_t(ch)]);
            QLabel* l = ch == 0 ? lblCH1 : lblCH2;
            l->setStyleSheet(QStringLiteral("color: %1; background: black").arg(c.name()));
        }
        for (int i = 0; i < 6; ++i) {
            QPixmap p;
            p.load(Link().SysPath + QLatin1String(CurFiles[i]));
            m_clsGraph2->CurImgData[size_t(i)] = p;
        }
        // Creates entries 0 to 30 before the load. The highest one read below is 12 + 13 = 25.
        WinText = QStringList();
        for (int i = 0; i <= 30; ++i)
            WinText << QString();
        if (!DispTextLoad(WinText, QStringLiteral("6201"), QStringLiteral("63")))
            return false;
        auto T = [this](int n) { return WinText.value(n); };
        setWindowTitle(T(1));
        lblCH1->setText(T(2));
        lblCH2->setText(T(3));
        lblFile0->setText(T(4));
        BtnYOptimaze->setText(T(5));
        lblMsDev->setText(T(6));
        lblSampling_[0]->setText(T(7));
        lblSampling_[1]->setText(T(8));
        lblMsecUnit->setText(T(8));
        // Must be set before LoadChannelTable, because ChannelSelect appends it to the channel's
        // unit.
        DivSuffix = T(9);
        for (int ch = 0; ch < 2; ++ch) {
            CmbYDiv_[size_t(ch)]->clear();
            CmbYDiv_[size_t(ch)]->setEnabled(false);
            LblChScl[size_t(ch)]->clear();
        }
        CmbXDiv->clear();
        lblSampling_[2]->clear();
        lblMsg->hide();
        for (int i = 0; i <= 13; ++i)
            m_clsGraph2->CursorCaption[size_t(i)] = T(12 + i);
        m_clsGraph2->CursorCaption[14] = Sys().BtnText[3];
        lblFileName->clear();
        BtnCursor->setText(T(12));
        BtnQuit->setText(Sys().BtnText[3]);
        // Needed this early because LoadChannelTable can reach XDivEntry through ChannelSelect,
        // and that reads this box.
        CmbXDiv->setEditText(QStringLiteral("50"));

        LoadChannelTable();

        // LoadChannelTable may just have enabled these buttons through ChannelSelect. They stay
        // off until Form_Activate selects the channels again.
        for (int ch = 0; ch < 2; ++ch) {
            BtnGraphUp[size_t(ch)]->setEnabled(false);
            BtnGraphDown[size_t(ch)]->setEnabled(false);
        }
        BtnYOptimaze->setEnabled(false);
        BtnCursor->setEnabled(true);
        BtnQuit->setEnabled(true);
        HScroll1->setEnabled(false);
        HScroll1->setRange(0, 0);
        // BtnCursor_Click is entered with CursorBtn true whatever the state was before;
        // ChannelSelect does the same.
        m_clsGraph2->CursorBtn = true;
        BtnCursor_Click();
        m_clsGraph2->BtnGraph(0);
        m_clsGraph2->BtnGraph(1);
        for (const char* t : {"10", "20", "50", "100", "200", "500", "1000", "2000", "5000"})
            CmbXDiv->addItem(QString::fromLatin1(t));
        // Adding the first item to an empty combo box makes it current and puts "10" in the edit
        // field, so the start value is written again before XDivEntry reads it.
        CmbXDiv->setEditText(QStringLiteral("50"));
        XDivEntry();
        // Called directly because the constructor already gave the window this size, and a resize
        // to the same size need not send an event.
        Form_Resize();
    } catch (const std::exception& e) {
        MsgShow(QStringLiteral("0039"), QString::fromLocal8Bit(e.what()), 48);
    }
    return true;
}

// Reads the channel file into SimChannelTbl, fills both combos and preselects channel 1 on the
// left and 4 on the right. If the read fails, the combos are still rebuilt, but a message is
// shown, nothing is preselected and the result is false.
bool msimGraph_frm::LoadChannelTable() {
    for (QComboBox* c : cboCH) {
        c->clear();
        c->addItem(QString(), -1);
    }
    QString error;
    const bool ok = ChannelFileRead(sslink::Link().SysPath + QStringLiteral("Msiminf.dat"),
                                    SimChannelTbl, error);
    AnalogCboSet(false);
    if (!ok) {
        sslink::MsgShow(QStringLiteral("0039"), error, 48);
        return false;
    }
    for (int ch = 0; ch < 2; ++ch) {
        // Searches by the channel id stored with the item, not by row: the empty entry takes row 0
        // and unnamed ids are left out, so the two differ. If the id is not listed, findData gives
        // -1 and the empty entry stays selected.
        const int i = cboCH[size_t(ch)]->findData(ch == 0 ? 1 : 4);
        if (i >= 0) {
            cboCH[size_t(ch)]->setCurrentIndex(i);
            ChannelSelect(ch);
        }
    }
    return true;
}

// Rebuilds both combos from the table, which loses their selection. The first entry is empty and
// carries -1, meaning no channel. Unnamed ids are skipped, and ids from 50 up are listed only when
// hidden is true: id 49 always shows if named, id 50 only after the key combination.
void msimGraph_frm::AnalogCboSet(bool hidden) {
    for (QComboBox* c : cboCH) {
        c->clear();
        c->addItem(QString(), -1);
        for (int id = 0; id <= 100; ++id) {
            if (SimChannelTbl[size_t(id)].name.isEmpty() || (!hidden && id >= 50))
                continue;
            c->addItem(SimChannelTbl[size_t(id)].name, id);
        }
    }
}

// Carries the combo's choice into the model, sets up the channel's scale box, copies the results
// and redraws through XDivEntry. It serves user choices as well as loading, activation and the
// hidden key.
void msimGraph_frm::ChannelSelect(int ch) {
    graph::clsGraph2& m = *m_clsGraph2;
    m.CursorBtn = true;
    BtnCursor_Click();
    // A combo without a current row counts the same as its empty entry: -1, no channel.
    const int id =
        cboCH[size_t(ch)]->currentIndex() >= 0 ? cboCH[size_t(ch)]->currentData().toInt() : -1;
    m.AChSel[size_t(ch)] = id;
    QComboBox* y = CmbYDiv_[size_t(ch)];
    y->clear();
    if (id < 0) {
        y->setEnabled(false);
        LblChScl[size_t(ch)]->clear();
        BtnGraphUp[size_t(ch)]->setEnabled(false);
        BtnGraphDown[size_t(ch)]->setEnabled(false);
    } else {
        const SimChannelRec& r = SimChannelTbl[size_t(id)];
        LblChScl[size_t(ch)]->setText(r.unit + DivSuffix);
        for (const QString& c : r.choices.split('\t', Qt::SkipEmptyParts))
            y->addItem(c);
        // Written after the choices, since the first item added to the cleared box would otherwise
        // replace the text. The channel's own scale need not be among the choices.
        y->setEditText(r.ydiv);
        y->setEnabled(true);
        m.GraphZeroPos[size_t(ch)] = 5;
        BtnGraphUp[size_t(ch)]->setEnabled(true);
        BtnGraphDown[size_t(ch)]->setEnabled(true);
    }
    m.BtnGraph(ch);
    // The results must be in the buffer before XDivEntry runs, which takes the last sample's time
    // from it, sets the scroll range and draws.
    CopyResults();
    for (int k = 0; k < 2; ++k)
        LastYDiv[size_t(k)] = CmbYDiv_[size_t(k)]->currentText();
    XDivEntry();
}

// Fills the model's buffers from the simulation state: Info[0] is the step between points and
// Info[1] their number. With a step of 0.0005 the label shows 0.50, and point 3 gets the time 3 *
// 0.0005 * 1000 = 1.5.
void msimGraph_frm::CopyResults() {
    graph::clsGraph2& m = *m_clsGraph2;
    const MsimState& s = Msim();
    // Rounds the stored count and keeps it within 0 to kPoints - 1: a negative count gives an
    // empty buffer, and one of kPoints or more loses the excess.
    const int n = std::clamp(int(std::nearbyint(s.Info[1])), 0, kPoints - 1);
    m.SetBuffSize(n);
    lblSampling_[2]->setText(QString::number(s.Info[0] * 1000, 'f', 2));
    for (int k = 0; k < n; ++k) {
        for (int ch = 0; ch < 2; ++ch)
            if (m.AChSel[size_t(ch)] != -1)
                m.SetACh(ch, k, ChDisplayValue(m.AChSel[size_t(ch)], k));
        m.SetTimeSum(k, k * s.Info[0] * 1000);
    }
    // Depends on the selection alone, not on n, so XDivEntry tests the buffer size for itself.
    const bool on = m.AChSel[0] != -1 || m.AChSel[1] != -1;
    m.GraphDataOK = on;
    BtnYOptimaze->setEnabled(on);
    m.SaveMenu = on;
}

void msimGraph_frm::Form_Activate() {
    sslink::FileMenuEnable(1);
    // Switched off after FileMenuEnable, so that these two settings are applied last. An entry
    // that is not found is passed over.
    if (QAction* a = sslink::MainMenuItem(1, 0))
        a->setEnabled(false);
    if (QAction* a = sslink::MainMenuItem(1, 1))
        a->setEnabled(false);
    // Form_Load and ShowGraph set the flag. Clearing it here means that merely returning to the
    // window does not copy the results again or reset the scales.
    if (m_bDrawGraph && m_clsGraph2) {
        ChannelSelect(0);
        ChannelSelect(1);
        m_bDrawGraph = false;
    }
}

// Applies the text of the time scale box: check it, set the scroll range, then draw once. A
// rejected text is replaced by the last accepted one, selected and given the focus, and the model
// stays unchanged.
void msimGraph_frm::XDivEntry() {
    graph::clsGraph2& m = *m_clsGraph2;
    QString text;
    const bool has = m.BuffSize() > 0;
    // With an empty buffer the last index would be -1, so the time is read only when there is a
    // sample, and 0 is passed otherwise.
    if (!XDivAccept(CmbXDiv->currentText(), has, has ? m.TimeSum(m.BuffSize() - 1) : 0, text)) {
        CmbXDiv->setEditText(LastXDiv);
        CmbXDiv->lineEdit()->selectAll();
        CmbXDiv->setFocus();
        return;
    }
    CmbXDiv->setEditText(text);
    m.TimeDev = text.toInt();
    const int mx = m.HScrollMax();
    // Changing the range or value would send valueChanged, and HScroll1_Change would draw while
    // the state is half updated. The position is therefore taken over by hand below, followed by a
    // single drawing.
    HScroll1->blockSignals(true);
    HScroll1->setRange(0, std::max(mx, 0));
    // With mx at 0 or below there is nothing to scroll, so the bar rests at 0 and is disabled.
    // With mx = 12, a bar that stood at 30 ends at 12.
    if (mx < 1) {
        HScroll1->setValue(0);
        HScroll1->setEnabled(false);
    } else {
        HScroll1->setEnabled(true);
        if (HScroll1->value() > mx)
            HScroll1->setValue(mx);
    }
    HScroll1->blockSignals(false);
    m.GrapgXPos = HScroll1->value();
    graph::SetTimeTexts(lblMsec, m.TimeDev, m.GrapgXPos);
    m.DrawGraph();
    if (m.CursorBtn) {
        m.KeyInput = {false, false};
        CursorRecalc(2);
    }
    // Stored only on the accepted path, so it holds a text that can be put back.
    LastXDiv = text;
}

// Applies a channel's scale text in the way XDivEntry does for time, with LastYDiv as the text to
// fall back on. ChannelSelect disables the box when no channel is chosen, and an entry from a
// disabled box is ignored.
void msimGraph_frm::YDivEntry(int ch) {
    QComboBox* box = CmbYDiv_[size_t(ch)];
    if (!box->isEnabled())
        return;
    box->lineEdit()->deselect();
    QString text;
    if (!YDivAccept(box->currentText(), text)) {
        box->setEditText(LastYDiv[size_t(ch)]);
        box->lineEdit()->selectAll();
        box->setFocus();
        return;
    }
    box->setEditText(text);
    m_clsGraph2->BtnGraph(ch);
    m_clsGraph2->DrawGraph();
    if (m_clsGraph2->CursorBtn)
        CursorRecalc(2);
    LastYDiv[size_t(ch)] = text;
}

// Runs when the bar's value changes with its signals on. The time texts and the cursor read-out
// depend on the position, so they are renewed together with the plot.
void msimGraph_frm::HScroll1_Change() {
    graph::clsGraph2& m = *m_clsGraph2;
    m.GrapgXPos = HScroll1->value();
    graph::SetTimeTexts(lblMsec, m.TimeDev, m.GrapgXPos);
    m.KeyInput = {false, false};
    m.DrawGraph();
    if (m.CursorBtn)
        CursorRecalc(2);
}

void msimGraph_frm::resizeEvent(QResizeEvent* e) {
    platform::Caught([&] {
        QWidget::resizeEvent(e);
        // Qt can send resize events before Form_Load has made the model and after closing has
        // begun; the layout must not run in either case.
        if (m_clsGraph2 && !unloaded_)
            Form_Resize();
    });
}

// Places the lower controls from the bottom edge upwards, then gives the plot the space that is
// left. At 670 by 500 with the constructor's sizes, the optimise button lands at y 476, the scale
// labels at 458, the scale boxes at 434 and the down buttons at 416.
void msimGraph_frm::Form_Resize() {
    if (!graph::LayoutAllowed(this, MinW, MinH))
        return;
    // The old plot size has to be read before setGeometry changes it, because CursorsFollowPlot at
    // the end needs both sizes.
    const int W0 = PicGraph_->width(), H0 = PicGraph_->height();
    const int W = width(), H = height();
    BtnQuit->move(W - BtnQuit->width() - 2, H - BtnQuit->height() - 2);
    BtnCursor->move(W - BtnCursor->width() - 2, BtnQuit->y() - BtnCursor->height() - 2);
    BtnYOptimaze->move(BtnYOptimaze->x(), H - BtnYOptimaze->height() - 2);
    for (int i = 0; i < 2; ++i) {
        LblChScl[size_t(i)]->move(LblChScl[size_t(i)]->x(),
                                  BtnYOptimaze->y() - LblChScl[size_t(i)]->height() - 2);
        CmbYDiv_[size_t(i)]->move(CmbYDiv_[size_t(i)]->x(),
                                  LblChScl[size_t(i)]->y() - CmbYDiv_[size_t(i)]->height() - 2);
        BtnGraphDown[size_t(i)]->move(BtnGraphDown[size_t(i)]->x(),
                                      CmbYDiv_[size_t(i)]->y() - BtnGraphDown[size_t(i)]->height() -
                                          2);
    }
    const int pl = PicGraph_->x(), pt = PicGraph_->y();
    // In the same example the plot becomes 416 - 76 - 10 = 330 high and 670 - 124 - 38 - 10 = 498
    // wide. The lower bound of 10 keeps both sizes positive.
    const int ph = std::max(BtnGraphDown[0]->y() - pt - 10, 10);
    const int pw = std::max(W - pl - HScroll1->width() - 10, 10);
    PicGraph_->setGeometry(pl, pt, pw, ph);
    // The scale stands out 10 pixels above and below the plot, which leaves room for the labels at
    // the end ticks. The tick layout gets the plot height ph, not the larger height of the scale.
    PicScale_->setGeometry(PicScale_->x(), pt - 10, PicScale_->width(), ph + 20);
    graph::LayScaleTicks(PicScale_, lblCH1Zero, lblCH2Zero, ph);
    graph::LayTimeLabels(lblMsec, lblMsecUnit, QRect(pl, pt, pw, ph), -3);
    HScroll1->move(pl + pw + 5, pt + ph - HScroll1->height());
    graph::LaySamplingRow(lblSampling_, lineSampling, lblMsDev, CmbXDiv, BtnQuit, H);
    lblMsg->move((pw - lblMsg->width()) / 2, (ph - lblMsg->height()) / 2);
    lblFileName->move(W - lblFileName->width() - 2, lblFileName->y());
    lblFile0->move(lblFileName->x() - lblFile0->width() - 10, lblFile0->y());
    Line1->setGeometry(lblFileName->x(), Line1->y(), lblFileName->width(), 1);

    // Follows the new plot geometry and comes before the drawing, so that the bars and the curves
    // belong to the same size.
    CursorsFollowPlot(QSize(W0, H0), QSize(pw, ph));
    m_clsGraph2->DrawGraph();
}

// Sorts events by the widget they come from: scale boxes, channel combos, then the cursor bars.
// What none of them uses goes to the base class.
bool msimGraph_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // The scale boxes: Enter or leaving applies, the focus selects all.
        if (o == CmbXDiv)
            return graph::ScaleBoxEvent(CmbXDiv, e, [this] { XDivEntry(); }) ||
                   platform::Form<QWidget>::eventFilter(o, e);
        for (int i = 0; i < 2; ++i)
            if (o == CmbYDiv_[size_t(i)])
                return graph::ScaleBoxEvent(CmbYDiv_[size_t(i)], e, [this, i] { YDivEntry(i); }) ||
                       platform::Form<QWidget>::eventFilter(o, e);
        // The hidden key combination in a channel combo lists the hidden channels.
        if ((o == cboCH[0] || o == cboCH[1]) && e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (QKeyCombination(k->modifiers(), Qt::Key(k->key())) == sslink::HiddenKey()) {
                // AnalogCboSet clears the combos, so the rows are saved first. They stay valid
                // because ids are listed in rising order, which puts the hidden ones, 50 and up,
                // after all the visible ones.
                const int p0 = cboCH[0]->currentIndex(), p1 = cboCH[1]->currentIndex();
                AnalogCboSet(true);
                cboCH[0]->setCurrentIndex(p0);
                cboCH[1]->setCurrentIndex(p1);
                // Setting the row by code does not send activated, so both selections are carried
                // out by hand.
                ChannelSelect(0);
                ChannelSelect(1);
                return true;
            }
            return platform::Form<QWidget>::eventFilter(o, e);
        }
        if (CursorBarEvent(o, e))
            return true;
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

// The flag lets the clean-up run once even if several close events arrive. It is set first, so a
// resize event during the clean-up no longer reaches Form_Resize.
void msimGraph_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        if (!unloaded_) {
            unloaded_ = true;
            CursorDialogDrop();
            sslink::FileMenuEnable(0);
            sslink::FormHook(this);
        }
        e->accept();
    });
}

// Reached through the Print operation entered for this window in the form table.
void msimGraph_frm::Graph2Print() {
    m_clsGraph2->PrintGraph();
}

// Shows the graph window with current results. For an existing window the flag is set before
// FormShow, so that an activation caused by the showing copies them; a new window gets the flag
// from its Form_Load.
void ShowGraph() {
    QWidget* w = platform::WindowFind(QStringLiteral("msimGraph_frm"));
    if (auto* g = qobject_cast<msimGraph_frm*>(w))
        g->m_bDrawGraph = true;
    w = sslink::FormShow(QStringLiteral("msimGraph_frm"));
    if (auto* g = qobject_cast<msimGraph_frm*>(w)) {
        g->setFocus();
        // A window already active is not activated again by the showing.
        if (g->m_bDrawGraph)
            g->Form_Activate();
    }
}

} // namespace simulation
