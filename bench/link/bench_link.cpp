// Link throughput over a pseudo-terminal against the ampsim program:
// exchanges per second without wire-time emulation, and the ratio of the
// measured time to the pure wire time at 9600 and 57600 bit/s.
#include "link/link.h"
#include "platform/serialport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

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

    const Run fast = Measure(ampsim, 0, 5000);
    std::printf("no wire time: %d exchanges in %.3f s = %.0f exchanges/s (%d failed)\n",
                fast.exchanges, fast.seconds, fast.exchanges / fast.seconds, fast.failures);
    for (int baud : {9600, 57600}) {
        const int n = baud == 9600 ? 100 : 500;
        const Run r = Measure(ampsim, baud, n);
        const double wire = double(n) * charsPerExchange * bitsPerChar / baud;
        std::printf("%5d bit/s: %d exchanges in %.3f s, wire time %.3f s, ratio %.4f "
                    "(%.2f%% over wire time, %d failed)\n",
                    baud, n, r.seconds, wire, r.seconds / wire, (r.seconds / wire - 1) * 100,
                    r.failures);
    }
    return 0;
}
