// Every kind of file the program saves, as a user meets it in the program
// as main() starts it against the simulated amplifier: the window opened
// from its menu, its contents brought to the extremes of their fields (from
// the amplifier, typed, or from a file at those extremes), saved through the
// File menu (the station sets through their own dialog, the settings set
// through the system setting window), changed, opened again (the settings:
// read again by the start-up), and compared: what comes back is what was
// saved, and what was read saves again byte for byte.
#include "analyser/anastate.h"
#include "analyser/anawin.h"
#include "devassign/devtables.h"
#include "devassign/pinwin.h"
#include "files/parasv.h"
#include "graph/graph2.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/startup.h"
#include "mainwin/mdimain.h"
#include "mainwin/sysset.h"
#include "monitor/alarmdsp_frm.h"
#include "params/paramet.h"
#include "params/parasta.h"
#include "platform/serialport.h"
#include "program/prgdata.h"
#include "program/prgedit.h"
#include "program/prgstate.h"
#include "program/ptbwin.h"
#include "programrun.h"
#include "ondialog.h"
#include "scripteddialog.h"
#include "sim/ampsim.h"
#include "testop/prgedit.h"
#include "testop/prgope.h"
#include "typing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>

#include "qstringprint.h"

namespace {

using apptest::Kind;
using apptest::ProgramRun;

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Spit(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Makes `w`, a child window of the main window, the active one through the
// main window's area, as a click on its frame does.
void Activate(QWidget* w) {
    auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    if (area->activeSubWindow() == sub)
        area->setActiveSubWindow(nullptr);
    area->setActiveSubWindow(sub);
    ProgramRun::Settle();
}

QString CellText(const QTableWidget* g, int r, int c) {
    const QTableWidgetItem* it = g ? g->item(r, c) : nullptr;
    return it ? it->text() : QString();
}

QStringList GridRows(const QTableWidget* g, int firstRow, int cols) {
    QStringList out;
    for (int r = firstRow; g && r < g->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < cols; ++c)
            row << CellText(g, r, c);
        out << row.join('|');
    }
    return out;
}

class FileKinds;

// One kind of file: the window that saves it and how a user fills it.
struct FileKind {
    const char* name;
    Kind kind;
    const char* ext; // of the file: the File menu's default extension where it saves
    // Opens the window from its menu and brings what it shows to the
    // extremes of the file's fields; the window, or nullptr.
    std::function<QWidget*(FileKinds&)> fill;
    // What the window shows of the file's contents.
    std::function<QStringList(FileKinds&)> shown;
    // Changes what it shows, so that the opening has something to bring back.
    std::function<void(FileKinds&)> change;
    // Saving to and opening from `path`, where a dialog of the kind's own
    // does it; unset: the File menu's items with the common dialog.
    std::function<void(FileKinds&, const QString&)> save, open;
};
void PrintTo(const FileKind& k, std::ostream* os) {
    *os << k.name;
}

class FileKinds : public ::testing::TestWithParam<FileKind> {
  protected:
    void TearDown() override {
        QDir::setCurrent(cwd_);
        files.reset();
        run.reset();
    }

  public:
    bool Start(Kind k) {
        run = std::make_unique<ProgramRun>(k);
        QString why;
        EXPECT_TRUE(run->Start(&why)) << why.toStdString();
        files = std::make_unique<testsupport::ScriptedFileDialog>();
        // The station sets' dialog works in the current folder.
        QDir::setCurrent(dir.path());
        run->msgs.shown.clear();
        return run->Main() != nullptr;
    }
    sim::AmpSim& Amp() { return run->Amp(); }
    int Station() const { return run->kind.servo ? 1 : 0; }
    QStringList Messages() const { return run->msgs.Numbers(); }

    // The window `name` that menu item (array, index) opens, as a click does.
    template <class W> W* Open(int array, int index, const char* name) {
        QAction* item = run->Main()->Item(array, index);
        EXPECT_TRUE(item && item->isEnabled()) << name << " from menu " << array << "," << index;
        if (!item || !item->isEnabled())
            return nullptr;
        item->trigger();
        ProgramRun::Settle();
        window = qobject_cast<W*>(platform::WindowFind(QString::fromLatin1(name)));
        return qobject_cast<W*>(window.data());
    }
    // File item `item` (0 Open, 1 Save) with the window of the kind made the
    // active one first, as a click on it does, and the dialog answered `path`.
    void File(int item, const QString& path) {
        Activate(window);
        QAction* a = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                a = run->Main()->Item(1, item);
                return a && a->isEnabled();
            },
            30000);
        ASSERT_TRUE(a && a->isEnabled()) << "File item " << item << " is off";
        files->Answer(path);
        a->trigger();
        ProgramRun::Settle();
    }
    void Save(const QString& path) {
        if (GetParam().save)
            GetParam().save(*this, path);
        else
            File(1, path);
    }
    void Load(const QString& path) {
        if (GetParam().open)
            GetParam().open(*this, path);
        else
            File(0, path);
    }
    void Click(QAbstractButton* b) {
        ASSERT_TRUE(b && b->isEnabled());
        b->click();
        ProgramRun::Settle();
    }

    std::unique_ptr<ProgramRun> run;
    std::unique_ptr<testsupport::ScriptedFileDialog> files;
    QPointer<QWidget> window;
    QTemporaryDir dir;
    QString cwd_ = QDir::currentPath();
};

// ---- parameter lists ----------------------------------------------------------

// Every parameter of the amplifier's list at the end of its range (the "min-max"
// text the list shows) whose text is the longer (`widest`), or at the other.
void ParametersAtTheirEnds(FileKinds& f, const QTableWidget* g, int firstRow, int rangeCol,
                           bool widest) {
    for (int r = firstRow; g && r < g->rowCount(); ++r) {
        bool ok = false;
        const int no = CellText(g, r, 0).trimmed().toInt(&ok);
        QString range = CellText(g, r, rangeCol).trimmed();
        sim::Item it;
        if (!ok || range.isEmpty() || !f.Amp().GetParam(f.Station(), no, it))
            continue;
        const bool hex = range.endsWith('h');
        if (hex)
            range.chop(1);
        const qsizetype cut = range.indexOf('-', 1);
        if (cut < 0)
            continue;
        const QString lo = range.left(cut), hi = range.mid(cut + 1);
        const bool loWider = lo.size() > hi.size();
        QString end = loWider == widest ? lo : hi;
        qint64 v = 0;
        if (hex) {
            v = end.toLongLong(&ok, 16);
        } else {
            end.remove('.').remove(',');
            v = end.toLongLong(&ok);
        }
        if (!ok)
            continue;
        it.raw = quint32(v) & 0xFFFFFFu;
        f.Amp().SetParam(f.Station(), no, it);
    }
}

FileKind ParameterList(const char* name, Kind k, int menuIndex, const char* ext) {
    auto list = [](FileKinds& f) { return qobject_cast<ssparams::paramet_frm*>(f.window.data()); };
    auto readAll = [list](FileKinds& f) { f.Click(list(f)->Command1[2]); };
    return {name,
            k,
            ext,
            [=](FileKinds& f) -> QWidget* {
                auto* w = f.Open<ssparams::paramet_frm>(6, menuIndex, "paramet_frm");
                if (!w)
                    return nullptr;
                readAll(f); // the names and ranges
                ParametersAtTheirEnds(f, w->Grid1, 1, 4, true);
                readAll(f);
                return w;
            },
            [list](FileKinds& f) { return GridRows(list(f)->Grid1, 1, 5); },
            [=](FileKinds& f) {
                ParametersAtTheirEnds(f, list(f)->Grid1, 1, 4, false);
                readAll(f);
            },
            {},
            {}};
}

// ---- the multi-station window's station sets ----------------------------------

// File item `item` of the multi-station window, with `script` run on the
// station-set dialog once it is up (it is modal).
void WithSetDialog(FileKinds& f, int item,
                   const std::function<void(ssfiles::parasv_frm&)>& script) {
    EXPECT_TRUE(testsupport::WithModal<ssfiles::parasv_frm>(QStringLiteral("parasv_frm"), script,
                                                            [&] { f.File(item, QString()); }))
        << "the station-set dialog did not come up";
}

void ClickSetColumn(ssfiles::parasv_frm& d, int col) {
    QTableWidget* g = d.MSFlexGrid1;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                      g->visualRect(g->model()->index(2, col)).center());
}

FileKind StationSets() {
    auto win = [](FileKinds& f) { return qobject_cast<ssparams::parasta_frm*>(f.window.data()); };
    auto readAll = [win](FileKinds& f) { f.Click(win(f)->Command1[2]); };
    return {"station sets (multi-station window, .pri)",
            {12, 0, true},
            "pri",
            [=](FileKinds& f) -> QWidget* {
                auto* w = f.Open<ssparams::parasta_frm>(6, 5, "parasta_frm");
                if (!w)
                    return nullptr;
                f.Click(w->Command3[4]); // the stations on the line
                readAll(f);
                ParametersAtTheirEnds(f, w->MSFlexGrid1, 2, 3, true);
                readAll(f);
                return w;
            },
            [win](FileKinds& f) { return GridRows(win(f)->MSFlexGrid1, 2, 5); },
            [=](FileKinds& f) {
                ParametersAtTheirEnds(f, win(f)->MSFlexGrid1, 2, 3, false);
                readAll(f);
            },
            // Column 1 saved under the name the dialog offers, then the file
            // renamed to the test's.
            [](FileKinds& f, const QString& path) {
                const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);
                WithSetDialog(f, 1, [](ssfiles::parasv_frm& d) {
                    ClickSetColumn(d, 1);
                    d.Command3->click();
                });
                QStringList made = QDir(f.dir.path()).entryList(QDir::Files);
                for (const QString& b : before)
                    made.removeAll(b);
                ASSERT_EQ(made.size(), 1) << "messages: " << f.Messages().join(' ').toStdString();
                QFile::remove(path);
                ASSERT_TRUE(QFile::rename(f.dir.filePath(made[0]), path));
            },
            // The file put on column 1 with digit key 1 and read.
            [](FileKinds& f, const QString& path) {
                WithSetDialog(f, 0, [&](ssfiles::parasv_frm& d) {
                    const auto found =
                        d.File1->findItems(QFileInfo(path).fileName(), Qt::MatchExactly);
                    ASSERT_EQ(found.size(), 1)
                        << "listed with " << d.Combo1->currentText().toStdString();
                    d.File1->setCurrentItem(found.first());
                    d.File1->setFocus();
                    QTest::keyClick(d.File1, Qt::Key_1);
                    ClickSetColumn(d, 1);
                    d.Command3->click();
                });
            }};
}

// ---- the values at the alarm ---------------------------------------------------

FileKind AlarmValues() {
    auto page = [](FileKinds& f) { return qobject_cast<monitor::alarmdsp_frm*>(f.window.data()); };
    // Item 0 at the widest its 9-byte field holds, the most negative, and
    // values with decimals.
    auto alarm = [page](FileKinds& f, quint32 item0) {
        f.Amp().SetMoniRipple(f.Station(), false);
        f.Amp().RaiseAlarm(f.Station(), 0);
        f.Amp().SetMoniValue(f.Station(), 0, item0);
        f.Amp().SetMoniValue(f.Station(), 1, quint32(-99999999));
        f.Amp().SetMoniValue(f.Station(), 3, 0x7B);
        f.Amp().SetMoniValue(f.Station(), 6, 0xFFFFFFFB);
        f.Amp().RaiseAlarm(f.Station(), 0x16);
        f.Click(page(f)->Command1[0]);
    };
    return {"values at the alarm (.amo)",
            {10},
            "amo",
            [=](FileKinds& f) -> QWidget* {
                auto* w = f.Open<monitor::alarmdsp_frm>(4, 2, "alarmdsp_frm");
                if (w)
                    alarm(f, 999999999);
                return w;
            },
            [page](FileKinds& f) {
                QStringList out;
                const auto* w = page(f);
                for (size_t n = 0; n < w->Label1.size(); ++n)
                    out << w->Label1[n]->text() + '|' + w->Label2[n]->text() + '|' +
                               w->Label3[n]->text();
                return out;
            },
            [=](FileKinds& f) { alarm(f, 7); },
            {},
            {}};
}

// ---- test-operation programs ---------------------------------------------------

// The program editor opened from its button, `lines` typed key by key, OK.
void TypeTestProgram(FileKinds& f, const QStringList& lines) {
    auto* w = qobject_cast<testop::prgope_frm*>(f.window.data());
    f.Click(w->Command1[2]);
    auto* ed = qobject_cast<testop::prgedit_frm*>(platform::WindowFind("prgedit_frm"));
    ASSERT_TRUE(ed);
    ASSERT_TRUE(testsupport::RetypeText(f.run->Main(), ed->Text1, lines, true));
    f.Click(ed->Command1[3]);
}

FileKind TestPrograms() {
    return {"test-operation programs (.prg)",
            {10},
            "prg",
            [](FileKinds& f) -> QWidget* {
                auto* w = f.Open<testop::prgope_frm>(7, 4, "prgope_frm");
                if (w)
                    TypeTestProgram(f, {"TIMES(99)", "SPN(9999)", "STC(50000)", "MOV(-9999999)",
                                        "SYNC(31)", "TIM(50)", "MOV(9999999)"});
                return w;
            },
            [](FileKinds& f) {
                const auto* w = qobject_cast<testop::prgope_frm*>(f.window.data());
                QStringList l;
                for (int i = 0; i < w->List1->count(); ++i)
                    l << w->List1->item(i)->text();
                return l;
            },
            [](FileKinds& f) { TypeTestProgram(f, {"SPN(1)"}); },
            {},
            {}};
}

// ---- positioning programs ------------------------------------------------------

// Program p's editor (0 = program 1), chosen in the program box by key and
// opened with its button, `lines` typed and left unchecked.
void TypePositioning(FileKinds& f, int p, const QStringList& lines) {
    auto* w = qobject_cast<ssprog::prgope2_frm*>(f.window.data());
    w->Combo1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->Combo1, Qt::Key_Home);
    for (int k = 0; k < p; ++k)
        QTest::keyClick(w->Combo1, Qt::Key_Down);
    f.Click(w->Command1[2]);
    ssprog::prgedit2_frm* ed = ssprog::PrgEditors().Editor(p);
    ASSERT_TRUE(ed);
    testsupport::RetypeText(f.run->Main(), ed->Text1, lines, false);
    // Checked: the program as typed becomes the program held.
    f.Click(ed->Command1[3]);
    QStringList errors;
    if (ssprog::PrgEditors().IsOpen(p))
        for (int i = 0; i < ed->List1->count(); ++i)
            errors << ed->List1->item(i)->text();
    EXPECT_FALSE(ssprog::PrgEditors().IsOpen(p))
        << "the check refused program " << p + 1 << ": " << f.Messages().join(' ').toStdString()
        << errors.join(" / ").toStdString();
}

FileKind PositioningPrograms() {
    return {"positioning programs (.pgf)",
            {14, 1},
            "pgf",
            [](FileKinds& f) -> QWidget* {
                auto* w = f.Open<ssprog::prgope2_frm>(10, 0, "prgope2_frm");
                if (!w)
                    return nullptr;
                TypePositioning(
                    f, 0,
                    {"SPN(1)", "STC(1)", "MOVI(-999999)", "MOVIA(999999)", "MOV(R256)", "stop"});
                // The rest of the program memory in the last program, its
                // STOP the last step.
                QStringList full(112, QStringLiteral("TIM(1)"));
                full << QStringLiteral("STOP");
                TypePositioning(f, 15, full);
                return w;
            },
            [](FileKinds&) {
                // The programs held, each ending its last line (as every save
                // writes it).
                QStringList out;
                for (const ssprog::PrgRec& r : ssprog::Prg().PrgStore)
                    out << (r.CommText.endsWith("\r\n") ? r.CommText : r.CommText + "\r\n");
                return out;
            },
            [](FileKinds& f) {
                const QString other = f.dir.filePath("other.pgf");
                Spit(other, "TIM(2)\r\nSTOP\r\n");
                f.File(0, other);
            },
            {},
            {}};
}

// ---- point tables --------------------------------------------------------------

// Clicks cell (r, c) of the point table and types `text` and Enter.
void TypePoint(FileKinds& f, int r, int c, const QString& text) {
    auto* w = qobject_cast<ssprog::poszq5k_frm*>(f.window.data());
    testsupport::ActivateAndFocus(f.run->Main());
    testsupport::TypeIntoCell(w->Grid1, r, c, w->Text1, text);
}

FileKind PointTables() {
    return {"point tables (.ptb)",
            {14, 1},
            "ptb",
            [](FileKinds& f) -> QWidget* {
                auto* w = f.Open<ssprog::poszq5k_frm>(9, 0, "poszq5k_frm");
                if (!w)
                    return nullptr;
                const int last = w->Grid1->rowCount() - 1;
                const struct {
                    int row, col;
                    const char* typed;
                } cells[] = {{1, 1, "-999.999"}, {1, 2, "5175"},       {1, 3, "20000"},
                             {1, 6, "3"},        {last, 1, "999.999"}, {last, 4, "20000"},
                             {last, 5, "20000"}};
                for (const auto& c : cells)
                    TypePoint(f, c.row, c.col, QString::fromLatin1(c.typed));
                return w;
            },
            [](FileKinds& f) {
                return GridRows(qobject_cast<ssprog::poszq5k_frm*>(f.window.data())->Grid1, 1, 7);
            },
            [](FileKinds& f) { TypePoint(f, 1, 1, "1"); },
            {},
            {}};
}

// ---- device assignments --------------------------------------------------------

// What the pin window shows (slot and device of each pin row, as a user
// reads them) and the values the tables would write.
QStringList Assignment(FileKinds& f) {
    const devassign::DevState& d = devassign::Dev();
    QStringList out;
    auto values = [&](const auto& table) {
        for (const devassign::DevPinRec& p : table)
            out << QStringLiteral("%1=%2").arg(p.ParaNo).arg(p.ParaValue);
    };
    values(d.DiPinIfu);
    values(d.DoPinIfu);
    values(d.DiPinExt);
    values(d.DoPinExt);
    for (const devassign::AutoOnRec& a : d.AutoOnTbl)
        out << a.AutoParaNo + '=' + a.AutoFlag[0] + a.AutoFlag[1] + a.AutoFlag[2];
    for (const devassign::AutoDevRec& a : d.InDevAuto)
        out << a.AutoPara + '=' + a.AutoState;
    out << d.OptParaHead;
    auto* pin = qobject_cast<devassign::FUNCDEV2_frm*>(f.window.data());
    if (!pin)
        return out;
    out << QString::number(pin->Option1[0]->isChecked());
    static const QRegularExpression rows(QStringLiteral("^Label[1-6]\\("));
    QList<QLabel*> labels = pin->findChildren<QLabel*>(rows);
    std::sort(labels.begin(), labels.end(),
              [](QLabel* a, QLabel* b) { return a->objectName() < b->objectName(); });
    for (QLabel* l : labels)
        out << l->objectName() + ' ' + l->text();
    return out;
}

// The first and last assignment parameters of each group at the widest
// values they carry: slot F and the last devices of the list (type 12), the
// last devices paired (type 14), every automatic-ON flag on. No device sits
// on two of these pins: an assignment in conflict is marked on loading.
void AssignmentAtItsEnds(FileKinds& f) {
    const devassign::DevState& d = devassign::Dev();
    auto last = [](const std::vector<devassign::FuncDevRec>& l, size_t k) {
        return l.at(l.size() - 1 - k).DevCode;
    };
    const QString in = last(d.InDevList, 0), out = last(d.OutDevList, 0);
    const QString in2 = last(d.InDevList, 1), in3 = last(d.InDevList, 2),
                  in4 = last(d.InDevList, 3), out2 = last(d.OutDevList, 1);
    auto set = [&](int no, const QString& hex) {
        sim::Item it;
        if (f.Amp().GetParam(f.Station(), no, it)) {
            it.raw = hex.toUInt(nullptr, 16);
            f.Amp().SetParam(f.Station(), no, it);
        }
    };
    using devassign::FuncDevNo;
    if (f.run->kind.type == 12) {
        set(FuncDevNo(1), "F0" + in);
        if (FuncDevNo(2) > FuncDevNo(1))
            set(FuncDevNo(2), "F0" + in2);
        set(FuncDevNo(3), "F0" + out);
        set(FuncDevNo(4), "F0" + out2);
        for (int n = FuncDevNo(5); n <= FuncDevNo(6); ++n)
            set(n, "0111");
    } else {
        set(FuncDevNo(1), in + in2);
        set(FuncDevNo(2), in3 + in4);
        set(FuncDevNo(3), out + out2);
        for (int n = FuncDevNo(5); n <= FuncDevNo(6); ++n)
            set(n, "FFFF");
    }
}

FileKind Assignments(const char* name, Kind k) {
    return {name,
            k,
            "prd",
            [](FileKinds& f) -> QWidget* {
                // The opening's question whether to read the amplifier: Yes.
                f.run->msgs.answer = [](const platform::MessageRequest& m) {
                    return m.number == "0166" || m.number == "0193" ? int(platform::IdYes) : 0;
                };
                auto* pin = f.Open<devassign::FUNCDEV2_frm>(6, 6, "FUNCDEV2_frm");
                f.run->msgs.answer = nullptr;
                if (!pin)
                    return nullptr;
                AssignmentAtItsEnds(f);
                f.Click(pin->Command1[0]); // read again
                return pin;
            },
            Assignment,
            [](FileKinds& f) {
                // The initial values replace what was read.
                f.Click(qobject_cast<devassign::FUNCDEV2_frm*>(f.window.data())->Command1[3]);
            },
            {},
            {}};
}

// ---- graph files ---------------------------------------------------------------

// A graph record of type 10 at the extremes of its fields: the most samples
// a record holds, reals of fifteen significant digits from very small to
// very large and of both signs, the digital fields at their 16-bit limits,
// the trigger position at its top.
QByteArray GraphAtItsEnds() {
    QByteArray out =
        "GRAPH2_FILE,10\r\n32767\r\nPress 3\r\nSV10\r\nMotor speed\r\nSpeed command\r\n"
        "ZSP\r\n----\r\n----\r\n----\r\nMotor speed\r\n1000 r/min\r\n#TRUE#\r\n1\r\n"
        "#TRUE#\r\n-123456789.012345\r\n90\r\n100\r\n1,0,1,-1,-1,-1\r\n"
        "\"r/min/div\",\"r/min/div\"\r\n10\t20\t50\t100\r\n10\t\t50\r\n";
    const char* reals[] = {"-999999999999999", "1.23456789012345E-300", "999999999999999",
                           "-1.5E-07",         "0.333333333333333",     "-123456.789012345"};
    for (int n = 0; n < 32767; ++n)
        out += QByteArray::number(n) + "," + reals[n % 6] + "," + reals[(n + 3) % 6] + "," +
               (n % 2 ? "-32768" : "32767") + ",0,1,0\r\n";
    return out;
}

FileKind GraphFiles() {
    return {"graph files (.gpf)",
            {10},
            "gpf",
            [](FileKinds& f) -> QWidget* {
                auto* w = f.Open<graph::graph2_frm>(3, 3, "graph2_frm");
                if (!w)
                    return nullptr;
                const QString ends = f.dir.filePath("ends.gpf");
                Spit(ends, GraphAtItsEnds());
                f.File(0, ends);
                return w;
            },
            [](FileKinds& f) {
                auto* w = qobject_cast<graph::graph2_frm*>(f.window.data());
                const graph::clsGraph2& m = *w->m_clsGraph2;
                QStringList s;
                s << QString::number(m.BuffSize()) << QString::number(m.TrigSrc)
                  << QString::number(m.TrigPos) << QString::number(m.AChSel[0])
                  << w->LblCh[0]->text() << w->txtHardName->text() << w->CmbYDiv(0)->itemText(0)
                  << QString::number(m.GraphDataOK);
                for (int i = 0; i < m.BuffSize(); ++i)
                    s << QString::number(m.TimeSum(i), 'g', 17) + ' ' +
                             QString::number(m.ACh(0, i), 'g', 17) + ' ' +
                             QString::number(m.ACh(1, i), 'g', 17) + ' ' +
                             QString::number(m.DCh(0, i));
                return s;
            },
            [](FileKinds& f) {
                const QString other = f.dir.filePath("other.gpf");
                Spit(other,
                     "GRAPH2_FILE,10\r\n1\r\nPress 3\r\nSV10\r\nMotor speed\r\nSpeed command\r\n"
                     "ZSP\r\n----\r\n----\r\n----\r\nMotor speed\r\n1000 r/min\r\n#TRUE#\r\n1\r\n"
                     "#TRUE#\r\n1000\r\n50\r\n50\r\n1,0,1,-1,-1,-1\r\n"
                     "\"r/min/div\",\"r/min/div\"\r\n10\t20\r\n10\r\n0,0,0,0,0,0,0\r\n");
                f.File(0, other);
            },
            {},
            {}};
}

// ---- analyser results ----------------------------------------------------------

FileKind AnalyserResults() {
    return {
        "analyser results (.hgf)",
        {10},
        "hgf",
        [](FileKinds& f) -> QWidget* {
            auto* s = f.Open<analyser::macana_frm>(8, 0, "macana_frm");
            if (!s)
                return nullptr;
            // A result at the extremes of its fields, as the analysis,
            // the gain search or the simulation leave one, in a file.
            analyser::AnaState& a = analyser::Ana();
            sslink::SysState& sys = sslink::Sys();
            analyser::AnaSettingsReset();
            sys.AnaMagd[0] = sys.AnaPhad[0] = sys.AnaWd[0] = 1;
            sys.AnaMagd[1] = sys.AnaPhad[1] = sys.AnaWd[1] = 300;
            for (int i = 2; i < 302; ++i) {
                sys.AnaWd[size_t(i)] = 0.1 * std::pow(10.0, (i - 2) * 4.85 / 299);
                sys.AnaMagd[size_t(i)] = i % 2 ? -1.797693134e308 : 123.456789;
                sys.AnaPhad[size_t(i)] = i % 2 ? -4.9e-324 : -359.99;
            }
            for (int i = 2; i < 258; ++i)
                a.AnaTm222[size_t(i)] = i % 2 ? -7036874.4177664 : 0.123456;
            a.AnaJm = 2147483.647;
            a.AnaJe = -2.5e-300;
            a.AnaWp1 = -123456789.0;
            a.AnaWz1 = 1e-310;
            a.AnaFileInt1 = -32768;
            a.AnaFileInt2 = 32767;
            a.AnaDend[137] = -1.2345678901234e-300;
            a.AnaNumd[2] = 9.87654321098765e+299;
            a.AnaAmpId = "53494D31";
            a.AnaMotName = QString(49, 'x') + 'Z';
            a.AnaExcAmp = 100;
            const QString ends = f.dir.filePath("ends.hgf");
            Spit(ends, analyser::HgfRecords(nullptr));
            analyser::AnaStateReset();
            sys.AnaMagd = {};
            sys.AnaPhad = {};
            sys.AnaWd = {};
            f.File(0, ends);
            return s;
        },
        [](FileKinds& f) {
            const analyser::AnaState& a = analyser::Ana();
            const sslink::SysState& sys = sslink::Sys();
            auto* s = qobject_cast<analyser::macana_frm*>(f.window.data());
            QStringList out = {s->Text1[0]->text(), s->Text1[1]->text(), a.AnaMotName, a.AnaAmpId};
            for (double v : {a.AnaJm, a.AnaJe, a.AnaWp1, a.AnaWz1, a.AnaDend[137], a.AnaNumd[2],
                             double(a.AnaFileInt1), double(a.AnaFileInt2)})
                out << QString::number(v, 'g', 17);
            for (int i = 0; i < 302; ++i)
                out << QString::number(sys.AnaWd[size_t(i)], 'g', 17) + ' ' +
                           QString::number(sys.AnaMagd[size_t(i)], 'g', 17) + ' ' +
                           QString::number(sys.AnaPhad[size_t(i)], 'g', 17);
            for (int i = 2; i < 258; ++i)
                out << QString::number(a.AnaTm222[size_t(i)], 'g', 17);
            return out;
        },
        [](FileKinds& f) {
            analyser::Ana().AnaJe = 42;
            analyser::Ana().AnaMotName = QStringLiteral("SM-A10");
            sslink::Sys().AnaMagd[5] = 1;
            (void)f;
        },
        {},
        {}};
}

// ---- the settings set ----------------------------------------------------------

// The settings the program runs with, and the system setting window's
// choices as it shows them when it opens (it is closed again).
QStringList SettingsShown(FileKinds& f) {
    platform::WindowUnload(platform::WindowFind("sysset_frm"));
    auto* w = f.Open<mainwin::sysset_frm>(2, 0, "sysset_frm");
    QStringList out;
    for (int i = 0; i < 5 && w; ++i)
        out << w->Combo1[size_t(i)]->currentText();
    const sslink::SysState& s = sslink::Sys();
    out << QString::number(s.AmpType) << QString::number(s.ModelVariant)
        << QString::number(s.BaudNo) << s.UnitStaNo;
    platform::WindowUnload(w);
    ProgramRun::Settle();
    f.window = f.run->Main();
    return out;
}

// The system setting window from its menu item, saved with OK ("0165":
// OK): with `choose` the multi-axis unit, the fastest baud rate, the last port
// and the last unit station (or the first of each) chosen first, else as it
// shows what the start-up read. The start-up then reads the set again.
void SaveSettings(FileKinds& f, bool choose, bool ends = true) {
    platform::WindowUnload(platform::WindowFind("sysset_frm"));
    auto* w = f.Open<mainwin::sysset_frm>(2, 0, "sysset_frm");
    ASSERT_TRUE(w);
    if (choose) {
        w->Choose(0, w->Combo1[0]->findText("DV4-M Multi-Axis Unit"));
        for (int i : {1, 2, 3})
            w->Choose(i, ends ? w->Combo1[size_t(i)]->count() - 1 : 0);
    }
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    ProgramRun::Settle();
    f.window = f.run->Main();
}

QByteArray SettingsFiles(FileKinds& f) {
    QByteArray all;
    for (const char* n : {"sysfix.dat", "stafix.dat", "autoope.dat"})
        all += Bytes(f.run->SysPath() + n) + '|';
    return all;
}

FileKind SettingsSet() {
    return {"the settings set (sysfix.dat, stafix.dat, autoope.dat)",
            {12},
            "set",
            [](FileKinds& f) -> QWidget* {
                // Every port leads to the simulated amplifier.
                QSettings reg(QString::fromLocal8Bit(qgetenv("SERVOSTAT_REGISTRY")),
                              QSettings::IniFormat);
                const QString slave = reg.value("Ports/COM1").toString();
                for (int n = 1; n <= 10; ++n)
                    reg.setValue(QStringLiteral("Ports/COM%1").arg(n), slave);
                reg.sync();
                SaveSettings(f, true, true);
                return f.run->Main();
            },
            SettingsShown,
            [](FileKinds& f) { SaveSettings(f, true, false); },
            // Saved by the window as it shows the settings, the set then
            // copied aside.
            [](FileKinds& f, const QString& path) {
                SaveSettings(f, false);
                Spit(path, SettingsFiles(f));
            },
            // The set put back in place and read by the start-up as it
            // starts again.
            [](FileKinds& f, const QString& path) {
                const QList<QByteArray> parts = Bytes(path).split('|');
                ASSERT_GE(parts.size(), 3);
                const char* names[] = {"sysfix.dat", "stafix.dat", "autoope.dat"};
                for (int i = 0; i < 3; ++i)
                    Spit(f.run->SysPath() + names[i], parts[i]);
                platform::WindowUnload(platform::WindowFind("sysset_frm"));
                sslink::Sys().ReEntry = true;
                sslink::commun_frm::Get().Comm1().close();
                ASSERT_EQ(sslink::Main(), sslink::MainResult::GoOn);
                ProgramRun::Settle();
                f.window = f.run->Main();
            }};
}

std::vector<FileKind> AllFileKinds() {
    return {
        ParameterList("parameter list type 1 (.prm)", {1}, 0, "prm"),
        ParameterList("parameter list type 7 (.prm)", {7}, 0, "prm"),
        ParameterList("parameter list type 10 (.prm)", {10}, 0, "prm"),
        ParameterList("parameter list type 10 variant 1 (.prm)", {10, 1}, 0, "prm"),
        ParameterList("parameter list type 10 variant 2 (.prm)", {10, 2}, 0, "prm"),
        ParameterList("parameter list type 12 (.pri)", {12}, 4, "pri"),
        ParameterList("parameter list type 14 (.prm)", {14}, 0, "prm"),
        ParameterList("parameter list type 14 variant 1 (.prm)", {14, 1}, 0, "prm"),
        ParameterList("parameter list type 14 variant 2 (.prm)", {14, 2}, 0, "prm"),
        StationSets(),
        AlarmValues(),
        TestPrograms(),
        PositioningPrograms(),
        PointTables(),
        Assignments("device assignment type 12 (.prd)", {12}),
        Assignments("device assignment type 14 (.prd)", {14}),
        Assignments("device assignment type 14 variant 2 (.prd)", {14, 2}),
        GraphFiles(),
        AnalyserResults(),
        SettingsSet(),
    };
}

std::string KindName(const ::testing::TestParamInfo<FileKind>& info) {
    std::string n;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            n += *c;
    return n;
}

// Saved at the extremes of its fields, changed, opened again: the window
// shows what it showed when it was saved, no message came, and what was read
// saves again to the same bytes.
TEST_P(FileKinds, SavedAtTheirExtremesTheyOpenAgainAsTheyWere) {
    const FileKind& k = GetParam();
    ASSERT_TRUE(Start(k.kind));
    ASSERT_TRUE(k.fill(*this)) << "messages: " << Messages().join(' ').toStdString();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList shown = k.shown(*this);
    ASSERT_FALSE(shown.isEmpty());
    run->msgs.shown.clear();

    const QString path = dir.filePath(QStringLiteral("saved.") + k.ext);
    Save(path);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(QFile::exists(path)) << "messages: " << Messages().join(' ').toStdString();
    const QByteArray saved = Bytes(path);

    k.change(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(k.shown(*this), shown) << "the change changed nothing";
    run->msgs.shown.clear();
    Load(path);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(k.shown(*this), shown);

    const QString again = dir.filePath(QStringLiteral("again.") + k.ext);
    Save(again);
    EXPECT_EQ(Bytes(again), saved) << "what was read saves again as it was read";
    if (!k.save) {
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(' ').toStdString();
    }
}

// Save with a name ending in "." against a file of the name the default
// extension makes ("x." against "x..prm"): the overwrite question names the
// file written; Cancel keeps it (the dialog comes again, cancelled there).
TEST_P(FileKinds, TheOverwriteQuestionNamesThePathWritten) {
    const FileKind& k = GetParam();
    if (k.save)
        GTEST_SKIP() << "saved through a dialog of its own";
    ASSERT_TRUE(Start(k.kind));
    ASSERT_TRUE(k.fill(*this));
    ASSERT_FALSE(HasFatalFailure());
    const QString written = dir.filePath(QStringLiteral("x..") + k.ext);
    Spit(written, "kept");
    run->msgs.shown.clear();
    run->msgs.answer = [](const platform::MessageRequest& m) {
        return m.number == "0126" ? int(platform::IdCancel) : 0;
    };
    const qsizetype asked = files->asked.size();
    File(1, dir.filePath("x."));
    run->msgs.answer = nullptr;
    EXPECT_EQ(Messages(), QStringList{"0126"});
    EXPECT_TRUE(run->msgs.shown.value(0).text.endsWith(written))
        << run->msgs.shown.value(0).text.toStdString();
    EXPECT_EQ(files->asked.size(), asked + 2) << "the dialog comes again after Cancel";
    EXPECT_EQ(Bytes(written), "kept");
}

// A damaged file of each kind the program reads, opened through the File
// menu: one message, "0242" (the file's fault, not the program's), naming
// the place in the file, what is wrong there and the file, and the window
// shows what it showed. Before, all but the graph files read "An unexpected
// error occurred" ("0039"), and the positioning programs "could not be read
// or written" ("0012") without a line.
TEST_P(FileKinds, ADamagedFileIsRefusedNamingThePlaceAndTheFile) {
    const FileKind& k = GetParam();
    const struct {
        const char* ext;
        QByteArray (*damage)(const QByteArray& saved);
        const char* said; // in the message, before the file's path
    } damaged[] = {
        // A record cut short: the file ends inside its last record.
        {"amo", [](const QByteArray& b) { return b.left(b.size() - 5); },
         "\r\nThe file ends inside record "},
        {"ptb", [](const QByteArray& b) { return b.left(b.size() - 5); },
         ": the file ends inside the record"},
        {"prd", [](const QByteArray& b) { return b.left(b.size() - 5); },
         " is cut or does not end in CR LF"},
        {"hgf", [](const QByteArray& b) { return b.left(b.size() - 5); },
         "\r\nLine 960: not a record of 56 characters"},
        {"gpf", [](const QByteArray& b) { return b.left(b.size() - 5); },
         " has fewer values than it must hold"},
        // A number beyond any the reader takes, on the first line.
        {"prg", [](const QByteArray& b) { return "TIM(40000)\r\n" + b; },
         "\r\nLine 1: the number of \"TIM(40000)\" is too large"},
        {"pgf", [](const QByteArray& b) { return "MOV(4294967296)\r\n" + b; },
         "\r\nLine 1: a number beyond 32 bits in \"MOV(4294967296)\""},
    };
    const auto* c = std::find_if(std::begin(damaged), std::end(damaged),
                                 [&](const auto& d) { return QLatin1String(d.ext) == k.ext; });
    if (c == std::end(damaged) || k.open)
        GTEST_SKIP() << "no damaged file of this kind in the table";
    ASSERT_TRUE(Start(k.kind));
    ASSERT_TRUE(k.fill(*this)) << "messages: " << Messages().join(' ').toStdString();
    ASSERT_FALSE(HasFatalFailure());
    const QString good = dir.filePath(QStringLiteral("good.") + k.ext);
    Save(good);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QFile::exists(good));
    const QStringList shown = k.shown(*this);
    const QString path = dir.filePath(QStringLiteral("damaged.") + k.ext);
    Spit(path, c->damage(Bytes(good)));
    run->msgs.shown.clear();
    Load(path);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Messages(), QStringList{"0242"});
    const QString text = run->msgs.shown[0].text;
    EXPECT_TRUE(text.startsWith("The file was not read")) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(c->said))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" (" + path + ")")) << text.toStdString();
    EXPECT_EQ(k.shown(*this), shown);
}

INSTANTIATE_TEST_SUITE_P(Every, FileKinds, ::testing::ValuesIn(AllFileKinds()), KindName);

} // namespace
