// The system setting window: what it preselects from the settings files and
// how the kind, class, station options and hidden keys react.
#include "syssetfixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

using namespace mwtest;

namespace {

const QByteArray kSyssetStafix = "01 02 03 04 05 06\r\n03\r\n";

QByteArray SyssetSysfix(int type, int baud, int port, int cls, int mode, int variant) {
    QByteArray out;
    for (int v : {type, baud, port, cls, mode, variant})
        out += QByteArray::number(v).rightJustified(2, '0') + "\r\n";
    return out;
}

TEST_F(SyssetTest, PreselectsTheStoredSettings) {
    const struct {
        QByteArray sysfix;
        const char* kind;
        const char* baud;
        int port;
        int option;
        const char* cls; // "" = none selected
        bool unitList;
        bool stationFrame;
    } cases[] = {
        {SyssetSysfix(14, 1, 1, 0, 1, 1), "DV4-P Program Drive", "9600 ", 1, 1, "Standard", false, true},
        {SyssetSysfix(10, 3, 0, 1, 5, 0), "DV4-A Standard", "38400", 0, 1, "Special", false, true},
        {SyssetSysfix(10, 2, 2, 0, 0, 0), "DV4-A Standard", "19200", 2, 0, "Standard", false, true},
        {SyssetSysfix(12, 1, 10, 0, 1, 0), "DV4-M Multi-Axis Unit", "9600 ", 10, 1, "Standard", true,
         false},
        {SyssetSysfix(11, 4, 3, 7, 1, 0), "DV4-B Compact", "57600", 3, 1, "", false, false},
        {SyssetSysfix(3, 1, 1, 1, 0, 0), "DV2 Standard", "9600 ", 1, 0, "Special", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Start(c.sysfix, kSyssetStafix);
        auto* w = Open();
        ASSERT_TRUE(w);
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
        EXPECT_EQ(w->windowTitle(), "System Setting");
        EXPECT_EQ(w->Combo1[0]->currentText(), c.kind);
        EXPECT_EQ(w->Combo1[1]->currentText(), c.baud);
        EXPECT_EQ(w->Combo1[2]->currentIndex(), c.port);
        EXPECT_TRUE(w->Option2[c.option]->isChecked());
        EXPECT_FALSE(w->Option2[1 - c.option]->isChecked());
        EXPECT_EQ(w->Combo1[4]->currentText(), c.cls);
        EXPECT_EQ(!w->Combo1[3]->isHidden(), c.unitList);
        EXPECT_EQ(!w->Label1[3]->isHidden(), c.unitList);
        EXPECT_EQ(w->Frame2->isEnabled(), c.stationFrame);
        EXPECT_EQ(w->Option2[0]->isEnabled(), c.stationFrame);
        EXPECT_EQ(sslink::Sys().UnitStaNo, "3");
        EXPECT_EQ(w->Combo1[3]->currentText(), "03");
        EXPECT_TRUE(w->Label2->isHidden());
        platform::WindowUnload(w);
    }
}

TEST_F(SyssetTest, StoredClassNoEntryHasKeepsTheFirstClassValue) {
    Start(SyssetSysfix(11, 1, 1, 7, 1, 0), kSyssetStafix);
    auto* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Combo1[4]->currentIndex(), -1);
    EXPECT_EQ(w->ClassVal, 0);
    // Opening the window filters the parameter pages by the stored class.
    EXPECT_EQ(sslink::Sys().ParaFlag, 7);
}

TEST_F(SyssetTest, KindReaction) {
    // Running type 10, a kind of type 12: station characters on, the frame
    // off, the unit list shown, the classes of type 12.
    Start(SyssetSysfix(10, 1, 1, 1, 0, 0), kSyssetStafix);
    auto* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ClassVal, 1);
    w->Choose(0, w->Combo1[0]->findText("DV4-M Multi-Axis Unit"));
    EXPECT_TRUE(w->Option2[1]->isChecked());
    EXPECT_FALSE(w->Frame2->isEnabled());
    EXPECT_FALSE(w->Combo1[3]->isHidden());
    EXPECT_EQ(w->Combo1[4]->count(), 1);
    EXPECT_EQ(w->Combo1[4]->currentText(), "Standard");
    EXPECT_EQ(w->ClassVal, 0);
    // Back to a type with the choice: the frame is on again.
    w->Choose(0, w->Combo1[0]->findText("DV4-A Extended"));
    EXPECT_TRUE(w->Frame2->isEnabled());
    EXPECT_EQ(w->ChosenVariant, 1);
    EXPECT_TRUE(w->Combo1[3]->isHidden());
    platform::WindowUnload(w);

    // Running type 3, a kind of type 10: the options keep their state.
    Start(SyssetSysfix(3, 1, 1, 0, 0, 0), kSyssetStafix);
    w = Open();
    ASSERT_TRUE(w);
    w->Choose(0, w->Combo1[0]->findText("DV4-A Standard"));
    EXPECT_TRUE(w->Option2[0]->isChecked());
    EXPECT_FALSE(w->Frame2->isEnabled());
    // Class reaction: the value of the chosen entry.
    w->Choose(4, 1);
    EXPECT_EQ(w->ClassVal, 1);
}

TEST_F(SyssetTest, HiddenKeys) {
    Start(SyssetSysfix(12, 1, 1, 0, 1, 0), kSyssetStafix);
    sslink::Sys().ParityNone = true;
    auto* w = Open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Label2->isHidden());
    EXPECT_EQ(w->NoParity, 1);
    EXPECT_EQ(w->Label2->text(), "No parity (N,8,1)");
    // Another kind clears the choice.
    w->Choose(0, w->Combo1[0]->findText("DV4-A Standard"));
    EXPECT_TRUE(w->Label2->isHidden());
    EXPECT_EQ(w->NoParity, 0);
    // The window's own key toggles it; the keys reach the window from a list.
    QTest::keyClick(w->Combo1[1], Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->NoParity, 1);
    EXPECT_FALSE(w->Label2->isHidden());
    QTest::keyClick(w->Combo1[1], Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->NoParity, 0);
    // The program's hidden key: station options and the first station item on.
    w->Choose(0, w->Combo1[0]->findText("DV4-M Multi-Axis Unit"));
    ASSERT_FALSE(w->Frame2->isEnabled());
    main->Item(2, 1)->setEnabled(false);
    QTest::keyClick(w->Combo1[0], Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w->Frame2->isEnabled());
    EXPECT_TRUE(w->Option2[0]->isEnabled());
    EXPECT_TRUE(main->Item(2, 1)->isEnabled());
}

TEST_F(SyssetTest, DamagedListFileClosesTheWindow) {
    Start(SyssetSysfix(1, 1, 1, 0, 0, 0), kSyssetStafix);
    folder.Write("portdsp.dat", "AUTO\r\n"); // the stored port 1 has no line
    // The load says why; the window goes at its first activation.
    Open();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    QTRY_VERIFY(!platform::WindowLoaded("sysset_frm"));
}

} // namespace
