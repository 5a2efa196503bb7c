// The memory monitor against the simulated amplifier on a pty: identification
// per type, reads by width with the address rules and byte selection, writes,
// refused input that sends nothing, the refresh tick and a close in the
// middle of a read.
#include "mainwinfixture.h"
#include "programfixture.h"
#include "testclocks.h"
#include "ticks.h"
#include "typing.h"

#include "link/trace.h"
#include "mainwin/debugmod.h"
#include "mainwin/version.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "sim/ampsim.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace mwtest;
using mainwin::debugmod_frm;

namespace {

// Lists and texts shown readably in failures.
std::string J(const QStringList& l) {
    return l.join(QStringLiteral(" | ")).toStdString();
}
std::string J(const QString& t) {
    return t.toStdString();
}

// A request as the amplifier must see it: SOH, the station character when
// stations are addressed, command, STX, data, ETX and the two-digit sum of
// everything after SOH.
QByteArray Frame(const QByteArray& station, const QByteArray& cmd, const QByteArray& data) {
    const QByteArray body = station + cmd + '\x02' + data + '\x03';
    unsigned sum = 0;
    // The cast keeps bytes above 7F positive where char is signed. For command "07" with data "00"
    // and no station the sum is 30 + 37 + 02 + 30 + 30 + 03 in hexadecimal, which gives CC.
    for (char c : body)
        sum += static_cast<unsigned char>(c);
    return '\x01' + body + QByteArray::number(sum & 0xFF, 16).toUpper().rightJustified(2, '0');
}

// Drives the monitor through its widgets and judges it by what the simulated amplifier logged, by
// the messages shown and by the texts in the window. StartAmp chooses the type, Open goes through
// the menus, and OpenOn does both and then forgets the identification traffic.
class MemMon : public MainWinTest {
  protected:
    void SetUp() override {
        MainWinTest::SetUp();
        mainwin::RegisterMemoryMonitor();
    }

    void TearDown() override {
        // The link trace is printed for a failed test alone, before the windows and the simulator
        // are taken down.
        if (HasFailure())
            for (const QString& l : sslink::LinkTrace::Get().lines())
                std::fprintf(stderr, "  %s\n", qPrintable(l));
        MainWinTest::TearDown();
        StopAmp();
    }

    // Also runs when nothing has been started, since StartAmp calls it first. The port is closed
    // before its other end goes away, and the clock is unhooked here because StartAmp then
    // replaces the object it points to.
    void StopAmp() {
        sslink::commun_frm::Get().Comm1().close();
        if (amp)
            amp->Stop();
        amp.reset();
        platform::SetClock(nullptr);
        sslink::LinkTrace::Get().setEnabled(false);
    }

    // The simulator of `type` on the program's port, the type's settings and texts.
    void StartAmp(int type, int variant = 0) {
        StopAmp();
        SetType(type, variant, 0);
        sslink::LinkTrace::Get().clear();
        sslink::LinkTrace::Get().setEnabled(true);
        // `amp` is still empty at this point: the clock is given the owning pointer, and the
        // simulator is put into it below.
        clock = std::make_unique<testsupport::PeerClock>(20.0, 1000.0, amp);
        platform::SetClock(clock.get());
        // The unit types and type 7 address stations, as the main caption sets.
        const bool stations = type == 7 || type == 12 || type == 13;
        sslink::Link().StaNoMode = stations ? 1 : 0;
        sim::AmpOptions o;
        o.ampType = type;
        // Both ends must agree on station mode, or one would expect a station character in the
        // frame that the other leaves out.
        o.stationMode = stations;
        amp = std::make_unique<sim::AmpSim>(o);
        QString err;
        // A failed ASSERT leaves this helper only, not the test that called it; callers notice the
        // trouble by the window or the frames they then miss.
        ASSERT_TRUE(amp->Start(&err)) << err.toStdString();
        auto& port = sslink::commun_frm::Get().Comm1();
        port.setDevice(amp->SlavePath());
        ASSERT_TRUE(port.setSettings("9600,E,8,1"));
        ASSERT_EQ(port.open(), platform::PortStatus::Ok);
    }

    // Opens the monitor as a user does: the version window, then the hidden key.
    debugmod_frm* Open() {
        if (!main)
            OpenMain();
        if (!main)
            return nullptr;
        main->show();
        Item(2, 4)->trigger();
        auto* v = qobject_cast<mainwin::version_frm*>(platform::WindowFind("version_frm"));
        if (!v)
            return nullptr;
        // The key goes to the version window's button. If no monitor is open after it, for
        // whatever reason, the cast below returns null.
        QTest::keyClick(v->Command1, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        return qobject_cast<debugmod_frm*>(platform::WindowFind("debugmod_frm"));
    }

    debugmod_frm* OpenOn(int type, int variant = 0) {
        StartAmp(type, variant);
        debugmod_frm* d = Open();
        // Identification has already sent its requests by now. Clearing the log and the messages
        // lets a test count from zero.
        if (amp)
            amp->ClearLog();
        msgs.shown.clear();
        return d;
    }

    // Requests the amplifier received, as "cmd/data"; every frame checked
    // byte for byte against its own build.
    QStringList Sent() const {
        QStringList out;
        for (const sim::LogEntry& e : amp->Log()) {
            if (e.kind != sim::LogEntry::Frame)
                continue;
            // A station below 0 in the log means that the frame carried none. Otherwise "0" is
            // expected, the one station these tests address.
            const QByteArray station = e.station < 0 ? QByteArray() : "0";
            EXPECT_EQ(e.bytes, Frame(station, e.cmd, e.data));
            out << QString::fromLatin1(e.cmd + '/' + e.data);
        }
        return out;
    }

    static void SetWidth(debugmod_frm* d, int width) {
        // The buttons stand in the order 1, 2 and 4 bytes.
        d->Option1[width == 1 ? 0 : width == 2 ? 1 : 2]->click();
    }

    // `text` put into `box` as a person does: clicked into, all selected,
    // then typed key by key, or pasted where it holds characters no key types.
    static void Put(QLineEdit* box, const QString& text) {
        testsupport::FocusOn(box);
        testsupport::KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        // Empty text needs its own branch: typing no keys would leave the selected old text in
        // place, and the test for printable characters below is true for an empty string.
        if (text.isEmpty()) {
            testsupport::KeyToFocus(Qt::Key_Delete);
        } else if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })) {
            QTest::keyClicks(QApplication::focusWidget(), text);
        } else {
            QGuiApplication::clipboard()->setText(text);
            testsupport::KeyToFocus(Qt::Key_V, Qt::ControlModifier);
        }
    }
    // `text` put into `box`, then Enter.
    static void Enter(QLineEdit* box, const QString& text) {
        Put(box, text);
        testsupport::KeyToFocus(Qt::Key_Return);
    }

    static QStringList Texts(const auto& labels) {
        QStringList out;
        for (QLabel* l : labels)
            out << l->text();
        return out;
    }

    // Declared before `amp`, so it is destroyed after it.
    std::unique_ptr<platform::Clock> clock;
    std::unique_ptr<sim::AmpSim> amp;
};

TEST_F(MemMon, OpensWithItsTextsAndDefaults) {
    debugmod_frm* d = OpenOn(1);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Memory Monitor");
    EXPECT_EQ(d->Label1[0]->text(), "Memory Monitor");
    EXPECT_EQ(d->Label1[4]->text(), d->Label1[2]->text());
    EXPECT_EQ(d->Label1[8]->text(), d->Label1[3]->text());
    EXPECT_EQ(d->Option1[0]->text(), "Byte");
    EXPECT_EQ(d->Command1[1]->text(), "Close");
    EXPECT_TRUE(d->Option1[2]->isChecked());
    EXPECT_EQ(d->Width(), 4);
    EXPECT_EQ(d->Text11->text(), "00000000");
    EXPECT_EQ(d->Text44->text(), "00000000");
    EXPECT_EQ(d->cmdRows.size(), 7u);
    EXPECT_FALSE(d->TimerRunning());
    // Opening it again brings the same window forward and identifies nothing.
    StartAmp(12);
    EXPECT_EQ(Open(), d);
    EXPECT_EQ(amp->FrameCount(), 0);
}

TEST_F(MemMon, IdentificationByType) {
    // Types 1 to 4 and 8 have no identification request. Types 5 and 7 use 07/00, the types from
    // 10 on use 02/70, and type 14 in variant 2 adds 07/01 for the second line. The simulator
    // names its type in hexadecimal, so type 12 answers T0C.
    const struct {
        int type, variant;
        QStringList sent;
        const char *line1, *line2;
    } cases[] = {
        {1, 0, {}, "", ""},
        {2, 0, {}, "", ""},
        {3, 0, {}, "", ""},
        {4, 0, {}, "", ""},
        {8, 0, {}, "", ""},
        {5, 0, {"07/00"}, "SIMAMP T05 V10 ", ""},
        {7, 0, {"07/00"}, "SIMAMP T07 V10 ", ""},
        {10, 0, {"02/70"}, "SIMAMP T0A V10 ", ""},
        {12, 0, {"02/70"}, "SIMAMP T0C V10 ", ""},
        {14, 0, {"02/70"}, "SIMAMP T0E V10 ", ""},
        {14, 2, {"02/70", "07/01"}, "SIMAMP T0E V10 ", "SIMAMP T0E OPT "},
        {15, 0, {"02/70"}, "SIMAMP T0F V10 ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " variant " << c.variant);
        StartAmp(c.type, c.variant);
        debugmod_frm* d = Open();
        ASSERT_TRUE(d);
        EXPECT_EQ(J(Sent()), J(c.sent));
        EXPECT_EQ(d->Label6->text(), c.line1);
        EXPECT_EQ(d->Label7->text(), c.line2);
        // The flag is set for types that send nothing too; it tells that identification is done,
        // not that an answer came.
        EXPECT_EQ(d->Identified, 1);
        EXPECT_TRUE(msgs.shown.isEmpty());
        // A later activation does not identify again.
        amp->ClearLog();
        // The count proves that the window really was activated again. Without it, zero frames
        // could just mean that no activation arrived.
        const int activations = d->ActivateCount();
        testsupport::ActivateChild(d);
        EXPECT_GT(d->ActivateCount(), activations);
        EXPECT_EQ(amp->FrameCount(), 0);
        // A window left open would be brought forward by the next case without identifying, and
        // its request would be missed.
        ASSERT_TRUE(platform::WindowUnload(d));
    }
}

TEST_F(MemMon, IdentificationErrorClosesTheWindow) {
    StartAmp(12);
    // Four error answers cover the request and its three resends, so the link gives up and reports
    // 0002.
    amp->PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    Open();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0002"});
    // The window is not closed within the failing call itself, so the test lets the event loop run
    // until it is gone.
    EXPECT_TRUE(QTest::qWaitFor([] { return !platform::WindowLoaded("debugmod_frm"); }, 5000));
}

// Types differ in how they treat the upper half of an address. Type 12 extends the sign of a
// 16-bit address, so 00008000 becomes FFFF8000; type 5 folds a high address down, so FFFF8000
// becomes 00008000. A byte start on type 5 is sent as typed, but the units after it are folded:
// FFFF8000 is followed by 00008001.
TEST_F(MemMon, ReadsByWidthWithAddressRulesAndByteSelection) {
    const struct {
        const char* name;
        int type, width;
        const char* typed;   // start address entered in Text11
        const char* shown;   // Text11 after Enter
        quint32 seedAt;      // simulator memory seeded there
        QByteArray seed;
        // Data are a two-digit size code and the eight-digit address. Long reads use 01; word and
        // byte reads share 00.
        QStringList sent;    // the four requests
        QStringList units;   // addresses of units 1 to 3
        // For a byte the window picks one half of what was read. With 5566 at FFFF8000, type 4
        // reading FFFF8001 shows 66, the half that belongs to the odd address.
        QStringList values;  // data of units 0 to 3
    } cases[] = {
        {"type 12 long in the on-chip area", 12, 4, "FFFF8000", "FFFF8000", 0xFFFF8000,
         QByteArray::fromHex("00112233445566778899AABBCCDDEEFF"),
         {"06/01FFFF8000", "06/01FFFF8004", "06/01FFFF8008", "06/01FFFF800C"},
         {"FFFF8004", "FFFF8008", "FFFF800C"},
         {"00112233", "44556677", "8899AABB", "CCDDEEFF"}},
        {"type 12 sign-extends 00008000", 12, 2, "00008000", "FFFF8000", 0xFFFF8000,
         QByteArray::fromHex("A1B2C3D4E5F60718"),
         {"06/00FFFF8000", "06/00FFFF8002", "06/00FFFF8004", "06/00FFFF8006"},
         {"FFFF8002", "FFFF8004", "FFFF8006"},
         {"A1B2", "C3D4", "E5F6", "0718"}},
        {"type 12 lower case is upper-cased", 12, 2, "0000012a", "0000012A", 0x12A,
         QByteArray::fromHex("1234"),
         {"06/000000012A", "06/000000012C", "06/000000012E", "06/0000000130"},
         {"0000012C", "0000012E", "00000130"},
         {"1234", "0000", "0000", "0000"}},
        {"type 5 word folds high addresses", 5, 2, "FFFF8000", "00008000", 0x8000,
         QByteArray::fromHex("0102030405060708"),
         {"06/0000008000", "06/0000008002", "06/0000008004", "06/0000008006"},
         {"00008002", "00008004", "00008006"},
         {"0102", "0304", "0506", "0708"}},
        {"type 5 byte keeps the text, units fold", 5, 1, "FFFF8000", "FFFF8000", 0xFFFF8000,
         QByteArray::fromHex("A1"),
         {"06/00FFFF8000", "06/0000008001", "06/0000008002", "06/0000008003"},
         {"00008001", "00008002", "00008003"},
         {"A1", "00", "00", "00"}},
        {"type 2 byte: the low half of every word", 2, 1, "00001000", "00001000", 0x1000,
         QByteArray::fromHex("11223344"),
         {"06/0000001000", "06/0000001001", "06/0000001002", "06/0000001003"},
         {"00001001", "00001002", "00001003"},
         {"11", "22", "33", "44"}},
        {"type 12 byte: odd and even halves", 12, 1, "00001000", "00001000", 0x1000,
         QByteArray::fromHex("11223344"),
         {"06/0000001000", "06/0000001001", "06/0000001002", "06/0000001003"},
         {"00001001", "00001002", "00001003"},
         {"11", "22", "33", "44"}},
        {"type 4 byte: odd and even halves, no normalising", 4, 1, "FFFF8001", "FFFF8001",
         0xFFFF8000, QByteArray::fromHex("5566"),
         {"06/00FFFF8001", "06/0000008002", "06/0000008003", "06/0000008004"},
         {"00008002", "00008003", "00008004"},
         {"66", "00", "00", "00"}},
        {"type 12 long just below the top", 12, 4, "FFFFFFF0", "FFFFFFF0", 0xFFFFFFFC,
         QByteArray::fromHex("CAFEF00D"),
         {"06/01FFFFFFF0", "06/01FFFFFFF4", "06/01FFFFFFF8", "06/01FFFFFFFC"},
         {"FFFFFFF4", "FFFFFFF8", "FFFFFFFC"},
         {"00000000", "00000000", "00000000", "CAFEF00D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        debugmod_frm* d = OpenOn(c.type);
        ASSERT_TRUE(d);
        // The memory is filled before Enter starts the refresh, so the first tick already finds
        // the data.
        ASSERT_TRUE(amp->SetMemory(0, c.seedAt, c.seed));
        SetWidth(d, c.width);
        EXPECT_EQ(d->Width(), c.width);
        Enter(d->Text11, c.typed);
        EXPECT_EQ(J(d->Text11->text()), J(c.shown));
        amp->ClearLog();
        ASSERT_TRUE(testsupport::Ticks(d->Timer1));
        EXPECT_TRUE(d->TimerRunning());
        EXPECT_EQ(J(Sent().mid(0, 4)), J(c.sent)); // monitor 2 reads after it
        EXPECT_EQ(J(Texts(d->Label2)), J(c.units));
        EXPECT_EQ(J(Texts(d->Label3)), J(c.values));
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
        ASSERT_TRUE(platform::WindowUnload(d));
    }
}

TEST_F(MemMon, RefreshTickReadsBothMonitorsAndStopsOnAFailedRead) {
    debugmod_frm* d = OpenOn(12);
    ASSERT_TRUE(d);
    amp->SetMemory(0, 0x2000, QByteArray::fromHex("0A0B0C0D"));
    // Text22 is filled without Enter. The single Enter in Text11 below starts the refresh for both
    // monitors.
    Put(d->Text22, "00002000");
    Enter(d->Text11, "00001000");
    ASSERT_TRUE(d->TimerRunning());
    amp->ClearLog();
    // Ticks that fall due during the exchanges are skipped: eight requests
    // a tick, in order.
    ASSERT_TRUE(testsupport::Ticks(d->Timer1));
    const QStringList sent = Sent();
    ASSERT_GE(sent.size(), 8);
    // More than one tick may have run, so the count is checked as a multiple of eight: four units
    // for each of the two monitors.
    EXPECT_EQ(sent.size() % 8, 0);
    EXPECT_EQ(sent[0], "06/0100001000");
    EXPECT_EQ(sent[4], "06/0100002000");
    // The last request is unit 3 of monitor 2: 2000 + 3 * 4 = 200C.
    EXPECT_EQ(sent[7], "06/010000200C");
    EXPECT_EQ(d->Label5[0]->text(), "0A0B0C0D");
    EXPECT_TRUE(d->TimerRunning());

    // A read that fails stops at that unit and stops the timer; the data
    // keep their old values, the addresses already show the new ones.
    Enter(d->Text22, "00003000");
    amp->ClearLog();
    // The empty faults let the four reads of monitor 1 pass untouched. The next four answers are
    // errors and hit the first unit of monitor 2 together with its resends.
    amp->PushFault({}, 4);
    amp->PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    ASSERT_TRUE(testsupport::Ticks(d->Timer1));
    EXPECT_FALSE(d->TimerRunning());
    EXPECT_EQ(msgs.Numbers(), QStringList{"0002"});
    // The last resend is not waited for: let the amplifier take it in.
    EXPECT_TRUE(amp->WaitFrames(4 + 4, 60000));
    EXPECT_EQ(Sent().size(), 4 + 4) << "monitor 1 read, monitor 2 stops at its first unit";
    // Label4[0] belongs to unit 1, as the address of unit 0 is the text field itself: 3000 + 4 =
    // 3004.
    EXPECT_EQ(d->Label4[0]->text(), "00003004");
    EXPECT_EQ(d->Label5[0]->text(), "0A0B0C0D");
}

// Text of the wrong form gives 0014; a start address that leaves no room for four units gives
// 0372. Long units from FFFFFFF4 would put the last at FFFFFFF4 + C, past the top. An address
// below 80000000 may not cross into the upper half either: 7FFFFFF8 + C is refused. Word address
// 0000FFFA fails once it has become FFFFFFFA.
TEST_F(MemMon, RefusedInputSendsNothing) {
    const struct {
        const char* name;
        int type, width;
        const char *text11, *text22, *text33, *text44;
        int action; // 0 Enter in Text11, 1 read monitor 1, 2 Enter in Text33, 3 Enter in Text44, 4 write
        const char* message;
    } cases[] = {
        {"seven digits", 12, 4, "0000100", "00000000", "", "", 0, "0014"},
        {"nine digits", 12, 4, "000010000", "00000000", "", "", 0, "0014"},
        {"not hexadecimal", 12, 4, "0000100G", "00000000", "", "", 0, "0014"},
        {"frame characters", 12, 4, "000\x03" "1000", "00000000", "", "", 0, "0014"},
        {"a blank", 2, 2, "0000 100", "00000000", "", "", 0, "0014"},
        {"Text22 stops monitor 1 too", 12, 4, "00001000", "0000100", "", "", 1, "0014"},
        {"last long unit past the top", 12, 4, "FFFFFFF4", "00000000", "", "", 0, "0372"},
        {"folded word past the top", 12, 2, "0000FFFA", "00000000", "", "", 0, "0372"},
        {"type 5 word past the top", 5, 2, "7FFFFFFC", "00000000", "", "", 0, "0372"},
        {"Text22 without room stops monitor 1 too", 12, 4, "00000000", "7FFFFFF8", "", "", 1, "0372"},
        {"write address short", 12, 2, "00000000", "00000000", "0000100", "1234", 2, "0014"},
        {"write address by button", 12, 2, "00000000", "00000000", "0000100x", "1234", 4, "0014"},
        {"write value too long for a byte", 12, 1, "00000000", "00000000", "00001000", "5A5A", 4,
         "0014"},
        {"write value not hexadecimal", 12, 2, "00000000", "00000000", "00001000", "12G4", 4,
         "0014"},
        {"write value with a frame character", 12, 2, "00000000", "00000000", "00001000",
         "12\x02" "4", 3, "0014"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        debugmod_frm* d = OpenOn(c.type);
        ASSERT_TRUE(d);
        // The width decides how long a value may be: "5A5A" is refused because the byte width is
        // set.
        SetWidth(d, c.width);
        // All four fields are filled without Enter, so nothing is checked or sent until the action
        // of the case.
        Put(d->Text22, c.text22);
        Put(d->Text33, c.text33);
        Put(d->Text44, c.text44);
        Put(d->Text11, c.text11);
        switch (c.action) {
        case 0: Enter(d->Text11, c.text11); break;
        case 1: // Enter in Text11 starts the refresh; its tick reads both
            Enter(d->Text11, c.text11);
            // Both start addresses are checked before the first frame, so a bad Text22 also keeps
            // monitor 1 from reading its own valid address.
            EXPECT_TRUE(testsupport::Ticks(d->Timer1));
            break;
        case 2: Enter(d->Text33, c.text33); break;
        case 3: Enter(d->Text44, c.text44); break;
        case 4: QTest::mouseClick(d->Command1[0], Qt::LeftButton); break;
        }
        EXPECT_EQ(J(msgs.Numbers()), J(QStringList{c.message}));
        EXPECT_EQ(amp->FrameCount(), 0);
        EXPECT_FALSE(d->TimerRunning());
        ASSERT_TRUE(platform::WindowUnload(d));
    }
}

// The request is 86/ with a size code of 00, 01 or 02 for byte, word and long, the address, and
// the value. A byte is padded to four digits, so 5A at 00001000 goes out as 00 00001000 005A.
// Addresses follow the same rules as for reading, and lower-case digits are sent in upper case.
TEST_F(MemMon, WritesOneUnitByWidth) {
    const struct {
        const char* name;
        int type, width;
        const char *address, *value;
        const char* sent;
        quint32 at;
        QByteArray memory;
    } cases[] = {
        {"byte", 12, 1, "00001000", "5A", "86/000000100000" "5A", 0x1000, QByteArray::fromHex("5A")},
        {"word, sign-extended", 12, 2, "00008000", "beef", "86/01FFFF8000BEEF", 0xFFFF8000,
         QByteArray::fromHex("BEEF")},
        {"long, folded", 5, 4, "FFFF8000", "DEADBEEF", "86/0200008000DEADBEEF", 0x8000,
         QByteArray::fromHex("DEADBEEF")},
        {"byte on an older type", 2, 1, "FFFF8001", "C3", "86/00FFFF800100C3", 0xFFFF8001,
         QByteArray::fromHex("C3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        debugmod_frm* d = OpenOn(c.type);
        ASSERT_TRUE(d);
        SetWidth(d, c.width);
        Enter(d->Text33, c.address);
        Enter(d->Text44, c.value);
        EXPECT_EQ(amp->FrameCount(), 0) << "Enter in the value field does not write";
        QTest::mouseClick(d->Command1[0], Qt::LeftButton);
        EXPECT_EQ(J(Sent()), J(QStringList{c.sent}));
        // Reading the simulator's memory back shows that the value landed at the adjusted address,
        // not the typed one.
        EXPECT_EQ(amp->GetMemory(0, c.at, int(c.memory.size())), c.memory);
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
        ASSERT_TRUE(platform::WindowUnload(d));
    }
}

TEST_F(MemMon, WriteRefusedByTheAmplifierKeepsTheWindow) {
    debugmod_frm* d = OpenOn(12);
    ASSERT_TRUE(d);
    amp->PushFault({sim::FaultKind::ErrorLetter, 'D'}, 4);
    // The fields keep the values the window opened with, which are enough for a write to go out.
    // Unlike a failed identification, a refused write leaves the window open.
    QTest::mouseClick(d->Command1[0], Qt::LeftButton);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0002"});
    EXPECT_TRUE(platform::WindowLoaded("debugmod_frm"));
}

TEST_F(MemMon, CloseDuringAReadStopsIt) {
    debugmod_frm* d = OpenOn(12);
    ASSERT_TRUE(d);
    Enter(d->Text11, "00001000");
    amp->ClearLog();
    // The close arrives while the next tick's first unit waits for its reply.
    testsupport::AtFirstWait close(*amp, [b = QPointer<QPushButton>(d->Command1[1])] {
        // The QPointer turns null if the button is destroyed first, so a late call does nothing.
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
    });
    EXPECT_TRUE(testsupport::Ticks(d->Timer1));
    // One frame is the first unit's request; the other seven of the tick are given up, and without
    // a message, since closing is no error.
    EXPECT_EQ(amp->FrameCount(), 1);
    EXPECT_FALSE(platform::WindowLoaded("debugmod_frm"));
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(MemMon, CommandTableWithoutTheRowsItNeeds) {
    // Every type shares one block; `rows` are the memory group's rows.
    const auto table = [this](int rows) {
        QByteArray dat;
        // Eight pairs, one more than the seven rows the window holds, so that table(8) can
        // overfill it.
        const char* codes[8][2] = {{"06", "00"}, {"06", "01"}, {"86", "00"}, {"86", "01"},
                                   {"86", "02"}, {"07", "00"}, {"07", "01"}, {"07", "02"}};
        dat += "1001 03 00  9 -    \r\n";
        for (int i = 0; i < rows; ++i)
            dat += QByteArray("37") + QByteArray::number(i + 1).rightJustified(2, '0') + ' ' +
                   codes[i][0] + ' ' + codes[i][1] + " 13 -    \r\n";
        QByteArray idx;
        for (int t = 1; t <= 15; ++t)
            idx += QByteArray("    1 ") + QByteArray::number(rows + 1).rightJustified(5) + "\r\n";
        folder.Write("command.dat", dat);
        folder.Write("command.idx", idx);
    };

    // No group at all: said at load; a read is refused before any frame.
    StartAmp(1);
    // The tables have to be in place before Open, as the window reads them when it loads.
    table(0);
    debugmod_frm* d = Open();
    ASSERT_TRUE(d);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    msgs.shown.clear();
    Enter(d->Text11, "00001000");
    EXPECT_TRUE(testsupport::Ticks(d->Timer1));
    EXPECT_EQ(msgs.Numbers(), QStringList{"0371"});
    EXPECT_FALSE(d->TimerRunning());
    QTest::mouseClick(d->Command1[0], Qt::LeftButton);
    EXPECT_EQ(amp->FrameCount(), 0);
    ASSERT_TRUE(platform::WindowUnload(d));

    // Type 5 identifies with row 5, which a block of five rows lacks.
    StartAmp(5);
    // Rows count from 0, so row 5 is the sixth pair, 07 00. A block of five ends with row 4, and
    // the identification is refused before a frame is built.
    table(5);
    msgs.shown.clear();
    Open();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0371"});
    EXPECT_EQ(amp->FrameCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([] { return !platform::WindowLoaded("debugmod_frm"); }, 5000));

    // More rows than the window holds: the load fails and the window goes
    // at its activation, having sent nothing.
    StartAmp(5);
    table(8);
    msgs.shown.clear();
    Open();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_EQ(amp->FrameCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([] { return !platform::WindowLoaded("debugmod_frm"); }, 5000));
}

TEST_F(MemMon, ErrorEscapingATickStopsTheTimer) {
    debugmod_frm* d = OpenOn(12);
    ASSERT_TRUE(d);
    // A message the file lacks cannot be shown: the handler's trap reports it.
    QFile f(folder.File("message.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    // Renaming the entry makes message 0372 impossible to find. Showing it then raises an error
    // inside the handler, which surfaces as 0039.
    text.replace("0372 ", "0999 ");
    folder.Write("message.dat", text);
    // Text11 typed without Enter, the refresh started from Text22: the tick
    // finds Text11's last unit past the top.
    Put(d->Text11, "FFFFFFF8");
    Enter(d->Text22, "00000000");
    ASSERT_TRUE(d->TimerRunning());
    msgs.shown.clear();
    amp->ClearLog();
    EXPECT_TRUE(testsupport::Ticks(d->Timer1));
    EXPECT_EQ(J(msgs.Numbers()), J(QStringList{"0039"}));
    // The timer must stop on this path too, or the same error would return with the next tick.
    EXPECT_FALSE(d->TimerRunning());
    EXPECT_EQ(amp->FrameCount(), 0);
}

// Types 10 and 12 extend the sign of a 16-bit address at any width: 0000FFFF becomes FFFFFFFF,
// while 00010000 is too large to be one. Types 5 and 6 fold addresses from 80000000 up for words
// and longs, keeping the low half with its top bit set, so 80000000 becomes 00008000. The byte
// width on type 5, types 1, 4 and 8, and text of seven digits come back unchanged.
TEST(MemAddr, DatamodByTypeAndWidth) {
    using mainwin::memaddr::Datamod;
    const struct {
        int type, width;
        const char *in, *out;
    } cases[] = {
        {12, 4, "00008000", "FFFF8000"}, {12, 1, "0000FFFF", "FFFFFFFF"},
        {12, 2, "00007FFF", "00007FFF"}, {12, 2, "00010000", "00010000"},
        {10, 4, "80001234", "80001234"}, {5, 2, "FFFF8000", "00008000"},
        {5, 4, "80000000", "00008000"},  {6, 4, "9ABCDEF0", "0000DEF0"},
        {7, 2, "7FFFFFFF", "7FFFFFFF"},  {5, 1, "FFFF8000", "FFFF8000"},
        {1, 4, "FFFF8000", "FFFF8000"},  {4, 2, "00008000", "00008000"},
        {8, 4, "80000000", "80000000"},  {12, 4, "0000800", "0000800"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Datamod(c.in, c.width, c.type), c.out) << c.type << " " << c.width << " " << c.in;
}

// The address is start + k * width, adjusted to the type. For type 5 words, 90001234 + 2 * 2 is
// 90001238, which folds to 00009238. The result may reach the top but not pass it: byte 3 from
// FFFFFFFC is FFFFFFFF, from FFFFFFFD it is refused. 7FFFFFFF is a limit of the same kind for
// addresses that start below it.
TEST(MemAddr, UnitAddressesAndTheTop) {
    using mainwin::memaddr::UnitAddress;
    const struct {
        int type, width;
        quint32 start;
        int k;
        bool ok;
        quint32 out;
    } cases[] = {
        {12, 4, 0xFFFF8000, 3, true, 0xFFFF800C}, {12, 4, 0xFFFFFFF0, 3, true, 0xFFFFFFFC},
        {12, 4, 0xFFFFFFF4, 3, false, 0},         {12, 1, 0xFFFFFFFC, 3, true, 0xFFFFFFFF},
        {12, 1, 0xFFFFFFFD, 3, false, 0},         {12, 2, 0x7FFFFFF8, 3, true, 0x7FFFFFFE},
        {5, 1, 0xFFFF8000, 1, true, 0x00008001},  {5, 2, 0x90001234, 2, true, 0x00009238},
        {2, 2, 0x7FFFFFFA, 3, false, 0},         {2, 2, 0x7FFFFFF8, 3, true, 0x7FFFFFFE},
    };
    for (const auto& c : cases) {
        quint32 out = 0;
        const bool ok = UnitAddress(c.start, c.k, c.width, c.type, out);
        EXPECT_EQ(ok, c.ok) << c.type << " " << std::hex << c.start;
        // A refused address has no result to compare, so `out` is looked at only when success was
        // both expected and reported.
        if (ok && c.ok) {
            EXPECT_EQ(out, c.out) << c.type << " " << std::hex << c.start;
        }
    }
}

} // namespace
