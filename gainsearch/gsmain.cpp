/*
 * Holds the services and the clock that the gain search borrows from the program, and switches one
 * menu item around its windows. `ShowForm` and `ProgOpeItem` go through `Main()` and do nothing
 * while the service they need is unset.
 */
#include "gainsearch/gsmain.h"

#include "link/globals.h"
#include "platform/clock.h"
#include "platform/windows.h"

namespace gainsearch {

namespace {

class ProgramClock : public SearchClock {
  public:
    void Wait(double seconds) override { platform::CurrentClock().Sleep(seconds); }
};

SearchClock* g_clock = nullptr;

} // namespace

MainServices& Main() {
    static MainServices m;
    return m;
}

SearchClock& Clock() {
    static ProgramClock program;
    return g_clock ? *g_clock : program;
}

void SetClock(SearchClock* c) {
    g_clock = c;
}

QWidget* ShowForm(const QString& name) {
    return Main().Show ? Main().Show(name) : nullptr;
}

void ProgOpeItem(bool on) {
    // Type 14 blocks only switching on; switching off still goes through.
    if (on && sslink::Sys().AmpType == 14)
        return;
    if (Main().ItemEnable)
        Main().ItemEnable(7, 4, on);
}

void ProgOpeItemAfter(const QWidget* closing) {
    static const char* const holders[] = {"gainsearch_frm",     "gainsearchmsg_frm",
                                          "gainsearchwiz1_frm", "gainsearchwiz2_frm",
                                          "bfgainsearch1_frm",  "bfgainsearch2_frm"};
    for (const char* name : holders) {
        const QWidget* w = platform::WindowFind(QLatin1String(name));
        // The closing window may still be found by its name, so it must not count as a holder.
        if (w && w != closing)
            return;
    }
    ProgOpeItem(true);
}

} // namespace gainsearch
