// The graph window as the main window opens it from the Monitor menu:
// stored settings applied at its first activation, the main window's menu
// items it turns on and off, the stored channel colours, and a command table
// without the graph's rows.
#include "graphfixture.h"
#include "link/forms.h"
#include "link/paratbl.h"

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>

#include <memory>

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

TEST_F(GraphInMain, StoredSettingsApplyOnceAtTheFirstActivation) {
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
    // The opening activates the window once.
    graph::graph2_frm* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ActivateCount(), 1);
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
    testsupport::ActivateChild(w);
    EXPECT_EQ(w->ActivateCount(), 2);
    EXPECT_EQ(m.AChSel[0], 5);
    EXPECT_TRUE(m.TrigUp);
    // The trigger mode shown at closing is kept for the next opening.
    PickAt(w->CmbTrMode, 0);
    testsupport::CloseBox(w);
    QApplication::processEvents();
    EXPECT_EQ(r.TrModeText, "Single");
    EXPECT_FALSE(platform::WindowLoaded("graph2_frm"));
}

TEST_F(GraphInMain, StoredRisingEdgeAndNothingStored) {
    Start(10);
    graph::GraphSetRec& r = graph::Graph().GraphSetTbl[0];
    graph::graph2_frm* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->LblCh[0]->text(), "----");
    EXPECT_FALSE(w->TrigOK); // nothing stored: no trigger setting yet
    testsupport::CloseBox(w);
    QApplication::processEvents();
    ASSERT_FALSE(platform::WindowLoaded("graph2_frm"));
    r.SetFlag = {0, 1};
    r.TrgSrcText = "-1";
    r.TrgUp = -1; // rising
    r.TrgPosText = "-1";
    w = Open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->m_clsGraph2->TrigUp); // rising stored: the model's own rising edge
    EXPECT_EQ(w->TrigSetStr, "00FF");
}

// The name keeps 18 bytes of the graph file's single-byte set: a longer
// text is cut to them, and a character that the set cannot hold (a
// double-byte one, which the name once kept at two bytes) is refused with
// "0232" and the rest kept.
TEST_F(GraphInMain, MainWindowItemsAndQuit) {
    Start(10);
    std::vector<int> tuning;
    graph::Hooks().TuningOpen = [&](int item) { tuning.push_back(item); };
    QAction* analyser = main->Item(8, 0);
    ASSERT_TRUE(analyser && analyser->isEnabled());
    graph::graph2_frm* w = Open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(analyser->isEnabled());
    // Activation applies the model's menu states: Open only.
    EXPECT_TRUE(File(0)->isEnabled());
    EXPECT_FALSE(File(1)->isEnabled() || File(2)->isEnabled());
    // Leaving the window forgets the file path; coming back turns Open on.
    sslink::Sys().UserFilePath = "/tmp/x.gpf";
    testsupport::ActivateChild(w);
    EXPECT_TRUE(sslink::Sys().UserFilePath.isEmpty());
    EXPECT_TRUE(File(0)->isEnabled());
    w->BtnTuning->click();
    EXPECT_EQ(tuning, std::vector<int>{1});
    testsupport::ActivateChild(w);
    w->BtnQuit->click();
    QApplication::processEvents();
    EXPECT_FALSE(platform::WindowLoaded("graph2_frm"));
    EXPECT_TRUE(analyser->isEnabled());
    EXPECT_FALSE(File(0)->isEnabled()); // closed: the File items are off
    EXPECT_TRUE(Frames().isEmpty());
}

// The channel or the trigger setting pressed while the Tuning button's
// reads wait on the amplifier: refused as busy ("0210"), as every press
// during a wait; the tuning reads go on undisturbed and no table read of
// the setting ("41 00", "41 11".."41 1A", "41 04") comes between them.
TEST_F(GraphInMain, SettingsPressedDuringTheTuningReadsAreRefusedAsBusy) {
    const char* pages[] = {"tunreal_frm", "tunman1_frm", "tunman2_frm"};
    auto tuningShown = [&] {
        for (const char* p : pages)
            if (auto* f = dynamic_cast<platform::FormHandlers*>(platform::WindowFind(p)))
                return f->ActivateCount() > 0;
        return false;
    };
    for (int type : {10, 14}) {
        QStringList undisturbed;
        for (const char* press : {"", "Channels", "Trigger"}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " " << press);
            TearDown();
            Start(type);
            // A parameter-block setting that admits the tuning pages (B4).
            Amp().SetParam(0, sslink::TunNo(1).toInt(nullptr, 16), sim::Item{'0', '0', 0x000C});
            graph::graph2_frm* w = Open();
            ASSERT_TRUE(w);
            int dialogs = 0;
            OnDialog<QDialog>([&](QDialog& d) {
                ++dialogs;
                d.reject();
            });
            Amp().ClearLog();
            boxes.shown.clear();
            std::unique_ptr<testsupport::AtFirstWait> at;
            if (*press)
                at = std::make_unique<testsupport::AtFirstWait>([w, press] {
                    Press(QLatin1String(press) == "Channels" ? w->BtnWave : w->BtnTrigger);
                });
            Press(w->BtnTuning);
            ASSERT_TRUE(Until(tuningShown)) << "no tuning page; " << boxes.Numbers().join(' ').toStdString();
            at.reset();
            QApplication::processEvents();
            if (!*press) {
                undisturbed = Frames();
                EXPECT_FALSE(undisturbed.isEmpty());
                EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
                continue;
            }
            EXPECT_EQ(Frames(), undisturbed);
            EXPECT_EQ(boxes.Numbers(), QStringList{"0210"});
            EXPECT_EQ(dialogs, 0);
            EXPECT_FALSE(w->m_bAnaOK); // the tables were not read
        }
    }
}

TEST_F(GraphInMain, ChannelColoursReachTheirLabels) {
    for (int type : {10, 13})
        for (bool stored : {false, true}) {
            SCOPED_TRACE(testing::Message() << type << (stored ? " stored" : " nothing stored"));
            TearDown();
            Start(type);
            graph::GraphSetRec& r = graph::Graph().GraphSetTbl[size_t(type - 10)];
            if (stored) {
                r.SetFlag = {1, 0};
                r.AnaCh = {0, -1};
                r.AnaColor = {2, 5}; // red, cyan
                r.AnaStaText = {{{"1", "0"}, {"-1", "-1"}}};
                r.DigCh = {-1, -1, -1, -1};
                r.DigColor = {9, 4, 4, 4};
            }
            graph::graph2_frm* w = Open();
            ASSERT_TRUE(w);
            if (!stored) {
                // The model's own colours: white, green; red first.
                EXPECT_TRUE(Shows(w->lblCH1, Qt::white));
                EXPECT_TRUE(Shows(w->lblCH2, QColor(0, 255, 0)));
                EXPECT_TRUE(Shows(w->LblDigital[0], QColor(255, 0, 0)));
                continue;
            }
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

TEST_F(GraphInMain, CommandTableWithoutTheGraphsRowsIsReportedAndTheWindowGoesOn) {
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
        Start(10);
        // A channel set at an earlier opening, before the table lost rows
        // (the whole table, as shipped, then).
        GraphRowsFrom(folder, 99);
        Earlier({0, -1});
        GraphRowsFrom(folder, c.from);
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
        QTest::mouseClick(w->lblClick[3], Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        testsupport::ActivateChild(w);
        w->BtnStart->click();
        EXPECT_EQ(boxes.Numbers(), (QStringList{"0039", "0039", "0039", "0039"}));
        for (const auto& b : boxes.shown)
            EXPECT_TRUE(b.text.endsWith(c.error)) << b.text.toStdString();
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(graph::Graph().GraphBusy, 0);
        EXPECT_FALSE(w->RunFlag);
        EXPECT_TRUE(w->StopReq);
        EXPECT_TRUE(File(0)->isEnabled()); // the File menu as before the start
        EXPECT_TRUE(platform::WindowLoaded("graph2_frm"));
    }
}
