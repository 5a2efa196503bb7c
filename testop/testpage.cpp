/*
 * Runs the life of a test window: loading its texts and command rows, entering the test mode at
 * the first activation, polling while it is open, and leaving the mode on close. The request
 * helpers send rows by their index in R and turn a failed reply or an alarm into a close. Closing
 * is set once by closeEvent, and handlers test it after their waits so that they end early.
 * Entered tells the exit whether there is a mode to leave, and Activated tells whether the entry
 * was completed.
 */
#include "testop/testpage.h"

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
#include "link/stations.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/waitrule.h"
#include "testop/testcommon.h"

#include <QCloseEvent>

namespace testop {

TestPage::TestPage(const SeqRows& r, const char* modeCode, int timer1Ms)
    : Run(Rows, r.signal), R(r), ModeCode(modeCode) {
    Run.SetClosing([this] { return Closing != 0; });
    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    Timer1->setInterval(platform::TimerMs(timer1Ms));
    Timer2->setInterval(platform::TimerMs(50));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &TestPage::Timer1_Timer));
    connect(Timer2, &QTimer::timeout, this, platform::Slot(this, &TestPage::Timer2_Timer));
    // The load poll and the watchdog go out at their rates beside any poll.
    platform::PollsPeriodically(Timer1);
    platform::PollsPeriodically(Timer2);
    // A close during a wait sets Closing for the waiting handler; the exit
    // follows the wait.
    platform::ClosesDuringWaits(this);
}

TestPage::~TestPage() = default;

// False means only that the texts could not be loaded. A fault in the command table or a run-time
// error returns true with LoadFailed set, and Form_Activate then closes the window at its first
// activation.
bool TestPage::LoadCommon(const QString& key, const QString& endGroup, const QByteArray& group,
                          int capacity) {
    sslink::SysState& s = sslink::Sys();
    s.LastStatus.clear();
    LoadFailed = Activated = Entered = Closing = 0;
    s.CommErrFlag = 0;
    try {
        sslink::SetFormFont(this, -1);
        Texts = QStringList();
        for (int i = 0; i < 40; ++i)
            Texts << QString();
        if (!sslink::DispTextLoad(Texts, key, endGroup))
            return false;
        Rows.clear();
        if (sslink::CmdGroupRead(group, capacity, sslink::CmdGroupReq::Rows(), Rows) != 0) {
            LoadFailed = 1; // the table's fault has been shown
            return true;
        }
        // Timer2_Timer indexes Rows with unitAlarm unchecked, so the row must exist: with an index
        // of 12, 12 rows are refused and 13 pass. The error is caught below and becomes
        // LoadFailed.
        if (int(Rows.size()) <= R.unitAlarm)
            throw sslink::RunError(sslink::ErrSubscript,
                                   QStringLiteral("Command group %1 has %2 rows")
                                       .arg(QString::fromLatin1(group))
                                       .arg(Rows.size()));
    } catch (const std::exception& e) {
        ShowRunError(e);
        LoadFailed = 1;
    }
    return true;
}

void TestPage::ShowRunError(const std::exception& e) {
    const auto* re = dynamic_cast<const sslink::RunError*>(&e);
    try {
        // A RunError from the message itself ends here, because callers such as LoadCommon and the
        // timer handlers still have to set LoadFailed or close afterwards.
        sslink::MsgShow(
            "0039",
            re ? QStringLiteral(" %1 (%2)").arg(QString::fromUtf8(e.what())).arg(re->number())
               : QStringLiteral(" %1").arg(QString::fromUtf8(e.what())),
            48);
    } catch (const sslink::RunError&) {
    }
}

QString TestPage::StopPattern() const {
    return OldSignalType(sslink::Sys().AmpType) ? QStringLiteral("00000031") : sslink::BitPosGet();
}

void TestPage::Close() {
    close();
}

void TestPage::AskStop() {
    if (!Activated || Closing)
        return;
    // Closing is tested again in the callback, as the window may have begun to close between the
    // request and the call.
    Run.Stop([this] {
        if (!Closing)
            StopNow();
    });
}

// Ended returns false and leaves the window open, while Failed and a risen alarm close it. The
// reply is handed over before the alarm check, so the caller has it even when an alarm makes the
// result false.
bool TestPage::RunEx(int row, const QByteArray& tail, int len, QByteArray* reply, bool once) {
    QByteArray r;
    switch (Run.Row(row, tail, len, &r, once)) {
    case Step::Ended:
        return false;
    case Step::Failed:
        Close();
        return false;
    case Step::Ok:
        break;
    }
    if (reply)
        *reply = r;
    if (sslink::AlarmRiseChk(r)) {
        Close();
        return false;
    }
    return true;
}

// Ex knows only success and failure, so there is no outcome for an ended sequence as in RunEx:
// each failure closes. Closing is tested before the alarm, so a window on its way out announces
// none.
bool TestPage::StopEx(int row, const QByteArray& tail, int len, QByteArray* reply) {
    QByteArray r;
    if (!Ex(row, tail, len, &r)) {
        Close();
        return false;
    }
    if (reply)
        *reply = r;
    if (Closing)
        return false;
    if (sslink::AlarmRiseChk(r)) {
        Close();
        return false;
    }
    return true;
}

bool TestPage::StartRead(int row, int len, QByteArray* reply) {
    const Step st = Run.Row(row, {}, len, reply);
    if (st == Step::Failed)
        Close();
    return st == Step::Ok;
}

// Only an empty answer from ReadyWait closes the window. "-" gives up without a message, and other
// text than "1" shows why the start was refused; in both cases the window stays open.
bool TestPage::ReadyForStart() {
    const QString ready = Run.ReadyWait(1);
    if (ready == QLatin1String("1"))
        return true;
    if (ready.isEmpty()) {
        Close();
    } else if (ready != QLatin1String("-")) {
        const sslink::SysState& s = sslink::Sys();
        sslink::MsgShow(NotReadyMsg(s.AmpType, s.ModelVariant), QString(), 48);
    }
    return false;
}

void TestPage::ClearAlarmFlag() {
    sslink::SysState& s = sslink::Sys();
    if (s.StaIndex >= 0 && s.StaIndex < 32)
        s.AlarmSeen[size_t(s.StaIndex)] = false;
}

bool TestPage::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // The entry talks to the amplifier: it runs once no handler runs. The
        // window and its frame both tell of one activation: one entry; and one
        // that comes while the entry runs (its own messages) is the entry's.
        if (e->type() == QEvent::WindowActivate && !activatePending_ && busy_ == 0) {
            // Holds back a second activation until the queued call runs. It is cleared before
            // Form_Activate, whose own tests then turn away activations that come later.
            activatePending_ = true;
            platform::AfterWaits(this, [this] {
                activatePending_ = false;
                Form_Activate();
            });
        }
        return platform::Form<QWidget>::event(e);
    });
}

void TestPage::Form_Activate() {
    // An activation that a message of the entry brings (its box closing)
    // does not start the entry again.
    if (busy_ > 0 || Closing)
        return;
    if (LoadFailed) {
        Close();
        return;
    }
    if (Activated)
        return;
    Busy b(this);
    try {
        EntrySeq();
    } catch (const std::exception& e) {
        // A run-time error in the entry (a damaged data file) ends the test.
        ShowRunError(e);
        if (!Closing)
            Close();
    }
}

bool TestPage::EntrySeq() {
    sslink::SysState& s = sslink::Sys();
    const int t = s.AmpType;
    QByteArray r;
    ClearAlarmFlag();
    // Step by step: a failed reply closes, a closing window ends, an alarm
    // present clears the flag (so it is announced again) and closes.
    auto step = [&](bool ok) {
        // r is captured by reference, so it must hold the reply being judged. In step(Ex(..., &r))
        // the request is finished before this body reads r.
        if (!ok) {
            Close();
            return false;
        }
        if (Closing)
            return false;
        if (sslink::AlarmChk(r)) {
            ClearAlarmFlag();
            Close();
            return false;
        }
        return true;
    };
    if (t == 10 || t == 12 || t == 14 || t == 15) {
        sslink::SendCmd("05", sslink::AnaNo(2));
        r = sslink::RecvReply(13);
        if (!step(sslink::ChkReply(QString(), r) == 0))
            return false;
        // A reply too short to hold the seventh character is treated like a refusal.
        if (r.size() < 7 || r[6] != '0') {
            sslink::MsgShow("0077", QString(), 0);
            Close();
            return false;
        }
    }
    if (!Ex(R.status, {}, 9, &r)) {
        Close();
        return false;
    }
    if (Closing)
        return false;
    if (!sslink::ChkStatDigit(r)) {
        Close();
        return false;
    }
    if (r.size() < 6 || r[5] != '0') {
        sslink::StopCauseMsg(QString(QChar::fromLatin1(r.size() >= 6 ? r[5] : '?')));
        Close();
        return false;
    }
    // The alarm in the status reply is looked at last, so that a bad status digit or a stop cause
    // is reported first.
    if (!step(true))
        return false;
    if (sslink::AskMsg86() == 2) {
        Close();
        return false;
    }
    if (Closing)
        return false;
    // A false from this method, PreEntrySignal, Limits or AfterEnter just ends the entry here;
    // closing the window is left to them.
    if (!InputBitSeq())
        return false;
    if (!PreEntrySignal())
        return false;
    if (!step(Ex(R.entry, sslink::GuardValue, 5, &r)))
        return false;
    if (!Limits())
        return false;
    // Not passed straight to step, which would return on Closing with Entered still 0; ExitSeq
    // would then send nothing and the accepted mode would stay on.
    const bool modeOk = Ex(R.mode, ModeCode, 5, &r);
    if (modeOk && Closing) {
        // Closed while the mode row waited: the exit that follows the wait
        // leaves the mode.
        Entered = 1;
        return false;
    }
    if (!step(modeOk))
        return false;
    // Set before AfterEnter, so that a failure there still gets the exit rows sent.
    Entered = 1;
    if (!AfterEnter())
        return false;
    if (OldTimerType(t)) {
        Timer1->start();
    } else {
        TickCount = 0;
        Timer2->start();
    }
    Activated = 1;
    return true;
}

bool TestPage::InputBitSeq() {
    sslink::SysState& s = sslink::Sys();
    QByteArray r;
    if (OldSignalType(s.AmpType)) {
        auto ok = [&](bool good) {
            if (!good || AlarmAfter(r)) {
                Close();
                return false;
            }
            return !Closing;
        };
        if (!ok(Ex(R.input, {}, 13, &r)))
            return false;
        // Bit 0 of the word after the first two characters decides: 00000031 gives "00000001",
        // 00000030 gives "00000000".
        const bool on = HexWord(r.mid(2, 8)) & 1;
        return ok(Ex(R.signal, on ? "00000001" : "00000000", 5, &r));
    }
    s.ActStation = QStringLiteral("-1");
    // Characters 0-1 and 3-4 of a row are its two codes; the character between them is skipped.
    const QByteArray& in = Rows[size_t(R.input)];
    const QString v = sslink::SigRead(in.left(2), in.mid(3, 2), 13);
    if (v.isEmpty()) {
        Close();
        return false;
    }
    if (Closing)
        return false;
    if (v == QLatin1String("1")) {
        sslink::SendCmd("00", "40");
        r = sslink::RecvReply(9);
        if (sslink::ChkReply(QString(), r) != 0) {
            Close();
            return false;
        }
        if (Closing)
            return false;
        // An active input is accepted only if the sixth character of this second reply is '1';
        // otherwise, or if the reply is short, the window closes.
        if (r.size() >= 6 && r[5] == '1') {
            sslink::MsgShow("0091", QString(), 48);
            InputBit = 1;
        } else {
            sslink::MsgShow("0071", QString(), 48);
            Close();
            return false;
        }
    } else {
        InputBit = 0;
    }
    const QByteArray& sg = Rows[size_t(R.signal)];
    if (sslink::SigWordSend(sg.left(2), sg.mid(3, 2), 5, InputBit).isEmpty()) {
        Close();
        return false;
    }
    return !Closing;
}

// Each letter "a" in a reply during the entry: clear the flag so that the
// alarm is announced again.
bool TestPage::AlarmAfter(const QByteArray& r) {
    if (!sslink::AlarmChk(r))
        return false;
    ClearAlarmFlag();
    return true;
}

void TestPage::Timer1_Timer() {
    // A tick that comes while another handler of the window runs (its
    // message is up) is let pass: the next one polls.
    if (busy_ > 0 || Closing)
        return;
    Busy b(this);
    QByteArray r;
    try {
        if (!Ex(R.load, {}, 9, &r)) {
            Timer1->stop();
            Close();
        } else if (!Closing && sslink::AlarmRiseChk(r)) {
            Timer1->stop();
            Close();
        }
    } catch (const std::exception& e) {
        Timer1->stop();
        ShowRunError(e);
        Close();
    }
}

void TestPage::Timer2_Timer() {
    if (busy_ > 0 || Closing)
        return;
    sslink::SysState& s = sslink::Sys();
    if (s.CommErrFlag == -1) {
        Timer2->stop();
        Close();
        return;
    }
    Busy b(this);
    QByteArray r;
    try {
        if (!Ex(R.status, {}, 9, &r)) {
            Timer2->stop();
            s.CommErrFlag = -1;
            Close();
        } else if (!Closing) {
            bool go = true;
            if (TickCount == 0 && !sslink::AlarmPreChk(Rows[size_t(R.unitAlarm)])) {
                Timer2->stop();
                Close();
                go = false;
            }
            if (go) {
                // The count runs 0 to 9: at 9 it is set to -1 and the increment makes it 0, so the
                // unit alarm is checked on the first tick and then on every tenth one handled.
                if (TickCount == 9)
                    TickCount = -1;
                ++TickCount;
            }
            if (go && !Closing) {
                if (sslink::AlarmRiseChk(r)) {
                    Timer2->stop();
                    Close();
                } else if (r.size() >= 6 && r[5] == '0') {
                    // The entry required '0' in this same place before switching the mode on, so
                    // seeing it again means the mode is no longer active. ModeLeft runs before
                    // Close and thus ahead of the exit sequence.
                    Timer2->stop();
                    ModeLeft();
                    Close();
                }
            }
        }
    } catch (const std::exception& e) {
        Timer2->stop();
        ShowRunError(e);
        Close();
    }
}

void TestPage::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        e->accept();
        if (Closing)
            return;
        // A handler that waits on the amplifier ends after its reply.
        Closing = 1;
        // Timer1 is not stopped here; its later ticks return at the Closing test.
        Timer2->stop();
        sslink::ExitWhenFree(this, [this] { Form_Unload(); });
    });
}

void TestPage::Form_Unload() {
    const int t = sslink::Sys().AmpType;
    // ExitSeq catches its own errors, so the station selection and the form hook below follow even
    // when the exit rows fail.
    ExitSeq();
    if (t == 12 || t == 13)
        sslink::StaFixSelect();
    sslink::FormHook(this);
}

void TestPage::ExitSeq() {
    const int t = sslink::Sys().AmpType;
    try {
        if (Entered) {
            if (t == 14 && sslink::Sys().ModelVariant == 2) {
                ExitStopOnly();
            } else if (ExitBefore()) {
                const std::pair<int, QByteArray> seq[] = {{R.exit1, sslink::GuardValue},
                                                          {R.signal, "00000000"},
                                                          {R.exit2, sslink::GuardValue},
                                                          {R.exit3, sslink::GuardValue},
                                                          {R.mode, "0000"}};
                bool ok = true;
                // The rows go out in the listed order, with the mode reset last. The first failure
                // drops the rest, and ExitAfter runs only when all of them succeeded.
                for (const auto& [row, tail] : seq)
                    if (!(ok = Ex(row, tail, 5)))
                        break;
                if (ok)
                    ExitAfter();
            }
        }
    } catch (const std::exception& e) {
        ShowRunError(e);
    }
}

} // namespace testop
