#pragma once
// Window events let run by a handler between its own exchanges (the top of a
// poll, the pause between two measurements), as the link lets them run at
// the end of every receive: a wait like the link's, under the same rule, so
// that nothing started there runs a second exchange inside the handler's
// sequence.
#include "platform/waitrule.h"

namespace platform {

inline void LetEventsRun() {
    RunEventsAsWait();
}

} // namespace platform
