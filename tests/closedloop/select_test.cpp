// The selection dialogs, opened from their pages' buttons: the page's
// selection parameter taken apart into the option groups, the level
// entries checked, and Set composing the page's entries.
#include "clfixture.h"

#include "link/checks.h"

namespace {

using namespace cltest;
using closedloop::SelectDialog;

// Drives the selection dialogs through their host pages: a digit string goes into a page's
// selection entry, a button opens the dialog, and the checks follow the digits into the option
// groups and back into the page. OpenDialog does this set-up and leaves the dialog in dlg, which
// On then reads, so On must not run before a dialog is open. Digits held by the groups outlive a
// closed dialog, so tests looping over cases rebuild the fixture each time.
class Select : public ClFixture {
  protected:
    SelectDialog* OpenDialog(int type, int variant, const QString& sel, bool second = false) {
        StartKind(type, variant, 0x000C);
        if (!OpenPage(second ? 12 : 11))
            return nullptr;
        // The entry must be filled before the click, because the dialog takes its digits from the
        // page when it opens.
        page->Text1[size_t(page->SelRow())]->setText(sel);
        second ? page->Command6[0]->click() : page->Command2->click();
        Settle();
        dlg = Find<SelectDialog>(second ? "closdselectre_frm" : "closdselectfc_frm");
        return dlg;
    }
    // The option of group g that is on, -1 for none.
    int On(int g) const {
        // Not every group has four options; the empty places are null and are skipped.
        for (int k = 0; k < 4; ++k)
            if (dlg->Option[size_t(g)][size_t(k)] && dlg->Option[size_t(g)][size_t(k)]->isChecked())
                return k;
        return -1;
    }
    // A QPointer turns null once the dialog object is deleted, so a reopened dialog has to be
    // looked up again.
    QPointer<SelectDialog> dlg;
};

TEST_F(Select, ThePageDigitsSetTheGroupsAndSetComposesThemAgain) {
    // With "1312" the last character gives group 1 option 2 and the second gives group 3 option 3.
    // Group 3 also decides the level entries: 1 shows speed, 2 position, 3 both, 0 neither.
    struct Case {
        const char* sel;
        int o1, o2, o3, o4; // groups after loading
        bool speed, pos;    // level entries shown
        const char* msgs;
    } cases[] = {
        {"1312", 2, 1, 3, 1, true, true, ""},
        {"0100", 0, 0, 1, 0, true, false, ""},
        {"0201", 1, 0, 2, 0, false, true, ""},
        // 9 is no method: the group keeps the digit it held, and shows it.
        {"0901", 1, 0, 0, 0, false, false, ""},
        {"01", 0, 0, 0, 0, false, false, "0039"}, // too short: no group changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sel);
        ASSERT_TRUE(OpenDialog(10, 1, QString::fromLatin1(c.sel)));
        EXPECT_EQ(msgs.Numbers().join(' '), QString::fromLatin1(c.msgs));
        EXPECT_EQ(On(1), c.o1);
        EXPECT_EQ(On(2), c.o2);
        EXPECT_EQ(On(3), c.o3);
        EXPECT_EQ(On(4), c.o4);
        EXPECT_EQ(!dlg->Text1[0]->isHidden(), c.speed);
        EXPECT_EQ(!dlg->Text1[1]->isHidden(), c.pos);
        // Without a fresh fixture "0901" would show the 2 that "0201" left in group 3. The closing
        // SetUp also leaves a live fixture for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(Select, SetWritesDigitsLevelsAndPolarityIntoThePage) {
    ASSERT_TRUE(OpenDialog(10, 1, "0000"));
    // A running monitor would log frames of its own and spoil the zero frame count checked after
    // Set.
    page->Command3[1]->click(); // the page's monitor stopped
    Settle();
    amp_->ClearLog();
    dlg->Option[1][1]->click();
    dlg->Option[2][1]->click();
    dlg->Option[3][0]->click(); // no level check: both entries hidden
    dlg->Option[4][1]->click();
    dlg->Text1[0]->setText("300");
    dlg->Text1[1]->setText("2" + sslink::LocaleSep() + "5");
    dlg->Command1[0]->click();
    Settle();
    EXPECT_FALSE(Open("closdselectfc_frm"));
    EXPECT_EQ(page->Text1[5]->text(), "1011");
    EXPECT_EQ(page->Text1[6]->text(), "300") << "hidden levels are copied as they stand";
    EXPECT_EQ(page->Text1[7]->text(), "2" + sslink::LocaleSep() + "5");
    EXPECT_EQ(page->Label1[5]->text(), "-");
    EXPECT_EQ(amp_->FrameCount(), 0) << "the dialog sends nothing";
    // The digits stay for the next opening; Cancel changes nothing.
    page->Text1[5]->setText("9999");
    page->Command2->click();
    Settle();
    dlg = Find<SelectDialog>("closdselectfc_frm");
    ASSERT_TRUE(dlg);
    // No group has an option 9, so both still show what was chosen before Set.
    EXPECT_EQ(On(1), 1);
    EXPECT_EQ(On(3), 0);
    dlg->Command1[1]->click();
    Settle();
    EXPECT_EQ(page->Text1[5]->text(), "9999");
}

TEST_F(Select, LevelEntriesAreCheckedByTypeAndFormatted) {
    const QString sep = sslink::LocaleSep();
    // Entry 1 takes one decimal on type 10 but whole numbers on type 11, where even a zero decimal
    // is refused. Refused text stays in the entry.
    struct Case {
        int type, entry;
        QString typed, after;
        const char* msg;
    } cases[] = {
        {10, 1, "12", "12" + sep + "0", ""},
        {10, 1, "12" + sep + "34", "12" + sep + "3", ""},
        {10, 0, "12" + sep + "5", "12" + sep + "5", "0014"},
        {10, 0, "", "", "9300"},
        {10, 0, "30000", "30000", "9300"},
        {11, 1, "12" + sep + "0", "12" + sep + "0", "0014"},
        {11, 1, "12", "12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.typed.toStdString());
        // The second character 3 shows both level entries, so either can be typed into.
        ASSERT_TRUE(OpenDialog(c.type, 1, "0300"));
        msgs.shown.clear();
        Type(dlg->Text1[size_t(c.entry)], c.typed);
        EXPECT_EQ(dlg->Text1[size_t(c.entry)]->text(), c.after);
        EXPECT_EQ(msgs.Numbers().join(' '), QString::fromLatin1(c.msg));
        TearDown();
        SetUp();
    }
}

TEST_F(Select, TheSecondDialogComposesBothParametersOnTypeEleven) {
    StartKind(11, 2, 0x000C);
    ASSERT_TRUE(OpenPage(12));
    page->Text1[4]->setText("0110");
    page->Text1[9]->setText("2120");
    page->Command2->click();
    Settle();
    dlg = Find<SelectDialog>("closdselectre_frm");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(On(1), -1) << "function 0 selects no option";
    EXPECT_EQ(On(2), 1);
    // Groups 5, 6 and 7 come from the fourth, third and second characters of "2120".
    EXPECT_EQ(On(5), 0);
    EXPECT_EQ(On(6), 2);
    EXPECT_EQ(On(7), 1);
    // Adding 7 before dividing by 15 rounds to the nearest whole number: 6700 gives 447.
    EXPECT_EQ(dlg->height(), (6700 + 7) / 15);
    dlg->Option[7][2]->click();
    dlg->Text1[2]->setText("77");
    dlg->Command1[0]->click();
    Settle();
    EXPECT_EQ(page->Text1[4]->text(), "0110") << "the function digit the group held (0)";
    EXPECT_EQ(page->Text1[9]->text(), "0220") << "the first character is always 0";
    EXPECT_EQ(page->Text1[7]->text(), "77");
    EXPECT_EQ(page->Command6[0]->text(), "-");
}

TEST_F(Select, TheSecondDialogOnTypeTenHasNoSecondParameter) {
    StartKind(10, 2, 0x000C);
    ASSERT_TRUE(OpenPage(12));
    page->Text1[4]->setText("0002");
    // A first character other than 0 reveals any composing of this entry, since Set would turn it
    // into 0.
    page->Text1[9]->setText("1234");
    page->Command6[0]->click();
    Settle();
    dlg = Find<SelectDialog>("closdselectre_frm");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->height(), (4950 + 7) / 15);
    EXPECT_TRUE(dlg->Frame2[0]->isHidden());
    msgs.shown.clear();
    Type(dlg->Text1[2], "1" + sslink::LocaleSep() + "5");
    EXPECT_EQ(msgs.Numbers(), QStringList({"0014"})) << "the second dialog takes whole numbers";
    dlg->Text1[2]->setText("15");
    dlg->Command1[0]->click();
    Settle();
    EXPECT_EQ(page->Text1[4]->text(), "0002");
    EXPECT_EQ(page->Text1[9]->text(), "1234");
    EXPECT_EQ(page->Command6[0]->text(), "+");
}

} // namespace
