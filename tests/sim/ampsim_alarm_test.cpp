// The ampsim program raises an alarm while it runs: on SIGUSR1 and after
// --alarm-after seconds, so that the alarm pages can be tried by hand.
#include <QProcess>
#include <QString>

#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "wiresum.h"

namespace {

// The alarm number the amplifier reports ("03"/"02", types 10 to 15).
QByteArray AlarmOf(int fd) {
    const QByteArray body = QByteArray("03") + '\x02' + "02" + '\x03';
    const QByteArray req = '\x01' + body + Sum(body);
    EXPECT_EQ(::write(fd, req.constData(), size_t(req.size())), req.size());
    QByteArray got;
    char buf[64];
    pollfd p{fd, POLLIN, 0};
    while (got.size() < 9 && poll(&p, 1, 3000) > 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    return got.mid(1, 5); // status letter and the four data characters
}

// Asks with `ask` until it answers `want`; a generous bound only ends a wait
// that would never end (the program's own timer may run late on a busy
// machine).
template <class Ask> QByteArray AskUntil(Ask ask, const QByteArray& want) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    QByteArray got = ask();
    while (got != want && std::chrono::steady_clock::now() < end) {
        usleep(20000);
        got = ask();
    }
    return got;
}

class AmpsimProgram : public ::testing::Test {
  protected:
    void Start(const QStringList& args) {
        proc.start(QStringLiteral(AMPSIM_PATH), args);
        ASSERT_TRUE(proc.waitForReadyRead(10000));
        const QByteArray tty = proc.readLine().trimmed();
        fd = ::open(tty.constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0) << tty.constData();
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    void TearDown() override {
        if (fd >= 0)
            ::close(fd);
        proc.terminate();
        proc.waitForFinished(5000);
    }
    QProcess proc;
    int fd = -1;
};

TEST_F(AmpsimProgram, AlarmOnSignal) {
    Start({"--type", "10", "--alarm", "2C"});
    EXPECT_EQ(AlarmOf(fd), "A00FF");
    ::kill(pid_t(proc.processId()), SIGUSR1);
    EXPECT_EQ(AskUntil([&] { return AlarmOf(fd); }, "a002C"), "a002C")
        << "the alarm of the signal, asked for a minute";
}

TEST_F(AmpsimProgram, AlarmAfterSeconds) {
    Start({"--type", "12", "--stations", "0,1", "--alarm-after", "1", "--alarm-station", "1"});
    auto ask = [&] {
        const QByteArray body = QByteArray("1") + "03" + '\x02' + "02" + '\x03';
        const QByteArray req = '\x01' + body + Sum(body);
        EXPECT_EQ(::write(fd, req.constData(), size_t(req.size())), req.size());
        QByteArray got;
        char buf[64];
        pollfd p{fd, POLLIN, 0};
        while (got.size() < 10 && poll(&p, 1, 3000) > 0) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, n);
        }
        return got.mid(1, 6);
    };
    EXPECT_EQ(AskUntil(ask, "1a0016"), "1a0016") << "station 1 raised the default alarm 16";
}

TEST_F(AmpsimProgram, RefusesABadAlarmOption) {
    proc.start(QStringLiteral(AMPSIM_PATH), {"--alarm", "XY"});
    ASSERT_TRUE(proc.waitForFinished(10000));
    EXPECT_EQ(proc.exitCode(), 2);
}

} // namespace
