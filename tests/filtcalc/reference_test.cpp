// The loop simulation against an independent reference: the same sampled
// controller around the continuous plant, simulated with SciPy
// (ref/loop_reference.py, data in ref/loop_reference.txt).
//
// Errors are measured against the full scale of each channel's group
// (positions d1..d3, speeds Rq..wL, currents Iref..Ipi), since the channels
// of a group share one source of error: d3 = θm − θ carries the same motor
// position error as d2 on a range a hundred times smaller.
//  - rmfc1 (two-mass machine): the library integrates motor and machine with
//    explicit Euler steps of h/10 = 11 µs; the reference solves the same
//    continuous plant exactly between samples. A first-order method errs by
//    about λ·dt/2 of a signal's range for a mode λ that the signal carries:
//    the speed loop (~300 rad/s) gives 0.17 %, the 150 Hz shaft resonance
//    (ωr·dt ≈ 0.010, weakly excited) 0.5 % in the currents that carry it.
//    Gates: 0.2 % for positions and speeds, 0.5 % for currents. Measured
//    about 0.01 % and 0.05 % (printed by the test).
//  - rmfc2 (identified discrete model): the ZOH model is exact at the
//    samples, so only rounding in the z-domain recursion remains (SciPy's own
//    check of that recursion against the state space gives ~1e-8): 1e-6.
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace filtcalc_test;

namespace {

struct RefCase {
    std::string name, routine;
    std::map<std::string, std::vector<double>> values;
    int points = 0;
    std::map<int, std::array<double, 11>> ref;
};

std::vector<RefCase> LoadReference() {
    std::ifstream in(FILTCALC_REF_DIR "/loop_reference.txt");
    std::vector<RefCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ls(line);
        ls.imbue(std::locale::classic());
        std::string key;
        ls >> key;
        if (key == "case") {
            cases.emplace_back();
            ls >> cases.back().name;
        } else if (key == "routine") {
            ls >> cases.back().routine;
        } else if (key == "points") {
            ls >> cases.back().points;
        } else if (key == "point") {
            int k;
            std::array<double, 11> v{};
            ls >> k;
            for (double& x : v)
                ls >> x;
            cases.back().ref[k] = v;
        } else if (key != "end") {
            double x;
            while (ls >> x)
                cases.back().values[key].push_back(x);
        }
    }
    return cases;
}

template <size_t N> void Fill(std::array<double, N>& dst, const std::vector<double>& src) {
    ASSERT_EQ(src.size(), N);
    std::copy(src.begin(), src.end(), dst.begin());
}

} // namespace

TEST(LoopReference, AgreesWithContinuousPlantSimulatedInScipy) {
    const auto cases = LoadReference();
    ASSERT_EQ(cases.size(), 2u) << "reference data missing: " FILTCALC_REF_DIR;
    static const char* names[11] = {"d1", "d2", "d3", "Rq", "w1", "wm",
                                    "w",  "wL", "Iref", "Im", "Ipi"};
    for (const RefCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        SimCase c;
        Fill(c.pattern, rc.values.at("pattern"));
        Fill(c.motor, rc.values.at("motor"));
        Fill(c.machine, rc.values.at("machine"));
        Fill(c.gains, rc.values.at("gains"));
        c.ppr = rc.values.at("ppr")[0];
        const double ttot = rc.values.at("ttot")[0];
        const bool discrete = rc.routine == "rmfc2";
        if (discrete) {
            c.num = rc.values.at("num");
            c.den = rc.values.at("den");
        }
        const SimRun r = discrete ? RunRmfc2(c, ttot) : RunRmfc1(c, ttot);
        ASSERT_EQ(r.status, 0);
        EXPECT_DOUBLE_EQ(r.info[0], rc.values.at("info")[0]);
        EXPECT_EQ(r.info[1], rc.values.at("info")[1]);

        auto group = [](int ch) { return ch <= kD3 ? 0 : ch <= kWL ? 1 : 2; };
        std::array<double, 3> scale{};
        std::array<double, 11> err{};
        for (const auto& [k, v] : rc.ref)
            for (int ch = 0; ch < 11; ++ch) {
                scale[group(ch)] = std::max(scale[group(ch)], std::fabs(v[ch]));
                err[ch] = std::max(err[ch], std::fabs(r.ch[ch][k] - v[ch]));
            }
        for (int ch = 0; ch < 11; ++ch) {
            const double full = scale[group(ch)];
            ASSERT_GT(full, 0) << names[ch];
            const double rel = err[ch] / full;
            const double tol = discrete ? 1e-6 : (group(ch) == 2 ? 0.005 : 0.002);
            std::printf("%-15s %-5s max |diff| %.3e of full scale %.4g (%.2e, gate %.0e)\n",
                        rc.name.c_str(), names[ch], err[ch], full, rel, tol);
            EXPECT_LE(rel, tol) << names[ch];
        }
        // The quantised command is computed the same way on both sides (the
        // data file keeps 13 significant digits).
        for (const auto& [k, v] : rc.ref)
            ASSERT_NEAR(r.ch[kRq][k], v[kRq], 1e-11 * scale[1]) << "point " << k;
    }
}
