// The simulated amplifier's unit list ("0B"): "00" the type name of the
// station (unit or axis) and "01" that of the additional unit behind the
// unit, 16 characters (21-character replies); "02" the software version,
// a blank and 15 characters (21; types 1-3 their --software-no); "10" the
// motor code of an axis, six characters and "00" (13); "11" its encoder
// resolution, 8 hexadecimal digits (13); "20"+x the state of the unit
// (x = 0) or of an axis, asked at the unit: type 12 counts the axes 1 to 8,
// type 13 gives the axis's station number; two zeros and two characters:
// "RD" ready, "RN" turning, "T" and the test mode, or the alarm number (9).
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

#include <cmath>

namespace sim {

namespace {

QByteArray Field(const QByteArray& t, int width) {
    return t.leftJustified(width, ' ').left(width);
}

} // namespace

AmpSim::Reply AmpSim::UnitListRead(Station& st, const QByteArray& data) {
    if (data.size() != 2 || !IsHex(data))
        return {'C', {}};
    const int type = opt_.ampType;
    const bool unit = UnitStation(st);
    const int dn = data.toInt(nullptr, 16);
    const UnitInfoState& u = st.unitInfo;
    if (dn == 0x00) {
        const QByteArray name = !u.typeName.isEmpty() ? u.typeName
                                : unit ? QByteArray("MU-") + Hex(quint32(type), 2) + " UNIT"
                                       : QByteArray("SV-AXIS 400W");
        return {'A', Field(name, 16)};
    }
    if (dn == 0x01) // blanks where there is none
        return {'A', Field(unit && additionalUnit_ ? "EX-IO 32/16" : "", 16)};
    if (dn == 0x02) {
        // Types 1-3 report their software number (the one "07"/"02" gives
        // the class choice) here too: Diagnosis > Software Number reads it.
        const QByteArray v = !u.swVersion.isEmpty() ? u.swVersion
                             : type <= 3 ? opt_.softwareNo.leftJustified(11, ' ').left(11)
                             : unit      ? QByteArray("UNIT SW A1.20")
                                         : QByteArray("AXIS SW B3.04");
        return {'A', " " + Field(v, 15)};
    }
    if (dn == 0x10)
        return {'A', Field(u.motorCode, 6) + "00"};
    if (dn == 0x11)
        return {'A', Hex(u.resolution, 8)};
    if (dn >= 0x20 && dn < 0x40 && unit) {
        const int x = dn - 0x20;
        int station = -1;
        if (x == 0) {
            station = StationOf(st);
        } else if (type == 12) {
            const std::vector<int> axes = Axes();
            if (size_t(x) <= axes.size())
                station = axes[size_t(x - 1)];
        } else {
            station = x;
        }
        auto it = stations_.find(station);
        if (station < 0 || it == stations_.end())
            return {'C', {}};
        Station& s = it->second;
        const double rpm = MotorRpm(s);
        QByteArray state = "RD";
        if (s.alarm)
            state = Hex(quint32(s.alarm), 2);
        else if (s.top.mode != '0')
            state = QByteArray("T") + s.top.mode;
        else if (std::abs(rpm) >= 1)
            state = "RN";
        return {'A', "00" + state};
    }
    return {'C', {}};
}

void AmpSim::SetUnitInfo(int station, const UnitInfoState& u) {
    std::lock_guard lk(mu_);
    stations_[station].unitInfo = u;
}

void AmpSim::SetAdditionalUnit(bool present) {
    std::lock_guard lk(mu_);
    additionalUnit_ = present;
}

} // namespace sim
