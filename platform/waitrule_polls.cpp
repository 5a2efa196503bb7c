// Polls: a window's timer whose ticks ask the amplifier. A tick the event
// loop delivers waits for the input of its pass; one that falls inside
// another's wait takes a turn there, or is owed one. Periodic polls go
// first, at their rates; the polls that poll back to back share what is
// left of the line evenly, one request for one.
#include "platform/waitrule_state.h"

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>

namespace platform::rule {

// A poll's timer: a plain timer of a window's (not one that only draws).
bool IsPollTimer(const QObject* o) {
    return qobject_cast<const QTimer*>(o) && WrUnderWidget(o) && !WrMarked(o, kTicks);
}

// A page's own periodic poll (PollsPeriodically).
bool IsPeriodic(const QObject* timer) {
    return timer && timer->property(kPeriodic).toBool();
}

// The requests `form`'s polls have sent, as its share of the line is
// counted: a window that starts polling, or polls again after a tick that
// sent nothing (it paused), starts level with the least of those polling
// now, so that it neither takes the line over nor is kept off it for what
// went before.
RuleState::Share& ShareOf(const QObject* form) {
    RuleState& s = Rule();
    s.shares.erase(std::remove_if(s.shares.begin(), s.shares.end(),
                                  [](const RuleState::Share& e) { return !e.form; }),
                   s.shares.end());
    auto it = std::find_if(s.shares.begin(), s.shares.end(),
                           [form](const RuleState::Share& e) { return e.form == form; });
    if (it != s.shares.end() && !it->idle)
        return *it;
    quint64 level = 0;
    bool any = false;
    for (const RuleState::Share& e : s.shares)
        if (e.form != form && !e.idle) {
            level = any ? std::min(level, e.sent) : e.sent;
            any = true;
        }
    if (it == s.shares.end()) {
        s.shares.push_back({form, level, false});
        return s.shares.back();
    }
    it->sent = std::max(it->sent, level);
    it->idle = false;
    return *it;
}

// A back-to-back poll's tick that ran and sent nothing: its window paused.
void NoteTickSent(const QObject* timer, quint64 before) {
    if (Rule().requests != before || IsPeriodic(timer))
        return;
    const QObject* form = WrFormOf(timer);
    for (RuleState::Share& e : Rule().shares)
        if (e.form == form)
            e.idle = true;
}

// The poll's timer whose tick runs the innermost handler from `top` down
// (null inside a person's sequence).
const QObject* PollTimerAt(size_t top) {
    const std::vector<DispatchEntry>& st = Rule().stack;
    for (size_t k = std::min(top, st.size()); k-- > 0;) {
        if (st[k].type == QEvent::Timer && IsPollTimer(st[k].receiver))
            return st[k].receiver;
        if (st[k].fromLoop && st[k].type != QEvent::Timer)
            return nullptr;
    }
    return nullptr;
}

enum class TickTurn { Skip, Turn, Owed };

// The rule of the shares: periodic polls go first, at their rates, and the
// polls that poll back to back share what is left of the line evenly, one
// request for one.
// A page's periodic poll whose tick falls inside any wait takes its turn
// there, after only a stop or a person's press that waits. A back-to-back
// poll's tick that falls inside another window's poll takes its turn there,
// between two of its exchanges, when its window has sent no more requests
// than the one below; one that has sent more waits for a later wait (it is
// owed a turn). Inside a person's sequence it skips its turn; at the point
// between two steps of a long run a person started (RunEventsAsWait with
// `hostPolls`) it takes its turn as inside a poll. No poll takes a turn
// while a handler of its own window runs.
TickTurn TickVerdict(QObject* o) {
    RuleState& s = Rule();
    const bool periodic = IsPeriodic(o);
    // (A question up in front of it stops no poll: outside every wait a
    // poll behind a modal window polls on too.)
    if (!(periodic || s.tick || s.hosts || s.hostRuns > 0) || !IsPollTimer(o) || WrInNewModal(o))
        return TickTurn::Skip;
    const QObject* form = WrFormOf(o);
    if (!form || WrMarked(form, kClosePending) || WrHandlerOfIn(form, 0, s.stack.size()))
        return TickTurn::Skip;
    for (const ClosedWindow& c : s.closed)
        if (c.key == form)
            return TickTurn::Skip;
    // A person's input held in this wait goes before another poll's turn.
    if (PersonWaits())
        return TickTurn::Owed;
    // A periodic poll goes first, in whatever waits.
    if (periodic)
        return TickTurn::Turn;
    // Inside a long run's own waits a poll waits for the run's next point
    // between its steps.
    if (!s.tick && !s.hosts)
        return TickTurn::Owed;
    const QObject* hostTimer = s.waitAt.empty() ? nullptr : PollTimerAt(s.waitAt.back());
    const QObject* host = hostTimer ? WrFormOf(hostTimer) : nullptr;
    // Inside a periodic poll's one exchange: right after it.
    if (IsPeriodic(hostTimer))
        return TickTurn::Owed;
    if (host && host != form && ShareOf(form).sent > ShareOf(host).sent)
        return TickTurn::Owed;
    return TickTurn::Turn;
}

void NoteOwed(QObject* timer) {
    auto& v = Rule().owed;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [timer](const QPointer<QObject>& t) { return !t || t == timer; }),
            v.end());
    v.emplace_back(timer);
}

// The tick of `timer` as its timer would deliver it (the one that was
// put off or passed over).
void SendTick(QObject* timer) {
    auto* t = qobject_cast<QTimer*>(timer);
    if (!t || !t->isActive())
        return;
    QTimerEvent e(t->timerId());
    RuleState& s = Rule();
    const QEvent* prev = s.sentTick;
    s.sentTick = &e;
    struct Back {
        const QEvent* prev;
        ~Back() { Rule().sentTick = prev; }
    } back{prev};
    QCoreApplication::sendEvent(t, &e);
}

// Between two exchanges of a poll: the ticks owed a turn whose window has
// now had no more of the line than the one below go, each a turn.
void RunOwedTicks() {
    RuleState& s = Rule();
    for (int guard = 0; guard < 64 && !s.owed.empty(); ++guard) {
        auto it = std::find_if(s.owed.begin(), s.owed.end(), [](const QPointer<QObject>& t) {
            return !t || TickVerdict(t) != TickTurn::Owed;
        });
        if (it == s.owed.end())
            return;
        QPointer<QObject> t = *it;
        s.owed.erase(it);
        if (t && TickVerdict(t) == TickTurn::Turn)
            SendTick(t);
    }
}

// A poll's tick that the event loop delivers goes in the next pass of the
// loop, after the input that came with it: the loop delivers due timers
// before the window system's input, and a stop pressed as a poll came due
// must go before that poll's request. Once per tick: the one put off
// already comes once.
void DeferTick(QObject* timer) {
    InstallGate();
    RuleState& s = Rule();
    for (const QPointer<QObject>& d : s.deferred)
        if (d == timer)
            return;
    s.deferred.emplace_back(timer);
    // Behind whatever else is posted by then, too.
    QCoreApplication::postEvent(Gate(), new DeferredTick(timer, ++s.deferredSerial),
                                Qt::LowEventPriority);
}

// The input the window system has queued by now goes first: the loop
// delivers what was posted (a tick put off) before the window system's
// input of the same pass, so a press or a stop that came while the tick was
// put off (the program busy on the line, the machine loaded) would come
// after it. Ticks put off before this one keep their place behind it.
void InputFirst() {
    RuleState& s = Rule();
    const quint64 prev = s.inputFirstTo;
    s.inputFirstTo = s.deferredSerial;
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    Rule().inputFirstTo = prev;
}

void DeferredTickDue(const DeferredTick& d) {
    RuleState& s = Rule();
    QPointer<QObject> t = d.timer;
    s.deferred.erase(std::remove_if(s.deferred.begin(), s.deferred.end(),
                                    [&t](const QPointer<QObject>& p) { return !p || p == t; }),
                     s.deferred.end());
    if (!t)
        return;
    if (d.serial <= s.inputFirstTo) {
        DeferTick(t);
        return;
    }
    // A page's periodic poll goes after a stop or a press the window system
    // holds by now (a wait judges it as any input during a wait).
    if (IsPeriodic(t)) {
        InputFirst();
        if (!t)
            return;
    }
    SendTick(t);
}

bool TickPutOff(QObject* receiver, const QEvent* e) {
    if (e->type() != QEvent::Timer || e == Rule().sentTick || !IsPollTimer(receiver))
        return false;
    // A periodic poll due during a wait goes at its end, after the input
    // that came with it: between this exchange and the next.
    if (InWait() && IsPeriodic(receiver))
        NoteOwed(receiver);
    else
        DeferTick(receiver);
    return true;
}

void DeferOwedTicks() {
    RuleState& s = Rule();
    if (!s.stack.empty() || s.owed.empty())
        return;
    std::vector<QPointer<QObject>> owed;
    owed.swap(s.owed);
    for (const QPointer<QObject>& o : owed)
        if (o)
            DeferTick(o);
}

PollTickScope::PollTickScope(QObject* receiver, const QEvent* e) : prevTick_(Rule().turnTick) {
    RuleState& s = Rule();
    if (e->type() != QEvent::Timer)
        return;
    if (InWait()) {
        switch (TickVerdict(receiver)) {
        case TickTurn::Turn:
            turn_.emplace();
            s.turnTick = e;
            break;
        case TickTurn::Owed:
            NoteOwed(receiver);
            break;
        case TickTurn::Skip:
            break;
        }
    }
    if (IsPollTimer(receiver) && (!InWait() || turn_))
        pollTick_ = receiver;
    sentBefore_ = s.requests;
}

PollTickScope::~PollTickScope() {
    Rule().turnTick = prevTick_;
}

void PollTickScope::Sent() {
    if (pollTick_)
        NoteTickSent(pollTick_, sentBefore_);
}

} // namespace platform::rule

namespace platform {

using namespace rule;

void NoteRequest() {
    ++Rule().requests;
    const QObject* timer = PollTimerAt(Rule().stack.size());
    const QObject* form = timer ? WrFormOf(timer) : nullptr;
    // A periodic poll is not counted: it goes first, at its rate; the
    // back-to-back polls share the rest one request for one.
    if (!form || IsPeriodic(timer))
        return;
    ++ShareOf(form).sent;
}

void PollsPeriodically(QTimer* timer) {
    timer->setProperty(kPeriodic, true);
}

void PollYields(QTimer* timer) {
    timer->setProperty(kYields, true);
}

void TicksDuringWaits(QTimer* timer) {
    timer->setProperty(kTicks, true);
}

} // namespace platform
