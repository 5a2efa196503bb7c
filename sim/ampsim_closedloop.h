#pragma once
// The simulated amplifier's load-side encoder (fully-closed loop control,
// types 10 and 11): its monitor items, status words, direct values and the
// two encoder items that answer only behind the block value.
#include <QByteArray>

#include <map>

namespace sim {

// The value the parameter-block parameter must hold for the encoder items
// ("6E"/"EE" on parameters 62 and 63) to answer: the amplifier's own.
inline constexpr quint32 FcBlockValue = 0xBEAD;

struct FcState {
    std::map<int, quint32> moni;   // "6A" items by data number
    std::map<int, quint32> direct; // "6D" values by data number
    int lastRead = -1;             // the item "EA" clears
    int clears = 0;
    QByteArray encoderId = "3D";   // the connected load encoder's identifier
    bool encAlarm = false;         // bit 28 of "6B"/"01"
    bool loadSide = false;         // bit 0 of "6B"/"03": the load side closes the loop
};

} // namespace sim
