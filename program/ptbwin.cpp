/*
 * Shows an amplifier's point table in a grid, lets the user edit it, and reads, writes or compares
 * it with the amplifier. The grid's cell texts, in the locale's decimal notation, are the only
 * copy of the values. Dataget turns one answer into such a text, and Servowrite turns a cell back
 * into a frame after asking Dataget for the item's format; the read, write and compare runs are
 * built on these two. PosNowCol, shared through Ptb(), names the column being edited or written.
 * PosClosing makes a run end at its next exchange, and PosBusy blocks editing meanwhile.
 */
#include "program/ptbwin.h"

#include "link/cmdtable.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "link/stations.h"
#include "platform/caught.h"
#include "platform/waitrule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>

namespace ssprog {

namespace {

// Twips to pixels at 15 to the pixel, rounded to the nearest: 7300 gives 7307 / 15 = 487.
constexpr int PtbwinTw(int t) {
    return (t + 7) / 15;
}
// Value columns are 1 to 6; column 0 holds the point number, so the grid is one column wider than
// this.
constexpr int kCols = 6;
constexpr int kMaxPoints = 255; // a point travels as two hexadecimal digits

QChar Sep() {
    return QLocale().decimalPoint().at(0);
}

// Digits after the locale's separator: "12.345" has its separator at 2 and gives 6 - 2 - 1 = 3.
// Text without a separator gives 0.
int DecimalsOf(const QString& t) {
    const int i = t.indexOf(Sep());
    return i < 0 ? 0 : int(t.size() - i - 1);
}

QByteArray Hex2(int n) {
    return QByteArray::number(n, 16).toUpper().rightJustified(2, '0');
}

int HexDigit(QChar c) {
    bool ok = false;
    const int v = QString(c).toInt(&ok, 16);
    return ok ? v : 0;
}

// Qt stacks override cursors, so each set needs its own restore. The destructor does it on early
// returns and exceptions too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Upper limits of the unsigned columns 2 to 6. The position in column 1 has no entry of its own
// here: its limit is PosDigitsMax, applied to the digits without their separator.
int PosColMax(int col) {
    static const std::array<int, 7> max{0, 0, 5175, 20000, 20000, 20000, 3};
    return col >= 0 && col < 7 ? max[size_t(col)] : 0;
}

// Decides whether a cell text may be stored or sent. It works on the digits alone: "-12.345" loses
// its sign and separator and is judged as -12345, so one limit serves the position in each unit.
// The caller passes the separator, since cells use the locale's and files use a point.
bool PosValueValid(int col, const QString& text, QChar sep) {
    if (col < 1 || col > kCols)
        return false;
    QString digits = text;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    const qsizetype at = digits.indexOf(sep);
    if (at >= 0) {
        // Only a position may have a separator, with at least one digit on both sides of it and no
        // more than PosDecimalsMax behind it. ".5", "-.5" and "5." are all refused.
        if (col != 1 || at == 0 || digits.size() - at - 1 < 1 ||
            digits.size() - at - 1 > PosDecimalsMax)
            return false;
        digits.remove(at, 1);
    }
    // Eighteen digits fit a qint64 whatever they are, so the conversion below cannot overflow.
    if (digits.isEmpty() || digits.size() > 18)
        return false;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const qint64 v = (negative ? -1 : 1) * digits.toLongLong();
    if (col == 1)
        return v >= -PosDigitsMax && v <= PosDigitsMax;
    // A minus sign is refused here even before a zero, so "-0" is no value for columns 2 to 6.
    return !negative && v <= PosColMax(col);
}

QString GridText(const QTableWidget& g, int r, int c) {
    const QTableWidgetItem* it = g.item(r, c);
    return it ? it->text() : QString();
}

// One instance for the whole program, created at the first call. The file code sets PosLoading in
// it, and Combo1_Click here obeys that flag.
PtbShared& Ptb() {
    static PtbShared s;
    return s;
}

poszq5k_frm::poszq5k_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setFixedSize(PtbwinTw(9825), PtbwinTw(5730));
    PosTexts = QStringList(21, QString());
    auto label = [this](const QString& name, int x, int y, int w, int h) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setGeometry(PtbwinTw(x), PtbwinTw(y), PtbwinTw(w), PtbwinTw(h));
        return l;
    };
    Label1[0] = label(QStringLiteral("Label1(0)"), 210, 240, 2625, 405);
    Label1[1] = label(QStringLiteral("Label1(1)"), 3330, 240, 1425, 405);
    Label1[1]->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label2 = label(QStringLiteral("Label2"), 4800, 240, 4800, 405);
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Picture1"));
    frame->setGeometry(PtbwinTw(330), PtbwinTw(900), PtbwinTw(7365), PtbwinTw(2895));
    Grid1 = new QTableWidget(1 + PosPointsAtLoad, 7, frame);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setGeometry(0, 0, PtbwinTw(7300), PtbwinTw(2850));
    Grid1->horizontalHeader()->hide();
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(Grid1, &QTableWidget::cellClicked, this, platform::Slot([this] { Grid1_Click(); }));
    const int bx = 8040;
    const int tops[4] = {840, 1680, 2520, 3480};
    for (int k = 0; k < 4; ++k) {
        Command1[k] = new QPushButton(this);
        Command1[k]->setObjectName(QStringLiteral("Command1(%1)").arg(k));
        Command1[k]->setGeometry(PtbwinTw(bx), PtbwinTw(tops[k]), PtbwinTw(1575), PtbwinTw(495));
        connect(Command1[k], &QPushButton::clicked, this,
                platform::Slot([this, k] { Command1_Click(k); }));
    }
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(PtbwinTw(bx), PtbwinTw(4320), PtbwinTw(1575), PtbwinTw(495));
    // PosClosing is set before close() so that a read or compare waiting for an answer finds it
    // when the wait ends. If closeEvent refuses the close, it takes the flag back.
    connect(Command2, &QPushButton::clicked, this, platform::Slot([this] {
                PosClosing = 1;
                close();
            }));
    Label3[0] = label(QStringLiteral("Label3(0)"), 480, 4170, 615, 345);
    Label3[0]->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(PtbwinTw(1200), PtbwinTw(4110), PtbwinTw(1095), PtbwinTw(345));
    // The activated signal comes from the user's choice only. Code that calls setCurrentIndex
    // therefore changes the shown unit without rewriting the positions, and must call Combo1_Click
    // itself where it wants them rewritten.
    connect(Combo1, &QComboBox::activated, this, platform::Slot([this] { Combo1_Click(); }));
    // Room for the unit ("x 0.001 mm") up to the caption that follows.
    Label3[1] = label(QStringLiteral("Label3(1)"), 2370, 4170, 1320, 345);
    Label1[2] = label(QStringLiteral("Label1(2)"), 3750, 4170, 1275, 345);
    Label1[2]->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(PtbwinTw(5070), PtbwinTw(4110), PtbwinTw(1665), PtbwinTw(345));
    connect(Text1, &QLineEdit::returnPressed, this, platform::Slot([this] { Text1_Enter(); }));
    Label3[2] = label(QStringLiteral("Label3(2)"), 480, 4590, 7335, 450);
    Label3[2]->setWordWrap(true);
    for (int k = 0; k < 2; ++k) {
        Command3[k] = new QPushButton(this);
        Command3[k]->setObjectName(QStringLiteral("Command3(%1)").arg(k));
        Command3[k]->setGeometry(PtbwinTw(k ? 5070 : 1470), PtbwinTw(5145), PtbwinTw(1575),
                                 PtbwinTw(495));
        connect(Command3[k], &QPushButton::clicked, this,
                platform::Slot([this, k] { Command3_Click(k); }));
    }
    // Arrow keys reach the window before the entry box or the grid.
    Text1->installEventFilter(this);
    Grid1->installEventFilter(this);
    // Closing while the table is read or compared stops that at its next
    // exchange (PosClosing); Close only sets it. Writing all refuses it.
    platform::ClosesDuringWaits(this);
    platform::ActsDuringWaits(Command2);
}

// The decimal point digit of each unit in the box, as the frames carry it: one more than the
// number of decimals, or 0 for a whole number. Index 0 gives '4', three decimals; index 3 gives
// '0'. An index of -1, nothing selected, counts as 0.
char poszq5k_frm::UnitDigit(int k) {
    static const char d[4] = {'4', '3', '2', '0'};
    return d[std::clamp(k, 0, 3)];
}

QString poszq5k_frm::Cell(int r, int c) const {
    return GridText(*Grid1, r, c);
}

void poszq5k_frm::SetCell(int r, int c, const QString& t) {
    QTableWidgetItem* it = Grid1->item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        Grid1->setItem(r, c, it);
    }
    it->setText(t);
}

int poszq5k_frm::LastRow() const {
    return Grid1->rowCount() - 1;
}

// Row 0 holds the headings and -1 means no current cell; both count as point 1, so callers always
// get a row below the headings.
int poszq5k_frm::CurRow() const {
    const int r = Grid1->currentRow();
    return r < 1 ? 1 : r;
}

void poszq5k_frm::CursorTo(int r, int c) {
    Grid1->setCurrentCell(r, c);
}

// Fills the window before its first use. The command rows must come first, because the exchanges
// take their commands from PosCmdRows by position: 0 asks for the point count, 1 to 6 read the
// value columns, 7 to 12 write them, and 13 is the signal read before all points are written.
bool poszq5k_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    try {
        sslink::SetFormFont(this, 9);
        PosLoadErr = PosClosing = 0;
        PosPoints = PosPointsAtLoad;
        s.ParaBusy[2] = 0;
        // Position limits in the order of the unit box, so InputChk can index them with the
        // current choice. A change in the box's order must be made here and in UnitDigit as well.
        PosMin = {-999.999, -9999.99, -99999.9, -999999};
        PosMax = {999.999, 9999.99, 99999.9, 999999};
        std::vector<QByteArray> rows;
        // More than 14 rows raise a run-time error for the trap below.
        if (sslink::CmdGroupRead("43", 14, sslink::CmdGroupReq::Rows(), rows) != 0 ||
            rows.size() < 14)
            throw sslink::RunError(9, QStringLiteral("point table rows"));
        PosCmdRows.clear();
        // Characters 0 and 1 of a row are the command, 3 and 4 its data number; the character
        // between them is skipped.
        for (const QByteArray& r : rows)
            PosCmdRows.push_back({r.mid(0, 2), r.mid(3, 2)});
        for (int c = 0; c < 7; ++c)
            Grid1->setColumnWidth(c, PtbwinTw(1000));
        if (!sslink::DispTextLoad(PosTexts, QStringLiteral("4301"), QStringLiteral("44")))
            return false;
        setWindowTitle(PosTexts[1]);
        for (int k = 0; k < 3; ++k)
            Label1[k]->setText(PosTexts[2 + k]);
        for (int k = 0; k < 4; ++k)
            Command1[k]->setText(PosTexts[5 + k]);
        Command2->setText(s.BtnText[3]);
        Command3[0]->setText(PosTexts[9]);
        Command3[1]->setText(PosTexts[10]);
        for (int k = 0; k < 3; ++k)
            Label3[k]->setText(PosTexts[18 + k]);
        for (int c = 0; c < 7; ++c) {
            SetCell(0, c, PosTexts[11 + c]);
            Grid1->item(0, c)->setTextAlignment(Qt::AlignCenter);
        }
        for (int r = 1; r <= LastRow(); ++r) {
            SetCell(r, 0, QString::number(r));
            for (int c = 1; c <= kCols; ++c)
                SetCell(r, c, QStringLiteral("0"));
        }
        Combo1->clear();
        for (const char* t : {"1", "10", "100", "1000"})
            Combo1->addItem(QString::fromLatin1(t));
        // The cells hold plain "0" at this point. Setting the index emits no activated signal, so
        // Combo1_Click is called directly to give the positions the decimals of the first unit.
        Combo1->setCurrentIndex(0);
        unitNow_ = -1;
        Combo1_Click();
        s.UserFilePath.clear();
        Label2->setText(s.UserFilePath);
        const int h = int(std::lround(Grid1->height() / 11.0));
        // Kept in twips, since Allposread turns it back into pixels for the rows it adds. A grid
        // 190 pixels high gives 17 pixels a row, stored as 255, and (255 + 7) / 15 is 17 again.
        s.ParaRowHeight = h * 15;
        for (int r = 0; r <= LastRow(); ++r)
            Grid1->setRowHeight(r, h);
        CursorTo(1, 1);
        Ptb().PosNowCol = 1;
        PosBusy = 0;
        Combo1->setEnabled(true);
        Ptb().PosLoading = 0;
        return true;
    } catch (const std::exception& e) {
        // Showing the message can itself throw. That exception is dropped so that PosLoadErr is
        // still set and Form_Activate can close the window.
        try {
            sslink::MsgShow(QStringLiteral("0039"),
                            QStringLiteral(" ") + QString::fromStdString(e.what()), 48);
        } catch (const std::exception&) {
        }
        PosLoadErr = 1;
        return false;
    }
}

bool poszq5k_frm::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // In the main window's area the main window activates it; standing alone
        // it learns of its activation itself.
        if (this->isWindow()) {
            if (e->type() == QEvent::WindowActivate)
                Form_Activate();
            else if (e->type() == QEvent::WindowDeactivate)
                Form_Deactivate();
        }
        return platform::Form<QWidget>::event(e);
    });
}

void poszq5k_frm::Form_Activate() {
    if (PosLoadErr == 1) {
        close();
        return;
    }
    sslink::FileMenuEnable(1);
    sslink::FileMenuByGrid(this, *Grid1);
}

void poszq5k_frm::Form_Deactivate() {
    sslink::FileMenuEnable(0);
}

// Refuses to close while all points are being written, and otherwise marks the window as closing
// so that a running read or compare ends.
void poszq5k_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        sslink::SysState& s = sslink::Sys();
        if (s.ParaBusy[2] == 1) {
            sslink::MsgShow(QStringLiteral("9602"), QString(), 48);
            // The Close button has already set this flag. Left at 1, it would make CompareRun stop
            // in the middle of the table although the window stays open.
            PosClosing = 0;
            e->ignore();
            return;
        }
        PosClosing = 1;
        sslink::FileMenuEnable(0);
        e->accept();
    });
}

// Reads one item and returns its display text, or an empty string on failure or closing; callers
// treat empty as the end of their run. After the two leading characters the answer holds eight:
// two of format, which go to `fmt`, and six hexadecimal digits of value. exchangeFailed_ separates
// a failed exchange from a closed window, and failedReply_ keeps the answer for the message.
QString poszq5k_frm::Dataget(const QByteArray& cmd, const QByteArray& dataNo, QString& fmt) {
    fmt.clear();
    if (PosClosing)
        return QString();
    sslink::SendCmd(cmd, dataNo);
    const QByteArray reply = sslink::RecvReply(13);
    // Asked again because the window can be closed while the answer is awaited.
    if (PosClosing)
        return QString();
    NoteAlarm(reply);
    if (sslink::ChkReply(QString(), reply) != 0) {
        failedReply_ = reply;
        exchangeFailed_ = true;
        return QString();
    }
    const QByteArray data = reply.mid(2, 8);
    bool ok = false;
    const qint64 raw = data.mid(2).toLongLong(&ok, 16);
    if (data.size() != 8 || !ok) {
        // A frame that passed its sum but holds no value.
        sslink::MsgShow(QStringLiteral("0002"), QString(), 16);
        failedReply_ = "Err";
        exchangeFailed_ = true;
        return QString();
    }
    fmt = QString::fromLatin1(data.left(2));
    // The first format character is a set of bits: 8 marks a read-only item, shown as dashes, and
    // 1 a signed decimal number. Without either, the last four digits are shown as they came.
    if (HexDigit(fmt[0]) & 8)
        return QStringLiteral("------");
    if (fmt[0].isDigit() && (fmt[0].digitValue() & 1)) {
        // Six hexadecimal digits are a 24-bit two's complement number: FFFF85 is 16777093, and
        // less 16777216 that is -123. The second format character then places the decimal point.
        const qint64 v = raw >= 0x800000 ? raw - 0x1000000 : raw;
        if (fmt[1] != QLatin1Char('0'))
            return sslink::DecPointIns(QString::number(v), HexDigit(fmt[1]));
        return QString::number(v);
    }
    return QString::fromLatin1(data.right(4));
}

QString PosCellRef(const QTableWidget& g, int r, int c) {
    return QStringLiteral("%1 %2, %3").arg(GridText(g, 0, 0), GridText(g, r, 0), GridText(g, 0, c));
}

// Writes the cell at the current row and PosNowCol, so a caller must set both first. Returns 0
// when the item was written or skipped as read-only, 1 when it was not written. exchangeFailed_
// stays false when the cell's own text was the reason; the user has then already seen a message.
int poszq5k_frm::Servowrite(const QString& mode) {
    const int col = Ptb().PosNowCol, row = CurRow();
    exchangeFailed_ = false;
    QString text = Cell(row, col);
    // A value the entry would refuse never goes out, whichever way it came
    // into the cell; the dashes of a read-only item are skipped below.
    if (text != QStringLiteral("------") && !PosValueValid(col, text, Sep())) {
        sslink::MsgShow(QStringLiteral("0014"),
                        QStringLiteral("\r\n%1: %2").arg(PosCellRef(*Grid1, row, col), text), 48);
        return 1;
    }
    QString fmt;
    // The item is read before it is written because its format decides how the text is encoded and
    // whether it takes a write at all.
    if (Dataget(PosCmdRows[size_t(col)].first, Hex2(row), fmt).isEmpty())
        return 1;
    // Write All sends nothing more into an amplifier that reports an alarm.
    if (writingAll_ && !alarmReply_.isEmpty()) {
        failedReply_ = alarmReply_;
        exchangeFailed_ = true;
        return 1;
    }
    // A read-only item (shown "------") takes no write: it is skipped, as
    // every other write of the program skips them.
    if (HexDigit(fmt[0]) & 8)
        return 0;
    QString digit = QStringLiteral("0");
    const int i = text.indexOf(Sep());
    if (i >= 0) {
        // The separator's place counted from the end, as UnitDigit has it: "12.345" gives 6 - 2 =
        // 4 and leaves the digits 12345.
        digit = QString::number(text.size() - i, 16).toUpper().right(1);
        text.remove(i, 1);
    }
    QString value = text.trimmed();
    bool ok = false;
    if (fmt[0].isDigit() && (fmt[0].digitValue() & 1)) {
        const qint64 v = value.toLongLong(&ok, 10);
        // The value must fit the frame's 24 bits with its sign, since only the last six
        // hexadecimal digits are sent.
        ok = ok && v >= -0x800000 && v <= 0x7FFFFF;
        value = QString::number(quint32(qint32(v)), 16).toUpper();
    } else {
        value = value.toUpper();
        ok = !value.isEmpty() && value.size() <= 6;
        for (const QChar c : value)
            ok = ok && QStringLiteral("0123456789ABCDEF").contains(c);
    }
    if (!ok) {
        // Nothing that is not the item's number goes into a frame (a cell
        // showing "------" of an item that is no longer read-only).
        sslink::MsgShow(
            QStringLiteral("0014"),
            QStringLiteral("\r\n%1: %2").arg(PosCellRef(*Grid1, row, col), Cell(row, col)), 48);
        return 1;
    }
    // Padding to eight and dropping the first two leaves six digits for both signs: 5 becomes
    // "000005", and -5, FFFFFFFB in 32 bits, becomes "FFFFFB".
    value = value.rightJustified(8, QLatin1Char('0'));
    // Point number, mode, decimal point digit and value. Point 5 with "12.345" in mode "0" gives
    // "05", "0", "4" and "003039".
    const QByteArray field =
        Hex2(row) + mode.toLatin1() + digit.toLatin1() + value.mid(2).toLatin1();
    // A column's write command stands six rows after its read command.
    sslink::SendCmd(PosCmdRows[size_t(col + 6)].first, field);
    const QByteArray reply = sslink::RecvReply(5);
    NoteAlarm(reply);
    if (sslink::ChkReply(QString(), reply) != 0) {
        failedReply_ = reply;
        exchangeFailed_ = true;
        return 1;
    }
    return 0;
}

// Checks the typed text against the column's range; 0 means refused. For a position the range
// follows the unit chosen in the box. The finiteness test is there because a locale's number
// conversion can also accept infinity or NaN.
int poszq5k_frm::InputChk() {
    const int col = Ptb().PosNowCol;
    CursorTo(CurRow(), col);
    bool ok = false;
    const QString t = Text1->text().trimmed();
    const double v = QLocale().toDouble(t, &ok);
    if (t.isEmpty() || !ok || !std::isfinite(v))
        return 0;
    if (col == 1)
        return v >= PosMin[size_t(Combo1->currentIndex())] &&
               v <= PosMax[size_t(Combo1->currentIndex())];
    if (col >= 2 && col <= kCols)
        return v >= 0 && v <= PosColMax(col);
    return 1;
}

// Takes the entry box into the current cell in the form the cell already has, so that an entry
// never changes the number of decimals and with it the unit of the position.
void poszq5k_frm::Text1_Enter() {
    const int row = CurRow(), col = Ptb().PosNowCol;
    if (Text1->text().isEmpty())
        return;
    if (Cell(row, 0).isEmpty()) {
        CursorTo(row, col);
        return;
    }
    if (!InputChk()) {
        sslink::MsgShow(QStringLiteral("0014"), QString(), 48);
        CursorTo(row, col);
        Text1->selectAll();
        return;
    }
    QString typed = Text1->text().trimmed();
    QString out;
    if (Cell(row, col).contains(Sep())) {
        // A cell with d decimals: the typed digits beyond d are cut, not
        // rounded.
        const int d = DecimalsOf(Cell(row, col));
        const int ti = typed.indexOf(Sep());
        if (ti >= 0 && typed.size() - ti - 1 > d)
            typed.truncate(ti + 1 + d);
        out = QLocale().toString(QLocale().toDouble(typed), 'f', d);
    } else {
        // A whole-number cell: the value rounded, a half away from zero.
        out = QString::number(std::round(QLocale().toDouble(typed)), 'f', 0);
    }
    // The locale may group thousands, as in "1,234.500". The group signs must go, because the cell
    // is later read digit by digit.
    out.remove(QLocale().groupSeparator());
    // Rounding -0.3 gives a negative zero, written "-0", which would not match the "0" read back
    // from the amplifier.
    if (out == QStringLiteral("-0"))
        out = QStringLiteral("0");
    SetCell(row, col, out);
    Text1->clear();
}

// Changing the unit keeps each position's digits and moves only the decimal point: "12.345" under
// the second unit is 12345 with two decimals, 123.45. While an exchange or a file load is filling
// the grid, the cells are left alone. Dashes become 0.
void poszq5k_frm::Combo1_Click() {
    const int k = Combo1->currentIndex();
    if (PosBusy || Ptb().PosLoading || Cell(1, 1).isEmpty()) {
        unitNow_ = k;
        return;
    }
    const int digit = UnitDigit(k) - '0';
    for (int r = 1; r <= LastRow(); ++r) {
        QString t = Cell(r, 1);
        t.remove(Sep());
        const qint64 v = t == QStringLiteral("------") ? 0 : t.toLongLong();
        SetCell(r, 1, digit ? sslink::DecPointIns(QString::number(v), digit) : QString::number(v));
    }
    unitNow_ = k;
    PosGridTop();
}

// Brings the cursor, PosNowCol and the entry box back to point 1 together; moving the cursor alone
// would leave the entry box with another cell's text.
void poszq5k_frm::PosGridTop() {
    Ptb().PosNowCol = 1;
    CursorTo(1, 1);
    Text1->setText(Cell(1, 1));
    Grid1->scrollToTop();
    Text1->selectAll();
}

void poszq5k_frm::Grid1_Click() {
    if (PosBusy)
        return;
    const int c = Grid1->currentColumn();
    // PosNowCol stays within the value columns. A click on a point number selects that point's
    // position instead.
    Ptb().PosNowCol = std::clamp(c, 1, kCols);
    if (c < 1)
        CursorTo(CurRow(), 1);
    Text1->setText(Cell(CurRow(), Ptb().PosNowCol));
    Text1->setFocus();
    Text1->selectAll();
}

void poszq5k_frm::Command1_Click(int index) {
    sslink::SysState& s = sslink::Sys();
    // A change of unit during an exchange would rewrite the positions being sent or compared.
    // Poswrite and poscmp do not set PosBusy, so Combo1_Click would not hold it off by itself.
    Combo1->setEnabled(false);
    switch (index) {
    case 0:
        Poswrite();
        break;
    case 1:
        poscmp();
        break;
    case 2:
        Allposread();
        if (!PosClosing)
            Form_Activate();
        break;
    case 3:
        if (sslink::MsgShow(QStringLiteral("0203"), QString(), 49) == 1) {
            // While this is 1, closeEvent refuses to close the window.
            s.ParaBusy[2] = 1;
            Allposwrite();
            s.ParaBusy[2] = 0;
        }
        break;
    default:
        break;
    }
    if (!PosClosing)
        Combo1->setEnabled(true);
}

void poszq5k_frm::Command3_Click(int index) {
    if (index == 0)
        posins();
    else
        posdel();
}

// Asks for the number of points, sizes the grid to it and reads the table cell by cell. Ending
// early keeps the cells read so far, and the rest hold what they had.
void poszq5k_frm::Allposread() {
    WaitCursor wait;
    PosBusy = 1;
    auto end = [this] { PosBusy = 0; };
    try {
        sslink::SendCmd(PosCmdRows[0].first, PosCmdRows[0].second);
        const QByteArray reply = sslink::RecvReply(9);
        if (PosClosing || sslink::ChkReply(QString(), reply) != 0)
            return end();
        bool ok = false;
        int count = reply.mid(2, 4).toInt(&ok, 16);
        // The count comes from outside: a point needs two hexadecimal digits.
        if (!ok || count < 1)
            return end();
        count = std::min(count, kMaxPoints);
        // PosFileLoad uses this as the most points a file may bring.
        PosPoints = count;
        const int first = std::max(1, PosCmdRows[1].second.toInt());
        const int type = sslink::Sys().AmpType;
        Grid1->setRowCount(count + 1);
        const int h = (sslink::Sys().ParaRowHeight + 7) / 15;
        char unit = 0;
        for (int n = first; n <= count; ++n) {
            if (type == 7 || type == 14)
                SetCell(n, 0, QString::number(n));
            if (h > 0)
                Grid1->setRowHeight(n, h);
            for (int c = 1; c <= kCols; ++c) {
                QString fmt;
                const QString t = Dataget(PosCmdRows[size_t(c)].first, Hex2(n), fmt);
                if (PosClosing || t.isEmpty())
                    return end();
                // The position of point 1 gives the unit for the whole table; its format digit is
                // matched with UnitDigit below. A digit that matches none leaves the box as it
                // was.
                if (n == 1 && c == 1)
                    unit = fmt[1].toLatin1();
                SetCell(n, c, t);
            }
        }
        for (int k = 0; k < 4; ++k)
            if (UnitDigit(k) == unit) {
                Combo1->setCurrentIndex(k);
                unitNow_ = k;
            }
        end();
        PosGridTop();
        sslink::FocusIfInFront(Text1);
    } catch (const std::exception& e) {
        sslink::MsgShow(QStringLiteral("0039"),
                        QStringLiteral(" ") + QString::fromStdString(e.what()), 48);
        end();
    }
}

// Writes the current cell and reads it back, since only the value the amplifier returns shows what
// it holds. A position that comes back with other decimals gets its own message, because then the
// units differ.
void poszq5k_frm::Poswrite() {
    const int row = CurRow(), col = Ptb().PosNowCol;
    if (Cell(row, 1).isEmpty()) {
        sslink::MsgShow(QStringLiteral("0009"), QString(), 48);
        CursorTo(row, col);
        return;
    }
    if (Servowrite(QStringLiteral("0")) == 1)
        return;
    QString fmt;
    const QString back = Dataget(PosCmdRows[size_t(col)].first, Hex2(row), fmt);
    if (back.isEmpty())
        return;
    const QString mine = Cell(row, col);
    QString trimmed = mine;
    while (trimmed.endsWith(QLatin1Char(' ')))
        trimmed.chop(1);
    if (back != trimmed) {
        const bool unitDiffers = col == 1 && DecimalsOf(back) != DecimalsOf(trimmed);
        sslink::MsgShow(unitDiffers ? QStringLiteral("9601") : QStringLiteral("0008"), QString(),
                        48);
    } else {
        // Bit 2 of the first format character chooses which of the two success messages is shown.
        const int f1 = fmt[0].isDigit() ? fmt[0].digitValue() : 0;
        sslink::MsgShow((f1 & 2) ? QStringLiteral("0027") : QStringLiteral("0028"), QString(), 48);
    }
    CursorTo(row, col);
}

// Lists the points that differ, each number filled with blanks or cut to three places. A line
// break follows the point at which the running total of differing cells reaches 14, and again at
// 28: with six cells a point the totals 6, 12, 18, 24, 30 break after the third and the fifth
// point.
QString poszq5k_frm::DiffList(const std::vector<std::pair<int, int>>& pointsAndCells,
                              const QString& prefix) {
    QString out;
    int cells = 0;
    for (const auto& [point, n] : pointsAndCells) {
        const int before = cells;
        cells += n;
        out += (prefix + QString::number(point))
                   .leftJustified(prefix.size() + 3, QLatin1Char(' '), true);
        for (int mark : {14, 28})
            if (before < mark && cells >= mark)
                out += QStringLiteral("\r\n");
    }
    return out;
}

// Writes (writing = true) or compares every cell; false when it ended early.
void poszq5k_frm::NoteAlarm(const QByteArray& reply) {
    // A small letter from a to f in the answer's second place reports an alarm. Only the first
    // such answer is kept, until CompareRun clears it for a new run.
    if (alarmReply_.isEmpty() && reply.size() >= 2 && reply[1] >= 'a' && reply[1] <= 'f')
        alarmReply_ = reply;
}

bool poszq5k_frm::CompareRun(bool writing) {
    alarmReply_.clear();
    // Clears writingAll_ on each way out, exceptions included. Otherwise a later write of a single
    // cell would be stopped by the alarm of an earlier run.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{writingAll_};
    writingAll_ = writing;
    std::vector<std::pair<int, int>> diffs;
    for (int r = 1; r <= LastRow(); ++r) {
        int differing = 0;
        for (int c = 1; c <= kCols; ++c) {
            QString fmt;
            CursorTo(r, c);
            if (writing && !alarmReply_.isEmpty()) {
                // An alarm came with the cell before: it was written, this
                // one and the rest are not.
                failedReply_ = alarmReply_;
                WriteAllStopped(r, c);
                return false;
            }
            if (writing) {
                Ptb().PosNowCol = c;
                // Servowrite takes its cell from the cursor and PosNowCol, both set just before.
                // WriteAllStopped reports only failed exchanges: a refused cell text has had its
                // message, and a closing window needs none.
                if (Servowrite(QStringLiteral("0")) == 1 || PosClosing) {
                    if (!PosClosing && exchangeFailed_)
                        WriteAllStopped(r, c);
                    return false;
                }
            }
            exchangeFailed_ = false;
            const QString back = Dataget(PosCmdRows[size_t(c)].first, Hex2(r), fmt);
            if (PosClosing || back.isEmpty()) {
                if (writing && !PosClosing && exchangeFailed_)
                    WriteAllStopped(r, c);
                return false;
            }
            // When comparing, items whose first format character has bit 4 set but not 8 are left
            // out. After a write they are compared like the others.
            if (!writing && QStringLiteral("4567").contains(fmt[0]))
                continue;
            QString mine = Cell(r, c);
            while (mine.endsWith(QLatin1Char(' ')))
                mine.chop(1);
            // A different number of decimals in the first position means another unit for the
            // whole table, so the run stops after this one cell.
            if (writing && r == 1 && c == 1 && DecimalsOf(back) != DecimalsOf(mine)) {
                sslink::MsgShow(QStringLiteral("9601"), QString(), 48);
                PosGridTop();
                return false;
            }
            if (back != mine)
                ++differing;
        }
        if (differing)
            diffs.push_back({r, differing});
    }
    const QString list = DiffList(diffs, PosTexts[11]);
    if (writing) {
        if (!list.isEmpty())
            sslink::MsgShow(QStringLiteral("0029"), list, 48);
        sslink::MsgShow(QStringLiteral("0028"), QString(), 48);
    } else {
        sslink::MsgShow(list.isEmpty() ? QStringLiteral("0026") : QStringLiteral("0010"), list, 48);
    }
    PosGridTop();
    return true;
}

namespace {

// What the answer `reply` that ended an exchange says, in words: its code
// and, for the codes a point request meets, what the amplifier means by it.
QString StopReason(const QByteArray& reply) {
    if (reply.isEmpty())
        return QStringLiteral("no answer from the amplifier");
    const char l = reply.size() >= 2 && !reply.startsWith("Err") ? reply[1] : '\0';
    if (l == 'a')
        return QStringLiteral("the amplifier reports an alarm");
    // Small and capital letters carry the same code, so the small ones are folded to capitals. The
    // number shown counts from A: C gives 2, "Code: 002".
    const char u = char(l >= 'a' && l <= 'z' ? l - 32 : l);
    if (u < 'B' || u > 'F')
        return QStringLiteral("no intact answer from the amplifier");
    QString why = QStringLiteral("refused by the amplifier, Code: 00%1").arg(u - 'A');
    if (u == 'C')
        why += QStringLiteral(": it holds no such point");
    else if (u == 'D')
        why += QStringLiteral(": it does not take this value");
    else if (u == 'E')
        why += QStringLiteral(": the item cannot be written");
    return why;
}

} // namespace

void poszq5k_frm::WriteAllStopped(int r, int c) {
    sslink::MsgShow(QStringLiteral("0238"),
                    QStringLiteral("\r\n%1: %2 (%3)")
                        .arg(PosCellRef(*Grid1, r, c), Cell(r, c), StopReason(failedReply_)),
                    48);
}

void poszq5k_frm::Allposwrite() {
    if (Cell(1, 1).isEmpty()) {
        sslink::MsgShow(QStringLiteral("0009"), QString(), 48);
        return;
    }
    // CompareRun moves both the cursor and PosNowCol through the table. After an early end the
    // cursor stays on the point where the run stopped but returns to this column.
    const int keep = Ptb().PosNowCol;
    {
        WaitCursor wait;
        PosBusy = 1;
        // No answer to this signal ends the run before anything is written, and "1" asks the user
        // once more.
        const QString st = sslink::SigRead(PosCmdRows[13].first, PosCmdRows[13].second, 13);
        bool go = !st.isEmpty();
        if (go && st == QStringLiteral("1"))
            go = sslink::MsgShow(QStringLiteral("0202"), QString(), 49) == 1;
        if (!go || !CompareRun(true)) {
            PosBusy = 0;
            if (!PosClosing)
                CursorTo(CurRow(), keep);
            return;
        }
    }
    PosBusy = 0;
}

void poszq5k_frm::poscmp() {
    if (Cell(1, 1).isEmpty()) {
        sslink::MsgShow(QStringLiteral("0011"), QString(), 48);
        return;
    }
    WaitCursor wait;
    CompareRun(false);
}

void poszq5k_frm::ClearRow(int r, const QString& zero) {
    SetCell(r, 1, zero);
    for (int c = 2; c <= kCols; ++c)
        SetCell(r, c, QStringLiteral("0"));
}

// Opens a zero point at the cursor. The row count and the point numbers in column 0 stay, so the
// last point's values drop out.
void poszq5k_frm::posins() {
    if (PosBusy)
        return;
    if (Cell(1, 1).isEmpty()) {
        sslink::MsgShow(QStringLiteral("0030"), QString(), 48);
        return;
    }
    const int a = CurRow(), last = LastRow();
    const int d = DecimalsOf(Cell(a, 1));
    // The new position gets the decimals of the row it replaces, so it stays in the table's unit:
    // "0.000" beside "12.345".
    const QString zero = d ? QLocale().toString(0.0, 'f', d) : QStringLiteral("0");
    // From the bottom up, so that each row is copied before it is overwritten. With the cursor on
    // 3 of 5, row 5 takes 4, row 4 takes 3, and 3 is cleared.
    for (int r = last; r > a; --r)
        for (int c = 1; c <= kCols; ++c)
            SetCell(r, c, Cell(r - 1, c));
    ClearRow(a, zero);
    PosGridTop();
}

void poszq5k_frm::posdel() {
    if (PosBusy)
        return;
    if (Cell(1, 1).isEmpty()) {
        sslink::MsgShow(QStringLiteral("0031"), QString(), 48);
        return;
    }
    const int a = CurRow(), last = LastRow();
    const int d = DecimalsOf(Cell(a, 1));
    const QString zero = d ? QLocale().toString(0.0, 'f', d) : QStringLiteral("0");
    // From the top down, the reverse of posins. With the cursor on 3 of 5, row 3 takes 4, row 4
    // takes 5, and 5 is cleared; on the last row nothing moves and only the clearing remains.
    for (int r = a; r < last; ++r)
        for (int c = 1; c <= kCols; ++c)
            SetCell(r, c, Cell(r + 1, c));
    ClearRow(last, zero);
    PosGridTop();
}

bool poszq5k_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // Returning true keeps the key from the entry box and the grid, which would otherwise move
        // their own cursor as well.
        if (e->type() == QEvent::KeyPress && Form_KeyDown(static_cast<QKeyEvent*>(e)->key()))
            return true;
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

// Arrow keys move the cursor, wrapping at the ends; true when handled.
bool poszq5k_frm::Form_KeyDown(int key) {
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    // Reported as handled, so the arrow keys do nothing at all while the table is being read or
    // written.
    if (PosBusy)
        return true;
    int r = CurRow(), c = std::clamp(Grid1->currentColumn(), 1, kCols);
    const int last = LastRow();
    if (key == Qt::Key_Up)
        r = r <= 1 ? last : r - 1;
    else if (key == Qt::Key_Down)
        r = r >= last ? 1 : r + 1;
    else if (key == Qt::Key_Right)
        c = c >= kCols ? 1 : c + 1;
    else
        c = c <= 1 ? kCols : c - 1;
    CursorTo(r, c);
    Grid1->scrollToItem(Grid1->item(r, c));
    // Moving the cursor from code emits no cellClicked, so PosNowCol and the entry box are brought
    // along by this call.
    Grid1_Click();
    return true;
}

} // namespace ssprog
