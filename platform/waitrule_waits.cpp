// The dispatch stack (every event being dispatched, one inside another),
// the waits on it that let events run, and the handlers the rule ends: a
// wait's end is where a handler whose window went meanwhile, or whose poll
// must give way, is ended (WaitEvents::Done), and the rule's end of a
// handler ends its whole sequence.
#include "platform/waitrule_state.h"

#include "platform/windows.h"

#include <QApplication>
#include <QTimer>

namespace platform::rule {

DispatchScope::DispatchScope(QObject* receiver, QEvent* e) {
    const QEvent::Type t = e->type();
    const bool fromLoop = e->spontaneous() || t == QEvent::Timer || t == QEvent::MetaCall ||
                          t == QEvent::DeferredDelete || t >= QEvent::User ||
                          t == QEvent::SockAct || t == QEvent::UpdateRequest ||
                          t == QEvent::LayoutRequest || t == QEvent::Quit;
    Rule().stack.push_back({receiver, t, e, fromLoop});
}

DispatchScope::~DispatchScope() {
    RuleState& r = Rule();
    r.stack.pop_back();
    if (r.ended && r.stack.size() <= r.endedBase)
        r.ended = false;
}

// What a handler the rule ended left behind: the wait cursor of the
// handler the event loop called; a request refused inside another's wait
// tells the person the program is busy. The handler's sequence ends with
// it: from the last dispatch an event loop delivered (the press, the tick)
// up, what it still asks of the link ends it again.
void Stopped(const WaitStop& stop) {
    RuleState& s = Rule();
    const QEvent::Type t = s.stack.empty() ? QEvent::None : s.stack.back().type;
    if (s.stack.size() <= 1)
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    if (stop.kind == WaitStop::Nested && t != QEvent::Timer)
        ShowBusyOnce();
    if (stop.kind == WaitStop::Yield)
        s.yielded = true;
    if (s.stack.empty())
        return;
    size_t base = 0;
    for (size_t k = s.stack.size(); k-- > 0;)
        if (s.stack[k].fromLoop) {
            base = k;
            break;
        }
    if (!s.ended || base < s.endedBase)
        s.endedBase = base;
    s.ended = true;
}

// The innermost wait is that of a timer's poll (a person's action then
// waits its turn rather than being refused).
bool InTickWait() {
    return InWait() && Rule().tick;
}

} // namespace platform::rule

namespace platform {

using namespace rule;

int DispatchDepth() {
    return int(Rule().stack.size());
}

int HandlerDepth() {
    // A tick put off to the next pass of the loop is dispatched as the loop
    // would have: its carrier is no handler.
    const QObject* gate = Gate();
    int n = 0;
    for (const DispatchEntry& d : Rule().stack)
        if (d.receiver != gate || d.type != DeferredTick::Type())
            ++n;
    return n;
}

void HandlerException() noexcept {
    RuleState& s = Rule();
    try {
        throw;
    } catch (const WaitStop& stop) {
        Stopped(stop);
    } catch (...) {
        QObject* receiver = s.stack.empty() ? nullptr : s.stack.back().receiver;
        QEvent* event = s.stack.empty() ? nullptr : s.stack.back().event;
        try {
            if (s.report) {
                s.report(receiver, event, std::current_exception());
            } else {
                NoteArrival("an error no handler caught");
            }
        } catch (...) {
        }
    }
}

void SetErrorReporter(ErrorReporter report) {
    Rule().report = std::move(report);
}

bool HandlerEnded() {
    const RuleState& s = Rule();
    return s.ended && s.stack.size() > s.endedBase;
}

void EndIfEnded() {
    if (HandlerEnded())
        throw WaitStop{WaitStop::Gone};
}

void NoteArrival(const char* what) {
    if (Rule().arrival)
        Rule().arrival(what);
}

void SetArrivalHook(std::function<void(const char* what)> hook) {
    Rule().arrival = std::move(hook);
}

void RunEventsAsWait(bool waitForMore, bool hostPolls) {
    WaitEvents wait;
    Rule().hosts = hostPolls;
    QCoreApplication::processEvents(waitForMore
                                        ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                        : QEventLoop::AllEvents);
    wait.Done();
    if (hostPolls)
        RefuseHeldPresses();
}

HostsPolls::HostsPolls() {
    ++Rule().hostRuns;
}

HostsPolls::~HostsPolls() {
    --Rule().hostRuns;
}

WaitEvents::WaitEvents() {
    InstallGate();
    RuleState& s = Rule();
    stackAt_ = int(s.stack.size());
    closedAt_ = int(s.closed.size());
    prevTick_ = s.tick;
    prevHosts_ = s.hosts;
    s.hosts = false;
    prevModal_ = s.modalAt;
    tick_ = false;
    yields_ = false;
    if (!s.stack.empty()) {
        const DispatchEntry& top = s.stack.back();
        tick_ = top.type == QEvent::Timer && qobject_cast<QTimer*>(top.receiver);
        yields_ = tick_ && top.receiver->property(kYields).toBool();
    }
    s.tick = tick_;
    modalAt_ = ActiveModal();
    modal_ = modalAt_;
    s.modalAt = modalAt_;
    s.busyShown = false;
    ++s.waits;
    s.waitAt.push_back(size_t(stackAt_));
}

WaitEvents::~WaitEvents() {
    RuleState& s = Rule();
    --s.waits;
    s.waitAt.pop_back();
    s.tick = prevTick_;
    s.hosts = prevHosts_;
    s.modalAt = prevModal_;
    if (s.waits == 0) {
        s.closed.clear();
        if (!s.queue.empty())
            ArmWake(0);
    }
}

void WaitEvents::Done() {
    RuleState& s = Rule();
    // Between this exchange and the next: the exits that waited for it.
    RunDueTurns();
    for (size_t i = size_t(closedAt_); i < s.closed.size(); ++i) {
        const QWidget* gone = s.closed[i].key;
        // Only the handlers of the turn this wait belongs to: what runs
        // below it learns of its own window at its own wait.
        bool under = WrHandlerOfIn(gone, s.turns > 0 ? s.turnBase : 0, size_t(stackAt_));
        if (!under && s.turns == 0)
            if (auto* f = dynamic_cast<const FormHandlers*>(s.closed[i].w.data()))
                under = f->Loading();
        if (under)
            throw WaitStop{WaitStop::Gone};
    }
    // A handler ended inside one of the calls it made goes no further.
    EndIfEnded();
    // A poll's pass ends here, right after the reply under way, when a
    // person's input or action waits for it, or when the question it polled
    // behind has been answered (its caller goes on once the pass is over).
    if (yields_ && (PersonWaits() || (modalAt_ && (!modal_ || !modal_->isVisible()))))
        throw WaitStop{WaitStop::Yield};
    // Between two exchanges of a poll: the polls owed a turn; a press that
    // came during their turns goes before this poll's next exchange.
    RunOwedTicks();
    if (yields_ && PersonWaits())
        throw WaitStop{WaitStop::Yield};
}

int WaitDepth() {
    return Rule().waits;
}

int PendingAfterWaits() {
    return int(Rule().queue.size());
}

void RefuseNested(const QString& what) {
    EndIfEnded();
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
    ShowBusyOnce();
    return true;
}

void SetBusyReporter(std::function<void()> report) {
    Rule().busy = std::move(report);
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
