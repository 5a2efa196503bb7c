// One session of a driver and what is checked after it (the sessions'
// other half: interference_sessions.cpp).
#include "interference_sessions.h"

#include "person.h"

#include "link/link.h"
#include "mainwin/mdimain.h"
#include "platform/windows.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QThread>
#include <QTimer>

#include <optional>

namespace itest {

namespace person = testsupport::person;

namespace {

// Messages that may come after the window has gone: the main window's own;
// and where the line went silent or an alarm came, the link's and the
// alarm's, which the window's exit requests still meet.
bool AllowedAfterGone(const QString& n, Act act) {
    static const QStringList main = {"9600", "9602"};
    static const QStringList link = {"0001", "0002", "0004"};
    return main.contains(n) || ((act == Act::LinkCut || act == Act::Alarm) && link.contains(n));
}

// Windows whose test mode stays when they close, as designed: the third test
// mode ends on the amplifier itself; type 14's network drive leaves every test
// operation with the stop pattern only; the analyser leaves type 14 and the
// variant-2 models in their modes.
bool ModeStays(const apptest::Kind& k, int array, const QString& window) {
    if (window == QLatin1String("motor_frm"))
        return true;
    if (k.type == 14 && k.variant == 2 && array == 7)
        return true;
    return window == QLatin1String("macana_frm") && (k.type == 14 || k.variant == 2);
}

std::string Waits(const std::set<int>& at) {
    std::string s;
    for (int w : at)
        s += (s.empty() ? "" : ",") + std::to_string(w);
    return s.empty() ? "-" : s;
}

// Where two request lists part, with the undisturbed one.
std::string Parting(const QStringList& got, const QStringList& want) {
    qsizetype i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    auto around = [i](const QStringList& l) {
        const qsizetype from = std::max<qsizetype>(0, i - 3);
        return Str((from > 0 ? QStringLiteral("... ") : QString()) + l.mid(from, 8).join(", ") +
                   (from + 8 < l.size() ? QStringLiteral(" ...") : QString()));
    };
    return "they part at " + std::to_string(i) + " of " + std::to_string(got.size()) + " (undisturbed " +
           std::to_string(want.size()) + "): got " + around(got) + "; undisturbed " + around(want);
}

// Counts the queued calls the event loop delivers: a pass that delivered one
// has not found the program idle. The calls the wire's watcher posts to the
// application object for each request the simulator takes in are the test's
// own (the program posts none there): a window that polls would otherwise
// never let a pass count as idle.
class QueuedCalls : public QObject {
  public:
    QueuedCalls() { qApp->installEventFilter(this); }
    ~QueuedCalls() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MetaCall && o != qApp)
            ++count;
        return QObject::eventFilter(o, e);
    }
    int count = 0;
};

// Nothing left that could run by itself: no wait, no modal window, no
// running timer, no delayed call.
bool Idle(const Observer* obs) {
    if ((obs && obs->InWait()) || QApplication::activeModalWidget())
        return false;
    auto running = [](QObject* root) {
        for (QTimer* t : root->findChildren<QTimer*>())
            if (t->isActive())
                return true;
        return false;
    };
    for (QWidget* w : QApplication::topLevelWidgets())
        if (running(w))
            return false;
    const QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    return !d || d->children().isEmpty();
}

std::map<int, quint32> Raw(const std::map<int, sim::Item>& p) {
    std::map<int, quint32> r;
    for (const auto& [no, it] : p)
        r[no] = it.raw;
    return r;
}

} // namespace

// Requests on the wire from log entry `from` on that the program began
// while the amplifier still owed the answer to the frame before: two
// exchanges at once. Not among them: a request that follows the fourth
// sending of the one before, each resend after a silence and its line reset
// (EOT). The link reads no answer to that last sending beyond one wait and
// has given it up; what it sends next is the next exchange, whenever an
// amplifier kept from its work answers the last one.
QStringList Overlapping(const std::vector<sim::LogEntry>& log, size_t from) {
    QStringList both;
    QString before;
    QByteArray last;    // the frame before, whole
    int sendings = 0;   // of the frame before, resent after silences
    bool reset = false; // an EOT since the frame before
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].kind == sim::LogEntry::Eot) {
            reset = true;
            continue;
        }
        const bool givenUp = sendings >= 4;
        sendings = reset && log[i].bytes == last ? sendings + 1 : 1;
        reset = false;
        last = log[i].bytes;
        const QString here = QString::fromLatin1(log[i].cmd + ' ' + log[i].data);
        if (i >= from && log[i].whileOwed && !givenUp)
            both << here + QStringLiteral(" while ") + before +
                        QStringLiteral("'s answer was owed");
        before = here;
    }
    return both;
}

// Runs events until `done`, the program idle after several passes in a row,
// or, while something still runs (windows that poll), `quietMs` without a
// further wait.
void Sessions::RunUntil(const std::function<bool()>& done, int quietMs, int maxMs) {
    QElapsedTimer all, quiet;
    all.start();
    quiet.start();
    int seen = obs_ ? obs_->waits : 0;
    int idlePasses = 0;
    QueuedCalls calls;
    while (!done() && idlePasses < 3 && quiet.elapsed() < quietMs && all.elapsed() < maxMs) {
        const int queued = calls.count;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (obs_ && obs_->waits != seen) {
            seen = obs_->waits;
            quiet.restart();
            idlePasses = 0;
        } else if (calls.count == queued && Idle(obs_.get())) {
            ++idlePasses;
        } else {
            idlePasses = 0;
        }
        QThread::msleep(2);
    }
}

// What is left once a call has returned: held presses, put-off calls,
// closes and deletions, queued and delayed calls; a window that polls polls
// on. False when a press the person saw held never ran.
bool Sessions::Settle() {
    QueuedCalls calls;
    int quiet = 0;
    RunUntil(
        [&] {
            const bool still =
                !(obs_ && obs_->InWait()) && !QApplication::activeModalWidget() && calls.count == 0;
            calls.count = 0;
            quiet = still ? quiet + 1 : 0;
            return quiet >= 3;
        },
        1000, 3000);
    // Where a poll runs, until what was held during its tick has run, for
    // two more of its ticks at most.
    if (obs_ && obs_->StillHeld() > 0) {
        const int from = obs_->ticks;
        RunUntil([&] { return obs_->StillHeld() == 0 || obs_->ticks > from + 2; }, 1000, 30000);
    }
    return !obs_ || obs_->StillHeld() == 0;
}

std::map<int, sim::Item> Sessions::Params() {
    std::map<int, sim::Item> p;
    for (int no = 0; no < 0x400; ++no)
        if (sim::Item it; run_->Amp().GetParam(station_, no, it))
            p[no] = it;
    return p;
}

void Sessions::Fault(const std::string& what, const std::string& s, size_t logFrom) {
    QStringList frames;
    const std::vector<sim::LogEntry> log = run_->Amp().Log();
    for (size_t i = std::min(log.size(), logFrom); i < log.size(); ++i)
        frames << QString::fromLatin1(log[i].cmd + ' ' + log[i].data);
    if (frames.size() > 40)
        frames = QStringList{QStringLiteral("...")} + frames.mid(frames.size() - 40);
    QStringList messages = boxes_->Numbers(false);
    if (!boxes_->notes.isEmpty())
        messages << QStringLiteral("(notes: %1)").arg(boxes_->notes.join(' '));
    problems.push_back(what + ": " + s + "\n  frames: " + Str(frames.join(" | ")) +
                       "\n  messages: " + Str(messages.join(' ')));
}

// Where a click lands on the sub-window `sub` itself, where another window
// does not cover it: on its title bar, else anywhere on it; null when it is
// covered whole.
static std::optional<QPoint> ShowingPoint(QMdiSubWindow* sub) {
    const QRect title = person::TitleBarRect(sub, QStyle::SC_TitleBarLabel);
    for (int x = title.left() + 2; x < title.right(); x += 6)
        if (person::WidgetAt(sub, {x, title.center().y()}) == sub)
            return QPoint(x, title.center().y());
    for (int y = 1; y < sub->height(); y += 8)
        for (int x = 1; x < sub->width(); x += 8)
            if (QWidget* at = person::WidgetAt(sub, {x, y}); at == sub || sub->isAncestorOf(at))
                return QPoint(x, y);
    return std::nullopt;
}

// The person types into a box of the window, then, while the status
// monitor's poll waits, leaves it by a click on the monitor (its title bar,
// which takes effect at once, where it shows): once the wait is over, the
// box is left for good and its leaving runs (its check, its write).
void Sessions::LeaveEntryDuringPoll() {
    QWidget* w = Window();
    QWidget* mon = platform::WindowFind(monitor_);
    auto* other = mon ? qobject_cast<QMdiSubWindow*>(mon->parentWidget()) : nullptr;
    if (!w || !other)
        return;
    QLineEdit* entry = nullptr;
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (!entry && Usable(e) && !e->isReadOnly() && !qobject_cast<QComboBox*>(e->parentWidget()))
            entry = e;
    const std::optional<QPoint> at = ShowingPoint(other);
    if (!entry || !at)
        return;
    obs_->Person("into a box", false, [&] {
        person::Click(entry);
        person::Type(QStringLiteral("7"));
    });
    if (QApplication::focusWidget() != entry)
        return;
    const size_t from = obs_->leaves.size();
    const int acted = obs_->actionWaits;
    QPointer<QMdiSubWindow> target(other);
    obs_->ActAt([](int, bool tick) { return tick; },
                [this, target, at] {
                    if (target)
                        obs_->Person("a click on the status monitor", false, [&] { person::Click(target, *at); });
                },
                true);
    // A monitor that holds its poll (while another window reads the
    // parameters) has no wait to leave the box in.
    RunUntil([&] { return obs_->actionWaits > acted; }, 1000, 30000);
    obs_->StopActing();
    if (obs_->actionWaits == acted)
        return;
    Settle();
    bool left = false;
    for (size_t i = from; i < obs_->leaves.size(); ++i)
        left = left || (obs_->leaves[i].first == entry && !obs_->leaves[i].second);
    if (!left)
        obs_->problems.push_back("a box typed into and left by a click on the status monitor while its poll "
                                 "waited was never left for its own check");
}

bool Sessions::Session(Act act, const std::set<int>& at, bool entry, DriverRun* out) {
    QString why;
    if (!StartProgram(&why)) {
        problems.push_back(Str(why));
        return false;
    }
    if (case_.param >= 0)
        run_->Amp().SetParam(station_, case_.param, {'0', '0', case_.value});
    const auto before = Params();
    run_->Amp().SetAlarm(station_, 0);
    const size_t logFrom = run_->Amp().Log().size();
    stops_.clear();
    existing_ = QStringList();
    opened_.clear();
    if ((act == Act::Monitor || act == Act::StartInPoll) && !OpenMonitor())
        return false;
    boxes_->watched = [this] { return opened_; };
    boxes_->onScreen = act == Act::Monitor;
    boxes_->preferTick = act == Act::Monitor;
    const bool opening = driver_.button < 0;
    // The driver's waits are counted from its press on: what runs before it
    // (a poll's tick while the pointer moves there) is not the driver's.
    obs_->atDriverPress = [this, at, action = ActionFor(act)] {
        obs_->waits = 0;
        obs_->tickStarts.clear();
        obs_->ForeignNow();
        // 0: a tick of a poll that ran before the press (the page's own),
        // once.
        if (action)
            obs_->ActAt([at](int w, bool) { return at.count(w) > 0; }, action, at.count(0) > 0);
    };
    if (!OpenWindow(opening))
        return false;
    if (!opening) {
        Settle();
        if (!driver_.amount.isEmpty())
            TypeAmount(driver_.amount);
        if (!driver_.file.isEmpty())
            OpenFile(driver_.file);
        if (driver_.prefix >= 0 && Window())
            if (QAbstractButton* p = Button(driver_.prefix); Usable(p))
                obs_->Person(QStringLiteral("the prefix"), false, [&] { person::Click(p); });
        Settle();
        // What the start began, held by the page's Stop: the driver resumes it.
        if (driver_.resume) {
            if (QWidget* start = DriverWidget(); Usable(start))
                obs_->Person(QStringLiteral("the start"), false, [&] { person::Click(start); });
            Settle();
            if (QWidget* stop = Named(stopButton_); Usable(stop))
                obs_->Person(QStringLiteral("the Stop that holds"), false,
                             [&] { person::Click(stop); });
            Settle();
        }
        boxes_->Clear();
        obs_->sent.clear();
        if (act == Act::StartInPoll)
            PressStartInPoll();
        else
            PressDriver();
    }
    // The actions may come at the driver's later waits: those of a poll it
    // started, or of work it put off.
    const int last = at.empty() ? 0 : *at.rbegin();
    if (last > 0 && obs_->waits < last)
        RunUntil([this, last] { return obs_->waits > last + 2 && obs_->actionWaits > 0; }, 300, 6000);
    Settle();
    // Undisturbed, a poll the driver started ticks twice, however slow the
    // machine: the waits its ticks begin with are the driver's to act at.
    if (act == Act::None)
        RunUntil([this] { return obs_->StartedPollsTicked(2); }, 1000, 10000);
    obs_->StopActing();
    obs_->atDriverPress = nullptr;
    out->waits = obs_->waits;
    out->tickStarts = obs_->tickStarts;
    out->driven = obs_->ByDriver();
    out->messages = boxes_->Numbers(true);
    out->open = Window() != nullptr;
    if (act == Act::Monitor && entry)
        LeaveEntryDuringPoll();
    if (act == Act::None && savedFile_.isEmpty())
        SaveFile();
    const std::string what = "driver " + Str(driver_.name) + ", " + ActName(act) + " at wait(s) " +
                             Waits(at) + " of " + Str(opened_.isEmpty() ? QString::number(case_.array) + "/" +
                                                                               QString::number(case_.index)
                                                                         : opened_);
    CloseAll();
    if (!Settle())
        Fault(what,
              "what was held until the waits were over never ran (" +
                  std::to_string(obs_->StillHeld()) + " press(es) left)",
              logFrom);
    obs_->CheckHeld(true);
    obs_->CheckInTurn();
    run_->Amp().ClearFaults();
    Check(act, what, logFrom, before, out);
    return true;
}

void Sessions::Check(Act act, const std::string& what, size_t logFrom, const std::map<int, sim::Item>& before,
                     DriverRun* out) {
    auto fault = [&](const std::string& s) { Fault(what, s, logFrom); };
    if (mainGoneInWait_ > 0)
        fault("the main window was deleted while a wait ran");
    mainGoneInWait_ = 0;
    // On the wire: a request begun while the answer to the one before was
    // still owed, two exchanges at once.
    if (const QStringList both = Overlapping(run_->Amp().Log(), logFrom); !both.isEmpty())
        fault("requests on the wire while another's answer was still owed: " +
              Str(both.join(", ")));
    QStringList stray;
    for (const QString& n : boxes_->afterGone)
        if (!AllowedAfterGone(n, act))
            stray << n;
    if (!stray.isEmpty())
        fault("messages after the window had gone: " + Str(stray.join(' ')));
    if (boxes_->Numbers(false).contains(QStringLiteral("0039")))
        fault("an unexpected error was shown: " + Str(boxes_->errors.join(" / ")));
    if (Main() && Window())
        fault("the window does not close after the wait");
    if (!Window()) {
        const sim::TestOp t = run_->Amp().TestState(station_);
        if (t.mode != '0' && !ModeStays(case_.kind, case_.array, opened_) && act != Act::LinkCut)
            fault(std::string("the amplifier is left in test mode ") + t.mode);
    }
    for (const std::string& p : obs_->problems)
        fault(p);
    // A press held longer than the reply under way is late, a start held
    // behind another window's poll among them.
    for (const std::string& p : obs_->late)
        fault(p);
    for (const std::string& p : boxes_->problems)
        fault(p);
    out->params = Params();
    if (act == Act::None) {
        driver_.undisturbed = *out;
        return;
    }
    const DriverRun& u = driver_.undisturbed;
    if (act == Act::Shift || act == Act::Stop || act == Act::StartInPoll) {
        CheckStops(act, fault, [&](const std::string& s) {
            if (kOneExchangeRule)
                fault(s);
            else
                open.push_back(what + ": " + s);
        });
        return;
    }
    if (act == Act::Clicks || act == Act::Monitor || act == Act::Late) {
        // Nothing was meant to change what the driver's handler does.
        if (out->driven != u.driven)
            fault("the driver's requests differ from its undisturbed run's: " + Parting(out->driven, u.driven));
        if (out->messages != u.messages)
            fault("the driver's messages differ from its undisturbed run's: " + Str(out->messages.join(' ')) +
                  "; undisturbed " + Str(u.messages.join(' ')));
        if (obs_->ByPersonOrLeave().isEmpty() && Raw(out->params) != Raw(u.params))
            fault("the parameters differ from those of its undisturbed run");
        // The busy note: once at each wait that refused a press, never else.
        std::set<int> refused;
        std::map<int, std::string> refusedWhat;
        for (const Input& in : obs_->inputs)
            if (in.Refused()) {
                refused.insert(in.wait);
                refusedWhat[in.wait] = Str(in.what) + " on " + Str(in.face);
            }
        for (const auto& [wait, n] : boxes_->notesAtWait)
            if (n > 1 || !refused.count(wait))
                fault(std::to_string(n) + " busy note(s) at wait " + std::to_string(wait) + ", which refused " +
                      (refused.count(wait) ? "a press" : "nothing"));
        for (int wait : refused)
            if (!boxes_->notesAtWait.count(wait))
                fault("no busy note at wait " + std::to_string(wait) + ", which refused a press (" +
                      refusedWhat[wait] + ")");
        return;
    }
    // What the driver writes, it may write; nothing else changes.
    for (const auto& [no, it] : before) {
        const auto a = out->params.find(no);
        const auto d = u.params.find(no);
        const bool driven = d != u.params.end() && a != out->params.end() && d->second.raw == a->second.raw;
        if (a != out->params.end() && a->second.raw != it.raw && !driven) {
            fault("parameter " + std::to_string(no) + " left at " + std::to_string(a->second.raw) + ", was " +
                  std::to_string(it.raw));
            break;
        }
    }
}

// A stop goes out after the reply under way, the very next request of all,
// and nothing of the start it stops goes out after it: not the motion word,
// the start bit or the release of the hold that the start's undisturbed
// run ended with. (What the rule of one exchange adds is `open` until it
// holds; a Shift at a driver's first two waits was held to it before.)
void Sessions::CheckStops(Act act, const std::function<void(const std::string&)>& fault,
                          const std::function<void(const std::string&)>& open) {
    const DriverRun& u = driver_.undisturbed;
    // What of the start must not follow a stop: the motion word, start bit
    // or release of the hold that its undisturbed run ended with; of a
    // program's run, every write after its own first stop word (its lines).
    QStringList motion;
    if (!u.driven.isEmpty())
        motion << u.driven.last();
    // A program's run enters test operation with its own first stop word:
    // a stop before it (at a wait before it, or right after a press that has
    // not run yet) has nothing to stop and sends nothing.
    int enteredAtWait = 0;
    if (!driver_.file.isEmpty()) {
        bool entered = false;
        for (const QString& r : u.driven) {
            const bool stop = r == shiftStop_ || r == buttonStop_;
            if (entered && !stop && r.section(' ', 1).size() > 2)
                motion << r;
            if (!entered && !stop)
                ++enteredAtWait;
            entered = entered || stop;
        }
        motion.removeAll(u.driven.last());
        motion.removeDuplicates();
    }
    if (stops_.empty() && act == Act::StartInPoll)
        fault("the Stop was never pressed");
    for (const StopAt& st : stops_) {
        const QString& word = st.how == Act::Shift ? shiftStop_ : buttonStop_;
        const std::string where = std::string(st.how == Act::Shift ? "Shift" : "Stop") +
                                  (st.wait > 0 ? " at the driver's wait " + std::to_string(st.wait)
                                               : std::string(" right after the press")) +
                                  ", request " + std::to_string(st.sent);
        // At the driver's own waits it went so before; right after a press
        // in another window's poll, or at its own page's poll, it goes so
        // with the rule of one exchange, as does program operation's stop
        // (a flag its run read at its own points before).
        const bool before = driver_.file.isEmpty();
        const bool nothingToStop = !before && st.wait <= enteredAtWait;
        if (st.sent >= obs_->sent.size()) {
            // Before the program's run has entered test operation a stop has
            // nothing to stop and sends nothing.
            if (!nothingToStop)
                fault(where + " sent no stop");
            continue;
        }
        if (obs_->sent[st.sent].text != word && !nothingToStop)
            (before && st.wait >= 1 ? fault : open)(where + " was followed by " +
                                                    Str(obs_->sent[st.sent].text) +
                                                    ", not by its stop " + Str(word));
        for (size_t i = st.sent; i < obs_->sent.size(); ++i)
            if (obs_->sent[i].by == By::Driver && obs_->sent[i].text != word &&
                motion.contains(obs_->sent[i].text)) {
                const std::string m =
                    "the start's " + Str(obs_->sent[i].text) + " went out after " + where;
                if (before && act == Act::Shift && st.wait >= 1 && st.wait <= 2)
                    fault(m);
                else
                    open(m);
                break;
            }
    }
}

// The driver pressed while the status monitor's poll waits, as a person
// presses a start while another window polls, and the page's Stop right
// after it: at the start's first wait where it runs at once, else as soon as
// the press has been made.
void Sessions::PressStartInPoll() {
    auto stopped = std::make_shared<bool>(false);
    auto stopOnce = [this, stopped] {
        if (!*stopped) {
            *stopped = true;
            StopPress();
        }
    };
    const std::function<void()> armed = obs_->atDriverPress;
    obs_->atDriverPress = [this, armed, stopOnce] {
        if (armed)
            armed();
        obs_->ActAt([](int w, bool) { return w == 1; }, stopOnce, true);
    };
    const int acted = obs_->actionWaits;
    obs_->ActAt([](int, bool poll) { return poll; },
                [this, stopOnce] {
                    PressDriver();
                    stopOnce();
                },
                true);
    RunUntil([&] { return obs_->actionWaits > acted; }, 1000, 30000);
    if (obs_->actionWaits == acted)
        problems.push_back("no wait of the status monitor's poll came to press the start in");
}

namespace {

// The test pages whose starts move the motor, as their designs give them:
// the start (its first button), the page's Stop button, and what a start
// needs typed into the page's first entry.
struct StartPage {
    const char* window;
    const char* start;
    const char* stop;
    const char* amount;
    const char* program; // a program the page runs, opened through File > Open first
    bool holds;          // its Stop holds what the start began, and a start resumes it
};
const StartPage kStartPages[] = {
    {"jogope_frm", "Command2(0)", "Command1(0)", "", "", false},
    {"posope_frm", "Command1(0)", "Command1(2)", "", "", true},
    {"stepsend_frm", "Command1(0)", "Command1(1)", "1", "", true},
    {"prgope_frm", "Command1(0)", "Command1(1)", "",
     "SPN(3000)\r\nMOV(20000)\r\nSPN(1000)\r\nMOV(-20000)\r\nSTOP\r\n", false},
};

} // namespace

std::vector<Driver> Sessions::FindStarts() {
    std::vector<Driver> out;
    QString why;
    if (!StartProgram(&why) || !OpenWindow(false)) {
        problems.push_back("the page does not open: " + Str(why));
        return out;
    }
    Settle();
    const QString name = Window() ? platform::WindowName(Window()) : QString();
    const StartPage* page = nullptr;
    for (const StartPage& p : kStartPages)
        if (name == QLatin1String(p.window))
            page = &p;
    if (!page) {
        CloseAll();
        return out;
    }
    canMonitor_ = Main()->Item(3, 0)->isEnabled();
    stopButton_ = QString::fromLatin1(page->stop);
    const QList<QWidget*> buttons = DriverControls(DriverKind::Button);
    int index = -1;
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->objectName() == QLatin1String(page->start))
            index = i;
    if (index < 0) {
        CloseAll();
        problems.push_back(std::string("the page has no ") + page->start);
        return out;
    }
    Driver start;
    start.button = index;
    start.name = QString::fromLatin1(page->start);
    start.amount = QString::fromLatin1(page->amount);
    if (*page->program) {
        start.file = dir_.filePath(QStringLiteral("run.prg"));
        QFile f(start.file);
        if (!f.open(QIODevice::WriteOnly) || f.write(page->program) < 0 || !f.flush()) {
            problems.push_back("the program file cannot be written");
            return out;
        }
        f.close();
        // A program's stop acts once a run has begun: learnt after one.
        driver_ = start;
        OpenFile(start.file);
        if (QWidget* w = DriverWidget(); Usable(w))
            obs_->Person(QStringLiteral("the start"), false, [&] { person::Click(w); });
        Settle();
    }
    LearnShiftStop();
    LearnStopButton();
    CloseAll();
    DriverRun r;
    driver_ = start;
    if (!Session(Act::None, {}, false, &r) || r.waits == 0)
        return out;
    out.push_back(driver_);
    // The resume of what the page's Stop held, where the page has one (a
    // start that goes as a fresh one is none).
    if (!page->holds)
        return out;
    Driver resume = start;
    resume.resume = true;
    resume.name += QStringLiteral(" resuming");
    driver_ = resume;
    if (Session(Act::None, {}, false, &r) && r.waits > 0 &&
        r.driven != out.front().undisturbed.driven)
        out.push_back(driver_);
    return out;
}

std::map<QString, int> Sessions::PollTogether(const std::vector<std::pair<int, int>>& items,
                                              int requests) {
    std::map<QString, int> counts;
    QString why;
    if (!StartProgram(&why)) {
        problems.push_back(Str(why));
        return counts;
    }
    const size_t logFrom = run_->Amp().Log().size();
    existing_ = Names();
    opened_.clear();
    QStringList names;
    for (const auto& [array, index] : items) {
        const QStringList before = Names();
        if (!OpenByMenu(array, index, false)) {
            problems.push_back("the menu item " + std::to_string(array) + "/" +
                               std::to_string(index) + " opens nothing");
            return counts;
        }
        Settle();
        const QString n = NewChild(before);
        if (n.isEmpty()) {
            problems.push_back("the menu item " + std::to_string(array) + "/" +
                               std::to_string(index) + " opens no window");
            return counts;
        }
        names << n;
    }
    const size_t from = obs_->sent.size();
    RunUntil([&] { return obs_->sent.size() >= from + size_t(requests); }, 3000, 60000);
    for (size_t i = from; i < obs_->sent.size(); ++i)
        if (obs_->sent[i].by == By::Tick)
            ++counts[obs_->sent[i].form];
    for (const QString& n : names)
        counts.emplace(n, 0);
    const std::string what = "polling together: " + Str(names.join(", "));
    CloseAll();
    Settle();
    if (!Overlapping(run_->Amp().Log(), 0).isEmpty())
        Fault(what, "a request on the wire while another's answer was still owed", logFrom);
    for (const std::string& p : obs_->problems)
        Fault(what, p, logFrom);
    for (const std::string& p : boxes_->problems)
        Fault(what, p, logFrom);
    return counts;
}

std::vector<Driver> Sessions::FindDrivers() {
    std::vector<Driver> drivers;
    DriverRun r;
    driver_ = {};
    driver_.name = QStringLiteral("opening");
    // The menu item the program's menu states leave on opens its window.
    if (!Session(Act::None, {}, false, &r)) {
        problems.push_back("the menu item that is on opened nothing");
        return drivers;
    }
    if (r.waits > 0)
        drivers.push_back(driver_);
    // The controls as they are once the window is open.
    QString why;
    if (!StartProgram(&why) || !OpenWindow(false)) {
        problems.push_back("the window does not open a second time: " + Str(why));
        return drivers;
    }
    Settle();
    if (!Window()) {
        // A window that asks and closes again as it opens (nothing to
        // drive beyond its opening).
        CloseAll();
        return drivers;
    }
    hasActing_ = !Controls(true, false).isEmpty();
    for (QLineEdit* e : Window() ? Window()->findChildren<QLineEdit*>() : QList<QLineEdit*>())
        hasEntry_ = hasEntry_ || (Usable(e) && !e->isReadOnly());
    canMonitor_ = !(case_.array == 3 && case_.index == 0) && Main()->Item(3, 0)->isEnabled();
    LearnShiftStop();
    struct Candidate {
        DriverKind kind;
        int index;
        QString name;
    };
    std::vector<Candidate> candidates;
    QStringList buttonNames;
    for (const DriverKind k : {DriverKind::Button, DriverKind::ListBox, DriverKind::EntryReturn, DriverKind::GridReturn}) {
        const QList<QWidget*> all = DriverControls(k);
        for (int i = 0; i < all.size(); ++i) {
            QString n = all[i]->objectName();
            if (auto* b = qobject_cast<QAbstractButton*>(all[i]); n.isEmpty() && b)
                n = b->text();
            if (k == DriverKind::Button)
                buttonNames << n;
            else if (k == DriverKind::ListBox)
                n += QStringLiteral(" (its next entry)");
            else
                n = QStringLiteral("Return in ") + n;
            const auto* e = qobject_cast<QLineEdit*>(all[i]);
            if (Usable(all[i]) && !ActsDuringWaits(all[i]) && !(e && e->isReadOnly()))
                candidates.push_back({k, i, n});
        }
    }
    CloseAll();
    std::vector<int> talking, silent;
    for (const Candidate& c : candidates) {
        driver_ = Driver{};
        driver_.button = c.index;
        driver_.name = c.name;
        driver_.kind = c.kind;
        if (Session(Act::None, {}, false, &r) && r.waits > 0 && r.open) {
            drivers.push_back(driver_);
            if (c.kind == DriverKind::Button)
                talking.push_back(c.index);
        } else if (r.open && c.kind == DriverKind::Button) {
            silent.push_back(c.index);
        }
    }
    // A button that talks only once there is data: after the first button
    // that reads.
    if (!talking.empty())
        for (int i : silent) {
            driver_ = Driver{};
            driver_.button = i;
            driver_.prefix = talking.front();
            driver_.name = buttonNames[i] + " after " + buttonNames[talking.front()];
            if (Session(Act::None, {}, false, &r) && r.waits > 0)
                drivers.push_back(driver_);
        }
    return drivers;
}

void Sessions::Run(const Driver& driver, Act act, const std::set<int>& at, bool entry) {
    driver_ = driver;
    DriverRun r;
    Session(act, at, entry, &r);
}

// The program ended as a person ends it: File > Exit from the keyboard, the
// end confirmed.
void Sessions::End() {
    QPointer<mainwin::mdimain_frm> m = Main();
    if (!m || !obs_)
        return;
    person::DismissPopup();
    bool chosen = false;
    if (!person::Activate(m)) {
        problems.push_back("the main window does not take the keys");
        return;
    }
    obs_->Person("File > Exit", false,
                 [&] { chosen = person::ChooseByKeys(m->menuBar(), m->Item(0, 0), m->Item(1, 3), false); });
    RunUntil([&] { return !m || !m->isVisible(); }, 1000, 10000);
    if (!chosen || (m && m->isVisible()))
        problems.push_back("the program does not end by File > Exit");
}

} // namespace itest
