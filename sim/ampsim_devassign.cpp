// The simulated amplifier's input/output device assignment: the assignment
// parameters of types 12 (on the unit station, base and extension unit) and
// 14 (the option parameter, pin pairs and automatic-ON words, fewer input
// pairs on variant 2), as hexadecimal
// parameters read with the parameter read and written with the parameter
// write. Tests change them with SetParam.
#include "sim/ampsim.h"

#include <algorithm>

namespace sim {

namespace {

struct Seeded {
    int first;
    int last;
    quint32 value;
};

void Fill(std::map<int, Item>& params, const Seeded& s) {
    for (int p = s.first; p <= s.last; ++p)
        params[p] = {'0', '0', s.value};
}

} // namespace

void AmpSim::SetParamWriteMangle(int station, int paraNo, quint32 xorMask) {
    std::lock_guard lk(mu_);
    if (xorMask == 0)
        stations_[station].writeMangle.erase(paraNo);
    else
        stations_[station].writeMangle[paraNo] = xorMask & 0xFFFFFF;
}

void AmpSim::SetParamWriteFail(int station, int failParaNo) {
    std::lock_guard lk(mu_);
    stations_[station].writeFailAt = failParaNo;
}

void AmpSim::SeedDevAssign(int stationNo, Station& st) {
    const int type = opt_.ampType;
    // The definition files carry the assignment parameters (for their
    // initial values) behind the parameter list; the amplifier reports only
    // the list: the unit station's 32 parameters, type 14's 60.
    if (type == 12 && stationNo == opt_.unitStation) {
        st.paraCount = std::min(st.paraCount, 32);
        // The reserved records between the two fill the file only.
        st.params.erase(st.params.lower_bound(32), st.params.lower_bound(100));
    }
    else if (type == 14)
        st.paraCount = std::min(st.paraCount, 60);
    if (type == 12 && stationNo == opt_.unitStation) {
        // Base inputs 100-139, outputs 140-155, automatic-ON 156-163,
        // extension inputs 164-195, outputs 196-203.
        for (const Seeded& s : {Seeded{100, 139, 0}, Seeded{140, 155, 0}, Seeded{156, 163, 0},
                                Seeded{164, 195, 0}, Seeded{196, 203, 0}})
            Fill(st.params, s);
        st.params[100] = {'0', '0', 0x1001}; // slot 1, servo on
        st.params[101] = {'0', '0', 0xA005}; // slot group A, clear
        st.params[140] = {'0', '0', 0x3002}; // slot 3, malfunction
        st.params[164] = {'0', '0', 0x2003}; // extension: slot 2, forward stroke end
        st.params[196] = {'0', '0', 0x8001};
        st.params[156] = {'0', '0', 0x0101};
    } else if (type == 14 && opt_.modelVariant == 2) {
        // Variant 2 has fewer input pairs: option 60, input pairs 61-78,
        // output pairs 79-86, automatic-ON 87-88.
        Fill(st.params, {60, 88, 0});
        st.params[60] = {'0', '0', 0x0001};
        st.params[61] = {'0', '0', 0x0507};
        st.params[79] = {'0', '0', 0x0307};
        st.params[87] = {'0', '0', 0x0005};
    } else if (type == 14) {
        // Option 60, input pairs 61-80, output pairs 81-88, automatic-ON 89-90.
        Fill(st.params, {60, 90, 0});
        st.params[60] = {'0', '0', 0x0001}; // CN1A-19 is an input
        st.params[61] = {'0', '0', 0x0507}; // pin 1: clear, pin 0: forward start
        st.params[81] = {'0', '0', 0x0307};
        st.params[89] = {'0', '0', 0x0005};
    }
}

} // namespace sim
