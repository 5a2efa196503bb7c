// The simulated amplifier's machine analyser: identification, test mode and
// analyser mode (the test-mode state is test operation's), the excitation settings, and excitation
// runs whose samples come from a two-inertia machine (machine_sim.h) at the sample period set.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

#include "machine_sim.h"

namespace sim {

namespace {

// Rated torque (N m) of the simulated motor, which the amplifier reports as
// SMA10: the 100 % torque of that motor in the system folder's motor
// constants, so that a result file's torque figure and the amplitude set
// agree. The amplitude setting is a percentage of it. Then the torque scale
// it reports (N m per 2000 counts, times 10000).
constexpr double kRatedTorque = 0.32;
constexpr quint32 kTorqueScale = 10000;
// Polls of "2D"/"00" that an excitation answers busy at least, however
// fast the amplifier's clock runs.
constexpr int kBusyPolls = 2;

const machinesim::TwoInertia& Machine() {
    static const machinesim::TwoInertia m;
    return m;
}

} // namespace

// "1F"/"80": four characters of the amplifier's name as eight hex digits.
AmpSim::Reply AmpSim::AnaIdentify(Station&, const QByteArray& data) {
    if (data != "80")
        return {'C', {}};
    return {'A', QByteArray("SIM1").toHex().toUpper()};
}

// "90"/"00" + guard enters the test mode, "90"/"10" + guard leaves it
// (whatever mode was selected). The mode itself is chosen with "8B"
// (ampsim_testop.cpp); both share the station's one test-mode state.
AmpSim::Reply AmpSim::TestEntryCmd(Station& st, const QByteArray& data) {
    TestAdvance(st);
    const QByteArray dn = data.left(2);
    if (dn != "00" && dn != "10")
        return {'C', {}};
    if (data.mid(2) != GuardValue)
        return {'D', {}};
    TestOp& t = st.top;
    t.armed = dn == "00";
    if (!t.armed) {
        t.mode = '0';
        t.moving = false;
        t.paused = false;
    }
    return {'A', {}};
}

// "AD" + data number + four hex digits; "AD"/"00" + guard starts an
// excitation at the period of "AD"/"03" with the amplitude of "AD"/"01".
AmpSim::Reply AmpSim::AnaSettingCmd(Station& st, const QByteArray& data) {
    const QByteArray dn = data.left(2), v = data.mid(2);
    if (dn == "00") {
        if (v != GuardValue)
            return {'D', {}};
        if (st.top.mode != '6')
            return {'D', {}};
        const int phase = int(st.anaSettings.count(3) ? st.anaSettings[3] : 0);
        machinesim::Excitation x;
        x.amplitude =
            kRatedTorque * double(st.anaSettings.count(1) ? st.anaSettings[1] : 50) / 100.0;
        x.torqueScale = kTorqueScale / 10000.0;
        const machinesim::RawSet raw = machinesim::measure(Machine(), x, phase > 2 ? 2 : phase);
        st.anaTorque.assign(raw.torque.begin(), raw.torque.end());
        st.anaSpeed.assign(raw.speed.begin(), raw.speed.end());
        // The excitation takes its 256 samples at the period of the phase,
        // on the amplifier's own clock.
        st.excBusy = kBusyPolls;
        st.excEnd = AmpClock() + machinesim::kSamples * machinesim::kPeriods[size_t(phase > 2 ? 2 : phase)];
        return {'A', {}};
    }
    static const std::map<QByteArray, std::pair<int, int>> ranges = {
        {"01", {1, 100}}, {"02", {1, 1000}}, {"03", {0, 2}}, {"04", {0, 1}}, {"05", {0, 0xFFFF}}};
    auto r = ranges.find(dn);
    if (r == ranges.end())
        return {'C', {}};
    if (v.size() != 4 || !IsHex(v))
        return {'D', {}};
    const int val = v.toInt(nullptr, 16);
    if (val < r->second.first || val > r->second.second)
        return {'D', {}};
    st.anaSettings[dn.toInt(nullptr, 16)] = quint32(val);
    return {'A', {}};
}

// "2D"/"00": excitation status (9 characters: 1 busy, 0 done); "2D"/"10":
// torque scale, "2D"/"11": motor inertia times 10^8 (13 characters).
AmpSim::Reply AmpSim::AnaStatusCmd(Station& st, const QByteArray& data) {
    if (data == "00") {
        // The polls that only wait out the excitation's time, after its
        // first busy answers, are not counted: a poll's number is the same
        // however fast the amplifier's clock runs.
        if (st.excBusy == 0 && AmpClock() < st.excEnd)
            return {'A', "0001"};
        const int poll = st.anaPolls++;
        if (auto f = st.anaForced.find(poll); f != st.anaForced.end())
            return {'A', Hex(quint32(quint16(f->second)), 4)};
        if (st.excBusy > 0) {
            --st.excBusy;
            return {'A', "0001"};
        }
        return {'A', "0000"};
    }
    if (data == "10")
        return {'A', Hex(kTorqueScale, 8)};
    if (data == "11")
        return {'A', Hex(quint32(Machine().Jm * 1e8 + 0.5), 8)};
    return {'C', {}};
}

// "2E" + sample number 00..FF: torque and speed of that sample, four hex
// digits each (13 characters).
AmpSim::Reply AmpSim::AnaSampleCmd(Station& st, const QByteArray& data) {
    if (data.size() != 2 || !IsHex(data))
        return {'C', {}};
    const int k = data.toInt(nullptr, 16);
    const qint16 tq = k < int(st.anaTorque.size()) ? st.anaTorque[size_t(k)] : 0;
    const qint16 sp = k < int(st.anaSpeed.size()) ? st.anaSpeed[size_t(k)] : 0;
    return {'A', Hex(quint16(tq), 4) + Hex(quint16(sp), 4)};
}

// "02"/"10": the motor type code (six characters, two blanks' worth of
// zeros after it); "02"/"11": the encoder resolution; "02"/"00" on the unit
// types: the unit's alarm, 9 characters, as "03"/"10" (the analyser's run
// and the gain search check it between their steps); other data numbers
// are the identification of "07".
AmpSim::Reply AmpSim::MotorInfo(Station& st, const QByteArray& data) {
    if (data == "00" && (opt_.ampType == 12 || opt_.ampType == 13))
        return AlarmRead(st, "10");
    if (data == "10")
        return {'A', st.anaMotor.leftJustified(6, '0').left(6) + "00"};
    if (data == "11")
        return {'A', Hex(st.anaResolution, 8)};
    return EncoderOrIdentify(st, data);
}

void AmpSim::SetAnaStatusAt(int station, int poll, int status) {
    std::lock_guard lk(mu_);
    stations_[station].anaForced[poll] = status;
}

void AmpSim::SetAnaMotor(int station, const QByteArray& code6, quint32 resolution) {
    std::lock_guard lk(mu_);
    stations_[station].anaMotor = code6;
    stations_[station].anaResolution = resolution;
}

void AmpSim::SetAnaSelectWorks(int station, bool works) {
    std::lock_guard lk(mu_);
    stations_[station].anaSelectOff = !works;
}

void AmpSim::SetAnaSide(int station, char testMode, bool startAllowed, quint32 readyBits) {
    std::lock_guard lk(mu_);
    Station& st = stations_[station];
    TestAdvance(st);
    st.top.mode = testMode;
    st.top.confirm = startAllowed ? '1' : '0';
    st.readyBits = readyBits;
}

bool AmpSim::TestModeOn(int station) const {
    std::lock_guard lk(mu_);
    auto it = stations_.find(station);
    return it != stations_.end() && it->second.top.armed;
}

qint64 AmpSim::AnaSetting(int station, int dataNo) const {
    std::lock_guard lk(mu_);
    auto it = stations_.find(station);
    if (it == stations_.end())
        return -1;
    auto s = it->second.anaSettings.find(dataNo);
    return s == it->second.anaSettings.end() ? -1 : qint64(s->second);
}

} // namespace sim
