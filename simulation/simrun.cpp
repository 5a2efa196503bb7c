// The run: the four records from the simulation values, the loop
// simulation of filtcalc, its failure codes, and the graph window.
#include "analyser/anastate.h"
#include "filtcalc.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/messages.h"
#include "platform/sharedlib.h"
#include "simulation/simcore.h"
#include "simulation/simgraph.h"
#include "simulation/simwin.h"

#include <QApplication>
#include <QLocale>

namespace simulation {

namespace {

struct SimLib {
    QString name = QStringLiteral("filtcalc.dll");
    platform::SharedLib lib;
    filtcalc::Rmfc1Fn rmfc1 = nullptr;
    filtcalc::Rmfc2Fn rmfc2 = nullptr;
    bool tried = false;
};
SimLib& Lib() {
    static SimLib l;
    return l;
}

bool LibLoad() {
    SimLib& l = Lib();
    if (!l.tried) {
        l.tried = true;
        if (l.lib.load(l.name)) {
            l.rmfc1 = l.lib.resolve<filtcalc::Rmfc1Fn>("rmfc1");
            l.rmfc2 = l.lib.resolve<filtcalc::Rmfc2Fn>("rmfc2");
        }
    }
    return l.rmfc1 && l.rmfc2;
}

constexpr double kStep = 0.00011;

} // namespace

void SetSimLibName(const QString& dllName) {
    SimLib& l = Lib();
    l.rmfc1 = nullptr;
    l.rmfc2 = nullptr;
    l.tried = false;
    l.lib = platform::SharedLib();
    l.name = dllName;
}

int MsimRun() {
    using sslink::MsgShow;
    MsimState& s = Msim();
    if (s.SubDlg != 0) {
        QApplication::beep();
        return 1;
    }
    if (s.MachineSet == 0) {
        MsgShow(QStringLiteral("0085"), QString(), 48);
        return 1;
    }
    if (s.Speed > s.MaxSpeed) {
        MsgShow(QStringLiteral("0163"),
                QString::number(s.Speed) + QStringLiteral(" : ") + QString::number(s.MaxSpeed), 48);
        return 1;
    }
    const float total = s.T[1] + s.T[2] + s.T[3] + s.T[4] + s.T[5];
    const double ttot = double(total) * 0.001;
    for (auto& a : s.Arr)
        a.fill(0);
    s.Info = {};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;

    // A motor line that does not hold numbers where they are read, a
    // divisor of 0 or a scaled gain beyond 16 bits stops the run with the
    // error's description.
    auto fail = [](const QString& what) {
        MsgShow(QStringLiteral("0039"), what, 48);
        return 1;
    };
    const QString& line = s.MotLine;
    // Only the columns the run uses: the torque limit's when none is set,
    // the rated speed's for the analyser's machine.
    double c[10] = {};
    const int cols[10][2] = {{14, 22}, {30, 38}, {40, 48}, {50, 58}, {60, 68},
                             {70, 78}, {80, 88}, {90, 98}, {24, 29}, {100, 105}};
    const int used = s.Source == 0 ? 9 : 10;
    for (int i = 0; i < used; ++i) {
        if (i == 8 && s.TrqLimit != 0)
            continue;
        if (!MotCol(line, cols[i][0], cols[i][1], c[i]))
            return fail(QStringLiteral("13 MotCnst.dat")); // type mismatch
    }
    s.Motor[6] = c[0];
    s.Motor[3] = c[1];
    s.Motor[2] = c[2];
    s.Motor[1] = c[3];
    s.Motor[0] = c[4] * 10000;
    s.Motor[4] = c[5];
    s.PulsePerRev = c[6];
    s.TrqBase = c[7];
    s.Motor[5] = s.TrqLimit != 0 ? s.TrqLimit : c[8];

    s.Machine.fill(0);
    const analyser::AnaState& a = analyser::Ana();
    if (s.Source == 0) {
        if (!ScaledGain(s.VG2, double(s.Mass[0]) + double(s.Mass[1]), s.VG2Eff))
            return fail(QStringLiteral("6")); // overflow
        s.Machine[0] = s.SpringK;
        s.Machine[1] = 0.1;
        s.Machine[2] = s.Mass[0];
        s.Machine[3] = s.Mass[1];
    } else {
        if (s.Motor[0] == 0 || !ScaledGain(s.VG2, a.AnaJe / s.Motor[0], s.VG2Eff))
            return fail(QStringLiteral("6"));
        if (c[9] == 0)
            return fail(QStringLiteral("11")); // division by zero
        s.Machine[0] = s.SpringK;
        s.Machine[1] = 0.1;
        s.Machine[2] = a.AnaJe;
        s.Machine[3] = s.Mass[1];
        s.Machine[6] = 0.00022;
        s.Machine[7] = a.AnaJe;
        s.Machine[9] = s.Friction / c[9];
    }
    s.Gain = {double(s.PG1), double(s.VG1), double(s.PG2), double(s.VG2Eff), double(s.VIC)};
    auto& pat = s.Arr[kPattern];
    pat[0] = s.Speed;
    for (int i = 1; i <= 5; ++i)
        pat[size_t(i)] = double(s.T[size_t(i)]) * 0.001;
    pat[6] = s.Wm1;
    pat[7] = s.Wm2;

    if (!LibLoad())
        return fail(QStringLiteral("48 ") + Lib().name); // library not loaded
    auto A = [&s](int k) { return s.Arr[size_t(k)].data(); };
    const int r = s.UseAnaModel == 0
                      ? Lib().rmfc1(A(1), A(2), A(3), A(4), A(5), A(6), A(7), A(8), A(9), A(10),
                                    A(11), A(12), kStep, s.Motor.data(), s.Machine.data(),
                                    s.Gain.data(), ttot, s.PulsePerRev, s.Info.data())
                      : Lib().rmfc2(A(1), A(2), A(3), A(4), A(5), A(6), A(7), A(8), A(9), A(10),
                                    A(11), A(12), kStep, s.Motor.data(), s.Machine.data(),
                                    s.Gain.data(), ttot, a.AnaNumd.data(), a.AnaDend.data(),
                                    s.PulsePerRev, s.Info.data());
    if (r == filtcalc::kSimOverspeed) {
        MsgShow(QStringLiteral("0084"), QString(), 0);
        return 1;
    }
    if (r == filtcalc::kSimDeviation) {
        MsgShow(QStringLiteral("0087"), QString(), 0);
        return 1;
    }
    if (r != filtcalc::kSimOk) {
        // The library refused the data (a model too long for it, a value
        // out of its reach): its arrays hold nothing worth drawing.
        s.HaveResult = false;
        s.Info = {};
        MsgShow(QStringLiteral("0167"), QString::number(r), 48);
        return 1;
    }
    s.HaveResult = true;
    ShowGraph();
    return 0;
}

} // namespace simulation
