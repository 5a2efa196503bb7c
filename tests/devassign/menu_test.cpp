// The parameter menu's device-assignment item opens the real palette and
// pin assignment window in the main window, and closing one closes both
// after one question.
#include "devassign/palette.h"
#include "devassign/pinwin.h"
#include "programfixture.h"
#include "tests/mainwin/dispatchfixture.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>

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
        // The main window laid out on the screen, as a user finds it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        QApplication::processEvents();
        msgs.shown.clear();
        msgs.Answer(platform::IdNo);
        ASSERT_TRUE(testsupport::ChooseMenuItem(6, 6));
        EXPECT_EQ(msgs.Numbers(), QStringList{type == 12 ? "0166" : "0193"});
        auto* pin = qobject_cast<devassign::FUNCDEV2_frm*>(platform::WindowFind("FUNCDEV2_frm"));
        auto* palette =
            qobject_cast<devassign::FUNCDEV1_FRM*>(platform::WindowFind("FUNCDEV1_FRM"));
        ASSERT_TRUE(pin && palette);
        EXPECT_EQ(ActiveName(), "FUNCDEV1_FRM");
        EXPECT_EQ(sslink::Sys().MoniHold, 1);
        EXPECT_EQ(pin->Label1[0]->text(), "CN1A-1");
        EXPECT_EQ(pin->windowTitle(), pin->DevText[1]);
        // ... and its frame's title bar shows it.
        auto* frame = qobject_cast<QMdiSubWindow*>(pin->parentWidget());
        ASSERT_TRUE(frame);
        EXPECT_FALSE(pin->DevText[1].isEmpty());
        EXPECT_EQ(frame->windowTitle(), pin->DevText[1]);
        // The palette stands at the top within the main window's area, over
        // no more of the pin window than the area's width forces.
        auto* pf = qobject_cast<QMdiSubWindow*>(palette->parentWidget());
        ASSERT_TRUE(pf && pf->mdiArea());
        const int room = pf->mdiArea()->viewport()->width();
        EXPECT_EQ(pf->y(), 0);
        EXPECT_GE(pf->x(), 0);
        EXPECT_LE(pf->geometry().right() + 1, std::max(room, pf->width()));
        EXPECT_LE(pf->geometry().intersected(frame->geometry()).width(),
                  std::max(0, frame->geometry().right() + 1 + pf->width() - room));
        EXPECT_EQ(palette->Label1[1]->text(), "SON :Servo on");
        msgs.Answer(platform::IdOk);
        testsupport::CloseBox(pin);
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

// The block setting lies at the parameter the analyser table names (not at
// parameter 0): open, the pair opens after its reading; closed, it is
// refused and no window stays.
class DevMenuBlock : public DevMenu {
  protected:
    void OpenWithBlock(quint32 block) {
        OpenFor(14);
        StartAmp(14);
        const int no = sslink::Sys().AnaTbl.at(1).No.trimmed().toInt();
        ASSERT_NE(no, 0);
        amp_->SetParam(AmpStation(), no, {'0', '0', block});
        msgs.shown.clear();
        msgs.Answer(platform::IdYes);
        ASSERT_TRUE(testsupport::ChooseMenuItem(6, 6));
        amp_->WaitIdle(60000);
    }
};

TEST_F(DevMenuBlock, OpenBlockLetsTheReadingOpeningGoOn) {
    OpenWithBlock(0x000A);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0193"});
    EXPECT_EQ(Loaded("FUNCDEV1_FRM"), 1);
    EXPECT_EQ(Loaded("FUNCDEV2_frm"), 1);
    EXPECT_EQ(sslink::Sys().DevOpenAbort, 0);
    msgs.Answer(platform::IdOk);
    testsupport::CloseBox(platform::WindowFind("FUNCDEV2_frm"));
    QApplication::processEvents();
    EXPECT_EQ(Loaded("FUNCDEV2_frm"), 0);
}

TEST_F(DevMenuBlock, ClosedBlockRefusesTheOpeningAndLeavesNoWindow) {
    OpenWithBlock(0x0000);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0193", "0171"}));
    EXPECT_EQ(Loaded("FUNCDEV1_FRM"), 0);
    EXPECT_EQ(Loaded("FUNCDEV2_frm"), 0);
    EXPECT_EQ(sslink::Sys().DevOpenAbort, 1);
    EXPECT_EQ(sslink::Sys().DevReadAtOpen, -1);
}

} // namespace
