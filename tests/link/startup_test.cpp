// The start-up against a copy of the system folder, a registry file and the
// simulated amplifier on a pty (COMn mapped to its slave path through the
// registry file): registry and read failures, port open and search, the
// first window, the re-entry's order and the splash wait.
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/settings.h"
#include "link/startup.h"
#include "testclocks.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "scriptedpresenter.h"
#include "sim/ampsim.h"
#include "sysfolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace sslink;

namespace {

// Fixture that gives each test its own registry file, system folder copy, recorded message boxes
// and clock. A test prepares files with SetReg(), Sysfix() or folder.Write(), starts the simulator
// if a port is to open, calls Main(), and then checks the boxes, the hook names in calls, and the
// Link() and Sys() state.
class Startup : public ::testing::Test {
  protected:
    // Must stay repeatable within one test: the registry failure test calls it again for each case
    // to restore the value the case before it removed or replaced. It does not clear calls or the
    // recorded boxes, so such a caller does that itself.
    void SetUp() override {
        // Link(), Sys(), the hooks and the port outlive a single test, so what an earlier test
        // left in them has to go before Main() runs.
        Link().Reset();
        Sys().Reset();
        MainHooks().Reset();
        Port().close();
        ini_ = regDir_.path() + "/registry.ini";
        // Main() finds the registry file through this variable, while SetReg(), RemoveReg() and
        // MapPort() write to the same file through ini_.
        qputenv("SERVOSTAT_REGISTRY", ini_.toLocal8Bit());
        SetReg("SystemFilePath", folder.Path());
        SetReg("SystemFontName", "Sans Serif");
        SetReg("UserCorp", "Acme Drives");
        SetReg("UserName", "J. Smith");
        SetReg("Language", "US");
        // No COM port of this machine may answer: each maps to a missing device.
        for (int n = 1; n <= 10; ++n)
            MapPort(n, regDir_.path() + QStringLiteral("/absent/tty%1").arg(n));
        // amp_ is still null here. A test that needs the amplifier fills it later through
        // StartAmp(), so the clock is created before its peer exists.
        clock_ = std::make_unique<testsupport::PeerClock>(200.0, 1000.0, amp_);
        platform::SetClock(clock_.get());
        // The outer lambda takes the hook's name and returns the hook itself, which appends that
        // name to calls. The name is held as a bare pointer, which suits the string literals
        // passed below. The order in calls is thus the order in which Main() ran the hooks.
        auto record = [this](const char* name) { return [this, name] { calls << name; }; };
        MainHooks().ShowSplash = record("ShowSplash");
        MainHooks().UnloadSplash = record("UnloadSplash");
        MainHooks().ResetTables = record("ResetTables");
        MainHooks().ShowMain = record("ShowMain");
        MainHooks().MainFormLoad = record("MainFormLoad");
    }

    // Undoes whatever points into the fixture before its members are destroyed: form table entries
    // and hooks capture this, and the platform holds a raw pointer to clock_. The port is closed
    // before the simulator at its other end stops.
    void TearDown() override {
        FormTableReset();
        Port().close();
        // Null in tests that run without an amplifier, such as the registry failures and the
        // search that finds no port.
        if (amp_)
            amp_->Stop();
        platform::SetClock(nullptr);
        MainHooks().Reset();
        qunsetenv("SERVOSTAT_REGISTRY");
    }

    // The same port object that Main() opens, so a test sees its real state and settings and can
    // close it as the settings window would.
    static platform::SerialPort& Port() { return commun_frm::Get().Comm1(); }

    // Each call opens the file anew and syncs, so the value is on disk before Main() reads it.
    // QVariant lets a test store something other than a string.
    void SetReg(const QString& name, const QVariant& v) {
        QSettings s(ini_, QSettings::IniFormat);
        s.setValue("CurrentVersion/" + name, v);
        s.sync();
    }
    // Deletes the key instead of storing an empty text, so the start-up meets a missing value.
    void RemoveReg(const QString& name) {
        QSettings s(ini_, QSettings::IniFormat);
        s.remove("CurrentVersion/" + name);
        s.sync();
    }
    // A later mapping for the same number replaces the earlier one. StartAmp() relies on this to
    // put the simulator in place of the missing device entered by SetUp().
    void MapPort(int n, const QString& device) {
        QSettings s(ini_, QSettings::IniFormat);
        s.setValue(QStringLiteral("Ports/COM%1").arg(n), device);
        s.sync();
    }

    // Starts the simulated amplifier and maps COMn to it.
    void StartAmp(int comNo, int type = 10, bool stationMode = false) {
        sim::AmpOptions o;
        o.ampType = type;
        o.stationMode = stationMode;
        // Replaces a simulator from an earlier call, if there is one. The type given here is the
        // simulator's own; the type the program believes in comes from "sysfix.dat", and some
        // tests let the two differ.
        amp_ = std::make_unique<sim::AmpSim>(o);
        QString err;
        ASSERT_TRUE(amp_->Start(&err)) << err.toStdString();
        MapPort(comNo, amp_->SlavePath());
    }

    // Writes the six lines of "sysfix.dat" in the order the start-up reads them: type, baud
    // record, port, parameter flag, station mode, model variant. Each is two digits and CR LF, so
    // Sysfix(12, 1, 3, 0, 1, 0) gives 12, 01, 03, 00, 01, 00, and line n starts at byte 4 * (n -
    // 1).
    void Sysfix(int type, int baud, int port, int flag = 0, int staMode = 0, int variant = 0) {
        QByteArray b;
        for (int v : {type, baud, port, flag, staMode, variant})
            b += QByteArray::number(v).rightJustified(2, '0') + "\r\n";
        folder.Write("sysfix.dat", b);
    }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
    // Names of the hooks run so far, oldest first. It grows across several Main() calls in one
    // test unless the test clears it.
    QStringList calls;
    QTemporaryDir regDir_;
    QString ini_;
    // The platform keeps only a raw pointer to this clock, so TearDown() withdraws it before the
    // fixture dies.
    std::unique_ptr<platform::Clock> clock_;
    std::unique_ptr<sim::AmpSim> amp_;
};

// Takes away one required registry value at a time and expects the same "0005" box and the
// program's end for each, before any hook runs or "sysfix.dat" is read.
TEST_F(Startup, RegistryFailureShows0005AndEnds) {
    const struct {
        const char* name;
        // True stores the value as a byte array, which QSettings writes to the INI file in its own
        // @ByteArray form. The key then exists but does not read back as a string, and must fail
        // like a missing one.
        bool nonString;
    } cases[] = {
        {"SystemFilePath", false}, // no folder: the box still comes, with its fixed text
        {"SystemFontName", false}, {"UserCorp", false}, {"UserName", false},
        {"Language", false},       {"Language", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the value spoiled by the case before, so that exactly one is wrong in each
        // round.
        SetUp();
        if (c.nonString)
            SetReg(c.name, QByteArray("US"));
        else
            RemoveReg(c.name);
        boxes.shown.clear();
        calls.clear();
        EXPECT_EQ(Main(), MainResult::End);
        // ASSERT rather than EXPECT, because the checks below index shown[0].
        ASSERT_EQ(boxes.Numbers(), QStringList{"0005"});
        // The box says which value of which file is wanted, what names
        // another file, and what makes the settings.
        for (const QString& part :
             {QStringLiteral("CurrentVersion/") + c.name, ini_,
              QStringLiteral("SERVOSTAT_REGISTRY"), QStringLiteral("./scripts/run")})
            EXPECT_TRUE(boxes.shown[0].text.contains(part))
                << part.toStdString() << " in: " << boxes.shown[0].text.toStdString();
        EXPECT_EQ(boxes.shown[0].style, 48);
        EXPECT_TRUE(calls.isEmpty()) << "nothing is read or shown after a registry failure";
        EXPECT_EQ(Sys().AmpType, 0);
    }
}

// Runs a complete first start for type 12 with station mode and checks what each step leaves in
// Sys() and Link(), then sends a frame to prove that the opened port really leads to the
// simulator.
TEST_F(Startup, FirstRunOnTheSimulatorOfAMultiAxisUnit) {
    StartAmp(3, 12, true);
    Sysfix(12, 1, 3, 0, 1, 0);
    folder.Write("stafix.dat", "01 02 03 04 05 06\r\n05\r\n");
    // Leftover values are planted from here on, so that the checks for empty, "-1", 0 and -1 below
    // prove that Main() wrote them and did not merely find them.
    Sys().UserFilePath = "old.prm";
    Sys().ParaBusy = {1, 1, 1, 1};
    Sys().ActStation = "3";
    Sys().HighMoniSave[7][3][4] = "kept from before";
    Sys().MultiMoniTbl[8][15].No = 4;
    Sys().MultiMoniTbl13[0][0].Text[0] = "kept from before";

    ASSERT_EQ(Main(), MainResult::GoOn);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    // MainFormLoad is absent: a first run does not call it, while a re-entry does.
    EXPECT_EQ(calls, QStringList({"ShowSplash", "UnloadSplash", "ResetTables", "ShowMain"}));

    const SysState& s = Sys();
    EXPECT_EQ(Link().SysPath, folder.Path());
    EXPECT_EQ(s.UserCorpStr, "Acme Drives");
    EXPECT_EQ(s.LangName, "US");
    EXPECT_EQ(s.AmpType, 12);
    EXPECT_EQ(s.ParaClass, "N");
    EXPECT_EQ(Link().StaNoMode, 1);
    EXPECT_EQ(s.DispTextFile, "disp12.dat");
    EXPECT_EQ(s.StafixLine, "01 02 03 04 05 06");
    EXPECT_EQ(s.StaLineNo, 3);
    EXPECT_EQ(s.UnitStaNo, "05");
    EXPECT_EQ(s.GroupTitle[44], "Station Setting");
    EXPECT_EQ(s.BtnText[2], "Cancel");
    EXPECT_EQ(s.StaCapText2, "Unit");
    EXPECT_EQ(s.AxisCapText, "Axis");
    EXPECT_EQ(s.ParaIdxFile, "prmi1200.dat");
    EXPECT_EQ(s.ParaDefFile, "prmd1200.dat");
    EXPECT_EQ(s.MoniIdxFile, "moni1200.dat");
    EXPECT_EQ(s.FuncDevIFile, "fdi120.dat");
    EXPECT_EQ(s.HelpNo, 31) << "the unit station's parameters 0 to 31 have help pages";
    EXPECT_EQ(s.HelpNo2, 63) << "and the axes' parameters 0 to 63";
    EXPECT_EQ(s.SpeedUnit[2], "deg/min");
    EXPECT_EQ(s.FeedUnit[1], "inch/min");
    EXPECT_EQ(s.UserFilePath, "");
    EXPECT_EQ(s.ActStation, "-1");
    EXPECT_EQ(s.PicPath, folder.Path());
    EXPECT_EQ(s.ParaBusy, (std::array<int, 4>{0, 0, 0, 0}));
    // The monitors' remembered item choices are emptied on the first run.
    EXPECT_EQ(s.HighMoniSave[7][3][4], "");
    EXPECT_EQ(s.MultiMoniTbl[8][15].No, -1);
    EXPECT_EQ(s.MultiMoniTbl13[0][0].Text[0], "");

    // The port is the simulator's, with the settings of baud record 1.
    EXPECT_EQ(Link().OfflineFlag, 0);
    ASSERT_TRUE(Port().isOpen());
    EXPECT_EQ(Port().settings(), "9600,E,8,1");
    // An open port alone could be the wrong device. The frame arriving at the simulator shows that
    // COM3 was resolved through the registry file.
    SendCmd("05", "1A");
    EXPECT_TRUE(amp_->WaitFrames(1, 60000));
}

// Starts the program once for each kind listed in the folder, so a kind whose text or parameter
// files are missing or unreadable shows up under its own name.
TEST_F(Startup, EveryShippedKindStartsCleanly) {
    // One simulator of the default type 10 serves all kinds; only "sysfix.dat" changes between
    // rounds.
    StartAmp(1);
    const QList<KindRec> kinds = ReadKinds(folder.Path());
    // With an empty list the loop would check nothing and the test would still pass.
    ASSERT_FALSE(kinds.isEmpty());
    for (const KindRec& k : kinds) {
        SCOPED_TRACE(k.name.toStdString());
        // Types 12 and 13 are given station mode 1 and are the ones expected to have an axis
        // caption.
        const bool multi = k.type == 12 || k.type == 13;
        Sysfix(k.type, 1, 1, 0, multi ? 1 : 0, k.variant);
        Sys().Reset();
        calls.clear();
        ASSERT_EQ(Main(), MainResult::GoOn);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
        EXPECT_EQ(calls.last(), "ShowMain");
        // The type is padded to two digits: type 1 gives "disp01.dat".
        EXPECT_EQ(Sys().DispTextFile, QStringLiteral("disp%1.dat").arg(k.type, 2, 10, QChar('0')));
        EXPECT_FALSE(Sys().ParaDefFile.isEmpty());
        EXPECT_FALSE(Sys().GroupTitle[1].isEmpty());
        EXPECT_EQ(Sys().AxisCapText.isEmpty(), !multi);
    }
}

// Checks which field of the first "stafix.dat" line each type uses: 10 the first, 1, 8 and 11 the
// second, and 12 to 15 the third to the sixth.
TEST_F(Startup, StationFieldOfEachType) {
    folder.Write("stafix.dat", "01 02 03 04 05 06\r\n");
    const struct {
        int type;
        int staLineNo;
    } cases[] = {{10, 1}, {11, 2}, {1, 2}, {8, 2}, {12, 3}, {13, 4}, {14, 5}, {15, 6}};
    StartAmp(1);
    for (const auto& c : cases) {
        Sysfix(c.type, 1, 1);
        // Set anew each round. The file has no second line, so Main() has no unit station to read
        // and must not blank the old one.
        Sys().UnitStaNo = "kept";
        ASSERT_EQ(Main(), MainResult::GoOn) << c.type;
        EXPECT_EQ(Sys().StaLineNo, c.staLineNo) << c.type;
        EXPECT_EQ(Sys().UnitStaNo, "kept") << "a one-line file leaves the unit station";
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Startup, SettingsLinesWithoutANumberReadAsZero) {
    StartAmp(1);
    folder.Write("sysfix.dat", "10\r\n01\r\n01\r\nxx\r\n\r\n 1\r\n");
    folder.Write("stafix.dat", "");
    Sys().ParaFlag = 5;
    Sys().StafixLine = "kept";
    Sys().StaLineNo = 7;
    ASSERT_EQ(Main(), MainResult::GoOn);
    EXPECT_EQ(Sys().ParaFlag, 0);
    EXPECT_EQ(Sys().ParaClass, "N");
    EXPECT_EQ(Link().StaNoMode, 0);
    EXPECT_EQ(Sys().ModelVariant, 1);
    // An empty "stafix.dat" leaves the station as it was.
    EXPECT_EQ(Sys().StafixLine, "kept");
    EXPECT_EQ(Sys().StaLineNo, 7);
}

TEST_F(Startup, FolderGetsExactlyOneTrailingSeparator) {
    StartAmp(1);
    Sysfix(10, 1, 1);
    QString bare = folder.Path();
    // Drops the separator that Path() ends with, giving a base to which none, one or two are
    // added. Each form must come out as the base plus a single "/".
    bare.chop(1);
    for (const QString& given : {bare, bare + "/", bare + "//"}) {
        SetReg("SystemFilePath", given);
        ASSERT_EQ(Main(), MainResult::GoOn) << given.toStdString();
        EXPECT_EQ(Link().SysPath, bare + "/") << given.toStdString();
    }
}

// The off-line message names the device and why it did not open.
TEST_F(Startup, ConfiguredPortThatFailsLeavesTheProgramOfflineAndSaysWhy) {
    // COM3 still maps to the missing device from SetUp(). A port named in the settings that fails
    // is no reason to end: Main() goes on with OfflineFlag 1 and shows the main window.
    Sysfix(10, 1, 3);
    EXPECT_EQ(Main(), MainResult::GoOn);
    ASSERT_EQ(boxes.Numbers(), QStringList{"0059"});
    EXPECT_TRUE(boxes.shown[0].text.endsWith("\r\nCOM3 (" + regDir_.path() +
                                             "/absent/tty3): no such device"))
        << boxes.shown[0].text.toStdString();
    EXPECT_EQ(Link().OfflineFlag, 1);
    EXPECT_FALSE(Port().isOpen());
    EXPECT_EQ(calls.last(), "ShowMain");

    // Busy: another program holds the port; it is named.
    StartAmp(3);
    // Holds the device from within this same process, which is why the message is expected to name
    // the test's own process number.
    platform::SerialPort other;
    other.setDevice(amp_->SlavePath());
    ASSERT_EQ(other.open(), platform::PortStatus::Ok);
    boxes.shown.clear();
    EXPECT_EQ(Main(), MainResult::GoOn);
    ASSERT_EQ(boxes.Numbers(), QStringList{"0059"});
    const QString text = boxes.shown[0].text;
    EXPECT_TRUE(text.contains("COM3 (" + amp_->SlavePath() + "): busy, held by "))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid())))
        << text.toStdString();
    EXPECT_EQ(Link().OfflineFlag, 1);
}

TEST_F(Startup, PortZeroSearchesAndTakesTheFirstThatOpens) {
    // Only COM3 leads to a device. COM1 and COM2 keep their missing ones, so the search has to get
    // past two failures, silently, before it succeeds.
    StartAmp(3);
    Sysfix(10, 1, 0);
    EXPECT_EQ(Main(), MainResult::GoOn);
    EXPECT_TRUE(boxes.shown.isEmpty());
    ASSERT_TRUE(Port().isOpen());
    EXPECT_EQ(Port().comPort(), 3);
    EXPECT_EQ(Port().device(), amp_->SlavePath());
    EXPECT_EQ(Link().OfflineFlag, 0);
    // "sysfix.dat" keeps the search.
    QFile f(folder.File("sysfix.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().mid(8, 4), "00\r\n");
}

// A search that finds no port leaves the program off-line after "0003"
// (not its end, which would end every later start as well), so that the
// settings can be changed; the message says why each port failed.
TEST_F(Startup, PortZeroWithoutAnyPortSaysWhyAndWorksOffline) {
    Sysfix(10, 1, 0);
    EXPECT_EQ(Main(), MainResult::GoOn);
    ASSERT_EQ(boxes.Numbers(), QStringList{"0003"});
    const QString text = boxes.shown[0].text;
    EXPECT_TRUE(text.contains("off-line")) << text.toStdString();
    // The message must list all ten ports. In the pattern %1 stands twice and takes the number
    // both times, and %2 takes the folder.
    for (int n = 1; n <= 10; ++n)
        EXPECT_TRUE(text.contains(QStringLiteral("\r\nCOM%1 (%2/absent/tty%1): no such device")
                                      .arg(n)
                                      .arg(regDir_.path())))
            << n;
    EXPECT_EQ(Link().OfflineFlag, 1);
    EXPECT_FALSE(Port().isOpen());
    EXPECT_EQ(calls.last(), "ShowMain");
}

// Only a first line of 1 in "autoope.dat" selects the program-operation window. A 1 on the second
// line, "x1", an empty file and a missing file lead to the main window alone.
TEST_F(Startup, AutoStartSwitchChoosesTheFirstWindow) {
    StartAmp(1);
    Sysfix(10, 1, 1);
    // The program-operation window as the program enters it in the table.
    FormTableSet(AutoStartForm, FormEntry{{}, {}, {}, [this] { calls << "ShowPrgOpe"; }});
    const struct {
        const char* content; // nullptr: no file
        const char* window;
    } cases[] = {
        {"1\r\n/home/user/run.prg\r\n", "ShowPrgOpe"},
        {"1", "ShowPrgOpe"},
        {"0\r\n", "ShowMain"},
        {"", "ShowMain"},
        {"\r\n1\r\n", "ShowMain"},
        {"x1\r\n", "ShowMain"},
        {nullptr, "ShowMain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(missing)");
        if (c.content)
            folder.Write("autoope.dat", c.content);
        else
            QFile::remove(folder.File("autoope.dat"));
        calls.clear();
        // Set again each round, since a start that ends in the main window clears it. An automatic
        // start keeps it, as the last check of the loop expects.
        Sys().UserFilePath = "x.prg";
        ASSERT_EQ(Main(), MainResult::GoOn);
        EXPECT_EQ(calls.last(), c.window);
        // Program operation is a child of the main window: the main window first.
        EXPECT_EQ(calls.count("ShowMain"), 1);
        EXPECT_EQ(calls.count("ShowPrgOpe"), QString(c.window) == "ShowPrgOpe" ? 1 : 0);
        EXPECT_EQ(Sys().UserFilePath.isEmpty(), QString(c.window) == "ShowMain");
    }
}

// Until the program has its program-operation window, automatic operation
// starts the program as without it, with no message.
TEST_F(Startup, AutoStartWithoutProgramOperationWindowStartsAsWithout) {
    StartAmp(1);
    Sysfix(10, 1, 1);
    folder.Write("autoope.dat", "1\r\n");
    Sys().UserFilePath = "x.prg";
    ASSERT_EQ(Main(), MainResult::GoOn);
    // The form table has no entry for AutoStartForm here, so the 1 in "autoope.dat" has no effect:
    // the user file path is cleared as in a normal start.
    EXPECT_EQ(calls.last(), "ShowMain");
    EXPECT_TRUE(Sys().UserFilePath.isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Starts as type 10, changes the settings to type 12 and enters Main() again. The MainFormLoad
// hook looks at Sys() halfway through, which fixes which values are renewed before the main window
// is rebuilt and which after.
TEST_F(Startup, ReEntryRebuildsTheMainWindowBeforeReadingTheRest) {
    StartAmp(1, 10);
    Sysfix(10, 1, 1);
    folder.Write("stafix.dat", "01 02 03 04 05 06\r\n00\r\n");
    ASSERT_EQ(Main(), MainResult::GoOn);
    ASSERT_EQ(Sys().StaLineNo, 1);

    // The settings window saved type 12 and closed the port.
    Sysfix(12, 2, 1, 0, 1, 0);
    Port().close();
    QString seen;
    // Replaces the recording hook with one that also notes the state at the moment of the call. It
    // refers to the local variable seen, so it must not run once the test body has ended.
    MainHooks().MainFormLoad = [&] {
        calls << "MainFormLoad";
        const SysState& s = Sys();
        seen = QStringLiteral("%1 %2 %3 %4")
                   .arg(s.AmpType)
                   .arg(s.DispTextFile)
                   .arg(s.StaLineNo)
                   .arg(s.ParaDefFile);
    };
    calls.clear();
    Sys().HighMoniSave[0][0][0] = "chosen";
    Sys().MultiMoniTbl[0][0].No = 2;
    // Selects the re-entry path. Main() clears it again, on success as well as on failure, so the
    // flag has to be set for each re-entry.
    Sys().ReEntry = true;
    ASSERT_EQ(Main(), MainResult::GoOn);
    // No splash; the remembered choices of type 10 are not type 12's.
    EXPECT_EQ(calls, QStringList({"ResetTables", "MainFormLoad", "ShowMain"}));
    EXPECT_EQ(Sys().HighMoniSave[0][0][0], "");
    EXPECT_EQ(Sys().MultiMoniTbl[0][0].No, -1);
    // Type and text file already new; station and file names still the old ones.
    EXPECT_EQ(seen, "12 disp12.dat 1 prmd1000.dat");
    EXPECT_EQ(Sys().StaLineNo, 3);
    EXPECT_EQ(Sys().ParaDefFile, "prmd1200.dat");
    // Baud record 2 of the new settings, where the first start used record 1.
    EXPECT_EQ(Port().settings(), "19200,E,8,1");
    EXPECT_TRUE(Port().isOpen());
    EXPECT_FALSE(Sys().ReEntry);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Unlike a first run, which ends when "stafix.dat" cannot be read, a re-entry reports "0039" and
// returns GoOn, with the port closed and the program off-line.
TEST_F(Startup, ReEntryFailureIsReportedAndLeavesTheProgramOffline) {
    StartAmp(1);
    Sysfix(10, 1, 1);
    ASSERT_EQ(Main(), MainResult::GoOn);
    ASSERT_TRUE(Port().isOpen());
    QFile::remove(folder.File("stafix.dat"));
    Port().close();
    Sys().ReEntry = true;
    calls.clear();
    EXPECT_EQ(Main(), MainResult::GoOn);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
    EXPECT_TRUE(boxes.shown[0].text.contains("stafix.dat"));
    EXPECT_EQ(Link().OfflineFlag, 1);
    EXPECT_FALSE(Port().isOpen());
    EXPECT_FALSE(Sys().ReEntry);
    // MainFormLoad comes before the station file is read, so it has already run when the read
    // fails; ShowMain lies after it and is not reached.
    EXPECT_EQ(calls, QStringList{"MainFormLoad"});
}

// A first run that cannot read its settings ends with a box that names the
// file and the value that stopped it.
TEST_F(Startup, FirstRunReadFailureNamesTheFileAndItsValue) {
    StartAmp(1);
    const struct {
        const char* what;
        const char* file;
        const char* content; // nullptr: remove the file
        QStringList named;   // parts of the box's text
    } cases[] = {
        {"sysfix.dat with five lines",
         "sysfix.dat",
         "10\r\n01\r\n01\r\n00\r\n00\r\n",
         {"sysfix.dat, line 6 (model variant)"}},
        {"no sysfix.dat", "sysfix.dat", nullptr, {"sysfix.dat"}},
        {"a type the folder lacks",
         "sysfix.dat",
         "09\r\n02\r\n01\r\n00\r\n00\r\n00\r\n",
         {"sysfix.dat, line 1 (amplifier type) 9 and line 6 (model variant) 0", "kindsdsp.dat"}},
        {"a variant the folder lacks",
         "sysfix.dat",
         "10\r\n02\r\n01\r\n00\r\n00\r\n05\r\n",
         {"sysfix.dat, line 1 (amplifier type) 10 and line 6 (model variant) 5", "kindsdsp.dat"}},
        {"dispchr.idx shorter than the type", "dispchr.idx", "disp01.dat\r\n", {"dispchr.idx"}},
        {"no stafix.dat", "stafix.dat", nullptr, {"stafix.dat"}},
        {"display-text file of three lines",
         "disp10.dat",
         "0001 A\r\n0002 B\r\n0003 C\r\n",
         {"disp10.dat"}},
        {"baud record past the end",
         "bolatdsp.dat",
         "9600 \r\n",
         {"bolatdsp.dat, record 2 (baud rate, named by line 2 of", "sysfix.dat"}},
        {"baud text not a number",
         "bolatdsp.dat",
         "96x0 \r\n",
         {"bolatdsp.dat, record 1 (baud rate", "\"96x0\" is no baud rate"}},
        {"no bolatdsp.dat (created empty)", "bolatdsp.dat", nullptr, {"bolatdsp.dat, record 2"}},
        {"baud record 0",
         "sysfix.dat",
         "10\r\n00\r\n01\r\n00\r\n00\r\n00\r\n",
         {"sysfix.dat, line 2 (baud rate record): 0 names no record of", "bolatdsp.dat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder copy per case, so that a file damaged or removed in one case cannot cause
        // the failure seen in the next. The registry is pointed at it instead of at the fixture's
        // folder.
        testsupport::TempSysFolder fresh;
        SetReg("SystemFilePath", fresh.Path());
        QByteArray sysfix = "10\r\n02\r\n01\r\n00\r\n00\r\n00\r\n";
        // A valid base with type 10, baud record 2 and port 1. A case about "sysfix.dat" itself
        // overwrites or removes it just below.
        fresh.Write("sysfix.dat", sysfix);
        if (c.content)
            fresh.Write(c.file, c.content);
        else
            QFile::remove(fresh.File(c.file));
        // The damaged "bolatdsp.dat" of this case has a single record. The base settings name
        // record 2 and would fail for being past the end, so record 1 is named to reach the bad
        // text.
        if (QByteArray(c.what).startsWith("baud text"))
            fresh.Write("sysfix.dat", "10\r\n01\r\n01\r\n00\r\n00\r\n00\r\n");
        boxes.shown.clear();
        calls.clear();
        EXPECT_EQ(Main(), MainResult::End);
        ASSERT_EQ(boxes.Numbers(), QStringList{"0005"});
        EXPECT_EQ(boxes.shown[0].style, 48);
        for (const QString& part : c.named)
            EXPECT_TRUE(boxes.shown[0].text.contains(part))
                << part.toStdString() << " in: " << boxes.shown[0].text.toStdString();
        EXPECT_FALSE(calls.contains("ShowMain"));
        // COM1 leads to a running simulator here, so a closed port results from the failed start
        // and not from a missing device.
        EXPECT_FALSE(Port().isOpen());
    }
}

// Starts twice with baud record 2, first without parity and then with it, so the second round also
// shows that the earlier choice does not stick.
TEST_F(Startup, ParityFollowsTheNoParityChoice) {
    StartAmp(1);
    Sysfix(10, 2, 1);
    for (bool none : {true, false}) {
        Sys().ParityNone = none;
        ASSERT_EQ(Main(), MainResult::GoOn);
        EXPECT_EQ(Port().settings(), none ? "19200,N,8,1" : "19200,E,8,1");
    }
}

TEST_F(Startup, EndOfRunValuesOfTheProgramDrive) {
    StartAmp(1);
    // Type 14 with parameter flag 1 and variant 1. Flag 1 gives class "S", where flag 0 gives "N"
    // in the tests above.
    Sysfix(14, 1, 1, 1, 0, 1);
    // Only the second element is reset by the start: {3, 2} becomes {3, 0}.
    Sys().TunMode = {3, 2};
    Sys().AnaMeasFlag = 1;
    Sys().CapHold = true;
    ASSERT_EQ(Main(), MainResult::GoOn);
    const SysState& s = Sys();
    EXPECT_EQ(s.ParaClass, "S");
    EXPECT_EQ(s.RegOptState, (std::array<int, 8>{-1, 0, -1, 0, -1, 0, -1, 0}));
    EXPECT_EQ(s.TunMode, (std::array<int, 2>{3, 0}));
    EXPECT_EQ(s.AnaMeasFlag, 0);
    EXPECT_FALSE(s.CapHold);
}

// Runs without the fixture, so it installs its own clock and resets the hooks itself. The second
// start time lies 1.5 seconds before midnight (86400), so that wait crosses it halfway.
TEST(SplashWait, EndsOnTheMonotonicClockAndSleepsBetweenLooks) {
    // Started just before midnight: the wait still ends after its three
    // seconds, and lets events run a bounded number of times (no spinning).
    // The clock moves only by what the wait sleeps.
    for (double start : {1000.0, 86398.5}) {
        testsupport::StepClock clk(start);
        // Declared after clk and therefore destroyed before it at the end of each round.
        platform::ClockGuard guard(&clk);
        int looks = 0;
        MainHooks().Reset();
        // The wait lets events run through this hook, so the count equals the number of looks at
        // the clock.
        MainHooks().ProcessEvents = [&] { ++looks; };
        const double t0 = clk.Now();
        SplashWait(SplashSeconds);
        EXPECT_GE(clk.Now() - t0, SplashSeconds);
        EXPECT_LT(clk.Now() - t0, SplashSeconds + 1.0);
        EXPECT_GE(looks, 2);
        // The clock advances only by sleeping, so at most 200 looks over three seconds means an
        // average sleep of at least 15 ms. A wait that never slept would not move the clock at
        // all.
        EXPECT_LE(looks, 200);
        // The hook refers to looks, which goes out of scope here.
        MainHooks().Reset();
    }
}

} // namespace
