/*
 * Lays out and fills a page that shows which devices the pins carry and which inputs switch on
 * automatically. The constructor makes the boxes and rings for both amplifier types at fixed
 * places, with the type 14 panels lying over the type 12 matrices. PrtDevChk then writes texts,
 * shows rings and paints backgrounds for the current type, reading the tables shared through Dev()
 * and changing none of them. Entry 0 of a device list is skipped, so the device at index n stands
 * in row n - 1. The date box Label31[4] is left for the caller to fill.
 */
#include "devassign/autosheet.h"

#include "devassign/devmatrix.h"

#include "devassign/devring.h"
#include "devassign/devtables.h"
#include "devassign/palette.h"
#include "devassign/pinwin.h"
#include "link/disptext.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "platform/windows.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

namespace devassign {

namespace {

// Grey means switched on in a cell. On a type 14 input name it means that the device has an
// automatic-ON setting at all.
const QColor kGrey(192, 192, 192);
const QColor kWindow(255, 255, 255);
const QColor kRed(255, 0, 0);

// Fifteen twips make one pixel, and a remainder is dropped. The pitch of 345 gives 23 pixels and a
// cell of 360 gives 24, so neighbouring cells share a one-pixel border.
int AutosheetTw(int twips) {
    return twips / 15;
}

// Positions are in twips relative to the parent, which owns the label. The background fill must
// stay on, or a colour set later by Back would not show. The border flag also picks the alignment:
// centred with a frame, left without.
QLabel* AutosheetBox(QWidget* parent, int x, int y, int w, int h, bool border = true) {
    auto* l = new QLabel(parent);
    l->setGeometry(AutosheetTw(x), AutosheetTw(y), AutosheetTw(w), AutosheetTw(h));
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, kWindow);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    if (border) {
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
    } else {
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return l;
}

// A ring of 16 pixels, hidden until a pin needs it. Callers place it 60 twips (4 pixels) inside a
// 24-pixel cell, which centres it. It has to be made after its cell, because a later sibling is
// drawn on top.
DevRing* Ring(QWidget* parent, int x, int y) {
    auto* r = new DevRing(parent);
    r->setGeometry(AutosheetTw(x), AutosheetTw(y), AutosheetTw(240), AutosheetTw(240));
    r->hide();
    return r;
}

void Back(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, c);
    l->setPalette(p);
}

} // namespace

// The order of creation is the stacking order, so cells come before their rings and the matrices
// before the panels that cover them.
devchkprint_frm::devchkprint_frm() {
    setObjectName(QStringLiteral("devchkprint_frm"));
    setAttribute(Qt::WA_DontShowOnScreen);
    resize(AutosheetTw(10530), AutosheetTw(8115));
    QPalette white = palette();
    white.setColor(QPalette::Window, kWindow);
    setPalette(white);
    setAutoFillBackground(true);
    QFont f = font();
    // With no system font name the default family stays, and only the size is set.
    if (!sslink::Sys().SysFontName.isEmpty())
        f.setFamily(sslink::Sys().SysFontName);
    f.setPointSize(9);
    setFont(f);

    // The header boxes count from 1; entry 0 stays null and must not be used.
    Label31[0] = nullptr;
    Label31[1] = AutosheetBox(this, 0, 240, 4215, 255, false);
    Label31[2] = AutosheetBox(this, 4320, 240, 1455, 255, false);
    Label31[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label31[3] = AutosheetBox(this, 5880, 240, 4500, 255, false);
    Label31[4] = AutosheetBox(this, 6000, 0, 4470, 255, false);
    Label31[4]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int m = 0; m < 2; ++m) {
        // The cells begin where the name column ends: 240 + 840 = 1080 and 4200 + 840 = 5040.
        // Eight cells reach 7 * 345 + 360 = 2775 twips, the width of the heading above them.
        const int x = m == 0 ? 240 : 4200, cells = m == 0 ? 1080 : 5040;
        Label28[size_t(m)] = AutosheetBox(this, x, 600, 3615, 255, false);
        Label26[size_t(m)] = AutosheetBox(this, x, 840, 840, 600);
        Label26[size_t(m)]->setWordWrap(true);
        Label25[size_t(m)] = AutosheetBox(this, cells, 840, 2775, 255);
        auto& numbers = m == 0 ? Label21 : Label22;
        for (int i = 0; i < 8; ++i)
            numbers[size_t(i)] = AutosheetBox(this, cells + 345 * i, 1080, 360, 360);
    }
    for (int k = 0; k < 17; ++k) {
        const int y = 1440 + 345 * k;
        Label1[size_t(k)] = AutosheetBox(this, 240, y, 840, 360);
        // These are the rows that PrtDevChk paints from the three automatic flags; its kRows table
        // must name the same ones.
        if (k == 0 || k == 15 || k == 16)
            Back(Label1[size_t(k)], kGrey);
        for (int s = 0; s < 8; ++s) {
            InCell[size_t(s)][size_t(k)] = AutosheetBox(this, 1080 + 345 * s, y, 360, 360);
            InMark[size_t(s)][size_t(k)] = Ring(this, 1140 + 345 * s, y + 60);
        }
    }
    for (int k = 0; k < 10; ++k) {
        const int y = 1440 + 345 * k;
        Label10[size_t(k)] = AutosheetBox(this, 4200, y, 840, 360);
        for (int s = 0; s < 8; ++s) {
            OutCell[size_t(s)][size_t(k)] = AutosheetBox(this, 5040 + 345 * s, y, 360, 360);
            OutMark[size_t(s)][size_t(k)] = Ring(this, 5100 + 345 * s, y + 60);
        }
    }
    // The legend texts end at or just before 9600, where the samples start: 8040 + 1560 = 9600 and
    // 7920 + 1665 = 9585.
    static constexpr int kLeft[4] = {8040, 8040, 8040, 7920};
    static constexpr int kTop[4] = {1170, 1650, 2160, 2640};
    static constexpr int kWide[4] = {1560, 1560, 1450, 1665};
    for (int i = 0; i < 4; ++i) {
        Label29[size_t(i)] = AutosheetBox(this, kLeft[i], kTop[i], kWide[i], i == 3 ? 495 : 375, false);
        Label29[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label29[size_t(i)]->setWordWrap(true);
        // The legend text stands clear of its sample box to the right.
        Label29[size_t(i)]->setIndent(AutosheetTw(120));
        // Samples 0 and 1 are white, 2 and 3 grey. PrtDevChk takes the colours of the type 14
        // cells from samples 1 and 2, so a change here changes those cells too.
        Label30[size_t(i)] = AutosheetBox(this, 9600, 1080 + 480 * i, 735, 375);
        Back(Label30[size_t(i)], i >= 2 ? kGrey : kWindow);
    }
    // The rings on samples 0 and 3 are not kept in a member, so the fill that hides the other
    // rings leaves them alone.
    Ring(this, 9840, 1155)->show();
    Ring(this, 9840, 2595)->show();

    // The panel fills its background so that the matrices underneath do not show through on a type
    // 14 page.
    const auto panel = [this](int x, int y, int w, int h) {
        auto* f = new QFrame(this);
        f->setGeometry(AutosheetTw(x), AutosheetTw(y), AutosheetTw(w), AutosheetTw(h));
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, kWindow);
        f->setPalette(p);
        return f;
    };
    Frame1 = panel(150, 810, 3915, 7215);
    Frame2 = panel(4200, 780, 3645, 6015);
    // The matrix titles stay readable above the panels' top edges.
    for (QLabel* l : Label28)
        l->raise();
    // Headings of the two device columns in each panel. A column is 840 + 600 = 1440 twips wide,
    // so the second starts flush against the first.
    for (int c = 0; c < 2; ++c) {
        Label26[size_t(2 + c)] = AutosheetBox(Frame1, 600 + 1440 * c, 270, 840, 360);
        Label21[size_t(8 + c)] = AutosheetBox(Frame1, 1440 + 1440 * c, 270, 600, 360);
        Label26[size_t(4 + c)] = AutosheetBox(Frame2, 330 + 1440 * c, 300, 840, 360);
        Label22[size_t(8 + c)] = AutosheetBox(Frame2, 1170 + 1440 * c, 300, 600, 360);
    }
    // Fifteen rows to a column: k = 17 falls in the second column at 17 % 15 = 2, which puts its
    // input row at 630 + 690 = 1320 twips.
    for (int k = 0; k < 30; ++k) {
        const int c = k < 15 ? 0 : 1;
        const int yi = 630 + 345 * (k % 15), yo = 660 + 345 * (k % 15);
        Label33[size_t(k)] = AutosheetBox(Frame1, 600 + 1440 * c, yi, 840, 360);
        Label40[size_t(k)] = AutosheetBox(Frame1, 1440 + 1440 * c, yi, 600, 360);
        Shape20[size_t(k)] = Ring(Frame1, 1620 + 1440 * c, yi + 60);
        Label32[size_t(k)] = AutosheetBox(Frame2, 330 + 1440 * c, yo, 840, 360);
        Label41[size_t(k)] = AutosheetBox(Frame2, 1170 + 1440 * c, yo, 600, 360);
        Shape21[size_t(k)] = Ring(Frame2, 1350 + 1440 * c, yo + 60);
    }
}

// Without a pin window the file caption and name stay blank. A type other than 12 or 14 gets the
// header, titles and legend only.
void PrtDevChk(FUNCDEV2_frm* w, devchkprint_frm& f) {
    const int type = sslink::Sys().AmpType;
    QStringList text;
    // The list goes to the loader with entries 0 to 100 in place; the highest one read below is
    // 21.
    for (int i = 0; i <= 100; ++i)
        text << QString();
    if (!sslink::DispTextLoad(text, QStringLiteral("A301"), QStringLiteral("A4")))
        return;
    f.Label31[1]->setText(text[1]);
    if (w) {
        f.Label31[2]->setText(w->Label18->text());
        f.Label31[3]->setText(w->Label17->text());
    }
    const DevState& d = Dev();
    for (int m = 0; m < 2; ++m)
        f.Label28[size_t(m)]->setText(text[2 + m]);
    for (int i = 0; i < 4; ++i)
        f.Label29[size_t(i)]->setText(text[6 + i]);

    if (type == 12) {
        // The panels lie over the matrices and would cover them.
        f.Frame1->hide();
        f.Frame2->hide();
        for (int m = 0; m < 2; ++m) {
            f.Label25[size_t(m)]->setText(text[4]);
            f.Label26[size_t(m)]->setText(text[5]);
        }
        for (int i = 0; i < 8; ++i) {
            f.Label21[size_t(i)]->setText(QString::number(i + 1));
            f.Label22[size_t(i)]->setText(QString::number(i + 1));
        }
        // A hidden device keeps its empty row until the palette reveals it.
        auto* palette =
            qobject_cast<FUNCDEV1_FRM*>(platform::WindowFind(QStringLiteral("FUNCDEV1_FRM")));
        // The index is that of the device list and is used unshifted on the palette's labels. A
        // hidden device without a palette, without a label there, or whose label still reads as
        // the bare placeholder prints no name.
        const auto stillHidden = [&](const FuncDevRec& r, bool input, size_t i) {
            if (r.HiddenFlag != QLatin1String("1"))
                return false;
            if (!palette)
                return true;
            QLabel* l = nullptr;
            if (input && i < palette->Label1.size())
                l = palette->Label1[i];
            else if (!input && i < palette->Label3.size())
                l = palette->Label3[i];
            return !l || l->text() == QLatin1String("    :");
        };
        for (size_t i = 1; i < d.InDevList.size() && i - 1 < f.Label1.size(); ++i)
            f.Label1[i - 1]->setText(stillHidden(d.InDevList[i], true, i) ? QString()
                                                                          : d.InDevList[i].DevAbbr);
        for (size_t j = 1; j < d.OutDevList.size() && j - 1 < f.Label10.size(); ++j)
            f.Label10[j - 1]->setText(stillHidden(d.OutDevList[j], false, j)
                                          ? QString()
                                          : d.OutDevList[j].DevAbbr);
        // Every row starts clean, the rows no device reaches included: they
        // print empty, without rings.
        for (auto& col : f.InMark)
            for (DevRing* r : col)
                r->hide();
        for (auto& col : f.OutMark)
            for (DevRing* r : col)
                r->hide();
        for (auto& col : f.InCell)
            for (QLabel* l : col)
                Back(l, kWindow);
        // Finds the row of the pin's device, then shows one ring for each slot bit; bits = 5
        // (binary 101) marks slots 1 and 3. Rings are only ever added, so several pins can serve
        // one device in any order. The lookup is handed the name boxes too, so keep it after the
        // names are written.
        const auto ring = [&](const DevPinRec& pin, bool input) {
            const int row = input ? MatchRow(d.InDevList, pin.DevName, f.Label1, false)
                                  : MatchRow(d.OutDevList, pin.DevName, f.Label10, false);
            if (row < 0)
                return;
            const unsigned bits = SlotsOf(pin.ParaValue, input);
            for (size_t s = 0; s < 8; ++s)
                if (bits & (1u << s))
                    (input ? f.InMark[s][size_t(row)] : f.OutMark[s][size_t(row)])->show();
        };
        for (const DevPinRec& p : d.DiPinIfu)
            ring(p, true);
        for (const DevPinRec& p : d.DiPinExt)
            ring(p, true);
        for (const DevPinRec& p : d.DoPinIfu)
            ring(p, false);
        for (const DevPinRec& p : d.DoPinExt)
            ring(p, false);
        // Flag 0, 1 or 2 belongs to row 0, 15 or 16: AutoFlag[1] of entry 2 being "1" turns slot 3
        // in row 15 grey. Any other value, an empty one included, prints white.
        static constexpr int kRows[3] = {0, 15, 16};
        for (size_t s = 0; s < 8; ++s)
            for (size_t flag = 0; flag < 3; ++flag)
                Back(f.InCell[s][size_t(kRows[flag])],
                     d.AutoOnTbl[s].AutoFlag[flag] == QLatin1String("1") ? kGrey : kWindow);
        return;
    }
    if (type != 14)
        return;
    for (int i = 8; i < 10; ++i) {
        f.Label21[size_t(i)]->setText(text[21]);
        f.Label22[size_t(i)]->setText(text[21]);
    }
    for (int i = 2; i < 6; ++i)
        f.Label26[size_t(i)]->setText(text[20]);
    // For type 14 the hidden flag alone decides; the palette is not asked.
    const auto name = [](const FuncDevRec& r) {
        return r.HiddenFlag == QLatin1String("1") ? QString() : r.DevAbbr;
    };
    for (size_t i = 1; i < d.InDevList.size() && i - 1 < f.Label33.size(); ++i)
        f.Label33[i - 1]->setText(name(d.InDevList[i]));
    for (size_t j = 1; j < d.OutDevList.size() && j - 1 < f.Label32.size(); ++j)
        f.Label32[j - 1]->setText(name(d.OutDevList[j]));
    // All thirty rows are reset, so those beyond the end of a list print white and without rings.
    for (size_t k = 0; k < 30; ++k) {
        for (QLabel* l : {f.Label33[k], f.Label32[k], f.Label40[k], f.Label41[k]})
            Back(l, kWindow);
        f.Shape20[k]->hide();
        f.Shape21[k]->hide();
    }
    for (const DevPinRec& p : d.DiPinIfu)
        if (const int row = MatchRow(d.InDevList, p.DevName, f.Label33, true); row >= 0)
            f.Shape20[size_t(row)]->show();
    for (const DevPinRec& p : d.DoPinIfu)
        if (const int row = MatchRow(d.OutDevList, p.DevName, f.Label32, true); row >= 0)
            f.Shape21[size_t(row)]->show();
    for (size_t i = 1; i < d.InDevList.size() && i - 1 < f.Label33.size(); ++i) {
        // InDevAuto runs parallel to InDevList and may be shorter; a missing entry counts as
        // empty. Empty leaves name and cell white, "0" gives a grey name with a white cell, and
        // "1" turns both grey.
        const QString state = i < d.InDevAuto.size() ? d.InDevAuto[i].AutoState : QString();
        Back(f.Label33[i - 1], state.isEmpty() ? kWindow : kGrey);
        Back(f.Label40[i - 1], f.Label30[state == QLatin1String("1") ? 2 : 1]->palette().color(
                                   QPalette::Window));
    }
}

} // namespace devassign
