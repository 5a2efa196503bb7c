#include "link/globals.h"

namespace sslink {

SysState& Sys() {
    static SysState s;
    return s;
}

} // namespace sslink
