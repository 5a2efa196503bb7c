// Test-operation programs: the check and translation of each command line,
// the step limit, the file and editor differences, and a file read,
// saved and read again byte for byte.
#include "interruptedsave.h"
#include "files/prgfile.h"
#include "link/globals.h"
#include "link/link.h"
#include "printdialog.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace ssfiles;

// The command rows of group 04 as the authored table holds them: STC at
// row 2, SPN at row 3, MOV at row 5.
std::array<QByteArray, kPrgOpeRows> Rows() {
    std::array<QByteArray, kPrgOpeRows> r{};
    r[2] = "A0 10";
    r[3] = "A0 11";
    r[5] = "A0 12";
    return r;
}

PrgCheck Compile(const QStringList& lines, PrgSource src = PrgSource::File) {
    return PrgCompile(lines, src, Rows());
}

TEST(PrgCompile, EachLineCheckedAndTranslated) {
    struct C {
        const char* line;
        const char* msg;   // "" = accepted
        const char* entry; // the translated entry of an accepted command
    } cases[] = {
        {"spn(1000)", "", "A0 1103E8"},
        {"SPN(9999)", "", "A0 11270F"},
        {"SPN(10000)", "0015", ""},
        {"MOV(-1)", "", "A0 12FFFFFFFF"},
        {"MOV(-)", "", "A0 1200000000"}, // a lone sign reads as 0
        {"MOV(9999999)", "", "A0 120098967F"},
        {"MOV(-10000000)", "0015", ""},
        {"MOV(1-2)", "0015", ""},
        // A file's STC is held to the editor's range: before, a file's
        // STC(99999) was taken and sent, where the editor refuses it.
        {"STC(50000)", "", "A0 100000C350"},
        {"STC(50001)", "0015", ""},
        {"STC(99999)", "0015", ""},
        {"STC(100000)", "0015", ""},
        {"SYNC(31)", "", "SYNC(31)"},
        {"SYNC(32)", "0015", ""},
        {"SYNC(99)", "", "SYNC(99)"},
        {"TIM(0)", "0015", ""},
        {"TIM(50) wait", "", "TIM(50) WAIT"}, // text after ")" is kept
        {"TIM(51)", "0015", ""},
        {"STOP", "", "STOP"},
        {"   ", "0015", ""}, // blanks are a line, and no command
        {"SPN()", "0015", ""},
        {"SPN(1", "0015", ""},
        {"SPN( 1)", "0015", ""},
        {"JUMP(1)", "0015", ""},
        {"SYNCH(1)", "0015", ""},
        {"TIM(40000)", "0039", ""},   // beyond the 16-bit number the file loader reads
        {"SYNC)(1", "0039", ""},      // no argument can be cut out
        {"TIMES)(2", "0039", ""},
        {"STC(9999999999)", "0039", ""},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.line);
        const PrgCheck k = Compile({QString::fromLatin1(c.line)});
        EXPECT_EQ(k.msg, QLatin1String(c.msg));
        if (!*c.msg) {
            ASSERT_EQ(k.cmds.size(), 1u);
            EXPECT_EQ(k.cmds[0], QLatin1String(c.entry));
            EXPECT_EQ(k.list, QStringList({QString::fromLatin1(c.line).toUpper()}));
        }
    }
}

TEST(PrgCompile, TimesOnlyBeforeTheFirstCommand) {
    PrgCheck k = Compile({"TIMES(3)", "SPN(10)"});
    EXPECT_TRUE(k.Ok());
    EXPECT_EQ(k.times, 3.0);
    EXPECT_EQ(k.timesFlag, 1);
    EXPECT_EQ(k.list.size(), 2);
    // Two before the first command: the second counts.
    k = Compile({"TIMES(3)", "TIMES(5)", "STOP"});
    EXPECT_TRUE(k.Ok());
    EXPECT_EQ(k.times, 5.0);
    EXPECT_EQ(Compile({"SPN(10)", "TIMES(2)"}).msg, "0015");
    EXPECT_EQ(Compile({"TIMES(0)"}).msg, "0015");
    EXPECT_EQ(Compile({"TIMES(100)"}).msg, "0015");
    // TIMES alone is a program with no command line, and no message.
    k = Compile({"TIMES(2)"});
    EXPECT_TRUE(k.Ok());
    EXPECT_EQ(k.cmds.size(), 0u);
    // Without TIMES the program runs once; empty lines are skipped.
    k = Compile({"", "STOP", ""});
    EXPECT_EQ(k.times, 1.0);
    EXPECT_EQ(k.list, QStringList({"STOP"}));
    EXPECT_EQ(Compile({"", ""}).msg, "0023");
    EXPECT_EQ(Compile({}).msg, "0023");
}

TEST(PrgCompile, StepLimitAtThreeHundredCommands) {
    QStringList lines;
    for (int i = 0; i < kPrgMaxCmds; ++i)
        lines << QStringLiteral("TIM(%1)").arg(i % 50 + 1);
    EXPECT_TRUE(Compile(lines).Ok());
    lines[299] = QStringLiteral("tim(7)");
    // Any further line, an empty one too: "0035" names the 300th command
    // from a file and the further line, as typed, from the editor.
    PrgCheck k = Compile(lines + QStringList{""});
    EXPECT_EQ(k.msg, "0035");
    EXPECT_EQ(k.extra, " TIM(7)");
    k = Compile(lines + QStringList{"stop"}, PrgSource::Editor);
    EXPECT_EQ(k.msg, "0035");
    EXPECT_EQ(k.extra, " stop");
}

// A file's STC is held to the editor's limit, 50000 (before, a file took up
// to 99999 and its value went to the amplifier).
TEST(PrgCompile, FileAndEditorTakeOneTimeConstantEditorReadsRealNumbers) {
    EXPECT_EQ(Compile({"STC(60000)"}).msg, "0015");
    EXPECT_TRUE(Compile({"STC(50000)"}).Ok());
    EXPECT_EQ(Compile({"STC(60000)"}, PrgSource::Editor).msg, "0015");
    EXPECT_TRUE(Compile({"STC(50000)"}, PrgSource::Editor).Ok());
    // A long digit string fails its range check in the editor.
    EXPECT_EQ(Compile({"TIM(40000)"}, PrgSource::Editor).msg, "0015");
    EXPECT_EQ(Compile({"SYNC)(1"}, PrgSource::Editor).msg, "0015");
}

class PrgFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        sslink::Sys().Reset();
        sslink::Link().SysPath = folder.Path();
        Prg().Reset();
        Prg().PrgOpeCmd = Rows();
    }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    void Spit(const QString& p, const QByteArray& b) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
    QByteArray Slurp(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter msgs;
    QListWidget list;
};

TEST_F(PrgFiles, LoadedProgramSavesUpperCaseWithoutEmptyLines) {
    Spit(Path("a.prg"), "times(2)\r\nspn(500)\n\r\nmov(-200) back\rSTC(50000)\r\ntim(1)\r\nstop\r\n");
    sslink::Sys().UserFilePath = Path("a.prg");
    ASSERT_TRUE(PrgFileLoad(&list));
    EXPECT_EQ(Prg().PrgCmdCount, 5);
    EXPECT_EQ(Prg().PrgTimesFlag, 1);
    EXPECT_EQ(Prg().PrgTimes, 2.0);
    EXPECT_EQ(Prg().PrgCmdList[1], "A0 12FFFFFF38");
    EXPECT_EQ(list.count(), 6);
    Prg().PrgChanged = 1;
    sslink::Sys().UserFilePath = Path("b.prg");
    ASSERT_TRUE(PrgFileSave(&list));
    EXPECT_EQ(Prg().PrgChanged, 0);
    const QByteArray saved = "TIMES(2)\r\nSPN(500)\r\nMOV(-200) BACK\r\nSTC(50000)\r\nTIM(1)\r\nSTOP\r\n";
    EXPECT_EQ(Slurp(Path("b.prg")), saved);
    // Read back and saved again: the same bytes.
    list.clear();
    sslink::Sys().UserFilePath = Path("b.prg");
    ASSERT_TRUE(PrgFileLoad(&list));
    sslink::Sys().UserFilePath = Path("c.prg");
    ASSERT_TRUE(PrgFileSave(&list));
    EXPECT_EQ(Slurp(Path("c.prg")), saved);
    EXPECT_TRUE(msgs.Numbers().isEmpty());
}

TEST_F(PrgFiles, AnInterruptedSaveLeavesTheOldFileOrTheNew) {
    Spit(Path("a.prg"), "TIMES(2)\r\nSPN(500)\r\nMOV(-200)\r\nSTOP\r\n");
    sslink::Sys().UserFilePath = Path("a.prg");
    ASSERT_TRUE(PrgFileLoad(&list));
    testsupport::CheckInterruptedSaves(
        Path("b.prg"), [&] { Spit(Path("b.prg"), "SPN(1)\r\n"); },
        [&] {
            sslink::Sys().UserFilePath = Path("b.prg");
            PrgFileSave(&list);
        });
}

// The program with a refused line is not taken at all: the one before
// stays, its repeat count included, so nothing half-checked can run.
TEST_F(PrgFiles, RefusedProgramTakesNothingNotEvenItsRepeatCount) {
    Spit(Path("good.prg"), "TIMES(2)\r\nSPN(100)\r\n");
    Spit(Path("bad.prg"), "TIMES(9)\r\nMOV(100)\r\nTIMES(50)\r\n");
    sslink::Sys().UserFilePath = Path("good.prg");
    ASSERT_TRUE(PrgFileLoad(&list));
    sslink::Sys().UserFilePath = Path("bad.prg");
    EXPECT_FALSE(PrgFileLoad(&list));
    EXPECT_EQ(msgs.Numbers(), QStringList({"0015"}));
    EXPECT_TRUE(msgs.shown.last().text.endsWith(" TIMES(50)"));
    EXPECT_EQ(Prg().PrgTimes, 2.0);
    EXPECT_EQ(Prg().PrgCmdCount, 1);
    EXPECT_EQ(list.count(), 2);
    // A missing file is a run-time error, and changes nothing either.
    sslink::Sys().UserFilePath = Path("none.prg");
    EXPECT_FALSE(PrgFileLoad(&list));
    EXPECT_EQ(msgs.Numbers().last(), "0039");
    EXPECT_EQ(list.count(), 2);
}

TEST_F(PrgFiles, EditorTextGetsALineEndAndIsChecked) {
    QPlainTextEdit text;
    text.setPlainText("spn(10)\nSTC(60000)");
    EXPECT_NE(PrgTextChk(&text, &list), 0);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0015"}));
    EXPECT_TRUE(text.toPlainText().endsWith('\n')) << "the check appends the missing line end";
    text.setPlainText("spn(10)\nSTC(50000)");
    EXPECT_EQ(PrgTextChk(&text, &list), 0);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(Prg().PrgCmdList[1], "A0 100000C350");
    text.setPlainText("");
    EXPECT_NE(PrgTextChk(&text, &list), 0);
    EXPECT_EQ(msgs.Numbers().last(), "0023");
}

TEST_F(PrgFiles, PrintedWithHeadingAndRule) {
    list.addItems({"TIMES(2)", "SPN(100)"});
    const QString pdf = Path("p.pdf");
    testsupport::ScriptedPrintDialog printDialog;
    printDialog.AnswerFile(pdf);
    PrgPrint("Program file:", "/tmp/x.prg", &list);
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0].trimmed(), "Program file: /tmp/x.prg");
    EXPECT_EQ(lines[1].trimmed(), QString(39, '-'));
    EXPECT_EQ(lines[2].trimmed(), "TIMES(2)");
    EXPECT_EQ(lines[3].trimmed(), "SPN(100)");
}

} // namespace
