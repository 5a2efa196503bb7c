#include "monitor/motinf_frm.h"

#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "monitor/mottype.h"
#include "platform/caught.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace monitor {

motinf_frm::motinf_frm(QWidget* parent) : DiagPage(parent) {
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 4; ++i) {
        Label1[size_t(i)] = new QLabel(this);
        Label1[size_t(i)]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        if (i > 0)
            Label1[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int i = 0; i < 3; ++i) {
        Label2[size_t(i)] = new QLabel(this);
        Label2[size_t(i)]->setObjectName(QStringLiteral("Label2(%1)").arg(i));
        Label2[size_t(i)]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Label2[size_t(i)]->setMinimumWidth(200);
    }
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    grid->addWidget(Label1[0], 0, 0, 1, 2);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(Label1[size_t(i + 1)], i + 1, 0);
        grid->addWidget(Label2[size_t(i)], i + 1, 1);
    }
    grid->addWidget(Command1, 4, 1, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this, platform::Slot([this] { close(); }));
}

bool motinf_frm::Form_Load() {
    sslink::SetFormFont(this, -1);
    sslink::HelpMenuEnable(0);
    LoadFailed = Activated = Closing = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool texts = LoadTexts("4801", "49", 8);
    if (texts) {
        setWindowTitle(texts_[1]);
        for (int i = 0; i < 4; ++i)
            Label1[size_t(i)]->setText(texts_[i + 2]);
        ResUnit = texts_[6];
        Command1->setText(sslink::Sys().BtnText[3]);
        LoadRows("47", 3, sslink::CmdGroupReq::Rows(), 2);
    }
    QApplication::restoreOverrideCursor();
    return texts;
}

void motinf_frm::Form_Activate() {
    if (Closing)
        return; // an activation that reaches a page on its way out
    if (LoadFailed) {
        Unload();
        return;
    }
    if (Activated || reading_)
        return;
    reading_ = true;
    QByteArray r;
    Xr x = Ask(0, Dn(0), 13, r);
    if (x == Xr::Failed)
        Unload();
    if (x != Xr::Ok)
        return;
    Label2[1]->setText(AmpText(r.mid(2, 8)));
    // The last two characters of the code tell variants of one motor apart
    // that share its name.
    const QByteArray code = r.mid(2, 6) + "00";
    QString name;
    QString resolution;
    if (code == "00000000") {
        name = texts_[7]; // no motor: the resolution is not asked
    } else {
        // The receive above has let events run already, under the wait
        // rule: a press meanwhile was held or refused there.
        x = Ask(1, Dn(1), 13, r);
        if (x == Xr::Failed)
            Unload();
        if (x != Xr::Ok)
            return;
        quint32 res = 0;
        if (!HexU32(r.mid(2, 8), res)) {
            ReportRunError(ErrTypeMismatch,
                           QStringLiteral("encoder resolution \"%1\"").arg(AmpText(r.mid(2, 8))));
            Unload();
            return;
        }
        // A missing motor type file is one without the code.
        if (!MotTypeName(sslink::Link().SysPath, code, res, name))
            name = texts_[8];
        resolution = QString::number(res) + u' ' + ResUnit;
    }
    Label2[0]->setText(name);
    Label2[2]->setText(resolution);
    reading_ = false;
    Activated = true;
}

void motinf_frm::Form_Unload() {
    sslink::HelpMenuEnable(1);
}

} // namespace monitor
