// The language: every keyword compiled to its exact step word, argument
// ranges at both edges, every syntax and register fault with its number.
// Expected words are written out from the word layout (opcode in the top
// byte, 24-bit two's complement argument, bit 31 plus Rn = n / Dn = 256 + n).
#include "prgfixture.h"

namespace prgtest {
namespace {

// Compiles single lines with PrgLineChk() and looks at three results: the word returned, the
// entries in the program's error list, and ChkOk, which is -1 while no fault was found and 0 after
// one.
class LineChk : public PrgFixture {
  protected:
    // A fresh checker state in which every ordering rule is met, so that a
    // single line shows only its own faults.
    void Ready() {
        // The flags are set after the reset, which would otherwise undo them. Line number 1 is the
        // one Numbers() looks for.
        ChkStateInit(0);
        ChkStateRec& s = Prg().ChkState;
        s.SpnSeen = s.StaSeen = s.StbSeen = s.MovSeen = s.MoviSeen = s.SyncSeen = -1;
        s.ChkLineNo = 1;
    }
    QStringList Numbers(int p = 0) {
        QStringList n;
        for (const QString& e : ErrList(p))
            for (const QString& num : kAllNumbers)
                if (e == Entry(1, num))
                    n << num;
        return n;
    }
    // A new checker number has to be added here before Numbers() can report it and the message
    // test covers it.
    const QStringList kAllNumbers = {"9421", "9422", "9423", "9424", "9425", "9426", "9427",
                                     "9428", "9429", "9430", "9431", "9432", "9433", "9434",
                                     "9435", "9436", "9437", "9439", "9440", "9441", "9442"};
};

struct WordCase {
    const char* line;
    quint32 word;
};

TEST_F(LineChk, EveryKeywordCompilesToItsWord) {
    // Two words worked out: SPN(R256) is opcode 20 with bit 31 set, giving A0, and register 256 =
    // 000100. MOV(-999999) is 24 followed by 16777216 - 999999 = F0BDC1.
    const WordCase cases[] = {
        {"TIM(5)", 0x02000005},
        {"TIM(R1)", 0x82000001},
        {"TIMES(0)", 0x03000000},
        {"TIMES(D1)", 0x83000101},
        {"STOP", 0x01000000},
        {"SYNC(3)", 0x10000003},
        {"OUTON(1)", 0x11000001},
        {"OUTOF(2)", 0x12000002},
        {"SPN(5175)", 0x20001437},
        {"SPN(R256)", 0xA0000100},
        {"STC(20000)", 0x21004E20},
        {"STA(0)", 0x22000000},
        {"STB(D2)", 0xA3000102},
        {"MOV(-1)", 0x24FFFFFF},
        {"MOV(-999999)", 0x24F0BDC1},
        {"MOV(R3)", 0xA4000003},
        {"MOV(D3)", 0xA4000103},
        {"MOV(D256)", 0xA4000200},
        {"MOVA(999999)", 0x250F423F},
        {"MOVA(R1)", 0xA5000001},
        {"ZRT", 0x26000000},
        {"TRIP(-5)", 0x04FFFFFB},
        {"COUNT(100)", 0x05000064},
        {"TRIPI(0)", 0x06000000},
        {"FOR(10000)", 0x07002710},
        {"STD(100)", 0x27000064},
        {"STD(R2)", 0xA7000002},
        {"MOVI(-2)", 0x28FFFFFE},
        {"MOVI(D1)", 0xA8000101},
        {"MOVIA(R4)", 0xA9000004},
        {"ITP(999999)", 0x2A0F423F},
        {"LPOS", 0x30000000},
        // The keyword is upper-cased, blanks around the argument are dropped,
        // leading zeros are plain digits.
        {"tim(5)", 0x02000005},
        {"Mov( -1 )", 0x24FFFFFF},
        {"TIM(007)", 0x02000007},
    };
    // -1 switches the range check on and 0 switches it off.
    Prg().PrgRangeChk = -1;
    for (const WordCase& c : cases) {
        Ready();
        EXPECT_EQ(PrgLineChk(0, QString::fromLatin1(c.line)), c.word) << c.line;
        EXPECT_TRUE(ErrList(0).isEmpty()) << c.line << ": " << ErrList(0).join('|').toStdString();
        EXPECT_EQ(Prg().ChkState.ChkOk, -1) << c.line;
    }
    // NEXT closes an open FOR.
    Ready();
    // There is no Ready() between these two lines, because NEXT needs the state in which FOR was
    // left open.
    EXPECT_EQ(PrgLineChk(0, "FOR(2)"), 0x07000002u);
    EXPECT_EQ(PrgLineChk(0, "NEXT"), 0x08000000u);
    EXPECT_TRUE(ErrList(0).isEmpty());
}

struct RangeCase {
    const char* kw;
    quint32 opcode;
    qint32 min, max;
};

// The smallest and largest argument of each keyword must compile, and the next value outward on
// either side must give word 0 and 9442 alone. For TIM that means 1 and 2000 pass while 0 and 2001
// are refused.
TEST_F(LineChk, ArgumentRangesHoldAtBothEdges) {
    const RangeCase cases[] = {
        {"TIM", 0x02, 1, 2000},
        {"TIMES", 0x03, 0, 10000},
        {"SYNC", 0x10, 1, 3},
        {"OUTON", 0x11, 1, 3},
        {"OUTOF", 0x12, 1, 3},
        {"SPN", 0x20, 0, 5175},
        {"STC", 0x21, 0, 20000},
        {"STA", 0x22, 0, 20000},
        {"STB", 0x23, 0, 20000},
        {"MOV", 0x24, -999999, 999999},
        {"MOVA", 0x25, -999999, 999999},
        {"TRIP", 0x04, -999999, 999999},
        {"COUNT", 0x05, -999999, 999999},
        {"TRIPI", 0x06, -999999, 999999},
        {"FOR", 0x07, 0, 10000},
        {"STD", 0x27, 0, 100},
        {"MOVI", 0x28, -999999, 999999},
        {"MOVIA", 0x29, -999999, 999999},
        {"ITP", 0x2A, 0, 999999},
    };
    Prg().PrgRangeChk = -1;
    for (const RangeCase& c : cases) {
        const auto line = [&](qint64 v) { return QStringLiteral("%1(%2)").arg(c.kw).arg(v); };
        for (qint32 v : {c.min, c.max}) {
            Ready();
            // The mask keeps the low 24 bits, so a negative argument cannot run into the opcode
            // byte.
            EXPECT_EQ(PrgLineChk(0, line(v)), (c.opcode << 24) | (quint32(v) & 0xFFFFFF))
                << line(v).toStdString();
            EXPECT_TRUE(ErrList(0).isEmpty()) << line(v).toStdString();
        }
        // One step beyond the edge, worked out in 64 bits.
        for (qint64 v : {qint64(c.min) - 1, qint64(c.max) + 1}) {
            Ready();
            EXPECT_EQ(PrgLineChk(0, line(v)), 0u) << line(v).toStdString();
            EXPECT_EQ(Numbers(), QStringList{"9442"}) << line(v).toStdString();
        }
    }
}

// The limits are read from PrgCmdTbl at each check. With TIM's maximum lowered to 1000, 1001 is
// refused. Once CmdTblInit() has put the defaults back, the same line compiles to 020003E9.
TEST_F(LineChk, RangesComeFromTheTableAsItStands) {
    Prg().PrgRangeChk = -1;
    Prg().PrgCmdTbl[0].ArgMax = 1000; // TIM, as an amplifier may report it
    Ready();
    EXPECT_EQ(PrgLineChk(0, "TIM(1001)"), 0u);
    EXPECT_EQ(Numbers(), QStringList{"9442"});
    CmdTblInit(); // the defaults come back
    Ready();
    EXPECT_EQ(PrgLineChk(0, "TIM(1001)"), 0x020003E9u);
}

TEST_F(LineChk, WithoutRangeCheckValuesPassAsWords) {
    // With the check off, a value outside its keyword's range still compiles as long as it fits 32
    // bits. 99999999 is hex 5F5E0FF, of which F5E0FF remains. -2147483648 has nothing in its low
    // 24 bits, which leaves the bare opcode.
    const WordCase cases[] = {
        {"TIM(0)", 0x02000000},           {"TIM(2001)", 0x020007D1}, {"SYNC(16777215)", 0x10FFFFFF},
        {"MOV(99999999)", 0x24F5E0FF}, // only the low 24 bits reach the word
        {"MOV(-2147483648)", 0x24000000},
    };
    for (const WordCase& c : cases) {
        Ready();
        EXPECT_EQ(PrgLineChk(0, c.line), c.word) << c.line;
        EXPECT_TRUE(ErrList(0).isEmpty()) << c.line;
    }
}

TEST_F(LineChk, NumbersBeyond32BitsAreRefusedInOrder) {
    // Range check on: out of range. Off: no word and the overflow flagged
    // for the caller, without an entry of its own.
    Prg().PrgRangeChk = -1;
    Ready();
    EXPECT_EQ(PrgLineChk(0, "MOV(2147483648)"), 0u);
    EXPECT_EQ(Numbers(), QStringList{"9442"});
    Prg().PrgRangeChk = 0;
    // One above the 32-bit maximum, one below the minimum, and a number that would not fit 64 bits
    // either.
    for (const char* line : {"MOV(2147483648)", "MOV(-2147483649)", "TIM(99999999999999999999)"}) {
        Ready();
        EXPECT_EQ(PrgLineChk(0, line), 0u) << line;
        // The flag is the only sign of the fault here, since the error list stays empty. A caller
        // that looks at the list alone would miss it.
        EXPECT_TRUE(Prg().ChkState.NumTooBig) << line;
        EXPECT_TRUE(ErrList(0).isEmpty()) << line;
    }
}

// The numbers are the complete list expected, in the order the entries are made.
struct FaultCase {
    const char* line;
    QStringList numbers;
};

// Small differences pick the number: TIM() is 9422 but blanks between the brackets give 9428, and
// a blank before the bracket gives 9424. Register numbers run from 1 to 256, so R0 and R257 are
// 9426. TRIP and FOR take no register at all (9428). A register letter must be a capital, although
// keywords may be written in either case.
TEST_F(LineChk, FaultsGiveTheirNumbers) {
    const FaultCase cases[] = {
        {"TIM(1.5)", {"9421"}},
        {"TIM(+5)", {"9421"}},
        {"TIM(&H10)", {"9421"}},
        {"TIM(1E3)", {"9421"}},
        {"TIM(0x1F)", {"9421"}},
        {"TIM(-)", {"9428"}},
        {"TIM", {"9424"}},
        {"TIM (5)", {"9424"}},
        {"TIM[5]", {"9424"}},
        {"TIM(5", {"9425"}},
        {"TIM()", {"9422"}},
        {"TIM(5)X", {"9421"}},
        {"TIM(5))", {"9421"}},
        {"TIM(5)(6)", {"9421"}},
        {"TIM(  )", {"9428"}},
        {"STOP(1)", {"9423"}},
        {"STOP1", {"9421"}},
        {"STOPX", {"9421"}},
        {"STOP ", {"9421"}},
        {"ZRT(1)", {"9430"}},
        {"LPOS(1)", {"9439"}},
        {"NEXT(1)", {"9436", "9434"}},
        {"XYZ", {"9421"}},
        {"", {"9421"}},
        {"(5)", {"9421"}},
        {"123", {"9421"}},
        {"MOV(R0)", {"9426"}},
        {"MOV(R257)", {"9426"}},
        {"MOV(D0)", {"9426"}},
        {"MOV(D257)", {"9426"}},
        {"MOV(R99999999999)", {"9426"}},
        {"TRIP(R1)", {"9428"}},
        {"FOR(D1)", {"9428"}},
        {"MOV(X1)", {"9428"}},
        {"MOV(r1)", {"9428"}},
        {"MOV(R)", {"9428"}},
        {"MOV(RX)", {"9428"}},
        {"MOV(1R)", {"9428"}},
        {"MOV(R1.5)", {"9421"}},
        {"MOV(R-1)", {"9421"}},
        {"MOV(R+1)", {"9421"}},
        // Characters beyond ASCII never make a keyword or a number.
        {"TIM\xe9(5)", {"9424"}},
        {"\xc4TIM(5)", {"9421"}},
        {"TIM(5\xe9)", {"9428"}},
        {"TIM(5)\t", {"9421"}},
    };
    Prg().PrgRangeChk = -1;
    for (const FaultCase& c : cases) {
        Ready();
        // Each faulty line gives word 0 and clears ChkOk, whichever number it reports.
        EXPECT_EQ(PrgLineChk(0, QString::fromLatin1(c.line)), 0u) << c.line;
        EXPECT_EQ(Numbers(), c.numbers) << c.line << ": " << ErrList(0).join('|').toStdString();
        EXPECT_EQ(Prg().ChkState.ChkOk, 0) << c.line;
    }
}

// Length by itself is no fault: 100000 digits are simply out of range, and 100000 letters are an
// unknown keyword.
TEST_F(LineChk, LongLinesAreRefusedByNumber) {
    Prg().PrgRangeChk = -1;
    Ready();
    EXPECT_EQ(PrgLineChk(0, "TIM(" + QString(100000, u'1') + ")"), 0u);
    EXPECT_EQ(Numbers(), QStringList{"9442"});
    Ready();
    EXPECT_EQ(PrgLineChk(0, QString(100000, u'A')), 0u);
    EXPECT_EQ(Numbers(), QStringList{"9421"});
    Ready();
    // Leading zeros do not count towards the size of a register number, so this is still R1.
    EXPECT_EQ(PrgLineChk(0, "MOV(R" + QString(50000, u'0') + "1)"), 0xA4000001u);
}

// An entry starts with the line number, with a blank where a minus would stand, then a colon and
// the message text.
TEST_F(LineChk, EntriesCarryTheSignedLineNumber) {
    ChkStateInit(4);
    Prg().ChkState.ChkLineNo = 12;
    PrgErrAdd(4, "9421");
    // With UseForLine set, the entry names ForLine, here 3, in place of the line being checked,
    // 12.
    Prg().ChkState.UseForLine = -1;
    Prg().ChkState.ForLine = 3;
    PrgErrAdd(4, "9437");
    EXPECT_EQ(ErrList(4), (QStringList{" 12:" + MsgText("9421"), " 3:" + MsgText("9437")}));
    EXPECT_EQ(Prg().ChkState.ChkOk, 0);
    // The list belongs to the program's editor, which an entry opens.
    EXPECT_TRUE(win.ed[4].open);
}

TEST_F(LineChk, AMissingMessageStillFailsTheProgram) {
    // This message file has no text for 9421. The entry then consists of the line and the bare
    // number, so the fault is still listed and ChkOk still drops to 0.
    sys.Write("message.dat", "0001 Communication No answer.\r\n");
    ChkStateInit(0);
    Prg().ChkState.ChkLineNo = 2;
    EXPECT_EQ(PrgLineChk(0, "XYZ"), 0u);
    EXPECT_EQ(ErrList(0), QStringList{" 2:9421"});
    EXPECT_EQ(Prg().ChkState.ChkOk, 0);
}

// A number without a text would reach the user as a bare number in the error list.
TEST_F(LineChk, EveryCheckerNumberHasItsMessage) {
    for (const QString& n : kAllNumbers)
        EXPECT_FALSE(MsgText(n).isEmpty()) << n.toStdString();
}

TEST_F(LineChk, HexFixAndIsBlank) {
    // HexFix() returns exactly the given count of digits: short values get zeros in front, and
    // longer ones lose their high digits, so 1AB in two digits is AB. A negative value shows as
    // 32-bit two's complement.
    EXPECT_EQ(HexFix(0x7, 2), "07");
    EXPECT_EQ(HexFix(0x1AB, 2), "AB");
    EXPECT_EQ(HexFix(0xA4000003, 8), "A4000003");
    EXPECT_EQ(HexFix(-1, 8), "FFFFFFFF");
    EXPECT_EQ(HexFix(0, 8), "00000000");
    // Empty text counts as blank, as do tabs, line ends and the control character 01. The no-break
    // space A0 does not.
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\x01"));
    EXPECT_FALSE(IsBlank("  !"));
    EXPECT_FALSE(IsBlank(QString::fromLatin1("\xa0")));
}

} // namespace
} // namespace prgtest
