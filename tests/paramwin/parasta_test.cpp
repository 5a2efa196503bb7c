// The multi-station parameter window, opened from the parameter menu of the
// program, against a line of simulated stations: which columns are bound to
// which stations, reading, comparing and writing each column at its own
// station, and the grid's editing keys.
#include "link/disptext.h"
#include "link/formtable.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/settings.h"
#include "link/stations.h"
#include "paramprogram.h"
#include "mainwin/dispatch.h"
#include "mainwin/filemenu.h"
#include "mainwin/help.h"
#include "mainwin/main_forms.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/numlibs.h"
#include "mainwin/program.h"
#include "params/paramet.h"
#include "params/parasta.h"
#include "files/parasetfile.h"
#include "files/parasv.h"
#include "platform/windows.h"
#include "ondialog.h"
#include "person.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"
#include "typing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>

namespace {

using ssparams::parasta_frm;

class StaProgram : public paramtest::ParamProgramBase {
  protected:
    // The program for `type` on a line whose unit (station 0) has the axes
    // `axes` (station of axis k, -1: no axis there).
    void Start(int type, std::vector<int> axes) {
        sim::AmpOptions o;
        o.ampType = type;
        o.sysFolder = folder.Path();
        o.stationMode = true;
        o.stations = {0};
        for (int s : axes)
            if (s >= 0)
                o.stations.push_back(s);
        o.axes = axes;
        StartLink(o);
        ASSERT_FALSE(HasFatalFailure());
        sslink::Link().SysPath = folder.Path();
        sslink::SysState& s = sslink::Sys();
        s.AmpType = type;
        s.UnitStaNo = QStringLiteral("00");
        LoadTypeTables(type);
        mainwin::InstallDispatch();
        mainwin::RegisterFeatureForms();
        mainwin::ShowMain();
        ASSERT_TRUE(mainwin::MainForm());
        sslink::StaFixSelect();
        staChar = sslink::Link().StaChar;
    }

    // The window through its Parameter menu item, activated by the program.
    parasta_frm* Window() {
        return qobject_cast<parasta_frm*>(testsupport::OpenFromMenu(QStringLiteral("parasta_frm")));
    }
    // Type 12 with stations 1 and 3 on the line, the window opened, its
    // station information and every column read by its buttons.
    parasta_frm* WindowRead() {
        Start(12, {1, -1, 3});
        parasta_frm* w = Window();
        if (w) {
            testsupport::person::Click(w->Command3[4]); // station information
            testsupport::person::Click(w->Command1[2]); // read all
        }
        return w;
    }

    // Stations the frames of command `cmd` went to since the log was cleared.
    std::set<int> StationsOf(const QByteArray& cmd) const {
        std::set<int> out;
        for (const sim::LogEntry& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == cmd)
                out.insert(e.station);
        return out;
    }
    quint32 Raw(int station, int p) const {
        sim::Item it;
        EXPECT_TRUE(amp_->GetParam(station, p, it));
        return it.raw;
    }
    void SetRaw(int station, int p, quint32 raw, char f1 = '1') {
        sim::Item it;
        ASSERT_TRUE(amp_->GetParam(station, p, it));
        it.f1 = f1;
        it.f2 = '0';
        it.raw = raw;
        amp_->SetParam(station, p, it);
    }
    // Types a value into the cell (row, col) as a person does: a click on
    // the cell (or, for a station column scrolled out of view, on the row's
    // first visible one and the arrow keys to it), the value typed over the
    // cell's text the edit box takes, then Enter.
    static void Enter(parasta_frm* w, int row, int col, const QString& text) {
        QTableWidget* g = w->MSFlexGrid1;
        const int start = g->isColumnHidden(col) ? w->LeftCol() : col;
        const QModelIndex at = g->model()->index(row, start);
        g->scrollTo(at);
        QApplication::setActiveWindow(g->window());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
        for (int i = 0; i < 32 && w->Col() != col; ++i)
            testsupport::KeyToFocus(col > w->Col() ? Qt::Key_Right : Qt::Key_Left);
        ASSERT_EQ(w->Row(), row) << "the click chose another row";
        ASSERT_EQ(w->Col(), col) << "the keys did not reach the column";
        ASSERT_EQ(QApplication::focusWidget(), w->Text11) << "the edit box did not take the focus";
        ASSERT_EQ(w->Text11->selectedText(), w->Text11->text())
            << "the cell's text is not selected";
        if (text.isEmpty())
            testsupport::KeyToFocus(Qt::Key_Delete);
        else
            testsupport::TypeText(w->Text11, text);
        testsupport::KeyToFocus(Qt::Key_Return);
    }
    QString Shown(const QString& number) const {
        for (const auto& m : msgs.shown)
            if (m.number == number)
                return m.text;
        return QStringLiteral("<not shown>");
    }

    QByteArray staChar;
};

class StaTypes : public StaProgram, public ::testing::WithParamInterface<int> {};

// Axes 1 and 3 of the unit connected (stations 1 and 3), axis 2 not.
TEST_P(StaTypes, ColumnsReadCompareAndWriteAtTheirOwnStations) {
    const int type = GetParam();
    Start(type, {1, -1, 3});
    parasta_frm* w = Window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Cell(0, 3), w->Texts[4]);
    EXPECT_EQ(w->Cell(1, 0), w->Texts[5]);
    EXPECT_EQ(w->Cell(0, 4), "Col.1");
    EXPECT_EQ(w->Cell(0, 11), "Col.8");
    EXPECT_EQ(w->Cell(1, 6), w->Texts[31]) << "unknown until the station information is read";
    EXPECT_EQ(w->Row(), 2);
    EXPECT_EQ(w->Col(), 4);

    // Station information: only the connected columns learn their station.
    w->Command3[4]->click();
    EXPECT_EQ(w->Cell(1, 4), "Sta1");
    EXPECT_EQ(w->Cell(1, 5), w->Texts[31]);
    EXPECT_EQ(w->Cell(1, 6), "Sta3");

    SetRaw(1, 4, 250);
    SetRaw(1, 5, 5, '9'); // read-only
    SetRaw(3, 4, 99999);  // beyond every range of parameter 4
    amp_->ClearLog();
    w->Command1[2]->click(); // read all
    EXPECT_EQ(msgs.Numbers(), (QStringList{type == 12 ? "0189" : "0145", "0136"}));
    EXPECT_TRUE(Shown("0136").endsWith("for \r\nCol.2\r\nCol.4\r\nCol.5\r\nCol.6\r\nCol.7\r\nCol.8"))
        << Shown("0136").toStdString();
    EXPECT_EQ(StationsOf("16"), (std::set<int>{1, 3}));
    EXPECT_EQ(w->Cell(6, 4), "250");
    EXPECT_EQ(w->Cell(7, 4), "") << "a read-only parameter shows only its number";
    EXPECT_EQ(w->Cell(7, 0), "5");
    EXPECT_FALSE(w->Cell(7, 3).isEmpty())
        << "the row of a parameter read-only at the first station gets its range from the next";
    EXPECT_EQ(w->Cell(6, 6), "----");
    EXPECT_EQ(w->Cell(6, 5), "");
    EXPECT_FALSE(w->Cell(2, 1).isEmpty());
    EXPECT_EQ(w->Row(), 2);
    EXPECT_EQ(w->Col(), 4);
    EXPECT_EQ(sslink::Link().StaChar, staChar);

    // Compare: a difference is named with its station; the unconnected
    // column is refused.
    SetRaw(1, 4, 251);
    msgs.shown.clear();
    w->SetCurrent(2, 4);
    w->Command3[0]->click();
    w->SetCurrent(2, 6);
    w->Command3[0]->click();
    w->SetCurrent(2, 5);
    w->Command3[0]->click();
    ASSERT_EQ(msgs.Numbers(), (QStringList{"0010", "0020", "0136"}));
    EXPECT_TRUE(msgs.shown[0].text.endsWith("Sta1: No.04 ")) << msgs.shown[0].text.toStdString();
    EXPECT_TRUE(msgs.shown[2].text.endsWith("Col.2"));
    EXPECT_EQ(sslink::Link().StaChar, staChar);

    // Write one cell: station 1 only.
    msgs.shown.clear();
    amp_->ClearLog();
    Enter(w, 6, 4, "300");
    EXPECT_EQ(w->Cell(6, 4), "300");
    w->Command1[4]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0022"});
    EXPECT_EQ(Raw(1, 4), 300u);
    EXPECT_EQ(StationsOf("94"), std::set<int>{1});

    // Write one column: station 3 gets its column, station 1 keeps its value.
    msgs.shown.clear();
    amp_->ClearLog();
    SetRaw(1, 4, 111);
    Enter(w, 8, 6, "500");
    w->SetCurrent(8, 6);
    w->Command1[1]->click();
    EXPECT_EQ(msgs.Numbers(), (QStringList{type == 12 ? "0188" : "0133", "0021"}));
    EXPECT_EQ(Raw(3, 6), 500u);
    EXPECT_EQ(Raw(1, 4), 111u);
    EXPECT_EQ(StationsOf("94"), std::set<int>{3});
    EXPECT_EQ(sslink::Link().StaChar, staChar);

    // Initial values in the unconnected column, then write all: that column
    // is named as not written, the others as written.
    msgs.shown.clear();
    w->SetCurrent(2, 5);
    w->Command3[3]->click();
    ASSERT_FALSE(w->Cell(2, 5).isEmpty());
    amp_->ClearLog();
    w->Command1[3]->click();
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0040", type == 12 ? "0190" : "0140", "0135", "0021"}));
    EXPECT_TRUE(Shown("0135").endsWith("\r\nCol.2"));
    EXPECT_TRUE(Shown("0021").endsWith("\r\nCol.1\r\nCol.3"));
    EXPECT_EQ(StationsOf("94"), (std::set<int>{1, 3}));
    EXPECT_EQ(Raw(1, 4), 300u) << "the column's value written back";
    EXPECT_EQ(sslink::Link().StaChar, staChar);

    // An unconnected column cannot be read or written alone.
    msgs.shown.clear();
    w->SetCurrent(2, 5);
    w->Command1[0]->click();
    w->SetCell(2, 5, "1");
    w->SetCurrent(2, 5);
    w->Command1[4]->click();
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0136", "0134"}));
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, StaTypes, ::testing::Values(12, 13));

// The close box at the first reply wait of each reading and comparing
// button (types 1, 12, 13; the current column one without its station, the
// read of all with stations missing): the window closes at once, the
// operation ends with that reply, nothing more is sent and no message comes
// for the window that has gone. Before, "0136" followed for the gone window.
TEST_F(StaProgram, TheCloseBoxEndsAReadingOrComparisonWithoutAWord) {
    struct Button {
        const char* name;
        bool third; // Command3, else Command1
        int index;
    } buttons[] = {
        {"Read Column", false, 0},
        {"Read All", false, 2},
        {"Compare", true, 0},
        {"Changed List", true, 1},
    };
    for (int type : {1, 12, 13}) {
        for (const Button& b : buttons) {
            SCOPED_TRACE(std::to_string(type) + " " + b.name);
            Start(type, {1, -1, 3});
            parasta_frm* w = Window();
            ASSERT_TRUE(w);
            w->SetCurrent(2, 5);
            msgs.shown.clear();
            amp_->ClearLog();
            qsizetype shownAtClose = -1;
            int sentAtClose = -1;
            {
                testsupport::AtFirstWait close([&] {
                    shownAtClose = msgs.shown.size();
                    sentAtClose = amp_->FrameCount();
                    testsupport::CloseBox(w);
                });
                QTest::mouseClick(b.third ? w->Command3[size_t(b.index)]
                                          : w->Command1[size_t(b.index)],
                                  Qt::LeftButton);
            }
            ASSERT_GE(sentAtClose, 1) << "no reply was awaited";
            QApplication::processEvents();
            EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("parasta_frm")));
            EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("paralist2_frm")));
            EXPECT_EQ(msgs.shown.size(), shownAtClose) << msgs.Numbers().join(',').toStdString();
            EXPECT_EQ(amp_->FrameCount(), sentAtClose) << "sent after the close";
            TearDown();
            SetUp();
        }
    }
}

// The window's buttons pressed while Compare or a column read awaits a
// reply start nothing ("0210" once): the operation sends what it sends
// undisturbed. Before, the multi-station window's buttons beeped or ran a
// second sequence inside the compare.
TEST_F(StaProgram, ButtonsPressedDuringAnExchangeStartNothing) {
    Start(13, {1, -1, 3});
    parasta_frm* w = Window();
    ASSERT_TRUE(w);
    w->Command1[2]->click();
    w->SetCurrent(2, 4);
    std::vector<QPushButton*> all(w->Command1.begin(), w->Command1.end() - 1);
    all.insert(all.end(), w->Command3.begin(), w->Command3.end());
    for (QPushButton* driver : {w->Command3[0], w->Command1[0]}) {
        SCOPED_TRACE(driver->objectName().toStdString());
        auto run = [&](const std::function<void()>& act) {
            msgs.shown.clear();
            amp_->ClearLog();
            testsupport::AtNthWait at(1, act);
            QTest::mouseClick(driver, Qt::LeftButton);
            EXPECT_TRUE(!act || at.Reached());
            QStringList sent;
            for (const sim::LogEntry& e : amp_->Log())
                sent << QString::number(e.station) + ":" +
                            QString::fromLatin1(e.cmd + ' ' + e.data);
            return sent;
        };
        const QStringList alone = run({});
        const QStringList said = msgs.Numbers();
        const QStringList pressed = run([&] {
            for (QPushButton* b : all)
                QTest::mouseClick(b, Qt::LeftButton);
        });
        EXPECT_EQ(pressed, alone);
        QStringList shown = msgs.Numbers();
        EXPECT_EQ(shown.removeAll(QStringLiteral("0210")), 1);
        EXPECT_EQ(shown, said);
        EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("parasta_frm")));
        EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("paralist2_frm")));
    }
}

// A link failure in the middle column of three: that column is not
// reported as written, the others are, and the line's current station is
// the same afterwards.
TEST_F(StaProgram, LinkErrorInOneColumnIsNotReportedAsWritten) {
    Start(13, {1, 2, 3});
    parasta_frm* w = Window();
    ASSERT_TRUE(w);
    w->Command1[2]->click();
    ASSERT_EQ(msgs.Numbers(), (QStringList{"0145", "0136"}));
    ASSERT_FALSE(w->Cell(2, 5).isEmpty());
    msgs.shown.clear();
    amp_->PushStationFault(2, sim::Fault{sim::FaultKind::ErrorLetter, 'D'}, 4);
    w->Command1[3]->click();
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0140", "0002", "0135", "0021"}));
    EXPECT_TRUE(Shown("0135").endsWith("\r\nCol.2"));
    EXPECT_TRUE(Shown("0021").endsWith("\r\nCol.1\r\nCol.3"));
    EXPECT_EQ(sslink::Link().StaChar, staChar);
}

// The status question of type 13: Cancel leaves that column unwritten.
TEST_F(StaProgram, StationRefusedAtTheStatusQuestionIsNamedAsNotWritten) {
    Start(13, {1, -1, 3});
    parasta_frm* w = Window();
    ASSERT_TRUE(w);
    w->Command1[2]->click();
    amp_->SetOpStatus(3, '1', '0');
    msgs.shown.clear();
    amp_->ClearLog();
    msgs.Answer(1); // write all
    msgs.Answer(2); // "0200" for station 3: Cancel
    w->Command1[3]->click();
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0140", "0200", "0135", "0021"}));
    EXPECT_TRUE(Shown("0135").endsWith("\r\nCol.3"));
    EXPECT_TRUE(Shown("0021").endsWith("\r\nCol.1"));
    EXPECT_EQ(StationsOf("94"), std::set<int>{1});
}

// Enter in the edit box: the entry adjusted to the cell's format, extra
// decimals rounded, checked against the row's range.
TEST_F(StaProgram, EnterAdjustsRoundsAndChecksTheEntry) {
    Start(13, {1});
    parasta_frm* w = Window();
    ASSERT_TRUE(w);
    struct Case {
        const char* cell;
        const char* range;
        const char* typed;
        const char* stored; // nullptr: refused with "0014"
        const char* box;    // the edit box afterwards
    };
    const Case cases[] = {
        {"0000", "0000-FFFFh", "12", "0012", ""},
        {"0000", "0000-FFFFh", "abc", "0ABC", ""},
        {"0000", "0000-FFFFh", "12345", "1234", ""},
        {"0000", "0000-FFFFh", "1G", nullptr, "001G"},
        {"1.50", "0.00-10.00", "2.346", "2.35", ""},
        {"1.50", "0.00-10.00", "2.344", "2.34", ""},
        {"1.50", "0.00-10.00", "2.345", "2.35", ""},
        {"1.50", "0.00-10.00", "3", "3.00", ""},
        {"1.50", "0.00-10.00", "10.004", "10.00", ""},
        {"1.50", "0.00-10.00", "10.006", nullptr, "10.01"},
        {"15", "0-100", "1.5", nullptr, "1.5"},
        {"15", "0-100", "101", nullptr, "101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w->SetCell(20, 3, c.range);
        w->SetCell(20, 4, c.cell);
        msgs.shown.clear();
        Enter(w, 20, 4, c.typed);
        if (c.stored) {
            EXPECT_TRUE(msgs.Numbers().isEmpty());
            EXPECT_EQ(w->Cell(20, 4), c.stored);
            EXPECT_EQ(w->PrevValue, c.cell);
        } else {
            EXPECT_EQ(msgs.Numbers(), QStringList{"0014"});
            EXPECT_EQ(w->Cell(20, 4), c.cell);
        }
        EXPECT_EQ(w->Text11->text(), c.box);
    }
    // An empty cell has nothing to edit.
    msgs.shown.clear();
    w->SetCell(21, 3, "0-100");
    Enter(w, 21, 4, "5");
    EXPECT_EQ(msgs.Numbers(), QStringList{"9605"});
    EXPECT_EQ(w->Cell(21, 4), "");
}

// The arrow keys wrap around the parameter rows and station columns and
// keep the current cell in view.
TEST_F(StaProgram, ArrowKeysWrapAndScroll) {
    Start(13, {1});
    parasta_frm* w = Window();
    ASSERT_TRUE(w);
    const int last = w->Rows() - 1;
    auto key = [w](Qt::Key k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w->Text11, &e);
    };
    w->SetCell(2, 4, "7");
    w->SetCurrent(2, 4);
    key(Qt::Key_Up);
    EXPECT_EQ(w->Row(), last);
    EXPECT_EQ(w->TopRow(), last - 9);
    key(Qt::Key_Down);
    EXPECT_EQ(w->Row(), 2);
    EXPECT_EQ(w->TopRow(), 2);
    EXPECT_EQ(w->Text11->text(), "7");
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(w->Row(), 12);
    EXPECT_EQ(w->TopRow(), 3);
    key(Qt::Key_Left);
    EXPECT_EQ(w->Col(), 11);
    EXPECT_EQ(w->LeftCol(), 8);
    EXPECT_TRUE(w->MSFlexGrid1->isColumnHidden(7));
    EXPECT_FALSE(w->MSFlexGrid1->isColumnHidden(3)) << "the heading columns stay";
    key(Qt::Key_Right);
    EXPECT_EQ(w->Col(), 4);
    EXPECT_EQ(w->LeftCol(), 4);
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Right);
    EXPECT_EQ(w->Col(), 8);
    EXPECT_EQ(w->LeftCol(), 5);
}

// Delete empties a column only when the whole column is selected.
TEST_F(StaProgram, DeleteEmptiesAWholeSelectedColumn) {
    Start(13, {1, -1, 3});
    parasta_frm* w = Window();
    ASSERT_TRUE(w);
    w->Command1[2]->click();
    ASSERT_FALSE(w->Cell(2, 6).isEmpty());
    msgs.shown.clear();
    auto del = [w] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(w->Text11, &e);
    };
    w->SetCurrent(3, 6);
    del();
    EXPECT_TRUE(msgs.Numbers().isEmpty()) << "one cell selected: the key edits the box";
    w->MSFlexGrid1->selectColumn(6);
    del();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0153"});
    EXPECT_EQ(w->Cell(2, 6), "");
    EXPECT_FALSE(w->Cell(2, 1).isEmpty()) << "column 1 still holds values";
    w->MSFlexGrid1->selectColumn(4);
    del();
    EXPECT_EQ(w->Cell(2, 4), "");
    EXPECT_EQ(w->Cell(2, 1), "") << "no column holds values: the headings go too";
}

// The parameter-set dialog finds the window and reads its printouts' page
// in the order the printouts take: number, name, value, unit, range.
TEST_F(StaProgram, ServesTheParameterSetDialog) {
    Start(13, {1});
    parasta_frm* w = Window();
    ASSERT_TRUE(w);
    ssfiles::StaSetHost* host = ssfiles::StaSetHostFind();
    ASSERT_EQ(host, static_cast<ssfiles::StaSetHost*>(w));
    const ssfiles::StaPage page = host->StaPrintPage();
    EXPECT_EQ(page.grid, w->MSFlexGrid1);
    EXPECT_EQ(page.title, w->Texts[3]);
    const QString heads[5] = {w->Texts[5], w->Texts[6], w->Texts[32], w->Texts[7], w->Texts[8]};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page.heads[i], heads[i]) << i;
    // A file path shows for the current column once it holds values.
    host->StaFilePath(2) = QStringLiteral("/tmp/a.prm");
    w->SetCell(2, 5, "1");
    host->StaScrollTo(2, 5, 5);
    host->StaGridLabel();
    EXPECT_EQ(w->Label1[2]->text(), "/tmp/a.prm");
    EXPECT_EQ(w->LeftCol(), 5);
    EXPECT_EQ(w->Col(), 5);
    // Cells the dialog writes in the heading rows show in the header.
    w->MSFlexGrid1->item(1, 5)->setText(QStringLiteral("new"));
    EXPECT_TRUE(w->MSFlexGrid1->horizontalHeaderItem(5)->text().endsWith("new"));
}

// While the window is active, File Save and Open bring up the parameter-set
// dialog in its save and read modes.
TEST_F(StaProgram, FileSaveAndOpenShowTheParameterSetDialog) {
    Start(13, {1});
    parasta_frm* w = Window();
    ASSERT_TRUE(w);
    ASSERT_EQ(platform::WindowName(mainwin::ActiveForm()), "parasta_frm");
    for (int item : {1, 0}) {
        ASSERT_TRUE(mainwin::FileItemUsable(item)) << item;
        QString seen;
        int mode = -1;
        QTimer::singleShot(0, [&] {
            if (QWidget* d = QApplication::activeModalWidget()) {
                seen = platform::WindowName(d);
                mode = sslink::Sys().ParaSvMode;
                d->close();
            }
        });
        mainwin::FileMenuClick(item);
        EXPECT_EQ(seen, "parasv_frm") << item;
        EXPECT_EQ(mode, item == 1 ? 1 : 0);
    }
}

} // namespace

namespace {

// Runs File menu item `item` (0 Open, 1 Save) with `script` acting on the
// parameter-set dialog once it is up.
bool WithSetDialog(int item, const std::function<void(ssfiles::parasv_frm&)>& script) {
    return testsupport::WithModal<ssfiles::parasv_frm>(QStringLiteral("parasv_frm"), script,
                                                       [item] { mainwin::FileMenuClick(item); });
}

// A temporary folder that is the current one while it lives (the station
// sets' dialog works in the current folder).
struct CurrentFolder {
    QTemporaryDir dir;
    QString was = QDir::currentPath();
    CurrentFolder() { QDir::setCurrent(dir.path()); }
    ~CurrentFolder() { QDir::setCurrent(was); }
};

void ClickSetColumn(ssfiles::parasv_frm& d, int k) {
    QTableWidget* g = d.MSFlexGrid1;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, k)).center());
}

// File > Save with the station columns `columns` chosen in the set dialog
// and its Save pressed.
bool SaveColumns(std::initializer_list<int> columns) {
    return WithSetDialog(1, [&](ssfiles::parasv_frm& d) {
        for (int k : columns)
            ClickSetColumn(d, k);
        testsupport::person::Click(d.Command3);
    });
}

// The station columns read from the amplifier go to parameter files through
// the File menu and come back from them into the emptied columns.
TEST_F(StaProgram, StationSetsSavedAndReadBackThroughTheFileMenu) {
    const CurrentFolder here;
    Start(12, {1, -1, 3});
    parasta_frm* w = Window();
    ASSERT_TRUE(w);
    w->Command3[4]->click(); // station information
    SetRaw(1, 4, 250);
    SetRaw(3, 4, 260);
    SetRaw(3, 49, quint32(-99999) & 0xFFFFFFu); // the widest value of its range
    w->Command1[2]->click(); // read all
    const int rows = w->MSFlexGrid1->rowCount();
    ASSERT_GT(rows, 4);
    QStringList shown;
    for (int r = 2; r < rows; ++r)
        shown << w->Cell(r, 0) + "|" + w->Cell(r, 4) + "|" + w->Cell(r, 6);
    ASSERT_EQ(w->Cell(6, 6), "260");
    ASSERT_EQ(w->Cell(51, 6), "-99999");

    msgs.shown.clear();
    msgs.Answer(platform::IdOk); // "0127"
    ASSERT_TRUE(WithSetDialog(1, [&](ssfiles::parasv_frm& d) {
        ClickSetColumn(d, 1);
        ClickSetColumn(d, 3);
        d.Command3->click();
    }));
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0127", "0129"}));
    const QString one = sslink::Sys().StaFilePath[0], three = sslink::Sys().StaFilePath[2];
    ASSERT_TRUE(QFileInfo(one).isFile()) << one.toStdString();
    ASSERT_TRUE(QFileInfo(three).isFile()) << three.toStdString();
    QFile f(three);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.size() % 70, 0);
    EXPECT_TRUE(bytes.contains("260")) << "the value read from station 3";

    // Both columns emptied, then read back from their files.
    for (int r = 2; r < rows; ++r) {
        w->SetCell(r, 4, QString());
        w->SetCell(r, 6, QString());
    }
    msgs.shown.clear();
    msgs.Answer(platform::IdOk); // "0128"
    ASSERT_TRUE(WithSetDialog(0, [&](ssfiles::parasv_frm& d) {
        for (const auto& [file, key] : {std::pair{one, Qt::Key_1}, std::pair{three, Qt::Key_3}}) {
            const auto found = d.File1->findItems(QFileInfo(file).fileName(), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << file.toStdString();
            d.File1->setCurrentItem(found.first());
            QTest::keyClick(d.File1, key);
        }
        ClickSetColumn(d, 1);
        ClickSetColumn(d, 3);
        d.Command3->click();
    }));
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0128", "0129"}));
    QStringList back;
    for (int r = 2; r < rows; ++r)
        back << w->Cell(r, 0) + "|" + w->Cell(r, 4) + "|" + w->Cell(r, 6);
    EXPECT_EQ(back, shown);
    EXPECT_EQ(sslink::Link().StaChar, staChar);
}

// A station set whose file holds values the amplifier's definitions refuse
// is read into its column as the file has them: station 3's position loop
// gain at 99999 (range 1 to 1000) with the file's range text widened to
// "1-99999", and its load inertia ratio at 7.05 (one decimal place). The
// range column shows the definitions' range, not the file's. Writing a
// cell, the column, or all columns sends nothing for them: "0239" names the
// parameter, the column writes list them in their account ("0240") with the
// station's file, and the amplifier
// keeps its own values. Before, the cell's own write sent the value without
// a check, and later the column writes judged it by the file's range text:
// 99999 and 7.05 (rounded by the amplifier to 7.1) went out.
TEST_F(StaProgram, AStationSetsValueItsDefinitionRefusesIsNeverSent) {
    const CurrentFolder here;
    parasta_frm* w = WindowRead();
    ASSERT_TRUE(w);
    const struct {
        int no;
        const char* value;
        const char* fileRange;
        const char* range;
    } edits[] = {{4, "99999", "1-99999", "1-1000"}, {8, "7.05", "0.0-300.0", "0.0-300.0"}};
    std::map<int, quint32> kept;
    for (const auto& x : edits) {
        ASSERT_EQ(w->Cell(2 + x.no, 3), x.range);
        kept[x.no] = Raw(3, x.no);
    }
    msgs.Answer(platform::IdOk); // "0127"
    ASSERT_TRUE(SaveColumns({3}));
    const QString three = sslink::Sys().StaFilePath[2];
    QFile f(three);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    for (const auto& x : edits) {
        bytes.replace(x.no * 70 + 32, 8, QByteArray(x.value).leftJustified(8, ' '));
        bytes.replace(x.no * 70 + 55, 13, QByteArray(x.fileRange).leftJustified(13, ' '));
    }
    f.seek(0);
    f.write(bytes);
    f.close();
    msgs.Answer(platform::IdOk); // "0128"
    ASSERT_TRUE(WithSetDialog(0, [&](ssfiles::parasv_frm& d) {
        const auto found = d.File1->findItems(QFileInfo(three).fileName(), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        testsupport::person::ClickCell(d.File1, d.File1->row(found.first()), 0);
        testsupport::person::Key(Qt::Key_3); // the file goes to station column 3
        ClickSetColumn(d, 3);
        testsupport::person::Click(d.Command3);
    }));
    for (const auto& x : edits) {
        ASSERT_EQ(w->Cell(2 + x.no, 6), x.value);
        EXPECT_EQ(w->Cell(2 + x.no, 3), x.range) << "the definitions' range, not the file's";
    }
    auto sent = [&](int no) {
        QByteArrayList out;
        const QByteArray hex = QByteArray::number(no, 16).toUpper().rightJustified(2, '0');
        for (const sim::LogEntry& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == "94" && e.station == 3 &&
                e.data.startsWith(hex))
                out << e.data;
        return out;
    };
    auto entry = [](int no) { return QStringLiteral("No.%1 ").arg(no, 2, 10, QLatin1Char('0')); };
    const struct {
        QPushButton* button;
        const char* said;
        int row; // the cell clicked first (-1: each edited row in turn)
    } writes[] = {
        {w->Command1[4], "0239", -1}, {w->Command1[1], "0240", 2}, {w->Command1[3], "0240", 2}};
    for (const auto& c : writes) {
        for (const auto& x : edits) {
            SCOPED_TRACE(std::string(c.said) + " " + x.value);
            testsupport::person::ClickCell(w->MSFlexGrid1, c.row < 0 ? 2 + x.no : c.row, 6);
            amp_->ClearLog();
            msgs.shown.clear();
            testsupport::person::Click(c.button);
            amp_->WaitIdle(60000);
            EXPECT_TRUE(msgs.Numbers().contains(c.said)) << msgs.Numbers().join(' ').toStdString();
            // The station's file is named with the refusal.
            EXPECT_TRUE(Shown(c.said).endsWith("\r\nFile: " + three))
                << Shown(c.said).toStdString();
            if (c.row < 0) {
                EXPECT_TRUE(Shown(c.said).contains(entry(x.no))) << Shown(c.said).toStdString();
            } else {
                for (const auto& y : edits)
                    EXPECT_TRUE(Shown(c.said).contains(entry(y.no))) << Shown(c.said).toStdString();
            }
            for (const auto& y : edits) {
                EXPECT_TRUE(sent(y.no).isEmpty()) << sent(y.no).join(' ').toStdString();
                EXPECT_EQ(Raw(3, y.no), kept[y.no]) << "the amplifier keeps its own";
            }
            if (c.row >= 0)
                break; // the column writes take every row at once
        }
    }
}

// A station set changed by hand, read into station column 3 through File >
// Open and written with the column's Write. The record of No.4 deleted: the
// column's No.4 stays empty, every other record fills the row of its own
// number, and the write sends nothing to No.4 and each record's value to its
// own number only (the amplifier's No.4 keeps what it was given after the
// save, No.5 takes the file's 823 back). Renumbered records (No.7 to 99,
// which the amplifier lacks; No.7 to 8, with its name or without it, which
// the next record carries) are refused at Open with "0250" naming the
// record, the numbers expected and found, and the file; the grid stays as
// it was and the write then sends the grid's values. Before, every record
// after the gap moved up a row: the column write sent No.5's 823 to No.4,
// and a renumbered record opened without a word.
TEST_F(StaProgram, AStationSetsRecordGoesToItsOwnNumberOrTheFileIsRefused) {
    const CurrentFolder here;
    Start(12, {1, -1, 3});
    parasta_frm* w = Window();
    ASSERT_TRUE(w);
    testsupport::person::Click(w->Command3[4]); // station information
    testsupport::person::Click(w->Command1[2]); // read all
    const int params = w->MSFlexGrid1->rowCount() - 2;
    ASSERT_GT(params, 10);
    std::map<int, quint32> saved;
    for (int p = 0; p < params; ++p)
        saved[p] = Raw(3, p);
    ASSERT_EQ(saved[5], 823u);
    msgs.Answer(platform::IdOk); // "0127"
    ASSERT_TRUE(SaveColumns({3}));
    const QString three = sslink::Sys().StaFilePath[2];
    QFile f(three);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    f.close();
    ASSERT_EQ(file.size(), params * 70);
    auto renumbered = [&](int no, const QByteArray& to) {
        return QByteArray(file).replace(no * 70, 3, to.leftJustified(3, ' '));
    };
    // The parameter numbers of the station's write frames since the log was
    // cleared.
    auto written = [&] {
        std::set<int> out;
        for (const sim::LogEntry& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == "94" && e.station == 3)
                out.insert(e.data.left(2).toInt(nullptr, 16));
        return out;
    };
    auto snapshot = [&] {
        QStringList out;
        for (int r = 0; r < w->MSFlexGrid1->rowCount(); ++r)
            for (int c = 0; c < w->MSFlexGrid1->columnCount(); ++c)
                out << w->Cell(r, c);
        return out;
    };
    const struct {
        const char* what;
        QByteArray bytes;
        QString said; // "" = read
    } cases[] = {
        {"No.4 deleted", QByteArray(file).remove(4 * 70, 70), ""},
        {"No.7 renumbered to 99", renumbered(7, "99"),
         QStringLiteral("Record 8: a number of this amplifier's parameters (No.0 to No.%1) "
                        "expected, No.99 found")
             .arg(params - 1)},
        // The next record's number: its name tells the number it was meant
        // to carry.
        {"No.7 renumbered to 8", renumbered(7, "8"),
         QStringLiteral("Record 8: No.8 found with the name \"%1\" of No.7; \"%2\" expected "
                        "for No.8")
             .arg(QString::fromLatin1(file.mid(7 * 70 + 3, 29)).trimmed(),
                  QString::fromLatin1(file.mid(8 * 70 + 3, 29)).trimmed())},
        {"No.7 renumbered to 8, its name blank",
         renumbered(7, "8").replace(7 * 70 + 3, 29, QByteArray(29, ' ')),
         QStringLiteral("Record 9: No.8 found again (record 8 carries it)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The amplifier given other values after the save, and the column
        // the values read from it.
        SetRaw(3, 4, 250);
        SetRaw(3, 5, 900);
        testsupport::person::Click(w->Command1[2]); // read all
        ASSERT_EQ(w->Cell(6, 6), "250");
        const QStringList before = snapshot();
        const QString path = QDir::current().filePath(QStringLiteral("changed.pri"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        msgs.shown.clear();
        msgs.Answer(platform::IdOk); // "0128"
        ASSERT_TRUE(WithSetDialog(0, [&](ssfiles::parasv_frm& d) {
            const auto found = d.File1->findItems(QStringLiteral("changed.pri"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            testsupport::person::ClickCell(d.File1, d.File1->row(found.first()), 0);
            testsupport::person::Key(Qt::Key_3); // the file goes to station column 3
            ClickSetColumn(d, 3);
            testsupport::person::Click(d.Command3);
        }));
        if (c.said.isEmpty()) {
            EXPECT_EQ(msgs.Numbers(), (QStringList{"0128", "0129"}));
            EXPECT_EQ(w->Cell(6, 0), "4");
            EXPECT_EQ(w->Cell(6, 6), "") << "No.4: the file has no record of it";
            EXPECT_EQ(w->Cell(7, 0), "5");
            EXPECT_EQ(w->Cell(7, 6), "823");
        } else {
            ASSERT_EQ(msgs.Numbers(), (QStringList{"0128", "0250", "0131"}));
            EXPECT_TRUE(msgs.shown[1].text.contains(c.said)) << msgs.shown[1].text.toStdString();
            EXPECT_TRUE(msgs.shown[1].text.endsWith("(" + path + ")"))
                << msgs.shown[1].text.toStdString();
            EXPECT_EQ(snapshot(), before);
        }

        // The column written: every frame to a number the grid's column
        // holds a value of, and the amplifier's parameters as the file (or
        // the grid the refused file left) has them.
        testsupport::person::ClickCell(w->MSFlexGrid1, 2, 6);
        amp_->ClearLog();
        msgs.shown.clear();
        testsupport::person::Click(w->Command1[1]);
        amp_->WaitIdle(60000);
        EXPECT_EQ(msgs.Numbers(), (QStringList{"0188", "0021"}));
        std::set<int> valued;
        for (int p = 0; p < params; ++p)
            if (!w->Cell(2 + p, 6).isEmpty())
                valued.insert(p);
        const std::set<int> sent = written();
        EXPECT_TRUE(std::includes(valued.begin(), valued.end(), sent.begin(), sent.end()));
        if (c.said.isEmpty()) {
            EXPECT_EQ(sent.count(4), 0u) << "nothing is written for the deleted record";
            EXPECT_EQ(Raw(3, 4), 250u);
            EXPECT_EQ(Raw(3, 5), 823u) << "the file's value of No.5, to No.5";
        } else {
            EXPECT_EQ(Raw(3, 4), 250u);
            EXPECT_EQ(Raw(3, 5), 900u);
        }
        for (int p = 6; p < params; ++p)
            EXPECT_EQ(Raw(3, p), saved[p]) << "No." << p;
    }
}

// Station sets none of whose values the amplifier's definitions take ("xyz"
// in every record), read into the columns of stations 1 and 3 through the
// File menu: writing a column, or all columns, says so with "0241" (each
// value with why, and the column's file) without first asking whether to
// write, and sends nothing. Before, the question came first ("0188",
// "0190"), then each column's account of nothing written.
TEST_F(StaProgram, ColumnsWithNothingToWriteAreRefusedBeforeTheQuestion) {
    const CurrentFolder here;
    parasta_frm* w = WindowRead();
    ASSERT_TRUE(w);
    msgs.Answer(platform::IdOk);                // "0127"
    ASSERT_TRUE(SaveColumns({1, 3}));
    const QString one = sslink::Sys().StaFilePath[0], three = sslink::Sys().StaFilePath[2];
    for (const QString& path : {one, three}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        for (qsizetype at = 32; at + 8 <= bytes.size(); at += 70)
            bytes.replace(at, 8, QByteArray("xyz").leftJustified(8, ' '));
        f.seek(0);
        f.write(bytes);
    }
    msgs.Answer(platform::IdOk); // "0128"
    ASSERT_TRUE(WithSetDialog(0, [&](ssfiles::parasv_frm& d) {
        for (const auto& [file, key] : {std::pair{one, Qt::Key_1}, std::pair{three, Qt::Key_3}}) {
            const auto found = d.File1->findItems(QFileInfo(file).fileName(), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            testsupport::person::ClickCell(d.File1, d.File1->row(found.first()), 0);
            testsupport::person::Key(key);
        }
        ClickSetColumn(d, 1);
        ClickSetColumn(d, 3);
        testsupport::person::Click(d.Command3);
    }));
    ASSERT_EQ(w->Cell(6, 4), "xyz");
    ASSERT_EQ(w->Cell(6, 6), "xyz");
    const QString refusal = QStringLiteral("\r\nNo.04 xyz: not a number of its range 1-1000\r\n");
    const struct {
        QPushButton* button;
        QStringList files;
    } writes[] = {{w->Command1[1], {three}}, {w->Command1[3], {one, three}}};
    for (const auto& c : writes) {
        SCOPED_TRACE(c.files.size());
        testsupport::person::ClickCell(w->MSFlexGrid1, 2, 6);
        amp_->ClearLog();
        msgs.shown.clear();
        testsupport::person::Click(c.button);
        amp_->WaitIdle(60000);
        ASSERT_EQ(msgs.Numbers(), QStringList{"0241"});
        const QString text = Shown("0241");
        EXPECT_EQ(text.count(refusal), c.files.size()) << text.toStdString();
        for (const QString& file : c.files)
            EXPECT_TRUE(text.contains("\r\nFile: " + file)) << text.toStdString();
        EXPECT_TRUE(text.endsWith("\r\nFile: " + three)) << text.toStdString();
        EXPECT_TRUE(StationsOf("94").empty());
    }
}

// The cell write reads back another value than the cell's: "9607", and the
// cell gets back its previous value only where the last entry was typed
// (station 1's cell of parameter 4, which the station holds otherwise).
// Station 3's parameter 6, changed at the station since the read and made
// read-only there, is not written, and its cell shows what the station
// holds. Before, that cell got the value station 1's cell held before the
// entry typed there.
TEST_F(StaProgram, ACellNotHeldShowsItsStationsValueNeverAnotherCellsPrevious) {
    Start(12, {1, -1, 3});
    parasta_frm* w = Window();
    ASSERT_TRUE(w);
    SetRaw(1, 4, 250);
    SetRaw(3, 6, 77);
    testsupport::person::Click(w->Command3[4]); // station information
    testsupport::person::Click(w->Command1[2]); // read all
    ASSERT_EQ(w->Cell(6, 4), "250");
    ASSERT_EQ(w->Cell(8, 6), "77");
    Enter(w, 6, 4, "300");
    ASSERT_EQ(w->Cell(6, 4), "300");
    SetRaw(3, 6, 88, '9'); // read-only
    amp_->SetParamWriteMangle(1, 4, 1); // 300 held as 301
    const struct {
        int row, col;
        const char* after;
        int station;
        int writes;
    } cases[] = {{8, 6, "88", 3, 0}, {6, 4, "250", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        testsupport::person::ClickCell(w->MSFlexGrid1, c.row, c.col);
        amp_->ClearLog();
        msgs.shown.clear();
        testsupport::person::Click(w->Command1[4]);
        amp_->WaitIdle(60000);
        EXPECT_EQ(msgs.Numbers(), QStringList{"9607"});
        EXPECT_EQ(w->Cell(c.row, c.col), c.after);
        int writes = 0;
        for (const sim::LogEntry& e : amp_->Log())
            writes += e.kind == sim::LogEntry::Frame && e.cmd == "94" && e.station == c.station;
        EXPECT_EQ(writes, c.writes);
    }
}

} // namespace
