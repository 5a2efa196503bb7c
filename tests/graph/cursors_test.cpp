// The measuring cursors and their read-out dialog: the conversions, dragging
// with the mouse (chained and unchained), typed times, the panel, resizing,
// and the statistics against values computed independently
// (cursor_stats_ref.py).
#include "graph/graphcursor.h"
#include "graphfixture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>

using namespace graphtest;

TEST(GraphCursors, Conversions) {
    graph::clsGraph2 m;
    m.TimeDev = 50;
    m.GrapgXPos = 3;
    EXPECT_EQ(graph::CursorTime(m, 0, 500), 150);
    EXPECT_EQ(graph::CursorTime(m, 250, 500), 400);
    EXPECT_EQ(graph::CursorPixel(m, 400, 500), 250);
    EXPECT_EQ(graph::CursorPixel(m, 150.05, 500), 0); // to the nearest pixel
    // 100 per division, zero line at division 5, 400 pixels high.
    m.YDiv[0] = 100;
    m.GraphZeroPos[0] = 5;
    EXPECT_EQ(graph::CursorLevel(m, 0, 100, 400), 250);
    EXPECT_EQ(graph::CursorLevel(m, 0, 300, 400), -250);
    EXPECT_EQ(graph::CursorLevel(m, 0, 200, 400), 0);
    // Scales finer than one unit a division read as they are.
    m.YDiv[1] = 0.5;
    EXPECT_EQ(graph::CursorLevel(m, 1, 100, 400), 1.25);
    // Sample indexes: halves to even, 0 without a positive interval.
    m.SetBuffSize(4);
    for (int i = 0; i < 4; ++i)
        m.SetTimeSum(i, i * 2.0);
    EXPECT_EQ(graph::SampleIndex(m, 5), 2);
    EXPECT_EQ(graph::SampleIndex(m, 7), 4);
    EXPECT_EQ(graph::SampleIndex(m, 6.1), 3);
    m.SetTimeSum(1, 0);
    EXPECT_EQ(graph::SampleIndex(m, 7), 0);
    EXPECT_EQ(graph::ReadoutText(150), "150.0");
    EXPECT_EQ(graph::ReadoutText(-250.04), "-250.0");
    EXPECT_EQ(graph::ReadoutText(-0.04), "0.0");
}

namespace {

// The record of cursor_stats_ref.py.
constexpr int RefN = 20;
double RefSample(int i) {
    return ((i * 7919) % 201 - 100) / 2.0;
}

class GraphCursorWin : public GraphFixture {
  protected:
    // A type-10 window whose plot is 400 pixels high, holding the reference
    // record at 0.5 ms a sample on analog channel 1.
    graph::graph2_frm* OpenWithRecord() {
        Start(10);
        graph::graph2_frm* w = Open();
        Resize(QSize(670, 569));
        OpenReference(0.5);
        return w;
    }
    // The reference record, a sample each `stepMs`, opened from its file.
    void OpenReference(double stepMs) {
        std::vector<double> t, a;
        for (int i = 0; i < RefN; ++i) {
            t.push_back(i * stepMs);
            a.push_back(RefSample(i));
        }
        OpenRecord(t, a, "r/min" + win->DivSuffix);
    }
    // Mouse down on a cursor bar at `at`, a move by `by`, the button up.
    static void Drag(QWidget* bar, QPoint at, QPoint by) {
        auto send = [bar](QEvent::Type t, QPoint p, Qt::MouseButtons b) {
            QMouseEvent e(t, QPointF(p), bar->mapToGlobal(QPointF(p)), Qt::LeftButton, b,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &e);
        };
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(QEvent::MouseMove, at + by, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at + by, Qt::NoButton);
    }
    // `text` typed into the box, then Tab to leave it.
    static void Leave(QLineEdit* box, const QString& text) {
        testsupport::Type(box, text);
        testsupport::KeyToFocus(Qt::Key_Tab);
    }
};

} // namespace

TEST_F(GraphCursorWin, PanelShowsTheTimePairAndReadsTimesAndLevels) {
    graph::graph2_frm* w = OpenWithRecord();
    graph::clsGraph2& m = *w->m_clsGraph2;
    ASSERT_EQ(w->PlotInner().height(), 400);
    // 50 ms a division, scrolled by three divisions: the left edge is 150 ms.
    OpenReference(100); // a record long enough to scroll
    TypeAndEnter(w->CmbXDiv, "50");
    ScrollTo(w->HScroll1, 3);
    m.CursorPosH = {0, 200};
    w->BtnCursor->click();
    QCoreApplication::processEvents(); // its activation fills the dialog
    graph::graph2Cursor_frm* d = w->CursorDlg;
    ASSERT_TRUE(d && d->isVisible());
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d->windowTitle(), m.CursorCaption[0]);
    EXPECT_TRUE(d->optCursor[0]->isChecked() && d->optCh[0]->isChecked());
    EXPECT_TRUE(w->PicCursorH[0]->isVisible() && !w->PicCursorV[0]->isVisible());
    EXPECT_TRUE(m.ChainHOn);
    EXPECT_EQ(w->BtnChainH->property("picture").toString(), "graphChainHOn.bmp");
    EXPECT_EQ(w->BtnCursor->property("picture").toString(), "graphCurOn.bmp");
    EXPECT_EQ(d->txtA->text(), "150.0");
    EXPECT_EQ(d->lblUnit[0]->text(), "r/min");
    // The level pair: 100 a division, zero line at division 5.
    TypeAndEnter(w->CmbYDiv(0), "100");
    m.GraphZeroPos[0] = 5;
    m.CursorPosV = {100, 300};
    d->optCursor[1]->click();
    EXPECT_TRUE(w->PicCursorV[0]->isVisible() && !w->PicCursorH[0]->isVisible());
    EXPECT_EQ(d->txtAVal->text(), "250.0");
    EXPECT_EQ(d->txtBVal->text(), "-250.0");
    EXPECT_EQ(d->txtA_BVal->text(), "500.0");
    EXPECT_FALSE(d->txtA->isEnabled() || d->txtAV->isEnabled());
    EXPECT_TRUE(d->txtA->text().isEmpty());
    // Level read-outs need no samples; a channel that is off shows "-".
    m.GraphDataOK = false;
    d->CursorRecalc(2);
    EXPECT_EQ(d->txtAVal->text(), "250.0");
    d->optCh[1]->click();
    EXPECT_EQ(d->txtAVal->text(), "-");
    // The close box ends the panel.
    d->close();
    EXPECT_FALSE(m.CursorBtn);
    EXPECT_FALSE(w->PicCursorV[0]->isVisible());
    EXPECT_EQ(w->BtnCursor->property("picture").toString(), "graphCurOff.bmp");
    // Shown again, it comes back with its pair and channel.
    w->BtnCursor->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(d->isVisible() && d->optCursor[1]->isChecked() && d->optCh[1]->isChecked());
    d->BtnClose->click();
    EXPECT_FALSE(m.CursorBtn || d->isVisible());
}

TEST_F(GraphCursorWin, DraggingKeepsChainedDistancesAndStopsUnchainedCursorsAtEachOther) {
    graph::graph2_frm* w = OpenWithRecord();
    graph::clsGraph2& m = *w->m_clsGraph2;
    w->BtnCursor->click();
    const int Wo = w->PlotOuter().width(), Ho = w->PlotOuter().height();
    const QPoint grab(1, 30);
    const struct {
        bool chained;
        int bar;    // 0 A, 1 B
        int by;     // pointer movement in pixels
        int a, b;   // positions after, from A at 100 and B at 300
    } cases[] = {
        {true, 0, -500, 0, 200},          // A to the left edge, B follows
        {true, 1, 2000, Wo - 200, Wo},    // B to the right edge, A follows
        {true, 0, 50, 150, 350},
        {false, 0, 500, 300, 300},        // A stops at B
        {false, 1, -500, 100, 100},       // B stops at A
        {false, 1, 2000, 100, Wo},
        {false, 0, -500, 0, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chained << " " << c.bar << " " << c.by);
        m.CursorPosH = {100, 300};
        if (m.ChainHOn != c.chained)
            w->BtnChainH->click();
        w->CursorHSetup();
        m.KeyInput = {true, true};
        Drag(w->PicCursorH[size_t(c.bar)], grab, QPoint(c.by, 0));
        EXPECT_EQ(m.CursorPosH, (std::array<int, 2>{c.a, c.b}));
        EXPECT_EQ(w->PicCursorH[0]->x(), w->PicGraph()->x() + c.a);
        // A drag of a chained pair drops both typed times, else its own.
        EXPECT_EQ(m.KeyInput, (std::array<bool, 2>{c.chained || c.bar == 0 ? false : true,
                                                   c.chained || c.bar == 1 ? false : true}));
    }
    EXPECT_EQ(w->BtnChainH->property("picture").toString(), "graphChainHOff.bmp");
    // The level pair the same way, within the plot's height.
    w->CursorDlg->optCursor[1]->click();
    m.CursorPosV = {100, 300};
    w->CursorVSetup();
    Drag(w->PicCursorV[1], QPoint(30, 1), QPoint(0, 2000));
    EXPECT_EQ(m.CursorPosV, (std::array<int, 2>{Ho - 200, Ho}));
    w->BtnChainV->click();
    Drag(w->PicCursorV[0], QPoint(30, 1), QPoint(0, 2000));
    EXPECT_EQ(m.CursorPosV, (std::array<int, 2>{Ho, Ho}));
    // The chain bracket runs between the two cursors.
    EXPECT_EQ(w->linChainV[2]->height(),
              std::abs(w->linChainV[1]->y() - w->linChainV[0]->y()) + 1);
}

TEST_F(GraphCursorWin, ResizeMovesOnlyThePairOnShow) {
    graph::graph2_frm* w = OpenWithRecord();
    graph::clsGraph2& m = *w->m_clsGraph2;
    w->BtnCursor->click();
    const int w0 = w->PlotOuter().width();
    m.CursorPosH = {w0 / 4, w0 / 2};
    m.CursorPosV = {100, 200};
    w->CursorHSetup();
    const std::array<int, 2> before = m.CursorPosH;
    Resize(w->size() + QSize(200, 100));
    const double r = double(w->PlotOuter().width()) / w0;
    EXPECT_EQ(m.CursorPosH[0], int(std::nearbyint(before[0] * r)));
    EXPECT_EQ(m.CursorPosH[1], int(std::nearbyint(before[1] * r)));
    EXPECT_EQ(m.CursorPosV, (std::array<int, 2>{100, 200}));
    EXPECT_EQ(w->PicCursorH[0]->height(), w->PlotOuter().height());
}

TEST_F(GraphCursorWin, StatisticsMatchTheReference) {
    // first, last, maximum, minimum, RMS from cursor_stats_ref.py.
    const struct {
        int first, last;
        double mx, mn, rms;
    } ref[] = {
        {0, 19, 49.5, -50.0, 29.756301853557005}, // ref
        {2, 12, 49.5, -31.5, 29.66096301998179}, // ref
        {5, 5, 49.5, 49.5, 49.5}, // ref
        {15, 40, 47.5, -33.5, 12.888202715303994}, // ref
        {18, 1500, 6.5, -33.5, 0.8861335320071906}, // ref
        {10, 5, 48.5, 48.5, 0.0}, // ref
        {2000, 2010, 0.0, 0.0, 0.0}, // ref
    };
    graph::graph2_frm* w = OpenWithRecord();
    graph::clsGraph2& m = *w->m_clsGraph2;
    graph::SetCursorLibName("filtcalc.dll");
    for (const auto& r : ref) {
        SCOPED_TRACE(testing::Message() << r.first << ".." << r.last);
        double mx = 0, mn = 0, rms = 0;
        m.ReCalc(0, r.first, r.last, mx, mn, rms);
        EXPECT_NEAR(mx, r.mx, 1e-12);
        EXPECT_NEAR(mn, r.mn, 1e-12);
        EXPECT_NEAR(rms, r.rms, 1e-12);
    }
    // Through the dialog: typed times 1.0 and 6.0 ms are samples 2 and 12.
    w->BtnCursor->click();
    QCoreApplication::processEvents();
    graph::graph2Cursor_frm* d = w->CursorDlg;
    Leave(d->txtA, "1");
    Leave(d->txtB, "6");
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    EXPECT_EQ(d->txtA->text(), "1.0");
    EXPECT_EQ(d->txtB->text(), "6.0");
    EXPECT_EQ(d->txtA_B->text(), "-5.0");
    EXPECT_EQ(d->txtMax->text(), "49.5");
    EXPECT_EQ(d->txtMin->text(), "-31.5");
    EXPECT_EQ(d->txtAV->text(), graph::ReadoutText(29.66096301998179));
    EXPECT_EQ(d->txtAVal->text(), graph::ReadoutText(RefSample(2)));
    EXPECT_EQ(d->txtBVal->text(), graph::ReadoutText(RefSample(12)));
    EXPECT_EQ(d->txtA_BVal->text(), graph::ReadoutText(RefSample(2) - RefSample(12)));
    // Without samples, or with the channel off: "-".
    m.GraphDataOK = false;
    d->CursorRecalc(2);
    EXPECT_EQ(d->txtMax->text(), "-");
    EXPECT_EQ(d->txtA->text(), "1.0");
}

TEST_F(GraphCursorWin, TypedTimesStayInTheVisibleRangeAndKeepAToTheLeft) {
    graph::graph2_frm* w = OpenWithRecord();
    graph::clsGraph2& m = *w->m_clsGraph2;
    w->BtnCursor->click();
    QCoreApplication::processEvents();
    graph::graph2Cursor_frm* d = w->CursorDlg;
    ASSERT_EQ(w->lblMsec[1]->text(), "500"); // 50 ms a division from the opening
    ASSERT_TRUE(m.ChainHOn);
    auto reset = [&] {
        m.CursorPosH = {100, 300};
        m.KeyInput = {false, false};
        w->CursorHSetup();
        d->CursorRecalc(2);
    };
    reset();
    const QString b = d->txtB->text();
    // Letters, and a time beyond the right edge: "0014", nothing changes.
    for (const char* bad : {"abc", "501", "-1"}) {
        SCOPED_TRACE(bad);
        reset();
        boxes.shown.clear();
        Leave(d->txtA, QString::fromLatin1(bad));
        EXPECT_EQ(boxes.Numbers(), QStringList{"0014"});
        EXPECT_EQ(d->txtA->text(), QString::fromLatin1(bad));
        EXPECT_FALSE(m.KeyInput[0]);
        EXPECT_EQ(m.CursorPosH, (std::array<int, 2>{100, 300}));
        // The focus is back in A and B keeps its time: the box above was
        // the only check.
        EXPECT_EQ(QApplication::focusWidget(), d->txtA);
        EXPECT_EQ(d->txtB->text(), b);
        // A click into B while A's refusal stands refuses A once more.
        boxes.shown.clear();
        QTest::mouseClick(d->txtB, Qt::LeftButton);
        EXPECT_EQ(boxes.Numbers(), QStringList{"0014"});
        EXPECT_EQ(QApplication::focusWidget(), d->txtA);
        Leave(d->txtA, "0"); // a valid entry ends the refusal
    }
    // A typed beyond B becomes B's time; only A moves, chained or not.
    reset();
    boxes.shown.clear();
    Leave(d->txtA, "400");
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(d->txtA->text(), b);
    EXPECT_TRUE(m.KeyInput[0]);
    EXPECT_EQ(m.CursorPosH[1], 300);
    EXPECT_EQ(m.CursorPosH[0], graph::CursorPixel(m, b.toDouble(), w->PlotOuter().width()));
    // A new time per division drops the typed times.
    TypeAndEnter(w->CmbXDiv, "100");
    EXPECT_EQ(m.KeyInput, (std::array<bool, 2>{false, false}));
}
