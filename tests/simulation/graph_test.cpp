// The simulation graph after a run: channels, scales and scrolling through
// its own controls, the cursor limits, the rescale on resize, and the
// printout to PDF.
#include "graph/picturebox.h"
#include "printdialog.h"
#include "typing.h"
#include "simfixture.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>

using namespace simtest;
using simulation::Msim;

namespace {

struct Word {
    QString text;
    double y1;
};

std::vector<Word> Words(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"[\\d.]+\" yMin=\"[\\d.]+\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(2), m.captured(1).toDouble()});
    }
    return out;
}

bool Has(const std::vector<Word>& w, const QString& t) {
    for (const Word& x : w)
        if (x.text == t)
            return true;
    return false;
}

} // namespace

class SimGraph : public SimProgram {
  protected:
    // A run of the default pattern (500 ms) on a hand-entered machine.
    simulation::msimGraph_frm* RunDefault() {
        Start(10);
        OpenSimulation();
        ManualMachine(QStringLiteral("SMA40"), QStringLiteral("2"), QStringLiteral("300"));
        Run();
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
        return Graph();
    }
    void Mouse(QWidget* w, QEvent::Type t, int x, int y) {
        const QPointF p(x, y);
        QMouseEvent e(t, p, w->mapToGlobal(p), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(SimGraph, ChannelsAndScalesThroughTheControls) {
    auto* g = RunDefault();
    ASSERT_TRUE(g);
    auto& ch = g->cboCH;
    EXPECT_EQ(ch[0]->currentData().toInt(), 1);
    EXPECT_EQ(ch[1]->currentData().toInt(), 4);
    EXPECT_EQ(g->LblChScl[0]->text(), "r/min/Div");
    // 4545 points at 0.11 ms; point n at n x 0.11 ms.
    EXPECT_EQ(g->m_clsGraph2->BuffSize(), 4545);
    EXPECT_DOUBLE_EQ(g->m_clsGraph2->TimeSum(100), 100 * 0.00011 * 1000);

    // The time per division: a rejected entry returns, the limits hold.
    auto* x = g->CmbXDiv;
    struct Row {
        const char* typed;
        const char* shown;
        bool scrolls;
    } rows[] = {{"12a", "50", false}, {"10", "10", true},   {"0", "1", true},
                {"", "1", true},      {"99999999", "9999999", false}};
    for (const Row& r : rows) {
        testsupport::Type(x, QString::fromLatin1(r.typed));
        testsupport::KeyToFocus(Qt::Key_Return);
        EXPECT_EQ(x->currentText(), QString::fromLatin1(r.shown)) << r.typed;
        EXPECT_EQ(g->HScroll1->isEnabled(), r.scrolls) << r.typed;
    }
    testsupport::Type(x, QStringLiteral("10"));
    testsupport::KeyToFocus(Qt::Key_Return);
    g->HScroll1->setValue(3);
    EXPECT_EQ(g->lblMsec[2]->text(), "30");
    EXPECT_EQ(g->lblMsec[1]->text(), "130");

    // Y/div and the zero line.
    auto* y = g->CmbYDiv_[0];
    for (auto [typed, shown] : {std::pair{"200000", "130000"}, {"0", "1"}, {"2.5", "1"}, {"500", "500"}}) {
        testsupport::Type(y, QString::fromLatin1(typed));
        testsupport::KeyToFocus(Qt::Key_Return);
        EXPECT_EQ(y->currentText(), QString::fromLatin1(shown)) << typed;
    }
    for (int i = 0; i < 7; ++i)
        g->BtnGraphUp[0]->click();
    EXPECT_EQ(g->m_clsGraph2->GraphZeroPos[0], 0);
    EXPECT_EQ(g->lblCH1Zero[0]->text(), "0");
    EXPECT_EQ(g->lblCH1Zero[10]->text(), "-5000");

    // A channel turned off.
    testsupport::FocusOn(ch[1]);
    testsupport::KeyToFocus(Qt::Key_Home);
    ASSERT_EQ(ch[1]->currentIndex(), 0);
    EXPECT_FALSE(g->CmbYDiv_[1]->isEnabled());
    EXPECT_TRUE(g->LblChScl[1]->text().isEmpty());
    EXPECT_FALSE(g->BtnGraphUp[1]->isEnabled());
    EXPECT_TRUE(g->lblCH2Zero[0]->text().isEmpty());
    EXPECT_TRUE(g->lblCH2Zero[10]->text().isEmpty());

    // The hidden channels follow the normal ones; CH1 keeps its channel.
    const int before = ch[0]->count();
    testsupport::FocusOn(ch[0]);
    testsupport::KeyToFocus(sslink::HiddenKey().key(), sslink::HiddenKey().keyboardModifiers());
    QApplication::processEvents();
    EXPECT_EQ(ch[0]->count(), before + 6);
    EXPECT_EQ(ch[0]->currentData().toInt(), 1);
    EXPECT_EQ(ch[0]->itemData(before).toInt(), 51);
}

TEST_F(SimGraph, CursorLimitsAndResize) {
    auto* g = RunDefault();
    ASSERT_TRUE(g);
    g->BtnCursor->click();
    QApplication::processEvents();
    ASSERT_TRUE(g->m_clsGraph2->CursorBtn);
    ASSERT_TRUE(g->PicCursorH[0]->isVisible());
    auto& pos = g->m_clsGraph2->CursorPosH;
    const int W = g->PlotOuter().width();

    // A chained pair 100 apart, dragged left past the edge.
    pos = {150, 250};
    g->CursorHSetup();
    Mouse(g->PicCursorH[0], QEvent::MouseButtonPress, 1, 5);
    Mouse(g->PicCursorH[0], QEvent::MouseMove, -400, 5);
    Mouse(g->PicCursorH[0], QEvent::MouseButtonRelease, -400, 5);
    EXPECT_EQ(pos, (std::array<int, 2>{0, 100}));
    // ... and right past the other edge, as a whole.
    g->CursorHMove(1, 5000);
    EXPECT_EQ(pos, (std::array<int, 2>{W - 100, W}));

    // Unchained: neither passes the other; they may meet.
    g->BtnChainH->click();
    ASSERT_FALSE(g->m_clsGraph2->ChainHOn);
    pos = {100, 200};
    g->CursorHMove(0, 500);
    EXPECT_EQ(pos, (std::array<int, 2>{200, 200}));
    pos = {100, 200};
    g->CursorHMove(1, -500);
    EXPECT_EQ(pos, (std::array<int, 2>{100, 100}));
    g->BtnChainH->click();

    // Enlarging the plot moves the shown cursors with it.
    pos = {100, 200};
    g->CursorHSetup();
    const int w0 = g->PicGraph_->width();
    auto* sub = qobject_cast<QMdiSubWindow*>(g->parentWidget());
    ASSERT_TRUE(sub);
    sub->resize(sub->width() + w0 / 2, sub->height());
    QApplication::processEvents();
    const double k = double(g->PicGraph_->width()) / w0;
    EXPECT_NEAR(k, 1.5, 0.01);
    EXPECT_EQ(pos[0], int(std::nearbyint(100 * k)));
    EXPECT_EQ(pos[1], int(std::nearbyint(200 * k)));
    EXPECT_EQ(g->PicCursorH[1]->x(), g->PicGraph_->x() + pos[1]);

    // The panel off and on again keeps the positions.
    const auto kept = pos;
    g->BtnCursor->click();
    g->BtnCursor->click();
    EXPECT_EQ(pos, kept);
}

TEST_F(SimGraph, PrintoutCarriesScalesAndCursorsByPanelState) {
    auto* g = RunDefault();
    ASSERT_TRUE(g);
    Activate(QStringLiteral("msimGraph_frm"));
    testsupport::ScriptedPrintDialog printDialog;
    auto print = [&](const char* name) {
        const QString pdf = folder.File(QString::fromLatin1(name));
        printDialog.AnswerFile(pdf);
        EXPECT_TRUE(main->Item(1, 2)->isEnabled());
        main->Item(1, 2)->trigger();
        return Words(pdf);
    };
    // The plain page ends above where the cursor read-out begins.
    const auto plain = print("plain.pdf");
    ASSERT_FALSE(plain.empty()) << "no text in the printout";
    double bottom = 0;
    for (const Word& w : plain)
        bottom = std::max(bottom, w.y1);
    EXPECT_TRUE(Has(plain, QStringLiteral("r/min/Div")));
    EXPECT_TRUE(Has(plain, g->CmbYDiv_[0]->currentText()));
    EXPECT_FALSE(Has(plain, QStringLiteral("RMS")));

    // The panel fills itself from its activation once it is shown.
    g->BtnCursor->click();
    QApplication::processEvents();
    const auto panel = print("panel.pdf");
    double below = 0; // the lowest text of the taller page
    for (const Word& w : panel)
        below = std::max(below, w.y1);
    // The read-out band begins 8040 twips (402 points) down the page image.
    EXPECT_GT(below - bottom, 60);
    EXPECT_TRUE(Has(panel, QStringLiteral("RMS")));
    EXPECT_TRUE(Has(panel, QStringLiteral("A")));
    EXPECT_TRUE(Has(panel, QStringLiteral("B")));
    EXPECT_TRUE(Has(panel, QStringLiteral("r/min/Div")));
}
