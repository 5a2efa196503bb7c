// The program file: 16 texts back to back, told apart by their STOP lines;
// read with syntax but no range checks; a failed read or write changes
// nothing.
#include "interruptedsave.h"
#include "platform/filesave.h"
#include "prgfixture.h"

#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

namespace prgtest {
namespace {

// The tests set UserFilePath, call PgfFileOpen or PgfFileSave, and then look at the store, the
// editors, the message boxes and the bytes on disk. Those two calls take no arguments, so the path
// has to be set before either is made.
class PgfFile : public PrgFixture {
  protected:
    // Tests with a table of cases call this again for each case. It therefore sets the path anew,
    // since a case may have pointed it at a folder, and removes the file the last case wrote.
    void SetUp() override {
        PrgFixture::SetUp();
        path = dir.filePath("prog.pgf");
        QFile::remove(path);
        sslink::Sys().UserFilePath = path;
    }
    // Writes the bytes untranslated, so a case controls its line ends exactly. The file is closed
    // when the function returns, before the code under test opens it. A failed assertion here
    // leaves this helper but not the calling test.
    void WriteFile(const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The marker keeps a file that cannot be opened apart from one that is there but empty.
    QByteArray ReadFile() {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    QString Comm(int p) { return Prg().PrgStore[size_t(p)].CommText; }
    std::vector<quint32> CommWords(int p) { return Words(Prg().PrgStore[size_t(p)].CommWord); }

    QTemporaryDir dir;
    QString path;
};

// Even an empty program needs its STOP line, because the reader finds program 5 only by counting
// the four STOP lines before it.
TEST_F(PgfFile, ClearedProgramsSaveAsSixteenStopLines) {
    Prg().PrgDirty = -1;
    PgfFileSave();
    EXPECT_EQ(ReadFile(), QByteArray("STOP\r\n").repeated(16));
    EXPECT_EQ(Prg().PrgDirty, 0);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Texts and words are checked just for the programs listed, but a program missing from errs must
// have an empty error list.
struct ReadCase {
    const char* name;
    QByteArray file;
    std::vector<std::pair<int, const char*>> texts;          // program index, committed text
    std::vector<std::pair<int, std::vector<quint32>>> words; // program index, committed words
    std::vector<std::pair<int, std::vector<Err>>> errs;      // program index, entries
};

TEST_F(PgfFile, ReadingSplitsProgramsAtTheirStopLines) {
    const ReadCase cases[] = {
        {"three programs, the rest empty",
         "SPN(1)\r\nSTOP\r\nTIM(2)\r\nSTOP\r\nSTOP\r\n",
         {{0, "SPN(1)\r\nSTOP\r\n"},
          {1, "TIM(2)\r\nSTOP\r\n"},
          {2, "STOP\r\n"},
          {3, "STOP\r\n"},
          {15, "STOP\r\n"}},
         {{0, {0x20000001, STOPW}}, {1, {0x02000002, STOPW}}, {15, {STOPW}}},
         {}},
        {"the last program gets its STOP",
         "SPN(1)\r\nSTOP\r\nTIM(2)",
         {{1, "TIM(2)\r\nSTOP\r\n"}},
         {{1, {0x02000002, STOPW}}},
         {}},
        {"seventeen programs: the last is ignored",
         QByteArray("TIM(1)\r\nSTOP\r\n").repeated(16) + "TIM(9)\r\nSTOP\r\nXYZ\r\n",
         {{15, "TIM(1)\r\nSTOP\r\n"}},
         {{15, {0x02000001, STOPW}}},
         {}},
        {"blank lines belong to the next program and count",
         "SPN(1)\r\nSTOP\r\n\r\n  \r\nXYZ\r\nSTOP\r\n",
         {{1, "\r\n  \r\nXYZ\r\nSTOP\r\n"}},
         {{1, {STOPW}}},
         {{1, {{3, "9421"}}}}},
        {"text kept as typed; a blank before the parenthesis is a fault",
         "tim(1)\r\nTIM (5)\r\nStop\r\n",
         {{0, "tim(1)\r\nTIM (5)\r\nStop\r\n"}},
         {{0, {0x02000001, STOPW}}},
         {{0, {{2, "9424"}}}}},
        {"lower-case register",
         "SPN(1)\r\nSTC(1)\r\nMOV(r1)\r\nSTOP\r\n",
         {},
         {{0, {0x20000001, 0x21000001, STOPW}}},
         {{0, {{3, "9428"}}}}},
        {"STOP with an argument still ends the program",
         "SPN(10)\r\nSTOP(1)\r\nTIM(1)\r\nSTOP\r\n",
         {{0, "SPN(10)\r\nSTOP(1)\r\nSTOP\r\n"}, {1, "TIM(1)\r\nSTOP\r\n"}},
         {{0, {0x2000000A, STOPW}}},
         {{0, {{2, "9423"}}}}},
        {"a program whose lines all fail becomes STOP",
         "XYZ\r\nABC\r\nSTOP(2)\r\n",
         {{0, "STOP\r\n"}},
         {{0, {STOPW}}},
         {{0, {{1, "9421"}, {2, "9421"}, {3, "9423"}}}}},
        {"a nested FOR ends the reading",
         "FOR(1)\r\nFOR(2)\r\nSTOP\r\nTIM(1)\r\nSTOP\r\n",
         {{0, "FOR(1)\r\nFOR(2)\r\nSTOP\r\n"}, {1, "STOP\r\n"}},
         {{0, {0x07000001, STOPW}}, {1, {STOPW}}},
         {{0, {{2, "9435"}}}}},
        {"no range, no FOR-NEXT and no memory test while reading",
         "TIM(0)\r\nFOR(1)\r\nSTOP\r\n",
         {},
         {{0, {0x02000000, 0x07000001, STOPW}}},
         {}},
        {"line ends CR alone or LF alone",
         "SPN(1)\rSTOP\nTIM(2)\r\n\rSTOP",
         {{0, "SPN(1)\r\nSTOP\r\n"}, {1, "TIM(2)\r\n\r\nSTOP\r\n"}},
         {},
         {}},
        {"an empty file", "", {{0, "STOP\r\n"}, {15, "STOP\r\n"}}, {{0, {STOPW}}}, {}},
    };
    for (const ReadCase& c : cases) {
        SetUp();
        WriteFile(c.file);
        Prg().PrgDirty = -1;
        PgfFileOpen();
        // Faults in the program text go to the error lists and still count as a successful read; a
        // message box would mean that the file was refused.
        EXPECT_TRUE(boxes.shown.isEmpty()) << c.name;
        for (const auto& [p, text] : c.texts)
            EXPECT_EQ(Comm(p), QString::fromLatin1(text)) << c.name << " program " << p + 1;
        for (const auto& [p, w] : c.words)
            EXPECT_EQ(CommWords(p), w) << c.name << " program " << p + 1;
        // Goes through all 16 programs, so an entry filed under the wrong program is found as
        // well.
        for (int p = 0; p < PrgCount; ++p) {
            std::vector<Err> expect;
            for (const auto& [q, e] : c.errs)
                if (q == p)
                    expect = e;
            EXPECT_EQ(ErrList(p), Entries(expect)) << c.name << " program " << p + 1;
            // A program with errors shows them in its editor, with the text as read.
            EXPECT_EQ(win.ed[size_t(p)].errShown, expect.empty() ? 0 : 1) << c.name;
            if (!expect.empty()) {
                EXPECT_EQ(win.ed[size_t(p)].text, Comm(p)) << c.name;
                EXPECT_FALSE(win.ed[size_t(p)].checkOn) << c.name;
            }
        }
        EXPECT_EQ(Prg().PrgDirty, 0) << c.name;
        EXPECT_EQ(Prg().PgfPath, path) << c.name;
        // The step display is refreshed once for the whole file, not once for each program.
        EXPECT_EQ(win.stepShows, 1) << c.name;
    }
}

// Reading replaces the unchecked text in an open editor and clears its mark; otherwise the editor
// would show a text that no longer belongs to the loaded file.
TEST_F(PgfFile, OpenEditorsShowWhatWasRead) {
    win.Open(1);
    win.ed[1].text = "unchecked";
    win.ed[1].checkOn = true;
    WriteFile("STOP\r\nTIM(3)\r\nSTOP\r\n");
    PgfFileOpen();
    EXPECT_EQ(win.ed[1].text, "TIM(3)\r\nSTOP\r\n");
    EXPECT_FALSE(win.ed[1].checkOn);
}

TEST_F(PgfFile, AFailedReadChangesNothing) {
    QByteArray tooMany;
    for (int i = 0; i < 121; ++i)
        tooMany += "TIM(1)\r\n";
    // A file that cannot be read: "0012" with the error's number and
    // reason. One read whole but damaged is the file's fault: "0242" with
    // its line and what is wrong there (errNo 0). Before, a damaged one read
    // "could not be read or written" ("0012") with an error number and no
    // line.
    const struct {
        const char* name;
        QByteArray file; // empty: no file at all
        int errNo;
        const char* reason;
    } cases[] = {
        {"no file", {}, 53, std::strerror(ENOENT)},
        {"a folder", "<folder>", 75, std::strerror(EISDIR)},
        {"a number beyond 32 bits", "TIM(1)\r\nSTOP\r\nXYZ\r\nMOV(4294967296)\r\nSTOP\r\n", 0,
         "Line 4: a number beyond 32 bits in \"MOV(4294967296)\""},
        {"more than 120 steps in one program", "STOP\r\n" + tooMany + "STOP\r\n", 0,
         "Line 122: more than 120 steps in program 2"},
        {"far too large for a program file", QByteArray(2 << 20, 'A'), 7,
         "The file is larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SetUp();
        // The committed text, committed words, working text, dirty mark and file path all get
        // values that a cleared state would not have, so a partial load or a reset shows up in the
        // comparisons.
        Prg().PrgStore[0].CommText = "SPN(1)\r\nSTOP\r\n";
        Prg().PrgStore[0].CommWord[0] = 0x20000001;
        Prg().PrgStore[0].CommWord[1] = STOPW;
        Prg().PrgStore[3].WorkText = "working";
        Prg().PrgDirty = -1;
        Prg().PgfPath = "old.pgf";
        // The marker is no file content: it stands for opening a directory as if it were a file.
        // The member path changes too, because the expected message is built from it.
        if (c.file == "<folder>")
            sslink::Sys().UserFilePath = path = dir.path();
        else if (!c.file.isEmpty())
            WriteFile(c.file);
        // A copy of the whole store, compared program by program after the failed read. This
        // catches a reader that stores the good programs before it meets the bad line.
        const auto before = Prg().PrgStore;
        PgfFileOpen();
        ASSERT_EQ(boxes.Numbers(), QStringList{c.errNo ? "0012" : "0242"}) << c.name;
        EXPECT_EQ(boxes.shown[0].style, 0) << c.name;
        if (c.errNo) {
            // The reason follows the number (before, the number alone).
            EXPECT_TRUE(
                boxes.shown[0].text.contains(QStringLiteral("'%1' (%2: ").arg(path).arg(c.errNo)))
                << c.name << ": " << boxes.shown[0].text.toStdString();
            EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("%1)").arg(c.reason)))
                << c.name << ": " << boxes.shown[0].text.toStdString();
        } else {
            EXPECT_TRUE(boxes.shown[0].text.endsWith(
                QStringLiteral("\r\n%1 (%2)").arg(QLatin1String(c.reason), path)))
                << c.name << ": " << boxes.shown[0].text.toStdString();
        }
        // In the case with a number too large, program 1 is sound and XYZ comes before the fatal
        // line. Neither may leave a trace: no text is taken over and no editor is opened to show
        // an error.
        for (int p = 0; p < PrgCount; ++p) {
            EXPECT_EQ(Prg().PrgStore[size_t(p)].CommText, before[size_t(p)].CommText) << c.name;
            EXPECT_EQ(Prg().PrgStore[size_t(p)].CommWord, before[size_t(p)].CommWord) << c.name;
            EXPECT_EQ(Prg().PrgStore[size_t(p)].WorkText, before[size_t(p)].WorkText) << c.name;
            EXPECT_FALSE(win.ed[size_t(p)].open) << c.name << ": no editor opened";
        }
        // The state still belongs to the old file, so its unsaved changes stay marked and a later
        // save must not be led to the file that failed.
        EXPECT_EQ(Prg().PrgDirty, -1) << c.name;
        EXPECT_EQ(Prg().PgfPath, "old.pgf") << c.name;
        EXPECT_EQ(win.stepShows, 0) << c.name;
        boxes.shown.clear();
    }
}

TEST_F(PgfFile, DamagedFilesAreReadWithoutHarm) {
    // The fixed seed gives the same bytes in each run, so a failing round can be repeated.
    QRandomGenerator rng(1234);
    for (int round = 0; round < 20; ++round) {
        SetUp();
        QByteArray junk(4000, '\0');
        for (char& b : junk)
            b = char(rng.bounded(256));
        // Random bytes hold an S about once in 256, so 4000 of them give some 16 extra STOP lines
        // in the odd rounds. The even rounds seldom get past the first program.
        if (round % 2)
            junk.replace("S", "STOP\r\n"); // more program boundaries
        WriteFile(junk);
        PgfFileOpen();
        // The file can be opened and is small, so the only message allowed is the one for damaged
        // content.
        for (const QString& n : boxes.Numbers())
            EXPECT_EQ(n, "0242") << round;
        if (boxes.shown.isEmpty()) {
            // If the junk was accepted, each program must have come out with at least its STOP
            // word.
            for (int p = 0; p < PrgCount; ++p)
                EXPECT_GE(CommWords(p).size(), 1u) << round;
        }
        boxes.shown.clear();
    }
}

// An unchecked editor text is saved and committed as typed, with the
// working words as they stand (its last compile), and with a STOP line when
// it has none, so that the file reads back as the same programs (saved as
// typed, "SPN(2) ... MOV(3)" would reopen merged with program 2). The
// editor then shows what was saved. A program without unchecked changes
// keeps its committed words.
TEST_F(PgfFile, SavingWritesUncheckedEditorTextsAndCommitsThem) {
    Prg().PrgStore[0].CommText = "SPN(1)\r\nSTOP\r\n";
    Prg().PrgStore[0].CommWord[0] = 0x20000001;
    Prg().PrgStore[0].CommWord[1] = STOPW;
    // Differs from the committed word on purpose, so that the check after the save can tell which
    // of the two was kept.
    Prg().PrgStore[0].WorkWord[0] = 0x20000002; // its last compile
    Prg().PrgStore[0].WorkWord[1] = STOPW;
    win.Open(0);
    // XYZ would fail a compile. Saving does not compile, so the line has to reach the file and the
    // committed text unchanged.
    win.ed[0].text = "SPN(2)\r\nSTC(5)\r\nXYZ\r\nMOV(3)"; // unchecked, no STOP line
    win.ed[0].checkOn = true;
    win.Open(1);
    win.ed[1].text = "TIM(4)\r\nSTOP";
    win.ed[1].checkOn = true;
    // A checked program whose working words a compare has overwritten.
    Prg().PrgStore[2].CommText = "TIM(9)\r\nSTOP\r\n";
    Prg().PrgStore[2].CommWord[0] = 0x02000009;
    Prg().PrgStore[2].CommWord[1] = STOPW;
    // This program has no unchecked mark, so the stray working word must not replace the committed
    // TIM(9).
    Prg().PrgStore[2].WorkWord[0] = 0x05000001;
    Prg().PrgDirty = -1;
    PgfFileSave();
    const QByteArray first = "SPN(2)\r\nSTC(5)\r\nXYZ\r\nMOV(3)\r\nSTOP\r\n";
    // Three programs with text and 13 bare STOP lines make up the 16.
    EXPECT_EQ(ReadFile(),
              first + "TIM(4)\r\nSTOP\r\nTIM(9)\r\nSTOP\r\n" + QByteArray("STOP\r\n").repeated(13));
    EXPECT_EQ(Comm(0), "SPN(2)\r\nSTC(5)\r\nXYZ\r\nMOV(3)\r\nSTOP\r\n");
    EXPECT_EQ(win.ed[0].text, Comm(0));
    // The words come from the last compile and not from the new text: SPN(2) and STOP, with
    // nothing for the STC and MOV lines typed since.
    EXPECT_EQ(CommWords(0), (std::vector<quint32>{0x20000002, STOPW}));
    EXPECT_EQ(Comm(1), "TIM(4)\r\nSTOP\r\n");
    EXPECT_EQ(CommWords(1), std::vector<quint32>{}) << "never compiled";
    EXPECT_EQ(Comm(2), "TIM(9)\r\nSTOP\r\n");
    EXPECT_EQ(CommWords(2), (std::vector<quint32>{0x02000009, STOPW}));
    EXPECT_FALSE(win.ed[0].checkOn);
    EXPECT_FALSE(win.ed[1].checkOn);
    EXPECT_TRUE(ErrList(0).isEmpty()) << "saving lists no errors";
    EXPECT_EQ(Prg().PrgDirty, 0);
}

TEST_F(PgfFile, AnInterruptedSaveLeavesTheOldFileOrTheNew) {
    // The first function puts the old file in place and the second does the save. The second sets
    // the dirty mark and the path itself, as a completed save clears the mark and each run must
    // start alike.
    testsupport::CheckInterruptedSaves(
        path, [&] { WriteFile("TIM(1)\r\nSTOP\r\n"); },
        [&] {
            Prg().PrgDirty = -1;
            sslink::Sys().UserFilePath = path;
            PgfFileSave();
        });
}

TEST_F(PgfFile, AFailedSaveKeepsTheOldFileAndTheState) {
    WriteFile("TIM(1)\r\nSTOP\r\n");
    const QString oldComm = Comm(0);
    win.Open(0);
    // The euro sign makes the text itself impossible to save. The message is then 0231 and ends
    // with the offending line, so the user can find it.
    win.ed[0].text = QString::fromUtf8("TIM(1) \u20ac\r\nSTOP"); // beyond the file's character set
    win.ed[0].checkOn = true;
    Prg().PrgDirty = -1;
    PgfFileSave();
    ASSERT_EQ(boxes.Numbers(), QStringList{"0231"});
    EXPECT_TRUE(boxes.shown[0].text.endsWith(QString::fromUtf8("TIM(1) \u20ac")));
    EXPECT_EQ(ReadFile(), "TIM(1)\r\nSTOP\r\n");
    EXPECT_EQ(Comm(0), oldComm);
    EXPECT_EQ(Prg().PrgDirty, -1);
    // The editor's text was not committed, so it must still count as unchecked.
    EXPECT_TRUE(win.ed[0].checkOn);

    // A folder that is not there, and a disk that fills anywhere in the
    // file: the message names the user's file (never the temporary) with
    // the error's number, and the old file stays whole.
    win.ed[0].text = "TIM(2)";
    // A failAfter of -1 sets no fault, as the missing folder fails by itself. The file to be saved
    // is 104 bytes: 14 for TIM(2) with its STOP, and 15 times 6 for the rest. The limits 0, 10 and
    // 96 thus hit its start, its first program and its last lines.
    const struct {
        QString file;
        qint64 failAfter;
        int number;
    } cases[] = {{dir.filePath("no/such/folder/x.pgf"), -1, 76},
                 {path, 0, 61},
                 {path, 10, 61},
                 {path, 6 * 16, 61}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failAfter);
        boxes.shown.clear();
        sslink::Sys().UserFilePath = c.file;
        if (c.failAfter >= 0)
            platform::SetSaveFault({c.failAfter, ENOSPC, false});
        PgfFileSave();
        // Taken back right after the save, so that the fault cannot reach the next case or another
        // test.
        platform::ClearSaveFault();
        ASSERT_EQ(boxes.Numbers(), QStringList{"0012"});
        EXPECT_TRUE(
            boxes.shown[0].text.contains(QStringLiteral("'%1' (%2: ").arg(c.file).arg(c.number)))
            << boxes.shown[0].text.toStdString();
        EXPECT_EQ(ReadFile(), "TIM(1)\r\nSTOP\r\n");
        // Hidden files are listed too, so a temporary file left behind by the failed save would be
        // seen.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"prog.pgf"});
        EXPECT_EQ(Comm(0), oldComm);
        EXPECT_EQ(PrgDirtyChk(), -1);
    }
}

} // namespace
} // namespace prgtest
