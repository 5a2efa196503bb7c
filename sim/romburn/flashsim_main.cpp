// Demo partner for the firmware download tool: serves a simulated flash
// loader on a pseudo-terminal until interrupted, then prints what it took.
#include "sim/romburn/flashsim.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

static volatile std::sig_atomic_t g_stop = 0;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: flashsim INFO-FILE [boot|program]\n");
        return 2;
    }
    flashsim::Layout layout;
    if (!flashsim::ReadLayout(argv[1], layout)) {
        std::fprintf(stderr, "flashsim: cannot read %s\n", argv[1]);
        return 1;
    }
    const bool program = argc > 2 && std::strcmp(argv[2], "program") == 0;
    flashsim::FlashTarget target(layout, program ? flashsim::Mode::Program : flashsim::Mode::Boot);
    if (!target.Start()) {
        std::fprintf(stderr, "flashsim: no pseudo-terminal\n");
        return 1;
    }
    std::printf("%s\n", target.SlavePath().c_str());
    std::fflush(stdout);
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop)
        pause();
    target.Stop();
    std::printf("erased %zu blocks, wrote %zu bytes, %zu protocol faults\n", target.ErasedBlocks().size(),
                target.BytesWritten(), target.Violations().size());
    return 0;
}
