// Demo partner for the firmware download tool: serves a simulated flash
// loader on a pseudo-terminal until interrupted, then prints what it took.
#include "sim/romburn/flashsim.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// The handlers only set this flag; volatile sig_atomic_t is the type a signal handler may portably
// write.
static volatile std::sig_atomic_t g_stop = 0;

static const char kUsage[] =
    "Usage: flashsim INFO-FILE [boot|program]\n"
    "The simulated flash loader of the amplifier on a pseudo-terminal, with the flash blocks of\n"
    "the information file INFO-FILE: prints the slave's path and serves until interrupted, then\n"
    "prints what it took. boot (the default) serves the boot loader, program the program mode.\n\n"
    "  --help  This text.\n";

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s", kUsage);
            return 0;
        }
    if (argc < 2) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    flashsim::Layout layout;
    if (!flashsim::ReadLayout(argv[1], layout)) {
        std::fprintf(stderr, "flashsim: cannot read %s\n", argv[1]);
        return 1;
    }
    // Any other second argument, or none, selects boot mode.
    const bool program = argc > 2 && std::strcmp(argv[2], "program") == 0;
    flashsim::FlashTarget target(layout, program ? flashsim::Mode::Program : flashsim::Mode::Boot);
    if (!target.Start()) {
        std::fprintf(stderr, "flashsim: no pseudo-terminal\n");
        return 1;
    }
    std::printf("%s\n", target.SlavePath().c_str());
    // Standard output to a pipe is fully buffered, so without the flush a script waiting for the
    // path would not see it while the target serves.
    std::fflush(stdout);
    // Replaces the default action, which would end the process before the summary.
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop)
        pause();
    // Stopping first joins that thread, so the figures below are final. Blocks erased more than
    // once count each time.
    target.Stop();
    std::printf("erased %zu blocks, wrote %zu bytes, %zu protocol faults\n", target.ErasedBlocks().size(),
                target.BytesWritten(), target.Violations().size());
    return 0;
}
