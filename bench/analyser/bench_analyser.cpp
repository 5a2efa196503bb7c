// A whole machine-analyser measurement against the simulated amplifier at
// 57600 baud with the wire time of every character: the run window from its
// activation until the analyser screen shows the new result (three phases,
// 768 sample requests, the analysis, the restoring), run several times.
// Against the goal: the wire time of the frames exchanged, the one-second
// pauses the run makes and the time the amplifier's excitation takes. The
// simulator's log stamps every request as it arrives; where the rest of the
// time goes follows from those stamps, phase by phase: the wire, the
// program's pauses, the excitation, the analysis, the drawing, and what
// each exchange costs beyond its wire time. Then the analysis alone.
#include "analyser/anastate.h"
#include "analyser/anawin.h"
#include "analyser/manalysis.h"
#include "link/disptext.h"
#include "link/formtable.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "mainwin/dispatch.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/program.h"
#include "platform/serialport.h"
#include "platform/windows.h"
#include "sim/ampsim.h"
#include "tuning/tunforms.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBaud = 57600;
constexpr double kPause = 1.0; // each of the run's pauses
// Sample periods of the three excitations (ms), 256 samples each.
constexpr double kPeriodMs[3] = {0.222, 1.777, 7.111};

// The clock of the simulator's log stamps.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Reply length of each request the measurement sends.
int ReplyLength(const QByteArray& cmd, const QByteArray& data) {
    if (cmd == "2E" || cmd == "12" || cmd == "02" || cmd == "05" || cmd == "1F")
        return 13;
    if (cmd == "2D")
        return data == "00" ? 9 : 13;
    if (cmd == "00")
        return 9;
    return 5;
}

struct Run {
    double whole = 0;      // activation to the result on the analyser screen
    double wire = 0;       // characters of every frame and its reply
    double pauses = 0;     // gaps that hold one of the run's pauses: their pause
    double excitation = 0; // start of each excitation to the start of its upload
    double excWire = 0;    // wire time of the status polls meanwhile
    double analysis = 0;   // the last read of the run to the first restoring frame
    double drawing = 0;    // the last frame to the result shown
    double overhead = 0;   // what the exchanges cost beyond their wire time
    int frames = 0;
    bool ok = false;
};

struct Median {
    double median, least, greatest;
};

Median Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

Run Measure(sim::AmpSim& amp) {
    Run r;
    analyser::AnaStateReset();
    analyser::AnaSettingsReset();
    analyser::AnaStartSeq seq;
    analyser::StartSeqUi ui;
    if (seq.Run(ui, "03 02") != analyser::AnaStartSeq::Result::Confirm) {
        std::fprintf(stderr, "the start sequence did not finish\n");
        return r;
    }
    amp.ClearLog();
    QElapsedTimer t;
    t.start();
    const double simStart = Now();
    auto* run = qobject_cast<analyser::manadat_frm*>(sslink::FormShow("manadat_frm"));
    if (!run)
        return r;
    run->Form_Activate();
    // The run closes its window, then shows the analyser screen again.
    while (platform::WindowLoaded("manadat_frm"))
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QWidget* screen = nullptr;
    while (!(screen = platform::WindowFind("macana_frm")) || !screen->isVisible())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents(); // its plots drawn
    r.whole = t.nsecsElapsed() / 1e9;
    const double simEnd = Now();

    const std::vector<sim::LogEntry> log = amp.Log();
    std::vector<const sim::LogEntry*> f;
    for (const sim::LogEntry& e : log)
        if (e.kind == sim::LogEntry::Frame)
            f.push_back(&e);
    if (f.size() < 2)
        return r;
    const double charTime = 11.0 / kBaud;
    auto wireOf = [&](const sim::LogEntry* e) {
        return double(e->bytes.size() + ReplyLength(e->cmd, e->data)) * charTime;
    };
    r.frames = int(f.size());
    // Before the first frame: the window's activation; after the last: the
    // screen shown with its drawing.
    r.overhead += f.front()->time - simStart;
    r.drawing = simEnd - f.back()->time - wireOf(f.back());
    bool exciting = false;
    double excStart = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        const sim::LogEntry* e = f[i];
        const double w = wireOf(e);
        r.wire += w;
        if (exciting && e->cmd == "2D" && e->data == "00")
            r.excWire += w;
        if (e->cmd == "AD" && e->data.startsWith("00")) {
            exciting = true;
            excStart = e->time;
        }
        if (exciting && e->cmd == "2D" && e->data == "10") {
            exciting = false;
            r.excitation += e->time - excStart;
        }
        if (i + 1 == f.size())
            break;
        double gap = f[i + 1]->time - e->time - w; // beyond this exchange's wire time
        if (gap > 0.9 * kPause) {
            r.pauses += kPause;
            gap -= kPause;
        }
        if (e->cmd == "02" && e->data == "11") {
            r.analysis = gap;
            continue;
        }
        if (!exciting)
            r.overhead += gap;
    }
    // The excitation's own time holds its polls' wire and their gaps.
    r.wire -= r.excWire;
    r.ok = r.frames > 700;
    return r;
}

// What one bare exchange of the upload's kind costs beyond its wire time on
// this line, without any window (the simulator's and the system's share),
// in ms: the mean of `count` (as the run's figure is a mean), then the
// median and the spread.
struct Bare {
    double mean;
    Median m;
};
Bare BareExchange(int count) {
    std::vector<double> over;
    const double wire = (9 + 13) * 11.0 / kBaud;
    for (int i = 0; i < count; ++i) {
        const double t0 = Now();
        sslink::SendCmd("2E", QByteArray::number(i % 256, 16).toUpper().rightJustified(2, '0'));
        const QByteArray r = sslink::RecvReply(13);
        if (r.size() != 13)
            continue;
        over.push_back((Now() - t0 - wire) * 1000);
    }
    double sum = 0;
    for (double v : over)
        sum += v;
    return {sum / double(over.size()), Of(over)};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString sys = dir.path() + QLatin1Char('/');
    for (const QString& f : QDir(QStringLiteral(SYSDATA_DIR)).entryList(QDir::Files))
        QFile::copy(QStringLiteral(SYSDATA_DIR "/") + f, dir.filePath(f));

    sim::AmpOptions o;
    o.ampType = 10;
    o.sysFolder = sys;
    o.baud = kBaud;
    sslink::Link().Reset();
    sim::AmpSim amp(o);
    QString err;
    if (!amp.Start(&err)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(err));
        return 1;
    }
    auto& port = sslink::commun_frm::Get().Comm1();
    port.setDevice(amp.SlavePath());
    port.setSettings(QStringLiteral("%1,E,8,1").arg(kBaud));
    if (port.open() != platform::PortStatus::Ok) {
        std::fprintf(stderr, "port: %s\n", qPrintable(port.errorString()));
        return 1;
    }
    sslink::Link().SysPath = sys;
    sslink::Link().StaChar = "0";
    sslink::Sys().Reset();
    sslink::Sys().AmpType = 10;
    sslink::Sys().PicPath = sys;
    sslink::IdxLookupAll(sys, 10, 0, 0, true);
    sslink::Sys().DispTextFile = QString::fromLatin1(sslink::ReadDispChr(sys, 10));
    sslink::ReadSharedTexts(sys + sslink::Sys().DispTextFile, 10);
    sslink::FormTableReset();
    tuning::RegisterTuningForms();
    analyser::RegisterAnalyserForms();
    mainwin::InstallDispatch();
    mainwin::ShowMain();
    sslink::Link().StaChar = "0";
    sslink::ParaTblLoad(sslink::Sys().AnaTbl, "paramana.dat");
    amp.SetParam(0, sslink::AnaNo(3).toInt(nullptr, 16), {'0', '0', 0});
    sslink::FormShow("macana_frm");

    const Bare bare = BareExchange(800);
    std::vector<double> whole, ratio, wire, pauses, exc, analysis, drawing, overhead, perFrame;
    for (int i = 0; i < runs; ++i) {
        const Run r = Measure(amp);
        if (!r.ok) {
            std::fprintf(stderr, "run %d did not complete\n", i + 1);
            return 1;
        }
        const double goal = r.wire + r.pauses + r.excitation;
        whole.push_back(r.whole);
        ratio.push_back(r.whole / goal);
        wire.push_back(r.wire);
        pauses.push_back(r.pauses);
        exc.push_back(r.excitation);
        analysis.push_back(r.analysis);
        drawing.push_back(r.drawing);
        overhead.push_back(r.overhead);
        perFrame.push_back(r.overhead / r.frames * 1000);
        if (i == 0) {
            double nominal = 0;
            for (double p : kPeriodMs)
                nominal += 256 * p / 1000;
            std::printf("%d requests at %d bit/s; the amplifier's excitation takes %.2f s "
                        "(256 samples at 0.222, 1.777, 7.111 ms)\n",
                        r.frames, kBaud, nominal);
        }
    }
    auto line = [](const char* what, const Median& m, const char* unit, const char* note = "") {
        std::printf("  %-44s median %8.3f %s  spread %8.3f .. %8.3f %s  %s\n", what, m.median, unit,
                    m.least, m.greatest, unit, note);
    };
    std::printf("%d whole runs:\n", runs);
    line("whole run", Of(whole), "s ");
    line("against wire + pauses + excitation", Of(ratio), "x ", "goal: <= 1.10");
    std::printf("where the time goes:\n");
    line("wire (frames and replies)", Of(wire), "s ");
    line("the run's pauses", Of(pauses), "s ");
    line("excitation (with its status polls)", Of(exc), "s ");
    line("analysis (computation, logs)", Of(analysis), "s ");
    line("drawing (closing, the screen's plots)", Of(drawing), "s ");
    line("the exchanges beyond their wire time", Of(overhead), "s ");
    line("  the same per exchange (mean)", Of(perFrame), "ms");
    std::printf("  %-44s mean   %8.3f ms  (median %.3f, spread %.3f .. %.3f ms): the simulator's and "
                "the system's share\n",
                "  a bare exchange on this line (no window)", bare.mean, bare.m.median, bare.m.least,
                bare.m.greatest);

    std::vector<double> alone;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer c;
        c.start();
        analyser::Manalysis();
        alone.push_back(c.nsecsElapsed() / 1e6);
    }
    line("analysis alone (logs, three steps, response)", Of(alone), "ms");
    port.close();
    amp.Stop();
    return 0;
}
