/*
 * Holds the search's shared values in one static, built on first use.
 */
#include "gainsearch/gsstate.h"

namespace gainsearch {

SearchShared& Gs() {
    static SearchShared s;
    return s;
}

} // namespace gainsearch
