/*
 * Polls up to sixteen chosen monitor items of a unit and its axes, and offers a dialog to choose
 * them. Both windows work on Moni().MultiMoniWork: nine rows, the unit first and then the axes,
 * whose items end at the first No of -1. TjkMoni_frm fills it from the stored table, polls it on
 * Timer1 and stores it back when it closes. TjkSel_frm edits it in place, keeps WorkCopy to undo a
 * cancelled choice, and restarts the page's timer as it ends. Events run during receives, so
 * CloseReq, MultiMoniSkip and `choosing_` tell waiting code what has changed meanwhile.
 */
#include "monitor/tjkmoni_frm.h"

#include "link/cmdtable.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "monitor/monicommon.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/waitrule.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace monitor {

namespace {

constexpr int kTjkmoniStyleExclamation = 48;
constexpr int kTjkmoniStyleInformation = 64;
constexpr int kMaxLines = 21; // lines of the dialog's list

bool UnitType() {
    const int t = sslink::Sys().AmpType;
    return t == 12 || t == 13;
}

int UnitStaNumber() {
    return sslink::Sys().UnitStaNo.trimmed().toInt();
}

// The row that keeps the choice between two openings of the page. Types other than 12 and 13 have
// none and get nullptr, so callers make sure of the type before they dereference it. `r` runs from
// 0 (the unit) to 8.
sslink::SysState::MultiMoniAxis* StoredTable(int r) {
    sslink::SysState& s = sslink::Sys();
    if (s.AmpType == 12)
        return &s.MultiMoniTbl[size_t(r)];
    if (s.AmpType == 13)
        return &s.MultiMoniTbl13[size_t(r)];
    return nullptr;
}

QLabel* RowLabel(QWidget* parent, QGridLayout* grid, const char* name, int r, int col) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(r));
    grid->addWidget(l, r + 1, col);
    return l;
}

} // namespace

// Turns a row of the item table into the station to address. Type 12 looks the station number up
// in UnitStaList, while for type 13 the row is itself the station number.
QByteArray MultiRowStation(int r) {
    const sslink::SysState& s = sslink::Sys();
    if (s.AmpType == 12)
        return StationChar(s.UnitStaList[size_t(r)].trimmed().toInt());
    if (s.AmpType == 13)
        return StationChar(r);
    // A single amplifier: the current station.
    return sslink::Link().StaChar;
}

TjkMoni_frm::TjkMoni_frm(QWidget* parent) : MoniPage(parent) {
    auto* top = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    top->addWidget(Label1);
    auto* grid = new QGridLayout;
    for (int c = 0; c < 2; ++c) {
        Label6[size_t(c)] = new QLabel(this);
        Label6[size_t(c)]->setObjectName(QStringLiteral("Label6(%1)").arg(c));
        grid->addWidget(Label6[size_t(c)], 0, c * 4, 1, 4);
    }
    for (int r = 0; r < 16; ++r) {
        // Rows 1 to 8 on the left, 9 to 16 on the right.
        const int row = r % 8, col = (r / 8) * 4;
        // Makes one label of item r at its place. Item 10 gets row 2 and column 4, and so stands
        // in grid row 3 (row 0 holds the headings), in columns 4 to 7.
        auto place = [&](const char* name, int c) {
            QLabel* l = RowLabel(this, grid, name, r, 0);
            // RowLabel has already put the label into column 0; it is taken out so that it stands
            // in the grid only once.
            grid->removeWidget(l);
            grid->addWidget(l, row + 1, col + c);
            return l;
        };
        Label5[size_t(r)] = place("Label5", 0);
        Label5[size_t(r)]->setMinimumWidth(70);
        Label2[size_t(r)] = place("Label2", 1);
        Label2[size_t(r)]->setMinimumWidth(200);
        Label3[size_t(r)] = place("Label3", 2);
        Label3[size_t(r)]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Label3[size_t(r)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label3[size_t(r)]->setMinimumWidth(100);
        Label4[size_t(r)] = place("Label4", 3);
        Label4[size_t(r)]->setMinimumWidth(50);
    }
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 3; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
        buttons->addWidget(Command1[size_t(i)]);
    }
    top->addLayout(buttons);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &TjkMoni_frm::Timer1_Timer));
    // Its pass only reads: it ends at any wait where a person's input waits.
    platform::PollYields(Timer1);
    pace_ = std::make_unique<PollPace>(Timer1);
    // Closing while a tick, the clearing or the opening's check of the axes
    // waits ends it after that reply (CloseReq); Close only closes.
    platform::ClosesDuringWaits(this);
    platform::ActsDuringWaits(Command1[2]);
}

void TjkMoni_frm::RowsEmpty() {
    for (size_t n = 0; n < 16; ++n) {
        Label2[n]->clear();
        Label3[n]->clear();
        Label4[n]->clear();
        Label5[n]->clear();
    }
}

// Prepares the page without talking to a station about the items. A failure is kept in LoadFailed
// while the result stays true; Form_Activate then closes the page.
bool TjkMoni_frm::Form_Load() {
    LoadFailed = CloseReq = false;
    sslink::SysState& s = sslink::Sys();
    s.CommErrFlag = 0;
    sslink::SetFormFont(this, -1);
    RowsEmpty();
    MultiTable& work = Moni().MultiMoniWork;
    // Types other than 12 and 13 start with an empty choice, since they have no stored table.
    MultiClear(work);
    if (UnitType()) {
        for (int r = 0; r < 9; ++r)
            work[size_t(r)] = *StoredTable(r);
        // n counts the chosen items over all rows. Poll, closeEvent and the dialog's OK count in
        // the same order, which is what ties box n to item n.
        size_t n = 0;
        for (const auto& row : work)
            for (const sslink::MultiMoniItem& it : row) {
                if (it.No == -1 || n >= 16)
                    continue;
                Label5[n]->setText(it.Text[AxisCaption]);
                Label2[n]->setText(it.Text[ItemName]);
                Label4[n]->setText(it.Text[ItemUnit]);
                ++n;
            }
    }
    Activated = false;
    s.UnloadFlag[1] = 0;
    // Clearing stays barred until the axes have been checked or a choice has been confirmed.
    Command1[1]->setEnabled(false);
    texts_ = QStringList(12, QString());
    try {
        // Row 0 is the clear command; the unit types also need rows 1 and 2 for reading the axis
        // list.
        if (sslink::CmdGroupRead("66", 4, sslink::CmdGroupReq::Rows(), rows_) != 0 ||
            rows_.empty() || (UnitType() && rows_.size() < 3))
            LoadFailed = true; // the table read said why
    } catch (const std::exception& e) {
        ReportException(e);
        LoadFailed = true;
    }
    if (!sslink::DispTextLoad(texts_, QStringLiteral("9801"), QStringLiteral("99"))) {
        LoadFailed = true;
        return true;
    }
    setWindowTitle(texts_[1]);
    Label1->setText(texts_[2]);
    Command1[0]->setText(texts_[3]);
    Command1[1]->setText(texts_[4]);
    Label6[0]->setText(texts_[5]);
    Label6[1]->setText(texts_[6]);
    Command1[2]->setText(s.BtnText[3]);
    return true;
}

// Reads which axes are there now and compares them with the loaded choice. True when an item
// belongs to an axis that is gone or, for type 12, to a station that has changed. False can also
// mean a failed read or a close, so the caller looks at LoadFailed and CloseReq as well.
bool TjkMoni_frm::ConfigChanged() {
    sslink::SysState& s = sslink::Sys();
    if (!UnitType())
        return false;
    // A close that came during the first read skips the second one.
    const bool read = sslink::AxisListRead(rows_.at(1), rows_.at(2)) &&
                      (CloseReq || s.AmpType != 12 || sslink::UnitStaListRead() == 0);
    // Tested before the result, so that a read cut short by the close does not count as a load
    // failure.
    if (CloseReq)
        return false;
    if (!read) {
        LoadFailed = true;
        return false;
    }
    const MultiTable& work = Moni().MultiMoniWork;
    for (int r = 0; r <= 8; ++r) {
        // The unit in row 0 never counts as absent. AxisPresent starts with the first axis, so row
        // 3 looks at entry 2.
        const bool absent = r >= 1 && !s.AxisPresent[size_t(r - 1)];
        for (const sslink::MultiMoniItem& it : work[size_t(r)]) {
            if (absent && !it.Text[ItemName].isEmpty())
                return true;
            // An item stored for station "3" in a row that now holds station "5" would be read
            // from the wrong axis.
            if (!absent && s.AmpType == 12 && !it.Text[AxisSta].isEmpty() &&
                it.Text[AxisSta] != s.UnitStaList[size_t(r)])
                return true;
        }
    }
    return false;
}

void TjkMoni_frm::Form_Activate() {
    QPointer<TjkMoni_frm> self(this);
    if (!LoadFailed && !Activated) {
        // Set before the axes are read: events run during that read, and a second activation must
        // not start it again.
        Activated = true;
        const bool changed = ConfigChanged();
        // Closed while the axes were read: nothing more for it.
        if (!self || CloseReq)
            return;
        if (changed) {
            sslink::SysState& s = sslink::Sys();
            // The table in use and the stored one are both emptied, so that neither this page nor
            // the next opening takes up the old items. The timer stays stopped until the dialog
            // has been used.
            MultiClear(Moni().MultiMoniWork);
            for (int r = 0; r < 9; ++r)
                for (sslink::MultiMoniItem& it : *StoredTable(r))
                    it = sslink::MultiMoniItem();
            for (size_t n = 0; n < 16; ++n) {
                Label5[n]->clear();
                Label2[n]->clear();
                Label4[n]->clear();
            }
            sslink::MsgShow(s.AmpType == 12 ? "0186" : "0187", QString(), kTjkmoniStyleInformation);
            if (!self)
                return;
        } else if (!LoadFailed) {
            Command1[1]->setEnabled(true);
            Timer1->start(platform::TimerMs(100));
        }
    }
    // LoadFailed comes from Form_Load or from the check just made. The close is deferred because
    // this handler is still running.
    if (LoadFailed) {
        CloseLater(this);
        return;
    }
    sslink::FileMenuEnable(0);
    CloseReq = false;
}

void TjkMoni_frm::Form_Deactivate() {
    if (UnitType())
        sslink::StaFixSelect();
}

void TjkMoni_frm::Timer1_Timer() {
    if (!pace_->Enter())
        return;
    // Declared before the guard and therefore destroyed after it: the guard still tests it on the
    // way out.
    QPointer<TjkMoni_frm> self(this);
    // Whichever receive ends the pass, the next tick runs as usual.
    const auto leave = qScopeGuard([&] {
        if (self)
            pace_->Leave();
    });
    Poll();
}

// One pass over the chosen items: each is asked from its own station and its value shown. The pass
// ends early on a failed reply, a close or a changed choice, and the next one starts with the item
// that was cut off.
void TjkMoni_frm::Poll() {
    sslink::SysState& s = sslink::Sys();
    // An exchange has failed before this tick; the page closes instead of asking again.
    if (s.CommErrFlag == -1) {
        Timer1->stop();
        close();
        return;
    }
    QPointer<TjkMoni_frm> self(this);
    const MultiTable& work = Moni().MultiMoniWork;
    // The items chosen, axis by axis, each shown in its own box.
    std::vector<std::pair<int, int>> items;
    // A row is read up to its first -1, so its items must stand without gaps, as SelStore writes
    // them.
    for (int r = 0; r <= 8; ++r)
        for (int k = 0; k < 16 && work[size_t(r)][size_t(k)].No != -1; ++k)
            items.emplace_back(r, k);
    try {
        // In turn from where the last pass stopped.
        pass_.Pass(items.size(), [&](size_t n) {
            const auto [r, k] = items[n];
            // A choice made during a receive has changed the items.
            if (work[size_t(r)][size_t(k)].No == -1)
                return false;
            // The table may change while a receive lets events run: copy.
            const QByteArray cmd = work[size_t(r)][size_t(k)].Text[ItemCmd].toLatin1();
            const QByteArray sta = MultiRowStation(r);
            QByteArray reply;
            // The item's command reads "CC DD": the first two characters are the command,
            // characters 3 and 4 the data number.
            const bool ok = ExchangeTo(sta, cmd.left(2), cmd.mid(3, 2), 17, reply);
            if (!self)
                return false;
            if (!ok) {
                s.CommErrFlag = -1;
                Timer1->stop();
                close();
                return false;
            }
            MoniShared& m = Moni();
            // The choice was edited or a clear is running, so this reply may belong to an old item
            // or value. It is dropped, and since the pass ends with false, the same position is
            // read first next time.
            if (m.MultiMoniSkip == -1) {
                m.MultiMoniSkip = 0;
                return false;
            }
            if (CloseReq)
                return false;
            // The page has sixteen boxes; an item beyond them would be read but not shown.
            if (n < 16)
                Label3[n]->setText(MoniValueDecode(reply));
            return true;
        });
    } catch (const std::exception& e) {
        Timer1->stop();
        ReportException(e);
        if (self)
            close();
    }
}

// Goes through the chosen items and, for each, reads it once and then sends the clear command to
// the same station. A failed exchange closes the page, and a close request ends the run after the
// reply in hand.
void TjkMoni_frm::MoniClear() {
    if (rows_.empty())
        return;
    QPointer<TjkMoni_frm> self(this);
    const QByteArray clear = rows_.at(0);
    // A copy: the clear runs item by item while ticks may run between.
    const MultiTable work = Moni().MultiMoniWork;
    try {
        for (int r = 0; r <= 8; ++r) {
            for (int k = 0; k < 16 && work[size_t(r)][size_t(k)].No != -1; ++k) {
                // Set anew for each item, because Poll resets it when it drops a reply.
                Moni().MultiMoniSkip = -1;
                const QByteArray cmd = work[size_t(r)][size_t(k)].Text[ItemCmd].toLatin1();
                const QByteArray sta = MultiRowStation(r);
                QByteArray reply;
                // The value read here is not shown; only the success of the exchange counts.
                bool ok = ExchangeTo(sta, cmd.left(2), cmd.mid(3, 2), 17, reply);
                if (!self)
                    return;
                if (!ok) {
                    close();
                    return;
                }
                if (CloseReq)
                    break;
                // The data are the clear row's data number followed by the guard value.
                ok = ExchangeTo(sta, RowCmd(clear), RowDn(clear) + sslink::GuardValue, 5, reply);
                if (!self)
                    return;
                if (!ok) {
                    close();
                    return;
                }
                if (CloseReq)
                    break;
            }
            // The breaks above leave only the inner loop; this one ends the walk over the rows.
            if (CloseReq)
                break;
        }
    } catch (const std::exception& e) {
        if (!self)
            return;
        ReportException(e);
    }
}

void TjkMoni_frm::Command1_Click(int index) {
    sslink::SysState& s = sslink::Sys();
    switch (index) {
    case 0: {
        // The flag is 1 while the dialog is being opened, so a second click does not open another.
        // The dialog sets it back to 0 when it is activated or done.
        if (s.UnloadFlag[1] == 1)
            return;
        s.UnloadFlag[1] = 1;
        // No new tick starts while the table is being edited; the dialog's done() starts the timer
        // again.
        Timer1->stop();
        QPointer<TjkSel_frm> dlg = new TjkSel_frm(this, this);
        platform::WindowLoad(dlg, QStringLiteral("TjkSel_frm"));
        if (dlg->Form_Load())
            dlg->exec();
        else
            dlg->done(QDialog::Rejected);
        if (dlg)
            platform::WindowUnload(dlg);
        break;
    }
    case 1: {
        QPointer<TjkMoni_frm> self(this);
        // The choice cannot be opened while its items are being cleared. Afterwards the button is
        // touched only if the page is still there.
        Command1[0]->setEnabled(false);
        MoniClear();
        if (self)
            Command1[0]->setEnabled(true);
        break;
    }
    case 2:
        Timer1->stop();
        close();
        break;
    default:
        break;
    }
}

void TjkMoni_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        Timer1->stop();
        // Code waiting for a reply, be it a poll, a clear or the check of the axes, sees this when
        // it resumes and stops there.
        CloseReq = true;
        if (UnitType()) {
            sslink::StaFixSelect();
            // The choice stays for the next opening, each item with the caption
            // shown for it.
            size_t n = 0;
            const MultiTable& work = Moni().MultiMoniWork;
            for (int r = 0; r < 9; ++r) {
                sslink::SysState::MultiMoniAxis& stored = *StoredTable(r);
                stored = work[size_t(r)];
                for (sslink::MultiMoniItem& it : stored)
                    if (it.No != -1 && n < 16)
                        it.Text[AxisCaption] = Label5[n++]->text();
            }
        }
        sslink::FormHook(this);
        e->accept();
    });
}

// ---------------------------------------------------------------------------

TjkSel_frm::TjkSel_frm(TjkMoni_frm* page, QWidget* parent)
    : platform::Form<QDialog>(parent), page_(page) {
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    auto* top = new QVBoxLayout(this);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    top->addWidget(Combo1);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    List1->setMinimumSize(300, 320);
    top->addWidget(List1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 2; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        Command1[size_t(i)]->setAutoDefault(false);
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
        buttons->addWidget(Command1[size_t(i)]);
    }
    top->addLayout(buttons);
    connect(Combo1, &QComboBox::activated, this, platform::Slot(this, &TjkSel_frm::Combo1_Click));
    setFixedSize(sizeHint());
    // Its close box during an axis's reading closes it at once (the choice
    // as it was, the monitor's poll restarted); the reading ends there.
    platform::ClosesDuringWaits(this);
}

// The station number travels with the entry as its item data. AxisChoose reads it back, since an
// entry's index is not the axis number when axes are missing.
bool TjkSel_frm::EntryAdd(const QString& text, int station) {
    Combo1->addItem(text, station);
    return Combo1->count() <= kMaxLines;
}

// Fills the axis box and the list of the axis chosen first. A failure gives true with LoadFailed
// set, and Form_Activate then closes the dialog; false means the dialog went away during a
// receive.
bool TjkSel_frm::Form_Load() {
    LoadFailed = Activated = false;
    SelCount = OkDone = 0;
    sslink::SetFormFont(this, -1);
    sslink::FormCenter(this);
    sslink::SysState& s = sslink::Sys();
    texts_ = QStringList(8, QString());
    try {
        // Row 0 asks for the number of items and row 1 gives their first data number; the unit
        // types also use rows 4 and 5 to read the axis list.
        if (sslink::CmdGroupRead("65", 7, sslink::CmdGroupReq::Rows(), rows_) != 0 ||
            rows_.size() < 2 || (UnitType() && rows_.size() < 6)) {
            LoadFailed = true; // the table read said why
            return true;
        }
        if (!sslink::DispTextLoad(texts_, QStringLiteral("9901"), QStringLiteral("A0")))
            LoadFailed = true;
        setWindowTitle(texts_[1]);
        QPointer<TjkSel_frm> self(this);
        if (UnitType() && !sslink::AxisListRead(rows_.at(4), rows_.at(5))) {
            LoadFailed = true;
            return true;
        }
        if (!self)
            return false;
        // Entry 0 the unit, then each axis with its station.
        const int cur = sslink::StaToNum(QString::fromLatin1(sslink::Link().StaChar)).toInt();
        // Entry 0, the unit, stays the choice when no axis has the current station's number.
        int chosen = 0;
        Combo1->blockSignals(true);
        EntryAdd(texts_[3], s.AmpType == 12 ? UnitStaNumber() : 0);
        if (UnitType()) {
            for (int l = 1; l <= 8; ++l) {
                if (s.AxisStaNo[size_t(l - 1)].isEmpty())
                    continue;
                QString sta = s.AxisStaNo[size_t(l - 1)];
                if (s.AmpType == 12) {
                    if (sslink::UnitStaListRead() != 0) {
                        LoadFailed = true;
                        Combo1->blockSignals(false);
                        return true;
                    }
                    // UnitStaList has the unit at index 0, so axis l is found at index l, while
                    // AxisStaNo has it at l - 1.
                    sta = s.UnitStaList[size_t(l)];
                }
                EntryAdd(texts_[2] + sta, sta.toInt());
                if (sta.toInt() == cur)
                    chosen = Combo1->count() - 1;
            }
        }
        Combo1->blockSignals(false);
        Command1[0]->setText(s.BtnText[1]);
        Command1[1]->setText(s.BtnText[2]);
        // Set ahead of the first AxisChoose. That call still reads the items although the number
        // may be the same, because the list is empty.
        CurAxis = s.AmpType == 12 ? UnitStaNumber() : UnitType() ? cur : 0;
        Combo1->setCurrentIndex(chosen);
        AxisChoose(chosen);
        if (!self)
            return false;
        // The first AxisChoose stores nothing, as its list was empty, so this is the choice as it
        // was when the dialog opened.
        WorkCopy = Moni().MultiMoniWork;
    } catch (const std::exception& e) {
        ReportException(e);
        LoadFailed = true;
    }
    return true;
}

void TjkSel_frm::showEvent(QShowEvent* e) {
    platform::Caught([&] {
        platform::Form<QDialog>::showEvent(e);
        platform::WhenFree(this, [this] { Form_Activate(); });
    });
}

void TjkSel_frm::Form_Activate() {
    if (LoadFailed) {
        close();
        return;
    }
    if (Activated)
        return;
    // `emptyClose_` was set during the load, when the dialog was not yet visible and could not be
    // closed there.
    if (Combo1->count() == 0 || emptyClose_) {
        close();
        return;
    }
    // Returns at once when the load has already filled the list for this entry.
    AxisChoose(Combo1->currentIndex());
    Activated = true;
    sslink::Sys().UnloadFlag[1] = 0;
}

// Turns a station number into its row of the item table, or -1 when it has none. With "12" at
// UnitStaList[3], station 12 of a type 12 unit gives row 3; type 13 uses the number itself from 0
// to 8, and a single amplifier has only row 0.
int TjkSel_frm::AxisRow(int axis) const {
    const sslink::SysState& s = sslink::Sys();
    if (s.AmpType == 12) {
        for (int r = 0; r < 9; ++r)
            if (!s.UnitStaList[size_t(r)].isEmpty() && s.UnitStaList[size_t(r)].toInt() == axis)
                return r;
        return -1;
    }
    if (s.AmpType == 13)
        return axis >= 0 && axis <= 8 ? axis : -1;
    return 0;
}

void TjkSel_frm::Combo1_Click(int index) {
    AxisChoose(index);
}

// Changes the list to another axis: it stores the selection of the axis shown, asks the new
// station for its number of items, takes their names and units from the definition file and marks
// those already chosen. `choosing_` bars a second run while the receive lets events in.
void TjkSel_frm::AxisChoose(int index) {
    if (index < 0 || index >= Combo1->count() || choosing_)
        return;
    const int number = Combo1->itemData(index).toInt();
    if (number == CurAxis && List1->count() > 0)
        return;
    // SelStore refuses when there are too many items, and the table then still holds the earlier
    // choice of that axis.
    if (List1->count() > 0 && !SelStore()) {
        // The previous axis stays chosen, with its lines.
        const int back = Combo1->findData(CurAxis);
        Combo1->blockSignals(true);
        Combo1->setCurrentIndex(back < 0 ? 0 : back);
        Combo1->blockSignals(false);
        return;
    }
    CurAxis = number;
    List1->clear();
    ItemNames.clear();
    ItemUnits.clear();
    ItemCmds.clear();
    const sslink::SysState& s = sslink::Sys();
    QByteArray sta = sslink::Link().StaChar;
    QString file = s.MoniDefFile;
    if (s.AmpType == 12) {
        // The unit takes its items from MoniIdxFile, an axis from MoniDefFile. Type 12 knows the
        // unit by its station number, type 13 by number 0.
        sta = StationChar(CurAxis);
        if (CurAxis == UnitStaNumber())
            file = s.MoniIdxFile;
    } else if (s.AmpType == 13) {
        sta = StationChar(CurAxis);
        if (CurAxis == 0)
            file = s.MoniIdxFile;
    }
    QPointer<TjkSel_frm> self(this);
    choosing_ = true;
    QFile f;
    try {
        QByteArray r;
        const bool ok = ExchangeTo(sta, RowCmd(rows_.at(0)), RowDn(rows_.at(0)), 9, r);
        if (!self)
            return;
        if (!ok) {
            // An empty list closes the dialog when it gets the focus: at
            // once, or when the dialog first shows.
            choosing_ = false;
            emptyClose_ = true;
            if (isVisible())
                close();
            return;
        }
        bool num = false;
        // The count becomes the last index: "0015" is 21 items and gives 20, the highest allowed,
        // while "0016" gives 21 and throws.
        LastItem = r.mid(2, 4).toInt(&num, 16) - 1;
        if (!num || LastItem >= kMaxLines)
            throw sslink::RunError(sslink::ErrSubscript,
                                   QStringLiteral("Subscript out of range: %1 monitor items")
                                       .arg(QLatin1String(r.mid(2, 4))));
        if (LastItem < 0) {
            // No item to offer: the list stays empty, which closes the
            // dialog as after a failed read.
            choosing_ = false;
            emptyClose_ = true;
            if (isVisible())
                close();
            return;
        }
        MoniFileOpen(f, file);
        for (int i = 0; i <= LastItem; ++i) {
            // Records are numbered from 1, so item i is read from record i + 1.
            const MoniDefRec rec = MoniDefRead(f, i + 1);
            ItemNames << rec.Name;
            ItemUnits << rec.Unit;
            List1->addItem(rec.Name);
        }
        // The items have consecutive data numbers: with a base of "10" (16), item 2 gets 18, which
        // is 12 in hexadecimal.
        const int base = RowDn(rows_.at(1)).toInt(nullptr, 16);
        for (int i = 0; i <= LastItem; ++i)
            ItemCmds << QString::fromLatin1(RowCmd(rows_.at(1))) + u' ' + sslink::Hex2(base + i);
        const int row = AxisRow(CurAxis);
        if (row < 0)
            throw sslink::RunError(
                sslink::ErrSubscript,
                QStringLiteral("Station %1 is no axis of the unit").arg(CurAxis));
        // `No` is the item's line in this list. Free places hold -1 and are skipped, as is a line
        // the list does not have.
        for (const sslink::MultiMoniItem& it : Moni().MultiMoniWork[size_t(row)])
            if (it.No >= 0 && it.No < List1->count())
                List1->item(it.No)->setSelected(true);
        f.close();
    } catch (const std::exception& e) {
        if (!self)
            return;
        f.close();
        ReportException(e);
        // The list may be incomplete after an error, so it cannot be confirmed with OK.
        if (self)
            Command1[0]->setEnabled(false);
    }
    if (self)
        choosing_ = false;
}

// Writes the list's selection into the row of CurAxis. The total is checked before anything is
// written, so a refused selection leaves the table as it was.
bool TjkSel_frm::SelStore() {
    const int row = AxisRow(CurAxis);
    if (row < 0)
        return false;
    MultiTable& work = Moni().MultiMoniWork;
    SelCount = 0;
    // The limit of sixteen holds for the unit and its axes together: 10 items in the other rows
    // and 7 selected here make 17 and are refused, 6 are accepted.
    for (int r = 0; r < 9; ++r)
        if (r != row)
            SelCount += MultiUsed(work, r);
    for (int i = 0; i < List1->count(); ++i)
        SelCount += List1->item(i)->isSelected();
    if (SelCount > 16) {
        sslink::MsgShow(sslink::Sys().AmpType == 12 ? "0182" : "0150", QString(),
                        kTjkmoniStyleExclamation);
        return false;
    }
    auto& items = work[size_t(row)];
    for (sslink::MultiMoniItem& it : items) {
        it.Text[ItemName].clear();
        it.Text[ItemUnit].clear();
        it.Text[ItemCmd].clear();
        it.No = -1;
    }
    size_t k = 0;
    // The selected lines are packed from place 0, which leaves the first -1 as the end of the row
    // for the code that reads it.
    for (int i = 0; i < List1->count() && k < 16; ++i) {
        if (!List1->item(i)->isSelected())
            continue;
        items[k].Text[ItemName] = ItemNames.value(i);
        items[k].Text[ItemUnit] = ItemUnits.value(i);
        items[k].Text[ItemCmd] = ItemCmds.value(i);
        // The list line is kept so that AxisChoose can mark it again when the axis comes back.
        items[k].No = i;
        ++k;
    }
    return true;
}

void TjkSel_frm::Command1_Click(int index) {
    if (index == 1) {
        close();
        return;
    }
    // While an axis is being read the list is not complete, and storing it would lose choices.
    if (choosing_ || !SelStore())
        return;
    const sslink::SysState& s = sslink::Sys();
    MultiTable& work = Moni().MultiMoniWork;
    if (page_) {
        // The new choice may be shorter than the old one, so the boxes are emptied before they are
        // filled.
        for (size_t n = 0; n < 16; ++n) {
            page_->Label2[n]->clear();
            page_->Label3[n]->clear();
            page_->Label4[n]->clear();
            page_->Label5[n]->clear();
        }
    }
    size_t n = 0;
    for (int r = 0; r < 9; ++r) {
        for (sslink::MultiMoniItem& it : work[size_t(r)]) {
            if (it.No == -1)
                break;
            QString caption, sta;
            if (r == 0) {
                caption = texts_[3];
                sta = s.AmpType == 12 ? s.UnitStaList[0] : QStringLiteral("0");
            } else if (s.AmpType == 12) {
                caption = texts_[2] + s.UnitStaList[size_t(r)];
                sta = s.UnitStaList[size_t(r)];
            } else {
                caption = texts_[2] + QString::number(r);
                sta = QString::number(r);
            }
            // Kept with the item so that ConfigChanged can tell at the next opening whether the
            // row still has the same station.
            it.Text[AxisSta] = sta;
            if (page_ && n < 16) {
                page_->Label5[n]->setText(caption);
                page_->Label2[n]->setText(it.Text[ItemName]);
                page_->Label4[n]->setText(it.Text[ItemUnit]);
            }
            ++n;
        }
    }
    if (page_)
        page_->Command1[1]->setEnabled(true);
    // Set before accept(), which runs done(); otherwise done() would put the old choice back.
    OkDone = -1;
    accept();
}

// OK, cancel and the close box all end here. It restores the choice where needed, starts the
// page's timer unless the page is closing, and frees the flag that bars a second dialog.
void TjkSel_frm::done(int r) {
    platform::Caught([&] {
        // A dialog left any other way than by OK leaves the choice as it was.
        if (!LoadFailed && OkDone != -1)
            Moni().MultiMoniWork = WorkCopy;
        MoniShared& m = Moni();
        if (page_ && !page_->CloseReq)
            page_->Timer1->start(platform::TimerMs(100));
        // A poll still waiting for a reply asked for an item of the table before the change; Poll
        // drops that reply. With no poll waiting, the first reply of the next pass is dropped and
        // its item asked again.
        m.MultiMoniSkip = -1;
        sslink::Sys().UnloadFlag[1] = 0;
        sslink::FormHook(this);
        QDialog::done(r);
    });
}

} // namespace monitor
