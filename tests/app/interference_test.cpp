// What a person can do while a window waits on the amplifier, through the
// program as main() starts it, for every window of every amplifier kind.
//
// Each window is opened through its menu item. Its drivers are what makes it
// talk to the amplifier: its opening (with the timers it starts) and each of
// its push buttons that exchanges, pressed as a person presses it (those that
// need data first, such as Write or Compare, after the button that reads).
// Each driver runs once undisturbed, and then again while, at its first reply
// waits, a person:
//  - clicks every other control of the window, the driver itself twice,
//    presses Enter in an entry, and asks for File > Open (through the menu
//    bar and by the item) with a real file the window saved before;
//  - clicks the controls that act during a wait (Stop, End, Close);
//  - closes the window by its close box, or the main window;
//  - meets an alarm, or a link that goes silent.
// Checks: no request is ever asked for inside another's wait; no message
// speaks for a window that has gone; no handler meets an unexpected error;
// the window closes; the amplifier is left out of test mode with its
// parameters as the undisturbed run left them. Where nothing was meant to
// stop the driver (the clicks, the keys, the File menu), its requests and its
// result messages are those of the undisturbed run: nothing was interleaved
// and nothing the refused actions changed shows in a result.
#include "programrun.h"
#include "scripteddialog.h"

#include "link/link.h"
#include "mainwin/mdimain.h"
#include "mainwin/menustate.h"
#include "platform/msgbox.h"
#include "platform/waitrule.h"
#include "platform/windows.h"
#include "sim/ampsim.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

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

// What arrives at the chosen waits of a session.
enum class Act { None, Clicks, Acting, CloseBox, MainClose, Alarm, LinkCut };

const char* ActName(Act a) {
    switch (a) {
    case Act::None: return "nothing";
    case Act::Clicks: return "clicks, Enter and File > Open";
    case Act::Acting: return "the controls that act during a wait";
    case Act::CloseBox: return "close box";
    case Act::MainClose: return "main window closed";
    case Act::Alarm: return "alarm";
    case Act::LinkCut: return "link cut";
    }
    return "?";
}

// Counts the link's waits, delivers the session's action at its waits (as an
// event the wait's own event processing runs), and notes what was sent, what
// the program refused to send, and what was sent while the driver ran.
class Watcher : public sslink::WaitWatcher {
  public:
    Watcher() { sslink::SetWaitWatcher(this); }
    ~Watcher() override { sslink::SetWaitWatcher(nullptr); }

    void AtWait() override {
        ++waits;
        if (!action || !targets.count(waits))
            return;
        QMetaObject::invokeMethod(
            qApp,
            [this, a = action] {
                tick = tick || platform::InTickWait();
                a();
                delivered = true;
            },
            Qt::QueuedConnection);
    }
    void Sent(const QByteArray& cmd, const QByteArray& data, int depth) override {
        if (depth > 0)
            nested << QString::fromLatin1(cmd + ' ' + data);
        if (driving)
            driven << QString::fromLatin1(cmd + ' ' + data);
    }
    void Refused(const QByteArray& cmd, const QByteArray& data) override {
        nested << QString::fromLatin1(cmd + ' ' + data);
    }

    int waits = 0;
    std::set<int> targets;
    bool delivered = false;
    bool tick = false;    // the action met the wait of a timer's poll
    bool driving = false; // the driver's own call is running
    std::function<void()> action;
    QStringList nested, driven;
};

// Message boxes answered as a person would who goes on with the work: No where
// a box offers it, else OK (the main window's "End?" too); each noted with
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
    void Note(const platform::MessageRequest& m) override {
        shown << m.number;
        const QString w = watched ? watched() : QString();
        if (!w.isEmpty() && !platform::WindowLoaded(w))
            afterGone << m.number;
    }
    bool cancel = false;
    std::function<QString()> watched;
    QStringList shown, afterGone, errors;
};

// Counts the queued calls the event loop delivers: a pass that delivered one
// has not found the program idle.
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

int mainGoneInWait = 0;

// Messages that may come after the window has gone: the link's and the
// alarm's (its exit requests still meet them) and the main window's own.
bool AllowedAfterGone(const QString& n) {
    static const QStringList ok = {"0001", "0002", "0004", "9600", "9602"};
    return ok.contains(n);
}

// Windows whose test mode stays when they close, as designed: the third test
// mode ends on the amplifier itself; type 14's network drive leaves every test
// operation with the stop pattern only; the analyser leaves type 14 and the
// variant-2 models in their modes.
bool ModeStays(const Kind& k, int array, const QString& window) {
    if (window == QLatin1String("motor_frm"))
        return true;
    if (k.type == 14 && k.variant == 2 && array == 7)
        return true;
    return window == QLatin1String("macana_frm") && (k.type == 14 || k.variant == 2);
}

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

// A driver: -1 the window's opening, else the index of a push button among
// the window's buttons (their creation order), pressed after `prefix` (-1:
// none) has run.
// What a run of a driver did.
struct DriverRun {
    int waits = 0;
    QStringList driven;   // requests sent while the driver's own call ran
    QStringList messages; // boxes shown
    std::map<int, sim::Item> params;
    bool open = false; // the window still open after the driver
};

struct Driver {
    int button = -1;
    int prefix = -1;
    QString name;
    DriverRun undisturbed;
};

QStringList Collapsed(QStringList l, const QString& drop = QString()) {
    l.removeAll(drop);
    l.removeDuplicates();
    return l;
}

class Interference : public ::testing::TestWithParam<Case> {
  protected:
    void TearDown() override { StopProgram(); }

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
        station_ = GetParam().kind.servo ? 1 : 0;
        boxes_ = std::make_unique<Boxes>();
        files_ = std::make_unique<testsupport::ScriptedFileDialog>();
        // A window of the program's own that a button opens modally is
        // closed as a person closes it, as soon as it is up.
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
        QObject::connect(Main(), &QObject::destroyed, [] {
            if (sslink::WaitDepth() > 0)
                ++mainGoneInWait;
        });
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
    mainwin::mdimain_frm* Main() const { return run_ ? run_->Main() : nullptr; }
    QAction* Item() const {
        return Main() ? Main()->Item(GetParam().array, GetParam().index) : nullptr;
    }
    QWidget* Window() const { return opened_.isEmpty() ? nullptr : platform::WindowFind(opened_); }

    // Nothing left that could run by itself: no wait, no modal window, no
    // running timer, no delayed call.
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
        const QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
        return !d || d->children().isEmpty();
    }

    // Runs events until the program is idle after several passes in a row,
    // or, while something still runs (windows that poll), until `quietMs`
    // pass without a further wait.
    void RunUntil(const std::function<bool()>& done, int quietMs = 300, int maxMs = 8000) {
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
    // What is left once a call has returned: deferred actions, closes and
    // deletions, queued and delayed calls; a window that polls polls on.
    void Settle() {
        QueuedCalls calls;
        int quiet = 0;
        RunUntil(
            [&] {
                const bool still = sslink::WaitDepth() == 0 && !QApplication::activeModalWidget() &&
                                   platform::PendingAfterWaits() == 0 && calls.count == 0;
                calls.count = 0;
                quiet = still ? quiet + 1 : 0;
                return quiet >= 3;
            },
            1000, 3000);
    }

    std::map<int, sim::Item> Params() {
        std::map<int, sim::Item> p;
        for (int no = 0; no < 0x400; ++no)
            if (sim::Item it; run_->Amp().GetParam(station_, no, it))
                p[no] = it;
        return p;
    }

    // Every push button of the window, enabled or not, in creation order: a
    // button keeps its index from session to session.
    QList<QAbstractButton*> AllButtons() const {
        QList<QAbstractButton*> out;
        if (QWidget* w = Window())
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (!b->isCheckable())
                    out << b;
        return out;
    }
    QAbstractButton* Button(int i) const {
        const auto all = AllButtons();
        return i >= 0 && i < all.size() ? all[i] : nullptr;
    }
    static bool Pressable(QWidget* c) {
        return c && c->isEnabled() && c->isVisible();
    }
    static bool ActsDuringWaits(const QObject* o) {
        for (; o; o = o->parent())
            if (o->property("servostatActsDuringWaits").toBool())
                return true;
        return false;
    }
    // The controls of the window a person could click now.
    QList<QWidget*> Controls(bool acting) const {
        QList<QWidget*> out;
        if (QWidget* w = Window())
            for (QWidget* c : w->findChildren<QWidget*>())
                if ((qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c)) &&
                    Pressable(c) && ActsDuringWaits(c) == acting)
                    out << c;
        return out;
    }
    static void Press(QWidget* c) {
        if (auto* combo = qobject_cast<QComboBox*>(c)) {
            // Chosen by key, as a person chooses.
            if (combo->count() > 1)
                QTest::keyClick(combo, combo->currentIndex() + 1 < combo->count() ? Qt::Key_Down
                                                                                 : Qt::Key_Up);
            return;
        }
        QTest::mouseClick(c, Qt::LeftButton);
    }

    // A person's clicks and keys at one wait: every control but those that
    // act during a wait, the driver twice more, Enter in an entry, and
    // File > Open by the menu bar and by its item.
    void Clicks() {
        if (!Window())
            return;
        for (QWidget* c : Controls(false))
            if (c && Window())
                Press(c);
        for (int k = 0; k < 2; ++k)
            if (QAbstractButton* d = Button(driver_.button); Pressable(d) && Window())
                QTest::mouseClick(d, Qt::LeftButton);
        if (QWidget* w = Window()) {
            QWidget* entry = QApplication::focusWidget();
            if (!entry || !w->isAncestorOf(entry) ||
                !(qobject_cast<QLineEdit*>(entry) || qobject_cast<QAbstractSpinBox*>(entry)))
                entry = nullptr;
            if (!entry)
                for (QLineEdit* e : w->findChildren<QLineEdit*>())
                    if (Pressable(e) && !e->isReadOnly()) {
                        entry = e;
                        break;
                    }
            if (entry) {
                QTest::keyClicks(entry, QStringLiteral("7"));
                QTest::keyClick(entry, Qt::Key_Return);
            }
        }
        if (!Main())
            return;
        if (QMenuBar* bar = Main()->menuBar())
            if (QAction* file = Main()->Item(0, 0); file && bar->actionGeometry(file).isValid())
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
        if (!savedFile_.isEmpty())
            files_->Answer(savedFile_);
        if (QAction* open = Main()->Item(1, 0); open && open->isEnabled())
            open->trigger();
    }

    std::function<void()> ActionFor(Act a) {
        switch (a) {
        case Act::Clicks:
            return [this] { Clicks(); };
        case Act::Acting:
            return [this] {
                for (QWidget* c : Controls(true))
                    if (c && Window())
                        Press(c);
            };
        case Act::CloseBox:
            return [this] {
                if (QWidget* w = Window())
                    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                        sub->close();
            };
        case Act::MainClose:
            return [this] {
                if (Main())
                    Main()->close();
            };
        case Act::Alarm:
            return [this] { run_->Amp().SetAlarm(station_, 0x16); };
        case Act::LinkCut:
            return [this] { run_->Amp().PushFault(sim::Fault{sim::FaultKind::Silence}, 4); };
        case Act::None:
            break;
        }
        return nullptr;
    }

    // Opens the window through its menu item; with `watched`, the opening is
    // the driver and runs under the watcher.
    bool OpenWindow(bool watched) {
        QAction* item = Item();
        if (!item || !item->isEnabled())
            return false;
        QStringList existing;
        for (int i = 0; i < platform::WindowCount(); ++i)
            existing << platform::WindowNameAt(i);
        existing_ = existing;
        opened_.clear();
        if (watched)
            watcher_->driving = true;
        item->trigger();
        if (watched)
            watcher_->driving = false;
        for (int i = 0; i < platform::WindowCount() && opened_.isEmpty(); ++i)
            if (!existing.contains(platform::WindowNameAt(i)) &&
                qobject_cast<QMdiSubWindow*>(platform::WindowAt(i)->parentWidget()))
                opened_ = platform::WindowNameAt(i);
        return true;
    }

    // Presses the driver's button as a person does, under the watcher.
    void PressDriver() {
        QAbstractButton* b = Button(driver_.button);
        if (!Pressable(b))
            return;
        watcher_->driving = true;
        QTest::mouseClick(b, Qt::LeftButton);
        if (watcher_)
            watcher_->driving = false;
    }

    // Closes the window under test and every other window the session left,
    // as a person does, through their close boxes.
    void CloseAll() {
        for (int pass = 0; pass < 3 && Main(); ++pass) {
            QWidget* w = Window();
            if (!w)
                break;
            boxes_->cancel = pass == 1;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                sub->close();
            RunUntil([this] { return !Window(); }, 300, 5000);
        }
        for (int pass = 0; pass < 3 && Main(); ++pass) {
            QList<QPointer<QMdiSubWindow>> left;
            for (int i = 0; i < platform::WindowCount(); ++i)
                if (!existing_.contains(platform::WindowNameAt(i)))
                    if (auto* sub =
                            qobject_cast<QMdiSubWindow*>(platform::WindowAt(i)->parentWidget()))
                        left << sub;
            if (left.isEmpty())
                break;
            for (const QPointer<QMdiSubWindow>& sub : left)
                if (sub)
                    sub->close();
            Settle();
        }
        Settle();
        boxes_->cancel = false;
    }

    // One session of the driver: the program (re)started, the window opened,
    // the prefix run, the driver run with `act` at the waits `at`, the window
    // closed. `out` gets what the driver did.
    bool Session(Act act, std::set<int> at, DriverRun* out) {
        QString why;
        if (!StartProgram(&why)) {
            ADD_FAILURE() << Str(why);
            return false;
        }
        if (GetParam().param >= 0)
            run_->Amp().SetParam(station_, GetParam().param, {'0', '0', GetParam().value});
        const auto before = Params();
        run_->Amp().SetAlarm(station_, 0);
        const size_t logFrom = run_->Amp().Log().size();
        watcher_ = std::make_unique<Watcher>();
        boxes_->watched = [this] { return opened_; };
        const bool opening = driver_.button < 0;
        if (opening) {
            watcher_->targets = at;
            watcher_->action = ActionFor(act);
        }
        if (!OpenWindow(opening)) {
            watcher_.reset();
            return false;
        }
        if (!opening) {
            Settle();
            if (driver_.prefix >= 0 && Window()) {
                if (QAbstractButton* p = Button(driver_.prefix); Pressable(p))
                    QTest::mouseClick(p, Qt::LeftButton);
                Settle();
            }
            boxes_->shown.clear();
            watcher_->waits = 0;
            watcher_->targets = at;
            watcher_->action = ActionFor(act);
            PressDriver();
        }
        // The opening's actions may come at its later waits: a poll's. A
        // button's exchanges ran inside its press.
        const int last = at.empty() ? 0 : *at.rbegin();
        if (opening && last > 0)
            RunUntil([this, last] { return watcher_->waits > last + 2 && watcher_->delivered; },
                     300, 6000);
        Settle();
        out->waits = watcher_->waits;
        out->driven = watcher_->driven;
        out->messages = boxes_->shown;
        out->open = Window() != nullptr;
        if (act == Act::None && savedFile_.isEmpty())
            SaveFile();
        const bool tick = watcher_->tick;
        const std::string what = "driver " + Str(driver_.name) + ", " + ActName(act) +
                                 " at wait(s) " + Waits(at) + " of " +
                                 Str(opened_.isEmpty() ? apptest::Plain(Item()->text()) : opened_);
        watcher_->action = nullptr;
        CloseAll();
        run_->Amp().ClearFaults();
        auto fault = [&](const std::string& s) {
            QStringList frames;
            const std::vector<sim::LogEntry> log = run_->Amp().Log();
            for (size_t i = std::min(log.size(), logFrom); i < log.size(); ++i)
                frames << QString::fromLatin1(log[i].cmd + ' ' + log[i].data);
            if (frames.size() > 40)
                frames = QStringList{QStringLiteral("...")} + frames.mid(frames.size() - 40);
            problems_.push_back(what + ": " + s + "\n  frames: " + Str(frames.join(" | ")) +
                                "\n  messages: " + Str(boxes_->shown.join(' ')));
        };
        if (mainGoneInWait > 0)
            fault("the main window was deleted while a wait ran");
        mainGoneInWait = 0;
        if (!watcher_->nested.isEmpty())
            fault("requests asked for inside another's wait: " + Str(watcher_->nested.join(", ")));
        QStringList stray;
        for (const QString& n : boxes_->afterGone)
            if (!AllowedAfterGone(n))
                stray << n;
        if (!stray.isEmpty())
            fault("messages after the window had gone: " + Str(stray.join(' ')));
        if (boxes_->shown.contains(QStringLiteral("0039")))
            fault("an unexpected error was shown: " + Str(boxes_->errors.join(" / ")));
        if (Main() && Window())
            fault("the window does not close after the wait");
        if (!Window()) {
            const sim::TestOp t = run_->Amp().TestState(station_);
            if (t.mode != '0' && !ModeStays(GetParam().kind, GetParam().array, opened_) &&
                act != Act::LinkCut)
                fault(std::string("the amplifier is left in test mode ") + t.mode);
        }
        out->params = Params();
        if (act == Act::None) {
            driver_.undisturbed = *out;
        } else if (act == Act::Clicks && !tick) {
            // Nothing was meant to change the driver's run.
            if (Collapsed(out->driven) != Collapsed(driver_.undisturbed.driven))
                fault("its requests differ from its undisturbed run's: " +
                      Str(Collapsed(driver_.undisturbed.driven).join(", ")));
            if (Collapsed(out->messages, QStringLiteral("0210")) != Collapsed(driver_.undisturbed.messages))
                fault("its messages differ from its undisturbed run's: " +
                      Str(driver_.undisturbed.messages.join(' ')));
            auto raw = [](const std::map<int, sim::Item>& p) {
                std::map<int, quint32> r;
                for (const auto& [no, it] : p)
                    r[no] = it.raw;
                return r;
            };
            if (raw(out->params) != raw(driver_.undisturbed.params))
                fault("the parameters differ from those of its undisturbed run");
        }
        if (act != Act::None && act != Act::Clicks) {
            // What the driver writes, it may write; nothing else changes.
            for (const auto& [no, it] : before) {
                const auto a = out->params.find(no);
                const auto d = driver_.undisturbed.params.find(no);
                const bool driven = d != driver_.undisturbed.params.end() && a != out->params.end() &&
                                    d->second.raw == a->second.raw;
                if (a != out->params.end() && a->second.raw != it.raw && !driven) {
                    fault("parameter " + std::to_string(no) + " left at " +
                          std::to_string(a->second.raw) + ", was " + std::to_string(it.raw));
                    break;
                }
            }
        }
        watcher_.reset();
        return true;
    }

    static std::string Waits(const std::set<int>& at) {
        std::string s;
        for (int w : at)
            s += (s.empty() ? "" : ",") + std::to_string(w);
        return s.empty() ? "-" : s;
    }

    // The window's File > Save As with a file of its own kind, when it has
    // one: the file File > Open then offers during the waits.
    void SaveFile() {
        savedFile_.clear();
        QAction* save = Main() ? Main()->Item(1, 1) : nullptr;
        if (!Window() || !save || !save->isEnabled())
            return;
        const QString path = dir_.filePath(QStringLiteral("saved"));
        QFile::remove(path);
        files_->Answer(path);
        save->trigger();
        Settle();
        // The window adds its own extension.
        const QStringList made = QDir(dir_.path()).entryList({QStringLiteral("saved*")}, QDir::Files);
        if (!made.isEmpty())
            savedFile_ = dir_.filePath(made.first());
    }

    // The drivers of the window: its opening when it talks, and every button
    // that talks when pressed (alone, or after a button that reads).
    std::vector<Driver> FindDrivers() {
        std::vector<Driver> drivers;
        DriverRun r;
        driver_ = {};
        driver_.name = QStringLiteral("opening");
        if (!Session(Act::None, {}, &r))
            return drivers;
        if (r.waits > 0)
            drivers.push_back(driver_);
        // The buttons as they are once the window is open.
        QString why;
        if (!StartProgram(&why) || !OpenWindow(false))
            return drivers;
        Settle();
        hasActing_ = !Controls(true).isEmpty();
        QStringList names;
        const auto buttons = AllButtons();
        std::vector<int> candidates;
        for (int i = 0; i < buttons.size(); ++i) {
            QString n = buttons[i]->objectName();
            if (n.isEmpty())
                n = buttons[i]->text();
            names << n;
            if (Pressable(buttons[i]) && !ActsDuringWaits(buttons[i]))
                candidates.push_back(i);
        }
        CloseAll();
        std::vector<int> talking;
        std::vector<int> silent;
        for (int i : candidates) {
            driver_ = {i, -1, names[i], {}};
            if (Session(Act::None, {}, &r) && r.waits > 0 && r.open) {
                drivers.push_back(driver_);
                talking.push_back(i);
            } else if (r.open) {
                silent.push_back(i);
            }
        }
        // A button that talks only once there is data: after the first
        // button that reads.
        if (!talking.empty())
            for (int i : silent) {
                driver_ = {i, talking.front(), names[i] + " after " + names[talking.front()], {}};
                if (Session(Act::None, {}, &r) && r.waits > 0)
                    drivers.push_back(driver_);
            }
        return drivers;
    }

    std::unique_ptr<ProgramRun> run_;
    std::unique_ptr<Boxes> boxes_;
    std::unique_ptr<testsupport::ScriptedFileDialog> files_;
    std::unique_ptr<QTimer> modalGuard_;
    std::unique_ptr<Watcher> watcher_;
    QTemporaryDir dir_;
    QString savedFile_;
    QString opened_;
    QStringList existing_;
    Driver driver_;
    bool hasActing_ = false; // the window has controls that act during a wait
    std::vector<std::string> problems_;
    int station_ = 0;
};

TEST_P(Interference, EveryDriverMeetsEveryActionAtItsWaits) {
    const std::vector<Driver> drivers = FindDrivers();
    if (drivers.empty())
        GTEST_SKIP() << "the window sends nothing, opened or pressed";
    std::cout << "[   DRIVERS] " << drivers.size() << ":";
    for (const Driver& d : drivers)
        std::cout << " [" << Str(d.name) << "]";
    std::cout << std::endl;
    // The disruptive actions take turns over the drivers and their first
    // waits, so that each meets every one of them across the window.
    const Act disruptive[] = {Act::CloseBox, Act::Alarm, Act::LinkCut, Act::MainClose};
    int turn = 0;
    for (const Driver& d : drivers) {
        if (!problems_.empty() || HasFailure())
            break;
        driver_ = d;
        DriverRun r;
        const int waits = d.undisturbed.waits;
        std::set<int> first;
        for (int w = 1; w <= std::min(waits, 6); ++w)
            first.insert(w);
        Session(Act::Clicks, first, &r);
        if (hasActing_)
            Session(Act::Acting, {1 + turn % std::min(waits, 3)}, &r);
        for (int k = 0; k < 2; ++k, ++turn)
            Session(disruptive[turn % 4], {1 + turn % std::min(waits, 3)}, &r);
    }
    for (const std::string& p : problems_)
        ADD_FAILURE() << p;
}

// The items the menu states enable for `kind`, by the program's own table.
std::vector<Case> Enabled(const Kind& kind) {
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
        if (!on(0, array - 1))
            continue;
        for (int i = 0; i < mainwin::GroupSize[array]; ++i)
            if (on(array, i) && !(array == 2 && i == 4)) // the version box is modal
                out.push_back({kind, array, i});
    }
    return out;
}

// The kinds whose windows the sanitized tree walks; the plain tree walks the
// others. One kind of each family goes through the sanitizers, which find the
// faults (a window used after it was freed) that a plain run may survive.
bool SanitizedShare(const Kind& k) {
    const std::string n = Str(k.Name());
    return n == "2" || n == "5" || n == "11v1" || n == "13servo" || n == "14v1";
}

std::vector<Case> Cases() {
#ifdef SERVOSTAT_SANITIZED
    const bool sanitized = true;
#else
    const bool sanitized = false;
#endif
    std::vector<Case> out;
    for (const Kind& k : apptest::AllKinds())
        if (SanitizedShare(k) == sanitized)
            for (const Case& c : Enabled(k))
                out.push_back(c);
    if (!sanitized)
        out.push_back({{11, 2}, 5, 12, 40, 0x000B}); // a setting that has the second closed-loop page
    return out;
}

INSTANTIATE_TEST_SUITE_P(Windows, Interference, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             std::string n = Str(i.param.kind.Name()) + "_" +
                                             std::to_string(i.param.array) + "_" +
                                             std::to_string(i.param.index);
                             if (i.param.param >= 0)
                                 n += "_p" + std::to_string(i.param.param);
                             return n;
                         });

} // namespace
