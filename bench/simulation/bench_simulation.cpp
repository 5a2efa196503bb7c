// A 10 s simulated run from the simulation window's Run button to the curves
// drawn in the graph window: the program's own windows, offscreen, no
// amplifier (the run has no traffic). Prints the time of each part. With a
// folder as its argument it also saves a picture of each simulation window
// there (run it under xvfb-run with QT_QPA_PLATFORM=xcb to look at them).
#include "link/disptext.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "mainwin/program.h"
#include "mainwin/dispatch.h"
#include "mainwin/main_forms.h"
#include "mainwin/mdimain.h"
#include "platform/windows.h"
#include "simulation/simcore.h"
#include "simulation/simgraph.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>

// Drives the program's simulation forms by their object names and times three runs. It first loads
// the shared texts and index for one amplifier type from a temporary copy of the system data, then
// brings up the main window. The motor form and the speed pattern form are filled in next, and
// what they leave in the shared simulation state is checked before timing starts. Each round then
// clicks the run button, looks up the graph form and times one extra redraw. A failed set-up or a
// missing graph ends it with exit code 1.
int main(int argc, char** argv) {
    // The platform must be chosen before QApplication is constructed. A value already in the
    // environment is kept, so the caller can still select xcb.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QDir src(QStringLiteral(SERVOSTAT_SYSDATA_DIR));
    for (const QString& f : src.entryList({"*.dat", "*.idx", "*.bmp"}, QDir::Files))
        QFile::copy(src.filePath(f), dir.filePath(f));
    // The trailing slash matters: file names are appended to this path by plain concatenation.
    const QString sys = dir.path() + '/';
    sslink::Link().SysPath = sys;
    sslink::SysState& s = sslink::Sys();
    // The type is repeated in the two loading calls below, so the three values and the text file's
    // name change together.
    s.AmpType = 10;
    s.DispTextFile = QStringLiteral("disp10.dat");
    sslink::ReadSharedTexts(sys + s.DispTextFile, 10);
    sslink::IdxLookupAll(sys, 10, 0, 0, true);
    mainwin::InstallDispatch();
    mainwin::RegisterFeatureForms();
    mainwin::ShowMain();
    // Gives null when either the window or the child is missing.
    auto find = [](const char* w, const char* c) {
        QWidget* f = platform::WindowFind(QLatin1String(w));
        return f ? f->findChild<QWidget*>(QLatin1String(c)) : nullptr;
    };
    // A missing button is passed over silently; the check before the timed rounds is what catches
    // a form left unset.
    auto click = [&](const char* w, const char* c) {
        if (auto* b = qobject_cast<QAbstractButton*>(find(w, c)))
            b->click();
        QApplication::processEvents();
    };
    const QString shots = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    auto shot = [&](const char* w) {
        QApplication::processEvents();
        if (QWidget* f = platform::WindowFind(QLatin1String(w)); f && !shots.isEmpty())
            f->window()->grab().save(shots + '/' + QLatin1String(w) + QStringLiteral(".png"));
    };
    mainwin::MenuDispatch(8, 2);
    click("msimu_frm", "Command5");
    click("msimumot_frm", "Option1(1)");
    // setEditText does not emit activated, so the signal is sent by hand to run the handlers
    // connected to it.
    if (auto* c = qobject_cast<QComboBox*>(find("msimumot_frm", "Combo1"))) {
        c->setEditText(QStringLiteral("SMA40"));
        emit c->activated(0);
    }
    qobject_cast<QLineEdit*>(find("msimumot_frm", "Text3"))->setText(QStringLiteral("3"));
    qobject_cast<QLineEdit*>(find("msimumot_frm", "Text4"))->setText(QStringLiteral("150"));
    shot("msimumot_frm");
    click("msimumot_frm", "Command3(0)");
    click("msimu_frm", "Command4");
    // Entry i goes into Text1(i). The state counts one higher: 9700 is typed into Text1(2) and
    // checked in T[3].
    const char* pattern[8] = {"0", "100", "9700", "100", "100", "2000", "0", "0"};
    for (int i = 0; i < 8; ++i)
        qobject_cast<QLineEdit*>(find("msimusp_frm", qPrintable(QStringLiteral("Text1(%1)").arg(i))))
            ->setText(QLatin1String(pattern[i]));
    shot("msimusp_frm");
    click("msimusp_frm", "Command1");
    if (simulation::Msim().MachineSet != 1 || simulation::Msim().T[3] != 9700) {
        std::fprintf(stderr, "bench_simulation: the set-up failed\n");
        return 1;
    }
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        // click also processes the pending events, so the total covers those as well as the run.
        click("msimu_frm", "Command1");
        const double total = t.nsecsElapsed() * 1e-6;
        auto* g = qobject_cast<simulation::msimGraph_frm*>(platform::WindowFind(QStringLiteral("msimGraph_frm")));
        if (!g || !g->m_clsGraph2->GraphDataOK) {
            std::fprintf(stderr, "bench_simulation: no graph\n");
            return 1;
        }
        QElapsedTimer d;
        d.start();
        // The total is already taken, so this redraw is not part of it.
        g->m_clsGraph2->DrawGraph();
        const double draw = d.nsecsElapsed() * 1e-6;
        // Info[0] is scaled from seconds to milliseconds: 0.002 prints as 2.00.
        std::printf("10 s run, %d points at %.2f ms: Start to drawn curves %.1f ms (one redraw %.1f ms)\n",
                    g->m_clsGraph2->BuffSize(), simulation::Msim().Info[0] * 1000, total, draw);
        // Brings the simulation window back to the front for the next round, outside both timings.
        if (auto* m = platform::WindowFind(QStringLiteral("msimu_frm")))
            if (auto* sub = qobject_cast<QMdiSubWindow*>(m->parentWidget()))
                mainwin::MainForm()->Area()->setActiveSubWindow(sub);
        QApplication::processEvents();
    }
    if (!shots.isEmpty()) {
        auto* g = platform::WindowFind(QStringLiteral("msimGraph_frm"));
        if (auto* sub = qobject_cast<QMdiSubWindow*>(g->parentWidget()))
            mainwin::MainForm()->Area()->setActiveSubWindow(sub);
        if (auto* b = g->findChild<QPushButton*>(QStringLiteral("BtnCursor")))
            b->click();
        shot("msimGraph_frm");
    }
    return 0;
}
