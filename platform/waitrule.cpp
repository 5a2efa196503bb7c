// The application's dispatch: every event goes through the wait rule's
// steps, in this order. The steps themselves live beside this file:
// judging input (waitrule_input.cpp), what waits its turn
// (waitrule_queue.cpp), turns and stops (waitrule_turns.cpp), polls
// (waitrule_polls.cpp), the dispatch stack and the waits on it
// (waitrule_waits.cpp).
#include "platform/waitrule_state.h"

namespace platform {

namespace rule {

RuleState& Rule() {
    static RuleState s;
    return s;
}

} // namespace rule

using namespace rule;

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    InstallGate();
}

bool Application::notify(QObject* receiver, QEvent* e) {
    const QEvent::Type t = e->type();
    // 1. A poll's tick the event loop delivers goes in the loop's next pass,
    //    after the input that came with it (a periodic one due in a wait: at
    //    the wait's end).
    if (TickPutOff(receiver, e))
        return true;
    // 2. A person's input is judged before anything acts on it, the focus a
    //    click gives included: held for a poll's pass, refused with the
    //    busy note, or dropped. Outside a wait what is held goes first.
    if (InputTaken(receiver, e))
        return true;
    // 3. A tick outside every wait: what was held meanwhile goes first.
    if (!QueueBeforeTick(receiver, e))
        return true;
    bool r = false;
    {
        // 4. A poll's tick inside another's wait: a turn of its own (or one
        //    owed, at a later wait).
        PollTickScope tick(receiver, e);
        // 5. The stops asked as a person's input came: what it starts reads
        //    whether one came after it.
        std::optional<PressScope> press;
        if (const std::optional<unsigned> mark = PressMarkFor(receiver, e))
            press.emplace(*mark);
        // 6. The handler runs on the dispatch stack.
        DispatchScope on(receiver, e);
        try {
            r = QApplication::notify(receiver, e);
        } catch (const WaitStop&) {
            // Every handler of the program's runs inside its own catch: one
            // that comes here has crossed Qt's frames.
            NoteArrival("the wait rule's end of a handler");
            HandlerException();
        }
        tick.Sent();
    }
    // 7. Once no handler runs, the ticks owed a turn go in the loop's next
    //    pass; what a poll's pass gave way to, and what waited for this
    //    event, goes next.
    DeferOwedTicks();
    AfterEvent(t, e);
    return r;
}

} // namespace platform
