// Values from parameter files on their way to the amplifier: a list saved
// from the amplifier, one value in the file changed to what its entry
// refuses (beyond its range, negative where the range is not, longer than
// any value, no number), opened through the File menu, then Write and
// Write All clicked. What the amplifier received is looked at on its wire.
#include "filesfixture.h"
#include "params/pararules.h"
#include "person.h"
#include "typing.h"

#include <QMenuBar>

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

// Write (the value's row clicked) refuses it with "0014" naming the
// parameter; Write All lists it with "0029" and sends nothing for it, and on
// the types that write the list as a block it begins no block at all. The
// amplifier keeps its own value. Before, Write sent such a value on every
// type ("-1" as FFFFFF) and Write All on the block types, with "The
// parameter was written".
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
            const QString refusal = all ? QStringLiteral("0029") : QStringLiteral("0014");
            ASSERT_TRUE(said.contains(refusal)) << said.join(' ').toStdString();
            EXPECT_TRUE(msgs.shown[said.indexOf(refusal)].text.contains(entry))
                << msgs.shown[said.indexOf(refusal)].text.toStdString();
            EXPECT_TRUE(Writes(no).isEmpty()) << Writes(no).join(" | ").toStdString();
            if (all && ssparams::OldListType(k.type)) {
                EXPECT_EQ(said, (QStringList{"0064", "0029"}));
                EXPECT_EQ(Frames().size(), 0) << Frames().join(" | ").toStdString();
            }
            sim::Item now;
            ASSERT_TRUE(amp_->GetParam(sta, no, now));
            EXPECT_EQ(now.raw, kept.raw);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ParameterValues,
                         ::testing::Values(filestest::ListKind{1, "prm", 0},
                                           filestest::ListKind{10, "prm", 0},
                                           filestest::ListKind{13, "pri", 4}));

} // namespace
