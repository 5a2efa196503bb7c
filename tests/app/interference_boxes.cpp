/*
 * Plays the person who answers the message boxes and modal windows of a test session, and records
 * which messages came and whose action raised them. An instance registers itself as the platform's
 * message presenter and as an event filter on the application. Present either returns the chosen
 * answer straight away or hands the box to the screen presenter; while that call blocks, the
 * timer's Tick finds the box, answers it once and then watches for it to go. Faults collect in
 * problems and do not stop the session.
 */
#include "interference_boxes.h"

#include "person.h"

#include "platform/windows.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace itest {

namespace {

// A person who answered waits this many passes of the answering timer (at
// least 5 ms each) for the box to go where no poll ticks to count by.
constexpr int kPatience = 2000;

QMessageBox::StandardButton ButtonFor(int answer) {
    switch (answer) {
    case platform::IdCancel: return QMessageBox::Cancel;
    case platform::IdYes: return QMessageBox::Yes;
    case platform::IdNo: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

} // namespace

// Needs a living QApplication, since the filter is installed on it.
Boxes::Boxes() {
    platform::SetPresenter(this);
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    qApp->installEventFilter(this);
}

Boxes::~Boxes() {
    qApp->removeEventFilter(this);
    platform::SetPresenter(nullptr);
}

// Showing a modal window starts the timer, and Tick stops it once none is left. Returning false
// lets the event go on to its widget.
bool Boxes::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() &&
        static_cast<QWidget*>(o)->windowModality() != Qt::NonModal && !timer_.isActive())
        timer_.start();
    return false;
}

// The low three bits of the style select the set of buttons, so the other flags are masked off
// first. A Yes/No/Cancel box gets No even with cancel set.
int Boxes::Choice(const platform::MessageRequest& m) const {
    if ((m.style & 7) == platform::MbYesNoCancel)
        return platform::IdNo;
    return cancel && (m.style & 7) == platform::MbOkCancel ? platform::IdCancel : platform::IdOk;
}

int Boxes::Present(const platform::MessageRequest& m) {
    shown.push_back({m.number, observer ? observer->Current() : By::Nobody});
    if (m.number == QLatin1String("0039"))
        errors << m.text;
    if (m.number == QLatin1String("0210"))
        problems.push_back("the busy note came as a box that halts the exchange");
    // An empty name switches this check off.
    const QString w = watched ? watched() : QString();
    if (!w.isEmpty() && !platform::WindowLoaded(w))
        afterGone << m.number;
    const int answer = Choice(m);
    if (!onScreen)
        return answer;
    // The call below returns only when the box has closed, and another box may come up meanwhile,
    // so asked_ works as a stack. Holding entries by pointer keeps Tick's reference valid when the
    // vector grows.
    asked_.push_back(std::make_unique<Asked>(Asked{m.number, answer, nullptr}));
    const int got = platform::ScreenPresenter().Present(m);
    const bool failed = asked_.back()->reported;
    asked_.pop_back();
    // A box that Follow gave up on was closed by force and is already reported, so its result is
    // not counted as a second fault.
    if (got != answer && !failed)
        problems.push_back("the box " + Str(m.number) + " returned " + std::to_string(got) +
                           " where the person answered " + std::to_string(answer));
    return got;
}

void Boxes::Note(const platform::MessageRequest& m) {
    notes << m.number;
    const QString w = watched ? watched() : QString();
    if (!w.isEmpty() && !platform::WindowLoaded(w))
        afterGone << m.number;
    if (observer && observer->InWait())
        ++notesAtWait[observer->CurrentWait()];
    if (onScreen)
        platform::ScreenPresenter().Note(m);
}

QStringList Boxes::Numbers(bool driverOnly) const {
    QStringList out;
    for (const Shown& s : shown)
        if (!driverOnly || s.by == By::Driver)
            out << s.number;
    return out;
}

// Leaves problems alone, so faults found earlier outlast a Clear.
void Boxes::Clear() {
    shown.clear();
    notesAtWait.clear();
    afterGone.clear();
    errors.clear();
    notes.clear();
}

// Answers while no exchange of a person's action waits (the box could not
// take it then), and, asked to, while a poll waits.
bool Boxes::MayAnswerNow(Asked& a) {
    // At 5 ms a tick, a wait that is not a poll's holds the answer back until try 400, about two
    // seconds; preferTick holds out for a poll's wait until try 20. After that the answer is given
    // anyway.
    ++a.tries;
    const bool wait = observer && observer->InWait();
    const bool poll = observer && observer->InPollWait();
    if (wait && !poll && a.tries < kPatience / 5)
        return false;
    return !(preferTick && !poll && a.tries < kPatience / 100);
}

void Boxes::Answer(Asked& a) {
    QWidget* w = a.box;
    const bool byKey = keyTurn_++ % 2 == 0;
    // A key reaches only the focused window, so without the focus a message box is clicked
    // instead. Key and click take turns across boxes, key first.
    const bool focused = QGuiApplication::focusWindow() == testsupport::person::TopWindow(w);
    auto act = [&] {
        namespace person = testsupport::person;
        if (auto* mb = qobject_cast<QMessageBox*>(w)) {
            QAbstractButton* b = mb->button(ButtonFor(a.answer));
            if (byKey && focused && b == mb->defaultButton())
                person::Key(Qt::Key_Return);
            else if (byKey && focused && b == mb->escapeButton())
                person::Key(Qt::Key_Escape);
            else if (b)
                person::Click(b);
        } else if (qobject_cast<QDialog*>(w) && focused) {
            person::Key(Qt::Key_Escape);
        } else {
            person::WindowSystemClose(w);
        }
    };
    // Once this is no longer -1, Tick calls Follow instead of Answer, so each box gets a single
    // answer.
    a.answeredTick = observer ? observer->ticks : 0;
    a.sinceAnswer = 0;
    if (observer)
        observer->Person("the answer to " + a.number, false, act);
    else
        act();
}

void Boxes::Follow(Asked& a) {
    ++a.sinceAnswer;
    // Answered at tick 7, a box may still be up at ticks 8 and 9 and is late at 10.
    const bool late = (observer && observer->ticks > a.answeredTick + 2) || a.sinceAnswer > kPatience;
    if (!late || a.reported)
        return;
    a.reported = true;
    problems.push_back(Str(a.number) + " did not take its answer, one key or click, within " +
                       (observer && observer->ticks > a.answeredTick + 2 ? "two poll ticks"
                                                                         : "ten seconds at least"));
    // Out of the way, so that the rest of the session can be seen.
    if (auto* d = qobject_cast<QDialog*>(a.box))
        d->reject();
    else if (a.box)
        a.box->close();
}

void Boxes::Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && asked_.empty()) {
        timer_.stop();
        return;
    }
    Asked* a = nullptr;
    if (!asked_.empty()) {
        a = asked_.back().get();
        if (!a->box && qobject_cast<QMessageBox*>(modal))
            a->box = modal;
    } else if (modal) {
        // The pointer clears itself when its window is destroyed, so a new window starts with
        // fresh counts even at the same address.
        if (dialog_.box != modal)
            dialog_ = {QStringLiteral("the window \"%1\"").arg(modal->windowTitle()), 0, modal};
        a = &dialog_;
    }
    if (!a || !a->box || !a->box->isVisible() || a->reported)
        return;
    if (a->answeredTick < 0) {
        if (MayAnswerNow(*a))
            Answer(*a);
    } else {
        Follow(*a);
    }
}

} // namespace itest
