// Band models of the machine characteristic: a continuous model cut down to
// the zeros and poles of one frequency band, the removed ones replaced by
// first-order corner factors so that the band models can be multiplied into
// one model; and the matching frequency of the low and mid band models.
#include "model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace anacalc {

namespace model {

namespace {

// The zeros and poles that cancellation leaves: frequency column [k, 1] and
// root record [-k, -2] with k real parts and k imaginary parts; a cleared
// pair of records means none.
RootList remaining(const Record& w, const Record& r) {
    RootList l;
    const int32_t k = hdr(w[0]);
    if (k <= 0 || k > 181 || std::abs(hdr(r[0])) != k)
        return l;
    for (int32_t i = 0; i < k; ++i) {
        l.re.push_back(r[size_t(2 + i)]);
        l.im.push_back(r[size_t(2 + k + i)]);
        l.w.push_back(w[size_t(2 + i)]);
    }
    return l;
}

void cancelled(double* num, double* den, double ztol, double wtol, RootList& zl, RootList& pl) {
    Record wz = scratch(model::kRootRecord), wp = scratch(model::kRootRecord);
    Record z = scratch(model::kRootRecord), p = scratch(model::kRootRecord);
    eig_cancel(num, den, ztol, wtol, wz.data(), wp.data(), z.data(), p.data());
    zl = remaining(wz, z);
    pl = remaining(wp, p);
}

} // namespace

void cancelledRoots(double* num, double* den, double ztol, double wtol, RootList& zl,
                    RootList& pl) {
    cancelled(num, den, ztol, wtol, zl, pl);
}

void allRoots(double* num, double* den, RootList& zl, RootList& pl) {
    model::Elements e = model::continuousElements(num, den);
    for (int32_t i = 0; i < e.nz; ++i) {
        zl.re.push_back(e.zre(i));
        zl.im.push_back(e.zim(i));
        zl.w.push_back(e.wZ(i));
    }
    for (int32_t i = 0; i < e.np; ++i) {
        pl.re.push_back(e.pre(i));
        pl.im.push_back(e.pim(i));
        pl.w.push_back(e.wP(i));
    }
}

namespace {

struct Corner {
    double w;
    int32_t d;
};

// Builds the band model from the selected roots and the corner factors and
// gives it the input's gain at w0 (rad/s); the sweep's far end is 10^hi.
void build(double* num, double* den, const RootList& zl, const RootList& pl, double lo, double hi,
           std::initializer_list<Corner> corners, double w0, double sweepEnd, double* outNum,
           double* outDen) {
    std::vector<double> zr, zi, pr, pi;
    zl.select(lo, hi, zr, zi);
    pl.select(lo, hi, pr, pi);
    Record n = model::polyOfRoots(zr, zi), d = model::polyOfRoots(pr, pi);
    for (const Corner& c : corners)
        model::cornerFactor(n, d, c.w, c.d);
    const double k =
        model::gainAt(num, den, w0, sweepEnd) / model::gainAt(n.data(), d.data(), w0, sweepEnd);
    model::put(outNum, n);
    model::put(outDen, d);
    model::scaleSigned(outNum, outDen, k);
}

int32_t selectedCount(const RootList& l, double lo, double hi) {
    std::vector<double> a, b;
    l.select(lo, hi, a, b);
    return int32_t(a.size());
}

} // namespace

void buildL(double* num, double* den, const RootList& zl, const RootList& pl, double L,
            double* outNum, double* outDen) {
    clear_data(outNum);
    clear_data(outDen);
    const double lo = -INFINITY, hi = kLowEdge;
    const int32_t d = selectedCount(pl, lo, hi) - selectedCount(zl, lo, hi);
    build(num, den, zl, pl, lo, hi, {{kTwoPi * L, d}}, 31.41592653589793, 2.0, outNum, outDen);
}

void buildM(double* num, double* den, const RootList& zl, const RootList& pl, double L, double fH,
            double* outNum, double* outDen) {
    clear_data(outNum);
    clear_data(outDen);
    const int32_t d1 = zl.below(kLowEdge) - pl.below(kLowEdge);
    const int32_t d2 = pl.below(kHighEdge) - zl.below(kHighEdge);
    build(num, den, zl, pl, kLowEdge, kHighEdge, {{kTwoPi * L, d1}, {kTwoPi * fH, d2}},
          314.1592653589793, 3.0, outNum, outDen);
}

void buildH(double* num, double* den, const RootList& zl, const RootList& pl, double H,
            double* outNum, double* outDen) {
    clear_data(outNum);
    clear_data(outDen);
    const double lo = kHighEdge, hi = INFINITY;
    const int32_t d = selectedCount(pl, lo, hi) - selectedCount(zl, lo, hi);
    build(num, den, zl, pl, lo, hi, {{kTwoPi * H, d}}, 3141.592653589793, 4.0, outNum, outDen);
}

} // namespace model

using model::RootList;

int32_t make_L(double* num, double* den, double L, double ztol, double wtol, double* outNum,
               double* outDen) {
    clear_data(outNum);
    clear_data(outDen);
    RootList zl, pl;
    model::cancelledRoots(num, den, ztol, wtol, zl, pl);
    model::buildL(num, den, zl, pl, L, outNum, outDen);
    return kOk;
}

int32_t make_M(double* num, double* den, double L, double fH, double ztol, double wtol,
               double* outNum, double* outDen) {
    clear_data(outNum);
    clear_data(outDen);
    RootList zl, pl;
    model::cancelledRoots(num, den, ztol, wtol, zl, pl);
    model::buildM(num, den, zl, pl, L, fH, outNum, outDen);
    return kOk;
}

int32_t make_H(double* num, double* den, double H, double /*ztol*/, double /*wtol*/, double* outNum,
               double* outDen) {
    clear_data(outNum);
    clear_data(outDen);
    RootList zl, pl;
    model::allRoots(num, den, zl, pl);
    model::buildH(num, den, zl, pl, H, outNum, outDen);
    return kOk;
}

double GetHz(double* numL, double* denL, double* numM, double* denM) {
    double R[8] = {};
    m_chara(numM, denM, 0.00177777777, 0.4, 0.05, 10.0, 0, R);
    double c = R[5];
    double* num = numM;
    double* den = denM;
    double lo = std::log10(25.132741228718345);
    if (model::isZero(c)) {
        c = model::kHighEdge;
    } else if (c < 94.24777960769379) {
        num = numL;
        den = denL;
        lo = std::log10(kTwoPi);
    } else {
        c = std::min(c, model::kHighEdge);
    }
    std::vector<double> sweep(2 + 3 * 100);
    if (bode(sweep.data(), num, den, lo, std::log10(c), 100) != kOk)
        return 0.0;
    const double* ph = sweep.data() + 2 + 100;
    const double* w = ph + 100;
    double result = 0.0, lowest = 0.0;
    for (int32_t k = 0; k < 100; ++k) {
        if (ph[k] < -90.0)
            return w[k] * 0.15915494309189535;
        if (ph[k] < lowest) {
            lowest = ph[k];
            result = w[k] * 0.15915494309189535;
        }
    }
    return result;
}

} // namespace anacalc
