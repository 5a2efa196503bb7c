/*
 * Polls the amplifier for its current alarms, looks up their texts in the alarm file and shows
 * them, and sends an alarm reset on request. Form_Load fetches texts and command rows,
 * Form_Activate starts the timer, and each tick goes through AlarmShow to ShowOne, which reads
 * further records when the alarm is a parameter error. Requests pass through Item and let events
 * run, so busy_ keeps ticks and resets apart, and closing_ and a QPointer tell whether the window
 * is still there. Text results use "0" for success and an empty string for a failed or abandoned
 * read.
 */
#include "monitor/alarm_frm.h"
#include "platform/caught.h"
#include "platform/waitrule.h"

#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "monitor/alarmmsg.h"
#include "monitor/pageutil.h"
#include "platform/clock.h"

#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace monitor {

namespace {

constexpr int AlarmGroupRows = 13; // most rows group 10 may hold
constexpr int RowsUsed = 11;       // rows 0 to 10
constexpr int MaxPrefix = 4;       // prefix texts of a parameter-error record

// A read that stopped after a failed request (already reported) or because
// the window is closing.
struct ReadStopped {};

// Adds no leading zeros: 10 gives "A" and 16 gives "10".
QString Hex(int v) {
    return QString::number(v, 16).toUpper();
}

QLabel* AlarmMakeLabel(QWidget* parent, const QString& name, bool sunken) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    if (sunken) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(180);
    }
    return l;
}

QPlainTextEdit* MakeText(QWidget* parent, const QString& name) {
    auto* t = new QPlainTextEdit(parent);
    t->setObjectName(name);
    t->setReadOnly(true);
    t->setMinimumHeight(90);
    return t;
}

} // namespace

alarm_frm::alarm_frm(QWidget* parent) : MoniPage(parent) {
    auto* top = new QVBoxLayout(this);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* g1 = new QGridLayout(Frame1);
    auto* g2 = new QGridLayout(Frame2);
    for (int i = 0; i < 3; ++i) {
        Label1[size_t(i)] = AlarmMakeLabel(Frame1, QStringLiteral("Label1(%1)").arg(i), false);
        Label3[size_t(i)] = AlarmMakeLabel(Frame2, QStringLiteral("Label3(%1)").arg(i), false);
        g1->addWidget(Label1[size_t(i)], i, 0);
        g2->addWidget(Label3[size_t(i)], i, 0);
    }
    for (int i = 0; i < 2; ++i) {
        Label2[size_t(i)] = AlarmMakeLabel(Frame1, QStringLiteral("Label2(%1)").arg(i), true);
        Label4[size_t(i)] = AlarmMakeLabel(Frame2, QStringLiteral("Label4(%1)").arg(i), true);
        g1->addWidget(Label2[size_t(i)], i, 1);
        g2->addWidget(Label4[size_t(i)], i, 1);
    }
    Text11 = MakeText(Frame1, QStringLiteral("Text11"));
    Text22 = MakeText(Frame2, QStringLiteral("Text22"));
    g1->addWidget(Text11, 2, 1);
    g2->addWidget(Text22, 2, 1);
    top->addWidget(Frame1);
    top->addWidget(Frame2);

    auto* bottom = new QHBoxLayout;
    Label1[3] = AlarmMakeLabel(this, QStringLiteral("Label1(3)"), false);
    Label5 = AlarmMakeLabel(this, QStringLiteral("Label5"), true);
    bottom->addWidget(Label1[3]);
    bottom->addWidget(Label5);
    bottom->addStretch();
    for (int i = 0; i < 2; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        // The index is captured by value, since the loop variable is gone by the time a button is
        // clicked.
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
        bottom->addWidget(Command1[size_t(i)]);
    }
    top->addLayout(bottom);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &alarm_frm::Timer1_Timer));
    // Its pass only reads: it ends at any wait where a person's input waits.
    platform::PollYields(Timer1);
}

// These types report two alarms and use PrnoGet; the others report one and use PrnoGet2. Type 4
// belongs to the others here, unlike in absdata_frm.
bool alarm_frm::OldType() const {
    const int t = sslink::Sys().AmpType;
    return t == 1 || t == 2 || t == 3 || t == 8;
}

bool alarm_frm::Form_Load() {
    closing_ = timerStarted_ = loadFailed_ = false;
    sslink::Sys().CommErrFlag = 0;
    sslink::SetFormFont(this, -1);
    // Entries 0 to 16 are needed: the last one used is 10 + 6, the seventh bit name.
    texts_ = QStringList(17, QString());
    if (!sslink::DispTextLoad(texts_, QStringLiteral("1001"), QStringLiteral("11")))
        return false;
    try {
        setWindowTitle(texts_[1]);
        Frame1->setTitle(texts_[2]);
        Frame2->setTitle(texts_[3]);
        for (int i = 0; i < 3; ++i) {
            Label1[size_t(i)]->setText(texts_[4 + i]);
            Label3[size_t(i)]->setText(texts_[4 + i]);
        }
        Label1[3]->setText(texts_[7]);
        Command1[0]->setText(texts_[8]);
        Command1[1]->setText(sslink::Sys().BtnText[3]);
        noAlarm_ = texts_[9];
        for (int j = 0; j < 7; ++j)
            bitName_[size_t(j)] = texts_[10 + j];
        // There are seven bit names for eight bits, so bit 7 has an empty one.
        bitName_[7].clear();

        if (sslink::CmdGroupRead("10", AlarmGroupRows, sslink::CmdGroupReq::Rows(), rows_) != 0) {
            loadFailed_ = true; // the table read said why
        } else if (int(rows_.size()) < RowsUsed) {
            // Later code uses fixed row numbers up to 10, so a shorter table is refused here. The
            // throw is caught below, reported, and turned into a failed load.
            throw sslink::RunError(sslink::ErrBadFileFormat,
                                   QStringLiteral("command.dat: group 10 holds %1 rows of %2")
                                       .arg(rows_.size())
                                       .arg(RowsUsed));
        }
        // With a single alarm to show, the second frame stays visible but disabled.
        if (!OldType()) {
            Frame2->setEnabled(false);
            for (QLabel* l : Label3)
                l->setEnabled(false);
        }
    } catch (const std::exception& e) {
        ReportException(e);
        loadFailed_ = true;
    }
    // True even when loadFailed_ is set; the window then closes on its first activation, before
    // the timer has started.
    return true;
}

void alarm_frm::Form_Activate() {
    if (loadFailed_) {
        CloseLater(this);
        return;
    }
    // Starts the timer on the first activation only; coming back to the window does not restart
    // it.
    if (!timerStarted_) {
        Timer1->start(platform::TimerMs(50));
        timerStarted_ = true;
    }
    sslink::Sys().AlarmWinOpen = true;
}

void alarm_frm::Form_Deactivate() {
    sslink::Sys().AlarmWinOpen = false;
}

void alarm_frm::Form_Unload() {
    // Set first, so that a request still waiting makes Item return false and its pass ends.
    closing_ = true;
    Timer1->stop();
    sslink::Sys().AlarmWinOpen = false;
    sslink::FormHook(this);
}

void alarm_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        Form_Unload();
        e->accept();
    });
}

// Every request of the window goes through here. False means either a failed exchange or a window
// that is closing or gone, so callers stop at once and use no members before testing their own
// pointer.
bool alarm_frm::Item(int row, const QByteArray& data, int length, QByteArray& reply) {
    QPointer<alarm_frm> self(this);
    const QByteArray cmd = RowCmd(rows_.at(size_t(row)));
    if (!Exchange(cmd, data, length, reply))
        return false;
    // The pointer is tested before closing_, which is a member and may no longer exist after the
    // exchange.
    return self && !closing_;
}

QString alarm_frm::AlarmGet(int row) {
    QByteArray r;
    if (!Item(row, RowDn(rows_.at(size_t(row))), 9, r))
        return {};
    // Returns the four characters after the first two of the reply; ShowOne gets the last two of
    // them, so "0037" becomes "37".
    return QString::fromLatin1(r.mid(2, 4));
}

QString alarm_frm::Alarmrst() {
    QByteArray r;
    if (!Item(2, RowDn(rows_.at(2)) + sslink::GuardValue, 5, r))
        return {};
    return QStringLiteral("0");
}

void alarm_frm::ShowOne(QFile& f, int which, const QString& code) {
    QLabel* number = which == 0 ? Label2[0] : Label4[0];
    QLabel* name = which == 0 ? Label2[1] : Label4[1];
    QPlainTextEdit* box = which == 0 ? Text11 : Text22;
    QString& value = which == 0 ? Text11Value : Text22Value;
    QString text;
    // "FF" means no alarm: the number box shows the no-alarm text, and the name and the text box
    // are emptied.
    if (code == QLatin1String("FF")) {
        number->setText(noAlarm_);
        name->clear();
    } else {
        const AlarmText a = AlarmLookup(f, code.toLatin1());
        number->setText(a.DispNo);
        name->setText(a.Name);
        // For code 37 the file's lines are not shown as they are: they become prefixes for the
        // parameter numbers read from the amplifier.
        if (code != QLatin1String("37")) {
            for (const QString& l : a.Lines)
                text += l + QStringLiteral("\r\n");
        } else {
            if (a.Lines.size() > MaxPrefix)
                throw sslink::RunError(sslink::ErrSubscript,
                                       QStringLiteral("Subscript out of range: alarm 37 has %1 "
                                                      "text lines")
                                           .arg(a.Lines.size()));
            prefix_ = a.Lines;
            QPointer<alarm_frm> self(this);
            // PrnoGet2 is given the index of the last prefix. With no lines that is -1, and the
            // first record read then raises the subscript error.
            const bool ok =
                OldType() ? PrnoGet(which, text) : PrnoGet2(int(a.Lines.size()) - 1, text);
            // Leaves through an exception so that the text box keeps its former content; number
            // and name have already been updated by then. AlarmShow turns it into an empty result.
            if (!self || !ok)
                throw ReadStopped{};
        }
    }
    value = text;
    // replace works in place, so a copy is changed for the box and the stored value keeps its CR
    // LF line ends.
    QString shown = text;
    box->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString alarm_frm::AlarmShow() {
    QPointer<alarm_frm> self(this);
    QFile f;
    try {
        AlarmFileOpen(f);
        // The alarms in turn from where the last pass stopped.
        const bool whole = pass_.Pass(OldType() ? 2 : 1, [&](size_t which) {
            const QString v = AlarmGet(int(which));
            // Tested before ShowOne, because the window and its labels may have gone during the
            // request.
            if (!self || v.isEmpty())
                return false;
            ShowOne(f, int(which), v.right(2));
            return !self.isNull();
        });
        // An unfinished pass gives the same empty result as a failure, which makes the tick close
        // the window.
        return whole ? QStringLiteral("0") : QString();
    } catch (const ReadStopped&) {
        return {};
    } catch (const std::exception& e) {
        ReportException(e);
        return {};
    }
}

bool alarm_frm::PrnoGet(int which, QString& text) {
    text.clear();
    // The first alarm uses row 3 for its block count and row 4 for the records; the second uses
    // rows 5 and 6.
    const int countRow = which == 0 ? 3 : 5;
    QByteArray r;
    if (!Item(countRow, RowDn(rows_.at(size_t(countRow))), 9, r))
        return false;
    // The count is hexadecimal; a reply that does not convert gives 0, and no records are read.
    const int count = r.mid(2, 4).toInt(nullptr, 16);
    auto prefix = [this](int i) {
        if (i < 0 || i >= prefix_.size())
            throw sslink::RunError(sslink::ErrSubscript,
                                   QStringLiteral("Subscript out of range: prefix text %1").arg(i));
        return prefix_[i];
    };
    for (int b = 1; b <= count; ++b) {
        for (int c = 1; c <= 4; ++c) {
            // The data number is the block digit followed by the entry digit, both hexadecimal:
            // block 1, entry 2 asks for "12", and block 10, entry 2 for "A2".
            if (!Item(countRow + 1, (Hex(b) + Hex(c)).toLatin1(), 17, r))
                return false;
            const QByteArray kind = r.mid(3, 2);
            // The two characters at index 3 give the kind, and the number's place depends on it:
            // "Pr.12" yields prefix 1 and "12", "Ps012" yields prefix 2 and "012", "Sp.3" yields
            // prefix 3 and "3". Other kinds add no line.
            if (kind == "Pr") {
                const QByteArray four = r.mid(3, 4);
                if (four == "Pr.d" || four == QByteArray("Pr.\xC3"))
                    continue;
                text += prefix(1) + QString::fromLatin1(r.mid(6, 2)) + QStringLiteral("\r\n");
            } else if (kind == "Ps") {
                text += prefix(2) + QString::fromLatin1(r.mid(5, 3)) + QStringLiteral("\r\n");
            } else if (kind == "Sp") {
                text += prefix(3) + QString::fromLatin1(r.mid(6, 1)) + QStringLiteral("\r\n");
            }
        }
    }
    return true;
}

bool alarm_frm::PrnoGet2(int L, QString& text) {
    text.clear();
    const int type = sslink::Sys().AmpType;
    const int variant = sslink::Sys().ModelVariant;
    const bool second = type == 7 || (type == 14 && (variant == 0 || variant == 2));
    auto prefix = [this](int i) {
        if (i < 0 || i >= prefix_.size())
            throw sslink::RunError(sslink::ErrSubscript,
                                   QStringLiteral("Subscript out of range: prefix text %1").arg(i));
        return prefix_[i];
    };
    QByteArray r;
    if (!Item(7, RowDn(rows_.at(7)), 9, r))
        return false;
    const int count = r.mid(2, 4).toInt(nullptr, 16);
    // The last prefix is kept for the second list when there is one. With three lines, L is 2:
    // without a second list, prefixes 0 and 1 stand on their own lines and 2 carries the number;
    // with one, 0 stands alone, 1 carries the number and 2 introduces the second list.
    const int m = second ? L - 1 : L;
    for (int e = 0; e < count; ++e) {
        // The request is the same for each entry, so the records are told apart only by the order
        // of the replies.
        if (!Item(8, RowDn(rows_.at(8)), 9, r))
            return false;
        for (int i = 0; i < m; ++i)
            text += prefix(i) + QStringLiteral("\r\n");
        // The value arrives in hexadecimal and is shown in decimal: "001F" becomes 31.
        text +=
            prefix(m) + QString::number(r.mid(2, 4).toUInt(nullptr, 16)) + QStringLiteral("\r\n");
    }
    if (!second)
        return true;
    if (!Item(9, RowDn(rows_.at(9)), 9, r))
        return false;
    const int count2 = r.mid(2, 4).toInt(nullptr, 16);
    for (int e = 0; e < count2; ++e) {
        if (!Item(10, RowDn(rows_.at(10)), 9, r))
            return false;
        // The reply holds a number in characters 2 and 3 and a bit mask in 4 and 5. "0305" gives
        // number 3 with bits 0 and 2 set, so the names at 0 and 2 follow it.
        const int bits = r.mid(4, 2).toInt(nullptr, 16);
        QString names;
        for (int j = 0; j < 8; ++j)
            if (bits & (1 << j))
                names += bitName_[size_t(j)] + u' ';
        text += prefix(L) + QString::number(r.mid(2, 2).toInt(nullptr, 16)) + u' ' + names +
                QStringLiteral("\r\n");
    }
    return true;
}

void alarm_frm::Command1_Click(int index) {
    if (index == 1) {
        closing_ = true;
        Timer1->stop();
        close();
        return;
    }
    if (index != 0 || rows_.size() < RowsUsed)
        return;
    if (busy_) {
        // The poll is waiting on the amplifier: the reset follows it.
        resetPending_ = true;
        return;
    }
    // Cleared before the question is asked; otherwise, once answered, a later tick would ask
    // again.
    resetPending_ = false;
    QPointer<alarm_frm> self(this);
    try {
        // Any answer other than 1 leaves the alarm as it is.
        if (sslink::MsgShow(QStringLiteral("0038"), QString(), 49) != 1)
            return;
    } catch (const std::exception& e) {
        if (self)
            ReportException(e);
        return;
    }
    // The window may have been closed while the message was up.
    if (!self || closing_)
        return;
    busy_ = true; // no tick inside the reset's waits
    const QString r = Alarmrst();
    if (!self)
        return;
    // Cleared only after the pointer test, and needed before the next tick can run.
    busy_ = false;
    if (r.isEmpty()) {
        Timer1->stop();
        close();
    }
}

void alarm_frm::Timer1_Timer() {
    // A tick that lets events run must not start a second one meanwhile.
    if (busy_ || closing_)
        return;
    // The flag is shared, so a failure recorded elsewhere in the program also closes this window.
    if (sslink::Sys().CommErrFlag == -1) {
        Timer1->stop();
        close();
        return;
    }
    QPointer<alarm_frm> self(this);
    busy_ = true;
    // Whichever receive ends the pass, the next tick runs as usual.
    const auto done = qScopeGuard([&] {
        if (self)
            busy_ = false;
    });
    const QString r = AlarmShow();
    if (!self)
        return;
    // Cleared by hand although the guard would do it on return: a pending reset that found busy_
    // still set would only be put off again.
    busy_ = false;
    if (!r.isEmpty() && !closing_) {
        // The time is refreshed only after a complete pass, so it matches the alarms shown.
        Label5->setText(sslink::Sys().AlarmTime);
        if (resetPending_)
            platform::WhenFree(this, [this] { Command1_Click(0); });
        return;
    }
    // A window being closed also yields an empty result; that is no communication failure and must
    // not be passed on to the other pages as one.
    if (!closing_)
        sslink::Sys().CommErrFlag = -1;
    Timer1->stop();
    close();
}

} // namespace monitor
