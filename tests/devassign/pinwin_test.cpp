// The palette and the pin assignment window opened from the parameter menu,
// against the simulated amplifier: opening with and without reading, the
// gate of the parameter block, the values shown and kept, the exact
// requests, link failures, the unit chosen in its box, clearing a pin by a
// click, the dual-use pin's option buttons and closing the pair by its
// close boxes.
#include "devfixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>

namespace {

using namespace devtest;

class PinWin12 : public DevFixture {
  protected:
    void SetUp() override { Start(12); }
};

class PinWin14 : public DevFixture {
  protected:
    void SetUp() override { Start(14); }
};

TEST_F(PinWin12, OpensWithTheAmplifiersAssignment) {
    SetBlock(0x000A);
    ASSERT_TRUE(Open(true));
    // The load's block check; the reader's block check, base unit 100-155;
    // block check, extension 164-203; block check, automatic-ON 156-163:
    // all to the unit station.
    QStringList want;
    want << "3 15 13"
         << "3 15 13" << Reads(kUnit, 100, 155) << "3 15 13" << Reads(kUnit, 164, 203) << "3 15 13"
         << Reads(kUnit, 156, 163);
    EXPECT_EQ(Frames(), want);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(sslink::Sys().ActStation, "3");

    const DevState& d = Dev();
    // Base unit shown: slot and device of each row, and the packed entries.
    EXPECT_EQ(pin->Label1[0]->text(), "CN1A-1");
    EXPECT_EQ(pin->Label2[0]->text(), "1");
    EXPECT_EQ(pin->Label3[0]->text(), "Servo on");
    EXPECT_EQ(pin->Label2[1]->text(), d.InSlotList[9]);
    EXPECT_EQ(pin->Label3[1]->text(), "Clear");
    EXPECT_EQ(pin->Label2[2]->text(), "-");
    EXPECT_EQ(pin->Label3[2]->text(), Text(14));
    EXPECT_EQ(pin->Label5[0]->text(), "3");
    EXPECT_EQ(pin->Label6[0]->text(), "Malfunction");
    EXPECT_EQ(d.DiPinIfu[1].ParaNo, 101);
    EXPECT_EQ(d.DiPinIfu[1].ParaValue, "A005");
    EXPECT_EQ(d.DiPinIfu[2].ParaValue, "0000");
    EXPECT_EQ(d.DoPinIfu[0].ParaNo, 140);
    EXPECT_EQ(d.DoPinIfu[0].ParaValue, "3002");
    EXPECT_EQ(d.DiPinExt[0].ParaNo, 164);
    EXPECT_EQ(d.DiPinExt[0].ParaValue, "2003");
    EXPECT_EQ(d.DoPinExt[0].ParaNo, 196);
    EXPECT_EQ(d.DoPinExt[0].ParaValue, "8001");
    // Automatic-ON of slot 1 from 0101: flags from the fourth, third, second digit.
    EXPECT_EQ(d.AutoOnTbl[0].AutoFlag, (std::array<QString, 3>{"1", "0", "1"}));
    EXPECT_EQ(d.AutoOnTbl[1].AutoFlag, (std::array<QString, 3>{"0", "0", "0"}));
    EXPECT_EQ(pin->ReadBusy, 0);
}

TEST_F(PinWin12, OpeningWithoutReadingSendsNothing) {
    ASSERT_TRUE(Open(false));
    EXPECT_TRUE(Frames().isEmpty());
    EXPECT_EQ(sslink::Sys().ActStation, "-1");
    EXPECT_EQ(pin->Label1[39]->text(), "CN5-22");
    EXPECT_TRUE(pin->Label1[39]->isVisibleTo(pin));
    EXPECT_EQ(pin->Combo1->count(), 2);
    EXPECT_FALSE(pin->Frame1->isVisibleTo(pin));
}

TEST_F(PinWin12, ClosedBlockClosesThePair) {
    SetBlock(0x0000);
    EXPECT_FALSE(Open(true));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0170"});
    EXPECT_EQ(Frames(), QStringList{"3 15 13"});
    QApplication::processEvents();
    EXPECT_TRUE(pin.isNull());
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV1_FRM"));
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV2_frm"));
    EXPECT_EQ(sslink::Sys().DevOpenAbort, 1);
}

TEST_F(PinWin12, LinkFailureDuringTheBlockCheckClosesSilently) {
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    EXPECT_FALSE(Open(true));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"}); // the reply check's own message
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV1_FRM"));
}

TEST_F(PinWin12, FailedReadChangesNothing) {
    SetBlock(0x000C);
    ASSERT_TRUE(Open(true));
    const DevState before = Dev();
    SetPara(100, 0x2002);
    SetPara(102, 0x4004);
    Amp().ClearLog();
    // Block check and two reads answer; the third read finds no answer.
    Amp().PushFault({}, 3);
    Amp().PushFault({sim::FaultKind::Silence}, 4);
    PinButton(0);
    Amp().WaitFrames(7, 3000); // the last resend goes out as the read gives up
    Amp().WaitIdle(60000);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0001"});
    EXPECT_EQ(Frames().mid(0, 3), QStringList({"3 15 13", "3 15 64", "3 15 65"}));
    EXPECT_EQ(Frames().size(), 7); // the third read and its three resends
    EXPECT_EQ(Dev().DiPinIfu[0].ParaValue, before.DiPinIfu[0].ParaValue);
    EXPECT_EQ(pin->Label3[0]->text(), "Servo on");
    EXPECT_EQ(pin->ReadBusy, 0);
    // Read again without a fault: the new values arrive.
    boxes.shown.clear();
    PinButton(0);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(pin->Label3[0]->text(), "Reset");
    EXPECT_EQ(Dev().DiPinIfu[2].ParaValue, "4004");
    EXPECT_EQ(pin->Label2[2]->text(), "4");
}

TEST_F(PinWin12, UnknownDeviceCodeKeepsTheDeviceShownBefore) {
    SetBlock(0x000A);
    SetPara(103, 0x1002);
    ASSERT_TRUE(Open(true));
    EXPECT_EQ(pin->Label3[3]->text(), "Reset");
    SetPara(103, 0x5099);
    PinButton(0);
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The slot read is shown; no device has code 99, so the cell keeps its
    // device, and the row packs what it shows.
    EXPECT_EQ(pin->Label2[3]->text(), "5");
    EXPECT_EQ(pin->Label3[3]->text(), "Reset");
    EXPECT_EQ(Dev().DiPinIfu[3].ParaValue, "5002");
}

TEST_F(PinWin12, UnitsSwitch) {
    SetBlock(0x000A);
    ASSERT_TRUE(Open(true));
    // The extension unit chosen in the unit box by key.
    ASSERT_TRUE(testsupport::ChooseEntry(pin->Combo1, 1));
    EXPECT_EQ(pin->CurUnit, 1);
    EXPECT_EQ(Dev().DevUnitNo, "01");
    for (int r : {0, 31})
        EXPECT_TRUE(pin->Label1[size_t(r)]->isVisibleTo(pin)) << r;
    for (int r : {32, 39})
        EXPECT_FALSE(pin->Label1[size_t(r)]->isVisibleTo(pin)) << r;
    EXPECT_TRUE(pin->Label4[7]->isVisibleTo(pin));
    EXPECT_FALSE(pin->Label4[8]->isVisibleTo(pin));
    EXPECT_FALSE(pin->Label4[15]->isVisibleTo(pin));
    EXPECT_EQ(pin->Label1[0]->text(), "CN10-1");
    EXPECT_EQ(pin->Label2[0]->text(), "2");
    EXPECT_EQ(pin->Label3[0]->text(), "Forward stroke end");
    EXPECT_EQ(pin->Label6[0]->text(), "Ready");
    EXPECT_EQ(pin->Label5[0]->text(), "8");
    ASSERT_TRUE(testsupport::ChooseEntry(pin->Combo1, 0));
    EXPECT_EQ(pin->CurUnit, 0);
    EXPECT_TRUE(pin->Label1[39]->isVisibleTo(pin));
    EXPECT_TRUE(pin->Label4[15]->isVisibleTo(pin));
    EXPECT_EQ(pin->Label3[0]->text(), "Servo on");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(PinWin12, ClearingAPin) {
    SetBlock(0x000A);
    ASSERT_TRUE(Open(true));
    Click(pin->Label3[1]);
    EXPECT_EQ(pin->Label2[1]->text(), "-");
    EXPECT_EQ(pin->Label3[1]->text(), Text(14));
    EXPECT_EQ(Dev().DiPinIfu[1].ParaValue, "0000");
    EXPECT_EQ(Dev().DiPinIfu[1].DevName, Text(15));
    EXPECT_EQ(Dev().DiPinIfu[1].ParaNo, 101);
    // A pin without a function: only the colours are reset.
    const DevPinRec empty = Dev().DiPinIfu[2];
    Click(pin->Label3[2]);
    EXPECT_EQ(Dev().DiPinIfu[2].ParaValue, empty.ParaValue);
    EXPECT_EQ(pin->RowColor(1, 2), pin->palette().color(QPalette::Window));
    // An output pin.
    Click(pin->Label6[0]);
    EXPECT_EQ(Dev().DoPinIfu[0].ParaValue, "0000");
    EXPECT_EQ(Frames().size(), 108); // clearing talks to no one
}

TEST_F(PinWin12, ClosingAsksOnceForThePair) {
    ASSERT_TRUE(Open(false));
    boxes.Answer(platform::IdCancel);
    testsupport::CloseBox(pin);
    QApplication::processEvents();
    EXPECT_EQ(boxes.Numbers(), QStringList{"0181"});
    EXPECT_EQ(sslink::Sys().UnloadFlag[0], 1);
    EXPECT_TRUE(platform::WindowLoaded("FUNCDEV1_FRM"));
    EXPECT_TRUE(platform::WindowLoaded("FUNCDEV2_frm"));
    boxes.Answer(platform::IdOk);
    testsupport::CloseBox(palette);
    QApplication::processEvents();
    EXPECT_EQ(boxes.Numbers(), QStringList({"0181", "0181"}));
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV1_FRM"));
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV2_frm"));
    EXPECT_EQ(sslink::Sys().UnloadFlag[0], 0);
    EXPECT_EQ(sslink::Sys().ActStation, "-1");
}

TEST_F(PinWin12, ClosingFromThePinWindowWithOk) {
    ASSERT_TRUE(Open(false));
    boxes.Answer(platform::IdOk);
    testsupport::CloseBox(pin);
    QApplication::processEvents();
    EXPECT_EQ(boxes.Numbers(), QStringList{"0181"});
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV1_FRM"));
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV2_frm"));
}

TEST_F(PinWin14, OpensWithTheAmplifiersAssignment) {
    SetBlock(0x100E); // opens on type 14 only
    ASSERT_TRUE(Open(true));
    QStringList want;
    want << "-1 15 13"
         << "-1 15 13" << Reads(-1, 60, 88) << "-1 15 13" << Reads(-1, 89, 90);
    EXPECT_EQ(Frames(), want);
    EXPECT_TRUE(boxes.shown.isEmpty());
    const DevState& d = Dev();
    // Option 0001: the dual-use pin is an input.
    EXPECT_TRUE(pin->Option1[0]->isChecked());
    EXPECT_EQ(d.OptPara.ParaNo, 60);
    EXPECT_EQ(d.OptPara.ParaValue, "0001");
    EXPECT_EQ(d.OptParaHead, "0");
    EXPECT_EQ(pin->Label1[18]->text(), "CN1A-19");
    EXPECT_EQ(pin->Label4[0]->text(), "");
    // Pair 0 holds 0507: pin 0 the device 07, pin 1 the device 05.
    EXPECT_EQ(pin->Label3[0]->text(), "Forward rotation start");
    EXPECT_EQ(pin->Label3[1]->text(), "Clear");
    EXPECT_EQ(d.DiPinIfu[0].ParaValue, "07");
    EXPECT_EQ(d.DiPinIfu[1].ParaValue, "05");
    EXPECT_EQ(d.DiPinIfu[1].ParaNo, 61);
    EXPECT_EQ(d.DiPinIfu[1].SlotText, "0");
    EXPECT_EQ(d.DiPinIfu[3].ParaNo, 62);
    EXPECT_EQ(pin->Label3[2]->text(), Text(14));
    // Output pair 0 holds 0307; pin 0 is the dual-use pin, an input now,
    // so its output side carries no device.
    EXPECT_EQ(pin->Label6[0]->text(), "");
    EXPECT_EQ(pin->Label6[1]->text(), "In position");
    EXPECT_EQ(d.DoPinIfu[0].ParaValue, "00");
    EXPECT_EQ(d.DoPinIfu[1].ParaValue, "03");
    // Automatic-ON word 0005 of parameter 89: bits 0 and 2 on.
    auto state = [&](const char* name) {
        for (size_t i = 0; i < d.InDevList.size(); ++i)
            if (d.InDevList[i].DevName == QLatin1String(name))
                return d.InDevAuto[i].AutoState;
        return QString("?");
    };
    EXPECT_EQ(state("Servo on"), "1");
    EXPECT_EQ(state("Forward stroke end"), "1");
    EXPECT_EQ(state("Reverse stroke end"), "0");
    EXPECT_EQ(state("Emergency stop"), "0");
    EXPECT_FALSE(pin->Combo1->isVisibleTo(pin));
    EXPECT_TRUE(pin->Frame1->isVisibleTo(pin));
}

TEST_F(PinWin14, ClosedBlockGivesItsMessage) {
    SetBlock(0x0000);
    EXPECT_FALSE(Open(true));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0171"});
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV1_FRM"));
}

TEST_F(PinWin14, DualUsePinMovesAndDropsItsFunction) {
    SetBlock(0x000A);
    SetPara(70, 0x0003); // pair 9: pin 18 (CN1A-19) the device 03
    ASSERT_TRUE(Open(true));
    EXPECT_EQ(pin->Label3[18]->text(), "Forward stroke end");
    Click(pin->Option1[1]);
    EXPECT_EQ(pin->Label1[18]->text(), "");
    EXPECT_EQ(pin->Label3[18]->text(), "");
    EXPECT_EQ(Dev().DiPinIfu[18].ParaValue, "00");
    EXPECT_EQ(Dev().DiPinIfu[18].DevName, Text(14));
    EXPECT_EQ(pin->Label4[0]->text(), "CN1A-19");
    EXPECT_EQ(pin->Label6[0]->text(), Text(14));
    // Rows beyond the pin maps stay empty.
    for (int r = 1; r < 16; ++r)
        EXPECT_NE(pin->Label4[size_t(r)]->text(), "CN1A-19") << r;
    Click(pin->Option1[0]);
    EXPECT_EQ(pin->Label1[18]->text(), "CN1A-19");
    EXPECT_EQ(pin->Label4[0]->text(), "");
}

TEST_F(PinWin14, OptionOfTheAmplifierSelectsTheOutputSide) {
    SetBlock(0x000B);
    SetPara(60, 0x1000);
    ASSERT_TRUE(Open(true));
    EXPECT_TRUE(pin->Option1[1]->isChecked());
    EXPECT_EQ(Dev().OptParaHead, "1");
    EXPECT_EQ(pin->Label4[0]->text(), "CN1A-19");
    EXPECT_EQ(pin->Label1[18]->text(), "");
}

} // namespace

namespace {

using namespace devtest;

class PinWrite12 : public DevFixture {
  protected:
    void SetUp() override { Start(12); }
};

TEST_F(PinWrite12, OneParameterWrittenOnTheWireAndReadOnlySkipped) {
    SetBlock(0x000A);
    ASSERT_TRUE(Open(true));
    Amp().ClearLog();
    // A hexadecimal item: data number, write mode, format, six digits.
    EXPECT_EQ(pin->Servowrite('0', "C005", 102), 0);
    // A read-only item: only the read goes out.
    Amp().SetParam(kUnit, 103, {'8', '0', 0x1234});
    EXPECT_EQ(pin->Servowrite('0', "A005", 103), 0);
    Amp().WaitIdle(60000);
    EXPECT_EQ(Frames(), QStringList({"3 15 66", "3 94 660000C005", "3 15 67"}));
    sim::Item it;
    ASSERT_TRUE(Amp().GetParam(kUnit, 102, it));
    EXPECT_EQ(it.raw, 0xC005u);
    ASSERT_TRUE(Amp().GetParam(kUnit, 103, it));
    EXPECT_EQ(it.raw, 0x1234u);
    // A value the item cannot hold is refused before any write frame.
    Amp().ClearLog();
    EXPECT_EQ(pin->Servowrite('0', "XYZ", 102), 1);
    Amp().WaitIdle(60000);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0014"});
    EXPECT_EQ(Frames(), QStringList{"3 15 66"});
    // A refused write is a failure.
    boxes.shown.clear();
    Amp().PushFault({}, 1);
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'D'}, 4);
    EXPECT_EQ(pin->Servowrite('0', "1001", 102), 1);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
}

// The close boxes of both windows clicked while Read waits for a reply:
// the pair stays without a question while the read ends whole, then closes
// after its one question.
TEST_F(PinWrite12, ThePairStaysWhileItReads) {
    SetBlock(0x000A);
    ASSERT_TRUE(Open(true));
    SetPara(100, 0x2002);
    Amp().ClearLog();
    bool closedDuringRead = false;
    bool pairDuringRead = false;
    QStringList duringRead{QStringLiteral("none yet")};
    boxes.Answer(platform::IdOk);
    {
        testsupport::AtFirstWait at([&] {
            closedDuringRead = pin->ReadBusy != 0;
            testsupport::CloseBox(pin);
            testsupport::CloseBox(palette);
            duringRead = boxes.Numbers();
            pairDuringRead = platform::WindowLoaded("FUNCDEV1_FRM") && platform::WindowLoaded("FUNCDEV2_frm");
        });
        PinButton(0);
    }
    EXPECT_TRUE(closedDuringRead) << "the close boxes came after the read";
    EXPECT_TRUE(duringRead.isEmpty()) << duringRead.join(' ').toStdString();
    EXPECT_TRUE(pairDuringRead);
    EXPECT_EQ(Frames(), QStringList{"3 15 13"} + Reads(kUnit, 100, 155));
    EXPECT_TRUE(QTest::qWaitFor([] { return !platform::WindowLoaded("FUNCDEV2_frm"); }, 10000));
    QApplication::processEvents();
    EXPECT_EQ(boxes.Numbers(), QStringList{"0181"});
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV1_FRM"));
}

} // namespace
