// Link throughput over a pseudo-terminal against the ampsim program:
// the time per exchange without wire-time emulation, and at each bit rate
// from 9600 to 57600 bit/s against the pure wire time; the median and the
// spread of several runs (argument 1: runs per rate, default 5).
#include "link/link.h"
#include "platform/serialport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Run {
    double seconds = 0;
    int exchanges = 0;
    int failures = 0;
};

Run Measure(const QString& ampsim, int baud, int exchanges) {
    QProcess amp;
    amp.start(ampsim, {"--baud", QString::number(baud)});
    if (!amp.waitForReadyRead(5000)) {
        std::fprintf(stderr, "ampsim did not start\n");
        std::exit(1);
    }
    const QString path = QString::fromLatin1(amp.readLine()).trimmed();
    auto& port = sslink::commun_frm::Get().Comm1();
    port.setDevice(path);
    port.setSettings(QStringLiteral("%1,E,8,1").arg(baud > 0 ? baud : 9600));
    if (port.open() != platform::PortStatus::Ok) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(port.errorString()));
        std::exit(1);
    }
    Run r;
    r.exchanges = exchanges;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < exchanges; ++i) {
        sslink::SendCmd("05", "01");
        if (sslink::RecvReply(13).size() != 13)
            ++r.failures;
    }
    r.seconds = t.nsecsElapsed() * 1e-9;
    port.close();
    amp.terminate();
    amp.waitForFinished(3000);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString ampsim = QCoreApplication::applicationDirPath() + "/ampsim";
    const int bitsPerChar = 11;          // start, 8 data, parity, stop
    const int charsPerExchange = 9 + 13; // "05" read request and its reply

    // Several runs per rate: the median says what to expect, the spread
    // (least to greatest) how much a busy machine moves it.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    auto stats = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        return std::array<double, 3>{median, v.front(), v.back()};
    };
    {
        std::vector<double> per;
        int failed = 0;
        for (int k = 0; k < runs; ++k) {
            const Run r = Measure(ampsim, 0, 2000);
            per.push_back(r.seconds / r.exchanges * 1e3);
            failed += r.failures;
        }
        const auto [med, lo, hi] = stats(per);
        std::printf("no wire time: %d runs of 2000 exchanges, %.4f ms per exchange (%.4f-%.4f), "
                    "%.0f exchanges/s, %d failed\n",
                    runs, med, lo, hi, 1e3 / med, failed);
    }
    std::printf("%6s %5s %9s %21s %9s %9s %8s %6s\n", "bit/s", "runs", "exch/run", "ms/exchange (spread)",
                "wire ms", "over ms", "ratio", "failed");
    for (int baud : {9600, 19200, 38400, 57600}) {
        const int n = baud / 96; // about two seconds of wire time per run
        const double wire = double(charsPerExchange) * bitsPerChar / baud * 1e3;
        std::vector<double> per;
        int failed = 0;
        for (int k = 0; k < runs; ++k) {
            const Run r = Measure(ampsim, baud, n);
            per.push_back(r.seconds / n * 1e3);
            failed += r.failures;
        }
        const auto [med, lo, hi] = stats(per);
        char spread[64];
        std::snprintf(spread, sizeof spread, "%.3f (%.3f-%.3f)", med, lo, hi);
        std::printf("%6d %5d %9d %21s %9.3f %9.3f %8.4f %6d\n", baud, runs, n, spread, wire, med - wire,
                    med / wire, failed);
    }
    return 0;
}
