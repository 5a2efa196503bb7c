/*
 * Keeps the simulation's one shared record and the rules that need no window. The dialogs fill the
 * record through Msim(), find motors by name in a fixed-column text file and have TwoMass turn a
 * load ratio and a resonance frequency into two masses and a spring. ChDisplayValue reads the same
 * record to scale result samples for display. The file functions open their file anew at each
 * call, so nothing is cached between calls.
 */
#include "simulation/simcore.h"

#include "link/link.h"

#include <QFile>
#include <QLocale>

#include <cmath>
#include <limits>

namespace simulation {

using graph::AllDigits;
using graph::DigitsValue;

namespace {

MsimState& State() {
    static MsimState s;
    return s;
}

QString ReadLine(QFile& f) {
    QString line = QString::fromLatin1(f.readLine());
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

MsimState& Msim() {
    return State();
}

void MsimReset() {
    MsimState& s = State();
    s.OpeningReset();
    s.MotLine.clear();
    s.Mass = {};
    s.SpringK = 0;
    s.UseAnaModel = 0;
    s.Jm = 0;
    s.HaveResult = false;
    s.Info = {};
}

void MsimState::OpeningReset() {
    PG1 = 35;
    VG1 = 177;
    PG2 = 35;
    VG2 = 817;
    VIC = 48;
    T = {0, 0, 60, 80, 60, 300};
    Speed = 2000;
    Wm1 = Wm2 = 0;
    // A limit of 0 counts as not set: the motor dialog then takes it from the motor line kept
    // since the last opening.
    TrqLimit = 0;
    RatedSpeed = 3000;
    MaxSpeed = 4500;
    Friction = 20;
    LoadRatioText = 1;
    ResFreqText = 2000;
    Source = 1;
    MachineSet = 0;
    SubDlg = 0;
    MotActive = 0;
    AnaFile.clear();
}

// Columns count from 1 and include both ends, so 24 to 29 becomes mid(23, 6). Blank columns return
// false but still write 0 to v; pass a local to keep an old value.
bool MotCol(const QString& line, int from, int to, double& v) {
    const QString t = line.mid(from - 1, to - from + 1).trimmed();
    bool ok = false;
    v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v);
}

int MotorFind(const QString& wanted, QString& line, QString& last) {
    line.clear();
    last.clear();
    QStringList candidates;
    if (const qsizetype at = wanted.indexOf('/'); at >= 0)
        candidates = {wanted.left(at).trimmed(), wanted.mid(at + 1).trimmed()};
    else
        candidates = {wanted.trimmed()};
    QFile f(sslink::Link().SysPath + QStringLiteral("MotCnst.dat"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The file is read once from the top and each line is tested against both names, so the
    // earliest matching line wins.
    while (!f.atEnd()) {
        const QString l = ReadLine(f);
        last = l;
        const QString name = l.left(12).trimmed();
        for (const QString& c : candidates)
            if (!c.isEmpty() && name == c) {
                line = l;
                return 1;
            }
    }
    return 0;
}

bool MotorList(QStringList& names) {
    names.clear();
    QFile f(sslink::Link().SysPath + QStringLiteral("motidx.dat"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    while (!f.atEnd()) {
        const QString n = ReadLine(f).trimmed();
        if (!n.isEmpty())
            names << n;
    }
    return true;
}

QString DefaultMotor(int ampType) {
    return (ampType == 15 ? QStringLiteral("SMB75") : QStringLiteral("SMA40")).leftJustified(12);
}

// The masses are multiples of jm. Above a ratio of 5 the total u + 1 is split 1 to 4: u = 9 gives
// 2 and 8. From there down the motor keeps 1 and the load u. A ratio of 0 or less leaves a token
// load and no spring.
void TwoMass(float u, float f, double jm, float& jmot, float& jload, float& k) {
    if (u > 5) {
        jmot = (u + 1) / 5;
        jload = 4 * (u + 1) / 5;
    } else if (u > 0) {
        jmot = 1;
        jload = u;
    } else {
        jmot = 1;
        jload = 0.01f;
        k = 0;
        return;
    }
    const double w = 6.283185308 * double(f);
    // The spring that makes the two masses resonate at f: with jm 0.001, u 3 and f 100 it is about
    // 394784 / (333.3 + 1000), or 296.
    k = float(w * w / (1 / (double(jload) * jm) + 1 / (jm * double(jmot))));
}

bool ScaledGain(double vg2, double divisor, int& out) {
    if (divisor == 0 || !std::isfinite(divisor))
        return false;
    const double v = std::nearbyint(vg2 / divisor); // halves to even
    if (!std::isfinite(v) || v < -32768 || v > 32767)
        return false;
    out = int(v);
    return true;
}

int PatternRule(int i, const QString& text, const QString& speedText, double maxSpeed) {
    if (i < 0 || i > 7)
        return 0;
    if (!AllDigits(text))
        return 1;
    const double v = double(DigitsValue(text));
    switch (i) {
    case 1:
    case 3:
        return v < 1 || v > 100000 ? 1 : 0;
    case 0:
    case 2:
    case 4:
        return v > 100000 ? 1 : 0;
    case 5:
        return v > maxSpeed ? 1 : 0;
    default: {
        // Speed text that is not all digits counts as 0, so only 0 passes. With 2000 typed and a
        // maximum of 4500, 2500 is refused.
        const double speed = AllDigits(speedText) ? double(DigitsValue(speedText)) : 0;
        return v > speed || v > maxSpeed ? 1 : 0;
    }
    }
}

bool ChannelFileRead(const QString& path, SimChannelTable& tbl, QString& error) {
    tbl = SimChannelTable{};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("53 ") + path; // file not found
        return false;
    }
    int no = 0;
    while (!f.atEnd()) {
        ++no;
        const QString line = ReadLine(f);
        const QStringList fields = line.split('\t');
        const QString f1 = fields.value(0);
        if (f1.trimmed().size() < 3 || !AllDigits(f1.left(2))) {
            error = QStringLiteral("Msiminf.dat line %1").arg(no);
            return false;
        }
        // Two digits give at most 99, inside the 256 entries. A line starting "05 Speed" fills
        // entry 5 with the name "Speed"; a repeated id overwrites the earlier entry.
        SimChannelRec& r = tbl[size_t(f1.left(2).toInt())];
        r.name = f1.trimmed().mid(3);
        r.unit = fields.value(1).trimmed();
        r.ydiv = fields.value(2).trimmed();
        r.choices = fields.mid(3).join('\t');
    }
    return true;
}

double ChDisplayValue(int id, int n) {
    if (n < 0 || n >= kPoints)
        return 0;
    const MsimState& s = State();
    constexpr double twoPi = 6.283185308;
    int arg = 0;
    double factor = 0;
    switch (id) {
    // 60 / twoPi turns rad/s into r/min: 314.16 shows as about 3000. Torques show as a percentage
    // of TrqBase, or as 0 while that is 0.
    case 1: arg = kSpdFb; factor = 60 / twoPi; break;
    case 2: arg = kDroop; factor = s.PulsePerRev / twoPi; break;
    case 3: arg = kSpdCmd; factor = 60 / twoPi; break;
    case 4: arg = kTrqCmd; factor = s.TrqBase != 0 ? 100 / s.TrqBase : 0; break;
    case 51: arg = kModelDroop; factor = s.PulsePerRev / twoPi; break;
    case 52: arg = kFbDroop; factor = s.PulsePerRev / twoPi; break;
    case 53: arg = kModelSpdCmd; factor = 60 / twoPi; break;
    case 54: arg = kModelSpd; factor = 60 / twoPi; break;
    case 55: arg = kModelTrq; factor = s.TrqBase != 0 ? 100 / s.TrqBase : 0; break;
    case 56: arg = kFbTrq; factor = s.TrqBase != 0 ? 100 / s.TrqBase : 0; break;
    default: return 0;
    }
    const double v = factor * s.Arr[size_t(arg)][size_t(n)];
    return std::isfinite(v) ? v : 0;
}

} // namespace simulation
