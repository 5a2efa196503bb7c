// The machine analyser's computation: ARX models of the three sample sets,
// their continuous forms merged, reduced and completed into one model of
// the machine, its characteristic values and frequency response; and the
// composite response blended from the three discrete models.
#include "model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace anacalc {

namespace {

constexpr double kT222 = 0.00022222222222;
constexpr double kT177 = 0.00177777777;
constexpr double kT711 = 0.00711111111;
constexpr int32_t kMaxPoints = (kMaxRecord - 2) / 3;

// The ARX orders of the three sets; false when they cannot size a model.
struct Orders {
    int32_t n222 = 0, n177 = 0, n711 = 0;
    bool read(const int32_t* arx_n) {
        n222 = arx_n[2];
        n177 = arx_n[3];
        n711 = arx_n[4];
        auto ok = [](int32_t n) { return n >= 1 && n <= 180; };
        return ok(n222) && ok(n177) && ok(n711);
    }
    int64_t all() const { return int64_t(n222) + n177 + n711 + 3; }
};

// Discrete model of one sample set.
struct Fit {
    Record num, den;
};

// Fits y (speed) against u (torque) with orders n = n and splits the
// parameters; false when the fit fails.
bool fitSet(double* wr, double* tm, int32_t n, Fit& f) {
    const int64_t L = n;
    Record par = scratch(std::min<int64_t>(2 + 2 * (L + 1), kMaxRecord));
    if (arx(par.data(), wr, tm, n, n) != kOk)
        return false;
    f.num = scratch(L + 3);
    f.den = scratch(L + 3);
    divide_tf(par.data(), f.num.data(), f.den.data());
    return true;
}

bool fitAll(double* Tm222, double* Wr222, double* Tm177, double* Wr177, double* Tm711,
            double* Wr711, const Orders& o, Fit& f222, Fit& f177, Fit& f711) {
    return fitSet(Wr711, Tm711, o.n711, f711) && fitSet(Wr177, Tm177, o.n177, f177) &&
           fitSet(Wr222, Tm222, o.n222, f222);
}

// Copies a model into the caller's arrays of `room` doubles each; false when
// it does not fit (nothing is written then).
bool deliver(double* num, double* den, const Record& n, const Record& d, int64_t room) {
    if (model::coeffs(n.data()) + 2 > room || model::coeffs(d.data()) + 2 > room)
        return false;
    model::put(num, n);
    model::put(den, d);
    return true;
}

// Room of a scratch model that holds the product of models of the given
// coefficient counts.
Record modelScratch(int64_t n) {
    return scratch(std::min<int64_t>(n + 8, kMaxRecord));
}

} // namespace

void cmpWeights(double xL, double xM, double xH, double w[3]) {
    // Band edges in rad/s: 35.15625, 56.25, 140.625 and 225 Hz, with linear
    // cross-fades between the first two and the last two.
    constexpr double a = 220.8932334900469, b = 353.42917507510435, c = 883.5729376877608,
                     d = 1413.716708252574;
    constexpr double s1 = 0.007545123141998663, s2 = 0.0018862807704683648;
    // x = 0 marks an entry outside the band's grid.
    w[0] = xL == 0.0 ? 0.0 : xL < a ? 1.0 : xL < b ? (b - xL) * s1 : 0.0;
    w[1] = xM == 0.0 || xM < a ? 0.0
           : xM < b            ? (xM - a) * s1
           : xM < c            ? 1.0
           : xM < d            ? (d - xM) * s2
                               : 0.0;
    w[2] = xH == 0.0 ? 1.0 : xH < c ? 0.0 : xH < d ? (xH - c) * s2 : 1.0;
}

int32_t mch_anlz1(double* Tm222, double* Wr222, double* Tm177, double* Wr177, double* Tm711,
                  double* Wr711, double* zeta, double* wth, double phm, int32_t* arx_n,
                  int32_t /*bodenum*/, double* gpeak0, double* numL, double* denL, double* numM,
                  double* denM, double* numH, double* denH, double* numLM, double* denLM) {
    Orders o;
    if (!o.read(arx_n))
        return 1;
    Fit f222, f177, f711;
    if (!fitAll(Tm222, Wr222, Tm177, Wr177, Tm711, Wr711, o, f222, f177, f711))
        return 1;
    d2c(f711.num.data(), f711.den.data(), kT711, numL, denL);
    d2c(f177.num.data(), f177.den.data(), kT177, numM, denM);
    d2c(f222.num.data(), f222.den.data(), kT222, numH, denH);

    const double hz = GetHz(numL, denL, numM, denM);
    if (model::isZero(hz))
        return 1;
    const int64_t room = int64_t(o.n711) + o.n177 + 3;
    Record n = modelScratch(2 * room), d = modelScratch(2 * room);
    Record s[4] = {modelScratch(room), modelScratch(room), modelScratch(room), modelScratch(room)};
    adjust_LM(numL, denL, numM, denM, zeta[5], wth[5], zeta[4], wth[4], hz, n.data(), d.data(),
              s[0].data(), s[1].data(), s[2].data(), s[3].data());
    if (!deliver(numLM, denLM, n, d, room))
        return 1;

    double R[8] = {};
    m_chara(f222.num.data(), f222.den.data(), kT222, zeta[2], wth[2], phm, 1, R);
    *gpeak0 = R[6];
    return 0;
}

int32_t mch_anlz2(double* numL, double* denL, double* numM, double* denM, double* numH,
                  double* denH, double* numLM, double* denLM, double* zeta, double* wth,
                  int32_t* arx_n, double* numLMH, double* denLMH) {
    Orders o;
    if (!o.read(arx_n))
        return 1;
    // The reduced model keeps at most every pole of the merged one plus the
    // real pole; sized from the merged model's actual degree.
    const int64_t lm = std::max(model::coeffs(numLM), model::coeffs(denLM));
    Record numR = modelScratch(lm + 2), denR = modelScratch(lm + 2);
    const int32_t r = reduce_LM(numLM, denLM, numL, denL, numM, denM, numR.data(), denR.data());
    if (r == 1)
        return 1;
    if (r == 2)
        return 2;
    const double hz = GetHz(numL, denL, numM, denM);
    if (model::isZero(hz))
        return 1;
    const int64_t h = std::max(model::coeffs(numH), model::coeffs(denH)) + 2;
    const int64_t all = std::max(model::coeffs(numR.data()), model::coeffs(denR.data())) + h;
    Record n = modelScratch(all), d = modelScratch(all), s1 = modelScratch(h), s2 = modelScratch(h);
    const int32_t st = adjust_LMH(numL, denL, numM, denM, numH, denH, numR.data(), denR.data(),
                                  zeta[3], wth[3], hz, n.data(), d.data(), s1.data(), s2.data());
    if (!deliver(numLMH, denLMH, n, d, o.all()))
        return st != 0 ? 2 : 1;
    return st != 0 ? 2 : 0;
}

int32_t mch_anlz3(double* numLMH, double* denLMH, double* zeta, double* wth, double phm,
                  int32_t* arx_n, int32_t bodenum, double gpeak0, double* numd, double* dend,
                  double* ts, double* magd, double* phad, double* wd, double* wp1, double* wz1,
                  double* je, double* wmax) {
    Orders o;
    if (!o.read(arx_n) || bodenum < 2 || bodenum > kMaxPoints)
        return 1;
    // The final model must fit the arrays the orders size and be proper.
    // The conversion reads the denominator at the numerator's positions, so
    // a shorter numerator is given leading zeros.
    const int32_t nn = model::coeffs(numLMH), nd = model::coeffs(denLMH);
    if (nn == 0 || nd == 0 || nn > nd || nd + 2 > o.all())
        return 1;
    Record fn(size_t(nd) + 2, 0.0), fd = model::polyCopy(denLMH);
    fn[0] = 1.0;
    fn[1] = double(nd);
    std::memcpy(fn.data() + 2 + (nd - nn), numLMH + 2, sizeof(double) * size_t(nn));
    // The conversion writes as many coefficients as the padded numerator has,
    // which is the denominator's count.
    Record zn = scratch(int64_t(nd) + 3), zd = scratch(int64_t(nd) + 3);
    c2d(fn.data(), fd.data(), kT222, zn.data(), zd.data());

    double R0[8] = {}, R1[8] = {};
    m_chara(fn.data(), fd.data(), kT222, zeta[2], wth[2], phm, 0, R0);
    m_chara(zn.data(), zd.data(), kT222, zeta[2], wth[2], phm, 1, R1);

    // The model that is plotted carries the low-frequency integrator back:
    // times (s + wlow) / s.
    double lead[4] = {1.0, 2.0, 1.0, R0[2]}, integ[4] = {1.0, 2.0, 1.0, 0.0};
    Record mn = model::product(fn.data(), lead), md = model::product(fd.data(), integ);
    *ts = kT222;
    c2d(mn.data(), md.data(), kT222, numd, dend);

    std::vector<double> resp(2 + 3 * size_t(bodenum), 0.0);
    dbode(resp.data(), numd, dend, -1.0, std::log10(14137.16694115407), bodenum, kT222);
    divide_freq(resp.data(), magd, phad, wd);

    double m = gpeak0;
    if (!(gpeak0 >= R1[6]))
        m = R1[6];
    *je = R1[3];
    *wp1 = R1[4];
    *wz1 = R1[5];
    if (model::isZero(m) || model::isZero(*je))
        return 1;
    *wmax = 10000.0 / m / *je;
    return 0;
}

int32_t mch_anlz(double* Tm222, double* Wr222, double* Tm177, double* Wr177, double* Tm711,
                 double* Wr711, double* zeta, double* wth, double phm, int32_t* arx_n,
                 int32_t bodenum, double* numd, double* dend, double* ts, double* magd,
                 double* phad, double* wd, double* wp1, double* wz1, double* je, double* wmax) {
    Orders o;
    if (!o.read(arx_n) || bodenum < 2 || bodenum > kMaxPoints)
        return 1;
    // The intermediate models, sized as the program sizes its own arrays.
    Record L[2] = {scratch(o.n711 + 3), scratch(o.n711 + 3)};
    Record M[2] = {scratch(o.n177 + 3), scratch(o.n177 + 3)};
    Record H[2] = {scratch(o.n222 + 3), scratch(o.n222 + 3)};
    Record LM[2] = {scratch(o.n711 + o.n177 + 3), scratch(o.n711 + o.n177 + 3)};
    Record LMH[2] = {scratch(o.all()), scratch(o.all())};
    double gpeak0 = 0.0;
    int32_t st = mch_anlz1(Tm222, Wr222, Tm177, Wr177, Tm711, Wr711, zeta, wth, phm, arx_n, bodenum,
                           &gpeak0, L[0].data(), L[1].data(), M[0].data(), M[1].data(), H[0].data(),
                           H[1].data(), LM[0].data(), LM[1].data());
    if (st != 0)
        return st;
    st = mch_anlz2(L[0].data(), L[1].data(), M[0].data(), M[1].data(), H[0].data(), H[1].data(),
                   LM[0].data(), LM[1].data(), zeta, wth, arx_n, LMH[0].data(), LMH[1].data());
    if (st != 0)
        return st;
    return mch_anlz3(LMH[0].data(), LMH[1].data(), zeta, wth, phm, arx_n, bodenum, gpeak0, numd,
                     dend, ts, magd, phad, wd, wp1, wz1, je, wmax);
}

int32_t dbode_cmp(double* Tm222, double* Wr222, double* Tm177, double* Wr177, double* Tm711,
                  double* Wr711, int32_t* arx_n, int32_t bodenum, double* magd, double* phad,
                  double* wd) {
    Orders o;
    if (!o.read(arx_n) || bodenum < 2 || bodenum > kMaxPoints)
        return 1;
    Fit f222, f177, f711;
    if (!fitAll(Tm222, Wr222, Tm177, Wr177, Tm711, Wr711, o, f222, f177, f711))
        return 1;
    const int32_t n = bodenum;
    const size_t rec = 2 + size_t(n);
    std::vector<double> g(rec, 0.0), gL(rec, 0.0), gM(rec, 0.0);
    logspace(g.data(), -1.0, std::log10(7068.583470577035), n);
    auto band = [&](std::vector<double>& b, double limit) {
        b[0] = 1.0;
        b[1] = double(n);
        for (int32_t k = 0; k < n && g[size_t(2 + k)] < limit; ++k)
            b[size_t(2 + k)] = g[size_t(2 + k)];
    };
    band(gL, 441.7864669800938);
    band(gM, 1767.1458753755217);

    struct Resp {
        std::vector<double> g, p, w;
    };
    auto respond = [&](const Fit& f, double* grid, double T) {
        std::vector<double> out(2 + 3 * size_t(n), 0.0);
        Resp r{std::vector<double>(rec, 0.0), std::vector<double>(rec, 0.0),
               std::vector<double>(rec, 0.0)};
        Record num = model::polyCopy(f.num.data()), den = model::polyCopy(f.den.data());
        if (dbode2(out.data(), num.data(), den.data(), grid, n, T) == kOk)
            divide_freq(out.data(), r.g.data(), r.p.data(), r.w.data());
        return r;
    };
    Resp L = respond(f711, gL.data(), kT711);
    Resp M = respond(f177, gM.data(), kT177);
    Resp H = respond(f222, g.data(), 0.00022222222);

    // The half-sample phase lag of each slower set, (1 + s/wc)^2 at its
    // Nyquist frequency wc, is given back.
    auto correct = [&](Resp& r, std::vector<double>& grid, double c1, double c0) {
        double num[5] = {1.0, 3.0, 1.0, c1, c0}, den[3] = {1.0, 1.0, c0};
        std::vector<double> out(2 + 3 * size_t(n), 0.0);
        if (bode2(out.data(), num, den, grid.data(), n) != kOk)
            return;
        for (int32_t k = 0; k < n; ++k)
            r.p[size_t(2 + k)] += out[size_t(2 + n + k)];
    };
    correct(L, gL, 883.5729339601876, 195175.2824067535);
    correct(M, gM, 3534.2917507510433, 3122804.5448567187);

    magd[0] = phad[0] = wd[0] = 1.0;
    magd[1] = phad[1] = wd[1] = double(n);
    for (int32_t k = 0; k < n; ++k) {
        const size_t i = size_t(2 + k);
        double wt[3];
        cmpWeights(L.w[i], M.w[i], H.w[i], wt);
        const double wl = wt[0], wm = wt[1], wh = wt[2];
        // A band whose weight is 0 does not enter the blend: its padded
        // entries are evaluated at 0 rad/s, where a model with a pole at
        // z = 1 has no finite gain.
        double mag = 0.0, ph = 0.0;
        if (wl != 0.0)
            mag += L.g[i] * wl;
        if (wh != 0.0)
            mag += H.g[i] * wh;
        if (wm != 0.0)
            mag += M.g[i] * wm;
        if (wh != 0.0)
            ph += H.p[i] * wh;
        if (wl != 0.0)
            ph += L.p[i] * wl;
        if (wm != 0.0)
            ph += M.p[i] * wm;
        magd[i] = mag;
        phad[i] = ph;
        wd[i] = H.w[i];
    }
    return 0;
}

} // namespace anacalc
