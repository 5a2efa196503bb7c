#pragma once
// What an amplifier's load-inertia estimation makes of the two-inertia
// machine: it compares torque with acceleration while the speed changes, so
// its estimate moves from its starting value toward the machine's true
// load-to-motor inertia ratio, the more the more speed change it has seen.
// Header only; no dependency beyond machine_sim.h.
#include "machine_sim.h"

#include <cmath>

namespace machinesim {

// Speed change (r/min) after which the estimate has covered 1 - 1/e of its
// way to the true ratio.
constexpr double kInertiaSettleRpm = 1000.0;

// The true load-to-motor inertia ratio JL / Jm.
inline double inertiaRatio(const TwoInertia& m) {
    return m.Jm > 0 ? m.JL / m.Jm : 0.0;
}

struct InertiaEstimate {
    double ratio = 1.0; // estimated JL / Jm; the amplifier starts from 1
    double seen = 0.0;  // speed change seen so far, r/min

    // The speed changed by `dvRpm` since the last call.
    void feed(const TwoInertia& m, double dvRpm) {
        const double dv = std::abs(dvRpm);
        if (dv <= 0.0)
            return;
        seen += dv;
        ratio += (inertiaRatio(m) - ratio) * (1.0 - std::exp(-dv / kInertiaSettleRpm));
    }
    // How far the estimate has come, 0 to 1.
    double progress() const { return 1.0 - std::exp(-seen / kInertiaSettleRpm); }
};

} // namespace machinesim
