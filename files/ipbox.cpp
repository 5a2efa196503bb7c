/*
 * Runs two small modal-style dialogs: one takes a name, the other picks how to print. Constructors
 * only build and place the widgets; Form_Load fills in the texts and returns false when they
 * cannot be loaded. In the name box the shared setting IPBoxMode decides both the prompt and what
 * OK does: 1 makes a folder in the current directory, anything else writes the name into the
 * owner's grid. Names go through ChkFileName first, which reports a refusal itself. The print box
 * passes the host's page to one of two print routines and closes whatever the outcome.
 */
#include "files/ipbox.h"

#include "files/parafile.h"
#include "files/parasetfile.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/printjob.h"
#include "link/runerror.h"
#include "platform/caught.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace ssfiles {

namespace {

// Positions and sizes are given in twips; 15 to the pixel corresponds to 96 dpi (1440 / 96).
constexpr int TwipsPerPixel = 15;
constexpr int kIpboxStyle = 48;
constexpr int kErrPrinter = sslink::ErrPrinter;

// Integer division drops fractions: a width of 1600 becomes 106 pixels, not 107.
void Place(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(x / TwipsPerPixel, y / TwipsPerPixel, width / TwipsPerPixel,
                   height / TwipsPerPixel);
}

} // namespace

// Shows the refusal message itself, so a caller only has to stop on false. An empty name passes,
// so callers must rule it out beforehand. With `folder` set, "a.b" is accepted; without it, the
// dot refuses it.
bool ChkFileName(const QString& name, bool folder) {
    static const QStringList reserved = {"CON",  "AUX",  "COM1", "COM2", "COM3", "COM4",
                                         "LPT1", "LPT2", "LPT3", "PRN",  "NUL"};
    static const QString refused = QStringLiteral("\"'*/:;\\|");
    bool ok = !reserved.contains(name); // letter case counts: "con" passes
    for (QChar c : name)
        ok = ok && !refused.contains(c);
    // "." and ".." name the folder itself and its parent, never a file or a
    // new folder inside it; a set file's name holds no dot at all.
    ok = ok && name != QLatin1String(".") && name != QLatin1String("..");
    ok = ok && (folder || !name.contains(QLatin1Char('.')));
    // Reached once after all the tests, so a name that breaks several rules still gives a single
    // message.
    if (!ok)
        sslink::MsgShow(QStringLiteral("0152"), QStringLiteral("\r\n") + name, kIpboxStyle);
    return ok;
}

// ---------------------------------------------------------------------------
// Name box

IPBox_frm::IPBox_frm(QWidget* parent) : platform::Form<QDialog>(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(4725 / TwipsPerPixel, 1575 / TwipsPerPixel);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Place(Label1, 240, 120, 4335, 375);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Place(Text1, 240, 720, 4335, 300);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Place(b, 615 + 1920 * i, 1080, 1575, 375);
        // `i` is captured by value because the loop variable is gone by the time a button is
        // clicked.
        connect(b, &QPushButton::clicked, this, platform::Slot([this, i] { Command1_Click(i); }));
        Command1[size_t(i)] = b;
    }
    // Enter in the input box means OK.
    Command1[0]->setDefault(true);
    Command1[0]->setAutoDefault(true);
    // Buttons in a QDialog are auto-default unless told otherwise, and one with the focus would
    // take Enter away from OK.
    Command1[1]->setAutoDefault(false);
}

IPBox_frm::~IPBox_frm() {
    sslink::FormHook(this);
}

bool IPBox_frm::Form_Load() {
    sslink::SetFormFont(this, -1);
    // Offsets the box by 208 and 133 pixels from the owner's frame; without an owner no position
    // is set here.
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().topLeft() + QPoint(3120 / TwipsPerPixel, 2000 / TwipsPerPixel));
    QStringList texts(21);
    if (!sslink::DispTextLoad(texts, QStringLiteral("9201"), QStringLiteral("93")))
        return false;
    setWindowTitle(texts[1]);
    Label1->setText(sslink::Sys().IPBoxMode == 1 ? texts[2] : texts[3]);
    Command1[0]->setText(sslink::Sys().BtnText[1]);
    Command1[1]->setText(sslink::Sys().BtnText[2]);
    return true;
}

void IPBox_frm::Command1_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    const QString name = Text1->text();
    // OK on an empty field does nothing and leaves the box open.
    if (name.isEmpty())
        return;
    if (sslink::Sys().IPBoxMode == 1) {
        // A refused name leaves the box open for a correction; a folder that
        // could not be made has been reported, and the box closes.
        if (!ChkFileName(name, true))
            return;
        DruMkDir();
        accept();
        return;
    }
    if (!ChkFileName(name))
        return;
    if (QWidget* owner = parentWidget())
        if (auto* grid = owner->findChild<QTableWidget*>(QStringLiteral("MSFlexGrid1"))) {
            // currentColumn() is -1 with no current cell, and column 0 is not a target either, so
            // both fall back to column 1.
            const int col = grid->currentColumn() > 0 ? grid->currentColumn() : 1;
            QTableWidgetItem* it = grid->item(2, col);
            // A cell that was never filled has no item; the grid takes ownership of the new one.
            if (!it)
                grid->setItem(2, col, it = new QTableWidgetItem);
            it->setText(name);
        }
    accept();
}

// Reads Text1 again rather than taking the name, so it relies on Command1_Click having checked
// that text. The folder is made relative to the process's current directory.
void IPBox_frm::DruMkDir() {
    const QString name = Text1->text();
    QDir here = QDir::current();
    // An existing file blocks the name just as an existing folder does.
    if (QFileInfo::exists(here.filePath(name))) {
        // Path or file access error: the name is taken.
        sslink::MsgShow(QStringLiteral("0125"), QStringLiteral(" 75"), kIpboxStyle);
        return;
    }
    if (!here.mkdir(name))
        sslink::MsgShow(QStringLiteral("0125"), QStringLiteral(" 75"), kIpboxStyle);
}

// ---------------------------------------------------------------------------
// Print-layout choice

prdrumes_frm::prdrumes_frm(QWidget* parent) : platform::Form<QDialog>(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(5910 / TwipsPerPixel, 1380 / TwipsPerPixel);
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Place(l, 240, 120 + 360 * i, 5175, 255);
        Label1[size_t(i)] = l;
    }
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Place(b, 360 + 1800 * i, 960, 1600, 375);
        connect(b, &QPushButton::clicked, this, platform::Slot([this, i] { Command1_Click(i); }));
        Command1[size_t(i)] = b;
    }
}

prdrumes_frm::~prdrumes_frm() {
    sslink::FormHook(this);
}

// On false the font and position are already set, but the title, labels and buttons have no texts
// yet.
bool prdrumes_frm::Form_Load() {
    sslink::SetFormFont(this, -1);
    sslink::FormCenter(this);
    QStringList texts(21);
    if (!sslink::DispTextLoad(texts, QStringLiteral("A001"), QStringLiteral("A1")))
        return false;
    setWindowTitle(texts[1]);
    Label1[0]->setText(texts[2]);
    Label1[1]->setText(texts[3]);
    Command1[0]->setText(texts[4]);
    Command1[1]->setText(texts[5]);
    Command1[2]->setText(sslink::Sys().BtnText[2]);
    return true;
}

// Buttons 0 and 1 print; button 2, or a missing host, falls through to accept() without printing.
void prdrumes_frm::Command1_Click(int index) {
    StaSetHost* host = StaSetHostFind();
    try {
        if (host && index == 0)
            ParaStaPrintAll(host->StaPrintPage());
        else if (host && index == 1)
            ParaStaPrint(host->StaPrintPage());
    } catch (const sslink::RunError& e) {
        // Override cursors form a stack, so the loop pops until none is left, however many were
        // set before the exception.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        // Only a printer failure is reported; the box closes either way.
        if (e.number() == kErrPrinter)
            sslink::MsgShow(QStringLiteral("0039"),
                            QStringLiteral(" %1\r\nError %1").arg(kErrPrinter), kIpboxStyle);
    } catch (const std::exception&) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    accept();
}

} // namespace ssfiles
