// The program data window opened from the Programs menu, against the
// simulated amplifier: what a write puts into the program memory and the
// frames it takes, what a read and a compare make of the memory, the
// refusals and link failures, and its close box during an exchange.
#include "progwinfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QTemporaryDir>

using namespace pwtest;

namespace {

// Commits programs on the PC side with SetProgram, loads the simulated amplifier with an image,
// presses a button of the window and then judges three things: the frames in the amplifier's log,
// the message numbers shown, and the contents of PrgStore. Button 0 reads, 1 writes and 3
// compares; editors are reached through Edit. An amplifier image has to be in place before the
// click whose frames are to see it. Tests that loop over cases tear the fixture down and start it
// again, so memory, editors and messages do not carry over. The first two tests need no amplifier
// and check the word and checksum arithmetic directly.
const QString CRLF = QStringLiteral("\r\n");

// Ends every line with CRLF, the last one too, because committed program text is compared in
// exactly that form.
QString Lines(std::initializer_list<const char*> l) {
    QString t;
    for (const char* s : l)
        t += QString::fromLatin1(s) + CRLF;
    return t;
}

} // namespace

// The top byte holds the command, with bit 31 marking a register argument, and the low 24 bits are
// the value. 0x24FFFF9C is command 0x24 with 0xFFFF9C, which is -100 as a signed 24-bit number.
// For registers 0x100 is still R256, while 0x103 = 256 + 3 gives D3. An unknown command becomes
// "Damaged!" with or without bit 31.
TEST(ProgWordLine, WordsToLines) {
    Prg().Reset();
    // This test has no fixture to start the program, so the command table must be filled here
    // before words can be turned into names.
    CmdTblInit();
    const struct {
        quint32 word;
        const char* line;
    } cases[] = {
        {0x01000000, "STOP"},          {0x02000005, "TIM(5)"},  {0x24FFFF9C, "MOV(-100)"},
        {0x82000005, "TIM(R5)"},       {0x82000103, "TIM(D3)"}, {0x82000100, "TIM(R256)"},
        {0x24800000, "MOV(-8388608)"}, // bit 23 is the sign, here as everywhere
        {0x247FFFFF, "MOV(8388607)"},  {0x26000000, "ZRT"},     {0x7F000005, "Damaged!"},
        {0xFF000001, "Damaged!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrgWordLine(c.word), QString::fromLatin1(c.line)) << std::hex << c.word;
    EXPECT_EQ(prgope2_frm::PrgWordText(0x02000005), QStringLiteral("TIM(5)\r\n"));
}

// The sets force carries between the 16-bit halves and out of the top. 0xFFFFFFFF + 1 must wrap to
// 0, and three times 0xFFFF plus 0xA4000103 must carry into the upper half to give 0xA4030100.
TEST(ProgSum, HalvesGiveThePlainSum) {
    const std::vector<std::vector<quint32>> sets = {
        {},
        {0x01000000},
        {0xFFFFFFFF, 0x00000001},
        {0x8000FFFF, 0x80000001, 0x7FFFFFFF},
        {0x0000FFFF, 0x0000FFFF, 0x0000FFFF, 0xA4000103},
    };
    for (const auto& s : sets) {
        prgope2_frm w;
        w.SumClear();
        // Unsigned 32-bit addition wraps modulo 2^32, which is the result the window's sum has to
        // match.
        quint32 plain = 0;
        for (quint32 v : s) {
            w.SumAdd(v);
            plain += v;
        }
        EXPECT_EQ(w.SumGet(), plain);
    }
}

TEST_F(ProgWinTest, OpensWithTextsAndRowsOfItsType) {
    ASSERT_TRUE(Open());
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Program Data"));
    EXPECT_EQ(win->Command1[0]->text(), QStringLiteral("Read"));
    EXPECT_EQ(win->Command1[4]->text(), sslink::Sys().BtnText[3]);
    EXPECT_EQ(win->Combo1->count(), 16);
    EXPECT_EQ(win->Combo1->itemText(15), QStringLiteral(" 16"));
    // The step counts stay hidden until a read has something to show.
    EXPECT_TRUE(win->Text1[0]->isHidden());
    // The order matters as well as the codes: this is the window's own command array. In the tests
    // below 19 reads a memory word and 99 writes one.
    const std::array<QByteArray, 6> codes = {"19", "99", "1B", "1C", "1D", "1E"};
    EXPECT_EQ(win->Cmd, codes);
    EXPECT_TRUE(Prg().PrgStore[3].CommText == QStringLiteral("STOP\r\n"));
}

// The Programs menu is there on the types with program memory only.
TEST_F(ProgWinTest, OpensOnlyOnTypesWithProgramMemory) {
    const struct {
        int type;
        bool opens;
    } cases[] = {{1, true}, {4, true}, {8, true}, {10, false}, {12, false}, {15, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // SetUp has already started type 14, so that program is taken down before one of the type
        // under test is started.
        TearDown();
        Start(c.type, 0);
        QAction* programs = main->Item(0, 9);
        ASSERT_TRUE(programs);
        EXPECT_EQ(programs->isEnabled(), c.opens);
        if (c.opens) {
            EXPECT_TRUE(Open());
        }
        EXPECT_TRUE(boxes.Numbers().isEmpty());
    }
}

// Programs are packed from word 1 without gaps: program 1 takes words 1 to 3 and program 3 takes 4
// and 5. The directory has one byte per program, the highest byte first, so starts 1 and 4 give
// 0x01000400 in word 121, and the missing program 2 leaves its byte 0.
TEST_F(ProgWinTest, WriteLaysOutMemoryDirectoryAndChecksum) {
    ASSERT_TRUE(Open());
    SetProgram(0, Lines({"TIM(5)", "TIM(R2)", "STOP"}));
    SetProgram(2, Lines({"OUTON(1)", "STOP"}));
    Click(1);
    EXPECT_EQ(boxes.Numbers(), (QStringList{"9409", "9401"}));
    const sim::PrgMemory want = Image({{0x02000005, 0x82000002, STOPW}, {}, {0x11000001, STOPW}});
    const sim::PrgMemory got = Memory();
    // 126 words cover the leading STOP in word 0, the steps, the directory in 121 to 124 and the
    // checksum in 125.
    for (int a = 0; a < 126; ++a)
        EXPECT_EQ(got.words[a], want.words[a]) << "word " << a;
    EXPECT_EQ(got.words[121], 0x01000400u);

    // Status first, then the ranges, then every word in address order, each
    // program word read back, the register count asked before its word.
    const auto log = amp_->Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].cmd, QByteArray("1D"));
    EXPECT_EQ(log[0].data, QByteArray("00"));
    QByteArrayList addresses;
    // A write frame carries two hex digits of address followed by eight of data, so the first two
    // characters tell which word was written.
    for (const QByteArray& d : Data("99"))
        addresses << d.left(2);
    QByteArrayList expect;
    for (int a = 0; a < 126; ++a)
        expect << QByteArray::number(a, 16).toUpper().rightJustified(2, '0');
    EXPECT_EQ(addresses, expect);
    EXPECT_EQ(Data("99")[2], QByteArray("0282000002"));
    // Only the program steps are read back. Word 0, the directory and the checksum are written
    // without it.
    EXPECT_EQ(Data("19"), (QByteArrayList{"01", "02", "03", "04", "05"}));
    // One request is enough here, since TIM(R2) is the only step with a register argument.
    EXPECT_EQ(Data("1E"), QByteArrayList{"00"});
    EXPECT_EQ(Data("1B").size(), 19);
    EXPECT_EQ(Data("1C").size(), 19);
    EXPECT_EQ(sslink::Sys().ParaBusy[3], 0);
    EXPECT_TRUE(win->Command1[0]->isEnabled());
}

// With no steps the directory is all zero, so the checksum equals the STOP in word 0, the only
// other word that is not zero. No step also means no read-back.
TEST_F(ProgWinTest, WriteOfEmptyProgramsLeavesOnlyStopAndItsSum) {
    ASSERT_TRUE(Open());
    Click(1);
    const sim::PrgMemory got = Memory();
    EXPECT_EQ(got.words[0], STOPW);
    for (int a = 1; a <= 124; ++a)
        EXPECT_EQ(got.words[a], 0u) << a;
    EXPECT_EQ(got.words[125], STOPW);
    EXPECT_TRUE(Data("19").isEmpty());
}

// The messages show the order of the checks. A refusing amplifier is noticed before the question
// 9409, so only 9415 appears; the other faults come after the question has been answered.
TEST_F(ProgWinTest, WriteRefusalsAndFailures) {
    struct Case {
        const char* name;
        std::function<void(sim::PrgMemory&)> amp;
        QStringList boxes;
        // Counts the address whose write was refused as well. A fault at word 3 gives 4 (words 0
        // to 3), and a register shortage found before word 2 gives 2.
        int wordsWritten; // addresses a write reached
    };
    const std::vector<Case> cases = {
        {"amplifier refuses", [](sim::PrgMemory& m) { m.writeRefused = true; }, {"9415"}, 0},
        {"too few registers", [](sim::PrgMemory& m) { m.regR = 1; }, {"9409", "9414"}, 2},
        {"read-back differs", [](sim::PrgMemory& m) { m.flipAt = 1; }, {"9409", "9443"}, 126},
        {"word refused mid-write",
         [](sim::PrgMemory& m) { m.failWriteAt = 3; },
         {"9409", "0002"},
         4},
        {"amplifier's range is narrower",
         [](sim::PrgMemory& m) {
             m.argRange[0x02] = {1, 4};
         },
         {"9409"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        sim::PrgMemory m;
        c.amp(m);
        amp_->SetProgram(0, m);
        ASSERT_TRUE(Open());
        SetProgram(0, Lines({"TIM(5)", "TIM(R2)", "STOP"}));
        // Drops the frames from before the click, so that only those of the write are counted.
        amp_->ClearLog();
        Click(1);
        EXPECT_EQ(boxes.Numbers(), c.boxes);
        // A set, so an address that is written more than once still counts once.
        QSet<QByteArray> reached;
        for (const QByteArray& d : Data("99"))
            reached.insert(d.left(2));
        EXPECT_EQ(int(reached.size()), c.wordsWritten);
        // A write that fails must also release the busy flag and the buttons, or the window would
        // stay locked.
        EXPECT_EQ(sslink::Sys().ParaBusy[3], 0);
        EXPECT_TRUE(win->Command1[1]->isEnabled());
    }
}

// The write takes over the amplifier's argument ranges before it compiles. With TIM limited to 1
// to 4, TIM(5) no longer passes, although SetProgram accepted it a moment earlier.
TEST_F(ProgWinTest, NarrowerAmplifierRangeFailsTheCompile) {
    sim::PrgMemory m;
    m.argRange[0x02] = {1, 4};
    amp_->SetProgram(0, m);
    ASSERT_TRUE(Open());
    SetProgram(0, Lines({"TIM(5)", "STOP"}));
    Click(1);
    // The test opens no editor itself: the failed compile brings up the one of the faulty program,
    // with the error listed under its line number.
    prgedit2_frm* ed = PrgEditors().Editor(0);
    ASSERT_NE(ed, nullptr);
    ASSERT_EQ(ed->List1->count(), 1);
    EXPECT_TRUE(ed->List1->item(0)->text().startsWith(QStringLiteral(" 1:")));
    EXPECT_EQ(Prg().PrgCmdTbl[size_t(CmdFind("TIM"))].ArgMax, 4);
    EXPECT_TRUE(Data("99").isEmpty());
}

TEST_F(ProgWinTest, CancelAtTheQuestionWritesNothing) {
    ASSERT_TRUE(Open());
    boxes.Answer(2);
    Click(1);
    EXPECT_EQ(boxes.Numbers(), QStringList{"9409"});
    EXPECT_TRUE(Data("99").isEmpty());
    // The ranges are requested only after the question, so Cancel leaves the command table as it
    // was.
    EXPECT_TRUE(Data("1B").isEmpty());
}

TEST_F(ProgWinTest, ReadFillsTheProgramsAndShowsCounts) {
    // Program 1 holds an empty slot, 0x00000009, whose command byte is 0, and program 3 a word
    // with an unknown command. Program 2 has no directory entry and must come back as a lone STOP.
    amp_->SetProgram(0, Image({{0x02000005, 0x00000009, 0x24FFFF9C, STOPW},
                               {},
                               {0x82000005, 0x82000103, 0x7F000001, STOPW}}));
    ASSERT_TRUE(Open());
    // Saved to a file first: the window shows the file's name.
    testsupport::ScriptedFileDialog files;
    QTemporaryDir dir;
    testsupport::ActivateChild(win);
    FileMenu(files, 1, dir.filePath(QStringLiteral("old.pgf")));
    ASSERT_TRUE(win->Label2->text().contains(QStringLiteral("old.pgf"))) << Dump();
    boxes.shown.clear();
    Click(0);
    EXPECT_EQ(boxes.Numbers(), QStringList{"9408"});
    EXPECT_EQ(Prg().PrgStore[0].CommText, Lines({"TIM(5)", "MOV(-100)", "STOP"}));
    EXPECT_EQ(Prg().PrgStore[1].CommText, Lines({"STOP"}));
    EXPECT_EQ(Prg().PrgStore[2].CommText, Lines({"TIM(R5)", "TIM(D3)", "Damaged!", "STOP"}));
    EXPECT_EQ(Prg().PrgStore[0].CommWord[1], 0x24FFFF9Cu); // the empty slot is skipped
    // TIM, MOV and STOP fill words 0 to 2; what follows the STOP has to be zero.
    EXPECT_EQ(Prg().PrgStore[0].CommWord[3], 0u);
    EXPECT_FALSE(win->Text1[0]->isHidden());
    // Three steps of program 1 and four of program 3, each STOP included and the empty slot not,
    // make 7. That leaves 113 of the 120 step words.
    EXPECT_EQ(win->Text1[0]->text(), QStringLiteral("7"));
    EXPECT_EQ(win->Text1[1]->text(), QStringLiteral("113"));
    // The texts now come from the amplifier, so the name of the saved file no longer applies.
    EXPECT_TRUE(win->Label2->text().isEmpty());
    // Word 0 is never read; the checksum is.
    EXPECT_FALSE(Data("19").contains("00"));
    EXPECT_TRUE(Data("19").contains("7D"));
}

// Four zero directory words settle the matter: neither steps nor the checksum are requested. The
// PC copy is cleared all the same, so TIM(5) is gone afterwards.
TEST_F(ProgWinTest, ReadOfAnEmptyAmplifier) {
    ASSERT_TRUE(Open());
    SetProgram(0, Lines({"TIM(5)", "STOP"}));
    Click(0);
    EXPECT_EQ(boxes.Numbers(), QStringList{"9411"});
    for (const PrgRec& r : Prg().PrgStore)
        EXPECT_EQ(r.CommText, QStringLiteral("STOP\r\n"));
    EXPECT_EQ(Data("19"), (QByteArrayList{"79", "7A", "7B", "7C"}));
}

TEST_F(ProgWinTest, ChecksumMismatchShowsTheAmplifiersTextsForReference) {
    sim::PrgMemory m = Image({{0x02000005, STOPW}});
    m.words[125] += 1;
    amp_->SetProgram(0, m);
    ASSERT_TRUE(Open());
    SetProgram(1, Lines({"TIM(7)", "STOP"}));
    prgedit2_frm* ed = Edit(2);
    ASSERT_NE(ed, nullptr);
    TypeInto(ed, {"SPN(3)"});
    // The second round meets a reference view that is already listed and open; the list must still
    // end up with 17 entries, not 18.
    for (int round = 0; round < 2; ++round) {
        Click(0);
        EXPECT_EQ(boxes.Numbers().last(), QStringLiteral("9407"));
    }
    // Only the reference editor opened afresh: the program editor keeps its
    // unchecked text.
    ASSERT_TRUE(PrgEditors().IsOpen(2));
    EXPECT_EQ(PrgEditors().Editor(2)->Text1->toPlainText(), QStringLiteral("SPN(3)"));
    EXPECT_TRUE(PrgEditors().CheckEnabled(2));
    EXPECT_EQ(win->Combo1->count(), 17);
    EXPECT_EQ(win->Combo1->itemText(16), QStringLiteral("ref."));
    EXPECT_EQ(Prg().PrgStore[1].CommText, QStringLiteral("STOP\r\n")); // a read clears the PC copy
    prgedit2_frm* ref = PrgEditors().Editor(16);
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(ref->Text1->toPlainText().startsWith(
        QStringLiteral("---- Program No.1 ----\nTIM(5)\nSTOP\n\n---- Program No.2 ----\nSTOP\n")));
    EXPECT_TRUE(ref->Text1->isReadOnly());
}

// A read that breaks off on the link keeps the committed programs, unlike one that finds an empty
// amplifier or a wrong checksum, which clears them.
TEST_F(ProgWinTest, ReadLinkFailures) {
    struct Case {
        const char* name;
        // The read requests 79 to 7C, then 01 and 02, then 7D. After 1 good frame the fault hits
        // the directory, after 5 the step at 02, and after 6 the checksum.
        int goodFrames; // frames answered before the fault
        sim::Fault fault;
        QStringList boxes;
    };
    const std::vector<Case> cases = {
        {"directory word refused", 1, {sim::FaultKind::ErrorLetter, 'D', 0}, {"0002"}},
        {"program word refused", 5, {sim::FaultKind::ErrorLetter, 'D', 0}, {"0002", "9405"}},
        {"checksum silent", 6, {sim::FaultKind::Silence, 'B', 0}, {"0001", "9406"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        amp_->SetProgram(0, Image({{0x02000005, STOPW}}));
        ASSERT_TRUE(Open());
        SetProgram(0, Lines({"TIM(9)", "STOP"}));
        amp_->PushFault({}, c.goodFrames);
        // Queued for four frames, so that a repeated request would meet the same fault.
        amp_->PushFault(c.fault, 4);
        Click(0);
        EXPECT_EQ(boxes.Numbers(), c.boxes);
        // The committed copy stays as it was.
        EXPECT_EQ(Prg().PrgStore[0].CommText, Lines({"TIM(9)", "STOP"}));
        EXPECT_TRUE(win->Command1[0]->isEnabled());
    }
}

// In program 1 steps 1 and 2 differ, and the amplifier's third step is not listed because the PC
// program has already ended. Program 2 is equal and gives no entry; program 3 exists only on the
// PC, so each of its steps is listed.
TEST_F(ProgWinTest, CompareListsThePcSideOfEachDifference) {
    amp_->SetProgram(0, Image({{0x02000006, 0x02000007, STOPW}, {0x02000001, STOPW}}));
    ASSERT_TRUE(Open());
    SetProgram(0, Lines({"TIM(5)", "STOP"}));
    SetProgram(1, Lines({"TIM(1)", "STOP"}));
    // Only the words are set here, not the text, so the MOV(-100) in the list must have been made
    // from the words.
    Prg().PrgStore[2].CommWord[0] = 0x24FFFF9C;
    Prg().PrgStore[2].CommWord[1] = STOPW;
    for (int k = 3; k < 12; ++k)
        Prg().PrgStore[0].CommWord[size_t(k)] = 0; // nothing past STOP counts
    Click(3);
    const QString b12(12, u' '), b11(11, u' '), b13(13, u' ');
    QStringList want = {QStringLiteral("1") + b12 + "1" + b12 + "TIM(5)",
                        QStringLiteral("1") + b12 + "2" + b12 + "STOP",
                        QStringLiteral("3") + b12 + "1" + b12 + "MOV(-100)",
                        QStringLiteral("3") + b12 + "2" + b12 + "STOP"};
    QStringList got;
    for (int i = 0; i < win->List1->count(); ++i)
        got << win->List1->item(i)->text();
    EXPECT_EQ(got, want);
    EXPECT_TRUE(boxes.Numbers().isEmpty());
    EXPECT_EQ(win->CmpListShown, 1);
    EXPECT_TRUE(win->List1->isVisible());
    // The PC copy is untouched by a compare; a second press hides the list.
    EXPECT_EQ(Prg().PrgStore[0].CommText, Lines({"TIM(5)", "STOP"}));
    Click(3);
    EXPECT_EQ(win->CmpListShown, 0);
    EXPECT_EQ(win->List1->count(), 0);
    EXPECT_FALSE(win->List1->isVisible());
    (void)b11;
    (void)b13;
}

TEST_F(ProgWinTest, CompareOutcomes) {
    struct Case {
        const char* name;
        bool pcEmpty;
        sim::PrgMemory amp;
        QStringList boxes;
    };
    sim::PrgMemory same = Image({{0x02000005, STOPW}});
    sim::PrgMemory bad = same;
    // Only the checksum changes; the steps still equal those on the PC, so the mismatch alone
    // decides the outcome.
    bad.words[125] ^= 0x10;
    const std::vector<Case> cases = {
        {"nothing on the PC", true, same, {"0011"}},
        {"the same", false, same, {"9410"}},
        {"amplifier empty", false, Image({}), {"9411"}},
        {"checksum mismatch keeps the PC copy", false, bad, {"9407"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        amp_->SetProgram(0, c.amp);
        ASSERT_TRUE(Open());
        if (!c.pcEmpty)
            SetProgram(0, Lines({"TIM(5)", "STOP"}));
        // An editor holding unchecked text.
        prgedit2_frm* ed = Edit(1);
        ASSERT_NE(ed, nullptr);
        TypeInto(ed, {"TIM(8)", "STOP"});
        ASSERT_TRUE(PrgEditors().CheckEnabled(1));
        // A copy by value, so it keeps the texts from before the compare.
        const auto before = Prg().PrgStore;
        Click(3);
        EXPECT_EQ(boxes.Numbers(), c.boxes);
        EXPECT_EQ(win->List1->count(), 0);
        for (int p = 0; p < PrgCount; ++p)
            EXPECT_EQ(Prg().PrgStore[size_t(p)].CommText, before[size_t(p)].CommText);
        if (c.pcEmpty) {
            // Typed but unchecked text does not count as a program on the PC: the compare gives up
            // with 0011 before it sends a frame.
            EXPECT_TRUE(amp_->Log().empty());
        }
        EXPECT_TRUE(win->Command1[3]->isEnabled());
        // Every outcome keeps the program editor and its unchecked text (a
        // checksum mismatch used to close them all, text and all), so the
        // window still asks before it closes.
        ASSERT_TRUE(PrgEditors().IsOpen(1));
        EXPECT_EQ(PrgEditors().Editor(1)->Text1->toPlainText(), QStringLiteral("TIM(8)\nSTOP"));
        EXPECT_TRUE(PrgEditors().CheckEnabled(1));
        boxes.shown.clear();
        boxes.Answer(2); // "9400": Cancel
        EXPECT_FALSE(CloseData());
        EXPECT_EQ(boxes.Numbers(), QStringList{"9400"});
    }
}

// The first half closes during the exchange and gets 9602 between the question and the final
// message. The second half closes an idle window with unchecked text, where the answer to 9400
// decides.
TEST_F(ProgWinTest, CloseIsRefusedDuringAWriteAndAsksToSave) {
    ASSERT_TRUE(Open());
    SetProgram(0, Lines({"TIM(5)", "STOP"}));
    // The close box while a word of the write waits for its reply:
    // refused, the write goes on to its end.
    bool done = false;
    {
        testsupport::WireWaits at(*amp_, [&](const std::vector<sim::LogEntry>& requests) {
            if (done || requests.front().cmd != "99")
                return;
            done = true;
            testsupport::CloseBox(win);
        });
        Click(1);
        EXPECT_TRUE(done) << "no wait of the write came " << Dump();
    }
    // Lets a close that was only postponed take effect, so the check that the window is still
    // loaded means something.
    QApplication::processEvents();
    ASSERT_TRUE(platform::WindowLoaded(PrgDataName));
    EXPECT_EQ(boxes.Numbers(), (QStringList{"9409", "9602", "9401"}));
    EXPECT_EQ(Memory().words[1], 0x02000005u);
    boxes.shown.clear();

    prgedit2_frm* ed = Edit(0);
    ASSERT_NE(ed, nullptr);
    TypeInto(ed, {"TIM(3)"});
    boxes.Answer(2); // "9400": Cancel
    EXPECT_FALSE(CloseData());
    EXPECT_TRUE(PrgEditors().IsOpen(0));
    boxes.Answer(7); // No: close without saving
    EXPECT_TRUE(CloseData());
    // Closing the data window takes its editors along, and the unchecked text with them.
    EXPECT_FALSE(PrgEditors().IsOpen(0));
    EXPECT_EQ(boxes.Numbers(), (QStringList{"9400", "9400"}));
}

// In contrast to a write, a read gives way to the close box: after the request for 79 no further
// word is asked for, and the committed program stays.
TEST_F(ProgWinTest, CloseDuringAReadStopsAtTheNextWord) {
    amp_->SetProgram(0, Image({{0x02000005, STOPW}}));
    ASSERT_TRUE(Open());
    SetProgram(0, Lines({"TIM(9)", "STOP"}));
    // With the modified flag cleared the window has nothing to ask about, so no message may
    // appear.
    Prg().PrgDirty = 0;
    {
        // The close box while the first reply is awaited.
        testsupport::AtFirstWait at([this] { testsupport::CloseBox(win); });
        Click(0);
    }
    QApplication::processEvents();
    EXPECT_EQ(Data("19"), QByteArrayList{"79"});
    EXPECT_TRUE(boxes.Numbers().isEmpty());
    EXPECT_FALSE(platform::WindowLoaded(PrgDataName));
    EXPECT_EQ(Prg().PrgStore[0].CommText, Lines({"TIM(9)", "STOP"}));
}

TEST_F(ProgWinTest, DirectoryBeyondProgramMemoryIsNotFollowed) {
    // A start address past word 120 points into the directory: nothing of
    // it is read as program steps.
    sim::PrgMemory m = Image({{0x02000005, STOPW}});
    m.words[121] |= 0x00FE0000; // program 2 "starts" at 254
    // The checksum is raised by the same amount as the directory word. Without this the read would
    // end in the mismatch message 9407 and the bad start address would not be what is tested.
    m.words[125] += 0x00FE0000;
    amp_->SetProgram(0, m);
    ASSERT_TRUE(Open());
    Click(0);
    EXPECT_EQ(boxes.Numbers(), QStringList{"9408"});
    EXPECT_EQ(Data("19"), (QByteArrayList{"79", "7A", "7B", "7C", "01", "02", "7D"}));
    EXPECT_EQ(Prg().PrgStore[0].CommText, Lines({"TIM(5)", "STOP"}));
    EXPECT_EQ(Prg().PrgStore[1].CommText, Lines({"STOP"}));
}
