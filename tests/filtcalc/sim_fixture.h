#pragma once
// Runs the loop simulation on owned buffers the way the machine simulation
// window does: eleven result arrays of 5001 cleared doubles, with a guard
// value behind the last element the library may write.
#include "filtcalc.h"

#include <array>
#include <cmath>
#include <vector>

namespace filtcalc_test {

inline constexpr double kGuard = -12345.678;
inline constexpr double kUnwritten = 1e300;  // fill of elements not yet written

// Channel slots in argument order 1, 2, 3, 5 .. 12.
enum Ch { kD1 = 0, kD2, kD3, kRq, kW1, kWm, kW, kWL, kIref, kIm, kIpi };

struct SimCase {
    std::array<double, 8> pattern{3000, 0.01, 0.05, 0.1, 0.05, 0.2, 0, 0};
    std::array<double, 7> motor{0.3, 0.005, 1.5, 0.5, 0.5, 300, 1.3};
    std::array<double, 11> machine{17.7, 0.1, 1, 2, 0, 0, 0.00022, 0.9, 0, 0, 0};
    std::array<double, 5> gains{60, 300, 60, 300, 20};
    double h = 0.00011;
    double ppr = 8192;
    std::vector<double> num, den;  // records for rmfc2: [1, n+1, coefficients]

    double Total() const {
        return pattern[1] + pattern[2] + pattern[3] + pattern[4] + pattern[5];
    }
};

struct SimRun {
    int status = -1;
    std::array<double, 2> info{-1, -1};
    std::array<std::vector<double>, 11> ch;

    explicit SimRun(double fill = kUnwritten) {
        for (auto& v : ch)
            v.assign(filtcalc::kSimPoints + 2, fill), v.back() = kGuard;
    }
    bool GuardsIntact() const {
        for (auto& v : ch)
            if (v.back() != kGuard)
                return false;
        return true;
    }
    // Number of points the run wrote into every array.
    int Written() const {
        int n = 0;
        while (n < filtcalc::kSimPoints && ch[0][n] != kUnwritten)
            ++n;
        for (auto& v : ch)
            for (int k = 0; k <= filtcalc::kSimPoints; ++k)
                if ((v[k] != kUnwritten) != (k < n))
                    return -1;  // arrays disagree
        return n;
    }
};

inline std::vector<double> Record(const std::vector<double>& coeffs) {
    std::vector<double> r{1.0, static_cast<double>(coeffs.size())};
    r.insert(r.end(), coeffs.begin(), coeffs.end());
    return r;
}

inline SimRun RunRmfc1(const SimCase& c, double ttot) {
    SimRun r;
    auto p = [&](int i) { return r.ch[i].data(); };
    r.status = rmfc1(p(0), p(1), p(2), c.pattern.data(), p(3), p(4), p(5), p(6), p(7), p(8), p(9),
                     p(10), c.h, c.motor.data(), c.machine.data(), c.gains.data(), ttot, c.ppr,
                     r.info.data());
    return r;
}

inline SimRun RunRmfc2(const SimCase& c, double ttot) {
    SimRun r;
    auto p = [&](int i) { return r.ch[i].data(); };
    const std::vector<double> num = Record(c.num), den = Record(c.den);
    r.status = rmfc2(p(0), p(1), p(2), c.pattern.data(), p(3), p(4), p(5), p(6), p(7), p(8), p(9),
                     p(10), c.h, c.motor.data(), c.machine.data(), c.gains.data(), ttot,
                     num.data(), den.data(), c.ppr, r.info.data());
    return r;
}

} // namespace filtcalc_test
