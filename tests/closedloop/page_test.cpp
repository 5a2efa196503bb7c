// Both fully-closed settings pages through the diagnosis menu, against the
// simulated amplifier: reading and decoding, checking typed values, writing
// all with read-back, the monitor poll with its lamps and diagram lines, the
// link-failure flag, the input display and the type-11 choice lists.
#include "clfixture.h"

#include "kinds.h"
#include "link/checks.h"

#include <QFrame>
#include <QLocale>

namespace {

using namespace cltest;

class Page : public ClFixture {};

TEST_F(Page, TheMenuOpensEachPageOnTheKindsThatOfferIt) {
    struct Case {
        int type, variant, item;
        quint32 block;
        const char* opened; // "" refused
        const char* msg;
    } cases[] = {
        {10, 1, 11, 0x000C, "closedfc_frm", ""},  {11, 1, 11, 0x000A, "closedfc_frm", ""},
        {10, 2, 12, 0x000A, "closedre_frm", ""},  {11, 2, 12, 0x000B, "closedre_frm", ""},
        {10, 1, 11, 0x0000, "", "0118"},          {11, 2, 12, 0x000A, "", "9500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "v" << c.variant << " item " << c.item);
        StartKind(c.type, c.variant, c.block);
        ClosedPage* p = OpenPage(c.item);
        EXPECT_EQ(p != nullptr, *c.opened != 0) << Dump();
        EXPECT_EQ(msgs.Numbers().join(' '), QString::fromLatin1(c.msg)) << Dump();
        if (p) {
            // The selection dialog from its button, the encoder page from its own.
            p->Command2->click();
            const QString dlg = c.item == 11 ? "closdselectfc_frm" : "closdselectre_frm";
            EXPECT_TRUE(Open(dlg.toLatin1().constData()));
            if (c.item == 12) {
                p->Command5->click();
                EXPECT_TRUE(Open("closedreinf_frm"));
            }
            p->Command4[2]->click();
            Settle();
            EXPECT_FALSE(Open("closedfc_frm") || Open("closedre_frm"));
            EXPECT_FALSE(Open(dlg.toLatin1().constData())) << "the page closes its dialog";
            EXPECT_FALSE(Open("closedreinf_frm"));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Page, ReadAllDecodesEachDisplayFormat) {
    StartKind(10, 1);
    ASSERT_TRUE(OpenPage(11));
    const QString sep = sslink::LocaleSep();
    struct Case {
        sim::Item item; // parameter row 0
        QString shown;
    } params[] = {
        {{'1', '3', 0xFFFC18}, "-10" + sep + "00"},
        {{'0', '1', 0xFFF123}, "123"},
        {{'0', '0', 0x001234}, "1234"},
        {{'1', '0', 0xFFFFFB}, "-5"},
        {{'9', '0', 0x000007}, ""}, // read-only: the entry stays empty
        {{'B', '0', 0x000007}, ""},
    };
    for (const Case& c : params) {
        amp_->SetParam(0, FCNUM, c.item);
        page->Text1[0]->setText("x");
        page->Command6[0]->click();
        EXPECT_EQ(page->Text1[0]->text(), c.shown) << c.item.f1 << c.item.f2;
    }
    struct Direct {
        quint32 raw;
        const char* shown;
    } directs[] = {{0x0000FFFF, "65535"}, {0xFFFFFFFF, "-1"}, {0xFFFF8000, "-32768"}};
    for (const Direct& d : directs) {
        amp_->SetFcDirect(0, 0, d.raw);
        page->Command6[0]->click();
        EXPECT_EQ(page->Text1[2]->text(), d.shown);
    }
    EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();
}

TEST_F(Page, ABlankDigitItemOfAllFEndsTheReadThere) {
    StartKind(10, 1);
    ASSERT_TRUE(OpenPage(11));
    amp_->SetParam(0, FCERR, {'0', '1', 0xFFFFFF}); // row 3
    amp_->SetParam(0, FCSEL, {'0', '0', 0x0102});    // row 5
    page->Text1[5]->setText("old");
    page->Command6[0]->click();
    EXPECT_EQ(page->Text1[5]->text(), "old") << "rows after it keep their text";
}

TEST_F(Page, WriteAllListsRefusedAndDifferingParameters) {
    StartKind(10, 1);
    ASSERT_TRUE(OpenPage(11));
    // Row 0 a blank-digit item changed in the amplifier meanwhile: not
    // written; row 1 read-only: nothing is sent and the read-back differs;
    // row 3 empty: skipped; row 6 a signed value.
    amp_->SetParam(0, FCNUM, {'0', '1', 0xFFF123});
    amp_->SetParam(0, FCDEN, {'8', '0', 9});
    page->Text1[0]->setText("124");
    page->Text1[1]->setText("5");
    page->Text1[3]->clear();
    page->Text1[4]->setText("100");
    page->Text1[5]->setText("0101");
    page->Text1[6]->setText("-5");
    page->Text1[7]->setText("12" + sslink::LocaleSep() + "5");
    amp_->SetParam(0, FCSPD, {'1', '0', 400});
    amp_->ClearLog();
    page->Command6[1]->click();
    Settle();
    EXPECT_EQ(msgs.Numbers(), QStringList({"9301", "0029", "0019", "0021"})) << Dump();
    EXPECT_TRUE(msgs.shown[1].text.endsWith(": 51 ")) << msgs.shown[1].text.toStdString();
    EXPECT_TRUE(msgs.shown[2].text.endsWith("\r\n51 52 ")) << msgs.shown[2].text.toStdString();
    // Written: rows 4, 5, 6, 7 in file order; never the direct row 2.
    QStringList writes = Frames("84");
    EXPECT_EQ(writes, QStringList({"3A00000064", "3200000101", "3800FFFFFB", "390200007D"}))
        << Dump();
    sim::Item it;
    amp_->GetParam(0, FCSPD, it);
    EXPECT_EQ(it.raw, 0xFFFFFBu);
    EXPECT_FALSE(page->Timer1->isActive()) << "write all stops the monitor";
}

TEST_F(Page, WriteAllAsksWhileTheServoIsOn) {
    StartKind(10, 1);
    ASSERT_TRUE(OpenPage(11));
    amp_->SetServoOn(0, true);
    msgs.Answer(platform::IdOk);
    msgs.Answer(platform::IdCancel);
    amp_->ClearLog();
    page->Command6[1]->click();
    Settle();
    EXPECT_EQ(msgs.Numbers(), QStringList({"9301", "0199"}));
    EXPECT_TRUE(Frames("84").isEmpty());
}

TEST_F(Page, TheSelectionParameterIsCheckedPositionByPosition) {
    // The definition record as a commissioning file may have it.
    QByteArray defs = testsupport::ReadAll(folder.File("prmd1010.dat"));
    const int at = FCSEL * 71 + 50;
    defs.replace(at, 13, QByteArray("0000-1113h").leftJustified(13, ' '));
    folder.Write("prmd1010.dat", defs);
    StartKind(10, 1);
    ASSERT_TRUE(OpenPage(11));
    struct Case {
        const char* typed;
        const char* after;
        bool refused;
    } cases[] = {{"0114", "0114", true}, {"1", "0001", false}, {"1113", "1113", false},
                 {"0120", "0120", true}, {"111", "0111", false}, {"11a", "11a", true}};
    for (const Case& c : cases) {
        msgs.shown.clear();
        Type(page->Text1[5], c.typed);
        EXPECT_EQ(page->Text1[5]->text(), c.after) << c.typed;
        EXPECT_EQ(msgs.Numbers(), c.refused ? QStringList({"9300"}) : QStringList()) << c.typed;
        if (c.refused) {
            EXPECT_TRUE(msgs.shown[0].text.endsWith(" 50 : ( 0000 - 1113 )"))
                << msgs.shown[0].text.toStdString();
        }
    }
    // The third character is the detector polarity.
    Type(page->Text1[5], "0110");
    EXPECT_EQ(page->Label1[5]->text(), "-");
    Type(page->Text1[5], "0000");
    EXPECT_EQ(page->Label1[5]->text(), "+");
}

TEST_F(Page, TypedValuesTakeWholeNumbersWithinTheRange) {
    StartKind(10, 1);
    ASSERT_TRUE(OpenPage(11));
    struct Case {
        QString typed;
        const char* msg; // "" accepted
    } cases[] = {{"12" + sslink::LocaleSep() + "5", "0014"}, {"0", "9300"}, {"", "9300"},
                 {"65535", ""}, {"65536", "9300"}, {"1x", "9300"}};
    for (const Case& c : cases) {
        msgs.shown.clear();
        Type(page->Text1[1], c.typed);
        EXPECT_EQ(msgs.Numbers().join(' '), QString::fromLatin1(c.msg)) << c.typed.toStdString();
    }
}

TEST_F(Page, ThePollDecodesByPlaceAndSwitchesLampsAndLines) {
    StartKind(11, 1);
    ASSERT_TRUE(OpenPage(11));
    amp_->SetFcMonitor(0, 0x00, quint32(-25));
    amp_->SetFcMonitor(0, 0x01, 0xFFFFFFFE);
    amp_->SetFcMonitor(0, 0x06, 0x00AB00CD);
    amp_->SetFcEncoder(0, "41", true, true);
    amp_->SetParam(0, FCSEL, {'0', '0', 0x0002});
    page->Text1[5]->setText("0002");
    testsupport::Ticks(page->Timer1);
    Settle();
    EXPECT_EQ(page->Label3[0]->text(), "-25");
    EXPECT_EQ(page->Label3[1]->text(), "-2");
    EXPECT_EQ(page->Label3[5]->text(), "41") << "the encoder item shows its characters 3 and 4";
    EXPECT_EQ(page->Label3[6]->text(), "00AB00CD");
    EXPECT_TRUE(Lit(page->Label8[1]));
    EXPECT_TRUE(Lit(page->Label8[2]));
    EXPECT_TRUE(Lit(page->Label8[3]));
    EXPECT_FALSE(Lit(page->Label8[4]));
    EXPECT_FALSE(page->Label9[0]->isHidden());
    for (int n : {26, 34, 35})
        EXPECT_TRUE(page->Diagram->LineShown(n)) << n;
    for (int n : {25, 32, 33})
        EXPECT_FALSE(page->Diagram->LineShown(n)) << n;
    amp_->SetFcEncoder(0, "41", false, false);
    page->Text1[5]->setText("0001");
    testsupport::Ticks(page->Timer1);
    Settle();
    EXPECT_FALSE(Lit(page->Label8[1]));
    EXPECT_TRUE(page->Label9[0]->isHidden());
    EXPECT_FALSE(page->Diagram->LineShown(26));
    EXPECT_TRUE(page->Diagram->LineShown(25));
    // Clear: the item's read, then the clear of the item read last.
    amp_->ClearLog();
    {
        // The page's poll comes due while the clear waits for the item's read:
        // it must not read another item between the read and the clear.
        testsupport::AtFirstWait tick([p = page] { p->Timer1_Timer(); });
        page->Command1[1]->click();
    }
    Settle();
    EXPECT_EQ(Frames("EA"), QStringList({QStringLiteral("00") + sslink::GuardValue}));
    EXPECT_EQ(amp_->Fc(0).moni.at(0x03), 0u);
}

TEST_F(Page, ALinkFailureClosesEveryPollingPage) {
    StartKind(10, 1);
    auto* moni = Menu<QWidget>(3, 0); // the status monitor polls beside the page
    ASSERT_TRUE(platform::WindowLoaded("monidsp_frm"));
    ASSERT_TRUE(OpenPage(11));
    EXPECT_EQ(sslink::Sys().CommErrFlag, 0);
    amp_->PushFault({sim::FaultKind::Silence}, 8);
    testsupport::Ticks(page->Timer1);
    Settle();
    EXPECT_EQ(sslink::Sys().CommErrFlag, -1);
    EXPECT_FALSE(page);
    // The status monitor's next tick sees the flag (it may have come already).
    testsupport::WaitUntil([] { return !platform::WindowLoaded("monidsp_frm"); },
                           "the status monitor to close");
    Settle();
    EXPECT_FALSE(platform::WindowLoaded("monidsp_frm")) << "the flag closes the others";
    (void)moni;
    // And the other way round: a page that sees the flag closes itself.
    amp_->ClearFaults();
    ASSERT_TRUE(OpenPage(11));
    sslink::Sys().CommErrFlag = -1;
    amp_->ClearLog();
    testsupport::Ticks(page->Timer1);
    Settle();
    EXPECT_FALSE(page);
    EXPECT_EQ(amp_->FrameCount(), 0);
}

TEST_F(Page, TheInputDisplaySkipsItsReadWhileMonitorsAreHeld) {
    StartKind(11, 2, 0x000C);
    ASSERT_TRUE(OpenPage(12));
    EXPECT_EQ(page->InputWords, 2);
    amp_->SetPinWord(0, false, 1, 0x00000002); // the second named input of word 1
    sslink::Sys().MoniHold = 1;
    amp_->ClearLog();
    testsupport::Ticks(page->Timer2, 3);
    Settle();
    EXPECT_TRUE(Frames("0C").isEmpty());
    EXPECT_FALSE(Lit(page->Label19[1]));
    // Released: a tick of the input display that does not meet the monitor's
    // own tick reads both words.
    sslink::Sys().MoniHold = 0;
    testsupport::WaitUntil([&] { return Frames("0C").size() >= 2; }, "the input words' read");
    Settle();
    EXPECT_EQ(Frames("0C").mid(0, 2), QStringList({"10", "11"}));
    EXPECT_FALSE(Lit(page->Label19[0]));
    EXPECT_TRUE(Lit(page->Label19[1]));
}

TEST_F(Page, TypeElevenChoiceListsStandForRowsZeroAndEight) {
    StartKind(11, 2, 0x000C);
    amp_->SetParam(0, 49, {'1', '0', 2}); // row 8
    amp_->SetParam(0, 48, {'8', '0', 1}); // row 0, read-only
    ASSERT_TRUE(OpenPage(12));
    EXPECT_TRUE(page->Text1[0]->isHidden());
    EXPECT_FALSE(page->Combo1[0]->isHidden());
    EXPECT_EQ(page->Combo1[8]->currentText(), "16384");
    EXPECT_EQ(page->Combo1[0]->currentText(), "1");
    page->Combo1[8]->setCurrentIndex(0); // "1048576"
    amp_->ClearLog();
    msgs.shown.clear();
    msgs.Answer(platform::IdOk);
    page->Command4[1]->click();
    Settle();
    EXPECT_TRUE(Frames("84").contains("3100000000")) << Dump();
    sim::Item it;
    amp_->GetParam(0, 49, it);
    EXPECT_EQ(it.raw, 0u);
    // The load encoder's identifier: a known one locks the gear entries. The
    // write stopped the monitor; its button starts it again.
    // (The input display's tick may hold the monitor's off: the state is
    // waited for.)
    amp_->SetFcEncoder(0, "3D", false, false);
    page->Command3[0]->click();
    testsupport::WaitUntil([&] { return !page->Text1[2]->isEnabled(); },
                           "the gear entries locked by a known encoder");
    amp_->SetFcEncoder(0, "99", false, false);
    testsupport::WaitUntil([&] { return page->Text1[2]->isEnabled(); },
                           "the gear entries free for an unknown encoder");
}

TEST_F(Page, TypeTenShowsNoChoiceListsNorInputs) {
    StartKind(10, 2, 0x000A);
    ASSERT_TRUE(OpenPage(12));
    EXPECT_FALSE(page->Text1[0]->isHidden());
    EXPECT_TRUE(page->Combo1[0]->isHidden());
    EXPECT_TRUE(page->Combo1[8]->isHidden());
    EXPECT_TRUE(page->Label19[0]->isHidden());
    page->Command3[0]->click();
    EXPECT_TRUE(page->Timer1->isActive());
    EXPECT_FALSE(page->Timer2->isActive());
    page->Command3[1]->click();
}

} // namespace
