// The reply check against the simulated amplifier: the decision table with
// error letters and alarms, the once-per-station alarm notice, a failed or
// refused alarm-number read, and the small checks around it.
#include "link/cmdtable.h"
#include "link/frame.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/replycheck.h"
#include "linkfixture.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QThread>

using namespace sslink;
using sim::Fault;
using sim::FaultKind;

namespace {

// The letters in the table stand for detail codes 001 to 005, from B to F; they are sent in lower
// case while an alarm is active, so both 'B' and 'b' give "0002=001".
Fault Letter(char l) {
    Fault f;
    f.kind = FaultKind::ErrorLetter;
    f.letter = l;
    return f;
}
// For faults that need no letter. FaultKind::None also takes its place in the queue: it lets one
// frame through unharmed, so that the faults after it hit a later frame.
Fault Kind(FaultKind k) {
    Fault f;
    f.kind = k;
    return f;
}

// Runs the real send, receive and check calls against a simulated amplifier. Start picks the
// amplifier for a test, the temporary folder supplies the settings files the checks read, and the
// presenter records the message boxes instead of showing them.
class ReplyCheck : public testsupport::LinkFixture {
protected:
    // The defaults give one amplifier without station numbers. With stationMode on, stations lists
    // the numbers that answer, and unit is the one that plays the unit itself.
    void Start(int type, bool stationMode = false, std::vector<int> stations = {0}, int unit = 0) {
        sim::AmpOptions o;
        o.ampType = type;
        o.stationMode = stationMode;
        o.stations = stations;
        o.unitStation = unit;
        StartLink(o);
        Link().SysPath = folder.Path();
        // The reset comes before AmpType is set, so that it cannot wipe the type or leave alarm
        // flags from an earlier test.
        Sys().Reset();
        Sys().AmpType = type;
        // The station each type keeps in "stafix.dat" (type 12 at column 7, 13 at 10).
        folder.Write("stafix.dat", "00 00 00 00 00 00\r\n03\r\n");
    }
    // Frames (command and data) the amplifier received since the last clear.
    QList<QByteArray> Requests() const {
        QList<QByteArray> r;
        // An entry reads "11:05/01" for command 05 with data 01 sent to station 11, and plain
        // "05/01" when the frame carried no station. Log entries that are not frames are left out.
        for (const auto& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame)
                r << (e.station >= 0 ? QByteArray::number(e.station) + ":" : QByteArray()) + e.cmd +
                         "/" + e.data;
        return r;
    }
    // Lets a reply that nobody reads arrive before the next case starts.
    void Settle() {
        // The order matters: the log and the fault queue are cleared only once the amplifier is
        // idle. Cleared earlier, a late repeat of the last frame would use up a fault or show up
        // as a request of the next case.
        EXPECT_TRUE(Amp().WaitIdle(60000));
        QThread::msleep(30); // and through the pty
        Amp().ClearLog();
        Amp().ClearFaults();
    }
    testsupport::TempSysFolder folder;
    // The list in shown grows until a test clears it, so loops over cases empty it before each
    // one.
    testsupport::ScriptedPresenter boxes;
};

// One exchange: the state before it, the faults during it, and what must be seen afterwards. The
// rows fill the fields by position, so a new field needs a value in each row.
struct Row {
    const char* name;
    int alarm;                 // alarm number in the amplifier, 0 = none
    bool jStatus;              // "J"/"j" in place of "A"/"a"
    bool seenBefore;           // the alarm was noticed already
    std::vector<Fault> faults; // per frame, from the first request on
    QStringList messages;      // number, or number=appended text
    int result;
    bool seenAfter;
    bool readsAlarm; // the alarm number was asked for
};

// Each row sends the same request and compares four things: the result, the messages in order, the
// noticed flag, and whether the alarm number was read.
TEST_F(ReplyCheck, DecisionTable) {
    const Fault silence = Kind(FaultKind::Silence), badSum = Kind(FaultKind::BadSum);
    // Three failures of a receive send the frame a fourth time: its answer is
    // kept silent so that it cannot be taken for the next exchange's reply.
    auto thrice = [&](Fault f) { return std::vector<Fault>{f, f, f, silence}; };
    // Joins two fault lists in the order the frames are sent. With {None} first, request 05/01
    // succeeds and the next faults strike the alarm-number read that follows it.
    auto plus = [](std::vector<Fault> a, std::vector<Fault> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A reply without an alarm clears the noticed flag, even when it carries an error letter. A
    // failed alarm-number read leaves the flag false and turns the result into 1, although the
    // first reply was good. Number 0xFF sets the flag without a message.
    const Row rows[] = {
        {"good", 0, false, true, {}, {}, 0, false, false},
        {"J accepted", 0, true, true, {}, {}, 0, false, false},
        {"j is no alarm", 0x21, true, true, {}, {}, 0, false, false},
        {"no answer", 0, false, false, thrice(silence), {"0001"}, 1, false, false},
        {"damaged frames", 0, false, false, thrice(badSum), {"0002="}, 1, false, false},
        {"error letter B", 0, false, true, thrice(Letter('B')), {"0002=001"}, 1, false, false},
        {"error letter C", 0, false, true, thrice(Letter('C')), {"0002=002"}, 1, false, false},
        {"error letter F", 0, false, true, thrice(Letter('F')), {"0002=005"}, 1, false, false},
        {"unknown letter", 0, false, true, thrice(Letter('X')), {"0002="}, 1, false, false},
        {"alarm, first reply", 0x16, false, false, {}, {"0004=16"}, 0, true, true},
        {"alarm without number", 0xFF, false, false, {}, {}, 0, true, true},
        {"alarm noticed before", 0x16, false, true, {}, {}, 0, true, false},
        {"error with alarm",
         0x16,
         false,
         false,
         thrice(Letter('d')),
         {"0002=003", "0004=16"},
         1,
         true,
         true},
        {"error with alarm noticed",
         0x16,
         false,
         true,
         thrice(Letter('c')),
         {"0002=002"},
         1,
         true,
         false},
        {"alarm read unanswered",
         0x16,
         false,
         false,
         plus({Kind(FaultKind::None)}, thrice(silence)),
         {"0001"},
         1,
         false,
         true},
        {"error, alarm read unanswered",
         0x16,
         false,
         false,
         plus(thrice(Letter('b')), thrice(silence)),
         {"0002=001", "0001"},
         1,
         false,
         true},
        // The alarm-number reply is judged before its number is shown.
        {"alarm read refused",
         0x16,
         false,
         false,
         plus({Kind(FaultKind::None)}, thrice(Letter('e'))),
         {"0002=004"},
         1,
         false,
         true},
        {"alarm read damaged",
         0x16,
         false,
         false,
         plus({Kind(FaultKind::None)}, thrice(badSum)),
         {"0002="},
         1,
         false,
         true},
    };
    // All rows share this one amplifier, so each must set the alarm, the status letter and the
    // noticed flag itself; otherwise it would inherit them from the row before.
    Start(1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Must run before the faults are pushed, since it empties the fault queue.
        Settle();
        boxes.shown.clear();
        Amp().SetAlarm(0, r.alarm);
        Amp().SetJStatus(r.jStatus);
        for (const Fault& f : r.faults)
            Amp().PushFault(f);
        Sys().AlarmSeen[0] = r.seenBefore;
        SendCmd("05", "01");
        // The receive runs first and does the repeats; the check sees only its final outcome. The
        // empty station fits an amplifier started without station mode.
        EXPECT_EQ(ChkReply("", RecvReply(13)), r.result);
        QStringList got;
        for (const auto& m : boxes.shown) {
            // What follows the label of the text: the alarm number, the
            // detail code.
            const qsizetype at = m.text.lastIndexOf(':');
            // A text ending in ": 16" gives "16", and so "0004=16". A text without a colon gives
            // an empty string, and so "0002=".
            const QString extra = at < 0 ? QString() : m.text.mid(at + 1).trimmed();
            got << (m.number == "0002" || m.number == "0004" ? m.number + "=" + extra : m.number);
            // Without a code "0002" reads whole: no label waits for one
            // (it ended "Code:" with nothing after it).
            if (m.number == "0002" && extra.isEmpty()) {
                EXPECT_TRUE(m.text.endsWith('.')) << m.text.toStdString();
            }
        }
        EXPECT_EQ(got, r.messages);
        EXPECT_EQ(Sys().AlarmSeen[0], r.seenAfter);
        // The alarm number is read with item "1001" of type 1.
        EXPECT_EQ(Requests().contains("03/00"), r.readsAlarm);
        for (const auto& m : boxes.shown)
            EXPECT_EQ(m.style, 48);
    }
}

// With no reply at all, the message depends on "macsts.dat" and the offline flag. A file holding 1
// gives "0062" whatever the flag says; otherwise the flag gives "0059", and without it the plain
// "0001" remains. A missing file counts like one that does not hold 1.
TEST_F(ReplyCheck, NoAnswerNamesThePortState) {
    Start(1);
    commun_frm::Get().Comm1().close();
    struct Case {
        const char* macsts;
        int offline;
        const char* msg;
    } cases[] = {{"1\r\n", 0, "0062"},
                 {"1\r\n", 1, "0062"},
                 {"0\r\n", 1, "0059"},
                 {nullptr, 1, "0059"},
                 {"x\r\n", 0, "0001"}};
    for (const Case& c : cases) {
        boxes.shown.clear();
        if (c.macsts)
            folder.Write("macsts.dat", c.macsts);
        else
            QFile::remove(folder.File("macsts.dat"));
        Link().OfflineFlag = c.offline;
        // The empty reply is handed over directly, so no receive and no repeats are involved.
        EXPECT_EQ(ChkReply("", ""), 1);
        EXPECT_EQ(boxes.Numbers(), QStringList{c.msg}) << c.macsts << " " << c.offline;
    }
}

// The notice follows the noticed flag, not the alarm number: the second exchange with 31 stays
// silent, a reply without alarm clears the flag, and only then does 32 give a second "0004".
TEST_F(ReplyCheck, OncePerStationUntilTheAlarmIsGone) {
    Start(1);
    Amp().SetAlarm(0, 0x31);
    auto exchange = [] {
        SendCmd("05", "01");
        return ChkReply("", RecvReply(13));
    };
    EXPECT_EQ(exchange(), 0);
    EXPECT_EQ(exchange(), 0);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0004"});
    EXPECT_FALSE(Sys().AlarmTime.isEmpty());
    Amp().SetAlarm(0, 0);
    EXPECT_EQ(exchange(), 0);
    EXPECT_FALSE(Sys().AlarmSeen[0]);
    Amp().SetAlarm(0, 0x32);
    EXPECT_EQ(exchange(), 0);
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0004", "0004"}));
    EXPECT_TRUE(boxes.shown.last().text.endsWith(": 32")) << boxes.shown.last().text.toStdString();

    // An active alarm window reads no number but still takes the time.
    Sys().AlarmSeen[0] = false;
    Sys().AlarmTime.clear();
    Sys().AlarmWinOpen = true;
    Amp().ClearLog();
    EXPECT_EQ(exchange(), 0);
    // One frame means that only 05/01 went out; the read of the alarm number would have been a
    // second one. The box count below stays at the two from before.
    EXPECT_EQ(Amp().FrameCount(), 1);
    EXPECT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(Sys().AlarmSeen[0]);
    EXPECT_EQ(Sys().AlarmTime.size(), 8);
}

// Station characters run from 0 to 9 and then from A to V, which makes 32 stations: "B" is 10 + 1
// = 11 and "V" is 31. The flag must be set at that index and not at station 0.
TEST_F(ReplyCheck, StationIndexOfTheUnitTypes) {
    Start(13, true, {0, 11});
    Amp().SetAlarm(11, 0x05);
    SendCmdTo("B", "05", "01");
    EXPECT_EQ(ChkReply("B", RecvReply(13)), 0);
    EXPECT_EQ(Sys().StaIndex, 11);
    EXPECT_TRUE(Sys().AlarmSeen[11]);
    EXPECT_FALSE(Sys().AlarmSeen[0]);
    // The alarm number of type 13 is read at its own data number, from B.
    EXPECT_EQ(Requests(), (QList<QByteArray>{"11:05/01", "11:03/02"}));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0004"});

    // Station characters past "V" are no station: "0039", stop.
    boxes.shown.clear();
    // The reply is built by hand with the status letter "A", which reports neither error nor
    // alarm, so the refusal comes from the station character: "W" would be 32, one past the last.
    EXPECT_EQ(ChkReply("W", QByteArray(STX + QByteArray("A10000001") + ETX + "00")), 1);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
}

// The pre-check asks the unit first and fails both for an alarm on one of the axes and for a
// missing answer. The unit sits at station 0 for type 13 and at station 3 for type 12.
TEST_F(ReplyCheck, AlarmPreCheckOfTheUnit) {
    struct Case {
        const char* name;
        int type;
        int alarmStation; // -1: none
        bool silent;
        bool ok;
        QStringList messages;
    } cases[] = {
        {"type 13 clear", 13, -1, false, true, {}},
        {"type 13 axis alarm", 13, 2, false, false, {"0156"}},
        {"type 13 no answer", 13, -1, true, false, {"0001"}},
        {"type 12 clear", 12, -1, false, true, {}},
        {"type 12 axis alarm", 12, 1, false, false, {"0156"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The amplifier type changes from case to case, so the link is taken down and started
        // anew. This also runs before the first Start and again after the test body, so TearDown
        // must bear being called with nothing running.
        TearDown();
        boxes.shown.clear();
        Start(c.type, true, {0, 1, 2, 3}, c.type == 12 ? 3 : 0);
        Sys().UnitStaNo = "03";
        if (c.alarmStation >= 0)
            Amp().SetAlarm(c.alarmStation, 0x2A);
        // Four silent frames cover the three failed receives and the fourth send that follows
        // them, as in the decision table.
        if (c.silent)
            Amp().PushFault(Kind(FaultKind::Silence), 4);
        QByteArray cmd, dn;
        ASSERT_EQ(CmdItemGet("1013", cmd, dn), 0);
        // Station 1 is made current on purpose, so that the check for "0" below proves that the
        // pre-check changed it.
        Link().StaChar = "1";
        Sys().StaNo = 1;
        EXPECT_EQ(AlarmPreChk(cmd + " " + dn), c.ok);
        EXPECT_EQ(boxes.Numbers(), c.messages);
        if (c.alarmStation >= 0) {
            // value(0) gives an empty entry when no box was shown, so a missing message fails the
            // test instead of reading past the list.
            EXPECT_TRUE(boxes.shown.value(0).text.endsWith(": 2A"));
        }
        const int unit = c.type == 12 ? 3 : 0;
        EXPECT_EQ(Requests().value(0), QByteArray::number(unit) + ":" + cmd + "/" + dn);
        // Only silence counts as a communication error. An axis alarm also makes the pre-check
        // return false, but leaves this flag at 0.
        EXPECT_EQ(Sys().CommErrFlag, c.silent ? -1 : 0);
        // The flag it set is cleared, and the configured station is current again.
        for (bool seen : Sys().AlarmSeen)
            EXPECT_FALSE(seen);
        EXPECT_EQ(Link().StaChar, "0");
        Settle();
    }
}

// AlarmRiseChk remembers the last state and reports 1 only on the change from no alarm to alarm,
// so the second "a" gives 0. AlarmChk looks at the given reply alone and gives 1 for the same "a".
TEST(SmallChecks, AlarmRise) {
    Sys().Reset();
    // The literals are split because a hex escape takes in all hex digits that follow: "\x02A" in
    // one piece would be the single character 0x2A.
    const QByteArray A = "\x02"
                         "A",
                     a = "\x02"
                         "a";
    EXPECT_EQ(AlarmRiseChk(A), 0);
    EXPECT_EQ(AlarmRiseChk(a), 1);
    EXPECT_EQ(AlarmRiseChk(a), 0);
    EXPECT_EQ(AlarmChk(a), 1);
    EXPECT_EQ(AlarmChk(A), 0);
}

// No amplifier is started here: the functions under test get their reply or code as an argument
// and need only the system state, the folder and the presenter.
class Notices : public ::testing::Test {
protected:
    void SetUp() override {
        Sys().Reset();
        Link().SysPath = folder.Path();
    }
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
};

// The digit after the status letter matters only for some types. Types 2 and 13 refuse anything
// but 0 here, and type 6 refuses a reply that has no digit, while types 1 and 10 accept 1 and 9.
TEST_F(Notices, StatusDigitAndStopCause) {
    struct Digit {
        int type;
        const char* reply;
        bool ok;
    } digits[] = {{2,
                   "\x02"
                   "A0000",
                   true},
                  {2,
                   "\x02"
                   "A1000",
                   false},
                  {13,
                   "\x02"
                   "A3000",
                   false},
                  {6,
                   "\x02"
                   "A",
                   false},
                  {1,
                   "\x02"
                   "A1000",
                   true},
                  {10,
                   "\x02"
                   "A9000",
                   true}};
    for (const Digit& d : digits) {
        boxes.shown.clear();
        Sys().AmpType = d.type;
        EXPECT_EQ(ChkStatDigit(d.reply), d.ok) << d.type << " " << d.reply;
        EXPECT_EQ(boxes.Numbers(), d.ok ? QStringList() : QStringList{"0124"});
    }
    // Each message names the test mode that is on.
    struct Cause {
        int type, variant;
        const char* code;
        const char* msg;
        const char* names;
    } causes[] = {{1, 0, "1", "0043", "JOG operation"},
                  {1, 0, "4", "0046", "Forced output"},
                  {14, 1, "5", "9438", "positioning program test run"},
                  {14, 0, "5", "0047", "Step feed"},
                  {10, 1, "5", "0047", "Step feed"},
                  {1, 0, "6", "0069", "machine analyser measurement"},
                  {1, 0, "0", nullptr, nullptr},
                  {1, 0, "7", nullptr, nullptr}};
    // Code 5 depends on both type and variant: type 14 with variant 1 gives "9438", but type 14
    // with variant 0 and type 10 with variant 1 give "0047". Codes 0 and 7 show nothing.
    for (const Cause& c : causes) {
        boxes.shown.clear();
        Sys().AmpType = c.type;
        Sys().ModelVariant = c.variant;
        StopCauseMsg(c.code);
        EXPECT_EQ(boxes.Numbers(), c.msg ? QStringList{c.msg} : QStringList()) << c.code;
        // The check above does not stop the test when it fails, so the list is tested before its
        // first box is read.
        if (c.names && !boxes.shown.isEmpty()) {
            EXPECT_TRUE(boxes.shown[0].text.contains(c.names)) << boxes.shown[0].text.toStdString();
        }
    }
}

} // namespace
