// The stall meter served on a UNIX-domain socket (see the header): one
// thread accepts one connection at a time and answers its requests.
#include "sim/ampsim_stallsocket.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sim {

// Carries a snapshot of the program's side over a local stream socket as one fixed 96-byte record
// and returns the meter's answer to it as a raw double. Start prepares the socket and launches the
// thread; Serve accepts a connection, and ServeConnection repeats ReadAll, DecodeStallRequest, the
// meter and SendAll until that connection ends. Connections are taken in turn, so a second client
// waits in the listen queue until the first is done. The destructor shares the stop flag and the
// wake pipe with the thread, and a byte in that pipe ends the waits in Serve and ReadAll.
StallRequest EncodeStallRequest(const StallMeter::ProgramSide& p) {
    StallRequest r;
    r.sent = p.sent;
    r.received = p.received;
    r.receivedAtInFlush = p.receivedAtInFlush;
    r.sentAtOutFlush = p.sentAtOutFlush;
    r.arrived = p.arrived;
    r.inFlushAt = p.inFlushAt;
    r.outFlushAt = p.outFlushAt;
    r.openedAt = p.openedAt;
    r.sentAtOpen = p.sentAtOpen;
    r.receivedAtOpen = p.receivedAtOpen;
    r.sentAt = p.sentAt;
    return r;
}

// Checks everything before writing anything, so `out` is untouched when a request is refused. -1
// is a default of the request's own fields and passes; a `sent` of -2 is refused.
bool DecodeStallRequest(const StallRequest& r, StallMeter::ProgramSide& out, QString& why) {
    if (r.tag != StallRequest::Tag) {
        why = QStringLiteral("not a stall request (its first eight bytes are %1)")
                  .arg(qulonglong(r.tag), 16, 16, QLatin1Char('0'));
        return false;
    }
    const struct {
        const char* name;
        int64_t value;
    } counts[] = {{"sent", r.sent}, {"received", r.received}, {"arrived", r.arrived},
                  {"received at the input flush", r.receivedAtInFlush},
                  {"sent at the output flush", r.sentAtOutFlush},
                  {"sent at the opening", r.sentAtOpen}, {"received at the opening", r.receivedAtOpen}};
    for (const auto& c : counts) {
        if (c.value < -1) {
            why = QStringLiteral("the count %1 is %2").arg(QLatin1String(c.name)).arg(qlonglong(c.value));
            return false;
        }
    }
    for (const auto& [name, t] : {std::pair{"the input flush", r.inFlushAt}, std::pair{"the output flush", r.outFlushAt},
                                    std::pair{"the opening", r.openedAt}, std::pair{"the last sending", r.sentAt}}) {
        // The finiteness test is needed besides the range test: NaN compares false with
        // everything, so `t < -1` alone would let it through.
        if (!std::isfinite(t) || t < -1) {
            why = QStringLiteral("the time of %1 is %2").arg(QLatin1String(name)).arg(t);
            return false;
        }
    }
    out.sent = r.sent;
    out.received = r.received;
    out.receivedAtInFlush = r.receivedAtInFlush;
    out.sentAtOutFlush = r.sentAtOutFlush;
    out.arrived = r.arrived;
    out.inFlushAt = r.inFlushAt;
    out.outFlushAt = r.outFlushAt;
    out.openedAt = r.openedAt;
    out.sentAtOpen = r.sentAtOpen;
    out.receivedAtOpen = r.receivedAtOpen;
    out.sentAt = r.sentAt;
    return true;
}

// send may take only part of the data: if 3 of 8 bytes go out, `p` moves on by 3 and the loop
// sends the other 5.
bool SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

StallSocket::StallSocket(QString path, Meter meter, std::function<void(const QString&)> complain)
    : path_(std::move(path)), meter_(std::move(meter)), complain_(std::move(complain)) {}

int StallSocket::MaxPath() {
    return int(sizeof(sockaddr_un::sun_path)) - 1;
}

bool StallSocket::Start(QString* why) {
    const QByteArray p = QFile::encodeName(path_);
    // Counted in encoded bytes, not characters, as one character may take several. The limit also
    // keeps the memcpy into sun_path within bounds, with a byte left for the closing null.
    if (p.isEmpty() || p.size() > MaxPath()) {
        *why = QStringLiteral("%1: a socket's path takes 1 to %2 bytes").arg(path_).arg(MaxPath());
        return false;
    }
    struct stat st{};
    // lstat judges a symbolic link itself, not its target, so even a link to a socket is refused
    // and not removed.
    if (::lstat(p.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            *why = QStringLiteral("%1: something that is not a socket is there").arg(path_);
            return false;
        }
        ::unlink(p.constData()); // left by a simulator that did not end cleanly
    }
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A failure from here on closes nothing: the descriptors are already in members, and the
    // destructor closes them.
    if (listen_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        *why = QStringLiteral("%1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
    // Owner-only from the start: no moment when another user may connect.
    const mode_t old = ::umask(077);
    const int bound = ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Kept at once, since a later call may change errno before the message is built.
    const int err = errno;
    ::umask(old);
    if (bound != 0) {
        *why = QStringLiteral("%1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }
    // Set only once bind has made the file, so the destructor never removes one this object did
    // not create; set before chmod and listen, so their failure still gets it removed.
    bound_ = true;
    if (::chmod(p.constData(), 0600) != 0 || ::listen(listen_, 4) != 0) {
        *why = QStringLiteral("%1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Started last, because the thread reads listen_ and wake_ without a lock.
    thread_ = std::thread([this] { Serve(); });
    return true;
}

StallSocket::~StallSocket() {
    // The order matters: flag, wake byte, join, and only then close. Closing earlier could leave
    // the thread polling a descriptor number already reused elsewhere.
    stop_ = true;
    if (wake_[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
    }
    if (thread_.joinable())
        thread_.join();
    for (int fd : {listen_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
    if (bound_)
        ::unlink(QFile::encodeName(path_).constData());
}

void StallSocket::Serve() {
    while (!stop_) {
        pollfd p[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0)
            continue;
        // The wake byte is never read, so the pipe stays readable and a stop that came during
        // ServeConnection is still seen here.
        if (p[1].revents || stop_)
            return;
        if (!(p[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ServeConnection(fd);
        ::close(fd);
    }
}

// The time limit covers the whole request, not each piece: if 40 of 96 bytes come first, the other
// 56 share one 10-second limit counted from then.
bool StallSocket::ReadAll(int fd, char* buf, int n, int& got) {
    using namespace std::chrono;
    got = 0;
    steady_clock::time_point deadline{};
    while (got < n) {
        int timeout = -1; // between requests the client may wait as long as it likes
        if (got > 0) {
            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
            // Must return before poll, which takes a negative timeout as waiting forever.
            if (left <= 0)
                return false;
            timeout = int(left);
        }
        pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const int r = ::poll(p, 2, timeout);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || p[1].revents || stop_)
            return false;
        if (r == 0)
            continue; // the deadline is looked at above
        const ssize_t k = ::recv(fd, buf + got, size_t(n - got), 0);
        if (k < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero means the peer closed. With `got` still 0 that is a normal end between requests.
        if (k <= 0)
            return false;
        if (got == 0)
            deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(RequestLimit));
        got += int(k);
    }
    return true;
}

void StallSocket::ServeConnection(int fd) {
    for (;;) {
        StallRequest r;
        int got = 0;
        if (!ReadAll(fd, reinterpret_cast<char*>(&r), int(sizeof r), got)) {
            // Only a request cut off partway is reported; a client leaving between requests, or a
            // stop, ends the connection silently.
            if (got > 0 && !stop_ && complain_)
                complain_(QStringLiteral("a short request (%1 of %2 bytes): its connection is closed")
                              .arg(got)
                              .arg(sizeof r));
            return;
        }
        StallMeter::ProgramSide p;
        QString why;
        if (!DecodeStallRequest(r, p, why)) {
            if (complain_)
                complain_(QStringLiteral("a malformed request (%1): its connection is closed").arg(why));
            return;
        }
        // Runs on the serving thread, so no other request is read until the meter returns.
        const double total = meter_(p);
        // A client that went away only ends its connection.
        if (!SendAll(fd, reinterpret_cast<const char*>(&total), sizeof total))
            return;
    }
}

} // namespace sim
