// Times a long loop simulation (10 s of machine time at h = 0.00011 s, the
// longest pattern the simulation window builds is of this order) in the
// library against the SciPy reference of the same loop, in one run, and
// prints the ratio. Usage: filtcalc_bench [seconds]
#include "filtcalc.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const double T = argc > 1 ? std::atof(argv[1]) : 10.0;
    // The reference script's two-mass case (150 Hz shaft, load 2 × motor).
    const double motor[7] = {0.3, 0.005, 1.5, 0.5, 0.5, 300.0, 1.3};
    const double Jm = motor[0] * 1e-4, wr = 2 * M_PI * 150;
    const double machine[11] = {wr * wr / (1 / Jm + 1 / (2 * Jm)), 0.1, 1, 2, 0, 0, 0.00022, 0,
                                0, 0, 0};
    const double gains[5] = {60, 300, 60, 300, 20};
    const double pattern[8] = {3000, 0.1, 0.3, T - 1.0, 0.3, 0.3, 0, 0};
    std::vector<std::vector<double>> a(11, std::vector<double>(5001, 0.0));
    double info[2];

    double best = 1e300;
    int status = -1;
    for (int rep = 0; rep < 5; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        status = rmfc1(a[0].data(), a[1].data(), a[2].data(), pattern, a[3].data(), a[4].data(),
                       a[5].data(), a[6].data(), a[7].data(), a[8].data(), a[9].data(),
                       a[10].data(), 0.00011, motor, machine, gains, T, 8192, info);
        const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
        best = std::min(best, dt.count());
    }
    std::printf("filtcalc rmfc1: %.1f s simulated (%ld ticks), status %d, %d points: %.4f s\n",
                T, static_cast<long>(T * 10 / 0.00011), status, static_cast<int>(info[1]), best);

    const std::string cmd = std::string(SERVOSTAT_PYTHON) + " " LOOP_REFERENCE_SCRIPT " --bench " +
                            std::to_string(T);
    FILE* p = popen(cmd.c_str(), "r");
    double ref = 0, refLast = 0;
    int refPoints = 0;
    if (!p || std::fscanf(p, "%lf %d %lf", &ref, &refPoints, &refLast) != 3) {
        std::printf("SciPy reference did not run (%s)\n", cmd.c_str());
        if (p)
            pclose(p);
        return 1;
    }
    pclose(p);
    const int last = static_cast<int>(info[1]) - 2;
    std::printf("SciPy reference (ZOH continuous plant): %.4f s, %d points; final droop "
                "%.3e rad here, %.3e rad there\n",
                ref, refPoints, a[1][last], refLast);
    std::printf("ratio SciPy / filtcalc: %.0f\n", ref / best);
    return 0;
}
