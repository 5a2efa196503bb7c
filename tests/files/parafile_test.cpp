// Parameter files and the parameter list printout: the record format, the
// list window saved and loaded through the File menu's routines, damaged
// files, the simulation gains and the printed list.
#include "files/parafile.h"
#include "link/formtable.h"
#include "parafixture.h"
#include "interruptedsave.h"
#include "platform/filesave.h"
#include "pdfwords.h"
#include "printdialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <map>

namespace paratest {

using sslink::Sys;
using namespace ssfiles;

QByteArray Slurp(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void Spit(const QString& path, const QByteArray& b) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

TEST(ParaFileRecord, FieldsAreCutPaddedAndDotted) {
    struct Case {
        ParaFileRec in;
        QByteArray bytes; // first 68 bytes
    };
    const Case cases[] = {
        {{"7", "Speed integral time", "33,7", "ms", "0,1-1000,0"},
         "7  Speed integral time          33.7    ms             0.1-1000.0   "},
        // Cut to the widths: number 3, name 29, value 8, unit 15, range 13.
        {{"1234", QString(35, 'N'), "1234567890", QString(20, 'u'), "-32768-32767xx"},
         "123" + QByteArray(29, 'N') + "12345678" + QByteArray(15, 'u') + "-32768-32767x"},
        // Leading blanks stay.
        {{" 5", "  Name", " 1", "", ""},
         " 5   Name                        1                                  "},
    };
    for (const Case& c : cases) {
        const QByteArray rec = RecEncode(c.in);
        ASSERT_EQ(rec.size(), 70);
        EXPECT_EQ(rec.left(68), c.bytes);
        EXPECT_EQ(rec.right(2), "\r\n");
    }
    // Read back: trailing blanks go, leading ones and "." stay.
    const ParaFileRec back = RecDecode(RecEncode(cases[0].in));
    EXPECT_EQ(back.Name, "Speed integral time");
    EXPECT_EQ(back.Value, "33.7");
    EXPECT_EQ(back.Range, "0.1-1000.0");
    EXPECT_EQ(RecDecode(RecEncode(cases[2].in)).Name, "  Name");
    // Whole records only: a short tail is ignored.
    EXPECT_EQ(RecSplit(QByteArray(705, ' ')).size(), 10u);
    EXPECT_EQ(RecSplit(QByteArray(69, ' ')).size(), 0u);
}

class ParaFiles : public ParaWin {
  protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    testsupport::ScriptedPrintDialog printDialog;
};

TEST_F(ParaFiles, ListSavedAndLoadedBackWholeAndByteExact) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    ASSERT_EQ(win->Rows(), 65);
    win->SetCell(5, 2, QString()); // a row without value keeps its number only
    const sslink::FormFileOps ops = ParametFileOps();
    Spit(Path("list.prm"), QByteArray(100 * 70, 'z')); // a longer old file
    ASSERT_TRUE(ops.Save(win, Path("list.prm")));
    EXPECT_EQ(Sys().UserFilePath, Path("list.prm"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.prm"});
    const QByteArray b = Slurp(Path("list.prm"));
    ASSERT_EQ(b.size(), 64 * 70);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(b.mid(i * 70 + 68, 2), "\r\n") << i;
    EXPECT_EQ(b.mid(28 * 70, 68),
              "28 Forward torque limit         300.0   %              0.0-1000.0   ");
    EXPECT_EQ(b.mid(4 * 70, 68), "4" + QByteArray(67, ' '));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
    // Changed on screen, then read back from the file.
    win->SetCell(29, 2, "99");
    win->Grid1->setRowCount(30);
    ASSERT_TRUE(ops.Open(win, Path("list.prm")));
    EXPECT_EQ(win->Rows(), 65);
    EXPECT_EQ(win->Cell(29, 2), "300.0");
    EXPECT_EQ(win->Cell(29, 4), "0.0-1000.0");
    EXPECT_EQ(win->Cell(5, 0), "4");
    EXPECT_EQ(win->Cell(5, 1), "");
    EXPECT_EQ(win->Cell(0, 0), "No."); // the heading row is not touched
    EXPECT_EQ(win->Row(), 1);
    EXPECT_EQ(win->Text11->text(), win->Cell(1, 2));
}

// A file of whole records, none included, is read; one with a part of a
// record is refused with "0138" and the list stays (it used to drop the
// tail and take what was left, so a short text emptied the list).
TEST_F(ParaFiles, LoadTakesOnlyWholeRecords) {
    ASSERT_TRUE(Open(10));
    struct Case {
        int bytes, rows; // rows -1: refused
    };
    for (Case c : {Case{0, 10}, Case{700, 11}, Case{69, -1}, Case{705, -1}}) {
        QByteArray data;
        for (int i = 0; i < c.bytes / 70; ++i)
            data += RecEncode({QString::number(i), "", "1", "", ""});
        data += QByteArray(c.bytes % 70, 'x');
        Spit(Path("a.prm"), data);
        win->Grid1->setRowCount(4);
        msgs.shown.clear();
        EXPECT_EQ(ParametFileOps().Open(win, Path("a.prm")), c.rows > 0) << c.bytes;
        EXPECT_EQ(msgs.Numbers(), c.rows > 0 ? QStringList() : QStringList{"0138"}) << c.bytes;
        EXPECT_EQ(win->Rows(), c.rows > 0 ? c.rows : 4) << c.bytes;
        // The last record's "1" is parameter 9's, a word of four
        // hexadecimal digits (0000-131Fh): shown as the amplifier shows it.
        if (c.rows > 0) {
            EXPECT_EQ(win->Cell(c.rows - 1, 2), c.bytes >= 700 ? "0001" : "") << c.bytes;
        }
    }
}

// A list file read after a shorter one: the rows beyond the earlier count
// are aligned as the window aligns its own (values and ranges right, units
// left). Before, they were left-aligned below nine right-aligned ones.
TEST_F(ParaFiles, RowsAddedByALongerFileKeepTheListsAlignment) {
    ASSERT_TRUE(Open(10));
    QByteArray whole;
    for (int i = 0; i < 30; ++i)
        whole += RecEncode({QString::number(i), "", "1", "ms", "0-9"});
    Spit(Path("empty.prm"), "");
    Spit(Path("whole.prm"), whole);
    ASSERT_TRUE(ParametFileOps().Open(win, Path("empty.prm")));
    ASSERT_TRUE(ParametFileOps().Open(win, Path("whole.prm")));
    ASSERT_EQ(win->Rows(), 31);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    for (int r = 1; r < win->Rows(); ++r) {
        EXPECT_EQ(Qt::Alignment(win->Grid1->item(r, 2)->textAlignment()), right) << "row " << r;
        EXPECT_EQ(Qt::Alignment(win->Grid1->item(r, 3)->textAlignment()), left) << "row " << r;
        EXPECT_EQ(Qt::Alignment(win->Grid1->item(r, 4)->textAlignment()), right) << "row " << r;
    }
}

// "0039" for a file that could not be read: the number, the system's
// reason and the file.
QString Failed(int number, int err, const QString& path) {
    return QStringLiteral("An unexpected error occurred. Error: %1\r\n%2 (%3)")
        .arg(number)
        .arg(QString::fromLocal8Bit(std::strerror(err)), path);
}

// A read failure shows "0039" with the error number (it was "0012"), the
// system's reason and the file (it was the number alone); a file far
// longer than any parameter file (1000 records) is refused before it is
// read, with "0234" naming it (it was "0039" with error 7).
TEST_F(ParaFiles, UnreadableFileChangesNothing) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    Spit(Path("huge.prm"), QByteArray(1001 * 70, ' '));
    QByteArray full;
    for (int i = 0; i < 1000; ++i)
        full += RecEncode({QString::number(i), "", "1", "", ""});
    Spit(Path("full.prm"), full);
    QDir(dir.path()).mkdir("folder.prm");
    const struct {
        const char* file;
        const char* message;
        QString text;
    } cases[] = {
        {"missing.prm", "0039", Failed(53, ENOENT, Path("missing.prm"))},
        {"no/such/x.prm", "0039", Failed(76, ENOENT, Path("no/such/x.prm"))},
        {"huge.prm", "0234",
         "The file is too large to be a parameter file and was not read:\r\n" + Path("huge.prm")},
        {"folder.prm", "0039", Failed(75, EISDIR, Path("folder.prm"))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        msgs.shown.clear();
        ASSERT_FALSE(ParametFileOps().Open(win, Path(c.file)));
        ASSERT_EQ(msgs.Numbers(), QStringList{c.message});
        EXPECT_EQ(msgs.shown[0].text, c.text);
        EXPECT_EQ(msgs.shown[0].style, 48);
        EXPECT_EQ(win->Rows(), 65);
        EXPECT_EQ(win->Cell(29, 2), "300.0");
    }
    // A file of 1000 records is not too large: it is read and judged by its
    // records, here refused for a number the amplifier does not have.
    msgs.shown.clear();
    ASSERT_FALSE(ParametFileOps().Open(win, Path("full.prm")));
    ASSERT_EQ(msgs.Numbers(), QStringList{"0250"});
    EXPECT_TRUE(msgs.shown[0].text.contains("Record 65:")) << msgs.shown[0].text.toStdString();
    EXPECT_EQ(win->Rows(), 65);
}

// "0013" is no failure: nothing is written, the old file stays, and the
// result is true (it was false), as the station-set saves will expect.
TEST_F(ParaFiles, EmptyListWritesNothing) {
    ASSERT_TRUE(Open(10));
    Spit(Path("keep.prm"), "old");
    EXPECT_TRUE(ParametFileOps().Save(win, Path("keep.prm")));
    EXPECT_EQ(msgs.Numbers(), QStringList{"0013"});
    EXPECT_EQ(Slurp(Path("keep.prm")), "old");
}

TEST_F(ParaFiles, SaveReplacesALongerFileWhole) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    Spit(Path("x.prm"), QByteArray(200 * 70, 'z'));
    win->Grid1->setRowCount(4);
    Sys().UserFilePath = Path("x.prm");
    ASSERT_TRUE(ParaFileSave(win, *win->Grid1, 0));
    EXPECT_EQ(Slurp(Path("x.prm")).size(), 3 * 70);
}

// A failed save names the error by number (a full disk is 61, it was 75)
// and the user's file (never the temporary beside it), and leaves the old
// file whole, wherever the write stops.
TEST_F(ParaFiles, UnwritablePathReportsFileFailure) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    Spit(Path("x.prm"), "old contents");
    const struct {
        const char* file;
        qint64 failAfter; // -1: no fault
        const char* number;
    } cases[] = {
        {"no/such/dir/x.prm", -1, "76"},
        {"x.prm", 0, "61"},
        {"x.prm", 70 * 30 + 5, "61"},
        {"x.prm", 64 * 70 - 1, "61"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failAfter);
        msgs.shown.clear();
        Sys().UserFilePath = Path(c.file);
        if (c.failAfter >= 0)
            platform::SetSaveFault({c.failAfter, ENOSPC, false});
        EXPECT_FALSE(ParaFileSave(win, *win->Grid1, 0));
        platform::ClearSaveFault();
        ASSERT_EQ(msgs.Numbers(), QStringList{"0012"});
        EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral(": %1\r\n").arg(c.number)))
            << msgs.shown[0].text.toStdString();
        EXPECT_TRUE(msgs.shown[0].text.endsWith("(" + Path(c.file) + ")"));
        EXPECT_EQ(Slurp(Path("x.prm")), "old contents");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"x.prm"});
    }
}

TEST_F(ParaFiles, StationColumnIsSavedWithItsOwnCount) {
    QTableWidget grid(8, 12);
    grid.setObjectName("MSFlexGrid1");
    auto put = [&](int r, int c, const char* t) { grid.setItem(r, c, new QTableWidgetItem(t)); };
    for (int r = 2; r < 8; ++r) {
        put(r, 0, QByteArray::number(r - 2).constData());
        put(r, 1, "Name");
        put(r, 2, "rpm");
        put(r, 3, "0-10");
        put(r, 5, "7"); // station column 2
    }
    Sys().StaParaCount[1] = 4;
    Sys().UserFilePath = Path("s2.prm");
    ASSERT_TRUE(ParaFileSave(nullptr, grid, 2));
    const std::vector<ParaFileRec> recs = RecSplit(Slurp(Path("s2.prm")));
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].No, "0");
    EXPECT_EQ(recs[0].Value, "7");
    EXPECT_EQ(recs[0].Unit, "rpm");
    EXPECT_EQ(recs[3].Range, "0-10");
}

// The list window's file and a station column's set, each cut at several
// points of its writing.
TEST_F(ParaFiles, AnInterruptedSaveLeavesTheOldFileOrTheNew) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    testsupport::CheckInterruptedSaves(
        Path("x.prm"), [&] { Spit(Path("x.prm"), RecEncode({"0", "Old", "1", "", ""})); },
        [&] {
            Sys().UserFilePath = Path("x.prm");
            ParaFileSave(win, *win->Grid1, 0);
        });
    QTableWidget grid(8, 12);
    grid.setObjectName("MSFlexGrid1");
    for (int r = 2; r < 8; ++r)
        for (int c : {0, 1, 2, 3, 5})
            grid.setItem(r, c, new QTableWidgetItem(QString::number(r * 10 + c)));
    Sys().StaParaCount[1] = 6;
    testsupport::CheckInterruptedSaves(
        Path("s2.prm"), [&] { Spit(Path("s2.prm"), "old set"); },
        [&] {
            Sys().UserFilePath = Path("s2.prm");
            ParaFileSave(nullptr, grid, 2);
        });
}

TEST_F(ParaFiles, SimulationGainsComeFromTheirRecords) {
    // Rows 3..7 of the simulation group name parameters 4, 5, 6, 7 and 9
    // (the generated group); the boxes take PG1, PG2, VG1, VG2, VIC.
    SetType(10);
    sslink::Link().SysPath = folder.Path();
    Sys().SimTbl.assign(10, {});
    const char* nos[] = {"", "8", "3", "4", "5", "6", "7", "12", "", ""};
    for (int i = 0; i < 10; ++i)
        Sys().SimTbl[size_t(i)].No = nos[i];
    QByteArray data;
    for (int i = 0; i < 10; ++i)
        data += RecEncode({QString::number(i), "", QStringLiteral("%1.5").arg(i), "", ""});
    Spit(Path("g.prm"), data);
    QWidget page;
    QLineEdit* box[6]{};
    for (int k = 1; k <= 5; ++k) {
        box[k] = new QLineEdit(&page);
        box[k]->setObjectName(QStringLiteral("Text%1").arg(k));
    }
    ASSERT_TRUE(MsimuFileOps().Open(&page, Path("g.prm")));
    // Row 3 -> Text1, 4 -> Text3, 5 -> Text2, 6 -> Text4, 7 -> Text5 (past the end).
    EXPECT_EQ(box[1]->text(), "4.5");
    EXPECT_EQ(box[3]->text(), "5.5");
    EXPECT_EQ(box[2]->text(), "6.5");
    EXPECT_EQ(box[4]->text(), "7.5");
    EXPECT_EQ(box[5]->text(), "");
    EXPECT_TRUE(msgs.shown.isEmpty());
    // The record of parameter 4 left out: its box is emptied and the others
    // take their own records (before, each took the record after its own).
    Spit(Path("gap.prm"), data.left(4 * 70) + data.mid(5 * 70));
    ASSERT_TRUE(MsimuFileOps().Open(&page, Path("gap.prm")));
    EXPECT_EQ(box[1]->text(), "");
    EXPECT_EQ(box[3]->text(), "5.5");
    EXPECT_EQ(box[2]->text(), "6.5");
    EXPECT_EQ(box[4]->text(), "7.5");
    // A record doubled: the file is refused and no box changes.
    Spit(Path("twice.prm"), data + data.mid(6 * 70, 70));
    msgs.shown.clear();
    EXPECT_FALSE(MsimuFileOps().Open(&page, Path("twice.prm")));
    EXPECT_EQ(msgs.Numbers(), QStringList{"0250"});
    EXPECT_EQ(box[1]->text(), "");
    EXPECT_EQ(box[2]->text(), "6.5");
    msgs.shown.clear();
    ASSERT_TRUE(MsimuFileOps().Open(&page, Path("g.prm")));
    // A group of fewer rows fills what it has and stops with "0039".
    Sys().SimTbl.resize(5);
    for (int k = 1; k <= 5; ++k)
        box[k]->clear();
    EXPECT_FALSE(MsimuFileOps().Open(&page, Path("g.prm")));
    EXPECT_EQ(box[1]->text(), "4.5");
    EXPECT_EQ(box[3]->text(), "5.5");
    EXPECT_EQ(box[2]->text(), "");
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
}

// Where each word of a PDF starts (points from the left edge; the first
// place of a word that occurs more than once).
std::map<QString, double> PdfWordStarts(const QString& pdf) {
    std::map<QString, double> out;
    for (const testsupport::PdfWord& w : testsupport::ReadPdf(pdf).words)
        out.emplace(w.text, w.x0);
    return out;
}

TEST_F(ParaFiles, PrintedListHasRulesAfterEveryTenthRow) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    win->Grid1->setRowCount(26); // 25 parameters
    win->SetCell(3, 1, "   Lead blanks");
    win->SetCell(4, 2, "1234567890");
    win->Label7->setText("/tmp/list.prm");
    const QString pdf = Path("list.pdf");
    printDialog.AnswerFile(pdf);
    ParametFileOps().Print(win);
    QStringList lines = testsupport::ReadPdf(pdf).Lines();
    lines.removeAll("\f");
    const QString text = lines.join('\n');
    ASSERT_GE(lines.size(), 30) << text.toStdString();
    EXPECT_TRUE(lines[0].endsWith("/tmp/list.prm")) << lines[0].toStdString();
    EXPECT_EQ(lines[2], QString(95, '-'));
    // The long rule runs to the page's edge; it is the only all-dash line
    // longer than the header's.
    std::vector<int> rules;
    for (int i = 3; i < lines.size(); ++i)
        if (lines[i].size() > 95 && lines[i].count('-') == lines[i].size())
            rules.push_back(i);
    EXPECT_EQ(rules, (std::vector<int>{3 + 10, 3 + 21}));
    EXPECT_EQ(lines.size(), 3 + 25 + 2);
    EXPECT_TRUE(lines[3 + 2].contains("Lead blanks")) << lines[5].toStdString();
    EXPECT_TRUE(lines[3 + 3].contains("12345678"));
    EXPECT_FALSE(lines[3 + 3].contains("123456789"));
    EXPECT_EQ(win->Row(), 1);
    // The name's leading blanks are dropped: it starts where the column's
    // other names start. (Blanks in the text layout depend on the font's
    // spacing, so the words' positions are compared.)
    const std::map<QString, double> x = PdfWordStarts(pdf);
    const QString other = win->Cell(1, 1).trimmed().section(' ', 0, 0);
    ASSERT_TRUE(x.count("Lead") && x.count(other)) << text.toStdString();
    EXPECT_NEAR(x.at("Lead"), x.at(other), 0.5);
}

} // namespace paratest

namespace paratest {

// The load inertia ratio (parameter 8, one decimal) saved and loaded with a
// comma locale: the file holds dots; the range shown after loading is the
// definitions', with the locale's comma.
TEST_F(ParaFiles, CommaLocaleRoundTripsThroughDots) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    ASSERT_EQ(win->Cell(9, 4), "0.0-300.0");
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    win->Grid1->setRowCount(10);
    win->SetCell(9, 2, "1,5");
    win->SetCell(9, 4, "0,0-300,0");
    Sys().UserFilePath = Path("c.prm");
    const bool saved = ParaFileSave(win, *win->Grid1, 0);
    const QByteArray b = Slurp(Path("c.prm"));
    win->SetCell(9, 2, "x");
    win->SetCell(9, 4, "x");
    const bool loaded = ParametFileOps().Open(win, Path("c.prm"));
    const QString value = win->Cell(9, 2), range = win->Cell(9, 4);
    QLocale::setDefault(before);
    ASSERT_TRUE(saved && loaded);
    EXPECT_EQ(b.mid(8 * 70 + 32, 8), "1.5     ");
    EXPECT_EQ(b.mid(8 * 70 + 55, 13), "0.0-300.0    ");
    EXPECT_EQ(value, "1,5");
    EXPECT_EQ(range, "0,0-300,0");
}

} // namespace paratest

namespace paratest {

// The lines of a PDF's text, page breaks as "\f".
QStringList PdfLines(const QString& pdf) {
    return testsupport::ReadPdf(pdf).Lines();
}

class StaPrint : public ParaFiles {
  protected:
    void SetUp() override {
        ParaFiles::SetUp();
        grid.setColumnCount(12);
        Fill(25);
        page.grid = &grid;
        page.title = "Multi-station";
        page.heads[0] = "No.";
        page.heads[1] = "Name";
        page.heads[2] = "Value";
        page.heads[3] = "Unit";
        page.heads[4] = "Range";
        Sys().StaFilePath[1] = "/tmp/s2.prm";
        printDialog.AnswerFile(Path("s.pdf"));
    }
    // Titles and `n` parameters with values in station column 2.
    void Fill(int n) {
        grid.setRowCount(2 + n);
        auto put = [&](int r, int c, const QString& t) {
            grid.setItem(r, c, new QTableWidgetItem(t));
        };
        for (int c = 0; c < 4; ++c)
            put(1, c, QStringList{"No.", "Name", "Unit", "Range"}[c]);
        for (int k = 1; k <= 8; ++k) {
            put(0, k + 3, QStringLiteral("St%1").arg(k));
            put(1, k + 3, QStringLiteral("set%1").arg(k));
        }
        for (int r = 2; r < grid.rowCount(); ++r) {
            put(r, 0, QString::number(r - 2));
            put(r, 1, QStringLiteral("  Param %1").arg(r - 2));
            put(r, 2, "rpm");
            put(r, 3, "0-100");
            put(r, 5, QStringLiteral("V%1").arg(r - 2));
        }
    }
    QTableWidget grid;
    StaPage page;
};

TEST_F(StaPrint, OneColumnInTheListLayout) {
    grid.setCurrentCell(3, 5);
    ParaStaPrint(page);
    const QStringList lines = PdfLines(Path("s.pdf"));
    ASSERT_EQ(lines.size(), 3 + 25 + 2) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "Multi-station /tmp/s2.prm");
    // The number's heading ends close before the name's, close enough to
    // read as one word to pdftotext.
    EXPECT_TRUE(QString(lines[1]).remove(' ').startsWith("No.Name")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QString(95, '-'));
    EXPECT_EQ(lines[3].simplified(), "0 Param 0 V0 rpm 0-100");
    EXPECT_TRUE(lines[13].count('-') == lines[13].size() && lines[13].size() > 95);
    EXPECT_EQ(grid.currentColumn(), 5); // the grid is not moved
}

TEST_F(StaPrint, NothingOutsideTheStationColumns) {
    grid.setCurrentCell(3, 2);
    ParaStaPrint(page);
    EXPECT_FALSE(QFile::exists(Path("s.pdf")));
}

TEST_F(StaPrint, AllColumnsRunOntoAFurtherPageWithoutTitles) {
    Fill(119);
    ParaStaPrintAll(page);
    const QStringList lines = PdfLines(Path("s.pdf"));
    ASSERT_GT(lines.size(), 20);
    // The date and time in "General Date": the long time, with its seconds.
    EXPECT_TRUE(QRegularExpression("\\d:\\d\\d:\\d\\d").match(lines[0]).hasMatch())
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], "Multi-station");
    EXPECT_EQ(lines[3], "St2 /tmp/s2.prm");
    EXPECT_EQ(lines[2], "St1"); // no file: title and nothing else
    EXPECT_TRUE(lines[10].simplified().startsWith("No. Name Unit Range |St1 |St2"))
        << lines[10].toStdString();
    EXPECT_TRUE(lines[11].startsWith("|[set1]")) << lines[11].toStdString();
    const qsizetype brk = lines.indexOf("\f");
    ASSERT_GT(brk, 0);
    EXPECT_FALSE(lines.mid(brk).contains("Multi-station"));
    EXPECT_TRUE(lines.last().simplified().startsWith("118 Param 118 rpm 0-100 | |V118"))
        << lines.last().toStdString();
}

} // namespace paratest
