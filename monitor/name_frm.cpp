/*
 * Shows the four-character name the amplifier holds and sends it a new one. Form_Load has to run
 * first, because it fetches the texts and the request rows that the exchanges use; the first
 * activation then fills the label through NameRead. A press of the write button passes through
 * EntryCheck, NameField and Ask, and on success through NameRead again, so the label shows the
 * amplifier's answer and not the typed text. Both paths share busy_, which keeps one exchange from
 * starting inside another.
 */
#include "monitor/name_frm.h"

#include "link/checks.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/messages.h"
#include "platform/caught.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace monitor {

QByteArray NameField(const QByteArray& dataNo, const QString& entry) {
    QByteArray out = dataNo;
    // Padding lengthens but does not cut, so the entry must already be within four characters, as
    // EntryCheck ensures; an empty one becomes 20202020.
    const QString padded = entry.leftJustified(4, u' ');
    for (QChar c : padded)
        out += QByteArray::number(c.unicode(), 16).toUpper().rightJustified(2, '0');
    return out;
}

name_frm::name_frm(QWidget* parent) : DiagPage(parent) {
    for (int i = 0; i < 3; ++i) {
        Label1[size_t(i)] = new QLabel(this);
        Label1[size_t(i)]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    }
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label2->setMinimumWidth(120);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    for (int i = 0; i < 2; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        // The index is captured by value because the handler runs long after the loop variable is
        // gone.
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
    }
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1[0]);
    auto* grid = new QGridLayout;
    grid->addWidget(Label1[1], 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(Label1[2], 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(Command1[0], 1, 2);
    top->addLayout(grid);
    top->addWidget(Label3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    top->addLayout(buttons);
    // The second button lies out of sight: it is the Escape key's.
    Command1[1]->setVisible(false);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, platform::Slot([this] { Command1_Click(1); }));
    connect(Command2, &QPushButton::clicked, this, platform::Slot([this] { close(); }));
    // Enter only checks the entry; it writes nothing.
    connect(Text1, &QLineEdit::returnPressed, this, platform::Slot([this] { EntryCheck(); }));
}

bool name_frm::Form_Load() {
    LoadFailed = Activated = Closing = false;
    sslink::SetFormFont(this, -1);
    if (!LoadTexts("5001", "51", 5))
        return false;
    setWindowTitle(texts_[1]);
    for (int i = 0; i < 3; ++i)
        Label1[size_t(i)]->setText(texts_[2 + i]);
    Label3->setText(texts_[5]);
    Command1[0]->setText(sslink::Sys().BtnText[1]);
    Command2->setText(sslink::Sys().BtnText[3]);
    LoadRows("48", 2, sslink::CmdGroupReq::Rows(), 2);
    return true;
}

bool name_frm::NameRead() {
    QByteArray r;
    const Xr x = Ask(0, Dn(0), 13, r);
    // Gone returns without touching a member, whereas a failed request still has a page to unload.
    if (x == Xr::Gone)
        return false;
    if (x == Xr::Failed) {
        Unload();
        return false;
    }
    QString name;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Each character is two hex digits starting at offset 2, so 41 at offset 2 gives "A". A
        // pair that is not hex, or is missing from a short reply, shows as "?".
        const int code = r.mid(2 + 2 * i, 2).toInt(&ok, 16);
        name += ok ? AmpText(QByteArray(1, char(code))) : QStringLiteral("?");
    }
    Label2->setText(name);
    return true;
}

void name_frm::Form_Activate() {
    if (Closing)
        return; // an activation that reaches a page on its way out
    if (LoadFailed) {
        Unload();
        return;
    }
    if (Activated || busy_)
        return;
    // The page can be destroyed while NameRead waits for its reply, so members are touched
    // afterwards only if this pointer still holds.
    QPointer<name_frm> self(this);
    busy_ = true;
    const bool ok = NameRead();
    if (!self)
        return;
    busy_ = false;
    // Stays false after a failed read, so only a successful one stops later activations from
    // reading again.
    Activated = ok;
}

bool name_frm::EntryCheck() {
    const QString t = Text1->text();
    if (t.size() > 4 || sslink::ChkAlnum(t, int(t.size())) != 0) {
        sslink::MsgShow(QStringLiteral("0014"), QString(), 48);
        return false;
    }
    return true;
}

void name_frm::Command1_Click(int index) {
    // Closing is handled ahead of the busy_ test, so Escape gets through even during an exchange.
    if (index == 1) {
        close();
        return;
    }
    // EntryCheck stands last so that its message appears only when a write could really start.
    if (busy_ || LoadFailed || Closing || !EntryCheck())
        return;
    QPointer<name_frm> self(this);
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QByteArray r;
    const Xr x = Ask(1, NameField(Dn(1), Text1->text()), 5, r);
    // The override cursor belongs to the application, so it is restored whatever the result, even
    // if the page is gone.
    QApplication::restoreOverrideCursor();
    // A write the amplifier refused leaves the page open with the old name.
    if (x == Xr::Ok)
        NameRead();
    if (self)
        busy_ = false;
}

} // namespace monitor
