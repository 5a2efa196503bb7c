// The high-speed monitor (four items) and the multi-axis monitor (every
// item the amplifier lists, up to sixteen) as the program runs them:
// opened from the Monitor menu, the items chosen in their dialogs, then the
// poll left to its timer, against the simulated amplifier with the wire
// time of 9600, 19200 and 57600 bit/s. For each: the refreshes per second
// (from the median time between the starts of two refreshes, with the
// spread of those times) against the limit, which is the timer's ten per
// second or, where one refresh takes the wire longer than the 100 ms
// period, the wire's own pace.
#include "link/disptext.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/settings.h"
#include "mainwin/dispatch.h"
#include "mainwin/main_forms.h"
#include "mainwin/mdimain.h"
#include "mainwin/program.h"
#include "monitor/highmoni_frm.h"
#include "monitor/tjkmoni_frm.h"
#include "platform/msgbox.h"
#include "platform/serialport.h"
#include "platform/windows.h"
#include "sim/ampsim.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <cstdio>
#include <vector>

namespace {

constexpr int kType = 2; // offers both monitors
constexpr int kReplyChars = 17;
constexpr int kRefreshes = 40; // timed, after two that settle

// No box may wait for a click here: each is counted and closed.
class CountingPresenter : public platform::MessagePresenter {
  public:
    int Present(const platform::MessageRequest& m) override {
        std::fprintf(stderr, "message %s: %s\n", qPrintable(m.number), qPrintable(m.text));
        ++shown;
        return platform::CloseResult(m.style);
    }
    int shown = 0;
};

struct Result {
    int items = 0;
    double perSecond = 0, medianMs = 0, leastMs = 0, greatestMs = 0, limit = 0;
    bool ok = false;
};

// Chooses up to `count` lines in the modal dialog `name` once it lists them.
template <class Dialog> void ChooseWhenListed(const QString& name, int count, int& chosen) {
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, name, count, &chosen] {
        auto* d = qobject_cast<Dialog*>(platform::WindowFind(name));
        if (!d || !d->Activated || !d->isVisible())
            return;
        t->stop();
        t->deleteLater();
        chosen = std::min(count, d->List1->count());
        for (int i = 0; i < chosen; ++i)
            d->List1->item(i)->setSelected(true);
        d->Command1[0]->click();
    });
    t->start();
}

void RunUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer limit(ms);
    while (!done() && !limit.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

template <class Dialog>
Result Measure(int baud, int menuIndex, const char* form, const char* dialog, int items,
               const QString& sys) {
    Result res;
    sim::AmpOptions o;
    o.ampType = kType;
    o.sysFolder = sys;
    o.baud = baud;
    sim::AmpSim amp(o);
    QString err;
    if (!amp.Start(&err)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(err));
        return res;
    }
    auto& port = sslink::commun_frm::Get().Comm1();
    port.close();
    port.setDevice(amp.SlavePath());
    port.setSettings(QStringLiteral("%1,E,8,1").arg(baud));
    if (port.open() != platform::PortStatus::Ok) {
        std::fprintf(stderr, "port: %s\n", qPrintable(port.errorString()));
        return res;
    }
    mainwin::MainForm()->Item(3, menuIndex)->trigger();
    RunUntil([&] { return platform::WindowLoaded(QLatin1String(form)); }, 10000);
    QWidget* page = platform::WindowFind(QLatin1String(form));
    if (!page)
        return res;
    int chosen = 0;
    ChooseWhenListed<Dialog>(QLatin1String(dialog), items, chosen);
    page->findChild<QPushButton*>(QStringLiteral("Command1(0)"))->click();
    res.items = chosen;
    const int mark = int(amp.Log().size());
    // Refreshes start at the request of the first item chosen.
    const int want = (kRefreshes + 3) * chosen;
    RunUntil([&] { return int(amp.Log().size()) - mark >= want; }, 120000);
    platform::WindowUnload(page);
    RunUntil([&] { return !platform::WindowLoaded(QLatin1String(form)); }, 10000);
    const std::vector<sim::LogEntry> log = amp.Log();
    port.close();
    amp.Stop();
    if (chosen == 0 || int(log.size()) - mark < want)
        return res;

    // The poll's requests share one command code, the one most frames
    // after the dialog carry; a refresh begins at the first chosen item
    // (the lowest data number polled).
    std::map<QByteArray, int> count;
    for (size_t i = size_t(mark); i < log.size(); ++i)
        ++count[log[i].cmd];
    const QByteArray poll =
        std::max_element(count.begin(), count.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    QByteArray first;
    for (size_t i = size_t(mark); i < log.size(); ++i)
        if (log[i].cmd == poll && (first.isEmpty() || log[i].data < first))
            first = log[i].data;
    std::vector<double> starts;
    int chars = 0, frames = 0;
    for (size_t i = size_t(mark); i < log.size(); ++i) {
        const sim::LogEntry& e = log[i];
        if (e.kind != sim::LogEntry::Frame || e.cmd != poll)
            continue;
        if (e.data == first)
            starts.push_back(e.time);
        // The wire time of one whole refresh, after the two that settle.
        if (starts.size() >= 3 && frames < chosen) {
            chars += int(e.bytes.size()) + kReplyChars;
            ++frames;
        }
    }
    if (starts.size() < size_t(kRefreshes + 3))
        return res;
    std::vector<double> gaps;
    for (size_t k = 3; k < starts.size(); ++k)
        gaps.push_back((starts[k] - starts[k - 1]) * 1000.0);
    std::sort(gaps.begin(), gaps.end());
    res.medianMs = gaps[gaps.size() / 2];
    res.leastMs = gaps.front();
    res.greatestMs = gaps.back();
    res.perSecond = 1000.0 / res.medianMs;
    const double wireMs = chars * double(o.bitsPerChar) / baud * 1000.0;
    res.limit = 1000.0 / std::max(100.0, wireMs);
    res.ok = true;
    return res;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString sys = dir.path() + QLatin1Char('/');
    for (const QString& f : QDir(QStringLiteral(SYSDATA_DIR)).entryList(QDir::Files))
        QFile::copy(QStringLiteral(SYSDATA_DIR "/") + f, dir.filePath(f));
    CountingPresenter boxes;
    platform::SetPresenter(&boxes);

    sslink::Link().Reset();
    sslink::Link().SysPath = sys;
    sslink::Link().StaChar = "0";
    sslink::Sys().Reset();
    sslink::SysState& s = sslink::Sys();
    s.AmpType = kType;
    s.PicPath = sys;
    s.DispTextFile = QString::fromLatin1(sslink::ReadDispChr(sys, kType));
    sslink::ReadSharedTexts(sys + s.DispTextFile, kType);
    sslink::IdxLookupAll(sys, kType, 0, 0, true);
    sslink::FormTableReset();
    mainwin::RegisterFeatureForms();
    mainwin::InstallDispatch();
    mainwin::ShowMain();
    if (!mainwin::MainForm()) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }

    std::printf("%-32s %6s %5s %9s %11s %21s %9s %6s\n", "monitor", "bit/s", "items", "refresh/s",
                "median gap", "spread", "limit/s", "ratio");
    int failed = 0;
    for (int baud : {9600, 19200, 57600}) {
        for (int which = 0; which < 2; ++which) {
            const Result r =
                which == 0 ? Measure<monitor::highsel_frm>(baud, 1, "highmoni_frm", "highsel_frm", 4, sys)
                           : Measure<monitor::TjkSel_frm>(baud, 2, "TjkMoni_frm", "TjkSel_frm", 16, sys);
            const char* name = which == 0 ? "high-speed monitor" : "multi-axis monitor";
            if (!r.ok) {
                std::printf("%-32s %6d  (no measurement)\n", name, baud);
                ++failed;
                continue;
            }
            std::printf("%-32s %6d %5d %9.2f %8.1f ms %8.1f .. %6.1f ms %9.2f %6.2f   goal >= 0.90\n",
                        name, baud, r.items, r.perSecond, r.medianMs, r.leastMs, r.greatestMs,
                        r.limit, r.perSecond / r.limit);
        }
    }
    if (boxes.shown)
        std::printf("%d message boxes were shown\n", boxes.shown);
    platform::SetPresenter(nullptr);
    return failed == 0 ? 0 : 1;
}
