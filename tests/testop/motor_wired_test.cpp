// Test mode 3 as the Test menu opens it, against the simulated amplifier:
// the switch-on checks, the mode shown while the amplifier reports it, and
// a close that sends nothing.
#include "testop/motor.h"
#include "wiredfixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace wiredtest;
using testop::motor_frm;

namespace {

class Motor : public WiredTest {
  protected:
    motor_frm* OpenMotor(int type) {
        Start(type);
        motor_frm* w = Menu<motor_frm>(7, 2);
        if (w)
            amp_->ClearLog();
        return w;
    }
};

TEST_F(Motor, SwitchesOnShowsTheModeAndClosesSilently) {
    struct C {
        int type;
        QStringList sent;
    } cases[] = {
        {5, {"2A 02", "2A 01", "8B 000003"}},
        {1, {"2A 02", "2A 01", "8B 000003"}},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.type);
        motor_frm* w = OpenMotor(c.type);
        ASSERT_TRUE(w);
        w->Timer1->stop();
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        EXPECT_EQ(Sent(), c.sent) << Dump();
        EXPECT_EQ(amp_->TestState(sta).mode, '3');
        w->Timer1_Timer();
        EXPECT_EQ(w->Label2->text(), w->Mode3Text);
        EXPECT_FALSE(w->Mode3Text.isEmpty());
        // The amplifier ends the mode: the indication goes, the window stays.
        amp_->SetTestMode(sta, '0');
        w->Timer1_Timer();
        EXPECT_TRUE(w->Label2->text().isEmpty());
        EXPECT_TRUE(Open("motor_frm"));
        amp_->ClearLog();
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(Open("motor_frm"));
        EXPECT_TRUE(Sent().isEmpty()) << "closing sends nothing: " << Dump();
        delete main;
        platform::WindowsReset();
        LinkFixture::TearDown();
    }
}

TEST_F(Motor, ModeAlreadyOnClosesAndInputOnRefuses) {
    motor_frm* w = OpenMotor(5);
    ASSERT_TRUE(w);
    w->Timer1->stop();
    amp_->SetTestInput(sta, 2); // the servo-on input of type 5
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0049"}));
    EXPECT_EQ(Count("8B"), 0) << Dump();
    amp_->SetTestInput(sta, 0);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_EQ(Count("8B 000003"), 1);
    // Pressed again while mode 3 is on: its stop cause, and the window closes.
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(msgs.Numbers(), QStringList({"0049", "0045"}));
    EXPECT_EQ(Count("8B 000003"), 1);
    EXPECT_FALSE(Open("motor_frm"));
}

} // namespace
