#pragma once
// What the simulated amplifier took in on the wire, in its own log: the
// requests as "cmd data", in the order they came.
#include "sim/ampsim.h"

#include <QString>

#include <vector>

namespace testsupport {

// The requests on the wire since `from` (a position in the log).
inline std::vector<QString> WireFrames(const sim::AmpSim& amp, size_t from = 0) {
    std::vector<QString> out;
    const std::vector<sim::LogEntry> log = amp.Log();
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].kind == sim::LogEntry::Frame)
            out.push_back(QString::fromLatin1(log[i].cmd + ' ' + log[i].data));
    return out;
}

} // namespace testsupport
