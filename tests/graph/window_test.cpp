// The graph window against the simulated amplifier: its opening per type,
// stored settings, layout, machine name, and what a closing does.
#include "graphfixture.h"
#include "link/forms.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace graphtest;

namespace {

// Whether the widget, as it paints itself, shows colour `c` somewhere.
bool Shows(QWidget* w, QColor c) {
    const QImage img = w->grab().toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c)
                return true;
    return false;
}

// The copy's command table, the graph's rows from `from` on renamed so that
// group "61" ends before them.
void GraphRowsFrom(testsupport::TempSysFolder& folder, int from) {
    QFile f(QStringLiteral(SERVOSTAT_SYSDATA_DIR) + "/command.dat");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray all = f.readAll();
    f.close();
    for (qsizetype at = 0; at + 21 <= all.size(); at += 21)
        if (all.mid(at, 2) == "61" && all.mid(at + 2, 2).toInt() >= from)
            all[at + 1] = 'Z';
    folder.Write("command.dat", all);
}

} // namespace

TEST_F(GraphFixture, OpensForEveryGraphTypeWithTextsRowsAndPictures) {
    for (int type : {10, 11, 12, 13, 14, 15}) {
        SCOPED_TRACE(type);
        TearDown();
        Start(type);
        graph::graph2_frm* w = Open();
        ASSERT_TRUE(w);
        EXPECT_EQ(platform::WindowFind("graph2_frm"), w);
        EXPECT_EQ(w->windowTitle(), "Graph");
        EXPECT_EQ(w->size(), QSize(670, 500));
        ASSERT_EQ(w->CmdRow.size(), 17u);
        EXPECT_TRUE(w->CmdRow[0].startsWith("41 00"));
        EXPECT_TRUE(w->CmdRow[12].startsWith("42 00"));
        EXPECT_TRUE(w->CmdRow[16].startsWith("43 00"));
        EXPECT_FALSE(graph::Graph().GraphPic[10].isNull());
        EXPECT_TRUE(graph::Graph().GraphPic[5].isNull());
        EXPECT_FALSE(w->m_clsGraph2->CurImgData[5].isNull());
        EXPECT_EQ(w->CmbXDiv->currentText(), "50");
        EXPECT_EQ(w->m_clsGraph2->TimeDev, 50);
        EXPECT_EQ(w->lblMsec[1]->text(), "500");
        EXPECT_EQ(w->CmbTrMode->currentText(), "Single");
        EXPECT_EQ(w->LblCh[0]->text(), "----");
        EXPECT_EQ(w->lblTrig[0]->text(), "----");
        EXPECT_EQ(w->MsgText[6], "Reading the samples");
        EXPECT_EQ(graph::Graph().ChSelText[14], "Sta");
        EXPECT_TRUE(w->StopReq);
        EXPECT_FALSE(w->RunFlag);
        EXPECT_FALSE(w->BtnYOptimaze->isEnabled());
        EXPECT_FALSE(w->HScroll1->isEnabled());
        EXPECT_EQ(w->BtnStart->property("picture").toString(), "graphStartOff.bmp");
        EXPECT_EQ(w->BtnStop->property("picture").toString(), "graphStopOn.bmp");
        EXPECT_EQ(w->lblHardName2->isHidden(), type == 12 || type == 13);
        EXPECT_EQ(w->Line2->isHidden(), type == 12 || type == 13);
        EXPECT_FALSE(w->Line1->isHidden());
        EXPECT_EQ(w->Shape1[2]->geometry(), w->lblClick[2]->geometry());
        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_TRUE(Frames().isEmpty()); // the set-up's stop finds nothing started
        // A second opening brings the same window forward.
        EXPECT_EQ(graph::OpenGraph2(), w);
    }
}

TEST_F(GraphFixture, MissingPictureIsReportedAndTheWindowStays) {
    Start(10);
    QFile::remove(folder.File("graphStopOff.bmp"));
    graph::graph2_frm* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
    EXPECT_EQ(boxes.shown[0].text.right(2), "53");
}

TEST_F(GraphFixture, MissingTextsCloseTheWindow) {
    Start(10);
    QFile::remove(folder.File("disp10.dat"));
    EXPECT_EQ(Open(), nullptr);
    EXPECT_FALSE(platform::WindowLoaded("graph2_frm"));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
}

TEST_F(GraphFixture, StoredSettingsApplyOnceAtTheFirstActivation) {
    Start(11);
    graph::GraphSetRec& r = graph::Graph().GraphSetTbl[1];
    r.SetFlag = {1, 1};
    r.AnaCh = {2, -1};
    r.AnaColor = {6, 7};
    r.DigCh = {1, -1, -1, -1};
    r.DigColor = {9, 2, 3, 4};
    r.TrgSrcText = "1001";
    r.TrgLevOn = 0;
    r.TrgLevVal = 0;
    r.TrgUp = 0; // falling
    r.TrgPosText = "20";
    r.TrModeText = "Repeat";
    graph::graph2_frm* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->m_clsGraph2->AChSel[0], -1); // not before the activation
    w->Form_Activate();
    auto& m = *w->m_clsGraph2;
    EXPECT_EQ(m.AChSel, (std::array<int, 2>{2, -1}));
    EXPECT_EQ(m.AChColor[0], 6);
    EXPECT_EQ(m.DChSel[0], 1);
    EXPECT_EQ(m.DChColor[0], 9);
    EXPECT_EQ(m.TrigSrc, 1001);
    EXPECT_FALSE(m.TrigUp);
    EXPECT_EQ(m.TrigPos, 20);
    EXPECT_EQ(w->CmbTrMode->currentIndex(), 1);
    // Position 20, falling; the source's code follows once the signal
    // lists are read (the run's start rebuilds it).
    EXPECT_EQ(w->TrigSetStr.left(2), "71");
    EXPECT_TRUE(w->TrigOK);
    // A later activation leaves the engineer's changes alone.
    m.AChSel[0] = 5;
    m.TrigUp = true;
    w->Form_Activate();
    EXPECT_EQ(m.AChSel[0], 5);
    EXPECT_TRUE(m.TrigUp);
    // The trigger mode shown at closing is kept for the next opening.
    w->CmbTrMode->setCurrentIndex(0);
    w->close();
    EXPECT_EQ(r.TrModeText, "Single");
    EXPECT_FALSE(platform::WindowLoaded("graph2_frm"));
}

TEST_F(GraphFixture, StoredRisingEdgeAndNothingStored) {
    Start(10);
    graph::GraphSetRec& r = graph::Graph().GraphSetTbl[0];
    graph::graph2_frm* w = Open();
    w->Form_Activate();
    EXPECT_EQ(w->LblCh[0]->text(), "----");
    EXPECT_FALSE(w->TrigOK); // nothing stored: no trigger setting yet
    w->close();
    r.SetFlag = {0, 1};
    r.TrgSrcText = "-1";
    r.TrgUp = -1; // rising
    r.TrgPosText = "-1";
    w = Open();
    w->m_clsGraph2->TrigUp = false;
    w->Form_Activate();
    EXPECT_FALSE(w->m_clsGraph2->TrigUp); // rising stored: the model keeps its own
    EXPECT_EQ(w->TrigSetStr, "00FF");
}

// The name keeps 18 bytes of the graph file's single-byte set: a longer
// text is cut to them, and a character that the set cannot hold (a
// double-byte one, which the name once kept at two bytes) is refused with
// "0232" and the rest kept.
TEST_F(GraphFixture, MachineNameKeepsEighteenBytes) {
    Start(10);
    graph::graph2_frm* w = Open();
    const QString dbl = QString(QChar(0x65E5)); // one double-byte character
    const QString latin = QString::fromUtf8("\u00e9"); // one byte in the file
    struct {
        QString typed;
        QString kept;
        int refusals;
    } cases[] = {
        {QString(19, 'a'), QString(18, 'a'), 0},
        {QString(30, 'b'), QString(18, 'b'), 0},
        {latin.repeated(19), latin.repeated(18), 0},
        {dbl.repeated(10), QString(), 1},
        {dbl.repeated(8) + "xyz", "xyz", 1},
        {QString(18, 'c'), QString(18, 'c'), 0},
    };
    for (const auto& c : cases) {
        boxes.shown.clear();
        w->txtHardName->setText(c.typed);
        EXPECT_EQ(w->txtHardName->text(), c.kept);
        EXPECT_EQ(boxes.Numbers(), QStringList(c.refusals, "0232"));
    }
}

TEST_F(GraphFixture, ResizeSnapsAndScalesTheShownCursors) {
    Start(10);
    graph::graph2_frm* w = Open();
    w->show();
    w->resize(500, 400);
    EXPECT_EQ(w->size(), QSize(670, 500));
    w->resize(725, 500);
    ASSERT_EQ(w->PicGraph()->width(), 500);
    auto& m = *w->m_clsGraph2;
    m.CursorBtn = true;
    m.CursorSelHV = 0;
    m.CursorPosH = {101, 301};
    m.CursorPosV = {77, 155};
    w->resize(975, 600);
    EXPECT_EQ(w->PicGraph()->width(), 750);
    EXPECT_EQ(m.CursorPosH, (std::array<int, 2>{152, 452}));
    EXPECT_EQ(m.CursorPosV, (std::array<int, 2>{77, 155}));
    // The right column follows the edge; the quit button the corner.
    EXPECT_EQ(w->BtnWave->x(), 975 - w->BtnWave->width() - 2);
    EXPECT_EQ(w->BtnQuit->y(), 600 - w->BtnQuit->height() - 2);
    // A minimised window changes nothing.
    w->showMinimized();
    w->Form_Resize();
    EXPECT_EQ(m.CursorPosH, (std::array<int, 2>{152, 452}));
}

TEST_F(GraphFixture, MainWindowItemsAndQuit) {
    Start(10);
    std::vector<bool> analyser;
    std::vector<int> tuning;
    graph::Hooks().AnalyserItemEnable = [&](bool on) { analyser.push_back(on); };
    graph::Hooks().TuningOpen = [&](int item) { tuning.push_back(item); };
    QAction open, save, print;
    sslink::MainMenus().FileItem = {&open, &save, &print};
    graph::graph2_frm* w = Open();
    EXPECT_EQ(analyser, std::vector<bool>{false});
    // Activation applies the model's menu states: Open only.
    w->Form_Activate();
    EXPECT_TRUE(open.isEnabled());
    EXPECT_FALSE(save.isEnabled() || print.isEnabled());
    sslink::Sys().UserFilePath = "/tmp/x.gpf";
    w->Form_Deactivate();
    EXPECT_FALSE(open.isEnabled());
    EXPECT_TRUE(sslink::Sys().UserFilePath.isEmpty());
    w->BtnTuning->click();
    EXPECT_EQ(tuning, std::vector<int>{1});
    w->Form_Activate();
    w->BtnQuit->click();
    EXPECT_FALSE(platform::WindowLoaded("graph2_frm"));
    EXPECT_EQ(analyser, (std::vector<bool>{false, true}));
    EXPECT_FALSE(open.isEnabled()); // closed: the File items are off
    EXPECT_TRUE(Frames().isEmpty());
    sslink::MainMenus().Reset();
}

TEST_F(GraphFixture, ChannelColoursReachTheirLabels) {
    for (int type : {10, 13}) {
        SCOPED_TRACE(type);
        TearDown();
        Start(type);
        graph::GraphSetRec& r = graph::Graph().GraphSetTbl[size_t(type - 10)];
        r.SetFlag = {1, 0};
        r.AnaCh = {0, -1};
        r.AnaColor = {2, 5}; // red, cyan
        r.AnaStaText = {{{"1", "0"}, {"-1", "-1"}}};
        r.DigCh = {-1, -1, -1, -1};
        r.DigColor = {9, 4, 4, 4};
        graph::graph2_frm* w = Open();
        // At the opening, the model's own colours: white, green; red first.
        EXPECT_TRUE(Shows(w->lblCH1, Qt::white));
        EXPECT_TRUE(Shows(w->lblCH2, QColor(0, 255, 0)));
        EXPECT_TRUE(Shows(w->LblDigital[0], QColor(255, 0, 0)));
        // The stored ones once applied.
        w->Form_Activate();
        EXPECT_TRUE(Shows(w->lblCH1, QColor(255, 0, 0)));
        EXPECT_FALSE(Shows(w->lblCH1, Qt::white));
        EXPECT_TRUE(Shows(w->LblCh[0], QColor(255, 0, 0)));
        EXPECT_TRUE(Shows(w->lblCH2, QColor(0, 255, 255)));
        EXPECT_TRUE(Shows(w->LblDigital[0], QColor(192, 192, 192)));
        if (type == 13) {
            EXPECT_TRUE(Shows(w->lblCHJK[0], QColor(255, 0, 0)));
        }
    }
}

TEST_F(GraphFixture, StartPicturePointsRight) {
    Start(10);
    Open();
    for (int i : {10, 11}) {
        const QImage img = graph::Graph().GraphPic[size_t(i)].toImage();
        auto height = [&](int x) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                n += img.pixelColor(x, y) == Qt::black;
            return n;
        };
        EXPECT_GT(height(img.width() / 3), height(2 * img.width() / 3)) << i;
    }
}

TEST_F(GraphFixture, MachineNameIsSelectedWhenItGetsTheFocus) {
    Start(10);
    graph::graph2_frm* w = Open();
    w->txtHardName->setText("Press 4");
    w->txtHardName->setCursorPosition(2);
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(w->txtHardName, &in);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->txtHardName->selectedText(), "Press 4");
}

TEST_F(GraphFixture, CommandTableWithoutTheGraphsRowsIsReportedAndTheWindowGoesOn) {
    const struct {
        int from;    // the group ends before this row
        int atLoad;  // messages at the opening
        const char* error; // run-time error number of each refusal
    } cases[] = {
        {1, 1, "9"},  // no row at all: the table read stops at its first request
        {14, 0, "9"}, // no model-name row: the read of the tables stops there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        TearDown();
        boxes.shown.clear();
        Start(10);
        GraphRowsFrom(folder, c.from);
        QAction open, save, print;
        sslink::MainMenus().FileItem = {&open, &save, &print};
        int dialogs = 0;
        OnDialog<QDialog>([&](QDialog& d) {
            ++dialogs;
            d.reject();
        });
        graph::graph2_frm* w = Open();
        ASSERT_TRUE(w);
        EXPECT_EQ(boxes.shown.size(), c.atLoad);
        EXPECT_EQ(w->CmdRow.size(), size_t(c.from - 1));
        boxes.shown.clear();
        // The channel button twice (still usable after the first), a label
        // of the trigger area, then Start with a setting made.
        w->BtnWave->click();
        w->BtnWave->click();
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->lblClick[3], &up);
        Choose({0, -1});
        w->Form_Activate();
        w->BtnStart->click();
        EXPECT_EQ(boxes.Numbers(), (QStringList{"0039", "0039", "0039", "0039"}));
        for (const auto& b : boxes.shown)
            EXPECT_TRUE(b.text.endsWith(c.error)) << b.text.toStdString();
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(graph::Graph().GraphBusy, 0);
        EXPECT_FALSE(w->RunFlag);
        EXPECT_TRUE(w->StopReq);
        EXPECT_TRUE(open.isEnabled()); // the File menu as before the start
        EXPECT_TRUE(platform::WindowLoaded("graph2_frm"));
        sslink::MainMenus().Reset();
    }
}
