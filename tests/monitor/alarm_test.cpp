// The current-alarm window against the simulated amplifier: what it shows
// for each alarm state, the parameter-error lists, the reset and the link
// failures.
#include "monifixture.h"
#include "monitor/alarm_frm.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>

using namespace sslink;
using monitor::alarm_frm;

namespace {

// Runs the current-alarm window against the simulated amplifier and compares its labels, the
// requests sent, the message boxes and the flags in Sys(). A test usually starts an amplifier
// type, opens the window, sets an alarm or a fault and then runs a tick of Timer1, which reads the
// alarm and fills the window. Open() empties the request log, so Requests() afterwards holds what
// the test itself caused. The window is held in a QPointer, which turns null once the window is
// deleted; that is how the tests see it close.
class AlarmWin : public testsupport::MoniFixture {
  protected:
    // Uses EXPECT with a null check because a gtest ASSERT cannot be used in a function that
    // returns a value. Callers therefore have to check the pointer themselves.
    QPointer<alarm_frm> Open() {
        QPointer<alarm_frm> w = testsupport::OpenForm<alarm_frm>("alarm_frm");
        EXPECT_TRUE(w);
        if (w) {
            EXPECT_TRUE(w->Timer1->isActive());
            EXPECT_EQ(w->Timer1->interval(), platform::TimerMs(50));
            Settle();
        }
        Amp().ClearLog();
        return w;
    }
    // Numbers and names may carry padding from fixed-width fields, so they are compared trimmed;
    // "No alarm" is compared as it stands.
    static QString Trim(const QString& s) { return s.trimmed(); }
};

// The alarm is read with 03/00 on types 1, 2, 5, 7 and 8 and with 03/02 on 10, 12 and 14. Types 1,
// 2 and 8 also have a second alarm, which enables Frame2 and adds the read 03/01.
TEST_F(AlarmWin, NoAlarmOnEveryKindOfType) {
    struct Case {
        int type;
        bool second;
        const char* alarmRead;
    } cases[] = {{1, true, "03/00"},   {2, true, "03/00"},  {8, true, "03/00"},
                 {5, false, "03/00"},  {7, false, "03/00"}, {10, false, "03/02"},
                 {12, false, "03/02"}, {14, false, "03/02"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Ends the session of the pass before, so that StartType begins afresh; gtest's own call
        // ends the last one.
        TearDown();
        StartType(c.type);
        auto w = Open();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "Current Alarm");
        EXPECT_EQ(w->Frame2->isEnabled(), c.second);
        EXPECT_TRUE(Sys().AlarmWinOpen);
        testsupport::Ticks(w->Timer1);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Label2[0]->text(), "No alarm");
        EXPECT_TRUE(w->Label2[1]->text().isEmpty());
        EXPECT_TRUE(w->Text11Value.isEmpty());
        QStringList want{c.alarmRead};
        if (c.second)
            want << "03/01";
        // The whole list is compared, so order and number count: type 2 must give 03/00 then
        // 03/01, type 10 just 03/02.
        EXPECT_EQ(Requests(), want);
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
}

TEST_F(AlarmWin, AlarmAppearsAndClears) {
    StartType(5);
    auto w = Open();
    Amp().SetAlarm(0, 0x30);
    testsupport::Ticks(w->Timer1);
    ASSERT_TRUE(w);
    EXPECT_EQ(Trim(w->Label2[0]->text()), "AL.30");
    EXPECT_EQ(Trim(w->Label2[1]->text()), "Regenerative overload");
    EXPECT_EQ(w->Text11Value, "The regenerative resistor is overloaded.\r\n"
                              "Lengthen the deceleration time or lower the stopping frequency.\r\n"
                              "Check the resistor's parameter setting.\r\n");
    // The alarm window is active: no notice of the reply check's own.
    EXPECT_TRUE(boxes.shown.isEmpty());
    // Checked first, since two empty strings would also pass the comparison below.
    EXPECT_FALSE(w->Label5->text().isEmpty());
    EXPECT_EQ(w->Label5->text(), Sys().AlarmTime);

    Amp().SetAlarm(0, 0);
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(w->Label2[0]->text(), "No alarm");
    EXPECT_TRUE(w->Text11Value.isEmpty());
    EXPECT_EQ(w->Label5->text(), Sys().AlarmTime) << "the time stays after the alarm has gone";
}

// One window stays open through the three codes, so each tick must replace the text of the code
// before. For 8E, which has no record, the number is made from the code without a dot and the text
// is a bare line end.
TEST_F(AlarmWin, LookupCases) {
    struct Case {
        int code;
        const char* number;
        const char* text;
    } cases[] = {
        {0x8E, "AL8E", "\r\n"}, // not in the file
        {0x12, "AL.12", "The amplifier's memory failed its check. Replace the amplifier.\r\n"},
        {0x10, "AL.10",
         "The main circuit voltage fell below its limit.\r\n"
         "Check the supply voltage and the power cable.\r\n"},
    };
    StartType(2);
    auto w = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Amp().SetAlarm(0, c.code);
        testsupport::Ticks(w->Timer1);
        ASSERT_TRUE(w);
        EXPECT_EQ(Trim(w->Label2[0]->text()), c.number);
        EXPECT_EQ(w->Text11Value, c.text);
    }
    // Belongs to the last case, 0x10; adding a case after it changes the expected name.
    EXPECT_TRUE(Trim(w->Label2[1]->text()) == "Undervoltage");
}

// The second alarm has its own labels and text, and the first pair must go on saying "No alarm"
// beside it.
TEST_F(AlarmWin, SecondAlarmOfTheOlderTypes) {
    StartType(3);
    auto w = Open();
    Amp().SetAlarm2(0, 0x31);
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(w->Label2[0]->text(), "No alarm");
    EXPECT_EQ(Trim(w->Label4[0]->text()), "AL.31");
    EXPECT_EQ(Trim(w->Label4[1]->text()), "Overspeed");
    EXPECT_TRUE(w->Text22Value.startsWith("The motor speed exceeded"));
}

TEST_F(AlarmWin, ParameterErrorListOfTheOlderTypes) {
    StartType(2);
    sim::AlarmDetail d;
    // Of these eight fields four give a line: " Ps012" gains a dot and becomes Ps.012, " Sp.3" is
    // called a setting, and " Pr.d", the empty fields and the one with the byte C3 are left out.
    d.items[0] = {{" Pr.12", " Pr.d", " Ps012", " Sp.3"},
                  {" Pr.05", "", "", QByteArray(" Pr.\xC3")}};
    Amp().SetAlarmDetail(0, d);
    Amp().SetAlarm(0, 0x37);
    auto w = Open();
    testsupport::Ticks(w->Timer1);
    ASSERT_TRUE(w);
    EXPECT_EQ(Trim(w->Label2[0]->text()), "AL.37");
    EXPECT_EQ(w->Text11Value, "Parameter Pr.12\r\nParameter Ps.012\r\nSetting Sp.3\r\n"
                              "Parameter Pr.05\r\n");
    QStringList items;
    for (const QString& r : Requests())
        if (r.startsWith("0D/"))
            items << r.mid(3);
    // Two rows of four fields make eight reads, and the empty fields are asked for as well.
    EXPECT_EQ(items, QStringList({"11", "12", "13", "14", "21", "22", "23", "24"}));
}

// The entries of list1 are hexadecimal: 000C is No.12 and 0015 is No.21. In list2 the high byte is
// the group and the low byte selects its names: 0305 is group 3 with two bits set, hence two
// names, and 0100 is group 1 with none. Every case gets both lists, but only type 14 variant 0
// shows the groups.
TEST_F(AlarmWin, ParameterErrorListsOfTheOtherTypes) {
    struct Case {
        int type, variant;
        const char* text;
    } cases[] = {
        {5, 0,
         "A parameter value is out of range or inconsistent.\r\nParameter No.12\r\n"
         "A parameter value is out of range or inconsistent.\r\nParameter No.21\r\n"},
        {14, 1,
         "A parameter value is out of range or inconsistent.\r\nParameter No.12\r\n"
         "A parameter value is out of range or inconsistent.\r\nParameter No.21\r\n"},
        {14, 0,
         "A parameter value is out of range or inconsistent.\r\nParameter No.12\r\n"
         "A parameter value is out of range or inconsistent.\r\nParameter No.21\r\n"
         "Conflicting group No.3 Speed Torque \r\nConflicting group No.1 \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.variant);
        TearDown();
        StartType(c.type, c.variant);
        sim::AlarmDetail d;
        d.list1 = {"000C", "0015"};
        d.list2 = {"0305", "0100"};
        Amp().SetAlarmDetail(0, d);
        Amp().SetAlarm(0, 0x37);
        auto w = Open();
        testsupport::Ticks(w->Timer1);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Text11Value, c.text);
        // These types do not use the item reads of the older ones.
        EXPECT_FALSE(Requests().contains("0D/11"));
    }
}

TEST_F(AlarmWin, EmptyParameterListIsNoLinkFailure) {
    StartType(10);
    // No alarm detail is set, so the list comes back empty; the window must stay open with an
    // empty text.
    Amp().SetAlarm(0, 0x37);
    auto w = Open();
    testsupport::Ticks(w->Timer1);
    Settle();
    ASSERT_TRUE(w);
    EXPECT_EQ(Trim(w->Label2[0]->text()), "AL.37");
    EXPECT_TRUE(w->Text11Value.isEmpty());
    EXPECT_EQ(Sys().CommErrFlag, 0);
}

TEST_F(AlarmWin, ResetAsksFirst) {
    StartType(10);
    Amp().SetAlarm(0, 0x50);
    auto w = Open();
    boxes.Answer(platform::IdCancel);
    w->Command1[0]->click();
    EXPECT_EQ(boxes.Numbers(), QStringList{"0038"});
    EXPECT_TRUE(Requests().isEmpty()) << "Cancel sends nothing";

    boxes.Answer(platform::IdOk);
    w->Command1[0]->click();
    ASSERT_TRUE(w);
    // After Cancel sent nothing, this single request is the reset itself, and the tick below shows
    // that it cleared the alarm.
    EXPECT_EQ(Requests(), QStringList{"83/001EA5"});
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(w->Label2[0]->text(), "No alarm");
}

TEST_F(AlarmWin, FailedResetClosesWithoutTheSharedFlag) {
    StartType(10);
    auto w = Open();
    // No answer is scripted for the question, yet the reset goes out, as 0001 after 0038 shows.
    // The window closes, but CommErrFlag stays 0, unlike after a failed tick.
    Amp().PushFault({sim::FaultKind::Silence}, 4);
    w->Command1[0]->click();
    Settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.Numbers(), QStringList({"0038", "0001"}));
    EXPECT_EQ(Sys().CommErrFlag, 0);
}

TEST_F(AlarmWin, SilenceDuringATickClosesEveryPoll) {
    StartType(2);
    auto w = Open();
    Amp().PushFault({sim::FaultKind::Silence}, 4);
    testsupport::Ticks(w->Timer1);
    Settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0001"});
    // The shared flag tells the other polls to stop too; the next test sets it by hand to show
    // that the window obeys it.
    EXPECT_EQ(Sys().CommErrFlag, -1);
    EXPECT_FALSE(Sys().AlarmWinOpen);
}

TEST_F(AlarmWin, SharedFlagClosesWithoutARequest) {
    StartType(2);
    auto w = Open();
    Sys().CommErrFlag = -1;
    testsupport::Ticks(w->Timer1);
    Settle();
    EXPECT_FALSE(w);
    EXPECT_TRUE(Requests().isEmpty());
}

TEST_F(AlarmWin, CloseDuringATickStopsAfterThatReply) {
    StartType(2);
    auto w = Open();
    {
        // Clicked when the receive lets window events run.
        testsupport::AtFirstWait closer([w] {
            if (w)
                w->Command1[1]->click();
        });
        testsupport::Ticks(w->Timer1);
        Settle();
    }
    EXPECT_FALSE(w);
    EXPECT_EQ(Requests(), QStringList{"03/00"});
    EXPECT_EQ(Sys().CommErrFlag, 0);
}

TEST_F(AlarmWin, DamagedAlarmFileGivesMessageAndNoCrash) {
    // Records of the alarm message file: code, line count, number, name, text.
    auto rec = [](const char* code, const char* count, const char* text) {
        // Fields of 3, 2, 9, 23 and 90 characters and CR LF make 129 bytes; leftJustified pads but
        // does not cut, so longer arguments would shift the record.
        return (QByteArray(code).leftJustified(3, ' ') + QByteArray(count).leftJustified(2, ' ') +
                QByteArray("AL.x").leftJustified(9, ' ') +
                QByteArray("Name").leftJustified(23, ' ') +
                QByteArray(text).leftJustified(90, ' ') + "\r\n");
    };
    struct Case {
        const char* name;
        int code;
        QByteArray file;
    } cases[] = {
        {"lines past the end", 0x30, rec("30", "05", "first line")},
        {"parameter error of five lines", 0x37,
         rec("37", "05", "a") + rec("", "", "b") + rec("", "", "c") + rec("", "", "d") +
             rec("", "", "e")},
        {"no file", 0x30, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        StartType(10);
        boxes.shown.clear();
        // Empty bytes stand for a missing file, not for a file of length 0.
        if (c.file.isEmpty())
            QFile::remove(folder.File("alm100.dat"));
        else
            folder.Write("alm100.dat", c.file);
        Amp().SetAlarm(0, c.code);
        // The first tick reads the alarm and meets the file.
        QPointer<alarm_frm> w = testsupport::OpenForm<alarm_frm>("alarm_frm");
        testsupport::WaitUntil([&] { return !w; }, "the window to close");
        Settle();
        EXPECT_FALSE(w);
        EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
        EXPECT_EQ(Sys().CommErrFlag, -1);
    }
}

TEST_F(AlarmWin, ActivationMarksTheAlarmWindow) {
    StartType(10);
    auto w = Open();
    EXPECT_TRUE(Sys().AlarmWinOpen);
    // AlarmWinOpen follows activation rather than the window's existence: it drops here although
    // the window stays loaded, and returns with ActivateChild.
    Deactivate();
    EXPECT_FALSE(Sys().AlarmWinOpen);
    // While it is not active the reply check announces the alarm itself.
    Amp().SetAlarm(0, 0x45);
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0004"});
    testsupport::ActivateChild(w);
    EXPECT_TRUE(Sys().AlarmWinOpen);
}

} // namespace
