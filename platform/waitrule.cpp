#include "platform/waitrule.h"
#include "platform/caught.h"

#include "platform/windows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractPrintDialog>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QBasicTimer>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

namespace {

const char* const kActs = "servostatActsDuringWaits";
const char* const kShiftStops = "servostatShiftStops";
const char* const kNoExchange = "servostatStartsNoExchange";
const char* const kTicks = "servostatTicksDuringWaits";
const char* const kYields = "servostatPollYields";
const char* const kPeriodic = "servostatPollsPeriodically";
const char* const kCloses = "servostatClosesDuringWaits";
const char* const kClosePending = "servostatClosePending";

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
    // Polls' ticks put off behind the input of the same pass of the loop.
    std::vector<QPointer<QObject>> deferred;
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

// The window `o` belongs to: the one in a frame of the main window's area,
// else its top-level window.
const QObject* WrFormOf(const QObject* o) {
    const QObject* form = nullptr;
    for (; o; o = o->parent()) {
        if (qobject_cast<const QMdiSubWindow*>(o))
            return form;
        if (o->isWidgetType())
            form = o;
    }
    return form;
}

// A handler of `window` runs in the dispatches [from, to) of the stack.
bool WrHandlerOfIn(const QObject* window, size_t from, size_t to) {
    const std::vector<DispatchEntry>& st = Rule().stack;
    for (size_t k = from; k < to && k < st.size(); ++k)
        if (WrWithin(st[k].receiver, window))
            return true;
    return false;
}

bool WidgetApp() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The modal window up, where there is a widget application at all (a
// program of the link alone has none).
QWidget* ActiveModal() {
    return WidgetApp() ? QApplication::activeModalWidget() : nullptr;
}

void Beep() {
    if (WidgetApp())
        QApplication::beep();
}

// The busy note, once per wait.
void ShowBusyOnce() {
    RuleState& s = Rule();
    if (s.busyShown)
        return;
    s.busyShown = true;
    if (s.busy)
        s.busy();
    else
        Beep();
}

// Part of the modal window `m`: inside it, or in the list of matches an
// entry of it shows as it is typed into (a completer's popup, a window of
// its own without a parent: the file dialog's name box has one).
bool WrWithinModal(const QObject* o, QWidget* m) {
    if (WrWithin(o, m))
        return true;
    const auto* w = qobject_cast<const QWidget*>(o);
    const QWidget* top = w ? w->window() : nullptr;
    if (!top || top->parentWidget() || top->windowType() != Qt::Popup)
        return false;
    for (const QCompleter* c : m->findChildren<QCompleter*>())
        if (c->widget() && WrWithin(c->widget(), m) && c->popup() == top)
            return true;
    return false;
}

// Inside a modal window that came up during the innermost wait (a question
// the waiting handler asks): it is answered as usual.
bool WrInNewModal(const QObject* o) {
    QWidget* m = ActiveModal();
    return m && m != Rule().modalAt && WrWithinModal(o, m);
}

// Inside a question or a standard dialog that is up: their buttons only
// answer them (the handler that asked goes on once the wait is over), so a
// person answers them at once whatever polls behind.
bool WrInAnswerBox(const QObject* o) {
    QWidget* m = ActiveModal();
    return m && WrWithinModal(o, m) &&
           (qobject_cast<QMessageBox*>(m) || qobject_cast<QFileDialog*>(m) ||
            qobject_cast<QAbstractPrintDialog*>(m));
}

// Behind a modal window: the window system would not deliver to it.
bool WrBlocked(const QObject* o) {
    QWidget* m = ActiveModal();
    return m && !WrWithinModal(o, m);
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

bool IsRelease(QEvent::Type t) {
    return t == QEvent::MouseButtonRelease || t == QEvent::KeyRelease;
}

bool IsKey(QEvent::Type t) {
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::Shortcut;
}

// The repeat of a held arrow or button steps again on its own timer.
bool RepeatsByItself(const QObject* o) {
    return qobject_cast<const QAbstractSpinBox*>(o) || qobject_cast<const QAbstractSlider*>(o) ||
           qobject_cast<const QAbstractButton*>(o);
}

bool IsReturn(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Inside a menu bar or an open menu: what goes there only opens, moves
// through and closes menus; an item chosen is judged where it runs.
bool WrInMenus(const QObject* o) {
    for (; o; o = o->parent())
        if (qobject_cast<const QMenu*>(o) || qobject_cast<const QMenuBar*>(o))
            return true;
    return false;
}

// The list or grid whose cells `o` shows (the view or its viewport).
const QAbstractItemView* WrViewOf(const QObject* o) {
    if (const auto* v = qobject_cast<const QAbstractItemView*>(o))
        return v;
    const auto* v = qobject_cast<const QAbstractItemView*>(o ? o->parent() : nullptr);
    return v && v->viewport() == o ? v : nullptr;
}

// An entry that only edits its text: a line edit (in a spin box or a list
// box too), a text box, or the page of one.
bool WrTextEntry(const QObject* o) {
    if (qobject_cast<const QLineEdit*>(o) || qobject_cast<const QTextEdit*>(o) ||
        qobject_cast<const QPlainTextEdit*>(o))
        return true;
    const QObject* p = o ? o->parent() : nullptr;
    return qobject_cast<const QTextEdit*>(p) || qobject_cast<const QPlainTextEdit*>(p);
}

bool WrInComboBox(const QObject* o) {
    for (; o; o = o->parent())
        if (qobject_cast<const QComboBox*>(o))
            return true;
    return false;
}

// A line edit whose arrows step the value of the box it belongs to.
bool WrStepsAValue(const QObject* o) {
    const QObject* p = o ? o->parent() : nullptr;
    return qobject_cast<const QAbstractSpinBox*>(o) || qobject_cast<const QAbstractSpinBox*>(p) ||
           qobject_cast<const QComboBox*>(o) || qobject_cast<const QComboBox*>(p);
}

// A person's input that starts no exchange: it acts at once whatever waits.
// Menus and their keys; a modifier; Tab; typing and moving the caret in an
// entry (not Return, nor the arrows that step a box's value); moving
// through a list or grid and selecting in it (not Return, nor a double
// click that edits); scrolling; a key with Shift alone on a page where it
// stops the motion. What a button, a list box's choice or Return does may
// exchange: that is judged as an action.
bool StartsNoExchangeInput(const QObject* o, const QEvent* e) {
    const QEvent::Type t = e->type();
    if (WrInMenus(o) || WrMarked(o, kNoExchange))
        return true;
    if (t == QEvent::Shortcut)
        return false;
    if (qobject_cast<const QScrollBar*>(o))
        return true;
    const bool key = t == QEvent::KeyPress || t == QEvent::KeyRelease;
    if (key) {
        const auto* k = static_cast<const QKeyEvent*>(e);
        if (WrIsModifier(e))
            return true;
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            return true;
        if ((k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
                Qt::ShiftModifier &&
            WrMarked(o, kShiftStops))
            return true;
        const int code = k->key();
        if (IsReturn(code))
            return false;
        const bool steps = code == Qt::Key_Up || code == Qt::Key_Down || code == Qt::Key_PageUp ||
                           code == Qt::Key_PageDown;
        if (WrTextEntry(o))
            return !(steps && WrStepsAValue(o));
        if (WrViewOf(o))
            return code != Qt::Key_Space && code != Qt::Key_Select;
        return false;
    }
    if (t == QEvent::Wheel)
        return WrTextEntry(o) || WrViewOf(o) || qobject_cast<const QAbstractScrollArea*>(o);
    // A list box's list opens at a press; the entry let go on is its choice.
    if ((t == QEvent::MouseButtonPress && WrInComboBox(o)) ||
        (t == QEvent::MouseButtonRelease && qobject_cast<const QComboBox*>(o)))
        return true;
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease)
        return WrTextEntry(o) || (WrViewOf(o) && !WrInComboBox(o));
    if (t == QEvent::MouseButtonDblClick)
        return WrTextEntry(o);
    return false;
}

// What a press at the event's place means on `w` now: the caption and
// state of a button, the entry of a list box, the cell of a table (its
// place: a poll may change its text), the value of a spin box, the item of
// a menu.
QString WrLook(const QWidget* w, const QEvent* e) {
    QPoint at;
    if (const auto* p = dynamic_cast<const QSinglePointEvent*>(e))
        at = p->position().toPoint();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text() + (!b->isCheckable() ? QString()
                            : b->isChecked()  ? QStringLiteral("|on")
                                              : QStringLiteral("|off"));
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return QStringLiteral("%1/%2|").arg(c->currentIndex()).arg(c->count()) + c->currentText();
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->text();
    if (const auto* m = qobject_cast<const QMenu*>(w)) {
        const QAction* a = m->actionAt(at);
        return a ? a->text() + (a->isEnabled() ? QStringLiteral("|on") : QStringLiteral("|off"))
                 : QString();
    }
    if (const auto* v = qobject_cast<const QAbstractItemView*>(w ? w->parentWidget() : nullptr);
        v && v->viewport() == w) {
        const QModelIndex i = v->indexAt(at);
        return QStringLiteral("%1,%2").arg(i.row()).arg(i.column());
    }
    return QString();
}

QRect WrPlace(const QWidget* w) {
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Where a person's input does nothing: a disabled or hidden control.
bool WrInert(const QObject* o) {
    const auto* w = qobject_cast<const QWidget*>(o);
    return w && (!w->isEnabled() || !w->isVisible());
}

void NoteDroppedPress(QObject* o, QEvent::Type t) {
    if (auto* w = qobject_cast<QWidget*>(o); w && !IsRelease(t))
        Rule().droppedPresses.push_back(w);
}

// A press that reached the control: an earlier one's end no longer pends.
void ForgetDroppedPress(QObject* o) {
    auto& d = Rule().droppedPresses;
    d.erase(std::remove_if(d.begin(), d.end(),
                           [o](const QPointer<QWidget>& w) { return !w || w == o; }),
            d.end());
}

// The release of a press that was refused or dropped goes with it.
bool TakeDroppedPress(QObject* o) {
    auto& d = Rule().droppedPresses;
    for (auto it = d.begin(); it != d.end(); ++it)
        if (*it == o) {
            d.erase(it);
            return true;
        }
    return false;
}

void ArmWake(int ms);
int HandlersBelow();
void RunAllNow();

unsigned PressMarkOf(const QObject* o, unsigned otherwise) {
    for (const auto& [w, mark] : Rule().pressAt)
        if (w == o)
            return mark;
    return otherwise;
}

// A key that presses a button as the mouse does: down, then up clicks.
bool PressingKey(const QEvent* e) {
    const QEvent::Type t = e->type();
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(e);
    return !k->isAutoRepeat() && (k->key() == Qt::Key_Space || k->key() == Qt::Key_Select);
}

// The stops asked as a person's input `e` to `o` came, `came` being the
// count as it reached the program: a click counts from its press, by the
// mouse or by the key that presses a button.
unsigned MarkOfInput(QObject* o, const QEvent* e, unsigned came) {
    const QEvent::Type t = e->type();
    const bool key = PressingKey(e);
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick ||
        (key && t == QEvent::KeyPress)) {
        auto& v = Rule().pressAt;
        v.erase(std::remove_if(v.begin(), v.end(),
                               [o](const auto& p) { return !p.first || p.first == o; }),
                v.end());
        v.emplace_back(o, came);
        return came;
    }
    if (t == QEvent::MouseButtonRelease || (key && t == QEvent::KeyRelease))
        return std::min(came, PressMarkOf(o, came));
    return came;
}

// The mark of the input or action handled in this scope.
class PressScope {
  public:
    explicit PressScope(unsigned mark) { Rule().pressMarks.push_back(mark); }
    ~PressScope() { Rule().pressMarks.pop_back(); }
    PressScope(const PressScope&) = delete;
    PressScope& operator=(const PressScope&) = delete;
};

// True while the stop pressed last is still held down.
bool StopHeldDown() {
    RuleState& s = Rule();
    if (s.liveDown && QGuiApplication::mouseButtons() == Qt::NoButton)
        s.liveDown = nullptr;
    return s.liveDown;
}

// A person's press of a control that acts during waits (a stop, an end).
bool IsStopPress(const QObject* o, const QEvent* e) {
    return (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) &&
           o->isWidgetType() && WrMarked(o, kActs);
}

// A place where a click or the wheel does nothing but perhaps activate its
// window: a label, a frame or box that only groups, the background of a
// window or of the main window's area.
bool WrPassive(const QObject* o) {
    if (const auto* l = qobject_cast<const QLabel*>(o))
        return !(l->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    if (const auto* g = qobject_cast<const QGroupBox*>(o))
        return !g->isCheckable();
    const QMetaObject* m = o->metaObject();
    if (m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject ||
        qobject_cast<const QStatusBar*>(o) || qobject_cast<const QMainWindow*>(o))
        return true;
    if (qobject_cast<const QMdiArea*>(o ? o->parent() : nullptr))
        return true; // the area's background
    return o && o->isWidgetType() && WrFormOf(o) == o;
}

void HoldInput(QObject* o, QEvent* e) {
    Held h;
    h.kind = Held::Input;
    h.target = o;
    h.person = true;
    h.cuts = IsKey(e->type()) || !WrPassive(o);
    h.stops = MarkOfInput(o, e, Rule().stops);
    h.event.reset(e->clone());
    if (auto* w = qobject_cast<QWidget*>(o)) {
        h.window = w->window();
        if (!IsKey(e->type())) {
            h.place = WrPlace(w);
            h.look = WrLook(w, e);
        }
    }
    Rule().queue.push_back(std::move(h));
    ArmWake(InWait() ? 10 : 0);
}

void RefuseInput(QEvent* e) {
    const bool acts = e->type() != QEvent::Wheel &&
                      !(e->type() == QEvent::KeyPress && WrIsModifier(e)) && !IsRelease(e->type());
    if (acts)
        ShowBusyOnce();
}

enum class Verdict { Pass, Refuse, Hold, Drop };

// A person's input to `o` while a wait runs events.
Verdict JudgeInWait(QObject* o, QEvent* e) {
    RuleState& s = Rule();
    const QEvent::Type t = e->type();
    if (WrInNewModal(o) || WrInAnswerBox(o) || WrMarked(o, kActs))
        return Verdict::Pass;
    // The frame's own title bar: the close box (the window's closing rule
    // decides), moving and sizing. An activation it causes waits.
    if (qobject_cast<QMdiSubWindow*>(o) && t != QEvent::Wheel && !IsKey(t))
        return Verdict::Pass;
    if (!WrBlocked(o) && StartsNoExchangeInput(o, e))
        return Verdict::Pass;

    if (IsRelease(t)) {
        // An entry of a list box's open list let go on is its choice: an
        // action like a press.
        if (t == QEvent::MouseButtonRelease && WrInComboBox(o) && WrViewOf(o) && !s.tick) {
            ShowBusyOnce();
            return Verdict::Drop;
        }
        // The end of a press made before the wait (a jog let go) is kept.
        return TakeDroppedPress(o) ? Verdict::Drop : Verdict::Hold;
    }
    // Where it would do nothing without a wait, it does nothing now.
    if (WrInert(o) || WrBlocked(o)) {
        NoteDroppedPress(o, t);
        return Verdict::Drop;
    }
    if (s.tick)
        return Verdict::Hold;
    NoteDroppedPress(o, t);
    return Verdict::Refuse;
}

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

class TurnEvent : public QEvent {
  public:
    static QEvent::Type Type() {
        static const int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    explicit TurnEvent(std::function<void()> fn) : QEvent(Type()), fn(std::move(fn)) {}
    std::function<void()> fn;
};

void SendTick(QObject* timer);
bool PersonWaits();

// A poll's tick put off to the next pass of the event loop.
class DeferredTick : public QEvent {
  public:
    static QEvent::Type Type() {
        static const int t = QEvent::registerEventType();
        return QEvent::Type(t);
    }
    explicit DeferredTick(QObject* timer) : QEvent(Type()), timer(timer) {}
    QPointer<QObject> timer;
};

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
                QPointer<QObject> t = static_cast<DeferredTick*>(e)->timer;
                auto& v = Rule().deferred;
                v.erase(std::remove_if(v.begin(), v.end(),
                                       [&t](const QPointer<QObject>& d) { return !d || d == t; }),
                        v.end());
                if (t)
                    SendTick(t);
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

// A poll's tick that the event loop delivers goes in the next pass of the
// loop, after the input that came with it: the loop delivers due timers
// before the window system's input, and a stop pressed as a poll came due
// must go before that poll's request. Once per tick: the one put off
// already comes once.
void DeferTick(QObject* timer) {
    InstallGate();
    auto& v = Rule().deferred;
    for (const QPointer<QObject>& d : v)
        if (d == timer)
            return;
    v.emplace_back(timer);
    // Behind whatever else is posted by then, too.
    QCoreApplication::postEvent(GateRef(), new DeferredTick(timer), Qt::LowEventPriority);
}

// A turn of its own between two exchanges of the handler below: its
// exchanges go through at this depth of waits, its handlers are those from
// here up the stack, and the link's state of the handler below is kept.
class TurnScope {
  public:
    TurnScope() {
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
        // A handler ended below does not end the turn: a stop or an exit
        // run above it still goes.
        s.ended = false;
        ++s.turns;
        if (s.turnState)
            restore_ = s.turnState();
    }
    ~TurnScope() {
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

// Runs `fn` as a turn, an event of its own inside the catch every event
// runs in.
void RunTurn(std::function<void()> fn) {
    InstallGate();
    TurnScope turn;
    TurnEvent e(std::move(fn));
    QCoreApplication::sendEvent(GateRef(), &e);
}

// Where the innermost wait stands on the stack (the stack's size outside
// every wait).
size_t InnermostWaitAt() {
    const RuleState& s = Rule();
    return s.waitAt.empty() ? s.stack.size() : s.waitAt.back();
}

// A poll's tick that falls inside another window's poll takes its turn
// there, between two of its exchanges, so that polls keep their pace side
// by side; inside a person's sequence, or while a handler of its own window
// runs, it skips its turn.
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

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    InstallGate();
}

bool Application::notify(QObject* receiver, QEvent* e) {
    RuleState& s = Rule();
    bool r = false;
    const QEvent::Type t = e->type();
    if (t == QEvent::Timer && e != s.sentTick && IsPollTimer(receiver)) {
        // A periodic poll due during a wait goes at its end, after the input
        // that came with it: between this exchange and the next.
        if (InWait() && IsPeriodic(receiver))
            NoteOwed(receiver);
        else
            DeferTick(receiver);
        return true;
    }
    // A person's input is judged before anything acts on it, focus given by
    // a click included: a click refused or held moves no focus.
    const bool replayed = !s.replaying.empty() && s.replaying.back() == e;
    if (IsPersonInput(t) && !replayed && (receiver->isWidgetType() || t == QEvent::Shortcut)) {
        if (!s.droppedPresses.empty() && !IsRelease(t) && !InWait())
            ForgetDroppedPress(receiver);
        if (InWait()) {
            switch (JudgeInWait(receiver, e)) {
            case Verdict::Pass:
                break;
            case Verdict::Hold:
                HoldInput(receiver, e);
                return true;
            case Verdict::Refuse:
                RefuseInput(e);
                return true;
            case Verdict::Drop:
                return true;
            }
        } else if (IsRelease(t) && TakeDroppedPress(receiver)) {
            // The end of a press that never reached the control.
            return true;
        } else if (!s.queue.empty() && !IsStopPress(receiver, e)) {
            // What waited its turn and may go now goes before what follows
            // it (not before a stop: that acts at once, wait or none).
            RunAllNow();
        }
        // A stop that reaches its control: held input waits for its release.
        if (IsStopPress(receiver, e))
            s.liveDown = receiver;
    } else if (t == QEvent::Timer && !InWait() && !s.queue.empty() &&
               qobject_cast<QTimer*>(receiver) && WrUnderWidget(receiver)) {
        // A poll's tick that came due while the last one ran (a slow
        // line, a loaded machine) comes after what the person did during
        // the last, as the pump would have it.
        QPointer<QObject> guard(receiver);
        RunAllNow();
        if (!guard)
            return true;
    }
    {
        // A poll's tick inside another's poll: a turn of its own.
        std::optional<TurnScope> turn;
        struct TickMark {
            const QEvent* prev;
            ~TickMark() { Rule().turnTick = prev; }
        } tickMark{s.turnTick};
        if (t == QEvent::Timer && InWait()) {
            switch (TickVerdict(receiver)) {
            case TickTurn::Turn:
                turn.emplace();
                s.turnTick = e;
                break;
            case TickTurn::Owed:
                NoteOwed(receiver);
                break;
            case TickTurn::Skip:
                break;
            }
        }
        // The stops asked as a person's input came: what it starts reads
        // whether one came after it.
        std::optional<PressScope> press;
        if (IsPersonInput(t) && (receiver->isWidgetType() || t == QEvent::Shortcut))
            press.emplace(MarkOfInput(receiver, e, replayed ? s.replayMarks.back() : s.stops));
        const bool fromLoop = e->spontaneous() || t == QEvent::Timer || t == QEvent::MetaCall ||
                              t == QEvent::DeferredDelete || t >= QEvent::User ||
                              t == QEvent::SockAct || t == QEvent::UpdateRequest ||
                              t == QEvent::LayoutRequest || t == QEvent::Quit;
        // A poll's tick that runs (outside every wait, or as a turn): whether
        // it sent anything tells whether its window polls.
        QPointer<QObject> pollTick;
        if (t == QEvent::Timer && IsPollTimer(receiver) && (!InWait() || turn))
            pollTick = receiver;
        const quint64 sentBefore = s.requests;
        s.stack.push_back({receiver, t, e, fromLoop});
        struct Pop {
            ~Pop() {
                RuleState& r = Rule();
                r.stack.pop_back();
                if (r.ended && r.stack.size() <= r.endedBase)
                    r.ended = false;
            }
        } pop;
        try {
            r = QApplication::notify(receiver, e);
        } catch (const WaitStop&) {
            // Every handler of the program's runs inside its own catch: one
            // that comes here has crossed Qt's frames.
            NoteArrival("the wait rule's end of a handler");
            HandlerException();
        }
        if (pollTick)
            NoteTickSent(pollTick, sentBefore);
    }
    // The polls owed a turn inside another's go once no handler runs, in the
    // loop's next pass.
    if (s.stack.empty() && !s.owed.empty()) {
        std::vector<QPointer<QObject>> owed;
        owed.swap(s.owed);
        for (const QPointer<QObject>& o : owed)
            if (o)
                DeferTick(o);
    }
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
    return r;
}

int DispatchDepth() {
    return int(Rule().stack.size());
}

int HandlerDepth() {
    // A tick put off to the next pass of the loop is dispatched as the loop
    // would have: its carrier is no handler.
    const QObject* gate = GateRef();
    int n = 0;
    for (const DispatchEntry& d : Rule().stack)
        if (d.receiver != gate || d.type != DeferredTick::Type())
            ++n;
    return n;
}

namespace {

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

} // namespace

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

namespace {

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

} // namespace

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

namespace {

// A person's press or action waits its turn (input that starts no exchange
// is left out: it waits for the pass's end).
bool PersonWaits() {
    for (const Held& h : Rule().queue)
        if (h.person && h.cuts && h.target)
            return true;
    return false;
}

} // namespace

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

// The innermost wait is that of a timer's poll (a person's action then
// waits its turn rather than being refused).
static bool InTickWait() {
    return InWait() && Rule().tick;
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

namespace {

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

} // namespace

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

void PollYields(QTimer* timer) {
    timer->setProperty(kYields, true);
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

void SetTurnState(std::function<std::function<void()>()> save) {
    Rule().turnState = std::move(save);
}

void ActsDuringWaits(QWidget* control) {
    control->setProperty(kActs, true);
}

void ShiftStops(QWidget* page) {
    page->setProperty(kShiftStops, true);
}

void StartsNoExchange(QObject* o) {
    o->setProperty(kNoExchange, true);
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
