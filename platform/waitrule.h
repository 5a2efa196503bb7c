#pragma once
// The one rule for what may happen while the program waits on the amplifier.
//
// The link lets window events run at the end of every receive, so that the
// windows stay alive during long exchanges: a wait (RunEventsAsWait, the one
// way a handler lets events run). It lies between two exchanges of the
// handler that waits there. Whatever runs there must not break into that
// handler's sequence, nor take away a window whose handler still runs
// below; nothing a person does may halt the exchange, wait on nothing or act
// late on a window that has changed. For every window:
//  - input that starts no exchange acts at once: menus and their keys,
//    typing and moving in an entry, Tab, selecting in a list or grid,
//    scrolling, the title bars, a key that stops motion (ShiftStops); so
//    does input to a question or a standard dialog that is up;
//  - input that may start an exchange (a button, Return, a list box's
//    choice, a value stepped, a menu item) is refused with the busy note;
//    during a poll's wait it waits instead: the pass ends after the reply
//    under way (PollYields), the input goes then if its control still shows
//    what it showed (else a beep), and the poll takes up its next pass where
//    it stopped; the focus moving or a click on a label waits for the pass's
//    end and cuts nothing; a press on a disabled control does nothing;
//  - a stop goes at once, after the reply under way, before anything further
//    of any window (StopTurn, TurnWhenFree); a poll's tick goes after the
//    input that came with it, a periodic poll's after any input the window
//    system holds as it goes; a start pressed before a stop sends nothing
//    more (NoteStop, StopsAtPress);
//  - periodic polls (PollsPeriodically) go first, at their rates, in any
//    wait, after only a stop or a person's press; back-to-back polls share
//    the rest of the line evenly, one request for one; no poll takes a turn
//    inside a person's sequence or a handler of its own window;
//  - a leaving check, an activation, a modal window's input and calls put
//    off (AfterWaits) go once the wait is over, first in first out;
//  - a window closed during a wait is deleted once no handler runs, and its
//    handler that waited is ended as the wait ends (WaitEvents::Done);
//  - an exchange asked for during a wait all the same is never sent: the
//    handler that asked is ended (and in the tests that is a failure).
// The close box and controls marked ActsDuringWaits act at once.
#include <QApplication>
#include <QPointer>

#include <functional>

class QTimer;
class QWidget;

namespace platform {

// The program's application object: it knows which events are being
// dispatched, one inside another, and ends there a handler the rule stopped.
class Application : public QApplication {
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* e) override;
};

// How many events are being dispatched now, one inside another: 1 in a
// handler the event loop itself called, more inside the events a handler lets
// run while it waits or inside a modal window (0 outside every event, and
// under another application object).
int DispatchDepth();
// The same, without the rule's own carriers: a poll's tick put off to the
// next pass of the loop counts as the loop's own (1 in its handler).
int HandlerDepth();

// Thrown where the rule ends a handler, caught by the program's own catch
// around every entry from Qt (platform/caught.h). Deliberately no
// std::exception: the handlers' own catches of errors let it pass.
struct WaitStop {
    // Yield: a poll's pass ended between two of its exchanges so that what a
    // person did during it goes next (see PollYields).
    enum Kind { Nested, Gone, Yield } kind;
};

// One wait that lets events run, for its duration. RunEventsAsWait opens
// one and ends it with Done.
class WaitEvents {
  public:
    WaitEvents();
    ~WaitEvents();
    WaitEvents(const WaitEvents&) = delete;
    WaitEvents& operator=(const WaitEvents&) = delete;
    // After the events have run: throws WaitStop::Gone when a window whose
    // handler (or load) is waiting here was closed during them.
    void Done();

  private:
    int stackAt_;      // dispatches below this wait
    int closedAt_;     // closes noted before it
    QWidget* modalAt_; // the modal window already up when it began
    QPointer<QWidget> modal_;
    bool tick_;        // the waiting handler is a timer's
    bool yields_;      // ... whose pass may end here (PollYields)
    bool prevTick_;
    bool prevHosts_;
    QWidget* prevModal_;
};

// The events that are due run here under the rule, as a wait between two
// exchanges (the link's after every reply, a step's pause); with
// `waitForMore`, it sleeps until one comes. With `hostPolls` (the point
// between two steps of a long run a person started) other windows' polls
// take their turns there, whole passes, as inside a poll's wait; a
// person's input is judged as during the run's own waits. Throws as
// WaitEvents::Done.
void RunEventsAsWait(bool waitForMore = false, bool hostPolls = false);

// While a long run a person started goes (a program's run), other windows'
// polls due during its own waits wait for its next point between steps
// (RunEventsAsWait with `hostPolls`) and take their turns there; a press
// held meanwhile is refused there with the busy note, never kept for the
// run's end.
class HostsPolls {
  public:
    HostsPolls();
    ~HostsPolls();
    HostsPolls(const HostsPolls&) = delete;
    HostsPolls& operator=(const HostsPolls&) = delete;
};

// A handler the rule ended inside one of its calls (a close, a choice that
// a signal carried): true until its whole sequence has returned. Such a
// handler shows no message; EndIfEnded ends it where it asks the link for
// more (throws WaitStop).
bool HandlerEnded();
void EndIfEnded();

// An exception of the program that reached the application's own catch at
// event dispatch, through Qt's frames (every handler has its own catch):
// the tests fail on it.
void NoteArrival(const char* what);
void SetArrivalHook(std::function<void(const char* what)> hook);

// How many waits are running events now.
int WaitDepth();
// An exchange may start here: no wait runs events, or the handler runs as a
// turn of its own between two exchanges of the one below (a stop, a poll).
bool ExchangeAllowed();
inline bool InWait() {
    return WaitDepth() > 0;
}

// An exchange asked for while a wait runs events: never sent. Tells the
// hook (the tests fail there) and throws WaitStop::Nested.
[[noreturn]] void RefuseNested(const QString& what);
void SetNestedHook(std::function<void(const QString& what)> hook);

// Shows the busy message when a person's action is refused (the link sets
// it; without it the refusal only beeps).
void SetBusyReporter(std::function<void()> report);

// True, with the busy message, when a person's action arrives while a wait
// runs events (one reached by code rather than by a click: a menu item).
bool RefusedDuringWait();

// What waits its turn still (calls put off, held input and leaving checks).
int PendingAfterWaits();

// Runs `fn` once no wait runs and no handler is below, from the event loop,
// after whatever waits its turn before it; nothing when `context` has gone
// by then. Work a window posts for later that may exchange with the
// amplifier goes through here, never through a plain queued call: it would
// run inside whatever wait comes first and be refused there.
void AfterWaits(QObject* context, std::function<void()> fn);

// Work a window posts for later, in place of a queued call: it runs as a
// queued call would (in the loop of the modal window it belongs to, too),
// but never inside a wait and only after what waits its turn before it.
void WhenFree(QObject* context, std::function<void()> fn);

// For a handler that may run during a wait (a stop, an end): true when a
// wait runs events now, and `fn` (the handler's exchanges) is then put off
// with AfterWaits; false when it may exchange at once.
bool LaterIfWaiting(QObject* context, std::function<void()> fn);

// A stop: `fn` (its exchanges) runs now. Where a wait runs events it runs
// as a turn of its own there, after the reply under way and before anything
// further of the handler below, whosever it is.
void StopTurn(std::function<void()> fn);
// The exit of a window that closes during motion: `fn` runs as a turn of
// its own as soon as no handler of `window` runs (now, when none waits
// below), at the next point between two exchanges of whatever else runs;
// nothing when `window` has gone by then.
void TurnWhenFree(QWidget* window, std::function<void()> fn);
// True when a handler of `window` (the form, or a widget in it) runs below
// the innermost wait.
bool HandlerOfBelow(const QObject* window);

// A control that acts at once during a wait: its action only sets what the
// waiting handler reads (a stop, an end), never starts an exchange itself.
void ActsDuringWaits(QWidget* control);
// A page on which a key pressed while Shift alone is held stops the motion
// (its own key filter does so): such keys reach it at once during a wait.
void ShiftStops(QWidget* page);
// An object whose input only opens or moves through something (a shortcut
// that opens a menu): it acts at once during a wait.
void StartsNoExchange(QObject* o);
// A timer that only draws (an animation): it keeps its pace during waits.
void TicksDuringWaits(QTimer* timer);

// A poll whose pass may end at any of its waits: when a person's input, a
// menu item or the answer to a question waits for it, its pass ends right
// after the reply under way (WaitStop::Yield is thrown out of the receive),
// what waited goes next, and the poll starts again at its next tick. The
// handler of such a timer keeps its window whole through scope guards
// whichever receive ends it; it only reads, or writes nothing that a pass
// cut short would leave half done.
void PollYields(QTimer* timer);

// A page's own periodic poll (a watchdog, a load poll: one exchange a tick):
// it goes out at its timer's rate, between two exchanges of whatever else
// waits, after only a stop or a person's press; it is not counted in the
// shares of the polls that poll back to back.
void PollsPeriodically(QTimer* timer);

// A person's action chosen while a poll's tick waits (a menu item): it runs
// right after the reply under way, once the pass has ended, if the context
// is still there; during another wait it is refused with the busy note.
// True when it was put off or refused, false when it may run at once.
bool ActionWaits(QObject* context, std::function<void()> fn);

// Stops a person asked for: a start compares the count as its press came
// with the count now, and sends nothing more once a stop came after it.
// Returns the count with this stop.
unsigned NoteStop();
unsigned StopsSoFar();
// The count of stops as the person's input now being handled came: for a
// click, as its press came; for input or an action that waited its turn, as
// it was held; outside a person's input, now.
unsigned StopsAtPress();
// True when a stop came after the press of the input now being handled
// marked `atPress` (StopsAtPress() taken when it began).
inline bool StoppedSince(unsigned atPress) {
    return StopsSoFar() != atPress;
}

// A request goes out (the link tells): the window whose back-to-back poll
// sent it is charged one request of its share of the line.
void NoteRequest();

// A window's close was accepted and will delete it (Form calls this).
void NoteClosed(QWidget* w);

// What a turn keeps of the link's state for the handler below it (the
// station it addresses, the frame it would repeat): `save` is called as the
// turn begins and returns what puts it back as the turn ends.
void SetTurnState(std::function<std::function<void()>()> save);

} // namespace platform
