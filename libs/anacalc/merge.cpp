// Band merging and model reduction: the low and mid band models merged at
// the best corner frequency, the merged model reduced to its lightly damped
// roots plus one real pole, and the high band model added at its best
// corner frequency with matching right-half-plane pairs removed.
#include "model.h"

#include <algorithm>
#include <cmath>

namespace anacalc {

namespace {

using model::kHighEdge;

// Window edges in rad/s, 2 pi times the hertz in the name. The merged and reduced models are
// judged from 20 to 50 Hz, the high band from 200 to 1000 Hz.
constexpr double k20Hz = 125.66370614359172;
constexpr double k50Hz = 314.1592653589793;
constexpr double k200Hz = 1256.6370614359173;
constexpr double k1000Hz = 6283.185307179586;

// A zero and a pole that describe the same resonance: frequencies within
// 10 % and dampings within a factor of 3.
bool pairMatch(double wp, double zp, double wz, double zz) {
    // The frequency ratio is taken relative to the zero. Dampings of 0.01 and 0.025 match, while
    // 0.01 and 0.031 do not. Dampings of opposite sign give the logarithm of a negative number, a
    // NaN, and the comparison fails.
    return std::fabs(wp / wz - 1.0) <= 0.1 && std::fabs(std::log(zp / zz)) < std::log(3.0);
}

// Search bookkeeping: the first candidate with the smallest error wins.
struct Best {
    double err = 1e300;
    int32_t at = -1;
    // A NaN error is refused as well, since it does not compare as smaller, so a failed candidate
    // cannot win.
    bool offer(double e, int32_t i) {
        if (e < err) {
            err = e;
            at = i;
            return true;
        }
        return false;
    }
};

} // namespace

// Tries seven shared corner values from 4 to 16 and keeps the one whose merged gain fits the mid
// band model best.
int32_t adjust_LM(double* numL, double* denL, double* numM, double* denM, double zL, double wL,
                  double zM, double wM, double hz, double* outNum, double* outDen, double* sL1,
                  double* sL2, double* sM1, double* sM2) {
    for (double* r : {outNum, outDen, sL1, sL2, sM1, sM2})
        clear_data(r);
    double ref[10] = {};
    model::gains10(numM, denM, k20Hz, k50Hz, ref);
    // The band models' roots do not depend on the corner frequency.
    model::RootList lz, lp, mz, mp;
    model::cancelledRoots(numL, denL, zL, wL, lz, lp);
    model::cancelledRoots(numM, denM, zM, wM, mz, mp);
    // Each trial is built directly in the caller's arrays. One corner value goes to both band
    // models, their numerators and denominators are multiplied, and the product is then matched in
    // gain at hz.
    auto candidate = [&](double L) {
        model::buildL(numL, denL, lz, lp, L, sL1, sL2);
        model::buildM(numM, denM, mz, mp, L, 100.0, sM1, sM2);
        conv(sL1, sM1, outNum);
        conv(sL2, sM2, outDen);
        model::gainMatch(outNum, outDen, hz, numL, denL, numM, denM);
    };
    Best best;
    double bestL = 4.0;
    for (double L = 4.0; L <= 16.0; L += 2.0) {
        candidate(L);
        if (best.offer(model::fitError(ref, outNum, outDen, k20Hz, k50Hz), int32_t(L)))
            bestL = L;
    }
    // The search ends with the arrays holding the trial for 16, so the winner has to be built
    // again. If no trial had a usable error, this is the starting value 4.
    candidate(bestL);
    return kOk;
}

int32_t reduce_LM(double* numLM, double* denLM, double* numL, double* denL, double* numM,
                  double* denM, double* outNum, double* outDen) {
    clear_data(outNum);
    clear_data(outDen);
    model::Elements e = model::continuousElements(numLM, denLM);
    const double hz = GetHz(numL, denL, numM, denM);
    if (model::isZero(hz))
        return 1;
    double ref[10] = {};
    model::gains10(numM, denM, k20Hz, k50Hz, ref);
    const int32_t np = e.np, nz = e.nz;

    // Poles that a zero accounts for. A pole in the right half plane whose
    // scan reaches the last zero, of the other sign, without a match has no
    // partner: the model cannot be reduced.
    auto markPoles = [&](double u, std::vector<char>& mark) {
        // A pole is also marked, and so dropped, when its damping reaches u and some zero shares
        // its sign. Negative damping never reaches u, which makes failure independent of u: it
        // happens in the first pass, before an output is written.
        for (int32_t i = 0; i < np; ++i) {
            const double zp = e.dP(i);
            for (int32_t j = 0; j < nz; ++j) {
                const double zz = e.dZ(j);
                if ((zp < 0.0) == (zz < 0.0)) {
                    if (pairMatch(e.wP(i), zp, e.wZ(j), zz) || zp >= u) {
                        mark[size_t(i)] = 1;
                        break;
                    }
                } else if (j == nz - 1 && zp < 0.0) {
                    return false;
                }
            }
        }
        return true;
    };
    // The mirror image of markPoles with one difference: a right-half-plane zero that reaches the
    // last pole, of the other sign, without a match is dropped and does not stop the reduction.
    auto markZeros = [&](double u, std::vector<char>& mark) {
        for (int32_t j = 0; j < nz; ++j) {
            const double zz = e.dZ(j);
            for (int32_t i = 0; i < np; ++i) {
                const double zp = e.dP(i);
                if ((zp < 0.0) == (zz < 0.0)) {
                    if (pairMatch(e.wP(i), zp, e.wZ(j), zz) || zz >= u) {
                        mark[size_t(j)] = 1;
                        break;
                    }
                } else if (i == np - 1 && zz < 0.0) {
                    mark[size_t(j)] = 1;
                    break;
                }
            }
        }
    };

    double best = 1e300;
    // Five passes, with damping limits of about 0.4, 0.35, 0.3, 0.25 and 0.2. A lower limit leaves
    // fewer lightly damped roots in the model.
    for (double u = 0.4; u >= 0.2; u -= 0.05) {
        bool haveReal = false;
        double wr = 0.0;
        // The first left-half-plane pole with enough damping lends its frequency to the real pole
        // at -wr, which stands in for the heavily damped poles. Without such a pole the model gets
        // no real pole.
        for (int32_t i = 0; i < np; ++i)
            if (std::fabs(e.dP(i)) >= u && e.pre(i) < 0.0) {
                wr = e.wP(i);
                haveReal = true;
                break;
            }
        std::vector<char> pm(size_t(np), 0), zm(size_t(nz), 0);
        if (!markPoles(u, pm))
            return 2;
        markZeros(u, zm);

        std::vector<double> pr, pi, zr, zi;
        if (haveReal) {
            pr.push_back(-wr);
            pi.push_back(0.0);
        }
        // Unmarked roots are kept only when they lie in the left half plane, so right-half-plane
        // roots do not reach the reduced model even without a partner.
        for (int32_t i = 0; i < np; ++i)
            if (!pm[size_t(i)] && e.pre(i) < 0.0) {
                pr.push_back(e.pre(i));
                pi.push_back(e.pim(i));
            }
        for (int32_t j = 0; j < nz; ++j)
            if (!zm[size_t(j)] && e.zre(j) < 0.0) {
                zr.push_back(e.zre(j));
                zi.push_back(e.zim(j));
            }
        Record num = model::polyOfRoots(zr, zi), den = model::polyOfRoots(pr, pi);
        // The last argument is the pole excess, counted with the added real pole: five poles and
        // two zeros give 3.
        model::cornerFactor(num, den, kHighEdge, int32_t(pr.size()) - int32_t(zr.size()));
        const double E = model::fitError(ref, num.data(), den.data(), k20Hz, k50Hz);
        // Only a pass that improves the fit is matched in gain and stored; the error is taken
        // before that matching. If no pass has a usable error, the outputs stay cleared although
        // the status is kOk.
        if (E < best) {
            best = E;
            model::gainMatch(num.data(), den.data(), hz, numL, denL, numM, denM);
            model::put(outNum, num);
            model::put(outDen, den);
        }
    }
    return kOk;
}

// Searches 21 corners from 60 to 160 Hz for the high band model, judged by the gain of the
// unmerged high band model, and multiplies the winner onto the reduced model numR / denR.
int32_t adjust_LMH(double* numL, double* denL, double* numM, double* denM, double* numH,
                   double* denH, double* numR, double* denR, double zH, double wH, double hz,
                   double* outNum, double* outDen, double* s1, double* s2) {
    for (double* r : {outNum, outDen, s1, s2})
        clear_data(r);
    double ref[10] = {};
    model::gains10(numH, denH, k200Hz, k1000Hz, ref);
    // zH and wH go to the high band model, which does not use them.
    (void)zH;
    (void)wH;
    model::RootList hzr, hpr;
    model::allRoots(numH, denH, hzr, hpr);
    Best best;
    double bestH = 60.0;
    for (double H = 60.0; H <= 160.0; H += 5.0) {
        model::buildH(numH, denH, hzr, hpr, H, s1, s2);
        conv(numR, s1, outNum);
        conv(denR, s2, outDen);
        model::gainMatch(outNum, outDen, hz, numL, denL, numM, denM);
        if (best.offer(model::fitError(ref, outNum, outDen, k200Hz, k1000Hz), int32_t(H)))
            bestH = H;
    }

    // The high band model at the best corner, without the right-half-plane
    // poles that a right-half-plane zero matches.
    const int32_t nH = std::max(model::coeffs(numH), model::coeffs(denH)) + 2;
    // Room for the larger coefficient count plus two more, and for the two header entries.
    // Separate records are needed because s1 and s2 still hold the last trial.
    Record D = scratch(nH + 2), I = scratch(nH + 2);
    model::buildH(numH, denH, hzr, hpr, bestH, D.data(), I.data());
    model::Elements e = model::continuousElements(D.data(), I.data());
    std::vector<char> pm(size_t(e.np), 0), zm(size_t(e.nz), 0);
    bool marked = false;
    // Only right-half-plane poles are candidates for removal. One that meets a last zero outside
    // the right half plane without an earlier match ends the routine with 2.
    for (int32_t i = 0; i < e.np; ++i) {
        const double zp = e.dP(i);
        for (int32_t j = 0; j < e.nz; ++j) {
            const double zz = e.dZ(j);
            if (zp < 0.0 && zz < 0.0) {
                if (pairMatch(e.wP(i), zp, e.wZ(j), zz)) {
                    pm[size_t(i)] = 1;
                    marked = true;
                    break;
                }
            } else if (j == e.nz - 1 && zp < 0.0) {
                return 2;
            }
        }
    }
    // Zeros are marked in a pass of their own, not paired off with the poles. Two zeros close to
    // one pole both go, so the pole excess can change, and it is counted again below.
    for (int32_t j = 0; j < e.nz; ++j) {
        const double zz = e.dZ(j);
        for (int32_t i = 0; i < e.np; ++i)
            if (e.dP(i) < 0.0 && zz < 0.0 && pairMatch(e.wP(i), e.dP(i), e.wZ(j), zz)) {
                zm[size_t(j)] = 1;
                marked = true;
                break;
            }
    }
    if (marked) {
        std::vector<double> pr, pi, zr, zi;
        for (int32_t i = 0; i < e.np; ++i)
            if (!pm[size_t(i)]) {
                pr.push_back(e.pre(i));
                pi.push_back(e.pim(i));
            }
        for (int32_t j = 0; j < e.nz; ++j)
            if (!zm[size_t(j)]) {
                zr.push_back(e.zre(j));
                zi.push_back(e.zim(j));
            }
        Record num = model::polyOfRoots(zr, zi), den = model::polyOfRoots(pr, pi);
        // The corner factor is applied anew to the roots that remain, with the corner converted
        // from hertz: 100 Hz becomes about 628.3 rad/s.
        model::cornerFactor(num, den, kTwoPi * bestH, int32_t(pr.size()) - int32_t(zr.size()));
        // Removing roots changes the gain level, so the result is scaled back to the gain of the
        // original high band model at 500 Hz, given here in rad/s.
        const double k = model::gainAt(numH, denH, 3141.592653589793, 4.0) /
                         model::gainAt(num.data(), den.data(), 3141.592653589793, 4.0);
        model::put(s1, num);
        model::put(s2, den);
        model::scaleSigned(s1, s2, k);
    } else {
        model::put(s1, D);
        model::put(s2, I);
    }
    // Built again because the search left the product for 160 Hz here, and the final high band
    // model may also have lost roots. The gain matching has to follow the multiplication, since it
    // acts on the product.
    conv(numR, s1, outNum);
    conv(denR, s2, outDen);
    model::gainMatch(outNum, outDen, hz, numL, denL, numM, denM);
    return kOk;
}

} // namespace anacalc
