/*
 * Shows a fixed-size window of labels holding the program's titles, the build's texts, the library
 * version and the licensee. OpenVersion passes sslink::OpenChild a factory and a loader; the
 * constructor places the empty labels and Form_Load fills them. A run error while loading is
 * reported and remembered in LoadFailed, and Form_Activate then unloads the window. One event
 * filter, shared by the window and its controls, picks out the hidden key.
 */
#include "mainwin/version.h"

#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/numlibs.h"
#include "mainwin/splash.h"
#include "platform/caught.h"
#include "platform/registry.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace mainwin {

namespace {

const QString kVersionName = QStringLiteral("version_frm");
constexpr int kVersionTextCount = 100;
constexpr int kLabelHeight = 375;

// Positions and widths are given in twips and converted here; the parent owns the label and
// deletes it.
QLabel* VersionMakeLabel(QWidget* parent, const QString& name, int left, int top, int width) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(Twips(left), Twips(top), Twips(width), Twips(kLabelHeight));
    return l;
}

} // namespace

version_frm::version_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setFixedSize(Twips(7080), Twips(6135));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    const auto l1 = [this](int k, int left, int top, int width) {
        Label1[k] = VersionMakeLabel(this, QStringLiteral("Label1(%1)").arg(k), left, top, width);
    };
    const auto l2 = [this](int k, int top, int width) {
        Label2[k] = VersionMakeLabel(this, QStringLiteral("Label2(%1)").arg(k), 1935, top, width);
    };
    l1(0, 120, 60, 6375);
    l1(1, 120, 585, 4695);
    l1(2, 105, 1125, 1815);
    l2(0, 1125, 2775);
    l1(3, 105, 1650, 1815);
    l2(1, 1650, 2775);
    l1(4, 105, 2160, 1815);
    l2(2, 2160, 1095);
    Label4 = VersionMakeLabel(this, QStringLiteral("Label4"), 105, 2715, 1815);
    Label3 = VersionMakeLabel(this, QStringLiteral("Label3"), 1935, 2715, 2400);
    l1(5, 150, 3255, 4935);
    l1(6, 150, 3792, 4935);
    l1(7, 105, 4320, 1815);
    l2(3, 4320, 4000);
    l1(8, 105, 4830, 1815);
    l2(4, 4830, 4000);
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(Twips(5040), Twips(5505), Twips(1575), Twips(495));
    connect(Command1, &QPushButton::clicked, this, platform::Slot([this] { Command1_Click(); }));

    installEventFilter(this);
    // Must stay after the last control is created: findChildren sees only the children that exist
    // now, and a later one would miss the hidden key.
    for (QWidget* c : findChildren<QWidget*>())
        c->installEventFilter(this);
}

bool version_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    LoadFailed = 0;
    try {
        sslink::SetFormFont(this, -1);
        texts.clear();
        // Creates entries 0 to 100 before the load, because the code below indexes the list
        // directly, up to 10.
        for (int i = 0; i <= kVersionTextCount; ++i)
            texts.append(QString());
        if (!sslink::DispTextLoad(texts, QStringLiteral("3501"), QStringLiteral("36")))
            return false;
        setWindowTitle(texts[1]);
        Label1[1]->setText(s.MainTitle);
        Label1[0]->setText(texts[2]);
        // Captions sit one index higher in the list: Label1[2] takes texts[3] and Label1[8] takes
        // texts[9], so texts[10] is left for Label4.
        for (int k = 2; k <= 8; ++k)
            Label1[k]->setText(texts[k + 1]);
        Label4->setText(texts[10]);
        Command1->setText(s.BtnText[3]);
        const double version = LibVersion();
        Label2[0]->setText(ModelCode);
        Label2[1]->setText(PartNumber);
        Label2[2]->setText(Edition);
        Label3->setText(VersionPrefix + VersionFormat(version));
        Label2[3]->setText(s.UserCorpStr);
        Label2[4]->setText(s.UserNameStr);
    } catch (const sslink::RunError& e) {
        // Showing the message can itself raise a run error; it is swallowed so that LoadFailed is
        // still set below.
        try {
            sslink::MsgShow("0039", QStringLiteral(" %1").arg(e.number()), 48);
        } catch (const sslink::RunError&) {
        }
        LoadFailed = 1;
    }
    // Also reached after a run error: the window then exists until Form_Activate sees LoadFailed.
    return true;
}

void version_frm::Form_Activate() {
    sslink::HelpMenuEnable(0);
    // The unload waits for the event loop, so the form is not torn down inside its own activation;
    // with this as context, the call lapses if the form is destroyed first.
    if (LoadFailed == 1)
        QTimer::singleShot(0, this, platform::Slot([this] { platform::WindowUnload(this); }));
}

void version_frm::Form_Deactivate() {
    sslink::HelpMenuEnable(-1);
}

void version_frm::Form_Unload() {
    sslink::HelpMenuEnable(-1);
    sslink::FormHook(this);
}

void version_frm::Command1_Click() {
    platform::WindowUnload(this);
}

void version_frm::Form_KeyDown(QKeyCombination key) {
    if (key == sslink::HiddenKey() && MainWinHooksGet().ShowMemoryMonitor)
        MainWinHooksGet().ShowMemoryMonitor();
}

// A control with the focus gets the press first, so the filter has to sit on each of them.
// Returning true consumes the hidden key even when no monitor hook is set, and keeps it from
// travelling on to the parent and being handled twice.
bool version_frm::eventFilter(QObject* watched, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            const QKeyCombination key = KeyOf(k);
            if (key == sslink::HiddenKey()) {
                Form_KeyDown(key);
                return true;
            }
        }
        return platform::Form<QWidget>::eventFilter(watched, e);
    });
}

void version_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        e->accept();
        Form_Unload();
    });
}

void OpenVersion() {
    QWidget* w = sslink::OpenChild(
        kVersionName, [] { return new version_frm; },
        [](QWidget* form) { return static_cast<version_frm*>(form)->Form_Load(); });
    // Without a window there is nothing to give a border or the focus.
    if (!w)
        return;
    SetFixedBorder(w);
    w->setFocus();
}

} // namespace mainwin
