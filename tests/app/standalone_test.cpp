// The program against the simulated amplifier as a program of its own, as
// scripts/run starts it: a separate ampsim process on its pseudo-terminal,
// set up only through its command line and its signals. Through the
// program's menus, for every amplifier type that offers it, one whole path
// of each subsystem that talks to the amplifier, as a person takes it:
// windows opened from their menu items, buttons clicked, values typed to
// the focused box, the program's own timers running, message boxes and
// dialogs answered. Waits are for conditions, with generous bounds, so a
// loaded machine only makes them slower.
#include "programrun.h"

#include "analyser/anastate.h"
#include "analyser/anawin.h"
#include "closedloop/clpage.h"
#include "devassign/palette.h"
#include "devassign/pinwin.h"
#include "gainsearch/gswindow.h"
#include "graph/clsgraph2.h"
#include "graph/graph2.h"
#include "graph/graphdlgs.h"
#include "link/globals.h"
#include "mainwin/mdimain.h"
#include "platform/clock.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/windows.h"
#include "program/prgdata.h"
#include "program/ptbwin.h"
#include "testop/doout.h"
#include "testop/jogope.h"
#include "testop/motor.h"
#include "testop/posope.h"
#include "testop/prgope.h"
#include "testop/stepsend.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <functional>
#include <set>
#include <tuple>

#include "qstringprint.h"

namespace {

using apptest::Kind;
using apptest::ProgramRun;

std::string Str(const QString& s) {
    return s.toStdString();
}

// The subsystems whose windows exchange with the amplifier.
enum class Path {
    Params,
    Monitor,
    Alarms,
    Diagnosis,
    TestOp,
    Graph,
    Analyser,
    GainSearch,
    DevAssign,
    Programs,
    Points,
    FullyClosed
};

const char* PathName(Path p) {
    switch (p) {
    case Path::Params: return "Params";
    case Path::Monitor: return "Monitor";
    case Path::Alarms: return "Alarms";
    case Path::Diagnosis: return "Diagnosis";
    case Path::TestOp: return "TestOp";
    case Path::Graph: return "Graph";
    case Path::Analyser: return "Analyser";
    case Path::GainSearch: return "GainSearch";
    case Path::DevAssign: return "DevAssign";
    case Path::Programs: return "Programs";
    case Path::Points: return "Points";
    case Path::FullyClosed: return "FullyClosed";
    }
    return "?";
}

struct Case {
    Kind kind;
    Path path;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.kind.Name().toStdString() << " " << PathName(c.path);
}

// What each type offers, as its menus show it (a path whose menu item is
// disabled fails the test instead of passing unseen): each path once per
// type (the unit types' unit and servo stations each), on the first variant
// that offers it; the fully-closed loop on each variant that has a page of
// its own. The gain search starts with a whole analyser run, so the analyser
// has a case of its own only where there is no gain search. The system
// folder has no type 9.
std::vector<Case> Cases() {
    auto any = [](std::initializer_list<int> types, int t) {
        return std::find(types.begin(), types.end(), t) != types.end();
    };
    std::vector<Case> out;
    std::set<std::tuple<int, bool, Path, int>> taken;
    for (const Kind& k : apptest::AllKinds()) {
        const int t = k.type, v = k.variant;
        const bool unitKind = (t == 12 || t == 13) && !k.servo;
        auto add = [&](Path p, int variantKey = 0) {
            if (taken.insert({t, k.servo, p, variantKey}).second)
                out.push_back({k, p});
        };
        add(Path::Params);
        add(Path::Monitor);
        add(Path::Alarms);
        add(Path::Diagnosis);
        if (!unitKind)
            add(Path::TestOp);
        // The unit types sample and search at a servo station only.
        if (t >= 10 && !unitKind)
            add(Path::Graph);
        const bool search = t >= 10 && !unitKind && !(t == 15 && v == 1);
        if (search)
            add(Path::GainSearch);
        else if (any({10, 14}, t))
            add(Path::Analyser);
        if ((t == 12 && k.servo) || t == 14)
            add(Path::DevAssign);
        if ((t >= 1 && t <= 8 && t != 4 && t != 7) || (t == 14 && v == 1))
            add(Path::Programs);
        if (t == 14 && v != 1)
            add(Path::Points);
        if ((t == 10 || t == 11) && (v == 1 || v == 2)) // page 1 on variant 1, page 2 on variant 2
            add(Path::FullyClosed, v);
    }
    return out;
}

// File dialogs answered with the names queued.
class Files : public platform::FileDialogPresenter {
  public:
    Files() { platform::SetFileDialog(this); }
    ~Files() override { platform::SetFileDialog(nullptr); }
    QString Choose(const platform::FileDialogRequest&) override {
        if (names.empty())
            return {};
        const QString n = names.front();
        names.pop_front();
        return n;
    }
    std::deque<QString> names;
};

class Standalone : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        const Case& c = GetParam();
        run = std::make_unique<ProgramRun>(c.kind);
        run->standalone = true;
        // The amplifier's clock ten times faster: its motion, sampling and
        // excitation take a tenth of their time.
        run->ampsimArgs = {QStringLiteral("--time-scale"), QStringLiteral("10")};
        // The alarm of SIGUSR1 at the station the program works with.
        if (c.kind.servo)
            run->ampsimArgs << QStringLiteral("--alarm-station") << QStringLiteral("1");
    }
    void TearDown() override {
        if (HasFailure() && run) {
            std::fprintf(stderr, "messages shown: %s\nsimulator: %s\n",
                         qPrintable(run->msgs.Numbers().join(' ')), qPrintable(run->AmpErrors()));
        }
        run.reset();
    }
    bool Start() {
        QString why;
        if (!run->Start(&why)) {
            ADD_FAILURE() << Str(why);
            return false;
        }
        return true;
    }

    // Lets events (timers included) run until `done`, at most `ms` real
    // milliseconds; on a time-out the failure says what was awaited.
    bool Until(const std::function<bool()>& done, const char* what, int ms = 120000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) {
                ADD_FAILURE() << "waited " << ms << " ms for " << what << "; messages "
                              << Str(run->msgs.Numbers().join(' '));
                return false;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }
    // Lets events (the program's timers among them) run until the
    // program's clock has passed `seconds`; a failure says so when it did
    // not within `ms` real milliseconds.
    bool RunClock(double seconds, const char* what, int ms = 120000) {
        platform::Clock& clk = platform::CurrentClock();
        const double start = clk.Now();
        return Until([&] { return clk.Now() - start >= seconds; },
                     qPrintable(QStringLiteral("%1 s of the program's clock (%2)").arg(seconds).arg(QLatin1String(what))),
                     ms);
    }
    // Lets a page poll `ms` milliseconds of the program's clock: the ticks
    // of its timers (set in the program's time) that many real milliseconds
    // gave before the clock ran faster.
    void Poll(int ms) { RunClock(ms / 1000.0, "the page polling"); }
    // Lets the amplifier run `ms` real milliseconds' worth of its own time
    // as it had it before the program's clock ran faster: its clock and the
    // program's run the same factor faster than real time (the program's
    // less the simulator's stalls), so a motion has at least the time it had.
    void Motion(int ms) { RunClock(ms / 1000.0 * ProgramRun::ClockFactor, "the amplifier's motion"); }

    // The window `name` opened through menu item (array, index), which must
    // be enabled. Nullptr (with a failure) when it did not come.
    QWidget* Open(int array, int index, const QString& name) {
        mainwin::mdimain_frm* m = run->Main();
        QAction* entry = m->Item(0, array - 1);
        QAction* a = m->Item(array, index);
        if (!entry || !a || !entry->isEnabled() || !a->isEnabled()) {
            ADD_FAILURE() << "menu item " << array << "(" << index << ") is not enabled";
            return nullptr;
        }
        a->trigger();
        QWidget* w = nullptr;
        Until([&] { return (w = platform::WindowFind(name)) != nullptr && w->isVisible(); },
              qPrintable(name + QStringLiteral(" to open")), 60000);
        return w;
    }
    // Closes `w` as its close box does; waits until it is gone.
    bool Close(QWidget* w) {
        if (!w)
            return false;
        QPointer<QWidget> p(w);
        const QString name = platform::WindowName(w);
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            frame->close();
        else
            w->close();
        return Until([&] { return !p || !platform::WindowLoaded(name); },
                     qPrintable(name + QStringLiteral(" to close")), 60000);
    }
    void CloseAll() { run->CloseChildren(); }

    template <class T = QPushButton> static T* Child(QWidget* w, const QString& name) {
        return w ? w->findChild<T*>(name) : nullptr;
    }
    // Clicks the button `name` of `w` as the mouse does.
    bool Click(QWidget* w, const QString& name) { return Click(Child<QAbstractButton>(w, name), name); }
    bool Click(QAbstractButton* b, const QString& what) {
        if (!b || !b->isEnabled() || !b->isVisible()) {
            ADD_FAILURE() << "no usable button " << Str(what);
            return false;
        }
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }
    // Types `text` to the widget that has the focus, then Enter.
    void TypeEnter(const QString& text) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_TRUE(f) << "nothing has the focus";
        QTest::keyClicks(f, text);
        QTest::keyClick(f, Qt::Key_Return);
    }

    // Every text `w` shows: labels, boxes, tables.
    static QString Shown(QWidget* w) {
        QStringList t;
        if (!w)
            return {};
        for (QLabel* l : w->findChildren<QLabel*>())
            t << l->text();
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            t << e->text();
        for (QPlainTextEdit* e : w->findChildren<QPlainTextEdit*>())
            t << e->toPlainText();
        for (QTextEdit* e : w->findChildren<QTextEdit*>())
            t << e->toPlainText();
        for (QListWidget* l : w->findChildren<QListWidget*>())
            for (int i = 0; i < l->count(); ++i)
                t << l->item(i)->text();
        for (QTableWidget* g : w->findChildren<QTableWidget*>())
            for (int r = 0; r < g->rowCount(); ++r)
                for (int c = 0; c < g->columnCount(); ++c)
                    if (QTableWidgetItem* it = g->item(r, c))
                        t << it->text();
        return t.join('\n');
    }

    // Numbers of the messages shown since the mark, space-separated.
    std::string Since(int mark) const { return Str(run->msgs.Numbers().mid(mark).join(' ')); }
    int Mark() const { return int(run->msgs.shown.size()); }

    // A page that polls the amplifier: opened, left to poll, still open and
    // without a message; then closed.
    void PollPage(int array, int index, const QString& name, int ms = 1500) {
        SCOPED_TRACE(Str(name));
        const int mark = Mark();
        QWidget* w = Open(array, index, name);
        ASSERT_TRUE(w);
        Poll(ms);
        EXPECT_TRUE(platform::WindowLoaded(name)) << Str(name) << " closed by itself";
        EXPECT_EQ(Since(mark), "") << Str(name);
        Close(platform::WindowFind(name));
    }

    void Signal(int sig) {
        ASSERT_GT(run->AmpPid(), 0);
        ::kill(pid_t(run->AmpPid()), sig);
    }

    // File item `index` triggered as a click does, once the window in front
    // has enabled it: a window that closes hands the front to the next one
    // through the event loop (its frame goes after it), and a click on an
    // item still off does nothing.
    bool FileItem(int index) {
        QAction* a = nullptr;
        if (!Until([&] { return (a = run->Main()->Item(1, index)) && a->isEnabled(); },
                   "the File item to be enabled by the window in front", 30000))
            return false;
        a->trigger();
        return true;
    }

    int Station() const { return GetParam().kind.servo ? 1 : 0; }
    bool Menu(int array, int index) const {
        QAction* entry = run->Main()->Item(0, array - 1);
        QAction* a = run->Main()->Item(array, index);
        return entry && a && entry->isEnabled() && a->isEnabled();
    }

    // Acts on the next modal dialog of class T once it is up (a repeating
    // look, since the dialog comes inside the handler that opens it).
    template <class T> void OnModal(std::function<void(T&)> act) {
        auto* timer = new QTimer(run->Main());
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                act(*d);
            }
        });
        timer->start(20);
    }

    // Clicks the button `button` of the modal window named `name` once it
    // is in front; `shown` counts it.
    void PressInModal(const QString& name, const QString& button, int* shown) {
        auto* timer = new QTimer(run->Main());
        QObject::connect(timer, &QTimer::timeout, timer, [timer, name, button, shown] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || d->objectName() != name)
                return;
            timer->stop();
            timer->deleteLater();
            ++*shown;
            if (auto* b = d->findChild<QAbstractButton*>(button))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        timer->start(20);
    }

    // Answers the boxes numbered `numbers` with `button` from now on.
    void AnswerWith(const QStringList& numbers, int button) {
        auto prev = run->msgs.answer;
        run->msgs.answer = [prev, numbers, button](const platform::MessageRequest& m) {
            if (numbers.contains(m.number))
                return button;
            return prev ? prev(m) : 0;
        };
    }

    // The parameter list of the type (the unit types' own item).
    QWidget* OpenList() {
        const int t = GetParam().kind.type;
        return Open(6, t == 12 || t == 13 ? 4 : 0, QStringLiteral("paramet_frm"));
    }
    // Reads the whole list with its button and waits for the values.
    bool ReadList(QWidget* w) {
        auto* grid = Child<QTableWidget>(w, QStringLiteral("Grid1"));
        if (!grid || !Click(w, QStringLiteral("Command1_2")))
            return false;
        return Until([&] { return grid->rowCount() > 2 && grid->item(1, 2) &&
                                  !grid->item(1, 2)->text().trimmed().isEmpty(); },
                     "the parameters read");
    }
    // Clicks the value of parameter `no` in the list, types `text` and
    // Enter, as a person does.
    void TypeParam(QWidget* w, int no, const QString& text) {
        auto* grid = Child<QTableWidget>(w, QStringLiteral("Grid1"));
        ASSERT_TRUE(grid);
        QTableWidgetItem* it = grid->item(no + 1, 2);
        ASSERT_TRUE(it) << "parameter " << no << " has no value";
        grid->scrollToItem(it);
        QApplication::processEvents();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(it).center());
        ASSERT_EQ(QApplication::focusWidget(), Child<QLineEdit>(w, QStringLiteral("Text11")))
            << "the value box takes the typing";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        TypeEnter(text);
    }
    // Parameter `no` written through the list: its value typed, Write.
    void WriteByList(int no, const QString& text) {
        QWidget* w = OpenList();
        ASSERT_TRUE(w);
        ASSERT_TRUE(ReadList(w));
        const int mark = Mark();
        TypeParam(w, no, text);
        ASSERT_TRUE(Click(w, QStringLiteral("Command1_0")));
        EXPECT_EQ(Since(mark), "0022") << "parameter " << no << " written";
        Close(w);
    }
    // The parameter-block setting's number (tuning table entry 1).
    int BlockNo() const { return sslink::Sys().TunTbl.at(1).No.trimmed().toInt(); }

    void Params();
    void Monitor();
    void Alarms();
    void Diagnosis();
    void TestOp();
    void Graph();
    void Analyser();
    void GainSearch();
    void DevAssign();
    void Programs();
    void Points();
    void FullyClosed();
    Files files;
    QTemporaryDir dir;

    std::unique_ptr<ProgramRun> run;
};

// ---- Parameters ----------------------------------------------------------------

// The parameter list: read all (a second click meanwhile is refused with the
// busy message "0210" and changes nothing), one value typed and written, the
// list compared with the amplifier.
void Standalone::Params() {
    QWidget* w = OpenList();
    ASSERT_TRUE(w);
    auto* grid = Child<QTableWidget>(w, QStringLiteral("Grid1"));
    ASSERT_TRUE(grid);
    const int mark = Mark();
    bool again = false;
    QTimer::singleShot(0, w, [&] {
        again = true;
        Click(w, QStringLiteral("Command1_2"));
    });
    ASSERT_TRUE(ReadList(w));
    EXPECT_TRUE(again);
    EXPECT_EQ(Since(mark), "0210");
    // A decimal parameter of its own range: the first row whose value and
    // range are numbers, set to its range's lower end.
    int no = -1;
    QString value;
    for (int r = 1; r < grid->rowCount() && no < 0; ++r) {
        const QString v = grid->item(r, 2) ? grid->item(r, 2)->text().trimmed() : QString();
        const QString range = grid->item(r, 4) ? grid->item(r, 4)->text().trimmed() : QString();
        const qsizetype dash = range.indexOf('-', 1);
        bool okv = false, okr = false;
        v.toDouble(&okv);
        const QString lo = range.left(dash);
        lo.toDouble(&okr);
        if (okv && okr && dash > 0 && !range.endsWith('h') && lo != v && !lo.startsWith('-')) {
            no = r - 1;
            value = lo;
        }
    }
    ASSERT_GE(no, 0) << "a decimal parameter to write";
    TypeParam(w, no, value);
    ASSERT_TRUE(Click(w, QStringLiteral("Command1_0")));
    EXPECT_EQ(Since(mark), "0210 0022") << "parameter " << no << " to " << Str(value);
    ASSERT_TRUE(Click(w, QStringLiteral("Command1_1")));
    EXPECT_EQ(Since(mark), "0210 0022 0020") << "the list and the amplifier agree";
    Close(w);
}

// ---- Monitor, alarms, diagnosis ------------------------------------------------

void Standalone::Monitor() {
    for (int i = 0; i <= 2; ++i) {
        if (!Menu(3, i))
            continue;
        static const char* const names[] = {"monidsp_frm", "highmoni_frm", "TjkMoni_frm"};
        PollPage(3, i, QLatin1String(names[i]));
    }
}

void Standalone::Alarms() {
    // No alarm at first.
    QWidget* cur = Open(4, 0, QStringLiteral("alarm_frm"));
    ASSERT_TRUE(cur);
    Poll(800);
    const QString before = Shown(cur);
    // The amplifier raises its alarm (16 by default): the page shows it.
    Signal(SIGUSR1);
    ASSERT_TRUE(Until([&] { return Shown(cur).contains(QLatin1String("16")) && Shown(cur) != before; },
                      "the raised alarm on the current-alarm page"));
    // The history records it, newest first.
    QWidget* his = Open(4, 1, QStringLiteral("alarmhis_frm"));
    ASSERT_TRUE(his);
    auto* grid = Child<QTableWidget>(his, QStringLiteral("Grid1"));
    ASSERT_TRUE(grid);
    ASSERT_TRUE(Until([&] { return grid->rowCount() > 1 && grid->item(1, 1) &&
                                   grid->item(1, 1)->text().contains(QLatin1String("16")); },
                      "alarm 16 as the history's newest entry"));
    Close(his);
    if (Menu(4, 2))
        PollPage(4, 2, QStringLiteral("alarmdsp_frm"));
    CloseAll();
}

void Standalone::Diagnosis() {
    static const char* const names[] = {"didodsp_frm", "funcdsp_frm", "rotrea_frm",  "poweron_frm",
                                        "swnum_frm",   "motinf_frm",  "inertia_frm", "absdata_frm",
                                        "vcauto_frm",  "name_frm",    "unitlst_frm"};
    for (int i = 0; i <= 10; ++i) {
        if (!Menu(5, i))
            continue;
        QString name = QLatin1String(names[i]);
        if (i == 1 && GetParam().kind.type == 12)
            name = QStringLiteral("funcdsp2_frm");
        PollPage(5, i, name);
    }
}

// ---- Test operation -------------------------------------------------------------

// Each test window: entered, its action run, closed; the amplifier leaves
// the test mode with it.
void Standalone::TestOp() {
    const int t = GetParam().kind.type;
    if (Menu(7, 0)) { // JOG: forward for a while, then stop; close while it turns
        SCOPED_TRACE("jog");
        const int mark = Mark();
        auto* w = qobject_cast<testop::jogope_frm*>(Open(7, 0, QStringLiteral("jogope_frm")));
        ASSERT_TRUE(w);
        ASSERT_TRUE(Until([&] { return w->Entered; }, "the JOG window's entry"));
        ASSERT_TRUE(Click(w, QStringLiteral("Command2(0)")));
        Motion(500);
        ASSERT_TRUE(Click(w, QStringLiteral("Command1(0)")));
        ASSERT_TRUE(Click(w, QStringLiteral("Command2(1)")));
        Motion(300);
        EXPECT_EQ(Since(mark), "0086") << "the start's confirmation only";
        Close(w);
    }
    if (Menu(7, 1)) { // positioning: one turn forward, one back
        SCOPED_TRACE("positioning");
        const int mark = Mark();
        auto* w = qobject_cast<testop::posope_frm*>(Open(7, 1, QStringLiteral("posope_frm")));
        ASSERT_TRUE(w);
        ASSERT_TRUE(Until([&] { return w->Entered; }, "the positioning window's entry"));
        ASSERT_TRUE(Click(w, QStringLiteral("Command1(0)")));
        Motion(1500);
        ASSERT_TRUE(Click(w, QStringLiteral("Command1(1)")));
        Motion(1500);
        EXPECT_EQ(Since(mark), "0086") << "the start's confirmation only";
        ASSERT_TRUE(Click(w, QStringLiteral("Command1(3)")));
        Until([] { return !platform::WindowLoaded(QStringLiteral("posope_frm")); }, "positioning to close");
    }
    if (Menu(7, 3)) { // forced output: the first output on, then off
        SCOPED_TRACE("forced output");
        const int mark = Mark();
        auto* w = qobject_cast<testop::doout_frm*>(Open(7, 3, QStringLiteral("doout_frm")));
        ASSERT_TRUE(w);
        ASSERT_TRUE(Until([&] { return w->ActDone; }, "the forced-output window's entry"));
        // The first output the window offers (the older types name them as
        // their poll reads them).
        QRadioButton* out = nullptr;
        ASSERT_TRUE(Until([&] {
            for (QRadioButton* o : w->Option1)
                if (!out && o && o->isVisible() && o->isEnabled() && !o->text().isEmpty())
                    out = o;
            return out != nullptr;
        }, "an output offered"));
        ASSERT_TRUE(Click(out, QStringLiteral("an output")));
        ASSERT_TRUE(Click(w, QStringLiteral("Command2(0)")));
        ASSERT_TRUE(Until([&] { return !w->OutReq; }, "the output switched on"));
        ASSERT_TRUE(Click(w, QStringLiteral("Command2(1)")));
        ASSERT_TRUE(Until([&] { return !w->OutReq; }, "the output switched off"));
        EXPECT_EQ(Since(mark), "0086") << "the start's confirmation only";
        Close(w);
    }
    if (Menu(7, 5)) { // step feed: the gauge at rest, then a feed
        SCOPED_TRACE("step feed");
        const int mark = Mark();
        auto* w = qobject_cast<testop::stepsend_frm*>(Open(7, 5, QStringLiteral("stepsend_frm")));
        ASSERT_TRUE(w);
        ASSERT_TRUE(Until([&] { return w->ActDone; }, "the step feed's entry"));
        if (t == 1 || t == 2 || t == 3 || t == 8) {
            // The load gauge at rest shows the green picture, not the red one.
            auto* gauge = Child<QLabel>(w, QStringLiteral("Picture1"));
            ASSERT_TRUE(gauge);
            ASSERT_TRUE(Until([&] { return !gauge->property("PicFile").toString().isEmpty(); },
                              "the load gauge"));
            EXPECT_EQ(gauge->property("PicFile").toString(), QStringLiteral("over1.wmf"));
        }
        w->Text1->setFocus();
        w->Text1->selectAll();
        QTest::keyClicks(w->Text1, QStringLiteral("5"));
        ASSERT_TRUE(Click(w, QStringLiteral("Command1(0)")));
        Motion(1500);
        EXPECT_EQ(Since(mark), "0086") << "the start's confirmation only";
        Close(w);
    }
    if (Menu(7, 4)) { // program operation: a program of one wait, run once
        SCOPED_TRACE("program operation");
        const int mark = Mark();
        auto* w = qobject_cast<testop::prgope_frm*>(Open(7, 4, QStringLiteral("prgope_frm")));
        ASSERT_TRUE(w);
        // The program typed in its editor and taken with OK.
        ASSERT_TRUE(Click(w, QStringLiteral("Command1(2)")));
        QWidget* ed = nullptr;
        ASSERT_TRUE(Until([&] { return (ed = platform::WindowFind(QStringLiteral("prgedit_frm"))) != nullptr; },
                          "the program editor"));
        auto* text = Child<QPlainTextEdit>(ed, QStringLiteral("Text1"));
        ASSERT_TRUE(text);
        text->setFocus();
        for (const char* line : {"SPN(100)", "TIM(1)"}) {
            QTest::keyClicks(text, QLatin1String(line));
            QTest::keyClick(text, Qt::Key_Return);
        }
        ASSERT_TRUE(Click(ed, QStringLiteral("Command1(3)")));
        ASSERT_TRUE(Until([] { return !platform::WindowLoaded(QStringLiteral("prgedit_frm")); },
                          "the editor to take the program"));
        ASSERT_GE(w->List1->count(), 2);
        // Start: the entry, then the program once.
        ASSERT_TRUE(Click(w, QStringLiteral("Command1(0)")));
        ASSERT_TRUE(Until([&] { return w->EntryDone; }, "program operation's entry"));
        Motion(1500);
        EXPECT_EQ(Since(mark), "0086") << "the start's confirmation only";
        // Closing asks about the unsaved program: Cancel closes without it.
        AnswerWith({QStringLiteral("0036")}, platform::IdCancel);
        Close(w);
    }
    if (Menu(7, 6)) { // the program test run: its warning, then it polls
        SCOPED_TRACE("program test run");
        const int mark = Mark();
        QWidget* w = Open(7, 6, QStringLiteral("prgtest_frm"));
        ASSERT_TRUE(w);
        Poll(2000);
        EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("prgtest_frm")));
        EXPECT_EQ(Since(mark), "9416") << "its warning only";
        Close(w);
    }
    if (Menu(7, 2)) { // motor test, last: its mode stays until the amplifier is switched off
        SCOPED_TRACE("motor test");
        const int mark = Mark();
        auto* w = qobject_cast<testop::motor_frm*>(Open(7, 2, QStringLiteral("motor_frm")));
        ASSERT_TRUE(w);
        ASSERT_TRUE(Until([&] { return w->Activated; }, "the motor test's activation"));
        ASSERT_TRUE(Click(w, QStringLiteral("Command2")));
        Motion(800);
        EXPECT_EQ(Since(mark), "");
        Close(w);
    }
    CloseAll();
}

// ---- Graph ---------------------------------------------------------------------------

// A sampling run with both analog channels: the channel dialog offers the
// analog inputs 80h and 81h and takes them; the record comes in whole.
void Standalone::Graph() {
    auto* w = qobject_cast<graph::graph2_frm*>(Open(3, 3, QStringLiteral("graph2_frm")));
    ASSERT_TRUE(w);
    const int mark = Mark();
    QStringList offered;
    bool dialog = false;
    OnModal<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
        dialog = true;
        for (int ch = 0; ch < 2; ++ch)
            offered << d.CmbACh[size_t(ch)]->currentText();
        // A unit's axes: each channel on takes the first axis.
        for (int ch = 0; ch < 2; ++ch)
            if (d.Combo1[size_t(ch)]->isVisible() && d.CmbACh[size_t(ch)]->currentData().toInt() != -1)
                d.Combo1[size_t(ch)]->setCurrentIndex(1);
        for (int ch = 0; ch < 4; ++ch)
            if (d.Combo2[size_t(ch)]->isVisible() && d.CmbDCh[size_t(ch)]->currentData().toInt() != -1)
                d.Combo2[size_t(ch)]->setCurrentIndex(1);
        d.BtnOK->click();
    });
    ASSERT_TRUE(Click(w->BtnWave, QStringLiteral("the channel button")));
    ASSERT_TRUE(Until([&] { return dialog; }, "the channel dialog"));
    EXPECT_EQ(Str(offered.join('/')), "Analog speed input/Analog torque input");
    // The trigger: none, the record runs free (a unit's axis chosen all
    // the same, as its dialog asks).
    dialog = false;
    OnModal<graph::graph2Trigger_frm>([&](graph::graph2Trigger_frm& d) {
        dialog = true;
        EXPECT_EQ(d.CmbSource->currentData().toInt(), -1) << "no trigger at first";
        if (d.Combo1->isVisible())
            d.Combo1->setCurrentIndex(1);
        d.BtnOK->click();
    });
    ASSERT_TRUE(Click(w->BtnTrigger, QStringLiteral("the trigger button")));
    ASSERT_TRUE(Until([&] { return dialog; }, "the trigger dialog"));
    EXPECT_EQ(Since(mark), "");
    ASSERT_TRUE(Click(w->BtnStart, QStringLiteral("Start")));
    ASSERT_TRUE(Until([&] { return !w->RunFlag && w->m_bWaveOK; }, "the sampled record"));
    EXPECT_TRUE(w->m_clsGraph2->GraphDataOK);
    EXPECT_EQ(Since(mark), "");
    Close(w);
}

// ---- Machine analyser and gain search --------------------------------------------

// A measurement of the simulated machine from the analyser's screen: Start,
// the two confirmations, the run, the result. Its result file, cut to the
// older form, opens with the amplitude that was set (the motor constant of
// the system folder agrees with the amplifier's torque).
void Standalone::Analyser() {
    auto* s = qobject_cast<analyser::macana_frm*>(Open(8, 0, QStringLiteral("macana_frm")));
    ASSERT_TRUE(s);
    const int mark = Mark();
    ASSERT_EQ(s->Text1[0]->text(), QStringLiteral("50"));
    ASSERT_TRUE(Click(s->Command1[0], QStringLiteral("Start")));
    QWidget* ope = nullptr;
    ASSERT_TRUE(Until([&] { return (ope = platform::WindowFind(QStringLiteral("manaope_frm"))) && ope->isVisible(); },
                      "the first confirmation"));
    ASSERT_TRUE(Click(ope, QStringLiteral("Command1(0)")));
    QWidget* msg = nullptr;
    ASSERT_TRUE(Until([&] { return (msg = platform::WindowFind(QStringLiteral("manamsg_frm"))) && msg->isVisible(); },
                      "the second confirmation"));
    // While the run goes, the screen is activated and its Fit pressed
    // (refused as busy: the run waits on the amplifier), then the run's
    // window activated again; Fit works once the run is over.
    bool clicked = false;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, s, [&] {
        QWidget* runWin = platform::WindowFind(QStringLiteral("manadat_frm"));
        if (clicked || !runWin)
            return;
        clicked = true;
        QMdiArea* area = run->Main()->Area();
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(s->parentWidget()));
        QTest::mouseClick(Child<QPushButton>(s, QStringLiteral("Command3(0)")), Qt::LeftButton);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(runWin->parentWidget()))
            area->setActiveSubWindow(sub);
    });
    during.start(20);
    ASSERT_TRUE(Click(msg, QStringLiteral("Command1(0)")));
    ASSERT_TRUE(Until([] { return !platform::WindowLoaded(QStringLiteral("manadat_frm")) &&
                                  !platform::WindowLoaded(QStringLiteral("manamsg_frm")); },
                      "the measurement run"));
    during.stop();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(sslink::Sys().AnaMeasFlag, 1);
    ASSERT_TRUE(Until([&] { return !s->Text4->text().isEmpty(); }, "the result on the screen"));
    const std::string whileRunning = Since(mark); // "0210" if the press met a wait
    EXPECT_TRUE(whileRunning.empty() || whileRunning == "0210") << whileRunning;
    ASSERT_TRUE(Click(s, QStringLiteral("Command3(0)")));
    EXPECT_EQ(analyser::Ana().AnaMotName, QStringLiteral("SM-A10/SMA10"));
    // The result saved through File > Save As with the screen active.
    const QString path = dir.filePath(QStringLiteral("result.hgf"));
    files.names.push_back(path);
    ASSERT_TRUE(FileItem(1));
    ASSERT_TRUE(Until([&] { return QFile::exists(path); }, "the result file"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    ASSERT_EQ(whole.size(), 960 * 58);
    const QString older = dir.filePath(QStringLiteral("older.hgf"));
    QFile o(older);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(whole.left(959 * 58));
    o.close();
    s->Text1[0]->setText(QStringLiteral("1"));
    files.names.push_back(older);
    ASSERT_TRUE(FileItem(0));
    ASSERT_TRUE(Until([&] { return s->Text1[0]->text() != QLatin1String("1"); }, "the older file opened"));
    EXPECT_EQ(s->Text1[0]->text(), QStringLiteral("50")) << "the amplitude the run was made with";
    EXPECT_EQ(Since(mark), whileRunning);
}

// The gain search after a measurement: the wizard, the amplifier check, the
// start pages, the search to its end, the gains written.
void Standalone::GainSearch() {
    Analyser();
    if (HasFatalFailure())
        return;
    CloseAll();
    const int mark = Mark();
    AnswerWith({QStringLiteral("0078")}, platform::IdOk);
    QWidget* wiz = Open(8, 1, QStringLiteral("gainsearchwiz1_frm"));
    ASSERT_TRUE(wiz);
    ASSERT_TRUE(Click(wiz, QStringLiteral("Command1")));
    QWidget* wiz2 = nullptr;
    ASSERT_TRUE(Until([&] { return (wiz2 = platform::WindowFind(QStringLiteral("gainsearchwiz2_frm"))); },
                      "the wizard's second page"));
    ASSERT_TRUE(Click(wiz2, QStringLiteral("Command2")));
    QWidget* inp = nullptr;
    ASSERT_TRUE(Until([&] { return (inp = platform::WindowFind(QStringLiteral("inpset_frm"))); },
                      "the in-position dialog"));
    // The range the amplifier holds comes first; then it is typed over.
    auto* range = Child<QLineEdit>(inp, QStringLiteral("Text1"));
    ASSERT_TRUE(range);
    ASSERT_TRUE(Until([&] { return !range->text().isEmpty(); }, "the in-position range read"));
    const QString held = range->text();
    range->setFocus();
    QTest::keyClick(range, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(range, QStringLiteral("10"));
    ASSERT_EQ(range->text(), QStringLiteral("10")) << "read " << Str(held);
    ASSERT_TRUE(Click(inp, QStringLiteral("Command1(0)")));
    ASSERT_TRUE(Click(wiz2, QStringLiteral("Command1")));
    QWidget* p1 = nullptr;
    ASSERT_TRUE(Until([&] { return (p1 = platform::WindowFind(QStringLiteral("bfgainsearch1_frm"))); },
                      "the first start page"));
    const int t = GetParam().kind.type;
    if (t == 11 || t == 13) { // these search from a result file: the one just saved, browsed for
        files.names.push_back(dir.filePath(QStringLiteral("result.hgf")));
        ASSERT_TRUE(Click(p1, QStringLiteral("Command1")));
        auto* file = Child<QLineEdit>(p1, QStringLiteral("Text1"));
        ASSERT_TRUE(file);
        ASSERT_TRUE(Until([&] { return !file->text().isEmpty(); }, "the result file chosen"));
    }
    ASSERT_TRUE(Click(p1, QStringLiteral("Command2(0)")));
    QWidget* p2 = nullptr;
    ASSERT_TRUE(Until([&] { return (p2 = platform::WindowFind(QStringLiteral("bfgainsearch2_frm"))); },
                      "the second start page"));
    ASSERT_TRUE(Click(p2, QStringLiteral("Command1(0)")));
    auto* gs = qobject_cast<gainsearch::gainsearch_frm*>(platform::WindowFind(QStringLiteral("gainsearch_frm")));
    ASSERT_TRUE(Until([&] { return (gs = qobject_cast<gainsearch::gainsearch_frm*>(
                                        platform::WindowFind(QStringLiteral("gainsearch_frm")))); },
                      "the search window"));
    ASSERT_TRUE(Click(gs, QStringLiteral("Command1(0)")));
    ASSERT_TRUE(Until([&] { return gs->W.GsState != gainsearch::GsRunning; }, "the search to end", 600000));
    EXPECT_EQ(gs->W.GsState, gainsearch::GsDone);
    // The gains found written (after the caution page of types 11 and 13),
    // then verified against the amplifier.
    int caution = 0;
    if (t == 11 || t == 13)
        PressInModal(QStringLiteral("prwrtmsg_frm"), QStringLiteral("Command1"), &caution);
    ASSERT_TRUE(Click(gs, QStringLiteral("Command3(0)")));
    EXPECT_EQ(caution, t == 11 || t == 13 ? 1 : 0);
    ASSERT_TRUE(Click(gs, QStringLiteral("Command3(1)")));
    EXPECT_EQ(Since(mark), std::string(t == 11 || t == 13 ? "0115 " : "") + "0078 0094 0096 0097 0098 0099");
}

// ---- Device assignment ------------------------------------------------------------

// The parameter block opened through the parameter list; the assignment read
// from the amplifier, written and verified.
void Standalone::DevAssign() {
    WriteByList(BlockNo(), QStringLiteral("000A"));
    const int mark = Mark();
    AnswerWith({QStringLiteral("0166"), QStringLiteral("0193")}, platform::IdYes);
    QWidget* pal = Open(6, 6, QStringLiteral("FUNCDEV1_FRM"));
    ASSERT_TRUE(pal);
    auto* pin = qobject_cast<devassign::FUNCDEV2_frm*>(platform::WindowFind(QStringLiteral("FUNCDEV2_frm")));
    ASSERT_TRUE(pin);
    ASSERT_TRUE(Until([&] { return !Since(mark).empty(); }, "the read question"));
    ASSERT_TRUE(Click(pin->Command1[1], QStringLiteral("Write")));
    ASSERT_TRUE(Click(pin->Command1[2], QStringLiteral("Verify")));
    const QString ask = GetParam().kind.type == 12 ? QStringLiteral("0166") : QStringLiteral("0193");
    EXPECT_EQ(Since(mark), Str(ask) + " 0175 0178 0174");
    CloseAll();
}

// ---- Programs and the point table ------------------------------------------------

// A program typed in its editor, written, compared and read back; then the
// amplifier's memory damaged from outside: the read finds the checksum off.
void Standalone::Programs() {
    QWidget* w = Open(10, 0, QStringLiteral("prgope2_frm"));
    ASSERT_TRUE(w);
    const int mark = Mark();
    ASSERT_TRUE(Click(w, QStringLiteral("Command1(2)")));
    QWidget* ed = nullptr;
    ASSERT_TRUE(Until([&] { return (ed = platform::WindowFind(QStringLiteral("prgedit2_frm(0)"))); },
                      "the editor of program 1"));
    auto* text = Child<QPlainTextEdit>(ed, QStringLiteral("Text1"));
    ASSERT_TRUE(text);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    for (const char* line : {"SPN(100)", "STC(200)", "MOV(1000)", "TIM(5)", "STOP"}) {
        QTest::keyClicks(text, QLatin1String(line));
        QTest::keyClick(text, Qt::Key_Return);
    }
    ASSERT_TRUE(Click(ed, QStringLiteral("Command1(3)")));
    ASSERT_TRUE(Until([] { return !platform::WindowLoaded(QStringLiteral("prgedit2_frm(0)")); },
                      "the editor to take the program", 10000))
        << Str(Shown(ed)) << "|" << Str(text->toPlainText());
    ASSERT_TRUE(Click(w, QStringLiteral("Command1(1)"))); // "9409": write? OK
    ASSERT_TRUE(Until([&] { return run->msgs.Numbers().mid(mark).contains(QStringLiteral("9401")); }, "the programs written"));
    ASSERT_TRUE(Click(w, QStringLiteral("Command1(3)")));
    ASSERT_TRUE(Until([&] { return run->msgs.Numbers().mid(mark).contains(QStringLiteral("9410")); }, "the compare"));
    ASSERT_TRUE(Click(w, QStringLiteral("Command1(0)")));
    ASSERT_TRUE(Until([&] { return run->msgs.Numbers().mid(mark).contains(QStringLiteral("9408")); }, "the programs read"));
    Signal(SIGUSR2);
    ASSERT_TRUE(Until([&] { return run->AmpErrors().contains(QLatin1String("damaged")); },
                      "the simulator to damage its program memory"));
    ASSERT_TRUE(Click(w, QStringLiteral("Command1(0)")));
    ASSERT_TRUE(Until([&] { return run->msgs.Numbers().mid(mark).contains(QStringLiteral("9407")); }, "the checksum mismatch"));
    CloseAll();
    if (Menu(10, 1))
        PollPage(10, 1, QStringLiteral("indadr_frm"), 1000);
}

// The point table: read, one position typed and written, compared, the
// whole table written.
void Standalone::Points() {
    auto* w = qobject_cast<ssprog::poszq5k_frm*>(Open(9, 0, QStringLiteral("poszq5k_frm")));
    ASSERT_TRUE(w);
    const int mark = Mark();
    ASSERT_TRUE(Click(w, QStringLiteral("Command1(2)")));
    ASSERT_TRUE(Until([&] { return w->Grid1->rowCount() > 2 && w->Grid1->item(1, 1) &&
                                   !w->Grid1->item(1, 1)->text().isEmpty(); },
                      "the points read"));
    QTableWidgetItem* it = w->Grid1->item(1, 1);
    QTest::mouseClick(w->Grid1->viewport(), Qt::LeftButton, {}, w->Grid1->visualItemRect(it).center());
    ASSERT_EQ(QApplication::focusWidget(), w->Text1);
    QTest::keyClick(w->Text1, Qt::Key_A, Qt::ControlModifier);
    TypeEnter(QStringLiteral("12.5"));
    ASSERT_TRUE(Click(w, QStringLiteral("Command1(0)")));
    ASSERT_TRUE(Click(w, QStringLiteral("Command1(1)")));
    AnswerWith({QStringLiteral("0203")}, platform::IdOk);
    ASSERT_TRUE(Click(w, QStringLiteral("Command1(3)")));
    EXPECT_EQ(Since(mark), "0028 0026 0203 0028");
    CloseAll();
}

// ---- Fully-closed loop -----------------------------------------------------------

// The block opened for the loop's parameters; both pages read, monitor for a
// while and write back; the encoder information.
void Standalone::FullyClosed() {
    WriteByList(BlockNo(), QStringLiteral("000C"));
    AnswerWith({QStringLiteral("9301")}, platform::IdOk);
    if (GetParam().kind.variant == 1) {
        SCOPED_TRACE("first page");
        const int mark = Mark();
        QWidget* w = Open(5, 11, QStringLiteral("closedfc_frm"));
        ASSERT_TRUE(w);
        ASSERT_TRUE(Click(w, QStringLiteral("Command6(0)")));
        ASSERT_TRUE(Click(w, QStringLiteral("Command3(0)")));
        Poll(800);
        ASSERT_TRUE(Click(w, QStringLiteral("Command3(1)")));
        ASSERT_TRUE(Click(w, QStringLiteral("Command6(1)")));
        EXPECT_EQ(Since(mark), "9301 0199 0021") << "the servo is on: written all the same";
        Close(w);
    } else {
        SCOPED_TRACE("second page");
        const int mark = Mark();
        QWidget* w = Open(5, 12, QStringLiteral("closedre_frm"));
        ASSERT_TRUE(w);
        ASSERT_TRUE(Click(w, QStringLiteral("Command4(0)")));
        Poll(800);
        ASSERT_TRUE(Click(w, QStringLiteral("Command4(1)")));
        EXPECT_EQ(Since(mark), "9301 0199 0021") << "the servo is on: written all the same";
        if (auto* enc = Child<QAbstractButton>(w, QStringLiteral("Command5")); enc && enc->isVisible()) {
            ASSERT_TRUE(Click(enc, QStringLiteral("the encoder information")));
            QWidget* inf = nullptr;
            ASSERT_TRUE(Until([&] { return (inf = platform::WindowFind(QStringLiteral("closedreinf_frm"))); },
                              "the encoder information page"));
            Poll(500);
            Close(inf);
        }
        Close(w);
    }
}

TEST_P(Standalone, WholePath) {
    if (!Start())
        return;
    switch (GetParam().path) {
    case Path::Params: Params(); break;
    case Path::Monitor: Monitor(); break;
    case Path::Alarms: Alarms(); break;
    case Path::Diagnosis: Diagnosis(); break;
    case Path::TestOp: TestOp(); break;
    case Path::Graph: Graph(); break;
    case Path::Analyser: Analyser(); break;
    case Path::GainSearch: GainSearch(); break;
    case Path::DevAssign: DevAssign(); break;
    case Path::Programs: Programs(); break;
    case Path::Points: Points(); break;
    case Path::FullyClosed: FullyClosed(); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, Standalone, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return Str(info.param.kind.Name()) + "_" + PathName(info.param.path);
});

} // namespace
