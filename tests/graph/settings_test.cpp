// The channel name tables read from the simulated amplifier and the system
// folder, and the channel and trigger settings the window builds from them.
#include "graph/graphcodes.h"
#include "graphfixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

using namespace graphtest;

TEST(GraphCodes, ChannelTriggerAndLevelCodes) {
    EXPECT_EQ(graph::AnaCode(0x11), "00");
    EXPECT_EQ(graph::AnaCode(0x12), "01");
    EXPECT_EQ(graph::AnaCode(0x2A), "19");
    EXPECT_EQ(graph::AnaCode(0x05), "F4"); // below 11h: last two digits
    EXPECT_EQ(graph::SigCode("05", false), "05");
    EXPECT_EQ(graph::SigCode("0C", false), "0C");
    EXPECT_EQ(graph::SigCode("03", true), "83");
    EXPECT_EQ(graph::SigCode("05", true), "85");
    const struct { int pos; const char* digit; } pos[] = {
        {10, "8"}, {20, "7"}, {50, "4"}, {90, "0"}, {15, "7"}};
    for (const auto& c : pos)
        EXPECT_EQ(graph::TrigPosDigit(c.pos), c.digit) << c.pos;
    const struct { double level, scale; bool ok; const char* hex; } lev[] = {
        {100, 0.5, true, "00C8"}, {-1.5, 0.5, true, "FFFD"}, {1.25, 0.5, true, "0002"},
        {1.75, 0.5, true, "0004"}, {70000, 1, true, "1170"}, {0, 1, true, "0000"},
        {1, 0, false, ""}, {1e12, 1e-3, false, ""}};
    for (const auto& c : lev) {
        QByteArray out;
        EXPECT_EQ(graph::TrigLevHex(c.level, c.scale, out), c.ok) << c.level << " " << c.scale;
        if (c.ok) {
            EXPECT_EQ(out, c.hex) << c.level;
        }
    }
}

namespace {

class GraphTables : public GraphFixture {
  protected:
    graph::graph2_frm* OpenWith(std::vector<int> codes) {
        Start(10);
        sim::GraphSim gs;
        gs.channels = int(codes.size());
        gs.codes = codes;
        Amp().SetGraph(0, gs);
        return Open();
    }
    // The channel and trigger dialogs, worked through their controls.
    void WaveOk(std::array<int, 2> ana, std::array<int, 4> dig, bool ok = true) {
        WaveDialog(ana, dig, ok);
    }
    void TrigOk(int src, bool up, int pos, double level, bool ok = true) {
        TrigDialog(src, up, pos, QString::number(level), ok);
    }
    // Channel 07h named with the whole 24 characters of its field, of which
    // the program takes the first 22 ("Command pulse frequenc").
    void LongChannelName() {
        QFile f(folder.File(QStringLiteral("anainf2.dat")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        const qsizetype at = bytes.indexOf("\n07 ");
        ASSERT_GE(at, 0);
        bytes.replace(at + 4, 24, "Command pulse frequency.");
        folder.Write(QStringLiteral("anainf2.dat"), bytes);
    }
    // The channel tables read as the channel dialog's first opening reads
    // them; true when the dialog then opened (the script cancels it).
    bool ReadTables() {
        bool shown = false;
        OnDialog<graph::graph2Sel_frm>([&shown](graph::graph2Sel_frm& d) {
            shown = true;
            d.BtnCancel->click();
        });
        win->BtnWave->click();
        QCoreApplication::processEvents();
        qDeleteAll(scripts_.children()); // the script of a dialog that did not open
        return shown;
    }
};

} // namespace

TEST_F(GraphTables, ReadJoinsTheAmplifiersChannelsWithTheFiles) {
    graph::graph2_frm* w = OpenWith({0, 0x80, 7});
    LongChannelName();
    Amp().ClearLog();
    ASSERT_TRUE(ReadTables());
    EXPECT_EQ(Frames(), (QStringList{"41 00", "41 11", "41 12", "41 13", "41 04"}));
    const auto& g = graph::Graph();
    EXPECT_EQ(g.AnaChCount, 3);
    const graph::AnaChRec& a = g.AnaChTbl[0x80];
    EXPECT_EQ(a.ChName, "Analog speed input");
    EXPECT_EQ(a.ChUnit, "mV");
    EXPECT_EQ(a.YDivDef, "1000");
    EXPECT_EQ(a.ChDataNo, 0x12);
    EXPECT_EQ(a.ChScale, 1.0f);
    EXPECT_EQ(a.YDivList, "100\t200\t500\t1000\t2000\t5000");
    EXPECT_EQ(a.LevList, "0\t1000\t5000");
    EXPECT_EQ(g.AnaChTbl[7].ChName, "Command pulse frequenc"); // 22 characters
    EXPECT_EQ(g.AnaChTbl[7].ChScale, 0.01f);
    EXPECT_TRUE(g.AnaChTbl[1].ChName.isEmpty()); // not offered by this amplifier
    // Signals: the blank record is skipped, bits are two hexadecimal digits.
    ASSERT_EQ(g.DiSigList.size(), 2u);
    EXPECT_EQ(g.DiSigList[1].SigName, "ZSP ");
    EXPECT_EQ(g.DiSigList[1].SigBit, "0A");
    ASSERT_EQ(g.DoSigList.size(), 1u);
    EXPECT_EQ(g.DoSigList[0].SigBit, "03");
    EXPECT_EQ(w->ModelName, "SV10");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(GraphTables, NoChannelsAndRepeatedOrMissingScaleLines) {
    ASSERT_TRUE(OpenWith({}));
    // Code 00 with two lines only keeps a zero scale; a fourth line of a
    // code sets its scale while it is still zero.
    folder.Write("graphAna.dat", "00 1\t2\r\n00 5\t10\r\n01 1\r\n01 2\r\n01 0\r\n01 0.25\r\n");
    Amp().ClearLog();
    ASSERT_TRUE(ReadTables());
    EXPECT_EQ(Frames(), (QStringList{"41 00", "41 04"}));
    const auto& g = graph::Graph();
    EXPECT_EQ(g.AnaChCount, 0);
    EXPECT_EQ(g.AnaChTbl[0].YDivList, "5\t10");
    EXPECT_EQ(g.AnaChTbl[0].ChScale, 0.0f);
    EXPECT_EQ(g.AnaChTbl[1].ChScale, 0.25f);
    EXPECT_TRUE(g.AnaChTbl[0].ChName.isEmpty());
}

TEST_F(GraphTables, DamagedFilesAreReportedAndChangeNothing) {
    // The amplifier offers channel 0 (in the shipped anainf2.dat) or 0Ah
    // (not there unless a case puts it there); the message names the error.
    const struct {
        const char* file;
        QByteArray bytes;
        int code, error;
        const char* why;
    } cases[] = {
        {"graphAna.dat", "00 1\r\n0\r\n", 0, 5, "a line shorter than three characters"},
        {"graphAna.dat", "ZZ 1\r\n", 0, 13, "a code that is not hexadecimal"},
        {"graphAna.dat", "-1x", 0, 13, "a code with a sign"},
        {"graphAna.dat", "+1 1\r\n", 0, 13, "a code with a plus sign"},
        {"graphAna.dat", " 1 1\r\n", 0, 13, "a code with a leading blank"},
        {"anainf2.dat", QByteArray("0a ").append(QByteArray(36, ' ')).append("\r\n"), 0x0A, 62,
         "the channel's code only in lower case"},
        {"sigin.dat", QByteArray("SON 00\r\n").repeated(257), 0, 9, "a 257th signal"},
        {"sigin.dat", "SON xx\r\n", 0, 13, "a bit number that is no number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        graph::graph2_frm* w = OpenWith({c.code});
        graph::Graph().AnaChTbl[5].ChName = "kept";
        folder.Write(c.file, c.bytes);
        EXPECT_FALSE(ReadTables());
        EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
        if (!boxes.shown.isEmpty()) {
            EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral(":%1").arg(c.error)))
                << boxes.shown[0].text.toStdString();
        }
        EXPECT_EQ(graph::Graph().AnaChTbl[5].ChName, "kept");
        EXPECT_TRUE(w->ModelName.isEmpty());
        boxes.shown.clear();
        TearDown();
    }
    // A missing file is reported the same way.
    ASSERT_TRUE(OpenWith({0}));
    QFile::remove(folder.File("anainf2.dat"));
    EXPECT_FALSE(ReadTables());
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
}

// The amplifier's channel count and channel code take hexadecimal digits
// only: a sign would name an entry before the tables.
TEST_F(GraphTables, AmplifierCountOrCodeWithASignIsRefused) {
    const struct {
        int before; // good answers before the damaged one
        QByteArray data;
    } cases[] = {{0, "-001"}, {1, "00-1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.constData());
        ASSERT_TRUE(OpenWith({0x0A}));
        // The code file names "-1", so only the reader stands in the way.
        folder.Write("anainf2.dat", QByteArray("-1 Bad").leftJustified(39, ' ') + "\r\n");
        graph::Graph().AnaChTbl[5].ChName = "kept";
        if (c.before > 0)
            Amp().PushFault({}, c.before);
        Amp().PushFault({sim::FaultKind::Data, 'A', 0, c.data});
        EXPECT_FALSE(ReadTables());
        EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
        if (!boxes.shown.isEmpty()) {
            EXPECT_TRUE(boxes.shown[0].text.endsWith(":13")) << boxes.shown[0].text.toStdString();
        }
        EXPECT_EQ(graph::Graph().AnaChTbl[5].ChName, "kept");
        boxes.shown.clear();
        TearDown();
    }
}

TEST_F(GraphTables, ChannelDialogBuildsTheSettingString) {
    // Channel codes 0, 1, 7 at data numbers 11h, 12h, 13h.
    const struct {
        std::array<int, 2> ana;
        std::array<int, 4> dig;
        const char* str;
        bool on;
    } cases[] = {
        {{-1, -1}, {-1, -1, -1, -1}, "FFFFFFFFFFFF", false},
        {{-1, -1}, {0, -1, -1, -1}, "00FFFFFFFFFF", true},
        {{-1, -1}, {-1, 1000, 1, -1}, "FF830AFFFFFF", true},
        {{1, 0}, {-1, -1, -1, -1}, "FFFFFFFF0100", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.str);
        graph::graph2_frm* w = OpenWith({0, 1, 7});
        // A record on screen, opened from a graph file.
        FileItem(0, QStringLiteral(GRAPH_TEST_FILES "/small10.gpf"));
        ASSERT_TRUE(w->m_clsGraph2->GraphDataOK);
        WaveOk(c.ana, c.dig);
        w->BtnWave->click();
        EXPECT_EQ(w->ChSetStr, c.str);
        EXPECT_EQ(w->m_bWaveOK, c.on);
        EXPECT_FALSE(w->m_clsGraph2->GraphDataOK);
        EXPECT_TRUE(w->m_bAnaOK);
        EXPECT_EQ(w->lblHardName2->text(), "SV10");
        if (c.ana[0] == -1) {
            EXPECT_EQ(w->LblCh[0]->text(), graph::Graph().ChSelText[10]);
        }
        TearDown();
    }
}

TEST_F(GraphTables, ChannelLabelsScaleListsCancelAndBusy) {
    graph::graph2_frm* w = OpenWith({0, 1, 7});
    LongChannelName();
    // Every channel list shows its longest entry whole ("Command pulse
    // frequenc"), the colour lists and buttons beside it inside the dialog.
    int opened = 0;
    OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
        ++opened;
        for (QComboBox* c : d.findChildren<QComboBox*>()) {
            if (!c->isVisibleTo(&d))
                continue;
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            const QRect text =
                c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            for (int i = 0; i < c->count(); ++i)
                EXPECT_LE(c->fontMetrics().horizontalAdvance(c->itemText(i)), text.width())
                    << c->itemText(i).toStdString();
            EXPECT_TRUE(d.rect().contains(c->geometry()));
        }
        for (QPushButton* b : {d.BtnOK, d.BtnCancel})
            EXPECT_TRUE(d.rect().contains(b->geometry()));
        d.BtnCancel->click();
    });
    {
        // A click on the button while its first opening reads the tables
        // (the settings are busy) opens nothing.
        bool clicked = false;
        testsupport::AtFirstWait during([&] {
            w->BtnWave->click();
            clicked = true;
        });
        w->BtnWave->click();
        EXPECT_TRUE(clicked);
    }
    EXPECT_EQ(opened, 1);
    WaveOk({7, -1}, {1, -1, -1, -1});
    w->m_clsGraph2->GraphZeroPos = {1, 1, 1};
    testsupport::FocusOn(w->lblClick[1]);
    w->BtnWave->click();
    EXPECT_EQ(w->LblCh[0]->text(), "Command pu"); // ten characters after the dialog
    EXPECT_EQ(w->LblDigital[0]->text(), "ZSP");
    EXPECT_EQ(w->LblChScl[0]->text(), "kpps" + w->DivSuffix);
    QComboBox* box = w->CmbYDiv(0);
    ASSERT_EQ(box->count(), 6);
    EXPECT_EQ(box->itemText(5), "500");
    EXPECT_EQ(box->currentText(), "100");
    EXPECT_EQ(w->YDivLast[0], "100");
    EXPECT_TRUE(box->isEnabled() && w->BtnGraphUp[0]->isEnabled());
    EXPECT_FALSE(w->CmbYDiv(1)->isEnabled());
    EXPECT_EQ(w->m_clsGraph2->GraphZeroPos, (std::array<int, 3>{5, 1, 6}));
    // OK without changing the analog choice keeps the scale the user set.
    TypeAndEnter(box, "20");
    WaveOk({7, -1}, {-1, -1, -1, -1});
    w->BtnWave->click();
    EXPECT_EQ(box->currentText(), "20");
    EXPECT_EQ(w->ChSetStr, "FFFFFFFF02FF");
    // Cancel and a click while busy change nothing.
    WaveOk({0, 0}, {0, 0, 0, 0}, false);
    w->BtnWave->click();
    EXPECT_EQ(w->ChSetStr, "FFFFFFFF02FF");
    EXPECT_EQ(w->m_clsGraph2->AChSel, (std::array<int, 2>{7, -1}));
    // A setting kept from an opening on another amplifier that this one
    // does not offer shows as off at the next opening.
    auto reopen = [&](std::array<int, 2> ana, std::array<int, 4> dig) {
        testsupport::CloseBox(w);
        QCoreApplication::processEvents();
        ASSERT_FALSE(platform::WindowLoaded("graph2_frm"));
        Kept(ana, dig);
        w = Open();
        ASSERT_TRUE(w);
    };
    reopen({5, -1}, {7, -1, -1, -1});
    EXPECT_EQ(w->ChSetStr, "FFFFFFFFFFFF");
    EXPECT_FALSE(w->m_bWaveOK);
    // The stored setting shows the whole name.
    reopen({7, -1}, {-1, -1, -1, -1});
    EXPECT_EQ(w->LblCh[0]->text(), "Command pulse frequenc");
    // Whole in its two-line box.
    EXPECT_LE(w->LblCh[0]->heightForWidth(w->LblCh[0]->width()), w->LblCh[0]->height());
}

TEST_F(GraphTables, TriggerDialogBuildsTheTriggerStrings) {
    const struct {
        int src;
        bool up;
        int pos;
        double level;
        const char* str;
        const char* lev;
        const char* label;
    } cases[] = {
        {-1, true, -1, 0, "00FF", "", ""},
        {1001, true, 50, 0, "400A", "", ""},
        {2000, false, 90, 0, "0183", "", ""},
        {1, true, 10, 100, "8001", "0064", "100 r/min"},
        {7, true, 10, -1.5, "8002", "FF6A", "-1.5 kpps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.str);
        graph::graph2_frm* w = OpenWith({0, 1, 7});
        TrigOk(c.src, c.up, c.pos, c.level);
        w->BtnTrigger->click();
        EXPECT_EQ(w->TrigSetStr, c.str);
        EXPECT_EQ(w->TrigLevStr, c.lev);
        EXPECT_EQ(w->lblTrig[1]->text(), c.label);
        EXPECT_TRUE(w->TrigOK);
        EXPECT_EQ(w->picTrig->pixmap().isNull(), c.src == -1);
        TearDown();
    }
}

TEST_F(GraphTables, UnscalableLevelAndCancelKeepThePreviousTrigger) {
    graph::graph2_frm* w = OpenWith({0, 1, 7});
    TrigOk(1, true, 10, 100);
    w->BtnTrigger->click();
    ASSERT_EQ(w->TrigSetStr, "8001");
    TrigOk(-1, true, 0, 0, false);
    testsupport::FocusOn(w->lblTrig[0]);
    w->BtnTrigger->click();
    EXPECT_EQ(w->TrigSetStr, "8001");
    // A level kept from an earlier opening on a channel that has no scale
    // now: refused at the next opening, no trigger, nothing sent.
    testsupport::CloseBox(w);
    QCoreApplication::processEvents();
    ASSERT_FALSE(platform::WindowLoaded("graph2_frm"));
    graph::Graph().AnaChTbl[1].ChScale = 0;
    Kept({1, -1}, {-1, -1, -1, -1}, {1, true, 10, "5"});
    Amp().ClearLog();
    w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0014"});
    EXPECT_FALSE(w->TrigOK);
    EXPECT_TRUE(w->TrigLevStr.isEmpty());
    w->BtnStart->click();
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0014", "0089"}));
    EXPECT_TRUE(Frames().isEmpty());
}

TEST_F(GraphTables, LabelClicksAndStationsOfMultiAxisTypes) {
    Start(13);
    graph::graph2_frm* w = Open();
    QStringList opened;
    // Each dialog: every channel on its axis (station 2 for the third
    // digital channel), the trigger on input 0 of station 3.
    auto wave = [&](graph::graph2Sel_frm& d) {
        opened << "wave";
        for (int ch = 0; ch < 2; ++ch)
            Pick(d.CmbACh[size_t(ch)], -1);
        for (int k = 0; k < 4; ++k)
            Pick(d.CmbDCh[size_t(k)], k == 2 ? 0 : -1);
        Pick(d.Combo2[2], 2);
        d.BtnOK->click();
    };
    auto trig = [&](graph::graph2Trigger_frm& d) {
        opened << "trig";
        Pick(d.CmbSource, 1000);
        Pick(d.Combo1, 3);
        d.BtnOK->click();
    };
    auto click = [](QWidget* l) {
        QTest::mouseClick(l, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    };
    OnDialog<graph::graph2Sel_frm>(wave);
    click(w->lblClick[0]);
    OnDialog<graph::graph2Trigger_frm>(trig);
    click(w->lblClick[3]);
    OnDialog<graph::graph2Sel_frm>(wave);
    click(w->LblDigital[1]);
    OnDialog<graph::graph2Trigger_frm>(trig);
    click(w->picTrig);
    EXPECT_EQ(opened, (QStringList{"wave", "trig", "wave", "trig"})) << boxes.Numbers().join(" ").toStdString() << boxes.shown.value(0).text.toStdString();
    const QString sta = graph::Graph().ChSelText[14];
    EXPECT_EQ(w->LblDigJK[2]->text(), sta + "2");
    EXPECT_EQ(w->LblDigJK[0]->text(), "");
    EXPECT_EQ(w->LblTrgJK->text(), sta + "3");
    EXPECT_EQ(w->ChSetStr, "FFFF00FFFFFF");
}
