// Printouts as a person makes them on a machine without a printer: the
// program started as main() starts it, the window opened from its menu and
// filled from the simulated amplifier or a file, File > Print, and Qt's
// print dialog answered with a PDF file; then the PDF's words and where
// they stand on the page (positions in points; 20 twips to the point).
// Every printout, read back for its sizes, its captions and its margins:
// readable_test.cpp.
#include "printouts.h"

#include "params/paramet.h"
#include "platform/windows.h"
#include "program/ptbwin.h"
#include "scripteddialog.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

using apptest::Kind;
using apptest::Printouts;
using apptest::ProgramRun;
using testsupport::PdfText;
using testsupport::PdfWord;

constexpr double kPt = 1.0 / 20; // points per twip

// The parameter list read from the amplifier: the path line, the headings
// and each row's five fields at 250, 670, 4750, 6250 and 8250 twips.
TEST_F(Printouts, ParameterListPrintsItsColumnsWhereTheLayoutPutsThem) {
    Start({10});
    auto* w = qobject_cast<ssparams::paramet_frm*>(Open(6, 0, "paramet_frm"));
    ASSERT_TRUE(w);
    w->Command1[2]->click(); // Read All
    ASSERT_GT(w->Rows(), 20);
    const PdfText t = Print("list.pdf");
    ASSERT_EQ(printDialog->shown.size(), 1);
    EXPECT_EQ(printDialog->shown[0].printers.last(), "Print to File (PDF)");
    ASSERT_GE(t.pages.size(), 1u);
    AllOnTheirPages(t);
    const PdfWord* head = nullptr;
    for (const PdfWord& x : t.words)
        if (x.text.startsWith(w->Label3[0]->text()))
            head = head ? head : &x;
    ASSERT_TRUE(head) << t.PageText(1).toStdString();
    const double left = head->x0 - 250 * kPt;
    constexpr int xs[5] = {250, 670, 4750, 6250, 8250};
    // (The name's heading follows "No." too closely for pdftotext to part
    // them: its column is that of the names below.)
    for (int c = 2; c < 5; ++c) {
        const PdfWord* h = t.Find(w->Label3[size_t(c)]->text().split(' ').first());
        ASSERT_TRUE(h) << c;
        EXPECT_NEAR(h->x0, left + xs[c] * kPt, 1.0) << c;
    }
    // Row 5: number, name, value, unit and range at their places.
    const QString name = w->Cell(5, 1).trimmed().split(' ').first();
    const PdfWord* n = nullptr;
    for (const PdfWord& x : t.words)
        if (x.text == name && x.y0 > head->y1)
            n = n ? n : &x;
    ASSERT_TRUE(n) << name.toStdString();
    const std::vector<PdfWord> line = LineOf(t, *n);
    ASSERT_GE(line.size(), 3u);
    EXPECT_EQ(line.front().text, w->Cell(5, 0).trimmed());
    EXPECT_NEAR(line.front().x0, left + 250 * kPt, 1.0);
    EXPECT_NEAR(n->x0, left + 670 * kPt, 1.0);
    for (const auto& [col, x] : {std::pair{2, 4750}, {3, 6250}, {4, 8250}}) {
        const QString cell = w->Cell(5, col).trimmed().split(' ').first();
        if (cell.isEmpty())
            continue;
        auto it = std::find_if(line.begin(), line.end(),
                               [&](const PdfWord& y) { return y.text == cell; });
        ASSERT_NE(it, line.end()) << col;
        EXPECT_NEAR(it->x0, left + x * kPt, 1.0) << col;
    }
    EXPECT_TRUE(run->msgs.shown.isEmpty());
}

// The multi-station window's print-layout choice: all station columns side
// by side on a landscape page, the date at 13500 twips.
TEST_F(Printouts, MultiStationPrintsAllColumnsOnALandscapePage) {
    Start({12, 0, true}); // a unit with its axis at station 1: column 1
    QWidget* w = Open(6, 5, "parasta_frm");
    ASSERT_TRUE(w);
    // The station information, then Read All: the stations' parameters
    // into their columns.
    w->findChild<QPushButton*>(QStringLiteral("Command3(4)"))->click();
    ProgramRun::Settle();
    w->findChild<QPushButton*>(QStringLiteral("Command1(2)"))->click();
    ProgramRun::Settle();
    // The choice box is modal: its first button, once it is up.
    apptest::LayoutChoice choice(0);
    const PdfText t = Print("stations.pdf");
    EXPECT_TRUE(choice.Chosen());
    ASSERT_GE(t.pages.size(), 1u);
    EXPECT_GT(t.pages[0].width, t.pages[0].height) << "landscape";
    AllOnTheirPages(t);
    // The rule of 178 dashes starts at 1250 twips, the date at 13500.
    const PdfWord* rule = nullptr;
    for (const PdfWord& x : t.words)
        if (x.text.startsWith(QString(20, '-')))
            rule = rule ? rule : &x;
    ASSERT_TRUE(rule) << t.PageText(1).toStdString();
    const double left = rule->x0 - 1250 * kPt;
    const PdfWord& first = *std::min_element(t.words.begin(), t.words.end(),
                                             [](const PdfWord& a, const PdfWord& b) {
                                                 return a.y0 < b.y0;
                                             });
    EXPECT_NEAR(LineOf(t, first).front().x0, left + 13500 * kPt, 1.0) << "the date";
}

// Program operation: a program read from a file, printed as its path line,
// a rule of 39 dashes and its lines from the left margin.
TEST_F(Printouts, ProgramOperationPrintsItsLines) {
    Start({10});
    QWidget* w = Open(7, 4, "prgope_frm");
    ASSERT_TRUE(w);
    const QString prg = dir.filePath("demo.prg");
    QFile f(prg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TIMES(2)\r\nSPN(100)\r\nMOV(2000)\r\nTIM(50)\r\n");
    f.close();
    testsupport::ScriptedFileDialog files;
    files.Answer(prg);
    run->Main()->Item(1, 0)->trigger();
    ProgramRun::Settle();
    const PdfText t = Print("program.pdf");
    AllOnTheirPages(t);
    const PdfWord* path = t.Find(prg);
    ASSERT_TRUE(path) << t.PageText(1).toStdString();
    const PdfWord* rule = t.Find(QString(39, '-'));
    ASSERT_TRUE(rule);
    double y = rule->y0;
    for (const char* line : {"TIMES(2)", "SPN(100)", "MOV(2000)", "TIM(50)"}) {
        const PdfWord* x = t.Find(QLatin1String(line));
        ASSERT_TRUE(x) << line;
        EXPECT_NEAR(x->x0, rule->x0, 1.0) << line;
        EXPECT_GT(x->y0, y) << line << " below the line before";
        y = x->y0;
    }
}

// The point table read from the amplifier: its seven columns at 250, 950,
// 2950, 4450, 5950, 7450 and 8950 twips (all but the first 300 twips right
// of the layout's, room for the point's heading at 12 points).
TEST_F(Printouts, PointTablePrintsItsColumnsWhereTheLayoutPutsThem) {
    Start({1});
    auto* w = qobject_cast<ssprog::poszq5k_frm*>(Open(9, 0, "poszq5k_frm"));
    ASSERT_TRUE(w);
    w->Command1[2]->click(); // read all points
    ASSERT_GT(w->Grid1->rowCount(), 1);
    const PdfText t = Print("points.pdf");
    AllOnTheirPages(t);
    auto cell = [&](int r, int c) {
        const QTableWidgetItem* it = w->Grid1->item(r, c);
        return it ? it->text().trimmed() : QString();
    };
    const PdfWord* title = t.Find(cell(0, 0).split(' ').first());
    ASSERT_TRUE(title) << t.PageText(1).toStdString();
    const std::vector<PdfWord> heads = LineOf(t, *title);
    const double left = heads.front().x0 - 250 * kPt;
    const int xs[7] = {250, 950, 2950, 4450, 5950, 7450, 8950};
    for (int c = 0; c < 7; ++c) {
        const QString h = cell(0, c).split(' ').first();
        auto it = std::find_if(heads.begin(), heads.end(),
                               [&](const PdfWord& y) { return y.text == h; });
        ASSERT_NE(it, heads.end()) << c << " " << h.toStdString();
        EXPECT_NEAR(it->x0, left + xs[c] * kPt, 1.0) << c;
    }
}

// Program data: the page head, and "Program No." over each of six equal
// columns from 860 twips to 120 twips before the right edge.
TEST_F(Printouts, ProgramDataPrintsSixProgramColumnsAcrossThePage) {
    Start({1});
    QWidget* w = Open(10, 0, "prgope2_frm");
    ASSERT_TRUE(w);
    const PdfText t = Print("programs.pdf");
    AllOnTheirPages(t);
    ASSERT_EQ(t.pages.size(), 3u) << "three blocks of programs, a page each";
    EXPECT_TRUE(t.Find("<Untitled>", 1)) << t.PageText(1).toStdString();
    std::vector<double> xs;
    for (const PdfWord& x : t.words)
        if (x.page == 1 && x.text == "Program")
            xs.push_back(x.x0);
    ASSERT_EQ(xs.size(), 6u) << t.PageText(1).toStdString();
    std::sort(xs.begin(), xs.end());
    const double step = xs[1] - xs[0];
    EXPECT_GT(step, 60);
    for (size_t i = 2; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i] - xs[i - 1], step, 1.0) << i;
    EXPECT_LT(xs.back() + step, t.pages[0].width) << "the sixth column ends on the page";
}

} // namespace
