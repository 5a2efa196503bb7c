// The link on a noisy line: parameter reads and writes between the program's
// link and the simulated amplifier through a relay that flips bits, loses,
// doubles and delays bytes in both directions. Every write must end applied
// (reported done) or reported failed, never reported done without the
// amplifier holding the value; a value the program takes in must be the
// amplifier's, except where the damage kept the two-digit sum right. A write
// of a value delivered again after a lost answer writes the same value: it is
// counted apart, as a rewrite. A request that acts (a positioning move by a
// distance) delivered twice starts the move twice: such moves go out both
// ways, with the resends of an ordinary request and sent once as the test
// windows send them, and the moves started twice are counted for each. Prints
// the counts; it is a benchmark, never run as a test.
//
//   bench_soak [EXCHANGES] [DAMAGED-BYTE-RATE] [SEED]
// (default 100000 exchanges, one byte in 500 damaged, seed 1).
#include "link/dataitem.h"
#include "link/frame.h"
#include "link/globals.h"
#include "link/link.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/serialport.h"
#include "sim/ampsim.h"
#include "sim/pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

namespace {

// Message boxes are counted, every one answered with its first button.
class CountingPresenter : public platform::MessagePresenter {
public:
    int Present(const platform::MessageRequest& m) override {
        ++shown;
        return (m.style & 7) == platform::MbYesNoCancel ? platform::IdYes : platform::IdOk;
    }
    long shown = 0;
};

using Clock = std::chrono::steady_clock;

struct Damage {
    long flipped = 0, lost = 0, doubled = 0, late = 0;
};

// Copies bytes between two descriptors in both directions, damaging one
// byte in `rate` on average: a bit turned over, the byte lost, sent twice, or
// held back `lateMs` (and the bytes behind it with it).
class NoisyRelay {
public:
    NoisyRelay(int a, int b, double rate, unsigned seed, int lateMs)
        : fd_{a, b}, rate_(rate), rng_(seed), lateMs_(lateMs) {}
    // A run that ends early (a set-up that failed) still stops the thread.
    ~NoisyRelay() { Stop(); }
    void Start() { thread_ = std::thread([this] { Run(); }); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    long sentToAmp() const { return requests_.load(); }
    Damage damage;

private:
    struct Pending {
        Clock::time_point due;
        char byte;
    };
    void Take(int dir, char c) {
        // dir 0: program to amplifier.
        if (dir == 0 && c == sslink::SOH)
            ++requests_;
        auto& q = queue_[dir];
        Clock::time_point due = q.empty() ? Clock::now() : std::max(Clock::now(), q.back().due);
        std::uniform_real_distribution<double> u(0, 1);
        if (u(rng_) < rate_) {
            switch (std::uniform_int_distribution<int>(0, 3)(rng_)) {
            case 0:
                c ^= char(1 << std::uniform_int_distribution<int>(0, 7)(rng_));
                ++damage.flipped;
                break;
            case 1:
                ++damage.lost;
                return;
            case 2:
                q.push_back({due, c});
                ++damage.doubled;
                break;
            default:
                due += std::chrono::milliseconds(
                    std::uniform_int_distribution<int>(1, lateMs_)(rng_));
                ++damage.late;
                break;
            }
        }
        q.push_back({due, c});
    }
    void Run() {
        char buf[256];
        while (!stop_) {
            pollfd p[2] = {{fd_[0], POLLIN, 0}, {fd_[1], POLLIN, 0}};
            int wait = 5;
            for (auto& q : queue_)
                if (!q.empty())
                    wait = std::min<int>(
                        wait, std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   q.front().due - Clock::now())
                                                   .count()));
            ::poll(p, 2, wait);
            for (int dir = 0; dir < 2; ++dir) {
                if (p[dir].revents & POLLIN) {
                    const ssize_t n = ::read(fd_[dir], buf, sizeof buf);
                    for (ssize_t i = 0; i < n; ++i)
                        Take(dir, buf[i]);
                }
            }
            const auto now = Clock::now();
            for (int dir = 0; dir < 2; ++dir) {
                auto& q = queue_[dir];
                while (!q.empty() && q.front().due <= now) {
                    if (::write(fd_[1 - dir], &q.front().byte, 1) != 1)
                        break;
                    q.pop_front();
                }
            }
        }
    }

    int fd_[2];
    double rate_;
    std::mt19937 rng_;
    int lateMs_;
    std::deque<Pending> queue_[2];
    std::atomic<bool> stop_{false};
    std::atomic<long> requests_{0};
    std::thread thread_;
};

int OpenRaw(const QString& path) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    return fd;
}

constexpr int kReadNo = 0x1A;  // a fixed item, read and compared
constexpr int kWriteNo = 0x1B; // the item written

QByteArray Hex2(int n) {
    return QByteArray::number(n, 16).toUpper().rightJustified(2, '0');
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const long exchanges = argc > 1 ? std::atol(argv[1]) : 100000;
    const double rate = argc > 2 ? std::atof(argv[2]) : 1.0 / 500;
    const unsigned seed = argc > 3 ? unsigned(std::atol(argv[3])) : 1;
    if (exchanges < 1 || !(rate > 0.0 && rate <= 1.0)) {
        std::fprintf(
            stderr, "usage: bench_soak [EXCHANGES] [RATE] [SEED]: EXCHANGES at least 1,\n"
                    "RATE the share of bytes damaged, above 0 and at most 1 (0.002: one in 500)\n");
        return 1;
    }

    CountingPresenter boxes;
    platform::SetPresenter(&boxes);
    // The program's waits run 20 times faster than real time: a silence
    // costs 0.1 s instead of 2 s. Late bytes are held up to 150 ms, past
    // that wait now and then.
    platform::ScaledClock clock(20.0, 1000.0);
    platform::SetClock(&clock);

    sim::AmpOptions o;
    o.ampType = 1;
    sim::AmpSim amp(o);
    QString err;
    if (!amp.Start(&err)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(err));
        return 1;
    }
    const int ampFd = OpenRaw(amp.SlavePath());
    std::string slave;
    const int master = sim::OpenPseudoTerminal(&slave);
    if (ampFd < 0 || master < 0) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    sslink::Link().Reset();
    auto& port = sslink::commun_frm::Get().Comm1();
    port.setDevice(QString::fromStdString(slave));
    port.setSettings(QStringLiteral("9600,E,8,1"));
    if (port.open() != platform::PortStatus::Ok) {
        std::fprintf(stderr, "cannot open the port: %s\n", qPrintable(port.errorString()));
        return 1;
    }
    NoisyRelay relay(master, ampFd, rate, seed, 150);
    relay.Start();

    const sim::Item fixed{'1', '0', 0x012345};
    amp.SetItem(0, kReadNo, fixed);
    amp.SetItem(0, kWriteNo, {'1', '0', 0});
    const QString fixedText = QString::number(0x012345);

    // The positioning test mode for the moves: the guarded entry, then the
    // mode (repeated until the amplifier has taken both through the noise).
    auto exchange = [](const QByteArray& cmd, const QByteArray& data) {
        sslink::SendCmd(cmd, data);
        const QByteArray r = sslink::RecvReply(5);
        return r.size() == 5 && r[1] == 'A';
    };
    bool inMode = false;
    for (int i = 0; i < 50 && !inMode; ++i)
        inMode = exchange("90", QByteArray("00") + sslink::GuardValue) && exchange("8B", "000002");
    if (!inMode) {
        std::fprintf(stderr, "the simulator did not enter the positioning mode\n");
        return 1;
    }

    long reads = 0, readsFailed = 0, readsWrong = 0;
    long writes = 0, writesDone = 0, writesFailed = 0, writesFailedApplied = 0;
    long writesSilent = 0, writesWrongValue = 0, writesRewritten = 0;
    // [0]: sent with resends, [1]: sent once.
    long moves[2] = {0, 0}, movesTwice[2] = {0, 0}, movesFailed[2] = {0, 0}, movesFailedStarted[2] = {0, 0};
    std::mt19937 rng(seed + 7);
    QElapsedTimer t;
    t.start();
    qint32 current = 0;
    while (relay.sentToAmp() < exchanges) {
        const unsigned kind = rng() % 10;
        if (kind == 0) {
            // A move by a distance, every other one sent once.
            const int once = int(moves[0] + moves[1]) & 1;
            ++moves[once];
            const qint32 distance = qint32(rng() % 1000) + 1;
            amp.ClearLog();
            sslink::SendCmd("A0", "12" + QByteArray::number(distance, 16).toUpper().rightJustified(8, '0'));
            const QByteArray r = once ? sslink::RecvReplyOnce(5) : sslink::RecvReply(5);
            const bool ok = r.size() == 5 && r[1] == 'A';
            int delivered = 0;
            for (const sim::LogEntry& e : amp.Log())
                if (e.sumOk && e.cmd == "A0" && e.data.startsWith("12"))
                    ++delivered;
            if (delivered > 1)
                ++movesTwice[once];
            if (!ok) {
                ++movesFailed[once];
                if (delivered > 0)
                    ++movesFailedStarted[once];
            }
        } else if (kind < 5) {
            ++reads;
            QByteArray format, digits;
            const QString v = sslink::DataRead("05", Hex2(kReadNo), format, digits);
            if (v.isEmpty())
                ++readsFailed;
            else if (v != fixedText)
                ++readsWrong; // a damaged value taken in
        } else {
            ++writes;
            // A value the item has not held before this write.
            qint32 value;
            do
                value = qint32(rng() % 2000001) - 1000000;
            while (value == current);
            amp.ClearLog();
            const int r = sslink::DataWrite("1", Hex2(kWriteNo), QString::number(value));
            sim::Item now{};
            amp.GetItem(0, kWriteNo, now);
            const qint32 held = qint32(now.raw << 8) >> 8;
            int delivered = 0;
            for (const sim::LogEntry& e : amp.Log())
                if (e.sumOk && e.cmd == "84" && e.data.startsWith(Hex2(kWriteNo)))
                    ++delivered;
            if (delivered > 1)
                ++writesRewritten; // the same absolute value again
            if (held != value && held != current)
                ++writesWrongValue; // a damaged write frame the amplifier took
            if (r == 0) {
                ++writesDone;
                if (held != value)
                    ++writesSilent; // reported done, not applied
            } else {
                ++writesFailed;
                if (held == value)
                    ++writesFailedApplied;
            }
            current = held;
        }
    }
    const double secs = t.nsecsElapsed() * 1e-9;
    relay.Stop();
    port.close();
    amp.Stop();

    const long sent = relay.sentToAmp();
    const Damage& d = relay.damage;
    std::printf("noisy line: %ld request frames (exchanges) in %.1f s, one byte in %.0f damaged, seed %u\n",
                sent, secs, 1.0 / rate, seed);
    std::printf("  damage: %ld bits turned, %ld bytes lost, %ld doubled, %ld late\n", d.flipped, d.lost,
                d.doubled, d.late);
    std::printf("  reads:  %ld, %ld failed (reported), %ld damaged values accepted\n", reads, readsFailed,
                readsWrong);
    std::printf("  writes: %ld, %ld done, %ld reported failed (%ld of them applied all the same)\n", writes,
                writesDone, writesFailed, writesFailedApplied);
    std::printf("          %ld reported done but not applied, %ld damaged values taken by the amplifier,\n"
                "          %ld rewritten (the same value delivered again after a lost answer: the\n"
                "          amplifier ends as after one write), 0 applied twice (a write sets a value)\n",
                writesSilent, writesWrongValue, writesRewritten);
    std::printf("  moves by a distance (they act: delivered twice, the move starts twice):\n");
    std::printf("    with resends: %ld, %ld started twice, %ld reported failed (%ld of them started)\n",
                moves[0], movesTwice[0], movesFailed[0], movesFailedStarted[0]);
    std::printf("    sent once:    %ld, %ld started twice, %ld reported failed (%ld of them started)\n",
                moves[1], movesTwice[1], movesFailed[1], movesFailedStarted[1]);
    const long damaged = readsWrong + writesWrongValue;
    std::printf("  damaged values accepted: %ld in %ld exchanges = %.2e per exchange\n", damaged, sent,
                double(damaged) / double(sent));
    std::printf("  message boxes: %ld\n", boxes.shown);
    return writesSilent == 0 && movesTwice[1] == 0 ? 0 : 2;
}
