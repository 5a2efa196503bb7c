// Two-inertia machine sampled with a zero-order hold: the state equations
// are discretised exactly (matrix exponential of the augmented system).
#include "machine_sim.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

namespace machinesim {

namespace {

using M4 = std::array<std::array<double, 4>, 4>;

M4 mul(const M4& a, const M4& b) {
    M4 c{};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                c[i][j] += a[i][k] * b[k][j];
    return c;
}

// exp(A) by scaling and squaring with a Taylor series.
M4 expm(M4 a) {
    double norm = 0;
    for (auto& r : a)
        for (double v : r)
            norm = std::max(norm, std::fabs(v));
    int s = 0;
    while (norm > 0.5) {
        norm /= 2;
        ++s;
    }
    const double f = std::ldexp(1.0, -s);
    for (auto& r : a)
        for (double& v : r)
            v *= f;
    M4 e{}, term{};
    for (int i = 0; i < 4; ++i)
        e[i][i] = term[i][i] = 1.0;
    for (int k = 1; k <= 24; ++k) {
        term = mul(term, a);
        for (auto& r : term)
            for (double& v : r)
                v /= k;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                e[i][j] += term[i][j];
    }
    for (int i = 0; i < s; ++i)
        e = mul(e, e);
    return e;
}

// States: motor speed, load speed, shaft twist; input: motor torque.
M4 augmented(const TwoInertia& m, double T) {
    M4 a{};
    a[0] = {-(m.Dm + m.C) / m.Jm, m.C / m.Jm, -m.K / m.Jm, 1.0 / m.Jm};
    a[1] = {m.C / m.JL, -(m.DL + m.C) / m.JL, m.K / m.JL, 0.0};
    a[2] = {1.0, -1.0, 0.0, 0.0};
    for (auto& r : a)
        for (double& v : r)
            v *= T;
    return a;
}

// Roots of a quadratic a s^2 + b s + c: natural frequency and damping.
void pair(double a, double b, double c, double& w, double& z) {
    w = std::sqrt(c / a);
    z = b / (2.0 * std::sqrt(a * c));
}

} // namespace

void transferFunction(const TwoInertia& m, std::vector<double>& num, std::vector<double>& den) {
    // Eliminating the load speed and the twist from the state equations:
    // (JL s^2 + (C + DL) s + K) / (Jm JL s^3 + b s^2 + c s + K (Dm + DL)).
    num = {m.JL, m.C + m.DL, m.K};
    const double a = m.Jm * m.JL;
    const double b = m.Jm * (m.C + m.DL) + m.JL * (m.C + m.Dm);
    const double c = m.K * (m.Jm + m.JL) + m.Dm * m.C + m.DL * m.C + m.Dm * m.DL;
    const double d = m.K * (m.Dm + m.DL);
    den = {a, b, c, d};
}

Truth truth(const TwoInertia& m) {
    Truth t;
    std::vector<double> num, den;
    transferFunction(m, num, den);
    pair(num[0], num[1], num[2], t.wz, t.zetaZ);
    // The denominator's real root (friction) by Newton from the rigid-body
    // estimate, then the remaining quadratic.
    double r = -(m.Dm + m.DL) / (m.Jm + m.JL);
    for (int i = 0; i < 100; ++i) {
        const double f = ((den[0] * r + den[1]) * r + den[2]) * r + den[3];
        const double g = (3 * den[0] * r + 2 * den[1]) * r + den[2];
        if (g == 0)
            break;
        r -= f / g;
    }
    t.wlow = -r;
    const double q1 = den[1] + den[0] * r, q2 = den[2] + q1 * r; // den / (s - r)
    pair(den[0], q1, q2, t.wp, t.zetaP);
    t.J = m.Jm + m.JL;
    return t;
}

std::vector<int> prbs(int n) {
    std::vector<int> out(static_cast<size_t>(n));
    unsigned reg = 0x1FF;
    for (int i = 0; i < n; ++i) {
        const unsigned bit = ((reg >> 8) ^ (reg >> 4)) & 1u;
        out[size_t(i)] = (reg & 1u) ? 1 : -1;
        reg = ((reg << 1) | bit) & 0x1FF;
    }
    return out;
}

std::vector<double> simulate(const TwoInertia& m, double T, const std::vector<double>& u) {
    const M4 e = expm(augmented(m, T));
    std::array<double, 3> x{0, 0, 0};
    std::vector<double> y;
    y.reserve(u.size());
    for (double uk : u) {
        std::array<double, 3> nx{};
        for (int i = 0; i < 3; ++i)
            nx[size_t(i)] = e[i][0] * x[0] + e[i][1] * x[1] + e[i][2] * x[2] + e[i][3] * uk;
        x = nx;
        y.push_back(x[0]);
    }
    return y;
}

Stepper::Stepper(const TwoInertia& m, double T) {
    const M4 e = expm(augmented(m, T));
    for (int i = 0; i < 3; ++i)
        e_[size_t(i)] = e[size_t(i)];
}

void Stepper::Step(double torque) {
    std::array<double, 3> nx{};
    for (size_t i = 0; i < 3; ++i)
        nx[i] = e_[i][0] * x_[0] + e_[i][1] * x_[1] + e_[i][2] * x_[2] + e_[i][3] * torque;
    x_ = nx;
}

RawSet measure(const TwoInertia& m, const Excitation& x, int phase) {
    const double T = kPeriods[size_t(phase)];
    const double amp = x.amplitude;
    std::mt19937_64 rng(x.seed * 3 + uint64_t(phase));
    std::normal_distribution<double> g(0.0, 1.0);
    const std::vector<int> bits = prbs(kSamples);
    RawSet raw;
    std::vector<double> applied;
    for (int k = 0; k < kSamples; ++k) {
        const double cmd = amp * bits[size_t(k)];
        const long counts = std::lround(cmd * 2000.0 / x.torqueScale);
        const int16_t c = int16_t(std::clamp<long>(counts, -32768, 32767));
        raw.torque.push_back(c);
        double u = x.torqueScale * c / 2000.0;
        if (x.torqueNoise > 0)
            u += x.torqueNoise * g(rng);
        applied.push_back(u);
    }
    const std::vector<double> w = simulate(m, T, applied);
    for (double v : w) {
        if (x.speedNoise > 0)
            v += x.speedNoise * g(rng);
        long s = std::lround(v * 60.0 * 10.0 / (2.0 * 3.141592654));
        if (s > 30000 || s < -30000) {
            raw.overrange = true;
            s = std::clamp<long>(s, -30000, 30000);
        }
        raw.speed.push_back(int16_t(s));
    }
    return raw;
}

std::array<RawSet, 3> measureRun(const TwoInertia& m, const Excitation& x) {
    std::array<RawSet, 3> run;
    for (int p = 0; p < 3; ++p) {
        Excitation px = x;
        px.amplitude = x.amplitude * kPhaseAmplitude[size_t(p)];
        run[size_t(p)] = measure(m, px, p);
    }
    return run;
}

AnalysisSet analysisSet(const RawSet& raw, double torqueScale) {
    AnalysisSet a;
    a.Tm = {1.0, double(kSamples)};
    a.Wr = {1.0, double(kSamples), 0.0};
    for (int k = 0; k < kSamples; ++k)
        a.Tm.push_back(torqueScale * raw.torque[size_t(k)] / 2000.0);
    for (int k = 0; k + 1 < kSamples; ++k)
        a.Wr.push_back(raw.speed[size_t(k)] * 2.0 * 3.141592654 / 10.0 / 60.0);
    return a;
}

double inertiaRatio(const TwoInertia& m) {
    return m.JL / m.Jm;
}

double inertiaEstimateStep(const TwoInertia& m, double previous, double gain) {
    // A run of 4 s at 4 ms: the torque alternates every 0.2 s, slow beside
    // the shaft resonance, so that over a whole hold the two masses turn
    // as one and the ringing of the shaft averages out.
    constexpr double T = 0.004;
    constexpr int hold = 50, holds = 20, n = hold * holds;
    std::vector<double> u(n);
    for (int k = 0; k < n; ++k)
        u[size_t(k)] = ((k / hold) % 2 == 0) ? 0.5 : -0.5;
    const std::vector<double> w = simulate(m, T, u);
    // Over hold h: u hold T = J (w_end - w_start) + D (sum of w T).
    double saa = 0, sab = 0, sbb = 0, sua = 0, sub = 0;
    double start = 0;
    for (int h = 0; h < holds; ++h) {
        const double end = w[size_t((h + 1) * hold - 1)];
        double area = 0;
        for (int k = h * hold; k < (h + 1) * hold; ++k)
            area += w[size_t(k)] * T;
        const double a = end - start, b = area, impulse = u[size_t(h * hold)] * hold * T;
        saa += a * a;
        sab += a * b;
        sbb += b * b;
        sua += impulse * a;
        sub += impulse * b;
        start = end;
    }
    const double det = saa * sbb - sab * sab;
    if (!(det > 0) || !(m.Jm > 0))
        return previous;
    const double J = (sua * sbb - sub * sab) / det;
    const double measured = J / m.Jm - 1.0;
    return previous + gain * (measured - previous);
}

} // namespace machinesim
