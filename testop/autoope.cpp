/*
 * Keeps the automatic-start choice in a small text file and lets the user switch it in a dialog.
 * AutoFileRead and AutoFileSave share the format, so they must change together: Latin-1 lines, the
 * switch first, then an optional path. The dialog reads the file in Form_Load, follows the radio
 * buttons in AutoChoice, and writes only on OK. LoadAutoope has to follow MakeAutoope, because the
 * constructor leaves captions and choice unset.
 */
#include "testop/autoope.h"

#include "link/checks.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/settings.h"
#include "platform/caught.h"
#include "platform/filesave.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace testop {

namespace {

QString AutoPath() {
    return sslink::Link().SysPath + QStringLiteral("autoope.dat");
}

// Swallows standard exceptions from the message itself, so the callers still reach their next
// step, such as closing the window.
void ShowError(const QString& text) {
    try {
        sslink::MsgShow("0039", QStringLiteral(" ") + text, 48);
    } catch (const std::exception&) {
    }
}

} // namespace

// The result is reset first, so after a failed open the caller holds "off" and an empty path, not
// older values.
bool AutoFileRead(AutoFile& f) {
    f = AutoFile();
    QFile file(AutoPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray line;
    if (!sslink::ReadTextLine(file, line))
        return true; // an empty file: no automatic start
    // Only the first character counts: "1" and "10" both switch it on, while " 1" does not.
    f.on = line.startsWith('1');
    if (sslink::ReadTextLine(file, line))
        f.path = QString::fromLatin1(line);
    return true;
}

// With the switch on and a path of D:\a.prg the file holds "1" and D:\a.prg on two lines. When
// off, the path is neither checked nor written.
bool AutoFileSave(bool on, const QString& path, bool keepPath) {
    QByteArray bytes = on ? "1\r\n" : "0\r\n";
    if (on && keepPath) {
        // The path is read back as it is written: one whose characters the
        // file cannot hold would name another file, and is refused.
        if (!sslink::SingleByteText(path) || path.contains(u'\r') || path.contains(u'\n')) {
            // A line break is refused as well, because the reader would take only the part before
            // it as the path.
            sslink::FileTextRefused(path);
            return false;
        }
        bytes += path.toLatin1() + "\r\n";
    }
    return platform::SaveFile(AutoPath(), bytes).Ok();
}

autoope_frm::autoope_frm() {
    setFixedSize(470, 230);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        l->setGeometry(15, 12 + 22 * i, 440, 20);
        Label1[size_t(i)] = l;
    }
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(this);
        o->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        o->setGeometry(30, 90 + 28 * i, 420, 24);
        connect(o, &QRadioButton::clicked, this, platform::Slot(this, &autoope_frm::Option1_Click));
        Option1[size_t(i)] = o;
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Command2(%1)").arg(i));
        b->setGeometry(120 + 130 * i, 170, 110, 36);
        connect(b, &QPushButton::clicked, this, platform::Slot([this, i] { Command2_Click(i); }));
        Command2[size_t(i)] = b;
    }
}

// A missing file still returns true: the window counts as loaded, and LoadFailed makes event()
// close it once it is activated.
bool autoope_frm::Form_Load() {
    LoadFailed = 0;
    sslink::SetFormFont(this, -1);
    QStringList texts;
    for (int i = 0; i < 8; ++i)
        texts << QString();
    if (!sslink::DispTextLoad(texts, QStringLiteral("0201"), QStringLiteral("03")))
        return false;
    const sslink::SysState& s = sslink::Sys();
    setWindowTitle(texts[1]);
    for (int i = 0; i < 3; ++i)
        Label1[size_t(i)]->setText(texts[2 + i]);
    Option1[0]->setText(texts[5]);
    Option1[1]->setText(texts[6]);
    Command2[0]->setText(s.BtnText[1]);
    Command2[1]->setText(s.BtnText[2]);
    AutoFile f;
    if (!AutoFileRead(f)) {
        ShowError(QStringLiteral("53 autoope.dat"));
        LoadFailed = 1;
        return true;
    }
    Option1[f.on ? 0 : 1]->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand to bring AutoChoice in
    // line with the button.
    Option1_Click();
    return true;
}

bool autoope_frm::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // The zero timer puts the close off until control is back in the event loop, so the window
        // is not closed in the middle of its own activation.
        if (e->type() == QEvent::WindowActivate && LoadFailed)
            QTimer::singleShot(0, this, platform::Slot([this] { close(); }));
        return platform::Form<QWidget>::event(e);
    });
}

void autoope_frm::Option1_Click() {
    AutoChoice = Option1[0]->isChecked() ? 1 : 0;
}

void autoope_frm::Command2_Click(int index) {
    if (index == 1) {
        // Cancel leaves the file as it was and clears the shared file path.
        sslink::Sys().UserFilePath.clear();
        close();
        return;
    }
    // One line: the program path is written again by program operation
    // when it closes.
    if (!AutoFileSave(AutoChoice == 1, QString(), false)) {
        ShowError(QStringLiteral("75 autoope.dat"));
        close();
        return;
    }
    close();
    // Program operation opens at once, but only after a successful save with the switch on.
    if (AutoChoice == 1)
        sslink::FormShow(QStringLiteral("prgope_frm"));
}

QWidget* MakeAutoope() {
    return new autoope_frm;
}

bool LoadAutoope(QWidget* w) {
    auto* f = qobject_cast<autoope_frm*>(w);
    // A null pointer or a widget of another class gives false without calling Form_Load.
    return f && f->Form_Load();
}

} // namespace testop
