// The reasons for no rotation, the power-on data and the amplifier name
// against the simulated amplifier: reply to display, requests sent, the
// help entry the pages switch, and their failures.
#include "diagfixture.h"
#include "link/globals.h"
#include "link/stations.h"
#include "monitor/name_frm.h"
#include "monitor/poweron_frm.h"
#include "monitor/rotrea_frm.h"
#include "typing.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace sslink;
using monitor::name_frm;
using monitor::poweron_frm;
using monitor::rotrea_frm;

namespace {

// The reason the older amplifiers split over two items.
const QByteArray Split("\xC5\xB2\xCC\xDE\xBF\xB8\xC4\xDE\xBE\xB2\x20", 11);

// Pads with blanks to the 11 bytes of an item: "SON OFF" has 7, so 4 are added. leftJustified does
// not cut here, so a longer text would pass through at its own length.
QByteArray Item(const char* t) {
    return QByteArray(t).leftJustified(11, ' ');
}

// Rows come out from top to bottom, so comparing the result with a list checks order and count as
// well as the texts.
QStringList Lines(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

class Reasons : public testsupport::DiagFixture {};

// Each row scripts the entries the amplifier holds, the lines expected and the item requests
// expected. The first digit of a request's data field is the entry and the second the item, both
// from 1: in the last row 11 and 12 read entry 1 up to its end, and 21 to 23 do the same for entry
// 2.
TEST_F(Reasons, OlderTypesItemsToLines) {
    struct Case {
        const char* what;
        std::vector<std::vector<QByteArray>> entries;
        QStringList lines;
        QStringList items; // data fields of the item requests
    } cases[] = {
        {"one reason, the entry ends at the NUL item",
         {{Item("SON OFF")}},
         {"Servo-on signal is off"},
         {"11", "12"}},
        {"four items of one entry, no fifth request",
         {{Item("SON OFF"), Item("LSP OFF"), Item("LSN OFF"), Item("ALARM")}},
         {"Servo-on signal is off", "Forward stroke end is open", "Reverse stroke end is open",
          "An alarm is present"},
         {"11", "12", "13", "14"}},
        {"the split reason completed by character 5 of the next item",
         {{Split, Item(" SPD3")}},
         {"Internal speed 3 is zero"},
         {"11", "12", "13"}},
        {"an item that begins with a blank and nothing pending",
         {{Item(" SPD3"), Item("EMG STOP")}},
         {"Emergency stop is active"},
         {"11", "12", "13"}},
        {"a reason the file does not hold: as the amplifier sent it",
         {{Item("FUSE BLOWN")}, {Split, Item(" SPD9")}},
         {"FUSE BLOWN", QString::fromUtf8("\uFF85\uFF72\uFF8C\uFF9E\uFF7F\uFF78\uFF84\uFF9E\uFF7E\uFF729")},
         {"11", "12", "21", "22", "23"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp before the body. Each round therefore undoes that
        // first, chooses the type and sets up anew, which leaves one set-up fixture for the
        // framework's own TearDown after the last round.
        TearDown();
        StartType(2);
        SetUp();
        Amp().SetReasonItems(0, c.entries);
        auto w = Page<rotrea_frm>("rotrea_frm");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "Why the Motor Does Not Turn");
        EXPECT_EQ(Lines(w->List1), c.lines);
        // 3C/00 comes once, before the first item request, whatever the entries hold.
        QStringList want{"3C/00"};
        for (const QString& d : c.items)
            want << "3D/" + d;
        EXPECT_EQ(Requests(), want);
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
}

// Here each reason has a code of its own and is read with one request, so nothing has to be joined
// from several items.
TEST_F(Reasons, NewerTypesCodesToLines) {
    StartType(5);
    std::vector<QByteArray> codes;
    // Codes 1 to 9 are "0003", code 10 is "0099" and code 11 is "ZZZZ"; code 0 becomes "0002"
    // below. The known codes, an unknown one and one that is not a number all pass through the
    // same list.
    for (int i = 0; i < 12; ++i)
        codes.push_back(i == 10 ? QByteArray("0099") : i == 11 ? QByteArray("ZZZZ") : QByteArray("0003"));
    codes[0] = "0002";
    Amp().SetReasonCodes(0, codes);
    auto w = Page<rotrea_frm>("rotrea_frm");
    ASSERT_TRUE(w);
    const QStringList lines = Lines(w->List1);
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], "Servo-on signal is off");
    EXPECT_EQ(lines[1], "Forward stroke end is open");
    // Unknown codes, and the fallback record's own code, take the fallback
    // record's first word followed by the code.
    EXPECT_EQ(lines[10], "Reason-code:0099");
    EXPECT_EQ(lines[11], "Reason-code:ZZZZ");
    const QStringList req = Requests();
    // One request in front and one for each of the twelve codes. The data field counts in
    // hexadecimal, so the twelfth code is asked for with 0C.
    ASSERT_EQ(req.size(), 13);
    EXPECT_EQ(req[0], "3C/00");
    EXPECT_EQ(req[1], "3C/01");
    EXPECT_EQ(req[12], "3C/0C");
}

TEST_F(Reasons, FollowTheAmplifierAndReadAgain) {
    StartType(10);
    auto w = Page<rotrea_frm>("rotrea_frm");
    ASSERT_TRUE(w);
    // At rest, with no servo-on input: that is the reason.
    EXPECT_EQ(Lines(w->List1), QStringList{"Servo-on signal is off"});
    // A second activation lists nothing new.
    Amp().ClearLog();
    // The page reads on its first activation only. Were it to read on each one, coming back to it
    // would send requests here.
    testsupport::ActivateChild(w);
    EXPECT_TRUE(Requests().isEmpty());
    // An alarm arises and the input comes on: read again shows the alarm.
    Amp().SetAlarm(0, 0x16);
    Amp().SetTestInput(0, 1);
    // Reading again replaces the list: the servo-on line from the first read must be gone, not
    // followed by the alarm.
    w->Command2->click();
    Settle();
    ASSERT_TRUE(w);
    EXPECT_EQ(Lines(w->List1), QStringList{"An alarm is present"});
    // The motor turns: no reason at all.
    Amp().SetAlarm(0, 0);
    // The alarm is taken away first, since it would be a reason by itself; what remains is a
    // turning motor, for which the list is empty.
    Amp().SetMotorSpeed(0, 300);
    w->Command2->click();
    Settle();
    EXPECT_TRUE(Lines(w->List1).isEmpty());
}

TEST_F(Reasons, OlderTypeJogWithoutSpeedNamesItsInternalSpeed) {
    StartType(2);
    Amp().SetTestMode(0, '1'); // JOG selected, no speed given
    auto w = Page<rotrea_frm>("rotrea_frm");
    ASSERT_TRUE(w);
    EXPECT_EQ(Lines(w->List1), QStringList{"Internal speed 1 is zero"});
}

TEST_F(Reasons, HelpEntryOffWhileActive) {
    StartType(10);
    auto w = Page<rotrea_frm>("rotrea_frm");
    ASSERT_TRUE(w);
    EXPECT_FALSE(Help().isEnabled());
    // The entry follows the activation of the page, not just its opening and closing: off while
    // the page is active, on once it loses activation, and off again when it returns.
    Deactivate();
    EXPECT_TRUE(Help().isEnabled());
    testsupport::ActivateChild(w);
    EXPECT_FALSE(Help().isEnabled());
    w->Command1->click();
    Settle();
    // The pointer is a guarded one: it turns null when the page is deleted, so a false value
    // proves the page is gone and not merely hidden.
    EXPECT_FALSE(w);
    EXPECT_TRUE(Help().isEnabled());
}

TEST_F(Reasons, FailedReplyClosesWithoutTheSharedFlag) {
    StartType(2);
    // The last argument is a repeat count, so the error letter is queued four times. The user must
    // still see a single message.
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    auto w = Page<rotrea_frm>("rotrea_frm");
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
    EXPECT_EQ(Sys().CommErrFlag, 0);
}

class PowerOn : public testsupport::DiagFixture {};

// The second row has the top bit set in both counters. Read as signed numbers they would show as
// -1 and -2147483648.
TEST_F(PowerOn, CountersAreUnsigned) {
    struct Case {
        quint32 count, hours;
        const char *first, *second;
    } cases[] = {
        {10, 0, "10  times", "0  h"},
        {0xFFFFFFFF, 0x80000000, "4294967295  times", "2147483648  h"},
    };
    for (const Case& c : cases) {
        TearDown();
        StartType(10);
        SetUp();
        Amp().SetPowerOn(0, c.count, c.hours);
        auto w = Page<poweron_frm>("poweron_frm");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Label2[0]->text(), c.first);
        EXPECT_EQ(w->Label2[1]->text(), c.second);
        EXPECT_EQ(Requests(), (QStringList{"3E/00", "3E/01"}));
        EXPECT_FALSE(Help().isEnabled());
    }
}

// The caption depends on whether the current station is the unit station. An empty unit station
// counts as 0, so station 0 gets the plain caption and station 1 that of an axis.
TEST_F(PowerOn, AxisCaptionComparesTheUnitStationByNumber) {
    struct Case {
        int type;
        QString unitStaNo;
        int staNo;
        const char* caption;
    } cases[] = {
        {13, "", 0, "Power-on time"},
        {13, "", 1, "Power-on time of this axis"},
        {12, "3", 3, "Power-on time"},
        {12, "3", 1, "Power-on time of this axis"},
        // Station 12 travels as "C": the unit is still recognised.
        {12, "12", 12, "Power-on time"},
        {12, "12", 2, "Power-on time of this axis"},
    };
    for (const Case& c : cases) {
        // Type and station in one number: 1212 is type 12 at station 12.
        SCOPED_TRACE(c.type * 100 + c.staNo);
        TearDown();
        StartType(c.type);
        SetUp();
        // The stations must be in place before the load, because the caption is checked straight
        // after Form_Load, without waiting for events.
        Sys().UnitStaNo = c.unitStaNo;
        Sys().StaNo = c.staNo;
        Link().StaChar = StaCharOf(c.staNo);
        QPointer<poweron_frm> w = new poweron_frm;
        platform::WindowLoad(w, "poweron_frm");
        ASSERT_TRUE(w->Form_Load());
        EXPECT_EQ(w->Label1[2]->text(), c.caption);
        testsupport::CloseBox(w);
        Settle();
    }
}

TEST_F(PowerOn, LinkFailureCloses) {
    StartType(10);
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'B'}, 4);
    auto w = Page<poweron_frm>("poweron_frm");
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
    EXPECT_EQ(Sys().CommErrFlag, 0);
    // The failed first read must not leave the help entry switched off once the page is gone.
    EXPECT_TRUE(Help().isEnabled());
}

class AmpName : public testsupport::DiagFixture {};

// The field is "00" followed by four characters in hexadecimal, filled up with blanks: "AB1"
// becomes 41 42 31 20. An empty entry is valid and writes four blanks. Five characters, a hyphen
// or a blank within the name are refused.
TEST_F(AmpName, EntriesWrittenAndReadBack) {
    struct Case {
        const char* entry;
        const char* field; // "" when refused with "0014"
        const char* shown;
    } cases[] = {
        {"AB1", "0041423120", "AB1 "}, {"", "0020202020", "    "},
        {"ab", "0061622020", "ab  "},  {"Z9z0", "005A397A30", "Z9z0"},
        {"ABCDE", "", "AX00"},         {"A-1", "", "AX00"},
        {"A B", "", "AX00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        TearDown();
        StartType(10);
        SetUp();
        boxes.shown.clear();
        auto w = Page<name_frm>("name_frm");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Label2->text(), "AX00");
        // Opening the page has already read the name, so the log is cleared to leave only what the
        // button sends.
        Amp().ClearLog();
        w->Text1->setText(c.entry);
        w->Command1[0]->click();
        Settle();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Label2->text(), c.shown);
        // An empty field string marks the rows that are refused: its first character is the
        // terminating NUL.
        if (*c.field) {
            // The write is followed by a read, and the label shows the name in its padded form,
            // "AB1 " and not "AB1".
            EXPECT_EQ(Requests(), (QStringList{QStringLiteral("CF/") + c.field, "4F/00"}));
            EXPECT_TRUE(boxes.shown.isEmpty());
        } else {
            // The check comes before the link is used, so a refused entry sends nothing and the
            // label keeps the old name.
            EXPECT_TRUE(Requests().isEmpty());
            EXPECT_EQ(boxes.Numbers(), QStringList{"0014"});
            EXPECT_EQ(w->Text1->text(), c.entry) << "the entry stays in the box";
        }
    }
}

TEST_F(AmpName, EnterOnlyChecksAndEscapeCloses) {
    StartType(14);
    auto w = Page<name_frm>("name_frm");
    ASSERT_TRUE(w);
    Amp().ClearLog();
    // The keys go to whichever widget has the focus, so the main window must be active before
    // typing.
    testsupport::ActivateAndFocus(main);
    testsupport::Type(w->Text1, "A-1");
    testsupport::KeyToFocus(Qt::Key_Return);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0014"});
    testsupport::Type(w->Text1, "OK1");
    testsupport::KeyToFocus(Qt::Key_Return);
    // Still the one message from before: "OK1" passes the check without a word. Were it added to
    // the earlier text, "A-1OK1" would be refused and a second "0014" would appear.
    EXPECT_EQ(boxes.Numbers(), QStringList{"0014"});
    // Enter sends nothing, not even for a valid name; writing is left to the button.
    EXPECT_TRUE(Requests().isEmpty());
    testsupport::KeyToFocus(Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(w);
}

TEST_F(AmpName, RefusedWriteKeepsThePageAFailedReadClosesIt) {
    StartType(10);
    auto w = Page<name_frm>("name_frm");
    ASSERT_TRUE(w);
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'D'}, 4);
    w->Text1->setText("NEW");
    w->Command1[0]->click();
    Settle();
    ASSERT_TRUE(w);
    // After the refused write the label still shows the name read at the opening.
    EXPECT_EQ(w->Label2->text(), "AX00");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
    // The write goes through, its read-back does not.
    Amp().PushFault({sim::FaultKind::None});
    // The clean exchange queued above is used up by the write, so this fault meets the read that
    // follows it. Unlike a refused write, a failed read closes the page.
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'B'}, 4);
    w->Command1[0]->click();
    Settle();
    EXPECT_FALSE(w);
}

} // namespace
