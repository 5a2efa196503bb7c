// The values at the last alarm: the values the simulated amplifier froze
// when its alarm arose, read and shown through the page; a failed read;
// the alarm-time value files saved, read back and printed through the
// page's File-menu routines; damaged files refused without a change.
#include "files/alarmfile.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/formtable.h"
#include "monifixture.h"
#include "monitor/alarmdsp_frm.h"
#include "interruptedsave.h"
#include "platform/filesave.h"
#include "pdfwords.h"
#include "printdialog.h"
#include "scripteddialog.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace sslink;
using monitor::alarmdsp_frm;

namespace {

QString AlarmdspLoc(const char* t) {
    return QString::fromLatin1(t).replace('.', QLocale().decimalPoint());
}

class AlarmValues : public testsupport::MoniFixture {
  protected:
    QPointer<alarmdsp_frm> Open() {
        QPointer<alarmdsp_frm> w = testsupport::OpenForm<alarmdsp_frm>("alarmdsp_frm");
        Settle();
        Amp().ClearLog();
        return w;
    }
    static QStringList Column(const std::array<QLabel*, 18>& labels) {
        QStringList l;
        for (QLabel* x : labels)
            l << x->text();
        return l;
    }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    static QByteArray Slurp(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(AlarmValues, ValuesFrozenAtTheAlarmAreShown) {
    StartType(10);
    Amp().SetMoniRipple(0, false);
    struct Case {
        int item;
        quint32 raw;
        const char* text;
    } cases[] = {
        {0, 0x0000FFFF, "65535"},       // 32-bit values: 8000 to FFFF are positive
        {1, 0x80000000, "-2147483648"}, // the most negative
        {3, 0x0000007B, "1.23"},        // decimals "3": two digits after the separator
        {6, 0xFFFFFFFB, "-0.5"},        // decimals "2": one digit
        {14, 0x00000000, "0.0"},
    };
    for (const Case& c : cases)
        Amp().SetMoniValue(0, c.item, c.raw);
    Amp().RaiseAlarm(0, 0x16);
    // What the amplifier shows now is not what it stored.
    Amp().SetMoniValue(0, 3, 0x1234);
    Amp().SetMotorSpeed(0, 2500);
    Sys().UserFilePath = "/tmp/before.amo";
    auto w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Values at Alarm");
    EXPECT_TRUE(Sys().AlarmWinOpen);
    EXPECT_FALSE(w->Command1[1]->isVisibleTo(w)) << "only the oldest types have it";
    w->Label5[1]->setText("/tmp/before.amo");
    w->Command1[0]->click();
    ASSERT_TRUE(w);
    for (const Case& c : cases)
        EXPECT_EQ(w->Label2[size_t(c.item)]->text(), AlarmdspLoc(c.text)) << c.item;
    EXPECT_EQ(w->Label1[4]->text(), "Motor speed");
    EXPECT_EQ(w->Label2[4]->text(), "0") << "the motor stood when the alarm came";
    EXPECT_EQ(w->Label3[10]->text(), "V");
    EXPECT_TRUE(w->Label1[16]->text().isEmpty());
    EXPECT_TRUE(w->Label5[1]->text().isEmpty());
    EXPECT_TRUE(Sys().UserFilePath.isEmpty());
    // No alarm notice of its own while the page is active ...
    EXPECT_TRUE(boxes.shown.isEmpty());
    // ... and again once it has gone.
    testsupport::CloseBox(w);
    Settle();
    EXPECT_FALSE(Sys().AlarmWinOpen);
}

TEST_F(AlarmValues, FailedReadKeepsTheRowsReadSoFarAndThePage) {
    StartType(2);
    auto w = Open();
    for (QLabel* l : w->Label2)
        l->setText("old");
    // The count, then the values: the third value is refused.
    Amp().PushFault({}, 3);
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'D', 0}, 4);
    w->Command1[0]->click();
    ASSERT_TRUE(w);
    Settle();
    ASSERT_TRUE(w) << "the page stays open";
    EXPECT_EQ(w->Label2[0]->text(), "0");
    EXPECT_EQ(w->Label2[1]->text(), "0");
    EXPECT_EQ(w->Label2[2]->text(), "old");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
    EXPECT_EQ(Sys().CommErrFlag, 0);
}

TEST_F(AlarmValues, UnitTypesEmptyTheRowsBeforeEachRead) {
    StartType(13);
    Link().StaChar = "0"; // the unit
    Sys().StaNo = 0;
    auto w = Open();
    for (QLabel* l : w->Label1)
        l->setText("old");
    w->Command1[0]->click();
    const QStringList names = Column(w->Label1);
    EXPECT_EQ(names[0], "Main circuit voltage");
    EXPECT_EQ(names.mid(6, 10), QStringList(10, QString())) << "rows 6 to 15 emptied";
    EXPECT_EQ(names[17], "old") << "rows 16 and 17 are not";
}

TEST_F(AlarmValues, FileSavedOpenedAndPrinted) {
    StartType(5);
    auto w = Open();
    ASSERT_TRUE(w);
    const sslink::FormFileOps ops = ssfiles::AlarmFileOps();
    // Nothing shown: "0009", nothing written, the old file stays.
    const QString amo = Path("alarm.amo");
    {
        QFile f(amo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    w->Label5[1]->setText(amo);
    EXPECT_FALSE(ops.Save(w, amo));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0009"});
    EXPECT_EQ(Slurp(amo), "old");
    EXPECT_TRUE(w->Label5[1]->text().isEmpty());
    boxes.shown.clear();

    w->Command1[0]->click();
    w->Label1[5]->clear(); // a gap: kept as a record with its number only
    w->Label2[3]->setText("1,5");
    ASSERT_TRUE(ops.Save(w, amo));
    const QByteArray bytes = Slurp(amo);
    ASSERT_EQ(bytes.size(), 12 * 55);
    EXPECT_EQ(bytes.left(55).toStdString(), "1  Feedback pulses (cumulative)       0        pulse \r\n");
    EXPECT_EQ(bytes.mid(3 * 55 + 38, 9), "1.5      ") << "a comma is stored as a dot";
    EXPECT_EQ(bytes.mid(11 * 55, 3), "12 ");

    // Read back under a comma locale into a page that shows something else.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (QLabel* l : w->Label2)
        l->setText("x");
    w->Label1[15]->setText("kept");
    EXPECT_TRUE(ops.Open(w, amo));
    const QString value = w->Label2[3]->text();
    QLocale::setDefault(before);
    EXPECT_EQ(value, "1,5");
    EXPECT_EQ(w->Label1[0]->text(), "Feedback pulses (cumulative)");
    EXPECT_TRUE(w->Label1[5]->text().isEmpty());
    EXPECT_EQ(w->Label1[15]->text(), "kept") << "type 5 keeps rows the file does not reach";

    // Printed: the file name line, the headings, a rule, one line per row.
    const QString pdf = Path("alarm.pdf");
    w->Label5[1]->setText(amo);
    testsupport::ScriptedPrintDialog printDialog;
    printDialog.AnswerFile(pdf);
    ops.Print(w);
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    QStringList lines;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (!l.trimmed().isEmpty())
            lines << l.simplified();
    ASSERT_GE(lines.size(), 3 + 16) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "File: " + amo);
    EXPECT_EQ(lines[1], "No. Item Value Unit");
    EXPECT_EQ(lines[2], QString(79, '-'));
    EXPECT_TRUE(lines[3].startsWith("1 Feedback pulses (cumulative) 0 pulse")) << lines[3].toStdString();
    EXPECT_EQ(lines.size(), 3 + 16) << "rows up to the last named one";
    // Each heading stands over its column, whatever the width of a blank.
    const testsupport::PdfText t = testsupport::ReadPdf(pdf);
    const testsupport::PdfWord* first = t.Find("Feedback");
    ASSERT_TRUE(first);
    for (const auto& [head, cell] :
         {std::pair<QString, QString>{"No.", "1"}, {"Item", "Feedback"}, {"Value", "0"},
          {"Unit", "pulse"}}) {
        const testsupport::PdfWord* h = t.Find(head);
        const testsupport::PdfWord* c = nullptr;
        for (const testsupport::PdfWord& x : t.words)
            if (x.text == cell && std::abs(x.Cy() - first->Cy()) < 1)
                c = &x;
        ASSERT_TRUE(h && c) << head.toStdString();
        EXPECT_NEAR(h->x0, c->x0, 1.0) << head.toStdString();
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(AlarmValues, AnInterruptedSaveLeavesTheOldFileOrTheNew) {
    StartType(5);
    auto w = Open();
    ASSERT_TRUE(w);
    w->Command1[0]->click();
    const sslink::FormFileOps ops = ssfiles::AlarmFileOps();
    const QString amo = Path("alarm.amo");
    testsupport::CheckInterruptedSaves(
        amo,
        [&] {
            QFile f(amo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(ssfiles::AlarmRecEncode(0, {"Old", "1", "h"}));
        },
        [&] { ops.Save(w, amo); });
}

TEST_F(AlarmValues, DamagedFilesAreRefusedAndChangeNothing) {
    StartType(12);
    auto w = Open();
    const sslink::FormFileOps ops = ssfiles::AlarmFileOps();
    const QByteArray good = ssfiles::AlarmRecEncode(0, {"Speed", "12", "r/min"});
    // The message names the reason and the file (before, the number and
    // the file only).
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* said;
    } cases[] = {
        {"empty", QByteArray(), "\r\nThe file is empty ("},
        {"a cut record", good + good.left(30), "\r\nThe file ends inside record 2 ("},
        {"no line end", good.left(53) + "XX", "\r\nRecord 1 does not end in CR LF ("},
        {"19 records", good.repeated(19), "\r\nMore than 18 records ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        for (int n = 0; n < 18; ++n)
            w->Label1[size_t(n)]->setText(QStringLiteral("row %1").arg(n));
        w->Label5[1]->setText("shown.amo");
        const QString path = Path("bad.amo");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_FALSE(ops.Open(w, path));
        EXPECT_EQ(boxes.Numbers(), QStringList{"0242"});
        if (!boxes.shown.isEmpty()) {
            EXPECT_TRUE(boxes.shown[0].text.contains(c.said)) << boxes.shown[0].text.toStdString();
            EXPECT_TRUE(boxes.shown[0].text.endsWith(" (" + path + ")")) << boxes.shown[0].text.toStdString();
        }
        EXPECT_EQ(w->Label1[0]->text(), "row 0");
        EXPECT_EQ(w->Label1[17]->text(), "row 17") << "not even a unit type's rows are emptied";
    }
    // A good file of two rows on a unit type empties the other rows.
    const QString path = Path("two.amo");
    ASSERT_TRUE(platform::SaveFile(path, good + ssfiles::AlarmRecEncode(1, {"Load", "3", "%"})).Ok());
    EXPECT_TRUE(ops.Open(w, path));
    EXPECT_EQ(w->Label1[1]->text(), "Load");
    EXPECT_TRUE(w->Label1[2]->text().isEmpty());
}

// File > Open of a saved ".amo" file (one value changed), chosen from the
// menu while Read awaits a reply, is refused ("0210"): the rows show what
// the read brought, the file's name is not shown. Before, the file's rows
// came in under the read.
TEST_F(AlarmValues, FileOpenDuringTheReadIsRefused) {
    StartType(10);
    Amp().SetMoniRipple(0, false);
    auto w = Open();
    ASSERT_TRUE(w);
    w->Command1[0]->click();
    const QStringList values = Column(w->Label2);
    ASSERT_FALSE(values[0].isEmpty());
    const QString amo = Path("values.amo");
    testsupport::ScriptedFileDialog files;
    FileMenu(files, 1, amo);
    QByteArray bytes = Slurp(amo);
    ASSERT_GE(bytes.size(), 55);
    bytes.replace(38, 9, "4321     ");
    QFile f(amo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    files.Answer(amo);
    w->Label5[1]->clear();
    boxes.shown.clear();
    {
        testsupport::AtNthWait open(2, [this] { testsupport::ClickFileItem(main, 0); });
        QTest::mouseClick(w->Command1[0], Qt::LeftButton);
        EXPECT_TRUE(open.Reached());
    }
    EXPECT_EQ(boxes.Numbers(), QStringList{"0210"});
    EXPECT_EQ(Column(w->Label2), values);
    EXPECT_TRUE(w->Label5[1]->text().isEmpty());
}

// The close box, or Close, while Read awaits a reply closes the page at once
// and ends the read at that reply: nothing more is sent, nothing shown.
TEST_F(AlarmValues, ClosingDuringTheReadEndsIt) {
    for (bool button : {false, true}) {
        SCOPED_TRACE(button ? "Close" : "close box");
        StartType(10);
        auto w = Open();
        ASSERT_TRUE(w);
        int sentAtClose = -1;
        {
            testsupport::AtFirstWait close([&] {
                sentAtClose = Amp().FrameCount();
                if (button)
                    QTest::mouseClick(w->Command1[2], Qt::LeftButton);
                else
                    testsupport::CloseBox(w);
            });
            QTest::mouseClick(w->Command1[0], Qt::LeftButton);
        }
        Settle();
        EXPECT_FALSE(platform::WindowLoaded("alarmdsp_frm"));
        EXPECT_EQ(Amp().FrameCount(), sentAtClose);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
    }
}

TEST(AlarmRecords, FieldsCutOrPadded) {
    EXPECT_EQ(ssfiles::AlarmRecEncode(17, {QString(40, 'n'), "-123456.789", "abcdefgh"}),
              QByteArray("18 ") + QByteArray(35, 'n') + "-123456.7" + "abcdef" + "\r\n");
    std::vector<ssfiles::AlarmRow> rows;
    // The row number field is not read: the record's place decides.
    QByteArray rec = ssfiles::AlarmRecEncode(0, {"A", "1", "V"});
    rec.replace(0, 3, "99X");
    ASSERT_TRUE(ssfiles::AlarmFileParse(rec + ssfiles::AlarmRecEncode(1, {"B", "", ""}), rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Name, "A");
    EXPECT_EQ(rows[1].Value, "");
}

} // namespace
