// The variable-gain and command-filter dialogs through their windows: what
// they show, the range check with its message, the cache they keep, and the
// writes they make only while continuous writing is on.
#include "tunfixture.h"

#include "tuning/cmddlgs.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace tuning;
using sslink::Sys;

namespace {

class CmdDialogs : public tuntest::TunFixture {
  public:
    // The command filter button of manual page 1: the page(s) it opened,
    // the last one `W`.
    template <class W> W* CmdFilter(const char* name) {
        return qobject_cast<W*>(PageButton(ManualPage(1), "Command14", name));
    }
    // The values the write frames carry (sent with no decimals).
    QList<int> Values() const {
        QList<int> v;
        for (const QByteArray& f : WriteFields())
            v << f.right(6).toInt(nullptr, 16);
        return v;
    }
};

TEST_F(CmdDialogs, ControlModeDigitOneOpensBothCommandFilterPages) {
    Start(10);
    SetHex(24, 0x0001);
    ASSERT_TRUE(CmdFilter<comflt2_frm>("comflt2_frm"));
    EXPECT_EQ(Opened(), QStringList({"tunman1_frm", "comflt1_frm", "comflt2_frm"}));
    // The speed page last, in front with the focus.
    EXPECT_EQ(platform::WindowName(main->Area()->activeSubWindow()->widget()),
              QStringLiteral("comflt2_frm"));
}

TEST_F(CmdDialogs, SpeedFiltersStoreTheNumberAndSendWhatWasTyped) {
    Start(10);
    // The page reads in control mode 0: entries 21 to 23 are never read.
    ASSERT_TRUE(ManualPage(1));
    Online(true);
    // The amplifier is set to speed control since: the button asks it
    // afresh and opens the speed page.
    SetHex(24, 0x0002);
    auto* w = CmdFilter<comflt2_frm>("comflt2_frm");
    ASSERT_NE(w, nullptr);
    // Empty entries are shown and kept as "0".
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(w->Text[size_t(k)]->text(), QStringLiteral("0"));
        EXPECT_EQ(Sys().TunVal[size_t(21 + k)], QStringLiteral("0"));
    }
    // Leaving a box while continuous writing is on writes the text as typed
    // by the fixed data number; the cache keeps its value until OK.
    TypeIn(w->Text[0], QStringLiteral("0050"));
    Amp().ClearLog();
    testsupport::KeyToFocus(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->Text[1]);
    EXPECT_EQ(Writes(), QList<QByteArray>({"0B"}));
    EXPECT_EQ(Values(), QList<int>({50}));
    EXPECT_EQ(Sys().TunVal[21], QStringLiteral("0"));
    // Leaving for Cancel checks and writes nothing: the button pressed, the
    // mouse let go beside it.
    TypeIn(w->Text[1], QStringLiteral("x"));
    Amp().ClearLog();
    auto* cancel = w->findChild<QPushButton*>("Command1(1)");
    QTest::mousePress(cancel, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), cancel);
    QTest::mouseRelease(cancel, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("comflt2_frm")));
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
    // OK: each box checked, stored as a number, written.
    TypeTab(w->Text[1], QStringLiteral("007"));
    Amp().ClearLog();
    Press(w, "Command1(0)");
    EXPECT_EQ(Sys().TunVal[21], QStringLiteral("50"));
    EXPECT_EQ(Sys().TunVal[22], QStringLiteral("7"));
    EXPECT_EQ(Writes(), QList<QByteArray>({"0B", "0C", "0D"}));
    EXPECT_EQ(Values(), QList<int>({50, 7, 0}));
    EXPECT_EQ(Param(21).raw, 50u);
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("comflt2_frm")));
}

TEST_F(CmdDialogs, RefusedValuesNameTheParameterAndItsRange) {
    Start(10);
    SetHex(24, 0x0002); // speed control: the button opens the speed page only
    for (const char* typed : {"1001", "-5", "1.5", " 5", ""}) {
        SCOPED_TRACE(typed);
        boxes.shown.clear();
        auto* w = CmdFilter<comflt2_frm>("comflt2_frm");
        ASSERT_NE(w, nullptr);
        TypeTab(w->Text[1], QStringLiteral("40"));
        TypeIn(w->Text[2], QLatin1String(typed));
        Amp().ClearLog();
        Press(w, "Command1(0)");
        ASSERT_EQ(boxes.Numbers(), QStringList({"9300"}));
        EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("%1 : ( 0 - 1000 )").arg(No(23))))
            << boxes.shown[0].text.toStdString();
        // The boxes before it are kept; the page stays with the box selected.
        EXPECT_EQ(Sys().TunVal[22], QStringLiteral("40"));
        EXPECT_EQ(w->Text[2]->selectedText(), QLatin1String(typed));
        EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("comflt2_frm")));
        EXPECT_TRUE(Writes().isEmpty());
        Press(w, "Command1(1)");
    }
}

TEST_F(CmdDialogs, PositionFilterTheWayOfActing) {
    Start(10);
    // The page reads in speed control: entry 20 is never read. The
    // amplifier is set to position control since: the button opens the
    // position page, neither way shown, and choosing one writes nothing.
    SetHex(24, 0x0002);
    ASSERT_TRUE(ManualPage(1));
    Online(true);
    SetHex(24, 0x0000);
    auto* w = CmdFilter<comflt1_frm>("comflt1_frm");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Option1[0]->isChecked() || w->Option1[1]->isChecked());
    Amp().ClearLog();
    w->Option1[0]->click();
    EXPECT_TRUE(Writes().isEmpty());
    // OK builds the word on "0000" and writes entry 19, then 20 by the fixed numbers.
    w->Option1[1]->click();
    TypeIn(w->Text1, QStringLiteral("25"));
    Press(w, "Command1(0)");
    EXPECT_EQ(Sys().TunVal[19], QStringLiteral("25"));
    EXPECT_EQ(Sys().TunVal[20], QStringLiteral("0010"));
    EXPECT_EQ(Writes(), QList<QByteArray>({"07", "37"}));
    EXPECT_EQ(Param(20).raw, 0x0010u);
    EXPECT_EQ(boxes.Numbers(), QStringList({"0090"}));
    EXPECT_EQ(Tun().TunChanged, 0);

    // Shown from the amplifier's word after the page's read (made offline),
    // first-order lag chosen: the word is read again and written with digit
    // 3 "0" at once.
    Online(false);
    ASSERT_FALSE(PageButton(ManualPage(1), "Command1(0)", "comflt1_frm"));
    Online(true);
    w = CmdFilter<comflt1_frm>("comflt1_frm");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Option1[1]->isChecked());
    Amp().ClearLog();
    w->Option1[0]->click();
    EXPECT_EQ(Reads().last(), Dn(20));
    EXPECT_EQ(Writes(), Dns({20}));
    EXPECT_EQ(Param(20).raw, 0x0000u);
    // Offline: OK changes only the cache and leaves the changed flag set
    // for the tuning page's write (the word differs from the one shown).
    Online(false);
    Amp().ClearLog();
    Reactivate(w);
    Press(w, "Command1(0)");
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_EQ(Sys().TunVal[20], QStringLiteral("0000"));
    EXPECT_EQ(Tun().TunChanged, 1);
    EXPECT_EQ(boxes.Numbers(), QStringList({"0090"})); // only the first OK's
}

TEST_F(CmdDialogs, VariableGainSettings) {
    Start(10);
    SetHex(16, 0x0002);
    auto* w = FromManual<chggainset_frm>("Command2", "chggainset_frm", 1, true);
    ASSERT_NE(w, nullptr);
    // "0002": command frequency, its condition box open with its unit.
    EXPECT_TRUE(w->Option1[1]->isChecked());
    EXPECT_TRUE(w->Text1->isEnabled());
    EXPECT_FALSE(w->L("Label2")->text().isEmpty());
    EXPECT_EQ(w->Text3->text(), QStringLiteral("100.0"));
    // Input signal: the box closes, greyed, the note shows; invalid closes it
    // without a colour of its own.
    const QColor open = w->Text1->palette().color(QPalette::Base);
    w->Option1[0]->click();
    EXPECT_FALSE(w->Text1->isEnabled());
    EXPECT_NE(w->Text1->palette().color(QPalette::Base), open);
    EXPECT_FALSE(w->L("Label7")->text().isEmpty());
    w->Option1[1]->click();
    EXPECT_EQ(w->Text1->palette().color(QPalette::Base), open);
    const QColor back = w->Text1->palette().color(QPalette::Base);
    w->Option1[4]->click();
    EXPECT_FALSE(w->Text1->isEnabled());
    EXPECT_EQ(w->Text1->palette().color(QPalette::Base), back);
    EXPECT_TRUE(w->L("Label7")->text().isEmpty());
    // No change, offline: the word is read again and rebuilt, nothing written.
    w->Option1[1]->click();
    ASSERT_EQ(Tun().TunChanged, 0);
    Amp().ClearLog();
    Press(w, "Command1(0)");
    EXPECT_EQ(Reads(), Dns({16}));
    EXPECT_EQ(Sys().TunVal[16], QStringLiteral("0002"));
    EXPECT_EQ(Tun().TunChanged, 0);
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());

    // A changed selection online: seven writes, then "0090"; the flag stays.
    Online(true);
    w = FromManual<chggainset_frm>("Command2", "chggainset_frm", 1, true);
    ASSERT_NE(w, nullptr);
    w->Option1[3]->click();
    TypeIn(w->Text3, QStringLiteral("3"));
    Amp().ClearLog();
    Press(w, "Command1(0)");
    EXPECT_EQ(Writes(), Dns({12, 13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(Sys().TunVal[16], QStringLiteral("0004"));
    EXPECT_EQ(Sys().TunVal[12], QStringLiteral("3.0"));
    EXPECT_EQ(Param(16).raw, 0x0004u);
    EXPECT_EQ(boxes.Numbers(), QStringList({"0090"}));
    EXPECT_EQ(Tun().TunChanged, 1);
}

TEST_F(CmdDialogs, VariableGainRefusalsKeepThePageOpen) {
    Start(15, 1);
    // The amplifier holds a ratio out of range for the box this model
    // keeps greyed: still checked and stored.
    SetDec(13, 0, 201);
    Online(true);
    auto* w = FromManual<chggainset_frm>("Command2", "chggainset_frm", 1, true);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Text4->isEnabled());
    EXPECT_EQ(w->Text4->text(), QStringLiteral("201"));
    w->Option1[1]->click(); // a condition to type
    TypeIn(w->Text1, QStringLiteral("20"));
    Amp().ClearLog();
    Press(w, "Command1(0)");
    EXPECT_EQ(boxes.Numbers(), QStringList({"9300"}));
    EXPECT_EQ(Sys().TunVal[17], QStringLiteral("20")); // stored before the refusal
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("chggainset_frm")));
    // The ratio set right in the amplifier and read again by the page; the
    // switching setting cannot be read again: nothing is rebuilt from it.
    Press(w, "Command1(1)");
    SetDec(13, 0, 50);
    Online(false);
    ASSERT_FALSE(PageButton(ManualPage(1), "Command1(0)", "chggainset_frm"));
    Online(true);
    w = FromManual<chggainset_frm>("Command2", "chggainset_frm", 1, true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Text4->text(), QStringLiteral("50"));
    boxes.shown.clear();
    Amp().ClearLog();
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    Press(w, "Command1(0)");
    EXPECT_EQ(boxes.Numbers(), QStringList({"0002"}));
    EXPECT_NE(Sys().TunVal[16], QStringLiteral("0"));
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("chggainset_frm")));
}

} // namespace
