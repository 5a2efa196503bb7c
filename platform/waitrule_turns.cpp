// Turns: a handler that runs between two exchanges of another's, as if
// no wait were under it (a stop, a window's exit during motion, a poll's
// tick inside another's poll). Its exchanges go through; the handler below
// gets the link back as it left it. And the count of stops a person asked,
// which a start pressed before a stop reads to send nothing more.
#include "platform/waitrule_state.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

namespace platform::rule {

TurnScope::TurnScope() {
    RuleState& s = Rule();
    prevWaits_ = s.turnWaits;
    prevBase_ = s.turnBase;
    prevTick_ = s.tick;
    prevHosts_ = s.hosts;
    prevEnded_ = s.ended;
    prevEndedBase_ = s.endedBase;
    s.turnWaits = s.waits;
    s.turnBase = s.stack.size();
    s.tick = false;
    s.hosts = false;
    // A handler ended below does not end the turn: a stop or an exit run
    // above it still goes.
    s.ended = false;
    ++s.turns;
    if (s.turnState)
        restore_ = s.turnState();
}

TurnScope::~TurnScope() {
    if (restore_)
        restore_();
    RuleState& s = Rule();
    --s.turns;
    s.turnWaits = prevWaits_;
    s.turnBase = prevBase_;
    s.tick = prevTick_;
    s.hosts = prevHosts_;
    s.ended = prevEnded_;
    s.endedBase = prevEndedBase_;
}

// Runs `fn` as a turn, an event of its own inside the catch every event
// runs in.
void RunTurn(std::function<void()> fn) {
    InstallGate();
    TurnScope turn;
    TurnEvent e(std::move(fn));
    QCoreApplication::sendEvent(Gate(), &e);
}

// Where the innermost wait stands on the stack (the stack's size outside
// every wait).
size_t InnermostWaitAt() {
    const RuleState& s = Rule();
    return s.waitAt.empty() ? s.stack.size() : s.waitAt.back();
}

// The exits that waited for their window's handlers to end go now, each a
// turn of its own, first in first out.
void RunDueTurns() {
    RuleState& s = Rule();
    for (int guard = 0; guard < 1000; ++guard) {
        auto it = std::find_if(s.queue.begin(), s.queue.end(), [&](const Held& h) {
            return h.kind == Held::Turn &&
                   (!h.target || !WrHandlerOfIn(h.target, 0, InnermostWaitAt()));
        });
        if (it == s.queue.end())
            return;
        Held h = std::move(*it);
        s.queue.erase(it);
        if (h.target)
            RunTurn(std::move(h.fn));
    }
}

} // namespace platform::rule

namespace platform {

using namespace rule;

bool ExchangeAllowed() {
    const RuleState& s = Rule();
    return s.waits == s.turnWaits;
}

void StopTurn(std::function<void()> fn) {
    if (ExchangeAllowed())
        fn();
    else
        RunTurn(std::move(fn));
}

bool HandlerOfBelow(const QObject* window) {
    return window && WrHandlerOfIn(window, 0, InnermostWaitAt());
}

void TurnWhenFree(QWidget* window, std::function<void()> fn) {
    if (!InWait()) {
        fn();
        return;
    }
    if (!HandlerOfBelow(window)) {
        RunTurn(std::move(fn));
        return;
    }
    Held h;
    h.kind = Held::Turn;
    h.target = window;
    h.bound = true;
    h.fn = std::move(fn);
    Rule().queue.push_back(std::move(h));
    ArmWake(10);
}

unsigned NoteStop() {
    return ++Rule().stops;
}

unsigned StopsSoFar() {
    return Rule().stops;
}

unsigned StopsAtPress() {
    const RuleState& s = Rule();
    return s.pressMarks.empty() ? s.stops : s.pressMarks.back();
}

void SetTurnState(std::function<std::function<void()>()> save) {
    Rule().turnState = std::move(save);
}

} // namespace platform
