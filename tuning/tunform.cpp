#include "tuning/tunform.h"

#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/waitrule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

namespace tuning {

using sslink::Sys;

namespace {
// Items a tuning dialog's text array holds.
constexpr int kTextItems = 100;
} // namespace

TunForm::TunForm(QWidget* parent) : platform::Form<QWidget>(parent) {
    for (int i = 0; i <= kTextItems; ++i)
        texts << QString();
}

QString TunForm::T(int item) const {
    return item >= 0 && item < texts.size() ? texts[item] : QString();
}

bool TunForm::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // In the main window's area the main window reports the activation.
        // Standing alone the window runs it itself, after any exchange that
        // waits now (its handler may read).
        if (isWindow() && e->type() == QEvent::WindowActivate &&
            !platform::LaterIfWaiting(this, [this] { Form_Activate(); }))
            Form_Activate();
        return platform::Form<QWidget>::event(e);
    });
}

void TunForm::KeyPreview() {
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool TunForm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (e->type() == QEvent::KeyPress && Form_KeyDown(static_cast<QKeyEvent*>(e)))
            return true;
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

void TunForm::keyPressEvent(QKeyEvent* e) {
    platform::Caught([&] {
        if (!Form_KeyDown(e))
            platform::Form<QWidget>::keyPressEvent(e);
    });
}

bool TunForm::IsHiddenKey(const QKeyEvent* e) {
    // The keypad form of a key counts as the key.
    return QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key())) ==
           sslink::HiddenKey();
}

bool TunForm::LoadTexts(const char* key, const char* end) {
    return sslink::DispTextLoad(texts, QLatin1String(key), QLatin1String(end));
}

QLabel* TunForm::NewLabel(const QString& name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    return l;
}

QPushButton* TunForm::NewButton(const QString& name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    return b;
}

QLineEdit* TunForm::NewBox(const QString& name) {
    auto* b = new QLineEdit(this);
    b->setObjectName(name);
    return b;
}

QCheckBox* TunForm::NewCheck(const QString& name) {
    auto* c = new QCheckBox(this);
    c->setObjectName(name);
    return c;
}

QComboBox* TunForm::NewCombo(const QString& name) {
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    return c;
}

QRadioButton* TunForm::NewOption(const QString& name) {
    auto* o = new QRadioButton(this);
    o->setObjectName(name);
    return o;
}

void TunForm::DialogBorder(bool closeBox) {
    adjustSize();
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub)
        return;
    if (!closeBox) {
        // A title alone: no system menu, no buttons (the fixed-size hint
        // would bring the system menu back), and the size of the contents.
        if (!sub->windowFlags().testFlag(Qt::CustomizeWindowHint)) {
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            sub->show();
        }
        sub->setFixedSize(sub->sizeHint());
        return;
    }
    // A title bar without minimise and maximise buttons.
    Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::MSWindowsFixedSizeDialogHint;
    if (closeBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (sub->windowFlags() != flags) {
        sub->setWindowFlags(flags);
        sub->show();
    }
    FitFrame(this);
}

void TunForm::resizeEvent(QResizeEvent* e) {
    platform::Caught([&] {
        platform::Form<QWidget>::resizeEvent(e);
        FitFrame(this);
        // A page whose layout first runs once it is on screen grows there; the
        // part it grows by would keep the area's ground over the page's own
        // controls, repaints or not, until each control's idea of what covers
        // it is made afresh.
        if (isVisible() && e->oldSize().isValid())
            QMetaObject::invokeMethod(this, platform::Slot([this] { Uncover(); }),
                                      Qt::QueuedConnection);
    });
}

void TunForm::Uncover() {
    QList<QWidget*> all = findChildren<QWidget*>();
    all.prepend(this);
    for (QWidget* w : all)
        if (w->autoFillBackground()) {
            w->setAutoFillBackground(false);
            w->setAutoFillBackground(true);
        }
    update();
}

void FitFrame(QWidget* form) {
    auto* sub = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
    if (!sub || sub->isMaximized() || sub->isMinimized())
        return;
    const QSize want = sub->sizeHint();
    if (sub->size() == want)
        return;
    if (sub->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint))
        sub->setFixedSize(want);
    else
        sub->resize(want);
}

void TunForm::AddOkCancel(QGridLayout* grid) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (int i = 0; i < 2; ++i) {
        QPushButton* b =
            NewButton(QStringLiteral("Command1(%1)").arg(i), Sys().BtnText[size_t(i + 1)]);
        b->setMinimumWidth(80);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, platform::Slot([this, i] { Command1_Click(i); }));
    }
    grid->addLayout(row, grid->rowCount(), 0, 1, -1);
}

void ReportErrNo(const std::exception& e) {
    auto* r = dynamic_cast<const sslink::RunError*>(&e);
    try {
        sslink::MsgShow("0039",
                        r ? QStringLiteral(" %1").arg(r->number())
                          : QStringLiteral(" ") + QString::fromUtf8(e.what()),
                        48);
    } catch (const std::exception&) {
    }
}

void ReportErrText(const std::exception& e) {
    try {
        sslink::MsgShow("0039", QStringLiteral(" ") + QString::fromUtf8(e.what()), 48);
    } catch (const std::exception&) {
    }
}

QWidget* OpenTuneDialog(const QString& name) {
    return sslink::FormShow(name);
}

void ShowWriteCaution() {
    sslink::FormShowModal(QStringLiteral("prwrtmsg_frm"));
}

bool TickSkips() {
    return platform::HandlerDepth() > 1;
}

} // namespace tuning
