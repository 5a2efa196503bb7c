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

using namespace tuning;
using sslink::Sys;

namespace {

class CmdDialogs : public tuntest::TunFixture {
  public:
    template <class W> W* Open(const char* name) {
        return qobject_cast<W*>(OpenTuneDialog(QLatin1String(name)));
    }
    static void Click(QWidget* w, const char* button) {
        w->findChild<QPushButton*>(QLatin1String(button))->click();
    }
    // The focus into `box` of `page`, in front in the active main window.
    void FocusIn(QWidget* page, QWidget* box) {
        QApplication::setActiveWindow(main);
        platform::WindowToFront(page);
        box->setFocus();
        QApplication::processEvents();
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
    ShowCmdFilter();
    EXPECT_EQ(Opened(), QStringList({"comflt1_frm", "comflt2_frm"}));
    // The speed page last, in front with the focus.
    EXPECT_EQ(platform::WindowName(main->Area()->activeSubWindow()->widget()),
              QStringLiteral("comflt2_frm"));
}

TEST_F(CmdDialogs, SpeedFiltersStoreTheNumberAndSendWhatWasTyped) {
    Start(10);
    ReadTune(false, ModeManual1); // control mode 0: entries 21 to 23 never read
    auto* w = Open<comflt2_frm>("comflt2_frm");
    ASSERT_NE(w, nullptr);
    // Empty entries are shown and kept as "0".
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(w->Text[size_t(k)]->text(), QStringLiteral("0"));
        EXPECT_EQ(Sys().TunVal[size_t(21 + k)], QStringLiteral("0"));
    }
    // Leaving a box while continuous writing is on writes the text as typed
    // by the fixed data number; the cache keeps its value until OK.
    Tun().TunOnline = 1;
    w->Text[0]->setText(QStringLiteral("0050"));
    FocusIn(w, w->Text[0]);
    Amp().ClearLog();
    w->Text[1]->setFocus();
    EXPECT_EQ(Writes(), QList<QByteArray>({"0B"}));
    EXPECT_EQ(Values(), QList<int>({50}));
    EXPECT_EQ(Sys().TunVal[21], QStringLiteral("0"));
    // Leaving for Cancel checks and writes nothing.
    w->Text[1]->setText(QStringLiteral("x"));
    Amp().ClearLog();
    w->findChild<QPushButton*>("Command1(1)")->setFocus();
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
    // OK: each box checked, stored as a number, written.
    w->Text[1]->setText(QStringLiteral("007"));
    Amp().ClearLog();
    Click(w, "Command1(0)");
    EXPECT_EQ(Sys().TunVal[21], QStringLiteral("50"));
    EXPECT_EQ(Sys().TunVal[22], QStringLiteral("7"));
    EXPECT_EQ(Writes(), QList<QByteArray>({"0B", "0C", "0D"}));
    EXPECT_EQ(Values(), QList<int>({50, 7, 0}));
    EXPECT_EQ(Param(21).raw, 50u);
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("comflt2_frm")));
}

TEST_F(CmdDialogs, RefusedValuesNameTheParameterAndItsRange) {
    Start(10);
    ReadTune(false, ModeManual1);
    for (const char* typed : {"1001", "-5", "1.5", " 5", ""}) {
        SCOPED_TRACE(typed);
        boxes.shown.clear();
        auto* w = Open<comflt2_frm>("comflt2_frm");
        w->Text[1]->setText(QStringLiteral("40"));
        w->Text[2]->setText(QLatin1String(typed));
        Amp().ClearLog();
        Click(w, "Command1(0)");
        ASSERT_EQ(boxes.Numbers(), QStringList({"9300"}));
        EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("%1 : ( 0 - 1000 )").arg(No(23))))
            << boxes.shown[0].text.toStdString();
        // The boxes before it are kept; the page stays with the box selected.
        EXPECT_EQ(Sys().TunVal[22], QStringLiteral("40"));
        EXPECT_EQ(w->Text[2]->selectedText(), QLatin1String(typed));
        EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("comflt2_frm")));
        EXPECT_TRUE(Writes().isEmpty());
        Click(w, "Command1(1)");
    }
}

TEST_F(CmdDialogs, PositionFilterTheWayOfActing) {
    Start(10);
    ReadTune(false, ModeManual1);
    // Entry 20 never read: neither way shown, and choosing one writes nothing.
    Sys().TunVal[20].clear();
    Tun().TunOnline = 1;
    auto* w = Open<comflt1_frm>("comflt1_frm");
    EXPECT_FALSE(w->Option1[0]->isChecked() || w->Option1[1]->isChecked());
    Amp().ClearLog();
    w->Option1[0]->click();
    EXPECT_TRUE(Writes().isEmpty());
    // OK builds the word on "0000" and writes entry 19, then 20 by the fixed numbers.
    w->Option1[1]->click();
    w->Text1->setText(QStringLiteral("25"));
    Click(w, "Command1(0)");
    EXPECT_EQ(Sys().TunVal[19], QStringLiteral("25"));
    EXPECT_EQ(Sys().TunVal[20], QStringLiteral("0010"));
    EXPECT_EQ(Writes(), QList<QByteArray>({"07", "37"}));
    EXPECT_EQ(Param(20).raw, 0x0010u);
    EXPECT_EQ(boxes.Numbers(), QStringList({"0090"}));
    EXPECT_EQ(Tun().TunChanged, 0);

    // Shown from the amplifier's word, first-order lag chosen: the word is
    // read again and written with digit 3 "0" at once.
    ReadTune(false, ModeManual1);
    w = Open<comflt1_frm>("comflt1_frm");
    EXPECT_TRUE(w->Option1[1]->isChecked());
    Amp().ClearLog();
    w->Option1[0]->click();
    EXPECT_EQ(Reads().last(), Dn(20));
    EXPECT_EQ(Writes(), Dns({20}));
    EXPECT_EQ(Param(20).raw, 0x0000u);
    // Offline: OK changes only the cache and leaves the changed flag set
    // for the tuning page's write (the word differs from the one shown).
    Tun().TunOnline = 0;
    Amp().ClearLog();
    Click(w, "Command1(0)");
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_EQ(Sys().TunVal[20], QStringLiteral("0000"));
    EXPECT_EQ(Tun().TunChanged, 1);
    EXPECT_EQ(boxes.Numbers(), QStringList({"0090"})); // only the first OK's
}

TEST_F(CmdDialogs, VariableGainSettings) {
    Start(10);
    SetHex(16, 0x0002);
    ReadTune(true, ModeManual1);
    auto* w = Open<chggainset_frm>("chggainset_frm");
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
    Tun().TunChanged = 0;
    Amp().ClearLog();
    Click(w, "Command1(0)");
    EXPECT_EQ(Reads(), Dns({16}));
    EXPECT_EQ(Sys().TunVal[16], QStringLiteral("0002"));
    EXPECT_EQ(Tun().TunChanged, 0);
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());

    // A changed selection online: seven writes, then "0090"; the flag stays.
    Tun().TunOnline = 1;
    w = Open<chggainset_frm>("chggainset_frm");
    w->Option1[3]->click();
    w->Text3->setText(QStringLiteral("3"));
    Amp().ClearLog();
    Click(w, "Command1(0)");
    EXPECT_EQ(Writes(), Dns({12, 13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(Sys().TunVal[16], QStringLiteral("0004"));
    EXPECT_EQ(Sys().TunVal[12], QStringLiteral("3.0"));
    EXPECT_EQ(Param(16).raw, 0x0004u);
    EXPECT_EQ(boxes.Numbers(), QStringList({"0090"}));
    EXPECT_EQ(Tun().TunChanged, 1);
}

TEST_F(CmdDialogs, VariableGainRefusalsKeepThePageOpen) {
    Start(15, 1);
    ReadTune(true, ModeManual1);
    auto* w = Open<chggainset_frm>("chggainset_frm");
    EXPECT_FALSE(w->Text4->isEnabled()); // still checked and stored
    w->Text1->setText(QStringLiteral("20"));
    w->Text4->setText(QStringLiteral("201"));
    Tun().TunOnline = 1;
    Amp().ClearLog();
    Click(w, "Command1(0)");
    EXPECT_EQ(boxes.Numbers(), QStringList({"9300"}));
    EXPECT_EQ(Sys().TunVal[17], QStringLiteral("20")); // stored before the refusal
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("chggainset_frm")));
    // The switching setting cannot be read again: nothing is rebuilt from it.
    boxes.shown.clear();
    w->Text4->setText(QStringLiteral("50"));
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    Click(w, "Command1(0)");
    EXPECT_EQ(boxes.Numbers(), QStringList({"0002"}));
    EXPECT_NE(Sys().TunVal[16], QStringLiteral("0"));
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("chggainset_frm")));
}

} // namespace
