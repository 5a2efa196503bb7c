#include "platform/caught.h"
#include "platform/windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

struct Entry {
    QPointer<QWidget> w;
    const QWidget* key; // identity, still comparable after the widget is gone
    QString name;
};

struct WindowsState {
    std::vector<Entry> list;
};

WindowsState& WindowsSt() {
    static WindowsState s;
    return s;
}

void Remove(const QWidget* key) {
    auto& l = WindowsSt().list;
    l.erase(std::remove_if(l.begin(), l.end(), [key](const Entry& e) { return e.key == key; }),
            l.end());
}

// Entries whose window went away without a close event (deleted by its owner).
void Prune() {
    auto& l = WindowsSt().list;
    l.erase(std::remove_if(l.begin(), l.end(), [](const Entry& e) { return e.w.isNull(); }),
            l.end());
}

const Entry* Find(const QString& name) {
    Prune();
    for (const Entry& e : WindowsSt().list)
        if (e.name == name)
            return &e;
    return nullptr;
}

} // namespace

int WindowCount() {
    Prune();
    return static_cast<int>(WindowsSt().list.size());
}

QWidget* WindowAt(int index) {
    Prune();
    const auto& l = WindowsSt().list;
    return index >= 0 && index < static_cast<int>(l.size()) ? l[index].w.data() : nullptr;
}

QString WindowNameAt(int index) {
    Prune();
    const auto& l = WindowsSt().list;
    return index >= 0 && index < static_cast<int>(l.size()) ? l[index].name : QString();
}

QString WindowName(const QWidget* w) {
    Prune();
    for (const Entry& e : WindowsSt().list)
        if (e.key == w)
            return e.name;
    return QString();
}

QWidget* WindowFind(const QString& name) {
    const Entry* e = Find(name);
    return e ? e->w.data() : nullptr;
}

bool WindowLoaded(const QString& name) {
    return Find(name) != nullptr;
}

bool WindowLoad(QWidget* w, const QString& name) {
    if (!w || name.isEmpty())
        return false;
    if (const Entry* e = Find(name))
        return e->key == w;
    Remove(w); // one entry per window, even if it comes back under a new name
    w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose);
    WindowsSt().list.push_back(Entry{w, w, name});
    QObject::connect(w, &QObject::destroyed, platform::Slot([w] { Remove(w); }));
    return true;
}

void WindowToFront(QWidget* w) {
    if (!w)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        w->show();
        if (sub->isMinimized())
            sub->showNormal();
        else
            sub->show();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        return;
    }
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
}

QWidget* WindowOpen(const QString& name, const std::function<QWidget*()>& make) {
    if (QWidget* open = WindowFind(name)) {
        WindowToFront(open);
        return open;
    }
    QPointer<QWidget> w = make ? make() : nullptr;
    if (!w)
        return nullptr;
    if (!WindowLoad(w, name)) {
        // Its own load opened another window of this name: keep that one.
        w->deleteLater();
        QWidget* other = WindowFind(name);
        WindowToFront(other);
        return other;
    }
    WindowToFront(w);
    return w.data();
}

bool WindowUnload(QWidget* w) {
    if (!w)
        return true;
    QPointer<QWidget> guard(w);
    const QWidget* key = w;
    if (!w->close())
        return false;
    if (guard)
        WindowClosed(guard);
    else
        Remove(key);
    return true;
}

bool WindowUnload(const QString& name) {
    return WindowUnload(WindowFind(name));
}

void WindowClosed(QWidget* w) {
    Remove(w);
    // The frame of a multiple-document area stays behind when its window
    // closes; closing the frame would run the window's close handler a
    // second time, so it is only hidden. It goes once its window is deleted,
    // never before: a window still inside one of its handlers puts off its
    // own deletion, and deleting the frame would take the window with it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        sub->hide();
        QObject::connect(w, &QObject::destroyed, sub, &QObject::deleteLater, Qt::UniqueConnection);
        // Once the frame has gone, the window active before it is active
        // again (the area leaves none active when the frame's deletion had
        // to wait for a handler).
        if (QMdiArea* area = sub->mdiArea())
            QObject::connect(sub, &QObject::destroyed, area, platform::Slot([area] {
                                 QTimer::singleShot(
                                     0, area, platform::Slot([area] {
                                         if (area->activeSubWindow())
                                             return;
                                         const QList<QMdiSubWindow*> order =
                                             area->subWindowList(QMdiArea::ActivationHistoryOrder);
                                         for (auto it = order.crbegin(); it != order.crend(); ++it)
                                             if ((*it)->isVisible()) {
                                                 area->setActiveSubWindow(*it);
                                                 return;
                                             }
                                     }));
                             }));
    }
}

void FormActivate(QWidget* w) {
    if (auto* f = dynamic_cast<FormHandlers*>(w)) {
        if (f->loading_) {
            f->activatePending_ = true;
            return;
        }
        ++f->activations_;
        f->Form_Activate();
    }
}

void FormDeactivate(QWidget* w) {
    if (auto* f = dynamic_cast<FormHandlers*>(w)) {
        if (f->loading_) {
            f->activatePending_ = false;
            return;
        }
        f->Form_Deactivate();
    }
}

bool FormQueryUnload(QWidget* w) {
    auto* f = dynamic_cast<FormHandlers*>(w);
    if (!f)
        return true;
    int cancel = 0;
    f->QueryUnload(cancel);
    f->queryDone_ = cancel == 0;
    return cancel == 0;
}

void FormQueryForget(QWidget* w) {
    if (auto* f = dynamic_cast<FormHandlers*>(w))
        f->queryDone_ = false;
}

void FormLoading(QWidget* w, bool loading) {
    auto* f = dynamic_cast<FormHandlers*>(w);
    if (!f)
        return;
    f->loading_ = loading;
    if (!loading && f->activatePending_) {
        f->activatePending_ = false;
        FormActivate(w);
    }
}

void ModalFrame(QWidget* dialog) {
    const Qt::WindowFlags fixed = dialog->windowFlags() & Qt::MSWindowsFixedSizeDialogHint;
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | fixed);
}

void WindowsReset() {
    WindowsSt().list.clear();
}

} // namespace platform
