// The graph window as a shell: its controls, set-up, stored settings,
// layout, closing and machine name.
#include "graph/graph2.h"
#include "graph/scaleentry.h"

#include "graph/graphlayout.h"
#include "graph/graphstate.h"
#include "graph/picturebox.h"
#include "link/checks.h"
#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/controls.h"
#include "platform/waitrule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace graph {

namespace {

// The position of a name is its index in Graph().GraphPic, which LoadPictures fills in this order.
// ShowRunPictures takes indices 10 to 13 from it, so a name moved here changes which picture the
// Start and Stop buttons show. A null entry keeps its slot and gets an empty pixmap.
const char* const PicFiles[14] = {"GraphUpOn.bmp",
                                  "GraphUpOff.bmp",
                                  "GraphDwnOn.bmp",
                                  "GraphDwnOff.bmp",
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  "graphStartOn.bmp",
                                  "graphStartOff.bmp",
                                  "graphStopOn.bmp",
                                  "graphStopOff.bmp"};
// Same rule for the model's CurImgData: the order here is the index there. No entry may be null,
// as LoadPictures does not test these as it does the names above.
const char* const CurFiles[6] = {"graphChainHOn.bmp",  "graphChainHOff.bmp", "graphChainVOn.bmp",
                                 "graphChainVOff.bmp", "graphCurOn.bmp",     "graphCurOff.bmp"};

// Form_Load opens the window at this size, and Form_Resize hands it to LayoutAllowed before laying
// anything out. The size in Build is smaller and serves only until then.
constexpr int MinW = 670, MinH = 500;

QLabel* MakeLabel(QWidget* parent, int x, int y, int w = 60, int h = 16) {
    auto* l = new QLabel(parent);
    l->setGeometry(x, y, w, h);
    return l;
}
QPushButton* MakeButton(QWidget* parent, int x, int y, int w, int h) {
    auto* b = new QPushButton(parent);
    b->setGeometry(x, y, w, h);
    return b;
}

// A file that is absent and one that Qt cannot decode end the same way, in a "file not found"
// error that carries the full path. During set-up the error reaches the handlers at the end of
// Form_Load.
QPixmap LoadPic(const QString& name) {
    const QString path = sslink::Link().SysPath + name;
    QPixmap p;
    if (!QFile::exists(path) || !p.load(path))
        throw sslink::RunError(sslink::ErrFileNotFound, path);
    return p;
}

// Length in bytes of the system's single-byte code page, where a character
// outside it takes two.
int AnsiLen(const QString& t) {
    // Counts UTF-16 units: one up to 0xFF, two above it. "Aé" followed by U+3042 gives 1 + 1 + 2 =
    // 4, and a character stored as a surrogate pair counts four.
    int n = 0;
    for (QChar c : t)
        n += c.unicode() <= 0xFF ? 1 : 2;
    return n;
}

} // namespace

// Makes the controls only. The model m_clsGraph2 stays null until Form_Load has run, so methods
// that use it must not be called before then; resizeEvent and Form_Activate test for it.
graph2_frm::graph2_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    Build();
}

graph2_frm::~graph2_frm() {
    // A scale box that still has the focus loses it while the window's
    // children go, after its model: it must call nothing of the window then.
    for (QComboBox* box : {CmbXDiv, CmbYDiv_[0], CmbYDiv_[1]})
        if (box) {
            box->removeEventFilter(this);
            box->disconnect(this);
        }
}

// The order of creation is also the stacking order, since Qt puts a new child above its earlier
// siblings: first the heading frames, then their labels, then the click labels over both.
// Positions given here are starting values; Form_Resize later moves the controls that follow the
// window's right and bottom edges and reads its fixed x and y values from here.
void graph2_frm::Build() {
    resize(657, 473);
    // The frames of the four heading groups, behind their labels: black, so
    // that every channel colour (white and yellow included) reads on them.
    // The digital group reaches to its station labels.
    const QRect groups[4] = {{0, 0, 66, 53}, {68, 0, 66, 53}, {136, 0, 127, 65}, {264, 0, 110, 65}};
    for (int i = 0; i < 4; ++i) {
        auto* f = new QFrame(this);
        f->setFrameShape(QFrame::Box);
        f->setGeometry(groups[i]);
        f->setStyleSheet(QStringLiteral("background: black; border: 1px solid gray"));
        // The frame is decoration, so the mouse must pass through it.
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        Shape1[size_t(i)] = f;
    }
    // Within the groups' frames: the name below the heading has two lines,
    // the four signals one each.
    lblCH1 = MakeLabel(this, 4, 3, 28);
    lblCHJK[0] = MakeLabel(this, 34, 3, 30);
    LblCh[0] = MakeLabel(this, 2, 19, 61, 32);
    lblCH2 = MakeLabel(this, 72, 3, 30);
    lblCHJK[1] = MakeLabel(this, 104, 3, 29);
    LblCh[1] = MakeLabel(this, 69, 19, 61, 32);
    for (QLabel* l : LblCh)
        l->setWordWrap(true); // a whole name takes the second line
    lblDig = MakeLabel(this, 140, 4, 46);
    for (int k = 0; k < 4; ++k) {
        // Rows are 15 pixels apart and 15 high: y is 3, 18, 33 and 48, so the last one ends at 63,
        // inside the group's 65 pixels.
        LblDigital[size_t(k)] = MakeLabel(this, 188, 3 + 15 * k, 42, 15);
        LblDigJK[size_t(k)] = MakeLabel(this, 232, 3 + 15 * k, 30, 15);
    }
    lblTrig[2] = MakeLabel(this, 268, 4, 76);
    lblTrig[0] = MakeLabel(this, 268, 24, 76);
    lblTrig[1] = MakeLabel(this, 268, 40, 76, 24);
    lblTrig[1]->setWordWrap(true);
    LblTrgJK = MakeLabel(this, 348, 4, 24);
    picTrig = MakeLabel(this, 344, 36, 26, 26);
    for (int i = 0; i < 4; ++i)
        lblClick[size_t(i)] = MakeLabel(this, 0, 0, 1, 1); // placed over the heading groups below
    for (int i = 0; i < 4; ++i) {
        // One click label covers a whole group, so a press anywhere on the heading meets the same
        // widget whatever text lies below it.
        lblClick[size_t(i)]->setGeometry(groups[i]);
        // Transparent: the form's colours must not cover what lies below.
        platform::SetControlKind(lblClick[size_t(i)], platform::ControlKind::NoFont);
    }
    // Texts of the groups that no channel colours.
    for (QLabel* l : {lblDig, lblTrig[0], lblTrig[1], lblTrig[2], LblTrgJK}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
    }
    for (int i = 0; i < 3; ++i)
        lblFile[size_t(i)] = MakeLabel(this, 376, 8 + 20 * i, 80);
    lblFileName = MakeLabel(this, 460, 8, 195);
    txtHardName = new QLineEdit(this);
    txtHardName->setObjectName(QStringLiteral("txtHardName"));
    txtHardName->setGeometry(456, 24, 125, 18);
    lblHardName2 = MakeLabel(this, 460, 48, 116);
    // Rules under the file name and the model name.
    for (QWidget** line : {&Line1, &Line2}) {
        *line = new QWidget(this);
        (*line)->setStyleSheet(QStringLiteral("background: black"));
    }
    Line1->setGeometry(460, 23, 116, 1);
    Line2->setGeometry(460, 63, 116, 1);

    // This strip shares its left edge and width with the plot, here and in Form_Resize, so an x
    // position in one is the same x in the other. The "T" marker moves in it.
    picTrigger = new QWidget(this);
    picTrigger->setGeometry(124, 64, 427, 11);
    lblTriggrPos_ = MakeLabel(picTrigger, 0, 0, 8, 11);
    lblTriggrPos_->setText(QStringLiteral("T"));
    lblTriggrPos_->hide();
    PicGraph_ = new PictureBox(this);
    PicGraph_->setGeometry(124, 76, 427, 307);
    lblMsg = MakeLabel(PicGraph_, 0, 0, 200, 16);
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setStyleSheet(QStringLiteral("color: white"));
    lblMsg->hide();
    PicScale_ = new PictureBox(this);
    PicScale_->setGeometry(0, 66, 121, 327);
    // Twelve lines for each channel, channel 0 first. SetTickColor computes its index on that
    // basis, so the two must change together.
    PicScale_->lines.resize(24);
    // Wide enough for five digits and a sign, right-aligned to the axis.
    for (int d = 0; d <= 10; ++d) {
        lblCH1Zero[size_t(d)] = MakeLabel(PicScale_, 0, 0, 42);
        lblCH2Zero[size_t(d)] = MakeLabel(PicScale_, 54, 0, 45);
        lblCH1Zero[size_t(d)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblCH2Zero[size_t(d)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int ch = 0; ch < 2; ++ch) {
        BtnGraphUp[size_t(ch)] = MakeButton(this, ch == 0 ? 40 : 97, 54, 16, 16);
        BtnGraphDown[size_t(ch)] = MakeButton(this, ch == 0 ? 40 : 99, 396, 16, 16);
    }
    // The third pair belongs to the digital traces and stands inside their heading group. It is
    // made after the click labels and so lies above them; otherwise a press would land on the
    // label below.
    BtnGraphUp[2] = MakeButton(this, 152, 24, 16, 16);
    BtnGraphDown[2] = MakeButton(this, 152, 44, 16, 16);
    for (int i = 0; i < 3; ++i) {
        BtnGraphUp[size_t(i)]->setText(QStringLiteral("^"));
        BtnGraphDown[size_t(i)]->setText(QStringLiteral("v"));
        // The index is captured by value because the loop variable is gone when the button is
        // pressed. It goes on to the model's UpDownGraph: 0 and 1 for the analog channels, 2 for
        // the digital group.
        connect(BtnGraphUp[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { BtnGraphUp_Click(i); }));
        connect(BtnGraphDown[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { BtnGraphDown_Click(i); }));
    }

    BtnWave = MakeButton(this, 580, 32, 69, 38);
    BtnTrigger = MakeButton(this, 580, 91, 69, 33);
    CmbTrMode = new QComboBox(this);
    CmbTrMode->setGeometry(581, 146, 69, 22);
    BtnStop = MakeButton(this, 578, 187, 35, 35);
    BtnStop->setObjectName(QStringLiteral("BtnStop"));
    BtnStart = MakeButton(this, 617, 187, 35, 35);
    BtnCursor = MakeButton(this, 580, 244, 71, 39);
    BtnTuning = MakeButton(this, 582, 304, 71, 38);
    BtnChainV = MakeButton(this, 556, 168, 18, 65);
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setGeometry(556, 364, 97, 17);
    for (int i = 0; i < 3; ++i)
        lblMsec[size_t(i)] = MakeLabel(this, 124, 384, 48);
    lblMsecUnit = MakeLabel(this, 124, 400, 30);
    BtnChainH = MakeButton(this, 340, 392, 65, 18);
    for (int ch = 0; ch < 2; ++ch) {
        CmbYDiv_[size_t(ch)] = new QComboBox(this);
        CmbYDiv_[size_t(ch)]->setEditable(true);
        CmbYDiv_[size_t(ch)]->setGeometry(ch == 0 ? 0 : 62, 407, 60, 22);
        LblChScl[size_t(ch)] = MakeLabel(this, ch == 0 ? 4 : 64, 432, 58);
    }
    BtnYOptimaze = MakeButton(this, 0, 448, 125, 21);
    CmbXDiv = new QComboBox(this);
    CmbXDiv->setEditable(true);
    CmbXDiv->setGeometry(400, 428, 89, 22);
    lblMsDev = MakeLabel(this, 492, 436, 50);
    lblSampling_[0] = MakeLabel(this, 352, 456, 90);
    lblSampling_[2] = MakeLabel(this, 444, 456, 60);
    lblSampling_[1] = MakeLabel(this, 512, 456, 30);
    lineSampling = new QWidget(this);
    lineSampling->setGeometry(444, 472, 60, 1);
    lineSampling->setStyleSheet(QStringLiteral("background: black"));
    BtnQuit = MakeButton(this, 548, 448, 101, 21);
    BtnQuit->setObjectName(QStringLiteral("BtnQuit"));

    // A run lets events run while it waits on the amplifier: Stop and Quit
    // act then (they set what the run reads), the machine name may be typed,
    // and the window may be closed (which stops the run).
    for (QWidget* w : {static_cast<QWidget*>(BtnStop), static_cast<QWidget*>(BtnQuit),
                       static_cast<QWidget*>(txtHardName)})
        platform::ActsDuringWaits(w);
    platform::ClosesDuringWaits(this);
    connect(BtnStart, &QPushButton::clicked, this,
            platform::Slot(this, &graph2_frm::BtnStart_Click));
    connect(BtnStop, &QPushButton::clicked, this, platform::Slot(this, &graph2_frm::BtnStop_Click));
    connect(BtnQuit, &QPushButton::clicked, this, platform::Slot(this, &graph2_frm::BtnQuit_Click));
    connect(BtnTuning, &QPushButton::clicked, this,
            platform::Slot(this, &graph2_frm::BtnTuning_Click));
    connect(BtnYOptimaze, &QPushButton::clicked, this,
            platform::Slot(this, &graph2_frm::BtnYOptimaze_Click));
    connect(BtnWave, &QPushButton::clicked, this, platform::Slot(this, &graph2_frm::BtnWave_Click));
    connect(BtnTrigger, &QPushButton::clicked, this,
            platform::Slot(this, &graph2_frm::BtnTrigger_Click));
    ClickLabelsInstall();
    CursorsBuild();
    connect(HScroll1, &QScrollBar::valueChanged, this,
            platform::Slot(this, &graph2_frm::HScroll1_Change));
    // The signal activated comes from a choice by the user, not from setCurrentText. Code that
    // sets the box itself has to call CmbXDiv_Click afterwards, as Form_Load does.
    connect(CmbXDiv, &QComboBox::activated, this, platform::Slot(this, &graph2_frm::CmbXDiv_Click));
    // textChanged also fires when the program sets the text. txtHardName_Change relies on that:
    // its own corrections come back through it until the text is acceptable.
    connect(txtHardName, &QLineEdit::textChanged, this,
            platform::Slot(this, &graph2_frm::txtHardName_Change));
    txtHardName->installEventFilter(this); // the whole name is selected on focus
    for (int ch = 0; ch < 2; ++ch) {
        // Picking a scale from the list runs the same handler as leaving the box, so picked and
        // typed values are treated alike.
        connect(CmbYDiv_[size_t(ch)], &QComboBox::activated, this,
                platform::Slot([this, ch] { CmbYDiv_LostFocus(ch); }));
    }
    // The scale boxes' handlers sit on the boxes themselves.
    for (QComboBox* box : {CmbXDiv, CmbYDiv_[0], CmbYDiv_[1]}) {
        ScaleBoxSetUp(box);
        // The destructor takes this filter off again, and the boxes' connections to the window
        // with it.
        box->installEventFilter(this);
    }
}

// Any channel other than 0 means the second one. A graduation outside 0 to 10 throws from at().
QLabel* graph2_frm::lblChZero(int ch, int d) {
    return ch == 0 ? lblCH1Zero.at(size_t(d)) : lblCH2Zero.at(size_t(d));
}

void graph2_frm::SetTickColor(int ch, int tick, QColor c) {
    PicScale_->lines.at(size_t(ch * 12 + tick)).color = c;
}

// The labels of the heading groups take the groups' black, which the
// form's colours gave the form's face.
void graph2_frm::HeadingBacks() {
    for (QLabel* l : HeadingLabels()) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, Qt::black);
        l->setPalette(p);
    }
}

// Needs the model, which holds the cursor pictures, while the others go into the shared graph
// state. The first file that fails throws, leaves the remaining slots as they were and ends the
// set-up. Form_Unload empties the shared slots, so they are loaded again at each opening.
void graph2_frm::LoadPictures() {
    GraphShared& g = Graph();
    for (int i = 0; i < 14; ++i)
        g.GraphPic[size_t(i)] = PicFiles[i] ? LoadPic(QString::fromLatin1(PicFiles[i])) : QPixmap();
    for (int i = 0; i < 6; ++i)
        m_clsGraph2->CurImgData[size_t(i)] = LoadPic(QString::fromLatin1(CurFiles[i]));
}

// The two buttons are opposites: while running, Start shows its "on" picture (10) and Stop its
// "off" one (13); when idle it is 11 and 12. The "picture" property keeps the file name, which
// cannot be read back from an icon; keep it in step with the index.
void graph2_frm::ShowRunPictures(bool running) {
    const auto& pic = Graph().GraphPic;
    BtnStart->setIcon(QIcon(pic[running ? 10 : 11]));
    BtnStop->setIcon(QIcon(pic[running ? 13 : 12]));
    BtnStart->setProperty("picture", running ? "graphStartOn.bmp" : "graphStartOff.bmp");
    BtnStop->setProperty("picture", running ? "graphStopOff.bmp" : "graphStopOn.bmp");
}

// The model comes first, because drawing and picture loading use it; the layout comes last, when
// the captions have their final widths. False is returned only when the display texts cannot be
// loaded, and OpenGraph2 then deletes the window. An exception is reported with message 0039 and
// still gives true, so the window stays with whatever was set up until then.
bool graph2_frm::Form_Load() {
    using namespace sslink;
    SysState& sys = Sys();
    GraphShared& g = Graph();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool cursorSet = true;
    // Override cursors form a stack, so each one set must be taken off exactly once. The flag
    // makes a second call harmless: an error after the normal restore below runs this again from a
    // handler, and without the flag it could remove a cursor set by someone else.
    auto restore = [&] {
        if (cursorSet)
            QApplication::restoreOverrideCursor();
        cursorSet = false;
    };
    try {
        m_clsGraph2 = std::make_unique<clsGraph2>(sys.AmpType);
        if (CursorDlg) {
            CursorDlg->hide();
            // 1000 twips below the main window's top, 100 right of its left.
            const QWidget* main = sslink::MainMenus().MainForm;
            // At 15 twips to the pixel, 1000 twips are 67 pixels and 100 are 7. Without a main
            // window the offset counts from the screen's origin.
            const QPoint at = main ? main->frameGeometry().topLeft() : QPoint();
            CursorDlg->move(at + QPoint(7, 67));
        }
        m_clsGraph2->Init(this, QStringLiteral("GRAPH2_FILE"), 0);
        resize(MinW, MinH);
        SetFormFont(this, 0);
        // The status message stands on the plot itself: white on the plot's
        // dark ground, with no ground of its own.
        lblMsg->setAutoFillBackground(false);
        // Must follow SetFormFont, whose colours would otherwise replace the black again.
        HeadingBacks();
        move(0, 0);
        RunFlag = false;
        // A station of -1 means none is chosen; Form_Activate leaves the station label blank for
        // it.
        for (auto& s : g.AChStaSel)
            s[0] = -1;
        for (auto& s : g.DChStaSel)
            s[0] = -1;
        g.TrgStaSel[0] = -1;
        PicScale_->SetBackColor(palette().color(QPalette::Window));
        m_bAnaOK = TrigOK = m_bWaveOK = false;
        m_clsGraph2->GraphDataOK = false;
        StaStarted.fill(false);
        g.AnaChCount = 0;
        m_clsGraph2->DrawGraph();
        ModelName.clear();
        // A run that ended with the window closed in its middle may have
        // left the settings marked busy; this opening starts free.
        g.GraphBusy = 0;
        ChBuilt = {-1, -1};
        LabelColours();
        lblTriggrPos_->hide();
        LoadPictures();

        CmdRow.clear();
        CmdGroupRead("61", 17, CmdGroupReq::Rows(), CmdRow);

        // The list gets its 101 empty entries, 0 to 100, before the texts are loaded into it. The
        // highest number used below is 88, and T gives an empty string for a number past the end.
        WinText = QStringList();
        for (int i = 0; i <= 100; ++i)
            WinText << QString();
        if (!DispTextLoad(WinText, QStringLiteral("6101"), QStringLiteral("62"))) {
            restore();
            return false;
        }
        auto T = [this](int n) { return WinText.value(n); };
        setWindowTitle(T(1));
        lblCH1->setText(T(4));
        lblCH2->setText(T(5));
        for (int ch = 0; ch < 2; ++ch) {
            LblChScl[size_t(ch)]->clear();
            CmbYDiv_[size_t(ch)]->clear();
            CmbYDiv_[size_t(ch)]->setEnabled(false);
        }
        // Maps message slots to text numbers: slot 1 takes text 23, slot 4 text 45, slot 10 text
        // 85. Slot 0 is not filled, so the leading 0 only keeps the indices equal.
        const int msgFrom[11] = {0, 23, 24, 25, 45, 46, 47, 79, 80, 84, 85};
        for (int i = 1; i <= 10; ++i)
            MsgText[size_t(i)] = T(msgFrom[i]);
        lblFile[0]->setText(T(6));
        lblFile[1]->setText(T(32));
        txtHardName->clear();
        lblFile[2]->setText(T(33));
        lblHardName2->clear();
        lblDig->setText(T(34));
        BtnYOptimaze->setText(T(37));
        lblMsDev->setText(T(38));
        CmbXDiv->clear();
        lblSampling_[0]->setText(T(39));
        lblSampling_[1]->setText(T(40));
        lblMsecUnit->setText(T(40));
        lblSampling_[2]->clear();
        // Captions from the data keep their whole text (the layout places
        // these by their widths).
        for (QLabel* l : {lblSampling_[0], lblSampling_[1], lblMsDev, lblMsecUnit, lblFile[0],
                          lblFile[1], lblFile[2]})
            l->resize(std::max(l->width(), l->sizeHint().width()), l->height());
        DivSuffix = T(41);
        CmbTrMode->clear();
        CmbTrMode->addItems({T(42), T(43)});
        CmbTrMode->setCurrentIndex(0);
        for (QLabel* l : {lblTrig[0], lblTrig[1], LblCh[0], LblCh[1], LblDigital[0], LblDigital[1],
                          LblDigital[2], LblDigital[3]})
            l->setText(T(44));
        picTrig->clear();
        BtnQuit->setText(sys.BtnText[3]);
        lblMsg->hide();
        // Slots 0 to 9 take texts 48 to 57; the later slots mix window texts with the common
        // button texts. Slot 14 is the prefix that Form_Activate puts before a station number, so
        // the numbering must hold across the files that use this shared array.
        for (int i = 0; i <= 9; ++i)
            g.ChSelText[size_t(i)] = T(48 + i);
        g.ChSelText[10] = T(44);
        g.ChSelText[11] = sys.BtnText[1];
        g.ChSelText[12] = sys.BtnText[3];
        g.ChSelText[13] = T(86);
        g.ChSelText[14] = T(88);
        for (int i = 0; i <= 6; ++i)
            g.TrgSelText[size_t(i)] = T(58 + i);
        g.TrgSelText[7] = sys.BtnText[1];
        g.TrgSelText[8] = sys.BtnText[3];
        // Captions 0 to 13 are texts 65 to 78; the last slot takes the same common text as the
        // Quit button.
        for (int i = 0; i <= 13; ++i)
            m_clsGraph2->CursorCaption[size_t(i)] = T(65 + i);
        m_clsGraph2->CursorCaption[14] = sys.BtnText[3];
        lblTrig[2]->setText(T(83));
        for (QLabel* l :
             {LblTrgJK, lblCHJK[0], lblCHJK[1], LblDigJK[0], LblDigJK[1], LblDigJK[2], LblDigJK[3]})
            l->clear();
        BtnWave->setText(T(2));
        BtnTrigger->setText(T(3));
        BtnCursor->setText(T(35));
        BtnTuning->setText(T(36));

        for (auto* b : BtnGraphUp)
            b->setEnabled(false);
        for (auto* b : BtnGraphDown)
            b->setEnabled(false);
        BtnYOptimaze->setEnabled(false);
        for (QPushButton* b :
             {BtnWave, BtnTrigger, BtnStop, BtnStart, BtnCursor, BtnTuning, BtnQuit})
            b->setEnabled(true);
        HScroll1->setEnabled(false);
        HScroll1->setRange(0, 0);
        HScroll1->setValue(0);

        m_clsGraph2->CursorBtn = true;
        BtnCursor_Click();
        StopReq = false;
        BtnStop_Click();
        m_clsGraph2->BtnGraph(0);
        m_clsGraph2->BtnGraph(1);
        for (const char* t : {"10", "20", "50", "100", "200", "500", "1000", "2000", "5000"})
            CmbXDiv->addItem(QString::fromLatin1(t));
        // Setting the text sends no activated signal, so the handler is called directly to apply
        // the 50. It equals the starting value of XDivLast_.
        CmbXDiv->setCurrentText(QStringLiteral("50"));
        CmbXDiv_Click();
        restore();
        // The analyser's menu item is off while this window is open; Form_Unload turns it on
        // again. The hook may be unset and is tested in both places.
        if (Hooks().AnalyserItemEnable)
            Hooks().AnalyserItemEnable(false);
        FileMenuEnable(1);
        // Amplifier types 12 and 13 do not show the second hardware name, so its caption, value
        // and rule are hidden together.
        if (sys.AmpType == 12 || sys.AmpType == 13) {
            lblFile[2]->hide();
            lblHardName2->hide();
            Line2->hide();
        }
        // Lets the next Form_Activate apply the stored settings to the fresh model.
        SetApplied = false;
        FileLoaded = 0;
        Form_Resize();
    } catch (const RunError& e) {
        restore();
        MsgShow(QStringLiteral("0039"), QString::number(e.number()), 48);
    } catch (const std::exception& e) {
        restore();
        MsgShow(QStringLiteral("0039"), QString::fromLocal8Bit(e.what()), 48);
    }
    return true;
}

// The menu is set on every activation, the stored settings only on the first after Form_Load, so
// that coming back to the window does not undo what the user has changed since. The settings table
// has one record for each type from 10 to 15, at index type - 10; other types leave before it is
// read.
void graph2_frm::Form_Activate() {
    if (!m_clsGraph2)
        return;
    m_clsGraph2->MenuSetting();
    if (SetApplied)
        return;
    const int type = sslink::Sys().AmpType;
    if (type < 10 || type > 15)
        return;
    GraphShared& g = Graph();
    const GraphSetRec& r = g.GraphSetTbl[size_t(type - 10)];
    const bool multi = MultiAxis();
    if (!r.TrModeText.isEmpty()) {
        // A stored text that is no longer in the list gives -1, and the mode chosen by Form_Load
        // stays.
        const int i = CmbTrMode->findText(r.TrModeText);
        if (i >= 0)
            CmbTrMode->setCurrentIndex(i);
    }
    // The model and the shared station choices are filled first and reload_wave runs once at the
    // end, so that it works on the complete set. The trigger part below follows the same order.
    if (r.SetFlag[0] == 1) {
        for (int ch = 0; ch < 2; ++ch) {
            m_clsGraph2->AChColor[size_t(ch)] = r.AnaColor[size_t(ch)];
            m_clsGraph2->AChSel[size_t(ch)] = r.AnaCh[size_t(ch)];
            if (multi) {
                g.AChStaSel[size_t(ch)] = {r.AnaStaText[size_t(ch)][0].toInt(),
                                           r.AnaStaText[size_t(ch)][1].toInt()};
                const QString st = r.AnaStaText[size_t(ch)][0];
                // A stored "3" shows as the prefix from ChSelText[14] followed by 3, and "-1"
                // leaves the label blank. A text that is not a number converts to 0 and so is not
                // taken as "none".
                lblCHJK[size_t(ch)]->setText(st.toInt() != -1 ? g.ChSelText[14] + st : QString());
            }
        }
        for (int k = 0; k < 4; ++k) {
            m_clsGraph2->DChColor[size_t(k)] = r.DigColor[size_t(k)];
            m_clsGraph2->DChSel[size_t(k)] = r.DigCh[size_t(k)];
            if (multi) {
                g.DChStaSel[size_t(k)] = {r.DigStaText[size_t(k)][0].toInt(),
                                          r.DigStaText[size_t(k)][1].toInt()};
                const QString st = r.DigStaText[size_t(k)][0];
                LblDigJK[size_t(k)]->setText(st.toInt() != -1 ? g.ChSelText[14] + st : QString());
            }
        }
        reload_wave();
    }
    if (r.SetFlag[1] == 1) {
        if (multi)
            g.TrgStaSel = {r.TrgStaText[0].toInt(), r.TrgStaText[1].toInt()};
        m_clsGraph2->TrigSrc = r.TrgSrcText.toInt();
        m_clsGraph2->TrigLev = r.TrgLevOn != 0;
        m_clsGraph2->TrigLevVal = r.TrgLevVal;
        // Only one direction is stored as a change: -1 leaves the model's own value, anything else
        // sets it to false.
        if (r.TrgUp != -1)
            m_clsGraph2->TrigUp = false;
        m_clsGraph2->TrigPos = r.TrgPosText.toInt();
        reload_trigger();
    }
    // Set after both reloads, so if one of them throws, the next activation applies the settings
    // again.
    SetApplied = true;
}

void graph2_frm::Form_Deactivate() {
    sslink::FileMenuEnable(0);
}

void graph2_frm::resizeEvent(QResizeEvent* e) {
    platform::Caught([&] {
        QWidget::resizeEvent(e);
        // Qt can send a size change before Form_Load has made the model or after the window was
        // unloaded. The layout ends by drawing through the model, so both cases are skipped.
        if (m_clsGraph2 && !unloaded_)
            Form_Resize();
    });
}

// Works inwards from the edges: the right-hand column follows the width, the controls under the
// scales are stacked upwards from the bottom, and the plot takes what is left. Later steps read
// positions set by earlier ones, so the order matters. At 670 x 500, with the sizes from Build,
// the Down buttons land at y = 417 and BtnWave at x = 599, so the plot is 599 - 124 - 30 = 445
// wide and 417 - 76 - 10 = 331 high.
void graph2_frm::Form_Resize() {
    if (!LayoutAllowed(this, MinW, MinH))
        return;
    // Taken before the plot is resized, since the cursors are moved from the old size to the new
    // one further down.
    const int W0 = PicGraph_->width(), H0 = PicGraph_->height();
    const int SW = width(), SH = height();
    for (QWidget* w : {static_cast<QWidget*>(BtnWave), static_cast<QWidget*>(BtnTrigger),
                       static_cast<QWidget*>(CmbTrMode), static_cast<QWidget*>(BtnStart),
                       static_cast<QWidget*>(BtnCursor), static_cast<QWidget*>(BtnTuning)})
        w->move(SW - w->width() - 2, w->y());
    // Under the channel button, side by side with Start (never over it).
    BtnStop->move(std::min(BtnWave->x(), BtnStart->x() - BtnStop->width()), BtnStop->y());
    BtnQuit->move(SW - BtnQuit->width() - 2, SH - BtnQuit->height() - 2);
    BtnYOptimaze->move(BtnYOptimaze->x(), SH - BtnYOptimaze->height() - 2);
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
    // The lower limit of 10 keeps the plot's size positive however little room the controls leave.
    const int ph = std::max(BtnGraphDown[0]->y() - pt - 10, 10);
    const int pw = std::max(BtnWave->x() - pl - 30, 10);
    PicGraph_->setGeometry(pl, pt, pw, ph);
    // The scale reaches 10 pixels beyond the plot at the top and at the bottom, which gives the
    // labels at the end graduations room. The ticks are still laid out over the plot's own height.
    PicScale_->setGeometry(PicScale_->x(), pt - 10, PicScale_->width(), ph + 20);
    picTrigger->setGeometry(pl, picTrigger->y(), pw, picTrigger->height());
    LayScaleTicks(PicScale_, lblCH1Zero, lblCH2Zero, ph);
    LayTimeLabels(lblMsec, lblMsecUnit, QRect(pl, pt, pw, ph), 0);
    HScroll1->move(pl + pw + 5, pt + ph - HScroll1->height());
    LaySamplingRow(lblSampling_, lineSampling, lblMsDev, CmbXDiv, BtnQuit, SH);
    lblMsg->move((pw - lblMsg->width()) / 2, (ph - lblMsg->height()) / 2);

    // The first layout places the cursors where they stand.
    CursorsFollowPlot(plotW0_ > 0 && plotH0_ > 0 ? QSize(W0, H0) : QSize(), QSize(pw, ph));
    plotW0_ = pw;
    plotH0_ = ph;
    // Drawn last, so that the curves use the new size and the scales already in place.
    m_clsGraph2->DrawGraph();
}

void graph2_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // A second close event must not unload again: the shared pictures are already gone and the
        // menus reset.
        if (!unloaded_)
            Form_Unload();
        e->accept();
        // Closed while a wait runs (the run's own, or another window's): a run
        // below ends at its next check, the stations it armed are stopped once
        // the wait is over, and the window goes after that.
        if (platform::InWait() && testAttribute(Qt::WA_DeleteOnClose)) {
            // Qt looks at this attribute after the close event has returned, so clearing it here
            // keeps the object alive. Methods of this window may still be on the stack below the
            // wait and go on using its members; deleteLater takes over once the waits are done.
            setAttribute(Qt::WA_DeleteOnClose, false);
            platform::AfterWaits(this, [this] {
                StopStations();
                deleteLater();
            });
        }
    });
}

// The flag is set before anything else, so a size change arriving during the steps below no longer
// starts a layout and a further close event does not come back here. Stopping the run comes next,
// while the controls and the model still exist.
void graph2_frm::Form_Unload() {
    unloaded_ = true;
    if (RunFlag)
        BtnStop_Click();
    // The pictures live in the shared state, which outlasts the window, so they are released by
    // hand.
    for (QPixmap& p : Graph().GraphPic)
        p = QPixmap();
    sslink::Sys().UserFilePath.clear();
    CursorDialogDrop();
    if (Hooks().AnalyserItemEnable)
        Hooks().AnalyserItemEnable(true);
    // Keeps the trigger mode as text for the next opening, where Form_Activate looks it up in the
    // list. The range test guards the table index.
    const int type = sslink::Sys().AmpType;
    if (type >= 10 && type <= 15)
        Graph().GraphSetTbl[size_t(type - 10)].TrModeText = CmbTrMode->currentText();
    sslink::FileMenuEnable(0);
    sslink::FormHook(this);
}

// The stop handler is called here whether or not a run is going; Form_Unload calls it only if
// RunFlag is still set by then.
void graph2_frm::BtnQuit_Click() {
    BtnStop_Click();
    close();
}

void graph2_frm::BtnTuning_Click() {
    if (Hooks().TuningOpen)
        Hooks().TuningOpen(1);
}

void graph2_frm::BtnYOptimaze_Click() {
    m_clsGraph2->OptimazeGraph();
    // The optimised scales are what a rejected entry falls back to.
    for (int ch = 0; ch < 2; ++ch)
        YDivLast[size_t(ch)] = CmbYDiv_[size_t(ch)]->currentText();
}

// Two rules in turn: unsuitable characters are taken out, then the length is limited to 18 bytes.
// Each correction sets the text again and so calls this method from within itself; the inner call
// finishes before the outer one goes on, which is why the caret is placed after setText.
void graph2_frm::txtHardName_Change() {
    const QString t = txtHardName->text();
    // The name goes into the graph file, whose texts are single-byte: a
    // character without its byte there is refused where it is typed (or
    // pasted), never changed on its way to the file.
    if (!sslink::SingleByteText(t)) {
        QString kept, refused;
        for (QChar c : t)
            (c.unicode() <= 0xFF ? kept : refused) += c;
        // The text was acceptable before this change, so the refused characters came with the last
        // input and stand before the caret. With "abc" and one refused character typed at the end,
        // the caret goes from 4 back to 3. The inner call may have shortened the text further,
        // hence the upper limit when it is set.
        const int caret = std::max(0, txtHardName->cursorPosition() - int(refused.size()));
        QApplication::beep();
        txtHardName->setText(kept); // comes back here for the length rule
        txtHardName->setCursorPosition(std::min(caret, int(txtHardName->text().size())));
        sslink::MsgShow(QStringLiteral("0232"), QStringLiteral("\r\n") + refused, 48);
        return;
    }
    // Each pass drops the last character only: 20 single-byte characters become 19, then 18 in the
    // nested call, whose own nested call finds nothing more to do. The beep sounds once for each
    // character dropped, and the caret ends up behind the text.
    if (AnsiLen(t) > 18) {
        QApplication::beep();
        // The change comes back here until the text fits.
        txtHardName->setText(t.left(t.size() - 1));
        txtHardName->setCursorPosition(txtHardName->text().size());
    }
}

QWidget* MakeGraph2() {
    return new graph2_frm;
}

// A null pointer or a widget of another class fails the cast and gives false without any set-up.
bool LoadGraph2(QWidget* w) {
    auto* g = qobject_cast<graph2_frm*>(w);
    return g && g->Form_Load();
}

// The set-up runs before the window is handed to WindowLoad. If it fails, the window is deleted
// here, since nothing else owns it yet, and null is returned in its place.
QWidget* OpenGraph2() {
    return platform::WindowOpen(QStringLiteral("graph2_frm"), []() -> QWidget* {
        auto* w = new graph2_frm;
        if (!w->Form_Load()) {
            delete w;
            return nullptr;
        }
        platform::WindowLoad(w, QStringLiteral("graph2_frm"));
        return w;
    });
}

} // namespace graph
