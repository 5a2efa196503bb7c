// The analysis of a simulated measurement through the real anacalc: logs,
// result state, the response of the model, the composite sets, failures.
#include "analyser/analib.h"
#include "analyser/anaplot.h"
#include "analyser/anastate.h"
#include "analyser/manalysis.h"
#include "link/globals.h"
#include "link/link.h"
#include "machine_sim.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <complex>
#include <string>

using namespace analyser;

namespace {

// The cast to 16 bits wraps negative samples, so -1 becomes FFFF; without it they would not give
// four digits. Small values are padded: 10 becomes 000A.
QString Hex4(int v) {
    return QString::number(quint16(v), 16).toUpper().rightJustified(4, '0');
}

// Samples of the default two-inertia machine, as the run leaves them.
void LoadMeasurement(const machinesim::TwoInertia& m) {
    AnaSettingsReset();
    machinesim::Excitation x;
    const auto run = machinesim::measureRun(m, x);
    AnaState& a = Ana();
    // The position in each of these four tables is the index of the run it receives, so the order
    // 222, 177, 711 must be the same in all of them.
    Samples* tm[3] = {&a.AnaTm222, &a.AnaTm177, &a.AnaTm711};
    Samples* wr[3] = {&a.AnaWr222, &a.AnaWr177, &a.AnaWr711};
    std::array<QString, 258>* rt[3] = {&a.AnaRawTm222, &a.AnaRawTm177, &a.AnaRawTm711};
    std::array<QString, 258>* rw[3] = {&a.AnaRawWr222, &a.AnaRawWr177, &a.AnaRawWr711};
    for (int p = 0; p < 3; ++p) {
        // The analysis gets scaled samples, while the raw arrays below get the unscaled words of
        // the same run as hex text.
        const machinesim::AnalysisSet s = machinesim::analysisSet(run[size_t(p)], x.torqueScale);
        std::copy(s.Tm.begin(), s.Tm.end(), tm[p]->begin());
        std::copy(s.Wr.begin(), s.Wr.end(), wr[p]->begin());
        (*rt[p])[0] = (*rw[p])[0] = "1";
        (*rt[p])[1] = (*rw[p])[1] = "256";
        // Entries 0 and 1 hold the sizes 1 and 256, so sample k goes to k + 2 and the last one
        // fills entry 257.
        for (int k = 0; k < 256; ++k) {
            (*rt[p])[size_t(k + 2)] = Hex4(run[size_t(p)].torque[size_t(k)]);
            (*rw[p])[size_t(k + 2)] = Hex4(run[size_t(p)].speed[size_t(k)]);
        }
    }
    // The tests expect this text back unchanged, as the one line of manatd.log.
    a.AnaRawScale = "00002710";
}

// Each test starts from reset state and library, a temporary system folder and the samples of the
// simulated machine. boxes records the message numbers, and progress the values passed to the
// callback from Track().
class Analysis : public ::testing::Test {
  protected:
    void SetUp() override {
        AnaStateReset();
        AnaLibReset();
        // The logs go to the folder named here, the same one Read() looks in.
        sslink::Link().SysPath = folder.Path();
        LoadMeasurement(machine);
    }
    // A test may have switched to another library name; the reset keeps that from reaching the
    // next test.
    void TearDown() override { AnaLibReset(); }
    // A file that cannot be opened reads as empty, so callers compare contents or sizes to tell
    // that a log was written.
    QByteArray Read(const QString& name) {
        QFile f(folder.File(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    machinesim::TwoInertia machine;
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
    std::vector<int> progress;
    // The callback holds a pointer to the fixture and must not outlive the test.
    std::function<void(int)> Track() {
        return [this](int v) { progress.push_back(v); };
    }
};

TEST(AnalysisText, GeneralNumbersFitTheirField) {
    // Plain notation holds down to 0.0001 and up to 15 digits; 1.5e-5 and 1e15 lie beyond and get
    // an exponent of at least two digits.
    const struct {
        double v;
        int digits;
        const char* want;
    } cases[] = {
        {0, 15, "0"},
        {0.5, 15, "0.5"},
        {-1.25, 15, "-1.25"},
        {256, 15, "256"},
        {1.5e-5, 15, "1.5E-05"},
        {0.0001, 15, "0.0001"},
        {1e15, 15, "1E+15"},
        {123456789012345.0, 15, "123456789012345"},
        {6.17000000000001e-05, 15, "6.17E-05"},             // 20 characters cut to fit 18
        {-1.23456789012345e-100, 15, "-1.2345678901E-100"}, // the exponent is kept whole
        {0.1f, 7, "0.1"},
        {1.0 / 3, 15, "0.333333333333333"},
        {-1.0 / 3, 15, "-0.333333333333333"},
    };
    for (const auto& c : cases) {
        // Seven digits suit single precision: 0.1f widened to double is about 0.10000000149, and
        // seven digits bring it back to 0.1.
        const double v = c.digits == 7 ? double(float(c.v)) : c.v;
        EXPECT_EQ(FitNum(v, c.digits, 18), QString::fromLatin1(c.want)) << c.v;
    }
    // Three fields of 18 with a space between them make 56 characters, and the line end makes 58.
    // The log tests below find their records by this size.
    EXPECT_EQ(LogRecord("1", "256", "7FFF").size(), 58);
    // A decimal comma of the user's locale never reaches the logs.
    const QLocale keep;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The returned pointer may be overwritten by the next setlocale call, so the name is copied
    // before the locale changes.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string oldName = old ? old : "C";
    // If this locale is not installed the call changes nothing, and only the Qt default set above
    // is German.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(FitNum(-1.25, 15, 18), "-1.25");
    EXPECT_EQ(FitNum(1.5e-5, 15, 18), "1.5E-05");
    EXPECT_EQ(MarkerFreqText(0.5), "0,5"); // the screen shows the locale's separator
    // Both locales belong to the whole process and must be put back for the tests that follow.
    std::setlocale(LC_NUMERIC, oldName.c_str());
    QLocale::setDefault(keep);
    // A text too long for its field is cut to 18 characters, so it cannot shift the fields after
    // it.
    EXPECT_EQ(LogRecord(QString(30, 'x'), "", ""),
              QByteArray(18, 'x') + QByteArray(38, ' ') + "\r\n");
}

TEST_F(Analysis, MeasurementGivesTheMachineAndItsResponse) {
    ASSERT_EQ(Manalysis(Track()), 0) << boxes.Numbers().join(",").toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(progress, (std::vector<int>{0, 33, 66, 100}));
    const AnaState& a = Ana();
    const auto& s = sslink::Sys();
    // Compared exactly: the period is this rounded decimal, not the quotient 1/4500, which differs
    // in the later digits.
    EXPECT_EQ(a.AnaTs, 0.00022222222222);
    const machinesim::Truth t = machinesim::truth(machine);
    EXPECT_NEAR(a.AnaWz1 / t.wz, 1.0, 0.10) << a.AnaWz1;
    EXPECT_NEAR(a.AnaWp1 / t.wp, 1.0, 0.10) << a.AnaWp1;
    // AnaJe is in units 10000 times smaller than the machine's J, hence the factor.
    EXPECT_NEAR(a.AnaJe / (10000 * t.J), 1.0, 0.10) << a.AnaJe;

    // 300 points from 0.1 rad/s to 1125 Hz, each the discrete model's own
    // response, evaluated here directly.
    ASSERT_EQ(s.AnaWd[0], 1);
    ASSERT_EQ(s.AnaWd[1], 300);
    EXPECT_NEAR(s.AnaWd[2], 0.1, 1e-12);
    EXPECT_NEAR(s.AnaWd[301], 7068.5834715, 1e-6);
    // The second header value is the number of coefficients, which start at index 2.
    const int nn = int(a.AnaNumd[1]), nd = int(a.AnaDend[1]);
    ASSERT_GT(nd, 1);
    // Steps of 23 from 2 reach 301 exactly (2 + 13 * 23), so both ends of the curve are among the
    // 14 points checked.
    for (int i = 2; i <= 301; i += 23) {
        // The discrete model is evaluated on the unit circle at the angle w * Ts; the last point,
        // 7068.58 * 0.000222222, lies at about pi / 2.
        const std::complex<double> z = std::polar(1.0, s.AnaWd[size_t(i)] * a.AnaTs);
        std::complex<double> num = 0, den = 0;
        // Horner's scheme with the highest power first: three coefficients give (c0 * z + c1) * z
        // + c2.
        for (int k = 0; k < nn; ++k)
            num = num * z + a.AnaNumd[size_t(2 + k)];
        for (int k = 0; k < nd; ++k)
            den = den * z + a.AnaDend[size_t(2 + k)];
        const std::complex<double> g = num / den;
        EXPECT_NEAR(s.AnaMagd[size_t(i)], 20 * std::log10(std::abs(g)), 1e-6) << i;
        const double ph = std::arg(g) * 180 / M_PI;
        // std::arg stays within -180 to 180 degrees while the stored phase may run on, so whole
        // turns are taken out: -190 against 170 counts as equal.
        EXPECT_NEAR(std::remainder(s.AnaPhad[size_t(i)] - ph, 360.0), 0, 1e-4) << i;
    }
}

TEST_F(Analysis, LogsHoldTheRawAndTheScaledSamples) {
    // A marker that must turn up in the first data record of the raw log.
    Ana().AnaRawTm222[2] = "7FFF";
    folder.Write("manadat.log", "\"2026/12/14\",\"07:30:00\"\r\n");
    folder.Write("managet.log", QByteArray(40000, '#')); // longer: records go over it
    Manalysis();
    EXPECT_EQ(Read("manatd.log"), "00002710\r\n");
    const QByteArray get = Read("managet.log"), dat = Read("manadat.log");
    // 516 records are two blocks of 258, torque and then speed, each with two size records and 256
    // samples. The three columns are the sets 222, 177 and 711. The old, shorter content must not
    // add to the size.
    ASSERT_EQ(dat.size(), 516 * 58);
    EXPECT_EQ(get.size(), 40000);
    // 516 * 58 = 29928 bytes are written over the start of the old file, and the remaining 10072
    // stay.
    EXPECT_EQ(get.mid(516 * 58), QByteArray(40000 - 516 * 58, '#'));
    for (int r : {0, 258}) {
        EXPECT_EQ(dat.mid(r * 58, 58), LogRecord("1", "1", "1"));
        EXPECT_EQ(dat.mid((r + 1) * 58, 58), LogRecord("256", "256", "256"));
        EXPECT_EQ(get.mid(r * 58, 58), LogRecord("1", "1", "1"));
    }
    EXPECT_EQ(get.mid(2 * 58, 4), "7FFF");
    EXPECT_EQ(dat.mid(2 * 58, 18).trimmed(), FitNum(Ana().AnaTm222[2], 15, 18).toLatin1());
    // Record 260 is the first speed sample (258 + 2) and offset 19 the second column. Speeds are
    // logged with the 7 digits of single precision, torques with 15.
    EXPECT_EQ(dat.mid(260 * 58 + 19, 18).trimmed(),
              FitNum(double(float(Ana().AnaWr177[2])), 7, 18).toLatin1());
    for (int r = 0; r < 516; ++r)
        ASSERT_EQ(dat.mid(r * 58 + 56, 2), "\r\n") << r;
    EXPECT_FALSE(dat.contains("2026"));
}

TEST_F(Analysis, FailedFirstStepStopsWithItsMessage) {
    // This discards the samples that SetUp loaded.
    AnaSettingsReset(); // all samples zero
    EXPECT_EQ(Manalysis(Track()), 1);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0114"});
    EXPECT_EQ(progress, std::vector<int>{0});
    EXPECT_EQ(sslink::Sys().AnaMagd[0], 0);          // no response computed
    EXPECT_EQ(Read("managet.log").size(), 516 * 58); // the logs stay
}

TEST_F(Analysis, MissingLibraryIsAFailureNotAResult) {
    // The library is replaced by a name that does not exist. The scale log is still expected, so
    // it has to be written before the library is needed.
    AnaLibReset("nosuchlib.dll");
    EXPECT_EQ(Manalysis(), 1);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
    EXPECT_FALSE(AnaHasResult());
    EXPECT_EQ(Read("manatd.log"), "00002710\r\n");
}

TEST_F(Analysis, UnwritableLogIsAFailure) {
    // A file cannot be opened for writing where a folder has the same name, which makes this log
    // fail without touching permissions.
    QDir(folder.Path()).mkdir("managet.log"); // a folder where the log goes
    EXPECT_EQ(Manalysis(), 1);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
}

TEST_F(Analysis, CompositeSetKeepsTheModelAndIsComputedOnce) {
    // The alternative set takes the samples before the analysis runs, and the main set is saved
    // after it, together with its result.
    AltSetSave();
    ASSERT_EQ(Manalysis(), 0);
    MainSetSave();
    // Ana() refers to the live state, so a copy is needed to compare with after the switch. The
    // curve in the next line is copied for the same reason.
    const AnaState normal = Ana();
    const auto magd = sslink::Sys().AnaMagd;

    // AnaRecalc works on the set alone; the curves on display change with AnaDataSet.
    ASSERT_TRUE(AnaRecalc(AnaAltSet()));
    AnaDataSet(AnaAltSet());
    const auto& s = sslink::Sys();
    EXPECT_EQ(s.AnaWd[1], 300);
    EXPECT_NEAR(s.AnaWd[301] / (2 * M_PI), 1125, 1e-3);
    EXPECT_NE(s.AnaMagd, magd); // the measured response, not the model's
    for (size_t i = 2; i < 302; ++i)
        ASSERT_TRUE(std::isfinite(s.AnaMagd[i]) && std::isfinite(s.AnaPhad[i])) << i;
    const AnaState& c = Ana();
    EXPECT_EQ(c.AnaWp1, normal.AnaWp1);
    EXPECT_EQ(c.AnaWz1, normal.AnaWz1);
    EXPECT_EQ(c.AnaJe, normal.AnaJe);
    EXPECT_EQ(c.AnaWmax, normal.AnaWmax);
    EXPECT_EQ(c.AnaNumd, normal.AnaNumd);

    AnaDataSet(AnaMainSet());
    EXPECT_EQ(sslink::Sys().AnaMagd, magd);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Analysis, RecalcFailureLeavesTheDisplay) {
    AnaSettingsReset();
    AltSetSave(); // zero samples
    AnaSet before = AnaAltSet();
    EXPECT_FALSE(AnaRecalc(AnaAltSet()));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0114"});
    EXPECT_EQ(AnaAltSet().Tm222, before.Tm222);
    // A set that was never saved is refused with "0039", not analysed. The presenter's list keeps
    // growing, so the earlier "0114" is still in it.
    AnaSet never;
    EXPECT_FALSE(AnaRecalc(never));
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0114", "0039"}));
}

TEST_F(Analysis, CompositeSwitchRecomputesOncePerMeasurement) {
    AltSetSave();
    // With the flag at 0 the first switch to the composite set has to compute it; the flag turns
    // to 1 on success, and later switches reuse the result.
    Ana().AnaAltFlag = 0;
    ASSERT_EQ(Manalysis(), 0);
    MainSetSave();
    const auto normal = sslink::Sys().AnaMagd;
    ASSERT_TRUE(AnaComposite(true));
    const auto composite = sslink::Sys().AnaMagd;
    EXPECT_EQ(Ana().AnaAltFlag, 1);
    ASSERT_TRUE(AnaComposite(false));
    EXPECT_EQ(sslink::Sys().AnaMagd, normal);
    // Were it recomputed, these samples would fail with "0114".
    AnaAltSet().Tm222.fill(0);
    ASSERT_TRUE(AnaComposite(true));
    EXPECT_EQ(sslink::Sys().AnaMagd, composite);
    EXPECT_TRUE(boxes.shown.isEmpty());

    // A failed recomputation leaves the display and the flag.
    Ana().AnaAltFlag = 0;
    // The normal curves are brought back first, so that the failed switch has a known display to
    // leave alone. The samples are still zero and the flag is 0, so the switch must recompute and
    // fail.
    AnaComposite(false);
    EXPECT_FALSE(AnaComposite(true));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0114"});
    EXPECT_EQ(sslink::Sys().AnaMagd, normal);
    EXPECT_EQ(Ana().AnaAltFlag, 0);
}

TEST(AnalysisSizes, WorkArraysFollowTheOrders) {
    // Each size is a sum of orders plus 3: L = 25 + 3, M = 20 + 3, H = 15 + 3, LM = 25 + 20 + 3
    // and LMH = 25 + 20 + 15 + 3. Bode is three blocks of 300 points plus 3.
    const WorkSizes z = AnaWorkSizes({1, 3, 15, 20, 25, 0}, 300);
    EXPECT_EQ(z.L, 28);
    EXPECT_EQ(z.M, 23);
    EXPECT_EQ(z.H, 18);
    EXPECT_EQ(z.LM, 48);
    EXPECT_EQ(z.LMH, 63);
    EXPECT_EQ(z.Bode, 903);
}

} // namespace
