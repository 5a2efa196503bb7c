// The graph window against the simulated amplifier: its opening per type,
// stored settings, layout, machine name, and what a closing does.
#include "graphfixture.h"
#include "link/forms.h"

#include <QAction>
#include <QClipboard>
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

// All six types run inside one test body, so each round calls TearDown before Start sets up the
// next type. In the first round TearDown directly follows the fixture's own set-up, with no Start
// before it in this body.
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
        // ASSERT ends the test here on a wrong count, because index 16 below is valid only with
        // all 17 rows present.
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
        EXPECT_EQ(Open(), w);
        // Comparing pointers alone would not notice an extra window left behind, so the children
        // of the main window are counted too.
        EXPECT_EQ(main->findChildren<graph::graph2_frm*>().size(), 1);
    }
}

// The file is removed between Start and Open because Open is what loads it. A missing picture
// costs one message box and the window stays usable, whereas missing texts make Open return null.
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

// The limit counts bytes, not characters. Single-byte text that is too long is cut to 18 without a
// message. The two double-byte cases come to 10 x 2 = 20 and 8 x 2 + 3 = 19 bytes: their
// double-byte characters are dropped, "xyz" survives, and one box appears per paste, not one per
// character.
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
    // Each text pasted over the box's contents.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        boxes.shown.clear();
        QApplication::clipboard()->setText(c.typed);
        testsupport::FocusOn(w->txtHardName);
        // Selecting everything first makes the paste replace the text kept from the previous case;
        // otherwise the two would be joined and the expected values would not hold.
        testsupport::KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        testsupport::KeyToFocus(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(w->txtHardName->text(), c.kept);
        // QStringList(n, text) repeats the text n times, so 0 refusals compares against an empty
        // list.
        EXPECT_EQ(boxes.Numbers(), QStringList(c.refusals, "0232"));
    }
    // Typed key by key, the nineteenth character is refused.
    testsupport::FocusOn(w->txtHardName);
    // The box still holds the 18 characters of the last case, so they must be selected for the
    // first "d" to replace them.
    testsupport::KeyToFocus(Qt::Key_A, Qt::ControlModifier);
    testsupport::TypeText(QApplication::focusWidget(), QString(19, 'd'));
    EXPECT_EQ(w->txtHardName->text(), QString(18, 'd'));
}

TEST_F(GraphFixture, ResizeSnapsAndScalesTheShownCursors) {
    Start(10);
    graph::graph2_frm* w = Open();
    ASSERT_TRUE(w);
    // A request below 670 x 500 leaves the window at that size.
    Resize(QSize(500, 400));
    EXPECT_EQ(w->size(), QSize(670, 500));
    Resize(QSize(725, 500));
    ASSERT_EQ(w->PicGraph()->width(), 500);
    auto& m = *w->m_clsGraph2;
    m.CursorBtn = true;
    // With 0 here the CursorPosH pair is the one that gets scaled; CursorPosV must stay as it is
    // although the window also grows in height.
    m.CursorSelHV = 0;
    m.CursorPosH = {101, 301};
    m.CursorPosV = {77, 155};
    // The plot grows from 500 to 750, a factor of 1.5. The cursors land on 151.5 and 451.5 and are
    // expected at 152 and 452, so truncating would fail.
    Resize(QSize(975, 600));
    EXPECT_EQ(w->PicGraph()->width(), 750);
    EXPECT_EQ(m.CursorPosH, (std::array<int, 2>{152, 452}));
    EXPECT_EQ(m.CursorPosV, (std::array<int, 2>{77, 155}));
    // The right column follows the edge; the quit button the corner.
    EXPECT_EQ(w->BtnWave->x(), 975 - w->BtnWave->width() - 2);
    EXPECT_EQ(w->BtnQuit->y(), 600 - w->BtnQuit->height() - 2);
    // A minimised window changes nothing.
    Minimise();
    EXPECT_EQ(m.CursorPosH, (std::array<int, 2>{152, 452}));
}

TEST_F(GraphFixture, StartPicturePointsRight) {
    Start(10);
    Open();
    for (int i : {10, 11}) {
        const QImage img = graph::Graph().GraphPic[size_t(i)].toImage();
        // Counts the black pixels in one column. A triangle pointing right gets lower towards its
        // tip, so the column at one third must hold more of them than the one at two thirds. Being
        // strict, the comparison also fails for a picture without any black, where both counts are
        // 0.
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
    ASSERT_TRUE(w);
    // Typed, left with Tab, then clicked into again.
    testsupport::Type(w->txtHardName, "Press 4");
    testsupport::KeyToFocus(Qt::Key_Tab);
    // The box must really have lost the focus, or the later FocusOn would bring no new focus event
    // to test.
    ASSERT_NE(QApplication::focusWidget(), w->txtHardName);
    // Placing the cursor clears any selection, so the text found selected at the end can only come
    // from regaining the focus.
    w->txtHardName->setCursorPosition(2);
    testsupport::FocusOn(w->txtHardName);
    // Lets events still queued after the focus change run before the selection is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->txtHardName->selectedText(), "Press 4");
}

