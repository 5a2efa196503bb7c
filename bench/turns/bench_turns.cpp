// Presses, stops and polls side by side, against the simulated amplifier
// with the wire time of 9600 bit/s and the program's clock in real time:
//  - a held press: type 14 variant 2 (status monitor of sixteen items, the
//    high-speed monitor of four and the jog page's watchdog) and type 1
//    (status monitor and the jog page's load poll): Forward clicked at an
//    unforeseen moment of the polls' cycle; the time from the click to the
//    start's first request on the wire, and how many requests of other
//    windows went out between the two (median, least, greatest);
//  - the stop: the motor turning, Stop clicked or Shift pressed at an
//    unforeseen moment; the time from the click to the stop word and how
//    often any other request went first;
//  - shares: two and three windows that poll together, each one's requests
//    in 30 s against its own alone, beside the target (0.8/n of its pace for
//    a window that polls back to back, half its rate for a periodic poll).
//  - the test pages beside the status monitor: JOG (types 1 and 14 variant
//    2), positioning (1 and 7), step feed (1 and 14), program operation (5,
//    its program loaded by the automatic start): the click to the start's
//    first request, to the resume's after a Stop that holds, the Stop click
//    or Shift to the stop's first word; forced output (1 and 5): ON and OFF
//    to their write. Median, greatest, tries, and in how many a request of
//    the monitor came between (BENCH_TRIES tries a case, 12 without).
// The clicks go through the application as a person's do, from a timer that
// comes due while the program talks to the amplifier.
#include "person.h"
#include "programrun.h"
#include "wirewaits.h"

#include "mainwin/app.h"
#include "mainwin/mdimain.h"
#include "platform/msgbox.h"
#include "platform/windows.h"
#include "sim/ampsim.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace {

using apptest::Kind;
using apptest::ProgramRun;
namespace person = testsupport::person;

constexpr int kBaud = 9600;
constexpr double kCharSeconds = 11.0 / kBaud;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The requests as the simulated amplifier takes them in, in order, each at
// the moment its thread got it (the program's write reaches it at once; the
// line's pace is kept in the answers).
struct Sent {
    double at;
    QByteArray key; // "cmd data"
};

class RequestLog {
  public:
    explicit RequestLog(sim::AmpSim& amp) : amp_(amp) {
        amp_.SetFrameHook([this](const sim::LogEntry& e) {
            std::lock_guard lk(mu_);
            sent_.push_back({Now(), e.cmd + ' ' + e.data});
        });
    }
    ~RequestLog() { amp_.SetFrameHook({}); }
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;
    std::vector<Sent> Taken() const {
        std::lock_guard lk(mu_);
        return sent_;
    }
    void Clear() {
        std::lock_guard lk(mu_);
        sent_.clear();
    }

  private:
    sim::AmpSim& amp_;
    mutable std::mutex mu_;
    std::vector<Sent> sent_;
};

struct Win {
    int array, index;
    const char* name;
    bool periodic; // polls at its timer's pace, not back to back
};

const Win kStatus{3, 0, "status monitor", false};
const Win kHighSpeed{3, 1, "high-speed monitor", false};
const Win kMultiAxis{3, 2, "multi-axis monitor", false};
const Win kIoSignals{5, 0, "input/output signals", false};
const Win kJog{7, 0, "jog page", true};

std::unique_ptr<ProgramRun> StartRun(Kind kind) {
    auto run = std::make_unique<ProgramRun>(kind);
    run->baud = kBaud;
    run->clockFactor = 1.0;
    QString why;
    if (!run->Start(&why)) {
        std::fprintf(stderr, "start: %s\n", qPrintable(why));
        return nullptr;
    }
    run->msgs.answer = [](const platform::MessageRequest&) { return platform::IdOk; };
    return run;
}

// The monitor's items chosen in its dialog as a person chooses them: the
// dialog's button, the axis (where it asks), the first `rows` lines of its
// list, OK.
bool ChooseItems(const char* form, const char* dialog, int rows) {
    QWidget* w = platform::WindowFind(QLatin1String(form));
    auto* choose = w ? w->findChild<QAbstractButton*>(QStringLiteral("Command1(0)")) : nullptr;
    if (!choose || !choose->isEnabled())
        return false;
    bool picked = false;
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        QWidget* d = platform::WindowFind(QLatin1String(dialog));
        auto* list = d ? d->findChild<QListWidget*>(QStringLiteral("List1")) : nullptr;
        if (picked || !d || !d->isVisible() || !list || list->count() == 0)
            return;
        picked = true;
        if (auto* combo = d->findChild<QComboBox*>(QStringLiteral("Combo1")))
            person::ChooseNextEntry(combo);
        for (int i = 0; i < std::min(rows, list->count()); ++i)
            person::ClickCell(list, i, 0);
        person::Click(d->findChild<QAbstractButton*>(QStringLiteral("Command1(0)")));
    });
    pick.start(20);
    person::Click(choose);
    (void)QTest::qWaitFor([&] { return picked; }, 30000);
    pick.stop();
    return picked;
}

bool Open(ProgramRun& run, const Win& w) {
    mainwin::mdimain_frm* m = run.Main();
    if (!person::ChooseByMouse(m->menuBar(), m->Item(0, w.array - 1), m->Item(w.array, w.index)))
        return false;
    if (w.array == 7 && w.index == 0)
        return QTest::qWaitFor([&] { return run.Amp().TestState(0).mode != '0'; }, 30000);
    QTest::qWait(500);
    if (w.array == 3 && w.index == 1)
        return ChooseItems("highmoni_frm", "highsel_frm", 4);
    if (w.array == 3 && w.index == 2)
        return ChooseItems("TjkMoni_frm", "TjkSel_frm", 16);
    return true;
}

std::unique_ptr<ProgramRun> StartWith(Kind kind, const std::vector<Win>& wins) {
    auto run = StartRun(kind);
    if (!run)
        return nullptr;
    for (const Win& w : wins)
        if (!Open(*run, w)) {
            std::fprintf(stderr, "%s did not open\n", w.name);
            return nullptr;
        }
    run->Main()->Area()->tileSubWindows();
    // The keyboard back to the main window, as a click on it gives it once
    // a dialog has closed (the offscreen platform activates nothing).
    person::Activate(run->Main());
    return run;
}

QAbstractButton* JogButton(const char* name) {
    QWidget* w = platform::WindowFind(QStringLiteral("jogope_frm"));
    return w ? w->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
}

struct Spread {
    std::vector<double> v;
    void Print(const char* what, const char* unit) {
        if (v.empty()) {
            std::printf("  %s: none\n", what);
            return;
        }
        std::sort(v.begin(), v.end());
        std::printf("  %s: median %.0f%s (least %.0f, greatest %.0f), %zu tries\n", what, v[v.size() / 2],
                    unit, v.front(), v.back(), v.size());
    }
};

// What the polls send with nothing pressed: the requests that are not a
// person's.
QSet<QByteArray> Background(RequestLog& log, int ms) {
    log.Clear();
    QTest::qWait(ms);
    QSet<QByteArray> keys;
    for (const Sent& e : log.Taken())
        keys.insert(e.key);
    return keys;
}

// The first request after `at` that `mine` accepts, and how many others
// went out after `at` before it.
bool FirstAfter(const RequestLog& log, double at, const std::function<bool(const QByteArray&)>& mine,
                double* when, int* others) {
    *others = 0;
    for (const Sent& e : log.Taken()) {
        if (e.at < at)
            continue;
        if (mine(e.key)) {
            *when = e.at;
            return true;
        }
        ++*others;
    }
    return false;
}

// A click at an unforeseen moment of the polls' cycle: `act` runs from a
// timer 100-500 ms on; the moment it ran.
double ActLater(const std::function<void()>& act) {
    const int delay = 100 + int(QRandomGenerator::global()->bounded(400));
    double at = 0;
    QTimer::singleShot(delay, Qt::PreciseTimer, qApp, [&at, act] {
        at = Now();
        act();
    });
    (void)QTest::qWaitFor([&] { return at > 0; }, 30000);
    return at;
}

// A click on `w` at an unforeseen moment: the pointer brought over it first
// (the loop runs as it moves, as between a person's move and press), the
// moment taken as the button goes down.
double ClickLater(QWidget* w) {
    const int delay = 100 + int(QRandomGenerator::global()->bounded(400));
    double at = 0;
    QTimer::singleShot(delay, Qt::PreciseTimer, qApp, [&at, w] {
        person::MoveTo(w);
        at = Now();
        QTest::mouseClick(person::TopWindow(w), Qt::LeftButton, {}, person::InTop(w));
    });
    (void)QTest::qWaitFor([&] { return at > 0; }, 30000);
    return at;
}

void PressAndStop(Kind kind, const std::vector<Win>& wins, const char* title) {
    auto run = StartWith(kind, wins);
    QAbstractButton* forward = JogButton("Command2(0)");
    QAbstractButton* stop = JogButton("Command1(0)");
    if (!run || !forward || !stop)
        return;
    RequestLog log(run->Amp());
    const QSet<QByteArray> polls = Background(log, 3000);
    Spread pressMs, pressOthers, stopMs, stopOthers, shiftMs, shiftOthers;
    for (int i = 0; i < 20; ++i) {
        log.Clear();
        const double clicked = ClickLater(forward);
        double first = 0;
        int others = 0;
        if (QTest::qWaitFor(
                [&] {
                    return FirstAfter(
                        log, clicked, [&](const QByteArray& key) { return !polls.contains(key); },
                        &first, &others);
                },
                30000)) {
            pressMs.v.push_back((first - clicked) * 1000);
            pressOthers.v.push_back(others);
        }
        if (!QTest::qWaitFor([&] { return run->Amp().TestState(0).vel != 0; }, 30000)) {
            std::fprintf(stderr, "the motor did not turn; messages: %s\n",
                         qPrintable(run->msgs.Numbers().join(' ')));
            break;
        }
        if (qEnvironmentVariableIsSet("BENCH_TRACE"))
        {
            std::fprintf(stderr, "try %d: press %.0f ms, %d before:", i, (first - clicked) * 1000, others);
            int n = 0;
            for (const Sent& e : log.Taken())
                if (e.at >= clicked - 0.1 && n++ < 8)
                    std::fprintf(stderr, " %s%s", e.at >= clicked ? "" : "(before)", e.key.constData());
            std::fprintf(stderr, "\n");
        }
        const bool byShift = i % 2 == 1;
        log.Clear();
        const double asked = !byShift ? ClickLater(stop) : ActLater([&] {
            // The focus is on Forward, in the page.
            if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
                QWidget* f = QApplication::focusWidget();
                std::fprintf(stderr, "  focus: %s %s\n", f ? f->metaObject()->className() : "-",
                             f ? qPrintable(f->objectName()) : "");
            }
            person::Key(Qt::Key_S, Qt::ShiftModifier);
        });
        double word = 0;
        int before = 0;
        if (QTest::qWaitFor(
                [&] {
                    return FirstAfter(
                        log, asked, [](const QByteArray& key) { return key.startsWith("A1 "); }, &word,
                        &before);
                },
                30000)) {
            (byShift ? shiftMs : stopMs).v.push_back((word - asked) * 1000);
            (byShift ? shiftOthers : stopOthers).v.push_back(before);
        }
        if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
            std::fprintf(stderr, "  stop %.0f ms, %d before:", word > 0 ? (word - asked) * 1000 : -1.0,
                         before);
            int n = 0;
            for (const Sent& e : log.Taken())
                if (e.at >= asked - 0.1 && n++ < 12)
                    std::fprintf(stderr, " %s%s", e.at >= asked ? "" : "(before)", e.key.constData());
            std::fprintf(stderr, "\n");
        }
        // The motor runs down in its deceleration time (1 s).
        QTest::qWait(1500);
    }
    // One status read: a 9-character request and a 13-character answer.
    const double exchangeMs = (9 + 13) * kCharSeconds * 1000;
    std::printf("%s, %d bit/s (one exchange %.0f ms):\n", title, kBaud, exchangeMs);
    pressMs.Print("Forward clicked to the start's first request", " ms");
    pressOthers.Print("  other requests that began between", "");
    stopMs.Print("Stop clicked to the stop word", " ms");
    stopOthers.Print("  other requests that began between", "");
    shiftMs.Print("Shift pressed to the stop word", " ms");
    shiftOthers.Print("  other requests that began between", "");
    std::fflush(stdout);
}

// The requests each watched window's polls send: a request belongs to the
// window whose timer's tick is running innermost as it goes out. The
// simulator tells of each; the first event of the wait that follows it
// finds it (testsupport's WireWaits).
class Owners : public QObject {
  public:
    Owners(sim::AmpSim& amp, size_t windows)
        : counts(windows, 0), wire_(amp) {
        wire_.seen = [this](const testsupport::WireWaits::Wait& w) {
            QByteArray last;
            for (const sim::LogEntry& e : w.requests)
                if (e.bytes != std::exchange(last, e.bytes))
                    Count();
        };
    }
    // The window `index` is, by the timers it polls with.
    void Watch(QWidget* form, size_t index) {
        for (QTimer* t : form->findChildren<QTimer*>()) {
            t->installEventFilter(this);
            timers_.push_back({t, index});
            // Connected after the window's own handler: its end.
            QObject::connect(t, &QTimer::timeout, this, [this] {
                if (!running_.empty())
                    running_.pop_back();
            });
        }
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Timer)
            for (const auto& [t, index] : timers_)
                if (t == o)
                    running_.push_back(index);
        return false;
    }
    bool counting = false;
    std::vector<int> counts;
    int other = 0;

  private:
    void Count() {
        if (!counting)
            return;
        if (running_.empty())
            ++other;
        else
            ++counts[running_.back()];
    }
    std::vector<std::pair<QPointer<QTimer>, size_t>> timers_;
    std::vector<size_t> running_;
    testsupport::WireWaits wire_;
};

const char* FormOf(const Win& w) {
    if (w.array == 7)
        return "jogope_frm";
    if (w.array == 5)
        return "didodsp_frm";
    static const char* const monitors[] = {"monidsp_frm", "highmoni_frm", "TjkMoni_frm"};
    return monitors[w.index];
}

// Each window's requests in `seconds` with `wins` open together.
std::vector<int> RequestsOf(Kind kind, const std::vector<Win>& wins, int seconds) {
    auto run = StartWith(kind, wins);
    if (!run)
        return {};
    Owners owners(run->Amp(), wins.size());
    for (size_t i = 0; i < wins.size(); ++i)
        if (QWidget* form = platform::WindowFind(QLatin1String(FormOf(wins[i]))))
            owners.Watch(form, i);
    QTest::qWait(1000);
    owners.counting = true;
    QTest::qWait(seconds * 1000);
    owners.counting = false;
    return owners.counts;
}

// Each window's requests per second over `seconds`, alone and together.
void Shares(Kind kind, const std::vector<Win>& wins, int seconds) {
    std::vector<double> alone(wins.size());
    for (size_t i = 0; i < wins.size(); ++i) {
        const std::vector<int> n = RequestsOf(kind, {wins[i]}, seconds);
        if (n.empty())
            return;
        alone[i] = double(n[0]) / seconds;
    }
    const std::vector<int> together = RequestsOf(kind, wins, seconds);
    if (together.empty())
        return;
    // The rule: periodic polls first, at their rates; the back-to-back polls
    // share what is left of the line evenly, each at least 0.8/n of it.
    // What is left: the part of the requests together that are not the
    // periodic polls'.
    int backToBack = 0, all = 0, periodic = 0;
    for (size_t i = 0; i < wins.size(); ++i) {
        backToBack += wins[i].periodic ? 0 : 1;
        all += together[i];
        periodic += wins[i].periodic ? together[i] : 0;
    }
    const double left = all > 0 ? 1.0 - double(periodic) / all : 1.0;
    std::printf("type %s, %zu windows polling together, %d s, %d bit/s (%.2f of the line left to "
                "the back-to-back polls):\n",
                qPrintable(kind.Name()), wins.size(), seconds, kBaud, left);
    for (size_t i = 0; i < wins.size(); ++i) {
        const double rate = together[i] / double(seconds);
        const double target = wins[i].periodic ? 0.9 : 0.8 / std::max(1, backToBack) * left;
        std::printf(
            "  %-22s alone %6.1f/s, together %6.1f/s: %.2f of its pace (rule: at least %.2f)\n",
            wins[i].name, alone[i], rate, alone[i] > 0 ? rate / alone[i] : 0.0, target);
    }
    std::fflush(stdout);
}

// ---- The test pages: start, resume, stop and forced output ----

// A request as the amplifier took it in: when it came (the simulator takes
// a request in as it is written and puts the line's pace on its answer),
// "cmd data".
struct WireFrame {
    double at;
    QByteArray key;
};

std::vector<WireFrame> WireSince(sim::AmpSim& amp, double from) {
    std::vector<WireFrame> out;
    for (const sim::LogEntry& e : amp.Log())
        if (e.kind == sim::LogEntry::Frame && e.time >= from)
            out.push_back({e.time, e.cmd + ' ' + e.data});
    return out;
}

// ---- Passes and periodic polls beside a person's menus and windows ----

// Type 14 variant 2, the status monitor (16 items) alone, the keyboard on
// one of its controls: for `seconds` a menu opened by a click on its title
// every 0.75 s, moved in and closed with Escape 0.375 s later. The longest
// time each item went unread, on the wire.
void MenuGaps(int seconds) {
    auto run = StartWith({14, 2}, {kStatus});
    if (!run)
        return;
    QTest::qWait(3000);
    if (QWidget* w = platform::WindowFind(QStringLiteral("monidsp_frm")))
        if (auto* l = w->findChild<QLabel*>(QStringLiteral("Label1(0)"))) {
            person::Click(l);
            person::Key(Qt::Key_Tab);
        }
    const double from = Now();
    mainwin::mdimain_frm* m = run->Main();
    int opened = 0, half = 0;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (half++ % 2 == 0) {
            opened += person::OpenMenu(m->menuBar(), m->Item(0, 2)) ? 1 : 0;
            return;
        }
        if (person::OpenPopup())
            person::Key(Qt::Key_Down);
        person::DismissPopup();
    });
    person.start(375);
    QTest::qWait(seconds * 1000);
    person.stop();
    const double to = Now();
    std::map<QByteArray, std::pair<double, double>> items; // last read, longest gap
    for (const WireFrame& f : WireSince(run->Amp(), from)) {
        auto it = items.find(f.key);
        if (it == items.end())
            items[f.key] = {f.at, f.at - from};
        else {
            it->second.second = std::max(it->second.second, f.at - it->second.first);
            it->second.first = f.at;
        }
    }
    std::printf(
        "type 14 variant 2, status monitor alone, a menu opened every 0.75 s (%d times), %d "
        "s, %d bit/s: the longest time each item went unread\n",
        opened, seconds, kBaud);
    double worst = 0;
    for (auto& [key, v] : items) {
        v.second = std::max(v.second, to - v.first);
        worst = std::max(worst, v.second);
        std::printf("  %-16s %5.0f ms\n", key.constData(), v.second * 1000);
    }
    std::printf("  %zu items, the longest %.0f ms\n", items.size(), worst * 1000);
    std::fflush(stdout);
}

// Type 14 variant 2, the status monitor and the jog page: for `seconds`
// the input/output signals window opened and closed by its close box, one
// or the other every second. The watchdog's (2A 02) longest gap on the
// wire, and the most requests of others between two of its.
void WatchdogGaps(int seconds) {
    auto run = StartWith({14, 2}, {kStatus, kJog});
    if (!run)
        return;
    QTest::qWait(2000);
    const double from = Now();
    int closed = 0;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (QWidget* w = platform::WindowFind(QStringLiteral("didodsp_frm"))) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
                sub && person::ClickCloseBox(sub))
                ++closed;
            return;
        }
        mainwin::mdimain_frm* m = run->Main();
        person::ChooseByMouse(m->menuBar(), m->Item(0, kIoSignals.array - 1),
                              m->Item(kIoSignals.array, kIoSignals.index));
    });
    person.start(1000);
    QTest::qWait(seconds * 1000);
    person.stop();
    double last = -1, longest = 0;
    int between = 0, most = 0, dogs = 0;
    std::vector<double> gaps;
    for (const WireFrame& f : WireSince(run->Amp(), from)) {
        if (f.key.startsWith("2A 02")) {
            ++dogs;
            if (last >= 0) {
                gaps.push_back(f.at - last);
                longest = std::max(longest, f.at - last);
                most = std::max(most, between);
            }
            last = f.at;
            between = 0;
        } else {
            ++between;
        }
    }
    std::sort(gaps.begin(), gaps.end());
    std::printf(
        "type 14 variant 2, jog page's watchdog (50 ms) beside the status monitor, a window "
        "closed every 2 s (%d times), %d s, %d bit/s:\n",
        closed, seconds, kBaud);
    std::printf("  %d watchdog requests; gap median %.0f ms, longest %.0f ms; at most %d requests "
                "of others between two\n",
                dogs, gaps.empty() ? 0.0 : gaps[gaps.size() / 2] * 1000, longest * 1000, most);
    std::fflush(stdout);
}

// The keys of the requests the amplifier took in during the next `ms`.
QSet<QByteArray> WireKeys(sim::AmpSim& amp, int ms) {
    const double from = Now();
    QTest::qWait(ms);
    QSet<QByteArray> keys;
    for (const WireFrame& f : WireSince(amp, from))
        keys.insert(f.key);
    return keys;
}

// The requests the status monitor polls with on a type, with it alone open.
QSet<QByteArray> MonitorKeys(Kind kind) {
    static std::map<std::pair<int, int>, QSet<QByteArray>> known;
    const auto k = std::make_pair(kind.type, kind.variant);
    if (!known.count(k)) {
        auto run = StartWith(kind, {kStatus});
        known[k] = run ? WireKeys(run->Amp(), 3000) : QSet<QByteArray>{};
    }
    return known[k];
}

// One measure: from the click to the first request `mine` accepts, and
// whether a request of the status monitor's came between the two.
struct Measure {
    Spread ms;
    int tries = 0, otherFirst = 0, missed = 0;
    void Add(double ms1, int others) {
        ms.v.push_back(ms1);
        ++tries;
        otherFirst += others > 0 ? 1 : 0;
    }
};

bool Trace() {
    return qEnvironmentVariableIsSet("BENCH_TRACE");
}

// Waits for the first request `mine` accepts after `clicked` and records
// it in `m`; the monitor's requests that began between are counted.
void Record(sim::AmpSim& amp, double clicked, const QSet<QByteArray>& monitor,
            const std::function<bool(const QByteArray&)>& mine, Measure& m, const char* what) {
    double word = 0;
    int others = 0;
    const bool seen = QTest::qWaitFor(
        [&] {
            others = 0;
            for (const WireFrame& f : WireSince(amp, clicked)) {
                if (mine(f.key)) {
                    word = f.at;
                    return true;
                }
                others += monitor.contains(f.key) ? 1 : 0;
            }
            return false;
        },
        10000);
    if (!seen) {
        ++m.missed;
        if (Trace())
            std::fprintf(stderr, "  %s: no word in 10 s\n", what);
        return;
    }
    m.Add((word - clicked) * 1000, others);
    if (Trace()) {
        std::fprintf(stderr, "  %s %.0f ms, %d of the monitor's first:", what,
                     (word - clicked) * 1000, others);
        int n = 0;
        for (const WireFrame& f : WireSince(amp, clicked - 0.05))
            if (n++ < 10)
                std::fprintf(stderr, " %s%s", f.at >= clicked ? "" : "(before)", f.key.constData());
        std::fprintf(stderr, "\n");
    }
}

// A page that starts a motion: its Test menu item (-1: program operation,
// opened by the automatic start), its start and Stop, what is typed into
// its entries first, whether its Stop holds what it began (a start then
// resumes it), and what its stop's first word may be.
struct Page {
    const char* name;
    const char* window;
    int item;
    const char* start;
    const char* stop;
    std::vector<std::pair<const char*, const char*>> typed;
    bool holds;
};
const Page kJogPage{"JOG", "jogope_frm", 0, "Command2(0)", "Command1(0)", {}, false};
const Page kPosPage{"positioning", "posope_frm",  1,
                    "Command1(0)", "Command1(2)", {{"Text1", "10"}, {"Text3", "999999"}},
                    true};
const Page kStepPage{"step feed",   "stepsend_frm",    5,   "Command1(0)",
                     "Command1(1)", {{"Text1", "30"}}, true};
const Page kPrgPage{"program operation", "prgope_frm", -1, "Command1(0)", "Command1(1)", {}, false};

// A stop's first word: the signal word, the JOG speed written 0, the stop
// of a move, the program's stop (with the guard value).
bool StopWord(const Page& p, const QByteArray& key) {
    if (key.startsWith("A1 00") && key.size() == 5 + 8)
        return true;
    if (&p == &kJogPage)
        return key == "A0 110000";
    if (&p == &kPrgPage)
        return (key.startsWith("90 ") && key.endsWith("1EA5")) || key.startsWith("A0 13");
    return key.startsWith("A0 13");
}

void AnswerBoxes(QTimer& answer) {
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            person::Activate(box);
            person::Key(Qt::Key_Return);
        }
    });
    answer.start(20);
}

// The page opened through the Test menu (or by the automatic start) beside
// the status monitor; its entries typed as a person types them.
QWidget* OpenPage(ProgramRun& run, const Page& p, Kind kind) {
    mainwin::mdimain_frm* main = run.Main();
    QWidget* page = nullptr;
    if (p.item >= 0) {
        if (!person::ChooseByMouse(main->menuBar(), main->Item(0, 7 - 1), main->Item(7, p.item)) ||
            !QTest::qWaitFor([&] { return run.Amp().TestState(0).mode != '0'; }, 30000))
            return nullptr;
    }
    if (!QTest::qWaitFor(
            [&] { return (page = platform::WindowFind(QLatin1String(p.window))) != nullptr; },
            30000))
        return nullptr;
    if (p.item < 0 && !Open(run, kStatus))
        return nullptr;
    main->Area()->tileSubWindows();
    const bool ownItems = &p == &kPosPage && kind.type == 7;
    for (const auto& [entry, text] : ownItems ? decltype(p.typed){} : p.typed) {
        auto* box = page->findChild<QLineEdit*>(QLatin1String(entry));
        if (!box)
            return nullptr;
        person::Click(box);
        person::Key(Qt::Key_A, Qt::ControlModifier);
        person::Type(QLatin1String(text));
        person::Key(Qt::Key_Tab);
    }
    QTest::qWait(400);
    return page;
}

void PrintMeasure(const char* what, Measure& m) {
    if (m.ms.v.empty()) {
        std::printf("  %-40s none (%d without a word)\n", what, m.missed);
        return;
    }
    std::sort(m.ms.v.begin(), m.ms.v.end());
    std::printf("  %-40s median %4.0f ms, greatest %4.0f ms, %2d tries, monitor first in %d", what,
                m.ms.v[m.ms.v.size() / 2], m.ms.v.back(), m.tries, m.otherFirst);
    if (m.missed)
        std::printf(", %d without a word", m.missed);
    std::printf("\n");
}

// Slow moves, so that a stop falls in one.
const char* kProgram = "SPN(100)\r\nMOV(40000)\r\nSPN(100)\r\nMOV(-40000)\r\nSTOP\r\n";

// Start, stop, (for a page that holds) resume and its stop, `tries` times,
// each click at an unforeseen moment, the status monitor polling beside.
void StartsAndStops(Kind kind, const Page& p, int tries) {
    const QSet<QByteArray> monitor = MonitorKeys(kind);
    QTemporaryDir dir;
    auto run = std::make_unique<ProgramRun>(kind);
    run->baud = kBaud;
    run->clockFactor = 1.0;
    if (p.item < 0) {
        const QString prg = dir.filePath(QStringLiteral("run.prg"));
        QFile f(prg);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(kProgram);
        f.close();
        run->autoope = "1\r\n" + prg.toLatin1() + "\r\n";
    }
    QString why;
    if (monitor.isEmpty() || !run->Start(&why)) {
        std::fprintf(stderr, "start: %s\n", qPrintable(why));
        return;
    }
    run->msgs.answer = [](const platform::MessageRequest&) { return platform::IdOk; };
    QTimer answer;
    AnswerBoxes(answer);
    if (p.item >= 0 && !Open(*run, kStatus)) {
        std::fprintf(stderr, "the status monitor did not open\n");
        return;
    }
    QWidget* page = OpenPage(*run, p, kind);
    auto* start = page ? page->findChild<QAbstractButton*>(QLatin1String(p.start)) : nullptr;
    auto* stop = page ? page->findChild<QAbstractButton*>(QLatin1String(p.stop)) : nullptr;
    if (!start || !stop) {
        std::fprintf(stderr, "%s did not open\n", p.name);
        return;
    }
    person::Activate(run->Main());
    sim::AmpSim& amp = run->Amp();
    // What the page and the monitor send with nothing pressed.
    const QSet<QByteArray> idle = WireKeys(amp, 2000);
    auto startRow = [&](const QByteArray& key) {
        return !monitor.contains(key) && !idle.contains(key);
    };
    auto stopWord = [&](const QByteArray& key) { return StopWord(p, key); };
    double at = 0; // the last click
    auto turns = [&](double pos) {
        if (p.item < 0) // the run's first move word
            return QTest::qWaitFor(
                [&] {
                    for (const WireFrame& f : WireSince(amp, Now() - 15))
                        if (f.at >= at && f.key.startsWith("A0 12"))
                            return true;
                    return false;
                },
                15000);
        return QTest::qWaitFor(
            [&] {
                const sim::TestOp t = amp.TestState(0);
                return t.vel != 0.0 || t.moving || t.pos != pos;
            },
            15000);
    };
    auto stands = [&] {
        return QTest::qWaitFor(
            [&] {
                const sim::TestOp t = amp.TestState(0);
                return t.vel == 0.0 && !t.moving;
            },
            30000);
    };
    auto ready = [&] {
        (void)stands();
        (void)QTest::qWaitFor([&] { return start->isEnabled(); }, 30000);
        QTest::qWait(400);
    };
    Measure startM, resumeM, stopM, shiftM, resumeStopM, resumeShiftM;
    for (int i = 0; i < tries; ++i) {
        if (Trace())
            std::fprintf(stderr, "%s try %d\n", p.name, i);
        const bool byShift = i % 2 == 1;
        auto pressStop = [&] {
            return byShift ? ActLater([] { person::Key(Qt::Key_Shift, Qt::ShiftModifier); })
                           : ClickLater(stop);
        };
        double pos = amp.TestState(0).pos;
        at = ClickLater(start);
        Record(amp, at, monitor, startRow, startM, "start");
        if (!turns(pos)) {
            std::fprintf(stderr,
                         "%s: the start did not turn the motor; messages: %s; sent:", p.name,
                         qPrintable(run->msgs.Numbers().join(' ')));
            for (const WireFrame& f : WireSince(amp, at))
                if (!monitor.contains(f.key))
                    std::fprintf(stderr, " %s", f.key.constData());
            std::fprintf(stderr, "\n");
            ready();
            continue;
        }
        at = pressStop();
        Record(amp, at, monitor, stopWord, byShift ? shiftM : stopM, byShift ? "shift" : "stop");
        ready();
        if (!p.holds) {
            QTest::qWait(1000);
            continue;
        }
        pos = amp.TestState(0).pos;
        at = ClickLater(start);
        Record(amp, at, monitor, startRow, resumeM, "resume");
        if (turns(pos)) {
            at = pressStop();
            Record(amp, at, monitor, stopWord, byShift ? resumeShiftM : resumeStopM,
                   byShift ? "shift (resumed)" : "stop (resumed)");
            ready();
        }
        // A second Stop ends what the first held: the next start is a fresh one.
        person::Click(stop);
        ready();
    }
    std::printf("%s, type %s, status monitor polling, %d bit/s:\n", p.name, qPrintable(kind.Name()),
                kBaud);
    PrintMeasure("click to the start's first request", startM);
    if (p.holds)
        PrintMeasure("click to the resume's first request", resumeM);
    PrintMeasure("Stop to the stop's first word", stopM);
    PrintMeasure("Shift to the stop's first word", shiftM);
    if (p.holds) {
        PrintMeasure("Stop (resumed) to the stop's first word", resumeStopM);
        PrintMeasure("Shift (resumed) to the stop's first word", resumeShiftM);
    }
    std::fflush(stdout);
    amp.SetFrameHook({});
}

// Forced output: the signal chosen, ON and OFF clicked in turn at
// unforeseen moments; each click to its write (command A2) on the wire.
void ForcedOutput(Kind kind, int tries) {
    const QSet<QByteArray> monitor = MonitorKeys(kind);
    auto run = StartWith(kind, {kStatus});
    if (!run || monitor.isEmpty())
        return;
    QTimer answer;
    AnswerBoxes(answer);
    mainwin::mdimain_frm* main = run->Main();
    sim::AmpSim& amp = run->Amp();
    if (!person::ChooseByMouse(main->menuBar(), main->Item(0, 7 - 1), main->Item(7, 3)) ||
        !QTest::qWaitFor([&] { return amp.TestState(0).mode == '4'; }, 30000)) {
        std::fprintf(stderr, "forced output did not open\n");
        return;
    }
    QWidget* page = platform::WindowFind(QStringLiteral("doout_frm"));
    auto* on = page ? page->findChild<QAbstractButton*>(QStringLiteral("Command2(0)")) : nullptr;
    auto* off = page ? page->findChild<QAbstractButton*>(QStringLiteral("Command2(1)")) : nullptr;
    auto* sig = page ? page->findChild<QAbstractButton*>(QStringLiteral("Option1(0)")) : nullptr;
    if (!on || !off || !sig || !QTest::qWaitFor([&] { return sig->isVisible(); }, 30000)) {
        std::fprintf(stderr, "forced output has no buttons\n");
        return;
    }
    main->Area()->tileSubWindows();
    person::Click(sig, QPoint(8, sig->height() / 2));
    QTest::qWait(1000);
    auto write = [](const QByteArray& key) { return key.startsWith("A2 20"); };
    Measure onM, offM;
    for (int i = 0; i < tries; ++i) {
        if (Trace())
            std::fprintf(stderr, "forced output try %d\n", i);
        double at = ClickLater(on);
        Record(amp, at, monitor, write, onM, "ON");
        at = ClickLater(off);
        Record(amp, at, monitor, write, offM, "OFF");
    }
    std::printf("forced output, type %s, status monitor polling, %d bit/s:\n",
                qPrintable(kind.Name()), kBaud);
    PrintMeasure("ON to its write", onM);
    PrintMeasure("OFF to its write", offM);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // A screen that holds the main window at the program's size.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SERVOSTAT_TEST_SCREEN);
    mainwin::ServostatApp app(argc, argv);
    // bench_turns [press] [passes] [shares] [shares14] [pages | jog positioning stepfeed
    // program output]: the parts to run (all without).
    const QStringList parts = app.arguments().mid(1);
    auto part = [&](const char* name) { return parts.isEmpty() || parts.contains(QLatin1String(name)); };
    if (part("press14")) // the first alone
        PressAndStop(
            {14, 2}, {kStatus, kHighSpeed, kJog},
            "type 14 variant 2, status monitor (16 items) + high-speed monitor (4) + jog page");
    if (part("press")) {
        PressAndStop({14, 2}, {kStatus, kHighSpeed, kJog},
                     "type 14 variant 2, status monitor (16 items) + high-speed monitor (4) + jog page");
        PressAndStop({1, 0}, {kStatus, kJog}, "type 1, status monitor + jog page");
    }
    if (part("shares")) {
        Shares({13, 0}, {kStatus, kMultiAxis}, 30);
        Shares({13, 0}, {kStatus, kMultiAxis, kIoSignals}, 30);
    }
    if (part("passes")) {
        MenuGaps(30);
        WatchdogGaps(30);
    }
    if (part("shares") || part("shares14")) {
        Shares({14, 2}, {kStatus, kHighSpeed, kJog}, 30);
        Shares({1, 0}, {kStatus, kJog}, 30);
    }
    const int tries = qEnvironmentVariableIntValue("BENCH_TRIES") > 0
                          ? qEnvironmentVariableIntValue("BENCH_TRIES")
                          : 12;
    if (part("pages") || part("jog")) {
        StartsAndStops({1, 0}, kJogPage, tries);
        StartsAndStops({14, 2}, kJogPage, tries);
    }
    if (part("pages") || part("positioning")) {
        StartsAndStops({1, 0}, kPosPage, tries);
        StartsAndStops({7, 0}, kPosPage, tries);
    }
    if (part("pages") || part("stepfeed")) {
        StartsAndStops({1, 0}, kStepPage, tries);
        StartsAndStops({14, 0}, kStepPage, tries);
    }
    if (part("pages") || part("program"))
        StartsAndStops({5, 0}, kPrgPage, tries);
    if (part("pages") || part("output")) {
        ForcedOutput({1, 0}, tries);
        ForcedOutput({5, 0}, tries);
    }
    return 0;
}
