// Sampling runs against the simulated amplifier: the exact requests, the
// scaled record, stops, refusals, link failures and multi-axis runs.
#include "graphfixture.h"
#include "link/forms.h"
#include "link/stations.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using namespace graphtest;

namespace {

QString Hex2(int v) {
    return QString::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
}

} // namespace

TEST_F(GraphFixture, SingleRunSendsTheSetUpAndReadsTheWholeRecord) {
    Start(10);
    sim::GraphSim gs;
    gs.buffSize = 300; // past 256: the sample's data field wraps
    gs.exponent[1] = "0001";
    Amp().SetGraph(0, gs);
    Jog(0, 1500, 100);
    graph::graph2_frm* w = Open();
    // Speed (code 1) on channel 1, command (code 0) on channel 2, input bit
    // 10 (the JOG's forward input, "ZSP" in this folder) on digital 1 and
    // as the trigger at 30 %, rising. The channel dialog's first opening
    // reads the channel tables.
    Set({1, 0}, {1, -1, -1, -1}, {1001, true, 30});
    // The main window's File items are off during the run.
    bool offDuringRun = false;
    During([&] { return WaitingForTrigger(); },
           [&] {
               offDuringRun = !File(0)->isEnabled() && !File(1)->isEnabled();
               Forward(0, true);
           });
    w->BtnStart->click();
    EXPECT_TRUE(offDuringRun);
    EXPECT_TRUE(File(0)->isEnabled() && File(1)->isEnabled() && File(2)->isEnabled());

    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    QStringList expect = {"41 00"};
    for (int k = 0; k < 10; ++k) // 00-07 and the analog inputs 80h, 81h
        expect << "41 " + Hex2(0x11 + k);
    expect << "41 04" // model name
           << "41 02" // idle before the set-up
           << "41 01" // buffer size
           << "41 03"
           << "41 05"
           << "C1 000AFFFFFF0100"
           << "C1 010006"  // 50 ms/div, 300 samples: (500/301 - f) / d = 6.48 -> 6
           << "C1 02600A"; // position 30, rising, input bit 10
    for (int n = 0x81; n <= 0x8A; ++n)
        expect << "C2 " + Hex2(n) + "0000";
    expect << "C1 051EA5"
           << "41 02" // polled until the record is whole
           << "43 01"
           << "43 00"; // scale exponents of channels 1 and 2
    for (int j = 0; j < 300; ++j)
        expect << "42 " + Hex2(j);
    EXPECT_EQ(FramesPolledOnce(), expect);

    // The record as the amplifier took it, scaled by its exponents.
    const sim::GraphSim took = Amp().Graph(0);
    auto& m = *w->m_clsGraph2;
    ASSERT_EQ(m.BuffSize(), 300);
    EXPECT_TRUE(m.GraphDataOK);
    const double period = 7 * 1000.0 / 4500;
    EXPECT_DOUBLE_EQ(w->SamplePeriod, period);
    EXPECT_DOUBLE_EQ(took.period, period); // the amplifier sampled at that period
    for (int j = 0; j < 300; ++j) {
        ASSERT_EQ(m.ACh(0, j), took.a1[size_t(j)] * 2.0) << j;
        ASSERT_EQ(m.ACh(1, j), took.a2[size_t(j)] * 1.0) << j;
        // The forward input rose at the trigger, 30 % into the record.
        ASSERT_EQ(m.DCh(0, j), j >= 90 ? 1 : 0) << j;
        ASSERT_EQ(m.DCh(2, j), 0) << j; // off
    }
    EXPECT_EQ(took.trigIndex, 90);
    EXPECT_EQ(m.ACh(1, 89), 0.0);   // no command before the input
    EXPECT_GT(took.a1[299], 1000); // the motor followed it
    EXPECT_NEAR(m.TimeSum(299), 299 * period, 1e-9);
    EXPECT_EQ(m.GraphTrigPos, 30);
    // Single mode ends idle with Save and Print on.
    EXPECT_FALSE(w->RunFlag);
    EXPECT_TRUE(w->StopReq);
    EXPECT_TRUE(m.SaveMenu && m.PrintMenu && m.LoadMenu);
    EXPECT_TRUE(w->BtnYOptimaze->isEnabled());
    EXPECT_EQ(w->BtnStart->property("picture").toString(), "graphStartOff.bmp");
    EXPECT_EQ(w->lblHardName2->text(), "SV10");
    EXPECT_EQ(w->LblDigital[0]->text(), "ZSP");
    EXPECT_EQ(w->lblSampling_[2]->text(), QLocale().toString(period, 'f', 2));
    EXPECT_FALSE(w->lblMsg->isVisible());
    // 300 samples of 1.56 ms (465 ms) at 50 ms per division: no scrolling;
    // at 10 ms per division 47 divisions, 37 beyond the first ten.
    EXPECT_FALSE(w->HScroll1->isEnabled());
    PickText(w->CmbXDiv, "10");
    EXPECT_TRUE(w->HScroll1->isEnabled());
    EXPECT_EQ(w->HScroll1->maximum(), 37);
    ScrollTo(w->HScroll1, 3);
    EXPECT_EQ(w->lblMsec[2]->text(), "30");
    EXPECT_EQ(w->lblMsec[0]->text(), "80");
    EXPECT_EQ(w->lblMsec[1]->text(), "130");

    // A second run reuses the tables: no channel reads, the same set-up.
    Amp().ClearLog();
    Forward(0, false);
    During([&] { return WaitingForTrigger(); }, [&] { Forward(0, true); });
    w->BtnStart->click();
    EXPECT_EQ(Frames().mid(0, 2), (QStringList{"41 02", "41 01"}));
}

TEST_F(GraphFixture, AnalogTriggerSendsItsLevel) {
    Start(14);
    sim::GraphSim gs;
    gs.buffSize = 20;
    Amp().SetGraph(0, gs);
    graph::graph2_frm* w = Open();
    Set({2, -1}, {-1, -1, -1, -1}, {2, true, 50, "-1.5"});
    // The motor stands: the torque never falls through the level.
    During([&] { return WaitingForTrigger(); }, [&] { Press(w->BtnStop); });
    w->BtnStart->click();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(FramesOf("C1 03"), QStringList{"C1 034002"}); // analog code 2: data number 13 - 11
    EXPECT_EQ(FramesOf("C1 04"), QStringList{"C1 04FFFE"}); // -1.5 rounds to even -2
    EXPECT_TRUE(FramesOf("C1 02").isEmpty());
    EXPECT_EQ(FramesOf("C1 00"), QStringList{"C1 00FFFFFFFF02FF"});
    EXPECT_EQ(Frames().last(), "C1 061EA5");
}

TEST_F(GraphFixture, LevelTriggerFallsAtTheCrossingOnTheMachinesTimeBase) {
    // The motor's speed (channel 1) rising through 1000 r/min triggers at
    // 50 %, while the speed command (channel 2) ramps at 2000 r/min per
    // 400 ms: 5 r/min per ms, so many counts per sample as the sampling
    // period has ms.
    const struct {
        const char* msPerDiv;
        int ticks; // sampling period in control periods of 1/4.5 ms
    } cases[] = {{"50", 11}, {"10", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msPerDiv);
        TearDown();
        Start(10);
        sim::GraphSim gs;
        gs.buffSize = 200;
        Amp().SetGraph(0, gs);
        Jog(0, 2000, 400);
        graph::graph2_frm* w = Open();
        PickText(w->CmbXDiv, QString::fromLatin1(c.msPerDiv));
        Set({1, 0}, {-1, -1, -1, -1}, {1, true, 50, "1000"});
        auto& m = *w->m_clsGraph2;
        During([&] { return WaitingForTrigger(); }, [&] { Forward(0, true); });
        w->BtnStart->click();
        ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
        EXPECT_EQ(FramesOf("C1 03"), QStringList{"C1 034001"});
        EXPECT_EQ(FramesOf("C1 04"), QStringList{"C1 0403E8"});
        ASSERT_TRUE(m.GraphDataOK);
        EXPECT_LT(m.ACh(0, 99), 1000);
        EXPECT_GE(m.ACh(0, 100), 1000);
        EXPECT_DOUBLE_EQ(w->SamplePeriod, c.ticks * 1000.0 / 4500);
        const double perSample = (m.ACh(1, 110) - m.ACh(1, 100)) / 10;
        EXPECT_NEAR(perSample, 5 * w->SamplePeriod, 0.2);
    }
}

TEST_F(GraphFixture, IntervalCountFromTheAmplifiersSteps) {
    Start(10);
    graph::graph2_frm* w = Open();
    struct {
        int timeDev, buff, u, b, count;
        double period;
    } cases[] = {
        {50, 1000, 0, 0, 1, 2000.0 / 4500},
        {1, 1000, 0, 0, 0, 1000.0 / 4500},                        // negative: none
        {9999999, 10, 0, 0, 65535, 1000.0 / 4500 * 65536},        // beyond: the largest
        {100, 100, 1, 3, 20, 4000.0 / 4500 + 20 * 2000.0 / 4500}, // (9.90 - 0.89) / 0.44 = 20.3
    };
    for (const auto& c : cases) {
        sim::GraphSim gs;
        gs.unitStep = c.u;
        gs.basePeriod = c.b;
        Amp().SetGraph(0, gs);
        Amp().ClearLog();
        w->m_clsGraph2->TimeDev = c.timeDev;
        w->m_clsGraph2->SetBuffSize(c.buff);
        EXPECT_EQ(w->IntervalCalc(), c.count) << c.timeDev;
        EXPECT_NEAR(w->SamplePeriod, c.period, 1e-9);
        EXPECT_EQ(Frames(), (QStringList{"41 03", "41 05"}));
    }
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    EXPECT_EQ(w->IntervalCalc(), -1);
    // A step that is no hexadecimal number is reported, not taken as 0.
    for (int bad : {0, 1}) { // the unit step, then the base period
        Amp().WaitIdle(60000);
        Amp().ClearFaults();
        boxes.shown.clear();
        if (bad == 1)
            Amp().PushFault({}, 1);
        Amp().PushFault({sim::FaultKind::Data, 'A', 0, "00G1"});
        EXPECT_EQ(w->IntervalCalc(), -1) << bad;
        EXPECT_EQ(boxes.Numbers(), QStringList{"0039"}) << bad;
        EXPECT_TRUE(boxes.shown.value(0).text.endsWith("00G1"));
    }
}

TEST_F(GraphFixture, StatusDigitThatIsNoHexDigitEndsTheRun) {
    Start(10);
    graph::graph2_frm* w = Open();
    Set({0, -1});
    During([&] { return FramesOf("C1 05").size() == 1; },
           [&] { Amp().PushFault({sim::FaultKind::Data, 'A', 0, "000X"}); });
    w->BtnStart->click();
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
    EXPECT_TRUE(FramesOf("42").isEmpty()); // not taken as finished
    EXPECT_EQ(Frames().last(), "C1 061EA5");
    EXPECT_FALSE(w->RunFlag);
    EXPECT_FALSE(w->m_clsGraph2->GraphDataOK);
}

TEST_F(GraphFixture, TriggerRowsFollowTheSettingThatWasBuilt) {
    // The amplifier offers channel codes 0, 1 and 7.
    sim::GraphSim gs;
    gs.channels = 3;
    gs.codes = {0, 1, 7};
    gs.buffSize = 20;
    auto start = [&] {
        Start(10);
        Amp().SetGraph(0, gs);
    };
    {
        SCOPED_TRACE("an analog source the amplifier does not offer: no trigger, no level row");
        // Set at an earlier opening, while the amplifier offered code 5.
        start();
        sim::GraphSim more = gs;
        more.channels = 4;
        more.codes = {0, 1, 7, 5};
        Amp().SetGraph(0, more);
        Earlier({1, -1}, {-1, -1, -1, -1}, {5, true, 50, "100"});
        Amp().SetGraph(0, gs);
        graph::graph2_frm* w = Open();
        w->BtnStart->click();
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
        EXPECT_EQ(FramesOf("C1 02"), QStringList{"C1 0240FF"});
        EXPECT_TRUE(FramesOf("C1 03").isEmpty() && FramesOf("C1 04").isEmpty());
        EXPECT_TRUE(w->m_clsGraph2->GraphDataOK);
        EXPECT_EQ(w->lblTrig[0]->text(), graph::Graph().TrgSelText[6]);
    }
    TearDown();
    {
        SCOPED_TRACE("a setting made, then a dialog cancelled: the setting sent is the one made");
        start();
        graph::graph2_frm* w = Open();
        WaveDialog({1, -1}, {-1, -1, -1, -1});
        w->BtnWave->click();
        TrigDialog(1, true, 10, "100");
        w->BtnTrigger->click();
        OnDialog<graph::graph2Trigger_frm>([](graph::graph2Trigger_frm& d) {
            Pick(d.CmbSource, 1000);
            d.BtnCancel->click();
        });
        w->BtnTrigger->click();
        EXPECT_EQ(w->m_clsGraph2->TrigSrc, 1);
        ASSERT_EQ(w->TrigSetStr, "8001");
        Amp().ClearLog();
        During([&] { return WaitingForTrigger(); }, [&] { Press(w->BtnStop); });
        w->BtnStart->click();
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
        EXPECT_EQ(FramesOf("C1 03"), QStringList{"C1 038001"});
        EXPECT_EQ(FramesOf("C1 04"), QStringList{"C1 040064"});
        EXPECT_TRUE(FramesOf("C1 02").isEmpty());
    }
}

TEST_F(GraphFixture, ChannelShownOffIsNotReadAndTheOtherIsDrawn) {
    Start(10);
    sim::GraphSim gs;
    gs.channels = 3;
    gs.codes = {0, 1, 7};
    gs.buffSize = 30;
    // Channel 1 on a code this amplifier does not offer now, set at an
    // earlier opening while it did.
    sim::GraphSim more = gs;
    more.channels = 4;
    more.codes = {0, 1, 7, 5};
    Amp().SetGraph(0, more);
    Earlier({5, 1});
    Amp().SetGraph(0, gs);
    graph::graph2_frm* w = Open();
    w->BtnStart->click();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    EXPECT_EQ(w->LblCh[0]->text(), graph::Graph().ChSelText[10]);
    EXPECT_EQ(FramesOf("C1 00"), QStringList{"C1 00FFFFFFFFFF01"});
    EXPECT_EQ(FramesOf("43"), QStringList{"43 01"}); // channel 2's scale only
    auto& m = *w->m_clsGraph2;
    ASSERT_TRUE(m.GraphDataOK);
    // Channel 2 (green) lies on its zero line, division line 5.
    QImage& img = w->PicGraph()->Image();
    const int y0 = int(std::nearbyint(img.height() / 10.0 * 5));
    EXPECT_EQ(img.pixelColor(img.width() / 2, y0), QColor(0, 255, 0));
    EXPECT_FALSE(w->lblSampling_[2]->text().isEmpty());
}

TEST(GraphScale, ExponentCodes) {
    struct {
        const char* code;
        double f;
    } cases[] = {{"0000", 1}, {"0001", 2}, {"0005", 32}, {"FFFF", 0.5}, {"FFFB", 1.0 / 32},
                 {"0006", 1}, {"FFFA", 1}, {"", 1},      {"zz", 1}};
    for (auto c : cases)
        EXPECT_EQ(graph::graph2_frm::ScaleFactor(c.code), c.f) << c.code;
}

TEST_F(GraphFixture, RefusedStartsSendNothingAndLeaveStartUsable) {
    Start(10);
    sim::GraphSim gs;
    gs.buffSize = 10;
    Amp().SetGraph(0, gs);
    graph::graph2_frm* w = Open();
    w->BtnStart->click();
    EXPECT_EQ(boxes.Numbers(), QStringList{"0088"});
    // Channels set, no trigger yet.
    WaveDialog({0, -1}, {-1, -1, -1, -1});
    w->BtnWave->click();
    ASSERT_TRUE(w->m_bWaveOK);
    Amp().ClearLog();
    w->BtnStart->click();
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0088", "0089"}));
    EXPECT_TRUE(Frames().isEmpty());
    EXPECT_FALSE(w->RunFlag);
    // A failed table read ends the start; the next start works. The
    // settings made, the window is opened afresh: its first start reads the
    // tables.
    TrigDialog(-1, true, 10, "0");
    w->BtnTrigger->click();
    testsupport::CloseBox(w);
    QApplication::processEvents();
    ASSERT_FALSE(platform::WindowLoaded("graph2_frm"));
    w = Open();
    ASSERT_TRUE(w && w->m_bWaveOK && w->TrigOK);
    Amp().PushFault({sim::FaultKind::Silence}, 4);
    w->BtnStart->click();
    EXPECT_EQ(boxes.Numbers().mid(2), QStringList{"0001"});
    EXPECT_FALSE(w->RunFlag);
    EXPECT_TRUE(FramesOf("C1").isEmpty());
    Amp().ClearLog();
    w->BtnStart->click();
    EXPECT_EQ(FramesOf("42").size(), 10);
    EXPECT_TRUE(w->m_clsGraph2->GraphDataOK);
}

TEST_F(GraphFixture, ChannelTableCountBeyondWhatTheZeroRowsCanCarry) {
    Start(10);
    // The settings of an earlier opening: this opening's start reads the
    // tables, which now count more channels.
    Earlier({0, -1});
    sim::GraphSim gs;
    gs.channels = 200;
    Amp().SetGraph(0, gs);
    graph::graph2_frm* w = Open();
    w->BtnStart->click();
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
    EXPECT_EQ(Frames(), QStringList{"41 00"});
    EXPECT_FALSE(w->RunFlag);
}

TEST_F(GraphFixture, StopWhileWaitingStopsTheStationAndKeepsTheRecord) {
    Start(10);
    sim::GraphSim gs;
    gs.buffSize = 50;
    gs.busyPolls = 1;
    Amp().SetGraph(0, gs);
    graph::graph2_frm* w = Open();
    Set({0, -1});
    w->BtnStart->click();
    const double kept = w->m_clsGraph2->ACh(0, 25);
    ASSERT_TRUE(w->m_clsGraph2->GraphDataOK);
    // The next run waits for a trigger that never comes.
    gs.busyPolls = 1 << 30;
    gs.buffSize = 80;
    Amp().SetGraph(0, gs);
    Amp().ClearLog();
    During([&] { return FramesOf("C1 05").size() == 1 && FramesOf("41 02").size() > 3; },
           [&] { Press(w->BtnStop); });
    w->BtnStart->click();
    EXPECT_EQ(FramesOf("C1 06"), QStringList{"C1 061EA5"});
    EXPECT_EQ(Frames().last(), "C1 061EA5");
    EXPECT_FALSE(w->RunFlag);
    EXPECT_TRUE(w->StopReq);
    auto& m = *w->m_clsGraph2;
    EXPECT_EQ(m.BuffSize(), 50);
    EXPECT_EQ(m.ACh(0, 25), kept);
    EXPECT_TRUE(m.GraphDataOK);
    EXPECT_EQ(w->BtnStart->property("picture").toString(), "graphStartOff.bmp");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(GraphFixture, StopWhileReadingAbandonsTheHalfReadRecord) {
    Start(10);
    sim::GraphSim gs;
    gs.buffSize = 40;
    Amp().SetGraph(0, gs);
    graph::graph2_frm* w = Open();
    Set({1, -1});
    w->BtnStart->click();
    std::vector<double> kept;
    for (int j = 0; j < 40; ++j)
        kept.push_back(w->m_clsGraph2->ACh(0, j));
    gs.buffSize = 300;
    Amp().SetGraph(0, gs);
    Amp().ClearLog();
    During([&] { return FramesOf("42").size() >= 10; }, [&] { Press(w->BtnStop); });
    w->BtnStart->click();
    EXPECT_LT(FramesOf("42").size(), 20);
    EXPECT_TRUE(FramesOf("C1 06").isEmpty()); // the station had finished sampling
    auto& m = *w->m_clsGraph2;
    ASSERT_EQ(m.BuffSize(), 40);
    for (int j = 0; j < 40; ++j)
        ASSERT_EQ(m.ACh(0, j), kept[size_t(j)]);
    EXPECT_TRUE(m.GraphDataOK);
    EXPECT_FALSE(w->RunFlag);
    // Start works again, and nothing ran on in the background.
    Amp().ClearLog();
    gs.buffSize = 5;
    Amp().SetGraph(0, gs);
    w->BtnStart->click();
    EXPECT_EQ(FramesOf("42").size(), 5);
}

TEST_F(GraphFixture, LinkFailureAfterTheStartStopsTheArmedStation) {
    Start(15);
    sim::GraphSim gs;
    gs.busyPolls = 1 << 30;
    Amp().SetGraph(0, gs);
    graph::graph2_frm* w = Open();
    Set({0, -1});
    During([&] { return FramesOf("C1 05").size() == 1; },
           [&] {
               Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
           });
    w->BtnStart->click();
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
    EXPECT_EQ(Frames().last(), "C1 061EA5");
    EXPECT_FALSE(w->RunFlag);
    EXPECT_FALSE(w->m_clsGraph2->SaveMenu);
}

// Start pressed again while the run waits on the amplifier is refused as
// busy ("0210"); the run goes on undisturbed.
TEST_F(GraphFixture, SecondStartDuringARunIsRefusedAsBusy) {
    Start(10);
    sim::GraphSim gs;
    gs.buffSize = 20;
    gs.busyPolls = 20;
    Amp().SetGraph(0, gs);
    graph::graph2_frm* w = Open();
    Set({0, -1});
    During([&] { return FramesOf("41 02").size() > 3; }, [&] { Press(w->BtnStart); });
    w->BtnStart->click();
    EXPECT_EQ(boxes.Numbers(), QStringList{"0210"});
    EXPECT_EQ(FramesOf("C1 05").size(), 1);
    EXPECT_EQ(FramesOf("42").size(), 20);
    EXPECT_TRUE(w->m_clsGraph2->GraphDataOK);
}

TEST_F(GraphFixture, RepeatModeRunsUntilStopped) {
    Start(11);
    sim::GraphSim gs;
    gs.buffSize = 8;
    Amp().SetGraph(0, gs);
    graph::graph2_frm* w = Open();
    Set({0, -1});
    PickAt(w->CmbTrMode, 1);
    During([&] { return FramesOf("C1 05").size() == 3; }, [&] { Press(w->BtnStop); });
    w->BtnStart->click();
    EXPECT_EQ(FramesOf("C1 00").size(), 3); // the whole set-up each time
    EXPECT_FALSE(w->RunFlag);
    EXPECT_EQ(FramesOf("C1 06").size(), 1);
}

// The window closed during a run, by its close box or by Quit: the run
// ends at its next check and touches nothing more; the armed station is
// stopped once the wait is over, and then the window goes.
TEST_F(GraphFixture, ClosingDuringARunStopsItAndTouchesNothingMore) {
    for (const char* how : {"close box", "Quit"}) {
        SCOPED_TRACE(how);
        TearDown();
        Start(10);
        sim::GraphSim gs;
        gs.busyPolls = 1 << 30;
        Amp().SetGraph(0, gs);
        // The settings of an earlier opening: this is the window's first run.
        Earlier({0, -1});
        graph::graph2_frm* w = Open();
        During([&] { return FramesOf("C1 05").size() == 1; },
               [&] {
                   if (QLatin1String(how) == QLatin1String("Quit"))
                       Press(w->BtnQuit);
                   else
                       testsupport::CloseBox(w);
               });
        w->BtnStart->click();
        EXPECT_FALSE(platform::WindowLoaded("graph2_frm"));
        ASSERT_TRUE(Until([&] { return !win; })) << "the window was not deleted";
        EXPECT_EQ(Frames().last(), "C1 061EA5") << Frames().join(',').toStdString();
        EXPECT_EQ(FramesOf("C1 06").size(), 1);
        const int n = Frames().size();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(Frames().size(), n);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
        // That was the window's first run, which marks the settings busy while
        // it rebuilds them: the next opening can open its settings all the same.
        int dialogs = 0;
        OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
            ++dialogs;
            d.BtnCancel->click();
        });
        w = Open();
        ASSERT_TRUE(w);
        w->BtnWave->click();
        EXPECT_EQ(dialogs, 1);
    }
}

// The machine name is typed while a run waits for the amplifier to sample:
// the box takes it (no "0210"), and Stop then ends the run.
TEST_F(GraphFixture, TheMachineNameIsTypedDuringARun) {
    Start(10);
    sim::GraphSim gs;
    gs.busyPolls = 1 << 30;
    Amp().SetGraph(0, gs);
    graph::graph2_frm* w = Open();
    Set({0, -1});
    testsupport::ActivateAndFocus(main);
    QWidget* focused = nullptr;
    During([&] { return FramesOf("C1 05").size() == 1 && FramesOf("41 02").size() > 3; },
           [&] {
               Press(w->txtHardName);
               focused = QApplication::focusWidget();
               testsupport::TypeText(w->txtHardName, QStringLiteral("Press 7"));
               Press(w->BtnStop);
           });
    w->BtnStart->click();
    EXPECT_EQ(focused, w->txtHardName);
    EXPECT_EQ(w->txtHardName->text(), "Press 7");
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    EXPECT_EQ(Frames().last(), "C1 061EA5");
    EXPECT_FALSE(w->RunFlag);
}

TEST_F(GraphFixture, MultiAxisRunMergesTheChannelsOfEachAxis) {
    Start(13);
    for (int st : {1, 2, 3}) {
        sim::GraphSim gs;
        gs.buffSize = 30;
        gs.codes = {0, 1, 2, 3, 3 + st}; // a different fifth channel per axis
        Amp().SetGraph(st, gs);
    }
    sslink::Link().StaNoMode = 1;
    graph::graph2_frm* w = Open();
    // Channel 1 on axis 1, channel 2 on axis 2, the trigger on axis 2.
    Set({4, 1}, {-1, -1, -1, -1}, {-1, true, 10, "0", 2}, {1, 2});
    w->BtnStart->click();
    ASSERT_TRUE(boxes.shown.isEmpty())
        << boxes.Numbers().join(' ').toStdString() << boxes.shown.value(0).text.toStdString();
    std::vector<int> starts;
    QStringList trig1, trig2;
    for (const sim::LogEntry& e : Amp().Log()) {
        if (e.cmd == "C1" && e.data == "051EA5")
            starts.push_back(e.station);
        if (e.cmd == "C1" && e.data.startsWith("02"))
            (e.station == 1 ? trig1 : trig2) << QString::fromLatin1(e.data);
    }
    EXPECT_EQ(starts, (std::vector<int>{1, 2})); // the trigger axis last
    EXPECT_EQ(trig1, QStringList{"0200F1"});     // no source: the other axis runs free
    EXPECT_EQ(trig2, QStringList{"0200FF"});
    const sim::GraphSim a1 = Amp().Graph(1), a2 = Amp().Graph(2);
    auto& m = *w->m_clsGraph2;
    ASSERT_TRUE(m.GraphDataOK);
    for (int j = 0; j < 30; ++j) {
        // Channel code 4 counts a tenth of its unit (graphAna.dat).
        ASSERT_NEAR(m.ACh(0, j), a1.a1[size_t(j)] * 0.1, 1e-4) << j;
        ASSERT_EQ(m.ACh(1, j), a2.a2[size_t(j)]) << j;
    }
    EXPECT_NE(a1.a1[7], Amp().Graph(2).a1[7]); // the axes do differ
    EXPECT_TRUE(FramesOf("C1 06").isEmpty());
    EXPECT_FALSE(w->RunFlag);
}

TEST_F(GraphFixture, OtherAxesTakeTheTriggerAxissInstant) {
    // Both axes jog up to 2000 r/min at once; axis 2's speed rising through
    // 1000 r/min triggers, and axis 1 ("F0") takes its trigger then.
    Start(13);
    for (int st : {1, 2}) {
        sim::GraphSim gs;
        gs.buffSize = 100;
        Amp().SetGraph(st, gs);
        Jog(st, 2000, 400);
    }
    sslink::Link().StaNoMode = 1;
    graph::graph2_frm* w = Open();
    Set({1, 1}, {-1, -1, -1, -1}, {1, true, 50, "1000", 2}, {1, 2});
    auto& m = *w->m_clsGraph2;
    During([&] { return Amp().Graph(1).phase == 1 && Amp().Graph(2).phase == 1; },
           [&] { Forward({1, 2}, true); });
    w->BtnStart->click();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    QStringList fields;
    for (const sim::LogEntry& e : Amp().Log())
        if (e.cmd == "C1" && e.data.startsWith("03"))
            fields << QString::number(e.station) + ":" + QString::fromLatin1(e.data.mid(2));
    EXPECT_EQ(fields, (QStringList{"1:40F0", "2:4001"}));
    ASSERT_TRUE(m.GraphDataOK);
    EXPECT_LT(m.ACh(1, 49), 1000);
    EXPECT_GE(m.ACh(1, 50), 1000);
    int cross = 0;
    while (cross < 100 && m.ACh(0, cross) < 1000)
        ++cross;
    EXPECT_NEAR(cross, 50, 1);
    EXPECT_EQ(Amp().Graph(1).trigIndex, 50);
}

TEST_F(GraphFixture, UnitAxesRunInAFreshSession) {
    // Nothing has read the unit's list of axes yet (no setting dialog was
    // opened): the run reads it when it needs the axis's place in it.
    Start(12, {0, 1, 2, 3}, {1, 2, 3});
    for (int st : {1, 2, 3}) {
        sim::GraphSim gs;
        gs.buffSize = 10;
        Amp().SetGraph(st, gs);
    }
    sslink::Link().StaNoMode = 1;
    sslink::Sys().UnitStaNo = "0";
    // Set at an earlier opening: channel 1 and the trigger on axis 2; the
    // unit's list is read afresh in this session.
    Earlier({0, -1}, {-1, -1, -1, -1}, {-1, true, 10, "0", 2}, {2, -1});
    sslink::Sys().UnitStaList = {};
    graph::graph2_frm* w = Open();
    w->BtnStart->click();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    EXPECT_TRUE(w->m_clsGraph2->GraphDataOK);
    EXPECT_EQ(Amp().Graph(2).starts, 1);
    EXPECT_EQ(sslink::Sys().UnitStaList[2], "2");
    EXPECT_FALSE(w->RunFlag);
}

TEST_F(GraphFixture, UnitAxesStopByTheirPlaceInTheUnitsList) {
    // The unit lists the axes' stations from its second entry on.
    Start(12, {0, 1, 2, 3}, {1, 2, 3});
    for (int st : {1, 2, 3}) {
        sim::GraphSim gs;
        gs.buffSize = 10;
        gs.busyPolls = st == 1 ? 1 << 30 : 2; // axis 1 never finishes
        Amp().SetGraph(st, gs);
    }
    sslink::Link().StaNoMode = 1;
    sslink::Sys().UnitStaNo = "0";
    graph::graph2_frm* w = Open();
    // Channel 1 on axis 1, digital 3 and the trigger on axis 3.
    Set({0, -1}, {-1, -1, 0, -1}, {-1, true, 10, "0", 3}, {1, -1}, {-1, -1, 3, -1});
    // Both axes are started (pass 1), then the wait for axis 1 is stopped.
    During([&] { return FramesOf("C1 05").size() == 2 && FramesOf("41 02").size() > 6; },
           [&] { Press(w->BtnStop); });
    w->BtnStart->click();
    std::vector<int> started, stopped;
    for (const sim::LogEntry& e : Amp().Log()) {
        if (e.cmd == "C1" && e.data == "051EA5")
            started.push_back(e.station);
        if (e.cmd == "C1" && e.data == "061EA5")
            stopped.push_back(e.station);
    }
    EXPECT_EQ(started, (std::vector<int>{1, 3}));
    EXPECT_EQ(stopped, (std::vector<int>{1, 3}));
    EXPECT_FALSE(w->RunFlag);
    EXPECT_TRUE(boxes.shown.isEmpty());

    // An axis the unit does not list is not started; the one before it is
    // stopped again. Channel 1 on axis 2 and channel 2 on axis 7, kept from
    // an opening when the unit listed axis 7.
    testsupport::CloseBox(w);
    QApplication::processEvents();
    ASSERT_FALSE(platform::WindowLoaded("graph2_frm"));
    Kept({0, 1}, {-1, -1, 0, -1}, {-1, true, 10, "0", 3}, {2, 7});
    w = Open();
    ASSERT_TRUE(w);
    Amp().ClearLog();
    w->BtnStart->click();
    started.clear();
    stopped.clear();
    for (const sim::LogEntry& e : Amp().Log()) {
        if (e.cmd == "C1" && e.data == "051EA5")
            started.push_back(e.station);
        if (e.cmd == "C1" && e.data == "061EA5")
            stopped.push_back(e.station);
    }
    EXPECT_EQ(started, std::vector<int>{2});
    EXPECT_EQ(stopped, std::vector<int>{2});
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"}) << boxes.shown.value(1).text.toStdString();
    EXPECT_FALSE(w->RunFlag);
}

TEST_F(GraphFixture, BufferSizeOutOfRangeStartsNothing) {
    for (int size : {0, 32768, 65535}) {
        SCOPED_TRACE(size);
        TearDown();
        Start(10);
        sim::GraphSim gs;
        gs.buffSize = size;
        Amp().SetGraph(0, gs);
        graph::graph2_frm* w = Open();
        Set({0, -1});
        w->BtnStart->click();
        EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
        EXPECT_TRUE(FramesOf("C1").isEmpty());
        EXPECT_FALSE(w->RunFlag);
        EXPECT_FALSE(w->m_clsGraph2->GraphDataOK);
        boxes.shown.clear();
    }
}

TEST_F(GraphFixture, ScaleButtonsAfterARun) {
    Start(10);
    sim::GraphSim gs;
    gs.buffSize = 200;
    Amp().SetGraph(0, gs);
    graph::graph2_frm* w = Open();
    Set({1, -1}, {0, -1, -1, -1});
    w->BtnStart->click();
    ASSERT_TRUE(w->m_clsGraph2->GraphDataOK);
    EXPECT_FALSE(w->BtnGraphUp[1]->isEnabled()); // channel 2 is off
    ASSERT_TRUE(w->BtnGraphUp[0]->isEnabled() && w->BtnGraphDown[2]->isEnabled());
    // The motor's speed rises to about 3000: scale and zero line follow it.
    w->BtnYOptimaze->click();
    // The optimised scales are what a rejected entry falls back to.
    EXPECT_EQ(w->YDivLast[0], w->CmbYDiv(0)->currentText());
    const sim::GraphSim took = Amp().Graph(0);
    const auto [lo, hi] = std::minmax_element(took.a1.begin(), took.a1.end());
    const double c = std::nearbyint((*hi - *lo) * 1.2 / 10 + 0.9);
    const double d = c <= 10 ? c : std::ceil(c / 5) * 5;
    EXPECT_EQ(w->CmbYDiv(0)->currentText(), QString::number(d));
    EXPECT_EQ(w->lblCH1Zero[size_t(w->m_clsGraph2->GraphZeroPos[0])]->text(), "0");
    const int z = w->m_clsGraph2->GraphZeroPos[0];
    w->BtnGraphUp[0]->click();
    EXPECT_EQ(w->m_clsGraph2->GraphZeroPos[0], std::max(z - 1, 0));
    w->BtnGraphDown[2]->click();
    EXPECT_EQ(w->m_clsGraph2->GraphZeroPos[2], 7);
}
