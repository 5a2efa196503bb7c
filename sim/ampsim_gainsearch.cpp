// The simulated amplifier's trial positioning for the automatic gain search.
// "AC" sets up a trial (option, travel, speed) and starts it with the guard
// value; the trial runs the two-inertia machine under the model-following
// loop with the gains the station holds at that moment (trial_sim.h), and
// "2C" reads whether it still runs, its overshoot, its settling time and
// whether it failed. The machine is the one the analyser measures.
#include "sim/ampsim.h"
#include "sim/ampsim_text.h"

#include "trial_sim.h"

#include <cmath>
#include <numbers>

namespace sim {

namespace {

// Parameter numbers of the loop's settings by family: types 10, 12 and 15;
// 11 and 13; 14 (the amplifier knows its own list).
struct LoopParams {
    int PG1, PG2, VG1, VG2, VIC, INR, INPOS, TLIMP;
};
const LoopParams& ParamsOf(int type) {
    static const LoopParams a{3, 4, 5, 6, 0, 8, 30, 28};
    static const LoopParams b{9, 10, 11, 12, 13, 14, 4, 2};
    static const LoopParams c{4, 5, 6, 7, 8, 9, 31, 29};
    if (type == 11 || type == 13)
        return b;
    if (type == 14)
        return c;
    return a;
}

// Rated torque of the simulated motor (N m): the torque limit is a
// percentage of it.
constexpr double kGainsearchRatedTorque = 1.0;

// The value of a decimal item (its decimals from F2); hexadecimal items and
// missing ones read as `dflt`.
double Value(const std::map<int, Item>& params, int no, double dflt) {
    auto it = params.find(no);
    if (it == params.end())
        return dflt;
    const Item& i = it->second;
    if ((QByteArray(1, i.f1).toInt(nullptr, 16) & 1) == 0)
        return dflt;
    qint64 raw = i.raw & 0xFFFFFF;
    if (raw >= 0x800000)
        raw -= 0x1000000;
    const int decimals = (i.f2 >= '1' && i.f2 <= '9') ? i.f2 - '1' : 0;
    return double(raw) / std::pow(10.0, decimals);
}

QByteArray Word(quint32 v) {
    return Hex(v, 4);
}

} // namespace

void AmpSim::RunTrialNow(Station& st) {
    const LoopParams& p = ParamsOf(opt_.ampType);
    machinesim::LoopGains g;
    g.PG1 = Value(st.params, p.PG1, 0);
    g.PG2 = Value(st.params, p.PG2, 0);
    g.VG1 = Value(st.params, p.VG1, 0);
    g.VG2 = Value(st.params, p.VG2, 0);
    g.VICms = Value(st.params, p.VIC, 0);
    g.ratio = Value(st.params, p.INR, 0);
    const machinesim::TwoInertia machine;
    machinesim::TrialSetup s;
    s.travel = double(st.trials.travel) / 10000.0 * 2 * std::numbers::pi;
    s.speed = double(st.trials.speed) * 2 * std::numbers::pi / 60.0;
    s.torqueLimit = kGainsearchRatedTorque * Value(st.params, p.TLIMP, 300.0) / 100.0;
    const int inpos = int(Value(st.params, p.INPOS, 100));
    s.inPosition = double(inpos) * 2 * std::numbers::pi / machinesim::kTrialPulses;
    s.motorInertia = machine.Jm;
    const machinesim::TrialResult r = machinesim::RunTrial(machine, g, s);

    TrialRecord rec;
    rec.PG1 = g.PG1;
    rec.PG2 = g.PG2;
    rec.VG1 = g.VG1;
    rec.VG2 = g.VG2;
    rec.VIC = g.VICms;
    rec.ratio = g.ratio;
    rec.inPosition = inpos;
    rec.settleMs = int(std::min(32767.0, std::floor(r.settle * 1000.0 + 0.5)));
    rec.peak = qint32(std::min(2e9, std::floor(r.peak * machinesim::kTrialPulses / (2 * std::numbers::pi) + 0.5)));
    rec.failed = r.failed;
    st.trials.runs.push_back(rec);
    st.trials.busyLeft = st.trials.busyPolls;
    st.trials.direction = st.trials.option == 0 ? !st.trials.direction : false;
}

// "AC" + sub-code + four digits: "01" the trial option (0000, 0001), "02"
// the travel (1/10000 revolution), "03" the speed (r/min), "00" + guard
// starts a trial. 5 characters.
AmpSim::Reply AmpSim::TrialCmd(Station& st, const QByteArray& data) {
    const QByteArray dn = data.left(2), v = data.mid(2);
    if (dn == "00") {
        if (v != GuardValue)
            return {'D', {}};
        if (st.trials.busyLeft != 0)
            return {'D', {}}; // one trial at a time
        RunTrialNow(st);
        return {'A', {}};
    }
    if (dn != "01" && dn != "02" && dn != "03")
        return {'C', {}};
    if (v.size() != 4 || !IsHex(v))
        return {'D', {}};
    const int n = v.toInt(nullptr, 16);
    if (dn == "01") {
        if (n > 1)
            return {'D', {}};
        st.trials.option = n;
    } else if (dn == "02") {
        st.trials.travel = n;
    } else {
        if (n > 6000)
            return {'D', {}};
        st.trials.speed = n;
    }
    return {'A', {}};
}

// "2C"/"00": 9 characters, the last data digit 1 while a trial runs;
// "2C"/"10": the overshoot of the last trial in pulses (13 characters);
// "2C"/"11": its settling time in ms (9); "2C"/"12": its failure flag (9).
AmpSim::Reply AmpSim::TrialRead(Station& st, const QByteArray& data) {
    GainTrials& t = st.trials;
    const TrialRecord last = t.runs.empty() ? TrialRecord() : t.runs.back();
    if (data == "00") {
        if (t.busyLeft == 0)
            return {'A', "0000"};
        if (t.busyLeft > 0)
            --t.busyLeft;
        return {'A', "0001"};
    }
    if (data == "10")
        return {'A', Hex8(quint32(last.peak))};
    if (data == "11")
        return {'A', Word(quint32(last.settleMs) & 0xFFFF)};
    if (data == "12")
        return {'A', last.failed ? "0001" : "0000"};
    return {'C', {}};
}

// "02"/"11": the encoder's pulses per revolution, 13 characters; the other
// data numbers of "02" are the identification's.
AmpSim::Reply AmpSim::EncoderOrIdentify(Station& st, const QByteArray& data) {
    if (data == "11")
        return {'A', Hex8(kEncoderPulses)};
    return Identify(st, data);
}

void AmpSim::CheckAlarmTriggers(Station& st, const QByteArray& cmd, const QByteArray& data) {
    for (auto it = st.alarmOn.begin(); it != st.alarmOn.end(); ++it) {
        if (it->cmd == cmd && data.startsWith(it->prefix)) {
            st.alarm = it->alarm;
            st.alarmOn.erase(it);
            return;
        }
    }
}

void AmpSim::SetTrialBusyPolls(int station, int polls) {
    std::lock_guard lk(mu_);
    stations_[station].trials.busyPolls = polls;
}

GainTrials AmpSim::Trials(int station) const {
    std::lock_guard lk(mu_);
    auto it = stations_.find(station);
    return it == stations_.end() ? GainTrials() : it->second.trials;
}

void AmpSim::AlarmOnRequest(int station, const QByteArray& cmd, const QByteArray& dataPrefix,
                            int alarmNo) {
    std::lock_guard lk(mu_);
    stations_[station].alarmOn.push_back({cmd, dataPrefix, alarmNo});
}

void AmpSim::SetServoOn(int station, bool on) {
    std::lock_guard lk(mu_);
    stations_[station].servoOn = on;
}

} // namespace sim
