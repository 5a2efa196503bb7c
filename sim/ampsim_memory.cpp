// The memory a test seeds and inspects behind the memory read and write
// requests: sparse, byte-addressed over the whole 32-bit range.
#include "sim/ampsim.h"

namespace sim {

bool AmpSim::SetMemory(int station, quint32 address, const QByteArray& bytes) {
    std::lock_guard lk(mu_);
    auto s = stations_.find(station);
    if (s == stations_.end())
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        s->second.memory[address + quint32(i)] = quint8(bytes[i]);
    return true;
}

QByteArray AmpSim::GetMemory(int station, quint32 address, int count) const {
    std::lock_guard lk(mu_);
    QByteArray out(count, '\0');
    auto s = stations_.find(station);
    if (s == stations_.end())
        return out;
    for (int i = 0; i < count; ++i) {
        auto b = s->second.memory.find(address + quint32(i));
        if (b != s->second.memory.end())
            out[i] = char(b->second);
    }
    return out;
}

} // namespace sim
