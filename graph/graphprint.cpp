// The graph's printout: the print layout's controls and layout steps, and
// the model's print of one page.
#include "graph/graphprint.h"
#include "graph/graphlayout.h"

#include "graph/picturebox.h"
#include "link/forms.h"
#include "link/printjob.h"
#include "link/runerror.h"
#include "platform/printer.h"

#include <QApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QRadioButton>

namespace graph {

namespace {

// Used by Form_Load to put a tick on a whole pixel: with an inner height of 333, tick 1 falls at
// 33.3 + 10 before rounding.
int GraphprintPx(double v) {
    return int(Nearest(v));
}

// Coordinates are relative to p, and p owns the label, so the form's destruction deletes it with
// the rest of the page.
QLabel* GraphprintLabel(QWidget* p, int x, int y, int w = 60, int h = 16) {
    auto* l = new QLabel(p);
    l->setGeometry(x, y, w, h);
    return l;
}

// A bare QWidget does not paint a style sheet background unless WA_StyledBackground is set. The
// colour goes in as #rrggbb, so any alpha in c is dropped.
QWidget* GraphprintRule(QWidget* p, int x, int y, int w, int h, const QColor& c = Qt::black) {
    auto* r = new QWidget(p);
    r->setGeometry(x, y, w, h);
    r->setAttribute(Qt::WA_StyledBackground);
    r->setStyleSheet(QStringLiteral("background: %1").arg(c.name()));
    return r;
}

QLineEdit* GraphprintBox(QWidget* p, int x, int y, int w = 84) {
    auto* b = new QLineEdit(p);
    b->setGeometry(x, y, w, 20);
    b->setAlignment(Qt::AlignRight);
    b->setFrame(true);
    return b;
}

// The layout, in its pixels (15 twips each).
constexpr int PageW = PageTwipsWide / TwipsPerPixel;
// In pixels: the plot ends at 690 across and 468 down. The 30 pixels left up to the page width of
// 720 hold the vertical chain and its mark.
constexpr int PlotL = 130, PlotT = 168, PlotW = 560, PlotH = 300;
// Works out to 536, the plain page's height. Whatever is placed below it drops off the plain page
// by height alone, without being hidden.
constexpr int BandTop = PageTwipsPlain / TwipsPerPixel; // the cursor panel's band

} // namespace

// Creates the controls at provisional places. The ticks have no coordinates, and the frame and
// time labels no final position, until Form_Load has run.
graph2Print_frm::graph2Print_frm(int ampType, int mode) : ampType_(ampType), mode_(mode) {
    setObjectName(QStringLiteral("graph2Print_frm"));
    setAttribute(Qt::WA_DontShowOnScreen);
    resize(PageW, PageTwipsPlain / TwipsPerPixel);
    // Heading: file, machine and model names, the time of printing.
    for (int i = 0; i < 3; ++i)
        lblFile[size_t(i)] = GraphprintLabel(this, 10, 8 + 24 * i, 90);
    lblFileName = GraphprintLabel(this, 104, 8, 380);
    lblHardName = GraphprintLabel(this, 104, 32, 200);
    lblHardName2 = GraphprintLabel(this, 104, 56, 200);
    Line1 = GraphprintRule(this, 104, 25, 380, 1);
    Line2 = GraphprintRule(this, 104, 73, 200, 1);
    lblPrintTime = GraphprintLabel(this, 500, 8, 210);
    lblPrintTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Channels and trigger.
    lblCH1 = GraphprintLabel(this, 10, 88, 36);
    lblCHJK[0] = GraphprintLabel(this, 48, 88, 70);
    LblCh[0] = GraphprintLabel(this, 10, 106, 120);
    lblCH2 = GraphprintLabel(this, 140, 88, 36);
    lblCHJK[1] = GraphprintLabel(this, 178, 88, 70);
    LblCh[1] = GraphprintLabel(this, 140, 106, 120);
    lblDig = GraphprintLabel(this, 270, 88, 60);
    for (int k = 0; k < 4; ++k) {
        LblDigital[size_t(k)] = GraphprintLabel(this, 334, 88 + 16 * k, 70);
        LblDigJK[size_t(k)] = GraphprintLabel(this, 406, 88 + 16 * k, 50);
    }
    lblTrig[2] = GraphprintLabel(this, 470, 88, 90);
    lblTrig[0] = GraphprintLabel(this, 470, 106, 170);
    lblTrig[1] = GraphprintLabel(this, 470, 124, 170);
    LblTrgJK = GraphprintLabel(this, 562, 88, 70);
    picTrig = GraphprintLabel(this, 650, 100, 26, 26);
    // Plot, trigger strip and scales.
    picTrigger = new QWidget(this);
    // The strip starts 30 pixels left of the plot here; Form_Load moves it to the plot's own left
    // edge and width.
    picTrigger->setGeometry(PlotL - 30, PlotT - 13, PlotW, 11);
    lblTriggrPos_ = GraphprintLabel(picTrigger, 0, 0, 8, 11);
    lblTriggrPos_->setText(QStringLiteral("T"));
    lblTriggrPos_->hide();
    PicGraph_ = new PictureBox(this);
    PicGraph_->setGeometry(PlotL, PlotT, PlotW, PlotH);
    // A transparent child lying over the plot, so its border frames the drawing without covering
    // it. It gets its size in Form_Load.
    Shape2 = new QWidget(PicGraph_);
    Shape2->setAttribute(Qt::WA_StyledBackground);
    Shape2->setStyleSheet(QStringLiteral("border: 1px solid black; background: transparent"));
    PicScale_ = new PictureBox(this);
    // Ten pixels taller than the plot at each end, so that the 16 pixel high numbers centred on
    // the top and bottom ticks are not cut off.
    PicScale_->setGeometry(2, PlotT - 10, 124, PlotH + 20);
    // Twelve lines per channel: 0 is the first channel's axis and 1 to 11 its ticks, 12 is the
    // second's axis and 13 to 23 its ticks. Form_Load and SetTickColor both count on this order.
    PicScale_->lines.resize(24);
    for (int d = 0; d <= 10; ++d) {
        lblCH1Zero[size_t(d)] = GraphprintLabel(PicScale_, 0, 0, 46);
        lblCH2Zero[size_t(d)] = GraphprintLabel(PicScale_, 58, 0, 46);
        lblCH1Zero[size_t(d)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblCH2Zero[size_t(d)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int i = 0; i < 3; ++i)
        lblmsec[size_t(i)] = GraphprintLabel(this, PlotL, PlotT + PlotH + 4, 56);
    lblMsecUnit = GraphprintLabel(this, PlotL, PlotT + PlotH + 20, 40);
    for (int ch = 0; ch < 2; ++ch) {
        lblYDiv[size_t(ch)] = GraphprintLabel(this, 10 + 62 * ch, 496, 58);
        LblChScl[size_t(ch)] = GraphprintLabel(this, 10 + 62 * ch, 514, 58);
    }
    lblXDiv = GraphprintLabel(this, 330, 500, 64);
    lblXDiv->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblMsDev = GraphprintLabel(this, 398, 500, 60);
    lblSampling_[0] = GraphprintLabel(this, 464, 516, 110);
    lblSampling_[2] = GraphprintLabel(this, 578, 516, 60);
    lblSampling_[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSampling_[1] = GraphprintLabel(this, 642, 516, 40);
    // Cursor marks inside the plot, their letters, chains and chain marks.
    for (int k = 0; k < 2; ++k) {
        // The H marks are upright lines as tall as the plot, placed by their x; the V marks are
        // level lines as wide as the plot, placed by their y.
        PicCursorH[size_t(k)] = GraphprintRule(PicGraph_, 0, 0, 2, PlotH, QColor(64, 64, 64));
        PicCursorV[size_t(k)] = GraphprintRule(PicGraph_, 0, 0, PlotW, 2, QColor(64, 64, 64));
        LblABH[size_t(k)] = GraphprintLabel(PicGraph_, 0, PlotH - 16, 10, 14);
        LblABV[size_t(k)] = GraphprintLabel(PicGraph_, PlotW - 12, 0, 10, 14);
        LblABH[size_t(k)]->setText(k == 0 ? QStringLiteral("A") : QStringLiteral("B"));
        // Takes its letter from the H label, so that one must have its text first.
        LblABV[size_t(k)]->setText(LblABH[size_t(k)]->text());
    }
    // yb is 493 and xb is 705: the level of the horizontal chain and the column of the vertical
    // one. Pieces 0 and 1 reach from the plot's edge to that line and piece 2 runs along it.
    // Coordinates that follow the cursors are still 0 here, and piece 2 is a single pixel.
    const int yb = PlotT + PlotH + 25, xb = PlotL + PlotW + 15;
    linChainH[0] = GraphprintRule(this, 0, PlotT + PlotH, 1, 25);
    linChainH[1] = GraphprintRule(this, 0, PlotT + PlotH, 1, 25);
    linChainH[2] = GraphprintRule(this, 0, yb, 1, 1);
    linChainV[0] = GraphprintRule(this, PlotL + PlotW, 0, 15, 1);
    linChainV[1] = GraphprintRule(this, PlotL + PlotW, 0, 15, 1);
    linChainV[2] = GraphprintRule(this, xb, 0, 1, 1);
    // Centred on the chain line: 18 pixels high from yb - 9, so from 484 to 502. BtnChainV sits on
    // xb in the same way.
    BtnChainH = GraphprintLabel(this, 0, yb - 9, 40, 18);
    BtnChainV = GraphprintLabel(this, xb - 9, 0, 18, 40);
    BtnChainH->setScaledContents(true);
    BtnChainV->setScaledContents(true);
    // The cursor panel, below the plain page's height.
    fraCursor = new QGroupBox(this);
    fraCursor->setGeometry(10, BandTop + 10, 170, 60);
    fraCh = new QGroupBox(this);
    fraCh->setGeometry(190, BandTop + 10, 150, 60);
    for (int i = 0; i < 2; ++i) {
        optCursor[size_t(i)] = new QRadioButton(fraCursor);
        optCursor[size_t(i)]->setGeometry(8, 16 + 20 * i, 156, 18);
        optCh[size_t(i)] = new QRadioButton(fraCh);
        optCh[size_t(i)]->setGeometry(8, 16 + 20 * i, 136, 18);
    }
    // Radio buttons with the same parent exclude each other by default, and Qt then refuses to
    // uncheck the one that is on. With that off, each button takes exactly the state it is given,
    // in whatever order, both off included.
    optCursor[0]->setAutoExclusive(false);
    optCursor[1]->setAutoExclusive(false);
    optCh[0]->setAutoExclusive(false);
    optCh[1]->setAutoExclusive(false);
    // The three rows start at 620, 646 and 672. Their labels sit 2 pixels lower because they are
    // 16 high beside boxes of 20.
    const int y0 = BandTop + 84, dy = 26;
    lblA = GraphprintLabel(this, 10, y0 + 2);
    lblB = GraphprintLabel(this, 10, y0 + dy + 2);
    lblA_B = GraphprintLabel(this, 10, y0 + 2 * dy + 2);
    txtA = GraphprintBox(this, 70, y0);
    txtB = GraphprintBox(this, 70, y0 + dy);
    txtA_B = GraphprintBox(this, 70, y0 + 2 * dy);
    txtAVal = GraphprintBox(this, 200, y0, 90);
    txtBVal = GraphprintBox(this, 200, y0 + dy, 90);
    txtA_BVal = GraphprintBox(this, 200, y0 + 2 * dy, 90);
    lblAV = GraphprintLabel(this, 380, y0 + 2);
    lblMax = GraphprintLabel(this, 380, y0 + dy + 2);
    lblMin = GraphprintLabel(this, 380, y0 + 2 * dy + 2);
    txtAV = GraphprintBox(this, 440, y0, 90);
    txtMax = GraphprintBox(this, 440, y0 + dy, 90);
    txtMin = GraphprintBox(this, 440, y0 + 2 * dy, 90);
    for (int r = 0; r < 3; ++r) {
        // Elements 3 to 5 belong to the panel; 0 to 2 are the time axis labels made above. lblUnit
        // is split too: 3 to 5 stand beside the cursor values, 0 to 2 beside txtAV, txtMax and
        // txtMin.
        lblmsec[size_t(3 + r)] = GraphprintLabel(this, 158, y0 + r * dy + 2, 38);
        lblmsec[size_t(3 + r)]->setText(QStringLiteral("msec")); // the layout's own caption
        lblUnit[size_t(3 + r)] = GraphprintLabel(this, 294, y0 + r * dy + 2, 70);
        lblUnit[size_t(r)] = GraphprintLabel(this, 534, y0 + r * dy + 2, 90);
    }
    // Solid against dashed keeps the two traces apart on a printout without colour.
    linCh[0] = QPen(Qt::black, 1, Qt::SolidLine);
    linCh[1] = QPen(Qt::black, 1, Qt::DashLine);
}

// Any ch other than 0 means the second channel. d must be 0 to 10; at() throws std::out_of_range
// otherwise.
QLabel* graph2Print_frm::lblChZero(int ch, int d) {
    return ch == 0 ? lblCH1Zero.at(size_t(d)) : lblCH2Zero.at(size_t(d));
}

void graph2Print_frm::SetTickColor(int ch, int tick, QColor c) {
    PicScale_->lines.at(size_t(ch * 12 + tick)).color = c;
}

QPen graph2Print_frm::PaperPen(int ch) const {
    return linCh.at(size_t(ch));
}

// Run it once after construction and before anything is copied in: it places the labels that
// TimesCopy later refits, and it ends with the cursor marks hidden.
void graph2Print_frm::Form_Load() {
    sslink::SetFormFont(this, 1);
    const QColor back = palette().color(QPalette::Window);
    PicScale_->SetBackColor(back);
    // On paper the plot is white, its grid grey.
    PicGraph_->SetBackColor(Qt::white);
    // Same left edge and width as the plot, so an x inside the strip means the same x on the plot.
    picTrigger->setGeometry(PicGraph_->x(), picTrigger->y(), PicGraph_->width(),
                            picTrigger->height());
    // The contents rectangle leaves out any frame around the box, so the border and the ticks
    // follow the area that is drawn on.
    const QSize inner = PicGraph_->contentsRect().size();
    Shape2->setGeometry(0, 0, inner.width(), inner.height());
    const int pl = PicGraph_->x(), pw = PicGraph_->width();
    // The index order is not left to right: 2 is the left end, 0 the middle, 1 the right end. With
    // the plot at 130 and 560 wide, the 56 wide labels start at 130, 382 and 662, and the last
    // ends at 718, just inside the page.
    lblmsec[2]->move(pl, lblmsec[2]->y());
    lblmsec[0]->move(pl + (pw - lblmsec[0]->width()) / 2, lblmsec[0]->y());
    lblmsec[1]->move(pl + pw - lblmsec[1]->width() / 2, lblmsec[1]->y());
    lblMsecUnit->move(lblmsec[1]->x(), lblMsecUnit->y());
    for (QLabel* l : {lblmsec[0], lblmsec[1], lblmsec[2]})
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblmsec[0]->setAlignment(Qt::AlignCenter);
    lblmsec[1]->setAlignment(Qt::AlignCenter);
    PicScale_->setGeometry(PicScale_->x(), PicGraph_->y() - 10, PicScale_->width(),
                           PicGraph_->height() + 20);
    // Eleven ticks per channel, meeting the plot's ten divisions.
    for (int k = 0; k <= 10; ++k) {
        // The 10 added here undoes the scale's start 10 pixels above the plot. With an inner
        // height of 300, k = 0, 5 and 10 give 10, 160 and 310, level with the plot's top, middle
        // and bottom.
        const int y = GraphprintPx(k * double(inner.height()) / 10 + 10);
        PicScale_->lines[size_t(k + 1)].line = QLine(50, y, 58, y);
        PicScale_->lines[size_t(12 + k + 1)].line = QLine(108, y, 116, y);
        lblCH1Zero[size_t(k)]->move(lblCH1Zero[size_t(k)]->x(),
                                    y - lblCH1Zero[size_t(k)]->height() / 2);
        lblCH2Zero[size_t(k)]->move(lblCH2Zero[size_t(k)]->x(),
                                    y - lblCH2Zero[size_t(k)]->height() / 2);
    }
    // Each axis spans its first to its last tick, so it can be set only after the loop has placed
    // them.
    PicScale_->lines[0].line = QLine(50, PicScale_->lines[1].line.y1(), 50,
                                     PicScale_->lines[11].line.y1());
    PicScale_->lines[12].line = QLine(108, PicScale_->lines[13].line.y1(), 108,
                                      PicScale_->lines[23].line.y1());
    if (ampType_ == 12 || ampType_ == 13) {
        lblFile[2]->hide();
        lblHardName2->hide();
        Line2->hide();
    }
    // lblTriggrPos() returns null under the same condition, so the mark on the hidden strip is not
    // handed out. Keep the two tests in step.
    if (mode_ != 0) {
        // The simulation's page carries no digital, trigger or name fields.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 lblDig, LblDigital[0], LblDigital[1], LblDigital[2], LblDigital[3], LblDigJK[0],
                 LblDigJK[1], LblDigJK[2], LblDigJK[3], lblTrig[0], lblTrig[1], lblTrig[2],
                 LblTrgJK, picTrig, picTrigger, lblCHJK[0], lblCHJK[1], lblFile[1], lblFile[2],
                 lblHardName, lblHardName2, Line2})
            w->hide();
    }
    CursorPanel(false);
}

// Only colours are taken from the window's scale lines. Their positions stay those of Form_Load,
// because they fit this page's plot and not the window's.
void graph2Print_frm::ScaleCopy(const std::array<QLabel*, 11>& ch1Zero,
                                const std::array<QLabel*, 11>& ch2Zero, const PictureBox& scale) {
    for (size_t d = 0; d <= 10; ++d) {
        lblCH1Zero[d]->setText(ch1Zero[d]->text());
        lblCH2Zero[d]->setText(ch2Zero[d]->text());
        lblCH1Zero[d]->setFont(ch1Zero[d]->font());
        lblCH2Zero[d]->setFont(ch2Zero[d]->font());
    }
    for (size_t i = 0; i < PicScale_->lines.size() && i < scale.lines.size(); ++i)
        PicScale_->lines[i].color = scale.lines[i].color;
}

// Fitting can change the right label's place, so the unit is lined up under it again afterwards.
// Elements 3 to 5, the panel's fixed captions, are not touched.
void graph2Print_frm::TimesCopy(const std::array<QLabel*, 3>& msec) {
    for (size_t i = 0; i < 3; ++i) {
        lblmsec[i]->setText(msec[i]->text());
        TimeLabelFit(lblmsec[i], i == 2);
    }
    lblMsecUnit->move(lblmsec[1]->x(), lblMsecUnit->y());
}

// Passing true only records the state and lengthens the page; it shows no mark. A mark hidden by
// an earlier call with false has to be shown by whoever places it.
void graph2Print_frm::CursorPanel(bool shown) {
    panel_ = shown;
    // 737 pixels with the panel, 536 without.
    resize(width(), (shown ? PageTwipsCursor : PageTwipsPlain) / TwipsPerPixel);
    if (shown)
        return;
    for (int k = 0; k < 2; ++k)
        for (QWidget* w : {PicCursorH[size_t(k)], PicCursorV[size_t(k)],
                           static_cast<QWidget*>(LblABH[size_t(k)]),
                           static_cast<QWidget*>(LblABV[size_t(k)])})
            w->hide();
    for (int i = 0; i < 3; ++i) {
        linChainH[size_t(i)]->hide();
        linChainV[size_t(i)]->hide();
    }
    BtnChainH->hide();
    BtnChainV->hide();
}

void clsGraph2::PrintGraph() {
    QPrinter printer(QPrinter::HighResolution);
    // Asked before the layout is built, so a false return leaves nothing to undo.
    if (!sslink::PrintTarget(printer, QApplication::activeWindow()))
        return;
    // A fresh layout for every print: nothing of a print that failed is
    // used again.
    graph2Print_frm f(ampType_, mode_);
    f.Form_Load();
    // Without a display the page still prints, but its copied texts stay blank.
    if (disp_)
        disp_->PrintCopy(f);
    // Comes after the copy: with the cursor closed it hides marks the copy may have shown, and
    // with it open it leaves them alone. The page height must also be settled before the page is
    // printed.
    f.CursorPanel(CursorBtn);
    f.lblPrintTime->setText(platform::GeneralDate(QDateTime::currentDateTime()));
    GraphPlot(f, 2);
    // Declared after the printer and so destroyed before it, also when an error is thrown: a
    // QPainter must not outlive the device it paints on.
    QPainter painter;
    sslink::PrintBegin(painter, printer);
    // The layout's pixels at 96 to the inch.
    sslink::PrintWidget(painter, printer, f);
    sslink::PrintEnd(painter);
}

} // namespace graph
