#pragma once
// Synthetic machine-analyser measurements: a two-inertia machine (motor and
// load coupled by a shaft with stiffness and damping, viscous friction on
// both sides) driven by the analyser's pseudo-random torque, sampled at the
// three sample periods as the amplifier records them (torque in counts of
// the torque scale, speed in 0.1 r/min counts). Reusable by the simulated
// amplifier's analyser mode: no dependency beyond the standard library.
#include <array>
#include <cstdint>
#include <vector>

namespace machinesim {

// Sample periods of the three phases (s), in the order the analyser runs
// them: 0.222 ms, 1.777 ms, 7.111 ms.
constexpr std::array<double, 3> kPeriods = {0.00022222222222, 0.00177777777, 0.00711111111};
constexpr int kSamples = 256;
// Excitation amplitude of each phase relative to the first (the analyser
// writes 3/5 and 2/5 of its setting before phases 2 and 3).
constexpr std::array<double, 3> kPhaseAmplitude = {1.0, 0.6, 0.4};

struct TwoInertia {
    double Jm = 1e-4;   // motor inertia, kg m^2
    double JL = 3e-4;   // load inertia, kg m^2
    double K = 14.5;    // shaft stiffness, N m/rad
    double C = 0.004;   // shaft damping, N m s/rad
    double Dm = 0.0025; // motor-side viscous friction, N m s/rad
    double DL = 0.0;    // load-side viscous friction, N m s/rad
};

// The model's exact characteristic values.
struct Truth {
    double wz = 0, zetaZ = 0; // anti-resonance: natural frequency (rad/s), damping
    double wp = 0, zetaP = 0; // resonance
    double wlow = 0;          // real (friction) pole, rad/s
    double J = 0;             // total inertia Jm + JL
};
Truth truth(const TwoInertia& m);

// Continuous transfer function torque -> motor speed, descending powers of s.
void transferFunction(const TwoInertia& m, std::vector<double>& num, std::vector<double>& den);

struct Excitation {
    double amplitude = 1.0;   // torque amplitude, N m (+/-)
    double torqueScale = 1.0; // N m per 2000 torque counts
    double speedNoise = 0.0;  // white measurement noise on the speed, rad/s (sigma)
    double torqueNoise = 0.0; // white disturbance torque per sample, N m (sigma)
    uint64_t seed = 1;
};

// One phase as the amplifier records it.
struct RawSet {
    std::vector<int16_t> torque; // counts: torque = scale * counts / 2000
    std::vector<int16_t> speed;  // 0.1 r/min
    bool overrange = false;      // a speed beyond +/-3000 r/min was met (clipped)
};

// The measured set of a phase (0, 1, 2: its sample period) excited with
// x.amplitude as it stands. The torque is held over each period; speed
// sample k is the motor speed at the end of period k (the amplifier records
// it with the torque it answers), so the analyser's one-sample delay of the
// speed lines speed k up with the start of period k. The machine starts at
// rest in every phase.
RawSet measure(const TwoInertia& m, const Excitation& x, int phase);
// The three phases of a run, x.amplitude being the amplitude setting: the
// later phases get 3/5 and 2/5 of it (kPhaseAmplitude).
std::array<RawSet, 3> measureRun(const TwoInertia& m, const Excitation& x);

// The samples as the analyser hands them to the library: records
// [1, 256, values] of torque (N m) and speed (rad/s), the speed delayed by
// one sample (first sample 0), converted as the measurement run does.
struct AnalysisSet {
    std::vector<double> Tm, Wr;
};
AnalysisSet analysisSet(const RawSet& raw, double torqueScale);

// The pseudo-random sequence: +1/-1 from a 9-bit maximal-length shift
// register (x^9 + x^5 + 1) started with all ones.
std::vector<int> prbs(int n);

// Noise-free motor speed (rad/s) at the end of each period for a held input
// sequence u (N m): the exact zero-order-hold response.
std::vector<double> simulate(const TwoInertia& m, double T, const std::vector<double>& u);

// The load inertia ratio JL / Jm the machine has.
double inertiaRatio(const TwoInertia& m);

// One step of the load inertia estimate an amplifier makes in its
// auto-tuning mode while the machine runs: the motor is driven by a slow
// alternating torque (well below the shaft resonance), the total inertia
// is fitted from torque, acceleration and speed (torque = J a + D w, least
// squares), and the estimate moves `gain` of the way from `previous` to
// the ratio J / Jm - 1 found. Repeated steps converge on the machine's
// ratio.
double inertiaEstimateStep(const TwoInertia& m, double previous, double gain = 0.3);

// The machine stepped one period at a time with a torque held over each
// (the same exact discretisation as `simulate`), for a loop closed around it.
class Stepper {
public:
    Stepper(const TwoInertia& m, double T);
    void Step(double torque);
    double MotorSpeed() const { return x_[0]; } // rad/s
    double LoadSpeed() const { return x_[1]; }  // rad/s
    double Twist() const { return x_[2]; }      // rad

private:
    std::array<std::array<double, 4>, 3> e_{}; // rows of the discrete state and input matrix
    std::array<double, 3> x_{};
};

} // namespace machinesim
