/*
 * Runs a program test on the connected amplifier from one window. Form_Load reads the captions,
 * the two signal lists and the command rows; Form_Activate then takes the amplifier through Entry
 * and starts Timer1, whose ticks run Poll. Check boxes do not send anything themselves: they
 * rebuild TestInText and TestInText2, which the next poll transmits, and the poll's last reply
 * sets the lamps. Waits for replies can let events in, so closing_, TickBusy, inEntry_ and
 * CloseAsked keep entry, poll and closing from overlapping. Each way out goes through closeEvent
 * to Form_Unload, which picks the closing steps from the flags set on the way.
 */
#include "program/prgtest.h"

#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/waitrule.h"
#include "program/prgope3.h"
#include "program/prgstate.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace ssprog {

namespace {

constexpr int kPollMs = 400;
// Ex and the direct accesses use fixed row numbers up to 24 (TestCmdSend), so a shorter command
// group is refused at load.
constexpr int kPrgtestRows = 24;
// Index 10 is the highest input used by a fixed number outside the click handling, hence at least
// 11 records.
constexpr int kInNeeded = 11; // inputs 1, 2 and 10 take part in the entry and the closing

// Words go out as exactly eight upper-case hex digits with leading zeros: bit 4 alone gives
// "00000010".
QString Hex8(quint32 v) {
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

// Text that is empty, is not hex or does not fit 32 bits counts as 0, so a reply too short to hold
// the digits reads as all bits off.
quint32 HexWord(const QByteArray& digits) {
    bool ok = false;
    const quint32 v = digits.toUInt(&ok, 16);
    return ok ? v : 0;
}

void TestMenuEnable(bool on) {
    if (QAction* a = sslink::MainMenuItem(0, 6))
        a->setEnabled(on);
}

// One signal list of the system folder: 8-byte records of name (4) and
// bit number (2 decimal digits), CR LF. At most `max` and at least `min`
// records; a bit outside 0 to 31 is a damaged file.
std::vector<std::pair<QString, int>> SignalList(const QString& file, int min, int max) {
    QFile f(sslink::Link().SysPath + file);
    // An empty name is tested separately, because SysPath would otherwise be left as the whole
    // path.
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw sslink::RunError(sslink::ErrFileNotFound, QStringLiteral("File not found: ") + file);
    const QByteArray all = f.readAll();
    // The division drops an incomplete last record: 90 bytes give 11 records and the last 2 bytes
    // are ignored.
    const int count = int(all.size() / 8);
    if (count < min || count > max)
        throw sslink::RunError(sslink::ErrSubscript,
                               QStringLiteral("%1 holds %2 signals, not %3 to %4")
                                   .arg(file)
                                   .arg(count)
                                   .arg(min)
                                   .arg(max));
    std::vector<std::pair<QString, int>> out;
    for (int i = 0; i < count; ++i) {
        const QByteArray rec = all.mid(i * 8, 8);
        bool ok = false;
        // Trimming lets a one-digit bit number be padded with a blank. The range test below
        // matters because callers use the bit as a shift count on 32-bit words.
        const int bit = rec.mid(4, 2).trimmed().toInt(&ok);
        if (!ok || bit < 0 || bit > 31)
            throw sslink::RunError(sslink::ErrBadFileFormat,
                                   QStringLiteral("%1 record %2: bit number").arg(file).arg(i + 1));
        out.emplace_back(QString::fromLatin1(rec.left(4)).trimmed(), bit);
    }
    return out;
}

} // namespace

// One instance lives for the whole program run, so the state can still be read after the test
// window is gone.
PrgTestShared& PrgTestState() {
    static PrgTestShared s;
    return s;
}

// Repaints only on a change, since Poll calls this for each lamp in use on every complete pass.
void PrgLamp::SetLit(bool on) {
    if (lit_ != on) {
        lit_ = on;
        update();
    }
}

void PrgLamp::paintEvent(QPaintEvent*) {
    platform::Caught([&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One pixel is left free on each side so that the outline is not cut off at the widget's
        // edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        // Dark: a faint ring only, so that the place of the lamp stays visible.
        p.setPen(lit_ ? QPen(Qt::black) : QPen(QColor(190, 190, 190)));
        p.setBrush(lit_ ? QBrush(QColor(230, 40, 30)) : Qt::NoBrush);
        p.drawEllipse(r);
    });
}

// Builds the controls for the largest possible lists; Form_Load later hides them and shows as many
// as the lists hold. The controls are children of the window, which deletes them.
prgtest_frm::prgtest_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setWindowTitle(QStringLiteral("Program Test Run"));
    resize(560, 420);
    auto label = [this](const QString& name, int x, int y, int w) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setGeometry(x, y, w, 20);
        return l;
    };
    Label1[0] = label(QStringLiteral("Label1(0)"), 12, 10, 110);
    Label1[1] = label(QStringLiteral("Label1(1)"), 125, 10, 423);
    Label1[1]->setFrameShape(QFrame::Panel);
    Label1[1]->setFrameShadow(QFrame::Sunken);
    Label2[0] = label(QStringLiteral("Label2(0)"), 12, 42, 250);
    Label2[1] = label(QStringLiteral("Label2(1)"), 300, 42, 250);
    for (int i = 0; i < InMax; ++i) {
        // Inputs stand in columns of 13: input 14 gets x 150 and y 66 + 22 * 1 = 88. The outputs
        // below follow the same scheme with columns of 8.
        const int x = i < 13 ? 12 : 150, y = 66 + 22 * (i % 13);
        auto* c = new QCheckBox(this);
        c->setObjectName(QStringLiteral("Check1(%1)").arg(i));
        c->setGeometry(x, y, 20, 20);
        // toggled also fires when the code calls setChecked, so the ticks set by Entry reach
        // Check1_Click too; ClickLive holds them back there.
        connect(c, &QCheckBox::toggled, this, platform::Slot([this, i] { Check1_Click(i); }));
        Check1[size_t(i)] = c;
        Label3[size_t(i)] = label(QStringLiteral("Label3(%1)").arg(i), x + 22, y, 100);
    }
    for (int i = 0; i < OutMax; ++i) {
        const int x = i < 8 ? 300 : 430, y = 66 + 22 * (i % 8);
        auto* s = new PrgLamp(this);
        s->setObjectName(QStringLiteral("Shape1(%1)").arg(i));
        s->setGeometry(x, y + 3, 14, 14);
        Shape1[size_t(i)] = s;
        Label4[size_t(i)] = label(QStringLiteral("Label4(%1)").arg(i), x + 20, y, 100);
    }
    for (int k = 0; k < 2; ++k) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(k));
        connect(b, &QPushButton::clicked, this, platform::Slot([this, k] { Command1_Click(k); }));
        Command1[size_t(k)] = b;
    }
    Command1[1]->setGeometry(300, 370, 140, 30);
    Command1[0]->setGeometry(450, 370, 98, 30);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &prgtest_frm::Timer1_Timer));
    // The inputs only rebuild the words the next poll sends, and Close only
    // asks the poll to close at its end: they act while a poll waits. A
    // close during a wait ends the entry after its reply; the exit follows.
    for (QCheckBox* c : Check1)
        platform::ActsDuringWaits(c);
    platform::ActsDuringWaits(Command1[0]);
    platform::ClosesDuringWaits(this);
}

prgtest_frm::~prgtest_frm() = default;

// Shows a failure as message "0039", with the error number when the exception is an
// sslink::RunError. It is called from catch blocks, so a failure of the message itself is
// swallowed rather than thrown out of them.
void prgtest_frm::RunError(const std::exception& e) {
    const auto* re = dynamic_cast<const sslink::RunError*>(&e);
    try {
        sslink::MsgShow(
            QStringLiteral("0039"),
            re ? QStringLiteral(" %1 (%2)").arg(QString::fromUtf8(e.what())).arg(re->number())
               : QStringLiteral(" ") + QString::fromUtf8(e.what()),
            48);
    } catch (const std::exception&) {
    }
}

// Prepares the window without sending a test command. False means the texts could not be loaded
// and the window must not be used. Later failures return true with LoadFailed set, and
// Form_Activate then closes the window through the normal path, which enables the menu item again.
bool prgtest_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    PrgTestShared& sh = PrgTestState();
    LoadFailed = 0;
    sslink::SetFormFont(this, -1);
    // ClickLive stays 0 until the first timer tick, so check boxes set during the entry leave the
    // input words alone.
    ClickLive = IdClass = ModeGone = TickBusy = CloseAsked = ExitDone = AlarmAtEntry = 0;
    sh.PrgTestActive = 0;
    s.CommErrFlag = 0;
    sh.PrgTestClosed = 0;
    LampInit();
    TestMenuEnable(false);
    try {
        Texts = QStringList(20, QString());
        if (!sslink::DispTextLoad(Texts, QStringLiteral("AC01"), QStringLiteral("AD"))) {
            // The window goes without its closing: give back what the load took.
            TestMenuEnable(true);
            sh.PrgTestClosed = 1;
            return false;
        }
        setWindowTitle(Texts[1]);
        Label1[0]->setText(Texts[2]);
        Label2[0]->setText(Texts[3]);
        Label2[1]->setText(Texts[4]);
        Command1[1]->setText(Texts[5]);
        Command1[0]->setText(s.BtnText[3]);
        for (int i = 0; i < InMax; ++i) {
            Label3[size_t(i)]->hide();
            Check1[size_t(i)]->hide();
        }
        for (int i = 0; i < OutMax; ++i) {
            Label4[size_t(i)]->hide();
            Shape1[size_t(i)]->hide();
        }
        const auto ins = SignalList(s.DifMapFile, kInNeeded, InMax);
        InLast = int(ins.size()) - 1;
        for (int i = 0; i <= InLast; ++i) {
            Label3[size_t(i)]->setText(ins[size_t(i)].first);
            TestInBit[size_t(i)] = ins[size_t(i)].second;
        }
        const auto outs = SignalList(s.DofMapFile, 1, OutMax);
        OutLast = int(outs.size()) - 1;
        for (int i = 0; i <= OutLast; ++i) {
            Label4[size_t(i)]->setText(outs[size_t(i)].first);
            TestOutBit[size_t(i)] = outs[size_t(i)].second;
        }
        Label1[1]->setText(Prg().PgfPath);
        PrgTestCmd.clear();
        if (sslink::CmdGroupRead("AC", kPrgtestRows, sslink::CmdGroupReq::Rows(), PrgTestCmd) !=
            0) {
            LoadFailed = 1; // the table's fault has been shown
            return true;
        }
        // Checked here once, so that later direct accesses such as PrgTestCmd[9] need no range
        // test.
        if (int(PrgTestCmd.size()) < kPrgtestRows)
            throw sslink::RunError(
                sslink::ErrSubscript,
                QStringLiteral("Command group AC has %1 rows").arg(PrgTestCmd.size()));
        signalBit_ = sslink::BitPosField(1);
        for (int i = 0; i <= InLast; ++i) {
            Label3[size_t(i)]->show();
            Check1[size_t(i)]->show();
        }
        for (int i = 0; i <= OutLast; ++i) {
            Label4[size_t(i)]->show();
            Shape1[size_t(i)]->show();
        }
        LinkLost = 0;
        // An empty TestInText also tells Form_Unload that the entry ended before the
        // test-operation signal was read.
        TestInText.clear();
        TestInText2.clear();
        OutReply.clear();
    } catch (const std::exception& e) {
        RunError(e);
        LoadFailed = 1;
    }
    return true;
}

bool prgtest_frm::Ended() const {
    return closing_ || PrgTestState().PrgTestClosed == 1;
}

// Sends characters 0 and 1 of the row as the command and characters 3 and 4 as the data number,
// skipping the one between. The reply is handed out even when ChkReply rejects it, so callers must
// look at the result first. Events may run during the wait, so callers test closing_ or Ended()
// afterwards.
bool prgtest_frm::Ex(int row, const QByteArray& tail, int len, QByteArray* reply) {
    if (row < 1 || row > int(PrgTestCmd.size()))
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("No command row %1").arg(row));
    const QByteArray& r = PrgTestCmd[size_t(row - 1)];
    sslink::SendCmd(r.left(2), r.mid(3, 2) + tail);
    const QByteArray got = sslink::RecvReply(len);
    if (reply)
        *reply = got;
    return sslink::ChkReply(QString(), got) == 0;
}

// Activation can come many times. With the test already entered it just restarts the polling;
// otherwise it runs the entry, and inEntry_ stops a second activation during one of the entry's
// waits or messages from starting it again.
void prgtest_frm::Form_Activate() {
    if (closing_ || inEntry_)
        return;
    if (LoadFailed) {
        close();
        return;
    }
    if (PrgTestState().PrgTestActive == 1) {
        Timer1->start(platform::TimerMs(kPollMs));
        return;
    }
    inEntry_ = true;
    try {
        Entry();
    } catch (const std::exception& e) {
        RunError(e);
        if (!closing_)
            close();
    }
    inEntry_ = false;
}

// Takes the amplifier into test operation step by step; the first refused step closes the window.
// After each exchange closing_ is tested, because the user may have closed the window during the
// wait, and then nothing more may be sent from here. Flags set before fail() decide what
// Form_Unload still sends.
bool prgtest_frm::Entry() {
    sslink::SysState& s = sslink::Sys();
    auto fail = [this] {
        if (!closing_)
            close();
        return false;
    };
    auto alarmClear = [&s] {
        // StaIndex may lie outside the 32 entries, in which case there is no mark to clear.
        if (s.StaIndex >= 0 && s.StaIndex < 32)
            s.AlarmSeen[size_t(s.StaIndex)] = false;
    };
    alarmClear();
    QByteArray r;
    if (!Ex(11, {}, 9, &r)) {
        LinkLost = 1;
        return fail();
    }
    if (closing_)
        return false;
    if (sslink::AlarmChk(r)) {
        AlarmAtEntry = 1;
        alarmClear();
        return fail();
    }
    // The entry needs '0' at position 5 of the row 11 reply. Poll reads the same position the
    // other way round: once the test runs, '0' there means it has ended. A reply too short for it
    // is reported as '?'.
    if (r.size() < 6 || r[5] != '0') {
        sslink::StopCauseMsg(QString(QChar::fromLatin1(r.size() >= 6 ? r[5] : '?')));
        ModeGone = 1;
        // ModeGone makes Form_Unload skip the closing commands, as this window has not switched
        // anything yet.
        return fail();
    }
    sslink::MsgShow(QStringLiteral("9416"), QString(), 48);
    if (closing_)
        return false;
    sslink::SendCmd("02", "70");
    r = sslink::RecvReply(21);
    if (sslink::ChkReply(QString(), r) != 0)
        return fail();
    if (closing_)
        return false;
    const QByteArray cls = r.mid(15, 2);
    // The class steers later steps: 0 adds a "90" command at entry and at the end, and 2 makes
    // Form_Unload clear the bit of input 10 instead of sending row 24.
    IdClass = cls == "A1" ? 1 : (cls == "A0" ? 2 : 0);
    const QByteArray& in = PrgTestCmd[9];
    const QString v = sslink::SigRead(in.left(2), in.mid(3, 2), 13);
    if (v.isEmpty()) {
        LinkLost = 1;
        return fail();
    }
    if (closing_)
        return false;
    const int on = v == QLatin1String("1") ? 1 : 0;
    // The amplifier's present signal state is taken over, so that entering the test does not
    // switch it.
    if (on)
        Check1[0]->setChecked(true);
    // The signal word holds the test-operation signal on its own bit.
    TestInText = on ? Hex8(1u << signalBit_) : QStringLiteral("00000000");
    const QByteArray& sg = PrgTestCmd[4];
    if (sslink::SigWordSend(sg.left(2), sg.mid(3, 2), 5, on).isEmpty())
        return fail();
    if (closing_)
        return false;
    // Set after the amplifier has answered, so the word kept here matches what was sent. From now
    // on InMaskMake changes single bits of it.
    TestInWord = on ? 1u << signalBit_ : 0u;
    const QByteArray& st = PrgTestCmd[9];
    sslink::SendCmd(st.left(2), st.mid(3, 2));
    r = sslink::RecvReply(13);
    if (r.isEmpty()) {
        LinkLost = 1;
        return fail();
    }
    if (closing_)
        return false;
    // The second word starts with bit 16 set. Inputs 1 and 2 are added if the status shows them
    // on: a status of 00000002 ticks input 1 and sets the bit that the input list gives it.
    TestInWord2 = 0x10000;
    const quint32 sv = HexWord(r.mid(2, 8));
    for (int i : {1, 2}) {
        // The status is tested at fixed bits 1 and 2, whereas the word sent uses the bit numbers
        // from the signal list.
        if (sv >> i & 1) {
            Check1[size_t(i)]->setChecked(true);
            TestInWord2 |= 1u << TestInBit[size_t(i)];
        }
    }
    TestInText2 = Hex8(TestInWord2);
    if (!Ex(22, TestInText2.toLatin1(), 5))
        return fail();
    if (closing_)
        return false;
    if (IdClass == 0) {
        sslink::SendCmd("90", QByteArray("04") + sslink::GuardValue);
        if (sslink::ChkReply(QString(), sslink::RecvReply(5)) != 0)
            return fail();
        if (closing_)
            return false;
    }
    // The tick is display only at this point: ClickLive is still 0, so TestInWord does not receive
    // the bit of input 10 here.
    Check1[10]->setChecked(true);
    if (!Ex(1, sslink::GuardValue, 5))
        return fail();
    if (closing_)
        return false;
    sslink::SendCmd("8B", "000005");
    if (sslink::ChkReply(QString(), sslink::RecvReply(5)) != 0)
        return fail();
    if (closing_)
        return false;
    // Set after the last step has succeeded; from then on an activation resumes polling instead of
    // repeating the entry.
    PrgTestState().PrgTestActive = 1;
    Timer1->start(platform::TimerMs(kPollMs));
    return true;
}

void prgtest_frm::Timer1_Timer() {
    // A poll waits for several replies and may outlast the interval, so a tick that arrives
    // meanwhile is dropped.
    if (TickBusy || closing_)
        return;
    // Poll sets this flag when a request fails, and it is shared state, so a failure reported
    // elsewhere closes this window as well.
    if (sslink::Sys().CommErrFlag == -1) {
        Timer1->stop();
        close();
        return;
    }
    ClickLive = 1;
    TickBusy = 1;
    try {
        Poll();
    } catch (const std::exception& e) {
        TickBusy = 0;
        Timer1->stop();
        RunError(e);
        if (!closing_)
            close();
    }
}

// One pass: test mode, alarm state, both input words, then the outputs. Each exchange may let a
// close in, so Ended() is tested before the next one. TickBusy is released before each close()
// here; the exits through Ended() leave it set, which does no harm because no further tick will
// poll a closing window.
bool prgtest_frm::Poll() {
    sslink::SysState& s = sslink::Sys();
    // A failed request of the poll: the other polling windows close too.
    auto lost = [&](bool link) {
        // Only a failure of the first request counts as a lost link, which makes TestModeEnd leave
        // out its commands. After a failure of a later request they are still attempted.
        if (link)
            LinkLost = 1;
        s.CommErrFlag = -1;
        TickBusy = 0;
        Timer1->stop();
        if (!closing_)
            close();
        return false;
    };
    auto alarmCome = [&] {
        TickBusy = 0;
        // The display's own timer is stopped before it is unloaded, so that it does not poll on
        // after an alarm.
        StepWinUnload(true);
        Timer1->stop();
        if (!closing_)
            close();
        return false;
    };
    QByteArray r;
    if (!Ex(11, {}, 9, &r))
        return lost(true);
    if (Ended())
        return false;
    if (r.size() >= 6 && r[5] == '0') {
        // Test operation has ended in the amplifier: nothing more to send.
        ModeGone = 1;
        TickBusy = 0;
        StepWinUnload(false);
        if (!closing_)
            close();
        return false;
    }
    if (!Ex(10, {}, 13, &r))
        return lost(false);
    if (Ended())
        return false;
    // Tested before the input words go out, so a newly risen alarm stops the pass without driving
    // the inputs again.
    if (sslink::AlarmRiseChk(r))
        return alarmCome();
    if (!Ex(5, TestInText.toLatin1(), 5))
        return lost(false);
    if (Ended())
        return false;
    if (!Ex(22, TestInText2.toLatin1(), 5))
        return lost(false);
    if (Ended())
        return false;
    if (!Ex(20, {}, 13, &r))
        return lost(false);
    OutReply = r;
    if (Ended())
        return false;
    if (sslink::AlarmRiseChk(r))
        return alarmCome();
    if (CloseAsked != 1) {
        // The eight digits from position 2 form the output word: 00000005 lights the lamps whose
        // list entries name bit 0 or bit 2.
        const quint32 v = HexWord(OutReply.mid(2, 8));
        for (int i = 0; i <= OutLast; ++i)
            Shape1[size_t(i)]->SetLit(v >> TestOutBit[size_t(i)] & 1);
    }
    TickBusy = 0;
    // Carries out a close that Command1_Click put off because this poll was under way.
    if (CloseAsked == 1 && ExitDone == 0) {
        StepWinUnload(false);
        close();
    }
    return true;
}

void prgtest_frm::Check1_Click(int i) {
    if (ClickLive != 1 || i < 0 || i > InLast)
        return;
    InMaskMake(i);
}

// Changes just the bit of input i, leaving bits set by Entry or earlier clicks as they are. The
// first word takes every input. The second takes 1, 2 and 10 both ways, while input 17 can clear
// its bit there but not set it. Both texts are rebuilt for the next poll.
void prgtest_frm::InMaskMake(int i) {
    const quint32 m = 1u << TestInBit[size_t(i)];
    if (Check1[size_t(i)]->isChecked()) {
        TestInWord |= m;
        if (i == 1 || i == 2 || i == 10)
            TestInWord2 |= m;
    } else {
        TestInWord &= ~m;
        if (i == 1 || i == 2 || i == 10 || i == 17)
            TestInWord2 &= ~m;
    }
    TestInText = Hex8(TestInWord);
    TestInText2 = Hex8(TestInWord2);
}

void prgtest_frm::LampInit() {
    for (PrgLamp* l : Shape1)
        l->SetLit(false);
}

void prgtest_frm::Command1_Click(int index) {
    if (index == 1) {
        // Disabled before the display is opened, so that a second click cannot open it again; it
        // is given back here only if the opening fails.
        Command1[1]->setEnabled(false);
        if (!sslink::FormShow(PrgOpe3Name))
            Command1[1]->setEnabled(true);
        return;
    }
    Timer1->stop();
    // The timer is already stopped, so the running poll is the last one; it sees CloseAsked at its
    // end and closes the window itself.
    if (TickBusy == 1) {
        CloseAsked = 1;
        return;
    }
    StepWinUnload(false);
    close();
}

// Does nothing when the display is not open, so the closing paths may call it repeatedly.
void prgtest_frm::StepWinUnload(bool stopTimer) {
    auto* w = qobject_cast<prgope3_frm*>(platform::WindowFind(PrgOpe3Name));
    if (!w)
        return;
    if (stopTimer)
        w->Timer1->stop();
    platform::WindowUnload(w);
}

bool prgtest_frm::TestCmdSend() {
    if (LinkLost == 1)
        return false;
    return Ex(24, sslink::GuardValue, 5);
}

// Tells the user about conditions left in the status word; the closing goes on whatever it finds.
// With bit 0 on, bit 11 takes precedence: 00000801 shows "9417", 00001001 shows "9418", and
// 00021001 shows neither because bit 17 is on.
int prgtest_frm::CloseStatusChk() {
    sslink::SendCmd("12", "20");
    const QByteArray r = sslink::RecvReply(13);
    if (sslink::ChkReply(QString(), r) != 0) {
        Timer1->stop();
        return 0;
    }
    const quint32 st = HexWord(r.mid(2, 8));
    if ((st >> 16 & 1) && !(TestInWord2 >> 16 & 1)) {
        sslink::MsgShow(QStringLiteral("9419"), QString(), 48);
        sslink::MsgShow(QStringLiteral("9420"), QString(), 48);
    }
    if (st & 1) {
        if (st >> 11 & 1) {
            sslink::MsgShow(QStringLiteral("9417"), QString(), 48);
            sslink::MsgShow(QStringLiteral("9420"), QString(), 48);
        } else if (!(st >> 17 & 1) && (st >> 12 & 1)) {
            sslink::MsgShow(QStringLiteral("9418"), QString(), 48);
            sslink::MsgShow(QStringLiteral("9420"), QString(), 48);
        }
    }
    return 0;
}

// Leaves test operation in a fixed order, ending at the first command that is refused; the words
// and PrgTestActive then keep their values. With the link lost nothing is sent and just the local
// state is reset.
void prgtest_frm::TestModeEnd() {
    if (LinkLost != 1) {
        auto ok = [](const QByteArray& cmd, const QByteArray& data) {
            sslink::SendCmd(cmd, data);
            return sslink::ChkReply(QString(), sslink::RecvReply(5)) == 0;
        };
        // The || chain stops at the first failure, so a later command is not sent after a refused
        // one. "8B" with 000000 takes back the 000005 of the entry.
        if (!Ex(6, sslink::GuardValue, 5) || !Ex(5, "00000000", 5) ||
            !Ex(7, sslink::GuardValue, 5) || !ok("8B", "000000"))
            return;
        // Counterpart of the "90" command that Entry sends for this class.
        if (IdClass == 0) {
            // Its answer is taken but not judged.
            sslink::SendCmd("90", QByteArray("14") + sslink::GuardValue);
            sslink::RecvReply(5);
        }
        if (!Ex(22, "00000000", 5))
            return;
    }
    PrgTestState().PrgTestActive = 0;
    TestInWord = 0;
    TestInWord2 = 0;
}

void prgtest_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        if (closing_) {
            e->accept();
            return;
        }
        // Set before anything else, so that the entry or poll under way stops at its next test and
        // a repeated close does not start a second exit.
        closing_ = true;
        Timer1->stop();
        e->accept();
        sslink::ExitWhenFree(this, [this] {
            try {
                Form_Unload();
            } catch (const std::exception& ex) {
                RunError(ex);
                // Form_Unload may have thrown before reaching its own assignment; the shared state
                // must still show the test window as closed.
                PrgTestState().PrgTestClosed = 1;
            }
            // The display without its test window would poll a test that is over.
            StepWinUnload(false);
        });
    });
}

// Each way out sets PrgTestClosed, which the running-step display shares. The closing commands are
// sent at most once, guarded by ExitDone, and are skipped when the load failed or the entry found
// an alarm or the wrong mode.
void prgtest_frm::Form_Unload() {
    PrgTestShared& sh = PrgTestState();
    Timer1->stop();
    if (ExitDone == 1) {
        sh.PrgTestClosed = 1;
        return;
    }
    TestMenuEnable(true);
    if (AlarmAtEntry == 1 || LoadFailed == 1 || ModeGone == 1) {
        sh.PrgTestClosed = 1;
        return;
    }
    const quint32 m = 1u << TestInBit[10];
    // Input 10 still on in the first word needs its own release: row 24, or for class 2 the word
    // sent again without that bit.
    if (TestInWord & m) {
        if (IdClass != 2) {
            TestCmdSend();
        } else {
            TestInWord &= ~m;
            if (!Ex(5, Hex8(TestInWord).toLatin1(), 5)) {
                sh.PrgTestClosed = 1;
                return;
            }
        }
    } else {
        // The entry failed before it read the test-operation signal, so its state is fetched now;
        // otherwise the next command could switch it.
        if (TestInText.isEmpty()) {
            const QByteArray& in = PrgTestCmd[9];
            const QString v = sslink::SigRead(in.left(2), in.mid(3, 2), 13);
            if (v.isEmpty()) {
                sh.PrgTestClosed = 1;
                return;
            }
            TestInText =
                v == QLatin1String("1") ? Hex8(1u << signalBit_) : QStringLiteral("00000000");
        }
        // Every simulated input released but the test-operation signal.
        const bool sig = HexWord(TestInText.toLatin1()) >> signalBit_ & 1;
        if (!Ex(5, sig ? Hex8(1u << signalBit_).toLatin1() : QByteArray("00000000"), 5)) {
            sh.PrgTestClosed = 1;
            return;
        }
    }
    {
        // Events run here as after a reply.
        platform::RunEventsAsWait();
    }
    // The status is read before TestModeEnd, while the amplifier has not yet been sent the
    // commands that end the test.
    CloseStatusChk();
    TestModeEnd();
    CloseAsked = 1;
    ExitDone = 1;
    StepWinUnload(false);
    sh.PrgTestClosed = 1;
}

} // namespace ssprog
