// The platform layer: settings file, port mapping and open errors, the
// clock, library names.
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/serialport.h"
#include "platform/sharedlib.h"
#include "sim/ampsim.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each test writes its own settings file into a temporary directory and names it through
// SERVOSTAT_REGISTRY, so what the machine itself has configured does not decide the results.
class Registry : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString path = dir.filePath("registry.ini");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only COM3 is mapped, which leaves COM1 and COM10 to show the default device names. There
        // is no Language value and no Keys group, so both of those lookups must miss.
        f.write("[CurrentVersion]\nSystemFilePath=/opt/servo/sys/\nUserName=Ann Example\n"
                "[Ports]\nCOM3=/dev/ttyUSB0\n");
        // The bytes are still buffered until the close; without it the code under test could read
        // an empty file.
        f.close();
        qputenv("SERVOSTAT_REGISTRY", path.toLocal8Bit());
    }
    // The variable belongs to the whole process, so left set it would point later tests at a
    // deleted file.
    void TearDown() override { qunsetenv("SERVOSTAT_REGISTRY"); }
    QTemporaryDir dir;
};

TEST_F(Registry, ValuesAndPortMapping) {
    QString v;
    EXPECT_TRUE(platform::RegReadValue("SystemFilePath", v));
    EXPECT_EQ(v, "/opt/servo/sys/");
    EXPECT_TRUE(platform::RegReadValue("UserName", v));
    EXPECT_EQ(v, "Ann Example");
    // A sentinel value: a failed lookup must return false and leave the caller's string as it was.
    v = "kept";
    EXPECT_FALSE(platform::RegReadValue("Language", v));
    EXPECT_EQ(v, "kept");
    EXPECT_EQ(platform::SerialPort::ComDevice(3), "/dev/ttyUSB0");
    // Without an entry the device number is one less than the COM number, so COM1 gives ttyS0 and
    // COM10 gives ttyS9.
    EXPECT_EQ(platform::SerialPort::ComDevice(1), "/dev/ttyS0");
    EXPECT_EQ(platform::SerialPort::ComDevice(10), "/dev/ttyS9");
    EXPECT_EQ(platform::RegSetting("Keys/Hidden", "Ctrl+Shift+F12"), "Ctrl+Shift+F12");
}

// The text is speed, parity, data bits and stop bits. Each refused case spoils one thing: the
// parity letter, a speed that is no number, a missing field, a zero speed, and nine data bits.
TEST(SerialPort, SettingsText) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"9600,E,8,1", true},  {"57600,N,8,1", true}, {"38400,O,7,2", true}, {"9600,X,8,1", false},
        {"fast,E,8,1", false}, {"9600,E,8", false},   {"0,N,8,1", false},    {"9600,E,9,1", false},
    };
    for (const Case& c : cases) {
        platform::SerialPort p;
        EXPECT_EQ(p.setSettings(c.text), c.ok) << c.text;
    }
}

// The holder keeps the simulated amplifier's port open through the whole loop, which is what makes
// a second open of the same path come back as Busy.
TEST(SerialPort, OpenOutcomesAreToldApart) {
    sim::AmpSim amp;
    ASSERT_TRUE(amp.Start());
    platform::SerialPort holder;
    holder.setDevice(amp.SlavePath());
    ASSERT_EQ(holder.open(), platform::PortStatus::Ok) << holder.errorString().toStdString();
    // What the user is told names the device and the reason: the group that
    // owns a refused device, the program that holds a busy one.
    struct Case {
        QString device;
        platform::PortStatus want;
        QString told;
    } cases[] = {
        {"/dev/no-such-port", platform::PortStatus::NotFound, "/dev/no-such-port: no such device"},
        {amp.SlavePath(), platform::PortStatus::Busy,
         QStringLiteral("%1: busy, held by ").arg(amp.SlavePath())},
        // Refused even to root: a read-only kernel attribute.
        {"/sys/kernel/notes", platform::PortStatus::PermissionDenied,
         "/sys/kernel/notes: permission denied (the device belongs to group \"" +
             QFileInfo("/sys/kernel/notes").group() + "\""},
    };
    for (const Case& c : cases) {
        platform::SerialPort p;
        p.setDevice(c.device);
        const platform::PortStatus st = p.open();
        EXPECT_EQ(st, c.want) << c.device.toStdString() << ": " << p.errorString().toStdString();
        // Only the start is compared, since the name of the holding program depends on how the
        // tests are run.
        EXPECT_TRUE(p.failureText(st).startsWith(c.told)) << p.failureText(st).toStdString();
        if (st == platform::PortStatus::Busy) {
            // The holder lives in this same process, so the process id reported for the busy port
            // must be our own.
            EXPECT_TRUE(p.failureText(st).endsWith(
                QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid())));
        }
        EXPECT_FALSE(p.isOpen());
        EXPECT_EQ(p.inBufferCount(), 0) << "a closed port has nothing waiting";
    }
    // Another program asking for the same missing device holds its lock
    // file for a moment: the device is still reported missing, not busy.
    std::vector<std::unique_ptr<QLockFile>> locks;
    // Several usual lock directories are tried because not each machine has them or lets the user
    // write there; tryLock(0) does not wait, and a directory that gives no lock is skipped.
    for (const char* dir : {"/var/lock", "/run/lock", "/tmp", "/var/tmp"}) {
        auto lock = std::make_unique<QLockFile>(QString(dir) + "/LCK..no-such-port-locked");
        if (lock->tryLock(0))
            locks.push_back(std::move(lock));
    }
    platform::SerialPort locked;
    locked.setDevice("/dev/no-such-port-locked");
    EXPECT_EQ(locked.open(), platform::PortStatus::NotFound) << locked.errorString().toStdString();
    // Destroying the QLockFile objects releases the locks and removes their files.
    locks.clear();
    holder.close();
    platform::SerialPort again;
    again.setDevice(amp.SlavePath());
    EXPECT_EQ(again.open(), platform::PortStatus::Ok) << "free again after close";
}

// The constructor takes a speed factor and a start time in seconds. Seconds() is the whole second
// within the minute: a day and 1.2 s is 86401.2 s, and 86400 divides by 60, which leaves 1.
TEST(Clock, SecondsFieldWrapsAndScaledTimeIsFast) {
    EXPECT_EQ(platform::ScaledClock(1.0, 59.5).Seconds(), 59);
    EXPECT_EQ(platform::ScaledClock(1.0, 60.2).Seconds(), 0) << "59 -> 0 across the minute";
    EXPECT_EQ(platform::ScaledClock(1.0, 3600.0 * 24 + 1.2).Seconds(), 1);
    // At a factor of 1000, two seconds of scaled time take 2 ms of real time. The sleep may
    // overrun, so the clock is checked for at least 2.0 and not for equality.
    platform::ScaledClock fast(1000.0, 0.0);
    EXPECT_EQ(fast.RealMs(2.0), 2);
    fast.Sleep(2.0);
    EXPECT_GE(fast.Now(), 2.0);
    platform::ScaledClock late(1.0, 4294967.300); // 2^32 ms is 4294967.296 s
    // The start lies about 4 ms past the wrap, so the tick should be near 4. The limit of 1000
    // leaves room for the real time that passes before the reading.
    EXPECT_LT(late.TickMs(), 1000u) << "tick wraps at 2^32 ms";
}

TEST(SharedLib, DllNamesMapToLinuxFiles) {
    // The name is put in lower case, given the lib prefix, and has its ending changed to .so; a
    // name already in that form must not gain a second prefix.
    EXPECT_EQ(platform::SharedLibFileName("anacalc.dll"), "libanacalc.so");
    EXPECT_EQ(platform::SharedLibFileName("FILTCALC.DLL"), "libfiltcalc.so");
    EXPECT_EQ(platform::SharedLibFileName("libanacalc.so"), "libanacalc.so");
    platform::SharedLib missing;
    EXPECT_FALSE(missing.load("nosuchlibrary.dll"));
    EXPECT_FALSE(missing.errorString().isEmpty());
}

} // namespace
