/*
 * Reads the software number of the amplifier and shows it in Label2. Form_Load sets the texts and
 * the single command row; the first Form_Activate with an accepted reply fills the label and sets
 * `Activated`, after which activations only switch the help menu. `reading_` bars a second request
 * while the first waits for its reply.
 */
#include "monitor/swnum_frm.h"

#include "link/forms.h"
#include "link/globals.h"
#include "platform/caught.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace monitor {

swnum_frm::swnum_frm(QWidget* parent) : DiagPage(parent) {
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 2; ++i) {
        Label1[size_t(i)] = new QLabel(this);
        Label1[size_t(i)]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    }
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label2->setMinimumWidth(220);
    QFont bold = Label2->font();
    bold.setBold(true);
    bold.setPointSizeF(14.25);
    Label2->setFont(bold);
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    grid->addWidget(Label1[0], 0, 0, 1, 2);
    grid->addWidget(Label1[1], 1, 0);
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(Command1, 2, 1, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this, platform::Slot([this] { close(); }));
}

bool swnum_frm::Form_Load() {
    sslink::SetFormFont(this, 0);
    LoadFailed = Activated = Closing = false;
    PlaceTopLeft();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool texts = LoadTexts("1701", "18", 3);
    if (texts) {
        setWindowTitle(texts_[1]);
        Label1[0]->setText(texts_[2]);
        Label1[1]->setText(texts_[3]);
        Command1->setText(sslink::Sys().BtnText[3]);
        LoadRows("17", 1, sslink::CmdGroupReq::Single(), 1);
    }
    QApplication::restoreOverrideCursor();
    return texts;
}

void swnum_frm::Form_Activate() {
    if (Closing)
        return; // an activation that reaches a page on its way out
    if (LoadFailed) {
        Unload();
        return;
    }
    if (Activated) {
        sslink::HelpMenuEnable(0);
        return;
    }
    if (reading_)
        return;
    QPointer<swnum_frm> self(this);
    // The wait inside Ask can bring another activation, which must not send the request again.
    reading_ = true;
    QByteArray r;
    const Xr x = Ask(0, Dn(0), 21, r);
    // The page can be deleted during the wait; its members are out of reach then.
    if (!self)
        return;
    // Cleared before the result is judged, so that none of the returns below leaves the page
    // barred from reading.
    reading_ = false;
    if (x == Xr::Failed) {
        Unload();
        return;
    }
    // Neither accepted nor failed: `Activated` stays false, and a later activation of a page still
    // open asks again.
    if (x != Xr::Ok)
        return;
    // The first data character is not part of the number.
    Label2->setText(QString::fromLatin1(r.mid(3, 15)));
    Activated = true;
    sslink::HelpMenuEnable(0);
}

void swnum_frm::Form_Deactivate() {
    sslink::HelpMenuEnable(1);
}

void swnum_frm::Form_Unload() {
    sslink::HelpMenuEnable(1);
}

} // namespace monitor
