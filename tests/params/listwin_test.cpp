// The parameter list window against the simulated amplifier.
#include "parafixture.h"

namespace paratest {
} // namespace paratest
