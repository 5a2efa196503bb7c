// The simulated amplifier's values at the last alarm: when an alarm arises
// at a station, the station keeps the monitor replies of that moment.
// "0A"/"00" answers their number (9 characters), "0A"/80+k the stored
// value k as the monitor's 17-character reply. Before any alarm the
// station holds the values of a machine at rest. The alarm also goes into
// the station's alarm history, newest first, at the hours of operation the
// power-on counter shows.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

#include <utility>

namespace sim {

int AmpSim::StationOf(const Station& st) const {
    for (const auto& [no, s] : stations_)
        if (&s == &st)
            return no;
    return -1;
}

void AmpSim::AlarmRaise(Station& st, int alarmNo) {
    if (st.alarm == 0 && alarmNo != 0) {
        const int n = int(MoniItems(opt_.ampType, UnitStation(st)).size());
        st.alarmValues.clear();
        // Every value at the one moment of the alarm: the machine is
        // brought up to it once, not again for each value while the
        // program's clock runs on.
        const double pinned = std::exchange(pinned_, AmpClock());
        for (int k = 0; k < n; ++k)
            st.alarmValues.push_back(MoniRead(st, Hex(quint32(0x80 + k), 2)).data);
        pinned_ = pinned;
        HistRecord(st, alarmNo);
    }
    st.alarm = alarmNo;
}

AmpSim::Reply AmpSim::AlarmValueRead(Station& st, const QByteArray& data) {
    if (data.size() != 2 || !IsHex(data))
        return {'C', {}};
    const std::vector<MoniDef>& items = MoniItems(opt_.ampType, UnitStation(st));
    const int dn = data.toInt(nullptr, 16);
    if (dn == 0x00)
        return {'A', Hex(quint32(st.alarmValues.empty() ? items.size() : st.alarmValues.size()), 4)};
    const int k = dn - 0x80;
    if (k < 0)
        return {'C', {}};
    if (!st.alarmValues.empty()) {
        if (size_t(k) >= st.alarmValues.size())
            return {'C', {}};
        return {'A', st.alarmValues[size_t(k)]};
    }
    if (k >= int(items.size()))
        return {'C', {}};
    const MoniDef& d = items[size_t(k)];
    return {'A', QByteArray("  ") + d.decimals + d.display + Hex(0, 8)};
}

void AmpSim::RaiseAlarm(int station, int alarmNo) {
    SetAlarm(station, alarmNo);
}

std::vector<QByteArray> AmpSim::AlarmValues(int station) const {
    std::lock_guard lk(mu_);
    auto it = stations_.find(station);
    return it == stations_.end() ? std::vector<QByteArray>{} : it->second.alarmValues;
}

} // namespace sim
