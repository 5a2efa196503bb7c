// The simulated amplifier's alarm history: sixteen entries at most, ten
// when never set. "33"/"00" the number of entries, "33"/10+n the code of
// entry n ("00" and the alarm number, "FF" for an empty entry), "33"/20+n
// its hours (eight hexadecimal digits), "33"/"4"+n its detail code,
// "B3"/"00" + guard empties every entry.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

namespace sim {

namespace {

constexpr size_t MaxEntries = 16;
constexpr size_t DefaultEntries = 10;

} // namespace

AmpSim::Reply AmpSim::HistRead(Station& st, const QByteArray& data) {
    if (st.history.empty())
        st.history.resize(DefaultEntries);
    if (data.size() != 2 || !IsHex(data))
        return {'C', {}};
    const int v = data.toInt(nullptr, 16);
    const size_t n = size_t(v & 0x0F);
    const HistEntry none;
    const HistEntry& e = n < st.history.size() ? st.history[n] : none;
    switch (v >> 4) {
    case 0:
        if (v != 0)
            break;
        return {'A', Hex(quint32(st.history.size()), 4)};
    case 1:
        return {'A', QByteArray("00") + (e.alarm ? Hex(quint32(e.alarm), 2) : QByteArray("FF"))};
    case 2:
        return {'A', Hex8(e.hours)};
    case 4:
        return {'A', QByteArray("00") + Hex(quint32(e.detail), 2)};
    default:
        break;
    }
    return {'C', {}};
}

void AmpSim::HistRecord(Station& st, int alarmNo) {
    if (st.history.empty())
        st.history.resize(DefaultEntries);
    HistEntry e;
    e.alarm = alarmNo;
    e.hours = OperatingHours(st);
    // The oldest entry makes room.
    st.history.insert(st.history.begin(), e);
    st.history.pop_back();
}

AmpSim::Reply AmpSim::HistClear(Station& st, const QByteArray& data) {
    if (data.left(2) != "00")
        return {'C', {}};
    if (data.mid(2) != GuardValue)
        return {'D', {}};
    const size_t n = st.history.empty() ? DefaultEntries : st.history.size();
    st.history.assign(n, HistEntry{});
    return {'A', {}};
}

void AmpSim::SetHistory(int station, std::vector<HistEntry> h) {
    std::lock_guard lk(mu_);
    if (h.size() > MaxEntries)
        h.resize(MaxEntries);
    stations_[station].history = std::move(h);
}

std::vector<HistEntry> AmpSim::History(int station) const {
    std::lock_guard lk(mu_);
    auto it = stations_.find(station);
    return it == stations_.end() ? std::vector<HistEntry>{} : it->second.history;
}

} // namespace sim
