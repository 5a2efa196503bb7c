// A person's input during a wait, judged before anything acts on it: let
// through at once when it starts no exchange (or answers a question that is
// up), held for the end of a poll's pass, refused with the busy note, or
// dropped where it would do nothing without a wait; and the stops it came
// after, which what it starts reads.
#include "platform/waitrule_state.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractPrintDialog>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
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
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>

#include <algorithm>

namespace platform::rule {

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

bool PersonsInput(const QObject* receiver, const QEvent* e) {
    const QEvent::Type t = e->type();
    return IsPersonInput(t) && (receiver->isWidgetType() || t == QEvent::Shortcut);
}

// The held input now played back: it was judged as it came.
bool Replayed(const QEvent* e) {
    const RuleState& s = Rule();
    return !s.replaying.empty() && s.replaying.back() == e;
}

bool InputTaken(QObject* receiver, QEvent* e) {
    RuleState& s = Rule();
    const QEvent::Type t = e->type();
    if (!PersonsInput(receiver, e) || Replayed(e))
        return false;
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
    return false;
}

std::optional<unsigned> PressMarkFor(QObject* receiver, const QEvent* e) {
    if (!PersonsInput(receiver, e))
        return std::nullopt;
    const RuleState& s = Rule();
    return MarkOfInput(receiver, e, Replayed(e) ? s.replayMarks.back() : s.stops);
}

} // namespace platform::rule

namespace platform {

using namespace rule;

void ActsDuringWaits(QWidget* control) {
    control->setProperty(kActs, true);
}

void ShiftStops(QWidget* page) {
    page->setProperty(kShiftStops, true);
}

void StartsNoExchange(QObject* o) {
    o->setProperty(kNoExchange, true);
}

} // namespace platform
