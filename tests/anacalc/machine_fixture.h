/*
 * Looks up reference vectors by key, builds a two-inertia machine from one of them, simulates its
 * measurement and runs the three analysis steps on the result. The parameters pass from machine()
 * to measureMachine(), whose Samples feed Steps::run(). The steps hand their results on through
 * the members of one Steps object: step2 takes the L, M, H and LM models of step1, and step3 takes
 * the LMH model of step2 and gpeak0 of step1. They must therefore run in that order on the same
 * object.
 */
#pragma once
// Shared pieces of the machine-analyser tests: the reference data of
// make_machine_reference.py, synthetic measurements of its machines and the
// analyser's three steps run on arrays sized as the program sizes them.
#include "anacalc.h"
#include "machine_sim.h"
#include "testutil.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace actest {

using V = std::vector<double>;

// The table is loaded at the first call and lives to the end of the program, so the returned
// reference stays valid. An unknown key records a test failure without stopping the test and
// yields an empty vector; check the size before indexing.
inline const V& machineRef(const std::string& key) {
    static const std::map<std::string, V> data = LoadReference(ANACALC_MACHINE_REFERENCE);
    static const V none;
    auto it = data.find(key);
    if (it == data.end()) {
        ADD_FAILURE() << "no reference " << key << " in " << ANACALC_MACHINE_REFERENCE;
        return none;
    }
    return it->second;
}

inline machinesim::TwoInertia machine(const std::string& name) {
    const V& p = machineRef(name + ".params");
    machinesim::TwoInertia m;
    // The size check keeps the indexing in range when the key is unknown; the machine then keeps
    // its default values.
    if (p.size() == 6) {
        m.Jm = p[0];
        m.JL = p[1];
        m.K = p[2];
        m.C = p[3];
        m.Dm = p[4];
        m.DL = p[5];
    }
    return m;
}

// The three sample sets as the analyser passes them (0.222, 1.777, 7.111 ms).
struct Samples {
    machinesim::AnalysisSet set[3];
    bool overrange = false;
    double* Tm(int i) { return set[i].Tm.data(); }
    double* Wr(int i) { return set[i].Wr.data(); }
};

inline Samples measureMachine(const machinesim::TwoInertia& m, double speedNoise, uint64_t seed) {
    machinesim::Excitation x;
    x.speedNoise = speedNoise;
    x.seed = seed;
    Samples s;
    const auto run = machinesim::measureRun(m, x);
    for (int p = 0; p < 3; ++p) {
        // One overranged run marks the whole measurement.
        s.overrange |= run[size_t(p)].overrange;
        s.set[p] = machinesim::analysisSet(run[size_t(p)], x.torqueScale);
    }
    return s;
}

// The settings the program passes.
struct Settings {
    double zeta[6] = {1, 4, 0.3, 0.045, 0.045, 0.045};
    double wth[6] = {1, 4, 0.05, 0.15, 0.15, 0.15};
    double phm = 10.0;
    int32_t arx_n[5] = {1, 3, 15, 20, 25};
    int32_t bodenum = 300;
};

// The program's arrays for the three steps (sizes as it declares them).
struct Steps {
    Settings set;
    Buf numL = Buf(28), denL = Buf(28), numM = Buf(23), denM = Buf(23), numH = Buf(18),
        denH = Buf(18), numLM = Buf(48), denLM = Buf(48), numLMH = Buf(63), denLMH = Buf(63),
        numd = Buf(138), dend = Buf(138), magd = Buf(303), phad = Buf(303), wd = Buf(303);
    double gpeak0 = -1, ts = -1, wp1 = -1, wz1 = -1, je = -1, wmax = -1;
    // -1 means the step has not run, so after an early return of run() the later statuses still
    // show it.
    int32_t st1 = -1, st2 = -1, st3 = -1;

    // Pointers into this object, valid as long as it lives; a buffer added to Steps has to be
    // added here too.
    std::vector<Buf*> all() {
        return {&numL,   &denL,   &numM, &denM, &numH, &denH, &numLM, &denLM,
                &numLMH, &denLMH, &numd, &dend, &magd, &phad, &wd};
    }
    int32_t step1(Samples& s) {
        return st1 =
                   mch_anlz1(s.Tm(0), s.Wr(0), s.Tm(1), s.Wr(1), s.Tm(2), s.Wr(2), set.zeta,
                             set.wth, set.phm, set.arx_n, set.bodenum, &gpeak0, numL.p(), denL.p(),
                             numM.p(), denM.p(), numH.p(), denH.p(), numLM.p(), denLM.p());
    }
    int32_t step2() {
        return st2 =
                   mch_anlz2(numL.p(), denL.p(), numM.p(), denM.p(), numH.p(), denH.p(), numLM.p(),
                             denLM.p(), set.zeta, set.wth, set.arx_n, numLMH.p(), denLMH.p());
    }
    int32_t step3() {
        return st3 = mch_anlz3(numLMH.p(), denLMH.p(), set.zeta, set.wth, set.phm, set.arx_n,
                               set.bodenum, gpeak0, numd.p(), dend.p(), &ts, magd.p(), phad.p(),
                               wd.p(), &wp1, &wz1, &je, &wmax);
    }
    int32_t run(Samples& s) {
        if (step1(s) != 0)
            return st1;
        if (step2() != 0)
            return st2;
        return step3();
    }
};

} // namespace actest
