// Point-table files as a user meets them: the point table opened from the
// Programs menu, values typed into its cells key by key, File Save and
// File Open from the main window's File menu with the file dialog answered.
#include "program/ptbwin.h"
#include "typing.h"
#include "wiredfixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace wiredtest;
using namespace ssprog;

namespace {

class PtbFiles : public WiredTest {
  protected:
    poszq5k_frm* OpenTable() {
        Start(14, 1);
        w = qobject_cast<poszq5k_frm*>(MenuOpen(9, 0, PtbName));
        testsupport::ActivateAndFocus(main);
        return w;
    }
    // Clicks cell (r, c) and types `text` and Enter into the focused entry.
    void Enter(int r, int c, const QString& text) {
        testsupport::TypeIntoCell(w->Grid1, r, c, w->Text1, text);
    }
    QStringList Cells() const {
        QStringList out;
        for (int r = 1; r < w->Grid1->rowCount(); ++r)
            for (int c = 0; c < w->Grid1->columnCount(); ++c)
                out << (w->Grid1->item(r, c) ? w->Grid1->item(r, c)->text() : QString());
        return out;
    }
    void File(int item, const QString& path) { FileMenu(files, item, path); }

    QPointer<poszq5k_frm> w;
    ScriptedFileDialog files;
    QTemporaryDir dir;
};

// The widest values each column takes (negative, every digit, the largest)
// typed into the first and the last point, saved and opened again: every
// cell comes back as it was shown.
TEST_F(PtbFiles, TypedValuesReadBackFromTheirFile) {
    ASSERT_TRUE(OpenTable()) << Dump();
    const int last = w->Grid1->rowCount() - 1;
    ASSERT_GE(last, 2);
    const struct {
        int row, col;
        const char* typed;
    } cells[] = {{1, 1, "-999.999"}, {1, 2, "5175"}, {1, 3, "20000"}, {1, 6, "3"},
                 {last, 1, "999.999"}, {last, 4, "20000"}, {last, 5, "20000"}};
    for (const auto& c : cells)
        Enter(c.row, c.col, QString::fromLatin1(c.typed));
    EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();
    const QStringList shown = Cells();
    ASSERT_TRUE(shown.contains("-999.999"));
    const QString path = dir.filePath("wide.ptb");
    File(1, path);
    EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();
    Enter(1, 1, "1");
    ASSERT_NE(Cells(), shown);
    File(0, path);
    EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();
    EXPECT_EQ(Cells(), shown);
}

// A read of the whole table that the amplifier breaks off leaves the
// points it did not reach without values. File Save refuses such a cell
// with "0235", which names it, and writes nothing: the file could not be
// read back. Before, the blanks were saved and the file was refused when
// it was opened.
TEST_F(PtbFiles, ACellWithoutANumberIsRefusedBeforeWriting) {
    ASSERT_TRUE(OpenTable()) << Dump();
    sim::PointTable t;
    t.count = 40; // more points than the table showed
    amp_->SetPoints(sta, t);
    // The count and the first 33 points answer; then a refusal.
    amp_->PushFault(sim::Fault{}, 1 + 33 * 6);
    amp_->PushFault(sim::Fault{sim::FaultKind::Silence}, 8);
    w->Command1[2]->click();
    amp_->WaitIdle(60000);
    amp_->ClearFaults();
    ASSERT_EQ(w->Grid1->rowCount(), 41) << Dump() << msgs.Numbers().join(' ').toStdString();
    ASSERT_TRUE(w->Grid1->item(40, 1) == nullptr || w->Grid1->item(40, 1)->text().isEmpty());
    const QString path = dir.filePath("cut.ptb");
    msgs.shown.clear();
    File(1, path);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0235"});
    EXPECT_TRUE(msgs.shown.last().text.contains(", ")) << msgs.shown.last().text.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(w->Label2->text(), QString());
}

} // namespace
