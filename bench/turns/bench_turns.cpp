// Stops and polls side by side, against the simulated amplifier with the
// wire time of 9600 bit/s and the program's clock in real time:
//  - type 14 variant 2, the status monitor (sixteen items) polling beside
//    the jog page: Forward, then Stop clicked at an unforeseen moment of the
//    monitor's cycle, twenty times; the time from the click to the stop word
//    on the wire (median, least, greatest) against one exchange's wire time;
//  - type 1, the status monitor beside the jog page turning forward: the
//    requests each window sent in 30 s.
// The clicks go through the application as a person's do; the click is a
// timer's that comes due while the monitor's poll waits, as a person's
// click comes in while the program talks to the amplifier.
#include "person.h"
#include "programrun.h"

#include "mainwin/app.h"
#include "mainwin/mdimain.h"
#include "platform/msgbox.h"
#include "platform/windows.h"
#include "sim/ampsim.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using apptest::Kind;
using apptest::ProgramRun;
namespace person = testsupport::person;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The program of `kind` at 9600 bit/s in real time, the status monitor
// open and the jog page entered (its question answered OK); nullptr when it
// did not get there.
std::unique_ptr<ProgramRun> StartBoth(Kind kind) {
    auto run = std::make_unique<ProgramRun>(kind);
    run->baud = 9600;
    run->clockFactor = 1.0;
    QString why;
    if (!run->Start(&why)) {
        std::fprintf(stderr, "start: %s\n", qPrintable(why));
        return nullptr;
    }
    run->msgs.answer = [](const platform::MessageRequest&) { return platform::IdOk; };
    mainwin::mdimain_frm* m = run->Main();
    auto choose = [&](int array, int index) {
        return person::ChooseByMouse(m->menuBar(), m->Item(0, array - 1), m->Item(array, index));
    };
    if (!choose(3, 0) || !choose(7, 0) ||
        !QTest::qWaitFor([&] { return run->Amp().TestState(0).mode != '0'; }, 30000)) {
        std::fprintf(stderr, "the monitor or the jog page did not open\n");
        return nullptr;
    }
    m->Area()->tileSubWindows();
    return run;
}

QAbstractButton* JogButton(const char* name) {
    QWidget* w = platform::WindowFind(QStringLiteral("jogope_frm"));
    return w ? w->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
}

void StopBesideTheMonitor() {
    auto run = StartBoth({14, 2});
    QAbstractButton* forward = JogButton("Command2(0)");
    QAbstractButton* stop = JogButton("Command1(0)");
    if (!run || !forward || !stop)
        return;
    std::vector<double> ms;
    for (int i = 0; i < 20; ++i) {
        person::Click(forward);
        if (!QTest::qWaitFor([&] { return run->Amp().TestState(0).vel > 0; }, 30000))
            break;
        run->Amp().ClearLog();
        // At an unforeseen moment of the monitor's cycle.
        // The person clicks at `clickedAt`; the program sees the click at
        // its next point between two exchanges.
        const int delay = 100 + int(QRandomGenerator::global()->bounded(400));
        const double clickedAt = Now() + delay / 1000.0;
        QTimer::singleShot(delay, Qt::PreciseTimer, qApp, [&] { person::Click(stop); });
        double stoppedAt = 0;
        (void)QTest::qWaitFor(
            [&] {
                for (const sim::LogEntry& e : run->Amp().Log())
                    if (e.time >= clickedAt && e.cmd == "A1") {
                        stoppedAt = e.time;
                        return true;
                    }
                return false;
            },
            30000);
        if (stoppedAt > 0)
            ms.push_back((stoppedAt - clickedAt) * 1000);
        // The motor runs down in its deceleration time (1 s).
        QTest::qWait(1500);
    }
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    // One status read: a 9-character request and a 13-character answer of
    // 11 bits each.
    const double exchangeMs = (9 + 13) * 11 * 1000.0 / 9600;
    std::printf("stop beside the 16-item monitor, type 14 variant 2, 9600 bit/s, %zu tries:\n", ms.size());
    std::printf("  click to stop word on the wire: median %.0f ms (least %.0f, greatest %.0f); one status "
                "exchange's wire time %.0f ms; median/exchange %.2f\n",
                ms[ms.size() / 2], ms.front(), ms.back(), exchangeMs, ms[ms.size() / 2] / exchangeMs);
}

void PollsSideBySide() {
    auto run = StartBoth({1, 0});
    QAbstractButton* forward = JogButton("Command2(0)");
    if (!run || !forward)
        return;
    person::Click(forward);
    run->Amp().ClearLog();
    QTest::qWait(30000);
    int monitor = 0, jog = 0, other = 0;
    for (const sim::LogEntry& e : run->Amp().Log()) {
        if (e.cmd == "09")
            ++monitor;
        else if (e.cmd == "2A" && e.data == "00")
            ++jog;
        else
            ++other;
    }
    std::printf("status monitor beside the jog page turning forward, type 1, 9600 bit/s, 30 s:\n");
    std::printf("  monitor %d requests (%.1f/s), jog page's load poll %d (%.1f/s), other %d\n", monitor,
                monitor / 30.0, jog, jog / 30.0, other);
}

} // namespace

int main(int argc, char** argv) {
    // A screen that holds the main window at the program's size.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SERVOSTAT_TEST_SCREEN);
    mainwin::ServostatApp app(argc, argv);
    StopBesideTheMonitor();
    PollsSideBySide();
    return 0;
}
