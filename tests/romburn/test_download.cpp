// Whole downloads through a pseudo-terminal against the simulated flash
// loader, in every mode, and the faults it can inject.
#include "platform/clock.h"
#include "tests/support/qstringprint.h"
#include "tests/support/testclocks.h"
#include "platform/serialport.h"
#include "sim/romburn/flashsim.h"
#include "tests/romburn/support.h"
#include "tools/romburn/common.h"
#include "tools/romburn/download.h"
#include "tools/romburn/dwnld.h"
#include "tools/romburn/sfmt.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>

using namespace romburn;
using flashsim::FaultKind;
using flashsim::Xchg;

namespace {
const QString DownloadCrLf = "\r\n";

// Fixture for a download over a pseudo-terminal. A test calls Sim() to start a target and register
// it as COM1, then Run() to open that port and download. To download again it closes the port and
// stops the simulator first, then calls both once more.
class RomburnDownload : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(chkinfFile(ws.Path("fw.inf")));
        ASSERT_TRUE(makeMap2(ws.Path("wrctl.sub"), ws.Path("wrctl.dat"), ws.Path("fw.inf")));
        Rom().WrCtlPath = ws.Path("wrctl.dat");
        ASSERT_TRUE(flashsim::ReadLayout(ws.Path("fw.inf").toStdString(), layout));
        // The expected image comes from the tool's own converter, so comparing flash with `image`
        // checks the transfer and not the conversion. The conversion is checked separately against
        // srec_cat.
        ASSERT_TRUE(makeMap(ws.Path("app.mot"), ws.Path("expect.dat"), false));
        image = rbtest::ReadFile(ws.Path("expect.dat"));
    }
    void TearDown() override {
        port.close();
        // A test that never called Sim() has no simulator to stop.
        if (sim)
            sim->Stop();
        // The variable names a file in this test's temporary folder, so it must not outlive the
        // test.
        qunsetenv("SERVOSTAT_REGISTRY");
    }
    // Replaces the previous target with a fresh one: mode 0 starts it in boot mode, any other mode
    // in program mode. The target is built from `layout` as it stands now, so a test that wants
    // another layout must load it before this call.
    flashsim::FlashTarget& Sim(int mode) {
        sim = std::make_unique<flashsim::FlashTarget>(layout, mode == 0 ? flashsim::Mode::Boot
                                                                        : flashsim::Mode::Program);
        EXPECT_TRUE(sim->Start());
        // Each simulator has its own terminal path, so the COM1 entry is written again every time,
        // and Run() must come after this.
        rbtest::WriteFile(ws.Path("registry.ini"),
                          QByteArray("[Ports]\nCOM1=") + sim->SlavePath().c_str() + "\n");
        qputenv("SERVOSTAT_REGISTRY", ws.Path("registry.ini").toLocal8Bit());
        return *sim;
    }
    // Clears the error text and trace first, so that what a test reads afterwards belongs to this
    // download alone. An empty source means app.mot. The port is left open, and the caller or
    // TearDown closes it.
    DownloadOutcome Run(int mode, const QString& source = QString()) {
        Rom().DlMode = mode;
        Rom().ErrText.clear();
        Rom().ErrTrace = {};
        EXPECT_TRUE(ComOpen(port, 1)) << rbtest::ReadFile(ws.Path("registry.ini")).toStdString();
        return DownloadRun(port, source.isEmpty() ? ws.Path("app.mot") : source, ws.Path("app.dat"))
            .Run();
    }
    QByteArray Flash() const { return rbtest::Bytes(sim->Flash()); }

    // Members are destroyed from the bottom up: the port and the simulator go before the clock
    // guard and the clock, and the workspace with its files goes last. Keep this order when adding
    // members.
    rbtest::Workspace ws;
    rbtest::ScriptedPresenter boxes;
    testsupport::PeerClock clock{20, 0, sim};
    platform::ClockGuard guard{&clock};
    flashsim::Layout layout;
    std::unique_ptr<flashsim::FlashTarget> sim;
    platform::SerialPort port;
    QByteArray image;
};

std::string Why() {
    return (Rom().ErrText + " | " + Rom().ErrTrace.Trace).toStdString();
}

TEST_F(RomburnDownload, BootModeWritesWholeImage) {
    auto& t = Sim(0);
    const DownloadOutcome r = Run(0);
    ASSERT_TRUE(r.ok) << Why();
    EXPECT_TRUE(Rom().ErrTrace.empty());
    const QByteArray flash = Flash();
    EXPECT_TRUE(flash.left(image.size()) == image);
    // Boot mode erases the whole 64 KiB, so everything behind the image reads FF, including the
    // last block, which the image does not reach.
    EXPECT_EQ(flash.mid(image.size()), QByteArray(0x10000 - image.size(), char(0xFF)));
    EXPECT_EQ(t.ErasedBlocks(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(t.BytesWritten(), size_t(image.size()));
    const QByteArray prog = rbtest::ReadFile(ws.Path("wrctl.dat"));
    // The target must have received the write-control program byte for byte, since it is compared
    // with the converted file.
    EXPECT_EQ(t.WriteControlProgram(), std::vector<uint8_t>(prog.begin(), prog.end()));
    EXPECT_TRUE(t.Violations().empty());
    // Every block in boot mode begins with the block start.
    EXPECT_EQ(t.Count(Xchg::BlockStart), 3);
    EXPECT_FALSE(QFile::exists(ws.Path("app.dat")));
}

// The sample the README names for a try without an amplifier: its
// information file and write-control program pass the settings' checks, and
// its application goes whole into the simulated flash that the same
// information file lays out.
TEST_F(RomburnDownload, TheSampleFilesDownloadIntoTheSimulatedFlash) {
    // These copies lie beside the fw.inf set from SetUp. The layout, the write-control path and
    // the expected image are then all replaced before Sim(), because the simulator takes the
    // layout when it is built.
    for (const char* f : {"sample.inf", "sample.sub", "firmware.mot"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(ROMBURN_SAMPLE_DIR "/") + f, ws.Path(f))) << f;
    ASSERT_TRUE(chkinfFile(ws.Path("sample.inf")));
    ASSERT_TRUE(makeMap2(ws.Path("sample.sub"), ws.Path("sample.dat"), ws.Path("sample.inf")));
    Rom().WrCtlPath = ws.Path("sample.dat");
    ASSERT_TRUE(flashsim::ReadLayout(ws.Path("sample.inf").toStdString(), layout));
    ASSERT_TRUE(makeMap(ws.Path("firmware.mot"), ws.Path("expect.dat"), false));
    image = rbtest::ReadFile(ws.Path("expect.dat"));
    auto& t = Sim(0);
    ASSERT_TRUE(Run(0, ws.Path("firmware.mot")).ok) << Why();
    EXPECT_TRUE(Flash().left(image.size()) == image);
    EXPECT_EQ(t.ErasedBlocks(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(t.Violations().empty());
}

TEST_F(RomburnDownload, ProgramModeOneLeavesBootAreaAlone) {
    auto& t = Sim(1);
    ASSERT_TRUE(Run(1).ok) << Why();
    const QByteArray flash = Flash();
    // The simulated flash starts out filled with OldByte, so finding that value again shows that
    // an area was neither erased nor written.
    EXPECT_EQ(flash.left(0x2000), QByteArray(0x2000, char(flashsim::FlashTarget::OldByte)));
    EXPECT_TRUE(flash.mid(0x2000, image.size() - 0x2000) == image.mid(0x2000));
    // The erase stops with the block that holds the image's end. The rest of that block, up to
    // 7FFF, reads FF, while everything from 8000 on keeps the old firmware.
    EXPECT_EQ(flash.mid(image.size(), 0x8000 - image.size()),
              QByteArray(0x8000 - image.size(), char(0xFF)));
    EXPECT_EQ(flash.mid(0x8000), QByteArray(0x8000, char(flashsim::FlashTarget::OldByte)));
    EXPECT_EQ(t.ErasedBlocks(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Rom().EraseCount[0], 2);
    EXPECT_EQ(Rom().EraseCount[1], 1);
    // The first block goes without the block start, the second with it.
    EXPECT_EQ(t.Count(Xchg::BlockStart), 1);
    for (const auto& v : t.Violations())
        ADD_FAILURE() << v;
}

TEST_F(RomburnDownload, ProgramModeTwoWritesBootAreaToo) {
    auto& t = Sim(2);
    ASSERT_TRUE(Run(2).ok) << Why();
    const QByteArray flash = Flash();
    EXPECT_TRUE(flash.left(image.size()) == image);
    EXPECT_EQ(t.ErasedBlocks(), (std::vector<int>{0, 1, 2}));
    // The image lies in three blocks and the first goes without the block start, which leaves two.
    // Boot mode sends three for the same image.
    EXPECT_EQ(t.Count(Xchg::BlockStart), 2);
    for (const auto& v : t.Violations())
        ADD_FAILURE() << v;
}

// One fault and the error state it must leave. The text and the trace are compared in every case,
// so an empty string there would mean that an empty one is expected; only an empty detail is
// skipped.
struct FaultCase {
    const char* name;
    int mode;
    flashsim::Fault fault;
    QString text;
    QString trace;
    QString detail; // checked when not empty
};

TEST_F(RomburnDownload, InjectedFaultsEndWithTheirTextAndTrace) {
    const QString echo = ResText(512), timeout = ResText(510);
    const QString recv15 = ResText(752) + "15";
    // The sum of the first block, which the refused-sum case expects to find in the detail ahead
    // of the byte received.
    const uint8_t sum1 = BlockSum(image.left(0x2000));
    const QByteArray prog = rbtest::ReadFile(ws.Path("wrctl.dat"));
    // The complement differs from the program byte in every bit, so it can never pass for the
    // right echo. Exchanges are counted from 1, so the seventh byte is prog[6].
    const uint8_t wrong7 = uint8_t(~uchar(prog[6]));
    // The number after the exchange kind says at which occurrence the fault strikes. Silence at
    // the third chunk is reported at address 100, because two chunks of 80 hexadecimal went before
    // it. Traces read from the outer routine to the inner one, with the text of the cause last.
    const std::vector<FaultCase> cases = {
        {"header answered with NAK",
         0,
         {FaultKind::WrongEcho, Xchg::Header, 1, 0x15},
         ResText(754) + DownloadCrLf + recv15,
         "/dwLdApp/sendBlock/chrEchoB/" + echo,
         ResText(514) + " : RECV:15"},
        {"silence at the third chunk",
         0,
         {FaultKind::Silence, Xchg::Chunk, 3},
         ResText(755) + DownloadCrLf + ResText(751),
         "/dwLdApp/sendBlock/chrEchoB/RecvLB/" + timeout,
         "ADDRESS:100"},
        {"block sum refused",
         0,
         {FaultKind::Nak, Xchg::Checksum, 1},
         ResText(756) + DownloadCrLf + recv15,
         "/dwLdApp/sendBlock/chrEchoB/" + echo,
         ResText(515) + Hex(sum1) + " : RECV:15"},
        {"second block start refused",
         0,
         {FaultKind::WrongEcho, Xchg::BlockStart, 2, 0x15},
         ResText(753) + DownloadCrLf + recv15,
         "/dwLdApp/sendBlock/chrEchoB/" + echo,
         "SEND:W00 : RECV:15"},
        {"boot start answered 06",
         0,
         {FaultKind::WrongEcho, Xchg::BootStart, 1, 0x06},
         ResText(761) + DownloadCrLf + ResText(752) + "6",
         "/dwLdWrCtl/chrEchoB/" + echo,
         ""},
        {"program byte not echoed",
         0,
         {FaultKind::WrongEcho, Xchg::ProgByte, 7, wrong7},
         ResText(761) + DownloadCrLf + ResText(752) + Hex(wrong7),
         "/dwLdWrCtl/" + echo,
         "RECV:" + Hex(wrong7)},
        {"flash erase failed",
         0,
         {FaultKind::EraseFail, Xchg::EraseResult, 1},
         ResText(761) + DownloadCrLf + ResText(760),
         "/dwLdWrCtl/dwLdWrCtl/" + ResText(516),
         ""},
        {"erase command refused",
         1,
         {FaultKind::EraseFail, Xchg::EraseCmd, 1},
         ResText(767) + DownloadCrLf + recv15,
         "/dwLdErase/chrEchoB/" + echo,
         ResText(520) + " : RECV:15"},
        {"erase command unanswered",
         1,
         {FaultKind::Silence, Xchg::EraseCmd, 1},
         ResText(767) + DownloadCrLf + ResText(751),
         "/dwLdErase/chrEchoB/RecvLB/" + timeout,
         ""},
        {"first chunk refused in program mode",
         2,
         {FaultKind::Nak, Xchg::Chunk, 1},
         ResText(755) + DownloadCrLf + recv15,
         "/dwLdApp/sendBlock/chrEchoB/" + echo,
         "ADDRESS:0 : RECV:15"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new simulator, so no fault or exchange count carries over from the case
        // before.
        Sim(c.mode).AddFault(c.fault);
        const DownloadOutcome r = Run(c.mode);
        EXPECT_FALSE(r.ok);
        // The warning is expected in all these cases, even where the erase command itself was
        // refused or left unanswered. Only failures before contact with the target, or before
        // anything is sent, go without it, as later tests check.
        EXPECT_TRUE(r.eraseWarn);
        EXPECT_EQ(Rom().ErrText, c.text);
        EXPECT_EQ(Rom().ErrTrace.Trace, c.trace);
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(Rom().ErrTrace.Detail, c.detail);
        }
        EXPECT_FALSE(QFile::exists(ws.Path("app.dat")));
        port.close();
        sim->Stop();
    }
}

// The line cut at each stage of a download: the failure names the stage,
// the converted image is removed with nothing else left beside it, and a
// second download on a sound line completes.
TEST_F(RomburnDownload, LineCutAtEachStageThenASecondDownloadCompletes) {
    // Exchanges of a whole download in each mode, counted on a sound line.
    std::map<int, std::map<Xchg, int>> total;
    for (int mode : {0, 1}) {
        auto& t = Sim(mode);
        ASSERT_TRUE(Run(mode).ok) << Why();
        // Only the exchanges that the cut table places by "last" or "middle" need a total; the
        // others carry a fixed number.
        for (Xchg x : {Xchg::ProgByte, Xchg::Chunk, Xchg::Checksum})
            total[mode][x] = t.Count(x);
        port.close();
        sim->Stop();
    }
    // With at least three chunks the middle one is neither the first nor the last, so a cut there
    // really falls in the midst of writing.
    ASSERT_GT(total[0][Xchg::Chunk], 2);
    struct Cut {
        const char* stage;
        int mode;
        Xchg at;
        int nth; // 0: the last of the download; -1: the middle one
        int text;
    };
    // The same stage needs a different exchange in each mode. In boot mode the last program byte
    // is the point before the erase, while program mode has an erase command that can go
    // unanswered.
    const Cut cuts[] = {
        {"before erase", 0, Xchg::ProgByte, 0, 761},
        {"after erase", 0, Xchg::BlockStart, 1, 753},
        {"mid-write", 0, Xchg::Chunk, -1, 755},
        {"before the end", 0, Xchg::Checksum, 0, 756},
        {"before erase", 1, Xchg::EraseCmd, 1, 767},
        {"after erase", 1, Xchg::Header, 1, 754},
        {"mid-write", 1, Xchg::Chunk, -1, 755},
        {"before the end", 1, Xchg::Checksum, 0, 756},
    };
    // Taken after the sound downloads, when registry.ini already exists. Hidden files are listed
    // too, so that a leftover temporary cannot go unnoticed.
    const QStringList before = QDir(ws.Path("")).entryList(QDir::Files | QDir::Hidden);
    for (const Cut& c : cuts) {
        SCOPED_TRACE(std::string(c.stage) + (c.mode == 0 ? ", boot mode" : ", program mode"));
        int nth = c.nth;
        if (nth == 0)
            nth = total[c.mode][c.at];
        else if (nth < 0)
            nth = (total[c.mode][c.at] + 1) / 2;
        Sim(c.mode).AddFault({FaultKind::Silence, c.at, nth});
        const DownloadOutcome cut = Run(c.mode);
        EXPECT_FALSE(cut.ok);
        // Only the first line of the text is compared, as it names the stage.
        EXPECT_TRUE(Rom().ErrText.startsWith(ResText(c.text))) << Why();
        EXPECT_EQ(QDir(ws.Path("")).entryList(QDir::Files | QDir::Hidden), before);
        port.close();
        sim->Stop();

        // The target is new and has no fault, but the tool's own state is still the one the failed
        // download left. That is what this second run puts to the test.
        auto& t = Sim(c.mode);
        ASSERT_TRUE(Run(c.mode).ok) << Why();
        const QByteArray flash = Flash();
        if (c.mode == 0)
            EXPECT_TRUE(flash.left(image.size()) == image);
        else
            EXPECT_TRUE(flash.mid(0x2000, image.size() - 0x2000) == image.mid(0x2000));
        // Program mode 1 sends nothing below 2000, so its count is smaller by 0x2000 bytes.
        EXPECT_EQ(t.BytesWritten(), size_t(c.mode == 0 ? image.size() : image.size() - 0x2000));
        EXPECT_EQ(QDir(ws.Path("")).entryList(QDir::Files | QDir::Hidden), before);
        port.close();
        sim->Stop();
    }
}

TEST_F(RomburnDownload, StrayByteAndEraseJunkAreIgnored) {
    auto& t = Sim(0);
    t.AddFault({FaultKind::Stray, Xchg::Chunk, 2});
    t.AddFault({FaultKind::Stray, Xchg::ProgByte, 3});
    t.AddFault({FaultKind::Junk, Xchg::EraseResult, 1, 0x42, 5});
    // The extra bytes fall in three phases of one download: the program upload, the erase result
    // and the chunks. None of them may be taken for the answer that is awaited.
    ASSERT_TRUE(Run(0).ok) << Why();
    EXPECT_TRUE(Flash().left(image.size()) == image);
}

TEST_F(RomburnDownload, BitRateMatchOnLastTryKeepsNoOldEntries) {
    // Slower than the other tests: the last try must not miss its answer.
    testsupport::PeerClock slow(8, 0, sim);
    platform::SetClock(&slow);
    Sim(0).SetBaudMatchFrom(16);
    const bool ok = Run(0).ok;
    // The usual clock goes back before the assertion, since a failed ASSERT returns at once and
    // would leave the global clock pointing at the local one while TearDown runs.
    platform::SetClock(&clock);
    ASSERT_TRUE(ok) << Why();
    EXPECT_EQ(sim->Count(Xchg::BaudMatch), 1);
    // The failed tries before the match must leave nothing in the trace of a download that
    // succeeded, and the receive timeout must be back at its boot-mode value.
    EXPECT_TRUE(Rom().ErrTrace.empty());
    EXPECT_EQ(Rom().RecvTimeout, DownloadRun::BootTimeout);
}

TEST_F(RomburnDownload, NoBitRateMatchNeedsNoEraseWarning) {
    // With 0 the target never matches, as the count of 0 at the end confirms.
    Sim(0).SetBaudMatchFrom(0);
    const DownloadOutcome r = Run(0);
    EXPECT_FALSE(r.ok);
    // Without a matched bit rate the download never got as far as the flash, so the user is not
    // warned about erased firmware.
    EXPECT_FALSE(r.eraseWarn);
    EXPECT_EQ(Rom().ErrText, ResText(762) + "(9600 bps)" + DownloadCrLf + ResText(763));
    // The trace holds a single chain although several tries failed, so entries from earlier tries
    // must not pile up.
    EXPECT_EQ(Rom().ErrTrace.Trace,
              "/dwLdComInit/" + ResText(518) + "/chrEchoB/RecvLB/" + ResText(510));
    EXPECT_EQ(sim->Count(Xchg::BaudMatch), 0);
}

TEST_F(RomburnDownload, SilentEraseResultTimesOutAfterAllWaits) {
    testsupport::PeerClock fast(50, 0, sim);
    platform::SetClock(&fast);
    Sim(0).AddFault({FaultKind::Silence, Xchg::EraseResult, 1});
    const DownloadOutcome r = Run(0);
    platform::SetClock(&clock);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.eraseWarn);
    // Here the text is the timeout alone, without a stage line before it, unlike the erase failure
    // that the target reports itself.
    EXPECT_EQ(Rom().ErrText, ResText(751));
    EXPECT_EQ(Rom().ErrTrace.Trace, "/dwLdWrCtl/RecvLB/" + ResText(510));
}

TEST_F(RomburnDownload, DamagedImageNeverReachesThePort) {
    QByteArray bad = rbtest::ReadFile(ws.Path("app.mot"));
    // Counting from the line end, characters 2 and 3 are "S2", 4 and 5 the count, and 6 to 11 the
    // address, so character 10 is the fifth address digit. It always changes, to 1 if it was 0 and
    // to 0 otherwise, while the record sum stays as it was and no longer fits.
    bad[bad.indexOf("\r\nS2") + 10] = bad[bad.indexOf("\r\nS2") + 10] == '0' ? '1' : '0';
    rbtest::WriteFile(ws.Path("bad.mot"), bad);
    // The flash ends at FFFF, so a single byte at 10000 is enough to make the image too large.
    rbtest::WriteFile(ws.Path("big.mot"), rbtest::ReadFile(ws.Path("app.mot")) +
                                              rbtest::Rec('2', 0x10000, "\x01").toLatin1() +
                                              "\r\n");
    struct Case {
        const char* file;
        int mode;
        QString trace;
    } cases[] = {
        {"bad.mot", 0, "/readRecData/" + ResText(507)},
        {"bad.mot", 1, "/readRecData/" + ResText(507)},
        {"big.mot", 2, "/makeMap/ON ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto& t = Sim(c.mode);
        const DownloadOutcome r = Run(c.mode, ws.Path(c.file));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.eraseWarn);
        EXPECT_EQ(Rom().ErrTrace.Trace, c.trace);
        // The source is converted and checked before any traffic, so a bad file must leave the
        // line silent and the old firmware whole.
        EXPECT_EQ(t.BytesReceived(), 0u);
        port.close();
        sim->Stop();
    }
    // A missing write-control image is found before the boot loader is woken.
    auto& t = Sim(0);
    Rom().WrCtlPath = ws.Path("gone.dat");
    EXPECT_FALSE(Run(0).ok);
    EXPECT_EQ(Rom().ErrTrace.Trace, "/dwLdWrCtl/NO FILE");
    EXPECT_EQ(t.BytesReceived(), 0u);
}

// ---- images of every size the flash can hold ----

// A flash of 384 KiB in seven adjoining blocks, the user area from address 0.
const QByteArray kLargeInf =
    ": test amplifier with a large flash\r\nTransfer size byte 1024\r\nBoot-mode rate baud 9600\r\n"
    ": Flash Memory Range BLOCK 1\r\n0\r\n1FFF\r\n: Flash Memory Range BLOCK 2\r\n2000\r\n3FFF\r\n"
    ": Flash Memory Range BLOCK 3\r\n4000\r\n7FFF\r\n: Flash Memory Range BLOCK "
    "4\r\n8000\r\nFFFF\r\n"
    ": Flash Memory Range BLOCK 5\r\n10000\r\n1FFFF\r\n: Flash Memory Range BLOCK "
    "6\r\n20000\r\n3FFFF\r\n"
    ": Flash Memory Range BLOCK 7\r\n40000\r\n5FFFF\r\n: User Program Area\r\n0\r\n1FF\r\n";

// Data records that write [from, from + size) but for gaps, in shuffled
// address order, in all three data kinds; the last byte is always written.
QStringList Scattered(uint32_t from, qint64 size, unsigned seed) {
    // The generator is seeded by the caller, so a failing case can be run again with the same
    // records.
    std::mt19937 rng(seed);
    QStringList recs;
    // The longest run, 200 bytes, still fits the one-byte count with a four-byte address: 200 + 4
    // + 1 = 205.
    const int lengths[] = {64, 1, 128, 16, 200, 32, 3, 128};
    int k = 0;
    for (qint64 a = 0; a < size; ++k) {
        const qint64 n = std::min<qint64>(lengths[k % 8], size - a);
        const bool last = a + n == size;
        // Runs 5, 16, 27 and so on are left out as gaps. The final run is kept in any case,
        // because the image ends at the highest address written and must come out at exactly
        // `size` bytes.
        if (k % 11 != 5 || last) {
            QByteArray data;
            for (qint64 i = 0; i < n; ++i)
                data.append(char(rng() & 0xFF));
            const uint32_t addr = from + uint32_t(a);
            // Every fifth run is an S3 record. The others are S1 as long as their last byte lies
            // within 16 bits: 16 bytes at FFF0 end at FFFF and fit, while 17 bytes need S2.
            const char kind = k % 5 == 0 ? '3' : addr + n - 1 <= 0xFFFF ? '1' : '2';
            recs << rbtest::Rec(kind, addr, data);
        }
        a += n;
    }
    // The runs do not overlap, so the order of the records cannot change the resulting image.
    std::shuffle(recs.begin(), recs.end(), rng);
    return recs;
}

// The header record has to come first, since the converter refuses a file whose first line is not
// S0.
QByteArray SrecFile(const QStringList& data) {
    return (QStringList{rbtest::Rec('0', 0, "scattered")} + data +
            QStringList{rbtest::Rec('9', 0, "")})
               .join("\r\n")
               .toLatin1() +
           "\r\n";
}

class RomburnLargeImage : public RomburnDownload {
  protected:
    void SetUp() override {
        // The base comes first because it sets the tool's layout and `layout` from fw.inf, and
        // both are replaced below. `image` still belongs to app.mot, so tests here compare with an
        // image of their own.
        RomburnDownload::SetUp(); // the small write-control program of fw.inf
        rbtest::WriteFile(ws.Path("large.inf"), kLargeInf);
        ASSERT_TRUE(chkinfFile(ws.Path("large.inf")));
        ASSERT_TRUE(flashsim::ReadLayout(ws.Path("large.inf").toStdString(), layout));
    }
    // What the flash holds after a good download of `img` in `mode`: boot
    // mode erases every block; the program modes erase from their first
    // block (program mode 1 leaves the blocks below 2000 alone) up to the one
    // that holds the image's end. Blocks not erased keep the old firmware.
    QByteArray Expected(const QByteArray& img, int mode) const {
        QByteArray f(qsizetype(layout.end.back()) + 1, char(flashsim::FlashTarget::OldByte));
        for (size_t b = 0; b < layout.start.size(); ++b) {
            // Skipping a block also skips the end test below. For a one-byte image in program mode
            // 1 the block at 2000 is therefore still expected to be erased, though no image byte
            // falls into it.
            if (mode == 1 && layout.start[b] < 0x2000)
                continue;
            const qint64 a = layout.start[b], e = qint64(layout.end[b]) + 1;
            f.replace(a, e - a, QByteArray(e - a, char(0xFF)));
            // The last block is filled only in part: an image of 1FFFF bytes puts FFFF bytes into
            // the block at 10000, and address 1FFFF stays FF.
            if (a < img.size())
                f.replace(a, std::min<qint64>(e, img.size()) - a,
                          img.mid(a, std::min<qint64>(e, img.size()) - a));
            if (mode != 0 && e >= img.size())
                break;
        }
        return f;
    }
};

TEST_F(RomburnLargeImage, EverySizeConvertsAsSrecCatAndLandsInTheFlashInEveryMode) {
    // The sizes sit at the block edges: a single byte, one byte short of the end of block 5, one
    // byte into block 6, exactly up to the end of block 6, and the whole flash.
    const qint64 sizes[] = {1, 0x20000 - 1, 0x20000 + 1, 0x40000, 0x60000};
    for (const qint64 size : sizes) {
        SCOPED_TRACE("image of " + std::to_string(size) + " bytes");
        rbtest::WriteFile(ws.Path("big.mot"), SrecFile(Scattered(0, size, unsigned(size))));
        ASSERT_TRUE(makeMap(ws.Path("big.mot"), ws.Path("big.dat"), false)) << Why();
        const QByteArray img = rbtest::ReadFile(ws.Path("big.dat"));
        ASSERT_EQ(img.size(), size);
        // The converter is first compared with srec_cat, so that the flash is then judged against
        // an image known to be right.
        ASSERT_TRUE(img == rbtest::SrecCatImage(ws.Path("big.mot")))
            << "the image differs from srec_cat's";
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE("mode " + std::to_string(mode));
            auto& t = Sim(mode);
            ASSERT_TRUE(Run(mode, ws.Path("big.mot")).ok) << Why();
            const QByteArray flash = Flash();
            EXPECT_TRUE(flash == Expected(img, mode)) << "the flash differs from the image";
            for (const auto& v : t.Violations())
                ADD_FAILURE() << v;
            port.close();
            sim->Stop();
        }
    }
    // One byte past the flash is refused before anything is sent.
    rbtest::WriteFile(ws.Path("over.mot"), SrecFile(Scattered(0x5FFF0, 0x11, 3)));
    // The source covers 11 hexadecimal bytes from 5FFF0, so its last byte is at 60000, while the
    // flash ends at 5FFFF.
    auto& t = Sim(0);
    const DownloadOutcome r = Run(0, ws.Path("over.mot"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Rom().ErrTrace.Trace, "/makeMap/ON ERROR");
    EXPECT_EQ(t.BytesReceived(), 0u);
}

TEST_F(RomburnLargeImage, WriteControlProgramFromAddressZeroGrowsPastItsArea) {
    // The user area is 0 to 1FF; the records fill it first, then run on to
    // 5FF, so the image grows while it holds converted bytes.
    rbtest::WriteFile(ws.Path("low.sub"),
                      SrecFile(Scattered(0, 0x200, 5) + Scattered(0x200, 0x400, 6)));
    ASSERT_TRUE(makeMap2(ws.Path("low.sub"), ws.Path("low.dat"), ws.Path("large.inf"))) << Why();
    const QByteArray prog = rbtest::ReadFile(ws.Path("low.dat"));
    ASSERT_EQ(prog.size(), 0x600);
    // The user area starts at address 0, so the records need no move before srec_cat makes its
    // image.
    ASSERT_TRUE(prog == rbtest::SrecCatImage(ws.Path("low.sub")))
        << "the image differs from srec_cat's";
    Rom().WrCtlPath = ws.Path("low.dat");
    // An application of one byte is enough, since this test is about the program sent before it.
    rbtest::WriteFile(ws.Path("one.mot"), SrecFile(Scattered(0, 1, 1)));
    auto& t = Sim(0);
    ASSERT_TRUE(Run(0, ws.Path("one.mot")).ok) << Why();
    EXPECT_TRUE(rbtest::Bytes(t.WriteControlProgram()) == prog);
    EXPECT_TRUE(t.Violations().empty());
}

TEST_F(RomburnDownload, PortThatDoesNotExistShowsPlatformText) {
    rbtest::WriteFile(ws.Path("registry.ini"), "[Ports]\nCOM3=/dev/romburn-no-such-port\n");
    qputenv("SERVOSTAT_REGISTRY", ws.Path("registry.ini").toLocal8Bit());
    EXPECT_FALSE(ComOpen(port, 3));
    // This must be an assertion that ends the test, because shown[0] is read next. No simulator is
    // started here, which is why TearDown allows for none.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, ResText(603));
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Error);
    // A port that will not open is reported in a message box and adds nothing to the download
    // trace.
    EXPECT_TRUE(Rom().ErrTrace.empty());
}

} // namespace

int main(int argc, char** argv) {
    // The Qt application object is made before the tests run and lives until the last one is done.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
