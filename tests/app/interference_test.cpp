// What a user can do while a window waits on the amplifier, through the
// program as main() starts it: every window a menu item opens is driven to
// each of its reply waits in turn (the link reports each point where it
// lets events run), and there one action arrives: a click on one of the
// window's enabled controls, an enabled File item, the window's close box,
// the main window's close, the activation of another window, an alarm, or
// the link going silent. Then the program must still run, no request may
// have been sent from inside another's wait, no message may speak for a
// window that is gone, no handler may meet an unexpected error, and the
// amplifier is left as the window's closing leaves it: test mode off, its
// parameters as they were.
#include "programrun.h"
#include "scripteddialog.h"

#include "link/link.h"
#include "mainwin/mdimain.h"
#include "mainwin/menustate.h"
#include "platform/msgbox.h"
#include "platform/windows.h"
#include "sim/ampsim.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

using apptest::Kind;
using apptest::ProgramRun;

std::string Str(const QString& s) {
    return s.toStdString();
}

// The actions that arrive during a wait.
enum class Act { Control, FileItem, CloseBox, MainClose, OtherWindow, Alarm, LinkCut, Count };

const char* ActName(Act a) {
    switch (a) {
    case Act::Control: return "click on a control";
    case Act::FileItem: return "File item";
    case Act::CloseBox: return "close box";
    case Act::MainClose: return "main window closed";
    case Act::OtherWindow: return "another window activated";
    case Act::Alarm: return "alarm";
    case Act::LinkCut: return "link cut";
    default: return "?";
    }
}

// Counts the link's waits, delivers the action at the chosen one (as an
// event that the wait's own event processing runs) and notes every request
// sent while another exchange's wait ran events.
class Watcher : public sslink::WaitWatcher {
  public:
    Watcher() { sslink::SetWaitWatcher(this); }
    ~Watcher() override { sslink::SetWaitWatcher(nullptr); }

    void AtWait() override {
        ++waits;
        if (waits == target && action) {
            QMetaObject::invokeMethod(
                qApp,
                [this, a = std::move(action)] {
                    // A window the action closes sends its exit rows at once,
                    // inside the wait: they are its closing, not a second
                    // sequence.
                    const int before = int(nested.size());
                    const QString w = under ? under() : QString();
                    inAction = true;
                    a();
                    inAction = false;
                    if (!w.isEmpty() && !platform::WindowLoaded(w))
                        nested.erase(nested.begin() + before, nested.end());
                },
                Qt::QueuedConnection);
            action = nullptr;
            delivered = true;
        }
    }
    void Sent(const QByteArray& cmd, const QByteArray& data, int depth) override {
        // What the action starts at once, inside the wait, is a second
        // sequence inside the first (a window's own timer may interleave its
        // poll with its exchanges, and what waits its turn comes later). A
        // window closed during a wait sends its own exit rows.
        if (depth > 0 && inAction && !closing)
            nested << QString::fromLatin1(cmd + ' ' + data);
    }

    int waits = 0;
    int target = -1;
    bool delivered = false;
    bool inAction = false;
    bool closing = false; // the delivered action is closing a window
    std::function<QString()> under; // the window under test, once it is there
    std::function<void()> action;
    QStringList nested;
};

// Message boxes answered as the start-up test's presenter does (No where a
// box offers it, else OK; the main window's "End?" with OK), each noted with
// whether the window under test was still loaded.
class Boxes : public platform::MessagePresenter {
  public:
    Boxes() { platform::SetPresenter(this); }
    ~Boxes() override { platform::SetPresenter(nullptr); }
    int Present(const platform::MessageRequest& m) override {
        shown << m.number;
        if (m.number == QLatin1String("0039"))
            errors << m.text;
        const QString w = watched ? watched() : QString();
        if (!w.isEmpty() && !platform::WindowLoaded(w))
            afterGone << m.number;
        if ((m.style & 7) == platform::MbYesNoCancel)
            return platform::IdNo;
        return cancel && (m.style & 7) == platform::MbOkCancel ? platform::IdCancel
                                                                 : platform::IdOk;
    }
    bool cancel = false; // OK/Cancel questions answered with Cancel
    std::function<QString()> watched; // the window under test, once it is there
    QStringList shown, afterGone;
    QStringList errors; // the texts of the last catch's boxes
};

// Counts the queued calls the event loop delivers (a deferred close, a
// call that waits its turn, a single-shot call without delay): a pass that
// delivered one has not found the program idle.
class QueuedCalls : public QObject {
  public:
    QueuedCalls() { qApp->installEventFilter(this); }
    ~QueuedCalls() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MetaCall)
            ++count;
        return QObject::eventFilter(o, e);
    }
    int count = 0;
};

// Times the main window was deleted while a wait ran.
int mainGoneInWait = 0;

// Messages that may come after the window has gone: the link's and the
// alarm's (its exit requests still meet them) and the main window's own.
bool AllowedAfterGone(const QString& n) {
    static const QStringList ok = {"0001", "0002", "0004", "9600", "9602"};
    return ok.contains(n);
}

// A window that sends nothing while it opens and is activated, to activate
// during another's wait: the first of these the type has.
const std::pair<int, int> kQuietWindows[] = {{2, 0}, {3, 3}, {5, 4}, {4, 1}};

struct Case {
    Kind kind;
    int array = 0, index = 0;
    // A parameter the amplifier holds before the window opens (a page that
    // opens only on some settings): number, value; -1 none.
    int param = -1;
    quint32 value = 0;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.kind.Name().toStdString() << "_" << c.array << "_" << c.index;
}

// Windows whose test mode stays when they close, as designed: the third
// test mode ends on the amplifier itself.
const QStringList kModeStays = {"motor_frm"};

// Cases skipped for a fault of the window that this test found and that is
// not mended on this line of work yet, each with what it does; a case leaves
// this list once its window is mended.
const std::map<std::string, const char*> kPending = {};

class Interference : public ::testing::TestWithParam<Case> {
  protected:
    // The program of the case's kind, started afresh when there is none
    // (the main window's close ends it); the windows of the last session
    // closed, the amplifier without alarm and fault and out of a test mode
    // (a session whose link was cut may have kept its exit from it, as it
    // may), as after the amplifier's power has been cycled.
    bool StartProgram(QString* why) {
        if (run_ && Main()) {
            run_->CloseChildren();
            run_->Amp().ClearFaults();
            run_->Amp().SetAlarm(station_, 0);
            run_->Amp().SetTestMode(station_, '0');
            ProgramRun::Settle();
            boxes_->shown.clear();
            boxes_->afterGone.clear();
            boxes_->errors.clear();
            boxes_->watched = nullptr;
            return true;
        }
        StopProgram();
        run_ = std::make_unique<ProgramRun>(GetParam().kind);
        if (!run_->Start(why))
            return false;
        boxes_ = std::make_unique<Boxes>();
        files_ = std::make_unique<testsupport::ScriptedFileDialog>(); // every file dialog: Cancel
        // A window of the program's own that a button opens modally is
        // closed as a person closes it, as soon as it is up, so that the
        // session goes on.
        modalGuard_ = std::make_unique<QTimer>();
        QObject::connect(modalGuard_.get(), &QTimer::timeout, [] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                if (auto* d = qobject_cast<QDialog*>(m))
                    d->reject();
                else
                    m->close();
            }
        });
        modalGuard_->start(10);
        // The main window deleted while a wait runs takes the window that
        // waits with it, under its own handler.
        QObject::connect(Main(), &QObject::destroyed, [] {
            if (sslink::WaitDepth() > 0)
                ++mainGoneInWait;
        });
        // The main window is the active window, as on a desktop.
        Main()->activateWindow();
        ProgramRun::Settle();
        return true;
    }
    void StopProgram() {
        modalGuard_.reset();
        files_.reset();
        boxes_.reset();
        run_.reset();
    }
    mainwin::mdimain_frm* Main() const { return run_->Main(); }
    QAction* Item() const {
        return Main() ? Main()->Item(GetParam().array, GetParam().index) : nullptr;
    }

    // Whether the program has nothing left that could run by itself: no
    // exchange waiting, no window of its own shown modally, no timer of its
    // windows running and no delayed single-shot call pending. Then no
    // further request can come without something from outside.
    static bool Idle() {
        if (sslink::WaitDepth() > 0 || QApplication::activeModalWidget())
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
        if (running(qApp))
            return false;
        // A single-shot timer with a delay lives under the event dispatcher
        // until it has fired.
        const QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
        return !d || d->children().isEmpty();
    }

    // Runs events until `done`; or until the program has been idle (see
    // Idle) after each of several event passes in a row that brought no
    // further wait of the link and delivered no queued call; or, while
    // something still runs (windows that poll never stop by themselves),
    // until `quietMs` of real time pass without a further wait.
    void RunUntil(const std::function<bool()>& done, int quietMs = 400, int maxMs = 8000) {
        QElapsedTimer all, quiet;
        all.start();
        quiet.start();
        int seen = watcher_ ? watcher_->waits : 0;
        int idlePasses = 0;
        QueuedCalls calls;
        while (!done() && idlePasses < 3 && quiet.elapsed() < quietMs && all.elapsed() < maxMs) {
            const int queued = calls.count;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (watcher_ && watcher_->waits != seen) {
                seen = watcher_->waits;
                quiet.restart();
                idlePasses = 0;
            } else if (calls.count == queued && Idle()) {
                ++idlePasses;
            } else {
                idlePasses = 0;
            }
            QThread::msleep(2);
        }
    }

    QString OpenedName() const { return opened_; }
    QWidget* Window() const { return platform::WindowFind(opened_); }

    std::map<int, sim::Item> Params() {
        std::map<int, sim::Item> p;
        for (int no = 0; no < 0x400; ++no)
            if (sim::Item it; run_->Amp().GetParam(station_, no, it))
                p[no] = it;
        return p;
    }

    // The controls of the window under test a person could click now.
    QList<QWidget*> Controls() const {
        QList<QWidget*> out;
        if (QWidget* w = Window())
            for (QWidget* c : w->findChildren<QWidget*>())
                if ((qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c)) &&
                    c->isEnabled() && c->isVisible())
                    out << c;
        return out;
    }

    // A window of the program's own shown modally (a choice a button
    // opened) keeps a person's clicks from the main window and its pages.
    static bool Blocked() { return QApplication::activeModalWidget() != nullptr; }

    // The action; `n` picks which control or File item.
    std::function<void()> ActionFor(Act a, int n) {
        if (a != Act::Alarm && a != Act::LinkCut) {
            auto act = ActionOf(a, n);
            return [this, act = std::move(act)] {
                if (Blocked())
                    what_ += QStringLiteral(" (held off by a modal window)");
                else
                    act();
            };
        }
        return ActionOf(a, n);
    }
    std::function<void()> ActionOf(Act a, int n) {
        switch (a) {
        case Act::Control:
            return [this, n] {
                const QList<QWidget*> cs = Controls();
                if (cs.isEmpty())
                    return;
                QWidget* c = cs[n % cs.size()];
                QString name = c->objectName();
                if (auto* b = qobject_cast<QAbstractButton*>(c); b && name.isEmpty())
                    name = b->text();
                if (name.isEmpty())
                    name = QString::fromLatin1(c->metaObject()->className());
                what_ = QStringLiteral("click on %1").arg(name);
                if (auto* combo = qobject_cast<QComboBox*>(c)) {
                    // Chosen as a person chooses: the box given the focus
                    // and the next entry picked by key (a choice the program
                    // sets itself tells the window nothing).
                    if (combo->count() > 1) {
                        combo->setFocus(Qt::MouseFocusReason);
                        const bool down = combo->currentIndex() + 1 < combo->count();
                        QTest::keyClick(combo, down ? Qt::Key_Down : Qt::Key_Up);
                    }
                    return;
                }
                QTest::mouseClick(c, Qt::LeftButton);
            };
        case Act::FileItem:
            return [this, n] {
                QList<QAction*> on;
                for (int i = 0; i < 3; ++i)
                    if (QAction* f = Main() ? Main()->Item(1, i) : nullptr; f && f->isEnabled())
                        on << f;
                if (on.isEmpty())
                    return;
                QAction* f = on[n % on.size()];
                what_ = QStringLiteral("File item %1").arg(f->objectName());
                f->trigger();
            };
        case Act::CloseBox:
            return [this] {
                if (QWidget* w = Window())
                    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
                        watcher_->closing = true;
                        sub->close();
                        watcher_->closing = false;
                    }
            };
        case Act::MainClose:
            return [this] {
                if (Main()) {
                    watcher_->closing = true;
                    Main()->close();
                    watcher_->closing = false;
                }
            };
        case Act::OtherWindow:
            return [this] {
                QWidget* o = platform::WindowFind(other_);
                auto* sub = o ? qobject_cast<QMdiSubWindow*>(o->parentWidget()) : nullptr;
                if (sub && Main())
                    Main()->findChild<QMdiArea*>()->setActiveSubWindow(sub);
            };
        case Act::Alarm:
            return [this] { run_->Amp().SetAlarm(station_, 0x16); };
        case Act::LinkCut:
            // Silent for one whole exchange and its fourth send.
            return [this] {
                run_->Amp().PushFault(sim::Fault{sim::FaultKind::Silence}, 4);
            };
        default:
            return nullptr;
        }
    }

    // Opens another window that sends nothing while it opens, for the
    // activations; "" when none of the candidates does so.
    void OpenOther() {
        other_.clear();
        for (auto [array, index] : kQuietWindows) {
            if (array == GetParam().array && index == GetParam().index)
                continue;
            QAction* a = Main()->Item(array, index);
            if (!a || !a->isEnabled())
                continue;
            Watcher count;
            const auto wins = run_->Open({array, index, apptest::Plain(a->text())});
            QWidget* w = wins.isEmpty() ? nullptr : wins.first().data();
            if (w && count.waits == 0 && qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
                other_ = platform::WindowName(w);
                return;
            }
            run_->CloseChildren();
        }
    }

    // One session: the program started, the window opened through its menu
    // item, the action at wait `target` (none: -1), the window left to run
    // and then closed through its close box. Returns the waits seen.
    int Session(int target, Act act, bool* reached, int pick = -1) {
        QString why;
        if (!StartProgram(&why)) {
            ADD_FAILURE() << Str(why);
            return 0;
        }
        QAction* item = Item();
        if (!item || !item->isEnabled())
            return 0;
        OpenOther();
        if (GetParam().param >= 0)
            run_->Amp().SetParam(station_, GetParam().param, {'0', '0', GetParam().value});
        const auto before = Params();
        run_->Amp().SetAlarm(station_, 0);
        const size_t logFrom = run_->Amp().Log().size();
        watcher_ = std::make_unique<Watcher>();
        watcher_->target = target;
        watcher_->action = target > 0 ? ActionFor(act, pick >= 0 ? pick : target) : nullptr;
        what_ = QString::fromLatin1(ActName(act));
        QStringList existing;
        for (int i = 0; i < platform::WindowCount(); ++i)
            existing << platform::WindowNameAt(i);
        // The first window of the item that was not there before.
        opened_.clear();
        auto under = [this, existing] {
            if (opened_.isEmpty())
                for (int i = 0; i < platform::WindowCount(); ++i)
                    if (!existing.contains(platform::WindowNameAt(i)) &&
                        qobject_cast<QMdiSubWindow*>(platform::WindowAt(i)->parentWidget())) {
                        opened_ = platform::WindowNameAt(i);
                        break;
                    }
            return opened_;
        };
        watcher_->under = under;
        boxes_->watched = under;
        const QString caption = apptest::Plain(item->text()); // the main window's close takes the item with it
        item->trigger();
        under();
        if (driver_ >= 0) {
            // A window that waits for its button: the button is pressed.
            RunUntil([&] { return watcher_->waits >= target && target > 0; }, 200, 3000);
            const QList<QAbstractButton*> bs = Buttons();
            if (!watcher_->delivered && driver_ < bs.size())
                bs[driver_]->click();
        }
        RunUntil([&] { return watcher_->waits >= (target > 0 ? target : kMaxWaits); });
        if (target < 0)
            controls_ = int(Controls().size());
        // What the action started, and a few waits more of the window.
        if (target > 0)
            RunUntil([&] { return watcher_->waits > target + 8; }, 200, 4000);
        const int waits = watcher_->waits;
        *reached = watcher_->delivered;
        const std::string at = "at wait " + std::to_string(target) + " (" + Str(what_) + ") of " +
                               Str(opened_.isEmpty() ? caption : opened_);
        // The window is closed as a person closes it; it may ask first, and
        // where OK keeps it open the second try answers Cancel.
        for (int pass = 0; pass < 3 && Main(); ++pass) {
            QWidget* w = Window();
            if (!w)
                break;
            boxes_->cancel = pass == 1;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                sub->close();
            RunUntil([this] { return !Window(); }, 300, 5000);
        }
        // So is every other child window the session left open (the
        // analyser's start confirmation, which holds the analyser mode until
        // it is answered, stays open behind a closed screen): through its
        // close box, its Cancel.
        for (int pass = 0; pass < 3 && Main(); ++pass) {
            QList<QPointer<QMdiSubWindow>> left;
            for (int i = 0; i < platform::WindowCount(); ++i)
                if (!existing.contains(platform::WindowNameAt(i)))
                    if (auto* sub = qobject_cast<QMdiSubWindow*>(platform::WindowAt(i)->parentWidget()))
                        left << sub;
            if (left.isEmpty())
                break;
            for (const QPointer<QMdiSubWindow>& sub : left)
                if (sub)
                    sub->close();
            RunUntil([] { return false; }, 300, 5000);
        }
        // Whatever the closing still sends is over before anything is
        // looked at.
        RunUntil([] { return false; }, 300, 5000);
        boxes_->cancel = false;
        run_->Amp().ClearFaults();
        watcher_->action = nullptr;
        // A fault names the frames the session sent, the last ones in full.
        auto fault = [&](const std::string& what) {
            QStringList frames;
            const std::vector<sim::LogEntry> log = run_->Amp().Log();
            for (size_t i = std::min(log.size(), logFrom); i < log.size(); ++i)
                frames << QString::fromLatin1(log[i].cmd + ' ' + log[i].data);
            if (frames.size() > 60)
                frames = QStringList{QStringLiteral("...")} + frames.mid(frames.size() - 60);
            problems_.push_back(at + ": " + what + "\n  frames: " + Str(frames.join(" | ")));
        };
        if (mainGoneInWait > 0)
            fault("the main window was deleted while a wait ran");
        mainGoneInWait = 0;
        if (!watcher_->nested.isEmpty())
            fault("requests sent inside another's wait: " + Str(watcher_->nested.join(", ")));
        QStringList stray;
        for (const QString& n : boxes_->afterGone)
            if (!AllowedAfterGone(n))
                stray << n;
        if (!stray.isEmpty())
            fault("messages after the window had gone: " + Str(stray.join(' ')) +
                  " (all: " + Str(boxes_->shown.join(' ')) + ")");
        // The last catch's box says a handler met what it did not expect
        // (the File items show a printer's failure or cancel in it too).
        if (act != Act::FileItem && boxes_->shown.contains(QStringLiteral("0039")))
            fault("an unexpected error was shown (all: " + Str(boxes_->shown.join(' ')) +
                  "; the error: " + Str(boxes_->errors.join(" / ")) + ")");
        if (Main() && !opened_.isEmpty() && platform::WindowLoaded(opened_))
            fault("the window does not close after the wait");
        if (!platform::WindowLoaded(opened_)) {
            const sim::TestOp t = run_->Amp().TestState(station_);
            // A link that went silent may have kept the exit from the
            // amplifier: the abort then sends what it can.
            if (t.mode != '0' && !kModeStays.contains(opened_) && act != Act::LinkCut)
                fault(std::string("the amplifier is left in test mode ") + t.mode);
            const auto after = Params();
            if (target < 0)
                driven_ = after;
            for (const auto& [no, it] : before) {
                const auto a = after.find(no);
                // What the window's own button writes, it writes.
                const auto d = driven_.find(no);
                const bool written = driver_ >= 0 && d != driven_.end() && a != after.end() &&
                                     d->second.raw == a->second.raw;
                if (a != after.end() && a->second.raw != it.raw && !written) {
                    fault("parameter " + std::to_string(no) + " left at " +
                          std::to_string(a->second.raw) + ", was " + std::to_string(it.raw));
                    break;
                }
            }
        }
        watcher_.reset();
        return waits;
    }

    // The window's push buttons a person could press now.
    QList<QAbstractButton*> Buttons() const {
        QList<QAbstractButton*> out;
        if (QWidget* w = Window())
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->isEnabled() && b->isVisible() && !b->isCheckable())
                    out << b;
        return out;
    }

    static constexpr int kMaxWaits = 40;
    int driver_ = -1; // the button that starts the window's exchanges, -1: its opening does
    std::map<int, sim::Item> driven_; // the parameters after an undisturbed session
    std::vector<std::string> problems_;
    std::unique_ptr<ProgramRun> run_;
    std::unique_ptr<Boxes> boxes_;
    std::unique_ptr<testsupport::ScriptedFileDialog> files_;
    std::unique_ptr<QTimer> modalGuard_;
    std::unique_ptr<Watcher> watcher_;
    QString opened_, other_, what_;
    int controls_ = 0;
    int station_ = 0;
};

TEST_P(Interference, EveryActionDuringEveryWaitIsRefusedOrWaitsItsTurn) {
    std::ostringstream name;
    PrintTo(GetParam(), &name);
    if (const auto p = kPending.find(name.str()); p != kPending.end())
        GTEST_SKIP() << "pending: " << p->second;
    bool reached = false;
    int waits = Session(-1, Act::Control, &reached);
    // A window that sends nothing until a button is pressed: the first of
    // its buttons that makes it exchange starts every session.
    for (int k = 0; waits == 0 && k < 8 && problems_.empty(); ++k) {
        driver_ = k;
        waits = Session(-1, Act::Control, &reached);
    }
    if (waits == 0)
        GTEST_SKIP() << "the window sends nothing, opened or pressed";
    // Every wait of the opening in turn, and the later ones spread out.
    std::vector<int> targets;
    for (int n = 1; n <= std::min(waits, 10); ++n)
        targets.push_back(n);
    for (int n = 14; n <= waits; n += 8)
        targets.push_back(n);
    const int acts = int(Act::Count);
    for (size_t i = 0; i < targets.size() && problems_.empty() && !HasFailure(); ++i) {
        // Each wait meets a different action; over the waits every action
        // meets several of them.
        const int n = targets[i];
        Session(n, Act(n % acts), &reached);
    }
    // A click on each of the window's controls (as many as it had at its
    // first wait), spread over the first waits.
    for (int k = 0; k < controls_ && k < 24 && problems_.empty() && !HasFailure(); ++k)
        Session(1 + k % std::min(waits, 10), Act::Control, &reached, k);
    for (const std::string& p : problems_)
        ADD_FAILURE() << p;
}

// The items the menu states enable for `kind`, by the program's own table;
// `group` 0: every group.
std::vector<Case> Enabled(const Kind& kind, int group = 0) {
    std::map<std::pair<int, int>, bool> state; // an item never set stays on
    mainwin::MenuSelect sel;
    sel.ModelVariant = kind.variant;
    const int t = kind.type;
    sel.StaNoMode = t == 7 || t == 9 || t == 12 || t == 13 ? 1 : 0;
    sel.UnitStation = !kind.servo;
    mainwin::MenuStatesApply(t, sel, [&](int array, int index, bool enabled) {
        state[{array, index}] = enabled;
    });
    auto on = [&](int array, int index) {
        const auto it = state.find({array, index});
        return it == state.end() || it->second;
    };
    std::vector<Case> out;
    for (int array = 2; array < mainwin::MainEntryCount; ++array) {
        if ((group && array != group) || !on(0, array - 1))
            continue;
        for (int i = 0; i < mainwin::GroupSize[array]; ++i)
            if (on(array, i) && !(array == 2 && i == 4)) // the version box is modal
                out.push_back({kind, array, i});
    }
    return out;
}

std::vector<Case> Cases() {
    // Every item of the newest single-axis type and of the multi-axis unit;
    // the test operations of an older type and of the positioning type too.
    std::vector<Case> out;
    for (const Case& c : Enabled({10}))
        out.push_back(c);
    for (const Case& c : Enabled({12}))
        out.push_back(c);
    for (int type : {1, 7})
        for (const Case& c : Enabled({type}, 7))
            out.push_back(c);
    // The windows of the other multi-axis type that speak to each axis (the
    // multi-axis monitor, the unit list, the unit's and the stations'
    // parameters), type 14's input/output function display and the second
    // closed-loop page of type 11.
    for (const Case& c : Enabled({13}))
        if ((c.array == 3 && c.index == 2) || (c.array == 5 && c.index == 10) ||
            (c.array == 6 && (c.index == 4 || c.index == 5)))
            out.push_back(c);
    out.push_back({{14}, 5, 1});
    out.push_back({{11, 2}, 5, 12, 40, 0x000B}); // a setting that has the page
    return out;
}

INSTANTIATE_TEST_SUITE_P(Windows, Interference, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return Str(i.param.kind.Name()) + "_" +
                                    std::to_string(i.param.array) + "_" +
                                    std::to_string(i.param.index);
                         });

} // namespace
