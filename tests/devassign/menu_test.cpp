// The parameter menu's device-assignment item opens the real palette and
// pin assignment window in the main window, and closing one closes both
// after one question.
#include "devassign/palette.h"
#include "devassign/pinwin.h"
#include "tests/mainwin/dispatchfixture.h"

#include <QLabel>

namespace {

class DevMenu : public mwtest::DispatchTest {
  protected:
    void SetUp() override {
        DispatchTest::SetUp();
        devassign::Dev().Reset();
        devassign::RegisterDevAssignForms();
    }
};

TEST_F(DevMenu, OpensThePairAndClosesItWithOneQuestion) {
    for (int type : {12, 14}) {
        SCOPED_TRACE(type);
        OpenFor(type);
        msgs.shown.clear();
        msgs.Answer(platform::IdNo);
        mainwin::MenuDispatch(6, 6);
        EXPECT_EQ(msgs.Numbers(), QStringList{type == 12 ? "0166" : "0193"});
        auto* pin = qobject_cast<devassign::FUNCDEV2_frm*>(platform::WindowFind("FUNCDEV2_frm"));
        auto* palette =
            qobject_cast<devassign::FUNCDEV1_FRM*>(platform::WindowFind("FUNCDEV1_FRM"));
        ASSERT_TRUE(pin && palette);
        EXPECT_EQ(ActiveName(), "FUNCDEV1_FRM");
        EXPECT_EQ(sslink::Sys().MoniHold, 1);
        EXPECT_EQ(pin->Label1[0]->text(), "CN1A-1");
        EXPECT_EQ(pin->windowTitle(), pin->DevText[1]);
        EXPECT_EQ(palette->Label1[1]->text(), "SON :Servo on");
        msgs.Answer(platform::IdOk);
        EXPECT_TRUE(platform::WindowUnload("FUNCDEV2_frm"));
        QApplication::processEvents();
        EXPECT_EQ(msgs.Numbers(), QStringList({type == 12 ? "0166" : "0193", "0181"}));
        EXPECT_EQ(Loaded("FUNCDEV1_FRM"), 0);
        EXPECT_EQ(Loaded("FUNCDEV2_frm"), 0);
        EXPECT_EQ(sslink::Sys().MoniHold, 0);
        platform::WindowUnload(main);
        QApplication::processEvents();
    }
}

} // namespace

namespace {

TEST_F(DevMenu, RefusedOpeningLeavesNoWindow) {
    OpenFor(14);
    StartAmp(14);
    // The parameter-block setting (the parameter the analyser table names)
    // closes the block.
    const int block = sslink::Sys().AnaTbl.at(1).No.trimmed().toInt();
    ASSERT_NE(block, 0);
    amp_->SetParam(AmpStation(), block, {'0', '0', 0x0000});
    msgs.shown.clear();
    msgs.Answer(platform::IdYes);
    mainwin::MenuDispatch(6, 6);
    QApplication::processEvents();
    EXPECT_EQ(msgs.Numbers(), QStringList({"0193", "0171"}));
    EXPECT_EQ(Loaded("FUNCDEV1_FRM"), 0);
    EXPECT_EQ(Loaded("FUNCDEV2_frm"), 0);
    EXPECT_EQ(sslink::Sys().DevOpenAbort, 1);
    EXPECT_EQ(sslink::Sys().DevReadAtOpen, -1);

    // With the block open the same answer opens the pair and reads it.
    amp_->SetParam(AmpStation(), block, {'0', '0', 0x000A});
    msgs.shown.clear();
    msgs.Answer(platform::IdYes);
    mainwin::MenuDispatch(6, 6);
    QApplication::processEvents();
    EXPECT_FALSE(msgs.Numbers().contains("0171")) << msgs.Numbers().join(' ').toStdString();
    EXPECT_EQ(Loaded("FUNCDEV1_FRM"), 1);
    EXPECT_EQ(Loaded("FUNCDEV2_frm"), 1);
    msgs.Answer(platform::IdOk);
    platform::WindowUnload("FUNCDEV2_frm");
    QApplication::processEvents();
}

} // namespace
