// The gain-search engine against a scripted peer on a virtual clock: the
// first level, the passes, the run sequence with its checkpoints, the base
// and result values, and the way back to the saved gains.
#include "analyser/anastate.h"
#include "fakeio.h"
#include "gainsearch/gsstate.h"
#include "link/globals.h"
#include "link/runerror.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace gainsearch;
using gstest::FakeIo;
using gstest::TrialOutcome;

class Engine : public ::testing::Test {
  protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        w = SearchWindowState();
        Gs().Reset();
        sslink::Sys().Reset();
        analyser::Ana().Reset();
        Gs().GsOrigGain = {"37", "35", "823", "817", "33.7", "7.0", "010C"};
        Gs().GsLoaded = 1;
        Gs().wsc2_min = 0.8;
        Gs().wsc2_max = 1.2;
        w.GsEntry4Base = 200;
        w.GsEntry7Base = 20;
        w.GsGain[6] = 817;
        w.GsJm = 1;
        w.GsState = GsRunning;
    }

    // A whole start on the analyser result of the simulated machine: limit
    // 790, ratio 3 (B4 198, B7 20).
    void PrepareStart() {
        w.GsState = GsReady;
        w.GsGain[6] = 790;
        analyser::Ana().AnaJe = 4;
        io.OnClose = [this] { closed = true; };
        io.W = &w;
    }
    // A machine that stands kwpc1 up to `limit` (plus a little with wsc2)
    // and settles fastest near it.
    void SmoothMachine(double limit = 0.95) {
        io.Trial = [limit](const std::map<int, double>& g) {
            const double p = g.at(4), kw = g.at(3) / p, ws = p / (198.0 / 4);
            TrialOutcome o;
            o.failed = kw > limit + 0.3 * (ws - 0.8);
            o.settleMs = int(300 - 150 * kw + 400 * (ws - 1.0) * (ws - 1.0));
            return o;
        };
    }
    // Writes after the last trial reading.
    std::vector<gstest::Write> WritesAfterLastReading() const {
        double t = -1;
        for (const auto& r : io.Requests)
            if (r.cmd == "2C" && r.data == "12")
                t = r.time;
        std::vector<gstest::Write> out;
        for (const auto& wr : io.Writes)
            if (wr.time > t)
                out.push_back(wr);
        return out;
    }
    static QList<double> Of(const std::vector<gstest::Write>& ws, int entry) {
        QList<double> v;
        for (const auto& wr : ws)
            if (wr.entry == entry)
                v << wr.value;
        return v;
    }

    SearchWindowState w;
    FakeIo io;
    SearchEngine e{io, w};
    bool closed = false;
};

// ---------------------------------------------------------------------------
// The first level.

TEST_F(Engine, FirstLevelRangeProgressAndFinalRamp) {
    // P = Round(0.8 x 200 / 4) = 40; the trials write entry 3 = 8, 16, 24,
    // 32, 40, 48. The machine fails from the given trial on.
    struct Case {
        int failing; // 0: none
        int result;
        double lo, hi;
        QList<int> bar;
        QList<double> finalRamp; // entry 3 after the last reading
    };
    const std::vector<Case> cases = {
        {1, 1, 0.1, 0.3, {2}, {8, 6, 4}},
        {3, 3, 0.3, 0.7, {2, 5, 7}, {24, 22, 20, 18, 16, 14, 12}},
        {0, 7, 1.2, 2.2, {2, 5, 7, 10, 12, 14}, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        io = FakeIo();
        Gs().GsOrigGain[3] = "817"; // entry 6 already at its target: no rise
        const double failAt = c.failing ? 8.0 * c.failing : 1e9;
        io.Trial = [failAt](const std::map<int, double>& g) {
            return TrialOutcome{100, g.at(3) >= failAt};
        };
        EXPECT_EQ(e.At_kwpc1(21, 36), 0);
        EXPECT_EQ(w.GsLevel1Result, c.result);
        EXPECT_DOUBLE_EQ(Gs().kwpc1_min, c.lo);
        EXPECT_DOUBLE_EQ(Gs().kwpc1_max, c.hi);
        EXPECT_EQ(io.Bars[1], c.bar);
        EXPECT_EQ(Of(WritesAfterLastReading(), 3), c.finalRamp) << c.failing;
        EXPECT_EQ(io.Starts, c.failing ? c.failing : 6);
        // Every falling step of the final ramp is followed by half a second.
        const double lastReading = WritesAfterLastReading().empty()
                                       ? 1e9
                                       : WritesAfterLastReading().front().time;
        EXPECT_EQ(std::count_if(io.Waits.begin(), io.Waits.end(),
                                [&](auto& wt) { return wt.first >= lastReading; }),
                  c.finalRamp.size());
    }
}

TEST_F(Engine, EntrySixMovesToItsTargetInFifths) {
    struct Case {
        const char* saved;
        double target;
        QList<double> entry6;
        bool others; // entries 3, 4, 5, 7 written with each step
    };
    const std::vector<Case> cases = {
        {"40", 50, {40, 42, 44, 46, 48, 50}, true},
        {"60", 50, {60, 58, 56, 54, 52, 50}, false},
        {"50", 50, {}, false},
        // A distance that fifths do not divide is written in whole numbers.
        {"41", 50, {41, 43, 45, 46, 48, 50}, true},
    };
    for (const Case& c : cases) {
        SetUp();
        io = FakeIo();
        Gs().GsOrigGain[3] = c.saved;
        w.GsGain[6] = c.target;
        io.OnEvents = [this](int) { w.GsState = GsEnding; }; // end at the first trial
        EXPECT_EQ(e.At_kwpc1(21, 36), 0);
        EXPECT_EQ(io.ValuesOf(6), c.entry6) << c.saved;
        EXPECT_EQ(io.Waits.size(), size_t(c.entry6.size())) << c.saved;
        if (c.others) {
            // The starting gains at factor 0.5: 20, 40, 100, 25.
            EXPECT_EQ(io.ValuesOf(3), QList<double>(c.entry6.size(), 20)) << c.saved;
            EXPECT_EQ(io.ValuesOf(7), QList<double>(c.entry6.size(), 25)) << c.saved;
        } else {
            EXPECT_TRUE(io.ValuesOf(3).isEmpty()) << c.saved;
        }
        EXPECT_EQ(io.Starts, 0);
        EXPECT_DOUBLE_EQ(Gs().kwpc1_max, 1.2); // stopped before the range
    }
}

TEST_F(Engine, FirstLevelRampsTheSavedFactorDownWithWaits) {
    // Saved 50 / 100: the first trial (0.2) steps entry 3 down from 0.5 in
    // steps of 0.1, half a second after each pair; later trials rise
    // without waits.
    Gs().GsOrigGain = {"50", "100", "250", "817", "33.7", "7.0", "010C"};
    io.OnEvents = [this](int n) {
        if (n == 3)
            w.GsState = GsEnding;
    };
    e.At_kwpc1(21, 36);
    const QList<double> e3 = io.ValuesOf(3);
    // 0.5, 0.4, 0.3, 0.2 x 40 and the exact 8; then 0.2, 0.3, 0.4 x 40 up
    // and the exact 16.
    EXPECT_EQ(e3, (QList<double>{20, 16, 12, 8, 8, 8, 12, 16, 16}));
    EXPECT_EQ(io.Waits.size(), 4u);
}

// ---------------------------------------------------------------------------
// The passes.

// The coarse points flagged for pass 1.
void FlagCoarse(SearchGrid& g) {
    for (int i = 1; i <= 21; i += 4)
        for (int j = 1; j <= 21; j += 4)
            g.Mtflg[i][j] = 1;
}

// Pass 1 starts on the point where the first level's final ramp ended
// (the new lower end, 0.3): the amplifier holds its gains already, so the
// pass neither ramps nor waits before its first trial. Before, the
// factor's rounding residue (0.30000000000000004) cost a falling step of
// entry 3 and half a second.
TEST_F(Engine, PassOneStartsWithoutARampWhereTheFirstLevelEnded) {
    Gs().GsOrigGain[3] = "817"; // entry 6 already at its target: no rise
    io.Trial = [](const std::map<int, double>& g) { return TrialOutcome{100, g.at(3) >= 24}; };
    ASSERT_EQ(e.At_kwpc1(21, 36), 0);
    ASSERT_EQ(w.GsLevel1Result, 3);
    ASSERT_DOUBLE_EQ(Gs().kwpc1_min, 0.3);
    const size_t waits = io.Waits.size(), writes = io.Writes.size(),
                 requests = io.Requests.size();
    io.Trial = [](const std::map<int, double>&) { return TrialOutcome{100, false}; };
    SearchGrid g;
    FlagCoarse(g);
    int count = 36;
    ASSERT_EQ(e.ServoDrive(21, 21, g, 1, count), 0);
    double firstStart = -1;
    for (size_t i = requests; i < io.Requests.size() && firstStart < 0; ++i)
        if (io.Requests[i].cmd == "AC")
            firstStart = io.Requests[i].time;
    ASSERT_GE(firstStart, 0);
    std::vector<gstest::Write> before;
    for (size_t i = writes; i < io.Writes.size(); ++i)
        if (io.Writes[i].time <= firstStart)
            before.push_back(io.Writes[i]);
    EXPECT_EQ(Of(before, 3), QList<double>{12}) << "entry 3 once, with the point's gains";
    EXPECT_EQ(std::count_if(io.Waits.begin() + long(waits), io.Waits.end(),
                            [&](auto& wt) { return wt.first <= firstStart; }),
              0);
}

TEST_F(Engine, PassOneDropsTheHigherCoarsePointsAfterAFailure) {
    Gs().kwpc1_min = 0.2;
    Gs().kwpc1_max = 1.2;
    w.GsEntry4Base = 200;
    struct Case {
        int step, i, j;
        int dropped;
    };
    // Point (i, j) holds entry 4 = Round(wsc2 x 50), entry 3 = Round(kwpc1 x that).
    for (const Case& c : std::vector<Case>{{1, 5, 9, 4}, {1, 21, 9, 0}, {2, 5, 9, 0}}) {
        SetUp();
        io = FakeIo();
        Gs().kwpc1_min = 0.2;
        Gs().kwpc1_max = 1.2;
        w.GsLevel1Result = 1;
        const double wsc2 = 0.8 + (c.j - 1) * 0.02, kw = 0.2 + (c.i - 1) * 0.05;
        const double P = std::nearbyint(wsc2 * 50), Kp = std::nearbyint(kw * P);
        io.Trial = [P, Kp](const std::map<int, double>& g) {
            return TrialOutcome{100, g.at(4) == P && g.at(3) == Kp};
        };
        SearchGrid g;
        if (c.step == 1)
            FlagCoarse(g);
        else
            for (int i = 1; i <= 21; i += 4)
                for (int j = 1; j <= 21; j += 4)
                    g.Mtflg[i][j] = 2;
        int count = 37;
        EXPECT_EQ(e.ServoDrive(21, 21, g, c.step, count), 0);
        EXPECT_EQ(count, 37 - c.dropped);
        EXPECT_DOUBLE_EQ(g.ev[c.i][c.j], -0.1);
        EXPECT_EQ(io.Starts, 36 - c.dropped);
        for (int x = c.i + 4; x <= 21; x += 4)
            EXPECT_EQ(g.Mtflg[x][c.j], c.dropped ? 0 : c.step);
    }
}

// A trial reading that holds no hexadecimal number (its reply passed the
// check) ends the level or the pass as a link error does: it is no success
// and no settling time of 0 s, so never the winning point.
TEST_F(Engine, UnreadableTrialReadingsEndTheSearchLikeALinkError) {
    Gs().kwpc1_min = 0.2;
    Gs().kwpc1_max = 1.2;
    struct Case {
        const char* what;
        QByteArray data, body;
        bool level;
    } cases[] = {{"failure flag, first level", "12", "000G", true},
                 {"failure flag, pass", "12", "000 ", false},
                 {"settling time, pass", "11", "0X10", false},
                 {"settling time with a sign, pass", "11", "-010", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        io = FakeIo();
        Gs().GsOrigGain[3] = "817";
        Gs().kwpc1_min = 0.2;
        Gs().kwpc1_max = 1.2;
        w.GsLevel1Result = 7;
        io.DamageData = c.data;
        io.DamageBody = c.body;
        if (c.level) {
            io.DamageTrial = 1;
            EXPECT_EQ(e.At_kwpc1(21, 36), 1);
            EXPECT_EQ(io.Starts, 1) << "no further trial";
            EXPECT_DOUBLE_EQ(Gs().kwpc1_min, 0.2) << "no range taken from the trial";
            EXPECT_DOUBLE_EQ(Gs().kwpc1_max, 1.2);
            continue;
        }
        // The third coarse point, (9, 1), reads damaged.
        io.DamageTrial = 3;
        SearchGrid g;
        FlagCoarse(g);
        int count = 43;
        EXPECT_EQ(e.ServoDrive(21, 21, g, 1, count), 1);
        EXPECT_EQ(io.Starts, 3);
        EXPECT_DOUBLE_EQ(g.ev[1][1], 0.1);
        EXPECT_DOUBLE_EQ(g.ev[5][1], 0.1);
        EXPECT_DOUBLE_EQ(g.ev[9][1], 0.0) << "the point keeps its old evaluation";
    }
}

TEST_F(Engine, PassProgressAndEmptyPasses) {
    Gs().kwpc1_min = 0.2;
    Gs().kwpc1_max = 1.2;
    w.GsLevel1Result = 3;
    SearchGrid g;
    FlagCoarse(g);
    int count = 39;
    ASSERT_EQ(e.ServoDrive(21, 21, g, 1, count), 0);
    ASSERT_EQ(io.Bars[1].size(), 37);
    EXPECT_EQ(io.Bars[1].first(), 7);
    EXPECT_EQ(io.Bars[1][35], 97);
    EXPECT_EQ(io.Bars[1].last(), 100);

    // No point flagged: one step down at kwpc1_min and wsc2_min, entry 3
    // from the current entry 4, and the bar full.
    for (int step : {1, 2}) {
        SetUp();
        io = FakeIo();
        Gs().kwpc1_min = 0.2;
        Gs().kwpc1_max = 1.2;
        w.GsGain[4] = 50;
        SearchGrid none;
        int n = 0;
        EXPECT_EQ(e.ServoDrive(21, 21, none, step, n), 0);
        EXPECT_EQ(io.Starts, 0);
        EXPECT_EQ(io.ValuesOf(3), QList<double>{10});
        EXPECT_EQ(io.ValuesOf(4), QList<double>{std::nearbyint(0.8 * 200 / 4)});
        EXPECT_EQ(io.ValuesOf(7), QList<double>{25});
        EXPECT_EQ(io.Bars[step], QList<int>{100});
    }

    // The ramps start from the point whose gains the amplifier holds, not
    // from the low ends of the ranges: one step down from kwpc1 0.35 and
    // wsc2 0.86, then the next at 0.25 and 0.82 (above kwpc1_min 0.2).
    SetUp();
    io = FakeIo();
    Gs().kwpc1_min = 0.2;
    Gs().kwpc1_max = 1.2;
    w.GsGain[4] = 50;
    w.HeldPoint = true;
    w.HeldK = 0.35;
    w.HeldW = 0.86;
    SearchGrid none;
    int n = 0;
    EXPECT_EQ(e.ServoDrive(21, 21, none, 2, n), 0);
    EXPECT_EQ(io.ValuesOf(3), (QList<double>{std::nearbyint(0.35 * 50), std::nearbyint(0.25 * 50)}));
    EXPECT_EQ(io.ValuesOf(4), (QList<double>{std::nearbyint(0.86 * 50), std::nearbyint(0.82 * 50)}));
}

TEST_F(Engine, PassThreeReturnsToTheSavedGainsWithEveryDigitOfTheMode) {
    // The amplifier holds entry 3 at 200 (saved 150) and entry 4 at 150
    // (saved 200); the others at their saved values.
    Gs().GsOrigGain = {"150", "200", "823", "817", "12.5", "3", "1234"};
    w.Held = {0, 0, 0, 200, 150, 823, 817, 20};
    w.HeldKnown = {false, false, false, true, true, true, true, true};
    SearchGrid none;
    int n = 0;
    EXPECT_EQ(e.ServoDrive(21, 21, none, 3, n), 0);
    EXPECT_EQ(io.ValuesOf(3), (QList<double>{195, 190, 185, 180, 175, 170, 165, 160, 155, 150, 150}));
    EXPECT_EQ(io.ValuesOf(4), (QList<double>{155, 160, 165, 170, 175, 180, 185, 190, 195, 200, 200}));
    // A fractional saved value: 12 at the tenth step, then the text itself.
    EXPECT_EQ(io.ValuesOf(7).mid(9), (QList<double>{12, 12.5}));
    EXPECT_EQ(io.Writes.back().entry, 8);
    EXPECT_EQ(io.Writes.back().text, "3.0"); // ratio saved as 3
    // Entry 2 goes back with all four digits (not "0234").
    ASSERT_EQ(io.rawWrites.size(), 1);
    EXPECT_EQ(io.rawWrites[0], "1200001234");
    EXPECT_EQ(io.Bars[3], QList<int>{100});
}

TEST_F(Engine, PassThreeReportsAFailedReturn) {
    // A failed return to the saved gains is no success of the pass.
    SearchGrid none;
    int n = 0;
    io.FailWriteAt = 12;
    EXPECT_EQ(e.ServoDrive(21, 21, none, 3, n), 1);
    EXPECT_TRUE(io.Bars[3].isEmpty());
    EXPECT_TRUE(io.Effects.contains("Pointer default"));
}

// ---------------------------------------------------------------------------
// A whole start.

TEST_F(Engine, SetUpRequestsInOrder) {
    struct Case {
        int type;
        qint32 m;
        int option;
        QList<QByteArray> cmds;
    };
    const std::vector<Case> cases = {
        {10, 3000, -1, {"84/1200000401", "AC/010000", "02/11", "AC/020049", "AC/030BB8"}},
        {11, 0, 0, {"00/12", "84/1200000002", "AC/010001", "02/11", "AC/020000", "AC/030BB8"}},
        // A type without a tuning-mode entry sends nothing for it and waits for nothing.
        {5, 8192, -1, {"AC/010000", "02/11", "AC/0200C8", "AC/030BB8"}},
    };
    for (const Case& c : cases) {
        SetUp();
        io = FakeIo();
        PrepareStart();
        io.Type = c.type;
        io.M = c.m;
        Gs().GsOptionFlag = c.option;
        // End the run at the first chance.
        io.OnEvents = [this](int) { w.GsState = GsEnding; };
        e.Start();
        QList<QByteArray> cmds = io.Cmds().mid(0, c.cmds.size());
        EXPECT_EQ(cmds, c.cmds) << c.type;
        ASSERT_FALSE(io.Writes.empty());
        EXPECT_EQ(io.Writes.front().entry, 8);
        EXPECT_EQ(io.Writes.front().text, "3.0") << "ratio 3 is written as 3.0";
    }
}

TEST_F(Engine, PreconditionsRefuseBeforeAnythingChanges) {
    sslink::Sys().GsResult = {"3.0", "1", "2", "3", "4", "5"};
    PrepareStart();
    io.Sig1 = "0";
    io.Sig2 = "0";
    e.Start();
    EXPECT_EQ(io.Messages, QStringList{"0160"});
    io.Type = 13;
    io.Ready = '0';
    e.Start();
    EXPECT_EQ(io.Messages, (QStringList{"0160", "0162"}));
    EXPECT_EQ(sslink::Sys().GsResult[1], "1") << "a refused start keeps the shown result";
    EXPECT_TRUE(io.Effects.isEmpty());
}

TEST_F(Engine, AlarmDuringSetUpStopsCleanly) {
    PrepareStart();
    io.AlarmAt = {4}; // "AC" "02"
    e.Start();
    EXPECT_TRUE(io.Messages.isEmpty());
    EXPECT_EQ(io.Effects, (QStringList{"StartBack off", "WriteVerify off", "Animation play",
                                       "Animation end"}));
    EXPECT_EQ(io.Requests.size(), 4u);
    EXPECT_TRUE(io.Writes.empty());
    EXPECT_EQ(w.GsState, GsReady);

    // A refused reply says "0103" and gives Start and Back back.
    SetUp();
    io = FakeIo();
    PrepareStart();
    io.RefuseAt = {3};
    e.Start();
    EXPECT_EQ(io.Messages, QStringList{"0103"});
    EXPECT_EQ(io.Effects.last(), "StartBack on");
    EXPECT_EQ(io.Requests.size(), 3u);
}

TEST_F(Engine, WholeSearchFindsTheMachinesBestAndKeepsRampsSmall) {
    PrepareStart();
    SmoothMachine();
    e.Start();
    EXPECT_EQ(io.Messages, QStringList{"0094"});
    EXPECT_EQ(w.GsState, GsDone);
    EXPECT_FALSE(closed);
    // The amplifier holds the saved gains again.
    EXPECT_EQ(io.Held[3], 37);
    EXPECT_EQ(io.Held[7], 33.7);
    EXPECT_EQ(io.rawWrites.last(), "120000010C");
    // The result gains follow the chosen factors.
    const double wsc2 = analyser::Ana().OptGainBase, kwpc1 = Gs().GsKwpc1;
    const double P = std::nearbyint(wsc2 * 198 / 4);
    EXPECT_EQ(w.GsGain[4], P);
    EXPECT_EQ(w.GsGain[3], std::nearbyint(1.01 * std::nearbyint(kwpc1 * P)));
    EXPECT_EQ(sslink::Sys().GsResult[0], "3");
    EXPECT_EQ(io.Labels[0], "3.0");

    // Between the first and the last trial start the ramps move kwpc1 (entry
    // 3 over the search's entry 4 for the point) and wsc2 (entry 4 over a
    // quarter of its base, and the integral time) by at most two grid steps
    // a write, and a falling step comes at least half a second after the
    // write before it. (The first level's grid step is 0.05, the passes' that
    // of the range it chose; the integral time rises as the gains fall.)
    std::vector<double> starts;
    for (const auto& r : io.Requests)
        if (r.cmd == "AC" && r.data.startsWith("00"))
            starts.push_back(r.time);
    const double first = starts.front(), last = starts.back();
    const double passes = starts[size_t(std::min(w.GsLevel1Result, 6))];
    const double dw = 0.02, quarter = 198.0 / 4;
    auto factor = [&](const gstest::Write& wr) {
        return wr.entry == 3 ? wr.value / wr.p4 : wr.entry == 4 ? wr.value / quarter : wr.value;
    };
    std::map<int, gstest::Write> prev;
    int checked = 0;
    for (const auto& wr : io.Writes) {
        if (wr.time < first || wr.time > last || wr.entry == 5 || wr.entry == 6)
            continue;
        auto p = prev.find(wr.entry);
        const double dk = wr.time < passes ? 0.05 : (Gs().kwpc1_max - Gs().kwpc1_min) / 20;
        if (p != prev.end()) {
            const double was = factor(p->second), now = factor(wr);
            const double step = wr.entry == 3   ? 2 * dk + 1 / wr.p4 + 1 / p->second.p4
                                : wr.entry == 4 ? 2 * dw + 1 / quarter
                                                : 20 / 0.8 - 20 / 0.84 + 1;
            EXPECT_LE(std::fabs(now - was), step + 1e-9) << "entry " << wr.entry << " at " << wr.time;
            // (Rounding to whole gains moves the factor a little either way.)
            const double noise = wr.entry == 3   ? 1 / wr.p4 + 1 / p->second.p4
                                 : wr.entry == 4 ? 1 / quarter
                                                 : 0;
            const bool falling = wr.entry == 7 ? now > was : now < was - noise;
            if (falling) {
                EXPECT_GE(wr.time - p->second.time, 0.5) << "entry " << wr.entry << " at " << wr.time;
            }
            ++checked;
        }
        prev[wr.entry] = wr;
    }
    EXPECT_GT(checked, 200);
}

TEST_F(Engine, NoPointQualifies) {
    PrepareStart();
    io.Trial = [](const std::map<int, double>&) { return TrialOutcome{100, true}; };
    e.Start();
    EXPECT_EQ(io.Messages, QStringList{"0093"});
    EXPECT_EQ(w.GsState, GsEnding);
    EXPECT_EQ(io.Effects.mid(io.Effects.size() - 2), (QStringList{"StartBack on", "Animation end"}));
    EXPECT_FALSE(closed);
}

TEST_F(Engine, CheckpointsStopEndAndPause) {
    struct Case {
        const char* what;
        int atStart; // the trial start at which the request comes
        int state;   // the state it sets
        bool close;  // the run closes the window
        int starts;  // trial starts in all
    };
    // Level 1 runs 5 trials here (kwpc1 0.2 to 1.0), pass 1 from start 6.
    const std::vector<Case> cases = {
        {"stop in the first level", 2, GsStopAsked, false, 2},
        {"end in the first level", 2, GsEnding, true, 2},
        {"stop in pass 1", 10, GsStopAsked, false, 10},
        {"end in pass 1", 10, GsEnding, true, 10},
    };
    for (const Case& c : cases) {
        SetUp();
        io = FakeIo();
        closed = false;
        PrepareStart();
        SmoothMachine();
        io.OnEvents = [&, c](int) {
            if (io.Starts == c.atStart && w.GsState == GsRunning)
                w.GsState = c.state;
        };
        e.Start();
        EXPECT_EQ(io.Starts, c.starts) << c.what;
        EXPECT_EQ(closed, c.close) << c.what;
        EXPECT_EQ(w.GsState, GsEnding) << c.what;
        EXPECT_FALSE(io.Messages.contains("0094")) << c.what;
        EXPECT_EQ(io.Effects.contains("StartBack on"), !c.close) << c.what;
    }

    // A pause before a trial waits; the resumed trial runs in full and the
    // search ends as an unpaused one does.
    SetUp();
    io = FakeIo();
    PrepareStart();
    SmoothMachine();
    int resumeAt = 0;
    io.OnEvents = [&](int n) {
        if (io.Starts == 8 && w.GsState == GsRunning && resumeAt == 0) {
            w.GsState = GsPaused;
            resumeAt = n + 50;
        } else if (n == resumeAt) {
            w.GsState = GsRunning;
        }
    };
    e.Start();
    EXPECT_EQ(io.Messages, QStringList{"0094"});
    const int paused = io.EventsRun;
    const int startsPaused = io.Starts;
    SetUp();
    io = FakeIo();
    PrepareStart();
    SmoothMachine();
    e.Start();
    EXPECT_EQ(io.Starts, startsPaused);
    EXPECT_EQ(io.EventsRun + 50, paused);

    // An end while paused in a pass: one more idle poll, no more trials.
    SetUp();
    io = FakeIo();
    closed = false;
    PrepareStart();
    SmoothMachine();
    int polls = -1;
    io.OnEvents = [&](int n) {
        if (io.Starts == 8 && w.GsState == GsRunning && resumeAt >= 0) {
            w.GsState = GsPaused;
            resumeAt = -(n + 5);
        } else if (n == -resumeAt) {
            w.GsState = GsEnding;
            polls = int(io.Requests.size());
        }
    };
    resumeAt = 0;
    e.Start();
    EXPECT_TRUE(closed);
    EXPECT_EQ(io.Starts, 8);
    ASSERT_GT(polls, 0);
    EXPECT_EQ(io.Cmds().mid(polls), QList<QByteArray>{"2C/00"});
}

TEST_F(Engine, AStartAfterAStopRampsFromTheGainsTheAmplifierHolds) {
    PrepareStart();
    SmoothMachine();
    io.OnEvents = [&](int) {
        if (io.Starts == 15 && w.GsState == GsRunning)
            w.GsState = GsStopAsked;
    };
    e.Start();
    ASSERT_EQ(w.GsState, GsEnding);
    const std::map<int, double> held = io.Held;
    ASSERT_EQ(held.at(6), 790);
    // A new search from state 3 (the gains of the stopped one still in the
    // amplifier): entry 6 is at its target already, and the first kwpc1 step
    // is the factor the amplifier holds.
    io.OnEvents = nullptr;
    const size_t before = io.Writes.size();
    e.Start();
    EXPECT_EQ(io.Messages.last(), "0094");
    std::vector<gstest::Write> second(io.Writes.begin() + long(before), io.Writes.end());
    ASSERT_GT(second.size(), 3u);
    EXPECT_EQ(second[0].entry, 8) << "the ratio of the set-up";
    for (const auto& wr : second)
        if (wr.time < io.Requests.back().time && wr.entry == 6) {
            EXPECT_EQ(wr.value, 790);
            break;
        }
    const auto first3 = std::find_if(second.begin(), second.end(), [](auto& wr) { return wr.entry == 3; });
    ASSERT_NE(first3, second.end());
    EXPECT_NEAR(first3->value / first3->p4, held.at(3) / held.at(4), 1.0 / first3->p4);
}

TEST_F(Engine, RestoreAfterAStopRampsFromTheGainsTheAmplifierHolds) {
    PrepareStart();
    SmoothMachine();
    io.OnEvents = [&](int) {
        if (io.Starts == 10 && w.GsState == GsRunning)
            w.GsState = GsEnding;
    };
    std::map<int, double> held;
    size_t before = 0;
    io.OnClose = [&] {
        held = io.Held;
        before = io.Writes.size();
        EXPECT_EQ(e.Restore(), 0);
    };
    e.Start();
    ASSERT_GT(before, 0u);
    // The first step of each gain is a tenth of the way from what the
    // amplifier held to the saved value.
    const std::map<int, double> saved{{3, 37}, {4, 35}, {5, 823}, {6, 817}, {7, 33.7}};
    std::map<int, double> firstStep;
    for (size_t k = before; k < io.Writes.size(); ++k)
        firstStep.emplace(io.Writes[k].entry, io.Writes[k].value);
    for (auto [entry, value] : saved)
        if (held[entry] != value) {
            EXPECT_EQ(firstStep[entry], std::floor(held[entry] - (held[entry] - value) / 10))
                << entry;
        }
    for (auto [entry, value] : saved)
        EXPECT_EQ(io.Held[entry], value) << entry;
    EXPECT_EQ(io.rawWrites.last(), "120000010C");

    // After a success the amplifier holds the saved gains already: closing
    // writes them exactly once, without a ramp.
    SetUp();
    io = FakeIo();
    PrepareStart();
    SmoothMachine();
    e.Start();
    ASSERT_EQ(w.GsState, GsDone);
    const size_t n = io.Writes.size();
    EXPECT_EQ(e.Restore(), 0);
    EXPECT_EQ(io.Writes.size() - n, 6u);
}

// The gains a close goes back to are those the amplifier held as the
// search started: a start after a Write reads them again, so that a second
// search never undoes the person's Write; a start after a stopped search
// keeps those it still owes (the amplifier holds the stopped search's
// gains); a read that fails refuses the start before anything changes.
TEST_F(Engine, EachStartTakesTheGainsTheAmplifierHoldsAsTheOnesToGoBackTo) {
    PrepareStart();
    SmoothMachine();
    e.Start();
    ASSERT_EQ(w.GsState, GsDone);
    EXPECT_EQ(io.Reads, (QList<int>{3, 4, 5, 6, 7, 8, 2}));
    ASSERT_EQ(e.WriteResult(), 0);
    const std::map<int, double> written = io.Held;
    ASSERT_NE(written.at(3), 37);
    ASSERT_EQ(io.Entry2, "0401");

    struct Case {
        const char* what;
        int state;   // what cut a start short before the next (0: none)
        bool reread; // the next start reads the saved gains again
    };
    for (const Case& c : std::vector<Case>{{"after a Write", 0, true},
                                           {"after a stop", GsStopAsked, false}}) {
        SCOPED_TRACE(c.what);
        const std::map<int, double> before = io.Held;
        const QString mode = io.Entry2;
        if (c.state != 0) {
            // A start stopped in its first level: its gains stay.
            io.OnClose = nullptr;
            const int s0 = io.Starts;
            io.OnEvents = [&, s0](int) {
                if (io.Starts >= s0 + 2 && w.GsState == GsRunning)
                    w.GsState = c.state;
            };
            e.Start();
            ASSERT_EQ(w.GsState, GsEnding);
            ASSERT_NE(io.Held.at(3), before.at(3));
        }
        // The next start, ended in pass 1; the window's close steps back.
        io.Reads.clear();
        const int s0 = io.Starts;
        io.OnEvents = [&, s0](int) {
            if (io.Starts >= s0 + 12 && w.GsState == GsRunning)
                w.GsState = GsEnding;
        };
        io.OnClose = [&] { EXPECT_EQ(e.Restore(), 0); };
        e.Start();
        EXPECT_EQ(io.Starts, s0 + 12);
        EXPECT_EQ(io.Reads.size(), c.reread ? 7 : 0);
        for (int entry = 3; entry <= 8; ++entry)
            EXPECT_EQ(io.Held.at(entry), before.at(entry)) << "entry " << entry;
        EXPECT_EQ(io.Entry2, mode);
        EXPECT_EQ(io.rawWrites.last(), "120000" + mode.toLatin1());
    }

    // A saved gain that cannot be read: "0103", nothing sent or changed.
    w.GsState = GsWritten;
    w.SavedOwed = false;
    io.OnEvents = nullptr;
    io.Messages.clear();
    io.Effects.clear();
    io.Reads.clear();
    io.FailReadAt = 4;
    const auto saved = Gs().GsOrigGain;
    const size_t requests = io.Requests.size();
    e.Start();
    EXPECT_EQ(io.Messages, QStringList{"0103"});
    EXPECT_EQ(io.Reads, (QList<int>{3, 4, 5, 6}));
    EXPECT_EQ(Gs().GsOrigGain, saved);
    EXPECT_EQ(io.Requests.size(), requests) << "sent after a failed read";
    EXPECT_TRUE(io.Effects.isEmpty());
    EXPECT_EQ(w.GsState, GsWritten);
}

TEST_F(Engine, FailedReturnAtTheEndOfTheSearchIsNoSuccess) {
    PrepareStart();
    SmoothMachine();
    e.Start();
    ASSERT_EQ(w.GsState, GsDone);
    // The same search again, with a write of pass 3's exact return failing.
    const int writes = int(io.Writes.size());
    SetUp();
    io = FakeIo();
    closed = false;
    PrepareStart();
    SmoothMachine();
    io.FailWriteAt = writes - 3;
    e.Start();
    EXPECT_EQ(io.Messages, QStringList{"0103"});
    EXPECT_EQ(w.GsState, GsEnding);
    EXPECT_TRUE(closed);
}

// ---------------------------------------------------------------------------
// Base values, result gains, the way back.

TEST_F(Engine, BaseValuesFollowTheMinus170DegreePoint) {
    struct Case {
        double w170;
        double b4, b7;
    };
    for (const Case& c : std::vector<Case>{{500, 200, 40}, {1000, 300, 13}, {0, 300, 13}}) {
        w.GsGain[6] = 1200;
        w.GsJm = 1;
        w.GsW170 = c.w170;
        e.BaseValues(4);
        EXPECT_EQ(w.GsEntry4Base, c.b4) << c.w170;
        EXPECT_EQ(w.GsEntry7Base, c.b7) << c.w170;
    }
    // A zero divisor is a run-time error, not a value.
    w.GsJm = 0;
    EXPECT_THROW(e.BaseValues(4), sslink::RunError);
    w.GsJm = 1;
    w.GsGain[6] = 0;
    EXPECT_THROW(e.BaseValues(4), sslink::RunError);
    w.GsGain[6] = 800;
    EXPECT_THROW(e.BaseValues(0), sslink::RunError);
    Gs().GsOrigGain[1] = "0";
    EXPECT_THROW(e.At_kwpc1(21, 36), sslink::RunError);

    std::array<double, 303> phad{}, wd{};
    phad[0] = 1;
    phad[1] = 5;
    for (int p = 1; p <= 5; ++p) {
        wd[size_t(p + 1)] = 100.0 * p;
        phad[size_t(p + 1)] = -150.0 - 5 * p; // -155 ... -175
    }
    EXPECT_EQ(SearchEngine::W170(phad, wd), 400); // first at or below -170
    phad[5] = -160;
    EXPECT_EQ(SearchEngine::W170(phad, wd), 500); // none among 1..4: the last point
    phad[1] = 1;                                  // one point only
    EXPECT_EQ(SearchEngine::W170(phad, wd), 100);
    phad[1] = 1e6; // a count beyond the arrays is held to them
    EXPECT_NO_THROW(SearchEngine::W170(phad, wd));

    w.GsEntry4Base = 200;
    w.GsEntry7Base = 20;
    w.GsGain[6] = 817;
    e.ResultGains(1.0, 0.5);
    EXPECT_EQ(w.GsGain[4], 50);
    EXPECT_EQ(w.GsGain[3], 25);
    EXPECT_EQ(w.GsGain[5], 125);
    EXPECT_EQ(w.GsGain[7], 20);
    EXPECT_EQ(w.GsGain[6], 817);
}

TEST_F(Engine, WriteSendsTheModeThenTheGains) {
    struct Case {
        int type;
        QList<QByteArray> raw;
    };
    for (const Case& c : std::vector<Case>{{10, {"1200000401"}}, {13, {"1200000002"}}, {5, {}}}) {
        SetUp();
        io = FakeIo();
        io.Type = c.type;
        w.GsState = GsDone;
        w.GsGain = {0, 0, 0, 25, 50, 125, 800, 20};
        w.GsInertiaRatio = 2;
        EXPECT_EQ(e.WriteResult(), 0);
        EXPECT_EQ(io.rawWrites, c.raw);
        QStringList texts;
        for (const auto& wr : io.Writes)
            texts << QString("%1=%2").arg(wr.entry).arg(wr.text);
        EXPECT_EQ(texts, (QStringList{"3=25", "4=50", "5=125", "6=800", "7=20", "8=2.0"}));
        EXPECT_EQ(w.GsState, GsWritten);
        EXPECT_EQ(io.Messages, QStringList{"0097"});
    }
    // A failed write ends it; the state stays.
    SetUp();
    io = FakeIo();
    w.GsState = GsDone;
    io.FailWriteAt = 3;
    EXPECT_EQ(e.WriteResult(), 1);
    EXPECT_EQ(io.Writes.size(), 2u);
    EXPECT_EQ(w.GsState, GsDone);
    EXPECT_TRUE(io.Messages.isEmpty());
}

} // namespace
