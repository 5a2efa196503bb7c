// The channel and trigger dialogs, worked through their controls against the
// simulated amplifier: the level check, the defaults of each type, the
// hidden channel, the axis choice of the multi-axis types, and that nothing
// is written unless an OK is accepted.
#include "graphfixture.h"

#include <QKeyEvent>
#include <QPushButton>

using namespace graphtest;

namespace {

class GraphDialogs : public GraphFixture {
  protected:
    // The amplifier offers channel codes `codes`; input signals "SON" and
    // "ZSP", output signals "ZSP", "INP" and "MBR" (the name "ZSP" in both
    // lists).
    graph::graph2_frm* OpenOn(int type, std::vector<int> codes,
                              std::vector<int> stations = {0}) {
        Start(type, stations);
        folder.Write("sigin.dat", "SON 00\r\nZSP 10\r\n");
        folder.Write("sigout.dat", "ZSP 02\r\nINP 03\r\nMBR 06\r\n");
        sim::GraphSim gs;
        gs.channels = int(codes.size());
        gs.codes = codes;
        for (int st : stations)
            Amp().SetGraph(st, gs);
        return Open();
    }
    // The hidden key typed with `w` focused.
    static void HiddenKey(QWidget* w) {
        testsupport::FocusOn(w);
        testsupport::KeyToFocus(Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    }
    static QList<int> Ids(const QComboBox* c) {
        QList<int> out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemData(i).toInt();
        return out;
    }
};

} // namespace

// Enter in the level box checks it as leaving it does: a level that is no
// number is refused at once and the box keeps the focus.
TEST_F(GraphDialogs, EnterInTheLevelBoxChecksIt) {
    graph::graph2_frm* w = OpenOn(10, {4, 5});
    QStringList shown;
    bool focusBack = false, open = false;
    OnDialog<graph::graph2Trigger_frm>([&](graph::graph2Trigger_frm& d) {
        Pick(d.CmbSource, 5);
        TypeAndEnter(d.CmbLevel, QStringLiteral("abc"));
        shown = boxes.Numbers();
        focusBack = QApplication::focusWidget() == d.CmbLevel;
        open = d.isVisible();
        TypeAndEnter(d.CmbLevel, QStringLiteral("1.75"));
        shown << d.CmbLevel->currentText();
        d.BtnCancel->click();
    });
    w->BtnTrigger->click();
    EXPECT_EQ(shown, (QStringList{"0014", "2"}));
    EXPECT_TRUE(focusBack);
    EXPECT_TRUE(open) << "Enter does not close the dialog";
}

TEST_F(GraphDialogs, LevelIsAWholeNumberOfRawStepsWithinSixteenBits) {
    // Code 5 has 0.5 units per raw step, code 4 0.1 (not exact in single
    // precision).
    graph::graph2_frm* w = OpenOn(10, {4, 5});
    const struct {
        int channel;
        const char* typed;
        const char* shown; // nullptr: refused with "0014"
    } cases[] = {
        {5, "1.25", "1"},             // raw 2.5: halves to the even 2
        {5, "1.75", "2"},             // raw 3.5: to 4
        {5, "16383.5", "16383.5"},    // raw 32767 stays
        {5, "16384", nullptr},        // raw 32768
        {5, "-16384", "-16384"},      // raw -32768
        {5, "-16384.5", nullptr},     // raw -32769
        {4, "0.25", "0.2"},           // raw just below 2.5
        {5, "abc", nullptr},
        {5, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.shown.clear();
        QString shown;
        bool focusBack = false;
        OnDialog<graph::graph2Trigger_frm>([&](graph::graph2Trigger_frm& d) {
            Pick(d.CmbSource, c.channel);
            TypeAndLeave(d.CmbLevel, QString::fromLatin1(c.typed));
            shown = d.CmbLevel->currentText();
            focusBack = QApplication::focusWidget() == d.CmbLevel;
            d.BtnCancel->click();
        });
        w->BtnTrigger->click();
        if (c.shown) {
            EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
            EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        } else {
            EXPECT_EQ(boxes.Numbers(), QStringList{"0014"});
            EXPECT_EQ(shown, QString::fromLatin1(c.typed)); // the text stays for correcting
            EXPECT_TRUE(focusBack);
        }
    }
    // OK with a refused level keeps the dialog open and writes nothing; the
    // corrected level is taken.
    boxes.shown.clear();
    bool stillOpen = false;
    OnDialog<graph::graph2Trigger_frm>([&](graph::graph2Trigger_frm& d) {
        Pick(d.CmbSource, 5);
        Type(d.CmbLevel, QStringLiteral("20000"));
        QTest::mouseClick(d.BtnOK, Qt::LeftButton); // the box loses the focus to it
        stillOpen = d.isVisible();
        TypeAndLeave(d.CmbLevel, QStringLiteral("100.75"));
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    });
    w->BtnTrigger->click();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0014"});
    const graph::clsGraph2& m = *w->m_clsGraph2;
    EXPECT_EQ(m.TrigSrc, 5);
    EXPECT_TRUE(m.TrigLev);
    EXPECT_EQ(m.TrigLevVal, 101); // raw 201.5 to the even 202
    EXPECT_EQ(w->TrigLevStr, "00CA");
    // A channel without a scale takes no level at all.
    boxes.shown.clear();
    graph::Graph().AnaChTbl[4].ChScale = 0;
    OnDialog<graph::graph2Trigger_frm>([&](graph::graph2Trigger_frm& d) {
        Pick(d.CmbSource, 4);
        d.BtnOK->click();
        d.BtnCancel->click();
    });
    w->BtnTrigger->click();
    EXPECT_EQ(boxes.Numbers(), QStringList{"0014"});
    EXPECT_EQ(m.TrigSrc, 5);
}

TEST_F(GraphDialogs, FirstOpeningsShowEachTypesDefaults) {
    const struct {
        int type;
        int digital; // item data of the default signal: the last "ZSP", "INP" or "MBR"
    } cases[] = {{10, 1000}, {11, 1001}, {14, 1002}, {15, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TearDown();
        graph::graph2_frm* w = OpenOn(c.type, {0, 1, 0x80, 0x81});
        std::array<int, 2> ana{};
        std::array<int, 4> dig{};
        QStringList colours;
        bool column = true;
        OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
            for (int ch = 0; ch < 2; ++ch) {
                ana[size_t(ch)] = d.CmbACh[size_t(ch)]->currentData().toInt();
                colours << d.CmbAChColor[size_t(ch)]->currentText();
            }
            for (int k = 0; k < 4; ++k) {
                dig[size_t(k)] = d.CmbDCh[size_t(k)]->currentData().toInt();
                colours << d.CmbDChColor[size_t(k)]->currentText();
            }
            column = d.Combo1[0]->isVisible() || d.Label1->isVisibleTo(&d);
            d.BtnOK->click();
        });
        w->BtnWave->click();
        EXPECT_EQ(ana, (std::array<int, 2>{0x80, 0x81}));
        EXPECT_EQ(dig, (std::array<int, 4>{c.digital, -1, -1, -1}));
        EXPECT_EQ(colours, (QStringList{"White", "Green", "Red", "Magenta", "Yellow", "Cyan"}));
        EXPECT_FALSE(column);
        EXPECT_EQ(w->ChSetStr.right(4), "0203"); // 80h and 81h at data numbers 13h, 14h
        // With a channel on, the channels that are off show off.
        OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
            Pick(d.CmbACh[1], -1);
            Pick(d.CmbDCh[0], -1);
            d.BtnOK->click();
        });
        w->BtnWave->click();
        OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
            ana = {d.CmbACh[0]->currentData().toInt(), d.CmbACh[1]->currentData().toInt()};
            dig[0] = d.CmbDCh[0]->currentData().toInt();
            for (int ch = 0; ch < 2; ++ch)
                Pick(d.CmbACh[size_t(ch)], -1);
            d.BtnOK->click();
        });
        w->BtnWave->click();
        EXPECT_EQ(ana, (std::array<int, 2>{0x80, -1}));
        EXPECT_EQ(dig[0], -1);
        // After an OK with everything off the defaults come back.
        OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
            ana = {d.CmbACh[0]->currentData().toInt(), d.CmbACh[1]->currentData().toInt()};
            dig[0] = d.CmbDCh[0]->currentData().toInt();
            d.BtnCancel->click();
        });
        w->BtnWave->click();
        EXPECT_EQ(ana, (std::array<int, 2>{0x80, 0x81}));
        EXPECT_EQ(dig[0], c.digital);
    }
    // The trigger dialog's first opening: no source, the rest disabled,
    // rising, position 10.
    graph::graph2_frm* w = win;
    OnDialog<graph::graph2Trigger_frm>([&](graph::graph2Trigger_frm& d) {
        EXPECT_EQ(d.CmbSource->currentData().toInt(), -1);
        EXPECT_EQ(d.CmbSource->currentText(), graph::Graph().TrgSelText[6]);
        EXPECT_FALSE(d.CmbLevel->isEnabled() || d.CmbPosition->isEnabled() ||
                     d.cmdUpDown[0]->isEnabled() || d.cmdUpDown[1]->isEnabled());
        EXPECT_TRUE(d.EdgeUpSel);
        EXPECT_EQ(d.CmbPosition->currentText(), "10");
        EXPECT_FALSE(d.Combo1->isVisibleTo(&d));
        // An analog channel fills its levels and unit; a signal empties them.
        Pick(d.CmbSource, 0x80);
        EXPECT_EQ(d.CmbLevel->currentText(), "0");
        EXPECT_EQ(d.CmbLevel->count(), 3);
        EXPECT_EQ(d.LblUnit->text(), "mV");
        Pick(d.CmbSource, 1001);
        EXPECT_FALSE(d.CmbLevel->isEnabled());
        EXPECT_EQ(d.CmbLevel->count(), 0);
        EXPECT_TRUE(d.LblUnit->text().isEmpty());
        EXPECT_TRUE(d.CmbPosition->isEnabled() && d.cmdUpDown[1]->isEnabled());
        d.cmdUpDown[1]->click();
        EXPECT_EQ(d.cmdUpDown[0]->property("picture").toString(), "GraphUpOff.bmp");
        EXPECT_EQ(d.cmdUpDown[1]->property("picture").toString(), "GraphDwnOn.bmp");
        // OK without a source stores no level and no position, whatever
        // the controls showed.
        Pick(d.CmbPosition, 70);
        Pick(d.CmbSource, -1);
        d.BtnOK->click();
    });
    w->BtnTrigger->click();
    const graph::clsGraph2& m = *w->m_clsGraph2;
    EXPECT_EQ(m.TrigSrc, -1);
    EXPECT_EQ(m.TrigPos, -1);
    EXPECT_FALSE(m.TrigLev);
    EXPECT_EQ(m.TrigLevVal, 0);
    EXPECT_FALSE(m.TrigUp);
    EXPECT_EQ(w->TrigSetStr, "00FF");
}

TEST_F(GraphDialogs, HiddenChannelOnlyWhenChosenOrAskedFor) {
    graph::graph2_frm* w = OpenOn(10, {0, 0x83});
    QList<int> before, after, trigBefore, trigAfter;
    OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
        before = Ids(d.CmbACh[0]);
        HiddenKey(d.CmbACh[1]);
        after = Ids(d.CmbACh[0]);
        Pick(d.CmbACh[1], 0x83);
        d.BtnOK->click();
    });
    w->BtnWave->click();
    EXPECT_EQ(before, (QList<int>{0, -1}));
    EXPECT_EQ(after, (QList<int>{0, 0x83, -1}));
    // Chosen on one channel, it is offered on both.
    OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
        before = Ids(d.CmbACh[0]);
        d.BtnCancel->click();
    });
    w->BtnWave->click();
    EXPECT_EQ(before, (QList<int>{0, 0x83, -1}));
    OnDialog<graph::graph2Trigger_frm>([&](graph::graph2Trigger_frm& d) {
        trigBefore = Ids(d.CmbSource);
        HiddenKey(d.CmbSource);
        trigAfter = Ids(d.CmbSource);
        d.BtnCancel->click();
    });
    w->BtnTrigger->click();
    EXPECT_EQ(trigBefore, (QList<int>{-1, 0, 1000, 1001, 2000, 2001, 2002}));
    EXPECT_EQ(trigAfter, (QList<int>{-1, 0, 0x83, 1000, 1001, 2000, 2001, 2002}));
}

TEST_F(GraphDialogs, CancelEscapeAndTheCloseBoxWriteNothing) {
    graph::graph2_frm* w = OpenOn(10, {0, 1});
    TrigDialog(1, false, 30, QStringLiteral("500"));
    w->BtnTrigger->click();
    WaveDialog({1, -1}, {1, -1, -1, -1});
    w->BtnWave->click();
    const graph::GraphSetRec stored = graph::Graph().GraphSetTbl[0];
    const auto& m = *w->m_clsGraph2;
    ASSERT_EQ(m.TrigSrc, 1);
    ASSERT_EQ(m.TrigPos, 30);
    w->lblFileName->setText("kept.gpf");
    auto change = [](graph::graph2Trigger_frm& d) {
        Pick(d.CmbSource, 1000);
        d.cmdUpDown[0]->click();
        Pick(d.CmbPosition, 90);
    };
    OnDialog<graph::graph2Trigger_frm>([&](graph::graph2Trigger_frm& d) {
        change(d);
        d.BtnCancel->click();
    });
    w->BtnTrigger->click();
    OnDialog<graph::graph2Trigger_frm>([&](graph::graph2Trigger_frm& d) {
        change(d);
        testsupport::ActivateAndFocus(&d);
        testsupport::KeyToFocus(Qt::Key_Escape);
    });
    w->BtnTrigger->click();
    OnDialog<graph::graph2Trigger_frm>([&](graph::graph2Trigger_frm& d) {
        change(d);
        d.close(); // the window's close box
    });
    w->BtnTrigger->click();
    OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
        Pick(d.CmbACh[0], 0);
        PickAt(d.CmbAChColor[0], 4);
        d.close();
    });
    w->BtnWave->click();
    EXPECT_EQ(m.TrigSrc, 1);
    EXPECT_FALSE(m.TrigUp);
    EXPECT_EQ(m.TrigPos, 30);
    EXPECT_EQ(m.TrigLevVal, 500);
    EXPECT_EQ(m.AChSel[0], 1);
    EXPECT_EQ(m.AChColor[0], 8);
    EXPECT_EQ(w->TrigSetStr, "6101");
    EXPECT_EQ(w->lblFileName->text(), "kept.gpf");
    const graph::GraphSetRec& now = graph::Graph().GraphSetTbl[0];
    EXPECT_EQ(now.TrgSrcText, stored.TrgSrcText);
    EXPECT_EQ(now.TrgPosText, stored.TrgPosText);
    EXPECT_EQ(now.AnaCh, stored.AnaCh);
    EXPECT_EQ(now.AnaColor, stored.AnaColor);
    EXPECT_TRUE(boxes.shown.isEmpty());
    // An OK does write the stored setting and forgets the file name.
    OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
        PickAt(d.CmbAChColor[0], 4);
        d.BtnOK->click();
    });
    w->BtnWave->click();
    EXPECT_EQ(graph::Graph().GraphSetTbl[0].AnaColor[0], 4);
    EXPECT_TRUE(w->lblFileName->text().isEmpty());
}

TEST_F(GraphDialogs, MultiAxisChoicesAreCheckedBeforeAnythingIsWritten) {
    const struct {
        int type;
        const char* refusal;
    } cases[] = {{13, "0149"}, {12, "0183"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TearDown();
        boxes.shown.clear();
        // Stations 1 and 2 on the line, the unit (type 12) answering at 0.
        graph::graph2_frm* w = OpenOn(c.type, {0, 1}, {0, 1, 2});
        graph::GraphShared& g = graph::Graph();
        const graph::GraphSetRec stored = g.GraphSetTbl[size_t(c.type - 10)];
        const auto staSel = g.AChStaSel;
        QList<int> stations;
        int width = 0;
        bool open = false;
        OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
            stations = Ids(d.Combo1[0]);
            width = d.width();
            // Analog 1 on, with its axis; digital 1 on without one.
            Pick(d.CmbACh[0], 1);
            Pick(d.Combo1[0], 2);
            Pick(d.CmbDCh[0], 1000);
            d.BtnOK->click();
            open = d.isVisible();
            d.BtnCancel->click();
        });
        w->BtnWave->click();
        EXPECT_EQ(stations, (QList<int>{-1, 1, 2}));
        EXPECT_EQ(width, 392 + 113); // the station column beside the channels
        EXPECT_TRUE(open);
        EXPECT_EQ(boxes.Numbers(), QStringList{QString::fromLatin1(c.refusal)});
        const auto& m = *w->m_clsGraph2;
        EXPECT_EQ(m.AChSel, (std::array<int, 2>{-1, -1}));
        EXPECT_EQ(m.DChSel[0], -1);
        EXPECT_EQ(g.AChStaSel[0][0], staSel[0][0]);
        EXPECT_EQ(g.GraphSetTbl[size_t(c.type - 10)].SetFlag, stored.SetFlag);
        EXPECT_TRUE(w->ChSetStr.isEmpty());
        // The trigger: no axis chosen is refused even without a source.
        boxes.shown.clear();
        OnDialog<graph::graph2Trigger_frm>([&](graph::graph2Trigger_frm& d) {
            Pick(d.CmbSource, 1);
            d.BtnOK->click();
            open = d.isVisible();
            d.BtnCancel->click();
        });
        w->BtnTrigger->click();
        EXPECT_TRUE(open);
        EXPECT_EQ(boxes.Numbers(), QStringList{QString::fromLatin1(c.refusal)});
        EXPECT_EQ(m.TrigSrc, -1);
        EXPECT_EQ(g.TrgStaSel[0], -1);
        EXPECT_EQ(g.GraphSetTbl[size_t(c.type - 10)].SetFlag, stored.SetFlag);
        // Accepted with the axes: stations in the labels, the tables and the
        // stored record; the next opening pre-selects them by the labels.
        boxes.shown.clear();
        OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
            Pick(d.CmbACh[0], 1);
            Pick(d.Combo1[0], 2);
            Pick(d.CmbDCh[0], -1);
            d.BtnOK->click();
        });
        w->BtnWave->click();
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
        EXPECT_EQ(w->lblCHJK[0]->text(), g.ChSelText[14] + "2");
        EXPECT_EQ(g.AChStaSel[0][0], 2);
        EXPECT_EQ(g.GraphSetTbl[size_t(c.type - 10)].AnaStaText[0][0], "2");
        OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
            stations = {d.Combo1[0]->currentData().toInt(), d.Combo1[1]->currentData().toInt()};
            d.BtnCancel->click();
        });
        w->BtnWave->click();
        EXPECT_EQ(stations, (QList<int>{2, -1}));
    }
}

TEST_F(GraphDialogs, AxisReadThatFailsShowsNoDialog) {
    graph::graph2_frm* w = OpenOn(13, {0, 1}, {0, 1});
    // The tables are read; then the amplifier refuses the axis map.
    OnDialog<graph::graph2Sel_frm>([](graph::graph2Sel_frm& d) {
        Pick(d.CmbACh[0], 1);
        Pick(d.Combo1[0], 1);
        Pick(d.CmbDCh[0], -1);
        d.BtnOK->click();
    });
    w->BtnWave->click();
    ASSERT_TRUE(w->m_bWaveOK);
    const QByteArray built = w->ChSetStr;
    sim::Fault refuse;
    refuse.kind = sim::FaultKind::ErrorLetter;
    refuse.letter = 'C';
    Amp().PushFault(refuse, 4); // the link resends a refused frame
    int shown = 0;
    OnDialog<QDialog>([&](QDialog& d) {
        ++shown;
        d.reject();
    });
    w->BtnWave->click();
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(graph::Graph().GraphDlgFail);
    EXPECT_EQ(graph::Graph().GraphBusy, 0);
    EXPECT_FALSE(w->m_bWaveOK);
    EXPECT_EQ(w->ChSetStr, built);
    EXPECT_FALSE(boxes.shown.isEmpty()); // the link's own message
}
