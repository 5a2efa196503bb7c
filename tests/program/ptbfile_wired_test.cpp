// Point-table files as a user meets them: the point table opened from the
// Programs menu, values typed into its cells key by key, File Save and
// File Open from the main window's File menu with the file dialog answered.
#include "person.h"
#include "program/ptbwin.h"
#include "typing.h"
#include "wiredfixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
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

    void FileByMouse(int item, const QString& path) { FileMenuByMouse(files, item, path); }
    void Press(QPushButton* b) { ClickAndWait(b); }
    // The value fields of the writes of column c (1 to 6) that went out.
    QByteArrayList Written(int c) const {
        QByteArrayList out;
        const QByteArray cmd = w->PosCmdRows[size_t(c + 6)].first;
        for (const sim::LogEntry& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == cmd)
                out << e.data;
        return out;
    }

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

// Record `n` of a point-table file: point number, position and the five
// fields after it as they stand in the file.
QByteArray Rec(int n, const char* pos, const char* speed, const char* acc = "0",
               const char* dec = "0", const char* dwell = "0", const char* aux = "0") {
    QByteArray r = QByteArray::number(n).leftJustified(4, ' ') +
                   QByteArray(pos).leftJustified(12, ' ');
    for (const char* f : {speed, acc, dec, dwell})
        r += QByteArray(f).leftJustified(7, ' ');
    return r + QByteArray(aux).leftJustified(2, ' ') + "\r\n";
}

QByteArray Points(const QList<QByteArray>& recs) {
    QByteArray out;
    for (const QByteArray& r : recs)
        out += r;
    return out;
}

// Files whose values the entry refuses, and damaged ones, opened from the
// File menu: each is refused whole with a message by number that names the
// point, the column, the value or what is damaged, and the file; the table
// stays as it was, and Write All then sends the table's own values, never
// one of the file's. Before, a speed of 99999 (range 0 to 5175) opened
// without a word and Write All sent it; a damaged file was reported as
// "Error: <path>" without the reason, one of 300 points as "Error: 7"
// without the file.
TEST_F(PtbFiles, AFileWithValuesTheEntryRefusesIsNotTakenNorSent) {
    ASSERT_TRUE(OpenTable()) << Dump();
    const QByteArray p1 = Rec(1, "1.000", "10"), p2 = Rec(2, "-2.500", "20"),
                     p3 = Rec(3, "3.000", "30");
    QByteArray random(48 * 3, '\0');
    QRandomGenerator gen(55);
    for (char& c : random)
        c = char(gen.bounded(256));
    QByteArray abc = p1 + p2 + p3;
    abc.replace(48 + 16, 3, "abc");
    QByteArray longer;
    for (int n = 1; n <= 300; ++n)
        longer += Rec(n, "0.000", "0");
    const struct {
        const char* name;
        QByteArray bytes;
        const char* number;
        QString said; // in the message, before the file's path
        quint32 value; // the file's value as it would have gone out (0: none)
    } cases[] = {
        {"speed beyond its range", Points({p1, p2, Rec(3, "3.000", "99999")}), "0236",
         "Point 3, Speed: 99999 lies outside 0 to 5175", 99999},
        {"negative speed", Points({p1, p2, Rec(3, "3.000", "-1")}), "0236",
         "Point 3, Speed: -1 lies outside 0 to 5175", 0xFFFFFF},
        {"negative dwell", Points({p1, Rec(2, "-2.500", "20", "0", "0", "-500")}), "0236",
         "Point 2, Dwell: -500 lies outside 0 to 20000", 0xFFFE0C},
        {"acceleration too long", Points({p1, Rec(2, "-2.500", "20", "9999999")}), "0236",
         "Point 2, Accel.: 9999999 lies outside 0 to 20000", 0},
        {"auxiliary code beyond 3", Points({p1, p2, Rec(3, "3.000", "30", "0", "0", "0", "12")}),
         "0236", "Point 3, Aux. code: 12 lies outside 0 to 3", 12},
        {"position beyond its unit", Points({p1, Rec(2, "-1000.000", "20")}), "0236",
         "Point 2, Position: -1000.000 lies outside -999.999 to 999.999", 0},
        {"position with four decimals", Points({Rec(1, "1.2345", "10"), p2}), "0236",
         "Point 1, Position: 1.2345 has more decimals than a unit gives (3)", 12345},
        {"position in another unit", Points({p1, Rec(2, "5000.5", "20")}), "0236",
         "Point 2, Position: 5000.5 is not in the first point's unit (3 decimals)", 50005},
        {"cut inside its last record", (p1 + p2 + p3).left(48 * 3 - 5), "0242",
         "\r\nPoint 3: the file ends inside the record", 0},
        {"letters in a field", abc, "0242", "\r\nPoint 2, Speed: \"abc\" is not a number", 0},
        {"random bytes", random, "0242", "\r\nPoint 1", 0},
        {"more points than a table holds", longer, "0242",
         "\r\nMore points than a table holds (255)", 0},
        {"a record out of its place", Points({p1, Rec(7, "-2.500", "20")}), "0242",
         "\r\nPoint 2, Point: \"7\" is not its place", 0},
    };
    // The table as a good file leaves it: three points.
    const QString good = dir.filePath("good.ptb");
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(p1 + p2 + p3);
    }
    FileByMouse(0, good);
    ASSERT_TRUE(msgs.shown.isEmpty()) << Dump();
    const QStringList before = Cells();
    ASSERT_EQ(before.size(), 3 * 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A name of 255 bytes, the longest a name can be, with blanks and
        // letters beyond ASCII.
        QString name = QStringLiteral("Tisch für Achse %1 ").arg(c.name);
        name += QString(255 - 4 - int(name.toUtf8().size()), QLatin1Char('x')) + QStringLiteral(".ptb");
        ASSERT_EQ(name.toUtf8().size(), 255);
        const QString path = dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        msgs.shown.clear();
        FileByMouse(0, path);
        ASSERT_EQ(msgs.Numbers(), QStringList{c.number}) << Dump();
        const QString text = msgs.shown[0].text;
        EXPECT_TRUE(text.contains(c.said)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" (") + path + QStringLiteral(")")))
            << text.toStdString();
        if (QString(c.number) == "0242") {
            EXPECT_FALSE(text.contains(QStringLiteral("Error: 7"))) << text.toStdString();
        }
        EXPECT_EQ(Cells(), before);
        EXPECT_EQ(w->Label2->text(), good);

        // Write All, confirmed: the table's own values go out, none of the
        // file's.
        amp_->ClearLog();
        msgs.shown.clear();
        Press(w->Command1[3]);
        EXPECT_EQ(msgs.Numbers(), (QStringList{"0203", "0028"})) << Dump();
        for (int col = 1; col <= 6; ++col) {
            const QByteArrayList sent = Written(col);
            EXPECT_EQ(sent.size(), 3) << col;
            const QByteArray value = QByteArray::number(c.value, 16).toUpper().rightJustified(6, '0');
            for (const QByteArray& d : sent) {
                EXPECT_TRUE(c.value == 0 || !d.endsWith(value)) << col << " " << d.constData();
            }
        }
        EXPECT_EQ(amp_->Points(sta).At(3, 2), 30u);
    }
}

// A well-formed file of more points than the amplifier holds (31 on type
// 14 until Read All tells another count) is refused on File Open with
// "0237", which names both counts and the file; the table, the file name
// shown and the loading flag stay as they were, and Write All then sends
// the table's own points only. A file of as many points as the amplifier
// holds is taken, and after the amplifier has reported 40 points, so is
// the file of 40. Before, the 40 points loaded without a word, and Write
// All wrote points 1 to 31 and stopped at 32 with "0002", saying neither
// where nor why.
TEST_F(PtbFiles, AFileOfMorePointsThanTheAmplifierHoldsIsRefusedOnOpen) {
    ASSERT_TRUE(OpenTable()) << Dump();
    auto table = [](int points) {
        QByteArray out;
        for (int n = 1; n <= points; ++n)
            out += Rec(n, QByteArray::number(n).append(".000").constData(), "10");
        return out;
    };
    auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    };
    const QString good = write("three.ptb", table(3));
    FileByMouse(0, good);
    ASSERT_TRUE(msgs.shown.isEmpty()) << Dump();
    const QStringList before = Cells();
    const struct {
        int points;
        bool taken;
    } cases[] = {{32, false}, {40, false}, {255, false}, {31, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        const QString path = write(QStringLiteral("p%1.ptb").arg(c.points), table(c.points));
        msgs.shown.clear();
        FileByMouse(0, path);
        if (c.taken) {
            EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();
            EXPECT_EQ(w->Grid1->rowCount(), c.points + 1);
            EXPECT_EQ(w->Label2->text(), path);
            continue;
        }
        ASSERT_EQ(msgs.Numbers(), QStringList{"0237"}) << Dump();
        EXPECT_TRUE(msgs.shown[0].text.endsWith(
            QStringLiteral("\r\n%1 points in the file, 31 in the amplifier (%2)").arg(c.points).arg(path)))
            << msgs.shown[0].text.toStdString();
        EXPECT_EQ(Cells(), before);
        EXPECT_EQ(w->Label2->text(), good);
        EXPECT_EQ(Ptb().PosLoading, 0);

        // Write All, confirmed: the three points of the table, no other.
        amp_->ClearLog();
        msgs.shown.clear();
        Press(w->Command1[3]);
        EXPECT_EQ(msgs.Numbers(), (QStringList{"0203", "0028"})) << Dump();
        for (int col = 1; col <= 6; ++col) {
            EXPECT_EQ(Written(col).size(), 3) << col;
            for (const QByteArray& d : Written(col))
                EXPECT_LE(d.left(2).toInt(nullptr, 16), 3) << d.constData();
        }
        // Open the good file again for the next case.
        FileByMouse(0, good);
    }

    // The amplifier holds 40 points, as Read All learns: the 40 are taken.
    sim::PointTable t;
    t.count = 40;
    amp_->SetPoints(sta, t);
    Press(w->Command1[2]);
    ASSERT_EQ(w->Grid1->rowCount(), 41) << Dump();
    msgs.shown.clear();
    const QString forty = dir.filePath("p40.ptb");
    FileByMouse(0, forty);
    EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();
    EXPECT_EQ(w->Label2->text(), forty);
    EXPECT_EQ(GridText(*w->Grid1, 40, 1), "40.000");
}

// Write All that the amplifier stops part-way says where and why, after the
// link's own "0002": "0238" names the point, the column and the value, and
// the amplifier's code with what it means for a point. Nothing after that
// cell is sent. Before, only the link's "0002" with its code was shown.
TEST_F(PtbFiles, AWriteAllStoppedByTheAmplifierNamesThePointAndWhy) {
    ASSERT_TRUE(OpenTable()) << Dump();
    const struct {
        const char* what;
        int count;                  // the points the amplifier holds
        int refusePoint, refuseCol; // a cell whose write it refuses
        int point, col;             // where the run stops
        const char* said;
    } cases[] = {
        {"a speed it does not take", 31, 12, 3, 12, 3,
         "Point 12, Accel.: 0 (refused by the amplifier, Code: 003: it does not take this value)"},
        {"a point it does not have", 20, -1, -1, 21, 1,
         "Point 21, Position: 0.000 (refused by the amplifier, Code: 002: it holds no such point)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::PointTable t;
        t.count = c.count;
        t.refusePoint = c.refusePoint;
        t.refuseCol = c.refuseCol;
        amp_->SetPoints(sta, t);
        amp_->ClearLog();
        msgs.shown.clear();
        Press(w->Command1[3]);
        ASSERT_EQ(msgs.Numbers(), (QStringList{"0203", "0002", "0238"})) << Dump();
        EXPECT_TRUE(msgs.shown[2].text.endsWith(QStringLiteral("\r\n") + c.said))
            << msgs.shown[2].text.toStdString();
        // Every cell before the one refused went out, none after it (the
        // refused one as often as the link sends it).
        for (int col = 1; col <= 6; ++col) {
            QByteArrayList sent;
            for (const QByteArray& d : Written(col))
                if (!sent.contains(d))
                    sent << d;
            const int last = col < c.col ? c.point : c.point - 1;
            ASSERT_EQ(sent.size(), last + (col == c.col && c.refusePoint > 0 ? 1 : 0)) << col;
            for (int p = 1; p <= last; ++p)
                EXPECT_TRUE(sent[p - 1].startsWith(QByteArray::number(p, 16).toUpper().rightJustified(2, '0')))
                    << col << " " << sent[p - 1].constData();
        }
        EXPECT_EQ(sslink::Sys().ParaBusy[2], 0);
    }
}

// Write All during which the amplifier raises an alarm (on the write of
// point 3's speed, whose answer reports it) stops there: after the link's
// "0004" with the alarm number, "0238" names the cell that was not written
// and why; point 3's speed and everything before it went out, nothing after
// it. Before, every further cell was written into the amplifier in alarm
// and Write All ended "The value was written." ("0028").
TEST_F(PtbFiles, AWriteAllMetByAnAlarmSaysItStoppedAndWhere) {
    ASSERT_TRUE(OpenTable()) << Dump();
    sim::PointTable t;
    t.count = 5;
    amp_->SetPoints(sta, t);
    Press(w->Command1[2]); // Read All
    ASSERT_EQ(w->Grid1->rowCount(), 6) << Dump();
    const int alarmPoint = 3, alarmCol = 2;
    amp_->AlarmOnRequest(sta, w->PosCmdRows[size_t(alarmCol + 6)].first, "03", 0x16);
    amp_->ClearLog();
    msgs.shown.clear();
    Press(w->Command1[3]);
    ASSERT_EQ(msgs.Numbers(), (QStringList{"0203", "0004", "0238"})) << Dump();
    EXPECT_TRUE(msgs.shown[2].text.endsWith(
        QStringLiteral("\r\nPoint 3, Accel.: 0 (the amplifier reports an alarm)")))
        << msgs.shown[2].text.toStdString();
    for (int col = 1; col <= 6; ++col) {
        QSet<QByteArray> points;
        for (const QByteArray& d : Written(col))
            points.insert(d.left(2));
        const int last = col <= alarmCol ? alarmPoint : alarmPoint - 1;
        EXPECT_EQ(points.size(), last) << "column " << col;
        for (int p = 1; p <= last; ++p)
            EXPECT_TRUE(points.contains(QByteArray::number(p, 16).toUpper().rightJustified(2, '0')))
                << "column " << col << " point " << p;
    }
    EXPECT_EQ(sslink::Sys().ParaBusy[2], 0);
}

// A value the entry refuses that comes into the table from the amplifier
// (it holds a speed of 99999) is not written back, by Write nor by Write
// All: "0014" names the point, the column and the value after the text's
// own full stop. Before, the write checked only that the value fits 24 bits,
// and the refusal read "...and the range.99999".
TEST_F(PtbFiles, AValueTheEntryRefusesIsNeverWritten) {
    sim::PointTable t;
    t.count = 3;
    t.At(3, 2) = 99999;
    ASSERT_TRUE(OpenTable()) << Dump();
    amp_->SetPoints(sta, t);
    Press(w->Command1[2]); // Read All
    ASSERT_EQ(w->Grid1->item(3, 2)->text(), "99999") << Dump();
    for (QPushButton* b : {w->Command1[0], w->Command1[3]}) {
        // The cell clicked for Write; Write All goes through every cell.
        testsupport::person::ClickCell(w->Grid1, 3, 2);
        amp_->ClearLog();
        msgs.shown.clear();
        Press(b);
        const QStringList expected = b == w->Command1[0] ? QStringList{"0014"}
                                                          : QStringList{"0203", "0014"};
        ASSERT_EQ(msgs.Numbers(), expected) << Dump();
        EXPECT_TRUE(msgs.shown.last().text.endsWith(
            QStringLiteral("and the range.\r\nPoint 3, Speed: 99999")))
            << msgs.shown.last().text.toStdString();
        for (const QByteArray& d : Written(2))
            EXPECT_FALSE(d.startsWith("03")) << d.constData();
    }
}

} // namespace
