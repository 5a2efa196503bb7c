// The printout of all programs, on a printer that records what is drawn.
#include "prgfixture.h"
#include "program/prgprint.h"

namespace prgtest {
namespace {

struct Drawn {
    int page;
    int x, y;
    QString text;
};

class RecordingPrinter : public PrgPrinter {
  public:
    bool Begin() override { return !failBegin; }
    int PageWidth() const override { return width; }
    int PageHeight() const override { return height; }
    void FontSize(int pt) override { font = pt; }
    int LineHeight() const override { return font == 12 ? 290 : 240; }
    void LineWidth(int) override {}
    void Text(int x, int y, const QString& s) override { texts.push_back({page, x, y, s}); }
    void Line(int, int, int, int) override { ++lines; }
    void Box(int x1, int, int x2, int y2) override {
        boxes.push_back({x1, x2});
        bottoms.push_back(y2);
    }
    void NewPage() override {
        ++page;
        if (failPage && page == failPage)
            failed = true;
    }
    void EndDoc() override { ended = true; }
    bool Failed() const override { return failed; }

    // Texts drawn at x on a page, in order.
    QStringList At(int pg, int x) const {
        QStringList l;
        for (const Drawn& d : texts)
            if (d.page == pg && d.x == x)
                l << d.text;
        return l;
    }
    QStringList OnPage(int pg) const {
        QStringList l;
        for (const Drawn& d : texts)
            if (d.page == pg)
                l << d.text;
        return l;
    }

    int width = 15980;   // six columns of 2500 twips
    int height = 100000; // room for 60 rows and more
    int font = 0;
    int page = 1;
    int lines = 0;
    bool failBegin = false;
    int failPage = 0;
    bool failed = false;
    bool ended = false;
    std::vector<Drawn> texts;
    std::vector<std::pair<int, int>> boxes;
    std::vector<int> bottoms;
};

class Print : public PrgFixture {
  protected:
    // Program p committed with n lines TIM(1) and a STOP line.
    static void Lines(int p, int n) {
        QString t;
        for (int i = 0; i < n; ++i)
            t += "TIM(1)\r\n";
        Prg().PrgStore[size_t(p)].CommText = t + "STOP\r\n";
        SetSteps(p, std::min(n + 1, PrgSlots));
    }
};

TEST_F(Print, ColumnsPagesAndHeads) {
    Lines(0, 129); // 130 text lines in block 1
    Lines(7, 2);
    win.fileLabel = "/data/cell3.pgf";
    RecordingPrinter prn;
    PgfPrint(prn);
    EXPECT_TRUE(prn.ended);
    EXPECT_TRUE(boxes.shown.isEmpty());

    // Six equal columns from 860 to 120 before the right edge.
    const std::array<int, 7> x = {860, 3360, 5860, 8360, 10860, 13360, 15860};
    EXPECT_EQ(Prg().PrnColX, x);

    // Block 1 takes pages 1 to 3 (rows 1-60, 61-120, 121-130); blocks 2 and
    // 3 one page each.
    EXPECT_EQ(prn.page, 5);
    for (int pg = 1; pg <= 5; ++pg) {
        EXPECT_EQ(prn.At(pg, 10000), QStringList{QStringLiteral("Page. %1").arg(pg)});
        EXPECT_EQ(prn.At(pg, 450), QStringList{"File Name: /data/cell3.pgf"});
    }
    const QStringList rows1 = prn.At(1, 490);
    ASSERT_EQ(rows1.size(), 60);
    EXPECT_EQ(rows1.first(), "  1");
    EXPECT_EQ(prn.At(2, 490).first(), " 61");
    EXPECT_EQ(prn.At(3, 490),
              (QStringList{"121", "122", "123", "124", "125", "126", "127", "128", "129", "130"}));
    EXPECT_EQ(prn.At(3, x[0] + 40).first(), "Program No.1");
    EXPECT_EQ(prn.At(3, x[0] + 40).last(), "STOP");
    // An empty program prints "(None)" once, in the first row of its block.
    EXPECT_EQ(prn.At(1, x[1] + 40), (QStringList{"Program No.2", "(None)"}));
    EXPECT_EQ(prn.At(2, x[1] + 40), QStringList{"Program No.2"});
    // Block 2: program 8 in its second column; rows count from 1 again.
    EXPECT_EQ(prn.At(4, x[1] + 40), (QStringList{"Program No.8", "TIM(1)", "TIM(1)", "STOP"}));
    EXPECT_EQ(prn.At(4, 490), (QStringList{"  1", "  2", "  3"}));
    // Block 3: four columns, its box ends at the fifth column position.
    EXPECT_EQ(prn.At(5, x[3] + 40), (QStringList{"Program No.16", "(None)"}));
    EXPECT_TRUE(prn.At(5, x[4] + 40).isEmpty());
    EXPECT_EQ(prn.boxes.back(), (std::pair<int, int>{450, x[4]}));
    EXPECT_EQ(prn.boxes.front(), (std::pair<int, int>{450, x[6]}));
    EXPECT_EQ(prn.boxes.size(), 5u);
}

// Paper too short for 60 rows: each page takes the rows that fit, its
// table's box ending on the page, and the rows go on on the next page.
TEST_F(Print, AShortPageTakesTheRowsThatFit) {
    Lines(0, 29); // 30 text lines in block 1
    RecordingPrinter prn;
    prn.height = 5000;
    PgfPrint(prn);
    // The rows start 1830 twips down, 240 apart; a row fits while it and
    // the table's closing line (240 + 40) end above 5000: 12 a page.
    EXPECT_EQ(prn.At(1, 490).size(), 12);
    EXPECT_EQ(prn.At(2, 490).first(), " 13");
    EXPECT_EQ(prn.At(3, 490).last(), " 30");
    EXPECT_EQ(prn.page, 5);
    for (int bottom : prn.bottoms)
        EXPECT_LE(bottom, prn.height);
}

TEST_F(Print, UncheckedEditorTextIsPrintedAndUntitledFiles) {
    win.Open(2);
    win.ed[2].text = "SPN(5)\r\nMOV(1)";
    win.ed[2].checkOn = true;
    SetSteps(2, 2); // the committed program has steps
    RecordingPrinter prn;
    PgfPrint(prn);
    EXPECT_EQ(prn.At(1, 450), QStringList{"File Name: <Untitled>"});
    EXPECT_EQ(prn.At(1, 5860 + 40), (QStringList{"Program No.3", "SPN(5)", "MOV(1)"}));
}

TEST_F(Print, APrinterFaultIsReported) {
    RecordingPrinter prn;
    prn.failPage = 2;
    PgfPrint(prn);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, "Print Error!");
    EXPECT_TRUE(prn.ended);
    EXPECT_TRUE(prn.OnPage(3).isEmpty()) << "printing stops at the fault";

    boxes.shown.clear();
    RecordingPrinter none;
    none.failBegin = true;
    none.failed = true;
    PgfPrint(none);
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(none.texts.empty());
}

} // namespace
} // namespace prgtest
