// A window's poll gives way to what a person does: a press that arrives
// while the poll waits on the amplifier acts right after the reply under
// way, not after the poll's whole pass, and the poll starts its pass again
// at its next tick. Through the program's real menus, with mouse and keys
// delivered through the application, against the simulated amplifier; what
// went out is read from the simulator's own log of the wire, and where a
// poll's pass begins and ends from the test's own watch on its timer.
#include "person.h"
#include "programrun.h"
#include "qstringprint.h"
#include "screenboxes.h"
#include "wirewaits.h"

#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "mainwin/mdimain.h"
#include "monitor/monidsp_frm.h"
#include "platform/msgbox.h"
#include "platform/waitrule.h"
#include "platform/windows.h"
#include "sim/ampsim.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <set>

// Its own namespace: the test sources of the program are compiled a few at
// a time as one unit.
namespace pollyields {
namespace {

using apptest::Kind;
using apptest::ProgramRun;
namespace person = testsupport::person;

std::string Str(const QString& s) {
    return s.toStdString();
}

std::string Str(const QStringList& l) {
    return l.join(QStringLiteral(" | ")).toStdString();
}

// A request as the amplifier took it: its station, command and data.
QString Req(const sim::LogEntry& e) {
    return QStringLiteral("%1:%2/%3")
        .arg(e.station)
        .arg(QString::fromLatin1(e.cmd), QString::fromLatin1(e.data));
}

// The requests on the wire from the `from`-th to before the `to`-th.
QStringList Wire(sim::AmpSim& amp, int from = 0, int to = INT_MAX) {
    QStringList out;
    int n = 0;
    for (const sim::LogEntry& e : amp.Log()) {
        if (e.kind != sim::LogEntry::Frame)
            continue;
        if (n >= from && n < to)
            out << Req(e);
        ++n;
    }
    return out;
}

// Runs `at` in every wait on the amplifier, as an event among those the
// wait lets run (the simulator's: see WireWaits).
class WaitHook {
  public:
    explicit WaitHook(sim::AmpSim& amp)
        : waits_(amp, [this](const std::vector<sim::LogEntry>&) {
              if (at)
                  at();
          }) {}
    std::function<void()> at;

  private:
    testsupport::WireWaits waits_;
};

// The ticks of a window's poll timer as the test sees them: how many
// requests the amplifier had taken in as each tick began and as it ended.
class TickWatch : public QObject {
  public:
    TickWatch(QTimer* timer, sim::AmpSim& amp) : amp_(amp) {
        timer->installEventFilter(this);
        // After the window's own handler: the tick is over.
        connect(timer, &QTimer::timeout, this, [this] {
            if (!running)
                return;
            running = false;
            ends.push_back(amp_.FrameCount());
        });
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Timer) {
            running = true;
            starts.push_back(amp_.FrameCount());
        }
        return false;
    }
    // The passes of the ticks that sent something and are over, from the
    // `from`-th request on.
    std::vector<QStringList> Passes(int from = 0) {
        std::vector<QStringList> out;
        for (size_t i = 0; i < ends.size(); ++i)
            if (starts[i] >= from && ends[i] > starts[i])
                out.push_back(Wire(amp_, starts[i], ends[i]));
        return out;
    }
    bool running = false;
    std::vector<int> starts, ends;

  private:
    sim::AmpSim& amp_;
};

// The pass a poll runs after one cut at its `k`-th wait (the `k`-th request
// answered, its reply left unused): a monitor takes up its next pass at the
// item whose reading was cut, a window of other polls starts its pass
// again.
QStringList PassAfterCut(const QString& window, const QStringList& pass, int k) {
    static const QStringList resumes = {
        QStringLiteral("monidsp_frm"),  QStringLiteral("TjkMoni_frm"),
        QStringLiteral("highmoni_frm"), QStringLiteral("didodsp_frm"),
        QStringLiteral("funcdsp_frm"),  QStringLiteral("alarm_frm"),
        QStringLiteral("inertia_frm"),  QStringLiteral("absdata_frm"),
        QStringLiteral("unitlst_frm")};
    if (!resumes.contains(window) || k < 1 || k > pass.size())
        return pass;
    return pass.mid(k - 1) + pass.mid(0, k - 1);
}

// What a window shows: the texts and colours of its labels, its cells.
QStringList Shown(QWidget* w) {
    QStringList s;
    for (QLabel* l : w->findChildren<QLabel*>())
        s << l->text() + u'/' + l->palette().color(QPalette::Window).name();
    for (QTableWidget* t : w->findChildren<QTableWidget*>())
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                s << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return s;
}

class Session;

// A window that polls, opened by its menu item on an amplifier kind.
struct Case {
    const char* name; // for the test's name
    Kind kind;
    std::vector<int> stations; // served by the simulator; empty: the kind's own
    int array = 0, index = 0;  // its menu item
    const char* window;
    const char* timer = "Timer1";
    int param = -1; // a parameter the amplifier holds first (a page that needs it)
    quint32 value = 0;
    // What a person does after the opening for the window to poll.
    std::function<bool(Session&)> ready;
    // A change on the amplifier that the window's values show.
    std::function<void(sim::AmpSim&)> change;
    // What the amplifier holds before anything opens (a page that opens
    // only on some settings).
    std::function<void(Session&)> prepare = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The program as main() starts it, against the simulated amplifier, and
// what the test watches of it.
class Session {
  public:
    void End() {
        watch.reset();
        waits.reset();
        run.reset();
    }

    bool Start(const Kind& kind, std::vector<int> stations = {}, int param = -1,
               quint32 value = 0) {
        run = std::make_unique<ProgramRun>(kind);
        run->stations = std::move(stations);
        QString why;
        if (!run->Start(&why)) {
            ADD_FAILURE() << Str(why);
            return false;
        }
        if (param >= 0)
            run->Amp().SetParam(kind.servo ? 1 : 0, param, {'0', '0', value});
        waits = std::make_unique<WaitHook>(run->Amp());
        return true;
    }
    mainwin::mdimain_frm* Main() const { return run->Main(); }
    sim::AmpSim& Amp() { return run->Amp(); }

    // Menu `array`'s item `index` chosen with the mouse.
    bool ChooseByMouse(int array, int index) {
        QAction* entry = Main()->Item(0, array - 1);
        QAction* item = Main()->Item(array, index);
        if (!entry || !item || !item->isEnabled())
            return false;
        return person::ChooseByMouse(Main()->menuBar(), entry, item);
    }
    // A click on button `name` of `window`; false when it is not there.
    bool Press(const QString& window, const QString& name) {
        QAbstractButton* b = Button(window, name);
        if (!b || !b->isEnabled()) {
            ADD_FAILURE() << Str(window) << " has no " << Str(name);
            return false;
        }
        person::Click(b);
        return true;
    }
    QAbstractButton* Button(const QString& window, const QString& name) {
        QWidget* w = platform::WindowFind(window);
        return w ? w->findChild<QAbstractButton*>(name) : nullptr;
    }
    // A click on the window's title bar: it becomes the active one.
    bool ActivateByTitle(QWidget* w) {
        auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
        if (!sub)
            return false;
        // Near its left end: the main window may be wider than the screen.
        const QRect r = person::TitleBarRect(sub, QStyle::SC_TitleBarLabel);
        const QPoint at(r.left() + 8, r.center().y());
        if (!r.isValid() || !person::Uncover(sub, at))
            return false;
        person::Click(sub, at);
        return QTest::qWaitFor([&] { return Main()->Area()->activeSubWindow() == sub; }, 10000);
    }

    // Entry `entry` of the tuning table as the amplifier holds it.
    void SetTuning(int entry, quint32 raw) {
        const auto& tbl = sslink::Sys().TunTbl;
        if (entry < int(tbl.size()))
            Amp().SetParam(run->kind.servo ? 1 : 0, tbl[size_t(entry)].No.trimmed().toInt(),
                           {'0', '0', raw});
    }

    // The windows tiled, `left` to the left: the main window may be wider
    // than the screen, and its buttons are to be on it.
    void SideBySide(QWidget* left, QWidget* right) {
        Main()->Area()->tileSubWindows();
        auto* l = qobject_cast<QMdiSubWindow*>(left->parentWidget());
        auto* r = qobject_cast<QMdiSubWindow*>(right->parentWidget());
        if (l && r && l->x() > r->x()) {
            const QRect g = l->geometry();
            l->setGeometry(r->geometry());
            r->setGeometry(g);
        }
    }

    // A dialog's choice made as a person makes it: `button` of `window`
    // clicked, and in the modal dialog `dialog` it opens, the first lines
    // of its list (and first the next entry of its list box, where it has
    // one) clicked, then OK.
    bool ChooseItems(const QString& window, const QString& dialog, int lines, bool combo) {
        QAbstractButton* choose = Button(window, QStringLiteral("Command1(0)"));
        if (!choose || !choose->isEnabled()) {
            ADD_FAILURE() << Str(window) << " offers no choice of items";
            return false;
        }
        // The items are ticked once and OK clicked; while the choice stays
        // up, OK is clicked again a second later, as a person does when a
        // click did nothing (one that came while the choice still read its
        // items from the amplifier was refused with the busy note, which is
        // the choice's, not the poll's under test). A choice still up after
        // a minute is cancelled with a failure: the test never waits on it
        // for ever.
        const qsizetype notesBefore = run->msgs.shown.size();
        bool picked = false;
        QElapsedTimer up, sinceOk;
        QTimer pick;
        QObject::connect(&pick, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(platform::WindowFind(dialog));
            if (!d || !d->isVisible())
                return;
            auto* ok = d->findChild<QAbstractButton*>(QStringLiteral("Command1(0)"));
            if (!picked) {
                picked = true;
                up.start();
                if (auto* box = d->findChild<QComboBox*>(QStringLiteral("Combo1")); box && combo)
                    person::ChooseNextEntry(box);
            } else if (up.elapsed() > 60000) {
                ADD_FAILURE() << Str(dialog) << " stayed up with OK clicked";
                d->reject();
                return;
            }
            // A line a click did not tick (it came while the choice still
            // read its items, and was refused) is clicked again, as a person
            // clicks again what shows no tick; OK once the lines show theirs.
            auto* list = d->findChild<QListWidget*>(QStringLiteral("List1"));
            bool ticked = !list || list->count() > 0;
            for (int i = 0; list && i < std::min(lines, list->count()); ++i)
                if (!list->item(i)->isSelected()) {
                    person::ClickCell(list, i, 0);
                    ticked = false;
                }
            if (!ticked || (sinceOk.isValid() && sinceOk.elapsed() < 1000))
                return;
            sinceOk.start();
            person::Click(ok);
        });
        pick.start(20);
        person::Click(choose);
        pick.stop();
        for (qsizetype i = run->msgs.shown.size() - 1; i >= notesBefore; --i)
            if (run->msgs.shown[i].number == QLatin1String("0210"))
                run->msgs.shown.removeAt(i);
        if (!picked)
            ADD_FAILURE() << "the choice of items never came up";
        return picked;
    }

    // The poll's passes from frame `from` on, once `n` of them have come; a
    // failure naming `what` when they do not.
    std::vector<QStringList> PassesFrom(int from, size_t n, const char* what) {
        std::vector<QStringList> next;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                next = watch->Passes(from);
                return next.size() >= n;
            },
            60000))
            << what << " did not go on";
        return next;
    }
    // Watches the window's poll until two passes in a row are alike: that
    // pass, or empty (with a failure).
    QStringList LearnPass(QTimer* timer) {
        watch = std::make_unique<TickWatch>(timer, Amp());
        QStringList pass;
        const bool steady = QTest::qWaitFor(
            [&] {
                const std::vector<QStringList> p = watch->Passes();
                if (p.size() < 3 || p[p.size() - 1] != p[p.size() - 2])
                    return false;
                pass = p.back();
                return true;
            },
            60000);
        if (!steady) {
            const std::vector<QStringList> p = watch->Passes();
            std::string last;
            for (size_t i = p.size() > 3 ? p.size() - 3 : 0; i < p.size(); ++i)
                last += " [" + Str(p[i].join(' ')) + "]";
            ADD_FAILURE() << "the window's poll never ran two alike passes; " << p.size()
                          << " passes, the last:" << last;
        }
        return pass;
    }

    // At the `k`-th wait of a pass of the watched poll (its `k`-th request
    // answered, the pass as `pass` so far), `press` runs among the events
    // that wait lets run; returns how many requests the amplifier had
    // taken in then (-1, with a failure, when no such wait came).
    int AtWaitOfPass(const QStringList& pass, int k, std::function<void()> press) {
        int at = -1;
        bool posted = false;
        waits->at = [&] {
            if (posted || !watch->running || Amp().FrameCount() - watch->starts.back() != k)
                return;
            const int start = watch->starts.back();
            if (Wire(Amp(), start, start + k) != pass.mid(0, k))
                return;
            posted = true;
            at = Amp().FrameCount();
            press();
        };
        const bool came = QTest::qWaitFor([&] { return at >= 0; }, 60000);
        waits->at = nullptr;
        if (!came)
            ADD_FAILURE() << "no pass of the poll reached its wait " << k;
        return at;
    }

    // The program of `kind` with the status monitor open through its menu
    // and polling; the pass of its poll.
    QStringList StartMonitor(const Kind& kind, std::vector<int> stations = {}) {
        if (!Start(kind, std::move(stations)))
            return {};
        if (!ChooseByMouse(3, 0)) {
            ADD_FAILURE() << "Monitor > Status Monitor";
            return {};
        }
        QWidget* w = platform::WindowFind(QStringLiteral("monidsp_frm"));
        auto* timer = w ? w->findChild<QTimer*>(QStringLiteral("Timer1")) : nullptr;
        if (!timer) {
            ADD_FAILURE() << "the status monitor did not open";
            return {};
        }
        // The keyboard goes to the main window again.
        if (!person::Activate(Main())) {
            ADD_FAILURE() << "the main window does not take the keyboard";
            return {};
        }
        return LearnPass(timer);
    }

    std::unique_ptr<ProgramRun> run;
    std::unique_ptr<WaitHook> waits;
    std::unique_ptr<TickWatch> watch;
};

class PollYields : public ::testing::TestWithParam<Case>, public Session {
  protected:
    void TearDown() override { End(); }
};

// Each marked window polls on its own; the parameter list is open beside
// it. A click on the list's Read All, made at the first, a middle and the
// last wait of a pass of the window's poll, sends its first request right
// after the reply under way, and the whole reading goes out as it does
// when nothing polls. Then, the window active again, its poll runs whole
// passes (a monitor's begin at the item whose reading was cut) and its
// values follow the amplifier: nothing was left set by the pass that ended
// early.
TEST_P(PollYields, APressActsRightAfterTheReplyUnderWay) {
    const Case& c = GetParam();
    ASSERT_TRUE(Start(c.kind, c.stations, c.param, c.value));
    if (c.prepare)
        c.prepare(*this);
    // The reading undisturbed, before anything polls.
    // The unit's list on the kinds with a unit.
    const int listItem = c.kind.type == 12 || c.kind.type == 13 ? 4 : 0;
    ASSERT_TRUE(ChooseByMouse(6, listItem)) << "Parameters > Parameter List";
    QPointer<QWidget> list = platform::WindowFind(QStringLiteral("paramet_frm"));
    ASSERT_TRUE(list);
    QAbstractButton* read = Button(QStringLiteral("paramet_frm"), QStringLiteral("Command1_2"));
    ASSERT_TRUE(read && read->isEnabled());
    int from = Amp().FrameCount();
    // Clicked outside any wait: the reading has run once the click returns
    // and the amplifier has answered all.
    person::Click(read);
    ASSERT_TRUE(Amp().WaitIdle(30000));
    const QStringList reading = Wire(Amp(), from);
    ASSERT_GE(reading.size(), 2) << "Read All read nothing";

    ASSERT_TRUE(ChooseByMouse(c.array, c.index)) << "menu item " << c.array << "," << c.index;
    if (c.ready) {
        ASSERT_TRUE(c.ready(*this));
        // The main window takes the keyboard again once a dialog has gone,
        // as the window system gives it back.
        ASSERT_TRUE(person::Activate(Main()));
    }
    QPointer<QWidget> w = platform::WindowFind(QLatin1String(c.window));
    ASSERT_TRUE(w) << c.window << " did not open";
    SideBySide(list, w);
    ASSERT_TRUE(ActivateByTitle(w));
    ASSERT_EQ(person::WidgetAt(read, read->rect().center()), read) << "Read All is covered";
    auto* timer = w->findChild<QTimer*>(QLatin1String(c.timer));
    ASSERT_TRUE(timer);
    const QStringList pass = LearnPass(timer);
    ASSERT_FALSE(pass.isEmpty());
    SCOPED_TRACE("the pass: " + Str(pass));
    const int n = int(pass.size());
    QStringList cur = pass; // the pass as it runs now
    for (const int k : std::set<int>{1, (n + 1) / 2, n}) {
        SCOPED_TRACE(k);
        // Its first request differs from the poll's next one.
        ASSERT_NE(reading.first(), cur[k % n]);
        const int at = AtWaitOfPass(cur, k, [&] { person::Click(read); });
        ASSERT_GE(at, 0);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Amp().FrameCount() >= at + reading.size(); }, 60000))
            << "the reading did not go out";
        const QStringList after = Wire(Amp(), at, at + int(reading.size()));
        EXPECT_EQ(Str(after.first()), Str(reading.first()))
            << "the press waited for the poll: " << Str(Wire(Amp(), at - k, at + 4));
        EXPECT_EQ(Str(after), Str(reading));
        ASSERT_TRUE(Amp().WaitIdle(30000));
        // The window active again (the list holds the monitors while it is
        // the active one): its poll goes on, pass by whole pass.
        ASSERT_TRUE(w);
        ASSERT_TRUE(ActivateByTitle(w));
        from = Amp().FrameCount();
        cur = PassAfterCut(QLatin1String(c.window), cur, k);
        const std::vector<QStringList> next = PassesFrom(from, 2, "the poll");
        for (const QStringList& p : next)
            EXPECT_EQ(Str(p), Str(cur)) << "a pass after the press is not whole";
    }
    // Its values follow the amplifier still.
    const QStringList before = Shown(w);
    c.change(Amp());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w && Shown(w) != before; }, 30000))
        << "the window's values no longer change";
    EXPECT_TRUE(run->msgs.Numbers().isEmpty()) << Str(run->msgs.Numbers());
}

std::vector<Case> Cases() {
    auto moni = [](int station) {
        return [station](sim::AmpSim& a) {
            for (int i = 0; i < 8; ++i)
                a.SetMoniValue(station, i, quint32(0x1234 + 77 * i));
        };
    };
    auto items = [](const char* window, const char* dialog, int lines, bool combo) {
        return [=](Session& t) {
            return t.ChooseItems(QLatin1String(window), QLatin1String(dialog), lines, combo);
        };
    };
    // clang-format off
    return {
        {"StatusMonitor1", {1}, {}, 3, 0, "monidsp_frm", "Timer1", -1, 0, nullptr, moni(0)},
        {"StatusMonitor14v2", {14, 2}, {}, 3, 0, "monidsp_frm", "Timer1", -1, 0, nullptr, moni(0)},
        {"HighSpeedMonitor1", {1}, {}, 3, 1, "highmoni_frm", "Timer1", -1, 0,
         items("highmoni_frm", "highsel_frm", 3, false), moni(0)},
        {"MultiAxisMonitor13", {13}, {0, 1, 2, 3}, 3, 2, "TjkMoni_frm", "Timer1", -1, 0,
         items("TjkMoni_frm", "TjkSel_frm", 4, true),
         [](sim::AmpSim& a) {
             for (int s = 0; s < 4; ++s)
                 for (int i = 0; i < 8; ++i)
                     a.SetMoniValue(s, i, quint32(0x2345 + 31 * i));
         }},
        {"AlarmDisplay1", {1}, {}, 4, 0, "alarm_frm", "Timer1", -1, 0, nullptr,
         [](sim::AmpSim& a) { a.SetAlarm(0, 0x16); }},
        {"AlarmHistory10", {10}, {}, 4, 1, "alarmhis_frm", "Timer1", -1, 0, nullptr,
         [](sim::AmpSim& a) { a.SetHistory(0, {{0x10, 0x12C, 0x05}, {0x16, 0x200, 0x01}}); }},
        {"Signals1", {1}, {}, 5, 0, "didodsp_frm", "Timer1", -1, 0, nullptr,
         [](sim::AmpSim& a) {
             a.SetPinWord(0, false, 1, 1 << 0 | 1 << 4);
             a.SetPinWord(0, true, 1, 1 << 1);
         }},
        {"Functions14", {14}, {}, 5, 1, "funcdsp_frm", "Timer1", -1, 0, nullptr,
         [](sim::AmpSim& a) {
             a.SetFuncWord(0, false, 1, 0x5);
             a.SetFuncWord(0, false, 2, 0x2);
         }},
        {"FunctionsByAxis12", {12}, {0, 1, 2, 3}, 5, 1, "funcdsp2_frm", "Timer1", -1, 0, nullptr,
         [](sim::AmpSim& a) {
             for (int st = 0; st < 4; ++st) {
                 a.SetFuncWord(st, false, 1, 0x5);
                 a.SetFuncWord(st, true, 1, 0x3);
             }
         }},
        {"Inertia10", {10}, {}, 5, 6, "inertia_frm", "Timer1", -1, 0, nullptr,
         [](sim::AmpSim& a) { a.SetInertiaWords(0, std::array<quint16, 6>{5, 6, 7, 8, 9, 123}); }},
        {"AbsoluteData10", {10}, {}, 5, 7, "absdata_frm", "Timer1", -1, 0, nullptr,
         [](sim::AmpSim& a) { a.SetEncoder(0, 3 * 131072 + 100, 131072 + 50); }},
        {"OffsetAdjust10", {10}, {}, 5, 8, "vcauto_frm", "Timer1", -1, 0, nullptr,
         [](sim::AmpSim& a) { a.SetAnalogInput(0, 37, -12, 0); }},
        {"UnitList13", {13}, {0, 1, 2, 3}, 5, 10, "unitlst_frm", "Timer1", -1, 0, nullptr,
         [](sim::AmpSim& a) { a.SetAlarm(2, 0x16); }},
        // Parameters > Tuning with the tuning mode digit at 1: the page of
        // automatic tuning, its refresh started.
        {"AutoTuning10", {10}, {}, 6, 1, "tunreal_frm", "Timer1", -1, 0,
         [](Session& t) { return t.Press(QStringLiteral("tunreal_frm"), QStringLiteral("Command3")); },
         [](sim::AmpSim& a) { a.SetParam(0, 8, {'0', '0', 0x0123}); }, [](Session& t) { t.SetTuning(2, 0x0100); }},
        // Its parameter monitor.
        {"TuningParameters10", {10}, {}, 6, 1, "ampprmoni2_frm", "Timer1", -1, 0,
         [](Session& t) { return t.Press(QStringLiteral("tunreal_frm"), QStringLiteral("Command11")); },
         [](sim::AmpSim& a) {
             for (int p = 0; p < 40; ++p)
                 a.SetParam(0, p, {'0', '0', quint32(0x0111 + p)});
         },
         [](Session& t) { t.SetTuning(2, 0x0100); }},
        // Set-up > Version, the hidden keys there: the memory monitor, its
        // first address entered with Return, then a click on the access
        // width already chosen (an address entry that takes the focus
        // stops the reading).
        {"MemoryMonitor10", {10}, {}, 2, 4, "debugmod_frm", "Timer1", -1, 0,
         [](Session&) {
             if (!platform::WindowFind(QStringLiteral("version_frm")))
                 return false;
             person::Key(Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
             QWidget* m = platform::WindowFind(QStringLiteral("debugmod_frm"));
             auto* box = m ? m->findChild<QLineEdit*>(QStringLiteral("Text11")) : nullptr;
             if (!box)
                 return false;
             person::Click(box);
             person::Key(Qt::Key_Return);
             if (auto* width = m->findChild<QAbstractButton*>(QStringLiteral("Option1(2)")))
                 person::Click(width);
             auto* timer = m->findChild<QTimer*>(QStringLiteral("Timer1"));
             return timer && timer->isActive();
         },
         [](sim::AmpSim& a) { a.SetMemory(0, 0, QByteArray::fromHex("0123456789ABCDEF0123456789ABCDEF")); }},
        {"ClosedLoop11v2", {11, 2}, {}, 5, 12, "closedre_frm", "Timer1", 40, 0x000B, nullptr,
         [](sim::AmpSim& a) {
             for (int d = 0x00; d < 0x20; ++d)
                 a.SetFcMonitor(0, d, quint32(0x3456 + d));
         }},
    };
    // clang-format on
}

INSTANTIATE_TEST_SUITE_P(Marked, PollYields, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return std::string(i.param.name);
                         });

class PollGivesWay : public ::testing::Test, public Session {
  protected:
    void TearDown() override { End(); }
};

// A menu item chosen by keys while the status monitor's poll waits, at the
// first, a middle and the last wait of its pass (type 10: Parameters >
// Tuning reads the parameter-block setting first): its first request is
// the very next one on the wire after the reply under way. The monitor
// polls on, whole pass by whole pass, from the item whose reading was cut.
TEST_F(PollGivesWay, AMenuItemChosenByKeysActsRightAfterTheReplyUnderWay) {
    Session& t = *this;
    const QStringList pass = t.StartMonitor({10});
    ASSERT_FALSE(pass.isEmpty());
    SCOPED_TRACE("the pass: " + Str(pass));
    const int n = int(pass.size());
    QMenuBar* bar = t.Main()->menuBar();
    QAction* params = t.Main()->Item(0, 5);
    QAction* tuning = t.Main()->Item(6, 1);
    ASSERT_TRUE(params && tuning && tuning->isEnabled());
    // The setting's read: the tuning table's first entry.
    const QString first = QStringLiteral(":05/") + QString::fromLatin1(sslink::TunNo(1));
    QStringList cur = pass; // the pass as it runs now
    for (const int k : std::set<int>{1, (n + 1) / 2, n}) {
        SCOPED_TRACE(k);
        bool chosen = false;
        const int at = t.AtWaitOfPass(
            cur, k, [&] { chosen = person::ChooseByKeys(bar, params, tuning, false); });
        ASSERT_GE(at, 0);
        EXPECT_TRUE(chosen) << "Parameters > Tuning not reached by keys";
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.Amp().FrameCount() > at; }, 30000));
        const QString next = Wire(t.Amp(), at, at + 1).value(0);
        EXPECT_TRUE(next.endsWith(first))
            << "the item waited for the poll: " << Str(Wire(t.Amp(), at - k, at + 4));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !QApplication::activeModalWidget() && t.Amp().WaitIdle(0); }, 30000));
        const int from = t.Amp().FrameCount();
        cur = PassAfterCut(QStringLiteral("monidsp_frm"), cur, k);
        const std::vector<QStringList> next2 = t.PassesFrom(from, 2, "the monitor");
        for (const QStringList& p : next2)
            EXPECT_EQ(Str(p), Str(cur)) << "a pass after the item is not whole";
        // The tuning page closed again by its close box, for the next round.
        if (QWidget* page = platform::WindowFind(QStringLiteral("tunman1_frm")))
            if (auto* sub = qobject_cast<QMdiSubWindow*>(page->parentWidget()))
                person::ClickCloseBox(sub);
        ASSERT_TRUE(t.Amp().WaitIdle(30000));
        apptest::ProgramRun::Settle();
    }
    t.End();
}

// True when `tick` holds the requests of `pass` in their order (a window's
// tick may hold another window's turns between them).
bool Holds(const QStringList& tick, const QStringList& pass) {
    qsizetype i = 0;
    for (const QString& r : tick)
        if (i < pass.size() && r == pass[i])
            ++i;
    return i == pass.size();
}

// Test > Jog asks whether to start while the status monitor polls behind
// the question. Return, pressed as the monitor's poll waits at the first or
// a middle wait of its pass, answers it; the jog page's next request is the
// very next one on the wire after the reply under way, not the monitor's.
// The monitor polls on beside the page, pass by whole pass, from the item
// whose reading was cut.
TEST_F(PollGivesWay, AQuestionAnsweredGoesOnRightAfterTheReplyUnderWay) {
    Session& t = *this;
    for (const Kind kind : {Kind{1, 0}, Kind{14, 2}}) {
        SCOPED_TRACE(Str(kind.Name()));
        for (const int k : {1, 8}) {
            SCOPED_TRACE(k);
            const QStringList pass = t.StartMonitor(kind);
            ASSERT_GE(pass.size(), 8);
            SCOPED_TRACE("the pass: " + Str(pass));
            auto boxes = std::make_unique<testsupport::ScreenBoxes>();
            // Return at the k-th wait of a pass that runs while the
            // question is up.
            int at = -1;
            bool gone = false;
            bool posted = false;
            t.waits->at = [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (posted || !box || !t.watch->running ||
                    t.Amp().FrameCount() - t.watch->starts.back() != k)
                    return;
                posted = true;
                QPointer<QWidget> b = box;
                if (!person::Activate(b))
                    return;
                at = t.Amp().FrameCount();
                person::Key(Qt::Key_Return);
                gone = !b || !b->isVisible();
            };
            ASSERT_TRUE(t.ChooseByMouse(7, 0)) << "Test > Jog";
            t.waits->at = nullptr;
            ASSERT_GE(at, 0) << "the question never met a wait of the poll";
            EXPECT_TRUE(gone) << "the question took the key only after the poll";
            EXPECT_EQ(boxes->shown, QStringList{"0086"});
            ASSERT_TRUE(QTest::qWaitFor([&] { return t.Amp().FrameCount() > at; }, 30000));
            const QString next = Wire(t.Amp(), at, at + 1).value(0);
            EXPECT_FALSE(pass.contains(next)) << "the jog page waited for the monitor's pass: "
                                              << Str(Wire(t.Amp(), at - k, at + 4));
            ASSERT_TRUE(QTest::qWaitFor([&] { return t.Amp().TestState(0).mode != '0'; }, 30000))
                << "the jog page did not enter test operation";
            const int from = t.Amp().FrameCount();
            const std::vector<QStringList> after = t.PassesFrom(from, 2, "the monitor");
            const QStringList cur = PassAfterCut(QStringLiteral("monidsp_frm"), pass, k);
            for (const QStringList& p : after)
                EXPECT_TRUE(Holds(p, cur)) << "a pass after the question is not whole: " << Str(p);
            EXPECT_TRUE(boxes->notes.isEmpty()) << Str(boxes->notes);
            boxes.reset();
            t.End();
        }
    }
}

// Type 13, the status monitor polling at servo station 1: Set-up >
// Station Setting 2 makes station 2 current (the monitor stays open), and
// the monitor's next tick reads the new station's items. File > Exit chosen
// by keys while that reading waits (answered Cancel) goes right after the
// reply under way; the monitor, still not the active window, reads the
// items again at its next tick and polls station 2.
TEST_F(PollGivesWay, AnActivationEndedForAPressRunsAgainAtTheNextTick) {
    const QStringList pass = StartMonitor({13, 0, true}, {0, 1, 2, 3});
    ASSERT_FALSE(pass.isEmpty());
    ASSERT_TRUE(pass.first().startsWith(QLatin1String("1:")));
    QPointer<monitor::monidsp_frm> moni =
        qobject_cast<monitor::monidsp_frm*>(platform::WindowFind(QStringLiteral("monidsp_frm")));
    ASSERT_TRUE(moni);
    run->msgs.answer = [](const platform::MessageRequest& m) {
        return m.number == QLatin1String("9600") ? platform::IdCancel : 0;
    };
    ASSERT_TRUE(ChooseByMouse(2, 2)) << "Set-up > Station Setting 2";
    QWidget* set = platform::WindowFind(QStringLiteral("staset_frm"));
    ASSERT_TRUE(set);
    auto* list = set->findChild<QComboBox*>(QStringLiteral("Combo1(1)"));
    ASSERT_TRUE(list && list->count() > 2);
    person::Click(list);
    ASSERT_TRUE(list->view()->isVisible());
    person::ClickCell(list->view(), 2, list->modelColumn());
    ASSERT_EQ(list->currentIndex(), 2);
    // At the wait of the new station's item count: the tick's second
    // request, the first went to station 2.
    int at = -1;
    bool posted = false, chosen = false;
    QMenuBar* bar = Main()->menuBar();
    waits->at = [&] {
        if (posted || !watch->running || Amp().FrameCount() - watch->starts.back() != 2)
            return;
        const QStringList tick = Wire(Amp(), watch->starts.back());
        if (tick.size() != 2 || !tick[0].startsWith(QLatin1String("2:")) ||
            tick[1].section(u':', 1) == pass[1].section(u':', 1))
            return;
        posted = true;
        at = Amp().FrameCount();
        chosen = person::ChooseByKeys(bar, Main()->Item(0, 0), Main()->Item(1, 3), false);
    };
    person::Click(set->findChild<QAbstractButton*>(QStringLiteral("Command1(0)")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return at >= 0; }, 60000))
        << "no reading of the new station's items";
    waits->at = nullptr;
    EXPECT_TRUE(chosen) << "File > Exit not reached by keys";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return run->msgs.Numbers().contains(QStringLiteral("9600")); }, 30000))
        << "the exit question did not come";
    ASSERT_TRUE(moni);
    const int from = Amp().FrameCount();
    const std::vector<QStringList> next = PassesFrom(from, 3, "the monitor");
    EXPECT_TRUE(moni && moni->Activated) << "the new station's items were never read";
    for (size_t i = 1; i < next.size(); ++i) {
        EXPECT_FALSE(next[i].isEmpty());
        for (const QString& r : next[i])
            EXPECT_TRUE(r.startsWith(QLatin1String("2:"))) << Str(next[i]);
    }
    QMdiSubWindow* active = Main()->Area()->activeSubWindow();
    EXPECT_TRUE(!active || active->widget() != moni.data()) << "the monitor was activated";
}

// Type 12: the functions by axis read each axis's words at its station,
// the main window's caption naming that axis meanwhile. File > Exit chosen
// by keys while the first axis is read: its question (answered Cancel) is
// asked with the caption and the current station as the pass found them.
TEST_F(PollGivesWay, AFunctionsPassEndedEarlyLeavesTheStationAsItFoundIt) {
    ASSERT_TRUE(Start({12}, {0, 1, 2, 3}));
    const QString caption = Main()->windowTitle();
    const int index = sslink::Sys().StaIndex;
    ASSERT_TRUE(ChooseByMouse(5, 1)) << "Diagnosis > Input/Output Functions";
    QWidget* w = platform::WindowFind(QStringLiteral("funcdsp2_frm"));
    auto* timer = w ? w->findChild<QTimer*>(QStringLiteral("Timer1")) : nullptr;
    ASSERT_TRUE(timer);
    ASSERT_TRUE(person::Activate(Main()));
    const QStringList pass = LearnPass(timer);
    ASSERT_GE(pass.size(), 2);
    ASSERT_FALSE(pass.first().startsWith(QLatin1String("0:"))) << "the first axis is the unit";
    QString asked;
    int indexAsked = -1;
    run->msgs.answer = [&](const platform::MessageRequest& m) -> int {
        if (m.number != QLatin1String("9600"))
            return 0;
        asked = Main()->windowTitle();
        indexAsked = sslink::Sys().StaIndex;
        return platform::IdCancel;
    };
    bool chosen = false;
    const int at = AtWaitOfPass(pass, 2, [&] {
        chosen =
            person::ChooseByKeys(Main()->menuBar(), Main()->Item(0, 0), Main()->Item(1, 3), false);
    });
    ASSERT_GE(at, 0);
    EXPECT_TRUE(chosen) << "File > Exit not reached by keys";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 30000))
        << "the exit question did not come";
    EXPECT_EQ(Str(asked), Str(caption));
    EXPECT_EQ(indexAsked, index);
    const int from = Amp().FrameCount();
    const std::vector<QStringList> next = PassesFrom(from, 2, "the poll");
    for (const QStringList& p : next)
        EXPECT_EQ(Str(p), Str(pass)) << "a pass after the press is not whole";
}

// The motor information reads the motor's code, then its resolution; a
// click on the parameter list's Read All between the two, in the events the
// first read's wait lets run and those after it, is judged by the wait
// rule: refused with the busy note, nothing of the reading goes out and
// the second read follows the first at once.
TEST_F(PollGivesWay, APressWhileTheMotorInformationReadsIsJudgedByTheRule) {
    Session& t = *this;
    ASSERT_TRUE(t.Start({10}));
    auto boxes = std::make_unique<testsupport::ScreenBoxes>();
    ASSERT_TRUE(t.ChooseByMouse(6, 0)) << "Parameters > Parameter List";
    // The list at the left half: the motor information opens beside it.
    QWidget* list = platform::WindowFind(QStringLiteral("paramet_frm"));
    ASSERT_TRUE(list);
    auto* frame = qobject_cast<QMdiSubWindow*>(list->parentWidget());
    ASSERT_TRUE(frame);
    frame->setGeometry(0, 0, t.Main()->Area()->viewport()->width() / 2,
                       t.Main()->Area()->viewport()->height());
    QAbstractButton* read = t.Button(QStringLiteral("paramet_frm"), QStringLiteral("Command1_2"));
    ASSERT_TRUE(read && read->isEnabled());
    // At the motor code's wait: a click now, and one among the events that
    // run right after this wait's.
    bool posted = false;
    int clicks = 0, covered = 0;
    auto click = [&] {
        covered += person::WidgetAt(read, read->rect().center()) == read ? 0 : 1;
        person::Click(read);
        ++clicks;
    };
    t.waits->at = [&] {
        if (posted || !platform::WindowFind(QStringLiteral("motinf_frm")))
            return;
        posted = true;
        click();
        QMetaObject::invokeMethod(qApp, click, Qt::QueuedConnection);
    };
    const int from = t.Amp().FrameCount();
    ASSERT_TRUE(t.ChooseByMouse(5, 5)) << "Monitor > Motor Information";
    // The page's two reads, and whatever the clicks would still do once
    // they are in.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return clicks == 2 && t.Amp().FrameCount() >= from + 2; }, 30000));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t.Amp().WaitIdle(30000));
        apptest::ProgramRun::Settle();
    }
    t.waits->at = nullptr;
    EXPECT_EQ(covered, 0) << "Read All was covered";
    QStringList wire;
    for (const QString& r : Wire(t.Amp(), from))
        wire << r.section(u':', 1);
    EXPECT_EQ(Str(wire), Str(QStringList{"0B/10", "0B/11"}));
    EXPECT_EQ(boxes->notes.size(), 2) << "the clicks were not refused: " << Str(boxes->notes);
    QWidget* page = platform::WindowFind(QStringLiteral("motinf_frm"));
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("Label2(2)"))->text().isEmpty())
        << "the resolution was not read";
    t.End();
}

} // namespace
} // namespace pollyields
