/*
 * Shows the amplifier's monitor items with name, value and unit, and reads the values again on a
 * timer. Activate asks for the item count, fills names and units from the definition file and
 * starts the timer; each tick then passes over the items and, for some types, one extra value.
 * Exchanges let events run, so flags shared by the tick, the activation and the buttons keep these
 * from running into each other: a close or a clear asked for during a pass is carried out after
 * it. A change of station on types 12 and 13 loads the items anew.
 */
#include "monitor/monidsp_frm.h"
#include "platform/caught.h"
#include "platform/waitrule.h"

#include "link/cmdtable.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "monitor/detinf_frm.h"
#include "monitor/monicommon.h"
#include "monitor/pageutil.h"
#include "platform/clock.h"

#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace monitor {

namespace {

using sslink::RunError;

// A unit index from a memory cell's character: a digit, anything else 0.
template <size_t N>
const QString& MonidspUnitOf(const std::array<QString, N>& table, const QString& ch) {
    const int i = (!ch.isEmpty() && ch[0] >= u'0' && ch[0] <= u'9') ? ch[0].unicode() - '0' : 0;
    // A digit beyond the table is an error and not unit 0: "2" picks the third speed unit, but
    // raises for the length units, of which there are two.
    if (i >= int(N))
        throw RunError(sslink::ErrSubscript,
                       QStringLiteral("Subscript out of range: unit index %1").arg(i));
    return table[size_t(i)];
}

} // namespace

monidsp_frm::monidsp_frm(QWidget* parent) : MoniPage(parent) {
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int c = 0; c < 2; ++c) {
        Label4[size_t(c)] = new QLabel(this);
        Label4[size_t(c)]->setObjectName(QStringLiteral("Label4(%1)").arg(c));
        grid->addWidget(Label4[size_t(c)], 0, c);
    }
    for (int r = 0; r < MoniRows; ++r) {
        auto make = [&](const char* name, int col, bool sunken) {
            auto* l = new QLabel(this);
            l->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(r));
            if (sunken) {
                l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                l->setMinimumWidth(110);
            }
            // Grid row 0 holds the two headings, so item r stands in grid row r + 1.
            grid->addWidget(l, r + 1, col);
            return l;
        };
        Label1[size_t(r)] = make("Label1", 0, false);
        Label2[size_t(r)] = make("Label2", 1, true);
        Label3[size_t(r)] = make("Label3", 2, false);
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
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &monidsp_frm::Timer1_Timer));
    // Its pass only reads: it ends at any wait where a person's input waits.
    platform::PollYields(Timer1);
}

// The types that show one more value after their items, read with command row 4.
bool monidsp_frm::ExtraType() const {
    const int t = sslink::Sys().AmpType;
    return t == 5 || t == 6 || t == 7 || t == 9;
}

// Data number of the first item, written in hexadecimal in row 1; item n is read at this number
// plus n.
int monidsp_frm::ItemDn() const {
    return RowDn(rows_.at(1)).toInt(nullptr, 16);
}

// Gives false only when the texts are missing. A failed table read sets LoadFailed and gives true,
// and Form_Activate then closes the window.
bool monidsp_frm::Form_Load() {
    LoadFailed = Activated = InTick = CloseReq = false;
    PageSta = sslink::Link().StaChar;
    sslink::Sys().CommErrFlag = 0;
    sslink::SetFormFont(this, -1);
    texts_ = QStringList(6, QString());
    if (!sslink::DispTextLoad(texts_, QStringLiteral("0501"), QStringLiteral("06")))
        return false;
    setWindowTitle(texts_[1]);
    Label4[0]->setText(texts_[2]);
    Label4[1]->setText(texts_[3]);
    Command1[0]->setText(texts_[4]);
    Command1[1]->setText(texts_[5]);
    Command1[2]->setText(sslink::Sys().BtnText[3]);
    try {
        // Row 0 asks for the item count, row 1 reads an item, row 2 clears, row 3 reads a memory
        // cell and row 4 the extra value. All five must be there for the rows_.at() calls.
        if (sslink::CmdGroupRead("05", 5, sslink::CmdGroupReq::Fixed(5), rows_) != 0 ||
            rows_.size() < 5)
            LoadFailed = true; // the table read said why
    } catch (const std::exception& e) {
        ReportException(e);
        LoadFailed = true;
    }
    return true;
}

void monidsp_frm::Form_Activate() {
    if (LoadFailed) {
        CloseLater(this);
        return;
    }
    if (Activated)
        return;
    Activate();
}

// Sends the address after row 3's data number and takes one character of the reply. The position
// counts from 1, so 6 means index 5.
QString monidsp_frm::UnitGet(const QString& address, int position) {
    QByteArray r;
    if (!Exchange(RowCmd(rows_.at(3)), RowDn(rows_.at(3)) + address.toLatin1(), 9, r))
        return {};
    return QString::fromLatin1(r.mid(position - 1, 1));
}

// Chooses the unit table by type and row, and at most one of the two pointers is set. Rows without
// a memory cell return early with the record's unit, so past that point exactly one of them points
// to a table.
bool monidsp_frm::MoniUnitText(int row, const QString& recUnit, QString& text) {
    const sslink::SysState& s = sslink::Sys();
    const int type = s.AmpType;
    QString ch;
    const std::array<QString, 3>* speed = nullptr;
    const std::array<QString, 2>* table = nullptr;
    if (type == 1 && row == 14) {
        ch = UnitGet(QStringLiteral("20001E56"), 6);
        speed = &s.SpeedUnit;
    } else if (type == 3 || (type == 8 && row <= 2)) {
        ch = UnitGet(QStringLiteral("20001E08"), 5);
        table = &s.LenUnit;
    } else if (type == 8 && row == 6) {
        ch = UnitGet(QStringLiteral("20001E08"), 5);
        table = &s.FeedUnit;
    } else {
        text = recUnit;
        return true;
    }
    // An empty character means the read failed; the caller closes the page.
    if (ch.isEmpty())
        return false;
    text = speed ? MonidspUnitOf(*speed, ch) : MonidspUnitOf(*table, ch);
    return true;
}

void monidsp_frm::Activate() {
    // Activation events that arrive while the items load change nothing.
    if (activating_)
        return;
    QPointer<monidsp_frm> self(this);
    activating_ = true;
    // Clears the flag on each way out, exceptions included, but only while the window still
    // exists.
    struct Done {
        QPointer<monidsp_frm> w;
        ~Done() {
            if (w)
                w->activating_ = false;
        }
    } done{self};
    QFile f;
    try {
        QByteArray r;
        if (!Exchange(RowCmd(rows_.at(0)), RowDn(rows_.at(0)), 9, r)) {
            if (self)
                CloseLater(this);
            return;
        }
        if (!self || CloseReq)
            return;
        bool ok = false;
        const int n = r.mid(2, 4).toInt(&ok, 16);
        if (!ok)
            throw RunError(
                sslink::ErrBadFileFormat,
                QStringLiteral("Item count %1 is no number").arg(QLatin1String(r.mid(2, 4))));
        // For types with an extra value LastRow first includes its row, so that the loop below
        // also sets that name and unit. With n = 16 it is 16 here and is lowered to 15 once the
        // loop is done; other types have 15 from the start.
        LastRow = ExtraType() ? n : n - 1;
        pass_.Restart();
        // The label arrays hold MoniRows entries, so a larger count must stop before the first
        // label is written.
        if (LastRow >= MoniRows)
            throw RunError(sslink::ErrSubscript,
                           QStringLiteral("Subscript out of range: %1 monitor items").arg(n));
        MoniFileOpen(f, MoniFileChoose());
        for (int row = 0; row <= LastRow; ++row) {
            const MoniDefRec rec = MoniDefRead(f, row + 1);
            Label1[size_t(row)]->setText(rec.Name);
            QString unit;
            const bool good = MoniUnitText(row, rec.Unit, unit);
            // Reading the unit may have waited on the link, so the window, the result and a close
            // request are tested in that order before the label is set.
            if (!self)
                return;
            if (!good) {
                CloseLater(this);
                return;
            }
            if (CloseReq)
                return;
            Label3[size_t(row)]->setText(unit);
        }
        f.close();
        // Rows past the items show no empty value box.
        for (int k = 0; k < MoniRows; ++k)
            Label2[size_t(k)]->setFrameStyle(k <= LastRow ? QFrame::Panel | QFrame::Sunken
                                                          : int(QFrame::NoFrame));
        // From here on LastRow is the last ordinary item and the extra value sits at LastRow + 1,
        // as the tick expects.
        if (ExtraType())
            --LastRow;
        Timer1->start(platform::TimerMs(100));
        Activated = true;
    } catch (const std::exception& e) {
        // The failure may have come from a wait in which the window was deleted; nothing of it may
        // be used then.
        if (!self)
            return;
        ReportException(e);
        if (self)
            CloseLater(this);
    }
}

void monidsp_frm::Timer1_Timer() {
    // A receive lets events run: a second tick must not start inside one.
    if (ticking_)
        return;
    // While this is set the close button only records its wish in CloseReq, and the end of the
    // tick closes the window.
    InTick = true;
    sslink::SysState& s = sslink::Sys();
    if (s.CommErrFlag == -1) {
        Timer1->stop();
        close();
        return;
    }
    Command1[1]->setEnabled(!AtUnitStation());
    if (s.MoniHold == 1) {
        // Nothing runs on the link: a close may act at once.
        InTick = false;
        return;
    }
    QPointer<monidsp_frm> self(this);
    ticking_ = true;
    // Whichever receive ends the pass (a person's input goes first, or the
    // window went), the next tick runs as usual; an activation it ended
    // starts again at the next tick.
    const auto done = qScopeGuard([&] {
        if (!self)
            return;
        InTick = false;
        ticking_ = false;
        // An exception that leaves the tick before the page is active has cut an activation short.
        // Reactivate had stopped the timer, so it is started again here.
        if (!Activated && !CloseReq && std::uncaught_exceptions() > 0)
            Timer1->start(platform::TimerMs(100));
    });
    if (!Activated) {
        Reactivate();
        return;
    }
    const int base = ItemDn();
    // The items in turn from where the last pass stopped; the extra value
    // (where the type has one) is the last of them.
    const size_t items = size_t(LastRow + 1 + (ExtraType() ? 1 : 0));
    // The window closed, failed or reads another station's items: the tick
    // ends with the pass.
    bool ended = false;
    // Tells a pass after which the tick has nothing left to do from one that merely stopped. A
    // stop for CloseReq does not use it, because the close after the pass must still run.
    auto end = [&] {
        ended = true;
        return false;
    };
    pass_.Pass(items, [&](size_t item) {
        const int row = int(item);
        const bool extra = row > LastRow;
        QByteArray r;
        const bool ok =
            extra ? Exchange(RowCmd(rows_.at(4)), RowDn(rows_.at(4)), 9, r)
                  : Exchange(RowCmd(rows_.at(1)), sslink::Hex2(base + row).toLatin1(), 17, r);
        if (!self)
            return end();
        // A failed item read records the error for the other pages as well; a failed extra value
        // only closes this page.
        if (!ok) {
            if (!extra)
                s.CommErrFlag = -1;
            ticking_ = false;
            Timer1->stop();
            close();
            return end();
        }
        // Leaves ended false, so the code after the pass closes the window.
        if (CloseReq)
            return false;
        if (extra) {
            // All four data digits carry the value.
            bool num = false;
            // "012C" is 300. Digits that are no number leave the old text standing, and the row
            // test keeps the index inside the label array.
            const quint32 v = r.mid(2, 4).toUInt(&num, 16);
            if (num && LastRow + 1 < MoniRows)
                Label2[size_t(LastRow + 1)]->setText(ExtraValueText(s.AmpType, v));
            return true;
        }
        const int type = s.AmpType;
        // Here each change of station counts, also from one axis to another. The reply in hand is
        // not shown, since it was asked for under the former station's items.
        if (sslink::Link().StaChar != PageSta && (type == 12 || type == 13)) {
            // Another station of the unit: its own items.
            for (int j = 0; j < 16; ++j) {
                Label1[size_t(j)]->clear();
                Label2[size_t(j)]->clear();
                Label3[size_t(j)]->clear();
            }
            // Stored before the reload, otherwise the next pass would see the same change again.
            PageSta = sslink::Link().StaChar;
            Reactivate();
            return end();
        }
        Label2[size_t(row)]->setText(MoniValueDecode(r));
        return true;
    });
    if (ended)
        return;
    InTick = false;
    ticking_ = false;
    // A close goes before a waiting clear. The clear is handed to WhenFree, so it starts after
    // ticking_ has been released and not inside this pass.
    if (CloseReq)
        close();
    else if (clearPending_)
        platform::WhenFree(this, [this] { Command1_Click(1); });
}

// Loads the items from the beginning. Activated is cleared first, so if the load is interrupted
// the next tick comes back here; Activate starts the timer again when it succeeds.
void monidsp_frm::Reactivate() {
    Activated = false;
    pass_.Restart();
    ticking_ = false;
    Timer1->stop();
    Activate();
}

// Reads each item and then sends the clear command with GuardValue, dropping the values read. The
// extra value is not among them, as the loop ends at LastRow. A failed exchange closes the page at
// once.
void monidsp_frm::MoniClear() {
    QPointer<monidsp_frm> self(this);
    // Base and end are taken once, so the range stays fixed through the waits of the loop.
    const int base = ItemDn();
    const int last = LastRow;
    for (int row = 0; row <= last; ++row) {
        QByteArray r;
        bool ok = Exchange(RowCmd(rows_.at(1)), sslink::Hex2(base + row).toLatin1(), 17, r);
        if (!self)
            return;
        if (!ok) {
            close();
            return;
        }
        if (CloseReq)
            return;
        ok = Exchange(RowCmd(rows_.at(2)), RowDn(rows_.at(2)) + sslink::GuardValue, 5, r);
        if (!self)
            return;
        if (!ok) {
            close();
            return;
        }
    }
}

void monidsp_frm::Command1_Click(int index) {
    switch (index) {
    case 0: {
        QPointer<monidsp_frm> self(this);
        // No poll runs behind the help or the modal window. Afterwards it starts again only if the
        // page still exists, has its items and is not closing.
        Timer1->stop();
        const int type = sslink::Sys().AmpType;
        // Types 10 to 15 get a help topic, 602 at the unit station and 600 elsewhere; the other
        // types open the detinf_frm window.
        if (type >= 10 && type <= 15)
            sslink::HelpShow(AtUnitStation() ? 602 : 600);
        else
            detinf_frm::ShowModal(this);
        if (self && Activated && !CloseReq)
            Timer1->start(platform::TimerMs(100));
        break;
    }
    case 1:
        if (ticking_) {
            // The poll is waiting on the amplifier: the clearing follows it.
            clearPending_ = true;
            break;
        }
        clearPending_ = false;
        // Without the five command rows there is nothing to send, for example after a failed load.
        if (rows_.size() >= 5) {
            QPointer<monidsp_frm> self(this);
            ticking_ = true; // no tick inside the clearing's waits
            MoniClear();
            if (self)
                ticking_ = false;
        }
        break;
    case 2:
        // During a tick the window must not close under the waiting exchange, so the request is
        // noted and the tick acts on it.
        if (InTick)
            CloseReq = true;
        else
            close();
        break;
    default:
        break;
    }
}

void monidsp_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        Timer1->stop();
        // Code still waiting in an exchange sees this when the reply arrives, and stops instead of
        // writing to the closed page.
        CloseReq = true;
        sslink::FormHook(this);
        e->accept();
    });
}

} // namespace monitor
