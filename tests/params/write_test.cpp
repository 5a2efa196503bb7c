// Typed values, writing one or all parameters and comparing, through the
// parameter list window against the simulated amplifier.
#include "kinds.h"
#include "parafixture.h"

#include <QKeyEvent>

namespace paratest {

using sslink::Sys;

// ---- value entry --------------------------------------------------------------

TEST_F(ParaWin, EnterStoresAValidValueAndRefusesOthers) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    struct Case {
        int row;
        const char* typed;
        const char* cell; // the value cell afterwards
        const char* box;  // the edit box afterwards
        QStringList msgs;
    } cases[] = {
        {29, "40.55", "40.5", "", {}},            // cut, not rounded
        {29, "2000", "40.5", "2000.0", {"0014"}}, // above 1000.0
        {29, "4x", "40.5", "4X", {"0014"}},
        {34, "1.5", "3000", "1.5", {"0014"}}, // no decimals on this row
        {34, "450", "450", "", {}},
        {22, "213", "0213", "", {}},          // padded to the cell's digits
        {22, "ab", "0213", "00AB", {"0014"}}, // beyond the per-digit bounds
        {17, "04", "04", "", {}},             // a special row keeps the digits typed
        // Not hexadecimal digits, though each lies between the bounds' digits
        // (0000-FFFFh) in code order: refused.
        {20, "00:0", "0000", "00:0", {"0014"}},
        {20, "@000", "0000", "@000", {"0014"}},
    };
    for (const Case& c : cases) {
        msgs.shown.clear();
        Type(c.row, c.typed);
        EXPECT_EQ(win->Cell(c.row, 2), c.cell) << c.typed;
        EXPECT_EQ(win->Text11->text(), c.box) << c.typed;
        EXPECT_EQ(msgs.Numbers(), c.msgs) << c.typed;
        // One message answers both faults: its text names the range too.
        if (!msgs.shown.isEmpty()) {
            EXPECT_TRUE(msgs.shown[0].text.contains("outside its setting range"))
                << msgs.shown[0].text.toStdString();
        }
    }
    EXPECT_EQ(win->PrevValue, "0000") << "the cell before the last accepted entry";
    EXPECT_TRUE(FramesOf("94").isEmpty()) << "typing sends nothing";
}

TEST_F(ParaWin, EnterOnARowWithoutValueOrInTheHeadingDoesNothingHarmful) {
    ASSERT_TRUE(Open(10));
    // Nothing read: the row has no value and no range.
    Type(1, "5");
    EXPECT_EQ(msgs.Numbers(), QStringList{"9605"});
    msgs.shown.clear();
    ReadAll();
    Type(1, "");
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(ParaWin, HiddenKeySwitchesTheRangeCheckOffButNotTheFormCheck) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    QKeyEvent hidden(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    KeyToEntry(hidden);
    Type(34, "9999");
    EXPECT_EQ(win->Cell(34, 2), "9999");
    Type(34, "9A");
    EXPECT_EQ(msgs.Numbers(), QStringList{"0014"});
}

// ---- single write ---------------------------------------------------------------

TEST_F(ParaWin, WriteSendsTheFieldAndChecksTheReadBack) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    Type(29, "40.5");
    Amp().ClearLog();
    win->Command1[0]->click();
    EXPECT_EQ(Frames(), (QStringList{"15 1C", "94 1C02000195", "15 1C"}));
    EXPECT_EQ(msgs.Numbers(), QStringList{"0022"});
    EXPECT_EQ(ParamOf(28).raw, 405u);
}

TEST_F(ParaWin, WriteEndsWithTheMessageOfTheDisplayType) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    // "0021" (after a power cycle) for the writable display types with bit 1:
    // 2, 3, 6, 7. The read-only B, D and F are not written; their bit 0
    // makes them decimal, so the read-back matches the cell.
    struct Case {
        char f1;
        const char* typed; // nullptr: the cell as it stands
        const char* msg;
    } cases[] = {
        {'1', "200", "0022"},   {'3', "300", "0021"},   {'7', "400", "0021"},
        {'B', nullptr, "0022"}, {'D', nullptr, "0022"}, {'F', nullptr, "0022"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f1);
        msgs.shown.clear();
        const quint32 before = win->Cell(34, 2).toUInt();
        Param(33, c.f1, '0', before);
        if (c.typed)
            Type(34, c.typed);
        else
            win->Grid1->setCurrentCell(34, 2);
        Amp().ClearLog();
        win->Command1[0]->click();
        EXPECT_EQ(msgs.Numbers(), QStringList{c.msg});
        EXPECT_EQ(FramesOf("94").size(), c.typed ? 1 : 0);
        EXPECT_EQ(ParamOf(33).raw, c.typed ? QByteArray(c.typed).toUInt() : before);
    }
}

// The read-back is compared as a number of the parameter's places: a value
// typed with a leading zero (stored as typed) and read back without it is
// held, and the cell stays. Before, the texts were compared, and "0100"
// read back as "100" gave "9607" and the previous value. A read-only
// parameter is not written and its edited cell goes back.
TEST_F(ParaWin, WriteOfADifferentReadBackRestoresThePreviousValue) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    struct Case {
        int row;
        const char* typed;
        char f1;
        const char* msg;
        const char* cell; // afterwards
        int writes;
    } cases[] = {
        {34, "0100", '1', "0022", "0100", 1}, // stored as typed, read back as 100: held
        {34, "100", '9', "9607", "0100", 0},  // read-only: nothing is written, the cell as before
    };
    for (const Case& c : cases) {
        msgs.shown.clear();
        Param(c.row - 1, c.f1, '0', 3000);
        Type(c.row, c.typed);
        ASSERT_EQ(win->Cell(c.row, 2), c.typed);
        Amp().ClearLog();
        win->Command1[0]->click();
        EXPECT_EQ(msgs.Numbers(), QStringList{c.msg}) << c.typed;
        EXPECT_EQ(win->Cell(c.row, 2), c.cell) << c.typed;
        EXPECT_EQ(FramesOf("94").size(), c.writes) << c.typed;
    }
}

TEST_F(ParaWin, WriteRefusals) {
    ASSERT_TRUE(Open(10));
    win->Command1[0]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0009"});
    ReadAll();
    // A cell that came from elsewhere and does not fit the parameter never
    // goes into a frame.
    msgs.shown.clear();
    win->Grid1->setCurrentCell(34, 2);
    win->SetCell(34, 2, QStringLiteral("12x"));
    Amp().ClearLog();
    win->Command1[0]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0239"});
    EXPECT_TRUE(
        msgs.shown.value(0).text.endsWith("\r\nNo.33 12x: not a number of its range 0-8000"))
        << msgs.shown.value(0).text.toStdString();
    EXPECT_TRUE(FramesOf("94").isEmpty());
    // A link failure on the write is reported by the reply check alone.
    msgs.shown.clear();
    Type(34, "200");
    Amp().PushFault({sim::FaultKind::None});
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'D'}, 4);
    win->Command1[0]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0002"});
}

// ---- write all, newer types -------------------------------------------------------

TEST_F(ParaWin, WriteAllWritesEveryValidRowAndListsTheOthers) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    Type(29, "40.5");
    // A value loaded from elsewhere beyond its range is refused, and as the
    // amplifier holds another value it differs too.
    win->SetCell(34, 2, QStringLiteral("9999"));
    win->SetCell(13, 2, QString()); // an empty row is passed over
    Amp().ClearLog();
    win->Command1[3]->click();
    // One account: how many went out, the refused row with its value and
    // range, and no "written" for the list.
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0064", "0240"}));
    EXPECT_TRUE(
        msgs.shown.value(1).text.endsWith("\r\nWritten: 62"
                                          "\r\nNot written, as the amplifier does not take them:"
                                          "\r\nNo.33 9999: outside its range 0-8000"))
        << msgs.shown.value(1).text.toStdString();
    const QStringList f = Frames();
    ASSERT_GE(f.size(), 3);
    EXPECT_EQ(f.mid(0, 2), (QStringList{"01 01", "15 13"})) << "status bit, then the block check";
    EXPECT_EQ(ParamOf(28).raw, 405u);
    EXPECT_EQ(ParamOf(33).raw, 3000u) << "refused rows are not written";
    const QStringList writes = FramesOf("94");
    EXPECT_EQ(writes.size(), 64 - 2) << "all but the refused and the empty row";
    EXPECT_FALSE(writes.contains(QStringLiteral("210000270F")));
    EXPECT_EQ(Sys().ParaBusy[0], 0);
}

TEST_F(ParaWin, WriteAllAsksWhenTheServoIsOnOrTheBlockDiffers) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    struct Case {
        char status;
        quint32 block;
        QStringList msgs;
    } cases[] = {
        {'1', 0, {"0064", "0199"}},      // servo on, Cancel
        {'0', 0x000A, {"0064", "0063"}}, // block setting differs, Cancel
    };
    for (const Case& c : cases) {
        msgs.shown.clear();
        Amp().SetOpStatus(0, c.status, '0');
        Param(19, '0', '0', c.block);
        msgs.Answer(1);
        msgs.Answer(2);
        Amp().ClearLog();
        win->Command1[3]->click();
        EXPECT_EQ(msgs.Numbers(), c.msgs);
        EXPECT_TRUE(FramesOf("94").isEmpty());
    }
    EXPECT_EQ(win->Row(), 1) << "a Cancel of the block check goes back to the top";
    Param(19, '0', '0', 0);
}

TEST_F(ParaWin, WriteAllCancelledAtTheQuestionSendsNothing) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    msgs.Answer(2);
    Amp().ClearLog();
    win->Command1[3]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0064"});
    EXPECT_TRUE(Frames().isEmpty());
}

// ---- write all, older types --------------------------------------------------------

TEST_F(ParaWin, OlderTypesWriteAllInABlockWrite) {
    ASSERT_TRUE(Open(1));
    ReadAll();
    Amp().SetReported(0, {5, 12});
    Amp().ClearLog();
    win->Command1[3]->click();
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0064", "0029", "0021"}));
    EXPECT_TRUE(msgs.shown[1].text.endsWith("No.5 No.12 "));
    const QStringList f = Frames();
    ASSERT_GT(f.size(), 10);
    EXPECT_EQ(f.mid(0, 5), (QStringList{"01 01", "01 00", "15 13", "93 001EA5", "15 13"}));
    EXPECT_EQ(f.mid(f.size() - 4), (QStringList{"13 00", "13 10", "13 11", "93 011EA5"}));
    // Type 1 lists 80 parameters and shows the first block setting, which
    // leaves out 20 to 64.
    const QStringList writes = FramesOf("94");
    ASSERT_EQ(writes.size(), 1 + 80 - 45) << "row 1 first, then every row";
    EXPECT_EQ(writes[0].mid(0, 3), "000");
    EXPECT_EQ(writes[1].mid(0, 3), "001");
    EXPECT_EQ(writes[20].mid(0, 2), "13");
    EXPECT_EQ(writes[21].mid(0, 2), "41");
    EXPECT_EQ(writes[35].mid(0, 2), "4F");
    EXPECT_FALSE(Amp().InBlockWrite(0));
}

TEST_F(ParaWin, OlderTypesRefuseOrStopAtTheStatus) {
    ASSERT_TRUE(Open(1));
    ReadAll();
    struct Case {
        char status, cause;
        const char* msg;
    } cases[] = {{'1', '0', "0018"}, {'0', '3', "0019"}};
    for (const Case& c : cases) {
        msgs.shown.clear();
        Amp().SetOpStatus(0, c.status, c.cause);
        Amp().ClearLog();
        win->Command1[3]->click();
        EXPECT_EQ(msgs.Numbers(), (QStringList{"0064", c.msg}));
        EXPECT_TRUE(FramesOf("93").isEmpty());
    }
}

TEST_F(ParaWin, OlderTypesLeaveOutTheSkipRangeAndKeepCancelOpen) {
    ASSERT_TRUE(Open(2));
    Param(40, '0', '0', 0x00000A); // second block setting: 0 to 39 left out
    ReadAll();
    Amp().SetReported(0, {41});
    msgs.Answer(1);
    msgs.Answer(2); // Cancel at the reported list
    Amp().ClearLog();
    win->Command1[3]->click();
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0064", "0029"}));
    // Row 1 is empty and sends nothing; parameters 40 to 47 are written.
    const QStringList writes = FramesOf("94");
    ASSERT_EQ(writes.size(), 8);
    for (const QString& w : writes)
        EXPECT_GE(w.left(2).toInt(nullptr, 16), 40) << w.toStdString();
    EXPECT_TRUE(Amp().InBlockWrite(0)) << "a Cancel does not end the block write";
}

TEST_F(ParaWin, OlderTypesEndTheBlockWriteAfterALinkFailure) {
    ASSERT_TRUE(Open(1));
    ReadAll();
    // Status, status, block check, start, block read, row 1 read and
    // write, then the read before the second write fails.
    Amp().PushFault({sim::FaultKind::None}, 7);
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    Amp().ClearLog();
    win->Command1[3]->click();
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0064", "0002"}));
    EXPECT_EQ(Frames().last(), "93 011EA5");
    EXPECT_FALSE(Amp().InBlockWrite(0));
}

// ---- compare ---------------------------------------------------------------------------

TEST_F(ParaWin, CompareNamesTheDifferingParameters) {
    ASSERT_TRUE(Open(10));
    win->Command1[1]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0011"});
    msgs.shown.clear();
    ReadAll();
    win->Command1[1]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0020"});
    msgs.shown.clear();
    Param(5, '1', '0', 900);
    Param(12, '1', '2', 80);
    Param(14, '9', '0', 1); // read-only: read, never listed
    Param(15, '5', '0', 1); // left out of the comparison
    win->SetCell(17, 2, QStringLiteral("----"));
    win->SetCell(18, 2, win->Cell(18, 2) + QStringLiteral("  "));
    Amp().ClearLog();
    win->Command1[1]->click();
    ASSERT_EQ(msgs.Numbers(), QStringList{"0010"});
    EXPECT_TRUE(msgs.shown[0].text.endsWith("No.05 No.12 "));
    EXPECT_EQ(FramesOf("15").size(), 64);
    EXPECT_EQ(win->Row(), 1);
    EXPECT_TRUE(FramesOf("94").isEmpty());
}

TEST_F(ParaWin, CompareOnOlderTypesLeavesOutTheSkipRange) {
    ASSERT_TRUE(Open(1));
    Param(19, '0', '0', 0x00000A); // second block setting: 0 to 18 left out
    ReadAll();
    Amp().ClearLog();
    win->Command1[1]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0020"});
    const QStringList reads = FramesOf("15");
    EXPECT_EQ(reads.first(), "13") << "the block parameter first";
    EXPECT_EQ(reads.size(), 1 + 80 - 19) << "type 1 lists 80 parameters";
    EXPECT_FALSE(reads.mid(1).contains("12"));
}

// Every kind the settings offer, as shipped: what the list reads compares
// equal to the amplifier. The device-assignment parameters that types 12
// and 14 keep beyond their list are not counted as parameters of the list.
TEST_F(ParaWin, CompareAfterReadingAgreesOnEveryKind) {
    for (const testsupport::Kind& k : testsupport::Kinds()) {
        SCOPED_TRACE(k.Name().toStdString());
        ASSERT_TRUE(Open(k.type, k.variant, k.flag));
        ReadAll();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
        if (k.type == 12 || k.type == 13) {
            EXPECT_EQ(win->Rows(), 1 + 32) << "the unit station's list";
        } else if (k.type == 14) {
            EXPECT_EQ(win->Rows(), 1 + 60);
        }
        win->Command1[1]->click();
        EXPECT_EQ(msgs.Numbers(), QStringList{"0020"})
            << (msgs.shown.isEmpty() ? std::string() : msgs.shown[0].text.toStdString());
        TearDown();
        SetUp();
    }
}

} // namespace paratest
