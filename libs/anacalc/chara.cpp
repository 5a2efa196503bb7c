// Characteristic values of a machine model: the first well-damped pole, the
// resonance and anti-resonance of the lightly damped pairs that do not
// cancel, the inertia estimate and the peak gain beyond the phase limit.
//
// The lists of lightly damped roots and of accepted pairs live in one static
// work area of the library, as the analyser has always kept them: the
// routine and every routine that calls it are not reentrant.
#include "model.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace anacalc {

namespace {

constexpr int32_t kListRoom = 498;

struct CharaWork {
    struct List {
        std::array<std::array<double, 4>, kListRoom> row{};
        int32_t n = 0;
        // A full list takes no more entries: the root search delivers at
        // most 181 roots, so this only guards against a larger model.
        void push(double a, double b, double c, double d) {
            if (n < kListRoom)
                row[size_t(n++)] = {a, b, c, d};
        }
    };
    List poles, zeros, pairs;
    void reset() {
        poles.n = 0;
        zeros.n = 0;
        pairs.n = 0;
    }
};

CharaWork work;

// Response of the model: continuous, or discrete with sample time T.
int32_t response(double* out, double* num, double* den, double lo, double hi, int32_t n,
                 bool discrete, double T) {
    return discrete ? dbode(out, num, den, lo, hi, n, T) : bode(out, num, den, lo, hi, n);
}

} // namespace

int32_t m_chara(double* num, double* den, double T, double zthr, double wth, double phm,
                int32_t discrete, double* out) {
    clear_data(out);
    work.reset();
    const bool disc = discrete != 0;
    model::Elements e =
        disc ? model::discreteElements(num, den, T) : model::continuousElements(num, den);

    double wlow = 0.0;
    for (int32_t i = 0; i < e.np; ++i)
        if (e.dP(i) >= zthr) {
            wlow = e.wP(i);
            break;
        }

    for (int32_t i = 0; i < e.np; ++i)
        if (std::fabs(e.dP(i)) < zthr)
            work.poles.push(e.pre(i), e.pim(i), e.wP(i), e.dP(i));
    for (int32_t i = 0; i < e.nz; ++i)
        if (std::fabs(e.dZ(i)) < zthr)
            work.zeros.push(e.zre(i), e.zim(i), e.wZ(i), e.dZ(i));

    const int32_t m = std::min(work.poles.n, work.zeros.n);
    const double ln3 = std::log(3.0);
    for (int32_t i = 0; i < m; ++i) {
        const auto& p = work.poles.row[size_t(i)];
        const auto& z = work.zeros.row[size_t(i)];
        if (p[3] == 0.0)
            continue;
        const bool apart = p[2] / z[2] - 1.0 > wth;
        if (apart || std::fabs(std::log(std::fabs(p[3]) / std::fabs(z[3]))) > ln3)
            work.pairs.push(z[2], z[3], p[2], p[3]);
    }

    double wz1 = 0.0, wp1 = 0.0;
    // Reduced model Gr (numerator, denominator) and the inertia range.
    std::vector<double> grn{1.0, 1.0, 1.0}, grd{1.0, 2.0, 1.0, wlow};
    double lo = 2.0 * wlow, hi = 0.2 * kPi / T;
    const auto& pr = work.pairs;
    if (pr.n > 0) {
        wz1 = pr.row[0][0];
        const double zz = pr.row[0][1];
        int32_t chosen = pr.n - 1;
        for (int32_t i = 0; i + 1 < pr.n; ++i)
            if (pr.row[size_t(i + 1)][0] / pr.row[size_t(i)][2] - 1.0 > wth &&
                pr.row[0][0] < pr.row[size_t(i)][2]) {
                chosen = i;
                break;
            }
        wp1 = pr.row[size_t(chosen)][2];
        const double zp = pr.row[size_t(chosen)][3];
        if (wz1 < model::kHighEdge) {
            grn = {1.0, 3.0, 1.0 / (wz1 * wz1), 2.0 * zz / wz1, 1.0};
            grd = {1.0,
                   4.0,
                   1.0 / (wp1 * wp1),
                   wlow / (wp1 * wp1) + 2.0 * zp / wp1,
                   1.0 + 2.0 * zp * wlow / wp1,
                   wlow};
            hi = 0.8 * wz1;
        } else {
            hi = model::kHighEdge;
        }
    }

    // Inertia: mean ratio of the reduced model's gain to the model's,
    // weighted by itself. Without a well-damped pole the range starts at
    // 0 rad/s and there is no estimate (0).
    double J = 0.0;
    if (wlow > 0.0 && std::isfinite(wlow)) {
        std::vector<double> gr(2 + 3 * 500), gm(2 + 3 * 500);
        const double a = std::log10(lo), b = std::log10(hi);
        if (bode(gr.data(), grn.data(), grd.data(), a, b, 500) == kOk &&
            response(gm.data(), num, den, a, b, 500, disc, T) == kOk) {
            double s1 = 0.0, s2 = 0.0;
            for (int32_t i = 0; i < 500; ++i) {
                const double r = std::pow(10.0, gr[size_t(2 + i)] / 20.0) /
                                 std::pow(10.0, gm[size_t(2 + i)] / 20.0);
                s2 += r * r;
                s1 += r;
            }
            J = s2 / s1;
        }
    }

    // Peak gain beyond the phase limit.
    double gpeak = 0.0;
    {
        std::vector<double> g(2 + 3 * 1000);
        if (response(g.data(), num, den, 0.0, std::log10(kPi / T), 1000, disc, T) == kOk) {
            const double* gain = g.data() + 2;
            const double* ph = gain + 1000;
            const double limit = phm - 180.0;
            int32_t from = -1;
            for (int32_t i = 0; i + 2 < 1000; ++i)
                if ((ph[i] + ph[i + 1] + ph[i + 2]) * 0.3333333333333333 < limit) {
                    from = i + 1;
                    break;
                }
            if (from < 0) {
                gpeak = std::pow(10.0, gain[999] / 20.0);
            } else {
                gpeak = std::pow(10.0, gain[from] / 20.0);
                for (int32_t i = from + 1; i < 1000; ++i)
                    gpeak = std::max(gpeak, std::pow(10.0, gain[i] / 20.0));
            }
        }
    }

    const double wlim = model::isZero(gpeak) || model::isZero(J) ? 0.0 : 1.0 / gpeak / J;
    const double rec[8] = {1.0, 6.0, wlow, 10000.0 * J, wp1, wz1, gpeak, wlim};
    std::copy(rec, rec + 8, out);
    return kOk;
}

} // namespace anacalc
