/*
 * Keeps a grid of the amplifier's alarm history up to date. Form_Load prepares the texts, the grid
 * and the command rows; the first Form_Activate runs Alarmhis, and only a good result starts
 * Timer1, whose ticks run Alarmhis again. Exchanges can let events run, so busy_ keeps a second
 * read or a clear from starting inside a read, closing_ tells a running read to stop, and a
 * QPointer shows whether the window still exists. Alarmhis returns "0" when done and the empty
 * text on failure or closing, upon which its callers close the window.
 */
#include "monitor/alarmhis_frm.h"

#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "monitor/alarmmsg.h"
#include "monitor/pageutil.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/waitrule.h"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace monitor {

namespace {

constexpr int AlarmhisGroupRows = 4;
constexpr int TwipsPerPixel = 15;
// Sizes are kept in twips and divided as integers: 285 / 15 makes a row 19 pixels high.
constexpr int RowTwips = 285;
// A width of 1400 becomes 93 pixels. The last one would become 0, so Form_Load raises it to 1.
constexpr int ColTwips[6] = {1100, 1400, 2800, 1400, 1700, 1};
constexpr int TickMs = 5000;

// Strips trailing spaces only: AlarmLookup returns DispNo and Name with the padding of their
// fixed-width fields.
QString AlarmhisTrimRight(const QString& s) {
    int n = int(s.size());
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

} // namespace

alarmhis_frm::alarmhis_frm(QWidget* parent) : MoniPage(parent) {
    auto* top = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    top->addWidget(Label1);
    // Row 0 holds the headings, so entry n stands in row n + 1 and the grid starts with 7 rows.
    Grid1 = new QTableWidget(ShownRows + 1, 6, this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionMode(QAbstractItemView::NoSelection);
    Grid1->horizontalHeader()->hide();
    Grid1->verticalHeader()->hide();
    Grid1->horizontalHeader()->setMinimumSectionSize(1); // column 5 is one twip wide
    top->addWidget(Grid1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (int i = 0; i < 2; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
        bottom->addWidget(Command1[size_t(i)]);
    }
    top->addLayout(bottom);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &alarmhis_frm::Timer1_Timer));
    // Its pass only reads: it ends at any wait where a person's input waits.
    platform::PollYields(Timer1);
}

// For these types Alarmhis reads a fixed 10 entries without asking for a count, so command rows 0
// to 2 are enough; the others also need row 3.
bool alarmhis_frm::OldType() const {
    const int t = sslink::Sys().AmpType;
    return t == 1 || t == 2 || t == 3 || t == 8;
}

QString alarmhis_frm::Cell(int row, int col) const {
    const QTableWidgetItem* it = Grid1->item(row, col);
    return it ? it->text() : QString();
}

// The grid has no scroll bars: it takes the size of its columns and rows,
// and its window grows with it.
void alarmhis_frm::FitGrid() {
    int w = 2 * Grid1->frameWidth(), h = 2 * Grid1->frameWidth();
    for (int c = 0; c < Grid1->columnCount(); ++c)
        w += Grid1->columnWidth(c);
    for (int r = 0; r < Grid1->rowCount(); ++r)
        h += Grid1->rowHeight(r);
    Grid1->setFixedSize(w, h);
    sslink::FitFrame(this);
}

// Adds rows when the row is not there yet: with 7 rows, writing to row 7 makes 8. The new rows get
// their height before FitGrid adds the heights up. A cell's item is made on first use and belongs
// to the table after setItem.
void alarmhis_frm::SetCell(int row, int col, const QString& text) {
    if (row >= Grid1->rowCount()) {
        const int from = Grid1->rowCount();
        Grid1->setRowCount(row + 1);
        for (int r = from; r <= row; ++r)
            Grid1->setRowHeight(r, RowTwips / TwipsPerPixel);
        FitGrid();
    }
    QTableWidgetItem* it = Grid1->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        Grid1->setItem(row, col, it);
    }
    it->setText(text);
}

// Returns false only for missing display texts. Later failures set loadFailed_ and return true,
// and Form_Activate then closes the window.
bool alarmhis_frm::Form_Load() {
    sslink::SetFormFont(this, -1);
    move(0, 0);
    Grid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    closing_ = readDone_ = loadFailed_ = false;
    // A -1 left by an earlier failure would make the first timer tick close the window.
    sslink::Sys().CommErrFlag = 0;
    texts_ = QStringList(10, QString());
    if (!sslink::DispTextLoad(texts_, QStringLiteral("1201"), QStringLiteral("13")))
        return false;
    try {
        setWindowTitle(texts_[1]);
        Label1->setText(texts_[2]);
        for (int c = 0; c < 6; ++c)
            Grid1->setColumnWidth(c, std::max(1, ColTwips[c] / TwipsPerPixel));
        for (int c = 0; c < 5; ++c)
            SetCell(0, c, texts_[3 + c]);
        Command1[0]->setText(texts_[8]);
        Command1[1]->setText(sslink::Sys().BtnText[3]);
        noAlarm_ = texts_[9];
        // Too few rows are thrown to the catch below, which reports them; the at() calls of the
        // requests rely on this check.
        if (sslink::CmdGroupRead("12", AlarmhisGroupRows, sslink::CmdGroupReq::Rows(), rows_) != 0)
            loadFailed_ = true; // the table read said why
        else if (int(rows_.size()) < (OldType() ? 3 : 4))
            throw sslink::RunError(
                sslink::ErrBadFileFormat,
                QStringLiteral("command.dat: group 12 holds %1 rows").arg(rows_.size()));
        for (int r = 0; r < Grid1->rowCount(); ++r)
            Grid1->setRowHeight(r, RowTwips / TwipsPerPixel);
        // Only columns 0 to 4 were given a heading, so column 5 has no item to align.
        for (int c = 0; c < 6; ++c)
            if (QTableWidgetItem* it = Grid1->item(0, c))
                it->setTextAlignment(Qt::AlignCenter);
        FitGrid();
    } catch (const std::exception& e) {
        ReportException(e);
        loadFailed_ = true;
    }
    return true;
}

// Serves both requests that answer with four digits, the entry count and the alarm code: they
// stand at characters 2 to 5 of the reply.
QString alarmhis_frm::AlarmhisGet(const QByteArray& cmd, const QByteArray& data) {
    QByteArray r;
    if (!Exchange(cmd, data, 9, r))
        return {};
    return QString::fromLatin1(r.mid(2, 4));
}

// Works like AlarmhisGet on a longer reply: the eight characters from offset 2 are the hours in
// hexadecimal.
QString alarmhis_frm::AlarmhourGet(const QByteArray& cmd, const QByteArray& data) {
    QByteArray r;
    if (!Exchange(cmd, data, 13, r))
        return {};
    return QString::fromLatin1(r.mid(2, 8));
}

// Sends the request of command row 2 with GuardValue behind the data number. Command1_Click tests
// the result only for being empty; which character came back makes no difference.
QString alarmhis_frm::Alarmhisclr() {
    QByteArray r;
    const QByteArray& row = rows_.at(2);
    if (!Exchange(RowCmd(row), RowDn(row) + sslink::GuardValue, 5, r))
        return {};
    return QString::fromLatin1(r.left(1));
}

// The data field of `row` for entry n: its data number plus n, in
// hexadecimal without leading zeros.
QByteArray alarmhis_frm::EntryField(int row, int n) const {
    // With a data number of 10, entry 3 gives 13 and entry 10 gives 1A.
    const int dn = RowDn(rows_.at(size_t(row))).toInt(nullptr, 16);
    return QByteArray::number(dn + n, 16).toUpper();
}

// Writes each entry to the grid as soon as it is read, so a pass that stops half way leaves new
// rows above old ones. After each reply it checks stopped() first, because the window may have
// gone during the wait and no member may be touched then.
QString alarmhis_frm::Alarmhis() {
    QPointer<alarmhis_frm> self(this);
    auto stopped = [&] { return !self || closing_; };
    const int type = sslink::Sys().AmpType;
    QFile f;
    try {
        int count = 10;
        if (!OldType()) {
            const QString v = AlarmhisGet(RowCmd(rows_.at(3)), RowDn(rows_.at(3)));
            if (stopped() || v.isEmpty())
                return {};
            bool ok = false;
            // The count is hexadecimal: "0014" is 20 entries, while "FFFF" would be 65535 and is
            // cut to 32 below. A count of 0 skips the loop and is still a good result.
            count = v.toInt(&ok, 16);
            if (!ok)
                throw sslink::RunError(sslink::ErrBadFileFormat,
                                       QStringLiteral("alarm history: entry count \"%1\"").arg(v));
            // A damaged count must not run thousands of requests.
            count = std::min(count, MaxEntries);
        }
        AlarmFileOpen(f);
        for (int n = 0; n < count; ++n) {
            const QByteArray field = EntryField(0, n);
            const QString code4 = AlarmhisGet(RowCmd(rows_.at(0)), field);
            if (stopped() || code4.isEmpty())
                return {};
            int detail = 0;
            // These types take a second request for the detail code. It carries "4" and the second
            // digit of the entry's field, so field 13 sends "43"; characters 4 and 5 of the reply
            // are the detail. For the other types detail stays 0.
            if (type >= 10 && type <= 15) {
                sslink::SendCmd("33", "4" + field.mid(1, 1));
                const QByteArray r = sslink::RecvReply(9);
                if (stopped() || r.isEmpty())
                    return {};
                detail = r.mid(4, 2).toInt(nullptr, 16);
            }
            // Only the last two digits identify the alarm: "0032" is looked up as "32".
            const QString code = code4.right(2);
            const int row = n + 1;
            if (code == QLatin1String("FF")) {
                SetCell(row, 0, QString::number(n));
                SetCell(row, 1, noAlarm_);
                // The row may still show an alarm from an earlier pass, so its other columns are
                // emptied. The loop goes on, since later entries are read regardless.
                for (int c = 2; c <= 4; ++c)
                    SetCell(row, c, QString());
                continue;
            }
            const AlarmText a = AlarmLookup(f, code.toLatin1());
            SetCell(row, 0, QString::number(n));
            SetCell(row, 1, AlarmhisTrimRight(a.DispNo));
            SetCell(row, 2, AlarmhisTrimRight(a.Name));
            // For type 4 the hours are not requested, and columns 3 and 4 stay unwritten.
            if (type == 4)
                continue;
            const QString h = AlarmhourGet(RowCmd(rows_.at(1)), EntryField(1, n));
            if (stopped() || h.isEmpty())
                return {};
            bool ok = false;
            // Parsed as unsigned so that "80000000" counts as a number and reaches the overflow
            // test below; "00001A2B" is 6699 hours.
            const quint32 hours = h.toUInt(&ok, 16);
            if (!ok)
                throw sslink::RunError(sslink::ErrBadFileFormat,
                                       QStringLiteral("alarm history: hours \"%1\"").arg(h));
            // The hours are a signed 32-bit count: with the top bit set they
            // are no count of hours, and the read ends as a run-time error.
            if (hours > 0x7FFFFFFFu)
                throw sslink::RunError(sslink::ErrOverflow, QStringLiteral("Overflow"));
            SetCell(row, 3, QString::number(hours));
            SetCell(row, 4, QString::number(detail, 16).toUpper());
        }
        return QStringLiteral("0");
    } catch (const std::exception& e) {
        // The caller closes the window; as a closing window it leaves
        // CommErrFlag alone.
        if (self) {
            ReportException(e);
            closing_ = true;
            Timer1->stop();
        }
        return {};
    }
}

// The first activation reads the history; later ones only set AlarmWinOpen, as the ticks refresh
// the grid. An activation that arrives while a read is waiting ends at the busy_ test.
void alarmhis_frm::Form_Activate() {
    if (loadFailed_) {
        CloseLater(this);
        return;
    }
    if (readDone_) {
        sslink::Sys().AlarmWinOpen = true;
        return;
    }
    if (busy_ || closing_)
        return;
    QPointer<alarmhis_frm> self(this);
    busy_ = true;
    const QString r = Alarmhis();
    if (!self)
        return;
    busy_ = false;
    if (r.isEmpty()) {
        Timer1->stop();
        CloseLater(this);
        return;
    }
    Timer1->start(platform::TimerMs(TickMs));
    readDone_ = true;
    sslink::Sys().AlarmWinOpen = true;
}

void alarmhis_frm::Form_Deactivate() {
    sslink::Sys().AlarmWinOpen = false;
}

// With closing_ set, an Alarmhis still waiting for a reply returns empty when it resumes, and the
// stopped timer starts no further pass.
void alarmhis_frm::Form_Unload() {
    closing_ = true;
    Timer1->stop();
    sslink::Sys().AlarmWinOpen = false;
    sslink::FormHook(this);
}

void alarmhis_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        Form_Unload();
        e->accept();
    });
}

void alarmhis_frm::Command1_Click(int index) {
    if (index == 1) {
        closing_ = true;
        Timer1->stop();
        close();
        return;
    }
    // Alarmhisclr uses command row 2, hence at least three rows. The busy_ test keeps the clear
    // request from falling between the exchanges of a running read.
    if (index != 0 || rows_.size() < 3 || busy_)
        return;
    QPointer<alarmhis_frm> self(this);
    try {
        // Any answer but 1 leaves the history alone. The window can close while the message is up,
        // so self and closing_ are tested after it.
        if (sslink::MsgShow(QStringLiteral("0037"), QString(), 49) != 1)
            return;
    } catch (const std::exception& e) {
        if (self)
            ReportException(e);
        return;
    }
    if (!self || closing_)
        return;
    busy_ = true;
    const QString r = Alarmhisclr();
    if (!self)
        return;
    busy_ = false;
    if (r.isEmpty()) {
        Timer1->stop();
        close();
        return;
    }
    // The grid still shows the old entries. The next activation reads again, and so does the next
    // tick, as Timer1 keeps running.
    readDone_ = false;
}

void alarmhis_frm::Timer1_Timer() {
    // A tick that lets events run must not start a second one meanwhile.
    if (busy_ || closing_)
        return;
    // The flag is shared through Sys(). Found at -1, it closes the window without sending another
    // request.
    if (sslink::Sys().CommErrFlag == -1) {
        Timer1->stop();
        close();
        return;
    }
    QPointer<alarmhis_frm> self(this);
    busy_ = true;
    // Whichever receive ends the pass, the next tick runs as usual.
    const auto done = qScopeGuard([&] {
        if (self)
            busy_ = false;
    });
    const QString r = Alarmhis();
    if (!self)
        return;
    busy_ = false;
    if (!r.isEmpty())
        return;
    Timer1->stop();
    // Alarmhis sets closing_ when it has reported an exception, so the flag is raised only for a
    // failed exchange in a window that was not closing.
    if (!closing_)
        sslink::Sys().CommErrFlag = -1;
    close();
}

} // namespace monitor
