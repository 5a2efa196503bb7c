/*
 * Reads six values from the amplifier in turn and shows five of them in a list and the sixth as a
 * ratio below it. Form_Load fetches the texts and command rows, the first Form_Activate starts the
 * timer, and each tick runs Dataget. An empty result from Dataget closes the page. Closing marks
 * an end the user asked for, so that only a failed read sets the shared CommErrFlag.
 */
#include "monitor/inertia_frm.h"

#include "link/forms.h"
#include "link/globals.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/waitrule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace monitor {

// Lays out heading, value rows, ratio caption, note, ratio and button from top to bottom. The
// timer gets no interval here; Form_Activate gives it one.
inertia_frm::inertia_frm(QWidget* parent) : DiagPage(parent) {
    auto make = [this](const QString& name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        return l;
    };
    for (int i = 0; i < 3; ++i)
        Label1[size_t(i)] = make(QStringLiteral("Label1(%1)").arg(i));
    Label1[1]->setWordWrap(true);
    Label1[1]->setMinimumSize(340, 36);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1[2]);
    auto* list = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        Label3[size_t(i)] = make(QStringLiteral("Label3(%1)").arg(i));
        Label5[size_t(i)] = make(QStringLiteral("Label5(%1)").arg(i));
        Label4[size_t(i)] = make(QStringLiteral("Label4(%1)").arg(i));
        Label5[size_t(i)]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Label5[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label5[size_t(i)]->setMinimumWidth(90);
        list->addWidget(Label3[size_t(i)], i, 0);
        list->addWidget(Label5[size_t(i)], i, 1);
        list->addWidget(Label4[size_t(i)], i, 2);
    }
    top->addLayout(list);
    top->addWidget(Label1[0]);
    top->addWidget(Label1[1]);
    Label2 = make(QStringLiteral("Label2"));
    Label2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(Label2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    buttons->addWidget(Command1);
    top->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this,
            platform::Slot(this, &inertia_frm::Command1_Click));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &inertia_frm::Timer1_Timer));
    // Its pass only reads: it ends at any wait where a person's input waits.
    platform::PollYields(Timer1);
}

bool inertia_frm::Form_Load() {
    LoadFailed = Activated = Closing = false;
    sslink::Sys().CommErrFlag = 0;
    sslink::SetFormFont(this, -1);
    if (!LoadTexts("1801", "19", 15))
        return false;
    setWindowTitle(texts_[1]);
    // Texts 2 to 4 are the captions, 5 the ratio's unit, 6 to 10 the item names and 11 to 15 their
    // units, so item 2 takes texts 8 and 13.
    for (int i = 0; i < 3; ++i)
        Label1[size_t(i)]->setText(texts_[2 + i]);
    RatioUnit = texts_[5];
    for (int i = 0; i < 5; ++i) {
        Label3[size_t(i)]->setText(texts_[6 + i]);
        UnitText[size_t(i)] = texts_[11 + i];
    }
    Command1->setText(sslink::Sys().BtnText[3]);
    // Rows 0 to 2 are copied with the group and not used.
    LoadRows("18", 4, sslink::CmdGroupReq::Fixed(4), 4);
    return true;
}

void inertia_frm::Form_Activate() {
    if (Closing)
        return; // an activation that reaches a page on its way out
    sslink::HelpMenuEnable(0);
    if (LoadFailed) {
        Unload();
        return;
    }
    // Later activations only switch the help menu; the timer is started once for each load.
    if (!Activated) {
        Timer1->start(platform::TimerMs(50));
        Activated = true;
    }
}

void inertia_frm::Form_Deactivate() {
    sslink::HelpMenuEnable(1);
}

void inertia_frm::Form_Unload() {
    Timer1->stop();
    sslink::HelpMenuEnable(1);
}

// Closing is set first, so a tick still waiting in Dataget takes its empty result as a wanted end
// and not as a communication error.
void inertia_frm::Command1_Click() {
    Closing = true;
    Timer1->stop();
    close();
}

// Row 3 gives the data number of the first value, and value i is asked for at that number plus i.
// A first number of 8 leads to 8, 9, A, B, C and D.
QString inertia_frm::Dataget() {
    const int b = Dn(3).toInt(nullptr, 16);
    // The items in turn from where the last pass stopped.
    const bool whole = pass_.Pass(6, [&](size_t i) {
        QByteArray r;
        // One hexadecimal digit where it suffices: 0A gives A to F.
        if (Ask(3, QByteArray::number(b + int(i), 16).toUpper(), 9, r) != Xr::Ok)
            return false;
        quint32 v = 0;
        // The four digits after the first two characters are the value: "00C8" shows 200. Digits
        // that are no number are shown as received.
        const bool num = HexU16(r.mid(2, 4), v);
        const QString text = num ? QString() : QString::fromLatin1(r.mid(2, 4));
        if (i < 5) {
            Label4[i]->setText(UnitText[i]);
            Label5[i]->setText(num ? QString::number(v) : text);
        } else {
            // The ratio has no unit label of its own, so its unit follows in the same text.
            Label2->setText((num ? Tenths(v) : text) + QStringLiteral("  ") + RatioUnit);
        }
        return true;
    });
    return whole ? QStringLiteral("0") : QString();
}

void inertia_frm::Timer1_Timer() {
    // The receive lets events run, and a second tick must not start a pass inside the first.
    if (ticking_)
        return;
    sslink::SysState& s = sslink::Sys();
    if (s.CommErrFlag == -1) {
        Timer1->stop();
        Unload();
        return;
    }
    QPointer<inertia_frm> self(this);
    ticking_ = true;
    // Whichever receive ends the pass, the next tick runs as usual.
    const auto done = qScopeGuard([&] {
        if (self)
            ticking_ = false;
    });
    const QString r = Dataget();
    // The page may have been deleted during the pass; from here on members are used again.
    if (!self)
        return;
    ticking_ = false;
    if (r.isEmpty()) {
        // A pass cut short because the page is closing is no link failure, so the shared flag
        // stays as it is.
        if (!Closing)
            s.CommErrFlag = -1;
        Timer1->stop();
        Unload();
    }
}

} // namespace monitor
