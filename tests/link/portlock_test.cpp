// The simulated amplifier's line opens although the pseudo-terminal number
// it was given still has a lock file of an earlier holder: a process that
// had just closed the same number (its lock goes after its descriptor) or
// was killed while it held it. Tests run side by side in many processes and
// pseudo-terminal numbers are reused at once, so this happens under load.
#include "link/link.h"
#include "platform/serialport.h"
#include "sim/ampsim.h"
#include "sim/pty.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The folder the serial port keeps its lock files in: the first of the
// usual ones that exists and may be written.
QString LockFolder() {
    for (const char* d : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp",
                          "/var/tmp", "/var/lock/lockdev", "/run/lock"}) {
        const QFileInfo f(QString::fromLatin1(d));
        if (f.isDir() && f.isWritable())
            return f.filePath();
    }
    return {};
}

TEST(PortLock, ANumberLeftLockedByItsLastHolderOpensForTheNextSimulator) {
    const QString folder = LockFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The number is handed out again at once unless another process takes
    // it first: tried until the simulator is given the number just freed.
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::string freed;
        const int m = sim::OpenPseudoTerminal(&freed);
        ASSERT_GE(m, 0);
        ::close(m);
        // A live holder's lock, as one that has just closed the device leaves it.
        QString name = QString::fromStdString(freed).mid(5);
        name.replace('/', '_');
        QLockFile held(folder + QStringLiteral("/LCK..") + name);
        held.setStaleLockTime(0);
        ASSERT_TRUE(held.tryLock()) << held.error();
        sim::AmpSim amp;
        ASSERT_TRUE(amp.Start());
        if (amp.SlavePath().toStdString() != freed)
            continue;
        platform::SerialPort port;
        port.setDevice(amp.SlavePath());
        ASSERT_TRUE(port.setSettings(QStringLiteral("9600,E,8,1")));
        EXPECT_EQ(port.open(), platform::PortStatus::Ok) << port.errorString().toStdString();
        port.close();
        return;
    }
    GTEST_SKIP() << "other processes took every freed number first";
}

} // namespace
