// Polls beside what a person does, at the pace of a 9600-baud line, through
// the program's real menus with mouse and keys delivered through the
// application: a monitor whose pass gives way to a person's input goes on
// at the item where it stopped, and input that starts no exchange cuts no
// pass, so every item keeps its turn however often a person opens a menu
// or presses a button (the status, high-speed and multi-axis monitors, the
// signal and function displays, the current alarm, the load inertia, the
// absolute-encoder data and the unit list); a test page's watchdog goes
// out at its rate while windows open and close beside it. What went out is
// read from the simulator's own log of the wire and counted in the line's
// own time: the characters each exchange takes.
#include "person.h"
#include "programrun.h"

#include "mainwin/mdimain.h"
#include "platform/msgbox.h"
#include "platform/windows.h"
#include "sim/ampsim.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

// Its own namespace: the test sources of the program are compiled a few at
// a time as one unit.
namespace pollpasses {
namespace {

using apptest::Kind;
using apptest::ProgramRun;
namespace person = testsupport::person;

constexpr int kBaud = 9600;
// The shortest answer an exchange can have (an acknowledgement): the line
// time of an exchange is taken as its request's characters and these, so
// that the line time the test counts is never more than the line took.
constexpr int kLeastAnswer = 9;

std::string Str(const QString& s) {
    return s.toStdString();
}

// A request as the amplifier took it: its station, command and data.
QString Req(const sim::LogEntry& e) {
    return QStringLiteral("%1:%2/%3")
        .arg(e.station)
        .arg(QString::fromLatin1(e.cmd), QString::fromLatin1(e.data));
}

// The requests on the wire, from the `from`-th on.
std::vector<sim::LogEntry> Requests(sim::AmpSim& amp, size_t from = 0) {
    std::vector<sim::LogEntry> out;
    size_t n = 0;
    for (const sim::LogEntry& e : amp.Log()) {
        if (e.kind != sim::LogEntry::Frame)
            continue;
        if (n++ >= from)
            out.push_back(e);
    }
    return out;
}

// The least line time of an exchange: its request and the shortest answer.
double LineSeconds(const sim::LogEntry& e) {
    return double(e.bytes.size() + kLeastAnswer) * 11.0 / kBaud;
}

// A window opened through its menu.
struct Win {
    int array, index;
    const char* form;
};

const Win kStatus{3, 0, "monidsp_frm"};
const Win kHighSpeed{3, 1, "highmoni_frm"};
const Win kIoSignals{5, 0, "didodsp_frm"};
const Win kAlarm{4, 0, "alarm_frm"};
const Win kFunctions{5, 1, "funcdsp_frm"};
const Win kInertia{5, 6, "inertia_frm"};
const Win kAbsolute{5, 7, "absdata_frm"};
const Win kUnits{5, 10, "unitlst_frm"};
const Win kJog{7, 0, "jogope_frm"};

class Session {
  public:
    bool Start(Kind kind, std::vector<int> stations = {}) {
        run = std::make_unique<ProgramRun>(kind);
        run->stations = std::move(stations);
        run->baud = kBaud;
        run->clockFactor = 1.0; // the line's pace is real time
        QString why;
        if (!run->Start(&why)) {
            ADD_FAILURE() << Str(why);
            return false;
        }
        // The jog page's question is answered yes, as a person who wants it.
        run->msgs.answer = [](const platform::MessageRequest&) { return platform::IdOk; };
        return true;
    }
    mainwin::mdimain_frm* Main() const { return run->Main(); }
    sim::AmpSim& Amp() { return run->Amp(); }

    bool Open(const Win& w) {
        mainwin::mdimain_frm* m = Main();
        if (!person::ChooseByMouse(m->menuBar(), m->Item(0, w.array - 1),
                                   m->Item(w.array, w.index)) ||
            !QTest::qWaitFor([&] { return platform::WindowFind(QLatin1String(w.form)) != nullptr; },
                             30000)) {
            ADD_FAILURE() << w.form << " did not open through its menu";
            return false;
        }
        if (&w == &kJog &&
            !QTest::qWaitFor([&] { return Amp().TestState(0).mode != '0'; }, 30000)) {
            ADD_FAILURE() << "the jog page did not enter test operation";
            return false;
        }
        if (&w == &kHighSpeed && !ChooseItems(w.form, "highsel_frm", 4))
            return false;
        Main()->Area()->tileSubWindows();
        // The keyboard back to the main window, as a click on it gives it.
        return person::Activate(Main());
    }

    // A monitor's items chosen as a person chooses them: its item button,
    // the first `lines` lines of the list of its dialog `dialog`, OK
    // (clicked again a second later while the choice stays up: a click that
    // came while the choice read its items was refused with the busy note).
    bool ChooseItems(const char* form, const char* dialog, int lines) {
        QWidget* w = platform::WindowFind(QLatin1String(form));
        auto* choose = w ? w->findChild<QAbstractButton*>(QStringLiteral("Command1(0)")) : nullptr;
        if (!choose || !choose->isEnabled()) {
            ADD_FAILURE() << form << " offers no choice of items";
            return false;
        }
        bool picked = false;
        int oks = 0;
        QTimer pick;
        QObject::connect(&pick, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(platform::WindowFind(QLatin1String(dialog)));
            auto* list = d ? d->findChild<QListWidget*>(QStringLiteral("List1")) : nullptr;
            if (!d || !d->isVisible() || !list || list->count() == 0)
                return;
            picked = true;
            bool ticked = true;
            for (int i = 0; i < std::min(lines, list->count()); ++i)
                if (!list->item(i)->isSelected()) {
                    person::ClickCell(list, i, 0);
                    ticked = false;
                }
            if (ticked && oks++ % 50 == 0)
                person::Click(d->findChild<QAbstractButton*>(QStringLiteral("Command1(0)")));
        });
        pick.start(20);
        person::Click(choose);
        (void)QTest::qWaitFor(
            [&] {
                QWidget* d = platform::WindowFind(QLatin1String(dialog));
                return picked && (!d || !d->isVisible());
            },
            60000);
        pick.stop();
        if (!picked)
            ADD_FAILURE() << "the choice of items never came up";
        return picked;
    }

    // The distinct requests the polls send undisturbed, once each has come
    // three times (at most a minute).
    std::set<QString> Steady() {
        const size_t from = size_t(Amp().FrameCount());
        std::set<QString> keys;
        (void)QTest::qWaitFor(
            [&] {
                std::map<QString, int> n;
                for (const sim::LogEntry& e : Requests(Amp(), from))
                    ++n[Req(e)];
                keys.clear();
                int least = INT_MAX;
                for (const auto& [k, c] : n) {
                    keys.insert(k);
                    least = std::min(least, c);
                }
                return !n.empty() && least >= 3;
            },
            60000);
        return keys;
    }

    std::unique_ptr<ProgramRun> run;
};

// A label of the window `form` that a person can click (its background
// text, which starts nothing).
QLabel* ALabel(const char* form) {
    QWidget* w = platform::WindowFind(QLatin1String(form));
    if (!w)
        return nullptr;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            return l;
    return nullptr;
}

// What a person does beside the polls, a half step every 0.375 s: a menu
// opened, by a click on its title or with Alt and its key; then moved in
// and closed with Escape, and a press on the first button of the first
// window, the pointer moved off it before it is let go (the button does
// not act: the person thought better of it); every other time also a
// click on a label of that window.
void Disturb(Session& s, const char* first, int half) {
    mainwin::mdimain_frm* m = s.Main();
    QMenuBar* bar = m->menuBar();
    const int step = half / 2;
    if (half % 2 == 0) {
        if (step % 2 == 0)
            (void)person::OpenMenu(bar, m->Item(0, 2));
        else
            (void)person::OpenMenuByKeys(bar, m->Item(0, 0), false);
        return;
    }
    if (person::OpenPopup())
        person::Key(Qt::Key_Down);
    person::DismissPopup();
    QWidget* w = platform::WindowFind(QLatin1String(first));
    auto* button = w ? w->findChild<QAbstractButton*>(QStringLiteral("Command1(0)")) : nullptr;
    QLabel* label = ALabel(first);
    if (button && button->isVisible() && label) {
        person::Press(button, button->rect().center());
        person::MoveTo(label);
        person::Release(label);
    }
    if (step % 2 == 1 && label)
        person::Click(label);
}

struct ItemsCase {
    const char* name;
    Kind kind;
    std::vector<int> stations; // served by the simulator; empty: the kind's own
    std::vector<const Win*> windows;
    size_t items; // distinct requests the windows' polls send at the least
    // The requests ("command/data") of the windows whose passes are
    // followed, each window's in the order of its pass.
    std::vector<QStringList> rounds = {};
};

// The requests a pass of `n` items from `first` on sends: "command/data"
// with the data counting up in hexadecimal.
QStringList Round(const char* cmd, int first, int n) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("%1/%2")
                   .arg(QLatin1String(cmd))
                   .arg(first + i, 2, 16, QChar(u'0'))
                   .toUpper();
    return out;
}

QStringList operator+(QStringList a, const QStringList& b) {
    a += b;
    return a;
}

// The input/output signal display of type 1 reads its signals one by one:
// eleven inputs, then six outputs. (The current alarm reads two items on
// type 1: its round looks the same on the wire whether a pass cut goes on
// or starts over; it is followed all the same.)
const QStringList kIoType1 = Round("0C", 0x10, 11) + Round("0C", 0x40, 6);

void PrintTo(const ItemsCase& c, std::ostream* os) {
    *os << c.name;
}

class PollPasses : public ::testing::TestWithParam<ItemsCase>, public Session {
  protected:
    void TearDown() override { run.reset(); }
};

// The monitors poll at a 9600-baud line, the keyboard on a control of the
// first of them; for 20 s a person opens a menu every 0.75 s, moves in it
// and closes it, presses a button every 0.75 s and clicks a label every
// 1.5 s. Every item of every monitor is read at least once in every 3 s of
// the line's time (the characters of the exchanges between two of its
// reads), from the first disturbance to the last; and a window whose pass
// a press cut goes on at the item where it stopped.
TEST_P(PollPasses, EveryItemIsReadWhileMenusOpenAndClose) {
    const ItemsCase& c = GetParam();
    ASSERT_TRUE(Start(c.kind, c.stations));
    for (const Win* w : c.windows)
        ASSERT_TRUE(Open(*w));
    const std::set<QString> items = Steady();
    ASSERT_GE(items.size(), c.items) << "the monitors' polls read fewer items than they show: "
                                     << Str(QStringList(items.begin(), items.end()).join(' '));

    // Tab puts the keyboard on the first control of the active window.
    const char* first = c.windows.front()->form;
    QLabel* label = ALabel(first);
    ASSERT_TRUE(label) << first << " shows no label";
    person::Click(label);
    person::Key(Qt::Key_Tab);
    const size_t from = size_t(Amp().FrameCount());
    int step = 0;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] { Disturb(*this, first, step++); });
    person.start(375);
    QTest::qWait(20000);
    person.stop();
    person::DismissPopup();
    ASSERT_GE(step, 20) << "the person's timer hardly ran";

    // The line time since each item was last read, through the requests
    // after the first disturbance.
    std::map<QString, double> since, longest;
    for (const QString& k : items)
        since[k] = longest[k] = 0;
    const std::vector<sim::LogEntry> wire = Requests(Amp(), from);
    for (const sim::LogEntry& e : wire) {
        const double t = LineSeconds(e);
        for (auto& [k, v] : since)
            v += t;
        const QString k = Req(e);
        if (since.count(k)) {
            longest[k] = std::max(longest[k], since[k]);
            since[k] = 0;
        }
    }
    for (auto& [k, v] : since)
        longest[k] = std::max(longest[k], v);
    double line = 0;
    for (const sim::LogEntry& e : wire)
        line += LineSeconds(e);
    ASSERT_GT(line, 6.0) << "the polls hardly ran: " << wire.size() << " requests";
    for (const auto& [k, v] : longest)
        EXPECT_LE(v, 3.0) << Str(k) << " went unread for " << v << " s of the line's " << line
                          << " s (" << step << " half steps)";

    // Each followed window goes round its items in order: after an item
    // its next (the first after the last), or the same again where a pass
    // was cut while that reading was under way; never back to the first
    // from the middle of a pass.
    for (const QStringList& round : c.rounds) {
        int prev = -1, cuts = 0, wrong = 0;
        QString firstWrong;
        for (const sim::LogEntry& e : wire) {
            const int at = int(round.indexOf(QStringLiteral("%1/%2").arg(
                QString::fromLatin1(e.cmd), QString::fromLatin1(e.data))));
            if (at < 0)
                continue;
            if (prev >= 0 && at == prev)
                ++cuts;
            else if (prev >= 0 && at != (prev + 1) % int(round.size()) && wrong++ == 0)
                firstWrong = round[prev] + QStringLiteral(" then ") + round[at];
            prev = at;
        }
        EXPECT_EQ(wrong, 0) << "a pass of " << Str(round.join(' ')) << " started over " << wrong
                            << " times, first " << Str(firstWrong) << " (" << cuts
                            << " passes went on)";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, PollPasses,
    ::testing::Values(
        ItemsCase{"StatusMonitorAlone", Kind{14, 2}, {}, {&kStatus}, 16},
        ItemsCase{"StatusAndHighSpeedMonitors", Kind{14, 2}, {}, {&kStatus, &kHighSpeed}, 16},
        ItemsCase{"HighSpeedBesideIoSignals",
                  Kind{14, 2},
                  {},
                  {&kHighSpeed, &kIoSignals},
                  7,
                  {Round("09", 0x80, 4), Round("0C", 0x10, 2) + Round("0C", 0x40, 1)}},
        ItemsCase{"AlarmBesideTwo",
                  Kind{1, 0},
                  {},
                  {&kAlarm, &kStatus, &kIoSignals},
                  34,
                  {kIoType1, Round("03", 0x00, 2)}},
        ItemsCase{"FunctionsBesideHighSpeed",
                  Kind{14, 2},
                  {},
                  {&kFunctions, &kHighSpeed},
                  7,
                  {Round("0F", 0x10, 2) + Round("0F", 0x40, 1), Round("09", 0x80, 4)}},
        // The load inertia display names its items by one digit where it can.
        ItemsCase{"InertiaBesideHighSpeed",
                  Kind{10, 0},
                  {},
                  {&kInertia, &kHighSpeed},
                  10,
                  {{"3F/A", "3F/B", "3F/C", "3F/D", "3F/E", "3F/F"}, Round("09", 0x80, 4)}},
        ItemsCase{"AbsoluteDataBesideHighSpeed",
                  Kind{10, 0},
                  {},
                  {&kAbsolute, &kHighSpeed},
                  10,
                  {Round("4A", 0x00, 6), Round("09", 0x80, 4)}},
        ItemsCase{"UnitListBesideStatus",
                  Kind{13, 0},
                  {0, 1, 2, 3},
                  {&kUnits, &kStatus},
                  10,
                  {Round("0B", 0x20, 4)}}),
    [](const ::testing::TestParamInfo<ItemsCase>& i) { return std::string(i.param.name); });

class PeriodicPoll : public ::testing::Test, public Session {
  protected:
    void TearDown() override { run.reset(); }
};

// Type 14 variant 2: the jog page's watchdog (2A 02, every 50 ms) beside
// the status monitor; for 20 s the input/output signals window is opened
// through its menu and closed by its close box, one or the other every
// second. Between two watchdog requests the line carries no more than its
// period and two exchanges: the requests that fit in 50 ms of line time
// and two more.
TEST_F(PeriodicPoll, TheWatchdogKeepsItsRateWhileWindowsOpenAndClose) {
    ASSERT_TRUE(Start(Kind{14, 2}));
    ASSERT_TRUE(Open(kStatus));
    ASSERT_TRUE(Open(kJog));
    (void)Steady();
    const size_t from = size_t(Amp().FrameCount());
    int opened = 0, closed = 0;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (QWidget* w = platform::WindowFind(QLatin1String(kIoSignals.form))) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
                sub && person::ClickCloseBox(sub))
                ++closed;
            return;
        }
        mainwin::mdimain_frm* m = Main();
        if (person::ChooseByMouse(m->menuBar(), m->Item(0, kIoSignals.array - 1),
                                  m->Item(kIoSignals.array, kIoSignals.index)))
            ++opened;
    });
    person.start(1000);
    QTest::qWait(20000);
    person.stop();
    EXPECT_GE(opened, 5) << "the window was hardly opened";
    EXPECT_GE(closed, 5) << "the window was hardly closed";

    const std::vector<sim::LogEntry> wire = Requests(Amp(), from);
    auto watchdog = [](const sim::LogEntry& e) { return e.cmd == "2A" && e.data.startsWith("02"); };
    double shortest = 1e9;
    for (const sim::LogEntry& e : wire)
        shortest = std::min(shortest, LineSeconds(e));
    const int allowed = int(0.050 / shortest) + 1 + 2;
    int between = -1, most = 0, dogs = 0;
    size_t at = 0, mostAt = 0;
    for (size_t i = 0; i < wire.size(); ++i) {
        if (watchdog(wire[i])) {
            ++dogs;
            if (between > most) {
                most = between;
                mostAt = at;
            }
            between = 0;
            at = i;
        } else if (between >= 0) {
            ++between;
        }
    }
    ASSERT_GT(dogs, 20) << "the watchdog hardly polled";
    QStringList around;
    for (size_t i = mostAt; i < std::min(wire.size(), mostAt + size_t(most) + 2); ++i)
        around << Req(wire[i]);
    EXPECT_LE(most, allowed) << "the watchdog was kept off the line for " << most
                             << " requests: " << Str(around.mid(0, 12).join(' '));
}

} // namespace
} // namespace pollpasses
