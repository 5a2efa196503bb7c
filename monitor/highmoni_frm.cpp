/*
 * Polls up to four chosen monitor values from the amplifier and shows them, and runs the modal
 * dialog in which they are chosen. The dialog reads the item count over the link and the names
 * from the definition file; its OK puts the commands into Moni() and the captions into the page's
 * labels, and Poll sends those commands and writes the decoded replies. Chosen rows are packed
 * from row 0, so the first empty command ends them. Form_Load must run before a window is used,
 * and closeEvent stores the rows that the next Form_Load restores. Windows can go during an
 * exchange, hence the QPointer checks.
 */
#include "monitor/highmoni_frm.h"
#include "platform/caught.h"
#include "platform/waitrule.h"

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
#include "monitor/monishared.h"
#include "platform/clock.h"

#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace monitor {

namespace {

constexpr int kStyleExclamation = 48;
constexpr int kStyleInformation = 64;
constexpr int kMaxItems = 21; // lines of the dialog's list

// Station number of a station character ("0"-"9", "A"-"V"), -1 for none.
int StaNumOf(const QByteArray& c) {
    bool ok = false;
    const int n = sslink::StaToNum(QString::fromLatin1(c)).toInt(&ok);
    return ok ? n : -1;
}

} // namespace

// Builds the widgets and connections only. Captions come from Form_Load, and the timer stays
// stopped until there is something to poll.
highmoni_frm::highmoni_frm(QWidget* parent) : MoniPage(parent) {
    auto* top = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    top->addWidget(Label1);
    auto* grid = new QGridLayout;
    for (int r = 0; r < 4; ++r) {
        auto make = [&](const char* name, int col) {
            auto* l = new QLabel(this);
            l->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(r));
            grid->addWidget(l, r, col);
            return l;
        };
        Label2[size_t(r)] = make("Label2", 0);
        Label3[size_t(r)] = make("Label3", 1);
        Label3[size_t(r)]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Label3[size_t(r)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label3[size_t(r)]->setMinimumWidth(120);
        Label2[size_t(r)]->setMinimumWidth(220);
        Label4[size_t(r)] = make("Label4", 2);
        Label4[size_t(r)]->setMinimumWidth(50);
    }
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 3; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        // The index is captured by value, so each button keeps its own number after the loop has
        // ended.
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
        buttons->addWidget(Command1[size_t(i)]);
    }
    top->addLayout(buttons);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Designed at 50 ms; the page sets 100 ms before it starts it.
    Timer1->setInterval(platform::TimerMs(50));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &highmoni_frm::Timer1_Timer));
    // Its pass only reads: it ends at any wait where a person's input waits.
    platform::PollYields(Timer1);
    // Needs the finished timer, and must exist before the first tick, because Timer1_Timer uses it
    // unchecked.
    pace_ = std::make_unique<PollPace>(Timer1);
}

// Only missing texts give false. An exception while the page is filled sets LoadFailed and still
// gives true; Form_Activate then closes the window.
bool highmoni_frm::Form_Load() {
    sslink::SetFormFont(this, 0);
    // An error flag left over from another page would make the first Poll close this one.
    sslink::Sys().CommErrFlag = 0;
    LoadFailed = CloseReq = false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->move(0, 0);
    // The station the rows belong to; StationKindChanged compares it with the station current at
    // each reply.
    PageSta = sslink::Link().StaChar;
    texts_ = QStringList(12, QString());
    if (!sslink::DispTextLoad(texts_, QStringLiteral("3301"), QStringLiteral("34")))
        return false;
    try {
        setWindowTitle(texts_[1]);
        Label1->setText(texts_[2]);
        Command1[0]->setText(texts_[3]);
        Command1[1]->setText(texts_[4]);
        Command1[2]->setText(sslink::Sys().BtnText[3]);
        Command1[1]->setEnabled(false);
        // The last choice for this type and station kind, with its last values.
        const sslink::SysState::HighMoniSlot& slot = sslink::Sys().HighMoniSave[size_t(HighSlot())];
        MoniShared& m = Moni();
        bool any = false;
        for (size_t r = 0; r < 4; ++r) {
            Label2[r]->setText(slot[r][HighName]);
            Label3[r]->setText(slot[r][HighValue]);
            Label4[r]->setText(slot[r][HighUnit]);
            // Poll needs the command to read the item, and the dialog needs the index to mark the
            // same line again.
            m.HighMoniCmd[r] = slot[r][HighCmd];
            m.HighMoniIdx[r] = slot[r][HighIdx];
            any = any || !m.HighMoniIdx[r].isEmpty();
        }
        // With no saved row the timer stays off; the dialog's done() starts it after a choice. At
        // the unit station the first Poll disables the button again.
        if (any) {
            Command1[1]->setEnabled(true);
            Timer1->start(platform::TimerMs(100));
        }
    } catch (const std::exception& e) {
        ReportException(e);
        LoadFailed = true;
    }
    return true;
}

void highmoni_frm::Form_Activate() {
    if (LoadFailed)
        CloseLater(this);
}

// Empties labels and shared choice together. Without commands Poll finds no items, and without
// indexes the dialog marks no line that belonged to the former station.
void highmoni_frm::RowsClear() {
    MoniShared& m = Moni();
    for (size_t r = 0; r < 4; ++r) {
        Label2[r]->clear();
        Label3[r]->clear();
        Label4[r]->clear();
        m.HighMoniCmd[r].clear();
        m.HighMoniIdx[r].clear();
    }
}

// True when the station has moved between the unit and an axis, not from one axis to another. For
// type 13, "0" to "2" compares true with false and counts as a change, while "1" to "2" compares
// false with false and does not. Type 12 does the same with the number in UnitStaNo; other types
// report no change.
bool highmoni_frm::StationKindChanged() const {
    const sslink::SysState& s = sslink::Sys();
    const QByteArray now = sslink::Link().StaChar;
    if (s.AmpType == 13)
        return (PageSta == "0") != (now == "0");
    if (s.AmpType == 12) {
        bool ok = false;
        const int unit = s.UnitStaNo.trimmed().toInt(&ok);
        if (!ok)
            return false;
        return (StaNumOf(PageSta) == unit) != (StaNumOf(now) == unit);
    }
    return false;
}

// Runs one paced pass. A tick that Enter refuses returns before the guard exists, so Leave is
// called only for an Enter that succeeded, and only while the page still exists.
void highmoni_frm::Timer1_Timer() {
    if (!pace_->Enter())
        return;
    QPointer<highmoni_frm> self(this);
    // Whichever receive ends the pass, the next tick runs as usual.
    const auto leave = qScopeGuard([&] {
        if (self)
            pace_->Leave();
    });
    Poll();
}

void highmoni_frm::Poll() {
    sslink::SysState& s = sslink::Sys();
    // A communication error already on record closes the page before anything more is sent.
    if (s.CommErrFlag == -1) {
        Timer1->stop();
        close();
        return;
    }
    if (AtUnitStation())
        Command1[1]->setEnabled(false);
    // While the hold is set nothing is sent, but the timer keeps running, so polling resumes by
    // itself when the hold ends.
    if (s.MoniHold == 1)
        return;
    QPointer<highmoni_frm> self(this);
    MoniShared& m = Moni();
    size_t items = 0;
    while (items < 4 && !m.HighMoniCmd[items].isEmpty())
        ++items;
    // The rows in turn from where the last pass stopped.
    pass_.Pass(items, [&](size_t r) {
        // A choice made during a receive has changed the rows.
        if (m.HighMoniCmd[r].isEmpty())
            return false;
        // The dialog stores a command as two characters, a blank and the data number. "12 05" is
        // split into "12" and "05"; mid(3) skips the blank.
        const QByteArray cmd = m.HighMoniCmd[r].toLatin1();
        QByteArray reply;
        const bool ok = Exchange(cmd.left(2), cmd.mid(3), 17, reply);
        if (!self)
            return false;
        // The flag is shared, so the timers of other monitor pages that test it see the failure
        // too.
        if (!ok) {
            s.CommErrFlag = -1;
            Timer1->stop();
            close();
            return false;
        }
        // Events ran during the receive. If the page was closed or the row emptied meanwhile, the
        // reply has no row to go to and is dropped.
        if (CloseReq || Label2[r]->text().isEmpty())
            return false;
        if (StationKindChanged()) {
            // The unit and its axes offer other items: the engineer chooses anew.
            PageSta = sslink::Link().StaChar;
            // The timer stops and the rows go before the message appears, so no tick asks the new
            // station for the old items. PageSta is already the new station, so the same change is
            // not reported twice.
            Timer1->stop();
            RowsClear();
            // StationKindChanged reports a change for types 12 and 13 only, so the second message
            // belongs to type 12.
            sslink::MsgShow(s.AmpType == 13 ? "0154" : "0184", QString(), kStyleInformation);
            return false;
        }
        Label3[r]->setText(MoniValueDecode(reply));
        return true;
    });
}

// Goes through the chosen rows and sends, for each, a read of the item followed by the clear
// command. The value read is not used; the exchange only has to succeed. A failed exchange closes
// the page, and a page that has gone or is closing ends the loop.
void highmoni_frm::MoniClear() {
    QPointer<highmoni_frm> self(this);
    const MoniShared& m = Moni();
    // A copy, so the row stays the same through all the waits below even if Moni() is written
    // meanwhile.
    const QByteArray clear = m.HighClearRow;
    for (size_t r = 0; r < 4 && !m.HighMoniCmd[r].isEmpty(); ++r) {
        const QByteArray cmd = m.HighMoniCmd[r].toLatin1();
        QByteArray reply;
        bool ok = Exchange(cmd.left(2), cmd.mid(3), 17, reply);
        if (!self)
            return;
        if (!ok) {
            close();
            return;
        }
        // With fewer than five bytes there is no clear command to send, so the loop ends after the
        // first read.
        if (CloseReq || clear.size() < 5)
            break;
        ok = Exchange(RowCmd(clear), RowDn(clear) + sslink::GuardValue, 5, reply);
        if (!self)
            return;
        if (!ok) {
            close();
            return;
        }
        if (CloseReq)
            break;
    }
}

void highmoni_frm::Command1_Click(int index) {
    switch (index) {
    case 0: {
        // The poll rests while the dialog may rewrite the rows; highsel_frm::done starts it again.
        Timer1->stop();
        QPointer<highmoni_frm> self(this);
        // The dialog is a child of the page and goes with it, so both pointers are tested after
        // exec() before they are used.
        QPointer<highsel_frm> dlg = new highsel_frm(this, this);
        platform::WindowLoad(dlg, QStringLiteral("highsel_frm"));
        // A dialog that failed to load is never shown but still passes through done(), otherwise
        // the page's timer would stay stopped.
        if (dlg->Form_Load())
            dlg->exec();
        else
            dlg->done(QDialog::Rejected);
        if (dlg)
            platform::WindowUnload(dlg);
        // The rows chosen anew are read from the first.
        if (self)
            pass_.Restart();
        break;
    }
    case 1:
        MoniClear();
        break;
    case 2:
        // Set before close(), so a pass that is waiting in Exchange drops its reply when it
        // returns.
        CloseReq = true;
        Timer1->stop();
        close();
        break;
    default:
        break;
    }
}

void highmoni_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        Timer1->stop();
        // The choice and the rows shown stay for the next opening.
        sslink::SysState::HighMoniSlot& slot = sslink::Sys().HighMoniSave[size_t(HighSlot())];
        const MoniShared& m = Moni();
        for (size_t r = 0; r < 4; ++r) {
            slot[r][HighCmd] = m.HighMoniCmd[r];
            slot[r][HighIdx] = m.HighMoniIdx[r];
            slot[r][HighName] = Label2[r]->text();
            slot[r][HighValue] = Label3[r]->text();
            slot[r][HighUnit] = Label4[r]->text();
        }
        sslink::FormHook(this);
        CloseReq = true;
        e->accept();
    });
}

// ---------------------------------------------------------------------------

highsel_frm::highsel_frm(highmoni_frm* page, QWidget* parent)
    : platform::Form<QDialog>(parent), page_(page) {
    // The page is held by a QPointer, so every use of it first tests whether it still exists.
    setModal(true);
    auto* top = new QVBoxLayout(this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // A click selects or deselects one line.
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    List1->setMinimumSize(300, 320);
    top->addWidget(List1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 2; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        // QDialog makes its buttons auto-default, and Enter in the list would then press one of
        // them.
        Command1[size_t(i)]->setAutoDefault(false);
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
        buttons->addWidget(Command1[size_t(i)]);
    }
    top->addLayout(buttons);
}

bool highsel_frm::Form_Load() {
    LoadFailed = Activated = false;
    sslink::SetFormFont(this, -1);
    sslink::FormCenter(this);
    texts_ = QStringList(8, QString());
    if (!sslink::DispTextLoad(texts_, QStringLiteral("3201"), QStringLiteral("33")))
        return false;
    try {
        setWindowTitle(texts_[1]);
        const sslink::SysState& s = sslink::Sys();
        Command1[0]->setText(s.BtnText[1]);
        Command1[1]->setText(s.BtnText[2]);
        // Row 0 asks for the item count, row 1 holds the command and first data number of the
        // items, row 2 is the clear command and row 3 reads a memory cell. Fewer than four rows
        // would break the rows_.at() calls later.
        if (sslink::CmdGroupRead("32", 4, sslink::CmdGroupReq::Fixed(4), rows_) != 0 ||
            rows_.size() < 4) {
            LoadFailed = true; // the table read said why
            return true;
        }
        // Handed over through Moni() because the dialog is unloaded before the page's clear button
        // can be used.
        Moni().HighClearRow = rows_[2];
    } catch (const std::exception& e) {
        ReportException(e);
        LoadFailed = true;
    }
    return true;
}

void highsel_frm::showEvent(QShowEvent* e) {
    platform::Caught([&] {
        platform::Form<QDialog>::showEvent(e);
        // The reads run once the dialog shows, inside its own event loop.
        platform::WhenFree(this, [this] { Form_Activate(); });
    });
}

// The position counts from 1, so 5 takes the character at index 4 of the reply. A reply too short
// for it gives "" just as a failed read does.
QString highsel_frm::UnitGet(const QString& address, int position) {
    QByteArray r;
    if (!Exchange(RowCmd(rows_.at(3)), RowDn(rows_.at(3)) + address.toLatin1(), 9, r))
        return {};
    return QString::fromLatin1(r.mid(position - 1, 1));
}

// Fills the list: item count, then name, unit and command of each item, then the present
// selection. It runs once for each load.
void highsel_frm::Form_Activate() {
    if (LoadFailed) {
        close();
        return;
    }
    if (Activated || activating_)
        return;
    // Exchanges let events run, so a second activation could enter here. The flag is cleared only
    // after success; the failing paths close the dialog and leave it set, so the load is not tried
    // again.
    activating_ = true;
    QPointer<highsel_frm> self(this);
    QFile f;
    try {
        QByteArray r;
        if (!Exchange(RowCmd(rows_.at(0)), RowDn(rows_.at(0)), 9, r)) {
            if (self)
                close();
            return;
        }
        if (!self)
            return;
        bool ok = false;
        // Four hexadecimal digits after the first two characters: "000A" gives 10 items.
        const int n = r.mid(2, 4).toInt(&ok, 16);
        if (!ok)
            throw sslink::RunError(
                sslink::ErrBadFileFormat,
                QStringLiteral("Item count %1 is no number").arg(QLatin1String(r.mid(2, 4))));
        if (n > kMaxItems)
            throw sslink::RunError(
                sslink::ErrSubscript,
                QStringLiteral("Subscript out of range: %1 monitor items").arg(n));
        MoniFileOpen(f, MoniFileChoose());
        // Item k is read at base + k: with base 20 hexadecimal, item 3 has data number 23. File
        // records count from 1, hence k + 1 below.
        const int base = RowDn(rows_.at(1)).toInt(nullptr, 16);
        for (int k = 0; k < n; ++k) {
            const MoniDefRec rec = MoniDefRead(f, k + 1);
            QString unit;
            const bool good = MoniUnitTextOf(
                k, rec.Unit, [this](const QString& a, int p) { return UnitGet(a, p); }, unit);
            // The unit may have been read over the link, so the dialog's existence is tested
            // before its result or any member.
            if (!self)
                return;
            if (!good) {
                close();
                return;
            }
            // The three lists and List1 grow together; Command1_Click uses one line number for all
            // of them.
            ItemNames << rec.Name;
            ItemUnits << unit;
            ItemCmds << QString::fromLatin1(RowCmd(rows_.at(1))) + u' ' + sslink::Hex2(base + k);
            List1->addItem(rec.Name);
        }
        f.close();
        // The page's present choice, in its order, up to its first free row.
        for (const QString& idx : Moni().HighMoniIdx) {
            if (idx.isEmpty())
                break;
            bool num = false;
            const int i = idx.toInt(&num);
            // A saved index past the end, for example from a station with more items, is passed
            // over.
            if (num && i >= 0 && i < List1->count())
                List1->item(i)->setSelected(true);
        }
        // Set last, because OK does nothing until then and so cannot take over a half-filled list.
        Activated = true;
        activating_ = false;
    } catch (const std::exception& e) {
        // The dialog may have gone during a wait, and then no member may be touched. The local
        // file closes itself.
        if (!self)
            return;
        f.close();
        ReportException(e);
        if (self)
            close();
    }
}

void highsel_frm::Command1_Click(int index) {
    if (index == 1) {
        close();
        return;
    }
    if (!Activated)
        return;
    int selected = 0;
    for (int i = 0; i < List1->count(); ++i)
        selected += List1->item(i)->isSelected();
    // More than four would overrun the page's rows. The dialog stays open with its selection;
    // choosing none is accepted and empties the page.
    if (selected > 4) {
        sslink::MsgShow("0034", QString(), kStyleExclamation);
        List1->setFocus();
        return;
    }
    MoniShared& m = Moni();
    if (page_) {
        for (size_t r = 0; r < 4; ++r) {
            page_->Label2[r]->clear();
            page_->Label3[r]->clear();
            page_->Label4[r]->clear();
        }
    }
    m.HighMoniCmd.fill(QString());
    m.HighMoniIdx.fill(QString());
    size_t j = 0;
    for (int i = 0; i < List1->count(); ++i) {
        if (!List1->item(i)->isSelected())
            continue;
        if (page_) {
            page_->Label2[j]->setText(ItemNames.value(i));
            page_->Label4[j]->setText(ItemUnits.value(i));
        }
        m.HighMoniCmd[j] = ItemCmds.value(i);
        m.HighMoniIdx[j] = QString::number(i);
        ++j;
    }
    if (page_)
        page_->Command1[1]->setEnabled(!AtUnitStation());
    accept();
}

void highsel_frm::done(int r) {
    platform::Caught([&] {
        // A page that is closing must not get its timer back, as a tick would then poll for a
        // window on its way out.
        if (page_ && !page_->CloseReq)
            page_->Timer1->start(platform::TimerMs(100));
        sslink::FormHook(this);
        QDialog::done(r);
    });
}

} // namespace monitor
