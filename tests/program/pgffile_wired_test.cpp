// Positioning program files as a user meets them: the program data window
// opened from the Programs menu, programs typed into its editors key by
// key, File Save and File Open from the main window's File menu with the
// file dialog answered. The file reads back as the programs that were
// saved, or the save is refused with a message and nothing is written.
#include "program/prgdata.h"
#include "program/prgedit.h"
#include "program/prgstore.h"
#include "program/prgtest.h"
#include "typing.h"
#include "wiredfixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace wiredtest;
using namespace ssprog;

namespace {

class PgfFiles : public WiredTest {
  protected:
    prgope2_frm* OpenData() {
        Start(14, 1);
        win = qobject_cast<prgope2_frm*>(MenuOpen(10, 0, PrgDataName));
        return win;
    }
    // The editor of program p (0 = program 1), chosen in the program box
    // with the keyboard and opened with the edit button.
    prgedit2_frm* Edit(int p) {
        win->Combo1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(win->Combo1, Qt::Key_Home);
        for (int k = 0; k < p; ++k)
            QTest::keyClick(win->Combo1, Qt::Key_Down);
        EXPECT_EQ(win->Combo1->currentIndex(), p);
        win->Command1[2]->click();
        QApplication::processEvents();
        return PrgEditors().Editor(p);
    }
    // Types `lines` into the editor's text box, each line ended by Enter
    // but the last; the check is not run.
    void Type(prgedit2_frm* ed, const QStringList& lines) {
        testsupport::RetypeText(main, ed->Text1, lines, false);
    }
    // File item `item` with the data window made the active window first,
    // as a click on it does (the File menu serves the program data window).
    void File(int item, const QString& path) {
        auto* frame = qobject_cast<QMdiSubWindow*>(win->parentWidget());
        ASSERT_TRUE(frame);
        main->Area()->setActiveSubWindow(frame);
        QApplication::processEvents();
        FileMenu(files, item, path);
    }
    static QByteArray Slurp(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QString Comm(int p) { return Prg().PrgStore[size_t(p)].CommText; }

    QPointer<prgope2_frm> win;
    ScriptedFileDialog files;
    QTemporaryDir dir;
};

// The step and free-word counts follow an editor's check when the data
// window is activated again through the main window's area.
TEST_F(PgfFiles, CountsFollowAnEditorCheckAtActivation) {
    ASSERT_TRUE(OpenData()) << Dump();
    prgedit2_frm* ed = Edit(0);
    ASSERT_TRUE(ed);
    Type(ed, {"TIM(5)", "TIM(6)", "STOP"});
    ed->Command1[3]->click();
    QApplication::processEvents();
    EXPECT_FALSE(PrgEditors().IsOpen(0));
    testsupport::ActivateChild(win);
    EXPECT_EQ(win->Text1[0]->text(), QStringLiteral("3"));
    EXPECT_EQ(win->Text1[1]->text(), QStringLiteral("117"));
}

// An editor text left unchecked without STOP is saved with its STOP: the
// file reads back as the same programs. Before, "SPN(3)" was saved as typed
// and reopened merged with program 2 ("SPN(3) TIM(7) STOP" as program 1,
// "STOP" as program 2), without a message.
TEST_F(PgfFiles, AnUncheckedProgramWithoutStopGetsItsStopOnSaving) {
    ASSERT_TRUE(OpenData()) << Dump();
    prgedit2_frm* one = Edit(0);
    ASSERT_TRUE(one);
    Type(one, {"SPN(3)"});
    prgedit2_frm* two = Edit(1);
    ASSERT_TRUE(two);
    Type(two, {"TIM(7)", "STOP"});
    ASSERT_TRUE(one->Command1[3]->isEnabled()) << "unchecked changes";
    const QString path = dir.filePath("two.pgf");
    File(1, path);
    EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();
    EXPECT_EQ(Slurp(path),
              "SPN(3)\r\nSTOP\r\nTIM(7)\r\nSTOP\r\n" + QByteArray("STOP\r\n").repeated(14));
    EXPECT_EQ(one->Text1->toPlainText(), "SPN(3)\nSTOP\n") << "the editor shows what was saved";
    EXPECT_FALSE(one->Command1[3]->isEnabled());
    File(0, path);
    EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();
    EXPECT_EQ(Comm(0), "SPN(3)\r\nSTOP\r\n");
    EXPECT_EQ(Comm(1), "TIM(7)\r\nSTOP\r\n");
    EXPECT_EQ(Comm(2), "STOP\r\n");
}

// Programs at the edges of what the file holds, typed into their editors:
// they read back as they were saved (with the STOP a text lacked), or the
// save is refused before anything is written when the reader could not
// give them back (a command after STOP, a character without its byte in
// the file's single-byte set).
TEST_F(PgfFiles, TypedProgramsReadBackOrAreRefusedBeforeWriting) {
    ASSERT_TRUE(OpenData()) << Dump();
    const struct {
        const char* what;
        QStringList typed;
        QString saved; // "" = refused
        const char* message;
    } cases[] = {
        {"widest arguments and registers",
         {"SPN(1)", "STC(1)", "MOVI(-999999)", "MOVIA(999999)", "MOV(R256)", "stop"},
         "SPN(1)\r\nSTC(1)\r\nMOVI(-999999)\r\nMOVIA(999999)\r\nMOV(R256)\r\nstop\r\n",
         ""},
        {"blank lines and blanks kept",
         {"  TIM(1)", "", "TIM(2)  "},
         "  TIM(1)\r\n\r\nTIM(2)  \r\nSTOP\r\n",
         ""},
        {"Latin-1 letters in a faulty line",
         {QString::fromUtf8("TIM(1) \u00e9t\u00e9"), "STOP"},
         QString::fromUtf8("TIM(1) \u00e9t\u00e9\r\nSTOP\r\n"),
         ""},
        {"a command after STOP", {"TIM(1)", "STOP", "TIM(2)"}, "", "9429"},
        {"a character without its byte", {QString::fromUtf8("TIM(1) \u03a9"), "STOP"}, "", "0231"},
    };
    const QString path = dir.filePath("edges.pgf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.shown.clear();
        QFile::remove(path);
        prgedit2_frm* ed = Edit(0);
        ASSERT_TRUE(ed);
        Type(ed, c.typed);
        File(1, path);
        if (c.saved.isEmpty()) {
            EXPECT_EQ(msgs.Numbers(), QStringList{c.message});
            EXPECT_FALSE(QFile::exists(path));
            EXPECT_TRUE(ed->Command1[3]->isEnabled()) << "the text is still unsaved";
            continue;
        }
        EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();
        File(0, path);
        EXPECT_EQ(Comm(0), c.saved);
        EXPECT_EQ(Comm(1), "STOP\r\n");
    }
}

// A program file refused on opening keeps the path of the programs in
// memory: the test run opened afterwards from the Test menu shows the file
// they came from. Before, the refused open cleared it, and the test run
// showed an empty "Program file" over the programs of the last good file.
TEST_F(PgfFiles, ARefusedOpenKeepsTheProgramFileOfThePrograms) {
    ASSERT_TRUE(OpenData()) << Dump();
    const QString good = dir.filePath("good.pgf");
    const QString bad = dir.filePath("bad.pgf");
    for (const auto& [path, bytes] : {std::pair{good, QByteArray("TIM(5)\r\nSTOP\r\n")},
                                      std::pair{bad, QByteArray("MOV(4294967296)\r\nSTOP\r\n")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    File(0, good);
    ASSERT_TRUE(msgs.shown.isEmpty()) << Dump();
    File(0, bad);
    // The file's fault, with its line and the file (before, "could not be
    // read or written" with an error number and no line).
    ASSERT_EQ(msgs.Numbers(), QStringList{"0242"});
    EXPECT_TRUE(msgs.shown[0].text.endsWith(
        "\r\nLine 1: a number beyond 32 bits in \"MOV(4294967296)\" (" + bad + ")"))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(Comm(0), "TIM(5)\r\nSTOP\r\n");
    EXPECT_EQ(win->Label2->text(), good);
    ASSERT_TRUE(MenuItem(7, 6)) << "the test run's menu item is off";
    auto* test = qobject_cast<prgtest_frm*>(platform::WindowFind(PrgTestName));
    ASSERT_TRUE(test);
    EXPECT_EQ(test->Label1[1]->text(), good);
}

// A program file whose values lie beyond the ranges the amplifier gives
// (TIM up to 4 here) opens, as its reader takes any number, but Write
// checks every program against those ranges first: the editor lists the
// line, and no program word goes to the amplifier.
TEST_F(PgfFiles, AFilesValueBeyondTheAmplifiersRangeIsNeverWritten) {
    sim::PrgMemory m;
    m.argRange[0x02] = {1, 4};
    ASSERT_TRUE(OpenData()) << Dump();
    amp_->SetProgram(sta, m);
    const QString path = dir.filePath("beyond.pgf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TIM(5)\r\nSTOP\r\n");
    f.close();
    File(0, path);
    ASSERT_TRUE(msgs.shown.isEmpty()) << Dump();
    amp_->ClearLog();
    QTest::mouseClick(win->Command1[1], Qt::LeftButton); // Write
    amp_->WaitIdle(60000);
    QApplication::processEvents();
    prgedit2_frm* ed = PrgEditors().Editor(0);
    ASSERT_NE(ed, nullptr) << Dump();
    ASSERT_EQ(ed->List1->count(), 1);
    EXPECT_TRUE(ed->List1->item(0)->text().startsWith(QStringLiteral(" 1:")));
    for (const QString& frame : Sent())
        EXPECT_FALSE(frame.startsWith("99 ")) << frame.toStdString();
}

// A File Open of a name that is not there ("0131") and a save that fails
// ("0012") leave the path a later save takes as it was (none, as the data
// window opened): the closing question's Yes then asks for a file name.
// Before, the closing saved to the missing or failing name without asking
// (and failed again, keeping the window open).
TEST_F(PgfFiles, AFailedOpenOrSaveLeavesNoPathForTheClosingSave) {
    ASSERT_TRUE(OpenData()) << Dump();
    prgedit2_frm* ed = Edit(0);
    ASSERT_TRUE(ed);
    Type(ed, {"TIM(3)", "STOP"});
    File(0, dir.filePath("0131.pgf"));
    EXPECT_EQ(msgs.Numbers(), QStringList{"0131"});
    EXPECT_EQ(sslink::Sys().UserFilePath, QString());
    File(1, dir.filePath("no/such/folder/x.pgf"));
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0131", "0012"}));
    EXPECT_EQ(sslink::Sys().UserFilePath, QString());
    EXPECT_EQ(win->Label2->text(), QString());
    msgs.shown.clear();
    const QString chosen = dir.filePath("closing.pgf");
    files.Answer(chosen);
    msgs.Answer(platform::IdYes); // "9400": save the changes
    testsupport::CloseBox(win);
    QApplication::processEvents();
    EXPECT_EQ(msgs.Numbers(), QStringList{"9400"});
    EXPECT_EQ(files.asked.size(), 3) << "the closing asks for a file name";
    EXPECT_EQ(Slurp(chosen), "TIM(3)\r\nSTOP\r\n" + QByteArray("STOP\r\n").repeated(15));
    EXPECT_FALSE(win) << "the window closed";
}

} // namespace
