// Compiling a whole program: ordering rules once per program, the error
// list in line order, the 120-step memory, commit on success only.
#include "prgfixture.h"

namespace prgtest {
namespace {

// Run puts the text straight into the program store and calls PrgCompile, so these tests need no
// open editor. Programs are indexed from 0 here, while the line numbers in the error lists start
// at 1.
class Compile : public PrgFixture {
  protected:
    // The range check is on (-1) unless a test passes 0. It is set back to 0 after the compile so
    // that the setting does not reach later calls.
    int Run(int p, const QString& text, int range = -1) {
        Prg().PrgStore[size_t(p)].WorkText = text;
        Prg().PrgRangeChk = range;
        const int r = PrgCompile(p);
        Prg().PrgRangeChk = 0;
        return r;
    }
};

// An error is a pair of line and message number. The work list matters for failing programs too:
// lines that were accepted, or were refused only for their order, still leave their words.
struct ProgCase {
    const char* name;
    const char* text;
    std::vector<Err> errs;     // empty: the program compiles
    std::vector<quint32> work; // working words after the compile
};

// A word carries the command in its top byte and the argument below, so SPN(10) is 0x2000000A. A
// register argument also sets the top bit: mov(r1) gives 0xA4000001 and mov(d 2) gives 0xA4000102.
// The closing STOP word is added only when the compile succeeds; a failing program shows one only
// if its text had a STOP line.
TEST_F(Compile, ProgramsGiveTheirErrorListsInOrder) {
    const ProgCase cases[] = {
        {"blank lines count", "SPN(10)\r\n\r\nXYZ", {{3, "9421"}}, {0x2000000A}},
        {"move before speed and ramps, reported once, word kept",
         "MOV(100)\r\nSPN(1)\r\nMOV(5)",
         {{1, "9431"}, {1, "9432"}},
         {0x24000064, 0x20000001, 0x24000005}},
        {"STC stands for STA and STB",
         "STC(10)\r\nSPN(10)\r\nMOV(1)",
         {},
         {0x2100000A, 0x2000000A, 0x24000001, STOPW}},
        {"STA alone is not enough",
         "SPN(1)\r\nSTA(1)\r\nMOV(1)",
         {{3, "9432"}},
         {0x20000001, 0x22000001, 0x24000001}},
        {"unclosed FOR on its own line",
         "SPN(1)\r\nFOR(3)\r\nTIM(5)",
         {{2, "9437"}},
         {0x20000001, 0x07000003, 0x02000005}},
        {"nested FOR stops the program",
         "FOR(3)\r\nFOR(2)\r\nXYZ\r\nNEXT(1)",
         {{2, "9435"}},
         {0x07000003}},
        {"NEXT without FOR", "TIM(1)\r\nNEXT", {{2, "9436"}}, {0x02000001, 0x08000000}},
        {"FOR loop closed",
         "FOR(3)\r\nTIM(1)\r\nNEXT\r\nFOR(2)\r\nNEXT",
         {},
         {0x07000003, 0x02000001, 0x08000000, 0x07000002, 0x08000000, STOPW}},
        {"second TIMES", "TIMES(2)\r\nTIMES(3)", {{2, "9433"}}, {0x03000002, 0x03000003}},
        {"TIMES after a command", "SPN(1)\r\nTIMES(3)", {{2, "9433"}}, {0x20000001, 0x03000003}},
        {"TIMES after an unknown line is first", "XYZ\r\nTIMES(3)", {{1, "9421"}}, {0x03000003}},
        {"command after STOP stops the program",
         "SPN(1)\r\nSTOP\r\nSYNC(2)\r\nXYZ",
         {{3, "9429"}},
         {0x20000001, STOPW}},
        {"no keyword after STOP goes on",
         "STOP\r\n(5)\r\nXYZ",
         {{2, "9421"}, {3, "9429"}},
         {STOPW}},
        {"ITP needs SYNC and a move", "ITP(5)", {{1, "9440"}}, {0x2A000005}},
        {"ITP needs a move", "SYNC(1)\r\nITP(5)", {{2, "9440"}}, {0x10000001, 0x2A000005}},
        {"ITP after SYNC and MOVI",
         "SPN(1)\r\nSTC(1)\r\nSYNC(1)\r\nMOVI(1)\r\nITP(5)",
         {},
         {0x20000001, 0x21000001, 0x10000001, 0x28000001, 0x2A000005, STOPW}},
        {"TRIPI needs MOVI",
         "SPN(1)\r\nSTC(1)\r\nMOV(1)\r\nTRIPI(5)",
         {{4, "9441"}},
         {0x20000001, 0x21000001, 0x24000001, 0x06000005}},
        {"several faults in line order",
         "XYZ\r\nTIM()\r\nMOV(1)\r\nTIM(0)",
         {{1, "9421"}, {2, "9422"}, {3, "9431"}, {3, "9432"}, {4, "9442"}},
         {0x24000001}},
        {"case and blanks are free in the editor",
         "spn (10)\r\n\tstc( 1 )\r\nmov ( r1 )\r\nmov(d 2)",
         {},
         {0x2000000A, 0x21000001, 0xA4000001, 0xA4000102, STOPW}},
        {"control characters are faults", "TIM(5)\x01", {{1, "9421"}}, {}},
        {"an empty text", "", {}, {STOPW}},
    };
    for (const ProgCase& c : cases) {
        // The framework ran SetUp once for the whole test. Running it again for each case keeps
        // the words and error entries of one program out of the next.
        SetUp();
        const QString before = Prg().PrgStore[2].CommText;
        const int r = Run(2, QString::fromLatin1(c.text));
        // PrgCompile answers -1 for success and 0 for failure.
        EXPECT_EQ(r, c.errs.empty() ? -1 : 0) << c.name;
        EXPECT_EQ(ErrList(2), Entries(c.errs)) << c.name;
        EXPECT_EQ(Words(Prg().PrgStore[2].WorkWord), c.work) << c.name;
        if (c.errs.empty()) {
            // On success the committed words must be the very words that were just worked out.
            EXPECT_EQ(Words(Prg().PrgStore[2].CommWord), c.work) << c.name;
        } else {
            EXPECT_EQ(Prg().PrgStore[2].CommText, before)
                << c.name << ": a failed compile commits nothing";
        }
    }
}

// A missing STOP line is added once, whether or not the last line had its line end, and an
// existing one is not doubled. A text of nothing but blank lines is committed as STOP alone.
TEST_F(Compile, SuccessEndsWithStopAndCommits) {
    const struct {
        const char* text;
        const char* committed;
    } cases[] = {
        {"", "STOP\r\n"},
        {"\r\n  \r\n", "STOP\r\n"},
        {"SPN(10)", "SPN(10)\r\nSTOP\r\n"},
        {"SPN(10)\r\n", "SPN(10)\r\nSTOP\r\n"},
        {"SPN(10)\r\nSTOP\r\n", "SPN(10)\r\nSTOP\r\n"},
    };
    for (const auto& c : cases) {
        SetUp();
        win.Open(5);
        // Marks the editor as holding unchecked changes; a successful compile has to clear the
        // mark without showing an error list.
        win.ed[5].checkOn = true;
        EXPECT_EQ(Run(5, c.text), -1) << c.text;
        EXPECT_EQ(Prg().PrgStore[5].CommText, QString::fromLatin1(c.committed)) << c.text;
        EXPECT_FALSE(win.ed[5].checkOn) << c.text;
        EXPECT_EQ(win.ed[5].errShown, 0);
    }
}

TEST_F(Compile, AFailedCheckShowsTheListOfThatEditor) {
    win.Open(7);
    // An entry from an earlier check, put there to prove that the new list replaces the old one
    // and is not appended to it.
    win.ed[7].errList = QStringList{"old entry"};
    EXPECT_EQ(Run(7, "XYZ"), 0);
    EXPECT_EQ(ErrList(7), Entries({{1, "9421"}}));
    EXPECT_EQ(win.ed[7].errShown, 1);
    EXPECT_EQ(Prg().PrgEditCur, 7);
    // A closed editor is opened by its first entry.
    EXPECT_EQ(Run(9, "TIM(5)\r\nABC"), 0);
    EXPECT_TRUE(win.ed[9].open);
    EXPECT_EQ(ErrList(9), Entries({{2, "9421"}}));
    // A program number outside 1 to 16 compiles nothing.
    EXPECT_EQ(PrgCompile(16), 0);
    // Both sides of the valid index range 0 to 15 are tried; such a call must return failure
    // before it uses the index on the store.
    EXPECT_EQ(PrgCompile(-1), 0);
}

// With the range check off, 99999999999 is still refused because it exceeds 4294967295, the
// largest value 32 bits can hold.
TEST_F(Compile, NumbersBeyond32BitsFailEvenWithoutRangeCheck) {
    EXPECT_EQ(Run(0, "TIM(5)\r\nTIM(99999999999)", 0), 0);
    EXPECT_EQ(ErrList(0), Entries({{2, "9442"}}));
}

TEST_F(Compile, OverLongAndNonAsciiLinesAreRefusedByNumber) {
    EXPECT_EQ(Run(0, "TIM(5)\r\n" + QString(200000, u'X') + "\r\nTIM(" + QString(300, u'9') + ")"),
              0);
    EXPECT_EQ(ErrList(0), Entries({{2, "9421"}, {3, "9442"}}));
    EXPECT_EQ(Run(1, QString::fromUtf8("TIM(5)\r\nZEIT(5)\r\nMOV(\u00b5)\r\n\u4e2d")), 0);
    EXPECT_EQ(ErrList(1),
              Entries({{2, "9421"}, {3, "9431"}, {3, "9432"}, {3, "9428"}, {4, "9421"}}));
}

// Other programs hold `others` steps (as committed words).
struct MemCase {
    const char* name;
    int others;
    QString text;
    std::vector<Err> errs;
};

TEST_F(Compile, TheMemoryHoldsOneHundredTwentySteps) {
    QString full119, full120;
    for (int i = 0; i < 119; ++i)
        full119 += "TIM(1)\r\n";
    full120 = full119 + "TIM(1)\r\n";
    const MemCase cases[] = {
        {"STOP alone takes no slot in a full memory", 120, "STOP", {}},
        {"an empty text in a full memory", 120, "", {}},
        {"one free slot holds STOP alone", 119, "STOP", {}},
        {"one free slot cannot hold a step and STOP", 119, "SPN(10)\r\nSTOP", {{1, "9427"}}},
        {"a full memory refuses the first step", 120, "SPN(10)", {{1, "9427"}}},
        {"two free slots", 118, "SPN(10)\r\nSTOP", {}},
        {"two free slots, three steps", 118, "SPN(10)\r\nSPN(10)\r\nSTOP", {{2, "9427"}}},
        {"one program of 119 steps and STOP", 0, full119 + "STOP", {}},
        {"one program of 120 steps", 0, full120, {{120, "9427"}}},
    };
    for (const MemCase& c : cases) {
        SetUp();
        // The other programs are filled with at most 40 steps each, starting at index 1 because
        // index 0 is the one compiled: 119 becomes 40, 40 and 39.
        int left = c.others;
        for (int q = 1; q < PrgCount && left > 0; ++q) {
            const int n = std::min(left, 40);
            SetSteps(q, n);
            left -= n;
        }
        // Checks the preparation itself; with a wrong total the cases below would test another
        // limit than their names say.
        ASSERT_EQ(PrgStepTotal(), c.others) << c.name;
        EXPECT_EQ(Run(0, c.text), c.errs.empty() ? -1 : 0) << c.name;
        EXPECT_EQ(ErrList(0), Entries(c.errs)) << c.name;
        if (c.errs.empty()) {
            EXPECT_LE(PrgStepTotal(), PrgSlots) << c.name;
        }
    }
}

// The count includes the STOP, so a STOP at index 5 gives 6, but a STOP at index 0 gives 0.
// Without a STOP the program's own count is 0, while the total still adds its 120 words, so that
// memory is not taken for free.
TEST_F(Compile, StepCountsReadTheCommittedWords) {
    const struct {
        int stopAt; // -1: no STOP in 120 non-zero words
        int count, total;
    } cases[] = {{0, 0, 0}, {1, 2, 2}, {5, 6, 6}, {119, 120, 120}, {-1, 0, 120}};
    for (const auto& c : cases) {
        SetUp();
        StepWords& w = Prg().PrgStore[3].CommWord;
        // With no STOP wanted, the fill leaves non-zero words in all slots. Otherwise the words
        // behind the STOP stay zero.
        w.fill(c.stopAt < 0 ? 0x02000001 : 0);
        for (int k = 0; k < c.stopAt; ++k)
            w[size_t(k)] = 0x02000001;
        if (c.stopAt >= 0)
            w[size_t(c.stopAt)] = STOPW;
        EXPECT_EQ(PrgStepCount(3), c.count) << c.stopAt;
        EXPECT_EQ(PrgStepTotal(), c.total) << c.stopAt;
    }
    // Working words count for nothing.
    Prg().PrgStore[4].WorkWord.fill(0x02000001);
    EXPECT_EQ(PrgStepCount(4), 0);
}

// Program 1 has set its speed and ramps. Program 2 starts with a move and must be refused, as
// nothing carries over from one compile to the next.
TEST_F(Compile, ContextFlagsStartAfreshForEachProgram) {
    EXPECT_EQ(Run(0, "SPN(1)\r\nSTC(1)\r\nMOV(1)"), -1);
    EXPECT_EQ(Run(1, "MOV(1)"), 0);
    EXPECT_EQ(ErrList(1), Entries({{1, "9431"}, {1, "9432"}}));
}

} // namespace
} // namespace prgtest
