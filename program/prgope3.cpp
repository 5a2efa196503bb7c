/*
 * Lists the steps of the program the amplifier has selected and moves a highlight along them from
 * a timer. An activation asks which program is selected, and the first one also reads directory,
 * program words and checksum into the working copies of the store, which count only once the
 * checksum agrees. Events can run during these exchanges, so InTimer and InActivate keep ticks and
 * activations from nesting, and CloseReq carries a close request to the point where the running
 * one ends. A link failure or an alarm found by a tick closes this window and the test window
 * together.
 */
#include "program/prgope3.h"

#include "files/prgfile.h"
#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/waitrule.h"
#include "program/prgdata.h"
#include "program/prgedit.h"
#include "program/prglang.h"
#include "program/prgstore.h"
#include "program/prgtest.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

namespace ssprog {

namespace {

// Converts twips to pixels at 15 to the pixel, rounded to the nearest: 4200 gives 4207 / 15 = 280,
// and 500 gives 507 / 15 = 33.
constexpr int Prgope3Tw(int t) {
    return (t + 7) / 15;
}
constexpr int kTickMs = 50;
constexpr int kRowsNeeded = 23;
// Words 121 to 124 hold the 16 start addresses, one byte each, and word 125 the checksum over
// everything read.
constexpr int kPrgope3DirWord = 121;
constexpr int kPrgope3SumWord = 125;

// PrgRead converts these digits without looking at a success flag, so a short reply or any other
// character, lower case included, has to be refused here.
bool Prgope3IsHex8(const QByteArray& t) {
    if (t.size() != 8)
        return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// Override cursors form a stack in Qt. This empties it, so cursors that other code has pushed go
// as well.
void Prgope3CursorFree() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace

prgope3_frm::prgope3_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setWindowTitle(QStringLiteral("Running Step"));
    resize(Prgope3Tw(4200), Prgope3Tw(5520));
    Label1[0] = new QLabel(this);
    Label1[0]->setObjectName(QStringLiteral("Label1(0)"));
    Label1[0]->setGeometry(Prgope3Tw(240), Prgope3Tw(180), Prgope3Tw(1800), Prgope3Tw(300));
    Label1[1] = new QLabel(this);
    Label1[1]->setObjectName(QStringLiteral("Label1(1)"));
    Label1[1]->setGeometry(Prgope3Tw(2100), Prgope3Tw(180), Prgope3Tw(600), Prgope3Tw(300));
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setGeometry(Prgope3Tw(2100), Prgope3Tw(500), Prgope3Tw(600), Prgope3Tw(30));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFrameShape(QFrame::Box);
    Label2->setGeometry(Prgope3Tw(120), Prgope3Tw(660), Prgope3Tw(3960), Prgope3Tw(3900));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // In this mode selecting a line leaves the others selected, so the tick must deselect the old
    // step before StepMark selects the new one.
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    List1->setFocusPolicy(Qt::NoFocus);
    List1->setGeometry(Prgope3Tw(240), Prgope3Tw(780), Prgope3Tw(3720), Prgope3Tw(3660));
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(Prgope3Tw(2640), Prgope3Tw(4740), Prgope3Tw(1320), Prgope3Tw(450));
    connect(Command1, &QPushButton::clicked, this, platform::Slot([this] { Command1_Click(); }));
    // Close asked for while a tick or the activation waits only marks it:
    // the window closes when that has ended.
    platform::ActsDuringWaits(Command1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &prgope3_frm::Timer1_Timer));
}

prgope3_frm::~prgope3_frm() = default;

// False means the window cannot be used: a text, the word-read command or the AD rows could not be
// loaded. An exception is shown as a message and also ends in false.
bool prgope3_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    try {
        sslink::FormCenter(this);
        // A main window smaller than the screen keeps the centred display in sight.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea()) {
            const QMargins m = sub->contentsMargins();
            const QSize frame = size() + QSize(m.left() + m.right(), m.top() + m.bottom());
            const QSize area = sub->mdiArea()->viewport()->size();
            // The upper limit is applied before the zero, so a frame larger than the area ends at
            // the top left corner. With an area 300 wide and a frame of 290, x = 50 becomes 10;
            // with a frame of 320 the limit is -20 and x becomes 0.
            sub->move(std::max(0, std::min(sub->x(), area.width() - frame.width())),
                      std::max(0, std::min(sub->y(), area.height() - frame.height())));
        }
        CmdTblInit();
        InTimer = CloseReq = InActivate = 0;
        s.CommErrFlag = 0;
        // Makes the next activation read the programs; later ones only list again.
        FirstActivate = -1;
        ReadDone = 0;
        Command1->setText(s.BtnText[3]);
        Texts = QStringList(10, QString());
        if (!sslink::DispTextLoad(Texts, QStringLiteral("AD01"), QStringLiteral("AE")))
            return false;
        setWindowTitle(Texts[1]);
        Label1[0]->setText(Texts[2]);
        QByteArray dn;
        if (sslink::CmdItemGet("A901", WordCmd, dn) != 0)
            return false;
        ssfiles::Prg().PrgTimesFlag = 0;
        AdRows.clear();
        if (sslink::CmdGroupRead("AD", 24, sslink::CmdGroupReq::Rows(), AdRows) != 0)
            return false;
        // Ex indexes the rows without a check of its own, and the tick uses entry 23, so fewer
        // rows must stop the load here.
        if (int(AdRows.size()) < kRowsNeeded)
            throw sslink::RunError(
                sslink::ErrSubscript,
                QStringLiteral("Command group AD has %1 rows").arg(AdRows.size()));
        return true;
    } catch (const std::exception& e) {
        try {
            sslink::MsgShow(QStringLiteral("0039"),
                            QStringLiteral(" ") + QString::fromUtf8(e.what()), 48);
        } catch (const std::exception&) {
        }
        return false;
    }
}

// Sends the command of one AD row and waits for its reply. Entries count from 1; the command is
// made of characters 0-1 and 3-4 of the row, and the character between them is skipped. False
// means the reply did not pass ChkReply.
bool prgope3_frm::Ex(int entry, int len, QByteArray& reply) {
    const QByteArray& r = AdRows[size_t(entry - 1)];
    sslink::SendCmd(r.left(2), r.mid(3, 2));
    reply = sslink::RecvReply(len);
    return sslink::ChkReply(QString(), reply) == 0;
}

int prgope3_frm::RunPrgNoGet() {
    QByteArray r;
    if (!Ex(10, 13, r)) {
        close();
        return -1;
    }
    bool ok = false;
    const quint32 v = r.mid(2, 8).toUInt(&ok, 16);
    // The program number sits in bits 19 to 22 and counts from 0: 0x00280000 gives 5, which the
    // window shows as 6. Digits that cannot be read count as 0, the first program.
    return int((ok ? v : 0) & 0x780000) >> 19;
}

// Reads one word of program memory as eight hex digits, found after the first two characters of
// the reply. The address goes out as two upper-case hex digits, so 121 is sent as "79". An empty
// result stands for a link failure as well as for a malformed word; `failed` is set only for the
// first.
QString prgope3_frm::PrgWordRead(int address, bool& failed) {
    sslink::SendCmd(
        WordCmd, QStringLiteral("%1").arg(address, 2, 16, QLatin1Char('0')).toUpper().toLatin1());
    const QByteArray reply = sslink::RecvReply(13);
    failed = sslink::ChkReply(QString(), reply) != 0;
    if (failed || !Prgope3IsHex8(reply.mid(2, 8)))
        return QString();
    return QString::fromLatin1(reply.mid(2, 8));
}

// Reads in the order directory, programs, checksum. Each early return comes before any commit, so
// the committed programs and the open editors keep their content, while working copies may already
// be overwritten.
void prgope3_frm::PrgRead() {
    PrgModState& m = Prg();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Unsaved or unchecked programs on the PC are not the amplifier's to
    // overwrite: the read then stays with this window.
    const bool keepPc = PrgDirtyChk() != 0;
    OwnCopy = false;
    bool failed = false;
    // The checksum starts from the STOP word, not from zero, and adds every word read except the
    // checksum itself, wrapping at 32 bits.
    Sum = StopWord;
    std::array<int, PrgCount> start{};
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        const QString w = PrgWordRead(kPrgope3DirWord + k, failed);
        if (w.isEmpty()) {
            sslink::MsgShow(QStringLiteral("9404"), QString(), 16);
            Prgope3CursorFree();
            return;
        }
        const quint32 v = w.toUInt(nullptr, 16);
        Sum += v;
        any = any || v != 0;
        // The highest byte belongs to the lowest program of the four: 0x01050900 in the first word
        // starts program 1 at 1, program 2 at 5 and program 3 at 9, and gives program 4 no start.
        for (int j = 0; j < 4; ++j)
            start[size_t(4 * k + j)] = int((v >> (8 * (3 - j))) & 0xFF);
    }
    // A directory of zeros means there is nothing to read. Form_Activate sees NoProgram, tells the
    // user and closes both windows.
    if (!any) {
        NoProgram = 1;
        Prgope3CursorFree();
        return;
    }
    std::array<StepWords, PrgCount> words{};
    for (int p = 0; p < PrgCount; ++p) {
        PrgRec& r = m.PrgStore[size_t(p)];
        r.WorkText.clear();
        r.WorkWord.fill(0);
        r.StartAdr = start[size_t(p)];
        int slot = 0;
        // Only words 1 to 120 hold programs, whatever the directory says.
        for (int a = start[size_t(p)], n = 0; a >= 1 && a <= PrgSlots && n < PrgSlots; ++a, ++n) {
            const QString w = PrgWordRead(a, failed);
            if (w.isEmpty()) {
                sslink::MsgShow(QStringLiteral("9405"), QString(), 16);
                Prgope3CursorFree();
                return;
            }
            const quint32 v = w.toUInt(nullptr, 16);
            Sum += v;
            // A word with a zero top byte takes no step slot, but it has already been added to the
            // sum. Skipping it earlier would break the comparison with the checksum word.
            if (w.startsWith(QLatin1String("00")))
                continue;
            r.WorkWord[size_t(slot++)] = v;
            r.WorkText += prgope2_frm::PrgWordText(v);
            if (v == StopWord)
                break;
        }
        // Gives a program without a start address a lone STOP, and ends one whose words ran out
        // before a STOP. It must come before the copy below, so that the window's own copy ends
        // the same way.
        PrgStopAdd(p);
        words[size_t(p)] = r.WorkWord;
    }
    const QString w = PrgWordRead(kPrgope3SumWord, failed);
    if (w.isEmpty()) {
        sslink::MsgShow(QStringLiteral("9406"), QString(), 16);
        Prgope3CursorFree();
        return;
    }
    PrgWinHost& win = PrgWin();
    if (w.toUInt(nullptr, 16) != Sum) {
        Prgope3CursorFree();
        sslink::MsgShow(QStringLiteral("9407"), QString(), 16);
        // After a checksum mismatch nothing that was read may be listed as a program. Either the
        // window's own copy or the committed store is reduced to a single STOP per program.
        if (keepPc) {
            OwnCopy = true;
            for (StepWords& sw : OwnWords) {
                sw.fill(0);
                sw[0] = StopWord;
            }
        } else {
            PrgClear();
        }
        // The reference view of what was read sits in the program data
        // window, which is loaded for it.
        auto* data = qobject_cast<prgope2_frm*>(platform::WindowFind(PrgDataName));
        if (!data)
            data = qobject_cast<prgope2_frm*>(sslink::FormShow(PrgDataName));
        if (data) {
            if (data->Combo1->count() < PrgEditCount)
                data->Combo1->addItem(QStringLiteral("ref."));
            PrgEditors().Unload(PrgCount);
            PrgEditors().Show(PrgCount);
        }
        return;
    }
    if (keepPc) {
        OwnCopy = true;
        OwnWords = words;
    } else {
        // The sum agrees and the PC holds no unsaved changes, so the working copies become the
        // committed ones. PrgDirtyChk takes an enabled check in an open editor for an unsaved
        // change, hence it is switched off after the new text is set.
        for (int p = 0; p < PrgCount; ++p) {
            PrgCommit(p);
            if (win.IsOpen(p)) {
                win.SetText(p, m.PrgStore[size_t(p)].CommText);
                win.SetCheckEnabled(p, false);
            }
        }
    }
    Prgope3CursorFree();
}

// Puts one word on each line, so that the list row equals the step index the amplifier reports.
// The closing STOP or zero word is listed too; a program filling all 120 slots ends with the
// array.
void prgope3_frm::ListProgram(int p) {
    if (p < 0 || p >= PrgCount)
        return;
    const StepWords& w = OwnCopy ? OwnWords[size_t(p)] : Prg().PrgStore[size_t(p)].CommWord;
    for (quint32 v : w) {
        List1->addItem(PrgWordLine(v));
        if (v == StopWord || v == 0)
            break;
    }
}

void prgope3_frm::Form_Activate() {
    if (unloaded_ || InActivate)
        return;
    InActivate = 1;
    // No tick may send commands or mark lines while the programs are read and the list is rebuilt.
    Timer1->stop();
    List1->clear();
    NoProgram = 0;
    try {
        const int p = RunPrgNoGet();
        if (p < 0) {
            InActivate = 0;
            return;
        }
        Label1[1]->setText(QString::number(p + 1));
        if (FirstActivate == -1) {
            // Cleared before the read, so a read that fails is not repeated by the next
            // activation.
            FirstActivate = 0;
            PrgRead();
            ReadDone = 1;
            if (CloseReq == 1) {
                // Command1_Click only notes the request while InActivate is set, so the flag has
                // to fall before the call for the window to close.
                InActivate = 0;
                Command1_Click();
                return;
            }
            List1->clear();
        }
        if (NoProgram == 1) {
            sslink::MsgShow(QStringLiteral("9411"), QString(), 64);
            // closeEvent ignores a close while InActivate is set, so this must come before
            // CloseBoth.
            InActivate = 0;
            CloseBoth();
            return;
        }
        ListProgram(p);
        StepIdx = -1;
        Timer1->start(platform::TimerMs(kTickMs));
    } catch (const std::exception& e) {
        try {
            sslink::MsgShow(QStringLiteral("0039"),
                            QStringLiteral(" ") + QString::fromUtf8(e.what()), 48);
        } catch (const std::exception&) {
        }
    }
    InActivate = 0;
    // Also reached after an exception. A close asked for during the activation is carried out
    // here, and Form_Unload stops the timer that may just have been started.
    if (CloseReq == 1)
        Command1_Click();
}

// One tick makes two exchanges: entry 11, whose reply is checked for an alarm, then entry 23,
// whose reply carries the step. InTimer turns away ticks that arrive while a reply is awaited.
void prgope3_frm::Timer1_Timer() {
    if (InTimer || unloaded_)
        return;
    if (sslink::Sys().CommErrFlag == -1) {
        Timer1->stop();
        close();
        return;
    }
    InTimer = 1;
    QByteArray r;
    if (!Ex(11, 9, r)) {
        sslink::Sys().CommErrFlag = -1;
        InTimer = 0;
        CloseBoth();
        return;
    }
    if (sslink::AlarmRiseChk(r)) {
        InTimer = 0;
        CloseBoth();
        return;
    }
    if (!Ex(23, 13, StepReply)) {
        sslink::Sys().CommErrFlag = -1;
        InTimer = 0;
        CloseBoth();
        return;
    }
    if (sslink::AlarmRiseChk(StepReply)) {
        InTimer = 0;
        CloseBoth();
        return;
    }
    // A close requested during the exchanges may have emptied the list, so no line is touched any
    // more.
    if (CloseReq != 1) {
        if (StepIdx >= 0 && StepIdx < List1->count())
            List1->item(StepIdx)->setSelected(false);
        StepMark();
    }
    InTimer = 0;
    // Carries out the close that Command1_Click put off while this tick was running.
    if (CloseReq == 1)
        close();
}

void prgope3_frm::StepMark() {
    if (List1->count() == 0)
        return;
    // Cuts the reply down to its digits in place, so each call needs a fresh reply from the tick.
    // "00000003" marks row 3, the fourth line; an index past the end of the list marks none.
    StepReply = StepReply.mid(2, 8);
    bool ok = false;
    const quint32 v = StepReply.toUInt(&ok, 16);
    // A step index is a list index: anything else marks no line.
    StepIdx = ok && v < 0x8000 ? int(v) : -1;
    if (StepIdx >= 0 && StepIdx < List1->count()) {
        List1->item(StepIdx)->setSelected(true);
        List1->scrollToItem(List1->item(StepIdx));
    }
    // Events run here as after a reply.
    platform::RunEventsAsWait();
}

// Closes this window first, whose unload gives the test window its button back, then stops and
// unloads the test window unless that is already closed.
void prgope3_frm::CloseBoth() {
    Timer1->stop();
    close();
    if (PrgTestState().PrgTestClosed == 1)
        return;
    if (auto* t = qobject_cast<prgtest_frm*>(platform::WindowFind(PrgTestName))) {
        t->Timer1->stop();
        platform::WindowUnload(t);
    }
}

void prgope3_frm::Command1_Click() {
    // Only the first request clears the highlight and the list. With the list empty, StepMark
    // returns at once if a tick is still under way.
    if (CloseReq == 0) {
        Timer1->stop();
        if (StepIdx >= 0 && StepIdx < List1->count())
            List1->item(StepIdx)->setSelected(false);
        List1->clear();
    }
    if (InTimer == 1 || InActivate == 1) {
        CloseReq = 1;
        return;
    }
    close();
}

void prgope3_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // A second close finds the unload already done and must not run it again.
        if (unloaded_) {
            e->accept();
            return;
        }
        if (InActivate == 1) {
            // The activation closes the window when it ends.
            CloseReq = 1;
            e->ignore();
            return;
        }
        Form_Unload();
        e->accept();
    });
}

void prgope3_frm::Form_Unload() {
    // Set first, since it makes later ticks and activations return at once; CloseReq makes a tick
    // in progress leave the list alone.
    unloaded_ = true;
    CloseReq = 1;
    Timer1->stop();
    if (PrgTestState().PrgTestClosed == 1)
        return;
    if (auto* t = qobject_cast<prgtest_frm*>(platform::WindowFind(PrgTestName)))
        t->Command1[1]->setEnabled(true);
}

} // namespace ssprog
