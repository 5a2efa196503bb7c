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

LentKeys& Lent() {
    return lent;
}

void FocusMoved(QWidget* old, QWidget* now) {
    LentKeys& s = Lent();
    if (!s.entry || now == s.entry) {
        s.entry = nullptr;
        return;
    }
    // Only the bar handing the keys on leaves the entry; a menu that opens
    // from the bar is the bar's still.
    if (!qobject_cast<QMenuBar*>(old) || !now || qobject_cast<QMenuBar*>(now) ||
        now->window()->windowType() == Qt::Popup)
        return;
    QWidget* entry = s.entry;
    s.entry = nullptr;
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(entry, &out);
}

} // namespace

bool EntryLeft(QObject* entry, const QEvent* e) {
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(e)->reason();
    if (r == Qt::MenuBarFocusReason) {
        LentKeys& s = Lent();
        s.entry = qobject_cast<QWidget*>(entry);
        if (!s.hook && qApp)
            s.hook = QObject::connect(qApp, &QApplication::focusChanged, qApp, Slot(&FocusMoved));
        return false;
    }
    return r != Qt::PopupFocusReason;
}

void EntryLeftReset() {
    LentKeys& s = Lent();
    s.entry = nullptr;
    QObject::disconnect(s.hook);
    s.hook = {};
}

} // namespace platform
