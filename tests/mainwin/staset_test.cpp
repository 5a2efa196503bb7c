// The station setting window: its list and preselection, the confirm
// sequence (old station's windows closed first, then only the type's slot of
// "stafix.dat" written and the new station made current) and its refusals.
#include "mainwinfixture.h"
#include "programfixture.h"
#include "standin.h"

#include "link/settings.h"
#include "mainwin/caption.h"
#include "mainwin/dispatch.h"
#include "mainwin/staset.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace mwtest;

namespace {

class StaSet : public MainWinTest {
  protected:
    // Type `type` with "stafix.dat" `stafix`, its station made current as the
    // start-up does, the main window open.
    void Start(int type, const QByteArray& stafix, int staNoMode = 1) {
        folder.Write("stafix.dat", stafix);
        SetType(type, 0, 0);
        sslink::Link().StaNoMode = staNoMode;
        sslink::Sys().UnitStaNo = QStringLiteral("05");
        const QByteArray line = stafix.left(17);
        sslink::Sys().StafixLine = line;
        sslink::Sys().StaLineNo = line.mid(sslink::StafixColumn(type) - 1, 2).toInt();
        mainwin::InstallDispatch();
        ASSERT_TRUE(OpenMain());
        mainwin::MainCaptionSet();
    }

    // Whether one of the setting menu's two station setting items is on.
    bool ItemOn() const {
        return (Item(2, 1) && Item(2, 1)->isEnabled()) || (Item(2, 2) && Item(2, 2)->isEnabled());
    }

    // The station setting item of the setting menu that is on for the type,
    // chosen as a person does.
    mainwin::staset_frm* Open() {
        if (!testsupport::ChooseMenuItem(2, 1) && !testsupport::ChooseMenuItem(2, 2)) {
            ADD_FAILURE() << "no station setting item is there and on";
            return nullptr;
        }
        return qobject_cast<mainwin::staset_frm*>(platform::WindowFind("staset_frm"));
    }

    QByteArray Stafix() const {
        QFile f(folder.File("stafix.dat"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    static void Set(mainwin::staset_frm* w, int line) {
        w->Combo1[1]->setCurrentIndex(line);
        QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    }
};

const QByteArray kStafix = "01 02 03 04 05 06\r\n05\r\n";

TEST_F(StaSet, ListAndPreselection) {
    Start(13, kStafix);
    auto* w = Open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    EXPECT_EQ(w->windowTitle(), "Station Setting");
    EXPECT_EQ(w->Label1->text(), "Station");
    EXPECT_EQ(w->Command1[0]->text(), "Set");
    // Type 13: nine stations at most; entries padded to five characters.
    EXPECT_EQ(w->Combo1[1]->count(), 9);
    EXPECT_EQ(w->Combo1[1]->currentText(), "04   ");
    EXPECT_EQ(w->Combo1[1]->currentIndex(), 4);
}

TEST_F(StaSet, StoredLineBeyondTheListClosesTheWindow) {
    Start(13, "01 02 03 12 05 06\r\n05\r\n");
    // The load says why; the window goes at its first activation.
    Open();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    QTRY_VERIFY(!platform::WindowLoaded("staset_frm"));
}

TEST_F(StaSet, ConfirmWritesOnlyTheSlotOfTheType) {
    const struct {
        int type;
        int line;
        QByteArray after; // "stafix.dat" afterwards
        QStringList msgs;
        bool closes; // the status monitor (list D) closes
    } cases[] = {
        {10, 7, "07 02 03 04 05 06\r\n05\r\n", {"0185"}, true},
        {12, 8, "01 02 08 04 05 06\r\n05\r\n", {}, false}, // axis 3 to axis 8
        {14, 0, "01 02 03 04 00 06\r\n05\r\n", {"0185"}, true},
        {15, 6, "01 02 03 04 05 06\r\n05\r\n", {}, false}, // already current
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Start(c.type, kStafix, c.type == 4 ? 0 : 1);
        msgs.shown.clear();
        OpenStandIn("monidsp_frm");
        auto* w = Open();
        ASSERT_TRUE(w);
        Set(w, c.line);
        EXPECT_EQ(msgs.Numbers(), c.msgs);
        EXPECT_EQ(Stafix(), c.after);
        EXPECT_EQ(platform::WindowLoaded("monidsp_frm"), !c.closes);
        EXPECT_EQ(sslink::Sys().StaLineNo, c.line);
        EXPECT_FALSE(sslink::Sys().CapHold);
        // The window stays open; the caption shows the new station.
        EXPECT_TRUE(platform::WindowLoaded("staset_frm"));
        if (c.type != 4 && c.type != 11) {
            EXPECT_EQ(sslink::Sys().StaNo, c.line);
            EXPECT_TRUE(main->windowTitle().contains(
                QStringLiteral("[%1").arg(c.line, 2, 10, QLatin1Char('0'))))
                << main->windowTitle().toStdString();
        }
        platform::WindowUnload("staset_frm");
        platform::WindowUnload("monidsp_frm");
        delete main;
        platform::WindowsReset();
        QApplication::processEvents();
    }
}

TEST_F(StaSet, TypesFourAndElevenOfferNoStationSetting) {
    // Their setting menu has both station setting items off: no window, no
    // slot of "stafix.dat" that a user could write.
    for (int type : {4, 11}) {
        SCOPED_TRACE(type);
        Start(type, kStafix, type == 4 ? 0 : 1);
        EXPECT_FALSE(ItemOn());
        EXPECT_FALSE(testsupport::ChooseMenuItem(2, 1) || testsupport::ChooseMenuItem(2, 2));
        EXPECT_FALSE(platform::WindowLoaded("staset_frm"));
        delete main;
        platform::WindowsReset();
        QApplication::processEvents();
    }
}

TEST_F(StaSet, OldStationAlarmFlagCleared) {
    Start(13, kStafix);
    sslink::Sys().AlarmSeen[4] = true;
    auto* w = Open();
    ASSERT_TRUE(w);
    Set(w, 2);
    EXPECT_FALSE(sslink::Sys().AlarmSeen[4]);
    EXPECT_EQ(sslink::Sys().StaIndex, 2);
    EXPECT_EQ(sslink::Link().StaChar, "2");
}

TEST_F(StaSet, Refusals) {
    enum What { RefusingWindow, NoSelection, Running };
    for (What what : {RefusingWindow, NoSelection, Running}) {
        SCOPED_TRACE(what);
        Start(10, kStafix);
        msgs.shown.clear();
        StandIn* prg = nullptr;
        if (what == RefusingWindow)
            prg = OpenStandIn("prgope_frm", [] { return false; });
        auto* w = Open();
        ASSERT_TRUE(w);
        if (what == Running)
            sslink::Sys().CapHold = true;
        Set(w, what == NoSelection ? -1 : 7);
        const QStringList expect[] = {{"0185", "9616"}, {"9617"}, {}};
        EXPECT_EQ(msgs.Numbers(), expect[what]);
        EXPECT_EQ(Stafix(), kStafix);
        EXPECT_EQ(sslink::Sys().StaLineNo, 1);
        EXPECT_EQ(sslink::Link().StaChar, "1");
        EXPECT_EQ(sslink::Sys().CapHold, what == Running);
        EXPECT_TRUE(platform::WindowLoaded("staset_frm"));
        if (prg)
            prg->onClose = {};
        sslink::Sys().CapHold = false;
        platform::WindowUnload("staset_frm");
        platform::WindowUnload("prgope_frm");
        delete main;
        platform::WindowsReset();
        QApplication::processEvents();
    }
}

} // namespace
