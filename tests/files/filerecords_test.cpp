// Parameter files whose records do not stand in the order of the
// parameters: each record carries its parameter's number, and only that
// number decides where its value goes. A list read from the amplifier and
// saved, then changed as a hand or another program changes a file (a record
// deleted, doubled, swapped, renumbered, or one of another amplifier type),
// opened through the File menu and written with Write All; what reached the
// amplifier is looked at in its parameter store.
#include "filesfixture.h"
#include "params/pararules.h"
#include "person.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <map>

namespace {

using filestest::Grid;
using filestest::ParameterFiles;

constexpr int kRec = 70;

// The file's record of parameter `no` (record n holds parameter n - 1 in a
// list as the window saves it).
QByteArray RecordOf(const QByteArray& file, int no) {
    return file.mid(qsizetype(no) * kRec, kRec);
}
QByteArray Without(QByteArray file, int no) {
    return file.remove(qsizetype(no) * kRec, kRec);
}
QByteArray Numbered(QByteArray file, int no, const QByteArray& number) {
    return file.replace(qsizetype(no) * kRec, 3, number.leftJustified(3, ' '));
}
QByteArray Valued(QByteArray file, int no, const QString& value) {
    return file.replace(qsizetype(no) * kRec + 32, 8, value.toLatin1().leftJustified(8, ' '));
}

class FileRecords : public ParameterFiles {
  protected:
    void FileByMouse(int item, const QString& path) { FileMenuByMouse(files, item, path); }
    // Every parameter of the amplifier, by number.
    std::map<int, quint32> Store(int rows) const {
        std::map<int, quint32> out;
        for (int p = 0; p < rows - 1; ++p) {
            sim::Item it;
            if (amp_->GetParam(sta, p, it))
                out[p] = it.raw;
        }
        return out;
    }
    // Rows whose value a write sends: a value that is not blanked.
    static std::vector<int> ValuedRows(const ssparams::paramet_frm& w) {
        std::vector<int> out;
        for (int r = 1; r < w.Rows(); ++r)
            if (!w.Cell(r, 2).isEmpty() && !w.Cell(r, 2).startsWith(QLatin1String("---")))
                out.push_back(r);
        return out;
    }
    // Another value of row `r`'s range than the row holds: its least, or
    // its greatest when it holds the least.
    static QString OtherValue(const ssparams::paramet_frm& w, int r) {
        QString range = w.Cell(r, 4);
        if (range.endsWith(u'h'))
            range.chop(1);
        QString min, max;
        sslink::SplitRange(range, min, max);
        return w.Cell(r, 2) == min ? max : min;
    }
};

// Record D deleted and a later record L given another value of its range
// (type 1: D = No.77, L = No.79). File Open takes the file without a word;
// row D shows its number alone, row L its own number and name with the
// file's value; Write All writes L and nothing to D, and no other
// parameter of the amplifier changes. Before, every record after D moved up
// a row under the names of the parameters before it, and Write All sent
// L's value to L - 1 (type 1: "Alarm history clear").
TEST_P(FileRecords, ADeletedRecordMovesNoValueToAnotherParameter) {
    const auto k = GetParam();
    Start(k.type);
    auto* w = OpenList(k.item);
    ASSERT_TRUE(w);
    // L: the last row with a value that can take another (not a reserved
    // "0-0") and whose range is not a whole hexadecimal word (a device
    // assignment takes only its own codes); D two rows with values before it.
    const std::vector<int> valued = ValuedRows(*w);
    size_t li = valued.size();
    while (li > 2 && (w->Cell(valued[li - 1], 4) == QLatin1String("0000-FFFFh") ||
                      OtherValue(*w, valued[li - 1]) == w->Cell(valued[li - 1], 2)))
        --li;
    ASSERT_GE(li, 3u);
    const int dRow = valued[li - 3], lRow = valued[li - 1];
    const int d = dRow - 1, l = lRow - 1;
    const QString number = w->Cell(lRow, 0), name = w->Cell(lRow, 1);
    const QString value = OtherValue(*w, lRow);
    const QString saved = dir.filePath(QStringLiteral("list.") + k.ext);
    FileByMouse(1, saved);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    const std::map<int, quint32> kept = Store(w->Rows());

    const QString path = dir.filePath(QStringLiteral("deleted.") + k.ext);
    Write(path, Without(Valued(Slurp(saved), l, value), d));
    FileByMouse(0, path);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    EXPECT_EQ(w->Label7->text(), path);
    EXPECT_EQ(w->Cell(dRow, 2), "") << "the parameter the file lacks";
    EXPECT_EQ(w->Cell(lRow, 0), number);
    EXPECT_EQ(w->Cell(lRow, 1), name);
    EXPECT_EQ(w->Cell(lRow, 2), value);

    testsupport::person::ClickCell(w->Grid1, 1, 2);
    ClickAndWait(w->Command1[3]); // write all
    EXPECT_FALSE(msgs.Numbers().contains("0029")) << msgs.Numbers().join(' ').toStdString();
    const std::map<int, quint32> now = Store(w->Rows());
    for (const auto& [p, raw] : kept) {
        if (p != l) {
            EXPECT_EQ(now.at(p), raw) << "parameter " << p;
        }
    }
    EXPECT_NE(now.at(l), kept.at(l)) << "parameter " << l << " took the file's value";
    ClickAndWait(w->Command1[2]); // read all
    EXPECT_EQ(w->Cell(lRow, 2), value);
}

// A record renumbered: to a number the amplifier lacks (No.7 to 999), to
// the next record's number (whose name it does not carry), or to no number. File Open refuses the
// file with "0250", which names the file, the record and the numbers expected and found; the list
// and its file name stay as they were. Before, "999" showed in the number column and Write All
// wrote its value to No.7.
TEST_P(FileRecords, ARenumberedRecordIsRefusedWithItsRecordNamed) {
    const auto k = GetParam();
    Start(k.type);
    auto* w = OpenList(k.item);
    ASSERT_TRUE(w);
    // A parameter with a value whose next one has another name.
    int r = -1;
    for (int row : ValuedRows(*w))
        if (row >= 8 && row + 1 < w->Rows() && w->Cell(row + 1, 1) != w->Cell(row, 1) &&
            !w->Cell(row + 1, 1).isEmpty()) {
            r = row - 1;
            break;
        }
    ASSERT_GE(r, 0);
    const QString saved = dir.filePath(QStringLiteral("list.") + k.ext);
    FileByMouse(1, saved);
    const QStringList shown = Grid(*w);
    const struct {
        QByteArray number;
        QString said;
    } cases[] = {
        {"999", QStringLiteral("Record %1: a number of this amplifier's parameters").arg(r + 1)},
        // The number of the next record: its own name does not go with it.
        {QByteArray::number(r + 1),
         QStringLiteral("Record %1: No.%1 found with the name").arg(r + 1)},
        {"", QStringLiteral("Record %1: a parameter number").arg(r + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        const QString path = dir.filePath(QStringLiteral("renumbered.") + k.ext);
        Write(path, Numbered(Slurp(saved), r, c.number));
        msgs.shown.clear();
        FileByMouse(0, path);
        ASSERT_EQ(msgs.Numbers(), QStringList{"0250"});
        const QString text = msgs.shown[0].text;
        EXPECT_TRUE(text.contains(c.said)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("(%1)").arg(path))) << text.toStdString();
        if (c.number == "999") {
            EXPECT_TRUE(text.contains("No.999 found")) << text.toStdString();
        }
        EXPECT_EQ(Grid(*w), shown);
        EXPECT_EQ(w->Label7->text(), saved);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, FileRecords,
                         ::testing::Values(filestest::ListKind{1, "prm", 0},
                                           filestest::ListKind{10, "prm", 0},
                                           filestest::ListKind{12, "pri", 4}));

// The records of one file changed as a table of cases, on type 10: a file
// whose records are all there in another order reads as the original; one
// with a record missing reads with that row empty; one with a record twice,
// renumbered past the parameters, or named as another amplifier type names
// its parameters (type 14's names on type 10's numbers) is refused with
// "0250" naming its record, and the list stays.
TEST_F(FileRecords, EveryRecordByItsNumberOrTheFileRefused) {
    Start(10);
    auto* w = OpenList();
    ASSERT_TRUE(w);
    const QString saved = dir.filePath(QStringLiteral("list.prm"));
    FileByMouse(1, saved);
    const QByteArray file = Slurp(saved);
    FileByMouse(0, saved);
    const QStringList original = Grid(*w);
    // Type 14's names of the same numbers, from its definition file.
    QFile defs(QDir(folder.Path()).filePath("prmd1400.dat"));
    ASSERT_TRUE(defs.open(QIODevice::ReadOnly));
    const QByteArray names14 = defs.readAll();
    QByteArray other = file;
    for (int p = 0; p * kRec < other.size() && p * 71 < names14.size(); ++p)
        other.replace(qsizetype(p) * kRec + 3, 29, names14.mid(qsizetype(p) * 71 + 6, 29));

    const struct {
        const char* what;
        QByteArray bytes;
        QString said; // "" = read
        std::function<QStringList()> rows;
    } cases[] = {
        {"out of order", RecordOf(file, 9) + Without(file, 9), "", [&] { return original; }},
        {"reversed",
         [&] {
             QByteArray b;
             for (qsizetype at = file.size() - kRec; at >= 0; at -= kRec)
                 b += file.mid(at, kRec);
             return b;
         }(),
         "", [&] { return original; }},
        {"missing", Without(file, 4), "",
         [&] {
             QStringList rows = original;
             rows[4] = w->Cell(5, 0) + "||||";
             return rows;
         }},
        {"doubled",
         file.left(5 * kRec) + RecordOf(file, 4) + file.mid(5 * kRec),
         "Record 6: No.4 found again (record 5 carries it)",
         {}},
        {"renumbered past the parameters",
         Numbered(file, 30, "250"),
         "Record 31: a number of this amplifier's parameters (No.0 to No.",
         {}},
        {"another type", other, "Record 1: No.0 found with the name", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("changed.prm");
        Write(path, c.bytes);
        FileByMouse(0, saved);
        msgs.shown.clear();
        FileByMouse(0, path);
        if (c.said.isEmpty()) {
            EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
            EXPECT_EQ(Grid(*w), c.rows());
            EXPECT_EQ(w->Label7->text(), path);
        } else {
            ASSERT_EQ(msgs.Numbers(), QStringList{"0250"});
            EXPECT_TRUE(msgs.shown[0].text.contains(c.said)) << msgs.shown[0].text.toStdString();
            EXPECT_TRUE(msgs.shown[0].text.endsWith("(" + path + ")"));
            EXPECT_EQ(Grid(*w), original);
            EXPECT_EQ(w->Label7->text(), saved);
        }
    }
}

// A type-10 list opened on type 14 variant 2, whose parameters share the
// numbers but not the names: the file is refused at Open with "0250" naming
// its first record, the name it carries (type 14's No.8 has it) and the one
// expected, and the file; the list stays, and Write All then sends the
// amplifier's own values back, so no parameter changes. Before, type 10's
// names stood over type 14's ranges and Write All sent type 10's values by
// their position.
TEST_F(FileRecords, AnotherTypesListOnType14Variant2ChangesNothing) {
    StartWired(14, 2, {});
    auto* w = OpenList();
    ASSERT_TRUE(w);
    // The two types' definitions: number, name, unit, range and initial
    // value, 71 bytes a line.
    auto defs = [&](const char* name) {
        QFile f(QDir(folder.Path()).filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return f.readAll();
    };
    const QByteArray ten = defs("prmd1000.dat"), fourteen = defs("prmd1420.dat");
    auto field = [](const QByteArray& d, int line, int at, int width) {
        return d.mid(qsizetype(line) * 71 + at, width).trimmed();
    };
    QByteArray file;
    for (int line = 0; (line + 1) * 71 <= ten.size(); ++line)
        file +=
            field(ten, line, 0, 6).leftJustified(3) + field(ten, line, 6, 29).leftJustified(29) +
            field(ten, line, 63, 6).leftJustified(8) + field(ten, line, 35, 15).leftJustified(15) +
            field(ten, line, 50, 13).leftJustified(13) + "\r\n";
    ASSERT_EQ(field(ten, 0, 6, 29), "Speed integral time");
    ASSERT_EQ(field(fourteen, 8, 6, 29), "Speed integral time");
    const QString path = dir.filePath(QStringLiteral("type10.prm"));
    Write(path, file);
    const QStringList shown = Grid(*w);
    const QString label = w->Label7->text();
    const std::map<int, quint32> kept = Store(w->Rows());
    msgs.shown.clear();
    FileByMouse(0, path);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0250"});
    const QString said =
        QStringLiteral("Record 1: No.0 found with the name \"Speed integral time\" of No.8; "
                       "\"%1\" expected for No.0 (%2)")
            .arg(QString::fromLatin1(field(fourteen, 0, 6, 29)), path);
    const QString text = msgs.shown.isEmpty() ? QString() : msgs.shown[0].text;
    EXPECT_TRUE(text.endsWith(said)) << text.toStdString();
    EXPECT_EQ(Grid(*w), shown);
    EXPECT_EQ(w->Label7->text(), label);

    testsupport::person::ClickCell(w->Grid1, 1, 2);
    msgs.shown.clear();
    ClickAndWait(w->Command1[3]); // write all
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0064", "0021"})) << "every value written";
    EXPECT_EQ(Store(w->Rows()), kept);
}

} // namespace
