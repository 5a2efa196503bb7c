// A whole gain search against the simulated amplifier (type 10, the
// simulated machine's analyser result), its waits on an injected clock: how
// the time divides between the link and the search's own computation, and
// what a real search would take with the waits and the wire time of a baud
// rate. Usage: bench_gainsearch [BAUD] (0, the default: no wire time).
#include "analyser/anastate.h"
#include "gainsearch/gsengine.h"
#include "gainsearch/gsstate.h"
#include "gainsearch/gswindow.h"
#include "link/dataitem.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/replycheck.h"
#include "link/settings.h"
#include "link/sigbits.h"
#include "platform/msgbox.h"
#include "platform/serialport.h"
#include "sim/ampsim.h"

#include "machine_sim.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Answers every box with IdOk at once, so a message can't hold up the run. The numbers are kept in
// order and main prints them, joined by commas, as the result of the search.
class Quiet : public platform::MessagePresenter {
  public:
    int Present(const platform::MessageRequest& m) override {
        shown << m.number;
        return platform::IdOk;
    }
    QStringList shown;
};

// The search's peer: the program's link, timed; the waits only counted.
class BenchIo : public gainsearch::SearchIo {
  public:
    QElapsedTimer clock;
    // Nanoseconds spent inside Timed, summed over the whole search; main subtracts them from the
    // wall time to get the computation.
    qint64 linkNs = 0;
    double waited = 0;
    int waits = 0;

    // Runs f and adds its duration to linkNs. The result is held in r while the clock is read, so
    // f must return a value. Timed calls must not be nested, or the inner stretch would be counted
    // twice.
    template <class F> auto Timed(F f) {
        const qint64 t0 = clock.nsecsElapsed();
        auto r = f();
        linkNs += clock.nsecsElapsed() - t0;
        return r;
    }
    // Sending and receiving share one timed stretch, so the wait for the amplifier's answer counts
    // as link time, not as computation.
    QByteArray Ask(const QByteArray& cmd, const QByteArray& data, int length) override {
        return Timed([&] {
            sslink::SendCmd(cmd, data);
            return sslink::RecvReply(length);
        });
    }
    // Not timed: checking a reply that has already arrived counts as the search's own computation,
    // as does AlarmRiseChk below.
    int ChkReply(const QByteArray& r) override { return sslink::ChkReply(QString(), r); }
    bool AlarmRiseChk(const QByteArray& r) override { return sslink::AlarmRiseChk(r) != 0; }
    int Servowrite(int entry, const QString& text) override {
        return Timed([&] { return gainsearch::Servowrite("0", sslink::GainNo(entry), text); });
    }
    QByteArray DataNo(int entry) override { return sslink::GainNo(entry); }
    QString DataRead(int entry) override {
        return Timed([&] {
            QByteArray format, digits;
            return sslink::DataRead("05", sslink::GainNo(entry), format, digits);
        });
    }
    QString SigRead(const QByteArray& cmd, const QByteArray& data) override {
        return Timed([&] { return sslink::SigRead(cmd, data, 13); });
    }
    int AmpType() override { return sslink::Sys().AmpType; }
    void Events() override {}
    void WaitEvents() override {}
    // Returns at once and only adds up the seconds asked for. They are missing from the wall time,
    // so main adds them back when it estimates a real search.
    void Wait(double seconds) override {
        waited += seconds;
        ++waits;
    }
    int Msg(const char* number, int style) override {
        return sslink::MsgShow(QString::fromLatin1(number), QString(), style);
    }
    // The display callbacks from here on do nothing, so no drawing enters the computation figure.
    void Progress(int, int) override {}
    void TrialValue(double) override {}
    void FailureNote(bool) override {}
    void SettlingTime(double) override {}
    void StartBack(bool) override {}
    void WriteVerify(bool) override {}
    void ResultLabels(const std::array<QString, 6>&) override {}
    void AnimationPlay() override {}
    void AnimationEnd() override {}
    void PointerBusy(bool) override {}
    void Unload() override {}
    void CloseWindow() override {}
};

// Characters on the wire of one exchange: the request and its reply.
int WireChars(const sim::LogEntry& e) {
    // The shortest reply, kept for commands that neither test below matches. "2C" depends on its
    // data: with "10" the first test gives 13, with anything else the second gives 9. A 9-byte
    // "05" request thus counts as 9 + 13 = 22 characters.
    int reply = 5;
    if (e.cmd == "05" || e.cmd == "02" || e.cmd == "2D" || e.cmd == "12" ||
        (e.cmd == "2C" && e.data == "10"))
        reply = 13;
    else if (e.cmd == "2C" || e.cmd == "00" || e.cmd == "03")
        reply = 9;
    return int(e.bytes.size()) + reply;
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before the QApplication is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number also gives 0, which means no wire time.
    const int baud = argc > 1 ? QByteArray(argv[1]).toInt() : 0;

    QTemporaryDir dir;
    const QDir src(QStringLiteral(SERVOSTAT_SYSDATA_DIR));
    for (const QString& f : src.entryList({"*.dat", "*.idx"}, QDir::Files))
        QFile::copy(src.filePath(f), dir.filePath(f));
    const QString sys = dir.path() + '/';

    sim::AmpOptions o;
    o.ampType = 10;
    o.sysFolder = sys;
    o.baud = baud;
    sim::AmpSim amp(o);
    if (!amp.Start()) {
        std::fprintf(stderr, "the simulated amplifier did not start\n");
        return 1;
    }
    auto& port = sslink::commun_frm::Get().Comm1();
    port.setDevice(amp.SlavePath());
    // With baud 0 the port still needs a valid rate, so it is set to "9600,E,8,1" while the
    // simulator keeps 0.
    port.setSettings(QStringLiteral("%1,E,8,1").arg(baud > 0 ? baud : 9600));
    if (port.open() != platform::PortStatus::Ok) {
        std::fprintf(stderr, "cannot open the port\n");
        return 1;
    }
    Quiet quiet;
    platform::SetPresenter(&quiet);
    sslink::Link().SysPath = sys;
    sslink::SysState& s = sslink::Sys();
    s.AmpType = 10;
    sslink::IdxLookupAll(sys, 10, 0, 0, true);
    sslink::ParaTblLoadAll();

    // The in-position range of the reference scenario, and the analyser's
    // result of the simulated machine.
    amp.SetParam(0, s.GainTbl[9].No.trimmed().toInt(), {'1', '0', 10});
    const machinesim::Truth t = machinesim::truth(machinesim::TwoInertia());
    analyser::Ana().AnaJe = t.J * 1e4;

    BenchIo io;
    gainsearch::SearchWindowState w;
    gainsearch::SearchEngine engine(io, w);
    gainsearch::SearchShared& g = gainsearch::Gs();
    if (!engine.SavedRead())
        return 1;
    // Set after SavedRead, so these values win over whatever it may have stored.
    g.GsLoaded = 1;
    g.GsOptionFlag = -1;
    w.GsJm = 1;
    w.GsGain[6] = 790;
    // Leaves only the search's own exchanges in the log, from which the wire characters are
    // counted.
    amp.ClearLog();

    io.clock.start();
    engine.Start();
    const double total = io.clock.nsecsElapsed() * 1e-9;
    const double link = io.linkNs * 1e-9;
    // Whatever was not spent in Timed: with 2.0 s in total and 1.9 s on the link, 0.1 s or 5 % is
    // computation.
    const double compute = total - link;

    long chars = 0;
    const auto log = amp.Log();
    for (const auto& e : log)
        chars += WireChars(e);
    const int trials = int(amp.Trials(0).runs.size());
    std::printf("search: %d trials, %zu exchanges, result %s, kwpc1 %.3f wsc2 %.3f\n", trials,
                log.size(), qPrintable(quiet.shown.join(',')), g.GsKwpc1,
                analyser::Ana().OptGainBase);
    std::printf("wall time %.3f s (%s): link %.3f s, computation %.4f s = %.2f%% of it\n", total,
                baud ? qPrintable(QStringLiteral("%1 bit/s wire time").arg(baud)) : "no wire time",
                link, compute, 100 * compute / total);
    std::printf("waits on the injected clock: %d x 0.5 s = %.1f s\n", io.waits, io.waited);
    for (int b : {9600, 57600}) {
        // A character takes 11 bits: start, 8 data, parity and stop. 1000 characters take about
        // 1.15 s at 9600 bit/s and 0.19 s at 57600.
        const double wire = double(chars) * 11 / b;
        // The measured link time is left out because the calculated wire time takes its place;
        // adding both would count the link twice.
        const double real = wire + io.waited + compute;
        std::printf("at %5d bit/s a real search takes about %.0f s (wire %.0f s, waits %.0f s); "
                    "the computation is %.4f%% of it\n",
                    b, real, wire, io.waited, 100 * compute / real);
    }
    port.close();
    amp.Stop();
    return 0;
}
