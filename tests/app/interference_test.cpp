// What a person can do while a window waits on the amplifier, through the
// program as main() starts it, for every window of every amplifier kind.
//
// Everything is done as a person does it, with the mouse and the keys
// delivered through the application: each window is opened through the menu
// bar (a click on the menu's title and on the item, or Alt with the access
// key, or F10 and the arrows), closed by a click on its close box. Its
// drivers are what makes it talk to the amplifier: its opening (with the
// timers it starts) and each of its buttons that exchanges, checkable ones
// too (those that need data first, such as Write or Compare, after the
// button that reads); a control whose press only meets the window's own
// poll, which ran before it, is none. Each driver runs once undisturbed
// (a poll it starts ticking twice), and then again while, at its first
// waits, a person:
//  - clicks every other control of the window (buttons, list boxes, tables,
//    scroll bars), types into its entries and leaves them by the next click,
//    clicks its disabled controls, the driver itself twice, and asks for
//    File > Open through the File menu with a real file the window saved
//    (at the driver's first three waits and the first two ticks of a poll
//    it starts);
//  - clicks the controls that act during a wait (Stop, End, Close);
//  - closes the window by its close box, or the main window by its frame;
//  - meets an alarm, or a link that goes silent, or an answer late past the
//    resend;
// and once more with a status monitor polling (opened through its menu
// first), every question of the driver shown on screen and answered with one
// key or one click while the monitor's poll waits (each question of the
// window once), and, once for the window, a box typed into and left by a
// click on the monitor during its poll.
// What a person expects is the test's own: which controls act during a wait
// and which windows poll come from its tables (interference_observe.cpp),
// which waits are a poll's from what its observer saw dispatched, never from
// the program's marks or the rule's state.
// Checks: no request is ever asked for inside another's wait, nor begun on
// the wire while another's answer is owed; no message speaks for a window
// that has gone; no handler meets an unexpected error; the window closes;
// the amplifier is left out of test mode with its parameters as the
// undisturbed run left them; a question goes within two poll ticks of its
// answer; a press held back during a poll's wait runs within two poll
// ticks, or is dropped where its control has changed, and one held or
// refused never acts at once; a press refused, or one on a disabled
// control, never acts later; the busy note comes once at each wait that
// refused a press, and never as a box; whatever was put off runs; no poll
// is passed over while the others' polls have the line. Where nothing was
// meant to stop the driver (the clicks, the keys, the File menu, the
// monitor, the late answer), the requests its handler sent, in order with
// repeats, and its messages are those of the undisturbed run: nothing was
// interleaved and nothing the refused or held actions did shows in a
// result.
// The starts of the test pages meet their stops at every wait (Starts), and
// windows polling together share the line (Polls): below.
#include "interference_sessions.h"

#include "mainwin/menustate.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace {

using apptest::Kind;
using itest::Act;
using itest::Case;
using itest::Driver;
using itest::kOneExchangeRule;
using itest::Str;

// Where `kind` stands among the kinds the program serves.
int KindOrdinal(const Kind& kind) {
    const std::vector<Kind> all = apptest::AllKinds();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].Name() == kind.Name())
            return int(i);
    return 0;
}

class Interference : public ::testing::TestWithParam<Case> {};

TEST_P(Interference, EveryDriverMeetsEveryActionAtItsWaits) {
    itest::Sessions s(GetParam());
    const std::vector<Driver> drivers = s.FindDrivers();
    if (drivers.empty()) {
        s.End();
        for (const std::string& p : s.problems)
            ADD_FAILURE() << p;
        GTEST_SKIP() << "the window sends nothing, opened or pressed";
    }
    std::cout << "[   DRIVERS] " << drivers.size() << ":";
    for (const Driver& d : drivers)
        std::cout << " [" << Str(d.name) << "]";
    std::cout << std::endl;
    // The disruptive actions take turns over the drivers and their first
    // waits, one to a driver, starting where the kind stands among the
    // kinds: a window that several kinds share meets every one of them.
    const Act disruptive[] = {Act::CloseBox, Act::Alarm, Act::LinkCut, Act::MainClose};
    int turn = KindOrdinal(GetParam().kind);
    bool entry = true; // the box left during a poll: once for the window
    QStringList asked; // the questions answered while a monitor polled
    for (const Driver& d : drivers) {
        if (!s.problems.empty() || HasFailure())
            break;
        const int waits = d.undisturbed.waits;
        // The first waits, and those with which the first two ticks of a
        // poll the driver starts begin.
        std::set<int> first;
        for (int w = 1; w <= std::min(waits, 3); ++w)
            first.insert(w);
        for (size_t k = 0; k < std::min<size_t>(2, d.undisturbed.tickStarts.size()); ++k)
            first.insert(d.undisturbed.tickStarts[k]);
        // The sessions compared with the undisturbed run come before those
        // that leave an alarm in the amplifier's history.
        s.Run(d, Act::Clicks, first);
        // Each question of the window once (a driver that asks none of
        // them anew leaves it to the one that did).
        const bool leave = entry && s.HasEntry();
        bool fresh = false;
        for (const QString& n : d.undisturbed.messages)
            fresh = fresh || !asked.contains(n);
        if (s.CanMonitor() && (leave || fresh)) {
            s.Run(d, Act::Monitor, {}, leave);
            asked += d.undisturbed.messages;
            entry = entry && !leave;
        }
        if (s.HasActing())
            s.Run(d, Act::Acting, {1 + turn % std::min(waits, 3)});
        // (Shift and Stop at every wait of what the pages start: Starts.)
        // An answer late past the link's resend, at the first driver's
        // first wait (the next request's answer).
        if (&d == &drivers.front())
            s.Run(d, Act::Late, {1});
        s.Run(d, disruptive[turn % 4], {1 + turn % std::min(waits, 3)});
        ++turn;
    }
    s.End();
    for (const std::string& p : s.problems)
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

// The starts of the test pages that move the motor (JOG, positioning, step
// feed) and the resume of what their Stop held: Shift and the page's Stop
// at every wait of each, and at a tick of the page's own poll; and the
// start pressed while a status monitor's poll waits with the Stop right
// after it. The stop goes out after the reply under way, before any other
// request; nothing of the start goes out after it.
class Starts : public ::testing::TestWithParam<Case> {};

TEST_P(Starts, AStopAtEveryWaitIsTheLastWord) {
    itest::Sessions s(GetParam());
    const std::vector<Driver> starts = s.FindStarts();
    std::cout << "[    STARTS] " << starts.size() << ":";
    for (const Driver& d : starts)
        std::cout << " [" << Str(d.name) << ", " << d.undisturbed.waits << " waits]";
    std::cout << std::endl;
    for (const Driver& d : starts) {
        for (int w = 1; w <= d.undisturbed.waits && s.problems.empty() && !HasFailure(); ++w) {
            if (s.StopButtonStops())
                s.Run(d, Act::Stop, {w});
            if (s.ShiftStops())
                s.Run(d, Act::Shift, {w});
        }
        // At a tick of the page's own poll, once the start is over.
        if (s.StopButtonStops())
            s.Run(d, Act::Stop, {0});
        if (s.ShiftStops())
            s.Run(d, Act::Shift, {0});
        if (s.CanMonitor() && s.StopButtonStops())
            s.Run(d, Act::StartInPoll, {});
    }
    s.End();
    for (const std::string& p : s.problems)
        ADD_FAILURE() << p;
    for (const std::string& o : s.open)
        std::cout << "[      OPEN] " << o << std::endl;
    if (starts.empty() && s.problems.empty())
        GTEST_SKIP() << "the page starts nothing";
}

// A kind of each family of each page, shared between the trees as the
// windows' cases are.
std::vector<Case> StartCases() {
#ifdef SERVOSTAT_SANITIZED
    const bool sanitized = true;
#else
    const bool sanitized = false;
#endif
    struct Pick {
        Kind kind;
        int index; // of the Test menu: 0 JOG, 1 positioning, 4 program operation, 5 step feed
        bool sanitized;
    };
    const Pick picks[] = {
        {{1, 0}, 0, false}, {{7, 0}, 0, false}, {{14, 2}, 0, false}, {{5, 0}, 0, true},
        {{14, 0}, 0, true}, {{1, 0}, 1, false}, {{7, 0}, 1, false},  {{5, 0}, 1, true},
        {{14, 0}, 1, true}, {{3, 0}, 5, false}, {{7, 0}, 5, false},  {{14, 2}, 5, false},
        {{5, 0}, 5, true},  {{1, 0}, 5, true},  {{5, 0}, 4, false},  {{1, 0}, 4, true},
    };
    std::vector<Case> out;
    for (const Pick& p : picks) {
        if (p.sanitized != sanitized)
            continue;
        for (const Case& c : Enabled(p.kind))
            if (c.array == 7 && c.index == p.index)
                out.push_back(c);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Pages, Starts, ::testing::ValuesIn(StartCases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return Str(i.param.kind.Name()) + "_" + std::to_string(i.param.array) +
                                    "_" + std::to_string(i.param.index);
                         });

// Windows that poll back to back share the line: of three opened together
// (the status monitor, the input and output signals and the current alarm)
// each keeps at least 0.8/3 of its pace alone; here, of the requests on the
// wire, which each would have whole alone.
class Polls : public ::testing::TestWithParam<Kind> {};

TEST_P(Polls, ThreeWindowsPollingTogetherShareTheLine) {
    const Kind kind = GetParam();
    itest::Sessions s({kind, 3, 0});
    const std::vector<std::pair<int, int>> items = {{3, 0}, {5, 0}, {4, 0}};
    constexpr int requests = 600;
    const std::map<QString, int> counts = s.PollTogether(items, requests);
    int total = 0;
    for (const auto& [window, n] : counts)
        total += n;
    std::cout << "[    SHARES]";
    for (const auto& [window, n] : counts)
        std::cout << " " << Str(window) << " " << n;
    std::cout << " of " << total << std::endl;
    for (const auto& [window, n] : counts) {
        EXPECT_GT(n, 0) << Str(window) << " never polled beside the others";
        if (total > 0 && n < 0.8 / double(counts.size()) * total) {
            const std::string m = Str(window) + " had " + std::to_string(n) + " of " +
                                  std::to_string(total) + " requests, less than 0.8/" +
                                  std::to_string(counts.size()) + " of the line";
            if (kOneExchangeRule)
                ADD_FAILURE() << m;
            else
                std::cout << "[      OPEN] " << m << std::endl;
        }
    }
    s.End();
    for (const std::string& p : s.problems)
        ADD_FAILURE() << p;
}

std::vector<Kind> PollKinds() {
#ifdef SERVOSTAT_SANITIZED
    return {{13, 0}};
#else
    return {{1, 0}, {14, 2}};
#endif
}

INSTANTIATE_TEST_SUITE_P(Lines, Polls, ::testing::ValuesIn(PollKinds()),
                         [](const ::testing::TestParamInfo<Kind>& i) {
                             return Str(i.param.Name());
                         });

// What the wire shows of two exchanges at once, from the amplifier's log:
// a request begun before the answer to the one before went, unless the
// link had given that answer up (its fourth sending, each resend after a
// silence and its EOT). "*": the amplifier still owed the answer to the
// frame before when this one came; "|": an EOT.
TEST(Overlapping, ARequestBegunWhileAnAnswerIsOwedUnlessTheLinkGaveItUp) {
    struct Row {
        const char* wire;
        const char* found;
    };
    const Row rows[] = {
        {"05 1A, 05 1B*", "05 1B while 05 1A's answer was owed"},
        {"05 1A, 05 1B", ""},
        // Given up after three silences; the amplifier, kept from its work,
        // answered the last sending only after the next request came.
        {"09 88, |, 09 88, |, 09 88, |, 09 88, 00 80*", ""},
        // Three sendings are not the last: the link still waits for them.
        {"09 88, |, 09 88, |, 09 88, 00 80*", "00 80 while 09 88's answer was owed"},
        // A poll that asks the same four times, each answered.
        {"09 88, 09 88, 09 88, 09 88, 00 80*", "00 80 while 09 88's answer was owed"},
        {"09 88, |, 09 88, |, 09 88, |, 09 88, 00 80, 00 81*",
         "00 81 while 00 80's answer was owed"},
    };
    for (const Row& r : rows) {
        std::vector<sim::LogEntry> log;
        for (QString f : QString::fromLatin1(r.wire).split(QStringLiteral(", "))) {
            sim::LogEntry e;
            if (f == QLatin1String("|")) {
                e.kind = sim::LogEntry::Eot;
                e.bytes = "\x04";
            } else {
                e.whileOwed = f.endsWith('*');
                f.remove('*');
                e.cmd = f.left(2).toLatin1();
                e.data = f.mid(3).toLatin1();
                e.bytes = "\x01" + e.cmd + "\x02" + e.data + "\x03";
            }
            log.push_back(e);
        }
        EXPECT_EQ(Str(itest::Overlapping(log, 0).join(QStringLiteral(", "))), r.found) << r.wire;
    }
}

} // namespace
