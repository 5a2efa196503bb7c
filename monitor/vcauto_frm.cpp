/*
 * Polls two values from the amplifier on a 50 ms timer, shows them with their units, and starts
 * the offset adjustment when its button is pressed. Form_Load must fill the texts and command rows
 * before Form_Activate starts the timer. A tick and the adjustment both wait for replies, so they
 * share ticking_ and never overlap; a press during a tick is kept in adjustPending_ and run once
 * the tick has ended. A failed exchange stops the timer and unloads the page.
 */
#include "monitor/vcauto_frm.h"
#include "platform/caught.h"
#include "platform/waitrule.h"

#include "link/forms.h"
#include "link/globals.h"
#include "monitor/monicommon.h"
#include "platform/clock.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace monitor {

namespace {

// The memory word of the older types that holds the offset.
constexpr char OffsetCell[] = "20001E5E";

} // namespace

// The widgets get no text here; Form_Load sets it from the text table.
vcauto_frm::vcauto_frm(QWidget* parent) : DiagPage(parent) {
    for (int i = 0; i < 5; ++i) {
        Label1[size_t(i)] = new QLabel(this);
        Label1[size_t(i)]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    }
    Label1[1]->setWordWrap(true);
    Label1[1]->setMinimumSize(360, 48);
    Label1[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1[3]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < 2; ++i) {
        Label2[size_t(i)] = new QLabel(this);
        Label2[size_t(i)]->setObjectName(QStringLiteral("Label2(%1)").arg(i));
        Label2[size_t(i)]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Label2[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label2[size_t(i)]->setMinimumWidth(130);
    }
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1[0]);
    top->addWidget(Label1[1]);
    auto* values = new QGridLayout;
    values->addWidget(Label1[2], 0, 0);
    values->addWidget(Label2[0], 0, 1);
    values->addWidget(Label1[3], 1, 0);
    values->addWidget(Label2[1], 1, 1);
    top->addLayout(values);
    auto* start = new QHBoxLayout;
    start->addWidget(Label1[4]);
    start->addWidget(Command1);
    top->addLayout(start);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    top->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this,
            platform::Slot(this, &vcauto_frm::Command1_Click));
    connect(Command2, &QPushButton::clicked, this,
            platform::Slot(this, &vcauto_frm::Command2_Click));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &vcauto_frm::Timer1_Timer));
    // Its pass only reads (its ticking flag is kept by a scope guard): it
    // ends at any wait where a person's input waits.
    platform::PollYields(Timer1);
}

// Decides the data sent for the adjustment and for the offset read. The second value goes by a
// wider set in Timer1_Timer, which also takes in type 4.
bool vcauto_frm::OldType() const {
    const int t = sslink::Sys().AmpType;
    return t == 1 || t == 2 || t == 3 || t == 8;
}

bool vcauto_frm::Form_Load() {
    LoadFailed = Activated = Closing = false;
    // A -1 left here by an earlier failure would make the first tick unload the page at once.
    sslink::Sys().CommErrFlag = 0;
    sslink::SetFormFont(this, -1);
    if (!LoadTexts("2001", "21", 8))
        return false;
    setWindowTitle(texts_[1]);
    // Texts 2 to 5 go to labels 0 to 3. Label 4, beside the start button, repeats label 0 and so
    // has to be set after this loop.
    for (int i = 0; i < 4; ++i)
        Label1[size_t(i)]->setText(texts_[2 + i]);
    Label1[4]->setText(Label1[0]->text());
    ValUnit = {texts_[6], texts_[7]};
    Command1->setText(texts_[8]);
    Command2->setText(sslink::Sys().BtnText[3]);
    LoadRows("20", 3, sslink::CmdGroupReq::Fixed(3), 3);
    return true;
}

void vcauto_frm::Form_Activate() {
    if (Closing)
        return; // an activation that reaches a page on its way out
    if (LoadFailed) {
        Unload();
        return;
    }
    // Activation comes again whenever the window regains the focus; the timer is started only the
    // first time.
    if (!Activated) {
        Timer1->start(platform::TimerMs(50));
        Activated = true;
    }
}

void vcauto_frm::Form_Unload() {
    Timer1->stop();
}

void vcauto_frm::Command2_Click() {
    // Set first, so that a tick still waiting does no more work when it resumes and its guard does
    // not start a pending adjustment.
    Closing = true;
    Timer1->stop();
    close();
}

void vcauto_frm::Command1_Click() {
    if (LoadFailed || Closing)
        return;
    if (ticking_) {
        // The poll is waiting on the amplifier: the adjustment follows it.
        adjustPending_ = true;
        return;
    }
    // Cleared before the wait, or the guard of the next tick would start the same adjustment a
    // second time.
    adjustPending_ = false;
    // The page can be destroyed while Ask waits; the guard then finds a null pointer and leaves
    // ticking_ alone.
    QPointer<vcauto_frm> self(this);
    ticking_ = true; // no tick inside the adjustment's wait
    struct Done {
        QPointer<vcauto_frm> w;
        ~Done() {
            if (w)
                w->ticking_ = false;
        }
    } done{self};
    // The older types' table holds the whole data field (columns 9-18).
    const QByteArray data = OldType() ? rows_.at(0).mid(3, 10) : Dn(0) + sslink::GuardValue;
    QByteArray r;
    // Only the outcome counts here, the reply text is not looked at. The labels change with the
    // next tick.
    if (Ask(0, data, 5, r) == Xr::Failed) {
        Timer1->stop();
        Unload();
    }
}

// An empty result stands for a failed read as well as for a page that is going, so the caller has
// to test for the page first.
QString vcauto_frm::MoniGet(size_t row) {
    QByteArray r;
    if (Ask(row, Dn(row), 17, r) != Xr::Ok)
        return {};
    return MoniValueDecode(r);
}

void vcauto_frm::PollFailed() {
    Timer1->stop();
    sslink::Sys().CommErrFlag = -1;
    Unload();
}

void vcauto_frm::Timer1_Timer() {
    // A timeout that arrives during a tick or an adjustment is dropped, not queued; the next one
    // reads afresh.
    if (ticking_)
        return;
    sslink::SysState& s = sslink::Sys();
    // The flag is shared: a failed poll elsewhere closes this page too.
    if (s.CommErrFlag == -1) {
        Timer1->stop();
        Unload();
        return;
    }
    QPointer<vcauto_frm> self(this);
    ticking_ = true;
    // Runs at every return below. ticking_ has to be cleared before the click is passed on, as
    // Command1_Click would otherwise only set adjustPending_ again.
    struct Done {
        QPointer<vcauto_frm> w;
        ~Done() {
            if (!w)
                return;
            w->ticking_ = false;
            if (w->adjustPending_ && !w->Closing)
                platform::WhenFree(w, [p = w.data()] { p->Command1_Click(); });
        }
    } done{self};

    QByteArray r;
    const QByteArray first = OldType() ? Dn(2) + OffsetCell : Dn(2);
    Xr x = Ask(2, first, 9, r);
    if (x == Xr::Gone)
        return;
    if (x == Xr::Failed) {
        PollFailed();
        return;
    }
    qint32 v = 0;
    // Characters 2 to 5 of the reply hold the value; if they do not convert, they are shown as
    // received.
    Label2[0]->setText(
        (HexS16(r.mid(2, 4), v) ? QString::number(v) : QString::fromLatin1(r.mid(2, 4))) +
        QStringLiteral("  ") + ValUnit[0]);

    QString second;
    const int type = s.AmpType;
    // Type 4 shows the difference from OldType: its offset is read without OffsetCell, yet its
    // second value comes from MoniGet.
    if ((type >= 1 && type <= 4) || type == 8) {
        second = MoniGet(1);
        // Tested before the text, because MoniGet also returns an empty one when the page is
        // going, and the members must not be touched then.
        if (!self || Closing)
            return;
        if (second.isEmpty()) {
            Timer1->stop();
            Unload();
            return;
        }
    } else {
        x = Ask(1, Dn(1), 9, r);
        if (x == Xr::Gone)
            return;
        if (x == Xr::Failed) {
            PollFailed();
            return;
        }
        second = HexS16(r.mid(2, 4), v) ? Hundredths(v) : QString::fromLatin1(r.mid(2, 4));
    }
    Label2[1]->setText(second + QStringLiteral("  ") + ValUnit[1]);
}

} // namespace monitor
