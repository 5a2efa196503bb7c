#include "platform/entryleft.h"

#include "platform/caught.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

// The entry that lent the menu bar the keys and has not had them back.
struct LentKeys {
    QPointer<QWidget> entry;
    QMetaObject::Connection hook;
};

LentKeys lent;

void FocusMoved(QWidget* old, QWidget* now) {
    LentKeys& s = lent;
    if (!s.entry)
        return;
    const bool fromBar = qobject_cast<QMenuBar*>(old) != nullptr;
    // The bar takes the keys, or keeps them while its window is inactive,
    // or opens a menu of its own.
    if (qobject_cast<QMenuBar*>(now) || (fromBar && !now) ||
        (fromBar && now->window()->windowType() == Qt::Popup))
        return;
    QWidget* entry = s.entry;
    s.entry = nullptr;
    // The keys back in the entry, or gone elsewhere without the bar: the
    // entry was not left through the bar.
    if (now == entry || !fromBar)
        return;
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(entry, &out);
}

} // namespace

bool EntryLeft(QObject* entry, const QEvent* e) {
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(e)->reason();
    if (r == Qt::MenuBarFocusReason) {
        LentKeys& s = lent;
        s.entry = qobject_cast<QWidget*>(entry);
        if (!s.hook && qApp)
            s.hook = QObject::connect(qApp, &QApplication::focusChanged, qApp, Slot(&FocusMoved));
        return false;
    }
    return r != Qt::PopupFocusReason;
}

void EntryLeftReset() {
    LentKeys& s = lent;
    s.entry = nullptr;
    QObject::disconnect(s.hook);
    s.hook = {};
}

} // namespace platform
