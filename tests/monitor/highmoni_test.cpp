// The high-speed monitor against the simulated amplifier: the slot of each
// type and station kind, the choice of at most four items, the poll of the
// chosen items only, the rows restored at the next opening, the change
// between the unit and an axis, and the clear.
#include "link/globals.h"
#include "link/link.h"
#include "monifixture.h"
#include "monitor/highmoni_frm.h"
#include "monitor/monishared.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace sslink;
using monitor::highmoni_frm;
using monitor::highsel_frm;

namespace {

// The unit's address stays "03" throughout, so type 12 gives slot 4 at station 3 but slot 2 at
// station 1, while type 13 gives its other slot at station 0 whatever that address says. The
// remaining types are tried at station 0 alone.
TEST(HighSlot, ByTypeAndStationKind) {
    struct Case {
        int type, station;
        int slot;
    } cases[] = {
        {1, 0, 0},  {5, 0, 0},  {10, 0, 0}, {11, 0, 1}, {12, 1, 2},
        {12, 3, 4}, {13, 2, 3}, {13, 0, 5}, {14, 0, 6}, {15, 0, 7},
    };
    for (const Case& c : cases) {
        // Sys() is shared by all cases, so it is reset first and no field set for one type reaches
        // the next.
        Sys().Reset();
        Sys().AmpType = c.type;
        Sys().UnitStaNo = "03";
        Sys().StaNo = c.station;
        EXPECT_EQ(monitor::HighSlot(), c.slot) << c.type << " at " << c.station;
    }
}

// Each test opens the monitor with Open, picks its items through Choose and then fires Timer1 by
// hand with Ticks, so the requests in the amplifier's log can be compared tick by tick.
class HighMonitor : public testsupport::MoniFixture {
  protected:
    // The chosen rows live in Moni() and outlast the window, so without this reset a test could
    // open with rows left by the one before.
    void SetUp() override { monitor::Moni().Reset(); }

    // The QPointer turns null once the window is deleted, which is what lets the tests assert that
    // it is still there.
    QPointer<highmoni_frm> Open() {
        QPointer<highmoni_frm> w = testsupport::OpenForm<highmoni_frm>("highmoni_frm");
        Settle();
        return w;
    }
    // Chooses the list lines `lines` in the dialog and presses OK; the
    // messages the dialog shows meanwhile are recorded.
    void Choose(highmoni_frm* w, QList<int> lines, QList<int> thenDrop = {}) {
        // The handler has to be in place before the click below that opens the dialog. It holds
        // copies of both lists and writes its findings to the members through this.
        testsupport::OnDialog<highsel_frm>("highsel_frm", [=, this](highsel_frm* d) {
            listed = d->List1->count();
            d->List1->clearSelection();
            for (int i : lines)
                d->List1->item(i)->setSelected(true);
            // With more than four lines this OK is refused and the dialog stays. Only then does
            // the second OK further down run, after the lines in thenDrop are deselected; an
            // accepted choice skips it.
            d->Command1[0]->click();
            stayed = d->isVisible();
            for (int i : thenDrop)
                d->List1->item(i)->setSelected(false);
            if (d->isVisible())
                d->Command1[0]->click();
        });
        w->Command1[0]->click();
        Settle();
    }
    static QStringList Names(const highmoni_frm& w) {
        QStringList n;
        for (QLabel* l : w.Label2)
            n << l->text();
        return n;
    }
    // Both members describe the latest dialog handled by Choose: how many lines it offered, and
    // whether it was still visible after the first OK.
    int listed = 0;
    bool stayed = false;
};

TEST_F(HighMonitor, ChoiceOfAtMostFourItemsPolledInListOrder) {
    StartType(5);
    auto w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "High-Speed Monitor");
    EXPECT_FALSE(w->Command1[1]->isEnabled()) << "nothing to clear yet";
    EXPECT_FALSE(w->Timer1->isActive());
    // Five lines: refused with "0034", the dialog stays; one dropped: taken.
    Choose(w, {9, 0, 3, 5, 7}, {9, 7});
    EXPECT_EQ(listed, 12) << "the extra value of the linear types is not offered";
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0034"});
    ASSERT_TRUE(w);
    EXPECT_EQ(Names(*w),
              QStringList({"Feedback pulses (cumulative)", "Motor speed", "Thrust", ""}));
    EXPECT_EQ(w->Label4[2]->text(), "%");
    EXPECT_TRUE(w->Command1[1]->isEnabled());
    ASSERT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), platform::TimerMs(100));
    Amp().SetMoniValue(0, 5, 0x7B); // thrust 12.3 %
    Amp().ClearLog();
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(Requests(), QStringList({"09/80", "09/83", "09/85"}));
    EXPECT_EQ(w->Label3[2]->text(), QStringLiteral("12") + QLocale().decimalPoint() + "3");
    EXPECT_TRUE(w->Label3[3]->text().isEmpty());
    // Held: the tick sends nothing and the values stay as shown.
    Sys().MoniHold = 1;
    // A poll would now show 0x10, that is 16 tenths or 1.6, so the unchanged 12.3 proves that the
    // held tick left the label alone.
    Amp().SetMoniValue(0, 5, 0x10);
    Amp().ClearLog();
    testsupport::Ticks(w->Timer1);
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_EQ(w->Label3[2]->text(), QStringLiteral("12") + QLocale().decimalPoint() + "3");
    Sys().MoniHold = 0;
}

// Replies are signed 32-bit values scaled by item: 0xFFFFFFFB is -5, shown as -0.05 in hundredths
// and -0.5 in tenths, the sign kept although the whole part is zero. 0x0000FFFF stays 65535, so
// the low half is not taken as a signed word. The inputs keep all eight hex digits.
TEST_F(HighMonitor, RepliesToDisplayText) {
    StartType(10);
    auto w = Open();
    Choose(w, {1, 3, 6, 15});
    struct Case {
        quint32 raw[4]; // command pulses, frequency (3), torque (2), inputs (as text)
        const char* text[4];
    } cases[] = {
        {{0x0000FFFF, 0x0000000A, 0xFFFFFFFB, 0x0000ABCD}, {"65535", "0.10", "-0.5", "0000ABCD"}},
        {{0x80000000, 0xFFFFFFFB, 0x00000000, 0x00000C81},
         {"-2147483648", "-0.05", "0.0", "00000C81"}},
        {{0x7FFFFFFF, 0x0000007B, 0x0000007B, 0xFFFFFFFF},
         {"2147483647", "1.23", "12.3", "FFFFFFFF"}},
    };
    for (const Case& c : cases) {
        // The list line also serves as the item number in the simulated amplifier, so each raw
        // value lands in the row that shows it.
        for (int i = 0; i < 4; ++i)
            Amp().SetMoniValue(0, (QList<int>{1, 3, 6, 15})[i], c.raw[i]);
        testsupport::Ticks(w->Timer1);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(w->Label3[i]->text(),
                      QString::fromLatin1(c.text[i]).replace('.', QLocale().decimalPoint()))
                << i;
    }
}

TEST_F(HighMonitor, RowsRestoredAtTheNextOpeningOfTheirStationKind) {
    StartType(12);                 // servo station 1, the unit at station 3
    Amp().SetMoniRipple(1, false); // steady values: the reopened poll may read again
    auto w = Open();
    Choose(w, {4, 6});
    testsupport::Ticks(w->Timer1);
    // Kept before the window closes, to compare with the reopened row.
    const QString speed = w->Label3[0]->text();
    ASSERT_FALSE(speed.isEmpty());
    testsupport::CloseBox(w);
    Settle();
    // At the unit station the servo choice is not offered ...
    Link().StaChar = "3";
    Sys().StaNo = 3;
    w = Open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Label2[0]->text().isEmpty());
    EXPECT_FALSE(w->Timer1->isActive());
    // A choice made at the unit must not overwrite the servo one; the names checked after the
    // return to station 1 show that both are kept apart.
    Choose(w, {0});
    EXPECT_EQ(w->Label2[0]->text(), "Main circuit voltage");
    testsupport::CloseBox(w);
    Settle();
    // ... and back at a servo station it comes back, values and poll with it.
    Link().StaChar = "1";
    Sys().StaNo = 1;
    w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(Names(*w), QStringList({"Motor speed", "Torque", "", ""}));
    EXPECT_EQ(w->Label3[0]->text(), speed);
    EXPECT_TRUE(w->Command1[1]->isEnabled());
    EXPECT_TRUE(w->Timer1->isActive());
    Amp().ClearLog();
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(PollRound(StationRequests(), 2), QStringList({"1:09/84", "1:09/86"}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A move between two axes keeps the rows and polls the new station. A move between axis and unit,
// in either direction, gives a message, blanks the rows and stops the timer.
TEST_F(HighMonitor, ChangeBetweenUnitAndAxisStopsThePoll) {
    struct Case {
        int type;
        const char* from;
        const char* to;
        const char* message; // "" the poll goes on at the new station
    } cases[] = {
        {13, "2", "3", ""},
        {13, "2", "0", "0154"},
        {12, "3", "1", "0184"},
        {12, "1", "2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        // Each case needs a fresh start with its own type, so the fixture is torn down inside the
        // loop as well as at the end of the test.
        TearDown();
        StartType(c.type);
        boxes.shown.clear();
        Link().StaChar = c.from;
        Sys().StaNo = c.from[0] - '0';
        auto w = Open();
        Choose(w, {0, 1});
        // The station changes behind the open window, in both StaChar and StaNo; the next tick has
        // to notice it.
        Link().StaChar = c.to;
        Sys().StaNo = c.to[0] - '0';
        Amp().ClearLog();
        testsupport::Ticks(w->Timer1);
        ASSERT_TRUE(w);
        if (*c.message) {
            EXPECT_EQ(boxes.Numbers(), QStringList{c.message});
            EXPECT_EQ(Names(*w), QStringList({"", "", "", ""}));
            EXPECT_FALSE(w->Timer1->isActive());
            // The stored choice is emptied along with the labels.
            EXPECT_TRUE(monitor::Moni().HighMoniCmd[0].isEmpty());
        } else {
            EXPECT_TRUE(boxes.shown.isEmpty());
            EXPECT_EQ(PollRound(StationRequests(), 2),
                      QStringList({QString(c.to) + ":09/80", QString(c.to) + ":09/81"}));
            EXPECT_FALSE(w->Label3[1]->text().isEmpty());
        }
        testsupport::CloseBox(w);
        Settle();
    }
}

TEST_F(HighMonitor, ClearReadsThenClearsEachShownItem) {
    StartType(2);
    auto w = Open();
    Choose(w, {0, 7});
    Amp().ClearLog();
    w->Command1[1]->click();
    EXPECT_EQ(Requests(), QStringList({"09/80", "89/001EA5", "09/87", "89/001EA5"}));
    EXPECT_EQ(Amp().MoniClears(0), 2);
}

TEST_F(HighMonitor, CancelKeepsTheRowsAndTheDialogsReadFailureToo) {
    StartType(2);
    auto w = Open();
    Choose(w, {1});
    testsupport::OnDialog<highsel_frm>("highsel_frm", [](highsel_frm* d) {
        d->List1->item(2)->setSelected(true);
        d->Command1[1]->click();
    });
    w->Command1[0]->click();
    Settle();
    EXPECT_EQ(Names(*w), QStringList({"Command pulses (cumulative)", "", "", ""}));
    EXPECT_TRUE(w->Timer1->isActive()) << "the poll starts again";
    // The item count cannot be read: the dialog closes, the rows stay.
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'B', 0}, 4);
    // No choice is scripted for this opening; the dialog has to close by itself after the failed
    // read.
    w->Command1[0]->click();
    Settle();
    EXPECT_FALSE(platform::WindowLoaded("highsel_frm"));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
    EXPECT_EQ(Names(*w), QStringList({"Command pulses (cumulative)", "", "", ""}));
    EXPECT_TRUE(w->Timer1->isActive());
}

} // namespace
