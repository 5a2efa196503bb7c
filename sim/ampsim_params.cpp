// The simulated amplifier's parameter-block state as tests set and see it.
#include "sim/ampsim.h"

namespace sim {

void AmpSim::SetParamCount(int station, int count) {
    std::lock_guard lk(mu_);
    stations_[station].paraCount = count;
}

void AmpSim::SetReported(int station, std::vector<int> paraNos) {
    std::lock_guard lk(mu_);
    stations_[station].reported = std::move(paraNos);
}

bool AmpSim::InBlockWrite(int station) const {
    std::lock_guard lk(mu_);
    auto it = stations_.find(station);
    return it != stations_.end() && it->second.blockWrite;
}

} // namespace sim
