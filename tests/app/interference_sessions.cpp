#include "interference_sessions.h"

#include "person.h"

#include "link/link.h"
#include "mainwin/mdimain.h"
#include "platform/waitrule.h"
#include "platform/windows.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

namespace itest {

namespace person = testsupport::person;
using apptest::ProgramRun;

QStringList Names() {
    QStringList out;
    for (int i = 0; i < platform::WindowCount(); ++i)
        out << platform::WindowNameAt(i);
    return out;
}

QString NewChild(const QStringList& before) {
    for (int i = 0; i < platform::WindowCount(); ++i)
        if (!before.contains(platform::WindowNameAt(i)) &&
            qobject_cast<QMdiSubWindow*>(platform::WindowAt(i)->parentWidget()))
            return platform::WindowNameAt(i);
    return QString();
}

const char* ActName(Act a) {
    switch (a) {
    case Act::None: return "nothing";
    case Act::Clicks: return "clicks, keys and File > Open";
    case Act::Acting: return "the controls that act during a wait";
    case Act::CloseBox: return "close box";
    case Act::MainClose: return "main window closed";
    case Act::Alarm: return "alarm";
    case Act::LinkCut: return "link cut";
    case Act::Monitor: return "its questions answered while a status monitor polls";
    case Act::Shift: return "Shift";
    case Act::Stop:
        return "the page's Stop";
    case Act::Late: return "an answer late past the resend";
    case Act::StartInPoll:
        return "pressed while a status monitor's poll waits, the page's Stop right after";
    }
    return "?";
}

Sessions::Sessions(const Case& c) : case_(c) {}

Sessions::~Sessions() {
    StopProgram();
}

mainwin::mdimain_frm* Sessions::Main() const {
    return run_ ? run_->Main() : nullptr;
}

bool Sessions::StartProgram(QString* why) {
    ++sessions_;
    obs_.reset();
    if (run_ && Main()) {
        person::DismissPopup();
        run_->CloseChildren();
        run_->Amp().ClearFaults();
        run_->Amp().SetAlarm(station_, 0);
        run_->Amp().SetTestMode(station_, '0');
        ProgramRun::Settle();
    } else {
        StopProgram();
        run_ = std::make_unique<ProgramRun>(case_.kind);
        if (!run_->Start(why))
            return false;
        station_ = case_.kind.servo ? 1 : 0;
        boxes_ = std::make_unique<Boxes>();
        QObject::connect(Main(), &QObject::destroyed, [this] {
            if (obs_ && obs_->InWait())
                ++mainGoneInWait_;
        });
    }
    boxes_->Clear();
    boxes_->problems.clear();
    boxes_->cancel = false;
    boxes_->onScreen = false;
    boxes_->preferTick = false;
    boxes_->watched = nullptr;
    // The old one gone first: going, it takes the program's file dialog away.
    files_.reset();
    files_ = std::make_unique<testsupport::ScriptedFileDialog>();
    obs_ = std::make_unique<Observer>(run_->Amp());
    boxes_->observer = obs_.get();
    monitor_.clear();
    Main()->activateWindow();
    ProgramRun::Settle();
    return true;
}

void Sessions::StopProgram() {
    files_.reset();
    if (boxes_)
        boxes_->observer = nullptr;
    obs_.reset();
    boxes_.reset();
    run_.reset();
}

QWidget* Sessions::Window() const {
    if (!opened_.isEmpty())
        return platform::WindowFind(opened_);
    // While it opens: the child window that has come since.
    const QString n = NewChild(existing_);
    return n.isEmpty() ? nullptr : platform::WindowFind(n);
}

// Reaches the item through the menu bar, the way turning from session to
// session: a click on the menu's title and one on the item; Alt with the
// menu's access key, Down to the item and Enter; F10, Right to the menu,
// Down and Enter. The last click or key is the driver's with `driver`.
bool Sessions::OpenByMenu(int array, int index, bool driver, int by) {
    mainwin::mdimain_frm* m = Main();
    QAction* entry = m ? m->Item(0, array - 1) : nullptr;
    QAction* item = m ? m->Item(array, index) : nullptr;
    if (!item || !entry || !item->isEnabled() || !entry->isEnabled())
        return false;
    const int how = by >= 0 ? by : sessions_ % 3;
    const QString name = apptest::Plain(entry->text()) + " > " + apptest::Plain(item->text());
    QMenuBar* bar = m->menuBar();
    if (how == 0)
        Toward(bar);
    if (how > 0 && !person::Activate(m)) {
        problems.push_back("the main window does not take the keys");
        return false;
    }
    QMenu* menu = nullptr;
    obs_->Person("the menu of " + name, false, [&] {
        menu = how == 0 ? person::OpenMenu(bar, entry) : person::OpenMenuByKeys(bar, entry, how == 2);
    });
    const char* way[] = {"by a click on its title", "by Alt and its access key", "by F10 and the arrows"};
    bool there = menu != nullptr;
    if (menu && how > 0)
        obs_->Person("the arrows to " + name, false, [&] { there = person::ArrowTo(menu, item); });
    if (!there) {
        problems.push_back("the menu of " + Str(name) + " could not be reached " + way[how]);
        person::DismissPopup();
        return false;
    }
    obs_->Person(name, driver, [&] {
        if (how == 0)
            person::Click(menu, menu->actionGeometry(item).center());
        else
            person::Key(Qt::Key_Return);
    });
    return true;
}

bool Sessions::OpenWindow(bool driver) {
    existing_ = Names();
    opened_.clear();
    if (!OpenByMenu(case_.array, case_.index, driver))
        return false;
    opened_ = NewChild(existing_);
    return true;
}

bool Sessions::OpenMonitor() {
    const QStringList before = Names();
    if (!OpenByMenu(3, 0, false))
        return false;
    monitor_ = NewChild(before);
    const int from = obs_->ticks;
    RunUntil([&] { return obs_->ticks >= from + 2; }, 1000, 30000);
    if (obs_->ticks >= from + 2)
        return true;
    problems.push_back("the status monitor opened through its menu does not poll");
    return false;
}

QList<QAbstractButton*> Sessions::AllButtons() const {
    QList<QAbstractButton*> out;
    if (QWidget* w = Window())
        out = w->findChildren<QAbstractButton*>();
    return out;
}

QAbstractButton* Sessions::Button(int i) const {
    const auto all = AllButtons();
    return i >= 0 && i < all.size() ? all[i] : nullptr;
}

// The window's controls of a kind that may drive it, in creation order.
QList<QWidget*> Sessions::DriverControls(DriverKind k) const {
    QList<QWidget*> out;
    QWidget* w = Window();
    if (!w)
        return out;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        switch (k) {
        case DriverKind::Button:
            if (qobject_cast<QAbstractButton*>(c))
                out << c;
            break;
        case DriverKind::ListBox:
            if (qobject_cast<QComboBox*>(c))
                out << c;
            break;
        case DriverKind::EntryReturn:
            if (auto* e = qobject_cast<QLineEdit*>(c);
                e && !qobject_cast<QComboBox*>(c->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(c->parentWidget()) &&
                !qobject_cast<QAbstractItemView*>(c->parentWidget() ? c->parentWidget()->parentWidget() : nullptr))
                out << c;
            break;
        case DriverKind::GridReturn:
            if (auto* v = qobject_cast<QAbstractItemView*>(c); v && !qobject_cast<QComboBox*>(v->parentWidget()) &&
                                                              v->window() == w->window() && v->model() &&
                                                              v->model()->rowCount(v->rootIndex()) > 0)
                out << c;
            break;
        }
    }
    return out;
}

QWidget* Sessions::DriverWidget() const {
    if (driver_.button < 0)
        return nullptr;
    const QList<QWidget*> all = DriverControls(driver_.kind);
    return driver_.button < all.size() ? all[driver_.button] : nullptr;
}

// The controls of the window a person could click now (and, with
// `disabledToo`, those shown disabled, where a click must do nothing).
QList<QWidget*> Sessions::Controls(bool acting, bool disabledToo) const {
    QList<QWidget*> out;
    QWidget* w = Window();
    if (!w)
        return out;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        const bool entry = qobject_cast<QLineEdit*>(c) && !qobject_cast<QComboBox*>(c->parentWidget()) &&
                           !qobject_cast<QAbstractSpinBox*>(c->parentWidget());
        const bool kind = entry || qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
                          qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QAbstractItemView*>(c) ||
                          qobject_cast<QScrollBar*>(c);
        if (kind && c->isVisible() && (disabledToo || c->isEnabled()) &&
            ActsDuringWaits(c) == acting)
            out << c;
    }
    return out;
}

// A press on a control as a person makes it: a click on a button, a click
// into an entry and a digit typed (left by the next click), the next entry
// of a list box chosen, a cell of a table clicked, a scroll bar or a spin
// box stepped. A disabled control gets a click, which must do nothing.
// What only types, opens a list, selects or scrolls must act at once; a
// digit typed into an entry shows there at once.
void Sessions::Press(QWidget* c, const QString& what) {
    QPointer<QWidget> p(c);
    if (!p || !p->isVisible())
        return;
    Toward(c);
    if (!p->isEnabled()) {
        obs_->Person(what, false, [&] { person::Click(p); });
    } else if (auto* e = qobject_cast<QLineEdit*>(p)) {
        obs_->Person(what, false, [&] { person::Click(e); }, Does::Nothing);
        if (!p || e->isReadOnly() || QApplication::focusWidget() != e)
            return;
        const QString before = e->text();
        const int waits = obs_->allWaits;
        const bool full = e->maxLength() <= before.size() && !e->hasSelectedText();
        obs_->Person(what + QStringLiteral(" typed into"), false, [&] { person::Type(QStringLiteral("7")); },
                     Does::Nothing);
        if (!p)
            return;
        if (obs_->InWait() && obs_->allWaits == waits && e->text() == before && !e->validator() &&
            !full)
            obs_->problems.push_back("a digit typed into " + Str(what) + " at wait " +
                                     std::to_string(obs_->CurrentWait()) + " did not show at once");
        // Taken back at once, as a person who typed into the wrong box: what
        // the window does with the box is what it would do untouched.
        if (e->text() != before && QApplication::focusWidget() == e) {
            obs_->Person(what + QStringLiteral(" typed back"), false,
                         [&] { person::Key(Qt::Key_Z, Qt::ControlModifier); }, Does::Nothing);
            if (p && obs_->InWait() && e->text() != before)
                obs_->problems.push_back("Ctrl+Z in " + Str(what) + " at wait " +
                                         std::to_string(obs_->CurrentWait()) +
                                         " did not take the digit back at once");
        }
    } else if (auto* sb = qobject_cast<QAbstractSpinBox*>(p)) {
        obs_->Person(what, false, [&] { person::Click(sb); }, Does::Nothing);
        if (p && QApplication::focusWidget() && sb->isAncestorOf(QApplication::focusWidget()))
            obs_->Person(what + QStringLiteral(" stepped"), false, [&] { person::Key(Qt::Key_Up); });
    } else if (auto* b = qobject_cast<QComboBox*>(p)) {
        // The list opens at once; the entry let go on is the choice.
        obs_->Person(what + QStringLiteral(" opened"), false, [&] { person::Click(b); }, Does::Nothing);
        QAbstractItemView* list = p ? b->view() : nullptr;
        if (!list || !list->isVisible())
            return;
        const int next = b->currentIndex() + 1 < b->count() ? b->currentIndex() + 1 : 0;
        obs_->Person(what, false, [&] { person::ClickCell(list, next, b->modelColumn()); });
        Escape();
    } else if (auto* v = qobject_cast<QAbstractItemView*>(p)) {
        const int rows = v->model() ? v->model()->rowCount(v->rootIndex()) : 0;
        const int cols = v->model() ? v->model()->columnCount(v->rootIndex()) : 0;
        obs_->Person(
            what, false,
            [&] {
                if (rows > 0 && cols > 0)
                    person::ClickCell(v, std::min(1, rows - 1), std::min(1, cols - 1));
                else
                    person::Click(v->viewport());
            },
            Does::Nothing);
    } else if (auto* sc = qobject_cast<QScrollBar*>(p)) {
        obs_->Person(what, false, [&] { person::StepScrollBar(sc); }, Does::Nothing);
    } else {
        obs_->Person(what, false, [&] { person::Click(p); });
    }
}

// A click on a window gives it the keyboard, as a window system does (the
// offscreen platform leaves no window with the keyboard once a box that was
// shown has gone).
void Sessions::Toward(QWidget* c) {
    if (c && !QApplication::activeModalWidget() && !QGuiApplication::focusWindow())
        person::Activate(c->window());
}

// File > Open through the File menu, with the file the window saved: the
// menu opened by a click on its title (or still open from a click before),
// then a click on Open.
void Sessions::FileOpen() {
    mainwin::mdimain_frm* m = Main();
    if (!m)
        return;
    QAction* file = m->Item(0, 0);
    QAction* open = m->Item(1, 0);
    QMenu* menu = file->menu();
    if (person::OpenPopup() != menu)
        obs_->Person("the File menu", false, [&] { person::OpenMenu(m->menuBar(), file); }, Does::Nothing);
    if (person::OpenPopup() != menu) {
        if (obs_->InWait() && !QApplication::activeModalWidget())
            obs_->problems.push_back("a click on the File menu's title at wait " +
                                     std::to_string(obs_->CurrentWait()) +
                                     " did not open it at once");
        return;
    }
    if (!savedFile_.isEmpty())
        files_->Answer(savedFile_);
    // An item that is off does nothing.
    obs_->Person("File > Open", false, [&] { person::Click(menu, menu->actionGeometry(open).center()); },
                 open->isEnabled() ? Does::Item : Does::Nothing);
}

// A menu or list left open closed as a person closes it: Escape.
void Sessions::Escape() {
    obs_->Person("Escape", false, [] { person::DismissPopup(); }, Does::Nothing);
}

// The menus from the keyboard at one wait: Alt with the File menu's access
// key opens it at once, Escape closes it; F10 opens the first menu at once.
void Sessions::MenuKeys() {
    mainwin::mdimain_frm* m = Main();
    if (!m || QApplication::activeModalWidget() || !obs_->InWait())
        return;
    Escape();
    QMenuBar* bar = m->menuBar();
    QAction* file = m->Item(0, 0);
    const int wait = obs_->CurrentWait();
    for (const bool f10 : {false, true}) {
        if (!person::Activate(m))
            return;
        QMenu* opened = nullptr;
        obs_->Person(f10 ? "F10" : "Alt and the File menu's access key", false,
                     [&] { opened = person::OpenMenuByKeys(bar, file, f10); }, Does::Nothing);
        if (!opened && !QApplication::activeModalWidget())
            obs_->problems.push_back(std::string(f10 ? "F10" : "Alt+F") + " at wait " + std::to_string(wait) +
                                     " did not open the File menu at once");
        Escape();
        if (person::OpenPopup())
            obs_->problems.push_back("Escape at wait " + std::to_string(wait) + " did not close the menu");
        // The menu bar left as well: it gives the keyboard back.
        for (int i = 0; i < 3 && QWidget::keyboardGrabber(); ++i)
            obs_->Person("Escape", false, [] { person::Key(Qt::Key_Escape); }, Does::Nothing);
        if (QWidget::keyboardGrabber())
            obs_->problems.push_back("Escape at wait " + std::to_string(wait) + " did not leave the menu bar");
    }
}

// A person's clicks and keys at one wait: every control but those that act
// during a wait, the driver twice more, and File > Open.
void Sessions::Clicks() {
    for (const QPointer<QWidget>& c : [this] {
             QList<QPointer<QWidget>> l;
             for (QWidget* w : Controls(false, true))
                 l << w;
             return l;
         }()) {
        if (c && Window()) {
            QString n = c->objectName();
            Press(c, QString::fromLatin1(c->metaObject()->className()) + ' ' + n);
        }
    }
    for (int k = 0; k < 2; ++k)
        if (QWidget* d = DriverWidget(); d && d->isVisible() && Window())
            Press(d, driver_.name + QStringLiteral(" again"));
    MenuKeys();
    FileOpen();
}

std::function<void()> Sessions::ActionFor(Act a) {
    switch (a) {
    case Act::Clicks:
        return [this] { Clicks(); };
    case Act::Acting:
        return [this] {
            for (QWidget* c : Controls(true, false))
                if (Window())
                    Press(c, QStringLiteral("acting ") + c->objectName());
        };
    case Act::CloseBox:
        return [this] {
            if (QWidget* w = Window())
                if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                    obs_->Person("the close box", false, [&] { person::ClickCloseBox(sub); });
        };
    case Act::MainClose:
        return [this] {
            if (Main())
                person::WindowSystemClose(Main());
        };
    case Act::Alarm:
        return [this] { run_->Amp().SetAlarm(station_, 0x16); };
    case Act::LinkCut:
        return [this] { run_->Amp().PushFault(sim::Fault{sim::FaultKind::Silence}, 4); };
    case Act::Shift:
        return [this] { ShiftStop(); };
    case Act::Stop:
        return [this] { StopPress(); };
    case Act::Late:
        return [this] {
            sim::Fault late;
            late.pastFrames = 1;
            // The resend's answer follows the late one at once: a gap the
            // amplifier takes on purpose lets the program's clock run,
            // and a machine that keeps the simulator from its work then
            // stretches it past the link's wait for what is owed.
            late.gapMs = 0;
            run_->Amp().PushFault(late, 1);
        };
    case Act::None:
    case Act::Monitor:
    case Act::StartInPoll:
        break;
    }
    return nullptr;
}

void Sessions::PressDriver() {
    QWidget* c = DriverWidget();
    if (!Usable(c))
        return;
    Toward(c);
    switch (driver_.kind) {
    case DriverKind::Button:
        obs_->Person(driver_.name, true, [&] { person::Click(c); });
        break;
    case DriverKind::ListBox: {
        auto* b = static_cast<QComboBox*>(c);
        obs_->Person(driver_.name + QStringLiteral(" opened"), false, [&] { person::Click(b); }, Does::Nothing);
        QAbstractItemView* list = b->view();
        if (!list || !list->isVisible())
            break;
        const int next = b->currentIndex() + 1 < b->count() ? b->currentIndex() + 1 : 0;
        obs_->Person(driver_.name, true, [&] { person::ClickCell(list, next, b->modelColumn()); });
        break;
    }
    case DriverKind::EntryReturn:
        obs_->Person(driver_.name + QStringLiteral(" clicked into"), false, [&] { person::Click(c); }, Does::Nothing);
        if (QApplication::focusWidget() == c)
            obs_->Person(driver_.name, true, [&] { person::Key(Qt::Key_Return); });
        break;
    case DriverKind::GridReturn: {
        auto* v = static_cast<QAbstractItemView*>(c);
        const int rows = v->model()->rowCount(v->rootIndex());
        const int cols = v->model()->columnCount(v->rootIndex());
        obs_->Person(driver_.name + QStringLiteral(" cell"), false,
                     [&] { person::ClickCell(v, std::min(1, rows - 1), std::max(0, cols - 1)); }, Does::Nothing);
        obs_->Person(driver_.name, true, [&] { person::Key(Qt::Key_Return); });
        break;
    }
    }
    Escape();
}

// Where Shift stops the motion, the stop's first request as it goes with
// nothing waiting: what a Shift during a wait must send next.
void Sessions::LearnShiftStop() {
    shiftStop_.clear();
    static const QStringList pages = {"jogope_frm", "posope_frm", "stepsend_frm", "prgope_frm"};
    QWidget* w = Window();
    if (!w || !pages.contains(platform::WindowName(w)))
        return;
    Settle();
    const size_t from = obs_->sent.size();
    // The keyboard's focus into the page, as a click into its entry (or
    // its list) gives it.
    QWidget* into = nullptr;
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (!into && Usable(e))
            into = e;
    for (QAbstractItemView* v : w->findChildren<QAbstractItemView*>())
        if (!into && Usable(v))
            into = v->viewport();
    if (!into)
        return;
    obs_->Person("into the page", false, [&] { person::Click(into); }, Does::Nothing);
    obs_->Person("Shift", false, [&] { person::Key(Qt::Key_Shift, Qt::ShiftModifier); }, Does::Nothing);
    Settle();
    for (size_t i = from; i < obs_->sent.size() && shiftStop_.isEmpty(); ++i)
        if (obs_->sent[i].by != By::Tick)
            shiftStop_ = obs_->sent[i].text;
}

// Shift pressed while the page waits: its stop goes out after the reply
// under way, the very next request of all.
void Sessions::ShiftStop() {
    QWidget* w = Window();
    QWidget* f = QApplication::focusWidget();
    if (!w || !f || !w->isAncestorOf(f) || QApplication::activeModalWidget())
        return;
    stops_.push_back({obs_->sent.size(), obs_->waits, Act::Shift});
    obs_->Person("Shift", false, [&] { person::Key(Qt::Key_Shift, Qt::ShiftModifier); }, Does::Nothing);
}

// The page's Stop clicked while the page waits: the same.
void Sessions::StopPress() {
    QWidget* stop = Named(stopButton_);
    if (!Usable(stop) || QApplication::activeModalWidget())
        return;
    stops_.push_back({obs_->sent.size(), obs_->waits, Act::Stop});
    obs_->Person(QStringLiteral("Stop"), false, [&] { person::Click(stop); });
}

QWidget* Sessions::Named(const QString& name) const {
    QWidget* w = Window();
    if (!w || name.isEmpty())
        return nullptr;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->objectName() == name)
            return c;
    return nullptr;
}

// What a start needs typed, as a person types it: a click into the page's
// first entry, all of it chosen, the amount typed over it.
void Sessions::TypeAmount(const QString& amount) {
    QWidget* box = Named(QStringLiteral("Text1"));
    if (!Usable(box))
        return;
    Toward(box);
    obs_->Person(
        "into Text1", false, [&] { person::Click(box); }, Does::Nothing);
    obs_->Person(
        "all of Text1", false, [&] { person::Key(Qt::Key_A, Qt::ControlModifier); }, Does::Nothing);
    obs_->Person(
        "the amount", false, [&] { person::Type(amount); }, Does::Nothing);
}

// The Stop button's first request as it goes with nothing waiting.
void Sessions::LearnStopButton() {
    buttonStop_.clear();
    QWidget* stop = Named(stopButton_);
    if (!Usable(stop))
        return;
    Settle();
    const size_t from = obs_->sent.size();
    obs_->Person(QStringLiteral("Stop"), false, [&] { person::Click(stop); });
    Settle();
    for (size_t i = from; i < obs_->sent.size() && buttonStop_.isEmpty(); ++i)
        if (obs_->sent[i].by != By::Tick)
            buttonStop_ = obs_->sent[i].text;
}

// A file opened as a person opens it: File > Open, the file chosen.
void Sessions::OpenFile(const QString& path) {
    files_->Answer(path);
    OpenByMenu(1, 0, false, 0);
    Settle();
}

// Closes a window as a person does: by its close box, or, where its title
// bar has none (a confirmation that only takes an answer), by its Cancel or
// Close button.
void Sessions::CloseByPerson(QMdiSubWindow* sub) {
    bool closed = false;
    obs_->Person("the close box", false, [&] { closed = person::ClickCloseBox(sub); });
    if (closed || !sub->widget())
        return;
    for (QAbstractButton* b : sub->widget()->findChildren<QAbstractButton*>()) {
        const QString t = apptest::Plain(b->text());
        if (Usable(b) && (t == QLatin1String("Cancel") || t == QLatin1String("Close"))) {
            obs_->Person(t, false, [&] { person::Click(b); });
            return;
        }
    }
}

// Closes the window under test and every other window the session left, as
// a person does, through their close boxes: the window under test first,
// unless another covers its close box (a window the person last clicked):
// then the one on top first.
void Sessions::CloseAll() {
    person::DismissPopup();
    for (int pass = 0; pass < 8 && Main(); ++pass) {
        QList<QMdiSubWindow*> left;
        if (QWidget* w = Window())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                left << sub;
        for (int i = 0; i < platform::WindowCount(); ++i)
            if (!existing_.contains(platform::WindowNameAt(i)) || platform::WindowNameAt(i) == monitor_)
                if (auto* sub = qobject_cast<QMdiSubWindow*>(platform::WindowAt(i)->parentWidget());
                    sub && !left.contains(sub))
                    left << sub;
        if (left.isEmpty())
            break;
        QMdiSubWindow* next = left.front();
        for (QMdiSubWindow* sub : left) {
            const QRect box = person::CloseButtonRect(sub);
            if (box.isValid() && person::WidgetAt(sub, box.center()) == sub) {
                next = sub;
                break;
            }
        }
        // Asked again after a Cancel, the window under test is let go.
        boxes_->cancel = pass == 1 && next == left.front() && Window();
        QPointer<QMdiSubWindow> closing(next);
        CloseByPerson(next);
        RunUntil([&] { return !closing || !closing->isVisible(); }, 300, 5000);
    }
    Settle();
    boxes_->cancel = false;
}

// The window's File > Save As, chosen through the File menu, with a file of
// its own kind, when it has one: the file File > Open then offers.
void Sessions::SaveFile() {
    savedFile_.clear();
    QAction* save = Main() ? Main()->Item(1, 1) : nullptr;
    if (!Window() || !save || !save->isEnabled())
        return;
    const QString path = dir_.filePath(QStringLiteral("saved"));
    QFile::remove(path);
    files_->Answer(path);
    OpenByMenu(1, 1, false);
    Settle();
    // The window adds its own extension.
    const QStringList made = QDir(dir_.path()).entryList({QStringLiteral("saved*")}, QDir::Files);
    if (!made.isEmpty())
        savedFile_ = dir_.filePath(made.first());
}

} // namespace itest
