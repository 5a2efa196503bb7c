/*
 * Shows the amplifier's input and output pins as rows of pin, slot and function labels, and lets
 * the user drop devices on them, clear them, and read, write or verify the whole assignment. The
 * tables in the shared DevState hold the assignment: DataDsp copies them to the labels, SetDevData
 * encodes a label's device back into its table row, and GetDspData shows a slot and device code.
 * Form_Load opens the window only beside a loaded palette window, and the two close together. Type
 * 12 has two units, chosen by CurUnit; type 14 has one set of tables and one pin that Option1
 * places among the inputs or the outputs.
 */
#include "devassign/pinwin.h"

#include "devassign/codec.h"
#include "devassign/devlink.h"
#include "devassign/pairstate.h"
#include "devassign/palette.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "platform/caught.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace devassign {

namespace {

constexpr int kPinwinStyleExcl = 48;

// Positions here are in twips, 15 to a pixel at 96 dpi. The division drops any remainder, so 11010
// becomes 734 pixels and 6960 becomes 464.
int PinwinTw(int twips) {
    return twips / 15;
}

// Pixels between a pin name and its slot.
constexpr int SlotIndent = 6;

QLabel* MakeLabel(QWidget* parent, int left, int top, int width, int height = 240) {
    auto* l = new QLabel(parent);
    l->setGeometry(PinwinTw(left), PinwinTw(top), PinwinTw(width), PinwinTw(height));
    // Without this a label would not paint its Window colour, and the row marks set by SetRowColor
    // would stay invisible.
    l->setAutoFillBackground(true);
    return l;
}

// Hourglass while the window talks to the amplifier; the normal pointer on
// every way out.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

bool IsType12() {
    return sslink::Sys().AmpType == 12;
}

// On type 14 this pin can stand on the input or the output side, and Option1 tells which. Rows are
// matched by this exact text, both in the tables and on the labels.
QString PinwinDualPin() {
    return QStringLiteral("CN1A-19");
}

// The 16-bit sum of a parameter number and an offset, as the tables keep it.
int ParaSum(int base, int offset) {
    const int v = base + offset;
    // The sum is made in int, so a result outside 16 bits is caught here instead of wrapping:
    // 32767 + 1 throws ErrOverflow.
    if (v < -32768 || v > 32767)
        throw sslink::RunError(sslink::ErrOverflow, QStringLiteral("parameter number"));
    return v;
}

template <size_t N> DevPinRec& At(std::array<DevPinRec, N>& t, int row) {
    // The negative test comes before the conversion to size_t, which would turn -1 into a huge
    // index.
    if (row < 0 || size_t(row) >= N)
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("pin row"));
    return t[size_t(row)];
}

void ShowRunError(const sslink::RunError& e) {
    sslink::MsgShow("0039", QString::number(e.number()), kPinwinStyleExcl);
}

} // namespace

const QColor FUNCDEV2_frm::ConflictColor = QColor(255, 0, 0);

FUNCDEV2_frm::FUNCDEV2_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setFixedSize(PinwinTw(11010), PinwinTw(6960));
    Label9 = MakeLabel(this, 240, 120, 1200); // up to the unit list, not over it
    Combo1 = new QComboBox(this);
    Combo1->setGeometry(PinwinTw(1440), PinwinTw(120), PinwinTw(1335), PinwinTw(300));
    Label15 = MakeLabel(this, 1440, 120, 1455);
    Label15->hide();
    Label18 = MakeLabel(this, 3000, 120, 1215);
    Label17 = MakeLabel(this, 4320, 120, 6500);
    Label8[0] = MakeLabel(this, 1560, 600, 3135);
    Label8[1] = MakeLabel(this, 7320, 600, 3015);
    // Nine headings form three blocks of pin, slot and function: two blocks for the inputs and one
    // for the outputs.
    const int headLeft[9] = {120, 915, 1680, 3555, 4350, 5115, 7200, 8205, 8970};
    const int headWidth[9] = {795, 765, 1875, 795, 765, 1875, 1005, 765, 1875};
    for (int i = 0; i < 9; ++i)
        Label7[size_t(i)] = MakeLabel(this, headLeft[i], 945, headWidth[i]);
    // The slot column stands a little clear of the pin names before it.
    for (int i : {1, 4, 7})
        Label7[size_t(i)]->setIndent(SlotIndent);
    for (int r = 0; r < 42; ++r) {
        // Rows 0 to 19 fill the left input block and the later ones the right. Row 25 gives 25 %
        // 20 = 5, so its top is 1200 + 240 * 5 = 2400 twips, in the block that starts at 3555.
        const int top = 1200 + 240 * (r % 20);
        const bool right = r >= 20;
        Label1[size_t(r)] = MakeLabel(this, right ? 3555 : 120, top, 795);
        Label2[size_t(r)] = MakeLabel(this, right ? 4350 : 915, top, 765);
        Label2[size_t(r)]->setIndent(SlotIndent);
        Label3[size_t(r)] = MakeLabel(this, right ? 5115 : 1680, top, 1875);
        Label3[size_t(r)]->setProperty("row", r);
        Label3[size_t(r)]->installEventFilter(this);
        // Rows 40 and 41 would fold onto rows 20 and 21 by the same remainder, so they stay
        // hidden.
        if (r >= 40) {
            Label1[size_t(r)]->hide();
            Label2[size_t(r)]->hide();
            Label3[size_t(r)]->hide();
        }
    }
    for (int r = 0; r < 18; ++r) {
        const int top = 1200 + 240 * r;
        Label4[size_t(r)] = MakeLabel(this, 7200, top, 1005);
        Label5[size_t(r)] = MakeLabel(this, 8205, top, 765);
        Label5[size_t(r)]->setIndent(SlotIndent);
        Label6[size_t(r)] = MakeLabel(this, 8970, top, 1875);
        Label6[size_t(r)]->setProperty("row", r);
        Label6[size_t(r)]->installEventFilter(this);
        // Only type 12 can bring output rows 16 and 17 back, through ShowRows; LayoutInit limits
        // type 14 to 16 rows.
        if (r >= 16) {
            Label4[size_t(r)]->hide();
            Label5[size_t(r)]->hide();
            Label6[size_t(r)]->hide();
        }
    }
    Frame1 = new QGroupBox(this);
    Frame1->setGeometry(PinwinTw(7800), PinwinTw(3600), PinwinTw(2175), PinwinTw(1335));
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)] = new QRadioButton(Frame1);
        Option1[size_t(i)]->setGeometry(PinwinTw(240), PinwinTw(i == 0 ? 360 : 840), PinwinTw(1800),
                                        PinwinTw(300));
        // A radio button also sends toggled when it is switched off, so only the button that goes
        // on calls Option1_Click; otherwise one choice would run it twice.
        connect(Option1[size_t(i)], &QRadioButton::toggled, this,
                platform::Slot([this, i](bool on) {
                    if (on)
                        Option1_Click(i);
                }));
    }
    const int btnPos[4][2] = {{7320, 5160}, {9000, 5160}, {7320, 5760}, {9000, 5760}};
    for (int i = 0; i < 4; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setGeometry(PinwinTw(btnPos[i][0]), PinwinTw(btnPos[i][1]),
                                         PinwinTw(1500), PinwinTw(495));
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
    }
    Label11[0] = MakeLabel(this, 120, 6000, 7215);
    Label11[1] = MakeLabel(this, 120, 6255, 7215);
    // QComboBox sends activated for a choice by the user, not for setCurrentIndex. That is why
    // Form_Load calls Combo1_Click itself after setting the index.
    connect(Combo1, &QComboBox::activated, this, platform::Slot(this, &FUNCDEV2_frm::Combo1_Click));
    // Every cell of a pin row takes a device dragged from the palette.
    for (int side = 1; side <= 2; ++side)
        for (int r = 0; r < (side == 1 ? 42 : 18); ++r)
            for (int c = 0; c < 3; ++c) {
                QLabel* l = Cell(side, c, r);
                l->setAcceptDrops(true);
                l->setProperty("row", r);
                // The side is 1 or 2, never 0, because eventFilter reads 0 from any object without
                // this property and takes it as no drop target.
                l->setProperty("dropSide", side);
                // The function labels already have this filter. Qt moves a filter that is
                // installed again instead of calling it twice, so each event still arrives once.
                l->installEventFilter(this);
            }
    Label17->setObjectName(QStringLiteral("Label17"));
}

// Widens the slot and function columns to their longest text and moves everything to their right.
// It measures with the label font and reads DevText, so LayoutInit must have run. Growth is
// counted from the present widths, so columns that already fit give 0 and nothing moves.
void FUNCDEV2_frm::FitColumns() {
    const DevState& d = Dev();
    const QFontMetrics fm(Label3[0]->font());
    const auto widest = [&fm](const QStringList& texts) {
        int w = 0;
        for (const QString& t : texts)
            w = std::max(w, fm.horizontalAdvance(t.trimmed()));
        return w;
    };
    QStringList names{DevText.value(14), DevText.value(15)};
    for (const auto* list : {&d.InDevList, &d.OutDevList})
        for (const FuncDevRec& e : *list)
            names << e.DevName;
    // A little room beside the text, so that it never touches the next column.
    const int room = 8;
    // Type 14 shows no slot column: its pin names cover it.
    const bool noSlotColumn = sslink::Sys().AmpType == 14;
    const int slot = noSlotColumn ? 0
                                  : std::max(0, widest(d.InSlotList + d.OutSlotList) + SlotIndent +
                                                    room - Label2[0]->width());
    const int func = std::max(0, widest(names) + room - Label3[0]->width());
    if (slot == 0 && func == 0)
        return;
    // Each block moves by the growth of those before it. If the slot grows by 10 and the function
    // by 30, the second block moves by 40, the third by 80, and the window widens by 120.
    const int block = slot + func;
    const auto grow = [](QWidget* w, int dx, int dw) {
        w->setGeometry(w->x() + dx, w->y(), w->width() + dw, w->height());
    };
    // Each block of pin, slot and function columns: the slot widens, the
    // function moves past it and widens. Blocks after it move by what it grew.
    const auto fitBlock = [&](int shift, QLabel* pin, QLabel* slotCell, QLabel* funcCell) {
        grow(pin, shift, 0);
        grow(slotCell, shift, slot);
        grow(funcCell, shift + slot, func);
    };
    for (int b = 0; b < 3; ++b)
        fitBlock(b * block, Label7[size_t(3 * b)], Label7[size_t(3 * b + 1)],
                 Label7[size_t(3 * b + 2)]);
    for (int r = 0; r < 42; ++r)
        fitBlock(r >= 20 && r < 40 ? block : 0, Label1[size_t(r)], Label2[size_t(r)],
                 Label3[size_t(r)]);
    for (int r = 0; r < 18; ++r)
        fitBlock(2 * block, Label4[size_t(r)], Label5[size_t(r)], Label6[size_t(r)]);
    // These stand over or below the output block, so they move as far as that block does.
    for (QWidget* w : std::initializer_list<QWidget*>{Label8[1], Frame1, Command1[0], Command1[1],
                                                      Command1[2], Command1[3]})
        grow(w, 2 * block, 0);
    setFixedSize(width() + 3 * block, height());
}

// Finds the label of one cell: direction 1 is the input side and any other value the output side;
// column 0 is the pin, 1 the slot, 2 the function. A row or column out of range throws
// ErrSubscript, so the rest of the code can use the result without a null test.
QLabel* FUNCDEV2_frm::Cell(int direction, int column, int row) const {
    const bool in = direction == 1;
    if (row < 0 || row >= (in ? 42 : 18) || column < 0 || column > 2)
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("pin row"));
    const size_t r = size_t(row);
    if (in)
        return column == 0 ? Label1[r] : column == 1 ? Label2[r] : Label3[r];
    return column == 0 ? Label4[r] : column == 1 ? Label5[r] : Label6[r];
}

// One cell is enough to tell the colour of a row, because SetRowColor paints all three alike.
// Callers compare the result with the window's own background to see whether a row is marked.
QColor FUNCDEV2_frm::RowColor(int direction, int row) const {
    return Cell(direction, 2, row)->palette().color(QPalette::Window);
}

void FUNCDEV2_frm::SetRowColor(int direction, int row, const QColor& c) {
    for (QLabel* l : {Cell(direction, 0, row), Cell(direction, 1, row), Cell(direction, 2, row)}) {
        // The label's own palette is changed and put back, so that its text and other colours stay
        // as they were.
        QPalette p = l->palette();
        p.setColor(QPalette::Window, c);
        l->setPalette(p);
    }
}

// ---- layout and pin names --------------------------------------------------

bool FUNCDEV2_frm::LayoutInit() {
    const sslink::SysState& s = sslink::Sys();
    sslink::SetFormFont(this, -1);
    setFixedSize(PinwinTw(11010), PinwinTw(6960));
    // The list has 60 empty entries before it goes to DispTextLoad. The texts are then taken by
    // fixed position, up to 23 in this method.
    DevText = QStringList();
    for (int i = 0; i < 60; ++i)
        DevText << QString();
    if (!sslink::DispTextLoad(DevText, QStringLiteral("A201"), QStringLiteral("A3")))
        return false;
    setWindowTitle(DevText[1]);
    Label18->setText(DevText[13]);
    Label9->setText(DevText[2]);
    Label8[0]->setText(DevText[3]);
    Label8[1]->setText(DevText[4]);
    // The same three captions, entries 5 to 7, head each of the three blocks.
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            Label7[size_t(3 * k + c)]->setText(DevText[5 + c]);
    for (int i = 0; i < 4; ++i)
        Command1[size_t(i)]->setText(DevText[9 + i]);
    const bool notes = s.AmpType == 14 && s.ModelVariant == 2;
    for (int i = 0; i < 2; ++i) {
        Label11[size_t(i)]->setText(DevText[22 + i]);
        Label11[size_t(i)]->setVisible(notes);
    }
    if (s.AmpType == 14) {
        Label9->hide();
        Combo1->hide();
        // Each side gets one row for every full 23 bytes of its map file, but no more than
        // CarriedPins allows. A file of 800 bytes gives 34 rows at most. QFileInfo reports size 0
        // for a file that does not exist, which gives no rows.
        const QString sys = sslink::Link().SysPath;
        // Rows for the pins that the assignment parameters carry.
        DiMapCount =
            std::min(int(QFileInfo(sys + s.DipMapFile).size() / 23), CarriedPins(14, true));
        DoMapCount =
            std::min(int(QFileInfo(sys + s.DopMapFile).size() / 23), CarriedPins(14, false));
        for (int r = 0; r < 40; ++r) {
            Label1[size_t(r)]->hide();
            Label2[size_t(r)]->hide();
            Label3[size_t(r)]->hide();
            if (r < DiMapCount) {
                Label1[size_t(r)]->show();
                Label3[size_t(r)]->show();
                SetRowColor(1, r, palette().color(QPalette::Window));
                // The pin label is stretched over the hidden slot column: 795 + 765 = 1560 twips.
                // FitColumns counts on this when it leaves the slot growth at 0 for type 14.
                Label1[size_t(r)]->resize(PinwinTw(1560), Label1[size_t(r)]->height());
            }
        }
        // Headings 1 and 7 belong to the hidden slot columns, and 3 to 5 are those of the second
        // input block.
        for (int i : {1, 3, 4, 5, 7})
            Label7[size_t(i)]->hide();
        Label7[0]->resize(PinwinTw(1560), Label7[0]->height());
        for (int r = 0; r < 18; ++r) {
            Label4[size_t(r)]->hide();
            Label5[size_t(r)]->hide();
            Label6[size_t(r)]->hide();
            // The second test keeps rows 16 and 17 hidden however many rows the map file holds.
            if (r < DoMapCount && r < 16) {
                Label4[size_t(r)]->show();
                Label6[size_t(r)]->show();
                SetRowColor(2, r, palette().color(QPalette::Window));
                // As on the input side, the pin label covers its slot column: 1005 + 765 = 1770
                // twips.
                Label4[size_t(r)]->resize(PinwinTw(1770), Label4[size_t(r)]->height());
            }
        }
        Label7[6]->resize(PinwinTw(1770), Label7[6]->height());
        Frame1->setTitle(DevText[19]);
        Option1[0]->setText(DevText[20]);
        Option1[1]->setText(DevText[21]);
    }
    if (s.AmpType == 12) {
        Label8[0]->move(PinwinTw(1560), Label8[0]->y());
        // The list is emptied first so that a second layout would not add the two units again.
        // Item 0 stands for CurUnit 0 and item 1 for CurUnit 1.
        Combo1->clear();
        Combo1->addItem(DevText[17]);
        Combo1->addItem(DevText[18]);
        Frame1->hide();
    } else {
        Label8[0]->move(PinwinTw(360), Label8[0]->y());
        Frame1->show();
    }
    return DiDoPinRead() == QLatin1String("0");
}

QString FUNCDEV2_frm::DiDoPinRead() {
    const sslink::SysState& s = sslink::Sys();
    // The result is a text code, "0" for success. Any other code goes back to the caller before a
    // label is touched.
    const QString r = PinMapsRead(sslink::Link().SysPath, s.AmpType, s.DipMapFile, s.DopMapFile);
    if (r != QLatin1String("0"))
        return r;
    // This comes before the names are copied, so that the labels show the tables as they stand
    // after it.
    DropUncarriedPins(s.AmpType);
    const DevState& d = Dev();
    for (int i = 0; i < DiIfuRows; ++i) {
        const QString& n = d.DiPinIfu[size_t(i)].PinName;
        // The dual-use pin starts blank on both sides for type 14; Option1_Click or DataDsp writes
        // its name on the chosen side. While the label is blank, ClearPin ignores the row.
        Label1[size_t(i)]->setText(s.AmpType == 14 && n == PinwinDualPin() ? QString() : n);
    }
    for (int i = 0; i < DoIfuRows; ++i) {
        const QString& n = d.DoPinIfu[size_t(i)].PinName;
        Label4[size_t(i)]->setText(s.AmpType == 14 && n == PinwinDualPin() ? QString() : n);
    }
    return r;
}

// ---- opening, activation, closing -------------------------------------------

void FUNCDEV2_frm::SelectUnitStation() {
    sslink::SysState& s = sslink::Sys();
    StaText = QStringLiteral("-1");
    if (s.AmpType == 12) {
        // A station number that is not numeric text becomes 0 through toInt.
        sslink::StaSelect(StaText, s.UnitStaNo.trimmed().toInt(), 0);
        s.ActStation = StaText;
    } else {
        StaText.clear();
        s.ActStation.clear();
    }
}

// Loads the window in a fixed order and returns true only when every step succeeded. Each false
// return has set LoadFailed and DevOpenAbort and called DevPairAbort, so the palette does not stay
// open alone. Form_Activate looks at LoadFailed later.
bool FUNCDEV2_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    DevState& d = Dev();
    // closeEvent reads this flag after unloading the palette, and a 1 left from an earlier closing
    // would keep the window open.
    s.UnloadFlag[0] = 0;
    LoadFailed = 0;
    CurUnit = 0;
    // The pair opens together: without its palette (refused or failed) this
    // window has nothing to assign from.
    if ((s.AmpType != 12 && s.AmpType != 14) || s.DevOpenAbort == 1 ||
        !platform::WindowLoaded(QStringLiteral("FUNCDEV1_FRM"))) {
        s.DevOpenAbort = 1;
        LoadFailed = 1;
        DevPairAbort();
        return false;
    }
    auto abort = [&] {
        LoadFailed = 1;
        s.DevOpenAbort = 1;
        DevPairAbort();
        return false;
    };
    try {
        // The parameter numbers first: they decide which pins are offered.
        FuncDevParaLoad(sslink::Link().SysPath, s.AmpType, s.ModelVariant);
        if (!LayoutInit())
            return abort();
        if (!DevCmdRowLoad())
            return abort();
        d.ClearPins();
        DevInit(0);
        // Needs the texts and the font that LayoutInit has set, and the final window size, which
        // it then widens.
        FitColumns();
        // LayoutInit has already read the pin maps, but ClearPins and DevInit have run since, so
        // they are read again.
        if (DiDoPinRead() != QLatin1String("0"))
            return abort();
        GetInit();
        if (s.DevReadAtOpen == -1) {
            SelectUnitStation();
            // The gate stands before the first read: if it refuses, the opening is given up with
            // nothing read from the amplifier.
            if (!DevBlockGate(PrBlkChk()))
                return abort();
            if (s.AmpType == 12) {
                // CurUnit must be set before each read, because SetDevData chooses the tables to
                // fill by it. Both units are read and compared here, so a later change of unit
                // needs no new read.
                for (int unit = 0; unit < 2; ++unit) {
                    CurUnit = unit;
                    AllDevread();
                    // No row is being edited at this point, so neither side names one for the
                    // comparison. ClearPin, by contrast, names the row it is about to empty.
                    DiEditRow = DoEditRow = -1;
                    UnitCmp();
                }
                // Back to the first unit, to agree with the combo box, which starts at item 0.
                CurUnit = 0;
            } else {
                AllDevread();
            }
            AllautoRead();
        }
        if (s.AmpType == 12) {
            Combo1->setCurrentIndex(0);
            Combo1_Click(0);
        } else {
            DataDsp();
        }
    } catch (const sslink::RunError& e) {
        // The message appears only if nobody has given up the opening yet; an abort that is
        // already flagged is not reported a second time.
        if (s.DevOpenAbort == 0) {
            s.DevOpenAbort = 1;
            ShowRunError(e);
        }
        return abort();
    }
    return true;
}

void FUNCDEV2_frm::Form_Activate() {
    sslink::SysState& s = sslink::Sys();
    if (LoadFailed == 1) {
        DevPairAbort();
        return;
    }
    // Held while this window is active; Form_Deactivate and closeEvent release it again.
    s.MoniHold = 1;
    sslink::FileMenuEnable(1);
    // Any value but 0 selects the station here, while Form_Load reads the amplifier only for -1.
    if (s.DevReadAtOpen != 0)
        SelectUnitStation();
}

void FUNCDEV2_frm::Form_Deactivate() {
    sslink::SysState& s = sslink::Sys();
    sslink::FileMenuEnable(0);
    s.MoniHold = 0;
    if (s.AmpType != 12)
        return;
    // While a read is under way the station must not be changed, so the user gets a message and
    // this window comes back to the front. StaFixSelect is left out in that case.
    if (ReadBusy == 1) {
        sslink::MsgShow("0137", StaText + DevText.value(16), kPinwinStyleExcl);
        platform::WindowToFront(this);
        return;
    }
    sslink::StaFixSelect();
}

// Refuses by setting cancel to -1 and otherwise leaves the caller's value alone. closeEvent
// applies the same rule to its own event.
void FUNCDEV2_frm::QueryUnload(int& cancel) {
    if (ReadBusy == 1)
        cancel = -1; // the link is still waiting for this window's reply
}

void FUNCDEV2_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        sslink::SysState& s = sslink::Sys();
        if (ReadBusy == 1) {
            // The link is still waiting for this window's reply.
            e->ignore();
            return;
        }
        s.MoniHold = 0;
        // The two windows close each other. The palette flag says that the palette is already
        // closing, so it is not unloaded again; pinWindow is set around the call to say the same
        // of this window. Without the flags the two could call each other in turn.
        if (!Closing().palette) {
            Closing().pinWindow = true;
            const bool gone = platform::WindowUnload(QStringLiteral("FUNCDEV1_FRM"));
            Closing().pinWindow = false;
            // If the palette stays, this window stays too. Either sign is enough: the unload
            // reports failure or the flag has become 1.
            if (!gone || s.UnloadFlag[0] == 1) {
                e->ignore();
                return;
            }
        }
        sslink::FileMenuEnable(0);
        if (s.AmpType == 12) {
            sslink::StaFixSelect();
            s.ActStation = QStringLiteral("-1");
        }
        sslink::FormHook(this);
        e->accept();
    });
}

bool FUNCDEV2_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        const int side = o->property("dropSide").toInt();
        if (side != 0 && (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove)) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both kinds. A drag
            // without text is consumed but not accepted, and so cannot be dropped.
            auto* de = static_cast<QDragMoveEvent*>(e);
            if (de->mimeData() && de->mimeData()->hasText())
                de->acceptProposedAction();
            return true;
        }
        if (side != 0 && e->type() == QEvent::Drop) {
            auto* de = static_cast<QDropEvent*>(e);
            if (!de->mimeData() || !de->mimeData()->hasText())
                return true;
            de->acceptProposedAction();
            const int row = o->property("row").toInt();
            const QString caption = de->mimeData()->text();
            // Errors of the assignment are shown here and the event still counts as handled, so no
            // RunError from a drop leaves the filter.
            try {
                if (side == 1)
                    DiDragDrop(row, caption);
                else
                    DoDragDrop(row, caption);
            } catch (const sslink::RunError& err) {
                ShowRunError(err);
            }
            return true;
        }
        // The release of any mouse button counts as a click. The label itself is compared, since
        // pin and slot cells carry a row number too; a release on those goes on to the base class.
        if (e->type() == QEvent::MouseButtonRelease) {
            const int row = o->property("row").toInt();
            for (QLabel* l : Label3)
                if (l == o) {
                    Label3_Click(row);
                    return true;
                }
            for (QLabel* l : Label6)
                if (l == o) {
                    Label6_Click(row);
                    return true;
                }
        }
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

// ---- unit choice, buttons, dual-use pin, clearing ---------------------------

void FUNCDEV2_frm::ShowRows(int inputs, int outputs) {
    // Shows the first rows of each side and hides the others. The rows shown also get the plain
    // background, which wipes their conflict marks, so both callers run UnitCmp afterwards to
    // check again.
    const QColor back = palette().color(QPalette::Window);
    for (int r = 0; r < 40; ++r) {
        const bool on = r < inputs;
        Label1[size_t(r)]->setVisible(on);
        Label2[size_t(r)]->setVisible(on);
        Label3[size_t(r)]->setVisible(on);
        if (on)
            SetRowColor(1, r, back);
    }
    for (int r = 0; r < 18; ++r) {
        const bool on = r < outputs;
        Label4[size_t(r)]->setVisible(on);
        Label5[size_t(r)]->setVisible(on);
        Label6[size_t(r)]->setVisible(on);
        if (on)
            SetRowColor(2, r, back);
    }
}

void FUNCDEV2_frm::Combo1_Click(int index) {
    if (sslink::Sys().AmpType != 12)
        return;
    DevState& d = Dev();
    ClearDsp();
    Label15->setText(Combo1->itemText(index));
    if (index == 0 || index == 1) {
        // The unit is set before ShowRows, UnitCmp and DataDsp, so that they all work on the newly
        // chosen tables.
        CurUnit = index;
        d.DevUnitNo = index == 0 ? QStringLiteral("00") : QStringLiteral("01");
        ShowRows(index == 0 ? DiIfuRows : DiExtRows, index == 0 ? DoIfuRows : DoExtRows);
        DiEditRow = DoEditRow = -1;
        UnitCmp();
        if (DiErrCount != 0 || DoErrCount != 0)
            sslink::MsgShow("0192", QString(), kPinwinStyleExcl);
    }
    DataDsp();
    // DevFocusSkip works once: when set, it keeps the palette from coming to the front for this
    // call and is then reset.
    if (d.DevFocusSkip != 0)
        d.DevFocusSkip = 0;
    else if (QWidget* p = platform::WindowFind(QStringLiteral("FUNCDEV1_FRM")))
        platform::WindowToFront(p);
}

void FUNCDEV2_frm::Command1_Click(int index) {
    try {
        if (index == 0) {
            AllDevread();
            sslink::LabelClear(Label17);
            // The marks were of the pins the read replaced (a file's
            // included).
            if (sslink::Sys().AmpType == 12)
                MarkConflicts();
            else
                UnpaintRows();
        } else if (index == 1) {
            AllDevWrite();
        } else if (index == 2) {
            AllDevVerify();
        } else if (index == 3) {
            DevInit(1);
            sslink::LabelClear(Label17);
            if (sslink::Sys().AmpType != 12)
                UnpaintRows(); // a loaded file's marks go with its pins
            if (sslink::Sys().AmpType == 12) {
                // After the initial values the rows are shown plain again and checked for
                // conflicts, just as when a unit is chosen.
                ShowRows(CurUnit == 0 ? DiIfuRows : DiExtRows,
                         CurUnit == 0 ? DoIfuRows : DoExtRows);
                DiEditRow = DoEditRow = -1;
                UnitCmp();
                if (DiErrCount != 0 || DoErrCount != 0)
                    sslink::MsgShow("0192", QString(), kPinwinStyleExcl);
            }
        }
    } catch (const sslink::RunError&) {
        // A failed action ends without a message of this window's own.
    }
}

// Moves the dual-use pin to the inputs for index 0 and to the outputs for index 1. The device does
// not move with it: both table rows end with no device and the value "00", so the pin starts empty
// on its new side.
void FUNCDEV2_frm::Option1_Click(int index) {
    DevState& d = Dev();
    const QString none = DevText.value(14);
    // Only the dual-use pin's own rows move; rows beyond the pin map stay
    // empty and hidden.
    auto place = [&](auto& table, auto& pinLabels, auto& devLabels, int rows) {
        for (int r = 0; r < rows; ++r) {
            if (table[size_t(r)].PinName != PinwinDualPin())
                continue;
            // The row is found by its table name, because its label may still be blank.
            pinLabels[size_t(r)]->setText(PinwinDualPin());
            devLabels[size_t(r)]->setText(none);
            table[size_t(r)].DevName = none;
            table[size_t(r)].ParaValue = QStringLiteral("00");
        }
    };
    auto drop = [&](auto& table, auto& pinLabels, auto& devLabels, int rows) {
        for (int r = 0; r < rows; ++r) {
            // Here the label is tested, not the table, so a side that does not show the pin is
            // left alone. On the first choice both sides are blank and nothing is dropped.
            if (pinLabels[size_t(r)]->text() != PinwinDualPin())
                continue;
            pinLabels[size_t(r)]->clear();
            devLabels[size_t(r)]->clear();
            table[size_t(r)].DevName = none;
            table[size_t(r)].ParaValue = QStringLiteral("00");
        }
    };
    if (index == 0) {
        place(d.DiPinIfu, Label1, Label3, DiIfuRows);
        drop(d.DoPinIfu, Label4, Label6, DoIfuRows);
    } else {
        place(d.DoPinIfu, Label4, Label6, DoIfuRows);
        drop(d.DiPinIfu, Label1, Label3, DiIfuRows);
    }
    // Marks (of a loaded file) follow the pin to its side: checked afresh,
    // quietly, as the pin now stands.
    const QColor back = palette().color(QPalette::Window);
    bool marked = false;
    // One row that differs from the background is enough to end the search. The output side is
    // looked at only up to row 15.
    for (int r = 0; r < 40 && !marked; ++r)
        marked = RowColor(1, r) != back || (r < 16 && RowColor(2, r) != back);
    if (marked) {
        UnpaintRows();
        DiEditRow = DoEditRow = -1;
        UnitCmp();
    }
}

void FUNCDEV2_frm::Label3_Click(int row) {
    ClearPin(1, row);
}

void FUNCDEV2_frm::Label6_Click(int row) {
    ClearPin(2, row);
}

// Empties one pin after a click on its function cell. Rows without a pin name are ignored, which
// includes the dual-use pin on the side it is not on. A row that already has no device only loses
// its mark, and in both cases the palette comes to the front.
void FUNCDEV2_frm::ClearPin(int direction, int r) {
    const bool in = direction == 1;
    if (r < 0 || r >= (in ? 40 : 16))
        return;
    QLabel* pin = in ? Label1[size_t(r)] : Label4[size_t(r)];
    QLabel* slot = in ? Label2[size_t(r)] : Label5[size_t(r)];
    QLabel* dev = in ? Label3[size_t(r)] : Label6[size_t(r)];
    if (pin->text().isEmpty())
        return;
    const QColor back = palette().color(QPalette::Window);
    try {
        if (dev->text() != DevText.value(14)) {
            // The comparison runs before the device is removed, with this row as the edited one,
            // to find the row it clashes with.
            if (RowColor(direction, r) != back) {
                DiEditRow = in ? r : -1;
                DoEditRow = in ? -1 : r;
                UnitCmp();
                const int errs = in ? DiErrCount : DoErrCount;
                const int partner = in ? DiPartnerRow : DoPartnerRow;
                // With exactly two rows in conflict, emptying this one also settles the partner,
                // so its mark goes. With three, the other two still clash and keep theirs.
                if (errs == 2 && partner >= 0)
                    SetRowColor(direction, partner, back);
            }
            slot->setText(QStringLiteral("-"));
            // SetDevData takes the device name from this label, so DevText 15 stands here only for
            // the call and DevText 14 replaces it afterwards.
            dev->setText(DevText.value(15));
            // Outside type 12 two neighbouring pins share one parameter, and the offset is half
            // the row: rows 6 and 7 both give 3. Type 12 passes a slot instead.
            SetDevData(direction, r, IsType12() ? QStringLiteral("-") : QString::number(r / 2));
            dev->setText(DevText.value(14));
        }
    } catch (const sslink::RunError& e) {
        ShowRunError(e);
    }
    // Also reached after an error, so the row loses its mark either way.
    SetRowColor(direction, r, back);
    if (QWidget* p = platform::WindowFind(QStringLiteral("FUNCDEV1_FRM")))
        platform::WindowToFront(p);
}

// ---- codec -----------------------------------------------------------------

void FUNCDEV2_frm::SetDevData(int direction, int row, const QString& slot) {
    // The device name comes from the function label, so a caller must set that label first. Both
    // references are to the same DevState: d for looking up, w for storing.
    const DevState& d = Dev();
    DevState& w = Dev();
    const bool in = direction == 1;
    const QString s = Cell(direction, 2, row)->text();
    const std::vector<FuncDevRec>& list = in ? d.InDevList : d.OutDevList;
    const QString none = DevText.value(14);
    if (IsType12()) {
        // A type 12 value is built from the slot number, a "0" and the device key, in that order.
        // With no device the key part is "00".
        QString value = GetSlotNO(1, slot, direction) + QStringLiteral("0");
        if (s == none) {
            value += QStringLiteral("00");
        } else {
            // An empty cell begins every name: the no-device entry 0.
            const int i = DevIndexByName(list, s);
            if (i >= 0)
                value += PackKey(list[size_t(i)].DevCode);
        }
        // Stays null for a CurUnit other than 0 or 1, and then nothing is stored.
        DevPinRec* rec = nullptr;
        int first = 0;
        if (CurUnit == 0) {
            rec = in ? &At(w.DiPinIfu, row) : &At(w.DoPinIfu, row);
            first = FuncDevNo(in ? 1 : 3);
        } else if (CurUnit == 1) {
            rec = in ? &At(w.DiPinExt, row) : &At(w.DoPinExt, row);
            first = FuncDevNo(in ? 7 : 9);
        }
        if (!rec)
            return;
        // Type 12 has one parameter for each pin, so the row is the offset: if the first number
        // were 100, row 5 would get 105.
        rec->ParaNo = ParaSum(first, row);
        rec->DevName = s;
        rec->SlotText = slot;
        rec->ParaValue = value;
        return;
    }
    DevPinRec& rec = in ? At(w.DiPinIfu, row) : At(w.DoPinIfu, row);
    QString value;
    QString name = s;
    // An empty cell counts as no device, so the row is stored with the same name and "00" value as
    // a cleared one.
    if (s == none || s.isEmpty()) {
        name = none;
        value = QStringLiteral("00");
    } else {
        const int i = DevIndexByName(list, s);
        if (i >= 0)
            value = PackKey(list[size_t(i)].DevCode);
    }
    // Outside type 12 the slot argument is no slot name but the offset of the parameter, such as
    // the half row number from ClearPin.
    rec.ParaNo = ParaSum(slot.trimmed().toInt(), FuncDevNo(in ? 1 : 3));
    rec.DevName = name;
    rec.SlotText = slot;
    rec.ParaValue = value;
}

// Changes only labels; the tables are left to SetDevData.
void FUNCDEV2_frm::GetDspData(int row, const QString& slotChar, const QString& code,
                              int direction) {
    const DevState& d = Dev();
    const bool in = direction == 1;
    QLabel* slot = Cell(direction, 1, row);
    QLabel* dev = Cell(direction, 2, row);
    if (IsType12())
        slot->setText(GetSlotNO(0, slotChar, in ? 1 : 2));
    const std::vector<FuncDevRec>& list = in ? d.InDevList : d.OutDevList;
    const int i = DevIndexByKey(list, code);
    if (i < 0)
        return; // a code no device has: the cell keeps what it showed
    if (code == QLatin1String("00")) {
        if (IsType12())
            slot->setText(QStringLiteral("-"));
        dev->setText(DevText.value(14));
    } else {
        dev->setText(list[size_t(i)].DevName.trimmed());
    }
    if (!IsType12()) {
        QLabel* pin = Cell(direction, 0, row);
        // The dual-use pin has a blank name on the side it is not on, so its function cell is
        // blanked as well instead of saying that no device is assigned.
        if (pin->text().isEmpty() && !Option1[in ? 0 : 1]->isChecked())
            dev->clear();
    }
}

// Only the labels are emptied. The tables keep the assignment, and DataDsp can draw it again.
void FUNCDEV2_frm::ClearDsp() {
    for (int r = 0; r < 40; ++r) {
        Label2[size_t(r)]->clear();
        Label3[size_t(r)]->clear();
    }
    for (int r = 0; r < 16; ++r) {
        Label5[size_t(r)]->clear();
        Label6[size_t(r)]->clear();
    }
}

void FUNCDEV2_frm::DataDsp() {
    const DevState& d = Dev();
    const QString none = DevText.value(14);
    // Entry 0 of a device list stands for no device, so its name is what an unassigned row is
    // compared with. An empty list gives an empty name.
    auto firstName = [](const std::vector<FuncDevRec>& l) {
        return l.empty() ? QString() : l[0].DevName.trimmed();
    };
    auto ltrim = [](const QString& s) {
        int i = 0;
        while (i < s.size() && s[i] == ' ')
            ++i;
        return s.mid(i);
    };
    if (IsType12()) {
        auto draw = [&](const auto& table, auto& pin, auto& slot, auto& dev,
                        const std::vector<FuncDevRec>& list) {
            // The loop runs over the whole table, so no table may have more rows than its label
            // arrays: 42 for inputs and 18 for outputs.
            for (size_t r = 0; r < table.size(); ++r) {
                pin[r]->setText(table[r].PinName);
                if (ltrim(table[r].DevName) != firstName(list)) {
                    slot[r]->setText(table[r].SlotText.trimmed());
                    dev[r]->setText(table[r].DevName.trimmed());
                } else {
                    slot[r]->setText(QStringLiteral("-"));
                    dev[r]->setText(none);
                }
            }
        };
        if (CurUnit == 0) {
            draw(d.DiPinIfu, Label1, Label2, Label3, d.InDevList);
            draw(d.DoPinIfu, Label4, Label5, Label6, d.OutDevList);
        } else if (CurUnit == 1) {
            draw(d.DiPinExt, Label1, Label2, Label3, d.InDevList);
            draw(d.DoPinExt, Label4, Label5, Label6, d.OutDevList);
        }
        return;
    }
    auto draw14 = [&](const auto& table, auto& pin, auto& dev, const std::vector<FuncDevRec>& list,
                      QRadioButton* opt) {
        for (size_t r = 0; r < table.size(); ++r) {
            // With neither option chosen the pin is blank on both sides. Its table rows are not
            // changed here.
            if (table[r].PinName == PinwinDualPin() && !opt->isChecked()) {
                pin[r]->clear();
                dev[r]->clear();
                continue;
            }
            pin[r]->setText(table[r].PinName);
            // Only the name of entry 0 needs replacing by the text for no device. Rows that
            // SetDevData or Option1_Click emptied already hold that text and are shown as they
            // are.
            const bool empty = !list.empty() && table[r].DevName == list[0].DevName;
            dev[r]->setText(empty ? none : table[r].DevName.trimmed());
        }
    };
    draw14(d.DiPinIfu, Label1, Label3, d.InDevList, Option1[0]);
    draw14(d.DoPinIfu, Label4, Label6, d.OutDevList, Option1[1]);
}

} // namespace devassign
