// The automatic-ON window opened from the palette's button, on the simulated
// amplifier: reading the settings, the initial values, the block gate.
#include "devassign/autowin.h"
#include "wiredfixture.h"

#include <QPushButton>

namespace {

using namespace devwired;

class WiredAuto : public WiredDev {
  protected:
    DEVCHK_FRM* OpenAuto() {
        palette->Command1[1]->click();
        QApplication::processEvents();
        return qobject_cast<DEVCHK_FRM*>(platform::WindowFind(QStringLiteral("DEVCHK_FRM")));
    }
    static QColor Back(QLabel* l) { return l->palette().color(QPalette::Window); }
    void Read(DEVCHK_FRM* w) {
        w->Command1[0]->click();
        QApplication::processEvents();
        amp_->WaitIdle(60000);
    }
};

// Type 12: slot 1's word 0101 switches the first and third device on; the
// Initial button brings the definition file's 0110 back without traffic.
TEST_F(WiredAuto, Type12ReadsPerSlotAndResets) {
    Start(12);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(false));
    DEVCHK_FRM* w = OpenAuto();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Command1[0]->isEnabled());
    SetPara(158, 0x0110);
    Read(w);
    const DevState& d = Dev();
    EXPECT_EQ(d.AutoOnTbl[0].AutoFlag, (std::array<QString, 3>{"1", "0", "1"}));
    EXPECT_EQ(d.AutoOnTbl[2].AutoFlag, (std::array<QString, 3>{"0", "1", "1"}));
    EXPECT_EQ(Back(w->InCell[0][0]), DEVCHK_FRM::OnColor);
    EXPECT_EQ(Back(w->InCell[0][15]), DEVCHK_FRM::OffColor);
    EXPECT_EQ(Back(w->InCell[0][16]), DEVCHK_FRM::OnColor);
    EXPECT_EQ(Back(w->InCell[2][0]), DEVCHK_FRM::OffColor);
    amp_->ClearLog();
    w->Command1[3]->click();
    EXPECT_TRUE(amp_->Log().empty());
    EXPECT_EQ(d.AutoOnTbl[0].AutoFlag, (std::array<QString, 3>{"0", "1", "1"}));
    EXPECT_EQ(Back(w->InCell[0][0]), DEVCHK_FRM::OffColor);
    EXPECT_EQ(Back(w->InCell[0][15]), DEVCHK_FRM::OnColor);
}

// Type 14: word 0005 sets the devices of bits 0 and 2 of its parameter.
TEST_F(WiredAuto, Type14ReadsBitsOfEachWord) {
    Start(14);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(false));
    DEVCHK_FRM* w = OpenAuto();
    ASSERT_TRUE(w);
    SetPara(89, 0x0005);
    SetPara(90, 0x0000);
    Read(w);
    const DevState& d = Dev();
    int checked = 0;
    for (size_t i = 1; i < d.InDevAuto.size(); ++i) {
        const AutoDevRec& a = d.InDevAuto[i];
        if (a.AutoPara.trimmed().isEmpty())
            continue;
        const quint32 word = a.AutoPara.trimmed().toInt() == 89 ? 5 : 0;
        const bool on = (word >> a.BitNo.trimmed().toInt()) & 1u;
        EXPECT_EQ(a.AutoState, on ? "1" : "0") << i;
        EXPECT_EQ(Back(w->Label40[i - 1]), on ? DEVCHK_FRM::OnColor : DEVCHK_FRM::OffColor) << i;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// With the parameter block closed the read is refused by number and no
// setting is read or changed.
TEST_F(WiredAuto, ClosedBlockRefusesTheRead) {
    for (int type : {12, 14}) {
        SCOPED_TRACE(type);
        TearDown();
        SetUp();
        Start(type);
        SetBlockOpen();
        ASSERT_TRUE(OpenPair(false));
        DEVCHK_FRM* w = OpenAuto();
        ASSERT_TRUE(w);
        const auto before = Dev().AutoOnTbl[0].AutoFlag;
        const int no = sslink::Sys().AnaTbl.at(1).No.trimmed().toInt();
        amp_->SetParam(sta, no, {'0', '0', 0x0000});
        SetPara(type == 12 ? 156 : 89, 0x0111);
        msgs.shown.clear();
        Read(w);
        EXPECT_EQ(msgs.Numbers(), QStringList{type == 12 ? "0170" : "0171"});
        EXPECT_EQ(Dev().AutoOnTbl[0].AutoFlag, before);
    }
}

} // namespace

namespace {

using namespace devwired;

class WiredAutoOpen : public WiredDev {
  protected:
    QWidget* OpenAuto() {
        palette->Command1[1]->click();
        QApplication::processEvents();
        amp_->WaitIdle(60000);
        return platform::WindowFind(QStringLiteral("DEVCHK_FRM"));
    }
};

// An empty reply in the middle of the read: the link's message only, and no
// setting and no cell changes.
TEST_F(WiredAutoOpen, AnEmptyReplyMidReadChangesNothing) {
    Start(12);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(false));
    auto* w = qobject_cast<DEVCHK_FRM*>(OpenAuto());
    ASSERT_TRUE(w);
    for (int p = 156; p <= 163; ++p)
        SetPara(p, 0x0111);
    const auto before = Dev().AutoOnTbl;
    std::vector<QColor> cells;
    for (auto& col : w->InCell)
        for (int r : {0, 15, 16})
            cells.push_back(col[size_t(r)]->palette().color(QPalette::Window));
    // Pre-read, block check and three words answer; the fourth does not.
    amp_->PushFault({}, 5);
    amp_->PushFault({sim::FaultKind::Silence}, 4);
    msgs.shown.clear();
    w->Command1[0]->click();
    amp_->WaitIdle(60000);
    ASSERT_FALSE(msgs.shown.isEmpty());
    for (const char* n : {"0170", "0039"})
        EXPECT_FALSE(msgs.Numbers().contains(n)) << n;
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(Dev().AutoOnTbl[k].AutoFlag, before[k].AutoFlag) << k;
    size_t i = 0;
    for (auto& col : w->InCell)
        for (int r : {0, 15, 16})
            EXPECT_EQ(col[size_t(r)]->palette().color(QPalette::Window), cells[i++]) << r;
    EXPECT_EQ(w->AutoReadBusy, 0);
}

// Opened after a read from the amplifier, the window checks the parameter
// block itself: closed, it says so by number and does not open; a block
// that cannot be read leaves only the link's message. Either way the pin
// window and the palette stay open with their edits (only the refused
// window closes).
TEST_F(WiredAutoOpen, TheBlockCheckAtOpeningRefusesOnlyThisWindow) {
    struct Case {
        int type;
        bool silent;
        const char* message;
    };
    for (const Case& c : {Case{12, false, "0170"}, Case{14, false, "0171"}, Case{12, true, nullptr}}) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.silent);
        TearDown();
        SetUp();
        Start(c.type);
        SetBlockOpen();
        ASSERT_TRUE(OpenPair(true));
        const int no = sslink::Sys().AnaTbl.at(1).No.trimmed().toInt();
        if (c.silent)
            amp_->PushFault({sim::FaultKind::Silence}, 4);
        else
            amp_->SetParam(sta, no, {'0', '0', 0x0000});
        msgs.shown.clear();
        EXPECT_EQ(OpenAuto(), nullptr);
        if (c.message)
            EXPECT_EQ(msgs.Numbers(), QStringList{c.message});
        else
            EXPECT_FALSE(msgs.Numbers().contains("0170"));
        Activate(palette);
        EXPECT_TRUE(pin);
        EXPECT_TRUE(palette);
        EXPECT_EQ(sslink::Sys().DevOpenAbort, 0);
    }
}

} // namespace
