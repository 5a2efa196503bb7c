#pragma once
// The wait rule's own state and the parts its pieces share (waitrule*.cpp
// only; nothing outside platform/ includes this). The rule in its pieces:
//  - waitrule.cpp        the application's dispatch: the rule's steps, in order;
//  - waitrule_input.cpp  a person's input judged during a wait: held, refused,
//                        dropped or let through, and the stops it came after;
//  - waitrule_queue.cpp  what waits its turn, in one queue, and the pump that
//                        plays it back once it may go;
//  - waitrule_turns.cpp  turns between two exchanges of another's: stops and
//                        exits;
//  - waitrule_polls.cpp  polls' ticks: put off behind input, passes, periodic
//                        polls and the shares of the line;
//  - waitrule_waits.cpp  the dispatch stack, the waits on it, and the handlers
//                        the rule ends.
#include "platform/waitrule.h"

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QString>

#include "platform/caught.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace platform::rule {

// The marks a window puts on its controls and timers (dynamic properties).
inline constexpr const char* kActs = "servostatActsDuringWaits";
inline constexpr const char* kShiftStops = "servostatShiftStops";
inline constexpr const char* kNoExchange = "servostatStartsNoExchange";
inline constexpr const char* kTicks = "servostatTicksDuringWaits";
inline constexpr const char* kYields = "servostatPollYields";
inline constexpr const char* kPeriodic = "servostatPollsPeriodically";
inline constexpr const char* kCloses = "servostatClosesDuringWaits";
inline constexpr const char* kClosePending = "servostatClosePending";

struct DispatchEntry {
    QObject* receiver;
    QEvent::Type type;
    QEvent* event = nullptr;
    // Delivered by an event loop (a person's input, a timer, a posted or
    // queued event), not sent from inside a handler (a close, a show).
    bool fromLoop = false;
};

struct ClosedWindow {
    QPointer<QWidget> w;
    const QWidget* key;
};

// What waits its turn until no wait runs: a person's input, a focus change
// an entry's leaving check hangs on, a call put off. One queue, so that what
// came first goes first.
struct Held {
    // Turn: a window's exit that goes as a turn of its own once no handler
    // of the window runs, also between two exchanges of another's.
    enum Kind { Input, Focus, Call, Turn } kind = Call;
    QPointer<QObject> target; // the control, or the call's context
    bool bound = false;       // a call with a context: nothing once it has gone
    bool inModal = false;     // a call that may run in its modal window's loop
    std::unique_ptr<QEvent> event;
    std::function<void()> fn;
    // A person's: input, a leaving check, an action chosen. A poll's pass
    // ends at its next wait so that it goes next, unless it starts no
    // exchange there (the focus moving, a click on a label or a background):
    // then it waits for the pass's end and cuts nothing.
    bool person = false;
    bool cuts = true;
    unsigned stops = 0; // the stops asked as it came (StopsAtPress)
    // What a press met under it: it acts only on the same.
    QRect place;
    QString look;
    const QWidget* window = nullptr; // a key's top-level window
};

struct RuleState {
    std::vector<DispatchEntry> stack;
    int waits = 0;
    bool tick = false;          // the innermost wait is a timer's poll
    bool hosts = false;         // ... a long run's point between its steps
    int hostRuns = 0;           // long runs under way (HostsPolls)
    QWidget* modalAt = nullptr; // the modal window up when it began
    bool busyShown = false;     // one busy note per wait
    // Presses that were refused or dropped: their releases go with them.
    std::vector<QPointer<QWidget>> droppedPresses;
    std::vector<ClosedWindow> closed;
    std::deque<Held> queue;
    std::vector<const QEvent*> replaying; // held events now delivered
    std::vector<unsigned> replayMarks;    // the stops asked as each came
    // Stops asked so far; the count as each person's input being handled
    // came, innermost last; the count as each widget's last press came.
    unsigned stops = 0;
    std::vector<unsigned> pressMarks;
    std::vector<std::pair<QPointer<QObject>, unsigned>> pressAt;
    // A poll's pass was ended for what waited: it goes as soon as the tick
    // has unwound.
    bool yielded = false;
    // A press on a control that acts during waits (a stop), delivered at
    // once, whose release is still to come: held input waits for it.
    QPointer<QObject> liveDown;
    // Polls' ticks put off behind the input of the same pass of the loop,
    // how many so far, and (while a periodic poll's tick lets the window
    // system's input in first) the last put off before it.
    std::vector<QPointer<QObject>> deferred;
    quint64 deferredSerial = 0;
    quint64 inputFirstTo = 0;
    // Each window that polls back to back: the requests its polls sent, and
    // whether its last tick sent none (it paused).
    struct Share {
        QPointer<const QObject> form;
        quint64 sent = 0;
        bool idle = false;
    };
    std::vector<Share> shares;
    quint64 requests = 0; // requests sent, all told
    // Ticks passed over because their window had had its share: each goes
    // at a later wait once the window below has had as much.
    std::vector<QPointer<QObject>> owed;
    const QEvent* sentTick = nullptr; // a tick the rule delivers itself
    // The turn that runs now: exchanges are let through at this depth of
    // waits, and the handlers from this point of the stack on are its own.
    int turnWaits = 0;
    size_t turnBase = 0;
    int turns = 0;                    // turns running, one inside another
    std::vector<size_t> waitAt;       // where each running wait is on the stack
    const QEvent* turnTick = nullptr; // a poll's tick let through as a turn
    std::function<std::function<void()>()> turnState;
    // A handler the rule ended, from this point of the stack up: what it
    // still asks of the link ends it again, and it shows no message.
    bool ended = false;
    size_t endedBase = 0;
    ErrorReporter report;
    std::function<void(const char*)> arrival;
    std::function<void(const QString&)> nestedHook;
    std::function<void()> busy;
};

RuleState& Rule();

// The rule's own events, carried by its gate (waitrule_queue.cpp).
// The pump comes as a posted event of its own: an event loop below (a modal
// window's, a wait's) delivers it too. It runs what may go, one item to an
// event inside it, before the loop turns again: a poll's next tick comes
// after what the person did during the last.
// The posted pump only looks for what may go; each item it delivers, and
// each turn, is a handler of its own (a box it opens runs nothing queued
// after it until it is answered).
class PumpEvent : public QEvent {
  public:
    static QEvent::Type PostedType() {
        static const int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    static QEvent::Type DeliverType() {
        static const int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    explicit PumpEvent(bool posted)
        : QEvent(posted ? PostedType() : DeliverType()), posted(posted) {}
    const bool posted;
};

// A turn: its handler, an event of its own.
class TurnEvent : public QEvent {
  public:
    static QEvent::Type Type() {
        static const int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    explicit TurnEvent(std::function<void()> fn) : QEvent(Type()), fn(std::move(fn)) {}
    std::function<void()> fn;
};

// A poll's tick put off to the next pass of the event loop; `serial` counts
// the ticks put off, in order.
class DeferredTick : public QEvent {
  public:
    static QEvent::Type Type() {
        static const int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    DeferredTick(QObject* timer, quint64 serial) : QEvent(Type()), timer(timer), serial(serial) {}
    QPointer<QObject> timer;
    const quint64 serial;
};

// --- Where things are (waitrule_input.cpp) ---
bool WrMarked(const QObject* o, const char* mark);
bool WrWithin(const QObject* o, const QObject* ancestor);
bool WrUnderWidget(const QObject* o);
// The window `o` belongs to: the one in a frame of the main window's area,
// else its top-level window.
const QObject* WrFormOf(const QObject* o);
// A handler of `window` runs in the dispatches [from, to) of the stack.
bool WrHandlerOfIn(const QObject* window, size_t from, size_t to);
// The modal window up, where there is a widget application at all.
QWidget* ActiveModal();
bool WrWithinModal(const QObject* o, QWidget* m);
// Inside a modal window that came up during the innermost wait.
bool WrInNewModal(const QObject* o);
// Inside a question or a standard dialog that is up.
bool WrInAnswerBox(const QObject* o);
// Behind a modal window: the window system would not deliver to it.
bool WrBlocked(const QObject* o);
bool WrInert(const QObject* o);
void Beep();
// The busy note, once per wait.
void ShowBusyOnce();

// --- A person's input (waitrule_input.cpp) ---
bool IsPersonInput(QEvent::Type t);
bool IsRelease(QEvent::Type t);
bool IsKey(QEvent::Type t);
bool WrIsModifier(const QEvent* e);
// The repeat of a held arrow or button steps again on its own timer.
bool RepeatsByItself(const QObject* o);
// A person's input to a widget (or a shortcut): what the rule judges.
bool PersonsInput(const QObject* receiver, const QEvent* e);
// What a press at the event's place means on `w` now, and where `w` is.
QString WrLook(const QWidget* w, const QEvent* e);
QRect WrPlace(const QWidget* w);
void NoteDroppedPress(QObject* o, QEvent::Type t);
bool TakeDroppedPress(QObject* o);
// The stops asked as a person's input `e` to `o` came.
unsigned MarkOfInput(QObject* o, const QEvent* e, unsigned came);
// True while the stop pressed last is still held down.
bool StopHeldDown();
// The stops asked as the input being dispatched came (replayed input: as it
// was held), for what it starts.
std::optional<unsigned> PressMarkFor(QObject* receiver, const QEvent* e);
// A person's input before anything acts on it: true when the rule took it
// (held, refused, dropped).
bool InputTaken(QObject* receiver, QEvent* e);

// The mark of the input or action handled in this scope.
class PressScope {
  public:
    explicit PressScope(unsigned mark) { Rule().pressMarks.push_back(mark); }
    ~PressScope() { Rule().pressMarks.pop_back(); }
    PressScope(const PressScope&) = delete;
    PressScope& operator=(const PressScope&) = delete;
};

// --- What waits its turn (waitrule_queue.cpp) ---
void InstallGate();
QObject* Gate();
// Asks for the pump: at once (0) or a little later.
void ArmWake(int ms);
// The handlers running, the posted pump's own events left out.
int HandlersBelow();
// Something held may go now, `below` handlers under the pump.
bool AnyNow(int below);
// Runs what may go now, each item an event of its own.
void RunAllNow();
// A person's press or action waits its turn (one that cuts a pass).
bool PersonWaits();
// At a long run's point between its steps: held presses refused.
void RefuseHeldPresses();
// A poll's tick outside every wait: what is held goes first; false when
// the timer went meanwhile.
bool QueueBeforeTick(QObject* receiver, const QEvent* e);
// After an event: a pass ended for held input lets it go now; an event the
// loop delivered lets what waited for it go next.
void AfterEvent(QEvent::Type t, const QEvent* e);

// --- Turns (waitrule_turns.cpp) ---
// A turn of its own between two exchanges of the handler below: its
// exchanges go through at this depth of waits, its handlers are those from
// here up the stack, and the link's state of the handler below is kept.
class TurnScope {
  public:
    TurnScope();
    ~TurnScope();
    TurnScope(const TurnScope&) = delete;
    TurnScope& operator=(const TurnScope&) = delete;

  private:
    int prevWaits_;
    size_t prevBase_;
    bool prevTick_;
    bool prevHosts_;
    bool prevEnded_;
    size_t prevEndedBase_;
    std::function<void()> restore_;
};
void RunTurn(std::function<void()> fn);
size_t InnermostWaitAt();
// The exits that waited for their window's handlers to end.
void RunDueTurns();

// --- Polls (waitrule_polls.cpp) ---
bool IsPollTimer(const QObject* o);
bool IsPeriodic(const QObject* timer);
// The tick of `timer` as its timer would deliver it.
void SendTick(QObject* timer);
// The polls owed a turn whose window has had no more than the one below.
void RunOwedTicks();
// A poll's tick the event loop delivers: put off behind the input of its
// pass (true: it is not delivered now).
bool TickPutOff(QObject* receiver, const QEvent* e);
// Once no handler runs: the ticks owed a turn go in the loop's next pass.
void DeferOwedTicks();
// A tick put off to this pass has come (the gate delivers it).
void DeferredTickDue(const DeferredTick& d);

// A poll's tick as it is dispatched: inside another's wait a turn of its
// own (or owed one, or skipped); outside, or as a turn, whether it sent
// anything tells whether its window polls (Sent, after its handler).
class PollTickScope {
  public:
    PollTickScope(QObject* receiver, const QEvent* e);
    ~PollTickScope();
    void Sent();
    PollTickScope(const PollTickScope&) = delete;
    PollTickScope& operator=(const PollTickScope&) = delete;

  private:
    std::optional<TurnScope> turn_;
    const QEvent* prevTick_;
    QPointer<QObject> pollTick_;
    quint64 sentBefore_ = 0;
};

// --- The dispatch stack and the waits on it (waitrule_waits.cpp) ---
// The innermost wait is that of a timer's poll.
bool InTickWait();
// Where the rule ended a handler: its whole sequence ends.
void Stopped(const WaitStop& stop);
// One dispatch on the stack, for its duration.
class DispatchScope {
  public:
    DispatchScope(QObject* receiver, QEvent* e);
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

} // namespace platform::rule
