// A whole machine-analyser measurement against the simulated amplifier at
// 57600 baud with the wire time of every character: the run window from its
// activation to its close (three phases, 768 sample requests, the analysis,
// the restoring), against the pure wire time of the frames it exchanged; and
// the analysis alone on the measured samples.
#include "analyser/anastate.h"
#include "analyser/anawin.h"
#include "analyser/manalysis.h"
#include "link/link.h"
#include "platform/serialport.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "platform/serialport.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "mainwin/dispatch.h"
#include "link/formtable.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/program.h"
#include "platform/windows.h"
#include "sim/ampsim.h"
#include "tuning/tunforms.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString sys = dir.path() + QLatin1Char('/');
    for (const QString& f : QDir(QStringLiteral(SYSDATA_DIR)).entryList(QDir::Files))
        QFile::copy(QStringLiteral(SYSDATA_DIR "/") + f, dir.filePath(f));

    constexpr int baud = 57600;
    sim::AmpOptions o;
    o.ampType = 10;
    o.sysFolder = sys;
    o.baud = baud;
    sslink::Link().Reset();
    sim::AmpSim amp(o);
    QString err;
    if (!amp.Start(&err)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(err));
        return 1;
    }
    auto& port = sslink::commun_frm::Get().Comm1();
    port.setDevice(amp.SlavePath());
    port.setSettings(QStringLiteral("%1,E,8,1").arg(baud));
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

    // The start sequence puts the amplifier into the analyser mode.
    analyser::AnaStateReset();
    analyser::AnaSettingsReset();
    analyser::AnaStartSeq seq;
    analyser::StartSeqUi ui;
    if (seq.Run(ui, "03 02") != analyser::AnaStartSeq::Result::Confirm) {
        std::fprintf(stderr, "the start sequence did not finish\n");
        return 1;
    }
    amp.ClearLog();
    QElapsedTimer t;
    t.start();
    auto* run = qobject_cast<analyser::manadat_frm*>(sslink::FormShow("manadat_frm"));
    if (!run)
        return 1;
    run->Form_Activate();
    while (platform::WindowLoaded("manadat_frm"))
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double whole = t.nsecsElapsed() / 1e9;

    qint64 chars = 0;
    int frames = 0;
    for (const sim::LogEntry& e : amp.Log())
        if (e.kind == sim::LogEntry::Frame) {
            chars += e.bytes.size() + ReplyLength(e.cmd, e.data);
            ++frames;
        }
    const double wire = double(chars) * o.bitsPerChar / baud;
    const double pauses = 4.0; // one before the phases, one after each upload
    std::printf("measurement: %d requests, %lld characters, wire time %.2f s\n", frames,
                static_cast<long long>(chars), wire);
    std::printf("whole run %.2f s = %.2f x wire time (%.2f x without the program's 4 s of pauses)\n",
                whole, whole / wire, (whole - pauses) / wire);
    std::printf("result: wp1 %.1f rad/s, wz1 %.1f rad/s, je %.3f\n", analyser::Ana().AnaWp1,
                analyser::Ana().AnaWz1, analyser::Ana().AnaJe);

    constexpr int reps = 5;
    QElapsedTimer c;
    c.start();
    for (int i = 0; i < reps; ++i)
        analyser::Manalysis();
    std::printf("analysis alone (logs, three steps, response): %.1f ms = %.4f of the whole run\n",
                c.nsecsElapsed() / 1e6 / reps, c.nsecsElapsed() / 1e9 / reps / whole);
    port.close();
    amp.Stop();
    return 0;
}
