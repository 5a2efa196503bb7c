// ampsim: the simulated amplifier on a pseudo-terminal, for demos and for
// trying the program without hardware. Prints the slave path and serves
// until it is interrupted. Its options (ampsim_options.cpp) set every state a
// test can set; while it runs, SIGUSR1 raises an alarm (also after a set
// time, --alarm-after) and SIGUSR2 damages the program memory.
#include "sim/ampsim.h"
#include "sim/ampsim_options.h"
#include "sim/ampsim_stallsocket.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

static volatile std::sig_atomic_t g_stop = 0;
static volatile std::sig_atomic_t g_alarm = 0;
static volatile std::sig_atomic_t g_damage = 0;

namespace {

int Refuse(const QString& why) {
    std::fprintf(stderr, "ampsim: %s\n\n%s", qPrintable(why), qPrintable(sim::StandaloneUsage()));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::printf("%s", qPrintable(sim::StandaloneUsage()));
        return 0;
    }
    sim::StandaloneConfig c;
    QString why;
    if (!sim::ParseStandalone(args, c, why))
        return Refuse(why);

    // The signals wait blocked (in the serving thread too, which inherits
    // the mask) and are taken only inside sigsuspend, so none arrives
    // between the look at the flags and the wait.
    sigset_t mask, old;
    sigemptyset(&mask);
    for (int sig : {SIGINT, SIGTERM, SIGUSR1, SIGALRM, SIGUSR2})
        sigaddset(&mask, sig);
    pthread_sigmask(SIG_BLOCK, &mask, &old);

    // Each station starts with the items and parameters of its type, then
    // the states asked for; nothing is served before all of them took.
    sim::AmpSim amp(c.amp);
    if (!sim::ApplyStates(c, amp, why))
        return Refuse(why);
    QString err;
    if (!amp.Start(&err)) {
        std::fprintf(stderr, "ampsim: %s\n", qPrintable(err));
        return 1;
    }
    if (!c.link.isEmpty()) {
        QFile::remove(c.link);
        if (!QFile::link(amp.SlavePath(), c.link))
            std::fprintf(stderr, "ampsim: cannot link %s\n", qPrintable(c.link));
    }
    // The stall meter on its socket (its thread too has the signals
    // blocked), ready before the slave's path tells a test to go on.
    std::unique_ptr<sim::StallSocket> stall;
    if (!c.stallSocket.isEmpty()) {
        stall = std::make_unique<sim::StallSocket>(
            c.stallSocket, [&amp](const sim::StallMeter::ProgramSide& p) { return amp.Stalled(p); },
            [](const QString& what) { std::fprintf(stderr, "ampsim: stall socket: %s\n", qPrintable(what)); });
        if (!stall->Start(&err)) {
            std::fprintf(stderr, "ampsim: --stall-socket %s\n", qPrintable(err));
            stall.reset();
            amp.Stop();
            return 1;
        }
    }
    std::printf("%s\n", qPrintable(amp.SlavePath()));
    std::fflush(stdout);
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGUSR1, [](int) { g_alarm = 1; });
    std::signal(SIGALRM, [](int) { g_alarm = 1; });
    std::signal(SIGUSR2, [](int) { g_damage = 1; });
    if (c.alarmAfter == 0)
        g_alarm = 1;
    else if (c.alarmAfter > 0)
        ::alarm(unsigned(c.alarmAfter));
    while (!g_stop) {
        if (!g_alarm && !g_damage)
            sigsuspend(&old);
        if (g_alarm) {
            g_alarm = 0;
            amp.RaiseAlarm(c.alarmStation, c.alarmNo);
            std::fprintf(stderr, "ampsim: alarm %02X raised at station %d\n", c.alarmNo, c.alarmStation);
        }
        if (g_damage) {
            g_damage = 0;
            for (int s : c.amp.stations)
                amp.DamageProgram(s, c.damageWord);
            std::fprintf(stderr, "ampsim: program word %d damaged\n", c.damageWord);
        }
    }
    stall.reset(); // the socket file goes with it
    amp.Stop();
    return 0;
}
