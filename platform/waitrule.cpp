#include "platform/waitrule.h"

#include "platform/windows.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

namespace platform {

namespace {

const char* const kActs = "servostatActsDuringWaits";
const char* const kTurn = "servostatWaitsItsTurn";
const char* const kTicks = "servostatTicksDuringWaits";
const char* const kCloses = "servostatClosesDuringWaits";
const char* const kClosePending = "servostatClosePending";

struct DispatchEntry {
    QObject* receiver;
    QEvent::Type type;
};

struct ClosedWindow {
    QPointer<QWidget> w;
    const QWidget* key;
};

struct DeferredInput {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};

struct RuleState {
    std::vector<DispatchEntry> stack;
    int waits = 0;
    bool tick = false;          // the innermost wait is a timer's poll
    QWidget* modalAt = nullptr; // the modal window up when it began
    bool busyShown = false;     // one busy message per wait
    QPointer<QWidget> refusedPress;
    std::vector<ClosedWindow> closed;
    std::deque<DeferredInput> deferred;
    const QEvent* replaying = nullptr; // the deferred event now delivered
    bool replayArmed = false;
    int afterWaits = 0; // AfterWaits calls not run yet
    // AfterWaits calls that met a wait or a handler: run as soon as a timer
    // event being delivered ends, or a little later.
    struct Blocked {
        QPointer<QObject> context;
        bool bound;
        std::function<void()> fn;
    };
    std::vector<Blocked> blocked;
    bool blockedArmed = false;
    std::function<void(const QString&)> nestedHook;
    std::function<void()> busy;
};

RuleState& Rule() {
    static RuleState s;
    return s;
}

bool WrMarked(const QObject* o, const char* mark) {
    for (; o; o = o->parent())
        if (o->property(mark).toBool())
            return true;
    return false;
}

bool WrWithin(const QObject* o, const QObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

bool WrUnderWidget(const QObject* o) {
    for (o = o->parent(); o; o = o->parent())
        if (o->isWidgetType())
            return true;
    return false;
}

// The modal window up, where there is a widget application at all (a
// program of the link alone has none).
QWidget* ActiveModal() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeModalWidget()
                                                                        : nullptr;
}

void Beep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

// Inside a modal window that came up during the innermost wait (a question
// the waiting handler or the refusal itself asks): it is answered as usual.
bool WrInNewModal(const QObject* o) {
    QWidget* m = ActiveModal();
    return m && m != Rule().modalAt && WrWithin(o, m);
}

bool WrIsModifier(const QEvent* e) {
    switch (static_cast<const QKeyEvent*>(e)->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return true;
    default:
        return false;
    }
}

void ArmReplayDeferred(int ms);

void ReplayDeferred() {
    RuleState& s = Rule();
    s.replayArmed = false;
    if (s.deferred.empty())
        return;
    if (InWait() || DispatchDepth() > 1) {
        ArmReplayDeferred(10);
        return;
    }
    DeferredInput d = std::move(s.deferred.front());
    s.deferred.pop_front();
    if (!s.deferred.empty())
        ArmReplayDeferred(0);
    if (!d.receiver)
        return;
    s.replaying = d.event.get();
    struct DoneGuard {
        ~DoneGuard() { Rule().replaying = nullptr; }
    } doneGuard;
    QCoreApplication::sendEvent(d.receiver, d.event.get());
}

// While a wait or a handler runs, a short pause rather than a queued call:
// a queued call would run in the very next wait's events only to look again.
void ArmReplayDeferred(int ms) {
    RuleState& s = Rule();
    if (s.replayArmed)
        return;
    s.replayArmed = true;
    QTimer::singleShot(ms, qApp, ReplayDeferred);
}

void DeferInput(QObject* o, QEvent* e) {
    Rule().deferred.push_back({o, std::unique_ptr<QEvent>(e->clone())});
    ArmReplayDeferred(InWait() ? 10 : 0);
}

void RefuseInput(QEvent* e) {
    RuleState& s = Rule();
    const bool acts = e->type() != QEvent::Wheel &&
                      !(e->type() == QEvent::KeyPress && WrIsModifier(e)) &&
                      e->type() != QEvent::MouseButtonRelease && e->type() != QEvent::KeyRelease;
    if (!acts || s.busyShown)
        return;
    s.busyShown = true;
    if (s.busy)
        s.busy();
    else
        Beep();
}

enum class Verdict { Pass, Refuse, Defer };

Verdict JudgeInput(QObject* o, QEvent* e) {
    RuleState& s = Rule();
    const bool release = e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::KeyRelease;
    if (WrInNewModal(o) || WrMarked(o, kActs))
        return Verdict::Pass;
    // The frame's own title bar: the close box (the window's closing rule
    // decides), moving and sizing. An activation it causes waits.
    if (qobject_cast<QMdiSubWindow*>(o) && e->type() != QEvent::Wheel &&
        e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return Verdict::Pass;
    if (release) {
        // The release of a press refused here goes with it; any other (the
        // end of a press made before the wait: a jog) is kept for later.
        if (s.refusedPress && s.refusedPress == o) {
            s.refusedPress = nullptr;
            return Verdict::Refuse;
        }
        return Verdict::Defer;
    }
    if (s.tick || WrMarked(o, kTurn))
        return Verdict::Defer;
    if (o->isWidgetType() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress))
        s.refusedPress = static_cast<QWidget*>(o);
    return Verdict::Refuse;
}

bool IsPersonInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

// The repeat of a held arrow or button steps again on its own timer.
bool RepeatsByItself(const QObject* o) {
    return qobject_cast<const QAbstractSpinBox*>(o) || qobject_cast<const QAbstractSlider*>(o) ||
           qobject_cast<const QAbstractButton*>(o);
}

class WaitGate : public QObject {
  public:
    bool eventFilter(QObject* o, QEvent* e) override {
        RuleState& s = Rule();
        const QEvent::Type t = e->type();
        if (t == QEvent::DeferredDelete) {
            // Never under a running handler: once the wait and the handlers
            // below have returned.
            // A frame goes once its window has gone: nothing of it is
            // running, and the area hands the activation on as it goes.
            if (o->isWidgetType() && !qobject_cast<QMdiSubWindow*>(o) && (InWait() || DispatchDepth() > 1)) {
                AfterWaits(o, [o] { o->deleteLater(); });
                return true;
            }
            return false;
        }
        const bool held = InWait() || !s.deferred.empty();
        if (!held || e == s.replaying)
            return false;
        if (IsPersonInput(t)) {
            // Window-system routing objects pass it on to the widget.
            if (!o->isWidgetType() && t != QEvent::Shortcut)
                return false;
            // Once something waits its turn, what follows waits behind it.
            if (!InWait()) {
                if (WrInNewModal(o))
                    return false;
                DeferInput(o, e);
                return true;
            }
            switch (JudgeInput(o, e)) {
            case Verdict::Pass:
                return false;
            case Verdict::Defer:
                DeferInput(o, e);
                return true;
            case Verdict::Refuse:
                RefuseInput(e);
                return true;
            }
        }
        if (!InWait())
            return false;
        if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
            // A focus that moves because a window closed or hid must not run
            // the checks a person's leaving a box runs.
            return o->isWidgetType() && !WrInNewModal(o) && !WrMarked(o, kActs);
        }
        if (t == QEvent::Timer) {
            if (WrInNewModal(o) || WrMarked(o, kTicks))
                return false;
            if (qobject_cast<QTimer*>(o))
                return WrUnderWidget(o);
            return o->isWidgetType() && RepeatsByItself(o);
        }
        return false;
    }
};

void InstallGate() {
    static QPointer<QCoreApplication> installedOn;
    static WaitGate* gate = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installedOn == app)
        return;
    gate = new WaitGate;
    gate->setParent(app);
    app->installEventFilter(gate);
    installedOn = app;
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    InstallGate();
}

void RunBlocked(int depth);

bool Application::notify(QObject* receiver, QEvent* e) {
    RuleState& s = Rule();
    bool r = false;
    {
        s.stack.push_back({receiver, e->type()});
        struct Pop {
            ~Pop() { Rule().stack.pop_back(); }
        } pop;
        try {
            r = QApplication::notify(receiver, e);
        } catch (const WaitStop& stop) {
            // What a handler left behind when the rule ended it: the wait
            // cursor of the handler the event loop called.
            if (s.stack.size() == 1)
                while (QApplication::overrideCursor())
                    QApplication::restoreOverrideCursor();
            if (stop.kind == WaitStop::Nested && e->type() != QEvent::Timer && !s.busyShown) {
                s.busyShown = true;
                if (s.busy)
                    s.busy();
            }
        }
    }
    // A poll's tick that ended: what it kept waiting goes before its next
    // tick, which would otherwise come first whenever the poll overruns.
    if (s.stack.empty() && !s.blocked.empty() && e->type() == QEvent::Timer)
        RunBlocked(0);
    return r;
}

int DispatchDepth() {
    return int(Rule().stack.size());
}

WaitEvents::WaitEvents() {
    InstallGate();
    RuleState& s = Rule();
    stackAt_ = int(s.stack.size());
    closedAt_ = int(s.closed.size());
    prevTick_ = s.tick;
    prevModal_ = s.modalAt;
    tick_ = false;
    if (!s.stack.empty()) {
        const DispatchEntry& top = s.stack.back();
        tick_ = top.type == QEvent::Timer && qobject_cast<QTimer*>(top.receiver);
    }
    s.tick = tick_;
    modalAt_ = ActiveModal();
    s.modalAt = modalAt_;
    s.busyShown = false;
    ++s.waits;
}

WaitEvents::~WaitEvents() {
    RuleState& s = Rule();
    --s.waits;
    s.tick = prevTick_;
    s.modalAt = prevModal_;
    if (s.waits == 0)
        s.closed.clear();
}

void WaitEvents::Done() {
    RuleState& s = Rule();
    for (size_t i = size_t(closedAt_); i < s.closed.size(); ++i) {
        const QWidget* gone = s.closed[i].key;
        bool under = false;
        for (int k = 0; k < stackAt_ && !under; ++k)
            under = WrWithin(s.stack[size_t(k)].receiver, gone);
        if (!under)
            if (auto* f = dynamic_cast<const FormHandlers*>(s.closed[i].w.data()))
                under = f->Loading();
        if (under)
            throw WaitStop{WaitStop::Gone};
    }
}

int WaitDepth() {
    return Rule().waits;
}

int PendingAfterWaits() {
    return Rule().afterWaits + int(Rule().deferred.size());
}

bool InTickWait() {
    return InWait() && Rule().tick;
}

void RefuseNested(const QString& what) {
    if (Rule().nestedHook)
        Rule().nestedHook(what);
    throw WaitStop{WaitStop::Nested};
}

void SetNestedHook(std::function<void(const QString&)> hook) {
    Rule().nestedHook = std::move(hook);
}

bool RefusedDuringWait() {
    if (!InWait())
        return false;
    RuleState& s = Rule();
    if (!s.busyShown) {
        s.busyShown = true;
        if (s.busy)
            s.busy();
        else
            Beep();
    }
    return true;
}

void SetBusyReporter(std::function<void()> report) {
    Rule().busy = std::move(report);
}

namespace {

void ArmBlocked();

// Puts off a call that meets a wait or a handler until the delivery under
// way ends (or, at the latest, a little later), rather than spin the loop
// of a wait or of a modal window.
void RunWhenFree(QPointer<QObject> c, bool bound, std::function<void()> fn, int ms) {
    QTimer::singleShot(ms, qApp, [c, bound, fn = std::move(fn)]() mutable {
        if (!bound || c) {
            if (InWait() || DispatchDepth() > 1) {
                Rule().blocked.push_back({c, bound, std::move(fn)});
                ArmBlocked();
                return;
            }
            --Rule().afterWaits;
            fn();
            return;
        }
        --Rule().afterWaits;
    });
}

void ArmBlocked() {
    RuleState& s = Rule();
    if (s.blockedArmed)
        return;
    s.blockedArmed = true;
    QTimer::singleShot(10, qApp, [] {
        Rule().blockedArmed = false;
        RunBlocked(1);
    });
}

} // namespace

// Runs the put-off calls in the order they were put off, when no wait runs
// and no handler is under the delivery at `depth`.
void RunBlocked(int depth) {
    RuleState& s = Rule();
    if (s.blocked.empty())
        return;
    if (InWait() || DispatchDepth() > depth) {
        ArmBlocked();
        return;
    }
    std::vector<RuleState::Blocked> now;
    now.swap(s.blocked);
    for (RuleState::Blocked& b : now) {
        --s.afterWaits;
        if (!b.bound || b.context)
            b.fn();
    }
    if (!s.blocked.empty())
        ArmBlocked();
}

void AfterWaits(QObject* context, std::function<void()> fn) {
    ++Rule().afterWaits;
    RunWhenFree(context, context != nullptr, std::move(fn), InWait() ? 10 : 0);
}

bool LaterIfWaiting(QObject* context, std::function<void()> fn) {
    if (!InWait())
        return false;
    AfterWaits(context, std::move(fn));
    return true;
}

void ActsDuringWaits(QWidget* control) {
    control->setProperty(kActs, true);
}

void WaitsItsTurn(QWidget* control) {
    control->setProperty(kTurn, true);
}

void TicksDuringWaits(QTimer* timer) {
    timer->setProperty(kTicks, true);
}

bool CloseWaitsItsTurn(QWidget* w) {
    if (!InWait() || w->property(kCloses).toBool())
        return false;
    if (!w->property(kClosePending).toBool()) {
        w->setProperty(kClosePending, true);
        // A window that has left the table of windows meanwhile (its pair
        // closed it after its own question) is not asked again.
        const bool listed = !WindowName(w).isEmpty();
        AfterWaits(w, [w, listed] {
            w->setProperty(kClosePending, false);
            if (listed && WindowName(w).isEmpty())
                return;
            w->close();
        });
    }
    return true;
}

void ClosesDuringWaits(QWidget* w) {
    w->setProperty(kCloses, true);
}

bool ClosesDuringWaitsMarked(const QWidget* w) {
    return w && w->property(kCloses).toBool();
}

void NoteClosed(QWidget* w) {
    if (InWait())
        Rule().closed.push_back({w, w});
}

} // namespace platform
