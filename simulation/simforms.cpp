// The simulation's windows in the program's table of windows.
#include "analyser/anawin.h"
#include "link/formtable.h"
#include "mainwin/mdimain.h"
#include "simulation/simgraph.h"
#include "simulation/simwin.h"

namespace simulation {

namespace {

// Enters one window type in the form table: a factory, a load step and optional file operations.
// The load step casts without a check, so the table must hand it the widget made by the same
// entry's factory. SetFixedBorder runs before Form_Load, whose result is passed on.
template <class F> void Register(const char* name, sslink::FormFileOps file = {}) {
    sslink::FormTableSet(QLatin1String(name),
                         sslink::FormEntry{[] { return static_cast<QWidget*>(new F); },
                                           [](QWidget* w) {
                                               mainwin::SetFixedBorder(w);
                                               return static_cast<F*>(w)->Form_Load();
                                           },
                                           std::move(file),
                                           {}});
}

} // namespace

void RegisterSimulationForms() {
    Register<msimusp_frm>("msimusp_frm");
    sslink::FormFileOps hgf;
    hgf.Open = [](QWidget* w, const QString&) {
        auto* f = qobject_cast<msimumot_frm*>(w);
        // The order of the tests matters: a null or different window ends here before HgfFileLoad
        // runs, and SrchMotName runs only after a successful load.
        if (!f || !analyser::HgfFileLoad())
            return false;
        f->SrchMotName();
        return true;
    };
    Register<msimumot_frm>("msimumot_frm", hgf);
    sslink::FormFileOps print;
    print.Print = [](QWidget* w) {
        if (auto* g = qobject_cast<msimGraph_frm*>(w))
            g->Graph2Print();
    };
    // Entered directly rather than through Register, so SetFixedBorder is not called: this window
    // lays itself out again in Form_Resize.
    sslink::FormTableSet(QStringLiteral("msimGraph_frm"),
                         sslink::FormEntry{[] { return static_cast<QWidget*>(new msimGraph_frm); },
                                           [](QWidget* w) {
                                               return static_cast<msimGraph_frm*>(w)->Form_Load();
                                           },
                                           print,
                                           {}});
}

} // namespace simulation
