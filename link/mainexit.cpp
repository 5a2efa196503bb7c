/*
 * Forwards exit queries and resumption to hooks; an unset hook answers false or does nothing.
 */
#include "link/mainexit.h"

namespace sslink {

MainExitHooks& MainExit() {
    static MainExitHooks h;
    return h;
}

bool MainExiting() {
    return MainExit().Exiting && MainExit().Exiting();
}

void MainExitResume() {
    if (MainExit().Resume)
        MainExit().Resume();
}

} // namespace sslink
