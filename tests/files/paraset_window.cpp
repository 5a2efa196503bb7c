// The parameter-set dialog of the multi-station window, opened by the File
// menu of the program as it is wired, over a stand-in multi-station window
// that holds a real grid. Files go to a temporary folder that is the
// current folder for the test; message boxes and the name box are answered
// by the test.
#include "dispatchfixture.h"

#include "files/ipbox.h"
#include "files/parafile.h"
#include "files/parasetfile.h"
#include "files/parasv.h"
#include "mainwin/main_forms.h"
#include "ondialog.h"
#include "printdialog.h"
#include "typing.h"
#include "typing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace mwtest {
namespace {

using ssfiles::parasv_frm;

// The multi-station window as the dialog sees it: a grid with the heading
// rows, the number, name, unit and range columns and eight station columns.
class HostWindow : public platform::Form<QWidget>, public ssfiles::StaSetHost {
  public:
    HostWindow() {
        Grid = new QTableWidget(2, 12, this);
        Grid->setObjectName("MSFlexGrid1");
        Path = new QLabel(this);
    }
    // As the window's activation does: the File items serve it.
    void Form_Activate() override { sslink::FileMenuEnable(1); }
    QWidget* StaForm() override { return this; }
    QTableWidget& StaGrid() override { return *Grid; }
    int StaRowHeight() const override { return 24; }
    void StaGridLabel() override {
        const int k = Grid->currentColumn() - 3;
        Path->setText(k >= 1 && k <= 8 ? StaFilePath(k) : QString());
        ++labelShown;
    }
    void StaHighlight(bool on) override { highlight = on; }
    void StaScrollTo(int row, int col, int leftCol) override {
        scrolled = {row, col, leftCol};
        Grid->setCurrentCell(row, col);
    }
    ssfiles::StaPage StaPrintPage() override {
        ssfiles::StaPage p;
        p.grid = Grid;
        p.title = "Stations";
        for (int i = 0; i < 5; ++i)
            p.heads[i] = QString("H%1").arg(i);
        return p;
    }

    // The stand-in amplifier defines the five parameters FillHost shows,
    // and `defined` - 5 more.
    std::vector<ssfiles::StaDefText> StaDefTexts() override {
        std::vector<ssfiles::StaDefText> out;
        for (int p = 0; p < defined; ++p) {
            const QString unit = p < 5 ? HostUnit(p) : QString();
            const QString range = p < 5 ? HostRange(p) : QStringLiteral("0-9");
            // No ranges of its own: a file's values stand as they are.
            const sslink::ParaDef def{
                {QString::number(p), HostName(p), unit, range, {}}, {}, {HostName(p)}};
            out.push_back({unit, range, QString::number(p), HostName(p), def});
        }
        return out;
    }
    static QString HostName(int p) {
        const char* names[] = {"Control mode", "Speed gain", "Filter time", "In-position",
                               "Option"};
        return p < 5 ? QString::fromLatin1(names[p]) : QStringLiteral("P");
    }
    int defined = 5;
    static QString HostUnit(int p) {
        const char* units[] = {"", "rad/s", "ms", "pulse", ""};
        return QString::fromLatin1(units[p]);
    }
    static QString HostRange(int p) {
        const char* ranges[] = {"0000-0003h", "1-2000", "0.0-100.0", "0-65535", "0000-FFFFh"};
        return QString::fromLatin1(ranges[p]).replace('.', QLocale().decimalPoint());
    }

    void Set(int row, int col, const QString& text) {
        if (row >= Grid->rowCount())
            Grid->setRowCount(row + 1);
        QTableWidgetItem* it = Grid->item(row, col);
        if (!it)
            Grid->setItem(row, col, it = new QTableWidgetItem);
        it->setText(text);
    }
    QString Cell(int row, int col) const {
        const QTableWidgetItem* it = Grid->item(row, col);
        return it ? it->text() : QString();
    }
    // Every cell, row by row, for comparing the whole grid.
    QStringList Snapshot() const {
        QStringList s;
        for (int r = 0; r < Grid->rowCount(); ++r)
            for (int c = 0; c < Grid->columnCount(); ++c)
                s << Cell(r, c);
        return s;
    }

    QTableWidget* Grid = nullptr;
    QLabel* Path = nullptr;
    int labelShown = 0;
    bool highlight = true;
    std::array<int, 3> scrolled{-1, -1, -1};
};

// Station columns 1 and 3 hold five parameters; the decimal values show the
// locale's separator, as the window shows them.
void FillHost(HostWindow& h) {
    const QString sep = QLocale().decimalPoint();
    for (int k = 1; k <= 8; ++k) {
        h.Set(0, k + 3, QString("Sta%1").arg(k));
        h.Set(1, k + 3, QString("Axis%1").arg(k));
    }
    const char* names[] = {"Control mode", "Speed gain", "Filter time", "In-position", "Option"};
    for (int i = 0; i < 5; ++i) {
        h.Set(2 + i, 0, QString::number(i));
        h.Set(2 + i, 1, names[i]);
        h.Set(2 + i, 2, HostWindow::HostUnit(i));
        h.Set(2 + i, 3, HostWindow::HostRange(i));
        h.Set(2 + i, 4, i == 2 ? "12" + sep + "5" : QString::number(10 + i));
        h.Set(2 + i, 6, i == 2 ? "0" + sep + "7" : QString::number(30 + i));
    }
    sslink::Sys().StaParaCount[0] = 5;
    sslink::Sys().StaParaCount[2] = 5;
}

class ParaSetDialog : public DispatchTest {
  protected:
    void SetUp() override {
        DispatchTest::SetUp();
        mainwin::RegisterFeatureForms();
        // The multi-station window of this test stands where the program's
        // own would open.
        sslink::FormTableSet("parasta_frm", {[] { return static_cast<QWidget*>(new HostWindow); },
                                             [](QWidget* w) {
                                                 FillHost(*static_cast<HostWindow*>(w));
                                                 return true;
                                             },
                                             {},
                                             {}});
        OpenFor(10);
        before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        host = dynamic_cast<HostWindow*>(Open("parasta_frm"));
        ASSERT_TRUE(host);
        ASSERT_EQ(ActiveName(), "parasta_frm");
    }
    void TearDown() override {
        QDir::setCurrent(before);
        DispatchTest::TearDown();
    }

    // File menu item `item` (0 Open, 1 Save), triggered in the main window's
    // File menu as a click does, with `script` run on the dialog once it is
    // up; a dialog still open afterwards is closed.
    bool WithDialog(int item, const std::function<void(parasv_frm&)>& script) {
        QAction* action = Item(1, item);
        if (!action || !action->isEnabled()) {
            ADD_FAILURE() << "File item " << item << " is not there or not enabled";
            return false;
        }
        return testsupport::WithModal<parasv_frm>(QStringLiteral("parasv_frm"), script,
                                                  [action] { action->trigger(); });
    }
    // The name box's answer: each text is typed and OK pressed, as long as
    // the box stays open; then it is cancelled. Records whether it stayed
    // open after each OK.
    void AnswerNameBox(QStringList typed) {
        auto* t = new QTimer;
        t->setInterval(0);
        QObject::connect(t, &QTimer::timeout, [this, t, typed]() mutable {
            auto* box = qobject_cast<ssfiles::IPBox_frm*>(platform::WindowFind("IPBox_frm"));
            if (!box || !box->isVisible())
                return;
            t->stop();
            t->deleteLater();
            boxPrompt = box->Label1->text();
            if (QWidget* owner = box->parentWidget())
                boxOffset = box->pos() - owner->frameGeometry().topLeft();
            QPointer<ssfiles::IPBox_frm> b(box);
            for (const QString& s : typed) {
                b->Text1->setText(s);
                QTest::keyClick(b->Text1, Qt::Key_Return);
                boxStayed << bool(b && b->isVisible());
                if (!b || !b->isVisible())
                    return;
            }
            b->Command1[1]->click();
        });
        t->start();
    }
    static void ClickColumn(parasv_frm& d, int col) {
        QTableWidget* g = d.MSFlexGrid1;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(2, col)).center());
    }
    static void ChooseFile(parasv_frm& d, const QString& name) {
        const auto found = d.File1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        d.File1->setCurrentItem(found.first());
    }
    QByteArray Read(const QString& name) const {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void Write(const QString& name, const QByteArray& bytes) const {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Saves station columns `cols` under their default names.
    void SaveColumns(const QList<int>& cols) {
        ASSERT_TRUE(WithDialog(1, [&](parasv_frm& d) {
            for (int c : cols)
                ClickColumn(d, c);
            d.Command3->click();
        }));
    }

    QTemporaryDir dir;
    QString before;
    HostWindow* host = nullptr;
    QString boxPrompt;
    QPoint boxOffset;
    QList<bool> boxStayed;
};

// One record of a parameter file, built field by field from the layout.
QByteArray Rec(const char* no, const char* name, const char* value, const char* unit,
               const char* range) {
    auto field = [](const char* s, int w) { return QByteArray(s).leftJustified(w, ' ', true); };
    return field(no, 3) + field(name, 29) + field(value, 8) + field(unit, 15) + field(range, 13) +
           "\r\n";
}

class LocaleRoundTrip : public ParaSetDialog, public ::testing::WithParamInterface<bool> {};

TEST_P(LocaleRoundTrip, TwoColumnsSavedAndReadBackByteExact) {
    const QLocale keep;
    if (GetParam())
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Restore {
        QLocale l;
        ~Restore() { QLocale::setDefault(l); }
    } restore{keep};
    FillHost(*host); // in this locale's separator
    const QStringList shown = host->Snapshot();

    msgs.Answer(platform::IdOk); // "0127"
    SaveColumns({1, 3});
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0127", "0129"}));
    // Files hold "." whatever the locale, one 70-byte record per parameter.
    const QByteArray one = Read("Axis1.prm");
    EXPECT_EQ(one.left(70 * 3).toStdString(), (Rec("0", "Control mode", "10", "", "0000-0003h") +
                                    Rec("1", "Speed gain", "11", "rad/s", "1-2000") +
                                    Rec("2", "Filter time", "12.5", "ms", "0.0-100.0")).toStdString());
    EXPECT_EQ(one.size(), 5 * 70);
    EXPECT_EQ(Read("Axis3.prm").mid(2 * 70, 70).toStdString(),
              Rec("2", "Filter time", "0.7", "ms", "0.0-100.0").toStdString());
    EXPECT_EQ(sslink::Sys().StaFilePath[0], dir.filePath("Axis1.prm"));
    EXPECT_EQ(sslink::Sys().StaFilePath[2], dir.filePath("Axis3.prm"));
    EXPECT_TRUE(sslink::Sys().UserFilePath.isEmpty());
    EXPECT_TRUE(host->highlight);

    // Read back into the same columns of an emptied grid.
    for (int r = 2; r < host->Grid->rowCount(); ++r)
        for (int c = 0; c < 12; ++c)
            host->Set(r, c, QString());
    host->Grid->setRowCount(3);
    sslink::Sys().StaParaCount.fill(0);
    msgs.shown.clear();
    msgs.Answer(platform::IdOk); // "0128"
    ASSERT_TRUE(WithDialog(0, [&](parasv_frm& d) {
        EXPECT_FALSE(d.Command1[2]->isVisible()) << "no rename in read mode";
        ChooseFile(d, "Axis3.prm");
        QTest::keyClick(d.File1, Qt::Key_3);
        ChooseFile(d, "Axis1.prm");
        QTest::keyClick(d.File1, Qt::Key_1, Qt::KeypadModifier);
        EXPECT_EQ(d.FileName(1), "Axis1");
        EXPECT_EQ(d.FileName(3), "Axis3");
        ClickColumn(d, 1);
        ClickColumn(d, 3);
        d.Command3->click();
        EXPECT_FALSE(d.isVisible()) << "a read that fully succeeded closes the dialog";
    }));
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0128", "0129"}));
    EXPECT_EQ(msgs.shown.last().text.right(16), "\r\nSta1  \r\nSta3  ");
    EXPECT_EQ(host->Snapshot(), shown);
    EXPECT_EQ(sslink::Sys().StaParaCount[0], 5);
    EXPECT_EQ(host->scrolled, (std::array<int, 3>{2, 4, 4}));
    EXPECT_EQ(host->Grid->item(0, 6)->background(), QBrush()) << "cyan headings gone after";
    EXPECT_EQ(host->Path->text(), dir.filePath("Axis1.prm"));

    // Every column with data saved again: the files are what they were.
    const QByteArray three = Read("Axis3.prm");
    msgs.Answer(platform::IdOk); // "0127"
    msgs.Answer(platform::IdOk); // "0126" Axis1 exists
    msgs.Answer(platform::IdOk); // "0126" Axis3 exists
    ASSERT_TRUE(WithDialog(1, [&](parasv_frm& d) {
        d.Command1[1]->click(); // select all
        EXPECT_EQ(d.SelFlag, (std::array<int, 8>{1, 0, 1, 0, 0, 0, 0, 0}));
        d.Command3->click();
    }));
    EXPECT_EQ(Read("Axis1.prm"), one);
    EXPECT_EQ(Read("Axis3.prm"), three);
}

INSTANTIATE_TEST_SUITE_P(DotAndComma, LocaleRoundTrip, ::testing::Bool());

TEST_F(ParaSetDialog, DamagedOrShortFileIsRefusedAndTheGridStaysAsItWas) {
    Write("Good.prm", Rec("0", "A", "1", "", "0-9") + Rec("1", "B", "2", "", "0-9"));
    const QByteArray good = Read("Good.prm");
    const struct {
        const char* name;
        QByteArray bytes;
    } kBad[] = {
        {"Cut", good.left(good.size() - 1)},                        // one byte short
        {"Short", good.left(30)},                                   // not even one record
        {"Noline", QByteArray(good).replace(68, 2, "  ")},          // no record ends
    };
    for (const auto& bad : kBad) {
        SCOPED_TRACE(bad.name);
        Write(QString(bad.name) + ".prm", bad.bytes);
        const QStringList shown = host->Snapshot();
        const auto counts = sslink::Sys().StaParaCount;
        msgs.shown.clear();
        msgs.Answer(platform::IdOk); // "0128"
        bool stayed = false;
        ASSERT_TRUE(WithDialog(0, [&](parasv_frm& d) {
            ChooseFile(d, "Good.prm");
            QTest::keyClick(d.File1, Qt::Key_1);
            ChooseFile(d, QString(bad.name) + ".prm");
            QTest::keyClick(d.File1, Qt::Key_2);
            ClickColumn(d, 2);
            d.Command3->click();
            stayed = d.isVisible();
        }));
        EXPECT_TRUE(stayed);
        EXPECT_EQ(msgs.Numbers(), (QStringList{"0128", "0138", "0131"}));
        EXPECT_EQ(msgs.shown.last().text.right(QString(bad.name).size() + 4),
                  QString("\r\n%1  ").arg(bad.name));
        EXPECT_EQ(host->Snapshot(), shown);
        EXPECT_EQ(sslink::Sys().StaParaCount, counts);
    }
}

TEST_F(ParaSetDialog, OverwriteQuestionPerColumnAndCancelOfTheBatch) {
    for (int k : {1, 3})
        host->Set(2, k + 3, "5"); // column 2 gets data too
    host->Set(2, 5, "7");
    sslink::Sys().StaParaCount[1] = 5;
    Write("Axis1.prm", "OLD1");
    Write("Axis2.prm", "OLD2");
    Write("Axis3.prm", "OLD3");

    // Cancel at the batch question: nothing happens at all.
    msgs.Answer(platform::IdCancel);
    SaveColumns({1, 2, 3});
    EXPECT_EQ(msgs.Numbers(), QStringList{"0127"});
    EXPECT_EQ(Read("Axis1.prm"), "OLD1");
    EXPECT_EQ(host->labelShown, 0);
    EXPECT_TRUE(sslink::Sys().StaFilePath[0].isEmpty());

    // The existing second file kept: the others are replaced, the kept one
    // is reported and left as it was.
    msgs.shown.clear();
    for (int a : {platform::IdOk, platform::IdOk, platform::IdCancel, platform::IdOk})
        msgs.Answer(a);
    SaveColumns({1, 2, 3});
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0127", "0126", "0126", "0126", "0130"}));
    EXPECT_EQ(msgs.shown.at(2).text.right(5), "Axis2");
    EXPECT_TRUE(msgs.shown.last().text.endsWith("\r\nAxis2  "));
    EXPECT_EQ(Read("Axis2.prm"), "OLD2");
    EXPECT_EQ(Read("Axis1.prm").size(), 5 * 70);
    EXPECT_EQ(Read("Axis3.prm").size(), 5 * 70);
    EXPECT_EQ(host->labelShown, 1);

    // Cancel of the read question: the grid and the path label stay.
    const QStringList shown = host->Snapshot();
    msgs.shown.clear();
    msgs.Answer(platform::IdCancel);
    ASSERT_TRUE(WithDialog(0, [&](parasv_frm& d) {
        ChooseFile(d, "Axis1.prm");
        QTest::keyClick(d.File1, Qt::Key_4);
        ClickColumn(d, 4);
        d.Command3->click();
    }));
    EXPECT_EQ(msgs.Numbers(), QStringList{"0128"});
    EXPECT_EQ(host->Snapshot(), shown);
    EXPECT_EQ(host->labelShown, 1);
}

TEST_F(ParaSetDialog, NamesThatLeaveTheFolderAreRefused) {
    // The name box, the new-folder box and the prefix all keep to the folder.
    msgs.Answer(platform::IdOk); // "0152" for "../x"
    msgs.Answer(platform::IdOk); // "0152" for ".."
    AnswerNameBox({"../x", "..", "Good"});
    ASSERT_TRUE(WithDialog(1, [&](parasv_frm& d) {
        ClickColumn(d, 1);
        EXPECT_TRUE(d.Command1[2]->isEnabled());
        d.Command1[2]->click(); // rename
        EXPECT_EQ(d.FileName(1), "Good");
        EXPECT_EQ(d.SelFlag[0], 1);
        d.Text1->setText("../up");
        msgs.Answer(platform::IdOk); // "0152" for the prefix
        d.Command3->click();
        d.Text1->setText("A");
        msgs.Answer(platform::IdOk); // "0127"
        d.Command3->click();
    }));
    EXPECT_EQ(boxStayed, (QList<bool>{true, true, false}));
    EXPECT_EQ(boxOffset, QPoint(3120 / 15, 2000 / 15)) << "right of and below the dialog's corner";
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0152", "0152", "0152", "0127", "0129"}));
    EXPECT_TRUE(msgs.shown.at(2).text.endsWith("\r\n../up"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"A_Good.prm"});
    QDir up(dir.path());
    up.cdUp();
    EXPECT_FALSE(up.exists("up_Good.prm"));

    // New folders: made once, "0125" the second time, never outside.
    msgs.shown.clear();
    ASSERT_TRUE(WithDialog(1, [&](parasv_frm& d) {
        for (const char* name : {"sets", "sets"}) {
            AnswerNameBox({name});
            d.Command2->click();
        }
        AnswerNameBox({"../out"});
        d.Command2->click();
        EXPECT_TRUE(d.Dir1->findItems("  sets", Qt::MatchEndsWith).size() == 1);
    }));
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0125", "0152"}));
    EXPECT_TRUE(QDir(dir.filePath("sets")).exists());
    EXPECT_FALSE(up.exists("out"));
}

// A set file's extension counts from its first dot: a name with a dot
// would be saved and never read back, so it is refused ("CON.prm" and "..a"
// were taken).
TEST(ParaSetNames, ReservedNamesAndCharacters) {
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter msgs;
    sslink::Link().SysPath = folder.Path();
    const struct {
        const char* name;
        bool ok;
    } kNames[] = {
        {"CON", false}, {"con", true},   {"CON1", true}, {"CON.prm", false}, {"NUL", false},
        {"a b", true},  {"x?", true},    {"a<b", true},  {"a;b", false},     {"it's", false},
        {"a/b", false}, {"a\\b", false}, {"a:b", false}, {"a|b", false},     {"\"q\"", false},
        {"*", false},   {".", false},    {"..", false},  {"..a", false},     {"../x", false},
        {"a.b", false}, {"S1.", false},
    };
    for (const auto& n : kNames) {
        msgs.shown.clear();
        EXPECT_EQ(ssfiles::ChkFileName(n.name), n.ok) << n.name;
        EXPECT_EQ(msgs.Numbers(), n.ok ? QStringList() : QStringList{"0152"}) << n.name;
    }
}

TEST(ParaSetDrop, ColumnBandsOfTheGrid) {
    const struct {
        int x, col;
    } kBands[] = {{0, 1},    {944, 1},  {945, 1},  {1949, 1}, {1950, 2}, {2955, 3}, {3959, 3},
                  {3960, 4}, {4965, 5}, {5970, 6}, {6975, 7}, {7979, 7}, {7980, 8}, {9045, 8},
                  {9046, 1}};
    for (const auto& b : kBands)
        EXPECT_EQ(parasv_frm::DrpCol(b.x), b.col) << b.x;
}

// A station set's records go to the rows of the numbers they carry. The
// record of parameter 1 left out: its row of the column stays empty and
// parameter 2's value stands in parameter 2's row (before, it moved up into
// parameter 1's row, under its name and range, and a column write sent it
// there). A record doubled, renumbered past the parameters, or named as
// another type names its parameter refuses the file with "0250" naming the
// record and the file, and "0131" names the column's file; the grid stays.
TEST_F(ParaSetDialog, RecordsGoToTheRowsOfTheirNumbers) {
    const QByteArray r0 = Rec("0", "Control mode", "3", "", "0000-0003h");
    const QByteArray r2 = Rec("2", "Filter time", "45.6", "ms", "0.0-100.0");
    const QByteArray r3 = Rec("3", "In-position", "77", "pulse", "0-65535");
    Write("Gap.prm", r0 + r3 + r2); // No.1 missing, 2 and 3 swapped
    msgs.Answer(platform::IdOk);
    ASSERT_TRUE(WithDialog(0, [&](parasv_frm& d) {
        ChooseFile(d, "Gap.prm");
        QTest::keyClick(d.File1, Qt::Key_2);
        ClickColumn(d, 2);
        d.Command3->click();
    }));
    const QString sep = QLocale().decimalPoint();
    EXPECT_EQ(host->Cell(2, 5), "3");
    EXPECT_EQ(host->Cell(3, 5), "") << "parameter 1: no record";
    EXPECT_EQ(host->Cell(4, 5), "45" + sep + "6");
    EXPECT_EQ(host->Cell(5, 5), "77");
    EXPECT_EQ(host->Cell(4, 1), "Filter time");
    EXPECT_EQ(host->Cell(5, 1), "In-position");

    const struct {
        const char* name;
        QByteArray bytes;
        const char* said;
    } kBad[] = {
        {"Twice", r0 + r2 + r2, "Record 3: No.2 found again (record 2 carries it)"},
        {"Beyond", r0 + Rec("9", "Option", "1", "", ""),
         "Record 2: a number of this amplifier's "
         "parameters (No.0 to No.4) expected, No.9 found"},
        {"Other", r0 + Rec("2", "Speed loop gain", "823", "", ""),
         "Record 2: No.2 found with the name \"Speed loop gain\", \"Filter time\" expected"},
    };
    for (const auto& bad : kBad) {
        SCOPED_TRACE(bad.name);
        Write(QString(bad.name) + ".prm", bad.bytes);
        const QStringList shown = host->Snapshot();
        msgs.shown.clear();
        msgs.Answer(platform::IdOk);
        ASSERT_TRUE(WithDialog(0, [&](parasv_frm& d) {
            ChooseFile(d, QString(bad.name) + ".prm");
            QTest::keyClick(d.File1, Qt::Key_2);
            ClickColumn(d, 2);
            d.Command3->click();
        }));
        ASSERT_EQ(msgs.Numbers(), (QStringList{"0128", "0250", "0131"}));
        EXPECT_TRUE(msgs.shown[1].text.contains(bad.said)) << msgs.shown[1].text.toStdString();
        EXPECT_TRUE(msgs.shown[1].text.endsWith(QString(bad.name) + ".prm)"));
        EXPECT_EQ(host->Snapshot(), shown);
    }
}

TEST_F(ParaSetDialog, DroppedFilesSelectionAndFolderChanges) {
    for (const char* f : {"x.PRM", "a.b.prm", "Plain.prm"})
        Write(f, Rec("0", "A", "1", "", "0-9"));
    QDir(dir.path()).mkdir("sub");
    ASSERT_TRUE(WithDialog(0, [&](parasv_frm& d) {
        EXPECT_EQ(d.File1->count(), 3) << "the pattern ignores letter case";
        // The prefix filters the list once per change: Enter again does nothing.
        QTest::keyClicks(d.Text1, "Pl");
        QTest::keyClick(d.Text1, Qt::Key_Return);
        EXPECT_EQ(d.Combo1->currentText(), "Pl*.prm");
        EXPECT_EQ(d.File1->count(), 1);
        testsupport::Type(d.Combo1, "*.prm");
        testsupport::FocusOn(d.Text1);
        testsupport::KeyToFocus(Qt::Key_Return);
        EXPECT_EQ(d.Combo1->currentText(), "*.prm");
        testsupport::FocusOn(d.Combo1);
        testsupport::KeyToFocus(Qt::Key_Return);
        EXPECT_EQ(d.File1->count(), 3);
        ChooseFile(d, "a.b.prm");
        d.DropAt(3000); // column 3
        EXPECT_EQ(msgs.Numbers(), QStringList{"0146"});
        EXPECT_TRUE(d.FileName(3).isEmpty());
        ChooseFile(d, "x.PRM");
        d.DropAt(3000);
        EXPECT_EQ(d.FileName(3), "x");
        ChooseFile(d, "Plain.prm");
        QTest::keyClick(d.File1, Qt::Key_8);
        // Select all takes the named columns; a change of folder drops the
        // selection but keeps the names.
        d.Command1[1]->click();
        EXPECT_EQ(d.SelFlag, (std::array<int, 8>{0, 0, 1, 0, 0, 0, 0, 1}));
        EXPECT_EQ(d.Command1[1]->text(), d.Texts[8]);
        const auto sub = d.Dir1->findItems("sub", Qt::MatchEndsWith);
        ASSERT_EQ(sub.size(), 1);
        d.Dir1->setCurrentItem(sub.first());
        QTest::keyClick(d.Dir1, Qt::Key_Return);
        EXPECT_EQ(QDir::currentPath(), QDir(dir.filePath("sub")).canonicalPath());
        EXPECT_EQ(d.SelFlag, (std::array<int, 8>{}));
        EXPECT_FALSE(d.Command3->isEnabled());
        EXPECT_EQ(d.FileName(8), "Plain");
        EXPECT_EQ(d.File1->count(), 0);
        // Del on a column in read mode empties its name.
        ClickColumn(d, 8);
        QTest::keyClick(d.MSFlexGrid1, Qt::Key_Delete);
        EXPECT_TRUE(d.FileName(8).isEmpty());
    }));
}

TEST_F(ParaSetDialog, SaveModeNamesAndTheirPlaceholder) {
    ASSERT_TRUE(WithDialog(1, [&](parasv_frm& d) {
        // Only the columns with data have a name, and only they can be chosen.
        EXPECT_EQ(d.FileName(1), "Axis1");
        EXPECT_TRUE(d.FileName(2).isEmpty());
        ClickColumn(d, 2);
        EXPECT_EQ(d.SelFlag[1], 0);
        EXPECT_FALSE(d.Command1[2]->isEnabled()) << "no name to change";
        QTest::keyClick(d.MSFlexGrid1, Qt::Key_Delete);
        EXPECT_TRUE(d.FileName(2).isEmpty());
        // Del on a chosen column leaves the placeholder, which cannot be chosen.
        ClickColumn(d, 1);
        EXPECT_EQ(d.SelFlag[0], 1);
        QTest::keyClick(d.MSFlexGrid1, Qt::Key_Delete);
        EXPECT_EQ(d.SelFlag[0], 0);
        EXPECT_EQ(d.FileName(1), d.Texts[25]);
        QTest::keyClick(d.MSFlexGrid1, Qt::Key_Return);
        EXPECT_EQ(d.SelFlag[0], 0);
        EXPECT_FALSE(d.Command3->isEnabled());
        // Digit keys drop nothing in save mode.
        d.File1->addItem("S9.prm");
        d.File1->setCurrentRow(0);
        QTest::keyClick(d.File1, Qt::Key_3);
        EXPECT_EQ(d.FileName(3), "Axis3");
    }));
    EXPECT_TRUE(msgs.Numbers().isEmpty());
}

TEST_F(ParaSetDialog, FilesAndFoldersDeletedOnlyWhenConfirmed) {
    Write("Keep.prm", "K");
    QDir(dir.path()).mkdir("full");
    Write("full/inside.txt", "x");
    ASSERT_TRUE(WithDialog(0, [&](parasv_frm& d) {
        ChooseFile(d, "Keep.prm");
        msgs.Answer(platform::IdCancel);
        QTest::keyClick(d.File1, Qt::Key_Delete);
        EXPECT_EQ(d.File1->count(), 1);
        msgs.Answer(platform::IdOk);
        QTest::keyClick(d.File1, Qt::Key_Backspace);
        EXPECT_EQ(d.File1->count(), 0);
        const auto full = d.Dir1->findItems("full", Qt::MatchEndsWith);
        ASSERT_EQ(full.size(), 1);
        d.Dir1->setCurrentItem(full.first());
        msgs.Answer(platform::IdOk);
        QTest::keyClick(d.Dir1, Qt::Key_Delete);
        // The open folder itself is not offered.
        d.Dir1->setCurrentRow(d.Dir1->count() - 2);
        QTest::keyClick(d.Dir1, Qt::Key_Delete);
    }));
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0141", "0141", "0142", "0144"}));
    EXPECT_FALSE(QFile::exists(dir.filePath("Keep.prm")));
    EXPECT_TRUE(QFile::exists(dir.filePath("full/inside.txt")));
}

TEST_F(ParaSetDialog, FileLengthsDecideTheGridRows) {
    auto file = [](int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b += Rec(QByteArray::number(i).constData(), "", "1", "", "0-9");
        return b;
    };
    host->defined = 40;
    Write("R30.prm", file(30));
    Write("R40.prm", file(40));
    Write("R0.prm", QByteArray());
    const struct {
        const char* first;
        const char* second; // "" = none
        int rows;
    } kCases[] = {{"R30.prm", "R40.prm", 42}, {"R0.prm", "", 12}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.first);
        host->Grid->setRowCount(3);
        sslink::Sys().StaParaCount.fill(0);
        for (int r = 2; r < 3; ++r)
            for (int col = 0; col < 12; ++col)
                host->Set(r, col, QString());
        msgs.Answer(platform::IdOk);
        ASSERT_TRUE(WithDialog(0, [&](parasv_frm& d) {
            ChooseFile(d, c.first);
            QTest::keyClick(d.File1, Qt::Key_5);
            if (*c.second) {
                ChooseFile(d, c.second);
                QTest::keyClick(d.File1, Qt::Key_6);
            }
            d.Command1[1]->click();
            d.Command3->click();
        }));
        EXPECT_EQ(host->Grid->rowCount(), c.rows);
        if (*c.second) {
            EXPECT_EQ(host->Cell(41, 0), "39") << "the second file wrote the number column";
            EXPECT_EQ(host->Cell(41, 9), "1");
            EXPECT_TRUE(host->Cell(41, 8).isEmpty()) << "past the end of the first file";
            EXPECT_EQ(host->scrolled, (std::array<int, 3>{2, 8, 8}));
            EXPECT_EQ(host->Grid->rowHeight(41), 24);
        }
    }
}

TEST_F(ParaSetDialog, PrintChoiceStartsOnePrintoutOrNone) {
    const QString pdf = dir.filePath("out.pdf");
    testsupport::ScriptedPrintDialog printDialog;
    for (int button : {2, 0, 1}) {
        QFile::remove(pdf);
        if (button != 2)
            printDialog.AnswerFile(pdf);
        QTimer::singleShot(0, [button] {
            auto* box = qobject_cast<ssfiles::prdrumes_frm*>(platform::WindowFind("prdrumes_frm"));
            ASSERT_TRUE(box);
            EXPECT_FALSE(box->Command1[size_t(button)]->text().isEmpty());
            box->Command1[size_t(button)]->click();
        });
        host->Grid->setCurrentCell(3, 4);
        ASSERT_TRUE(Item(1, 2)->isEnabled());
        Item(1, 2)->trigger();
        EXPECT_FALSE(platform::WindowLoaded("prdrumes_frm"));
        EXPECT_EQ(QFile::exists(pdf), button != 2) << button;
    }
    EXPECT_EQ(printDialog.shown.size(), 2) << "a dialog for each printout";
    EXPECT_TRUE(msgs.Numbers().isEmpty());
}

// ---- set files that must never be lost or unreadable -----------------------------

// The name box's answers, typed key by key into the focused input box, each
// followed by Enter while the box stays open; then Cancel. Records whether
// the box stayed open after each Enter.
class TypedNames : public ParaSetDialog {
  protected:
    void TypeIntoNameBox(QStringList typed) {
        auto* t = new QTimer;
        t->setInterval(0);
        QObject::connect(t, &QTimer::timeout, [this, t, typed] {
            auto* box = qobject_cast<ssfiles::IPBox_frm*>(platform::WindowFind("IPBox_frm"));
            if (!box || !box->isVisible())
                return;
            t->stop();
            t->deleteLater();
            QPointer<ssfiles::IPBox_frm> b(box);
            testsupport::ActivateAndFocus(b);
            for (const QString& name : typed) {
                QWidget* focused = QApplication::focusWidget();
                EXPECT_EQ(focused, b->Text1) << "the input box has the focus";
                if (!focused)
                    focused = b->Text1;
                QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(focused, Qt::Key_Delete);
                QTest::keyClicks(focused, name);
                QTest::keyClick(focused, Qt::Key_Return);
                stayed << bool(b && b->isVisible());
                if (!b || !b->isVisible())
                    return;
            }
            b->Command1[1]->click();
        });
        t->start();
    }
    // Renames column `col` of the dialog through its rename button.
    void Rename(parasv_frm& d, int col, QStringList typed) {
        ClickColumn(d, col);
        if (d.SelFlag[size_t(col - 1)] == 1)
            ClickColumn(d, col); // the click chose it: unchosen again
        ASSERT_TRUE(d.Command1[2]->isEnabled());
        TypeIntoNameBox(typed);
        d.Command1[2]->click();
    }
    QList<bool> stayed;
};

// Two columns given one name in one save: the batch is refused before its
// question, nothing is written and no column names a file. Before, "0129"
// said both were saved while the file held only the second column and both
// columns named it: the first set was lost.
TEST_F(TypedNames, TwoColumnsOfOneNameAreRefusedBeforeAnythingIsWritten) {
    ASSERT_TRUE(WithDialog(1, [&](parasv_frm& d) {
        Rename(d, 1, {"Same"});
        Rename(d, 3, {"Same"});
        ClickColumn(d, 1);
        ClickColumn(d, 3);
        d.Command3->click();
        EXPECT_EQ(msgs.Numbers(), QStringList{"0233"});
        EXPECT_TRUE(msgs.shown.last().text.endsWith("\r\nSame"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_TRUE(sslink::Sys().StaFilePath[0].isEmpty());
        EXPECT_TRUE(sslink::Sys().StaFilePath[2].isEmpty());
        // One of them named anew: both sets are saved, each in its own file.
        Rename(d, 3, {"Other"});
        ClickColumn(d, 3);
        msgs.Answer(platform::IdOk); // "0127"
        d.Command3->click();
    }));
    EXPECT_EQ(stayed, (QList<bool>{false, false, false}));
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0233", "0127", "0129"}));
    EXPECT_EQ(Read("Same.prm").mid(2 * 70 + 32, 4), "12.5") << "column 1";
    EXPECT_EQ(Read("Other.prm").mid(2 * 70 + 32, 4), "0.7 ") << "column 3";
    EXPECT_EQ(sslink::Sys().StaFilePath[0], dir.filePath("Same.prm"));
    EXPECT_EQ(sslink::Sys().StaFilePath[2], dir.filePath("Other.prm"));
}

// A file that the file list does not show (another file type typed into
// the type box) is still asked about before it is replaced; Cancel keeps it
// whole. Before, it was replaced without "0126".
TEST_F(TypedNames, AFileTheListHidesIsReplacedOnlyWhenTheUserSaysSo) {
    Write("Axis1.prm", "OLD SET");
    for (int answer : {platform::IdCancel, platform::IdOk}) {
        SCOPED_TRACE(answer);
        msgs.shown.clear();
        msgs.Answer(platform::IdOk); // "0127"
        msgs.Answer(answer);         // "0126"
        ASSERT_TRUE(WithDialog(1, [&](parasv_frm& d) {
            testsupport::ActivateAndFocus(&d);
            QTest::mouseClick(d.Combo1->lineEdit(), Qt::LeftButton);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_TRUE(focused);
            QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focused, "*.txt");
            QTest::keyClick(focused, Qt::Key_Return);
            ASSERT_EQ(d.Combo1->currentText(), "*.txt");
            ASSERT_EQ(d.File1->count(), 0) << "the set file is hidden";
            ClickColumn(d, 1);
            d.Command3->click();
        }));
        if (answer == platform::IdCancel) {
            EXPECT_EQ(msgs.Numbers(), (QStringList{"0127", "0126", "0130"}));
            EXPECT_EQ(Read("Axis1.prm"), "OLD SET");
        } else {
            EXPECT_EQ(msgs.Numbers(), (QStringList{"0127", "0126", "0129"}));
            EXPECT_EQ(Read("Axis1.prm").size(), 5 * 70);
        }
    }
}

// A file the read dialog offers is read as it is named, whatever the letter
// case of its extension. Before, "UP.PRM" was listed and taken onto a
// column, and its read failed with "0131".
TEST_F(TypedNames, AnOfferedFileIsReadWhateverTheCaseOfItsExtension) {
    Write("UP.PRM", Rec("0", "Control mode", "3", "", "0000-0003h") +
                        Rec("1", "Speed gain", "-7", "rad/s", "-99-2000"));
    msgs.Answer(platform::IdOk); // "0128"
    ASSERT_TRUE(WithDialog(0, [&](parasv_frm& d) {
        ChooseFile(d, "UP.PRM");
        QTest::keyClick(d.File1, Qt::Key_2);
        EXPECT_EQ(d.FileName(2), "UP");
        ClickColumn(d, 2);
        d.Command3->click();
    }));
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0128", "0129"}));
    EXPECT_EQ(host->Cell(3, 5), "-7");
    EXPECT_EQ(sslink::Sys().StaParaCount[1], 2);
    EXPECT_EQ(sslink::Sys().StaFilePath[1], dir.filePath("UP.PRM"));
}

// A name with a dot inside is refused at the name box, like "." and "..",
// and so is a prefix with one: the set file would be saved and never read
// back (its extension counts from the first dot). A folder may hold one.
// Before, "a.b" was taken and saved as a.b.prm.
TEST_F(TypedNames, ANameWithADotIsRefusedWhereItIsTyped) {
    msgs.Answer(platform::IdOk); // "0152" for "a.b"
    ASSERT_TRUE(WithDialog(1, [&](parasv_frm& d) {
        Rename(d, 1, {"a.b", "ab"});
        EXPECT_EQ(d.FileName(1), "ab");
        ClickColumn(d, 1);
        testsupport::ActivateAndFocus(&d);
        QTest::mouseClick(d.Text1, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), d.Text1);
        QTest::keyClicks(d.Text1, "p.q");
        msgs.Answer(platform::IdOk); // "0152" for the prefix
        d.Command3->click();
        TypeIntoNameBox({"v1.2"});
        d.Command2->click(); // a new folder
    }));
    EXPECT_EQ(stayed, (QList<bool>{true, false, false}));
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0152", "0152"}));
    EXPECT_TRUE(msgs.shown[0].text.endsWith("\r\na.b"));
    EXPECT_TRUE(msgs.shown[1].text.endsWith("\r\np.q"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(QDir(dir.filePath("v1.2")).exists());
}

} // namespace
} // namespace mwtest
