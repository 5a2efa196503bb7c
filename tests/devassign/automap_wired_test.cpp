// The automatic-ON window's device-by-slot matrix and its settings, opened
// from the palette after the pin window has read the amplifier: the rings of
// the pins' devices, the grey automatic-ON cells, the clicks that switch
// them, and their writing and comparing on the simulated amplifier.
#include "devassign/autowin.h"
#include "devassign/devring.h"
#include "wiredfixture.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <set>

namespace {

using namespace devwired;

using Cells = std::set<std::pair<int, int>>; // (row, slot)

class WiredMap : public WiredDev {
  protected:
    DEVCHK_FRM* OpenAuto() {
        palette->Command1[1]->click();
        QApplication::processEvents();
        return qobject_cast<DEVCHK_FRM*>(platform::WindowFind(QStringLiteral("DEVCHK_FRM")));
    }
    static bool Grey(QLabel* l) { return l->palette().color(QPalette::Window) == DEVCHK_FRM::OnColor; }
    static void Click(QLabel* l) { QTest::mouseClick(l, Qt::LeftButton); }
    // Row of the device with code `code` in a device list.
    static int RowOf(const std::vector<FuncDevRec>& list, const char* code) {
        for (size_t e = 1; e < list.size(); ++e)
            if (list[e].DevCode == QLatin1String(code))
                return int(e - 1);
        return -1;
    }
    static Cells Rings(const std::array<std::array<DevRing*, 19>, 8>& m) {
        Cells c;
        for (int k = 0; k < 8; ++k)
            for (int r = 0; r < 19; ++r)
                if (!m[size_t(k)][size_t(r)]->isHidden())
                    c.insert({r, k + 1});
        return c;
    }
    static Cells Rings(const std::array<std::array<DevRing*, 10>, 8>& m) {
        Cells c;
        for (int k = 0; k < 8; ++k)
            for (int r = 0; r < 10; ++r)
                if (!m[size_t(k)][size_t(r)]->isHidden())
                    c.insert({r, k + 1});
        return c;
    }
    static void Add(Cells& c, int row, std::initializer_list<int> cols) {
        for (int s : cols)
            c.insert({row, s});
    }
    QString Text(DEVCHK_FRM* w, int n) const { return w->DevChkText.value(n); }
};

// Type 12: every slot character rings the slots of its group in the row of
// its device, on both units; a hidden device rings nothing; "B", "D" and
// "E" ring nothing on an input. The automatic-ON words paint rows 0, 15, 16.
TEST_F(WiredMap, Type12RingsBySlotGroupAndPaintsTheSettings) {
    Start(12);
    SetBlockOpen();
    // Base inputs 100-139, outputs 140-155 (value: slot character, "0",
    // device code); the simulator starts with 100 = 1001 and 101 = A005.
    SetPara(102, 0xC006);
    SetPara(103, 0xF007);
    SetPara(104, 0xB008);
    SetPara(105, 0x1012); // the hidden device
    SetPara(106, 0x5001); // servo on a second time, slot 5
    SetPara(107, 0x0009); // no slot
    SetPara(141, 0xB003);
    SetPara(142, 0xD004);
    SetPara(143, 0xE005);
    SetPara(144, 0xA006);
    SetPara(158, 0x0110);
    ASSERT_TRUE(OpenPair(true));
    DEVCHK_FRM* w = OpenAuto();
    ASSERT_TRUE(w);
    const DevState& d = Dev();
    const auto in = [&](const char* c) { return RowOf(d.InDevList, c); };
    const auto out = [&](const char* c) { return RowOf(d.OutDevList, c); };
    Cells inputs, outputs;
    Add(inputs, in("01"), {1, 5});
    Add(inputs, in("05"), {1, 2, 3, 4});
    Add(inputs, in("06"), {5, 6, 7, 8});
    Add(inputs, in("07"), {1, 2, 3, 4, 5, 6, 7, 8});
    Add(inputs, in("03"), {2}); // extension unit: 164 = 2003
    Add(outputs, out("01"), {8}); // extension unit: 196 = 8001
    Add(outputs, out("02"), {3});
    Add(outputs, out("03"), {1, 2, 3, 4});
    Add(outputs, out("04"), {5, 6, 7, 8});
    Add(outputs, out("05"), {1, 2, 3, 4, 5, 6, 7, 8});
    Add(outputs, out("06"), {1, 2, 3, 4});
    EXPECT_EQ(Rings(w->InMark), inputs);
    EXPECT_EQ(Rings(w->OutMark), outputs);
    EXPECT_TRUE(w->Label1[size_t(in("12"))]->text().isEmpty());
    // A ringed cell takes the assigned text colour, the others the plain.
    EXPECT_EQ(w->InCell[4][size_t(in("01"))]->palette().color(QPalette::Text),
              DEVCHK_FRM::MarkColor);
    EXPECT_NE(w->InCell[5][size_t(in("01"))]->palette().color(QPalette::Text),
              DEVCHK_FRM::MarkColor);

    // 156 = 0101: slot 1 rows 0 and 16; 158 = 0110: slot 3 rows 15 and 16.
    Cells grey;
    for (int k = 0; k < 8; ++k)
        for (int r : {0, 15, 16})
            if (Grey(w->InCell[size_t(k)][size_t(r)]))
                grey.insert({r, k + 1});
    EXPECT_EQ(grey, (Cells{{0, 1}, {16, 1}, {15, 3}, {16, 3}}));
}

// Clicks switch an automatic-ON cell and its flag both ways; a cell of
// another row, and the outputs, ignore them. A click's result survives the
// window's next activation, which repaints from the tables.
TEST_F(WiredMap, Type12ClicksSwitchTheSettingsOfTheThreeRows) {
    Start(12);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(true));
    DEVCHK_FRM* w = OpenAuto();
    ASSERT_TRUE(w);
    const DevState& d = Dev();
    const auto before = d.AutoOnTbl;
    Click(w->InCell[7][15]);
    EXPECT_TRUE(Grey(w->InCell[7][15]));
    EXPECT_EQ(d.AutoOnTbl[7].AutoFlag[1], "1");
    Click(w->InCell[2][16]);
    EXPECT_EQ(d.AutoOnTbl[2].AutoFlag[2], "1");
    Click(w->InCell[7][15]);
    EXPECT_FALSE(Grey(w->InCell[7][15]));
    EXPECT_EQ(d.AutoOnTbl[7].AutoFlag[1], "0");
    Click(w->InCell[3][5]);
    Click(w->OutCell[3][2]);
    EXPECT_FALSE(Grey(w->InCell[3][5]));
    EXPECT_FALSE(Grey(w->OutCell[3][2]));
    auto expected = before;
    expected[7].AutoFlag[1] = "0";
    expected[2].AutoFlag[2] = "1";
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(d.AutoOnTbl[k].AutoFlag, expected[k].AutoFlag) << k;
    Activate(palette);
    Activate(w);
    EXPECT_TRUE(Grey(w->InCell[2][16]));
}

// Type 14: a ring beside every device some pin carries; grey names for the
// devices with an automatic-ON setting, whose cells alone switch.
TEST_F(WiredMap, Type14RingsDevicesAndSwitchesOnlyAutomaticDevices) {
    Start(14);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(true));
    DEVCHK_FRM* w = OpenAuto();
    ASSERT_TRUE(w);
    DevState& d = Dev();
    // The simulator's pairs: inputs 07 and 05, outputs 07 and 03; the
    // output side of the dual-use pin (07) shows no device while the pin
    // serves as an input, so only 03 is carried.
    std::set<int> in, out;
    for (int r = 0; r < 30; ++r) {
        if (!w->Shape20[size_t(r)]->isHidden())
            in.insert(r);
        if (!w->Shape21[size_t(r)]->isHidden())
            out.insert(r);
    }
    EXPECT_EQ(in, (std::set<int>{RowOf(d.InDevList, "07"), RowOf(d.InDevList, "05")}));
    EXPECT_EQ(out, (std::set<int>{RowOf(d.OutDevList, "03")}));
    EXPECT_TRUE(w->Frame1->isVisibleTo(w));
    EXPECT_FALSE(w->Label1[0]->isVisibleTo(w));
    for (size_t i = 1; i < d.InDevList.size(); ++i)
        EXPECT_EQ(Grey(w->Label31[i - 1]), !d.InDevAuto[i].AutoPara.trimmed().isEmpty()) << i;

    const int res = RowOf(d.InDevList, "02"), lsn = RowOf(d.InDevList, "04");
    ASSERT_EQ(d.InDevAuto[size_t(lsn + 1)].AutoState, "0"); // 89 = 0005: bit 3 clear
    Click(w->Label40[size_t(res)]);
    EXPECT_FALSE(Grey(w->Label40[size_t(res)]));
    EXPECT_TRUE(d.InDevAuto[size_t(res + 1)].AutoState.isEmpty());
    Click(w->Label40[size_t(lsn)]);
    EXPECT_TRUE(Grey(w->Label40[size_t(lsn)]));
    EXPECT_EQ(d.InDevAuto[size_t(lsn + 1)].AutoState, "1");
    Click(w->Label40[size_t(lsn)]);
    EXPECT_EQ(d.InDevAuto[size_t(lsn + 1)].AutoState, "0");
}

// ---- writing and comparing --------------------------------------------------

// Type 12: slot 3's flags 1, 0, 1 go out as 0101. When the amplifier turns
// characters 2 and 4 over, the write lists flag 3's device before flag 1's
// and the comparison the other way round; a read-only slot is listed too.
// "0178" (written) follows only a write that came back whole.
TEST_F(WiredMap, Type12WriteReadsBackAndVerifyLists) {
    Start(12);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(true));
    DEVCHK_FRM* w = OpenAuto();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->Command1[1]->isEnabled());
    ASSERT_TRUE(w->Command1[2]->isEnabled());
    w->Command1[3]->click(); // initial values: slot 1 = 0110, the rest 0000
    Click(w->InCell[2][0]);
    Click(w->InCell[2][16]);
    msgs.shown.clear();
    w->Command1[1]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList({"0175", "0178"}));
    const quint32 want[8] = {0x0110, 0, 0x0101, 0, 0, 0, 0, 0};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(Para(156 + k), want[k]) << k;
    msgs.shown.clear();
    w->Command1[2]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0174"});

    amp_->SetParamWriteMangle(sta, 158, 0x0101);
    SetPara(159, 0x0000, '8');
    Click(w->InCell[3][0]); // slot 4, flag 1 on; the amplifier will not take it
    msgs.shown.clear();
    amp_->ClearLog();
    w->Command1[1]->click();
    const QString slot3 = Text(w, 19) + "3:", slot4 = Text(w, 19) + "4:";
    // The lists name the devices of flags 3, 2 and 1 (input rows 16, 15, 0)
    // as the device list does.
    const DevState& d = Dev();
    for (auto [text, row] : {std::pair{16, 16}, {17, 15}, {18, 0}})
        EXPECT_EQ(Text(w, text), d.InDevList.at(size_t(row) + 1).DevName.trimmed()) << text;
    ASSERT_EQ(msgs.Numbers(), QStringList({"0175", "0177"}));
    EXPECT_EQ(msgs.shown[1].text, "The following items could not be written:\r\n" + slot3 +
                                      Text(w, 16) + "\r\n" + slot3 + Text(w, 18) + "\r\n" + slot4 +
                                      Text(w, 18) + "\r\n");
    EXPECT_EQ(ParaFrames(158), 4);
    EXPECT_EQ(ParaFrames(159), 3); // the read-only word is not written
    EXPECT_EQ(Para(158), 0x0000u);
    msgs.shown.clear();
    w->Command1[2]->click();
    ASSERT_EQ(msgs.Numbers(), QStringList{"0010"});
    EXPECT_EQ(msgs.shown[0].text, "These differ from the amplifier: " + slot3 + Text(w, 18) + "\r\n" +
                                      slot3 + Text(w, 16) + "\r\n" + slot4 + Text(w, 18) + "\r\n");
}

// A write the amplifier refuses in the middle ends there: the words before
// are written, the ones after are not, and no list and no "written" follow.
// Cancel at the question and a closed parameter block send no write.
TEST_F(WiredMap, Type12WriteStopsAtAFailureAndAtTheGates) {
    Start(12);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(true));
    DEVCHK_FRM* w = OpenAuto();
    ASSERT_TRUE(w);
    for (int k = 0; k < 8; ++k)
        Click(w->InCell[size_t(k)][15]);
    amp_->SetParamWriteFail(sta, 160);
    msgs.shown.clear();
    w->Command1[1]->click();
    amp_->WaitIdle(60000);
    ASSERT_GE(msgs.shown.size(), 2);
    EXPECT_EQ(msgs.Numbers().first(), "0175");
    EXPECT_FALSE(msgs.Numbers().contains("0177"));
    EXPECT_FALSE(msgs.Numbers().contains("0178"));
    EXPECT_EQ(Para(159) & 0x0010u, 0x0010u);
    EXPECT_EQ(Para(161) & 0x0010u, 0u);
    amp_->SetParamWriteFail(sta, -1);

    const auto writes = [&] {
        int n = 0;
        for (const sim::LogEntry& e : amp_->Log())
            n += e.kind == sim::LogEntry::Frame && e.cmd == "94";
        return n;
    };
    msgs.shown.clear();
    amp_->ClearLog();
    msgs.Answer(platform::IdCancel);
    w->Command1[1]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0175"});
    EXPECT_TRUE(amp_->Log().empty());
    const int no = sslink::Sys().AnaTbl.at(1).No.trimmed().toInt();
    amp_->SetParam(sta, no, {'0', '0', 0x0000});
    for (int button : {1, 2}) {
        msgs.shown.clear();
        amp_->ClearLog();
        w->Command1[size_t(button)]->click();
        EXPECT_EQ(msgs.Numbers().last(), "0170") << button;
        EXPECT_EQ(writes(), 0) << button;
        EXPECT_EQ(ParaFrames(156), 0) << button;
    }
}

// Closing the window while the write waits on the amplifier is refused:
// the write runs to its end and reports.
TEST_F(WiredMap, CloseIsRefusedWhileWriting) {
    Start(12);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(true));
    QPointer<DEVCHK_FRM> w = OpenAuto();
    ASSERT_TRUE(w);
    amp_->PushFault({sim::FaultKind::None}, 4);
    amp_->PushFault({sim::FaultKind::Late, 'B', 60});
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, w, [&] {
        if (w && amp_->FrameCount() >= 5 && tries == 0) {
            ++tries;
            w->close();
        }
    });
    poll.start(1);
    msgs.shown.clear();
    w->Command1[1]->click();
    poll.stop();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tries, 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0175", "0178"}));
    EXPECT_EQ(w->AutoWriteBusy, 0);
}

// Type 14: the devices switched on make the word (bits 0 and 2: "5"); a
// device that is off while its bit comes back set is listed by its
// abbreviation, by the write and by the comparison.
TEST_F(WiredMap, Type14WritesBitSetsAndListsDevices) {
    Start(14);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(true));
    DEVCHK_FRM* w = OpenAuto();
    ASSERT_TRUE(w);
    SetPara(89, 0x0000);
    SetPara(90, 0x0001);
    msgs.shown.clear();
    w->Command1[1]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList({"0175", "0178"}));
    EXPECT_EQ(Para(89), 0x0005u); // servo on (bit 0) and forward stroke end (bit 2)
    EXPECT_EQ(Para(90), 0x0000u);

    amp_->SetParamWriteMangle(sta, 89, 0x0008); // reverse stroke end comes back on
    msgs.shown.clear();
    w->Command1[1]->click();
    ASSERT_EQ(msgs.Numbers(), QStringList({"0175", "0177"}));
    EXPECT_EQ(msgs.shown[1].text, "The following items could not be written:\r\n:LSN\r\n");
    msgs.shown.clear();
    w->Command1[2]->click();
    ASSERT_EQ(msgs.Numbers(), QStringList{"0010"});
    EXPECT_EQ(msgs.shown[0].text, "These differ from the amplifier: :LSN\r\n");
}

} // namespace

namespace {

using namespace devwired;

// Type 14 variant 2 numbers its automatic-ON words from its own column of
// the parameter table (87 and 88): the write and the comparison use them.
TEST_F(WiredDev, Type14Variant2WritesItsOwnWords) {
    Start(14, 2);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(true)); // 87 = 0005
    palette->Command1[1]->click();
    QApplication::processEvents();
    auto* w = qobject_cast<DEVCHK_FRM*>(platform::WindowFind(QStringLiteral("DEVCHK_FRM")));
    ASSERT_TRUE(w);
    SetPara(87, 0x0000);
    SetPara(89, 0x0003);
    msgs.shown.clear();
    w->Command1[2]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0010"});
    w->Command1[1]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList({"0010", "0175", "0178"}));
    EXPECT_EQ(Para(87), 0x0005u);
    EXPECT_EQ(Para(89), 0x0003u); // not an automatic-ON word of this variant
}

} // namespace
