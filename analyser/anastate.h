#pragma once
// The machine analyser's result: the samples of the last measurement, the
// fixed settings of the analysis, the discrete model, the response, the
// characteristic values and the two saved sets that the composite display
// switches between. The response arrays and the flags that other windows
// test live in the link's shared state (`Sys()`); everything else here.
#include <QString>

#include <array>
#include <vector>

namespace analyser {

using Samples = std::array<double, 258>; // record 1 x 256
using Model = std::array<double, 138>;   // at most 136 coefficients
using Resp = std::array<double, 303>;    // record 1 x 300, element 302 spare

// Sample time of the model the analysis returns (s).
inline constexpr double kAnaTs = 0.00022222222222;

struct AnaState {
    Samples AnaTm222{}, AnaTm177{}, AnaTm711{};
    Samples AnaWr222{}, AnaWr177{}, AnaWr711{};

    std::array<double, 7> AnaZeta{};
    std::array<double, 7> AnaWth{};
    int AnaPhm = 0;
    std::array<int, 6> AnaArxN{};
    int AnaBodeNum = 0;

    Model AnaNumd{}, AnaDend{};
    double AnaTs = 0;
    double AnaWp1 = 0, AnaWz1 = 0, AnaJe = 0, AnaWmax = 0, AnaJm = 0;
    double OptGainBase = 0; // base gain of the gain search
    QString AnaMotName;     // at most 50 characters
    QString AnaAmpId;       // eight hexadecimal digits
    // The identification the analyser screen showed when it was closed
    // while a measurement went on (empty: none), for the screen that comes
    // back after the measurement.
    QString AnaScreenId;
    int AnaFileInt1 = 0, AnaFileInt2 = 0;
    int AnaAltFlag = 0;

    // Raw upload texts (element 0 "1", 1 "256", then four hex digits per
    // sample) and the last torque-scale reply; the measurement logs keep them.
    std::array<QString, 258> AnaRawTm222, AnaRawTm177, AnaRawTm711;
    std::array<QString, 258> AnaRawWr222, AnaRawWr177, AnaRawWr711;
    QString AnaRawScale;

    // Start-sequence results read by the run and the confirmations.
    int AnaExcMode = 0;
    double AnaExcAmp = 0;
    QString AnaParaSave;

    void Reset() { *this = AnaState(); }
};
AnaState& Ana();

// One saved copy of the state, with the analysis call's parameter names.
struct AnaSet {
    bool taken = false;
    Samples Tm222{}, Wr222{}, Tm177{}, Wr177{}, Tm711{}, Wr711{};
    std::array<double, 7> zeta{}, wth{};
    int phm = 0;
    std::array<int, 6> arx_n{};
    int bodenum = 0;
    Model numd{}, dend{};
    double ts = 0;
    Resp magd{}, phad{}, wd{};
    double wp1 = 0, wz1 = 0, je = 0, wmax = 0;
};
AnaSet& AnaAltSet();
AnaSet& AnaMainSet();

// Program start: arrays zero, sets empty, flags 0.
void AnaStateReset();
// The analyser screen's reset: the fixed settings, samples cleared to 0
// with headers 1 x 256, no response held.
void AnaSettingsReset();
// True when a response is held (a rows entry of gain, phase or frequency
// is not 0).
bool AnaHasResult();

void AltSetSave();
void MainSetSave();
void AnaDataSet(const AnaSet& set);
// Recomputes the set's model from its samples and replaces its response by
// the composite response. False after message "0114" (a step failed) or
// "0039" (the library could not be called, or the set was never taken).
bool AnaRecalc(AnaSet& set);

// The composite display switch: on recomputes the alternate set once per
// measurement (guarded by AnaAltFlag) and shows it; off shows the main set.
// False when the recomputation failed: the display stays as it was.
bool AnaComposite(bool on);

// Sizes of the analysis work arrays from the ARX orders (elements 2, 3, 4 of
// arx_n: 0.222, 1.777 and 7.111 ms sets).
struct WorkSizes {
    int L, M, H, LM, LMH, Bode;
};
WorkSizes AnaWorkSizes(const std::array<int, 6>& arx_n, int bodenum);

} // namespace analyser
