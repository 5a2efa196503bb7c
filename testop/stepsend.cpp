#include "testop/stepsend.h"

#include "link/checks.h"
#include "link/cmdtable.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "platform/caught.h"
#include "platform/waitrule.h"
#include "testop/testcommon.h"

#include <QCloseEvent>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace testop {

namespace {

enum StepsendRow {
    StepsendEntryRow = 0,
    StepsendModeRow = 1,
    AmountRow = 2,
    StepsendStartRow = 3,
    StepsendStopRow = 4,
    StepsendSignalRow = 5,
    StepsendExit1 = 6,
    StepsendExit2 = 7,
    StepsendExit3 = 8,
    LimitRow = 9,
    LoadRow = 10,
    StepsendInputRow = 11,
    StepsendStatusRow = 12,
    LeftRow = 13,
    HeldRow = 14,
    StepsendStrokeRow = 15
};
constexpr int StepsendMaxRows = 17;

// The signal word's amount code holds 1 to 31 steps: a larger amount would
// run into the control bits above it (bit 24 is the temporary stop).
constexpr int MaxCodedAmount = 31;

// Types 3 and 8 write the amount and start by a row of their own.
bool AmountType(int t) {
    return t == 3 || t == 8;
}
// Types that start and stop a feed through the signal word.
bool WordType(int t) {
    return t == 1 || t == 2 || (t >= 4 && t <= 7) || t == 9 || t == 14;
}

QLabel* StepsendMakeLabel(QWidget* p, const QString& name, const QRect& r) {
    auto* l = new QLabel(p);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
}

} // namespace

// Marks a handler of the window as running: a tick that comes while it
// lets events run (a message it shows) is let pass.
class stepsend_frm::Busy {
  public:
    explicit Busy(stepsend_frm* w) : w_(w) { ++w_->busy_; }
    ~Busy() { --w_->busy_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    stepsend_frm* w_;
};

quint32 stepsend_frm::FeedWord(int amount) {
    quint32 w = 1u | 1u << 17;
    if (amount < 16)
        w |= quint32(amount) << 19;
    else if (amount == 16)
        w |= 1u << 29;
    else
        w |= quint32(amount - 16) << 19 | 1u << 29;
    return w;
}

stepsend_frm::stepsend_frm() : Run(CmdRow, StepsendSignalRow) {
    Run.SetClosing([this] { return closed_ || EndFlag != 0; });
    setFixedSize(430, 230);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    Label1[0] = StepsendMakeLabel(this, QStringLiteral("Label1(0)"), QRect(16, 20, 120, 24));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(140, 19, 90, 26);
    Label1[1] = StepsendMakeLabel(this, QStringLiteral("Label1(1)"), QRect(16, 70, 120, 24));
    Picture1 = StepsendMakeLabel(this, QStringLiteral("Picture1"), QRect(140, 62, 76, 44));
    Picture1->setFrameShape(QFrame::Box);
    Picture1->setAlignment(Qt::AlignCenter);
    for (int i = 0; i < 2; ++i) {
        Label2[size_t(i)] =
            StepsendMakeLabel(this, QStringLiteral("Label2(%1)").arg(i), QRect(16, 200, 10, 10));
        Label2[size_t(i)]->hide();
    }
    Label3 = StepsendMakeLabel(this, QStringLiteral("Label3"), QRect(16, 120, 200, 24));
    Label3->hide();
    Label5 = StepsendMakeLabel(this, QStringLiteral("Label5"), QRect(16, 150, 270, 64));
    Label5->setWordWrap(true);
    const int ys[3] = {16, 64, 176};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        b->setGeometry(304, ys[i], 110, 38);
        connect(b, &QPushButton::clicked, this, platform::Slot([this, i] { Command1_Click(i); }));
        Command1[size_t(i)] = b;
    }
    // Stop and Close act during a wait: they only set what the waiting
    // handler reads, and the exit follows the wait.
    platform::ActsDuringWaits(Command1[1]);
    platform::ActsDuringWaits(Command1[2]);
    platform::ClosesDuringWaits(this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &stepsend_frm::Timer1_Timer));
    Timer2 = new QTimer(this);
    Timer2->setInterval(50);
    // The load poll and the watchdog go out at their rates beside any poll.
    platform::PollsPeriodically(Timer1);
    platform::PollsPeriodically(Timer2);
    connect(Timer2, &QTimer::timeout, this, platform::Slot(this, &stepsend_frm::Timer2_Timer));
    // Key preview: the window sees every key before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    installEventFilter(this);
    // Shift's stop reaches the filter whatever waits.
    platform::ShiftStops(this);
}

void stepsend_frm::RunError(const std::exception& e) {
    const auto* re = dynamic_cast<const sslink::RunError*>(&e);
    try {
        sslink::MsgShow(
            "0039",
            re ? QStringLiteral(" %1 (%2)").arg(QString::fromUtf8(e.what())).arg(re->number())
               : QStringLiteral(" %1").arg(QString::fromUtf8(e.what())),
            48);
    } catch (const std::exception&) {
    }
}

bool stepsend_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    s.LastStatus.clear();
    LoadErr = ActDone = TestMode = EndFlag = 0;
    s.CommErrFlag = 0;
    setCursor(Qt::WaitCursor);
    try {
        sslink::SetFormFont(this, -1);
        DispText = QStringList();
        for (int i = 0; i < 12; ++i)
            DispText << QString();
        if (!sslink::DispTextLoad(DispText, QStringLiteral("2701"), QStringLiteral("28"))) {
            unsetCursor();
            return false;
        }
        setWindowTitle(DispText[1]);
        Label2[0]->setText(DispText[3]);
        Label2[1]->setText(DispText[4]);
        Label1[1]->setText(DispText[5]);
        Command1[0]->setText(DispText[6]);
        Command1[1]->setText(DispText[7]);
        RunText = DispText[8];
        Label3->setText(RunText);
        Label1[0]->setText(DispText[9]);
        Label5->setText(DispText[10]);
        Command1[2]->setText(s.BtnText[3]);
        const int t = s.AmpType;
        Label5->setVisible(t == 14 && s.ModelVariant == 2);
        // The gauge (and its caption) only where the amplifier reports a load.
        Picture1->setVisible(t != 14);
        Label1[1]->setVisible(t != 14);
        const bool gauge = (t >= 1 && t <= 3) || t == 8;
        Picture1->setEnabled(gauge);
        Label1[1]->setEnabled(gauge);
        Label3->hide();
        CmdRow.clear();
        if (sslink::CmdGroupRead("27", StepsendMaxRows, sslink::CmdGroupReq::Rows(), CmdRow) != 0)
            LoadErr = 1; // the table's fault has been shown
        else if (int(CmdRow.size()) <= StepsendStrokeRow)
            throw sslink::RunError(
                sslink::ErrSubscript,
                QStringLiteral("Command group 27 has %1 rows").arg(CmdRow.size()));
    } catch (const std::exception& e) {
        RunError(e);
        LoadErr = 1;
    }
    unsetCursor();
    return true;
}

bool stepsend_frm::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // The entry talks to the amplifier: it runs once no handler runs.
        if (e->type() == QEvent::WindowActivate)
            platform::AfterWaits(this, [this] { Form_Activate(); });
        return platform::Form<QWidget>::event(e);
    });
}

void stepsend_frm::Close() {
    if (!closed_)
        close();
}

bool stepsend_frm::StopEx(int row, const QByteArray& tail) {
    QPointer<stepsend_frm> self(this);
    QByteArray r;
    const bool ok = Ex(row, tail, 5, &r);
    if (!self)
        return false;
    if (!ok || sslink::AlarmRiseChk(r)) {
        Close();
        return false;
    }
    return !EndFlag && !closed_;
}

bool stepsend_frm::StartEx(int row, const QByteArray& tail, bool once) {
    QPointer<stepsend_frm> self(this);
    QByteArray r;
    const Step st = Run.Row(row, tail, 5, &r, once);
    if (!self || st == Step::Ended)
        return false;
    if (st == Step::Failed || sslink::AlarmRiseChk(r)) {
        Close();
        return false;
    }
    return true;
}

void stepsend_frm::Form_Activate() {
    // An activation that a message of the entry brings does not start it again.
    if (busy_ > 0 || closed_)
        return;
    if (LoadErr) {
        Close();
        return;
    }
    if (ActDone)
        return;
    Busy b(this);
    try {
        Entry();
    } catch (const std::exception& e) {
        RunError(e);
        Close();
    }
}

bool stepsend_frm::Entry() {
    QPointer<stepsend_frm> self(this);
    sslink::SysState& s = sslink::Sys();
    const int t = s.AmpType;
    auto clearAlarm = [&s] {
        if (s.StaIndex >= 0 && s.StaIndex < 32)
            s.AlarmSeen[size_t(s.StaIndex)] = false;
    };
    // The reply check announces an alarm that is present.
    clearAlarm();
    QByteArray r;
    // A refused reply closes; a closing window ends; an alarm present is
    // announced again next time, and closes.
    auto step = [&](bool ok) {
        if (!self || closed_)
            return false;
        if (!ok) {
            Close();
            return false;
        }
        if (sslink::AlarmChk(r)) {
            clearAlarm();
            Close();
            return false;
        }
        return true;
    };
    if (t == 10 || t == 12 || t == 14) {
        sslink::SendCmd("05", sslink::AnaNo(2));
        r = sslink::RecvReply(13);
        if (!step(sslink::ChkReply(QString(), r) == 0))
            return false;
        if (r.size() < 7 || r[6] != '0') {
            sslink::MsgShow("0077", QString(), 0);
            Close();
            return false;
        }
    }
    const bool got = Ex(StepsendStatusRow, {}, 9, &r);
    if (!self || closed_)
        return false;
    if (!got || !sslink::ChkStatDigit(r)) {
        Close();
        return false;
    }
    if (r.size() < 6 || r[5] != '0') {
        sslink::StopCauseMsg(QString(QChar::fromLatin1(r.size() >= 6 ? r[5] : '?')));
        Close();
        return false;
    }
    if (!step(true))
        return false;
    if (sslink::AskMsg86() == 2) {
        Close();
        return false;
    }
    if (!self || closed_ || !SignalInput())
        return false;
    if (t == 7 || t == 14) {
        if (!step(Ex(StepsendSignalRow, HexField(SonWord, 8), 5, &r)))
            return false;
        if (!step(Ex(StepsendSignalRow, "00000001", 5, &r)))
            return false;
    }
    if (!step(Ex(StepsendEntryRow, sslink::GuardValue, 5, &r)))
        return false;
    const bool modeOk = Ex(StepsendModeRow, "0005", 5, &r);
    if (modeOk && self && closed_ && TestMode == 0) {
        // Closed while the mode row waited: the exit that follows the wait
        // leaves the mode.
        TestMode = 1;
        return false;
    }
    if (!step(modeOk))
        return false;
    TestMode = 1;
    const bool lim = Ex(LimitRow, {}, 9, &r);
    if (!self || closed_)
        return false;
    if (!lim || sslink::AlarmRiseChk(r)) {
        Close();
        return false;
    }
    FeedMax = int(HexWord(r.mid(2, 4)));
    if (OldTimerType(t))
        Timer1->start();
    else
        Timer2->start();
    ActDone = 1;
    return true;
}

// The amplifier's signal input as found at the opening: the older types
// 3 and 8 take bit 0 of the input row into their signal word; the others
// keep the input bit the bit-position file names, once the amplifier
// allows a test operation with it on.
bool stepsend_frm::SignalInput() {
    QPointer<stepsend_frm> self(this);
    sslink::SysState& s = sslink::Sys();
    QByteArray r;
    auto ok = [&](bool good) {
        if (!self || closed_)
            return false;
        if (!good || sslink::AlarmChk(r)) {
            if (sslink::AlarmChk(r) && s.StaIndex >= 0 && s.StaIndex < 32)
                s.AlarmSeen[size_t(s.StaIndex)] = false;
            Close();
            return false;
        }
        return true;
    };
    if (AmountType(s.AmpType)) {
        if (!ok(Ex(StepsendInputRow, {}, 13, &r)))
            return false;
        const bool on = HexWord(r.mid(2, 8)) & 1;
        return ok(Ex(StepsendSignalRow, on ? "00000001" : "00000000", 5, &r));
    }
    s.ActStation = QStringLiteral("-1");
    const QByteArray& in = CmdRow[size_t(StepsendInputRow)];
    const QString v = sslink::SigRead(in.left(2), in.mid(3, 2), 13);
    if (!self || closed_)
        return false;
    if (v.isEmpty()) {
        Close();
        return false;
    }
    SonWord = 0;
    if (v == QLatin1String("1")) {
        sslink::SendCmd("00", "40");
        r = sslink::RecvReply(9);
        const bool good = sslink::ChkReply(QString(), r) == 0;
        if (!self || closed_)
            return false;
        if (!good) {
            Close();
            return false;
        }
        if (r.size() < 6 || r[5] != '1') {
            sslink::MsgShow("0071", QString(), 48);
            Close();
            return false;
        }
        sslink::MsgShow("0091", QString(), 48);
        SonWord = 1;
    }
    const QByteArray& sg = CmdRow[size_t(StepsendSignalRow)];
    const QString sent = sslink::SigWordSend(sg.left(2), sg.mid(3, 2), 5, SonWord);
    if (!self || closed_)
        return false;
    if (sent.isEmpty()) {
        Close();
        return false;
    }
    return true;
}

bool stepsend_frm::AmountOk(const QString& text) const {
    const int t = sslink::Sys().AmpType;
    if (AmountType(t))
        return sslink::ChkNumRange(text, 0, FeedMax - 1) == 0;
    return sslink::ChkNumRange(text, 1, std::min(FeedMax, MaxCodedAmount)) == 0;
}

void stepsend_frm::Command1_Click(int index) {
    if (index == 2) {
        Timer1->stop();
        Timer2->stop();
        Close();
        return;
    }
    if (!ActDone || closed_ || EndFlag)
        return;
    if (index == 1) {
        if (WordType(sslink::Sys().AmpType))
            AskStop(false);
        return;
    }
    Busy b(this);
    try {
        Start();
    } catch (const std::exception& e) {
        RunError(e);
        Close();
    }
}

void stepsend_frm::Start() {
    // A stop asked for while the press waited its turn: nothing starts.
    if (!Run.Begin())
        return;
    const QString text = Text1->text();
    if (text.isEmpty())
        return;
    if (!AmountOk(text)) {
        sslink::MsgShow("0014", QString(), 48);
        Text1->setFocus();
        return;
    }
    QPointer<stepsend_frm> self(this);
    const int t = sslink::Sys().AmpType;
    if (t == 7 || t == 14) {
        // Both stroke-end inputs must allow a move.
        QByteArray r;
        const Step st = Run.Row(StepsendStrokeRow, {}, 13, &r);
        if (!self || st == Step::Ended)
            return;
        if (st == Step::Failed) {
            Close();
            return;
        }
        const quint32 w = HexWord(r.mid(2, 8));
        if (!(w & 2u) || !(w & 4u)) {
            InputStop = 1;
            Posstop2();
            if (!self)
                return;
            sslink::MsgShow("0195", QString(), 48);
            InputStop = 0;
            return;
        }
    }
    if (AmountType(t))
        Datawrite(text);
    else if (WordType(t))
        Datawrite2(text);
}

bool stepsend_frm::Datawrite(const QString& amount) {
    return StartEx(AmountRow, HexField(amount.toInt(), 8)) &&
           StartEx(StepsendSignalRow, "00000031") &&
           StartEx(StepsendStartRow, sslink::GuardValue, true); // a feed: never sent twice
}

bool stepsend_frm::Datawrite2(const QString& amount) {
    QPointer<stepsend_frm> self(this);
    if (EndFlag || closed_)
        return false;
    quint32 status = 0;
    if (!RunStatus(true, status))
        return false;
    if (status >> HeldBit & 1) {
        // Resume the held feed.
        for (const char* row : {"00020001", "01020001", "00020001"})
            if (!StartEx(StepsendSignalRow, row))
                return false;
        return true;
    }
    // A feed under way (not held) is not started again.
    if (status >> MovingBit & 1)
        return false;
    const quint32 word = FeedWord(amount.toInt());
    if (!StartEx(StepsendSignalRow, HexField(word, 8)))
        return false;
    const QString ready = Run.ReadyWait(1);
    if (!self || closed_ || EndFlag || ready == QLatin1String("-"))
        return false;
    if (ready.isEmpty()) {
        Close();
        return false;
    }
    if (ready != QLatin1String("1")) {
        // The feed word stays written; the feed does not start.
        sslink::MsgShow("9611", QString(), 48);
        return false;
    }
    return StartEx(StepsendSignalRow, HexField(word | 1u << 11, 8));
}

void stepsend_frm::Posstop() {
    StopEx(StepsendStopRow, sslink::GuardValue);
}

void stepsend_frm::Posstop2() {
    QPointer<stepsend_frm> self(this);
    if (EndFlag)
        return;
    quint32 status = 0;
    // The stroke-end refusal holds whatever the state; otherwise a held feed
    // ends.
    if (InputStop != 1) {
        if (!RunStatus(false, status) || !self || EndFlag)
            return;
        if (status >> HeldBit & 1) {
            StopEx(StepsendSignalRow, "00000001");
            return;
        }
    }
    // The amplifier holds on the hold bit rising: where the word last
    // written has it set already (a resume cut short), it goes low first.
    for (quint32 w : Run.RisingWords(HoldWord, HoldBit))
        if (!self || !StopEx(StepsendSignalRow, HexField(w, 8)))
            return;
}

bool stepsend_frm::RunStatus(bool start, quint32& word) {
    QPointer<stepsend_frm> self(this);
    if (EndFlag)
        return false;
    QByteArray r;
    const Step st = start ? Run.Row(HeldRow, {}, 13, &r) : (Ex(HeldRow, {}, 13, &r) ? Step::Ok : Step::Failed);
    if (!self || st == Step::Ended)
        return false;
    if (st == Step::Failed || sslink::AlarmRiseChk(r)) {
        Close();
        return false;
    }
    if (EndFlag)
        return false;
    word = HexWord(r.mid(2, 8));
    return true;
}

// One monitor value: eight hexadecimal digits as a signed number (or the
// text as it stands), with the decimal places its reply names.
QString stepsend_frm::MoniGet(int row, QByteArray* reply) {
    if (!Ex(row, {}, 17, reply))
        return QString();
    const QByteArray& r = *reply;
    QString v = QString::fromLatin1(r.mid(6, 8));
    if (r.size() > 5 && r[5] == '0')
        v = QString::number(HexSigned32(r.mid(6, 8)));
    if (r.size() > 4 && r[4] != '0' && r[4] >= '1' && r[4] <= '9')
        v = sslink::DecPointIns(v, r[4] - '0');
    return v;
}

void stepsend_frm::ShowLoad(int load) {
    QString file;
    if (load >= 31)
        file = QStringLiteral("over3.wmf");
    else if (load >= 6)
        file = QStringLiteral("over2.wmf");
    else if (load >= 0)
        file = QStringLiteral("over1.wmf");
    if (Picture1->property("PicFile").toString() == file)
        return;
    Picture1->setProperty("PicFile", file);
    QImage img;
    if (!file.isEmpty()) {
        // By content: the name's suffix is no format Qt reads.
        QImageReader rd(sslink::Link().SysPath + file);
        rd.setDecideFormatFromContent(true);
        img = rd.read();
    }
    Picture1->setPixmap(QPixmap::fromImage(img));
}

void stepsend_frm::Timer1_Timer() {
    // A tick while another handler of the window runs (its message is up)
    // is let pass: the next one polls.
    if (busy_ > 0 || closed_ || EndFlag)
        return;
    Busy b(this);
    QPointer<stepsend_frm> self(this);
    try {
        QByteArray r;
        const bool ok = Ex(LoadRow, {}, 9, &r);
        if (!self)
            return;
        if (!ok) {
            Timer1->stop();
            Close();
        } else if (!EndFlag && !closed_) {
            if (sslink::AlarmRiseChk(r)) {
                Timer1->stop();
                Close();
            } else {
                ShowLoad(HexSigned16(r.mid(2, 4)));
            }
        }
    } catch (const std::exception& e) {
        Timer1->stop();
        RunError(e);
        Close();
    }
}

void stepsend_frm::Timer2_Timer() {
    if (busy_ > 0 || closed_)
        return;
    sslink::SysState& s = sslink::Sys();
    if (s.CommErrFlag == -1 || EndFlag) {
        Timer2->stop();
        Close();
        return;
    }
    Busy b(this);
    QPointer<stepsend_frm> self(this);
    auto stopClose = [&] {
        Timer2->stop();
        Close();
    };
    try {
        [&] {
            QByteArray r;
            bool ok = Ex(StepsendStatusRow, {}, 9, &r);
            if (!self || EndFlag || closed_)
                return;
            if (!ok) {
                s.CommErrFlag = -1;
                stopClose();
                return;
            }
            ok = Ex(LoadRow, {}, 13, &r);
            if (!self || EndFlag || closed_)
                return;
            if (!ok || sslink::AlarmRiseChk(r)) {
                stopClose();
                return;
            }
            const quint32 w = HexWord(r.mid(2, 8));
            const QString left = MoniGet(LeftRow, &r);
            if (!self || EndFlag || closed_)
                return;
            if (left.isEmpty() || sslink::AlarmRiseChk(r)) {
                stopClose();
                return;
            }
            QString num = left;
            num.replace(sslink::LocaleSep(), QStringLiteral("."));
            // Whole steps, halves to even.
            const double rounded = std::nearbyint(num.toDouble());
            Label3->setVisible(rounded != 0 || ((w & 1u) && !(w >> 16 & 1u)));
        }();
    } catch (const std::exception& e) {
        Timer2->stop();
        RunError(e);
        Close();
    }
}

void stepsend_frm::AskStop(bool key) {
    stopByKey_ = key;
    Run.Stop([this] {
        if (!closed_ && !EndFlag)
            StopNow();
    });
}

void stepsend_frm::StopNow() {
    Busy b(this);
    try {
        // The Stop button holds or ends the feed by the signal word; the
        // keyboard's stop does so on types 7 and 14, elsewhere by row 4.
        const int t = sslink::Sys().AmpType;
        if (!stopByKey_ || t == 7 || t == 14)
            Posstop2();
        else
            Posstop();
    } catch (const std::exception& ex) {
        RunError(ex);
        Close();
    }
}

bool stepsend_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (e->type() == QEvent::FocusIn && o == Text1)
            QTimer::singleShot(0, Text1, platform::Slot([t = Text1] { t->selectAll(); }));
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Any key with Shift alone held (Shift itself included): stop.
        if ((k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
            Qt::ShiftModifier) {
            if (ActDone && !closed_ && !EndFlag) {
                AskStop(true);
                if (!closed_)
                    Command1[1]->setFocus();
            }
            return true;
        }
        if (o == Text1 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            if (!AmountOk(Text1->text())) {
                sslink::MsgShow("0014", QString(), 48);
                Text1->selectAll();
            }
            return true;
        }
        return false;
    });
}

void stepsend_frm::Testrst() {
    if (TestMode == 0)
        return;
    const sslink::SysState& s = sslink::Sys();
    const int t = s.AmpType;
    // This model keeps the step-feed mode: only the feed is stopped.
    if (t == 14 && s.ModelVariant == 2) {
        Posstop2();
        return;
    }
    if ((t == 7 || t == 14) && !Ex(StepsendSignalRow, HexField(SonWord, 8), 5))
        return;
    const std::pair<int, QByteArray> seq[] = {{StepsendExit1, sslink::GuardValue},
                                              {StepsendSignalRow, "00000000"},
                                              {StepsendExit2, sslink::GuardValue},
                                              {StepsendExit3, sslink::GuardValue},
                                              {StepsendModeRow, "0000"}};
    for (const auto& [row, tail] : seq)
        if (!Ex(row, tail, 5))
            return;
}

void stepsend_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        e->accept();
        if (closed_)
            return;
        closed_ = true;
        // Both polls stop before the exit rows go out, however the window closes.
        Timer1->stop();
        Timer2->stop();
        // Inside a wait the exit follows it: the handler that waits ends after
        // its reply, finding the window closed.
        sslink::ExitWhenFree(this, [this] {
            try {
                Testrst();
            } catch (const std::exception& ex) {
                RunError(ex);
            }
            // Set after the exit rows: a start, stop or poll sends nothing more.
            EndFlag = 1;
            sslink::FormHook(this);
        });
    });
}

QWidget* MakeStepsend() {
    return new stepsend_frm;
}

bool LoadStepsend(QWidget* w) {
    auto* f = qobject_cast<stepsend_frm*>(w);
    return f && f->Form_Load();
}

} // namespace testop
