#pragma once
// The stall meter of a simulator in a process of its own (ampsim
// --stall-socket), asked over its UNIX-domain socket: what a test clock
// needs to leave out the real time the simulator keeps the program waiting
// (see sim/stallmeter.h and testsupport::PeerClock).
#include "sim/ampsim_stallsocket.h"
#include "sim/stallmeter.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

class RemoteStallMeter {
public:
    // Asked at most this often (real seconds); between, the last answer.
    static constexpr double MinGap = 0.002;
    // An answer longer in coming than this (real seconds) means the
    // simulator is stuck: the connection is given up, the clock runs.
    static constexpr double AnswerLimit = 30.0;

    explicit RemoteStallMeter(QString path) : path_(std::move(path)) {}
    ~RemoteStallMeter() { Drop(); }
    RemoteStallMeter(const RemoteStallMeter&) = delete;
    RemoteStallMeter& operator=(const RemoteStallMeter&) = delete;

    // Connects, trying again until `seconds` of real time have passed: the
    // simulator makes its socket as it starts, which a loaded machine may
    // delay. False, with why, when it never could.
    bool Connect(double seconds, QString* why) {
        Drop();
        const QByteArray p = QFile::encodeName(path_);
        sockaddr_un a{};
        if (p.isEmpty() || p.size() >= qsizetype(sizeof a.sun_path)) {
            *why = QStringLiteral("%1: too long for a socket's path").arg(path_);
            return false;
        }
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
        const double until = Real() + seconds;
        int err = 0;
        do {
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
                return true;
            err = errno;
            Drop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (Real() < until);
        *why = QStringLiteral("no stall meter at %1 after %2 s: %3")
                   .arg(path_)
                   .arg(seconds)
                   .arg(QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }

    bool Connected() const { return fd_ >= 0; }

    // The simulator's stalled seconds so far, as its meter reckons them for
    // `program` (what the program's side of the line shows); 0 once the
    // simulator is gone or the connection broke, so that the clock runs.
    //
    // `Now()` is called very often, so the meter is asked at most every
    // MinGap seconds and the last answer serves in between. A clock must
    // then take that answer as the stalls up to AskedAt() only, and move on
    // no further than AskedAt() with it: the stalls that begin after the
    // question are counted at the next one, when the clock subtracts them
    // from the real time it then adds. A total a few milliseconds old only
    // lets the clock stand a few milliseconds, never run through a stall.
    double Stalled(const sim::StallMeter::ProgramSide& program) {
        const double now = Real();
        if (fd_ < 0) {
            askedAt_ = now;
            return last_ = 0;
        }
        if (askedAt_ >= 0 && now - askedAt_ < MinGap)
            return last_;
        askedAt_ = now;
        const sim::StallRequest r = sim::EncodeStallRequest(program);
        double total = 0;
        if (!sim::SendAll(fd_, reinterpret_cast<const char*>(&r), sizeof r) ||
            !Receive(reinterpret_cast<char*>(&total), sizeof total)) {
            Drop();
            return last_ = 0;
        }
        ++answers_;
        return last_ = total;
    }
    // The real time (steady-clock seconds) at which the last answer was
    // asked for; -1 before the first.
    double AskedAt() const { return askedAt_; }
    // Answers the meter gave so far.
    long long Answers() const { return answers_; }

    static double Real() { return sim::StallMeter::RealNow(); }

private:
    void Drop() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // Waits for the answer as long as a loaded machine may keep the
    // simulator from it, but not for ever.
    bool Receive(char* p, size_t n) {
        const double until = Real() + AnswerLimit;
        while (n > 0) {
            const double left = until - Real();
            if (left <= 0)
                return false;
            pollfd f{fd_, POLLIN, 0};
            const int r = ::poll(&f, 1, int(left * 1000) + 1);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            const ssize_t k = ::recv(fd_, p, n, 0);
            if (k < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (k <= 0)
                return false;
            p += k;
            n -= size_t(k);
        }
        return true;
    }

    const QString path_;
    int fd_ = -1;
    double askedAt_ = -1;
    double last_ = 0;
    long long answers_ = 0;
};

} // namespace testsupport
