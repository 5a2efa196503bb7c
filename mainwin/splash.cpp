/*
 * Builds the start-up splash window in code, fills it with texts and opens or closes it by name.
 * ShowSplash constructs the form, registers it with WindowLoad and then runs Form_Load, which
 * supplies the texts the constructor left empty. The two hooks share only the window name, so
 * UnloadSplash needs no pointer to the form.
 */
#include "mainwin/splash.h"

#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "platform/caught.h"
#include "platform/controls.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStyle>
#include <QTimer>

namespace mainwin {

namespace {

const QString kSplashName = QStringLiteral("setup_frm");
constexpr int kSplashTextCount = 100;

// Position and size are in twips and go through Twips to pixels; the font size is in points and is
// used as given.
QLabel* SplashMakeLabel(QWidget* parent, const char* name, int left, int top, int width, int height,
                        double points) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
    QFont f = l->font();
    f.setPointSizeF(points);
    l->setFont(f);
    return l;
}

// A box around the text, on the window's own background: a translucent
// label shows black where no compositor draws what lies beneath.
void Boxed(QLabel* l) {
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setLineWidth(1);
}

} // namespace

setup_frm::setup_frm(QWidget* parent) : platform::Form<QWidget>(parent, Qt::SplashScreen) {
    // Twips rounds to the nearest pixel at 15 twips each: 6960 by 2940 becomes 464 by 196.
    setFixedSize(Twips(6960), Twips(2940));
    Label1 = SplashMakeLabel(this, "Label1", 105, 270, 6700, 465, 18);
    QFont f1 = Label1->font();
    f1.setBold(true);
    f1.setItalic(true);
    f1.setUnderline(true);
    Label1->setFont(f1);
    Label1->setAlignment(Qt::AlignCenter);
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, platform::SystemColor(platform::SysColor::Highlight));
    Label1->setPalette(p);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(Twips(240), Twips(840), Twips(480), Twips(480));
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    platform::SetControlKind(Picture1, platform::ControlKind::Picture);

    Label2 = SplashMakeLabel(this, "Label2", 840, 960, 5535, 390, 9.75);
    Label2->setAlignment(Qt::AlignCenter);
    Label3 = SplashMakeLabel(this, "Label3", 225, 1560, 6285, 390, 11.25);
    Label3->setAlignment(Qt::AlignCenter);
    Label4 = SplashMakeLabel(this, "Label4", 1335, 2115, 4230, 300, 9);
    Label5 = SplashMakeLabel(this, "Label5", 1335, 2505, 4230, 300, 9);
    Boxed(Label4);
    Boxed(Label5);
}

bool setup_frm::Form_Load() {
    LoadFailed = 0;
    sslink::SetFormFont(this, 0);
    sslink::FormCenter(this);
    texts.clear();
    // The loop includes the upper bound, giving 101 empty entries, so that text numbers 1 to 100
    // can be used directly as indexes. Entry 0 is not displayed.
    for (int i = 0; i <= kSplashTextCount; ++i)
        texts.append(QString());
    if (!sslink::DispTextLoad(texts, QStringLiteral("0005"), QStringLiteral("01")))
        return false;
    Label1->setText(texts[1]);
    Label2->setText(texts[2]);
    Label3->setText(texts[3]);
    // The leading blank keeps the text off the left edge of the box drawn round the label.
    Label4->setText(QLatin1Char(' ') + sslink::Sys().UserCorpStr);
    Label5->setText(QLatin1Char(' ') + sslink::Sys().UserNameStr);
    return true;
}

void setup_frm::Form_Activate() {
    // The zero timer puts the close off until control is back in the event loop, so the window
    // does not close in the middle of its own activation event.
    if (LoadFailed == 1)
        QTimer::singleShot(0, this, platform::Slot([this] { close(); }));
}

bool setup_frm::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // Activation is only observed here: the event still goes on to the base class, whose
        // result is returned.
        if (e->type() == QEvent::WindowActivate)
            Form_Activate();
        return platform::Form<QWidget>::event(e);
    });
}

void setup_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        e->accept();
        sslink::FormHook(this);
    });
}

void ShowSplash() {
    platform::WindowOpen(kSplashName, []() -> QWidget* {
        auto* w = new setup_frm;
        platform::WindowLoad(w, kSplashName);
        // The window is already registered when its texts fail to load, so it is unloaded before
        // null tells WindowOpen that there is no window.
        if (!w->Form_Load()) {
            platform::WindowUnload(w);
            return nullptr;
        }
        return w;
    });
}

void UnloadSplash() {
    platform::WindowUnload(kSplashName);
}

} // namespace mainwin
