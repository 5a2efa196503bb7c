// Values from parameter files on their way to the amplifier: a list saved
// from the amplifier, one value in the file changed to what its entry
// refuses (beyond its range, negative where the range is not, longer than
// any value, no number), opened through the File menu, then Write and
// Write All clicked. What the amplifier received is looked at on its wire.
#include "filesfixture.h"
#include "params/pararules.h"
#include "person.h"
#include "typing.h"

#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSet>
#include <QTest>

#include <map>
#include <vector>

namespace {

using filestest::ParameterFiles;

// A row of the list whose range is decimal from 0 up ("0.0-300.0"), its
// parameter number, and its range's top.
struct DecimalRow {
    int row = -1;
    QString top;
};
DecimalRow FirstDecimalRow(const ssparams::paramet_frm& w) {
    for (int r = 1; r < w.Rows(); ++r) {
        const QString range = w.Cell(r, 4);
        if (range.startsWith(QLatin1String("0")) && !range.endsWith(QLatin1Char('h')) &&
            range.contains(QLatin1Char('-')) && !w.Cell(r, 2).isEmpty() &&
            !w.Cell(r, 2).startsWith(QLatin1String("---")))
            return {r, range.section(QLatin1Char('-'), 1)};
    }
    return {};
}

class ParameterValues : public ParameterFiles {
  protected:
    void FileByMouse(int item, const QString& path) { FileMenuByMouse(files, item, path); }
    void Press(QPushButton* b) { ClickAndWait(b); }
    // The list of `type` opened from its menu and read, then saved through
    // File Save as "list.prm", whose path goes to `saved`.
    ssparams::paramet_frm* SavedList(int type, QString& saved) {
        Start(type);
        auto* w = OpenList();
        saved = dir.filePath(QStringLiteral("list.prm"));
        if (w)
            FileByMouse(1, saved);
        return w;
    }
    // The write fields of parameter `no` that went out (a write carries the
    // parameter number, the mode, the decimals digit and the value).
    QByteArrayList Writes(int no) const {
        QByteArrayList out;
        const QByteArray hex = QByteArray::number(no, 16).toUpper().rightJustified(2, '0');
        for (const sim::LogEntry& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.data.size() == 10 && e.data.startsWith(hex))
                out << e.cmd + ' ' + e.data;
        return out;
    }
};

class FileRanges : public ParameterValues {};

// Write (the value's row clicked) refuses it with "0239" naming the
// parameter; Write All lists it ("0240", "0241" on the block types) and sends nothing for it, and
// on the types that write the list as a block it begins no block at all and, as nothing can be
// written, asks no question first. The amplifier keeps its own value. Before, Write sent such a
// value on every type ("-1" as FFFFFF) and Write All on the block types, with "The parameter was
// written"; later the block types asked "0064" (write the parameters?) only to refuse after OK.
TEST_P(ParameterValues, AValueItsEntryRefusesIsNeverSent) {
    const auto k = GetParam();
    Start(k.type);
    auto* w = OpenList(k.item);
    ASSERT_TRUE(w);
    const DecimalRow d = FirstDecimalRow(*w);
    ASSERT_GT(d.row, 0) << "a row of a decimal range";
    const int no = d.row - 1;
    sim::Item kept;
    ASSERT_TRUE(amp_->GetParam(sta, no, kept));
    const QString saved = dir.filePath(QStringLiteral("list.") + k.ext);
    FileByMouse(1, saved);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    QString beyond = d.top;
    beyond[beyond.size() - 1] = QChar(beyond.back().unicode() + 1); // "300.1" for "300.0"
    const QString cases[] = {beyond, QStringLiteral("-1"), QStringLiteral("99999999"),
                             QStringLiteral("abc")};
    const QString entry = QStringLiteral("No.%1 ").arg(no, 2, 10, QLatin1Char('0'));
    for (const QString& value : cases) {
        SCOPED_TRACE(value.toStdString());
        QByteArray bytes = Slurp(saved);
        bytes.replace(qsizetype(no) * 70 + 32, 8, value.toLatin1().leftJustified(8, ' '));
        const QString path = dir.filePath(QStringLiteral("changed.") + k.ext);
        Write(path, bytes);
        msgs.shown.clear();
        FileByMouse(0, path);
        ASSERT_EQ(w->Cell(d.row, 2), value);
        for (QPushButton* b : {w->Command1[0], w->Command1[3]}) {
            const bool all = b == w->Command1[3];
            testsupport::person::ClickCell(w->Grid1, d.row, 2);
            amp_->ClearLog();
            msgs.shown.clear();
            Press(b);
            const QStringList said = msgs.Numbers();
            ASSERT_FALSE(said.isEmpty());
            const QString refusal = !all                            ? QStringLiteral("0239")
                                    : ssparams::OldListType(k.type) ? QStringLiteral("0241")
                                                                    : QStringLiteral("0240");
            ASSERT_TRUE(said.contains(refusal)) << said.join(' ').toStdString();
            EXPECT_TRUE(msgs.shown[said.indexOf(refusal)].text.contains(entry))
                << msgs.shown[said.indexOf(refusal)].text.toStdString();
            EXPECT_TRUE(Writes(no).isEmpty()) << Writes(no).join(" | ").toStdString();
            if (all && ssparams::OldListType(k.type)) {
                // Nothing can be written: said without the question.
                EXPECT_EQ(said, (QStringList{"0241"}));
                EXPECT_EQ(Frames().size(), 0) << Frames().join(" | ").toStdString();
            }
            sim::Item now;
            ASSERT_TRUE(amp_->GetParam(sta, no, now));
            EXPECT_EQ(now.raw, kept.raw);
        }
    }
}

// The rows of a list that a hand-edited file changes: one of a whole-number
// range, one of a hexadecimal range, and one that gets a value with a
// decimal place more than its parameter has (one of a range with places
// where the list has one).
struct EditedRows {
    int whole = -1, hex = -1, places = -1;
};

EditedRows RowsToEdit(const ssparams::paramet_frm& w) {
    EditedRows e;
    int wholeOther = -1;
    for (int r = 1; r < w.Rows(); ++r) {
        const QString range = w.Cell(r, 4), value = w.Cell(r, 2);
        if (value.isEmpty() || value.startsWith(QLatin1String("---")) || !range.contains('-'))
            continue;
        const QString min = range.section('-', 0, 0), max = range.section('-', 1);
        if (range.endsWith('h')) {
            if (e.hex < 0 && max != QLatin1String("FFFFh") && max.size() == 5)
                e.hex = r;
        } else if (range.contains('.')) {
            if (e.places < 0)
                e.places = r;
        } else if (!min.isEmpty() && max.toInt() >= min.toInt() + 2) {
            if (e.whole < 0)
                e.whole = r;
            else if (wholeOther < 0)
                wholeOther = r;
        }
    }
    if (e.places < 0)
        e.places = wholeOther;
    return e;
}

// A file's range text decides nothing; the amplifier's definitions of its
// type do. The list read and saved, then edited by hand as a person would:
// a whole number five times its range's top with that range's text widened
// to nine times it, "FFFF" for a hexadecimal parameter with its range text
// widened to "0000-FFFFh", and a value with a decimal place more than its
// parameter has (7.05 for a load inertia ratio of one place, 1.5 for a
// whole number), within its range. Opened through the File menu, the
// range column shows the definitions' ranges; Write on each of the three
// rows refuses it with "0239" naming it, Write All lists all three ("0240",
// "0241" on the block types, before any question); nothing of them reaches
// the wire and the amplifier keeps its own values. Before, Write and Write All sent the widened values ("84
// 0500001388" for 5000 on type 14, the block Write All on type 1 too) and
// the value with a place more went out as "94 0209030002C1", which the
// amplifier rounded to 7.1.
TEST_P(FileRanges, AFilesRangeTextDecidesNothing) {
    const auto k = GetParam();
    Start(k.type);
    auto* w = OpenList(k.item);
    ASSERT_TRUE(w);
    const EditedRows e = RowsToEdit(*w);
    ASSERT_GT(e.whole, 0) << "a row of a whole-number range";
    ASSERT_GT(e.hex, 0) << "a row of a hexadecimal range";
    ASSERT_GT(e.places, 0) << "a row for a value with a place too many";
    const QString saved = dir.filePath(QStringLiteral("list.") + k.ext);
    FileByMouse(1, saved);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();

    struct Edit {
        int row;
        QString value, range, shownRange;
    };
    std::vector<Edit> edits;
    {
        const QString range = w->Cell(e.whole, 4);
        const int min = range.section('-', 0, 0).toInt(), max = range.section('-', 1).toInt();
        edits.push_back({e.whole, QString::number(max * 5),
                         QStringLiteral("%1-%2").arg(min).arg(max * 9), range});
        edits.push_back({e.hex, QStringLiteral("FFFF"), QStringLiteral("0000-FFFFh"),
                         w->Cell(e.hex, 4)});
        const QString pr = w->Cell(e.places, 4);
        const QString pmin = pr.section('-', 0, 0);
        edits.push_back({e.places,
                         pr.contains('.') ? pmin + QLatin1Char('5')
                                          : QString::number(pmin.toInt() + 1) + QLatin1String(".5"),
                         pr, pr});
    }
    QByteArray bytes = Slurp(saved);
    std::map<int, sim::Item> kept;
    for (const Edit& x : edits) {
        const qsizetype at = qsizetype(x.row - 1) * 70;
        bytes.replace(at + 32, 8, x.value.toLatin1().leftJustified(8, ' '));
        bytes.replace(at + 55, 13, x.range.toLatin1().leftJustified(13, ' '));
        ASSERT_TRUE(amp_->GetParam(sta, x.row - 1, kept[x.row - 1]));
    }
    const QString path = dir.filePath(QStringLiteral("widened.") + k.ext);
    Write(path, bytes);
    msgs.shown.clear();
    FileByMouse(0, path);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    for (const Edit& x : edits) {
        SCOPED_TRACE("row " + std::to_string(x.row) + " value " + x.value.toStdString());
        ASSERT_EQ(w->Cell(x.row, 2), x.value);
        EXPECT_EQ(w->Cell(x.row, 4), x.shownRange) << "the definitions' range, not the file's";
    }
    auto entry = [](int row) { return QStringLiteral("No.%1 ").arg(row - 1, 2, 10, QLatin1Char('0')); };
    auto nothingSent = [&] {
        for (const Edit& x : edits) {
            EXPECT_TRUE(Writes(x.row - 1).isEmpty()) << Writes(x.row - 1).join(" | ").toStdString();
            sim::Item now;
            ASSERT_TRUE(amp_->GetParam(sta, x.row - 1, now));
            EXPECT_EQ(now.raw, kept[x.row - 1].raw) << "parameter " << x.row - 1;
        }
    };
    for (const Edit& x : edits) {
        SCOPED_TRACE("Write, value " + x.value.toStdString());
        testsupport::person::ClickCell(w->Grid1, x.row, 2);
        amp_->ClearLog();
        msgs.shown.clear();
        Press(w->Command1[0]);
        EXPECT_EQ(msgs.Numbers(), QStringList{"0239"});
        EXPECT_TRUE(!msgs.shown.isEmpty() && msgs.shown[0].text.contains(entry(x.row)));
        nothingSent();
    }
    testsupport::person::ClickCell(w->Grid1, 1, 2);
    amp_->ClearLog();
    msgs.shown.clear();
    Press(w->Command1[3]);
    const QStringList said = msgs.Numbers();
    const QString account = ssparams::OldListType(k.type) ? "0241" : "0240";
    EXPECT_TRUE(said.contains(account)) << said.join(' ').toStdString();
    const QString listed =
        said.contains(account) ? msgs.shown[said.indexOf(account)].text : QString();
    for (const Edit& x : edits)
        EXPECT_TRUE(listed.contains(entry(x.row))) << listed.toStdString();
    if (ssparams::OldListType(k.type)) {
        EXPECT_EQ(said, (QStringList{"0241"})) << "no question, and no block write begins";
        EXPECT_EQ(Frames().size(), 0) << Frames().join(" | ").toStdString();
    }
    nothingSent();
}

// Type 3 defines parameter 4 once per control mode: position loop gain
// 1-1000 in position control, speed feed-forward gain 0-100 in speed
// control. A list opened afresh does not know the amplifier's mode until it
// reads: a file's 500 for parameter 4 must then meet both ranges, so Write
// All lists it with "0241", without asking whether to write, and sends
// nothing. Once the list has been read
// (position control), the same file's 500 is written.
TEST_F(ParameterValues, WithTheControlModeNotKnownAValueMeetsEveryAlternative) {
    Start(3);
    auto* w = OpenList();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->Cell(5, 4), "1-1000");
    const QString saved = dir.filePath(QStringLiteral("list.prm"));
    FileByMouse(1, saved);
    QByteArray bytes = Slurp(saved);
    bytes.replace(4 * 70 + 32, 8, QByteArray("500").leftJustified(8, ' '));
    const QString path = dir.filePath(QStringLiteral("gain.prm"));
    Write(path, bytes);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_TRUE(sub && testsupport::person::ClickCloseBox(sub));
    ASSERT_TRUE(QTest::qWaitFor([] { return !platform::WindowFind("paramet_frm"); }, 30000));
    w = qobject_cast<ssparams::paramet_frm*>(Menu(6, 0, "paramet_frm"));
    ASSERT_TRUE(w);
    msgs.shown.clear();
    FileByMouse(0, path);
    ASSERT_EQ(w->Cell(5, 2), "500");
    testsupport::person::ClickCell(w->Grid1, 1, 2);
    amp_->ClearLog();
    Press(w->Command1[3]);
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0241"})) << "refused before the question";
    EXPECT_TRUE(msgs.shown.size() == 1 &&
                msgs.shown[0].text.contains("No.04 500: outside its range 0-100"))
        << msgs.shown.value(0).text.toStdString();
    EXPECT_EQ(Frames().size(), 0) << Frames().join(" | ").toStdString();

    Press(w->Command1[2]); // read: position control
    FileByMouse(0, path);
    ASSERT_EQ(w->Cell(5, 2), "500");
    testsupport::person::ClickCell(w->Grid1, 5, 2);
    amp_->ClearLog();
    msgs.shown.clear();
    Press(w->Command1[0]);
    EXPECT_EQ(Writes(4).size(), 1) << Writes(4).join(" | ").toStdString();
    sim::Item now;
    ASSERT_TRUE(amp_->GetParam(sta, 4, now));
    EXPECT_EQ(now.raw, 500u);
    EXPECT_FALSE(msgs.Numbers().contains("0239")) << msgs.Numbers().join(' ').toStdString();
}

// The record of parameter `no` in the saved list `bytes` with `value` in
// its value field.
QByteArray WithValue(QByteArray bytes, int no, const QByteArray& value) {
    return bytes.replace(qsizetype(no) * 70 + 32, 8, value.leftJustified(8, ' '));
}

// Type 10. Values a person writes into a parameter file by hand, each one
// the parameter takes: "50" for a parameter of one place (0.1-100.0),
// "0823" for a whole number (0-8000), "12" for a word of four hexadecimal
// digits. Opened through the File menu they show as the amplifier shows
// them; Write on each row and Write All write them, and the amplifier holds
// them: "0022" and "0021", no cell emptied, nothing called not taken.
// Before, the read-back was compared as text: Write said "9607" (the
// amplifier did not take the value) and emptied the cell, Write All listed
// them with "0019" as not held.
TEST_F(ParameterValues, AFileValueTheAmplifierHoldsIsNeverCalledNotTaken) {
    Start(10);
    auto* w = OpenList();
    ASSERT_TRUE(w);
    const struct {
        int no;
        const char* value; // in the file
        const char* shown; // in the list after File Open
        quint32 raw;       // what the amplifier then holds
    } edits[] = {{57, "50", "50.0", 500}, {33, "0823", "823", 823}, {21, "12", "0012", 0x12}};
    const QString saved = dir.filePath(QStringLiteral("list.prm"));
    FileByMouse(1, saved);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    QByteArray bytes = Slurp(saved);
    for (const auto& x : edits) {
        ASSERT_NE(w->Cell(x.no + 1, 2), QLatin1String(x.shown))
            << "the amplifier holds another value";
        bytes = WithValue(bytes, x.no, x.value);
    }
    const QString path = dir.filePath(QStringLiteral("by-hand.prm"));
    Write(path, bytes);
    msgs.shown.clear();
    FileByMouse(0, path);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    for (const auto& x : edits)
        EXPECT_EQ(w->Cell(x.no + 1, 2), QLatin1String(x.shown)) << x.value;
    for (const auto& x : edits) {
        SCOPED_TRACE(x.value);
        testsupport::person::ClickCell(w->Grid1, x.no + 1, 2);
        amp_->ClearLog();
        msgs.shown.clear();
        Press(w->Command1[0]);
        EXPECT_EQ(msgs.Numbers(), QStringList{"0022"});
        EXPECT_EQ(w->Cell(x.no + 1, 2), QLatin1String(x.shown)) << "the cell stays";
        EXPECT_EQ(Writes(x.no).size(), 1);
        sim::Item now;
        ASSERT_TRUE(amp_->GetParam(sta, x.no, now));
        EXPECT_EQ(now.raw, x.raw);
    }
    // The amplifier back to other values; Write All writes the file's.
    for (const auto& x : edits) {
        sim::Item it;
        ASSERT_TRUE(amp_->GetParam(sta, x.no, it));
        it.raw = 1;
        amp_->SetParam(sta, x.no, it);
    }
    testsupport::person::ClickCell(w->Grid1, 1, 2);
    amp_->ClearLog();
    msgs.shown.clear();
    Press(w->Command1[3]);
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0064", "0021"}));
    for (const auto& x : edits) {
        EXPECT_EQ(w->Cell(x.no + 1, 2), QLatin1String(x.shown)) << x.value;
        sim::Item now;
        ASSERT_TRUE(amp_->GetParam(sta, x.no, now));
        EXPECT_EQ(now.raw, x.raw) << x.value;
    }
}

// Type 10, a file with a value beyond its range (9999 for 0-8000), a
// hexadecimal value of more digits than its range (12100 for 0000-121Fh,
// whose leading digits lie within the bounds) and a value the amplifier
// changes as it takes it (parameter 4). Write on the two refused rows
// names the parameter, the value, the range and the file ("0239"); Write
// All ends with one account ("0240"): how many went out, the two refused
// with their reasons, parameter 4 as not held, and the file; never
// "written". Before, Write said "0014" with "No.33" alone, and for the long
// hexadecimal value first "An unexpected error occurred. Error: 5"; Write
// All said "Check these parameters", then listed the refused rows as not
// held, then "The parameters were written".
TEST_F(ParameterValues, RefusalsAndWriteAllTellWhatWasAndWasNotWritten) {
    QString saved;
    auto* w = SavedList(10, saved);
    ASSERT_TRUE(w);
    const struct {
        int no;
        const char* value;
        const char* why;
    } refused[] = {{21, "12100", "more digits than its range 0000-121Fh"},
                   {33, "9999", "outside its range 0-8000"}};
    QByteArray bytes = Slurp(saved);
    for (const auto& x : refused)
        bytes = WithValue(bytes, x.no, x.value);
    const QString path = dir.filePath(QStringLiteral("refused.prm"));
    Write(path, bytes);
    msgs.shown.clear();
    FileByMouse(0, path);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    auto line = [](int no, const char* value, const char* why) {
        return QStringLiteral("No.%1 %2: %3").arg(no, 2, 10, QLatin1Char('0')).arg(value, why);
    };
    for (const auto& x : refused) {
        SCOPED_TRACE(x.value);
        ASSERT_EQ(w->Cell(x.no + 1, 2), QLatin1String(x.value));
        testsupport::person::ClickCell(w->Grid1, x.no + 1, 2);
        amp_->ClearLog();
        msgs.shown.clear();
        Press(w->Command1[0]);
        ASSERT_EQ(msgs.Numbers(), QStringList{"0239"});
        EXPECT_EQ(msgs.shown[0].text.section(QStringLiteral("\r\n"), 1),
                  line(x.no, x.value, x.why) + QStringLiteral("\r\nFile: ") + path);
        EXPECT_TRUE(Writes(x.no).isEmpty());
    }
    amp_->SetParamWriteMangle(sta, 4, 1);
    testsupport::person::ClickCell(w->Grid1, 1, 2);
    amp_->ClearLog();
    msgs.shown.clear();
    Press(w->Command1[3]);
    ASSERT_EQ(msgs.Numbers(), (QStringList{"0064", "0240"}));
    QSet<QByteArray> sent;
    for (const sim::LogEntry& e : amp_->Log())
        if (e.kind == sim::LogEntry::Frame && e.cmd == "94")
            sent.insert(e.data.left(2));
    EXPECT_FALSE(sent.contains("15") || sent.contains("21")) << "the refused rows";
    EXPECT_EQ(msgs.shown[1].text.section(QStringLiteral("\r\n"), 1),
              QStringLiteral("Written: %1\r\n").arg(sent.size()) +
                  QStringLiteral("Not written, as the amplifier does not take them:\r\n") +
                  line(21, "12100", refused[0].why) + QStringLiteral("\r\n") +
                  line(33, "9999", refused[1].why) + QStringLiteral("\r\n") +
                  QStringLiteral("Written, but the amplifier holds another value: No.04 \r\n") +
                  QStringLiteral("File: ") + path);
}

// Type 10. Write on a row whose value came from a file and which the
// amplifier does not hold as sent: "9607", and the cell shows what the
// amplifier holds, never the previous value of another row's entry nor an
// empty cell. The entry typed last (parameter 4) keeps the Part's way: its
// own previous value comes back. Before, every such row got the previous
// value of the last entry, whichever row it was typed into ("35" of
// parameter 4 in parameter 57's cell), or an empty cell when nothing had
// been typed.
TEST_F(ParameterValues, ACellNotHeldShowsItsOwnValueNeverAnotherRowsPrevious) {
    Start(10);
    SetPara(5, '9', '0', 823); // read-only: takes no write
    auto* w = OpenList();
    ASSERT_TRUE(w);
    const QString saved = dir.filePath(QStringLiteral("list.prm"));
    FileByMouse(1, saved);
    QByteArray bytes = Slurp(saved);
    bytes = WithValue(bytes, 57, "50");
    bytes = WithValue(bytes, 5, "900");
    const QString path = dir.filePath(QStringLiteral("by-hand.prm"));
    Write(path, bytes);
    msgs.shown.clear();
    FileByMouse(0, path);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    ASSERT_EQ(w->Cell(5, 2), QStringLiteral("35"));
    ASSERT_TRUE(testsupport::TypeIntoCell(w->Grid1, 5, 2, w->Text11, QStringLiteral("40")));
    ASSERT_EQ(w->Cell(5, 2), QStringLiteral("40"));
    amp_->SetParamWriteMangle(sta, 57, 1); // 500 held as 501
    amp_->SetParamWriteMangle(sta, 4, 1);  // 40 held as 41
    const struct {
        int no;
        const char* before; // the cell when Write is pressed
        const char* after;
        int writes;
    } cases[] = {
        {57, "50.0", "50.1", 1}, // written, held otherwise: the amplifier's value
        {5, "900", "823", 0},    // read-only, not written: the amplifier's value
        {4, "40", "35", 1},      // typed here: its previous value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no);
        ASSERT_EQ(w->Cell(c.no + 1, 2), QLatin1String(c.before));
        testsupport::person::ClickCell(w->Grid1, c.no + 1, 2);
        amp_->ClearLog();
        msgs.shown.clear();
        Press(w->Command1[0]);
        EXPECT_EQ(msgs.Numbers(), QStringList{"9607"});
        EXPECT_EQ(w->Cell(c.no + 1, 2), QLatin1String(c.after));
        EXPECT_EQ(Writes(c.no).size(), c.writes);
    }
}

// Type 1, whose Write All writes the list as a block. A file whose value of
// a parameter the amplifier holds read-only (No.05) differs from the
// amplifier's: the block goes out without it, and Write All ends with one
// account ("0240"): how many went out, No.05 with its value as not written,
// read-only, and the file; never "written". Before, the block write ended
// "The parameters were written" ("0021").
TEST_F(ParameterValues, ABlockWriteThatLeavesAReadOnlyValueSaysSo) {
    QString saved;
    auto* w = SavedList(1, saved);
    ASSERT_TRUE(w);
    const QString path = dir.filePath(QStringLiteral("by-hand.prm"));
    Write(path, WithValue(Slurp(saved), 5, "900"));
    SetPara(5, '9', '0', 823); // read-only
    msgs.shown.clear();
    FileByMouse(0, path);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    ASSERT_EQ(w->Cell(6, 2), QStringLiteral("900"));
    testsupport::person::ClickCell(w->Grid1, 1, 2);
    amp_->ClearLog();
    Press(w->Command1[3]);
    ASSERT_EQ(msgs.Numbers(), (QStringList{"0064", "0240"}));
    QSet<QByteArray> sent;
    for (const sim::LogEntry& e : amp_->Log())
        if (e.kind == sim::LogEntry::Frame && e.data.size() == 10)
            sent.insert(e.data.left(2));
    EXPECT_FALSE(sent.contains("05"));
    EXPECT_GT(sent.size(), 1) << "the rest of the block went out";
    EXPECT_EQ(msgs.shown[1].text.section(QStringLiteral("\r\n"), 1),
              QStringLiteral("Written: %1\r\n").arg(sent.size()) +
                  QStringLiteral("Not written, as the amplifier does not take them:\r\n") +
                  QStringLiteral("No.05 900: the parameter is read-only\r\nFile: ") + path);
    sim::Item now;
    ASSERT_TRUE(amp_->GetParam(sta, 5, now));
    EXPECT_EQ(now.raw, 823u);
}

// Type 10, a file none of whose values the amplifier takes ("xyz" in every
// record): Write All says so with "0241" (each row with its value and why,
// and the file) without asking first whether to write, and sends nothing.
// Before, it asked "0064", then "0063" (the block setting "xyz" against the
// amplifier's), and ended with an account of nothing written.
TEST_F(ParameterValues, AWriteAllWithNothingToWriteAsksNothing) {
    QString saved;
    auto* w = SavedList(10, saved);
    ASSERT_TRUE(w);
    QByteArray bytes = Slurp(saved);
    for (int no = 0; no < int(bytes.size() / 70); ++no)
        bytes = WithValue(bytes, no, "xyz");
    const QString path = dir.filePath(QStringLiteral("none.prm"));
    Write(path, bytes);
    msgs.shown.clear();
    FileByMouse(0, path);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    ASSERT_EQ(w->Cell(34, 2), QStringLiteral("xyz"));
    testsupport::person::ClickCell(w->Grid1, 1, 2);
    amp_->ClearLog();
    Press(w->Command1[3]);
    ASSERT_EQ(msgs.Numbers(), QStringList{"0241"});
    const QString text = msgs.shown[0].text;
    EXPECT_TRUE(
        text.contains(QStringLiteral("\r\nNo.33 xyz: not a number of its range 0-8000\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nFile: ") + path)) << text.toStdString();
    EXPECT_EQ(Frames().size(), 0) << Frames().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lists, FileRanges,
                         ::testing::Values(filestest::ListKind{1, "prm", 0},
                                           filestest::ListKind{10, "prm", 0},
                                           filestest::ListKind{12, "pri", 4},
                                           filestest::ListKind{14, "prm", 0}));

INSTANTIATE_TEST_SUITE_P(Lists, ParameterValues,
                         ::testing::Values(filestest::ListKind{1, "prm", 0},
                                           filestest::ListKind{10, "prm", 0},
                                           filestest::ListKind{13, "pri", 4}));

} // namespace
