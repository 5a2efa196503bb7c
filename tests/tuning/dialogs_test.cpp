// The tuning dialogs through their windows: the write confirmation, the
// variable-gain settings, the mismatch list; and the hidden items of the
// manual pages on the unit types.
#include "tunfixture.h"

#include "mainwin/version.h"
#include "tuning/tundialogs.h"
#include "tuning/tunman.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <vector>

using namespace tuning;
using sslink::Sys;

namespace {

// Works through real windows: a dialog is opened by name, its controls are found by object name
// and clicked, and the result is read from the cache, the amplifier's parameters and the logged
// frames. The cache has to be filled by ReadTune before a page that shows or writes its values is
// opened.
class Dialogs : public tuntest::TunFixture {
  public:
    // Null when no dialog came up or the window is of another class, so callers check it before
    // use.
    tundlg_frm* Open(const QString& name) {
        return qobject_cast<tundlg_frm*>(OpenTuneDialog(name));
    }
    // Takes the name with its index: on these dialogs "Command1(0)" is OK and "Command1(1)" is
    // Cancel.
    QPushButton* Button(QWidget* w, const char* name) {
        return w->findChild<QPushButton*>(QLatin1String(name));
    }
};

TEST_F(Dialogs, WriteConfirmationShowsTheCacheAndWritesOnOk) {
    Start(10);
    SetHex(2, 0x040C);
    ReadTune(false, ModeManual2);
    // Changed in the cache alone, so 900 in the label shows that the page takes its values from
    // there, and 900 in the amplifier afterwards shows that OK sent it.
    Sys().TunVal[5] = QStringLiteral("900");
    tundlg_frm* w = Open(QStringLiteral("ampprwrtmn22_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LabelNamed("Label6(4)")->text(), QStringLiteral("900"));
    EXPECT_EQ(w->LabelNamed("Label6(7)")->text(), QStringLiteral("0")); // entry 19
    Amp().ClearLog();
    // The click runs the write and closes the window before it returns, so w must not be used
    // again until it is assigned anew.
    Button(w, "Command1(0)")->click();
    EXPECT_EQ(Writes(), Dns({8, 19, 3, 4, 5, 6, 7, 9, 10, 11, 19, 20}));
    EXPECT_EQ(Param(5).raw, 900u);
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("ampprwrtmn22_frm")));

    // Cancel writes nothing.
    w = Open(QStringLiteral("ampprwrtmn21_frm"));
    Amp().ClearLog();
    Button(w, "Command1(1)")->click();
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("ampprwrtmn21_frm")));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Each entry has a number label, a name label and a value label, with a unit label where there is
// one. Captions leads from the entry to the first, second and fourth of these by index 0, 1 and 2;
// ValueLabel leads to the value.
TEST_F(Dialogs, WriteConfirmationNamesEveryValue) {
    struct Case {
        int type;
        const char* page;
        std::vector<int> rows;   // entries listed, top to bottom
        std::vector<int> hidden; // rows the type does not show
    } cases[] = {
        {10, "ampprwrtmn12_frm", {8, 3, 6, 7, 9, 10, 11, 19}, {}},
        {11, "ampprwrtmn21_frm", {8, 3, 4, 5, 6, 7, 9, 10, 11, 19, 12, 13, 14, 15, 16, 17, 18}, {10}},
        {12, "ampprwrtrl2_frm", {2, 8, 25, 9, 10, 11, 19}, {25}},
        {13, "ampprwrtrl2_frm", {2, 8, 25, 9, 10, 11, 19}, {10}},
        {14, "ampprwrtflt_frm", {9, 10, 11}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.page);
        Start(c.type);
        ReadTune(true, ModeManual2);
        tundlg_frm* w = Open(QLatin1String(c.page));
        ASSERT_NE(w, nullptr);
        // Positions are compared below, so the page must have been shown and laid out first.
        w->show();
        QApplication::processEvents();
        // Together with the count of each entry below, the equal size proves that the page lists
        // these entries and no others.
        ASSERT_EQ(w->Captions.size(), c.rows.size());
        // Bottom-most row seen so far; -1 lets the first row lie at 0.
        int y = -1;
        for (int e : c.rows) {
            SCOPED_TRACE(e);
            ASSERT_EQ(w->Captions.count(e), 1u);
            QLabel* no = w->LabelNamed(w->Captions[e][0]);
            QLabel* name = w->LabelNamed(w->Captions[e][1]);
            QLabel* value = w->LabelNamed(w->ValueLabel[e]);
            ASSERT_TRUE(no && name && value);
            // The parameter's number and name on the value's own line.
            EXPECT_EQ(no->text(), QString::number(No(e)));
            EXPECT_FALSE(name->text().isEmpty());
            EXPECT_EQ(name->geometry().center().y(), value->geometry().center().y());
            // A hidden row still exists with its number and name filled in; only its labels are
            // hidden.
            const bool hidden = std::count(c.hidden.begin(), c.hidden.end(), e) > 0;
            EXPECT_EQ(no->isHidden(), hidden);
            EXPECT_EQ(value->isHidden(), hidden);
            // Hidden rows are left out of the order: on type 13 entry 10 is hidden, so entry 11 is
            // compared with entry 9.
            if (!hidden) {
                EXPECT_GT(value->geometry().y(), y);
                y = value->geometry().y();
            }
        }
        if (std::count(c.rows.begin(), c.rows.end(), 3)) {
            EXPECT_EQ(w->LabelNamed(w->Captions[3][1])->text(), QStringLiteral("Model loop gain"));
            EXPECT_EQ(w->LabelNamed(w->Captions[3][2])->text(), QStringLiteral("rad/s"));
        }
        TearDown();
    }
}

// All boxes are checked before any is stored: 150 for entry 13 is valid, yet it stays out of the
// cache while entry 14 holds 201. Once that is put right, OK stores all seven values, sends them
// and closes.
TEST_F(Dialogs, VariableGainSettingsAreCheckedBeforeAnythingIsKept) {
    Start(10);
    ReadTune(true, ModeManual1);
    // Set directly instead of through OnlineToggle, so no page group is written first and OK is
    // what sends the values.
    Tun().TunOnline = 1;
    tundlg_frm* w = Open(QStringLiteral("chggainset_frm"));
    ASSERT_NE(w, nullptr);
    // Entries 12 to 18 sit in Text1(0) to Text1(6), so entry 13 is Text1(1).
    auto box = [&](int entry) {
        return w->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(entry - 12));
    };
    EXPECT_EQ(box(13)->text(), QStringLiteral("100"));
    box(13)->setText(QStringLiteral("150"));
    box(14)->setText(QStringLiteral("201")); // above 200
    Amp().ClearLog();
    Button(w, "Command1(0)")->click();
    EXPECT_EQ(boxes.Numbers(), QStringList({"9300"}));
    EXPECT_EQ(Sys().TunVal[13], QStringLiteral("100"));
    EXPECT_TRUE(Writes().isEmpty());

    box(14)->setText(QStringLiteral("120"));
    box(16)->setText(QStringLiteral("0101")); // the switching setting changes
    box(12)->setText(QStringLiteral("3"));
    // Box 13 still holds the 150 typed before the refusal, and it is stored and sent now.
    Button(w, "Command1(0)")->click();
    EXPECT_EQ(Sys().TunVal[12], QStringLiteral("3.0"));
    EXPECT_EQ(Sys().TunVal[16], QStringLiteral("0101"));
    EXPECT_EQ(Writes(), Dns({12, 13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(Param(13).raw, 150u);
    EXPECT_EQ(boxes.Numbers(), QStringList({"9300", "0090"}));
    EXPECT_EQ(Tun().TunChanged, 0);
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("chggainset_frm")));
}

TEST_F(Dialogs, MismatchListShowsAmplifierAndCachedValues) {
    Start(10);
    ReadTune(false, ModeManual1);
    // One difference from each side: entry 3 is changed in the amplifier (44 against the cached
    // 37), entry 7 in the cache (30 against the amplifier's 34). Swapped columns would therefore
    // show up.
    SetDec(3, 0, 44);
    Sys().TunVal[7] = QStringLiteral("30");
    // VerifyTune asks for the list by name through this hook; a real window is needed here, since
    // the grid is examined.
    Hooks().ShowDialog = [](const QString& n) { OpenTuneDialog(n); };
    VerifyTune(false, ModeManual1);
    auto* w = qobject_cast<tundlg_frm*>(platform::WindowFind(QStringLiteral("fuicchi_frm")));
    ASSERT_NE(w, nullptr);
    auto* g = w->findChild<QTableWidget*>(QStringLiteral("Grid1"));
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->item(0, 0)->text(), QString::number(No(3)));
    EXPECT_EQ(g->item(0, 1)->text(), QStringLiteral("44"));
    EXPECT_EQ(g->item(0, 2)->text(), QStringLiteral("37"));
    EXPECT_EQ(g->item(1, 1)->text(), QStringLiteral("34"));
    EXPECT_EQ(g->item(1, 2)->text(), QStringLiteral("30"));
}

TEST_F(Dialogs, HiddenKeyShowsVariableGainOnUnitTypesOnly) {
    for (int type : {11, 10}) {
        Start(type);
        auto* p = qobject_cast<tunman_frm*>(OpenTunman2());
        ASSERT_NE(p, nullptr);
        // isHidden tells the control's own state, so it serves even if the page is not on the
        // screen.
        const bool before = !p->Check1->isHidden();
        const QKeyCombination k = mainwin::HiddenKey();
        QKeyEvent e(QEvent::KeyPress, k.key(), k.keyboardModifiers());
        // Delivered straight to the page and handled before the call returns, so neither focus nor
        // an event loop is needed.
        QApplication::sendEvent(p, &e);
        // Type 10 shows the control from the start, so there the key must leave it visible.
        EXPECT_EQ(before, type != 11);
        EXPECT_TRUE(!p->Check1->isHidden()) << type;
        EXPECT_TRUE(!Ctl(p, QStringLiteral("Label28"))->isHidden()) << type;
        TearDown();
    }
}

} // namespace

namespace {

// A parameter block outside the admitted settings, such as 0x000B, brings message "0118" but does
// not hold the item back: it is shown all the same. Block 0x000C passes without a message.
TEST_F(Dialogs, HiddenKeyOnUnitTypesChecksTheBlockAndShowsFilterTwo) {
    struct Case {
        int type;
        const char* window;
        const char* control;
        quint32 block;
        QStringList messages;
        bool shown;
    } cases[] = {
        {11, "ampprwrtmn12_frm", "Label6(19)", 0x000B, {"0118"}, true},
        {13, "fltset_frm", "Combo6", 0x000C, {}, true},
        {10, "ampprwrtmn12_frm", "Label6(19)", 0x0000, {}, true}, // never hidden there
        {11, "ampprmoni2_frm", "Label7", 0x0000, {}, true},       // no such items
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        Start(c.type);
        SetHex(1, c.block);
        tundlg_frm* w = Open(QLatin1String(c.window));
        ASSERT_NE(w, nullptr);
        w->Closing = 1; // keep the monitor from reading
        const QKeyCombination k = mainwin::HiddenKey();
        QKeyEvent e(QEvent::KeyPress, k.key(), k.keyboardModifiers());
        QApplication::sendEvent(w, &e);
        EXPECT_EQ(boxes.Numbers(), c.messages);
        EXPECT_EQ(!Ctl(w, QLatin1String(c.control))->isHidden(), c.shown);
        TearDown();
    }
}

} // namespace

namespace {

TEST_F(Dialogs, TitlesFromTheTextFileAndNoDialogWithoutIt) {
    Start(10);
    tundlg_frm* w = Open(QStringLiteral("ampprwrtmn12_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Write Gains (Manual Mode 1)"));
    // Ends the first program, so the second half starts with no dialog loaded.
    TearDown();

    Start(10);
    // Emptied after Start, and opening still fails: the dialog needs the text at the moment it
    // opens.
    folder.Write(Sys().DispTextFile, QByteArray());
    EXPECT_EQ(Open(QStringLiteral("fltset_frm")), nullptr);
    // The null above could also come from the cast; this proves that no window was left behind.
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("fltset_frm")));
    EXPECT_EQ(boxes.Numbers(), QStringList({"0039"}));
}

} // namespace

namespace {

// The page's rows follow entries 9, 10 and 11, so Label6(1) is entry 10. Unlike the manual pages'
// writes, this one sends no command filter, neither early nor at the end.
TEST_F(Dialogs, FilterWritePageWritesTheThreeFilters) {
    Start(10);
    ReadTune(false, ModeManual1);
    Sys().TunVal[10] = QStringLiteral("2000");
    tundlg_frm* w = Open(QStringLiteral("ampprwrtflt_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LabelNamed("Label6(1)")->text(), QStringLiteral("2000"));
    Amp().ClearLog();
    Button(w, "Command1(0)")->click();
    EXPECT_EQ(Writes(), Dns({9, 10, 11}));
    EXPECT_EQ(Param(10).raw, 2000u);
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("ampprwrtflt_frm")));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

} // namespace
