// The graph model: its start values, buffer sizing, sample access, scroll
// range, the kept and the multi-station records, and the cursor statistics.
#include "graph/clsgraph2.h"
#include "graph/graphstate.h"
#include "testdisplay.h"

#include <gtest/gtest.h>

#include <cmath>

using graph::clsGraph2;

TEST(GraphModel, FreshInstanceAndInitColours) {
    clsGraph2 m;
    EXPECT_EQ(m.GraphTrigPos, -1);
    EXPECT_EQ(m.TrigPos, -1);
    EXPECT_EQ(m.TrigSrc, -1);
    EXPECT_TRUE(m.TrigUp);
    EXPECT_TRUE(m.ChainHOn && m.ChainVOn);
    EXPECT_TRUE(m.LoadMenu);
    EXPECT_FALSE(m.SaveMenu || m.PrintMenu);
    EXPECT_EQ(m.GraphZeroPos, (std::array<int, 3>{5, 5, 6}));
    EXPECT_EQ(m.YDiv, (std::array<double, 2>{1.0, 1.0}));
    EXPECT_EQ(clsGraph2::ColorMAX, 10);

    TestDisplay d(401, 300);
    m.Init(&d, "GRAPH2_FILE", 0);
    EXPECT_EQ(m.AChColorName(0), "White");
    EXPECT_EQ(m.AChColorName(1), "Green");
    EXPECT_EQ(m.DChColorName(0), "Red");
    EXPECT_EQ(m.DChColorName(3), "Cyan");
    EXPECT_EQ(m.DChColorRGB(1), 255 + 65536 * 255); // magenta
    // Thirds of the plot's outer size, halves to even.
    EXPECT_EQ(m.CursorPosH, (std::array<int, 2>{134, 267}));
    EXPECT_EQ(m.CursorPosV, (std::array<int, 2>{100, 200}));

    clsGraph2 sim;
    sim.Init(&d, "MSIM_GRAPH_FILE", 1);
    EXPECT_EQ(sim.AChColorName(1), "Yellow");
    EXPECT_EQ(sim.DChColorName(0), "Blue");

    // A colour number outside the table (a damaged stored setting) reads as
    // black with no name, as the plot draws it.
    for (int bad : {-1, clsGraph2::ColorMAX, 1000}) {
        sim.AChColor[0] = bad;
        EXPECT_EQ(sim.AChColorName(0), "") << bad;
        EXPECT_EQ(sim.AChColorRGB(0), 0) << bad;
        EXPECT_EQ(clsGraph2::ColorOf(bad), QColor(Qt::black)) << bad;
    }
}

TEST(GraphModel, SizingAndSampleAccess) {
    clsGraph2 m;
    m.SetBuffSize(2000);
    EXPECT_EQ(m.AnalogLast(), 2999);
    EXPECT_EQ(m.TimeSum(1999), 0.0);
    EXPECT_THROW(m.TimeSum(2000), std::out_of_range);
    EXPECT_THROW(m.DCh(3, 2000), std::out_of_range);
    m.SetACh(0, 2999, 7.5);
    EXPECT_EQ(m.ACh(0, 5000), 7.5); // beyond the array: the last element
    m.SetACh(1, 2.5, 1.0);          // index halves to even: 2
    EXPECT_EQ(m.ACh(1, 2), 1.0);
    EXPECT_EQ(m.ACh(1, 3.5), 0.0);
    // A negative count is only stored.
    m.SetBuffSize(-1);
    EXPECT_EQ(m.BuffSize(), -1);
    EXPECT_EQ(m.AnalogLast(), 2999);

    struct {
        double stored;
        int read;
    } yd[] = {{2.5, 2}, {3.5, 4}, {1.0, 1}, {-2.5, -2}};
    for (auto c : yd) {
        m.YDiv[0] = c.stored;
        EXPECT_EQ(m.GraphYDiv(0), c.read) << c.stored;
    }
}

TEST(GraphModel, ScrollRange) {
    struct {
        double last;
        int timeDev, expect;
    } cases[] = {{990, 100, 0}, {2000, 100, 11}, {50, 100, -9}, {999.9, 10, 90}};
    for (auto c : cases) {
        clsGraph2 m;
        m.SetBuffSize(2);
        m.SetTimeSum(1, c.last);
        m.TimeDev = c.timeDev;
        EXPECT_EQ(m.HScrollMax(), c.expect) << c.last;
    }
    clsGraph2 empty;
    EXPECT_EQ(empty.HScrollMax(), 0);
}

TEST(GraphModel, StopPutsBackTheKeptRecordWithItsCount) {
    clsGraph2 m;
    m.SetBuffSize(3);
    for (int i = 0; i < 3; ++i) {
        m.SetACh(0, i, i + 1.0);
        m.SetDCh(2, i, i % 2);
        m.SetTimeSum(i, i * 0.5);
    }
    m.GraphTrigPos = 30;
    m.BefDataStr();
    // A run with another count starts and is stopped half-way.
    m.SetBuffSize(10);
    m.SetACh(0, 0, 99);
    m.GraphTrigPos = 70;
    m.BefDataSet();
    ASSERT_EQ(m.BuffSize(), 3);
    EXPECT_EQ(m.GraphTrigPos, 30);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.ACh(0, i), i + 1.0);
        EXPECT_EQ(m.DCh(2, i), i % 2);
        EXPECT_EQ(m.TimeSum(i), i * 0.5);
    }
}

TEST(GraphModel, MultiStationStoreTakesEachChannelFromItsStation) {
    auto& g = graph::Graph();
    g.Reset();
    clsGraph2 m(13);
    m.SetBuffSize(2);
    g.AChStaSel[0][0] = 1;
    g.AChStaSel[1][0] = 2;
    g.DChStaSel[0][0] = 2;
    // Station 1's upload, then station 2's.
    m.SetACh(0, 0, 11);
    m.SetACh(1, 0, 12);
    m.SetDCh(0, 0, 1);
    m.GrpDtStre(1);
    m.SetACh(0, 0, 21);
    m.SetACh(1, 0, 22);
    m.SetDCh(0, 0, 0);
    m.SetDCh(1, 0, 1);
    m.GrpDtStre(2);
    m.SetACh(0, 0, 0);
    m.SetACh(1, 0, 0);
    m.GrpDtRet();
    EXPECT_EQ(m.ACh(0, 0), 11);
    EXPECT_EQ(m.ACh(1, 0), 22);
    EXPECT_EQ(m.DCh(0, 0), 0); // station 2 owns digital 0
    EXPECT_EQ(m.DCh(1, 0), 1); // unassigned: the last station wins

    // Every station -1: every channel copied from the one station.
    g.Reset();
    m.SetACh(0, 1, 5);
    m.SetDCh(3, 1, 1);
    m.GrpDtStre(4);
    m.SetACh(0, 1, 0);
    m.SetDCh(3, 1, 0);
    m.GrpDtRet();
    EXPECT_EQ(m.ACh(0, 1), 5);
    EXPECT_EQ(m.DCh(3, 1), 1);
    g.Reset();
}

TEST(GraphModel, CursorStatisticsThroughTheLibrary) {
    clsGraph2 m;
    m.SetBuffSize(4);
    const double v[4] = {3, -4, 1, 2};
    for (int i = 0; i < 4; ++i)
        m.SetACh(1, i, v[i]);
    double mx = -1, mn = -1, rms = -1;
    graph::SetCursorLibName("filtcalc.dll");
    m.ReCalc(1, 0, 1, mx, mn, rms);
    EXPECT_EQ(mx, 3);
    EXPECT_EQ(mn, -4);
    EXPECT_NEAR(rms, std::sqrt(12.5), 1e-12);
    // A library that cannot be found: all three results 0, no message.
    graph::SetCursorLibName("nosuchlib.dll");
    mx = mn = rms = 9;
    m.ReCalc(1, 0, 3, mx, mn, rms);
    EXPECT_EQ(mx, 0);
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(rms, 0);
    graph::SetCursorLibName("filtcalc.dll");
}

TEST(GraphModel, StartUpResetOfTheStoredSettings) {
    auto& r = graph::Graph().GraphSetTbl[3];
    r.SetFlag = {1, 1};
    r.AnaCh = {4, 5};
    r.TrgSrcText = "7";
    r.TrModeText = "Repeat";
    graph::GraphSetTblReset();
    EXPECT_EQ(r.SetFlag, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(r.AnaCh, (std::array<int, 2>{-1, -1}));
    EXPECT_EQ(r.AnaStaText[1][0], "-1");
    EXPECT_EQ(r.TrgSrcText, "");
    EXPECT_EQ(r.TrModeText, "");
    EXPECT_EQ(r.TrgLevOn, -1);
    EXPECT_EQ(r.TrgUp, 0);
}
