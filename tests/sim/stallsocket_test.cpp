// The stall meter served on a UNIX-domain socket and its client: what the
// program's side shows reaches the meter whole, the meter's answer comes
// back, the socket is the owner's only and goes at the end; a short or
// malformed request ends its own connection with a message and nothing
// else; a client whose simulator is gone answers 0 (the clock runs). Then
// ampsim's --stall-socket as the standalone tests start it.
#include "sim/ampsim_stallsocket.h"
#include "tests/support/remotestallmeter.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ampsimprocess.h"

namespace {

using sim::StallMeter;
using sim::StallRequest;
using sim::StallSocket;
using testsupport::RemoteStallMeter;

// A meter that records what it was shown and answers a running count.
struct Recorder {
    std::mutex mu;
    std::vector<StallMeter::ProgramSide> seen;
    std::vector<QString> complaints;
    double Answer(const StallMeter::ProgramSide& p) {
        std::lock_guard lk(mu);
        seen.push_back(p);
        return 0.25 * double(seen.size());
    }
    void Complain(const QString& what) {
        std::lock_guard lk(mu);
        complaints.push_back(what);
    }
    size_t Seen() {
        std::lock_guard lk(mu);
        return seen.size();
    }
    QString Complaints() {
        std::lock_guard lk(mu);
        QStringList l(complaints.begin(), complaints.end());
        return l.join(" | ");
    }
};

StallMeter::ProgramSide Side(long long base) {
    StallMeter::ProgramSide p;
    p.sent = base + 1;
    p.received = base + 2;
    p.inFlushAt = 1234.5 + double(base);
    p.receivedAtInFlush = base + 3;
    p.outFlushAt = 2345.25 + double(base);
    p.sentAtOutFlush = base + 4;
    p.arrived = base + 5;
    p.openedAt = 345.75 + double(base);
    p.sentAtOpen = base + 6;
    p.receivedAtOpen = base + 7;
    p.sentAt = 456.125 + double(base);
    return p;
}

// A raw connection, as a faulty client makes it.
int RawConnect(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the server ends the connection (within a generous bound).
bool ClosedByPeer(int fd) {
    pollfd f{fd, POLLIN, 0};
    char c;
    return ::poll(&f, 1, 60000) > 0 && ::recv(fd, &c, 1, 0) == 0;
}

// Waits for `done` with a generous bound.
template <class F> bool Eventually(F done) {
    for (int i = 0; i < 6000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

class StallSocketTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("stall.sock"));
        server = std::make_unique<StallSocket>(
            path, [this](const StallMeter::ProgramSide& p) { return rec.Answer(p); },
            [this](const QString& w) { rec.Complain(w); });
        QString why;
        ASSERT_TRUE(server->Start(&why)) << why.toStdString();
    }
    QTemporaryDir dir;
    QString path;
    Recorder rec;
    std::unique_ptr<StallSocket> server;
};

TEST_F(StallSocketTest, TheProgramsSideReachesTheMeterWholeAndItsAnswerComesBack) {
    RemoteStallMeter m(path);
    QString why;
    ASSERT_TRUE(m.Connect(60, &why)) << why.toStdString();
    const double first = m.Stalled(Side(10));
    EXPECT_EQ(first, 0.25);
    ASSERT_EQ(rec.Seen(), 1u);
    const StallMeter::ProgramSide& s = rec.seen[0];
    const StallMeter::ProgramSide want = Side(10);
    EXPECT_EQ(s.sent, want.sent);
    EXPECT_EQ(s.received, want.received);
    EXPECT_EQ(s.inFlushAt, want.inFlushAt);
    EXPECT_EQ(s.receivedAtInFlush, want.receivedAtInFlush);
    EXPECT_EQ(s.outFlushAt, want.outFlushAt);
    EXPECT_EQ(s.sentAtOutFlush, want.sentAtOutFlush);
    EXPECT_EQ(s.arrived, want.arrived);
    EXPECT_EQ(s.openedAt, want.openedAt);
    EXPECT_EQ(s.sentAtOpen, want.sentAtOpen);
    EXPECT_EQ(s.receivedAtOpen, want.receivedAtOpen);
    EXPECT_EQ(s.sentAt, want.sentAt);
    // The "unknown" values of a side that shows nothing pass as they are.
    std::this_thread::sleep_for(std::chrono::duration<double>(RemoteStallMeter::MinGap * 2));
    EXPECT_EQ(m.Stalled({}), 0.5);
    ASSERT_EQ(rec.Seen(), 2u);
    EXPECT_EQ(rec.seen[1].sent, -1);
    EXPECT_EQ(rec.seen[1].inFlushAt, -1);
    EXPECT_EQ(rec.Complaints(), "");
}

// Asked often, the meter answers at most every MinGap; the answer between is
// the last one, with the time it was asked at.
TEST_F(StallSocketTest, CallsInQuickSuccessionReuseTheLastAnswer) {
    RemoteStallMeter m(path);
    QString why;
    ASSERT_TRUE(m.Connect(60, &why)) << why.toStdString();
    const auto start = std::chrono::steady_clock::now();
    const double before = RemoteStallMeter::Real();
    int calls = 0;
    double last = 0;
    while (calls < 1000 || std::chrono::steady_clock::now() - start < std::chrono::milliseconds(20)) {
        const double v = m.Stalled(Side(0));
        EXPECT_GE(v, last) << "answers only grow here";
        last = v;
        ++calls;
    }
    const double span = RemoteStallMeter::Real() - before;
    // At most one question per MinGap, however many calls.
    EXPECT_LT(double(rec.Seen()), double(calls));
    EXPECT_LE(double(rec.Seen()), span / RemoteStallMeter::MinGap + 1);
    EXPECT_EQ(m.Answers(), (long long)rec.Seen());
    EXPECT_EQ(last, 0.25 * double(rec.Seen()));
    EXPECT_GE(m.AskedAt(), before);
}

TEST_F(StallSocketTest, TheSocketIsTheOwnersOnlyAndGoesAtTheEnd) {
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    server.reset();
    EXPECT_FALSE(QFile::exists(path));
}

// The simulator gone: the client answers 0 from then on, at once.
TEST_F(StallSocketTest, AClientWhoseServerIsGoneAnswersZero) {
    RemoteStallMeter m(path);
    QString why;
    ASSERT_TRUE(m.Connect(60, &why)) << why.toStdString();
    EXPECT_EQ(m.Stalled(Side(0)), 0.25);
    server.reset();
    std::this_thread::sleep_for(std::chrono::duration<double>(RemoteStallMeter::MinGap * 2));
    EXPECT_EQ(m.Stalled(Side(0)), 0.0);
    EXPECT_FALSE(m.Connected());
    EXPECT_EQ(m.Stalled(Side(0)), 0.0);
    // No meter there at all: Connect gives up after its time and says why.
    RemoteStallMeter none(path);
    EXPECT_FALSE(none.Connect(0.1, &why));
    EXPECT_TRUE(why.contains(path)) << why.toStdString();
    EXPECT_EQ(none.Stalled(Side(0)), 0.0);
}

// Each bad request ends its own connection with a message; the next
// connection is served as before.
TEST_F(StallSocketTest, AShortOrMalformedRequestEndsOnlyItsConnection) {
    auto bad = [](auto change) {
        StallRequest r = sim::EncodeStallRequest(Side(0));
        change(r);
        return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
    };
    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"line noise", QByteArray(sizeof(StallRequest), 'x'), "not a stall request"},
        {"a count below -1", bad([](StallRequest& r) { r.received = -7; }), "received is -7"},
        {"a time that is not a number",
         bad([](StallRequest& r) { r.outFlushAt = std::numeric_limits<double>::quiet_NaN(); }), "output flush"},
        {"an infinite time",
         bad([](StallRequest& r) { r.inFlushAt = std::numeric_limits<double>::infinity(); }), "input flush"},
        {"a short request", QByteArray(10, '\0'), "short request (10 of 96 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = rec.Seen();
        const int fd = RawConnect(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, c.bytes.constData(), size_t(c.bytes.size()), MSG_NOSIGNAL), c.bytes.size());
        if (c.bytes.size() < qsizetype(sizeof(StallRequest)))
            ::shutdown(fd, SHUT_WR); // the client ends in the middle of its request
        EXPECT_TRUE(ClosedByPeer(fd)) << "the connection is ended";
        ::close(fd);
        EXPECT_TRUE(Eventually([&] { return rec.Complaints().contains(QLatin1String(c.message)); }))
            << rec.Complaints().toStdString();
        EXPECT_EQ(rec.Seen(), before) << "the meter was not asked";
        // The next connection is answered.
        RemoteStallMeter m(path);
        QString why;
        ASSERT_TRUE(m.Connect(60, &why)) << why.toStdString();
        EXPECT_EQ(m.Stalled(Side(0)), 0.25 * double(before + 1));
        std::lock_guard lk(rec.mu);
        rec.complaints.clear();
    }
}

// A stale socket at the path is replaced; anything else there is refused.
TEST(StallSocketStart, ReplacesAStaleSocketAndRefusesAnythingElse) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("not-a-socket"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    QString why;
    {
        StallSocket s(file, [](const StallMeter::ProgramSide&) { return 0.0; }, nullptr);
        EXPECT_FALSE(s.Start(&why));
        EXPECT_TRUE(why.contains(QLatin1String("not a socket"))) << why.toStdString();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep")) << "the file is left as it was";
    // A socket file left behind (its server killed): replaced.
    const QString sock = dir.filePath(QStringLiteral("stale.sock"));
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, QFile::encodeName(sock).constData());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }
    StallSocket s(sock, [](const StallMeter::ProgramSide&) { return 1.5; }, nullptr);
    ASSERT_TRUE(s.Start(&why)) << why.toStdString();
    RemoteStallMeter m(sock);
    ASSERT_TRUE(m.Connect(60, &why)) << why.toStdString();
    EXPECT_EQ(m.Stalled(Side(0)), 1.5);
}

// ---- ampsim --stall-socket --------------------------------------------------------

class AmpsimStallSocket : public AmpsimProcessTest {
  protected:
    bool Start(const QStringList& extra) {
        return StartAmpsim(QStringList{"--type", "1", "--stall-socket", path} + extra);
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("meter.sock"));
};

// The meter answers over the socket beside the line; line noise on the
// socket ends that connection with a message on the error output, and the
// amplifier answers on its line and its meter on a new connection as before;
// the socket file goes when ampsim ends.
TEST_F(AmpsimStallSocket, ServesTheMeterAndSurvivesLineNoiseOnItsSocket) {
    ASSERT_TRUE(Start({}));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << "the socket is there once the line is";
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto m = std::make_unique<RemoteStallMeter>(path);
    QString why;
    ASSERT_TRUE(m->Connect(60, &why)) << why.toStdString();
    StallMeter::ProgramSide idle;
    idle.sent = 0;
    idle.received = 0;
    idle.arrived = 0;
    const double t0 = m->Stalled(idle);
    EXPECT_TRUE(std::isfinite(t0) && t0 >= 0) << t0;
    EXPECT_EQ(m->Answers(), 1);

    const int raw = RawConnect(path);
    ASSERT_GE(raw, 0);
    // The one connection served is the meter's: the noise waits its turn.
    const QByteArray noise(sizeof(StallRequest), '\x7f');
    ASSERT_EQ(::send(raw, noise.constData(), size_t(noise.size()), MSG_NOSIGNAL), noise.size());
    EXPECT_EQ(Ask("2A", "00"), "A0000") << "the line is served meanwhile";
    // The meter's client leaves; the noise is read and its connection ended.
    m.reset();
    EXPECT_TRUE(ClosedByPeer(raw));
    ::close(raw);
    QByteArray err;
    EXPECT_TRUE(Eventually([&] {
        proc.waitForReadyRead(10);
        err += proc.readAllStandardError();
        return err.contains("ampsim: stall socket: a malformed request");
    })) << err.constData();
    EXPECT_EQ(Ask("2A", "00"), "A0000") << "the line is served after the noise";
    m = std::make_unique<RemoteStallMeter>(path);
    ASSERT_TRUE(m->Connect(60, &why)) << why.toStdString();
    const double t1 = m->Stalled(idle);
    EXPECT_TRUE(std::isfinite(t1) && t1 >= t0) << t0 << " then " << t1;

    proc.terminate();
    ASSERT_TRUE(proc.waitForFinished(30000));
    EXPECT_EQ(proc.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(path)) << "the socket file is removed at the end";
    // The simulator gone: 0, the clock runs.
    std::this_thread::sleep_for(std::chrono::duration<double>(RemoteStallMeter::MinGap * 2));
    EXPECT_EQ(m->Stalled(idle), 0.0);
}

// A path the socket cannot take ends ampsim before it serves: a path too
// long with its usage (status 2), a file in the way with status 1.
TEST_F(AmpsimStallSocket, APathItCannotTakeEndsItBeforeItServes) {
    {
        QProcess p;
        p.start(QStringLiteral(AMPSIM_PATH), {"--stall-socket", QString(200, 'a')});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        const QByteArray err = p.readAllStandardError();
        EXPECT_TRUE(err.contains("--stall-socket")) << err.constData();
        EXPECT_TRUE(err.contains("Usage: ampsim")) << err.constData();
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        QProcess p;
        p.start(QStringLiteral(AMPSIM_PATH), {"--stall-socket", path});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << "no line was offered";
        const QByteArray err = p.readAllStandardError();
        EXPECT_TRUE(err.contains("not a socket")) << err.constData();
        EXPECT_TRUE(QFile::exists(path)) << "the file is left";
    }
}

} // namespace
