#pragma once
// What the interference test sees of a session: the link's waits and the
// poll ticks among them, every request with the handler that sent it, and
// every press the person made, with what became of it.
//
// A request or a message belongs to the innermost handler running when it
// is sent: the driver's press (or its replay), another press of the
// person's, a poll's tick, a box left (its focus going), or other work the
// program posted. Comparing what the driver's handler sent, in order with
// repeats, up to the end of the session's every replay, shows whether
// anything was interleaved or lost, whatever else ran between.
#include "link/link.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QEvent;
class QTimer;
class QWidget;

namespace itest {

inline std::string Str(const QString& s) {
    return s.toStdString();
}

// `o` or a parent of it carries the mark `mark` (a property set true).
inline bool Marked(const QObject* o, const char* mark) {
    for (; o; o = o->parent())
        if (o->property(mark).toBool())
            return true;
    return false;
}

// A control a click reaches: there, enabled and shown.
inline bool Usable(const QWidget* w) {
    return w && w->isEnabled() && w->isVisible();
}

enum class By { Nobody, Driver, Person, Tick, Leave, Other };

struct SentRequest {
    QString text;
    By by = By::Nobody;
    QString form; // a tick's: the window whose poll it is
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
    int wait = 0;               // the wait it met (0: none)
    bool tick = false;          // that wait was a poll's
    int tickAt = 0;             // poll ticks counted when it came
    int modalsAt = 0;           // modal windows shown before it
    bool open = true;           // it is being delivered now
    bool passed = false;        // it reached its widget then
    int replays = 0;            // deliveries of it after its own (held ones)
    const QEvent* event = nullptr; // a key's event as it first reached its widget
    bool reported = false;
    // What a person expects of it during a wait: a press that may start an
    // exchange waits its turn while a poll waits, and runs once the poll's
    // tick is over (within two ticks), unless what was pressed has visibly
    // changed; while another sequence waits it is refused, and the busy note
    // says so. A menu item chosen is refused likewise (its work waits its
    // turn in a poll's wait). A press that opens a menu, types, selects or
    // scrolls acts at once, as do a stop and an answer to a question up.
    bool Counts() const { return reached && usable && !blocked && !inModal && wait > 0; }
    bool Held() const { return Counts() && !acting && does == Does::Exchange && tick; }
    bool Refused() const {
        return Counts() && !acting && !modifier && !tick && (does == Does::Exchange || does == Does::Item);
    }
    bool AtOnce() const { return Counts() && (acting || does != Does::Exchange); }
};

class Observer : public QObject, public sslink::WaitWatcher {
  public:
    Observer();
    ~Observer() override;

    void AtWait() override;
    void Sent(const QByteArray& cmd, const QByteArray& data, int depth) override;
    void Refused(const QByteArray& cmd, const QByteArray& data) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    // The presses delivered while `fn` runs are the person's, named `what`,
    // made for `does`; with `driver`, they are the driver's. A press meant to
    // act at once that did not is a problem.
    void Person(const QString& what, bool driver, const std::function<void()>& fn,
                Does does = Does::Exchange);

    // The handler now running, for a message shown.
    By Current() const;

    // Runs `action` (as an event inside the wait) at the waits `at` counts
    // as true from now on; `onlyOnce`: at the first only.
    void ActAt(std::function<bool(int wait, bool tick)> at, std::function<void()> action, bool onlyOnce);
    void StopActing();

    // Problems seen so far: presses run that should not have, held ones not
    // run within two poll ticks. `final`: the session is over, nothing held
    // may still wait.
    void CheckHeld(bool final);

    QStringList ByDriver() const;
    QStringList ByPersonOrLeave() const;


    // Runs as the driver's press first reaches a widget.
    std::function<void()> atDriverPress;

    int waits = 0;         // the link's waits since the counts began
    int ticks = 0;         // poll ticks that reached a wait
    std::vector<int> tickStarts; // the waits with which a poll's tick began
    int actionWaits = 0;   // waits at which the action ran
    std::vector<SentRequest> sent;
    QStringList nested;
    std::deque<Input> inputs;
    std::vector<std::string> problems;
    // Focus leaving a box: during a wait (held back) and outside one (run).
    std::vector<std::pair<QPointer<QWidget>, bool>> leaves;

  private:
    struct Frame {
        By by = By::Nobody;
        bool tickEvent = false; // a QTimer's timer event
        int serial = 0;
        QString form;           // the window whose poll a tick is
        QString owner;          // the window the event's receiver belongs to
    };
    Frame& FrameAt(int depth);
    void NoteTick(QTimer* timer, const QString& form, int depth);
    struct Turns {
        bool watched = false;
        bool due = false; // came while another window's poll waited
        int skipped = 0;
        bool reported = false;
    };
    std::map<QTimer*, Turns> turns_;
    void NotePress(QObject* o, QEvent* e);
    Input* Scoped();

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
};

// What a widget shows under `local` (its text, its state, the entry of a
// table there): held input runs only on what is unchanged.
QString Face(QWidget* w, QPoint local);

} // namespace itest
