// The start confirmations and the measurement run: the operation check, the
// vertical-axis warning, then the three excitation phases with their uploads,
// the analysis, and on every way out the amplifier restored.
#include "analyser/anastate.h"
#include "analyser/anawin.h"
#include "analyser/manalysis.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/mainexit.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "link/stations.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/filesave.h"
#include "platform/letevents.h"
#include "platform/printer.h"
#include "platform/waitrule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace analyser {

namespace {

using sslink::Sys;
constexpr int kExcl = 48;

// One exchange with the amplifier. In the calls here `len` is 5 plus the number of data
// characters: 5 without data, 9 for four and 13 for eight.
QByteArray Ex(const QByteArray& cmd, const QByteArray& data, int len) {
    sslink::SendCmd(cmd, data);
    return sslink::RecvReply(len);
}
bool Fail(const QByteArray& r) {
    return sslink::ChkReply(QString(), r) != 0;
}
bool Alarm(const QByteArray& r) {
    return sslink::AlarmChk(r) != 0;
}
// Data characters d[from] .. as text (d1 is reply character 3).
QByteArray D(const QByteArray& r, int from, int count) {
    // The first two reply characters are skipped, so D(r, 5, 4) starts at byte index 6, the second
    // group of four in a 13 character reply.
    return r.mid(from + 1, count);
}
// The detour over 16 bits brings back the sign: "FF9C" is 65436 as unsigned and -100 here. Text
// that is not hexadecimal gives 0.
qint16 S16(const QByteArray& hex) {
    return qint16(quint16(hex.toUInt(nullptr, 16)));
}
// Either condition is enough here. StopOp, EndProc and the start of Unload skip their "8B" only
// when both hold, so the two tests are not interchangeable.
bool KeepModes() {
    return Sys().AmpType == 14 || Sys().ModelVariant == 2;
}
// The types on which the parameter saved in AnaParaSave is written back when the analyser is left.
bool WriteBackType() {
    const int t = Sys().AmpType;
    return t == 10 || t == 12 || t == 14 || t == 15;
}
QByteArray Guard() {
    return QByteArray(sslink::GuardValue);
}
// A window of the measurement has closed: the screen takes a start again,
// and an end of the program that waited for the window goes on.
void AfterClose(bool exitReq) {
    AnaScreenRefresh();
    if (exitReq)
        sslink::MainExitResume();
}

} // namespace

// Rounds to a whole number first: 180 gives "00B4", and 0.4 gives "0000", or "0001" with
// `zeroAsOne`. The value must lie in 0 to 65535, since the padding fills up to four characters but
// does not cut a longer text.
QByteArray AmpHex(double v, bool zeroAsOne) {
    long n = std::lrint(std::nearbyint(v));
    if (n == 0 && zeroAsOne)
        n = 1;
    return QByteArray::number(qlonglong(n), 16).toUpper().rightJustified(4, '0');
}

// Searches the file record by record for the 8 character key and returns the name for the given
// resolution. The result is empty when the file cannot be opened, the key is not found or the
// resolution has no column.
QString MotorName(const QString& key, quint32 resolution) {
    QFile f(sslink::Link().SysPath + QStringLiteral("/mottyp.dat"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    int column = 0;
    switch (resolution) {
    case 4000:
        column = 1;
        break;
    case 8192:
        column = 2;
        break;
    case 16384:
        column = 3;
        break;
    case 10000:
        column = 5;
        break;
    default:
        // Resolutions from 131072 up share column 4; another value without a case of its own, such
        // as 2048, gets 0 and so an empty name.
        column = resolution >= 131072 ? 4 : 0;
    }
    while (true) {
        const QByteArray rec = f.read(111);
        // A short read is the end of the file, which also ends the search for an unknown key.
        if (rec.size() < 8)
            return {};
        if (QString::fromLatin1(rec.left(8)) != key)
            continue;
        if (column == 0)
            return {};
        // The names start at offset 9 and take 20 bytes each, so resolution 8192, column 2, is
        // read from offset 29.
        QString name = QString::fromLatin1(rec.mid(9 + 20 * (column - 1), 20));
        while (name.endsWith(' '))
            name.chop(1);
        return name;
    }
}

// ---- Confirmations ---------------------------------------------------------

bool AnaLeave(bool writeBack) {
    // A refused "8B" or "90" ends the leaving early but still returns true, so the caller may
    // close its window. False is kept for a write-back without an answer.
    if (!KeepModes() && Fail(Ex("8B", "000000", 5)))
        return true;
    Sys().AnaMeasFlag = 0;
    if (!KeepModes() && Fail(Ex("90", "10" + Guard(), 5)))
        return true;
    if (writeBack && WriteBackType()) {
        const QByteArray r = Ex("84", sslink::AnaNo(3) + Ana().AnaParaSave.toLatin1(), 5);
        if (r.isEmpty())
            return false; // no answer: the operator may try again
        sslink::ChkReply(QString(), r);
    }
    return true;
}

// Types other than 7 and 14 pass without an exchange. `failed` tells the two kinds of false apart:
// set, the exchange itself failed; clear, the word was read but did not fit. AnaLeave runs only in
// the second case, and only with `leave`.
bool AnaStatusWordOk(bool& failed, bool leave) {
    failed = false;
    if (Sys().AmpType != 7 && Sys().AmpType != 14)
        return true;
    const QByteArray r = Ex("12", "00", 13);
    if (Fail(r)) {
        failed = true;
        return false;
    }
    const quint32 word = D(r, 1, 8).toUInt(nullptr, 16);
    // Both bits must be set: a word of 7 passes, while 5 has only one of them (5 & 6 = 4) and is
    // refused.
    if ((word & 6u) == 6u)
        return true;
    sslink::MsgShow("0195", QString(), kExcl);
    // The saved parameter goes back too: the start is over either way. (The
    // run leaves through its closing, which restores everything.)
    if (leave)
        AnaLeave(true);
    return false;
}

namespace {
// Text 1 is the window title, so label i shows text i + 1. The grid becomes the layout of the
// form, which both Form_Load methods fetch again for the OK and Cancel buttons; this call must
// therefore come first.
void ConfirmLayout(tuning::TunForm* f, int count) {
    auto* grid = new QGridLayout(f);
    for (int i = 1; i <= count; ++i) {
        QLabel* l = new QLabel(f->T(i + 1), f);
        l->setObjectName(count == 1 ? QStringLiteral("Label1(0)")
                                    : QStringLiteral("Label%1").arg(i));
        l->setWordWrap(true);
        l->setMinimumWidth(420);
        grid->addWidget(l, i - 1, 0, 1, -1);
    }
}
} // namespace

void AnaConfirm::Command1_Click(int index) {
    QPointer<AnaConfirm> self(this);
    // Cancel exchanges telegrams, and the window may be gone when it returns; that is why `self`
    // is tested after it.
    if (index == 0)
        Ok();
    else if (index == 1 && Cancel() && self)
        CloseOwn();
}

bool AnaConfirm::Cancel() {
    // False when the write-back got no answer: the operator may try again.
    return AnaLeave(true);
}

void AnaConfirm::CloseOwn() {
    // Tells closeEvent that the leaving is settled, so the window closes without running Cancel.
    // Ok depends on this: the next window takes over the analyser mode that a Cancel would end.
    own_ = true;
    platform::WindowUnload(this);
}

void AnaConfirm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        if (!own_ && !closed_) {
            // The frame, the end of the program or a station change: Cancel. The
            // end of the program goes on even when the write-back got no answer.
            const bool ending = sslink::MainExiting();
            QPointer<AnaConfirm> self(this);
            const bool done = Cancel();
            if (!self)
                return;
            // Keeps the window open so that the operator can repeat the write-back.
            if (!done && !ending) {
                e->ignore();
                return;
            }
        }
        // A repeated close event still reaches the base class, but AfterClose runs just once.
        const bool first = !closed_;
        closed_ = true;
        tuning::TunForm::closeEvent(e);
        if (first)
            AfterClose(false);
    });
}

manaope_frm::manaope_frm() {
    setObjectName(QStringLiteral("manaope_frm"));
}

bool manaope_frm::Form_Load() {
    RunActive = 0;
    try {
        if (!LoadTexts("5401", "55"))
            return false;
        setWindowTitle(T(1));
        ConfirmLayout(this, 10);
        AddOkCancel(static_cast<QGridLayout*>(layout()));
        sslink::SetFormFont(this, 0);
        DialogBorder(false);
        sslink::FormCenter(this);
    } catch (const std::exception& e) {
        tuning::ReportErrText(e);
        QApplication::restoreOverrideCursor();
    }
    return true;
}

void manaope_frm::Form_Activate() {
    // A window can be activated many times; the check is queued once per load, since Form_Load
    // sets the flag back to 0.
    if (RunActive == 1)
        return;
    RunActive = 1;
    platform::AfterWaits(this, [this] { ModeCheck(); });
}

// Decides whether the confirmation may stay open: it stays in analyser mode, on an alarm and when
// some of the leaving exchanges fail, and closes after a failed first exchange or a completed
// leaving.
void manaope_frm::ModeCheck() {
    if (Closed())
        return; // closed (and cancelled) before the check came round
    QPointer<manaope_frm> self(this);
    auto close = [&] {
        if (self)
            CloseOwn();
    };
    const QByteArray r = Ex("00", "12", 9);
    if (Fail(r))
        return close();
    if (Alarm(r)) {
        // Clears the seen mark of this station's alarm; the mask keeps the index within 0 to 31.
        Sys().AlarmSeen[size_t(Sys().StaIndex & 31)] = false;
        return;
    }
    if (!sslink::ChkStatDigit(r)) {
        // With an unexpected status digit the window closes only if the amplifier accepts the "90"
        // command; otherwise it stays for the operator.
        if (!Fail(Ex("90", "10" + Guard(), 5)))
            close();
        return;
    }
    if (D(r, 4, 1) == "6")
        return; // in analyser mode: the operator decides
    if (!KeepModes()) {
        sslink::MsgShow("0119", QString(), kExcl);
        if (Fail(Ex("90", "10" + Guard(), 5)))
            return;
    }
    // The saved parameter goes back on every type that changed it (type 14
    // as well).
    if (WriteBackType()) {
        // The same write-back as in AnaLeave, and without an answer the window stays here too, so
        // that Cancel can send it again.
        const QByteArray w = Ex("84", sslink::AnaNo(3) + Ana().AnaParaSave.toLatin1(), 5);
        if (w.isEmpty())
            return;
        sslink::ChkReply(QString(), w);
    }
    close();
}

void manaope_frm::Ok() {
    QPointer<manaope_frm> self(this);
    bool failed = false;
    // On an unfit word the call has already left the analyser mode, so CloseOwn, which skips
    // Cancel, is the right way out.
    if (!AnaStatusWordOk(failed, true)) {
        if (self)
            CloseOwn();
        return;
    }
    // The start time, which the analysis later writes over with its records.
    const QString line = QLatin1Char('"') + platform::GeneralDate(QDateTime::currentDateTime()) +
                         QLatin1Char('"') + QStringLiteral("\r\n");
    const platform::FileResult res = platform::SaveFile(
        sslink::Link().SysPath + QStringLiteral("/manadat.log"), line.toLatin1());
    // The window stays open when the start time cannot be saved; the amplifier has not been
    // changed at this point, so OK can be pressed again.
    if (!res.Ok()) {
        sslink::MsgShow(res.number == 70 ? "0122" : "0039", QStringLiteral(" ") + res.text, kExcl);
        return;
    }
    if (!self)
        return;
    // The next window is shown before this one closes, and CloseOwn leaves the analyser mode as it
    // is for it.
    sslink::FormShow(QStringLiteral("manamsg_frm"));
    if (self)
        CloseOwn();
}

manamsg_frm::manamsg_frm() {
    setObjectName(QStringLiteral("manamsg_frm"));
}

bool manamsg_frm::Form_Load() {
    if (!LoadTexts("A401", "A5"))
        return false;
    setWindowTitle(T(1));
    ConfirmLayout(this, 1);
    AddOkCancel(static_cast<QGridLayout*>(layout()));
    if (auto* ok = C<QPushButton>(QStringLiteral("Command1(0)")))
        ok->setDefault(true);
    sslink::SetFormFont(this, 0);
    // The operator can only answer it: no close box either.
    DialogBorder(false);
    sslink::FormCenter(this);
    return true;
}

void manamsg_frm::Ok() {
    QPointer<manamsg_frm> self(this);
    bool failed = false;
    // The word is read afresh, since it can have changed while this question stood open.
    if (!AnaStatusWordOk(failed, true)) {
        if (self)
            CloseOwn();
        return;
    }
    if (!self)
        return;
    sslink::FormShow(QStringLiteral("manadat_frm"));
    if (self)
        CloseOwn();
}

// ---- The measurement run ---------------------------------------------------

manadat_frm::manadat_frm() {
    setObjectName(QStringLiteral("manadat_frm"));
    // Its closing sets what the run reads, at once, and the run ends at its
    // next check point and closes the window with the restoring.
    platform::ClosesDuringWaits(this);
}

bool manadat_frm::Form_Load() {
    // The three flags steer one run, so they start from 0 with each load: RunActive lets
    // Form_Activate start it, AnaStopReq ends it and AnaFailed makes Unload withdraw the result.
    RunActive = AnaStopReq = AnaFailed = 0;
    try {
        if (!LoadTexts("5501", "56"))
            return false;
        setWindowTitle(T(1));
        // Rows 1 to 3 belong to the three phases and row 4 to the analysis, which has a bar but no
        // marker.
        auto* grid = new QGridLayout(this);
        grid->addWidget(NewLabel(QStringLiteral("Label4"), T(6)), 0, 1);
        grid->addWidget(NewLabel(QStringLiteral("Label5"), T(7)), 0, 2);
        const char* names[] = {"Label1", "Label2", "Label3"};
        for (int p = 0; p < 3; ++p) {
            grid->addWidget(
                NewLabel(QStringLiteral("%1(0)").arg(QLatin1String(names[p])), T(2 + p)), p + 1, 0);
            Marker[size_t(p)] = NewLabel(QStringLiteral("%1(1)").arg(QLatin1String(names[p])));
            Marker[size_t(p)]->setFixedSize(24, 16);
            Marker[size_t(p)]->setAutoFillBackground(true);
            Marker[size_t(p)]->setStyleSheet(
                QStringLiteral("background: white; border: 1px solid gray"));
            grid->addWidget(Marker[size_t(p)], p + 1, 1);
            ProgressBar[size_t(p)] = new QProgressBar(this);
            ProgressBar[size_t(p)]->setObjectName(QStringLiteral("ProgressBar%1").arg(p + 1));
            ProgressBar[size_t(p)]->setRange(0, 100);
            ProgressBar[size_t(p)]->setValue(0);
            grid->addWidget(ProgressBar[size_t(p)], p + 1, 2);
        }
        grid->addWidget(NewLabel(QStringLiteral("Label7"), T(5)), 4, 0);
        ProgressBar[3] = new QProgressBar(this);
        ProgressBar[3]->setObjectName(QStringLiteral("ProgressBar4"));
        ProgressBar[3]->setRange(0, 100);
        ProgressBar[3]->setValue(0);
        grid->addWidget(ProgressBar[3], 4, 2);
        Command1Btn = NewButton(QStringLiteral("Command1"), T(10));
        grid->addWidget(Command1Btn, 5, 2, Qt::AlignRight);
        connect(Command1Btn, &QPushButton::clicked, this,
                platform::Slot([this] { Command1_Click(0); }));
        // The stop button is pressed while the run waits on the amplifier.
        platform::ActsDuringWaits(Command1Btn);
        // Beside each bar its caption: texts 8 and 9 in turn.
        for (int i = 0; i < 4; ++i) {
            Label6[size_t(i)] = NewLabel(QStringLiteral("Label6(%1)").arg(i), T(8 + i % 2));
            grid->addWidget(Label6[size_t(i)], i + 1, 3);
        }
        for (QProgressBar* b : ProgressBar)
            b->setMinimumWidth(280);
        sslink::SetFormFont(this, 0);
        DialogBorder();
        sslink::FormCenter(this);
    } catch (const std::exception& e) {
        tuning::ReportErrText(e);
        QApplication::restoreOverrideCursor();
    }
    return true;
}

void manadat_frm::Form_Activate() {
    if (RunActive == 1)
        return;
    RunActive = 1;
    platform::AfterWaits(this, [this] { Run(); });
}

void manadat_frm::Pause() {
    // The amplifier settles; window events wait.
    platform::CurrentClock().Sleep(1.0);
}

// Drives one run from start to close. A return of 0 without a close request, as when AfterRun gets
// no motor data, leaves the window open; the other outcomes unload it, and the restoring happens
// in closeEvent.
void manadat_frm::Run() {
    QPointer<manadat_frm> self(this);
    running_ = true;
    // Starts as failed, so that an exception out of Tungope also closes the window.
    int rc = 1;
    try {
        rc = Tungope();
        if (rc == 0 && !closeReq_)
            AfterRun();
    } catch (const std::exception& e) {
        tuning::ReportErrText(e);
    }
    if (!self)
        return;
    // Must be cleared before the unload, because closeEvent refuses to close while a run is marked
    // as active.
    running_ = false;
    if (rc != 0 || closeReq_)
        platform::WindowUnload(this);
}

// Ends the excitation and asks for the close; the window itself goes later, through Run or the
// button handler.
void manadat_frm::StopOp() {
    if (!(Sys().AmpType == 14 && Sys().ModelVariant == 2))
        sslink::ChkReply(QString(), Ex("8B", "000000", 5));
    closeReq_ = true;
}

void manadat_frm::EndProc() {
    if (Sys().AmpType == 14 && Sys().ModelVariant == 2)
        return;
    if (Fail(Ex("8B", "000000", 5)))
        closeReq_ = true;
}

void manadat_frm::Command1_Click(int) {
    if (unloading_)
        return; // the restoring runs already
    // The first press only leaves a request, which the run reads before it starts a phase, around
    // each sample and in AfterRun.
    if (AnaStopReq != 1) {
        AnaStopReq = 1;
        return;
    }
    // A second press: while the run waits for a reply it ends at its next
    // check point and closes there; otherwise the analyser mode ends now.
    if (running_) {
        closeReq_ = true;
        return;
    }
    // Pressed while another window's exchange waits: after it.
    if (platform::LaterIfWaiting(this, [this] { Command1_Click(0); }))
        return;
    StopOp();
    platform::WindowUnload(this);
}

// Sets the amplifier up and runs the three phases, each with its upload. It can return 1 at any
// step without undoing anything, because Run then closes the window and Unload restores the
// amplifier.
int manadat_frm::Tungope() {
    AnaState& a = Ana();
    const int type = Sys().AmpType;
    QByteArray r = Ex("12", "00", 13);
    if (Fail(r) || Alarm(r))
        return 1;
    bool failed = false;
    // `leave` is false, since Unload will do the leaving; `failed` is not needed, as either kind
    // of false ends the run.
    if (a.AnaExcMode == 0 && (type == 7 || type == 14) && !AnaStatusWordOk(failed, false))
        return 1;
    r = Ex("92", "0000000001", 5);
    if (Fail(r) || Alarm(r))
        return 1;
    // An empty result means no usable answer, while "0" is a valid answer that stops the run with
    // a message.
    const QString bit = sslink::SigWait("12", "80", 1);
    if (bit.isEmpty())
        return 1;
    if (bit == QLatin1String("0")) {
        // Type 10 or 11 with variant 2 gets "9612", type 11 below variant 2 and type 13 get
        // "9613". The rest falls to "9614", for example type 10 with variant 0.
        const int v = Sys().ModelVariant;
        const char* msg = ((type == 10 || type == 11) && v == 2)  ? "9612"
                          : ((type == 11 && v < 2) || type == 13) ? "9613"
                                                                  : "9614";
        sslink::MsgShow(msg, QString(), kExcl);
        return 1;
    }
    if (a.AnaExcMode == 0) {
        r = Ex("92", "0000000401", 5);
        if (Fail(r) || Alarm(r))
            return 1;
    }
    if ((type == 7 || type == 14) && !AnaStatusWordOk(failed, false))
        return 1;
    r = Ex("AD", "030000", 5);
    if (Fail(r) || Alarm(r))
        return 1;
    r = Ex("AD", "050001", 5);
    if (Fail(r) || Alarm(r))
        return 1;
    Pause();

    // Indexed by phase. The first entries of `period` and `setting` equal the values sent just
    // above, so the loop sends them from the second phase on.
    static const char* period[] = {"0000", "0001", "0002"};
    static const char* setting[] = {"0001", "0003", "000A"};
    static const double share[] = {1.0, 3.0 / 5.0, 2.0 / 5.0};
    bool ampRefused = false;
    for (int phase = 0; phase < 3; ++phase) {
        AnaRunPhase = phase;
        if (phase > 0) {
            platform::LetEventsRun();
            r = Ex("AD", QByteArray("03") + period[phase], 5);
            if (Fail(r) || Alarm(r))
                return 1;
            r = Ex("AD", QByteArray("05") + setting[phase], 5);
            if (Fail(r) || Alarm(r))
                return 1;
            if (a.AnaExcMode == 0) {
                // With an amplitude of 100 the later phases get 60 ("003C") and 40 ("0028"). A
                // small amplitude is raised to 1 instead of being rounded to 0.
                r = Ex("AD", "01" + AmpHex(share[phase] * a.AnaExcAmp, true), 5);
                // A refused amplitude does not stop the phases at once; it is remembered and makes
                // the whole run return 1, so no analysis follows.
                if (Fail(r))
                    ampRefused = true;
                else if (Alarm(r))
                    return 1;
            }
        }
        r = Ex("2D", "00", 9);
        if (Fail(r) || Alarm(r))
            return 1;
        int st = S16(D(r, 1, 4));
        // The polling loop below waits while the state is 1; seen before the phase is started, it
        // ends the run.
        if (st == 1)
            return 1;
        if (phase == 2 && st == 2)
            sslink::MsgShow("0001", QString(), kExcl);
        // Last check point before the excitation of this phase is started.
        if (AnaStopReq == 1 || closeReq_) {
            StopOp();
            return 1;
        }
        if (!sslink::AlarmPreChk("02 00")) {
            AnaStopReq = 1;
            StopOp();
            return 1;
        }
        r = Ex("AD", "00" + Guard(), 5);
        if (Fail(r) || Alarm(r))
            return 1;
        Marker[size_t(phase)]->setStyleSheet(
            QStringLiteral("background: rgb(0,0,128); border: 1px solid gray"));
        // The loop does not look at the stop request; a press during the excitation takes effect
        // in SpdDataGet before the first sample.
        do {
            r = Ex("2D", "00", 9);
            if (Fail(r) || Alarm(r))
                return 1;
            st = S16(D(r, 1, 4));
        } while (st == 1);
        if (st == 2) {
            sslink::MsgShow(phase < 2 ? "0055" : "0083", QString(), kExcl);
            return 1;
        }
        if (SpdDataGet(phase) != 0)
            return 1;
        Samples& wr = phase == 0 ? a.AnaWr222 : phase == 1 ? a.AnaWr177 : a.AnaWr711;
        // Moves the speeds one place up and drops the last one. Running downwards reads each value
        // before it is overwritten; upwards, the first sample would be copied into every place.
        // The raw texts are not moved, so "managet.log" keeps the uploaded order while
        // "manadat.log" gets the shifted one.
        for (int i = 257; i >= 3; --i)
            wr[size_t(i)] = wr[size_t(i - 1)];
        wr[2] = 0;
        if (phase < 2 && (type == 7 || type == 14) && !AnaStatusWordOk(failed, false))
            return 1;
    }
    return ampRefused ? 1 : 0;
}

// Uploads the 256 time and speed pairs of one phase into the arrays for that phase, both as
// numbers and as the raw hexadecimal texts for the logs. Returns 1 on a failed exchange, an alarm,
// a stop or a speed out of range.
int manadat_frm::SpdDataGet(int phase) {
    AnaState& a = Ana();
    platform::LetEventsRun();
    // Places 0 and 1 hold the fixed values 1 and 256, so the samples take places 2 to 257 of the
    // 258.
    for (Samples* p :
         {&a.AnaTm222, &a.AnaTm177, &a.AnaTm711, &a.AnaWr222, &a.AnaWr177, &a.AnaWr711}) {
        (*p)[0] = 1;
        (*p)[1] = 256;
    }
    for (auto* p : {&a.AnaRawTm222, &a.AnaRawTm177, &a.AnaRawTm711, &a.AnaRawWr222, &a.AnaRawWr177,
                    &a.AnaRawWr711}) {
        (*p)[0] = QStringLiteral("1");
        (*p)[1] = QStringLiteral("256");
    }
    Samples& tm = phase == 0 ? a.AnaTm222 : phase == 1 ? a.AnaTm177 : a.AnaTm711;
    Samples& wr = phase == 0 ? a.AnaWr222 : phase == 1 ? a.AnaWr177 : a.AnaWr711;
    auto& rawTm = phase == 0 ? a.AnaRawTm222 : phase == 1 ? a.AnaRawTm177 : a.AnaRawTm711;
    auto& rawWr = phase == 0 ? a.AnaRawWr222 : phase == 1 ? a.AnaRawWr177 : a.AnaRawWr711;
    QByteArray r = Ex("2D", "10", 13);
    if (Fail(r) || Alarm(r))
        return 1;
    a.AnaRawScale = QString::fromLatin1(D(r, 1, 8));
    // "00002710" is 10000 and gives a scale of 1.0; a time value of "03E8" (1000) then becomes
    // 1000 / 2000 = 0.5.
    const double scale = double(D(r, 1, 8).toUInt(nullptr, 16)) / 10000.0;
    for (int i = 2; i <= 257; ++i) {
        if (AnaStopReq == 1 || closeReq_) {
            StopOp();
            return 1;
        }
        // The sample number is sent as two hexadecimal digits: place 2 asks for "00" and place 257
        // for "FF".
        r = Ex("2E", QByteArray::number(i - 2, 16).toUpper().rightJustified(2, '0'), 13);
        if (Fail(r) || Alarm(r) || AnaStopReq == 1 || closeReq_)
            return 1;
        const qint16 t = S16(D(r, 1, 4));
        tm[size_t(i)] = scale * t / 2000.0;
        rawTm[size_t(i)] = QString::fromLatin1(D(r, 1, 4));
        const qint16 s = S16(D(r, 5, 4));
        // The speed comes in tenths, so 16 bits reach 3276.7 and the limit can be passed: 30001 is
        // 3000.1 and ends the run.
        if (s / 10.0 < -3000 || s / 10.0 > 3000) {
            sslink::MsgShow("9608", QString(), kExcl);
            return 1;
        }
        // From tenths of a revolution per minute to rad/s: 300 is 30 per minute, about 3.1416
        // rad/s.
        wr[size_t(i)] = s * 2 * 3.141592654 / 10 / 60;
        rawWr[size_t(i)] = QString::fromLatin1(D(r, 5, 4));
        // Divided by the last place, 257, so the bar reaches 100 exactly with the last sample.
        ProgressBar[size_t(phase)]->setValue(int(i / 257.0 * 100));
    }
    Pause();
    return 0;
}

// Reads the remaining values, runs the analysis and puts the result on the main screen. The order
// matters: AnaJm and the motor name are stored before Manalysis, and the result flags are set only
// after "8B" has been accepted or skipped.
void manadat_frm::AfterRun() {
    AnaState& a = Ana();
    sslink::SysState& s = Sys();
    QByteArray r = Ex("2D", "11", 13);
    if (Fail(r)) {
        EndProc();
        closeReq_ = true;
        return;
    }
    a.AnaJm = double(qint32(D(r, 1, 8).toUInt(nullptr, 16))) / 10000.0;
    if (AnaStopReq == 1 || closeReq_) {
        StopOp();
        return;
    }
    r = Ex("02", "10", 13);
    if (Fail(r))
        return; // the window stays open
    // Two zeros and six reply characters make the 8 character key that MotorName compares.
    const QString key = QStringLiteral("00") + QString::fromLatin1(D(r, 1, 6));
    r = Ex("02", "11", 13);
    if (Fail(r))
        return;
    a.AnaMotName = MotorName(key, D(r, 1, 8).toUInt(nullptr, 16));

    // Called while the state still holds what was there before this analysis; MainSetSave follows
    // once the new result is in.
    AltSetSave();
    a.AnaAltFlag = 0;
    AnaFailed = Manalysis([this](int v) { ProgressBar[3]->setValue(v); });
    MainSetSave();
    if (!KeepModes() && Fail(Ex("8B", "000000", 5))) {
        closeReq_ = true;
        return;
    }
    // Set after a failed analysis as well; Unload takes both flags back when AnaFailed is 1.
    s.AnaMeasFlag = 1;
    s.AnaShownFlag = 1;
    measured_ = AnaFailed == 0;
    if (auto* screen =
            qobject_cast<macana_frm*>(platform::WindowFind(QStringLiteral("macana_frm")))) {
        // From rad/s to Hz, so 314.16 shows as 50. A value that is not positive or lies above 1125
        // leaves the text field as it was.
        const double f1 = a.AnaWp1 / kTwoPi, f2 = a.AnaWz1 / kTwoPi;
        if (f1 > 0 && f1 <= 1125)
            screen->Text4->setText(QString::number(std::nearbyint(f1), 'f', 0));
        if (f2 > 0 && f2 <= 1125)
            screen->Text3->setText(QString::number(std::nearbyint(f2), 'f', 0));
        sslink::LabelClear(screen->Label2[0]);
        // The ratio of this result, not of a file read before.
        if (AnaFailed == 0)
            screen->RatioShow();
        else
            screen->Label14->clear();
    }
    // Makes Run close the window, and with that restore the amplifier, after a complete
    // measurement too.
    closeReq_ = true;
}

void manadat_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        if (running_ || unloading_) {
            // The run ends at its next check point and closes the window then;
            // a close during the restoring waits for its end. The end of the
            // program goes on after them.
            AnaStopReq = 1;
            closeReq_ = true;
            exitReq_ = exitReq_ || sslink::MainExiting();
            e->ignore();
            return;
        }
        // Unload exchanges telegrams of its own, so it must not start inside the wait of another
        // exchange; the close is repeated afterwards.
        if (platform::InWait()) {
            // Another window's exchange waits: the restoring goes after it.
            e->ignore();
            platform::AfterWaits(this, [this] { close(); });
            return;
        }
        const bool first = !closed_;
        if (first) {
            // Both flags are set before Unload, because its exchanges can let a further close
            // event in; that one is then refused by the first test above.
            closed_ = true;
            unloading_ = true;
            QPointer<manadat_frm> self(this);
            try {
                Unload();
            } catch (const std::exception& ex) {
                tuning::ReportErrText(ex);
            }
            if (!self)
                return;
            unloading_ = false;
        }
        tuning::TunForm::closeEvent(e);
        if (first)
            AfterClose(exitReq_);
    });
}

// Restores the amplifier step by step. A failed step in the middle returns early and skips those
// after it, while closeEvent closes the window all the same.
void manadat_frm::Unload() {
    sslink::SysState& s = Sys();
    AnaStopReq = 1;
    if (!(s.AmpType == 14 && s.ModelVariant == 2))
        sslink::ChkReply(QString(), Ex("8B", "000000", 5));
    // Sends the full amplitude again, which undoes the 3/5 and 2/5 of the later phases; here a
    // zero stays zero.
    const QByteArray r = Ex("AD", "01" + AmpHex(Ana().AnaExcAmp, false), 5);
    sslink::ChkReply(QString(), r);
    // A failed analysis withdraws the result before anything else can stop
    // the restoring, so that a stale result is never taken as measured.
    if (AnaFailed == 1) {
        s.AnaMeasFlag = 0;
        s.AnaShownFlag = 0;
    }
    if (Alarm(r))
        return;
    if (!KeepModes()) {
        // Clears the bits that Tungope set with the same command, before "90" ends the mode.
        if (Fail(Ex("92", "0000000000", 5)))
            return;
        if (Fail(Ex("90", "10" + Guard(), 5)))
            return;
    }
    if (s.AmpType == 12 || s.AmpType == 13)
        sslink::StaFixSelect();
    if (WriteBackType()) {
        // By now the window is closing, so a missing answer cannot be retried as in the
        // confirmations; it only keeps the screen from being brought up again.
        const QByteArray w = Ex("84", sslink::AnaNo(3) + Ana().AnaParaSave.toLatin1(), 5);
        if (w.isEmpty())
            return;
        sslink::ChkReply(QString(), w);
    }
    // Not while the program ends: the end goes on instead.
    if (!exitReq_ && !sslink::MainExiting())
        platform::WhenFree(nullptr, [measured = measured_] { AnaScreenAgain(measured); });
}

} // namespace analyser
