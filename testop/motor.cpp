/*
 * Switches an amplifier into test mode 3 on a button press and shows whether the amplifier reports
 * that mode. Form_Load fills the texts and the command rows of group 25, and the first activation
 * then starts a 50 ms timer whose ticks read the mode status. The button and the ticks both talk
 * through Ex, and both raise busy_ so that a tick sends nothing in the middle of a start. The
 * window can close or be deleted while a reply is awaited, so the handlers look at Closing and at
 * a guarded pointer between exchanges.
 */
#include "testop/motor.h"

#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "platform/caught.h"
#include "platform/waitrule.h"
#include "testop/testcommon.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace testop {

namespace {

// Positions in Rows. Form_Load refuses a group of fewer than three rows, so these indices hold
// once loading has succeeded.
enum MotorRow { MotorModeRow = 0, MotorStatusRow = 1, InputRow = 2 };

// Drops the alarm mark of the station at StaIndex. An index outside the list, negative included,
// changes nothing.
void ClearAlarmSeen() {
    sslink::SysState& s = sslink::Sys();
    if (s.StaIndex >= 0 && s.StaIndex < int(s.AlarmSeen.size()))
        s.AlarmSeen[size_t(s.StaIndex)] = false;
}

} // namespace

motor_frm::motor_frm() {
    setFixedSize(460, 210);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setGeometry(10, 10, 440, 76);
    // The rows are 32 pixels apart: the second label starts at y 48 and ends at 78, inside the
    // frame, whose lower edge is at 86.
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        l->setGeometry(20, 16 + 32 * i, 420, 30);
        l->setWordWrap(true);
        Label1[size_t(i)] = l;
    }
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(20, 100, 420, 24);
    Label2->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(80, 145, 140, 44);
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(240, 145, 140, 44);
    connect(Command2, &QPushButton::clicked, this,
            platform::Slot(this, &motor_frm::Command2_Click));
    connect(Command1, &QPushButton::clicked, this,
            platform::Slot(this, &motor_frm::Command1_Click));
    // Closing sends nothing: Close and the close box act during a wait, and
    // the handler that waits ends after its reply.
    platform::ActsDuringWaits(Command1);
    platform::ClosesDuringWaits(this);
    Timer1 = new QTimer(this);
    // The status poll goes out at its rate beside any poll.
    platform::PollsPeriodically(Timer1);
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &motor_frm::Timer1_Timer));
}

// Gives false when the texts cannot be loaded. Later failures set LoadFailed and still give true,
// so the window opens and Form_Activate closes it.
bool motor_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    s.LastStatus.clear();
    LoadFailed = Activated = Closing = 0;
    s.CommErrFlag = 0;
    try {
        sslink::SetFormFont(this, -1);
        QStringList texts;
        for (int i = 0; i < 8; ++i)
            texts << QString();
        if (!sslink::DispTextLoad(texts, QStringLiteral("2501"), QStringLiteral("26")))
            return false;
        setWindowTitle(texts[1]);
        Label1[0]->setText(texts[2]);
        Label1[1]->setText(texts[3]);
        Command2->setText(texts[4]);
        Mode3Text = texts[5];
        Label2->clear();
        Command1->setText(s.BtnText[3]);
        Rows.clear();
        // A failed read that still left three rows sets LoadFailed without a message from here.
        // Fewer rows throw, and the handler below shows the text, for example "Command group 25
        // has 2 rows".
        if (sslink::CmdGroupRead("25", 3, sslink::CmdGroupReq::Rows(), Rows) != 0 ||
            Rows.size() < 3) {
            if (Rows.size() >= 3)
                LoadFailed = 1;
            else
                throw sslink::RunError(
                    sslink::ErrSubscript,
                    QStringLiteral("Command group 25 has %1 rows").arg(Rows.size()));
        }
    } catch (const std::exception& e) {
        sslink::MsgShow("0039", QStringLiteral(" ") + QString::fromUtf8(e.what()), 48);
        LoadFailed = 1;
    }
    return true;
}

bool motor_frm::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (e->type() == QEvent::WindowActivate)
            platform::AfterWaits(this, [this] { Form_Activate(); });
        return platform::Form<QWidget>::event(e);
    });
}

// Activation comes again whenever the window regains the focus; Activated keeps the later ones
// from restarting the timer.
void motor_frm::Form_Activate() {
    if (Closing)
        return;
    if (LoadFailed) {
        close();
        return;
    }
    if (Activated)
        return;
    Timer1->start(50);
    Activated = 1;
}

// Sends one row: its first two bytes are the command, and bytes 3 and 4, trimmed, go in front of
// tail, so a row "AB 01" with tail "0003" sends "AB" and "010003". The reply is stored even when
// the check fails and the result is false.
bool motor_frm::Ex(int row, const QByteArray& tail, int len, QByteArray* reply) {
    const QByteArray& r = Rows[size_t(row)];
    sslink::SendCmd(r.left(2), r.mid(3, 2).trimmed() + tail);
    *reply = sslink::RecvReply(len);
    return sslink::ChkReply(QString(), *reply) == 0;
}

// Asks for the mode after two reads have passed: the status must show no test mode and the input
// must be off. A failed exchange, an alarm or a closed window ends the start at that point.
void motor_frm::Command2_Click() {
    if (Closing || LoadFailed || Rows.size() < 3)
        return;
    // The window may be gone when a wait returns, so Done lowers busy_ through this pointer on
    // each way out, and leaves it alone if the window no longer exists.
    QPointer<motor_frm> self(this);
    ++busy_;
    struct Done {
        QPointer<motor_frm>& p;
        ~Done() {
            if (p)
                --p->busy_;
        }
    } done{self};
    try {
        QByteArray r;
        if (!Ex(MotorStatusRow, {}, 9, &r) || !self)
            return;
        if (sslink::AlarmRiseChk(r)) {
            ClearAlarmSeen();
            return;
        }
        // Character 5 carries the mode as a digit, '0' meaning none. A reply too short to hold it
        // counts as a mode being on and is reported as '?'.
        if (r.size() < 6 || r[5] != '0') {
            // A test mode, mode 3 included, is on already.
            sslink::StopCauseMsg(QString(QChar::fromLatin1(r.size() >= 6 ? r[5] : '?')));
            close();
            return;
        }
        if (Closing)
            return;
        bool on = false;
        const int t = sslink::Sys().AmpType;
        // The older signal types give the input as bit 0 of a hex word, so 00000005 means on and
        // 00000004 off. The others get it from SigRead as the text "1".
        if (OldSignalType(t)) {
            if (!Ex(InputRow, {}, 13, &r) || !self)
                return;
            if (sslink::AlarmRiseChk(r)) {
                ClearAlarmSeen();
                return;
            }
            if (Closing)
                return;
            on = HexWord(r.mid(2, 8)) & 1;
        } else {
            sslink::Sys().ActStation = QStringLiteral("-1");
            const QByteArray& in = Rows[InputRow];
            const QString v = sslink::SigRead(in.left(2), in.mid(3, 2), 13);
            if (!self || Closing || v.isEmpty())
                return;
            on = v == QLatin1String("1");
        }
        if (on) {
            sslink::MsgShow("0049", QString(), 48);
            return;
        }
        // Label2 is not touched here: the mode text appears when a later tick reads '3' from the
        // status.
        if (!Ex(MotorModeRow, "0003", 5, &r) || !self)
            return;
        if (sslink::AlarmRiseChk(r))
            ClearAlarmSeen();
    } catch (const std::exception& e) {
        sslink::MsgShow("0039", QStringLiteral(" ") + QString::fromUtf8(e.what()), 48);
    }
}

void motor_frm::Command1_Click() {
    close();
}

void motor_frm::Timer1_Timer() {
    // A tick while the start runs (its message is up) is let pass.
    if (busy_ > 0 || Closing)
        return;
    sslink::SysState& s = sslink::Sys();
    if (s.CommErrFlag == -1) {
        Timer1->stop();
        close();
        return;
    }
    QPointer<motor_frm> self(this);
    // The timer goes on firing while a reply is awaited; the raised count makes those ticks return
    // at once instead of sending a second request.
    ++busy_;
    try {
        QByteArray r;
        // A failed poll also sets CommErrFlag to -1, the value that makes a tick close the window
        // before it sends.
        if (!Ex(MotorStatusRow, {}, 9, &r)) {
            if (self) {
                Timer1->stop();
                s.CommErrFlag = -1;
                close();
            }
        } else if (self && sslink::AlarmRiseChk(r)) {
            Timer1->stop();
            close();
        } else if (self && !Closing) {
            Label2->setText(r.size() >= 6 && r[5] == '3' ? Mode3Text : QString());
        }
    } catch (const std::exception& e) {
        Timer1->stop();
        sslink::MsgShow("0039", QStringLiteral(" ") + QString::fromUtf8(e.what()), 48);
    }
    if (self)
        --busy_;
}

// Closing makes a handler that is still waiting stop at its next check, so it must be set even
// though the timer is already stopped.
void motor_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // Nothing is sent: the mode stays until the amplifier ends it.
        Timer1->stop();
        Closing = 1;
        sslink::FormHook(this);
        e->accept();
    });
}

QWidget* MakeMotor() {
    return new motor_frm;
}

// A null pointer or a window of another class gives false. True does not rule out LoadFailed,
// which is acted on at the first activation.
bool LoadMotor(QWidget* w) {
    auto* f = qobject_cast<motor_frm*>(w);
    return f && f->Form_Load();
}

} // namespace testop
