// The simulated amplifier's trial positioning: the model against the
// reference computed independently with SciPy (make_trial_reference.py), and
// the requests of the gain search as the amplifier answers them.
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "link/replycheck.h"
#include "linkfixture.h"
#include "sysfolder.h"
#include "trial_sim.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace {

std::map<QString, std::vector<double>> TrialReference() {
    std::map<QString, std::vector<double>> out;
    QFile f(QStringLiteral(GAINSEARCH_TEST_DIR "/trial_reference.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    while (!f.atEnd()) {
        const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
        std::vector<double> v;
        for (qsizetype i = 1; i < parts.size(); ++i)
            v.push_back(parts[i].toDouble());
        out[QString::fromLatin1(parts[0])] = v;
    }
    return out;
}

double Round(double x) {
    return std::nearbyint(x);
}

// The scenario of the reference as the amplifier runs it.
struct Scenario {
    double vg2, ratio, inpos, b4, b7;
    machinesim::TrialSetup setup() const {
        machinesim::TrialSetup s;
        s.travel = 3200.0 / 10000 * 2 * std::numbers::pi;
        s.speed = 3000 * 2 * std::numbers::pi / 60;
        s.torqueLimit = 3.0;
        s.inPosition = inpos * 2 * std::numbers::pi / machinesim::kTrialPulses;
        s.motorInertia = machinesim::TwoInertia().Jm;
        return s;
    }
    // Signed settling time in ms of the trial at (kwpc1, wsc2).
    double at(double kw, double ws) const {
        machinesim::LoopGains g;
        g.PG2 = Round(ws * b4 / 4);
        g.PG1 = Round(kw * g.PG2);
        g.VG1 = 5 * g.PG1;
        g.VG2 = vg2;
        g.VICms = Round(b7 / ws);
        g.ratio = ratio;
        const machinesim::TrialResult r = machinesim::RunTrial(machinesim::TwoInertia(), g, setup());
        const double ms = std::floor(r.settle * 1000 + 0.5);
        return r.failed ? -ms : ms;
    }
};

TEST(TrialModel, MatchesTheIndependentReference) {
    auto ref = TrialReference();
    ASSERT_EQ(ref["scenario"].size(), 5u);
    const auto& s = ref["scenario"];
    const Scenario sc{s[0], s[1], s[2], s[3], s[4]};
    const double ks[] = {0.2, 0.4, 0.6, 0.8, 1.0, 1.2};
    for (int n = 0; n < 6; ++n)
        EXPECT_NEAR(sc.at(ks[n], 0.8), ref["level1"][size_t(n)], 1.0) << "level 1 trial " << n + 1;
    const double lo = ref["range"][0], hi = ref["range"][1];
    int differ = 0;
    for (int j = 1; j <= 21; ++j) {
        const std::vector<double>& col = ref[QStringLiteral("grid.%1").arg(j)];
        ASSERT_EQ(col.size(), 21u);
        for (int i = 1; i <= 21; ++i) {
            const double got = sc.at(lo + (hi - lo) * (i - 1) / 20, 0.8 + 0.4 * (j - 1) / 20);
            const double want = col[size_t(i - 1)];
            // Same verdict, and the settling time to the millisecond.
            if ((got < 0) != (want < 0) || std::fabs(std::fabs(got) - std::fabs(want)) > 1)
                ++differ;
        }
    }
    EXPECT_EQ(differ, 0);
}

TEST(TrialModel, LongerTravelAndLowerGainsSettleLater) {
    // What the search relies on: the settling time follows the gains.
    const Scenario sc{790, 3, 10, 198, 20};
    EXPECT_GT(sc.at(0.2, 0.8), sc.at(0.6, 0.8));
    EXPECT_GT(sc.at(0.6, 0.8), sc.at(0.8, 0.8));
    EXPECT_LT(sc.at(1.2, 0.8), 0) << "too fast a model overshoots";
    // No gains at all: the motor never gets there.
    machinesim::LoopGains none;
    EXPECT_TRUE(machinesim::RunTrial(machinesim::TwoInertia(), none, sc.setup()).failed);
}

// The requests of the gain search against the simulated amplifier of a
// type seeded from the system folder.
class SimTrial : public testsupport::LinkFixture {
  protected:
    void SetUp() override { StartType(10); }
    void StartType(int type) {
        sim::AmpOptions o;
        o.ampType = type;
        o.sysFolder = folder.Path();
        const bool unit = type == 12 || type == 13;
        o.stationMode = unit;
        o.stations = {unit ? 1 : 0};
        StartLink(o, 4.0);
        sslink::Link().StaChar = unit ? "1" : "0";
    }
    QByteArray Ask(const QByteArray& cmd, const QByteArray& data, int len) {
        sslink::SendCmd(cmd, data);
        return sslink::RecvReply(len);
    }
    void SetDec(int param, int decimals, qint32 raw) {
        Amp().SetParam(0, param, {'1', char('1' + decimals), quint32(raw) & 0xFFFFFF});
    }
    testsupport::TempSysFolder folder;
};

TEST_F(SimTrial, TrialFollowsTheGainsHeld) {
    // PG1 35, PG2 44, VG1 175, VG2 790, VIC 18 ms (parameter 0 on this
    // family), ratio 3.0 (one decimal), in-position 10 pulses.
    SetDec(3, 0, 35);
    SetDec(4, 0, 44);
    SetDec(5, 0, 175);
    SetDec(6, 0, 790);
    SetDec(0, 0, 18);
    SetDec(8, 1, 30);
    SetDec(30, 0, 10);
    EXPECT_EQ(Ask("02", "11", 13).mid(1, 9), "A00020000");
    EXPECT_EQ(Ask("AC", "010000", 5).at(1), 'A');
    EXPECT_EQ(Ask("AC", "020C80", 5).at(1), 'A');
    EXPECT_EQ(Ask("AC", "030BB8", 5).at(1), 'A');
    EXPECT_EQ(Ask("2C", "00", 9).mid(2, 4), "0000");
    EXPECT_EQ(Ask("AC", "001EA5", 5).at(1), 'A');
    // Busy for two polls, then idle.
    EXPECT_EQ(Ask("2C", "00", 9).mid(2, 4), "0001");
    EXPECT_EQ(Ask("2C", "00", 9).mid(2, 4), "0001");
    EXPECT_EQ(Ask("2C", "00", 9).mid(2, 4), "0000");
    const int settle = Ask("2C", "11", 9).mid(2, 4).toInt(nullptr, 16);
    const QByteArray failed = Ask("2C", "12", 9).mid(2, 4);
    const qint32 peak = qint32(Ask("2C", "10", 13).mid(2, 8).toUInt(nullptr, 16));

    machinesim::LoopGains g{35, 44, 175, 790, 18, 3};
    const Scenario sc{790, 3, 10, 198, 20};
    const machinesim::TrialResult r = machinesim::RunTrial(machinesim::TwoInertia(), g, sc.setup());
    EXPECT_EQ(settle, int(std::floor(r.settle * 1000 + 0.5)));
    EXPECT_EQ(failed, r.failed ? "0001" : "0000");
    EXPECT_EQ(peak, qint32(std::floor(r.peak * 131072 / (2 * std::numbers::pi) + 0.5)));
    const sim::GainTrials t = Amp().Trials(0);
    ASSERT_EQ(t.runs.size(), 1u);
    EXPECT_EQ(t.runs[0].VIC, 18);
    EXPECT_EQ(t.runs[0].ratio, 3);
    EXPECT_EQ(t.runs[0].inPosition, 10);
}

TEST_F(SimTrial, TheLoopRunsOnTheGainTablesParameters) {
    // Whatever numbers a family gives its gains, the trial runs on the items
    // the gain search writes (gain-table entries 3 to 9).
    for (int type : {10, 11, 14}) {
        SCOPED_TRACE("type " + std::to_string(type));
        TearDown();
        StartType(type);
        sslink::Link().SysPath = folder.Path();
        sslink::Sys().Reset();
        sslink::Sys().AmpType = type;
        sslink::IdxLookupAll(folder.Path(), type, 0, 0, true);
        ASSERT_TRUE(sslink::ParaTblLoad(sslink::Sys().GainTbl, QStringLiteral("paragain.dat")));
        const int station = 0;
        // Entry: value written (raw), decimals of the item.
        const std::vector<std::pair<int, int>> values = {{3, 31}, {4, 32}, {5, 155}, {6, 780},
                                                         {7, 22}, {8, 25}, {9, 12}};
        for (auto [entry, raw] : values) {
            const int no = sslink::Sys().GainTbl[size_t(entry)].No.trimmed().toInt();
            sim::Item it;
            ASSERT_TRUE(Amp().GetParam(station, no, it)) << "entry " << entry;
            it.raw = quint32(raw);
            Amp().SetParam(station, no, it);
        }
        EXPECT_EQ(Ask("AC", "001EA5", 5).at(1), 'A');
        const sim::GainTrials t = Amp().Trials(station);
        ASSERT_EQ(t.runs.size(), 1u);
        const sim::TrialRecord& r = t.runs[0];
        EXPECT_EQ(r.PG1, 31);
        EXPECT_EQ(r.PG2, 32);
        EXPECT_EQ(r.VG1, 155);
        EXPECT_EQ(r.VG2, 780);
        EXPECT_EQ(r.VIC, 22);
        EXPECT_EQ(r.ratio, 2.5);
        EXPECT_EQ(r.inPosition, 12);
    }
}

TEST_F(SimTrial, RefusalsServoSignalAndAlarmOnRequest) {
    struct Case {
        QByteArray cmd, data;
        char letter;
    };
    for (const Case& c : std::vector<Case>{{"AC", "000000", 'D'},   // no guard value
                                           {"AC", "010002", 'D'},   // no such option
                                           {"AC", "0200G0", 'D'},   // not hexadecimal
                                           {"AC", "031771", 'D'},   // beyond 6000 r/min
                                           {"AC", "04 0000", 'C'},
                                           {"2C", "13", 'C'}})
        EXPECT_EQ(Ask(c.cmd, c.data, 5).at(1), c.letter) << c.cmd.constData() << c.data.constData();
    // The servo-on bit (field 1 of "bitpos.dat", bit 0 on type 10).
    EXPECT_EQ(Ask("12", "20", 13).mid(2, 8), "00000001");
    Amp().SetServoOn(0, false);
    EXPECT_EQ(Ask("12", "20", 13).mid(2, 8), "00000000");
    // An alarm comes up with the request that names it: that reply already
    // tells of it.
    Amp().AlarmOnRequest(0, "AC", "02", 0x31);
    EXPECT_EQ(Ask("AC", "010000", 5).at(1), 'A');
    EXPECT_EQ(Ask("AC", "020100", 5).at(1), 'a');
    EXPECT_EQ(Ask("AC", "030BB8", 5).at(1), 'a');
}

} // namespace
