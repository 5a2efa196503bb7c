/*
 * Shows which input devices switch on automatically, beside a map of the devices the pins carry,
 * and lets the user change the settings. The constructor builds the widgets for types 12 and 14,
 * and Form_Load adds the texts and notes which rows exist. ShapeInit, DevMapMake and PaintAuto
 * then draw from the tables in Dev(), in that order, since ShapeInit clears what the other two put
 * on. Clicks, reading and initialising change AutoOnTbl (type 12) or InDevAuto (type 14). A cell's
 * background is state as well as display, because a click decides by the colour it finds.
 */
#include "devassign/autowin.h"
#include "devassign/devlink.h"
#include "devassign/devmatrix.h"

#include "devassign/codec.h"
#include "devassign/devring.h"
#include "devassign/palette.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "platform/caught.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

namespace devassign {

namespace {

constexpr int kAutowinStyleExcl = 48;
// Distance in bytes from one definition record to the next; AutoInit uses the first 69 bytes of
// each.
constexpr int kDefRecLen = 71;

// The remainder is dropped, so only multiples of 15 convert exactly: 345 gives 23 pixels, while
// 1450 gives 96.
int AutowinTw(int twips) {
    return twips / 15;
}

// A hidden device gets a blank name but keeps its row, so rows and list indexes stay in step.
QString Caption(const FuncDevRec& r) {
    return r.HiddenFlag == QLatin1String("1") ? QString() : r.DevAbbr;
}

// Only a boxed cell fills its background, so SetBack has a visible effect on boxed cells alone.
QLabel* Cell(QWidget* parent, int x, int y, int w, int h, bool boxed) {
    auto* l = new QLabel(parent);
    l->setGeometry(AutowinTw(x), AutowinTw(y), AutowinTw(w), AutowinTw(h));
    if (boxed) {
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        l->setAlignment(Qt::AlignCenter);
    }
    return l;
}

// Changes the background role only and leaves the text role, which holds the assigned mark, as it
// was.
void SetBack(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, c);
    l->setPalette(p);
}

} // namespace

// The designed colours, used while the window is built. Later painting reads them back from the
// legend samples, so legend and cells cannot drift apart.
const QColor DEVCHK_FRM::OffColor(255, 255, 255);
const QColor DEVCHK_FRM::OnColor(192, 192, 192);
const QColor DEVCHK_FRM::MarkColor(255, 0, 0);

namespace {

// Starts hidden. It must be made after the cell it marks, because a later sibling is drawn above
// an earlier one.
DevRing* AutowinRing(QWidget* parent, int x, int y) {
    auto* r = new DevRing(parent);
    r->setGeometry(AutowinTw(x), AutowinTw(y), AutowinTw(240), AutowinTw(240));
    r->hide();
    return r;
}

// A cell's text colour lives in the Text role: the cells show no caption,
// and their border, drawn in the window-text colour, stays black.
void SetColors(QLabel* l, const QColor& back, const QColor& text) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::Text, text);
    l->setPalette(p);
}

// Leaves the background alone, since that holds the on or off state of the cell.
void SetText(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::Text, c);
    l->setPalette(p);
}

// Reads back the on or off state that SetBack stored as a colour.
QColor BackOf(const QLabel* l) {
    return l->palette().color(QPalette::Window);
}

} // namespace

// Builds the layouts of both types at once; ShapeInit later shows the one that fits the amplifier.
// Texts, names and row visibility are not set here, as they depend on tables that Form_Load reads.
DEVCHK_FRM::DEVCHK_FRM(QWidget* parent) : platform::Form<QWidget>(parent) {
    setObjectName(QStringLiteral("DEVCHK_FRM"));
    QPalette white = palette();
    white.setColor(QPalette::Window, OffColor);
    setPalette(white);
    setAutoFillBackground(true);
    const QColor plain = palette().color(QPalette::WindowText);
    // Type 12: the input matrix on the left, the output matrix on the right;
    // rows and columns at a pitch of 345 twips, the 360-twip cells sharing
    // their borders.
    for (int m = 0; m < 2; ++m) {
        // The cells start right after the name column: 360 + 840 = 1200 and 4320 + 840 = 5160.
        const int x = m == 0 ? 360 : 4320, cells = m == 0 ? 1200 : 5160;
        Label28[size_t(m)] = Cell(this, x, 0, 3615, 255, false);
        Label26[size_t(m)] = Cell(this, x, 240, 840, 600, true);
        Label26[size_t(m)]->setWordWrap(true);
        Label25[size_t(m)] = Cell(this, cells, 240, 2775, 255, true);
        auto& numbers = m == 0 ? Label21 : Label22;
        for (int k = 0; k < 8; ++k)
            numbers[size_t(k)] = Cell(this, cells + 345 * k, 480, 360, 360, true);
    }
    for (int r = 0; r < 19; ++r) {
        const int y = 840 + 345 * r;
        Label1[size_t(r)] = Cell(this, 360, y, 840, 360, true);
        // The three rows the amplifier can switch on by itself.
        if (r == 0 || r == 15 || r == 16)
            SetBack(Label1[size_t(r)], OnColor);
        for (int k = 0; k < 8; ++k) {
            InCell[size_t(k)][size_t(r)] = Cell(this, 1200 + 345 * k, y, 360, 360, true);
            // Input cells report their mouse events to eventFilter. The output cells get no
            // filter, so a click on them changes nothing.
            InCell[size_t(k)][size_t(r)]->installEventFilter(this);
            InMark[size_t(k)][size_t(r)] = AutowinRing(this, 1260 + 345 * k, y + 60);
        }
    }
    for (int r = 0; r < 10; ++r) {
        const int y = 840 + 345 * r;
        Label10[size_t(r)] = Cell(this, 4320, y, 840, 360, true);
        for (int k = 0; k < 8; ++k) {
            OutCell[size_t(k)][size_t(r)] = Cell(this, 5160 + 345 * k, y, 360, 360, true);
            OutMark[size_t(k)][size_t(r)] = AutowinRing(this, 5220 + 345 * k, y + 60);
        }
    }
    // Type 14: panels over the matrices, two columns of fifteen devices each.
    Frame1 = new QFrame(this);
    Frame1->setGeometry(AutowinTw(270), AutowinTw(210), AutowinTw(3915), AutowinTw(7215));
    Frame2 = new QFrame(this);
    Frame2->setGeometry(AutowinTw(4320), AutowinTw(180), AutowinTw(3645), AutowinTw(6015));
    // The panels begin at 210 and 180 twips, above the titles' lower edge at 255, so the titles
    // are put on top.
    for (QLabel* l : Label28)
        l->raise();
    // Column headings inside the panels; they take entries 2 to 5 of Label26 and entries 8 and 9
    // of Label21 and Label22, after those of the matrices.
    for (int c = 0; c < 2; ++c) {
        Label26[size_t(2 + c)] = Cell(Frame1, 600 + 1440 * c, 270, 840, 360, true);
        Label21[size_t(8 + c)] = Cell(Frame1, 1440 + 1440 * c, 270, 600, 360, true);
        Label26[size_t(4 + c)] = Cell(Frame2, 330 + 1440 * c, 300, 840, 360, true);
        Label22[size_t(8 + c)] = Cell(Frame2, 1170 + 1440 * c, 300, 600, 360, true);
    }
    for (int r = 0; r < 30; ++r) {
        // Row 20, for example, goes to the second column at 20 % 15 = 5, so its input cell lies at
        // 630 + 5 * 345 = 2355 twips.
        const int c = r < 15 ? 0 : 1;
        const int yi = 630 + 345 * (r % 15), yo = 660 + 345 * (r % 15);
        Label31[size_t(r)] = Cell(Frame1, 600 + 1440 * c, yi, 840, 360, true);
        Label40[size_t(r)] = Cell(Frame1, 1440 + 1440 * c, yi, 600, 360, true);
        // For type 14 this box is the switch; the name beside it gets no filter.
        Label40[size_t(r)]->installEventFilter(this);
        Shape20[size_t(r)] = AutowinRing(Frame1, 1620 + 1440 * c, yi + 60);
        Label32[size_t(r)] = Cell(Frame2, 330 + 1440 * c, yo, 840, 360, true);
        Label41[size_t(r)] = Cell(Frame2, 1170 + 1440 * c, yo, 600, 360, true);
        Shape21[size_t(r)] = AutowinRing(Frame2, 1350 + 1440 * c, yo + 60);
    }
    // The legend: its four samples hold the colours the display paints with.
    static constexpr int kLegendTop[4] = {570, 1050, 1560, 2040};
    for (int i = 0; i < 4; ++i) {
        Label29[size_t(i)] = Cell(this, i == 3 ? 8040 : 8160, kLegendTop[i],
                                  i == 3   ? 1665
                                  : i == 2 ? 1450
                                           : 1560,
                                  i == 3 ? 495 : 375, false);
        Label29[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label29[size_t(i)]->setWordWrap(true);
        Label30[size_t(i)] = Cell(this, 9720, 480 + 480 * i, 735, 375, true);
        // The painting code depends on these samples: sample 1 supplies the off background and the
        // plain text colour, sample 2 the on background, and sample 0 the text colour of an
        // assigned device.
        SetColors(Label30[size_t(i)], i >= 2 ? OnColor : OffColor,
                  i == 0 || i == 3 ? MarkColor : plain);
    }
    // These two rings belong to samples 0 and 3 and are shown at once; ShapeInit does not hide
    // them.
    Shape9 = AutowinRing(this, 9960, 555);
    Shape9->show();
    Shape10 = AutowinRing(this, 9960, 1995);
    Shape10->show();
    for (int i = 0; i < 5; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setGeometry(AutowinTw(8400), AutowinTw(3000 + 600 * i),
                                         AutowinTw(1920), AutowinTw(450));
        // The index is captured by value, so each button keeps its own number after the loop ends.
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
    }
}

// The off colour as the legend shows it. Painting and click tests both go through here, which
// makes the comparison in the click handlers exact.
QColor DEVCHK_FRM::Off() const {
    return BackOf(Label30[1]);
}

// The on colour, taken from the legend in the same way.
QColor DEVCHK_FRM::On() const {
    return BackOf(Label30[2]);
}

// Returns false to refuse the window: for another amplifier type, when the texts cannot be loaded,
// when the block check fails or when a run error occurs. DevChkClose becomes 1 only for the block
// check, which tells that case from the others.
bool DEVCHK_FRM::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    sslink::SetFormFont(this, -1);
    DevChkClose = 0;
    if (s.AmpType != 12 && s.AmpType != 14)
        return false;
    DevChkText = QStringList();
    // Entries 0 to 100 exist before the load; the fixed indexes below go up to 21.
    for (int i = 0; i <= 100; ++i)
        DevChkText << QString();
    if (!sslink::DispTextLoad(DevChkText, QStringLiteral("A301"), QStringLiteral("A4")))
        return false;
    setWindowTitle(DevChkText[1]);
    for (int m = 0; m < 2; ++m) {
        Label28[size_t(m)]->setText(DevChkText[2 + m]);
        Label25[size_t(m)]->setText(DevChkText[4]);
        Label26[size_t(m)]->setText(DevChkText[5]);
    }
    for (int i = 0; i < 4; ++i) {
        Label29[size_t(i)]->setText(DevChkText[6 + i]);
        Command1[size_t(i)]->setText(DevChkText[11 + i]);
    }
    Command1[4]->setText(s.BtnText[3]);
    for (int k = 0; k < 8; ++k) {
        Label21[size_t(k)]->setText(QString::number(k + 1));
        Label22[size_t(k)]->setText(QString::number(k + 1));
    }
    for (int i = 2; i < 6; ++i)
        Label26[size_t(i)]->setText(DevChkText[20]);
    for (int i = 8; i < 10; ++i) {
        Label21[size_t(i)]->setText(DevChkText[21]);
        Label22[size_t(i)]->setText(DevChkText[21]);
    }
    // Rows the device lists do not reach stay hidden, as do input rows 17
    // and 18 of type 12, which the window has no room for.
    const DevState& d = Dev();
    // Entry 0 of each list is no device, hence the minus one. The size is made signed first, so an
    // empty list gives -1 and shows no row instead of wrapping to a huge count.
    const int ins = int(d.InDevList.size()) - 1, outs = int(d.OutDevList.size()) - 1;
    for (int r = 0; r < 19; ++r) {
        const bool on = r < ins && r < 17;
        // The answer is kept as a property because isVisible would not do: ShapeInit hides these
        // widgets for the other type and must still know later which rows exist.
        Label1[size_t(r)]->setProperty("rowShown", on);
        for (int k = 0; k < 8; ++k)
            InCell[size_t(k)][size_t(r)]->setProperty("rowShown", on);
    }
    for (int r = 0; r < 10; ++r) {
        Label10[size_t(r)]->setProperty("rowShown", r < outs);
        for (int k = 0; k < 8; ++k)
            OutCell[size_t(k)][size_t(r)]->setProperty("rowShown", r < outs);
    }
    for (int r = 0; r < 30; ++r) {
        for (QLabel* l : {Label31[size_t(r)], Label40[size_t(r)]})
            l->setProperty("rowShown", r < ins);
        for (QLabel* l : {Label32[size_t(r)], Label41[size_t(r)]})
            l->setProperty("rowShown", r < outs);
    }
    // Comes before DevMapMake, which hands the name boxes to MatchRow.
    NamesInit();
    sslink::FitFrame(this, QSize(AutowinTw(10680), AutowinTw(7845)));
    try {
        // Only with this setting is the amplifier asked before the window opens; otherwise the
        // display comes from the tables alone.
        if (s.DevReadAtOpen == -1) {
            SelectStation();
            if (!DevBlockGate(PrBlkChk())) {
                // Only this window is refused: the pin window beside it
                // keeps its edits. A link failure has shown its own message.
                DevChkClose = 1;
                return false;
            }
        }
    } catch (const sslink::RunError& e) {
        // Run errors from the link or the tables end here as a message with their number, and the
        // load is refused.
        sslink::MsgShow("0039", QString::number(e.number()), kAutowinStyleExcl);
        return false;
    }
    ShapeInit();
    DevMapMake();
    sslink::FileMenuEnable(0);
    return true;
}

// Writes device j into row j - 1 of the boxes for the current type. Devices beyond the last box
// are passed over: with type 14 the 31st has j - 1 = 30 and finds no label. Names are written at
// load only, not on each activation.
void DEVCHK_FRM::NamesInit() {
    const DevState& d = Dev();
    const bool t12 = sslink::Sys().AmpType == 12;
    for (size_t j = 1; j < d.InDevList.size(); ++j) {
        QLabel* l = t12 ? (j - 1 < Label1.size() ? Label1[j - 1] : nullptr)
                        : (j - 1 < Label31.size() ? Label31[j - 1] : nullptr);
        if (l)
            l->setText(Caption(d.InDevList[j]));
    }
    for (size_t j = 1; j < d.OutDevList.size(); ++j) {
        QLabel* l = t12 ? (j - 1 < Label10.size() ? Label10[j - 1] : nullptr)
                        : (j - 1 < Label32.size() ? Label32[j - 1] : nullptr);
        if (l)
            l->setText(Caption(d.OutDevList[j]));
    }
}

// Chooses the station for the exchanges that follow. With type 12 DevChkSta, as StaSelect leaves
// it, also becomes the program-wide ActStation. With type 14 it stays "-1" and ActStation is not
// touched.
void DEVCHK_FRM::SelectStation() {
    sslink::SysState& s = sslink::Sys();
    DevChkSta = QStringLiteral("-1");
    if (s.AmpType == 12) {
        sslink::StaSelect(DevChkSta, s.UnitStaNo.trimmed().toInt(), 0);
        s.ActStation = DevChkSta;
    }
}

// Asks for one data item and returns its value as text; an empty string means that the exchange
// failed or the reply was too short. The last byte used is number 9, hence the minimum of 10.
// Bytes 2 and 3 steer the conversion and bytes 4 to 9 hold the value. dispType may be null and is
// written only on success.
QString DEVCHK_FRM::Dataget(const QByteArray& cmd, const QByteArray& dataNo, QByteArray* dispType) {
    QByteArray reply;
    if (!DevAsk(DevChkSta, cmd, dataNo, 13, reply) || reply.size() < 10)
        return QString();
    if (dispType)
        *dispType = reply.mid(2, 2);
    return DevValueText(reply[2], reply[3], reply.mid(4, 6));
}

// Returns "0" when the block is open, "1" when it is not and an empty string when no value came;
// DevBlockGate turns that into a decision. It can throw, so callers need a handler for RunError.
QString DEVCHK_FRM::PrBlkChk() {
    const sslink::SysState& s = sslink::Sys();
    // The entry used is number 1, so the table needs at least two.
    if (s.AnaTbl.size() < 2)
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("analyser table"));
    const int no = s.AnaTbl[1].No.trimmed().toInt();
    const QString v = Dataget(DevCmd(0), DevDataNo(no));
    if (v.isEmpty())
        return QString();
    return DevBlockOpen(s.AmpType, v) ? QStringLiteral("0") : QStringLiteral("1");
}

// Reads the automatic-ON settings from the amplifier into the tables. The steps are a first
// exchange, the block check, all the values, then the tables and the colours. The window can be
// gone by the time a reply is in, so the guarded pointer is tested before members are used again.
void DEVCHK_FRM::AllautoRead() {
    sslink::SysState& s = sslink::Sys();
    QPointer<DEVCHK_FRM> self(this);
    try {
        DevBusy busy(AutoReadBusy);
        // The command row holds two parts of two characters each, at positions 0 and 3; position 2
        // is skipped.
        const QByteArray row8 = DevCmdRow(8);
        if (s.AmpType == 12) {
            SelectStation();
            sslink::SendCmdTo(DevChkSta.toLatin1(), row8.left(2), row8.mid(3, 2));
            // ChkReply compares the answer with this station, so it must be set before the reply
            // is checked. Type 14 sends without a station and clears it.
            s.ReplyStation = DevChkSta.toLatin1();
        } else {
            sslink::SendCmd(row8.left(2), row8.mid(3, 2));
            s.ReplyStation.clear();
        }
        const QByteArray reply = sslink::RecvReply(9);
        if (!self || sslink::ChkReply(QString::fromLatin1(s.ReplyStation), reply) != 0)
            return;
        if (!DevBlockGate(PrBlkChk()) || !self)
            return;
        const int first = FuncDevNo(5), last = FuncDevNo(6);
        // Type 12 stores one value per slot, and AutoOnTbl is used for eight slots, so a longer
        // range would run past them. For type 14 the range may hold at most 64 numbers: 100 to 163
        // passes, 100 to 164 does not.
        if (last < first || (s.AmpType == 12 && last - first + 1 > 8) || last - first + 1 > 64)
            throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("automatic-ON range"));
        // Everything is read before any table changes: a failure midway
        // leaves the settings as they were.
        QStringList values;
        for (int p = first; p <= last; ++p) {
            const QString v = Dataget(DevCmd(0), DevDataNo(p));
            if (!self || v.isEmpty())
                return;
            // Brings every value to four characters, as the code below picks them by position:
            // "101" becomes "0101", and a longer text keeps its first four.
            values << v.rightJustified(4, QLatin1Char('0'), true);
        }
        DevState& d = Dev();
        if (s.AmpType == 12) {
            // The digits count from the right: the last is flag 0 (row 0), the one before it flag
            // 1 (row 15), the next flag 2 (row 16). "0101" therefore switches on rows 0 and 16 of
            // this slot.
            for (int k = 0; k < values.size(); ++k) {
                AutoOnRec& r = d.AutoOnTbl[size_t(k)];
                r.AutoFlag[0] = values[k].mid(3, 1);
                r.AutoFlag[1] = values[k].mid(2, 1);
                r.AutoFlag[2] = values[k].mid(1, 1);
            }
        } else {
            for (int k = 0; k < values.size(); ++k) {
                // For type 14 the value is a hexadecimal word with one bit per device. With "0008"
                // the entry whose BitNo is 3 becomes "1", since 8 >> 3 is 1.
                const quint32 word = values[k].toUInt(nullptr, 16);
                for (AutoDevRec& a : d.InDevAuto) {
                    // An entry without a parameter number has no automatic-ON setting; its state
                    // is left untouched and so stays empty.
                    if (a.AutoPara.trimmed().isEmpty() || a.AutoPara.trimmed().toInt() != first + k)
                        continue;
                    const int bit = a.BitNo.trimmed().toInt();
                    // Shifting a 32-bit word by a negative count or by 32 and more is undefined in
                    // C++, so such a bit number counts as off.
                    a.AutoState = (bit >= 0 && bit < 32 && (word >> bit) & 1u)
                                      ? QStringLiteral("1")
                                      : QStringLiteral("0");
                }
            }
        }
        PaintAuto();
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), kAutowinStyleExcl);
    }
}

// Puts the initial settings from the definition file into the tables and repaints. Nothing is sent
// to the amplifier here.
void DEVCHK_FRM::AutoInit() {
    sslink::SysState& s = sslink::Sys();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor on every way out. When something throws, this happens before the
        // handler runs, so the message appears with the normal cursor.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        for (auto& c : InCell)
            for (int r = 0; r <= 16; ++r)
                SetBack(c[size_t(r)], Off());
        for (auto* l : Label40)
            SetBack(l, Off());
        const int first = FuncDevNo(5), last = FuncDevNo(6);
        // The same limit as in AllautoRead: the loop index goes straight into the eight slots of
        // AutoOnTbl.
        if (last < first || (s.AmpType == 12 && last - first + 1 > 8))
            throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("automatic-ON range"));
        // The path is joined without a separator, so SysPath has to end with one.
        QFile f(sslink::Link().SysPath + (s.AmpType == 12 ? s.ParaIdxFile : s.ParaDefFile));
        if (!f.open(QIODevice::ReadOnly))
            throw sslink::RunError(53, QStringLiteral("File not found"));
        const QByteArray all = f.readAll();
        DevState& d = Dev();
        for (int i = 0; i <= last - first; ++i) {
            // Records are found by parameter number: number 10 starts at byte 710, and its initial
            // value takes bytes 773 to 778. Past the end of the file the piece comes out short or
            // empty and raises the format error.
            const qint64 at = qint64(first + i) * kDefRecLen;
            const QByteArray rec = all.mid(at, 69);
            if (rec.size() < 69)
                throw sslink::RunError(sslink::ErrBadFileFormat,
                                       QStringLiteral("definition record"));
            const QString init = QString::fromLatin1(rec.mid(63, 6));
            if (s.AmpType == 12) {
                AutoOnRec& r = d.AutoOnTbl[size_t(i)];
                // The same digit positions as in AllautoRead, so "0010" switches on flag 1, which
                // is row 15.
                r.AutoFlag[0] = init.mid(3, 1);
                r.AutoFlag[1] = init.mid(2, 1);
                r.AutoFlag[2] = init.mid(1, 1);
                continue;
            }
            const quint32 word = init.left(4).trimmed().toUInt(nullptr, 16);
            // For type 14 only the first four characters form the hexadecimal word. The matching
            // of parameter and bit follows AllautoRead.
            for (size_t e = 1; e < d.InDevAuto.size(); ++e) {
                AutoDevRec& a = d.InDevAuto[e];
                if (a.AutoPara.trimmed().isEmpty() || a.AutoPara.trimmed().toInt() != first + i)
                    continue;
                const int bit = a.BitNo.trimmed().toInt();
                a.AutoState = (bit >= 0 && bit < 32 && (word >> bit) & 1u) ? QStringLiteral("1")
                                                                           : QStringLiteral("0");
            }
        }
        PaintAuto();
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), kAutowinStyleExcl);
    }
}

// Carries the settings from the tables to the cell backgrounds and touches neither rings nor
// names. Only "1" counts as on; "0" and empty both paint off. For type 12 just the three automatic
// rows are painted, the others keep what ShapeInit gave them.
void DEVCHK_FRM::PaintAuto() {
    const DevState& d = Dev();
    if (sslink::Sys().AmpType == 12) {
        static constexpr int kRows[3] = {0, 15, 16};
        for (size_t k = 0; k < 8; ++k)
            for (int f = 0; f < 3; ++f)
                SetBack(InCell[k][size_t(kRows[f])],
                        d.AutoOnTbl[k].AutoFlag[size_t(f)] == QLatin1String("1") ? On() : Off());
        return;
    }
    for (size_t i = 1; i < d.InDevAuto.size() && i - 1 < Label40.size(); ++i)
        SetBack(Label40[i - 1], d.InDevAuto[i].AutoState == QLatin1String("1") ? On() : Off());
}

// Brings the window to its empty state for the current type: the right widgets visible, the rings
// hidden, the text colours plain. It must run before DevMapMake, whose rings and colours it would
// otherwise wipe out.
void DEVCHK_FRM::ShapeInit() {
    const int type = sslink::Sys().AmpType;
    if (type != 12 && type != 14)
        return;
    const bool t12 = type == 12;
    const QColor plain = Label30[1]->palette().color(QPalette::Text);
    // Reads the mark that Form_Load left, so a row beyond the device list stays hidden even when
    // its type is the active one.
    const auto rowShown = [](QLabel* l) { return l->property("rowShown").toBool(); };
    for (int r = 0; r < 19; ++r) {
        Label1[size_t(r)]->setVisible(t12 && rowShown(Label1[size_t(r)]));
        for (size_t k = 0; k < 8; ++k) {
            QLabel* c = InCell[k][size_t(r)];
            c->setVisible(t12 && rowShown(c));
            InMark[k][size_t(r)]->hide();
            SetText(c, plain);
            if (r <= 16)
                SetBack(c, Off());
        }
    }
    for (int r = 0; r < 10; ++r) {
        Label10[size_t(r)]->setVisible(t12 && rowShown(Label10[size_t(r)]));
        for (size_t k = 0; k < 8; ++k) {
            QLabel* c = OutCell[k][size_t(r)];
            c->setVisible(t12 && rowShown(c));
            OutMark[k][size_t(r)]->hide();
            SetText(c, plain);
        }
    }
    for (int m = 0; m < 2; ++m) {
        Label25[size_t(m)]->setVisible(t12);
        Label26[size_t(m)]->setVisible(t12);
    }
    for (int k = 0; k < 8; ++k) {
        Label21[size_t(k)]->setVisible(t12);
        Label22[size_t(k)]->setVisible(t12);
    }
    // Hiding a panel hides everything in it, so type 12 can return below without going through the
    // thirty rows.
    Frame1->setVisible(!t12);
    Frame2->setVisible(!t12);
    if (t12)
        return;
    const DevState& d = Dev();
    for (size_t r = 0; r < 30; ++r) {
        for (QLabel* l : {Label31[r], Label40[r], Label32[r], Label41[r]})
            l->setVisible(rowShown(l));
        SetText(Label40[r], plain);
        SetText(Label41[r], plain);
        Shape20[r]->hide();
        Shape21[r]->hide();
    }
    // An input's name is grey when the device has an automatic-ON setting.
    for (size_t i = 1; i < d.InDevList.size() && i - 1 < Label31.size(); ++i)
        SetBack(Label31[i - 1],
                i < d.InDevAuto.size() && !d.InDevAuto[i].AutoState.isEmpty() ? On() : Off());
}

// Marks each device that some pin carries, then has PaintAuto add the on colours. It only adds
// marks, so after a change of the pin tables ShapeInit must clear the old ones first.
void DEVCHK_FRM::DevMapMake() {
    const int type = sslink::Sys().AmpType;
    if (type != 12 && type != 14)
        return;
    const DevState& d = Dev();
    const QColor assigned = Label30[0]->palette().color(QPalette::Text);
    if (type == 12) {
        // Turns one pin into marks: its device gives the row, its parameter value the slots. With
        // cols = 6 (binary 110) the rings appear in slots 2 and 3. A pin whose device has no row
        // is passed over.
        const auto mark = [&](const DevPinRec& pin, bool input) {
            const int row = input ? MatchRow(d.InDevList, pin.DevName, Label1, false)
                                  : MatchRow(d.OutDevList, pin.DevName, Label10, false);
            if (row < 0)
                return;
            const unsigned cols = SlotsOf(pin.ParaValue, input);
            for (size_t k = 0; k < 8; ++k) {
                if (!(cols & (1u << k)))
                    continue;
                SetText(input ? InCell[k][size_t(row)] : OutCell[k][size_t(row)], assigned);
                (input ? InMark[k][size_t(row)] : OutMark[k][size_t(row)])->show();
            }
        };
        for (const DevPinRec& p : d.DiPinIfu)
            mark(p, true);
        for (const DevPinRec& p : d.DiPinExt)
            mark(p, true);
        for (const DevPinRec& p : d.DoPinIfu)
            mark(p, false);
        for (const DevPinRec& p : d.DoPinExt)
            mark(p, false);
    } else {
        // Type 14 has no slots, so a pin marks a single box per device, and only the Ifu tables
        // are read.
        for (const DevPinRec& p : d.DiPinIfu) {
            const int row = MatchRow(d.InDevList, p.DevName, Label31, true);
            if (row < 0)
                continue;
            SetText(Label40[size_t(row)], assigned);
            Shape20[size_t(row)]->show();
        }
        for (const DevPinRec& p : d.DoPinIfu) {
            const int row = MatchRow(d.OutDevList, p.DevName, Label32, true);
            if (row < 0)
                continue;
            SetText(Label41[size_t(row)], assigned);
            Shape21[size_t(row)]->show();
        }
    }
    PaintAuto();
}

// Switches one input cell and its table entry. Columns 2 to 9 stand for slots 1 to 8, so column 4
// is index 2, slot 3. Rows 0, 15 and 16 map to flags 0, 1 and 2; for any other row only the colour
// would change, but eventFilter sends just these three.
void DEVCHK_FRM::AutoCellToggle(int row, int column) {
    if (column < 2 || column > 9 || row < 0 || row >= 19)
        return;
    QLabel* c = InCell[size_t(column - 2)][size_t(row)];
    // The state is taken from the colour, not from the table, and the table then follows it; code
    // that changes AutoOnTbl must repaint with PaintAuto to keep the two together.
    const bool wasOff = BackOf(c) == Off();
    SetBack(c, wasOff ? On() : Off());
    const int flag = row == 0 ? 0 : row == 15 ? 1 : row == 16 ? 2 : -1;
    if (flag >= 0)
        Dev().AutoOnTbl[size_t(column - 2)].AutoFlag[size_t(flag)] =
            wasOff ? QStringLiteral("1") : QStringLiteral("0");
}

// Switches one type 14 input. The row index counts from 0 and the table from 1, so row 4 changes
// InDevAuto[5].
void DEVCHK_FRM::Label40_Click(int index) {
    if (index < 0 || index >= 30)
        return;
    // Only a device with an automatic-ON setting (grey name) switches.
    if (BackOf(Label31[size_t(index)]) != On())
        return;
    DevState& d = Dev();
    // The automatic table may be shorter than the thirty rows.
    if (size_t(index + 1) >= d.InDevAuto.size())
        return;
    QLabel* c = Label40[size_t(index)];
    const bool wasOff = BackOf(c) == Off();
    SetBack(c, wasOff ? On() : Off());
    d.InDevAuto[size_t(index + 1)].AutoState = wasOff ? QStringLiteral("1") : QStringLiteral("0");
}

// Acts on the release of the left button while the pointer is still inside the cell, so dragging
// away before letting go cancels the click. A handled click returns true and goes no further.
bool DEVCHK_FRM::eventFilter(QObject* watched, QEvent* event) {
    return platform::CaughtOr(true, [&]() -> bool {
        // The event type is tested first, because the cast to a mouse event is valid only for
        // mouse events.
        if (event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return platform::Form<QWidget>::eventFilter(watched, event);
        auto* l = qobject_cast<QLabel*>(watched);
        if (!l || !l->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            return false;
        const int type = sslink::Sys().AmpType;
        if (type == 12) {
            // Only the three automatic-ON rows react.
            for (int row : {0, 15, 16})
                for (int k = 0; k < 8; ++k)
                    if (InCell[size_t(k)][size_t(row)] == l) {
                        AutoCellToggle(row, k + 2);
                        return true;
                    }
        } else if (type == 14) {
            for (int r = 0; r < 30; ++r)
                if (Label40[size_t(r)] == l) {
                    Label40_Click(r);
                    return true;
                }
        }
        return false;
    });
}

// The index is the one the constructor bound, from top to bottom. The first four buttons carry
// DevChkText[11] to [14], the fifth the shared BtnText[3]. Other indexes do nothing.
void DEVCHK_FRM::Command1_Click(int index) {
    if (index == 0)
        AllautoRead();
    else if (index == 1)
        AllAutoWrite();
    else if (index == 2)
        AutoVerify();
    else if (index == 3)
        AutoInit();
    else if (index == 4)
        platform::WindowUnload(this);
}

// Draws the display again on each activation, since the tables are shared and may have changed
// while another window was in front. MoniHold stays 1 until the window is deactivated or closed.
void DEVCHK_FRM::Form_Activate() {
    sslink::SysState& s = sslink::Sys();
    s.MoniHold = 1;
    ShapeInit();
    DevMapMake();
    sslink::FileMenuEnable(0);
    // ActStation is shared by the program, so the window's own station is chosen again.
    if (s.DevReadAtOpen != 0)
        SelectStation();
}

// Gives up the monitor hold, then with type 12 deals with the station. During a read it shows a
// message and comes back to the front instead of calling StaFixSelect, because the exchange still
// uses the chosen station.
void DEVCHK_FRM::Form_Deactivate() {
    sslink::SysState& s = sslink::Sys();
    sslink::FileMenuEnable(0);
    s.MoniHold = 0;
    if (s.AmpType != 12)
        return;
    if (AutoReadBusy == 1) {
        sslink::MsgShow("0137", DevChkSta + DevChkText.value(15), kAutowinStyleExcl);
        platform::WindowToFront(this);
        return;
    }
    sslink::StaFixSelect();
}

// A nonzero cancel keeps the window loaded. This guards the unload as closeEvent guards the close,
// so both must test the same flags.
void DEVCHK_FRM::QueryUnload(int& cancel) {
    if (AutoReadBusy == 1 || AutoWriteBusy == 1)
        cancel = -1;
}

void DEVCHK_FRM::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // A read, write or comparison still waiting on the amplifier finishes
        // first.
        if (AutoReadBusy == 1 || AutoWriteBusy == 1) {
            e->ignore();
            return;
        }
        // Closing releases the hold as well, without relying on a deactivation to do it.
        sslink::Sys().MoniHold = 0;
        e->accept();
    });
}

} // namespace devassign
