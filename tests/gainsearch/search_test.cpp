// The gain search from the program's menu against the simulated amplifier:
// wizard, amplifier check, start pages, a whole search, and what the window
// does after it.
#include "gsfixture.h"

#include <QFile>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <map>

namespace {

using gstest::GsProgram;

std::map<QString, std::vector<double>> Reference() {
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

TEST_F(GsProgram, WholeSearchFromTheMenuFindsTheMachinesBestPair) {
    Start(10);
    ToSearchWindow();
    // The proposals of the second start page for the simulated machine.
    EXPECT_EQ(gainsearch::Gs().GsRatioText, "3");
    EXPECT_EQ(gainsearch::Gs().GsLimitText, "790");
    const double saved3 = Held(3), saved4 = Held(4), saved7 = Held(7);

    boxes.shown.clear();
    Click("gainsearch_frm", "Command1(0)");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0094"});

    // The chosen pair is the machine's best within one grid step.
    auto ref = Reference();
    const double lo = ref["range"][0], hi = ref["range"][1];
    EXPECT_DOUBLE_EQ(gainsearch::Gs().kwpc1_min, lo);
    EXPECT_DOUBLE_EQ(gainsearch::Gs().kwpc1_max, hi);
    const double bestK = ref["best"][2], bestW = ref["best"][3];
    const double kwpc1 = gainsearch::Gs().GsKwpc1, wsc2 = analyser::Ana().OptGainBase;
    EXPECT_LE(std::fabs(kwpc1 - bestK), (hi - lo) / 20 + 1e-9) << kwpc1 << " vs " << bestK;
    EXPECT_LE(std::fabs(wsc2 - bestW), 0.4 / 20 + 1e-9) << wsc2 << " vs " << bestW;

    // The result is shown and kept; the amplifier holds its gains of before.
    EXPECT_EQ(Text("gainsearch_frm", "Label4(0)"), "3.0");
    const double P = std::nearbyint(wsc2 * 198 / 4);
    EXPECT_EQ(Text("gainsearch_frm", "Label4(2)"), QString::number(P));
    EXPECT_EQ(sslink::Sys().GsResult[2], QString::number(P));
    EXPECT_EQ(Held(3), saved3);
    EXPECT_EQ(Held(4), saved4);
    EXPECT_EQ(Held(7), saved7);
    EXPECT_TRUE(Ctl<QAbstractButton>("gainsearch_frm", "Command3(0)")->isEnabled());
    EXPECT_EQ(Ctl<QProgressBar>("gainsearch_frm", "ProgressBar3")->value(), 100);
    // Falling steps waited on the search's clock.
    EXPECT_GT(clock.waits.size(), 20u);
    for (const auto& w : clock.waits)
        EXPECT_EQ(w.second, 0.5);

    // Write puts the result into the amplifier.
    boxes.shown.clear();
    Click("gainsearch_frm", "Command3(0)");
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0096", "0097"}));
    EXPECT_EQ(Held(4), P);
    EXPECT_EQ(Held(3), std::nearbyint(1.01 * std::nearbyint(kwpc1 * P)));
    // Verify finds them all.
    boxes.shown.clear();
    Click("gainsearch_frm", "Command3(1)");
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0098", "0099"}));
}

} // namespace
