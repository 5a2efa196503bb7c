/*
 * Puts the lines of program operation's list into a plain text box for editing and hands the text
 * back through PrgTextChk on OK or Cancel. Form_Load copies the list twice: into the box, and into
 * EditBackup, from which Cancel rebuilds the text. The two windows share ssfiles::Prg(), whose
 * PrgChanged Cancel clears, and Sys().UserFilePath, which carries the file path in and is emptied
 * once read. The check box works directly on the visibility of Label2 in program operation's
 * window, which a running program reads at the end of its last pass.
 */
#include "testop/prgedit.h"

#include "files/prgfile.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/messages.h"
#include "mainwin/mdimain.h"
#include "mainwin/version.h"
#include "platform/caught.h"
#include "testop/prgope.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace testop {

prgedit_frm::prgedit_frm() {
    setFixedSize(600, 470);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(12, 8, 576, 20);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 30, 576, 36);
    Label1->setWordWrap(true);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(12, 70, 440, 380);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        // OK and Cancel are set off from the clipboard buttons by an extra 40 pixels: index 2 lies
        // at 70 + 100 = 170, index 3 at 70 + 150 + 40 = 260.
        b->setGeometry(465, 70 + 50 * i + (i >= 3 ? 40 : 0), 123, 40);
        connect(b, &QPushButton::clicked, this, platform::Slot([this, i] { Command1_Click(i); }));
        Command1[size_t(i)] = b;
    }
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(465, 400, 130, 24);
    connect(Check1, &QCheckBox::clicked, this, platform::Slot(this, &prgedit_frm::Check1_Click));
    // Key presses go to the child that has the focus, so the filter has to sit on the children for
    // the hidden key to be noticed while the user types.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// False means the display texts could not be loaded. An exception sets LoadFailed and still
// returns true, so the window opens and event() closes it on activation.
bool prgedit_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    try {
        sslink::SetFormFont(this, -1);
        sslink::FormCenter(this);
        QStringList texts;
        for (int i = 0; i < 8; ++i)
            texts << QString();
        if (!sslink::DispTextLoad(texts, QStringLiteral("3401"), QStringLiteral("35")))
            return false;
        setWindowTitle(texts[1]);
        Label1->setText(texts[2]);
        for (int i = 0; i < 3; ++i)
            Command1[size_t(i)]->setText(texts[3 + i]);
        Command1[3]->setText(s.BtnText[1]);
        Command1[4]->setText(s.BtnText[2]);
        Check1->setText(texts[6]);
        prgope_frm* ope = PrgopeWindow();
        const bool endless = ope && ope->Label2->isVisible();
        Check1->setChecked(endless);
        Check1->setVisible(endless);
        Label2->setText(s.UserFilePath);
        s.UserFilePath.clear();
        QString text;
        EditBackup.clear();
        for (int i = 0; ope && i < ope->List1->count(); ++i) {
            text += ope->List1->item(i)->text() + QLatin1Char('\n');
            EditBackup << ope->List1->item(i)->text();
        }
        // EditBackup therefore holds at least one entry; a single empty one stands for an empty
        // program.
        if (EditBackup.isEmpty())
            EditBackup << QString();
        Text1->setPlainText(text);
    } catch (const std::exception& e) {
        sslink::MsgShow("0039", QStringLiteral(" ") + QString::fromUtf8(e.what()), 48);
        LoadFailed = 1;
    }
    return true;
}

bool prgedit_frm::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (e->type() == QEvent::WindowActivate) {
            if (PrgHooksGet().GainSearchEnable)
                PrgHooksGet().GainSearchEnable(false);
            // The close is put off to the event loop, since the window is still in the middle of
            // handling its activation.
            if (LoadFailed)
                QTimer::singleShot(0, this, platform::Slot([this] { close(); }));
        }
        return platform::Form<QWidget>::event(e);
    });
}

bool prgedit_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            // The keypad flag is dropped, so a key of the numeric pad can match as well.
            const QKeyCombination kc(k->modifiers() & ~Qt::KeypadModifier, Qt::Key(k->key()));
            if (kc == sslink::HiddenKey()) {
                Check1->show();
                return true;
            }
        }
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

void prgedit_frm::Check1_Click() {
    if (prgope_frm* ope = PrgopeWindow())
        ope->Label2->setVisible(Check1->isChecked());
}

void prgedit_frm::Command1_Click(int index) {
    QClipboard* clip = QApplication::clipboard();
    prgope_frm* ope = PrgopeWindow();
    QListWidget* list = ope ? ope->List1 : nullptr;
    switch (index) {
    case 0:
    case 2:
        clip->clear();
        // Qt's selectedText() separates lines by U+2029 instead of a newline; the clipboard gets
        // CR LF, which other programs take as line ends.
        clip->setText(
            Text1->textCursor().selectedText().replace(QChar(0x2029), QStringLiteral("\r\n")));
        if (index == 2)
            Text1->textCursor().removeSelectedText();
        Text1->setFocus();
        break;
    case 1:
        Text1->insertPlainText(clip->text());
        Text1->setFocus();
        break;
    case 3: {
        const int r = ssfiles::PrgTextChk(Text1, list);
        Text1->setFocus();
        // A result other than 0 keeps the editor open with the text as typed, so it can be
        // corrected.
        if (r == 0)
            close();
        break;
    }
    case 4: {
        if (!EditBackup.isEmpty() && !EditBackup.first().isEmpty()) {
            QString text;
            for (const QString& l : EditBackup)
                text += l + QLatin1Char('\n');
            Text1->setPlainText(text);
        }
        ssfiles::PrgTextChk(Text1, list);
        // Program operation set this flag to 1 when it opened the editor. With it back at 0,
        // closing that window does not ask message 0036.
        ssfiles::Prg().PrgChanged = 0;
        close();
        break;
    }
    default:
        break;
    }
}

void prgedit_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // Takes back the switch-off made when the window was activated.
        if (PrgHooksGet().GainSearchEnable)
            PrgHooksGet().GainSearchEnable(true);
        sslink::FormHook(this);
        e->accept();
    });
}

QWidget* OpenPrgedit() {
    return sslink::OpenChild(
        QStringLiteral("prgedit_frm"), [] { return new prgedit_frm; },
        [](QWidget* w) { return static_cast<prgedit_frm*>(w)->Form_Load(); });
}

} // namespace testop
