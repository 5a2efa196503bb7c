#pragma once
// What the interference test sees of a session: the program's waits on the
// amplifier as the wire shows them and the poll ticks among them, every
// request with the handler that sent it, and every press the person made,
// with what became of it.
//
// A request or a message belongs to the innermost handler running when it
// is sent: the driver's press (or its replay), another press of the
// person's, a poll's tick, a box left (its focus going), or other work the
// program posted. Comparing what the driver's handler sent, in order with
// repeats, up to the end of the session's every replay, shows whether
// anything was interleaved or lost, whatever else ran between.
#include "sim/ampsim.h"
#include "wirewaits.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QEvent;
class QTimer;
class QWidget;

namespace itest {

inline std::string Str(const QString& s) {
    return s.toStdString();
}

// The wait rule as a person expects it once a press acts within one
// exchange: a press during another window's poll acts right after the reply
// under way, a stop goes out before its own page's poll and watchdog, a stop
// is the last word for a start held or under way, and polls share the line.
// Off, these checks only report what they find (as OPEN lines) and fail
// nothing: for looking at a change of the rule step by step.
inline constexpr bool kOneExchangeRule = true;

// The window of the program's table that `o` belongs to ("" none).
QString OwnerOf(const QObject* o);

// What a person knows of the windows, from their designs, not from the
// program: the controls that act while a window waits on the amplifier (a
// Stop, an End, a Close, and what only sets what a poll reads), and the
// windows that poll.
bool ActsDuringWaits(const QWidget* control);
bool Polls(const QString& window);

// A control a click reaches: there, enabled and shown.
inline bool Usable(const QWidget* w) {
    return w && w->isEnabled() && w->isVisible();
}

enum class By { Nobody, Driver, Person, Tick, Leave, Other };

struct SentRequest {
    QString text;
    By by = By::Nobody;
    QString form; // a tick's: the window whose poll it is
    int input = -1; // a press's: its index among the inputs
    int wait = 0;   // the wait it was sent in (0: none), as `Observer::allWaits` counts
};

// What a person's press is for, as the person knows it: it only opens a
// menu, types, selects or scrolls (and so acts at once, whatever waits); it
// chooses a menu item, whose work may talk to the amplifier; or it is a
// press that may start an exchange (a button, a list box's choice, a value
// stepped, Return).
enum class Does { Exchange, Nothing, Item };

// One press (a mouse button or a key) the person made, and what became of it.
struct Input {
    QString what;
    bool driver = false;
    bool key = false;
    int keyCode = 0;
    quint64 stamp = 0; // a key's time stamp
    QPointer<QWidget> receiver; // the widget the window handed it to
    QPoint at;                  // where on it
    QString face;               // what it showed there then
    bool reached = false;       // a window handed it on to a widget
    bool usable = false;        // that widget was enabled and visible
    bool acting = false;        // a stop, an end or a close, or a window's frame
    Does does = Does::Exchange; // what the person pressed it for
    bool modifier = false;      // a Shift, Ctrl or Alt key
    bool inModal = false;       // it answers the modal window up
    bool blocked = false;       // a modal window was up elsewhere
    int wait = 0;               // the wait it met (0: none), as `Observer::allWaits` counts
    bool tick = false;          // that wait was a poll's
    QString pollOf;             // whose poll (the window)
    size_t sentAt = 0;          // requests on the wire when it came
    int tickAt = 0;             // poll ticks counted when it came
    int modalsAt = 0;           // modal windows shown before it
    bool open = true;           // it is being delivered now
    bool passed = false;        // it reached its widget then
    int replays = 0;            // deliveries of it after its own (held ones)
    const QEvent* event = nullptr; // a key's event as it first reached its widget
    bool reported = false;
    bool ownPoll = false;          // the poll was its own window's
    size_t reachedAt = size_t(-1); // requests on the wire when it first reached its control
    // What a person expects of it during a wait. A press that may start an
    // exchange, made while another window's poll waits, acts right after the
    // reply under way: no request of a poll goes before it reaches its
    // control, so that its first request is the next on the wire, or what it
    // shows comes at once (with kOneExchangeRule; before, it waits its turn
    // and runs once the poll's tick is over, within two ticks, unless what
    // was pressed has visibly changed). Inside its own window's poll it may
    // wait for that pass. While a person's sequence waits it is refused,
    // and the busy note says so. A menu item chosen is refused likewise (its
    // work waits its turn in a poll's wait). A press that opens a menu,
    // types, selects or scrolls acts at once, as do a stop and an answer to
    // a question up.
    bool Counts() const { return reached && usable && !blocked && !inModal && wait > 0; }
    bool Exchanges() const { return Counts() && !acting && does == Does::Exchange && tick; }
    bool InTurn() const { return Exchanges() && kOneExchangeRule && !ownPoll; }
    bool Held() const { return Exchanges() && !InTurn(); }
    bool Refused() const {
        return Counts() && !acting && !modifier && !tick && (does == Does::Exchange || does == Does::Item);
    }
    bool AtOnce() const { return Counts() && (acting || does != Does::Exchange); }
};

class Observer : public QObject {
  public:
    explicit Observer(sim::AmpSim& amp);
    ~Observer() override;

    bool eventFilter(QObject* o, QEvent* e) override;

    // The presses delivered while `fn` runs are the person's, named `what`,
    // made for `does`; with `driver`, they are the driver's. A press meant to
    // act at once that did not is a problem.
    void Person(const QString& what, bool driver, const std::function<void()>& fn,
                Does does = Does::Exchange);

    // The handler now running, for a message shown.
    By Current() const;

    // A wait runs events now (as this observer has followed them); the
    // innermost one is a poll's tick, of the window `*form`.
    bool InWait() const;
    bool InPollWait(QString* form = nullptr) const;
    // The name (`allWaits` as it began) of the innermost wait now, 0 none.
    int CurrentWait() const;

    // The timers running now are foreign to the driver pressed next: their
    // ticks' waits are not the driver's, unless it starts them afresh.
    void ForeignNow();
    // The polls the driver started (its window's timers that run now and
    // did not before) have each ticked `n` times with a wait, or fired
    // thrice with none (a timer that only draws).
    bool StartedPollsTicked(int n) const;

    // Runs `action` (as an event inside the wait) at the waits `at` counts
    // as true from now on; `onlyOnce`: at the first only.
    void ActAt(std::function<bool(int wait, bool tick)> at, std::function<void()> action, bool onlyOnce);
    void StopActing();

    // Problems seen so far: presses run that should not have, held ones not
    // run within two poll ticks. `final`: the session is over, nothing held
    // may still wait.
    void CheckHeld(bool final);
    // Presses held during a poll's wait that have not run yet and still
    // would: what they pressed is unchanged.
    int StillHeld() const;
    // Presses made during another window's poll that a poll's request went
    // before, or that never acted (with kOneExchangeRule).
    void CheckInTurn();

    QStringList ByDriver() const;
    QStringList ByPersonOrLeave() const;


    // Runs as the driver's press first reaches a widget.
    std::function<void()> atDriverPress;

    int waits = 0;         // the driver's waits since the counts began (its own and its polls')
    int allWaits = 0;      // every wait, never counted afresh: a wait's name
    int ticks = 0;         // poll ticks that reached a wait
    std::vector<int> tickStarts; // the driver's waits with which a tick of a poll it started began
    int actionWaits = 0;   // waits at which the action ran
    std::vector<SentRequest> sent;
    std::deque<Input> inputs;
    std::vector<std::string> problems;
    std::vector<std::string> late; // held presses that ran later than two poll ticks
    // Focus leaving a box: during a wait (held back) and outside one (run).
    std::vector<std::pair<QPointer<QWidget>, bool>> leaves;

  private:
    // A wait on the amplifier, seen at its first event: the handler that
    // sent its requests and waits is one level below.
    void AtWireWait(const testsupport::WireWaits::Wait& w);
    void Sent(const QByteArray& cmd, const QByteArray& data, size_t depth);
    void AtWait(size_t depth, int number);
    std::map<int, std::function<void()>> actions_; // due at the waits so numbered

    struct Frame {
        By by = By::Nobody;
        bool tickEvent = false; // a QTimer's timer event
        int serial = 0;
        QString form;           // the window whose poll a tick is
        QString owner;          // the window the event's receiver belongs to
        QTimer* timer = nullptr; // a tick's
    };
    // A wait that runs events: the depth of the handler that waits there.
    struct WaitMark {
        size_t depth = 0;
        int id = 0; // allWaits then
        bool poll = false;
        QString form;
    };
    std::vector<WaitMark> waitMarks_;
    void EndWaitsFrom(size_t depth);
    // Timers running as the driver was pressed, with their timer ids (a
    // timer stopped and started again since has another).
    std::map<QTimer*, int> foreign_;
    bool Foreign(QTimer* t) const;
    std::map<QTimer*, int> startedTicks_; // ticks that reached a wait
    std::map<QTimer*, int> fired_;        // timer events
    Frame& FrameAt(int depth);
    void NoteTick(QTimer* timer, const QString& form, int depth);
    struct Turns {
        QPointer<QTimer> timer; // while it lives
        bool watched = false;
        bool due = false; // came while another window's poll waited
        bool reported = false;
    };
    std::map<QTimer*, Turns> turns_;
    size_t pollRequests_ = 0;                  // requests of polls so far
    std::map<QString, size_t> pollRequestsAt_; // ... as each window's poll last sent
    void NotePress(QObject* o, QEvent* e);
    bool StillMeant(const Input& in) const;
    void Judge(Input& in, QWidget* w, QPoint at);
    void ActedAtOnce(Input& in);
    Input* Scoped();
    QStringList unlisted_; // polling windows the table lacks, told once

    std::vector<Frame> frames_;
    int serial_ = 0;
    int modalShows_ = 0; // modal windows shown so far
    int lastTickSerial_ = -1;
    std::map<quint64, size_t> stamps_;
    const QEvent* lastKey_ = nullptr; // the key press last handed to a widget
    std::map<int, QPointer<QWidget>> modalAtWait_; // the modal window up as each wait began
    // The person's scope: inputs from this index on are its.
    bool scoped_ = false;
    size_t scopeFrom_ = 0;
    QString scopeWhat_;
    bool scopeDriver_ = false;
    Does scopeDoes_ = Does::Exchange;
    std::function<bool(int, bool)> at_;
    std::function<void()> action_;
    bool once_ = false;
    // Last: the waits stop coming before the rest goes.
    testsupport::WireWaits wire_;
};

// What a widget shows under `local` (its text, its state, the entry of a
// table there): held input runs only on what is unchanged.
QString Face(QWidget* w, QPoint local);

} // namespace itest
