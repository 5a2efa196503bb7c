// Signal bits against the simulated amplifier: the bit of each routine's
// "bitpos.dat" field, the station they address, the word they send, and
// the bounded wait for the end of an operation.
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "linkfixture.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QTimer>

using namespace sslink;

namespace {

QByteArray SigbitsBitRec(std::initializer_list<int> fields) {
    QByteArray r;
    for (int f : fields)
        r += QByteArray::number(f).leftJustified(3);
    return r.leftJustified(21) + "\r\n";
}

class SigBits : public testsupport::LinkFixture {
  protected:
    void Start(int type = 10, std::vector<int> stations = {0}, bool stationMode = false,
               double clockStart = 1000.0) {
        sim::AmpOptions o;
        o.ampType = type;
        o.stations = stations;
        o.stationMode = stationMode;
        o.sysFolder = folder.Path();
        StartLink(o, 20.0, clockStart);
        Link().SysPath = folder.Path();
        Sys().Reset();
        Sys().AmpType = type;
    }
    // Gives amplifier type 10 the bit numbers `fields` (1 to 7).
    void Bits(std::initializer_list<int> fields) {
        QByteArray all;
        for (int t = 1; t <= 15; ++t)
            all += t == 10 ? SigbitsBitRec(fields) : SigbitsBitRec({0, 0, 0, 0, 0, 0, 0});
        folder.Write("bitpos.dat", all);
    }
    QList<QByteArray> Sent(const char* cmd) const {
        QList<QByteArray> d;
        for (const auto& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == cmd)
                d << e.data;
        return d;
    }
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
};

TEST_F(SigBits, EachRoutineTestsItsOwnField) {
    struct Case {
        quint32 word;
        std::initializer_list<int> fields;
        const char *read, *read1, *readBit;
    } cases[] = {
        {0x00000400, {10, 0, 0, 0, 0, 9, 10}, "1", "0", "1"},
        {0x00000400, {9, 0, 0, 0, 0, 10, 9}, "0", "1", "0"},
        {0x40000001, {30, 0, 0, 0, 0, 0, 29}, "1", "1", "0"},
        {0xFFFFFFDF, {5, 0, 0, 0, 0, 4, 30}, "0", "1", "1"},
    };
    Start();
    for (const Case& c : cases) {
        Bits(c.fields);
        Amp().SetSignalWord(0, c.word);
        EXPECT_EQ(SigRead("12", "80", 13), c.read) << std::hex << c.word;
        EXPECT_EQ(SigRead1("12", "80", 13), c.read1) << std::hex << c.word;
        EXPECT_EQ(SigReadBit("12", "80"), c.readBit) << std::hex << c.word;
    }
    EXPECT_EQ(Sent("12").size(), 12);
    EXPECT_TRUE(boxes.shown.isEmpty());

    // A failed request gives "" after the reply check's message.
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'B'}, 4);
    EXPECT_EQ(SigReadBit("12", "80"), "");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});

    // Without "bitpos.dat" nothing is sent: the caller gets the error.
    QFile::remove(folder.File("bitpos.dat"));
    Amp().ClearLog();
    EXPECT_THROW(SigRead("12", "80", 13), RunError);
    EXPECT_THROW(SigWait("12", "80", 1), RunError);
    EXPECT_EQ(Amp().FrameCount(), 0);
}

TEST_F(SigBits, WordSendSetsOnlyItsBit) {
    Start();
    Bits({10, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(SigWordSend("92", "00", 5, 1), "1");
    EXPECT_EQ(Amp().InputWord(0), 0x400u);
    EXPECT_EQ(SigWordSend("92", "00", 5, 0), "1");
    EXPECT_EQ(Amp().InputWord(0), 0u);
    EXPECT_EQ(SigWordSend("92", "00", 5, 2), "1") << "only 1 means on";
    EXPECT_EQ(Sent("92"), (QList<QByteArray>{"0000000400", "0000000000", "0000000000"}));
    // The input word reads back through the field-1 bit.
    SigWordSend("92", "00", 5, 1);
    EXPECT_EQ(SigRead("12", "00", 13), "1");
    // A refused write gives "".
    EXPECT_EQ(SigWordSend("92", "07", 5, 1), "");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
}

TEST_F(SigBits, SigReadAddressesTheActiveStationOfAUnit) {
    struct Case {
        int type;
        const char* act;
        int station;          // where the request went
        const char* replySta; // ReplyStation afterwards
    } cases[] = {
        {12, "3", 3, "3"}, {13, "3", 3, "3"}, {12, "-1", 1, ""}, {12, "", 1, ""}, {10, "3", 1, ""},
    };
    for (const Case& c : cases) {
        TearDown();
        Start(c.type, {1, 3}, true);
        Link().StaChar = "1";
        Sys().ReplyStation = "x";
        Sys().ActStation = c.act;
        Amp().SetSignalWord(c.station, 1u << 10);
        QByteArray all;
        for (int t = 1; t <= 15; ++t)
            all += SigbitsBitRec({10, 0, 0, 0, 0, 0, 0});
        folder.Write("bitpos.dat", all);
        EXPECT_EQ(SigRead("12", "80", 13), "1") << c.type << c.act;
        ASSERT_EQ(Amp().Log().size(), 1u);
        EXPECT_EQ(Amp().Log()[0].station, c.station) << c.type << c.act;
        EXPECT_EQ(Sys().ReplyStation, c.replySta);
    }
}

TEST_F(SigBits, WaitEndsOnTheBitOnAFailureOrAfterTheLimit) {
    struct Case {
        const char* name;
        double limit;
        int endsAfter;     // reads until the operation ends (-1: never)
        bool fail;         // the link fails
        double clockStart; // seconds the clock shows at the start
        const char* result;
        int frames; // -1: more than one
    } cases[] = {
        {"limit 0 reads once", 0, -1, false, 1000, "0", 1},
        {"limit 0, bit already set", 0, 0, false, 1000, "1", 1},
        {"ends on the third read", 5, 2, false, 1000, "1", 3},
        {"never ends", 1, -1, false, 1000, "0", -1},
        {"never ends, across midnight", 1, -1, false, 86399.5, "0", -1},
        {"link fails", 5, -1, true, 1000, "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        Start(10, {0}, false, c.clockStart);
        boxes.shown.clear();
        Amp().StartOperation(0, c.endsAfter);
        if (c.fail)
            Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
        const double t0 = platform::CurrentClock().Now();
        EXPECT_EQ(SigWait("12", "80", c.limit), c.result);
        const double took = platform::CurrentClock().Now() - t0;
        if (c.frames > 0) {
            Amp().WaitFrames(c.frames, 5000); // the last resend is not waited for
            EXPECT_EQ(Amp().FrameCount(), c.frames);
        } else
            EXPECT_GT(Amp().FrameCount(), 1);
        if (c.frames < 0) {
            // Limit plus one second, on the clock the wait is measured by.
            EXPECT_GE(took, c.limit + 1);
            EXPECT_LT(took, c.limit + 10); // one exchange late at most, with room for a loaded machine
        }
        EXPECT_EQ(boxes.Numbers().isEmpty(), !c.fail);
    }
}

TEST_F(SigBits, WindowEventsRunBetweenReads) {
    Start();
    Amp().StartOperation(0, 2);
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    EXPECT_EQ(SigWait("12", "80", 5), "1");
    EXPECT_TRUE(fired);
}

} // namespace
