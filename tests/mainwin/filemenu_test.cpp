// File menu: the active window chooses the file type, label and routine;
// saves replace the old file only when the new one is whole; cancel is
// silent; printer errors are reported.
#include "dispatchfixture.h"

#include "pdfwords.h"
#include "printdialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace mwtest {
namespace {

using sslink::StandInForm;

// Runs `f` on every event of the application.
class FilterOf : public QObject {
  public:
    explicit FilterOf(std::function<void(QObject*, QEvent*)> f) : f_(std::move(f)) {
        qApp->installEventFilter(this);
    }
    ~FilterOf() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        f_(o, e);
        return false;
    }

  private:
    std::function<void(QObject*, QEvent*)> f_;
};

class FileMenuTest : public DispatchTest {
  protected:
    void SetUp() override {
        DispatchTest::SetUp();
        OpenFor(10);
    }
    QString Make(const QString& name, const QByteArray& bytes = "OLD\r\n") {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    StandInForm* Stand(const QString& name) { return qobject_cast<StandInForm*>(Open(name)); }
    QString Text(const QString& form, const QString& control) {
        QWidget* w = platform::WindowFind(form);
        QWidget* c = w ? w->findChild<QWidget*>(control) : nullptr;
        if (auto* l = qobject_cast<QLabel*>(c))
            return l->text();
        if (auto* t = qobject_cast<QLineEdit*>(c))
            return t->text();
        return "<none>";
    }

    QTemporaryDir dir;
    ScriptedFileDialog dialog;
};

struct OpenRow {
    const char* active;
    int type;
    const char* filter;
    const char* ext;
    const char* routineOf; // window whose routine reads the file
    const char* label;     // control that shows the path ("" = none)
};
const OpenRow kOpen[] = {
    {"paramet_frm", 10, "*.prm|*.prm|All File|*.*", "prm", "paramet_frm", "Label7"},
    {"paramet_frm", 12, "*.pri|*.pri|All File|*.*", "pri", "paramet_frm", "Label7"},
    {"paramet_frm", 13, "*.pri|*.pri|All File|*.*", "pri", "paramet_frm", "Label7"},
    {"prgope_frm", 10, "*.prg|*.prg|All File|*.*", "prg", "prgope_frm", "Label4"},
    {"alarmdsp_frm", 10, "*.amo|*.amo|All File|*.*", "amo", "alarmdsp_frm", "Label5(1)"},
    {"macana_frm", 10, "*.hgf|*.hgf|All File|*.*", "hgf", "macana_frm", "Label2(0)"},
    {"bfgainsearch1_frm", 10, "*.hgf|*.hgf|All File|*.*", "hgf", "bfgainsearch1_frm", "Text1"},
    {"graph2_frm", 10, "*.gpf|*.gpf|All File|*.*", "gpf", "graph2_frm", "lblFileName"},
    {"msimu_frm", 10, "*.prm|*.prm|All File|*.*", "prm", "msimu_frm", ""},
    {"msimumot_frm", 10, "*.hgf|*.hgf|All File|*.*", "hgf", "msimumot_frm", "Text2"},
    {"FUNCDEV1_FRM", 12, "*.prd|*.prd|All File|*.*", "prd", "FUNCDEV2_frm", "Label17"},
    {"FUNCDEV2_frm", 14, "*.prd|*.prd|All File|*.*", "prd", "FUNCDEV2_frm", "Label17"},
    {"poszq5k_frm", 10, "*.ptb|*.ptb|All File|*.*", "ptb", "poszq5k_frm", "Label2"},
    {"prgope2_frm", 10, "*.pgf|*.pgf|All File|*.*", "pgf", "prgope2_frm", "Label2"},
};

TEST_F(FileMenuTest, OpenFollowsTheActiveWindow) {
    for (const OpenRow& r : kOpen) {
        SCOPED_TRACE(std::string(r.active) + " type " + std::to_string(r.type));
        sslink::Sys().AmpType = r.type;
        sslink::StandInLog().clear();
        dialog.asked.clear();
        Open("FUNCDEV2_frm"); // the device file routines live on the pin window
        Open(r.active);
        const QString path = Make(QStringLiteral("file.") + r.ext);
        dialog.Answer(path);
        ASSERT_TRUE(FileItem(0)) << "File item 0 is off";

        ASSERT_EQ(dialog.asked.size(), 1);
        EXPECT_FALSE(dialog.asked[0].save);
        EXPECT_TRUE(dialog.asked[0].hideReadOnly);
        EXPECT_EQ(dialog.asked[0].filter, r.filter);
        EXPECT_EQ(dialog.asked[0].defaultExt, r.ext);
        EXPECT_EQ(sslink::Sys().UserFilePath, path);
        EXPECT_EQ(sslink::StandInLog(),
                  QStringList{QStringLiteral("%1 Open %2").arg(r.routineOf, path)});
        if (*r.label) {
            EXPECT_EQ(Text(r.routineOf, r.label), path);
        }
        EXPECT_TRUE(msgs.shown.isEmpty());
        platform::WindowUnload(QString::fromLatin1(r.active));
    }
}

TEST_F(FileMenuTest, OpenOfParametersOnUnitTypeAddsPri) {
    sslink::Sys().AmpType = 12;
    Open("paramet_frm");
    Make("set.pri");
    dialog.Answer(dir.filePath("set")); // typed without an extension
    ASSERT_TRUE(FileItem(0)) << "File item 0 is off";
    EXPECT_EQ(sslink::Sys().UserFilePath, dir.filePath("set.pri"));
    EXPECT_EQ(sslink::StandInLog(), QStringList{"paramet_frm Open " + dir.filePath("set.pri")});
}

// The missing name is not taken as the path a later save would use: before,
// it stayed in `UserFilePath`. "0131" names it on a line of its own (before,
// it named no file).
TEST_F(FileMenuTest, OpenOfMissingFileSaysSoAndReadsNothing) {
    auto* page = Stand("paramet_frm");
    sslink::Sys().UserFilePath = dir.filePath("earlier.prm");
    dialog.Answer(dir.filePath("nothing.prm"));
    ASSERT_TRUE(FileItem(0)) << "File item 0 is off";
    ASSERT_EQ(msgs.Numbers(), QStringList{"0131"});
    EXPECT_EQ(msgs.shown[0].style, 48);
    EXPECT_TRUE(msgs.shown[0].text.endsWith("read.\r\n" + dir.filePath("nothing.prm")))
        << msgs.shown[0].text.toStdString();
    EXPECT_TRUE(page->Calls.isEmpty());
    EXPECT_EQ(Text("paramet_frm", "Label7"), "");
    EXPECT_EQ(sslink::Sys().UserFilePath, dir.filePath("earlier.prm"));

    // A cancel right after it is silent.
    msgs.shown.clear();
    ASSERT_TRUE(FileItem(0)) << "File item 0 is off";
    ASSERT_TRUE(FileItem(1)) << "File item 1 is off";
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_TRUE(page->Calls.isEmpty());
    EXPECT_EQ(dialog.asked.size(), 3);
}

TEST_F(FileMenuTest, FlagsFollowOnlyAReadThatSucceeded) {
    const struct {
        const char* form;
        bool fail;
        int anaFile, anaShown;
        bool refresh;
    } cases[] = {
        {"macana_frm", false, 1, 1, false},   {"macana_frm", true, 0, 0, false},
        {"msimumot_frm", false, 1, 0, false}, {"msimumot_frm", true, 0, 0, false},
        {"prgope2_frm", false, 0, 0, true},   {"prgope2_frm", true, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + (c.fail ? " failing" : ""));
        sslink::SysState& s = sslink::Sys();
        s.AnaFileFlag = s.AnaShownFlag = 0;
        s.PrgRefreshReq = {};
        auto* page = Stand(c.form);
        page->FailFile = c.fail;
        if (QWidget* t3 = page->findChild<QWidget*>("Text3"))
            t3->setEnabled(false);
        // The file the window holds before the read.
        const char* label = QLatin1String(c.form) == QLatin1String("macana_frm")    ? "Label2(0)"
                            : QLatin1String(c.form) == QLatin1String("prgope2_frm") ? "Label2"
                                                                                    : "Text2";
        if (auto* l = page->findChild<QLabel*>(label))
            l->setText("before.hgf");
        else if (auto* t = page->findChild<QLineEdit*>(label))
            t->setText("before.hgf");
        s.UserFilePath = "before.hgf";
        const QString path = Make("r.hgf");
        dialog.Answer(path);
        ASSERT_TRUE(FileItem(0)) << "File item 0 is off";
        // A failed read leaves the file name shown (and printed) and the
        // path a later save would take as they were; the new path used to
        // stay on screen.
        EXPECT_EQ(Text(c.form, label), c.fail ? QString("before.hgf") : path);
        EXPECT_EQ(s.UserFilePath, c.fail ? QString("before.hgf") : path);
        EXPECT_EQ(s.AnaFileFlag, c.anaFile);
        EXPECT_EQ(s.AnaShownFlag, c.anaShown);
        EXPECT_EQ(s.PrgRefreshReq[1], c.refresh);
        if (QLatin1String(c.form) == QLatin1String("macana_frm")) {
            EXPECT_EQ(page->findChild<QWidget*>("Text3")->isEnabled(), !c.fail);
        }
        platform::WindowUnload(page);
    }
}

TEST_F(FileMenuTest, GraphKeepsItsPreviousFileName) {
    Open("graph2_frm");
    platform::WindowFind("graph2_frm")->findChild<QLabel*>("lblFileName")->setText("old.gpf");
    const QString path = Make("new.gpf");
    dialog.Answer(path);
    ASSERT_TRUE(FileItem(0)) << "File item 0 is off";
    EXPECT_EQ(sslink::Sys().GraphPrevFile, "old.gpf");
    EXPECT_EQ(Text("graph2_frm", "lblFileName"), path);
}

TEST_F(FileMenuTest, GridPagesSwitchTheFileItemsAfterAReadOnly) {
    QStringList grids;
    mainwin::FileMenuHooksGet().FileMenuByGrid = [&](QWidget* form, const QString& grid) {
        grids << platform::WindowName(form) + "." + grid;
    };
    // A point table whose reader looks at the page's selector.
    bool comboDuringRead = true;
    sslink::FormTableSet("poszq5k_frm", {[] {
                                             auto* w = new platform::Form<QWidget>;
                                             (new QComboBox(w))->setObjectName("Combo1");
                                             return static_cast<QWidget*>(w);
                                         },
                                         [](QWidget*) { return true; },
                                         {[&](QWidget* w, const QString&) {
                                              comboDuringRead =
                                                  w->findChild<QComboBox*>("Combo1")->isEnabled();
                                              return true;
                                          },
                                          {},
                                          {}},
                                         {}});
    QWidget* page = Open("poszq5k_frm");
    dialog.Answer(Make("p.ptb"));
    ASSERT_TRUE(FileItem(0)) << "File item 0 is off";
    EXPECT_FALSE(comboDuringRead);
    EXPECT_TRUE(page->findChild<QComboBox*>("Combo1")->isEnabled());
    EXPECT_EQ(grids, QStringList{"poszq5k_frm.Grid1"});

    // The multi-station window reads through its own dialog, in read mode;
    // its File items are on once its dialogs are there (these log their
    // showing as the stand-ins do).
    for (const char* d : {"parasv_frm", "prdrumes_frm"})
        sslink::FormTableSet(QString::fromLatin1(d),
                             {[] { return static_cast<QWidget*>(new platform::Form<QWidget>); },
                              [n = QString::fromLatin1(d)](QWidget*) {
                                  sslink::StandInLog() << n + QStringLiteral(" Modal");
                                  return false;
                              },
                              {},
                              {}});
    Open("parasta_frm");
    sslink::Sys().ParaSvMode = 5;
    sslink::StandInLog().clear();
    ASSERT_TRUE(FileItem(0)) << "File item 0 is off";
    EXPECT_EQ(sslink::Sys().ParaSvMode, 0);
    EXPECT_EQ(sslink::StandInLog(), QStringList{"parasv_frm Modal"});
    EXPECT_EQ(grids.last(), "parasta_frm.MSFlexGrid1");
    ASSERT_TRUE(FileItem(1)) << "File item 1 is off";
    EXPECT_EQ(sslink::Sys().ParaSvMode, 1);
    ASSERT_TRUE(FileItem(2)) << "File item 2 is off";
    EXPECT_EQ(sslink::StandInLog().last(), "prdrumes_frm Modal");
    EXPECT_EQ(dialog.asked.size(), 1); // no common dialog for the multi-station window
}

TEST_F(FileMenuTest, SaveReplacesTheOldFileOnlyWhenTheNewOneIsWhole) {
    auto* page = Stand("paramet_frm");
    const QString path = Make("set.prm", "OLD CONTENTS\r\n");

    page->FailFile = true; // the writer stops halfway
    sslink::Sys().UserFilePath = dir.filePath("earlier.prm");
    dialog.Answer(path);
    ASSERT_TRUE(FileItem(1)) << "File item 1 is off";
    EXPECT_EQ(msgs.Numbers(), QStringList{"0126"}) << "replace the file that is there?";
    EXPECT_TRUE(msgs.shown[0].text.endsWith(path));
    EXPECT_EQ(Read(path), "OLD CONTENTS\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"set.prm"});
    ASSERT_EQ(dialog.asked.size(), 1);
    EXPECT_TRUE(dialog.asked[0].save);
    EXPECT_TRUE(dialog.asked[0].replaceOk);
    // A save that failed names no file it did not write: the window shows
    // the file name it showed before, and a later save takes the path it
    // took before (before, the failed path).
    EXPECT_EQ(Text("paramet_frm", "Label7"), QString());
    EXPECT_EQ(sslink::Sys().UserFilePath, dir.filePath("earlier.prm"));

    msgs.shown.clear();
    dialog.Answer(path);
    ASSERT_TRUE(FileItem(1)) << "File item 1 is off";
    EXPECT_EQ(Text("paramet_frm", "Label7"), path);
    EXPECT_EQ(Read(path), "paramet_frm\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"set.prm"});
    EXPECT_EQ(msgs.Numbers(), QStringList{"0126"});
    EXPECT_EQ(sslink::Sys().UserFilePath, path);
}

// The readers and writers report their own failures; of the errors that
// reach the menu only a printer error is shown (any other ends the command
// without a word, and the program goes on).
TEST_F(FileMenuTest, ErrorsOtherThanThePrintersShowNothing) {
    const struct {
        const char* what;
        int number; // 0: a plain exception
        QStringList shown;
    } cases[] = {
        {"printer error", 482, {"0039"}},
        {"a run-time error", 5, {}},
        {"a file error", 75, {}},
        {"an exception", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int number = c.number;
        auto raise = [number] {
            if (number == 0)
                throw std::runtime_error("unexpected");
            throw sslink::RunError(number, QStringLiteral("Failed"));
        };
        sslink::FormFileOps ops;
        ops.Save = [raise](QWidget*, const QString&) -> bool {
            raise();
            return true;
        };
        ops.Print = [raise](QWidget*) { raise(); };
        sslink::FormTableSet("alarmdsp_frm",
                             {[] { return static_cast<QWidget*>(new platform::Form<QWidget>); },
                              [](QWidget*) { return true; },
                              ops,
                              {}});
        Open("alarmdsp_frm");
        msgs.shown.clear();
        ASSERT_TRUE(FileItem(2)) << "File item 2 is off";
        EXPECT_EQ(msgs.Numbers(), c.shown);
        dialog.Answer(dir.filePath("a.amo"));
        ASSERT_TRUE(FileItem(1)) << "File item 1 is off";
        EXPECT_EQ(msgs.Numbers(), c.shown + c.shown) << "the save's error is treated alike";
        platform::WindowUnload("alarmdsp_frm");
    }
    // A writer that fails (here: into a folder that is not there) leaves
    // nothing behind and the menu adds nothing to its own report.
    auto* page = Stand("prgope_frm");
    msgs.shown.clear();
    dialog.Answer(dir.filePath("no/such/folder/p.prg"));
    ASSERT_TRUE(FileItem(1)) << "File item 1 is off";
    EXPECT_EQ(page->Calls.size(), 1);
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

TEST_F(FileMenuTest, SaveWithoutAWriterTouchesNothing) {
    for (const char* form : {"bfgainsearch1_frm", "msimu_frm", "msimumot_frm", "msimGraph_frm"}) {
        SCOPED_TRACE(form);
        Open(form);
        const QString path = Make("keep.prm");
        dialog.Answer(path);
        EXPECT_FALSE(FileItem(1)) << "Save is on without a writer";
        EXPECT_EQ(Read(path), "OLD\r\n");
        EXPECT_TRUE(dialog.asked.isEmpty());
        dialog.asked.clear();
        platform::WindowUnload(QString::fromLatin1(form));
    }
}

TEST_F(FileMenuTest, NoFileActionWithoutAFileWindow) {
    EXPECT_FALSE(FileItem(0)); // no child window
    Open("monidsp_frm");
    for (int item = 0; item < 3; ++item)
        EXPECT_FALSE(FileItem(item)) << "File item " << item << " is on";
    EXPECT_TRUE(dialog.asked.isEmpty());
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(FileMenuTest, PrinterErrorIsReportedWithItsText) {
    auto* page = Stand("alarmdsp_frm");
    page->PrintError = "Out of paper";
    ASSERT_TRUE(FileItem(2)) << "File item 2 is off";
    ASSERT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_TRUE(msgs.shown[0].text.endsWith(" 482\r\nOut of paper"));
    EXPECT_EQ(msgs.shown[0].style, 48);
    EXPECT_EQ(page->Calls, QStringList{"Print"});
    EXPECT_TRUE(dialog.asked.isEmpty());
}

// A print layout of the analyser result.
class PrintLayout : public platform::Form<QWidget> {
  public:
    PrintLayout() {
        auto* l = new QVBoxLayout(this);
        auto* label = new QLabel("Frequency response 1234 Hz", this);
        l->addWidget(label);
        setFixedSize(400, 300);
    }
    bool Form_Load() { return true; }
};

TEST_F(FileMenuTest, AnalyserPrintsItsLayoutOnlyWithAResultNeverShown) {
    sslink::FormTableRegister<PrintLayout>("prtmacana_frm");
    testsupport::ScriptedPrintDialog printDialog;
    const QString pdf = dir.filePath("out.pdf");
    Open("macana_frm");

    printDialog.AnswerFile(pdf);
    ASSERT_TRUE(FileItem(2)) << "File item 2 is off"; // no result: a beep, no dialog
    EXPECT_TRUE(printDialog.shown.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));

    sslink::Sys().AnaWd[0] = 0.5;
    int shownLayouts = 0;
    FilterOf watch([&](QObject* o, QEvent* e) {
        if (e->type() == QEvent::Show && dynamic_cast<PrintLayout*>(o))
            ++shownLayouts;
    });
    ASSERT_TRUE(FileItem(2)) << "File item 2 is off";
    EXPECT_EQ(shownLayouts, 0) << "the layout is never shown";
    EXPECT_EQ(Loaded("prtmacana_frm"), 0);
    ASSERT_EQ(printDialog.shown.size(), 1);
    // One page holding the layout's texts as words, the layout as wide as
    // the printable area (the label at its left edge, 9 pixels in).
    const testsupport::PdfText t = testsupport::ReadPdf(pdf);
    ASSERT_EQ(t.pages.size(), 1u);
    const testsupport::PdfWord* w = t.Find("1234");
    ASSERT_TRUE(w) << t.PageText(1).toStdString();
    EXPECT_TRUE(t.Find("Frequency"));
    EXPECT_LT(t.Find("Frequency")->x0, 72.0) << "at the left margin";
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
}

// No printer installed: the print dialog asks. Cancelling it is the user's
// choice: nothing is shown and nothing printed. A file that cannot be
// written is said by number, the path set off from the text, and the
// window stays usable.
TEST_F(FileMenuTest, PrintDialogCancelIsSilentAndAnUnwritableFileIsReported) {
    sslink::FormTableRegister<PrintLayout>("prtmacana_frm");
    testsupport::ScriptedPrintDialog printDialog;
    Open("macana_frm");
    sslink::Sys().AnaWd[0] = 0.5;

    printDialog.AnswerCancel();
    ASSERT_TRUE(FileItem(2)) << "File item 2 is off";
    EXPECT_EQ(printDialog.shown.size(), 1);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();

    // A file in a folder that is not there: "0012", the dialog stays open
    // for another name; cancelled then, without a word.
    const QString bad = dir.filePath("no/such/folder/out.pdf");
    printDialog.AnswerFile(bad);
    printDialog.AnswerCancel();
    ASSERT_TRUE(FileItem(2)) << "File item 2 is off";
    EXPECT_EQ(msgs.Numbers(), QStringList{"0012"});
    EXPECT_TRUE(msgs.shown[0].text.endsWith(": " + bad)) << msgs.shown[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(bad));

    // An existing file is replaced only after "0126"; the dialog then
    // proposes the file printed last.
    msgs.shown.clear();
    const QString pdf = Make("old.pdf");
    msgs.Answer(platform::IdCancel); // keep it: the dialog stays open
    printDialog.AnswerFile(pdf);
    printDialog.AnswerFile(pdf); // then replace it
    ASSERT_TRUE(FileItem(2)) << "File item 2 is off";
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0126", "0126"}));
    EXPECT_TRUE(Read(pdf).startsWith("%PDF"));
    printDialog.AnswerCancel();
    ASSERT_TRUE(FileItem(2)) << "File item 2 is off";
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0126", "0126"})) << "the cancel says nothing";
    ASSERT_EQ(printDialog.shown.size(), 6);
    EXPECT_EQ(printDialog.shown.last().proposed, pdf);
    EXPECT_EQ(printDialog.shown.last().printers.last(), "Print to File (PDF)");
    EXPECT_TRUE(Active()) << "the window stays open and usable";
}

TEST_F(FileMenuTest, ExitAsksTheMainWindowsClosingRule) {
    msgs.Answer(platform::IdCancel);
    ASSERT_TRUE(FileItem(3)) << "File item 3 is off";
    EXPECT_EQ(msgs.Numbers(), QStringList{"9600"});
    EXPECT_TRUE(main);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(dialog.asked.isEmpty());

    msgs.Answer(platform::IdOk);
    ASSERT_TRUE(FileItem(3)) << "File item 3 is off";
    EXPECT_EQ(ended, 1);
}

} // namespace
} // namespace mwtest

namespace mwtest {
namespace {

// The multi-station window's own file dialog: shown modally, owned by the
// main window, with the mode set before it loads.
class SaveReadDialog : public QDialog {
  public:
    static inline int seenMode = -1;
    static inline QWidget* seenOwner = nullptr;
    bool Form_Load() {
        seenMode = sslink::Sys().ParaSvMode;
        seenOwner = parentWidget();
        QTimer::singleShot(0, this, &QDialog::accept);
        return true;
    }
};

TEST_F(FileMenuTest, MultiStationFilesGoThroughTheirOwnModalDialog) {
    sslink::FormTableRegister<SaveReadDialog>("parasv_frm");
    Open("parasta_frm");
    for (int item : {1, 0}) {
        SaveReadDialog::seenMode = -1;
        ASSERT_TRUE(FileItem(item)) << "File item " << item << " is off";
        EXPECT_EQ(SaveReadDialog::seenMode, item == 0 ? 0 : 1);
        EXPECT_EQ(SaveReadDialog::seenOwner, main.data());
        EXPECT_EQ(Loaded("parasv_frm"), 0); // gone once it has closed
    }
    EXPECT_TRUE(dialog.asked.isEmpty());
}

} // namespace
} // namespace mwtest
