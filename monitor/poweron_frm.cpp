/*
 * Shows two counters of the amplifier, each with its unit. Form_Load sets the texts and the
 * command rows, and the first Form_Activate asks for the two values in turn and fills Label2. Once
 * `Activated` is set, later activations only switch the help menu. `reading_` keeps an activation
 * that arrives during a receive from starting a second read.
 */
#include "monitor/poweron_frm.h"

#include "link/forms.h"
#include "link/globals.h"
#include "monitor/monicommon.h"
#include "platform/caught.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace monitor {

poweron_frm::poweron_frm(QWidget* parent) : DiagPage(parent) {
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 3; ++i) {
        Label1[size_t(i)] = new QLabel(this);
        Label1[size_t(i)]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    }
    for (int i = 0; i < 2; ++i) {
        Label2[size_t(i)] = new QLabel(this);
        Label2[size_t(i)]->setObjectName(QStringLiteral("Label2(%1)").arg(i));
        Label2[size_t(i)]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Label2[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label2[size_t(i)]->setMinimumWidth(160);
    }
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    grid->addWidget(Label1[0], 0, 0);
    grid->addWidget(Label1[1], 1, 0);
    grid->addWidget(Label2[0], 2, 0);
    grid->addWidget(Label1[2], 3, 0);
    grid->addWidget(Label2[1], 4, 0);
    grid->addWidget(Command1, 5, 0, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this, platform::Slot([this] { close(); }));
}

bool poweron_frm::Form_Load() {
    LoadFailed = Activated = Closing = false;
    sslink::SetFormFont(this, -1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool texts = LoadTexts("1601", "17", 7);
    if (texts) {
        setWindowTitle(texts_[1]);
        Label1[0]->setText(texts_[2]);
        Label1[1]->setText(texts_[3]);
        // An axis of a multi-axis unit counts its own time: the unit station
        // is compared by number, so that stations of 10 and more match too.
        const sslink::SysState& s = sslink::Sys();
        const bool axis = (s.AmpType == 12 || s.AmpType == 13) && !AtUnitStation();
        Label1[2]->setText(axis ? texts_[7] : texts_[4]);
        // Index i goes with Label2[i] and with command row i.
        CountUnit = {texts_[5], texts_[6]};
        Command1->setText(s.BtnText[3]);
        LoadRows("16", 2, sslink::CmdGroupReq::Fixed(2), 2);
    }
    QApplication::restoreOverrideCursor();
    return texts;
}

void poweron_frm::Form_Activate() {
    if (Closing)
        return; // an activation that reaches a page on its way out
    sslink::HelpMenuEnable(0);
    if (LoadFailed) {
        Unload();
        return;
    }
    if (Activated || reading_)
        return;
    QPointer<poweron_frm> self(this);
    // Set before the first Ask, whose wait can let another activation in.
    reading_ = true;
    for (size_t i = 0; i < 2; ++i) {
        QByteArray r;
        const Xr x = Ask(i, Dn(i), 13, r);
        // Nothing of the page is touched on this path, not even `reading_`, since the page may no
        // longer exist.
        if (x == Xr::Gone)
            return;
        if (x == Xr::Failed) {
            Unload();
            return;
        }
        quint32 v = 0;
        // The eight characters after the first two are the value in hexadecimal, shown in decimal:
        // "0000012C" becomes 300. Characters that HexU32 refuses are shown as received.
        const QString n =
            HexU32(r.mid(2, 8), v) ? QString::number(v) : QString::fromLatin1(r.mid(2, 8));
        Label2[i]->setText(n + QStringLiteral("  ") + CountUnit[i]);
    }
    if (!self)
        return;
    reading_ = false;
    // Set only after both values are shown; from then on an activation does not read again.
    Activated = true;
}

void poweron_frm::Form_Deactivate() {
    sslink::HelpMenuEnable(1);
}

void poweron_frm::Form_Unload() {
    sslink::HelpMenuEnable(1);
}

} // namespace monitor
