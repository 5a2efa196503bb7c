// The graph's printout on its page, printed to PDF and measured there: where
// the texts stand (pdftotext) and where the rules and cursor marks are drawn
// (the page rendered at the layout's own 96 dots per inch, pdftoppm).
#include "graphfixture.h"
#include "printdialog.h"

#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

using namespace graphtest;

namespace {

struct Word {
    QString text;
    double x0, y0, x1, y1; // points
    double Cy() const { return (y0 + y1) / 2; }
};

std::vector<Word> Words(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                       m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return out;
}

const Word* Find(const std::vector<Word>& w, const QString& text) {
    for (const Word& x : w)
        if (x.text == text)
            return &x;
    return nullptr;
}

// The page at 96 dots per inch, grey.
QImage Raster(const QString& pdf) {
    const QString base = pdf + QStringLiteral(".r");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"),
                                         QStringLiteral("-gray"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, base});
    p.waitForFinished(30000);
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

bool Dark(const QImage& img, int x, int y) {
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 110;
}

// The graph opened from its menu item, a record read through File > Open and
// printed through File > Print with the print dialog answered.
class GraphPrint : public GraphInMain {
  protected:
    graph::graph2_frm* OpenWithFile(int type, const char* file) {
        Start(type, {0, 1, 2});
        graph::graph2_frm* w = Open();
        EXPECT_TRUE(w);
        FileItem(0, QStringLiteral(GRAPH_TEST_FILES "/") + QLatin1String(file));
        EXPECT_TRUE(w && w->m_clsGraph2->GraphDataOK) << "the record was not read";
        return w;
    }
    QString Print(const char* name) {
        const QString pdf = folder.File(QString::fromLatin1(name));
        printDialog.AnswerFile(pdf);
        FileItem(2);
        EXPECT_EQ(printDialog.shown.size(), ++prints_) << "the print dialog was not shown";
        if (qEnvironmentVariableIsSet("GRAPH_PRINT_KEEP"))
            QFile::copy(pdf, QStringLiteral("/tmp/") + QString::fromLatin1(name));
        return pdf;
    }
    int prints_ = 0;
    testsupport::ScriptedPrintDialog printDialog;
    // The layout's origin on the page, in points, from the file-name
    // heading (10, 8 in the layout's pixels, 16 high).
    static QPointF Origin(const std::vector<Word>& w, const QString& heading) {
        const Word* f = Find(w, heading);
        return f ? QPointF(f->x0 - 10 * 0.75, f->Cy() - 16 * 0.75) : QPointF(-1e9, -1e9);
    }
};

} // namespace

TEST_F(GraphPrint, PlainPageHoldsThePlotTextsAndScales) {
    graph::graph2_frm* w = OpenWithFile(10, "small10.gpf");
    const QString pdf = Print("plain.pdf");
    const std::vector<Word> words = Words(pdf);
    ASSERT_FALSE(words.empty());
    const QPointF o = Origin(words, w->lblFile[0]->text());
    // The texts of the window are on the page.
    for (const QString& t : {w->lblFileName->text(), QStringLiteral("SV10"),
                             QStringLiteral("Press"), QStringLiteral("ZSP")})
        EXPECT_TRUE(Find(words, t)) << t.toStdString();
    // Nothing below the plain page's height (8040 twips: 536 pixels, 402 points).
    for (const Word& x : words)
        EXPECT_LT(x.y1, o.y() + 402 + 1) << x.text.toStdString();
    // No cursor read-out.
    EXPECT_FALSE(Find(words, w->m_clsGraph2->CursorCaption[11]));
    // The channel 1 scale labels stand on the ticks: the plot's 300 pixels
    // in ten divisions, 30 pixels (22.5 points) apart.
    std::vector<double> ys;
    for (const Word& x : words)
        if (x.x1 < o.x() + 50 * 0.75 && x.y0 > o.y() + 150 * 0.75 && x.y1 < o.y() + 490 * 0.75)
            ys.push_back(x.Cy());
    ASSERT_EQ(ys.size(), 11u);
    std::sort(ys.begin(), ys.end());
    EXPECT_NEAR(ys.front() - o.y(), (158 + 10 + 0.0) * 0.75, 2);
    for (size_t k = 1; k < ys.size(); ++k)
        EXPECT_NEAR(ys[k] - ys[k - 1], 22.5, 1) << k;
    // The rules: the ticks of channel 1's scale, at y(k) = k x 300 / 10 + 10
    // in the scale strip, and the rule under the file name.
    const QImage img = Raster(pdf);
    ASSERT_FALSE(img.isNull());
    const int ox = int(std::lround(o.x() / 0.75)), oy = int(std::lround(o.y() / 0.75));
    std::vector<int> rows;
    for (int y = oy + 140; y < oy + 500; ++y)
        if (Dark(img, ox + 2 + 55, y) && (rows.empty() || rows.back() < y - 1))
            rows.push_back(y);
    ASSERT_EQ(rows.size(), 11u);
    for (size_t k = 0; k < rows.size(); ++k)
        EXPECT_NEAR(rows[k] - oy, 158 + std::lround(k * 300 / 10.0 + 10), 2) << k;
    int rule = -1;
    for (int y = oy + 15; y < oy + 35 && rule < 0; ++y)
        if (Dark(img, ox + 300, y))
            rule = y - oy;
    EXPECT_NEAR(rule, 25, 2);
}

TEST_F(GraphPrint, CursorPanelPrintsBelowThePlainPageWithItsMarks) {
    graph::graph2_frm* w = OpenWithFile(10, "small10.gpf");
    graph::clsGraph2& m = *w->m_clsGraph2;
    const int wo = w->PlotOuter().width();
    m.CursorPosH = {wo / 4, wo * 3 / 4};
    w->BtnCursor->click();
    QCoreApplication::processEvents();
    const QString pdf = Print("time.pdf");
    const std::vector<Word> words = Words(pdf);
    const QPointF o = Origin(words, w->lblFile[0]->text());
    // The read-out's rows in the band from 8040 to 11055 twips.
    const QString maxCaption = m.CursorCaption[11];
    const Word* max = Find(words, maxCaption);
    ASSERT_TRUE(max) << maxCaption.toStdString();
    EXPECT_GT(max->y0, o.y() + 402);
    EXPECT_LT(max->y1, o.y() + 553);
    EXPECT_TRUE(Find(words, w->CursorDlg->txtA->text()));
    // The time marks at the same fraction of the plot as on the screen.
    const QImage img = Raster(pdf);
    const int ox = int(std::lround(o.x() / 0.75)), oy = int(std::lround(o.y() / 0.75));
    const int pl = ox + 130, pt = oy + 168, pw = 560, ph = 300;
    std::vector<int> marks;
    for (int x = pl + 3; x < pl + pw - 3; ++x) {
        int dark = 0;
        for (int y = pt + 20; y < pt + ph - 20; ++y)
            dark += Dark(img, x, y);
        if (dark > (ph - 40) * 9 / 10 && (marks.empty() || marks.back() < x - 3))
            marks.push_back(x);
    }
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(double(marks[0] - pl) / pw, 0.25, 0.01);
    EXPECT_NEAR(double(marks[1] - pl) / pw, 0.75, 0.01);
    // Level cursors: horizontal marks at their fraction of the plot's height.
    const int ho = w->PlotOuter().height();
    m.CursorPosV = {ho / 5, ho * 3 / 5};
    w->CursorDlg->optCursor[1]->click();
    const QImage lev = Raster(Print("level.pdf"));
    std::vector<int> hmarks;
    for (int y = pt + 3; y < pt + ph - 3; ++y) {
        int dark = 0;
        for (int x = pl + 20; x < pl + pw - 40; ++x)
            dark += Dark(lev, x, y);
        if (dark > (pw - 60) * 9 / 10 && (hmarks.empty() || hmarks.back() < y - 3))
            hmarks.push_back(y);
    }
    ASSERT_EQ(hmarks.size(), 2u);
    EXPECT_NEAR(double(hmarks[0] - pt) / ph, 0.2, 0.01);
    EXPECT_NEAR(double(hmarks[1] - pt) / ph, 0.6, 0.01);
}

TEST_F(GraphPrint, MultiAxisPageLeavesOutTheModelName) {
    graph::graph2_frm* w = OpenWithFile(12, "small12.gpf");
    const std::vector<Word> words = Words(Print("t12.pdf"));
    EXPECT_FALSE(Find(words, w->lblFile[2]->text()));
    EXPECT_TRUE(Find(words, graph::Graph().ChSelText[14] + "2")); // station labels are printed
}
