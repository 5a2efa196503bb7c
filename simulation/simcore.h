#pragma once
// The simulation's shared values, the records handed to the loop
// simulation, the result arrays, and the rules that need no window: the
// motor file, the two-mass model, the scaled speed gain, the speed-pattern
// ranges, the channel file and the graph's scale limits.
#include "graph/scaleentry.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace simulation {

inline constexpr int kPoints = 5001; // elements 0 to 5000 of every result array

// Result arrays by their argument position 1..12 of the loop simulation
// (position 4 is the pattern buffer, not a result).
enum ResultArg {
    kModelDroop = 1, kDroop, kFbDroop, kPattern, kSpdCmd, kModelSpdCmd, kModelSpd, kSpdFb,
    kLoadSpd, kTrqCmd, kModelTrq, kFbTrq
};

struct MsimState {
    // Gains and pattern (reset at every opening of the window).
    int PG1 = 35, VG1 = 177, PG2 = 35, VIC = 48;
    double VG2 = 817;
    int VG2Eff = 0;
    std::array<float, 6> T{0, 0, 60, 80, 60, 300}; // T[1]..T[5], ms
    qint32 Speed = 2000;
    float Wm1 = 0, Wm2 = 0;
    // Motor and machine.
    QString MotLine; // kept across openings
    QString MotName;
    double TrqLimit = 0, RatedSpeed = 3000, MaxSpeed = 4500;
    double PulsePerRev = 0, TrqBase = 0;
    // The motor inertia of a hand-entered machine in kg m^2 (the analyser
    // keeps its own in 10^-4 kg m^2).
    double Jm = 0;
    int Friction = 20;
    double LoadRatioText = 1, ResFreqText = 2000;
    float LoadRatio = 0, ResFreq = 0;
    std::array<float, 2> Mass{};
    float SpringK = 0;
    int Source = 1, UseAnaModel = 0, MachineSet = 0, SubDlg = 0, MotActive = 0;
    QString AnaFile;
    // Records and results.
    std::array<double, 7> Motor{};
    std::array<double, 11> Machine{};
    std::array<double, 5> Gain{};
    std::array<std::array<double, kPoints>, 13> Arr{}; // [ResultArg], [0] unused
    std::array<double, 2> Info{};
    bool HaveResult = false;

    // What every opening of the window resets (values marked "reset").
    void OpeningReset();
};
MsimState& Msim();
// Program start.
void MsimReset();

// ---- The motor file "MotCnst.dat" ----

// The decimal number in columns `from`..`to` (1-based) of a motor line.
// False when the columns hold no number.
bool MotCol(const QString& line, int from, int to, double& v);
// Looks `wanted` up (a name "A/B" matches a line named A or B, A first);
// `line` is the matching line, `last` the last line read. Returns 1 when
// found, 0 when not, -1 when the file cannot be read.
int MotorFind(const QString& wanted, QString& line, QString& last);
// The motor list "motidx.dat" (empty and false when it cannot be read).
bool MotorList(QStringList& names);
// The default motor of an amplifier type.
QString DefaultMotor(int ampType);

// ---- Rules ----

// The two-mass model of load inertia ratio u and resonance frequency f (Hz)
// with motor inertia jm (kg m^2).
void TwoMass(float u, float f, double jm, float& jmot, float& jload, float& k);
// vg2 / divisor rounded halves to even; false when it is not a 16-bit value.
bool ScaledGain(double vg2, double divisor, int& out);
// Range rule of pattern box i (0..7): 1 when the text breaks it (digits
// only, times, speed up to the motor's maximum, start and end speed up to
// the typed speed); an index above 7 gives 0.
int PatternRule(int i, const QString& text, const QString& speedText, double maxSpeed);

// ---- The channel file "Msiminf.dat" ----

struct SimChannelRec {
    QString name, unit, ydiv, choices;
};
using SimChannelTable = std::array<SimChannelRec, 256>;
// Reads `path` into `tbl` (cleared first). False on a missing file or a
// damaged line (field 1 shorter than three characters, an id that is not
// two digits): `error` says which line; the lines before it stay.
bool ChannelFileRead(const QString& path, SimChannelTable& tbl, QString& error);
// The value shown for channel `id` at output point n (0 on any error).
double ChDisplayValue(int id, int n);

// ---- Scales of the graph ----

// The sampling graph's rules for typed scales.
using graph::XDivAccept;
using graph::YDivAccept;

} // namespace simulation
