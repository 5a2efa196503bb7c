#include "interference_observe.h"

#include "platform/waitrule.h"
#include "platform/windows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

#include <utility>

namespace itest {

namespace {

bool Marked(const QObject* o, const char* mark) {
    for (; o; o = o->parent())
        if (o->property(mark).toBool())
            return true;
    return false;
}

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

std::string Met(int wait, bool tick, bool queued) {
    if (wait == 0)
        return queued ? "after a wait, with a press held before it" : "outside any wait";
    return "at wait " + std::to_string(wait) + (tick ? " (a poll's)" : "");
}

std::string Met(const Input& in) {
    return Met(in.wait, in.tick, in.queued) + (in.inModal ? " in the modal window up" : "");
}

} // namespace

QString Face(QWidget* w, QPoint local) {
    QString f = QString::fromLatin1(w->metaObject()->className());
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        f += ' ' + b->text() + (b->isChecked() ? QStringLiteral(" on") : QString());
    else if (auto* c = qobject_cast<QComboBox*>(w))
        f += ' ' + c->currentText();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        f += ' ' + e->text();
    else if (auto* v = qobject_cast<QAbstractItemView*>(w->parentWidget()); v && v->viewport() == w)
        f += ' ' + v->indexAt(local).data().toString();
    const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
    return f + QStringLiteral(" at %1,%2").arg(at.x()).arg(at.y());
}

Observer::Observer() {
    qApp->installEventFilter(this);
    sslink::SetWaitWatcher(this);
}

Observer::~Observer() {
    sslink::SetWaitWatcher(nullptr);
    qApp->removeEventFilter(this);
}

Observer::Frame& Observer::FrameAt(int depth) {
    frames_.resize(size_t(depth));
    return frames_[size_t(depth) - 1];
}

void Observer::AtWait() {
    ++waits;
    const size_t d = size_t(platform::DispatchDepth());
    // The rule's own test: the handler waiting is a timer's.
    const bool tickWait = d > 0 && d <= frames_.size() && frames_[d - 1].tickEvent;
    if (tickWait && frames_[d - 1].serial != lastTickSerial_) {
        lastTickSerial_ = frames_[d - 1].serial;
        ++ticks;
        CheckHeld(false);
    }
    if (platform::PendingAfterWaits() == 0)
        zeroPendingTick = ticks;
    modalAtWait_[waits] = QApplication::activeModalWidget();
    if (!action_ || !at_(waits, tickWait))
        return;
    std::function<void()> a = action_;
    if (once_)
        StopActing();
    QMetaObject::invokeMethod(
        this,
        [this, a] {
            actionMetTick = actionMetTick || platform::InTickWait();
            ++actionWaits;
            a();
        },
        Qt::QueuedConnection);
}

void Observer::Sent(const QByteArray& cmd, const QByteArray& data, int depth) {
    const QString text = QString::fromLatin1(cmd + ' ' + data);
    if (depth > 0)
        nested << text;
    sent.push_back({text, Current()});
}

void Observer::Refused(const QByteArray& cmd, const QByteArray& data) {
    nested << QString::fromLatin1(cmd + ' ' + data);
}

By Observer::Current() const {
    const size_t d = std::min(size_t(platform::DispatchDepth()), frames_.size());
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

void Observer::Person(const QString& what, bool driver, const std::function<void()>& fn) {
    struct Saved {
        Observer* o;
        bool scoped;
        size_t from;
        QString what;
        bool driver;
        long key;
        ~Saved() {
            o->scoped_ = scoped;
            o->scopeFrom_ = from;
            o->scopeWhat_ = what;
            o->scopeDriver_ = driver;
            o->scopeKey_ = key;
        }
    } saved{this, scoped_, scopeFrom_, scopeWhat_, scopeDriver_, scopeKey_};
    scoped_ = true;
    scopeFrom_ = inputs.size();
    scopeWhat_ = what;
    scopeDriver_ = driver;
    scopeKey_ = -1;
    fn();
}

Input* Observer::Scoped() {
    if (!scoped_)
        return nullptr;
    inputs.push_back({});
    Input& in = inputs.back();
    in.what = scopeWhat_;
    in.driver = scopeDriver_;
    return &in;
}

// The first widget a press reaches: what it met there. `modalAtWait` is the
// modal window that was up when the wait began.
static void Reached(Input& in, QWidget* w, QPoint at, int waits, int ticks, const QWidget* modalAtWait) {
    in.reached = true;
    in.receiver = w;
    in.at = at;
    in.face = Face(w, at);
    in.usable = w->isEnabled() && w->isVisible();
    in.acting = Marked(w, "servostatActsDuringWaits") || qobject_cast<QMdiSubWindow*>(w);
    in.turn = Marked(w, "servostatWaitsItsTurn");
    QWidget* modal = QApplication::activeModalWidget();
    const bool inside = modal && (modal == w || modal->isAncestorOf(w));
    // Input to a question up takes effect at once during a poll's wait (a
    // box or a window of the program's own); during another wait only in one
    // that came up during it.
    if (platform::InTickWait())
        in.inModal = inside && (qobject_cast<QMessageBox*>(modal) || !platform::WindowName(modal).isEmpty());
    else if (platform::InWait())
        in.inModal = inside && modal != modalAtWait;
    else
        in.inModal = inside;
    in.wait = platform::InWait() ? waits : 0;
    in.tick = platform::InTickWait();
    in.queued = !platform::InWait() && platform::PendingAfterWaits() > 0;
    in.tickAt = ticks;
}

void Observer::NotePress(QObject* o, QEvent* e) {
    Frame& f = FrameAt(platform::DispatchDepth());
    const QEvent::Type t = e->type();
    long index = -1;
    bool again = false;
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (t == QEvent::KeyPress && !o->isWidgetType() && scoped_) {
            // The window system's key: a new press of the person's.
            if (Input* in = Scoped()) {
                in->key = true;
                in->keyCode = key;
                in->modifier = IsModifier(key);
                scopeKey_ = long(inputs.size()) - 1;
            }
        }
        if (t == QEvent::KeyPress && o->isWidgetType()) {
            if (scopeKey_ >= 0 && !inputs[size_t(scopeKey_)].reached && inputs[size_t(scopeKey_)].keyCode == key) {
                index = scopeKey_;
                inputs[size_t(index)].stamp = static_cast<QKeyEvent*>(e)->timestamp();
                Reached(inputs[size_t(index)], static_cast<QWidget*>(o), {}, waits, ticks, modalAtWait_[waits]);
            } else {
                // A key held back comes again with its own time stamp.
                const quint64 stamp = static_cast<QKeyEvent*>(e)->timestamp();
                for (int pass = 0; pass < 2 && index < 0; ++pass)
                    for (size_t i = 0; i < inputs.size() && index < 0; ++i)
                        if (inputs[i].key && inputs[i].keyCode == key && inputs[i].reached &&
                            inputs[i].receiver == o && inputs[i].replays == 0 && long(i) != scopeKey_ &&
                            inputs[i].stamp == stamp && (pass == 1 || inputs[i].MayReplay()))
                            index = long(i);
                again = index >= 0;
            }
        } else {
            for (size_t i = inputs.size(); i-- > 0 && index < 0;)
                if (inputs[i].key && inputs[i].keyCode == key)
                    index = long(i);
        }
    } else {
        const auto* me = static_cast<QMouseEvent*>(e);
        const quint64 stamp = me->timestamp();
        auto it = stamps_.find(stamp);
        if (it == stamps_.end() && scoped_) {
            if (t == QEvent::MouseButtonPress) {
                Scoped();
                it = stamps_.emplace(stamp, inputs.size() - 1).first;
            } else if (inputs.size() > scopeFrom_) {
                it = stamps_.emplace(stamp, inputs.size() - 1).first;
            }
        }
        if (it != stamps_.end()) {
            index = long(it->second);
            Input& in = inputs[it->second];
            if (t == QEvent::MouseButtonPress && o->isWidgetType()) {
                if (!in.reached)
                    Reached(in, static_cast<QWidget*>(o), me->position().toPoint(), waits, ticks,
                            modalAtWait_[waits]);
                else
                    again = o == in.receiver;
            }
        }
    }
    if (index < 0)
        return;
    Input& in = inputs[size_t(index)];
    if (in.driver && in.reached && !again && !in.replays && atDriverPress &&
        (t == QEvent::MouseButtonPress || t == QEvent::KeyPress) && o->isWidgetType())
        std::exchange(atDriverPress, nullptr)();
    f.by = in.driver ? By::Driver : By::Person;
    f.serial = ++serial_;
    if (again) {
        ++in.replays;
        if (!in.MayReplay() && !in.reported) {
            in.reported = true;
            problems.push_back("the press \"" + Str(in.what) + "\" on " + Str(in.face) + ", " +
                               (in.usable ? "" : "disabled or hidden, ") + Met(in) +
                               ", reached it again " + Met(platform::InWait() ? waits : 0,
                                                           platform::InTickWait(), false));
        }
    }
}

bool Observer::eventFilter(QObject* o, QEvent* e) {
    const int d = platform::DispatchDepth();
    if (d <= 0)
        return false;
    // What is not a handler of its own runs for the one below it.
    const Frame parent = d >= 2 && size_t(d - 1) <= frames_.size() ? frames_[size_t(d) - 2] : Frame{};
    switch (e->type()) {
    case QEvent::Timer: {
        Frame& f = FrameAt(d);
        const auto* timer = qobject_cast<QTimer*>(o);
        f.tickEvent = timer != nullptr;
        f.by = timer && UnderWidget(timer) ? By::Tick : By::Other;
        f.serial = ++serial_;
        break;
    }
    case QEvent::MetaCall: {
        Frame& f = FrameAt(d);
        f = {By::Other, false, ++serial_};
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        FrameAt(d) = {parent.by, false, parent.serial};
        NotePress(o, e);
        break;
    case QEvent::FocusOut:
        if (o->isWidgetType()) {
            FrameAt(d) = {By::Leave, false, ++serial_};
            leaves.push_back({static_cast<QWidget*>(o), platform::InWait()});
            break;
        }
        [[fallthrough]];
    default:
        FrameAt(d) = {parent.by, false, parent.serial};
        break;
    }
    return false;
}

void Observer::CheckHeld(bool final) {
    for (Input& in : inputs) {
        if (in.reported || !in.Held() || in.replays > 0 || (!final && ticks <= in.tickAt + 2))
            continue;
        in.reported = true;
        QWidget* w = in.receiver;
        // Dropped, as it must be, where what was pressed has changed.
        if (!w || !w->isEnabled() || !w->isVisible() || Face(w, in.at) != in.face)
            continue;
        problems.push_back("the press \"" + Str(in.what) + "\" on " + Str(in.face) + ", held at wait " +
                           std::to_string(in.wait) + " of a poll, " +
                           (final ? std::string("never ran") : std::string("did not run within two poll ticks")));
    }
}

QStringList Observer::ByDriver() const {
    QStringList out;
    for (const SentRequest& s : sent)
        if (s.by == By::Driver)
            out << s.text;
    return out;
}

QStringList Observer::ByPersonOrLeave() const {
    QStringList out;
    for (const SentRequest& s : sent)
        if (s.by == By::Person || s.by == By::Leave)
            out << s.text;
    return out;
}

} // namespace itest
