/*
 * Runs a motion program line by line on the amplifier and watches it meanwhile. Start makes the
 * checks and calls prgope, which passes FirstStart once, enters test operation and hands over to
 * RunPasses; that sends lines through RunLine and follows moves with MovWait. Stop, the Shift key,
 * the close and the watchdog Timer1_Timer can act while the run waits, so the run looks at
 * RunEnded or Closing after its requests. Entered records that test operation was begun, and Exit
 * then sends the leaving sequence. Ex carries out the ordinary requests, and its Judge remembers a
 * lost link in linkLost_.
 */
#include "testop/prgope.h"

#include "files/prgfile.h"
#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "mainwin/mdimain.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/waitrule.h"
#include "testop/autoope.h"
#include "testop/prgedit.h"
#include "testop/testcommon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace testop {

namespace {

// Rows of group 04.
enum PrgopeRow {
    // The values index PrgOpeCmd, which Form_Load fills from the command table, so they must
    // follow the order of the table's rows. Rows 2 and 3 have no name here.
    EntryRow = 0,
    PrgopeModeRow = 1,
    PrgopeSignalRow = 4,
    MoveRow = 5,
    PrgopeInputRow = 6,
    PrgopeStopRow = 7,
    Exit1Row = 8,
    Exit2Row = 9,
    Exit3Row = 10,
    AlarmRow = 11,
    ReadyRow = 12,
    PrgopeStatusRow = 13,
    RemainRow = 14,
};

// The settle after a move and after its end: the amplifier needs it without
// any request of the run between.
constexpr double kSettle = 0.35;
// The watchdog's period during a run (the window's timer between runs).
constexpr double kWatch = 0.05;
// A move whose remaining distance does not change for this long has stuck.
constexpr double kMoveStuck = 60.0;

QLabel* PrgopeMakeLabel(QWidget* p, const char* name, int x, int y, int w, int h = 20) {
    auto* l = new QLabel(p);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, h);
    return l;
}

// Resets the seen mark of the station at StaIndex. An index outside AlarmSeen, negative ones
// included, changes nothing.
void PrgopeClearAlarmSeen() {
    sslink::SysState& s = sslink::Sys();
    if (s.StaIndex >= 0 && s.StaIndex < int(s.AlarmSeen.size()))
        s.AlarmSeen[size_t(s.StaIndex)] = false;
}

// A RunError adds its number in brackets: the text "x" with number 9 is shown as " x (9)". The
// message box may itself throw a RunError; it is swallowed here because the callers are already
// inside their catch blocks.
void ShowRunError(const std::exception& e) {
    const auto* re = dynamic_cast<const sslink::RunError*>(&e);
    try {
        sslink::MsgShow(
            "0039",
            re ? QStringLiteral(" %1 (%2)").arg(QString::fromUtf8(e.what())).arg(re->number())
               : QStringLiteral(" %1").arg(QString::fromUtf8(e.what())),
            48);
    } catch (const sslink::RunError&) {
    }
}

// The number between the first "(" and the first ")" of a checked line.
int LineArg(const QString& line) {
    // "SYNC(12)" has its brackets at 4 and 7, so the two characters from 5 on are read and give
    // 12. Missing or reversed brackets, and text that is no number, give 0.
    const qsizetype open = line.indexOf(u'('), close = line.indexOf(u')');
    if (open < 0 || close <= open)
        return 0;
    return qRound(line.mid(open + 1, close - open - 1).toDouble());
}

} // namespace

// One set of hooks, made on the first call, is shared by this window and the editor. A hook may be
// empty, so test it before calling it.
PrgHooks& PrgHooksGet() {
    static PrgHooks h;
    return h;
}

prgope_frm::prgope_frm() {
    setFixedSize(560, 400);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    Label1 = PrgopeMakeLabel(this, "Label1", 12, 10, 110);
    Label4 = PrgopeMakeLabel(this, "Label4", 125, 10, 420);
    Label4->setFrameShape(QFrame::Panel);
    Label4->setFrameShadow(QFrame::Sunken);
    Label3 = PrgopeMakeLabel(this, "Label3", 12, 40, 330);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(12, 62, 330, 290);
    Label5 = PrgopeMakeLabel(this, "Label5", 12, 360, 420, 30);
    Label5->setWordWrap(true);
    Label2 = PrgopeMakeLabel(this, "Label2", 360, 320, 180);
    Label2->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
    Label2->hide();
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        b->setGeometry(360, 62 + 60 * i, 180, 44);
        connect(b, &QPushButton::clicked, this, platform::Slot([this, i] { Command1_Click(i); }));
        Command1[size_t(i)] = b;
    }
    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    // The watchdog goes out at its rate beside any poll.
    platform::PollsPeriodically(Timer1);
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &prgope_frm::Timer1_Timer));
    // The focused child gets key presses first, so the children need the filter for Shift to stop
    // the run from the list or a button.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Stop, Close and the Shift key act while the run waits on the
    // amplifier: the stop's requests follow the reply under way, the exit
    // the run's end.
    platform::ActsDuringWaits(Command1[1]);
    platform::ActsDuringWaits(Command1[3]);
    platform::ShiftStops(this);
    platform::ClosesDuringWaits(this);
    Run.SetClosing([this] { return Closing != 0; });
}

prgope_frm::~prgope_frm() = default;

// Returns false when the display texts cannot be loaded. Other failures set LoadFailed and return
// true: the window opens, and Form_Activate closes it again.
bool prgope_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    ssfiles::PrgState& p = ssfiles::Prg();
    s.LastStatus.clear();
    LoadFailed = CloseAfter = Entered = EntryDone = 0;
    p.PrgChanged = 0;
    s.CommErrFlag = 0;
    try {
        sslink::SetFormFont(this, -1);
        std::vector<QByteArray> rows;
        if (sslink::CmdGroupRead("04", ssfiles::kPrgOpeRows, sslink::CmdGroupReq::Rows(), rows) !=
            0)
            LoadFailed = 1; // the table's fault has been shown
        // The PrgopeRow values are later used as indexes without a further check, so a short table
        // has to fail here, before a start is possible.
        if (!LoadFailed && int(rows.size()) < ssfiles::kPrgOpeRows)
            throw sslink::RunError(sslink::ErrSubscript,
                                   QStringLiteral("Command group 04 has %1 rows").arg(rows.size()));
        // Five characters are the layout that Ex splits: two of command, one between them, two of
        // data number. RunPasses and RunLine compare them with the beginning of a program line to
        // recognise a move.
        for (size_t i = 0; i < rows.size() && i < p.PrgOpeCmd.size(); ++i)
            p.PrgOpeCmd[i] = rows[i].left(5);
        rows_.assign(p.PrgOpeCmd.begin(), p.PrgOpeCmd.end());
        for (int i = 0; i < 12; ++i)
            Texts << QString();
        if (!sslink::DispTextLoad(Texts, QStringLiteral("0401"), QStringLiteral("05")))
            return false;
        setWindowTitle(Texts[1]);
        Label1->setText(Texts[2]);
        Label3->setText(Texts[3]);
        Label5->setText(Texts[4]);
        for (int i = 0; i < 3; ++i)
            Command1[size_t(i)]->setText(Texts[5 + i]);
        Command1[3]->setText(s.BtnText[3]);
        Label2->setText(Texts[9]);
        Label2->hide();
        AutoFile f;
        if (!AutoFileRead(f))
            throw sslink::RunError(sslink::ErrFileNotFound,
                                   QStringLiteral("autoope.dat cannot be read"));
        AutoStart = f.on ? 1 : 0;
        if (AutoStart) {
            setWindowTitle(windowTitle() + Texts[8]);
            autoPath_ = f.path;
            if (!f.path.isEmpty()) {
                // The path is handed over through UserFilePath, since PrgFileLoad gets just the
                // list.
                s.UserFilePath = f.path;
                // A program that cannot be loaded leaves the window empty;
                // the path stays the automatic start's.
                if (ssfiles::PrgFileLoad(List1))
                    Label4->setText(f.path);
            }
        }
    } catch (const std::exception& e) {
        ShowRunError(e);
        LoadFailed = 1;
    }
    return true;
}

bool prgope_frm::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // In the main window's area the main window activates it (a dialog over
        // the program, such as the print dialog, leaves it active); standing
        // alone it learns of its activation itself.
        if (isWindow()) {
            if (e->type() == QEvent::WindowActivate)
                platform::WhenFree(this, [this] { Form_Activate(); });
            else if (e->type() == QEvent::WindowDeactivate)
                Form_Deactivate();
        }
        return platform::Form<QWidget>::event(e);
    });
}

void prgope_frm::Form_Activate() {
    if (Closing)
        return;
    if (PrgHooksGet().GainSearchEnable)
        PrgHooksGet().GainSearchEnable(false);
    if (LoadFailed) {
        close();
        return;
    }
    sslink::FileMenuEnable(1);
    if (AutoStart == 1)
        sslink::HelpMenuEnable(0);
}

// Once Closing is set the menus are left to Exit, which makes the same two calls.
void prgope_frm::Form_Deactivate() {
    if (Closing)
        return;
    sslink::FileMenuEnable(0);
    sslink::HelpMenuEnable(1);
}

bool prgope_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            const Qt::KeyboardModifiers m =
                k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            // Shift by itself or with a letter stops the run, but not with Ctrl or Alt held too.
            // Other flags, such as the keypad's, were masked out above. The key is consumed, so
            // the focused child does not act on it.
            if (m == Qt::ShiftModifier && !Closing) {
                StopAction();
                return true;
            }
        }
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

void prgope_frm::Command1_Click(int index) {
    if (Closing)
        return;
    try {
        switch (index) {
        case 0:
            Start();
            break;
        case 1:
            StopAction();
            break;
        case 2: {
            // Set before the editor opens, so that closing this window asks message 0036 unless
            // the editor's Cancel clears the flag. The path travels in UserFilePath, which the
            // editor empties after reading.
            ssfiles::Prg().PrgChanged = 1;
            sslink::Sys().UserFilePath = Label4->text();
            OpenPrgedit();
            break;
        }
        case 3:
            Timer1->stop();
            SavedCount = List1->count();
            SavedPath = Label4->text();
            close();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        ShowRunError(e);
    }
}

// Sends one request and judges its answer. A row "12 80" with the tail "0002" goes out as command
// "12" with data "800002". The reply is stored even when it is refused, so callers must test the
// result before they trust the contents.
bool prgope_frm::Ex(int row, const QByteArray& tail, int len, QByteArray* reply) {
    const QByteArray& r = ssfiles::Prg().PrgOpeCmd[size_t(row)];
    sslink::SendCmd(r.left(2), r.mid(3, 2).trimmed() + tail);
    const QByteArray got = sslink::RecvReply(len);
    if (reply)
        *reply = got;
    return Judge(got);
}

bool prgope_frm::EventPoint() {
    // Between two lines of the run: Stop, the Shift key and the close act
    // here as during any of its waits, other windows poll, and the watchdog
    // polls when due (its timer skips its ticks while the run goes).
    platform::RunEventsAsWait(false, true);
    const platform::Clock& clk = platform::CurrentClock();
    if (!RunEnded() && clk.Now() >= watchAt_) {
        // The next time is set before the poll, so the period counts from its beginning. The poll
        // may itself stop the run, which is why RunEnded is asked again below.
        watchAt_ = clk.Now() + kWatch;
        Timer1_Timer();
    }
    return RunEnded();
}

// Waits 0.35 seconds from the call, in naps of at most 5 ms with events handled between them.
// Closing breaks the wait in both modes. A stop breaks it just with forRun, because StopWords
// settles after its own stop and would otherwise not wait.
bool prgope_frm::Settle(bool forRun) {
    const platform::Clock& clk = platform::CurrentClock();
    const double until = clk.Now() + kSettle;
    for (;;) {
        platform::RunEventsAsWait();
        if (Closing || (forRun && RunEnded()))
            return false;
        const double left = until - clk.Now();
        if (left <= 0)
            return true;
        QThread::msleep(std::min<unsigned long>(5, clk.RealMs(left)));
    }
}

// StopReq is set by StopWords and by the close; Run.Ended() covers a stop whose requests may still
// have to wait for the reply under way.
bool prgope_frm::RunEnded() const {
    return StopReq || Run.Ended();
}

// After one empty reply, further empty ones are turned down without a check, so a lost link is not
// reported again by the requests that follow. A reply with content clears linkLost_.
bool prgope_frm::Judge(const QByteArray& reply, bool once) {
    if (reply.isEmpty() && linkLost_)
        return false;
    linkLost_ = reply.isEmpty();
    return (once ? sslink::ChkReplyOnce(QString(), reply) : sslink::ChkReply(QString(), reply)) ==
           0;
}

void prgope_frm::Start() {
    if (LoadFailed)
        return;
    sslink::SysState& s = sslink::Sys();
    const int t = s.AmpType;
    // Events are handled during the run, so the window may be destroyed before prgope() returns.
    // After it, members may be touched just while self is still set.
    QPointer<prgope_frm> self(this);
    // Only a stop asked for after this press ends the run: one asked for
    // while the press waited its turn keeps it from starting.
    if (!Run.Begin())
        return;
    PrgopeClearAlarmSeen();
    if (t == 10 || t == 12 || t == 14 || t == 15) {
        sslink::SendCmd("05", sslink::AnaNo(2));
        const QByteArray r = sslink::RecvReply(13);
        if (sslink::ChkReply(QString(), r) != 0 || sslink::AlarmChk(r)) {
            if (sslink::AlarmChk(r))
                PrgopeClearAlarmSeen();
            Timer1->stop();
            return;
        }
        // For these four types the seventh character of the reply must be '0'. A reply too short
        // to hold it is refused in the same way.
        if (r.size() < 7 || r[6] != '0') {
            sslink::MsgShow("0077", QString(), 0);
            Timer1->stop();
            return;
        }
    }
    if (Run.Ended())
        return;
    if (!sslink::AlarmPreChk(ssfiles::Prg().PrgOpeCmd[AlarmRow])) {
        Timer1->stop();
        return;
    }
    // Prgrst uses this count later to decide whether there is a first row to go back to.
    SavedCount = List1->count();
    if (SavedCount == 0 || Run.Ended())
        return;
    Command1[0]->setEnabled(false);
    Command1[2]->setEnabled(false);
    StopReq = 0;
    CloseAfter = 0;
    try {
        prgope();
    } catch (const std::exception& e) {
        ShowRunError(e);
    }
    if (!self || Closing)
        return;
    // StopWords set the flag and enables the buttons itself after its wait for the motor. Enabling
    // them here would let a new start in while that wait still goes on.
    if (StopReq == 1)
        return;
    // FirstStart sets CloseAfter when its outcome leaves no reason to keep the window open, such
    // as answer 2 to its question.
    if (CloseAfter == 1) {
        close();
        return;
    }
    Command1[2]->setEnabled(true);
    Command1[0]->setEnabled(true);
    Command1[0]->setFocus();
}

void prgope_frm::prgope() {
    if (List1->count() == 0)
        return;
    // EntryDone stays 1 after FirstStart has succeeded, so later starts skip its checks and its
    // question. A refused first start goes through them again.
    if (!EntryDone && !FirstStart())
        return;
    if (Closing)
        return;
    QByteArray r;
    // Set before the first request goes out, because from here on a stop or a close has something
    // to end: StopWords, Prgrst and Prgend do nothing while it is 0.
    Entered = 1;
    Timer1->start(50);
    watchAt_ = platform::CurrentClock().Now() + kWatch;
    // The order is stop, entry, mode, signals, then the wait for the permit. A failed reply, an
    // alarm or a stop between two steps ends the start at that point, and the later steps are not
    // sent.
    if (!Ex(PrgopeStopRow, sslink::GuardValue, 5, &r) || RunEnded())
        return;
    if (sslink::AlarmChk(r)) {
        PrgopeClearAlarmSeen();
        return;
    }
    if (!Ex(EntryRow, sslink::GuardValue, 5, &r) || sslink::AlarmRiseChk(r) || RunEnded())
        return;
    if (!Ex(PrgopeModeRow, "0002", 5, &r) || sslink::AlarmRiseChk(r) || RunEnded())
        return;
    const QString stop =
        OldSignalType(sslink::Sys().AmpType) ? QStringLiteral("00000031") : sslink::BitPosGet();
    if (!Ex(PrgopeSignalRow, stop.toLatin1(), 5, &r) || sslink::AlarmRiseChk(r) || RunEnded())
        return;
    // An empty answer is a failed request, "1" is the permit, and another answer brings the
    // not-ready message. The program's lines are sent after the permit alone.
    const QString permit = sslink::SigWait("12", "80", 1.0);
    if (permit.isEmpty())
        linkLost_ = true; // its box has been shown
    if (permit.isEmpty() || RunEnded())
        return;
    if (permit != QLatin1String("1")) {
        sslink::MsgShow(NotReadyMsg(sslink::Sys().AmpType, sslink::Sys().ModelVariant), QString(),
                        48);
        return;
    }
    RunPasses();
}

// Makes the checks that come before test operation is first entered. False ends the start.
// EntryDone is set at the very end, so a start broken off halfway repeats the whole of it next
// time.
bool prgope_frm::FirstStart() {
    sslink::SysState& s = sslink::Sys();
    const int t = s.AmpType;
    QByteArray r;
    if (!Ex(PrgopeStatusRow, {}, 9, &r) || RunEnded())
        return false;
    if (!sslink::ChkStatDigit(r))
        return false;
    // The sixth character must be '0'. A reply too short to hold it counts as a refusal and gives
    // '?' as the cause.
    if (r.size() < 6 || r[5] != '0') {
        sslink::StopCauseMsg(QString(QChar::fromLatin1(r.size() >= 6 ? r[5] : '?')));
        CloseAfter = 1;
        return false;
    }
    if (sslink::AlarmChk(r)) {
        PrgopeClearAlarmSeen();
        return false;
    }
    if (sslink::AskMsg86() == 2) {
        CloseAfter = 1;
        return false;
    }
    if (RunEnded())
        return false;
    const QByteArray& in = ssfiles::Prg().PrgOpeCmd[PrgopeInputRow];
    const QByteArray& sg = ssfiles::Prg().PrgOpeCmd[PrgopeSignalRow];
    if (OldSignalType(t)) {
        if (!Ex(PrgopeInputRow, {}, 13, &r) || RunEnded())
            return false;
        if (sslink::AlarmChk(r)) {
            PrgopeClearAlarmSeen();
            CloseAfter = 1;
            return false;
        }
        // The lowest input bit is carried over into the signal word: "00000005" has bit 0 set and
        // sends "00000001", while "00000004" sends "00000000".
        const bool on = HexWord(r.mid(2, 8)) & 1;
        if (!Ex(PrgopeSignalRow, on ? "00000001" : "00000000", 5, &r) || RunEnded())
            return false;
        if (sslink::AlarmChk(r)) {
            PrgopeClearAlarmSeen();
            return false;
        }
    } else {
        s.ActStation = QStringLiteral("-1");
        const QString v = sslink::SigRead(in.left(2), in.mid(3, 2), 13);
        if (v.isEmpty() || RunEnded())
            return false;
        // InputBit becomes 1 when the input reads "1" and the sixth character of the status reply
        // is '1'. With the input at "1" and another status, message 0071 ends the start; with the
        // input not at "1", the bit stays 0 and no status is asked.
        InputBit = 0;
        if (v == QLatin1String("1")) {
            sslink::SendCmd("00", "40");
            r = sslink::RecvReply(9);
            if (sslink::ChkReply(QString(), r) != 0 || RunEnded())
                return false;
            if (r.size() < 6 || r[5] != '1') {
                sslink::MsgShow("0071", QString(), 48);
                return false;
            }
            sslink::MsgShow("0091", QString(), 48);
            InputBit = 1;
        }
        if (sslink::SigWordSend(sg.left(2), sg.mid(3, 2), 5, InputBit).isEmpty() || RunEnded())
            return false;
    }
    EntryDone = 1;
    return true;
}

// Rows outside the list are ignored. The run counts rows by its own copy of the program, and an
// edit accepted meanwhile may have made the list shorter.
void prgope_frm::Select(int entry) {
    if (entry >= 0 && entry < List1->count())
        List1->setCurrentRow(entry);
}

// Sends the program's lines pass by pass. False means a stop, the close, an alarm or a failed
// request; true means the passes are through. With PrgTimes below 1 nothing is sent.
bool prgope_frm::RunPasses() {
    // Other windows poll at the run's points between its lines.
    const platform::HostsPolls hosts;
    // The program as it stood at Start: a file opened or an edit accepted
    // during the run changes the next run, never this one.
    const ssfiles::PrgState snap = ssfiles::Prg();
    const int type = sslink::Sys().AmpType;
    const int passes = int(snap.PrgTimes);
    const QByteArray moveRow = snap.PrgOpeCmd[MoveRow];
    bool shown = false;
    for (int pass = 1; pass <= passes; ++pass) {
        int sel = 0;
        // With PrgTimesFlag 1, row 0 is marked at the start of the pass, so its first command
        // marks row 1 and its second row 2. With 0, the first command of the run marks row 0
        // itself.
        if (snap.PrgTimesFlag == 1) {
            Select(0);
            shown = true;
        }
        for (int i = 0; i < snap.PrgCmdCount; ++i) {
            if (EventPoint())
                return false;
            // Type 2 goes without this wait. For the other types the line is held back until the
            // amplifier reports ready, with Stop and the watchdog served between the reads.
            if (type != 2) {
                for (;;) {
                    if (EventPoint())
                        return false;
                    QByteArray r;
                    bool ready = false;
                    if (OldSignalType(type)) {
                        if (!Ex(ReadyRow, {}, 13, &r) || sslink::AlarmRiseChk(r))
                            return false;
                        // Bit 1 of the word decides: "00000002" and "00000003" are ready,
                        // "00000001" is not.
                        ready = HexWord(r.mid(2, 8)) & 2;
                    } else {
                        const QByteArray& rr = snap.PrgOpeCmd[ReadyRow];
                        const QString v = sslink::SigRead1(rr.left(2), rr.mid(3, 2), 13);
                        if (v.isEmpty()) {
                            linkLost_ = true; // its box has been shown
                            return false;
                        }
                        ready = v != QLatin1String("0");
                    }
                    if (RunEnded())
                        return false;
                    if (ready)
                        break;
                }
            }
            if (!shown) {
                Select(0);
                shown = true;
            } else {
                Select(++sel);
            }
            const QString& line = snap.PrgCmdList[size_t(i)];
            // A STOP line ends the pass, not the run: passes that are left still follow.
            if (line.startsWith(QLatin1String("STOP")))
                break;
            if (!RunLine(line) || RunEnded())
                return false;
            // After a move, the next line has to wait until the distance is used up. The settle
            // comes first, so the remaining distance is not asked for right behind the move.
            if (line.left(5).toLatin1() == moveRow && (!Settle(true) || !MovWait(true)))
                return false;
        }
        // Endless repetition is read here, at the end of the last pass, so switching it in the
        // editor affects a run under way. With three passes, pass 3 is set to 0 and the loop's
        // increment makes it 1 again.
        if (pass == passes && Label2->isVisible()) {
            pass = 0;
            if (snap.PrgTimesFlag == 0)
                shown = false;
        }
        // A pass without requests still lets Stop and the close through.
        if (EventPoint())
            return false;
    }
    return true;
}

// Carries out one line of the program; false on an alarm, a failed request or an end of the run
// met while waiting. TIM and SYNC are waits made here by polling, and other lines go to the
// amplifier as they stand.
bool prgope_frm::RunLine(const QString& line) {
    QByteArray r;
    const QString head = line.left(4);
    if (head == QLatin1String("TIM(")) {
        const platform::Clock& clk = platform::CurrentClock();
        // TIM(5) sets the end five seconds ahead, and the time is filled with alarm reads. The
        // test comes after the read, so TIM(0) still makes one.
        const double until = clk.Now() + LineArg(line);
        do {
            if (!Ex(AlarmRow, {}, 9, &r) || sslink::AlarmRiseChk(r) || Closing)
                return false;
        } while (clk.Now() < until);
        return true;
    }
    if (head == QLatin1String("SYNC")) {
        const int n = LineArg(line);
        // SYNC(99) is let through at once, without reading the inputs.
        if (n == 99)
            return true;
        for (;;) {
            if (EventPoint())
                return false;
            if (!Ex(PrgopeInputRow, {}, 13, &r) || sslink::AlarmRiseChk(r) || RunEnded())
                return false;
            // SYNC(3) waits for bit 3: the word "00000008" shifted right by 3 gives 1 and ends the
            // wait, "00000004" gives 0 and is read again. The range test keeps the shift within
            // the 32 bits of the eight hex digits.
            if (n >= 0 && n <= 31 && (HexWord(r.mid(2, 8)) >> n & 1))
                return true;
        }
    }
    const QByteArray l = line.toLatin1();
    sslink::SendCmd(l.left(2), l.mid(3));
    // A move by a distance is sent once: after a lost answer a resend would
    // move again. Every other line only sets.
    const bool move = l.left(5) == ssfiles::Prg().PrgOpeCmd[MoveRow];
    r = move ? sslink::RecvReplyOnce(5) : sslink::RecvReply(5);
    return Judge(r, move) && !sslink::AlarmRiseChk(r);
}

// Polls the remaining distance until it is 0, then settles. StopWords passes false for forRun,
// since StopReq is already 1 there and would end the wait at its first look.
bool prgope_frm::MovWait(bool forRun) {
    const platform::Clock& clk = platform::CurrentClock();
    double since = clk.Now();
    QByteArray last;
    for (;;) {
        if (Closing || (forRun && RunEnded()))
            return false;
        QByteArray r;
        if (!Ex(RemainRow, {}, 17, &r) || sslink::AlarmRiseChk(r))
            return false;
        // Eight hex digits from index 6 hold the remaining distance: "00000000" means the move is
        // done.
        const QByteArray left = r.mid(6, 8);
        if (HexWord(left) == 0)
            break;
        // Each change restarts the 60 seconds, so a long move is not cut off while it advances. A
        // distance that stays at "000003E8" for 60 seconds brings message 9640 and ends the wait.
        if (left != last) {
            last = left;
            since = clk.Now();
        } else if (clk.Now() - since >= kMoveStuck) {
            sslink::MsgShow("9640", QString(), 48);
            return false;
        }
    }
    return Settle(forRun);
}

// Sends the stop request and, if that went through without an alarm, marks the first row again.
// While closing, the list is left alone.
void prgope_frm::Prgrst() {
    if (!Entered)
        return;
    QByteArray r;
    if (!Ex(PrgopeStopRow, sslink::GuardValue, 5, &r) || sslink::AlarmRiseChk(r))
        return;
    if (SavedCount != 0 && !Closing)
        Select(0);
}

void prgope_frm::StopAction() {
    // It ends the run, and a start pressed before it, at their next look;
    // its requests go now, or right after the reply under way, before
    // anything further of the run. A second Stop while the first waits on
    // the amplifier is the same stop.
    QPointer<prgope_frm> self(this);
    // The stop may be carried out after this call has returned, when the window could be gone; the
    // guarded pointer then turns it into nothing.
    Run.Stop([self] {
        if (self)
            self->StopWords();
    });
}

void prgope_frm::StopWords() {
    // Before test operation was first entered there is nothing to stop.
    if (!Entered)
        return;
    QPointer<prgope_frm> self(this);
    try {
        // The stop request goes first, so nothing delays it. StopReq follows and ends the run, and
        // after that the remaining distance is watched until the motor has come to rest.
        Prgrst();
        StopReq = 1;
        MovWait(false);
    } catch (const std::exception& e) {
        ShowRunError(e);
    }
    // The wait handles events, so the window may have been destroyed or begun to close meanwhile;
    // the buttons are then not touched.
    if (!self || Closing)
        return;
    Command1[2]->setEnabled(true);
    Command1[0]->setEnabled(true);
}

// The watchdog: reads the run status and checks for alarms. A failed request or an alarm stops the
// timer and then the run. EventPoint calls it too, so it must put up with being called outside the
// timer.
void prgope_frm::Timer1_Timer() {
    // A tick that comes while the last one shows its message is let pass.
    if (inTick_ || Closing)
        return;
    sslink::SysState& s = sslink::Sys();
    if (s.CommErrFlag == -1) {
        Timer1->stop();
        return;
    }
    inTick_ = true;
    try {
        QByteArray r;
        if (!Ex(PrgopeStatusRow, {}, 9, &r)) {
            Timer1->stop();
            // The flag is set before the stop, so a further tick gives up at its top instead of
            // asking a link that has just failed.
            s.CommErrFlag = -1;
            StopAction();
        } else if (!Closing) {
            if (!sslink::AlarmPreChk(ssfiles::Prg().PrgOpeCmd[AlarmRow])) {
                Timer1->stop();
                StopAction();
            } else if (sslink::AlarmRiseChk(r)) {
                Timer1->stop();
                StopAction();
            }
        }
    } catch (const std::exception& e) {
        Timer1->stop();
        ShowRunError(e);
    }
    // Reached after an exception as well, since the catch above ends it. Left at true, the flag
    // would silence the watchdog for good.
    inTick_ = false;
}

// Does nothing unless autoope.dat can be read and the automatic start is switched on, so closing
// the window does not switch it on.
void prgope_frm::AutoFileWrite() {
    AutoFile f;
    if (!AutoFileRead(f) || !f.on)
        return;
    // Whatever closes the window, the automatic start keeps a program:
    // the one shown, else the one it was started with.
    const QString path = !Label4->text().isEmpty() ? Label4->text() : autoPath_;
    AutoFileSave(true, path);
}

// False, on answer 1 to message 0036, makes closeEvent ignore the close. The message comes while
// PrgChanged is 1, unless TakeQueryDone() reports the question as already settled.
bool prgope_frm::Form_Unload() {
    if (PrgHooksGet().GainSearchEnable)
        PrgHooksGet().GainSearchEnable(true);
    StopReq = 1;
    Timer1->stop();
    // The question first: a close the user takes back changes nothing.
    if (!TakeQueryDone() && ssfiles::Prg().PrgChanged == 1 &&
        sslink::MsgShow("0036", QString(), 49) == 1)
        return false;
    // Set before the exit is queued, because the waits of the run look at it and return;
    // ExitWhenFree can then get its turn.
    Closing = 1;
    // A run that waits on the amplifier ends after its reply; the exit
    // follows it.
    sslink::ExitWhenFree(this, [this] { Exit(); });
    return true;
}

// Stops the motor first, then saves the automatic start's path and resets the menus, and leaves
// test operation last. An exception skips the rest of these steps, but the editor is still closed
// and FormHook still called.
void prgope_frm::Exit() {
    try {
        Prgrst();
        AutoFileWrite();
        sslink::FileMenuEnable(0);
        sslink::HelpMenuEnable(1);
        if (Entered) {
            QByteArray r;
            // The leaving sequence follows just when this stop has been answered.
            if (Ex(PrgopeStopRow, sslink::GuardValue, 5, &r))
                Prgend();
        }
    } catch (const std::exception& e) {
        ShowRunError(e);
    }
    if (QWidget* ed = platform::WindowFind(QStringLiteral("prgedit_frm")))
        ed->close();
    sslink::FormHook(this);
}

void prgope_frm::Prgend() {
    if (!Entered)
        return;
    // The order matters: the signals are cleared between the first and second exit requests, and
    // the mode goes back to "0000" at the end. The first request that fails ends the sequence, so
    // later steps do not go out without the earlier ones.
    const std::pair<int, QByteArray> seq[] = {{Exit1Row, sslink::GuardValue},
                                              {PrgopeSignalRow, "00000000"},
                                              {Exit2Row, sslink::GuardValue},
                                              {Exit3Row, sslink::GuardValue},
                                              {PrgopeModeRow, "0000"}};
    for (const auto& [row, tail] : seq)
        if (!Ex(row, tail, 5))
            break;
}

// Sets cancel to -1 when message 0036 is answered with 1 and leaves it untouched otherwise. Once
// Closing is set, nothing is asked.
void prgope_frm::QueryUnload(int& cancel) {
    if (!Closing && ssfiles::Prg().PrgChanged == 1 && sslink::MsgShow("0036", QString(), 49) == 1)
        cancel = -1;
}

void prgope_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // With Closing set the exit is already under way, so a further close event is accepted
        // without asking or queuing it again.
        if (Closing || Form_Unload())
            e->accept();
        else
            e->ignore();
    });
}

QWidget* MakePrgope() {
    return new prgope_frm;
}

// A null pointer or a widget of another class gives false, as does a failed Form_Load.
bool LoadPrgope(QWidget* w) {
    auto* f = qobject_cast<prgope_frm*>(w);
    return f && f->Form_Load();
}

// Null when no such window is found, so callers must test the result, as the editor does.
prgope_frm* PrgopeWindow() {
    return qobject_cast<prgope_frm*>(platform::WindowFind(QStringLiteral("prgope_frm")));
}

} // namespace testop
