#pragma once
// Acting on a modal dialog of the program from within its own event loop.
#include "platform/windows.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace testsupport {

// Runs `act` on the modal dialog loaded as `name` once its `Activated` is
// set (the dialog runs its own event loop meanwhile); gives up after ten
// seconds.
template <class T, class F> void OnDialog(const QString& name, F act) {
    auto* t = new QTimer;
    t->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(t, &QTimer::timeout, [t, name, act, tries] {
        auto* d = qobject_cast<T*>(platform::WindowFind(name));
        if ((!d || !d->Activated || !d->isVisible()) && ++*tries < 2000)
            return;
        t->stop();
        t->deleteLater();
        if (d && d->Activated)
            act(d);
    });
    t->start();
}

// Runs `open`, which shows the modal dialog loaded as `name`, with `script`
// run on the dialog from within its own event loop once it is shown; a
// dialog the script leaves open is closed (rejected). False when the dialog
// never came up.
template <class T>
bool WithModal(const QString& name, const std::function<void(T&)>& script,
               const std::function<void()>& open) {
    bool ran = false;
    QTimer t;
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* d = qobject_cast<T*>(platform::WindowFind(name));
        if (!d || !d->isVisible() || ran)
            return;
        ran = true;
        t.stop();
        QPointer<T> p(d);
        script(*d);
        if (p && p->isVisible())
            p->reject();
    });
    t.start();
    open();
    return ran;
}

} // namespace testsupport
