// The amplifier check before a gain search, as scenarios per amplifier type
// against the simulated amplifier seeded from the shipped definition files;
// and the tuning block read per control mode.
#include "link/gainprep.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "linkfixture.h"
#include "platform/msgbox.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <functional>

using namespace sslink;

namespace {

// Runs the check before a gain search and the tuning block read against a simulated amplifier, and
// compares the message boxes, request frames and start page calls with tables of expected results.
// Start connects an amplifier of one type and loads the parameter tables, SetGain then changes
// single values in the amplifier, and the function under test reads them back over the link. The
// link, the system state and the hooks live outside the fixture, so a test that changes amplifiers
// calls TearDown before the next Start.
class GainPrep : public testsupport::LinkFixture {
  public: // the scenario table's set-ups reach the fixture
    using testsupport::LinkFixture::Amp;
    // Types 12 and 13 run with station characters at station 1 (not the
    // unit station); the others without.
    void Start(int type, int variant = 0) {
        const bool multi = type == 12 || type == 13;
        sim::AmpOptions o;
        o.ampType = type;
        o.modelVariant = variant;
        o.stationMode = multi;
        o.stations = {multi ? 1 : 0};
        o.sysFolder = folder.Path();
        StartLink(o);
        // SetGain and the alarm and ready set-ups address the simulated amplifier by this number,
        // so it has to be the station the amplifier was started with.
        station = o.stations[0];
        Link().SysPath = folder.Path();
        // The link's station character has to match the simulated station: "1" for types 12 and
        // 13, "0" for the others.
        Link().StaChar = multi ? "1" : "0";
        // The reset goes before the type and variant, so that state from an earlier case is gone
        // and the two values set next stand.
        Sys().Reset();
        Sys().AmpType = type;
        Sys().ModelVariant = variant;
        // The tables come from the same folder that seeds the simulator, so both sides agree on
        // the parameter numbers. Gain() and SetGain() work only after this lookup and the load
        // have filled the gain table.
        IdxLookupAll(folder.Path(), type, 0, variant, true);
        ParaTblLoadAll();
        GainHooks().ShowStartPage = [this] { ++startPages; };
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture object, so it has to go before the object does.
        GainHooks().Reset();
        LinkFixture::TearDown();
    }
    // Parameter number of gain-table entry i, as the table holds it.
    int Gain(int i) const { return Sys().GainTbl[size_t(i)].No.toInt(); }
    // Changes the value inside the simulated amplifier directly, with no request on the line. The
    // code under test sees it only by reading the parameter; f1 and f2 are the two format
    // characters that come with the value.
    void SetGain(int i, char f1, char f2, quint32 raw) {
        Amp().SetParam(station, Gain(i), {f1, f2, raw});
    }
    // Gives each logged frame as command, slash and data field, in the order received; a read of
    // parameter 13 shows as "05/13". Log entries of other kinds are left out.
    QList<QByteArray> Requests() const {
        QList<QByteArray> r;
        for (const auto& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame)
                r << e.cmd + "/" + e.data;
        return r;
    }
    // Returns the data of the first "84" write, or an empty array if none was sent. A write the
    // amplifier refused is in the log as well, so a result here does not prove that the value was
    // stored.
    QByteArray Write84() const {
        for (const auto& e : amp_->Log())
            if (e.cmd == "84")
                return e.data;
        return {};
    }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
    int station = 0;
    int startPages = 0;
};

TEST_F(GainPrep, ScenariosPerType) {
    using Setup = std::function<void(GainPrep&)>;
    // The write field is two hex digits of parameter number, two format characters and six digits
    // of value: "022000240C" is parameter 02, characters 2 and 0, value 00240C. On type 10 the
    // third digit from the right becomes 4, so 001234 goes out as 001434; on type 11 the last
    // digit becomes 2. Box 0078 appears only when that digit changes, but an unchanged value is
    // still written.
    struct Case {
        const char* name;
        int type, variant;
        Setup setup;
        // Box answers in the order they are used; messages holds the expected box numbers, also in
        // order.
        std::vector<int> answers;
        QStringList messages;
        const char* write; // data field of the "84" write, "" = none
    } cases[] = {
        {"10 passes, mode digit changed", 10, 0, {}, {}, {"0078"}, "020000040C"},
        {"10 mode digit already 4",
         10,
         0,
         [](GainPrep& t) { t.SetGain(2, '0', '0', 0x00040C); },
         {},
         {},
         "020000040C"},
        {"10 digits 001234 become 001434",
         10,
         0,
         [](GainPrep& t) { t.SetGain(2, '0', '0', 0x001234); },
         {},
         {"0078"},
         "0200001434"},
        {"10 format characters written back",
         10,
         0,
         [](GainPrep& t) { t.SetGain(2, '2', '0', 0x00210C); },
         {},
         {"0078"},
         "022000240C"},
        {"10 cancel leaves the amplifier", 10, 0, {}, {platform::IdCancel}, {"0078"}, ""},
        {"10 alarm",
         10,
         0,
         [](GainPrep& t) { t.Amp().SetAlarm(t.station, 0x21); },
         {},
         {"0004", "0148"},
         ""},
        {"10 speed control",
         10,
         0,
         [](GainPrep& t) { t.SetGain(12, '0', '0', 0x0002); },
         {},
         {"0073"},
         ""},
        {"15 variant 1 always ends", 15, 1, {}, {}, {"0073"}, ""},
        {"15 variant 0 passes", 15, 0, {}, {}, {"0078"}, "020000040C"},
        {"10 block B3 refused",
         10,
         0,
         [](GainPrep& t) { t.SetGain(1, '0', '0', 0x000B); },
         {},
         {"0074"},
         ""},
        {"10 block B7 accepted",
         10,
         0,
         [](GainPrep& t) { t.SetGain(1, '0', '0', 0x110E); },
         {},
         {"0078"},
         "020000040C"},
        {"12 block B7 accepted",
         12,
         0,
         [](GainPrep& t) { t.SetGain(1, '0', '0', 0x110E); },
         {},
         {"0078"},
         "020000040C"},
        {"10 gain switching on",
         10,
         0,
         [](GainPrep& t) { t.SetGain(10, '0', '0', 0x0100); },
         {},
         {"0075"},
         ""},
        {"10 suppression on",
         10,
         0,
         [](GainPrep& t) { t.SetGain(11, '0', '0', 0x0002); },
         {},
         {"0075"},
         ""},
        {"14 gain switching on",
         14,
         0,
         [](GainPrep& t) { t.SetGain(10, '0', '0', 0x0100); },
         {},
         {"0194"},
         ""},
        {"14 passes", 14, 0, {}, {}, {"0078"}, "020000040C"},
        {"11 passes", 11, 0, {}, {}, {"0115", "0078"}, "0800000002"}, // 0001 as delivered
        {"11 mode digit already 2",
         11,
         0,
         [](GainPrep& t) { t.SetGain(2, '0', '0', 0x000102); },
         {},
         {"0115"},
         "0800000102"},
        {"11 not ready",
         11,
         0,
         [](GainPrep& t) { t.Amp().SetSearchReady(t.station, false); },
         {},
         {"0162"},
         ""},
        {"11 block B3 accepted",
         11,
         0,
         [](GainPrep& t) { t.SetGain(1, '0', '0', 0x000B); },
         {},
         {"0115", "0078"},
         "0800000002"},
        {"11 block B7 refused",
         11,
         0,
         [](GainPrep& t) { t.SetGain(1, '0', '0', 0x110E); },
         {},
         {"0115", "0116"},
         ""},
        {"11 gain switching on",
         11,
         0,
         [](GainPrep& t) { t.SetGain(10, '0', '0', 0x0010); },
         {},
         {"0115", "0147"},
         ""},
        {"13 speed control",
         13,
         0,
         [](GainPrep& t) { t.SetGain(12, '0', '0', 0x0001); },
         {},
         {"0115", "0073"},
         ""},
        {"13 passes", 13, 0, {}, {}, {"0115", "0078"}, "0800000002"},
        {"2 ends silently", 2, 0, {}, {}, {}, ""},
        {"2 not ready",
         2,
         0,
         [](GainPrep& t) { t.Amp().SetSearchReady(t.station, false); },
         {},
         {"0162"},
         ""},
        {"10 write refused",
         10,
         0,
         [](GainPrep& t) {
             // The six plain answers cover the six reads that come before the write on type 10, as
             // RequestsInOrder lists them. One read more or less in the preparation would move the
             // fault to another request.
             t.Amp().PushFault({}, 6);
             // One refusal is not enough, because the link sends a refused request again; four
             // error letters use up all its sendings.
             t.Amp().PushFault({sim::FaultKind::ErrorLetter, 'D'}, 4);
         },
         {},
         {"0078", "0002"},
         "020000040C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh amplifier. In the first case this runs before any Start, so
        // TearDown has to cope with a link that was never started.
        TearDown();
        Start(c.type, c.variant);
        startPages = 0;
        if (c.setup)
            c.setup(*this);
        // Without a scripted answer the 0078 box lets the write go ahead, so only the cancel case
        // needs one.
        for (int a : c.answers)
            boxes.Answer(a);
        // The presenter outlives the single case, so its list is emptied here, and the log with
        // it, to leave only what GainSearchPrep itself causes.
        boxes.shown.clear();
        Amp().ClearLog();
        GainSearchPrep();
        EXPECT_EQ(boxes.Numbers(), c.messages);
        EXPECT_EQ(Write84(), c.write);
        // The start page is due only if a write was expected and no 0002 box reported its failure.
        const bool done = QByteArray(c.write).size() > 0 && !c.messages.contains("0002");
        EXPECT_EQ(startPages, done ? 1 : 0);
        if (done) {
            // The amplifier holds the new mode digit.
            sim::Item it;
            ASSERT_TRUE(Amp().GetParam(station, Gain(2), it));
            // The raw value is padded to six digits to match the end of the write: 0x40C becomes
            // "00040C".
            EXPECT_EQ(QByteArray::number(it.raw, 16).toUpper().rightJustified(6, '0'),
                      QByteArray(c.write).right(6));
        }
    }
}

TEST_F(GainPrep, RequestsInOrder) {
    Start(10);
    GainSearchPrep();
    // The order matters: the alarm is read first, the block parameter next, and the parameter to
    // be changed last, right before it is written back.
    EXPECT_EQ(Requests(), (QList<QByteArray>{"00/05", "05/01", "05/13", "05/10", "05/19", "05/02",
                                             "84/020000040C"}));
    TearDown();
    Start(11);
    GainSearchPrep();
    EXPECT_EQ(Requests(),
              (QList<QByteArray>{"00/12", "00/05", "05/28", "05/18", "05/08", "84/0800000002"}));
    TearDown();
    Start(15, 1);
    GainSearchPrep();
    // Variant 1 of type 15 stops after the block parameter, so the later settings are not read at
    // all.
    EXPECT_EQ(Requests(), (QList<QByteArray>{"00/05", "05/01"}));
    // The older types have no group tables: their block parameter is read,
    // then the preparation ends without a word.
    const struct {
        int type;
        QList<QByteArray> requests;
    } older[] = {
        {2, {"00/12", "00/05", "05/28"}},
        {4, {"00/05", "05/0C"}},
        {5, {"00/05", "05/13"}},
        {8, {"00/05", "05/14"}},
    };
    for (const auto& c : older) {
        SCOPED_TRACE(c.type);
        TearDown();
        Start(c.type);
        // Boxes and startPages carry over from the runs above and would otherwise fail the checks
        // for a silent end.
        boxes.shown.clear();
        startPages = 0;
        GainSearchPrep();
        EXPECT_EQ(Requests(), c.requests);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
        EXPECT_EQ(startPages, 0);
    }
}

TEST_F(GainPrep, MissingGainTableIsReported) {
    Start(10);
    // Only indexes 0 to 2 remain, so the entries the preparation needs further up, such as 10 to
    // 12, are out of range. It has to report this and end without a write.
    Sys().GainTbl.resize(3); // entries 1 and the empty row 2
    GainSearchPrep();
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
    EXPECT_EQ(startPages, 0);
    EXPECT_TRUE(Write84().isEmpty());
}

TEST_F(GainPrep, BlockReadPerControlMode) {
    // The entries are those read for the control mode, before the ten that follow in every case.
    // Type 10 in mode 0 reads 19 and 20, then 9 to 18, twelve requests in all; modes 4 and -1, and
    // types 11 and 13, add none of their own.
    struct Case {
        int type, mode;
        std::vector<int> entries;
    } cases[] = {
        {10, 0, {19, 20}},     {10, 5, {19, 20}},     {12, 1, {19, 20, 21, 22, 23}},
        {15, 2, {21, 22, 23}}, {14, 3, {21, 22, 23}}, {10, 4, {}},
        {10, -1, {}},          {11, 1, {}},           {13, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " mode " + std::to_string(c.mode));
        TearDown();
        Start(c.type);
        std::vector<int> entries = c.entries;
        // Entries 9 to 18 are read whatever the type and mode, and after the mode's own entries.
        for (int n = 9; n <= 18; ++n)
            entries.push_back(n);
        QList<QByteArray> want;
        for (int n : entries)
            want << "05/" + TunNo(n);
        // The marker tells an entry that was read from one left alone: a skipped entry would still
        // say "old", and a failed read would leave it empty.
        Sys().TunVal.fill("old");
        GainBlockRead(c.mode);
        EXPECT_EQ(Requests(), want);
        for (int n : entries)
            EXPECT_FALSE(Sys().TunVal[size_t(n)].isEmpty() || Sys().TunVal[size_t(n)] == "old")
                << n;
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
    // Shipped values as the tuning pages show them: filter 1 off.
    EXPECT_EQ(Sys().TunVal[9], "0000");

    // A failed read empties its entry and the next one follows.
    TearDown();
    Start(10);
    Sys().TunVal.fill("old");
    // Mode 4 has no entries of its own, so entry 9 is the first request and its sendings take all
    // four error letters. Entry 10 then gets a plain answer, and only one 0002 box appears.
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    GainBlockRead(4);
    EXPECT_EQ(Sys().TunVal[9], "");
    EXPECT_EQ(Sys().TunVal[10], "0000");
    EXPECT_EQ(Sys().TunVal[18], "1");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
}

// TunTextClear empties entries 2 to 19 and 25 of the tuning values and must leave 0, 1 and 20 to
// 24 as they are; WizTextClear empties the whole result list.
TEST(TunCaches, ClearsTheirEntries) {
    Sys().Reset();
    Sys().TunVal.fill("x");
    Sys().GsResult.fill("y");
    TunTextClear();
    // Both directions are checked: entry 19 must be empty, while entry 20 must still hold its "x".
    for (int n = 0; n <= 25; ++n)
        EXPECT_EQ(Sys().TunVal[size_t(n)].isEmpty(), (n >= 2 && n <= 19) || n == 25) << n;
    WizTextClear();
    for (const QString& t : Sys().GsResult)
        EXPECT_TRUE(t.isEmpty());
}

} // namespace
