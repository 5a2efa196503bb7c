// The point table window opened from the Programs menu against the
// simulated amplifier (type 14 on a pty), values typed into its cells, the
// unit chosen in its box and the cursor moved by key; and its point-table
// files.
#include "interruptedsave.h"
#include "platform/filesave.h"
#include "program/prgprint.h"
#include "program/ptbfile.h"
#include "program/ptbwin.h"
#include "progwinfixture.h"
#include "pdfwords.h"
#include "printdialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

using namespace ssprog;

class PtbTest : public pwtest::ProgWinTest {
  protected:
    void SetUp() override {
        ProgWinTest::SetUp();
        Ptb().Reset();
        boxes.shown.clear();
    }
    void TearDown() override {
        sslink::Sys().ParaBusy = {};
        ProgWinTest::TearDown();
    }
    // The point table from the Programs menu, the main window in front.
    poszq5k_frm* OpenPtb() {
        QAction* programs = main ? main->Item(0, 9) : nullptr;
        if (!programs || !programs->isEnabled()) {
            ADD_FAILURE() << "the Programs menu is off";
            return nullptr;
        }
        ptb = qobject_cast<poszq5k_frm*>(MenuOpen(9, 0, PtbName));
        if (ptb)
            testsupport::ActivateAndFocus(main);
        return ptb;
    }
    QString At(int r, int c) const { return GridText(*ptb->Grid1, r, c); }
    // A cell's content as a test sets it up (also what the keys cannot
    // type, such as an unread item's dashes).
    void Set(int r, int c, const QString& t) { ptb->Grid1->item(r, c)->setText(t); }
    // Clicks cell (r, c) of the table.
    void ClickCell(int r, int c) {
        QTableWidget* g = ptb->Grid1;
        g->scrollToItem(g->item(r, c));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(r, c)).center());
    }
    // Clicks cell (r, c) and types `text` and Enter into the entry box the
    // click gives the focus.
    void Type(int r, int c, const QString& text) {
        ClickCell(r, c);
        ASSERT_EQ(QApplication::focusWidget(), ptb->Text1)
            << "the entry box has the focus after a click on a cell";
        testsupport::KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        testsupport::KeyToFocus(Qt::Key_Return);
    }
    void Table(int count, char posF2, const std::vector<std::array<quint32, 6>>& raw) {
        sim::PointTable t;
        t.count = count;
        t.posF2 = posF2;
        t.raw = raw;
        amp_->SetPoints(0, t);
    }
    sim::PointTable Points() const { return amp_->Points(0); }
    void Press(int k) {
        ptb->Command1[k]->click();
        amp_->WaitIdle(60000);
    }

    QPointer<poszq5k_frm> ptb;
    testsupport::ScriptedFileDialog files;
};

TEST_F(PtbTest, OpensWithThirtyOneZeroPointsInTheFirstUnit) {
    ASSERT_NE(OpenPtb(), nullptr);
    EXPECT_EQ(ptb->Grid1->rowCount(), 32);
    EXPECT_EQ(At(31, 0), "31");
    EXPECT_EQ(At(1, 1), "0.000");
    EXPECT_EQ(At(31, 6), "0");
    EXPECT_EQ(ptb->Combo1->currentText(), "1");
    EXPECT_EQ(ptb->Grid1->currentRow(), 1);
    EXPECT_EQ(ptb->Grid1->currentColumn(), 1);
    EXPECT_EQ(ptb->windowTitle(), "Point Table");
    EXPECT_EQ(ptb->PosCmdRows.size(), 14u);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(PtbTest, ReadAllFillsTheTableAndTakesTheAmplifiersUnit) {
    std::vector<std::array<quint32, 6>> raw(40, {0, 0, 0, 0, 0, 0});
    raw[0] = {quint32(-1234) & 0xFFFFFF, 5175, 20000, 100, 0, 3};
    raw[39] = {500, 1, 2, 3, 4, 1};
    Table(40, '3', raw);
    ASSERT_NE(OpenPtb(), nullptr);
    amp_->ClearLog();
    Press(2);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
    ASSERT_EQ(ptb->Grid1->rowCount(), 41);
    EXPECT_EQ(At(40, 0), "40");
    const QStringList row1{"-12.34", "5175", "20000", "100", "0", "3"};
    const QStringList row40{"5.00", "1", "2", "3", "4", "1"};
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(At(1, c), row1[c - 1]) << c;
        EXPECT_EQ(At(40, c), row40[c - 1]) << c;
    }
    EXPECT_EQ(ptb->Combo1->currentText(), "10");
    EXPECT_EQ(Data("50"), QByteArrayList{"00"});
    EXPECT_EQ(Data("51").first(), "01");
    EXPECT_EQ(Data("56").last(), "28");
}

TEST_F(PtbTest, ReadAllCapsACountBeyondTwoHexDigits) {
    Table(300, '4', {});
    ASSERT_NE(OpenPtb(), nullptr);
    Press(2);
    EXPECT_EQ(ptb->Grid1->rowCount(), 256);
    EXPECT_EQ(Data("51").last(), "FF");
}

TEST_F(PtbTest, EntryChecksAndFormatsByColumn) {
    ASSERT_NE(OpenPtb(), nullptr);
    struct Case {
        int col;
        QString typed, cell; // empty cell: refused with "0014"
    } cases[] = {
        {1, "1.23456", "1.234"},
        {1, "7", "7.000"},
        {1, "-999.999", "-999.999"},
        {1, "1000", ""},
        {1, "abc", ""},
        {2, "5175", "5175"},
        {2, "5176", ""},
        {2, "-1", ""},
        {3, "20000", "20000"},
        {5, "20001", ""},
        {6, "3", "3"},
        {6, "4", ""},
        // A whole-number cell takes the value rounded, a half away from zero.
        {2, "12.9", "13"},
        {2, "7.6", "8"},
        {6, "2.5", "3"},
        {2, "7.4", "7"},
    };
    for (const Case& k : cases) {
        boxes.shown.clear();
        Set(2, k.col, k.col == 1 ? "0.000" : "0");
        Type(2, k.col, k.typed);
        if (k.cell.isEmpty()) {
            EXPECT_EQ(boxes.Numbers(), QStringList{"0014"}) << k.typed.toStdString();
            EXPECT_EQ(At(2, k.col), k.col == 1 ? "0.000" : "0");
        } else {
            EXPECT_TRUE(boxes.shown.isEmpty()) << k.typed.toStdString();
            EXPECT_EQ(At(2, k.col), k.cell) << k.typed.toStdString();
        }
    }
    EXPECT_TRUE(amp_->Log().empty()); // nothing reaches the amplifier
}

TEST_F(PtbTest, UnitChangeMovesOnlyTheSeparator) {
    ASSERT_NE(OpenPtb(), nullptr);
    Set(1, 1, "-0.005");
    Set(2, 1, "------");
    Set(3, 1, "123.456");
    const struct {
        int unit;
        QStringList want;
    } steps[] = {{3, {"-5", "0", "123456"}},
                 {1, {"-0.05", "0.00", "1234.56"}},
                 {2, {"-0.5", "0.0", "12345.6"}}};
    for (const auto& s : steps) {
        ASSERT_TRUE(testsupport::ChooseEntry(ptb->Combo1, s.unit));
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(At(r, 1), s.want[r - 1]) << s.unit << " row " << r;
    }
}

TEST_F(PtbTest, InsertAndDeleteKeepThePointNumbers) {
    ASSERT_NE(OpenPtb(), nullptr);
    for (int r = 1; r <= 31; ++r)
        Set(r, 2, QString::number(r * 10));
    ClickCell(1, 1);
    ptb->Command3[0]->click();
    EXPECT_EQ(At(1, 2), "0");
    EXPECT_EQ(At(2, 2), "10");
    EXPECT_EQ(At(31, 2), "300"); // 310 dropped
    EXPECT_EQ(At(31, 0), "31");
    ClickCell(2, 3);
    ptb->Command3[1]->click();
    EXPECT_EQ(At(2, 2), "20");
    EXPECT_EQ(At(31, 2), "0");
    EXPECT_EQ(At(31, 1), "0.000");
    ClickCell(31, 1);
    Set(31, 2, "77");
    ptb->Command3[1]->click();
    EXPECT_EQ(At(31, 2), "0");
    EXPECT_EQ(At(30, 2), "300");
    Set(1, 1, "");
    ptb->Command3[0]->click();
    ptb->Command3[1]->click();
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0030", "0031"}));
}

TEST_F(PtbTest, WriteOneCellSendsTheFieldAndChecksTheReadBack) {
    const struct {
        const char* name;
        char posF2;
        char f1col1;
        int flip;
        QString message;
    } cases[] = {
        {"equal", '4', '1', -1, "0028"},
        {"equal, power cycle needed", '4', '3', -1, "0027"},
        {"amplifier holds another value", '4', '1', 1, "0008"},
        {"amplifier's unit has two decimals", '3', '1', -1, "9601"},
    };
    for (const auto& k : cases) {
        sim::PointTable t;
        t.posF2 = k.posF2;
        t.f1[0] = k.f1col1;
        t.flipPoint = k.flip;
        t.flipCol = 1;
        amp_->SetPoints(0, t);
        if (!ptb) {
            ASSERT_NE(OpenPtb(), nullptr);
        }
        amp_->ClearLog();
        boxes.shown.clear();
        Type(1, 1, "-12.345");
        Press(0);
        EXPECT_EQ(boxes.Numbers(), QStringList{k.message}) << k.name;
        EXPECT_EQ(Data("D1"), QByteArrayList{"0104FFCFC7"}) << k.name;
        EXPECT_EQ(Data("51"), (QByteArrayList{"01", "01"})) << k.name;
    }
    // Last case: the amplifier kept the digits and shows them with two decimals.
    EXPECT_EQ(Points().At(1, 1), quint32(-12345) & 0xFFFFFF);
    ClickCell(3, 6);
    amp_->ClearLog();
    Press(0);
    EXPECT_EQ(Data("D6"), QByteArrayList{"0300000000"});
}

// The table in unit "1000" against an amplifier that shows three decimals:
// the write goes through with the table's decimals digit, and its read-back
// in the amplifier's unit is reported as a unit that differs.
TEST_F(PtbTest, AWriteInAnotherUnitReadsBackInTheAmplifiersUnit) {
    Table(31, '4', {});
    ASSERT_NE(OpenPtb(), nullptr);
    ASSERT_TRUE(testsupport::ChooseEntry(ptb->Combo1, 3)); // unit "1000"
    Type(1, 1, "999999");
    amp_->ClearLog();
    boxes.shown.clear();
    Press(0);
    EXPECT_EQ(boxes.Numbers(), QStringList{"9601"});
    EXPECT_EQ(Data("D1"), QByteArrayList{"01000F423F"}) << "sent once, accepted";
    EXPECT_EQ(Points().At(1, 1), 999999u);
}

TEST_F(PtbTest, DashedCellsAreNeverSentAsValues) {
    // Column 2 is read-only on the amplifier: it reads "------" and takes
    // no write; a dashed cell of a writable item is refused.
    sim::PointTable t;
    t.count = 2;
    t.f1[1] = '9';
    amp_->SetPoints(0, t);
    ASSERT_NE(OpenPtb(), nullptr);
    Press(2);
    ASSERT_EQ(At(1, 2), "------");
    const struct {
        int col;
        QStringList messages;
    } cases[] = {
        {2, {"0028"}}, // skipped; the read-back equals the cell
        {3, {"0014"}}, // "------" is no number: nothing goes out
    };
    for (const auto& k : cases) {
        Set(1, k.col, "------");
        ClickCell(1, k.col);
        boxes.shown.clear();
        amp_->ClearLog();
        Press(0);
        EXPECT_EQ(boxes.Numbers(), k.messages) << k.col;
        for (const char* w : {"D2", "D3"})
            EXPECT_TRUE(Data(w).isEmpty()) << k.col << " " << w;
    }
    // Writing all passes over the read-only column and writes the others.
    Set(1, 3, "0");
    boxes.shown.clear();
    amp_->ClearLog();
    Press(3);
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0203", "0028"}));
    EXPECT_TRUE(Data("D2").isEmpty());
    EXPECT_EQ(Data("D3").size(), 2);
}

TEST_F(PtbTest, WriteAllWritesEveryCellAndListsDifferences) {
    sim::PointTable t;
    t.count = 2;
    t.flipPoint = 2;
    t.flipCol = 4;
    amp_->SetPoints(0, t);
    ASSERT_NE(OpenPtb(), nullptr);
    Press(2); // the table now has the amplifier's two points
    Type(1, 2, "100");
    Type(2, 1, "1.5");
    boxes.shown.clear();
    Press(3);
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0203", "0029", "0028"}));
    EXPECT_TRUE(boxes.shown[1].text.endsWith("Point2  ")) << boxes.shown[1].text.toStdString();
    EXPECT_EQ(Points().At(1, 2), 100u);
    EXPECT_EQ(Points().At(2, 1), 1500u);
    EXPECT_EQ(Data("D6").size(), 2);
    EXPECT_EQ(sslink::Sys().ParaBusy[2], 0);

    // A running amplifier: the engineer cancels, nothing is written.
    t = Points();
    t.status = 0xFFFFFFFF;
    amp_->SetPoints(0, t);
    amp_->ClearLog();
    boxes.shown.clear();
    boxes.Answer(platform::IdOk);
    boxes.Answer(platform::IdCancel);
    Press(3);
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0203", "0202"}));
    EXPECT_TRUE(Data("D1").isEmpty());
}

TEST_F(PtbTest, WriteAllStopsAtTheFirstPositionWhenTheUnitDiffers) {
    Table(3, '3', {});
    ASSERT_NE(OpenPtb(), nullptr);
    ASSERT_EQ(ptb->Combo1->currentIndex(), 0); // not the amplifier's unit
    amp_->ClearLog();
    Press(3);
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0203", "9601"}));
    EXPECT_EQ(Data("D1").size(), 1);
    EXPECT_TRUE(Data("D2").isEmpty());
}

TEST_F(PtbTest, CompareListsDifferingPointsAndSkipsUncomparedItems) {
    Table(3, '4', {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 9, 9}});
    ASSERT_NE(OpenPtb(), nullptr);
    Press(2);
    boxes.shown.clear();
    Press(1);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0026"});
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 6; ++c)
            Set(r, c, c == 1 ? "0.000" : "0");
    Set(3, 5, "0");
    Set(3, 6, "0");
    boxes.shown.clear();
    Press(1);
    ASSERT_EQ(boxes.Numbers(), QStringList{"0010"});
    EXPECT_TRUE(boxes.shown[0].text.endsWith("Point1  Point2  Point3  \r\n"))
        << boxes.shown[0].text.toStdString();
    // Items of display types 4 to 7 are not compared.
    sim::PointTable t = Points();
    t.f1 = {'5', '5', '5', '5', '5', '5'};
    amp_->SetPoints(0, t);
    boxes.shown.clear();
    Press(1);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0026"});
}

TEST(PtbDiffList, BreaksAfterTheFourteenthAndTwentyEighthCell) {
    const struct {
        std::vector<std::pair<int, int>> diffs;
        QString want;
    } cases[] = {
        {{}, ""},
        {{{7, 1}}, "P7  "},
        {{{1, 6}, {2, 6}, {3, 2}}, "P1  P2  P3  \r\n"},
        {{{1, 13}, {2, 1}, {3, 14}, {4, 1}}, "P1  P2  \r\nP3  \r\nP4  "},
        {{{1, 30}, {123, 1}, {1234, 1}}, "P1  \r\n\r\nP123P123"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(poszq5k_frm::DiffList(k.diffs, "P"), k.want) << k.want.toStdString();
}

TEST_F(PtbTest, ArrowKeysWrapAroundTheTable) {
    ASSERT_NE(OpenPtb(), nullptr);
    const struct {
        int key, row, col;
    } steps[] = {{Qt::Key_Up, 31, 1},
                 {Qt::Key_Down, 1, 1},
                 {Qt::Key_Left, 1, 6},
                 {Qt::Key_Right, 1, 1},
                 {Qt::Key_Down, 2, 1}};
    ClickCell(1, 1);
    for (const auto& s : steps) {
        testsupport::KeyToFocus(Qt::Key(s.key));
        EXPECT_EQ(ptb->Grid1->currentRow(), s.row);
        EXPECT_EQ(ptb->Grid1->currentColumn(), s.col);
        EXPECT_EQ(ptb->Text1->text(), At(s.row, s.col));
    }
    // Other keys are the entry box's own.
    testsupport::KeyToFocus(Qt::Key_A);
    EXPECT_EQ(ptb->Grid1->currentRow(), 2);
    EXPECT_EQ(ptb->Grid1->currentColumn(), 1);
}

// -- Point-table files ----------------------------------------------------

QByteArray Rec(const char* n, const char* pos, const char* rest) {
    QByteArray r =
        QByteArray(n).leftJustified(4, ' ') + QByteArray(pos).leftJustified(12, ' ') + rest;
    return r.leftJustified(46, ' ') + "\r\n";
}

TEST(PtbFileFormat, RecordsAreFixedWidthWithDots) {
    const QByteArray r = PosFileRec({"12", "-1,5", "5175", "20000", "1", "0", "3"});
    EXPECT_EQ(r, QByteArray("12  -1.5        5175   20000  1      0      3 \r\n"));
    EXPECT_EQ(r.size(), PosRecLen);
    EXPECT_EQ(PosFileRec({"1", "1234567890123456", "123456789", "", "", "", "123"}).size(),
              PosRecLen);
}

TEST(PtbFileFormat, DamagedFilesAreRefused) {
    const QByteArray good = Rec("1", "1.000", "10     0      0      0      0");
    std::vector<QStringList> rows;
    ASSERT_TRUE(PosFileParse(good + Rec("2", "1.000", "10     0      0      0      0"), rows));
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "1.000");
    QByteArray noEnd = good;
    noEnd[47] = 'x';
    const QByteArray bad[] = {
        "",
        good.left(47),
        noEnd,
        Rec("x", "1.000", "10     0      0      0      0"),
        Rec("1", "1.0a0", "10     0      0      0      0"),
        Rec("1", "1.000", "       0      0      0      0"),
        good.repeated(256),
        // Cut inside its last record: before, the records before it were
        // taken without a word.
        good + "xyz",
        good + good.left(40),
    };
    for (const QByteArray& b : bad) {
        EXPECT_FALSE(PosFileParse(b, rows)) << b.left(48).constData();
        EXPECT_TRUE(rows.empty());
    }
}

// File Save and File Open of the main window's File menu, the file dialog
// answered.
TEST_F(PtbTest, FilesRoundTripAndChooseTheUnit) {
    ASSERT_NE(OpenPtb(), nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ptb");
    Type(3, 1, "-12.5");
    Type(3, 6, "2");
    FileMenu(files, 1, path);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    EXPECT_EQ(bytes.size(), 31 * PosRecLen);
    EXPECT_EQ(bytes.mid(2 * PosRecLen, PosRecLen),
              Rec("3", "-12.500", "0      0      0      0      2"));

    QFile w(path);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write(Rec("1", "1.25", "7      0      0      0      1") +
            Rec("2", "-3.50", "0      0      0      0      0"));
    w.close();
    FileMenu(files, 0, path);
    EXPECT_EQ(ptb->Grid1->rowCount(), 3);
    EXPECT_EQ(At(2, 1), "-3.50");
    EXPECT_EQ(At(1, 2), "7");
    EXPECT_EQ(ptb->Combo1->currentText(), "10");
    EXPECT_EQ(ptb->Text1->text(), "1.25");
    EXPECT_EQ(Ptb().PosLoading, 0);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(PtbTest, AnInterruptedSaveLeavesTheOldFileOrTheNew) {
    ASSERT_NE(OpenPtb(), nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.ptb");
    testsupport::CheckInterruptedSaves(
        path,
        [&] {
            QFile w(path);
            ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
            w.write(Rec("1", "1.25", "7      0      0      0      1"));
        },
        [&] { FileMenu(files, 1, path); });
}

TEST_F(PtbTest, ADamagedFileChangesNothing) {
    ASSERT_NE(OpenPtb(), nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.ptb");
    QFile w(path);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write(Rec("1", "1.25", "7      0      0      0      1").left(40));
    w.close();
    Type(1, 1, "4");
    FileMenu(files, 0, path);
    // A file that is not there: the File menu's own message.
    FileMenu(files, 0, dir.filePath("missing.ptb"));
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0242", "0131"}));
    EXPECT_EQ(ptb->Grid1->rowCount(), 32);
    EXPECT_EQ(At(1, 1), "4.000");

    // A save that fails anywhere keeps the old file whole and names the
    // user's file (it named the temporary beside it), after the reason.
    for (qint64 failAfter : {0, 47, 48 * 20 + 3}) {
        SCOPED_TRACE(failAfter);
        boxes.shown.clear();
        platform::SetSaveFault({failAfter, ENOSPC, false});
        FileMenu(files, 1, path);
        platform::ClearSaveFault();
        ASSERT_EQ(boxes.Numbers(), (QStringList{"0126", "0039"})); // replace it? yes; failed
        EXPECT_TRUE(boxes.shown[1].text.endsWith(" 61\r\n" +
                                                 QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                                                 " (" + path + ")"))
            << boxes.shown[1].text.toStdString();
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.size(), 40);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"bad.ptb"});
    }

    // Nothing to save: no file at all.
    boxes.shown.clear();
    Set(1, 1, "");
    FileMenu(files, 1, dir.filePath("new.ptb"));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0013"});
    EXPECT_FALSE(QFile::exists(dir.filePath("new.ptb")));
}

class TextPrinter : public PrgPrinter {
  public:
    bool Begin() override { return true; }
    int PageWidth() const override { return 12000; }
    int PageHeight() const override { return height; }
    void FontSize(int pt) override { size = pt; }
    int LineHeight() const override { return 300; }
    void LineWidth(int) override {}
    void Text(int x, int y, const QString& s) override {
        lines[y] += QStringLiteral("%1:%2|").arg(x).arg(s);
        at.push_back({pages, y, s});
    }
    void Line(int, int, int, int) override {}
    void Box(int, int, int, int) override {}
    void EndDoc() override { ended = true; }
    bool Failed() const override { return false; }
    void NewPage() override { ++pages; }
    int size = 0;
    int height = 100000; // room for every line
    int pages = 1;
    bool ended = false;
    std::map<int, QString> lines;
    struct At {
        int page, y;
        QString text;
    };
    std::vector<At> at;
};

// The printout at 12 points: the file line, the titles, the rule, then each
// point's cells cut or padded to their fields; the columns after the point
// number 300 twips right of the layout's, so that "Point" and a three-digit
// point fit before the position.
TEST_F(PtbTest, PrintoutHasTitlesRuleAndPaddedCells) {
    ASSERT_NE(OpenPtb(), nullptr);
    Type(2, 2, "5175");
    TextPrinter prn;
    PosPrint(*ptb, prn);
    EXPECT_EQ(prn.size, 12);
    EXPECT_TRUE(prn.ended);
    EXPECT_EQ(prn.lines.size(), 3u + 31u);
    EXPECT_EQ(prn.lines[600], QStringLiteral("0:%1|").arg(QString(95, '-')));
    EXPECT_EQ(prn.lines[300].section('|', 0, 0), "250:Point");
    EXPECT_EQ(
        prn.lines[1200],
        "250:2   |950:0.000       |2950:5175   |4450:0      |5950:0      |7450:0      |8950:0 |");
}

// More points than a page holds: the lines go on on the next page, from its
// top, and none passes the bottom.
TEST_F(PtbTest, PrintoutRunsOntoNewPages) {
    ASSERT_NE(OpenPtb(), nullptr);
    TextPrinter prn;
    prn.height = 3000; // ten lines of 300 twips
    PosPrint(*ptb, prn);
    EXPECT_EQ(prn.pages, 4); // 3 + 31 lines
    for (const TextPrinter::At& a : prn.at)
        EXPECT_LE(a.y + 300, prn.height) << a.text.toStdString();
    auto first = std::find_if(prn.at.begin(), prn.at.end(),
                              [](const TextPrinter::At& a) { return a.page == 2; });
    ASSERT_NE(first, prn.at.end());
    EXPECT_EQ(first->y, 0);
    EXPECT_EQ(first->text.trimmed(), "8") << "points 1 to 7 under the three head lines";
}

// File > Print with the point table in front: the print dialog answered
// with a PDF file, the table printed with its titles and typed values.
TEST_F(PtbTest, PrintsThroughTheFileMenu) {
    testsupport::ScriptedPrintDialog printDialog;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("t.pdf");
    ASSERT_NE(OpenPtb(), nullptr);
    Type(2, 2, "5175");
    Type(31, 1, "-12.5");
    printDialog.AnswerFile(pdf);
    FileMenu(files, 2, QString());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    ASSERT_EQ(printDialog.shown.size(), 1);
    const testsupport::PdfText t = testsupport::ReadPdf(pdf);
    ASSERT_GE(t.pages.size(), 1u);
    for (const char* w : {"Point", "5175", "-12.500"})
        EXPECT_TRUE(t.Find(QString::fromLatin1(w))) << w << ": " << t.PageText(1).toStdString();
}

} // namespace
