// What waits its turn: a person's input held during a poll's pass, a focus
// change an entry's leaving check hangs on, calls put off, exits waiting for
// their window's handlers. One queue, first in first out; the gate's pump
// plays it back once no wait runs, each item an event of its own inside
// the catch every event runs in, and only while it still meets what the
// person saw.
#include "platform/waitrule_state.h"

#include <QApplication>
#include <QBasicTimer>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

namespace platform::rule {

// The deliverable now of what is held, `below` handlers under the pump:
// what a question that is up takes goes at once; a call, and input for the
// windows, once nothing runs below.
enum class Turn { Now, Later, Drop };

Turn TurnOf(const Held& h, int below) {
    if (h.kind == Held::Turn) {
        if (!h.target)
            return Turn::Drop;
        return WrHandlerOfIn(h.target, 0, Rule().stack.size()) ? Turn::Later : Turn::Now;
    }
    if (h.kind == Held::Call) {
        if (h.bound && !h.target)
            return Turn::Drop;
        if (below == 0)
            return Turn::Now;
        QWidget* m = ActiveModal();
        return h.inModal && m && WrWithinModal(h.target, m) ? Turn::Now : Turn::Later;
    }
    if (!h.target)
        return Turn::Drop;
    // A stop the person holds down goes first: what was held before it
    // plays back once it is let go. Played back while it is down, a press
    // would take the focus from it, and its release would then click nothing.
    if (StopHeldDown())
        return Turn::Later;
    const QEvent::Type t = h.event->type();
    if (WrBlocked(h.target)) {
        // Behind a question that came up meanwhile: what was meant before
        // it is stale, but the end of a press still comes once it is gone.
        return h.kind == Held::Input && IsRelease(t) ? Turn::Later : Turn::Drop;
    }
    QWidget* m = ActiveModal();
    if (below > 0 && !(m && WrWithinModal(h.target, m)))
        return Turn::Later;
    return Turn::Now;
}

// A held focus change still true: the entry is still left (or still
// entered), on a window still there.
bool FocusStillSo(const Held& h) {
    auto* w = qobject_cast<QWidget*>(h.target.data());
    if (!w || !w->isVisible() || WrMarked(w, kClosePending))
        return false;
    return (h.event->type() == QEvent::FocusIn) == w->hasFocus();
}

// A held press or key still meets what the person saw: the same control,
// enabled, visible, in the same place, showing the same; a key's window
// still has the focus. A release always goes where its press went.
QObject* InputStillSo(const Held& h) {
    QObject* o = h.target;
    const QEvent::Type t = h.event->type();
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
        return o;
    if (IsKey(t) && t != QEvent::Shortcut) {
        // Keys go to the focus as it is after what came before them (a Tab).
        QWidget* f = QApplication::focusWidget();
        return f && f->window() == h.window ? f : nullptr;
    }
    if (IsRelease(t))
        return TakeDroppedPress(o) ? nullptr : o;
    // A shortcut has no place: it acts where its control still can.
    if (t == QEvent::Shortcut)
        return WrInert(w) ? nullptr : w;
    if (WrInert(w) || WrPlace(w) != h.place || WrLook(w, h.event.get()) != h.look)
        return nullptr;
    return w;
}

// Held input that has gone stale: its release goes with it, and the person
// hears that the press did nothing.
void DropHeld(const Held& h) {
    NoteDroppedPress(h.target, h.event->type());
    if (!IsRelease(h.event->type()))
        Beep();
}

// Delivers one held item, inside the event that the pump came as, so that
// an error it raises is caught as any handler's is.
void Deliver(Held& h) {
    RuleState& s = Rule();
    if (h.kind == Held::Call || h.kind == Held::Turn) {
        const std::function<void()> fn = std::move(h.fn);
        if (h.person) {
            PressScope mark(h.stops);
            fn();
        } else {
            fn();
        }
        return;
    }
    QObject* to = nullptr;
    if (h.kind == Held::Focus) {
        if (!FocusStillSo(h))
            return;
        to = h.target;
    } else if (!(to = InputStillSo(h))) {
        DropHeld(h);
        return;
    }
    s.replaying.push_back(h.event.get());
    s.replayMarks.push_back(h.stops);
    struct Done {
        ~Done() {
            Rule().replaying.pop_back();
            Rule().replayMarks.pop_back();
        }
    } done;
    // As the window system delivered it (sendEvent would take away that it
    // is a person's: a click then gives no focus).
    if (h.event->spontaneous())
        QCoreApplication::instance()->notify(to, h.event.get());
    else
        QCoreApplication::sendEvent(to, h.event.get());
}

bool AnyNow(int below) {
    for (const Held& h : Rule().queue)
        if (TurnOf(h, below) != Turn::Later)
            return true;
    return false;
}

// Takes the first item that may go now, `below` handlers under the pump,
// dropping on the way what has become stale.
bool TakeNext(int below, Held* out) {
    RuleState& s = Rule();
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        const Turn turn = TurnOf(*it, below);
        if (turn == Turn::Later) {
            ++it;
            continue;
        }
        Held h = std::move(*it);
        it = s.queue.erase(it);
        if (turn == Turn::Now) {
            *out = std::move(h);
            return true;
        }
        if (h.kind == Held::Input)
            DropHeld(h);
    }
    return false;
}

// A person's press or action waits its turn (input that starts no exchange
// is left out: it waits for the pass's end).
bool PersonWaits() {
    for (const Held& h : Rule().queue)
        if (h.person && h.cuts && h.target)
            return true;
    return false;
}

// The gate: the pump's home, and the filter that keeps what must not run
// inside a wait (a deletion under a running handler, a focus change an
// entry's check hangs on, a window's timer) for later.
class WaitGate : public QObject {
  public:
    // Asks for the pump: at once, or (while nothing can go) a little later.
    void Kick() {
        if (posted_)
            return;
        posted_ = true;
        QCoreApplication::postEvent(this, new PumpEvent(true));
    }
    void Arm(int ms) {
        if (ms <= 0) {
            Kick();
            return;
        }
        if (!wake_.isActive())
            wake_.start(ms, this);
    }

    bool event(QEvent* e) override {
        return platform::CaughtOr(true, [&]() -> bool {
            if (e->type() == DeferredTick::Type()) {
                DeferredTickDue(*static_cast<DeferredTick*>(e));
                return true;
            }
            if (e->type() == TurnEvent::Type()) {
                const std::function<void()> fn = std::move(static_cast<TurnEvent*>(e)->fn);
                fn();
                return true;
            }
            if (e->type() == PumpEvent::PostedType() || e->type() == PumpEvent::DeliverType()) {
                if (static_cast<PumpEvent*>(e)->posted) {
                    posted_ = false;
                    Drain();
                } else {
                    PumpOne();
                }
                return true;
            }
            if (e->type() == QEvent::Timer &&
                static_cast<QTimerEvent*>(e)->timerId() == wake_.timerId()) {
                wake_.stop();
                Kick();
                return true;
            }
            return QObject::event(e);
        });
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        return platform::CaughtOr(true, [&]() -> bool {
            const QEvent::Type t = e->type();
            if (t == QEvent::DeferredDelete) {
                // Never under a running handler: once the wait and the handlers
                // below have returned.
                // A frame goes once its window has gone: nothing of it is
                // running, and the area hands the activation on as it goes.
                if (o->isWidgetType() && !qobject_cast<QMdiSubWindow*>(o) &&
                    (InWait() || DispatchDepth() > 1)) {
                    AfterWaits(o, [o] { o->deleteLater(); });
                    return true;
                }
                return false;
            }
            if (!InWait())
                return false;
            if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
                if (!o->isWidgetType() || WrInNewModal(o) || WrInAnswerBox(o) || WrMarked(o, kActs))
                    return false;
                // An entry left while a wait runs (its frame's title bar clicked)
                // is checked, and written, once it is over; a focus that moved
                // because a window closed or hid runs no check then.
                Held h;
                h.kind = Held::Focus;
                h.target = o;
                h.person = true;
                h.cuts = false;
                h.stops = Rule().stops;
                h.event.reset(e->clone());
                Rule().queue.push_back(std::move(h));
                ArmWake(10);
                return true;
            }
            if (t == QEvent::Timer) {
                if (e == Rule().turnTick || WrInNewModal(o) || WrMarked(o, kTicks))
                    return false;
                if (qobject_cast<QTimer*>(o))
                    return WrUnderWidget(o);
                return o->isWidgetType() && RepeatsByItself(o);
            }
            return false;
        });
    }

  private:
    // Everything that may go now goes before the loop turns again (before a
    // poll's next tick), each item an event of its own.
    void Drain() {
        RuleState& s = Rule();
        if (s.queue.empty())
            return;
        if (InWait()) {
            Arm(10);
            return;
        }
        RunAllNow();
        if (!s.queue.empty())
            Arm(10);
    }

    void PumpOne() {
        RuleState& s = Rule();
        if (s.queue.empty() || InWait())
            return;
        Held h;
        // Its own delivery left out.
        if (!TakeNext(HandlersBelow() - 1, &h)) {
            if (!s.queue.empty())
                Arm(10);
            return;
        }
        // Where this one opens a window of its own, an event loop it runs
        // takes what waits for that window.
        if (!s.queue.empty())
            Kick();
        Deliver(h);
    }

    QBasicTimer wake_;
    bool posted_ = false;
};

QPointer<WaitGate>& GateRef() {
    static QPointer<WaitGate> gate;
    return gate;
}

void InstallGate() {
    static QPointer<QCoreApplication> installedOn;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installedOn == app)
        return;
    auto* gate = new WaitGate;
    gate->setParent(app);
    app->installEventFilter(gate);
    installedOn = app;
    GateRef() = gate;
}

// The handlers running, the posted pump's own events left out (an item it
// delivers, and a turn, count).
int HandlersBelow() {
    const QObject* gate = GateRef();
    int n = 0;
    for (const DispatchEntry& d : Rule().stack)
        if (d.receiver != gate ||
            (d.type != PumpEvent::PostedType() && d.type != DeferredTick::Type()))
            ++n;
    return n;
}

// Runs what may go now, each item an event of its own.
void RunAllNow() {
    InstallGate();
    WaitGate* g = GateRef();
    for (int guard = 0; g && guard < 10000 && !InWait() && AnyNow(HandlersBelow()); ++guard) {
        PumpEvent pe(false);
        QCoreApplication::sendEvent(g, &pe);
    }
}

void ArmWake(int ms) {
    InstallGate();
    if (WaitGate* g = GateRef())
        g->Arm(ms);
}

QObject* Gate() {
    return GateRef();
}

// At a long run's point between its steps: a press or an action held while
// a poll's pass ran there would wait for the run's end. It is refused now
// with the busy note, as one during the run's own waits is.
void RefuseHeldPresses() {
    RuleState& s = Rule();
    bool refused = false;
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        const bool input = it->kind == Held::Input && it->event;
        if (!it->person || !(input || it->kind == Held::Call)) {
            ++it;
            continue;
        }
        const Held h = std::move(*it);
        it = s.queue.erase(it);
        if (input) {
            NoteDroppedPress(h.target, h.event->type());
            refused = refused || !IsRelease(h.event->type());
        } else {
            refused = true;
        }
    }
    if (refused)
        ShowBusyOnce();
}

bool QueueBeforeTick(QObject* receiver, const QEvent* e) {
    RuleState& s = Rule();
    if (e->type() != QEvent::Timer || InWait() || s.queue.empty() ||
        !qobject_cast<QTimer*>(receiver) || !WrUnderWidget(receiver))
        return true;
    // A poll's tick that came due while the last one ran (a slow line, a
    // loaded machine) comes after what the person did during the last, as
    // the pump would have it.
    QPointer<QObject> guard(receiver);
    RunAllNow();
    return guard;
}

void AfterEvent(QEvent::Type t, const QEvent* e) {
    RuleState& s = Rule();
    // A poll's pass ended for what a person did: that goes now, before the
    // loop turns again.
    if (s.yielded && !InWait()) {
        if (s.stack.empty()) {
            s.yielded = false;
            RunAllNow();
        } else if (!s.queue.empty()) {
            ArmWake(0);
        }
    }
    // An event the loop delivered has ended (a poll's tick, a person's
    // input, a queued call): what waited for it goes next.
    if (!s.queue.empty() && !InWait() &&
        (t == QEvent::Timer || t == QEvent::MetaCall || e->spontaneous() ||
         t == DeferredTick::Type()) &&
        AnyNow(HandlersBelow()))
        ArmWake(0);
}

void PutOff(QObject* context, std::function<void()> fn, bool inModal) {
    Held h;
    h.kind = Held::Call;
    h.target = context;
    h.bound = context != nullptr;
    h.inModal = inModal;
    h.fn = std::move(fn);
    Rule().queue.push_back(std::move(h));
    ArmWake(InWait() ? 10 : 0);
}

} // namespace platform::rule

namespace platform {

using namespace rule;

void AfterWaits(QObject* context, std::function<void()> fn) {
    PutOff(context, std::move(fn), false);
}

void WhenFree(QObject* context, std::function<void()> fn) {
    PutOff(context, std::move(fn), true);
}

bool LaterIfWaiting(QObject* context, std::function<void()> fn) {
    if (ExchangeAllowed())
        return false;
    AfterWaits(context, std::move(fn));
    return true;
}

bool ActionWaits(QObject* context, std::function<void()> fn) {
    if (!InWait())
        return false;
    if (!InTickWait()) {
        RefusedDuringWait();
        return true;
    }
    Held h;
    h.kind = Held::Call;
    h.target = context;
    h.bound = context != nullptr;
    h.person = true;
    h.stops = StopsAtPress();
    h.fn = std::move(fn);
    Rule().queue.push_back(std::move(h));
    ArmWake(10);
    return true;
}

} // namespace platform
