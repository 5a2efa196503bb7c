#include "interference_observe.h"
#include "dispatches.h"

#include "platform/windows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QAbstractSpinBox>
#include <QMenu>
#include <QMdiSubWindow>
#include <QAbstractPrintDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QWindow>
#include <QMouseEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <utility>

namespace itest {

namespace {

bool UnderWidget(const QObject* o) {
    for (o = o->parent(); o; o = o->parent())
        if (o->isWidgetType())
            return true;
    return false;
}

bool IsModifier(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

std::string Met(int wait, bool tick) {
    return wait == 0 ? "outside any wait" : "at wait " + std::to_string(wait) + (tick ? " (a poll's)" : "");
}

std::string Met(const Input& in) {
    return Met(in.wait, in.tick) + (in.inModal ? " in the modal window up" : "");
}

} // namespace

QString Face(QWidget* w, QPoint local) {
    QString f;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        f = b->text() + (!b->isCheckable() ? QString() : b->isChecked() ? QStringLiteral("|on") : QStringLiteral("|off"));
    else if (auto* c = qobject_cast<QComboBox*>(w))
        f = QStringLiteral("%1/%2|").arg(c->currentIndex()).arg(c->count()) + c->currentText();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        f = s->text();
    else if (auto* m = qobject_cast<QMenu*>(w)) {
        const QAction* a = m->actionAt(local);
        f = a ? a->text() + (a->isEnabled() ? QStringLiteral("|on") : QStringLiteral("|off")) : QString();
    } else if (auto* v = qobject_cast<QAbstractItemView*>(w->parentWidget()); v && v->viewport() == w) {
        const QModelIndex i = v->indexAt(local);
        f = QStringLiteral("%1,%2|").arg(i.row()).arg(i.column()) + i.data().toString();
    }
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QString::fromLatin1(w->metaObject()->className()) + ' ' + f +
           QStringLiteral(" at %1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height());
}

QString OwnerOf(const QObject* o) {
    for (; o; o = o->parent())
        if (o->isWidgetType())
            if (const QString n = platform::WindowName(static_cast<const QWidget*>(o));
                !n.isEmpty())
                return n;
    return QString();
}

namespace {

// The controls that act while their window waits, by window, as the
// windows' designs give them: a Stop, an End, a Close or a Quit that only
// sets what the waiting handler reads, and what only changes what the next
// poll sends. A name ending in "(" stands for every control of that array.
const std::map<QString, QStringList>& ActingControls() {
    static const std::map<QString, QStringList> t = {
        {QStringLiteral("graph2_frm"),
         {QStringLiteral("BtnStop"), QStringLiteral("BtnQuit"), QStringLiteral("txtHardName")}},
        {QStringLiteral("paralist2_frm"), {QStringLiteral("Command1")}},
        {QStringLiteral("paramet_frm"), {QStringLiteral("Command1_7")}},
        {QStringLiteral("debugmod_frm"), {QStringLiteral("Command1(1)")}},
        {QStringLiteral("ampprmoni1_frm"),
         {QStringLiteral("Command1"), QStringLiteral("Command1(1)")}},
        {QStringLiteral("ampprmoni2_frm"),
         {QStringLiteral("Command1"), QStringLiteral("Command1(1)")}},
        {QStringLiteral("ampprmonitrq_frm"),
         {QStringLiteral("Command1"), QStringLiteral("Command1(1)")}},
        {QStringLiteral("motor_frm"), {QStringLiteral("Command1")}},
        {QStringLiteral("posope_frm"),
         {QStringLiteral("Command1(2)"), QStringLiteral("Command1(3)")}},
        {QStringLiteral("doout_frm"),
         {QStringLiteral("Option1("), QStringLiteral("Command2("), QStringLiteral("Command1")}},
        {QStringLiteral("stepsend_frm"),
         {QStringLiteral("Command1(1)"), QStringLiteral("Command1(2)")}},
        {QStringLiteral("prgope_frm"),
         {QStringLiteral("Command1(1)"), QStringLiteral("Command1(3)")}},
        {QStringLiteral("jogope_frm"),
         {QStringLiteral("Command1(0)"), QStringLiteral("Command1(1)")}},
        {QStringLiteral("poszq5k_frm"), {QStringLiteral("Command2")}},
        {QStringLiteral("prgtest_frm"), {QStringLiteral("Check1("), QStringLiteral("Command1(0)")}},
        {QStringLiteral("prgope2_frm"), {QStringLiteral("Command1(4)")}},
        {QStringLiteral("prgope3_frm"), {QStringLiteral("Command1")}},
        {QStringLiteral("gainsearch_frm"),
         {QStringLiteral("Command1(1)"), QStringLiteral("Command1(2)"),
          QStringLiteral("Command2(0)"), QStringLiteral("Command2(1)")}},
        {QStringLiteral("TjkMoni_frm"), {QStringLiteral("Command1(2)")}},
        {QStringLiteral("alarmdsp_frm"), {QStringLiteral("Command1(2)")}},
        {QStringLiteral("manadat_frm"), {QStringLiteral("Command1")}},
    };
    return t;
}

// The windows that poll the amplifier on a timer of their own.
const QStringList& PollingWindows() {
    static const QStringList t = {
        QStringLiteral("monidsp_frm"),    QStringLiteral("highmoni_frm"),
        QStringLiteral("TjkMoni_frm"),    QStringLiteral("alarm_frm"),
        QStringLiteral("alarmhis_frm"),   QStringLiteral("didodsp_frm"),
        QStringLiteral("funcdsp_frm"),    QStringLiteral("funcdsp2_frm"),
        QStringLiteral("absdata_frm"),    QStringLiteral("inertia_frm"),
        QStringLiteral("unitlst_frm"),    QStringLiteral("vcauto_frm"),
        QStringLiteral("jogope_frm"),     QStringLiteral("posope_frm"),
        QStringLiteral("stepsend_frm"),   QStringLiteral("doout_frm"),
        QStringLiteral("motor_frm"),      QStringLiteral("prgope_frm"),
        QStringLiteral("prgope3_frm"),    QStringLiteral("prgtest_frm"),
        QStringLiteral("closedfc_frm"),   QStringLiteral("closedre_frm"),
        QStringLiteral("debugmod_frm"),   QStringLiteral("ampprmoni1_frm"),
        QStringLiteral("ampprmoni2_frm"), QStringLiteral("ampprmonitrq_frm"),
        QStringLiteral("tunreal_frm"),
    };
    return t;
}

} // namespace

bool ActsDuringWaits(const QWidget* control) {
    const QString window = OwnerOf(control);
    const auto it = ActingControls().find(window);
    if (it == ActingControls().end())
        return false;
    // The control itself, or the control a part of it belongs to (a radio
    // button's, a box's), up to the window.
    for (const QObject* o = control;
         o && platform::WindowName(qobject_cast<const QWidget*>(o)).isEmpty(); o = o->parent()) {
        const QString n = o->objectName();
        for (const QString& c : it->second)
            if (n == c || (c.endsWith('(') && n.startsWith(c)))
                return true;
    }
    return false;
}

bool Polls(const QString& window) {
    return PollingWindows().contains(window);
}

Observer::Observer(sim::AmpSim& amp) : wire_(amp, {}, false) {
    // Seen at the first event inside the wait, before this filter follows it.
    wire_.seen = [this](const testsupport::WireWaits::Wait& w) { AtWireWait(w); };
    // The action runs as the event the simulator posted, in that wait.
    wire_.atWait = [this](const testsupport::WireWaits::Wait& w) {
        const auto it = actions_.find(w.number);
        if (it == actions_.end())
            return;
        const std::function<void()> a = std::move(it->second);
        actions_.erase(it);
        ++actionWaits;
        a();
    };
    qApp->installEventFilter(this);
}

Observer::~Observer() {
    qApp->removeEventFilter(this);
}

Observer::Frame& Observer::FrameAt(int depth) {
    frames_.resize(size_t(depth));
    return frames_[size_t(depth) - 1];
}

void Observer::AtWireWait(const testsupport::WireWaits::Wait& w) {
    // The first event inside the wait is being dispatched now, one level
    // above the handler that sent the requests and waits for the reply.
    const size_t d = size_t(std::max(0, apptest::DispatchesNow() - 1));
    QByteArray last;
    for (const sim::LogEntry& e : w.requests) {
        // The same frame again: sent anew after a silence or a damaged reply.
        if (e.bytes == last)
            continue;
        last = e.bytes;
        Sent(e.cmd, e.data, d);
    }
    AtWait(d, w.number);
}

void Observer::AtWait(size_t d, int number) {
    ++allWaits;
    EndWaitsFrom(d);
    // The handler waiting is a timer's, as this observer saw it come.
    const Frame* f = d > 0 && d <= frames_.size() ? &frames_[d - 1] : nullptr;
    const bool tickWait = f && f->tickEvent;
    const bool poll = tickWait && !f->form.isEmpty();
    if (poll && !Polls(f->form) && !unlisted_.contains(f->form)) {
        unlisted_ << f->form;
        problems.push_back(
            "the window " + Str(f->form) +
            " polls the amplifier, which the test's table of polling windows does not say");
    }
    waitMarks_.push_back({d, allWaits, poll, poll ? f->form : QString()});
    // A tick of a poll that ran before the driver was pressed is not the
    // driver's: it gets no number of the driver's.
    const bool foreign = tickWait && Foreign(f->timer);
    if (!foreign)
        ++waits;
    if (tickWait && f->serial != lastTickSerial_) {
        lastTickSerial_ = f->serial;
        ++ticks;
        if (!foreign) {
            tickStarts.push_back(waits);
            ++startedTicks_[f->timer];
        }
        CheckHeld(false);
    }
    modalAtWait_[allWaits] = QApplication::activeModalWidget();
    if (!action_ || !at_(foreign ? 0 : waits, poll))
        return;
    actions_[number] = action_;
    if (once_)
        StopActing();
}

void Observer::EndWaitsFrom(size_t depth) {
    while (!waitMarks_.empty() && waitMarks_.back().depth >= depth)
        waitMarks_.pop_back();
}

bool Observer::InWait() const {
    return !waitMarks_.empty() && size_t(apptest::DispatchesNow()) > waitMarks_.back().depth;
}

int Observer::CurrentWait() const {
    return InWait() ? waitMarks_.back().id : 0;
}

bool Observer::InPollWait(QString* form) const {
    if (!InWait() || !waitMarks_.back().poll)
        return false;
    if (form)
        *form = waitMarks_.back().form;
    return true;
}

void Observer::ForeignNow() {
    foreign_.clear();
    startedTicks_.clear();
    fired_.clear();
    for (QWidget* w : QApplication::topLevelWidgets())
        for (QTimer* t : w->findChildren<QTimer*>())
            if (t->isActive())
                foreign_[t] = t->timerId();
}

bool Observer::Foreign(QTimer* t) const {
    const auto it = foreign_.find(t);
    return t && it != foreign_.end() && it->second == t->timerId();
}

bool Observer::StartedPollsTicked(int n) const {
    for (QWidget* w : QApplication::topLevelWidgets())
        for (QTimer* t : w->findChildren<QTimer*>()) {
            if (!t->isActive() || Foreign(t))
                continue;
            const auto ticked = startedTicks_.find(t);
            const auto fired = fired_.find(t);
            const int k = ticked == startedTicks_.end() ? 0 : ticked->second;
            const int f = fired == fired_.end() ? 0 : fired->second;
            if (k < n && !(k == 0 && f >= 3))
                return false;
        }
    return true;
}

void Observer::Sent(const QByteArray& cmd, const QByteArray& data, size_t at) {
    // Sent by the handler at depth `at`, which waits for the reply now; sent
    // while a wait below runs events: a stop's or a poll's turn between two
    // exchanges (one asked for otherwise is refused, never sent). The
    // handler that sends has ended any wait of its own.
    EndWaitsFrom(at);
    const QString text = QString::fromLatin1(cmd + ' ' + data);
    const size_t d = std::min(at, frames_.size());
    SentRequest r{text, d == 0 ? By::Nobody : frames_[d - 1].by,
                  d == 0 ? QString() : frames_[d - 1].form};
    if (d > 0 && (r.by == By::Person || r.by == By::Driver) && frames_[d - 1].serial > 0 &&
        size_t(frames_[d - 1].serial) <= inputs.size())
        r.input = frames_[d - 1].serial - 1;
    r.wait = waitMarks_.empty() ? 0 : waitMarks_.back().id;
    if (r.by == By::Tick) {
        ++pollRequests_;
        pollRequestsAt_[r.form] = pollRequests_;
    }
    sent.push_back(r);
}

By Observer::Current() const {
    const size_t d = std::min(size_t(apptest::DispatchesNow()), frames_.size());
    return d == 0 ? By::Nobody : frames_[d - 1].by;
}

void Observer::ActAt(std::function<bool(int, bool)> at, std::function<void()> action, bool onlyOnce) {
    at_ = std::move(at);
    action_ = std::move(action);
    once_ = onlyOnce;
}

void Observer::StopActing() {
    at_ = nullptr;
    action_ = nullptr;
}

static bool Overtaken(const Input& in, int modalShows);

void Observer::Person(const QString& what, bool driver, const std::function<void()>& fn, Does does) {
    struct Saved {
        Observer* o;
        bool scoped;
        size_t from;
        QString what;
        bool driver;
        Does does;
        ~Saved() {
            o->scoped_ = scoped;
            o->scopeFrom_ = from;
            o->scopeWhat_ = what;
            o->scopeDriver_ = driver;
            o->scopeDoes_ = does;
        }
    } saved{this, scoped_, scopeFrom_, scopeWhat_, scopeDriver_, scopeDoes_};
    scoped_ = true;
    scopeFrom_ = inputs.size();
    scopeWhat_ = what;
    scopeDriver_ = driver;
    scopeDoes_ = does;
    fn();
    // What the person did in the scope has been judged and, where it
    // passed, delivered: what reaches a widget later comes again. What was
    // meant to act at once has.
    for (size_t i = scopeFrom_; i < inputs.size(); ++i) {
        Input& in = inputs[i];
        in.open = false;
        if (in.AtOnce() && !in.passed && !in.reported && !Overtaken(in, modalShows_)) {
            in.reported = true;
            problems.push_back("the press \"" + Str(in.what) + "\" on " + Str(in.face) + ", " + Met(in) +
                               ", did not act at once");
        }
    }
}

Input* Observer::Scoped() {
    if (!scoped_)
        return nullptr;
    inputs.push_back({});
    Input& in = inputs.back();
    in.what = scopeWhat_;
    in.driver = scopeDriver_;
    in.does = scopeDoes_;
    return &in;
}

// The widget the window system's press at `pos` of `window` goes to, as
// the window hands it on: an open menu or list takes it, else the widget
// under the pointer.
static QWidget* MouseTarget(QObject* window, QPoint pos) {
    auto* win = qobject_cast<QWindow*>(window);
    QWidget* top = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == win)
            top = w;
    if (!top)
        return nullptr;
    if (QWidget* popup = QApplication::activePopupWidget()) {
        const QPoint at = popup->mapFromGlobal(top->mapToGlobal(pos));
        QWidget* c = popup->rect().contains(at) ? popup->childAt(at) : nullptr;
        return c ? c : popup;
    }
    QWidget* c = top->childAt(pos);
    return c ? c : top;
}

// The widget a key goes to: an open menu's, else the one with the focus.
static QWidget* KeyTarget(QObject* window) {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* g = QWidget::keyboardGrabber())
        return g;
    if (QWidget* f = QApplication::focusWidget())
        return f;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

// What the press met as the program judged it, before anything acted on
// it, with the modal window that was up when the wait began.
void Observer::Judge(Input& in, QWidget* w, QPoint at) {
    in.reached = w != nullptr;
    in.at = at;
    if (!w)
        return;
    in.receiver = w;
    in.at = at;
    in.face = Face(w, at);
    in.usable = w->isEnabled() && w->isVisible();
    in.acting = ActsDuringWaits(w) || qobject_cast<QMdiSubWindow*>(w);
    // What the press meets is what it does: one that lands on an open menu
    // (one left open takes the next click) only moves through or closes
    // menus, whatever it was aimed at; one aimed at an entry, a list or a
    // scroll bar that lands on something else (a window that came in
    // front) is a press on that.
    bool menus = false;
    for (const QObject* p = w; p; p = p->parent())
        menus = menus || qobject_cast<const QMenu*>(p) || p->inherits("QMenuBar");
    if (in.does == Does::Exchange && menus)
        in.does = Does::Nothing;
    QWidget* parent = w->parentWidget();
    auto* view = qobject_cast<QAbstractItemView*>(parent);
    const bool quiet = menus || qobject_cast<QLineEdit*>(w) || qobject_cast<QScrollBar*>(w) ||
                       qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(parent) ||
                       (view && view->viewport() == w);
    if (in.does == Does::Nothing && !quiet && !in.key)
        in.does = Does::Exchange;
    // An entry of a list box's open list: its choice is the release.
    bool list = false;
    for (const QObject* p = w; p; p = p->parent())
        list = list || p->inherits("QComboBoxPrivateContainer");
    if (in.does == Does::Exchange && quiet && !in.key && !list && !qobject_cast<QComboBox*>(w))
        in.does = Does::Nothing;
    const bool waiting = InWait();
    QWidget* modal = QApplication::activeModalWidget();
    const bool inside = modal && (modal == w || modal->isAncestorOf(w));
    // A question that is up takes its input at once during any wait (a
    // message box, a file or print dialog), and so does a modal window that
    // came up during this wait.
    const bool answers = qobject_cast<QMessageBox*>(modal) || qobject_cast<QFileDialog*>(modal) ||
                         qobject_cast<QAbstractPrintDialog*>(modal);
    in.wait = CurrentWait();
    in.inModal = inside && (answers || !waiting || modal != modalAtWait_[in.wait]);
    in.blocked = modal && !inside;
    in.tick = InPollWait(&in.pollOf);
    in.ownPoll = in.tick && OwnerOf(w) == in.pollOf;
    in.tickAt = ticks;
    in.sentAt = sent.size();
}

// A modal window shown since the press: what was meant before it has gone
// stale for the windows behind it.
static bool Overtaken(const Input& in, int modalShows) {
    if (modalShows == in.modalsAt)
        return false;
    QWidget* m = QApplication::activeModalWidget();
    return !in.receiver || !m || !(m == in.receiver || m->isAncestorOf(in.receiver));
}

void Observer::NotePress(QObject* o, QEvent* e) {
    Frame& f = FrameAt(apptest::DispatchesNow());
    const QEvent::Type t = e->type();
    const bool key = t == QEvent::KeyPress || t == QEvent::KeyRelease;
    long index = -1;
    bool again = false;
    if (!o->isWidgetType()) {
        // The window system's event, as the window gets it: the program
        // judges it only where the window hands it on to a widget. A new
        // key, whatever object it comes in (often the last one's place), is
        // not the last one going on.
        if (t == QEvent::KeyPress)
            lastKey_ = nullptr;
        if (!scoped_)
            return;
        if (key) {
            const auto* ke = static_cast<QKeyEvent*>(e);
            if (t == QEvent::KeyPress) {
                Input* in = Scoped();
                in->key = true;
                in->keyCode = ke->key();
                in->stamp = ke->timestamp();
                in->modifier = IsModifier(ke->key());
                Judge(*in, KeyTarget(o), {});
                in->modalsAt = modalShows_;
                index = long(inputs.size()) - 1;
            } else {
                for (size_t i = inputs.size(); i-- > scopeFrom_ && index < 0;)
                    if (inputs[i].key && inputs[i].keyCode == ke->key())
                        index = long(i);
            }
        } else {
            const auto* me = static_cast<QMouseEvent*>(e);
            if (t == QEvent::MouseButtonPress) {
                Input* in = Scoped();
                in->stamp = me->timestamp();
                QWidget* w = MouseTarget(o, me->position().toPoint());
                const QPoint at = w ? w->mapFromGlobal(me->globalPosition().toPoint()) : QPoint();
                Judge(*in, w, at);
                in->modalsAt = modalShows_;
                index = long(inputs.size()) - 1;
            } else if (inputs.size() > scopeFrom_) {
                index = long(inputs.size()) - 1;
            }
            if (index >= 0)
                stamps_[me->timestamp()] = size_t(index);
        }
    } else if (key) {
        // A key the widget gets: the one just typed, or one held back, which
        // comes again with its own time stamp.
        const auto* ke = static_cast<QKeyEvent*>(e);
        for (size_t i = inputs.size(); i-- > 0 && index < 0;)
            if (inputs[i].key && inputs[i].keyCode == ke->key() && inputs[i].stamp == ke->timestamp())
                index = long(i);
        // A key a widget leaves goes on to its parents as the same event
        // (later too, after what its handler let run).
        const bool onwards = e == lastKey_ || (index >= 0 && inputs[size_t(index)].event == e);
        if (t == QEvent::KeyPress)
            lastKey_ = e;
        if (index >= 0 && t == QEvent::KeyPress && !onwards) {
            Input& in = inputs[size_t(index)];
            if (in.open && !in.passed) {
                in.passed = true;
                in.event = e;
                in.reachedAt = std::min(in.reachedAt, sent.size());
                ActedAtOnce(in);
            } else {
                again = true;
            }
        }
    } else {
        const auto* me = static_cast<QMouseEvent*>(e);
        if (auto it = stamps_.find(me->timestamp()); it != stamps_.end())
            index = long(it->second);
        if (index >= 0 && t == QEvent::MouseButtonPress && o == inputs[size_t(index)].receiver) {
            Input& in = inputs[size_t(index)];
            if (in.open && !in.passed) {
                in.passed = true;
                in.reachedAt = std::min(in.reachedAt, sent.size());
                ActedAtOnce(in);
            } else {
                again = true;
            }
        }
    }
    if (index < 0)
        return;
    Input& in = inputs[size_t(index)];
    f.by = in.driver ? By::Driver : By::Person;
    f.serial = 1 + index;
    if (in.driver && atDriverPress && !o->isWidgetType() && (t == QEvent::MouseButtonPress || t == QEvent::KeyPress))
        std::exchange(atDriverPress, nullptr)();
    if (!again)
        return;
    ++in.replays;
    in.reachedAt = std::min(in.reachedAt, sent.size());
    // A key that only moves through menus may reach them twice (a menu
    // hands it on to the bar that opened it).
    if ((in.replays == 1 && !in.passed && in.Exchanges()) || in.reported ||
        (in.key && in.does == Does::Nothing))
        return;
    in.reported = true;
    problems.push_back("the press \"" + Str(in.what) + "\" on " + Str(in.face) + ", " +
                       (in.usable ? "" : "disabled or hidden, ") + Met(in) +
                       (in.passed ? ", which reached it then," : "") + " reached it again " +
                       Met(CurrentWait(), InPollWait()));
}

// A press the person expects to be held back or refused that reached its
// control at once (it acts there and then).
void Observer::ActedAtOnce(Input& in) {
    if (in.reported || in.does != Does::Exchange || !(in.Held() || in.Refused()))
        return;
    // A press on an entry of a list box's open list only marks it: the
    // entry let go on is the choice.
    for (const QObject* p = in.receiver; p; p = p->parent())
        if (p->inherits("QComboBoxPrivateContainer"))
            return;
    in.reported = true;
    problems.push_back(
        "the press \"" + Str(in.what) + "\" on " + Str(in.face) + ", " + Met(in) +
        ", acted at once where " +
        (in.Held() ? "it was to wait for the poll's tick to end" : "it was to be refused"));
}

bool Observer::eventFilter(QObject* o, QEvent* e) {
    apptest::Reached(o, e);
    // Requests that came in since the last event: this is the first event
    // of their wait.
    wire_.Look();
    const int d = apptest::DispatchesNow();
    if (d <= 0)
        return false;
    // An event at the depth of a handler that waited (or below it): that
    // handler has gone on, and its wait is over.
    EndWaitsFrom(size_t(d));
    struct Owner {
        Observer* self;
        int d;
        QObject* o;
        ~Owner() {
            if (d >= 1 && size_t(d) <= self->frames_.size())
                self->frames_[size_t(d) - 1].owner = OwnerOf(o);
        }
    } owner{this, d, o};
    // What is not a handler of its own runs for the one below it.
    const Frame parent = d >= 2 && size_t(d - 1) <= frames_.size() ? frames_[size_t(d) - 2] : Frame{};
    switch (e->type()) {
    case QEvent::Timer: {
        Frame& f = FrameAt(d);
        auto* timer = qobject_cast<QTimer*>(o);
        f.tickEvent = timer != nullptr;
        f.by = timer && UnderWidget(timer) ? By::Tick : By::Other;
        f.serial = ++serial_;
        f.form = timer ? OwnerOf(timer) : QString();
        f.timer = timer;
        if (timer && !Foreign(timer))
            ++fired_[timer];
        if (timer && !f.form.isEmpty())
            NoteTick(timer, f.form, d);
        break;
    }
    case QEvent::MetaCall: {
        Frame& f = FrameAt(d);
        f = {By::Other, false, ++serial_, {}, {}};
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        FrameAt(d) = {parent.by, false, parent.serial, parent.form, {}};
        NotePress(o, e);
        break;
    case QEvent::Show:
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() &&
            static_cast<QWidget*>(o)->windowModality() != Qt::NonModal)
            ++modalShows_;
        FrameAt(d) = {parent.by, false, parent.serial, parent.form, {}};
        break;
    case QEvent::FocusOut:
        if (o->isWidgetType()) {
            FrameAt(d) = {By::Leave, false, ++serial_, {}, {}};
            leaves.push_back({static_cast<QWidget*>(o), InWait()});
            break;
        }
        [[fallthrough]];
    default:
        // The program's own events (the rule's pump of what waited its turn).
        if (e->type() >= QEvent::User)
            FrameAt(d) = {By::Other, false, ++serial_, {}, {}};
        else
            FrameAt(d) = {parent.by, false, parent.serial, parent.form, {}};
        break;
    }
    return false;
}

// A held press that would still act: dropped, as it must be, where what
// was pressed has changed or a question came up in front of it meanwhile;
// a key where the focus left its window.
bool Observer::StillMeant(const Input& in) const {
    QWidget* w = in.receiver;
    if (!w || !w->isEnabled() || !w->isVisible() || Overtaken(in, modalShows_))
        return false;
    return in.key
               ? QApplication::focusWidget() && QApplication::focusWidget()->window() == w->window()
               : Face(w, in.at) == in.face;
}

int Observer::StillHeld() const {
    return int(std::count_if(inputs.begin(), inputs.end(), [this](const Input& in) {
        return in.Held() && !in.reported && in.replays == 0 && !in.passed && StillMeant(in);
    }));
}

void Observer::CheckHeld(bool final) {
    for (Input& in : inputs) {
        // A press that reached its control at once (a list box's list opened)
        // has its choice in its release, which the observer does not follow.
        if (in.reported || !in.Held() || in.replays > 0 || in.passed || (!final && ticks <= in.tickAt + 2))
            continue;
        in.reported = true;
        if (!StillMeant(in))
            continue;
        (final ? problems : late)
            .push_back("the press \"" + Str(in.what) + "\" on " + Str(in.face) + ", held at wait " +
                       std::to_string(in.wait) + " of a poll, " +
                       (final ? std::string("never ran")
                              : std::string("did not run within two poll ticks")));
    }
}

void Observer::CheckInTurn() {
    for (Input& in : inputs) {
        if (in.reported || !in.InTurn())
            continue;
        if (in.reachedAt == size_t(-1)) {
            // Dropped, as it must be, where what was pressed has changed.
            QWidget* w = in.receiver;
            if (!w || !w->isEnabled() || !w->isVisible() || Overtaken(in, modalShows_) ||
                (!in.key && Face(w, in.at) != in.face))
                continue;
            in.reported = true;
            problems.push_back("the press \"" + Str(in.what) + "\" on " + Str(in.face) + ", " +
                               Met(in) + " of " + Str(in.pollOf) + ", never acted");
            continue;
        }
        QStringList before;
        for (size_t i = in.sentAt; i < in.reachedAt && i < sent.size(); ++i)
            if (sent[i].by == By::Tick)
                before << sent[i].text + QStringLiteral(" (") + sent[i].form + ')';
        if (before.isEmpty())
            continue;
        in.reported = true;
        problems.push_back("the press \"" + Str(in.what) + "\" on " + Str(in.face) + ", " +
                           Met(in) + " of " + Str(in.pollOf) + ", acted only after the polls' " +
                           Str(before.join(", ")));
    }
}

QStringList Observer::ByDriver() const {
    QStringList out;
    for (const SentRequest& s : sent)
        if (s.by == By::Driver)
            out << s.text;
    return out;
}

// A poll's tick that comes due while another window's poll waits takes
// its turn there, between two exchanges, by its share of the line: polls
// keep their pace side by side. One that comes then and does not run, time
// after time, is starved.
// (Inside its own window's handler, or a person's sequence, it may wait.)
// More requests of other windows' polls than a few passes of theirs hold.
constexpr size_t kStarved = 200;

void Observer::NoteTick(QTimer* timer, const QString& form, int depth) {
    Turns& t = turns_[timer];
    if (!t.watched) {
        t.watched = true;
        t.timer = timer;
        pollRequestsAt_.emplace(form, pollRequests_); // counted from its first tick
        QObject::connect(timer, &QTimer::timeout, this,
                         [this, timer] { turns_[timer].due = false; });
    }
    // Polls take turns by their share of the line: one may be passed over
    // while the others have had less of it (a one-item poll beside one of
    // sixteen items passes the long one over for its pass's length). Their
    // shares are checked where windows poll together; here only a poll that
    // is passed over while the others' polls have sent many requests since
    // its last (the line is theirs).
    if (t.due && !t.reported) {
        const auto last = pollRequestsAt_.find(form);
        const size_t since = pollRequests_ - (last == pollRequestsAt_.end() ? 0 : last->second);
        if (since > kStarved) {
            t.reported = true;
            problems.push_back("the poll of " + Str(form) +
                               " was passed over while other windows' polls sent " +
                               std::to_string(since) + " requests since its last");
        }
    }
    t.due = false;
    // Is another window's poll waiting below, and none of this window's?
    if (!InPollWait())
        return;
    bool other = false;
    for (int k = 0; k + 1 < depth && k < int(frames_.size()); ++k) {
        if (frames_[size_t(k)].form == form || frames_[size_t(k)].owner == form)
            return;
        other = other || (frames_[size_t(k)].tickEvent && !frames_[size_t(k)].form.isEmpty());
    }
    t.due = other;
}

QStringList Observer::ByPersonOrLeave() const {
    QStringList out;
    for (const SentRequest& s : sent)
        if (s.by == By::Person || s.by == By::Leave)
            out << s.text;
    return out;
}

} // namespace itest
