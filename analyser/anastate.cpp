/*
 * Holds the analyser's working state and two saved copies of it, and moves data between them.
 * Saving copies Ana() and the response arrays of Sys() into a set, and AnaDataSet copies a set
 * back over both. AnaComposite picks the set to show and, for the alternate one, first has
 * AnaRecalc run it through the external library. A set has to be saved before it can be shown or
 * recomputed.
 */
#include "analyser/anastate.h"

#include "analyser/analib.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"

#include <algorithm>
#include <vector>

namespace analyser {

namespace {

constexpr int kWarn = 48;

// The first two elements hold the row and column counts, so data begins at element 2.
template <size_t N> void SetHeader(std::array<double, N>& a, double rows, double cols) {
    a[0] = rows;
    a[1] = cols;
}

} // namespace

AnaState& Ana() {
    static AnaState s;
    return s;
}
AnaSet& AnaAltSet() {
    static AnaSet s;
    return s;
}
AnaSet& AnaMainSet() {
    static AnaSet s;
    return s;
}

void AnaStateReset() {
    Ana().Reset();
    AnaAltSet() = AnaSet();
    AnaMainSet() = AnaSet();
    sslink::SysState& s = sslink::Sys();
    s.AnaMagd.fill(0);
    s.AnaPhad.fill(0);
    s.AnaWd.fill(0);
    s.AnaMeasFlag = s.AnaFileFlag = s.AnaShownFlag = s.SimFromAna = 0;
}

// Each settings array opens with its own row and column counts; the values follow from element 2.
// The model, the characteristic values, AnaAltFlag and the saved sets are not touched.
void AnaSettingsReset() {
    AnaState& a = Ana();
    a.AnaZeta = {1, 4, 0.3, 0.045, 0.045, 0.045, 0};
    a.AnaWth = {1, 4, 0.05, 0.15, 0.15, 0.15, 0};
    a.AnaPhm = 10;
    a.AnaArxN = {1, 3, 15, 20, 25, 0};
    a.AnaBodeNum = 300;
    for (Samples* p :
         {&a.AnaTm222, &a.AnaTm177, &a.AnaTm711, &a.AnaWr222, &a.AnaWr177, &a.AnaWr711}) {
        p->fill(0);
        SetHeader(*p, 1, 256);
    }
    sslink::SysState& s = sslink::Sys();
    // Zeroing the arrays also clears their row counts, which is what makes AnaHasResult return
    // false.
    s.AnaMagd.fill(0);
    s.AnaPhad.fill(0);
    s.AnaWd.fill(0);
}

bool AnaHasResult() {
    const sslink::SysState& s = sslink::Sys();
    return s.AnaMagd[0] != 0 || s.AnaPhad[0] != 0 || s.AnaWd[0] != 0;
}

// Must list the same fields as AnaDataSet, or a switch between the sets would mix values of two
// results. AnaJm, the names and the raw texts are not part of a set.
static void SaveInto(AnaSet& t) {
    const AnaState& a = Ana();
    const sslink::SysState& s = sslink::Sys();
    t.taken = true;
    t.Tm222 = a.AnaTm222;
    t.Wr222 = a.AnaWr222;
    t.Tm177 = a.AnaTm177;
    t.Wr177 = a.AnaWr177;
    t.Tm711 = a.AnaTm711;
    t.Wr711 = a.AnaWr711;
    t.zeta = a.AnaZeta;
    t.wth = a.AnaWth;
    t.phm = a.AnaPhm;
    t.arx_n = a.AnaArxN;
    t.bodenum = a.AnaBodeNum;
    t.numd = a.AnaNumd;
    t.dend = a.AnaDend;
    t.ts = a.AnaTs;
    t.magd = s.AnaMagd;
    t.phad = s.AnaPhad;
    t.wd = s.AnaWd;
    t.wp1 = a.AnaWp1;
    t.wz1 = a.AnaWz1;
    t.je = a.AnaJe;
    t.wmax = a.AnaWmax;
}

void AltSetSave() {
    SaveInto(AnaAltSet());
}
void MainSetSave() {
    SaveInto(AnaMainSet());
}

void AnaDataSet(const AnaSet& t) {
    // Tested before anything is copied, so a set that was never saved leaves the current state as
    // it was.
    if (!t.taken)
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("Subscript out of range"));
    AnaState& a = Ana();
    sslink::SysState& s = sslink::Sys();
    a.AnaTm222 = t.Tm222;
    a.AnaWr222 = t.Wr222;
    a.AnaTm177 = t.Tm177;
    a.AnaWr177 = t.Wr177;
    a.AnaTm711 = t.Tm711;
    a.AnaWr711 = t.Wr711;
    a.AnaNumd = t.numd;
    a.AnaDend = t.dend;
    s.AnaMagd = t.magd;
    s.AnaPhad = t.phad;
    s.AnaWd = t.wd;
    a.AnaArxN = t.arx_n;
    a.AnaWth = t.wth;
    a.AnaZeta = t.zeta;
    a.AnaPhm = t.phm;
    a.AnaBodeNum = t.bodenum;
    a.AnaTs = t.ts;
    a.AnaWp1 = t.wp1;
    a.AnaWz1 = t.wz1;
    a.AnaJe = t.je;
    a.AnaWmax = t.wmax;
}

bool AnaComposite(bool on) {
    AnaState& a = Ana();
    try {
        if (!on) {
            AnaDataSet(AnaMainSet());
            return true;
        }
        // The recomputation works in place on the alternate set, so the flag keeps it from running
        // again on its own output. It is set only after success, so a failed attempt is repeated
        // at the next switch.
        if (a.AnaAltFlag != 1) {
            if (!AnaRecalc(AnaAltSet()))
                return false;
            a.AnaAltFlag = 1;
        }
        AnaDataSet(AnaAltSet());
        return true;
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), kWarn);
        return false;
    }
}

// The array for each order, and for the sums of orders, gets three extra elements. Orders 15, 20
// and 25 give H = 18, M = 23, L = 28, LM = 48 and LMH = 63; a bodenum of 300 gives Bode = 903.
WorkSizes AnaWorkSizes(const std::array<int, 6>& n, int bodenum) {
    const int h = n[2], m = n[3], l = n[4];
    return {l + 3, m + 3, h + 3, m + l + 3, h + m + l + 3, 3 * bodenum + 3};
}

// Three library steps feed one another through the work arrays, and a fourth call then works on
// the response. Errors thrown here or while the library is loaded end in the catch below, so the
// caller sees only true or false.
bool AnaRecalc(AnaSet& t) {
    try {
        if (!t.taken)
            throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("Subscript out of range"));
        // These limits hold the sizes down before the library gets bare pointers: three orders of
        // 40 make LMH 123, and 300 samples plus two header entries fit the 303-element response
        // arrays.
        for (int k = 2; k <= 4; ++k)
            if (t.arx_n[size_t(k)] < 1 || t.arx_n[size_t(k)] > 40)
                throw sslink::RunError(sslink::ErrSubscript,
                                       QStringLiteral("Subscript out of range"));
        if (t.bodenum < 1 || t.bodenum > 300)
            throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("Subscript out of range"));
        const AnaLib& lib = AnaLibGet();
        const WorkSizes z = AnaWorkSizes(t.arx_n, t.bodenum);
        std::vector<double> numL(size_t(z.L)), denL(size_t(z.L)), numM(size_t(z.M)),
            denM(size_t(z.M)), numH(size_t(z.H)), denH(size_t(z.H)), numLM(size_t(z.LM)),
            denLM(size_t(z.LM)), numLMH(size_t(z.LMH)), denLMH(size_t(z.LMH));
        double gpeak0 = 0;
        // Only statuses 1 and 2 stop the calculation; other values let it go on.
        auto failed = [](int32_t st) {
            if (st == 1 || st == 2) {
                sslink::MsgShow("0114", QString(), kWarn);
                return true;
            }
            return false;
        };
        if (failed(lib.mch_anlz1(t.Tm222.data(), t.Wr222.data(), t.Tm177.data(), t.Wr177.data(),
                                 t.Tm711.data(), t.Wr711.data(), t.zeta.data(), t.wth.data(),
                                 double(t.phm), t.arx_n.data(), t.bodenum, &gpeak0, numL.data(),
                                 denL.data(), numM.data(), denM.data(), numH.data(), denH.data(),
                                 numLM.data(), denLM.data())))
            return false;
        if (failed(lib.mch_anlz2(numL.data(), denL.data(), numM.data(), denM.data(), numH.data(),
                                 denH.data(), numLM.data(), denLM.data(), t.zeta.data(),
                                 t.wth.data(), t.arx_n.data(), numLMH.data(), denLMH.data())))
            return false;
        // From here the library writes directly into the set, so the model, response and
        // characteristic values saved there earlier are replaced.
        if (failed(lib.mch_anlz3(numLMH.data(), denLMH.data(), t.zeta.data(), t.wth.data(),
                                 double(t.phm), t.arx_n.data(), t.bodenum, gpeak0, t.numd.data(),
                                 t.dend.data(), &t.ts, t.magd.data(), t.phad.data(), t.wd.data(),
                                 &t.wp1, &t.wz1, &t.je, &t.wmax)))
            return false;
        // Has to come last: it takes the response arrays the third step was given, together with
        // the set's samples.
        lib.dbode_cmp(t.Tm222.data(), t.Wr222.data(), t.Tm177.data(), t.Wr177.data(),
                      t.Tm711.data(), t.Wr711.data(), t.arx_n.data(), t.bodenum, t.magd.data(),
                      t.phad.data(), t.wd.data());
        return true;
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), kWarn);
        return false;
    }
}

} // namespace analyser
