// The windows of the feature subsystems, entered in the main window's table
// of windows by name. Only the program links them all; each library keeps to
// its own subsystem.
#include "mainwin/main_forms.h"

#include "analyser/anawin.h"
#include "closedloop/clforms.h"
#include "devassign/palette.h"
#include "devassign/pinwin.h"
#include "files/alarmfile.h"
#include "files/devfile.h"
#include "files/parafile.h"
#include "files/parasetfile.h"
#include "gainsearch/gsforms.h"
#include "gainsearch/gsmain.h"
#include "graph/graph2.h"
#include "graph/graphstate.h"
#include "link/formtable.h"
#include "link/gainprep.h"
#include "link/startup.h"
#include "mainwin/dispatch.h"
#include "mainwin/mdimain.h"
#include "monitor/detinf_frm.h"
#include "monitor/pages.h"
#include "params/paralist2.h"
#include "params/paramet.h"
#include "params/parasta.h"
#include "program/prgforms.h"
#include "files/prgfile.h"
#include "testop/doout.h"
#include "testop/autoope.h"
#include "testop/jogope.h"
#include "testop/motor.h"
#include "testop/prgope.h"
#include "testop/stepsend.h"
#include "testop/posope.h"
#include "simulation/simwin.h"
#include "tuning/tunforms.h"

#include <QAction>
#include <QLabel>

namespace mainwin {

namespace {

// The File menu on program operation: its program files.
sslink::FormFileOps PrgopeFileOps() {
    // Open, Save and Print take the window as a plain QWidget, so each casts it to prgope_frm
    // before it reaches a member. The lambdas capture nothing: the window comes in with each call,
    // and the returned ops stay usable whatever windows open or close in between.
    sslink::FormFileOps ops;
    // The second argument is left unnamed and unused. For a null pointer or a window of another
    // class the cast gives nullptr, and the result is false without PrgFileLoad being called.
    ops.Open = [](QWidget* w, const QString&) {
        auto* f = qobject_cast<testop::prgope_frm*>(w);
        return f && ssfiles::PrgFileLoad(f->List1);
    };
    ops.Save = [](QWidget* w, const QString&) {
        auto* f = qobject_cast<testop::prgope_frm*>(w);
        return f && ssfiles::PrgFileSave(f->List1);
    };
    // Print has no result to return, so a window of another class is passed over silently. The two
    // label texts are read at the moment of printing, not when the entry is made.
    ops.Print = [](QWidget* w) {
        if (auto* f = qobject_cast<testop::prgope_frm*>(w))
            ssfiles::PrgPrint(f->Label1->text(), f->Label4->text(), f->List1);
    };
    return ops;
}

} // namespace

// main calls this before sslink::Main(), when the main window need not exist yet. The hooks below
// therefore look their window up inside the lambda, at each call, and hold no pointer to it.
void RegisterFeatureForms() {
    // The make and load functions come from the monitor's own page table. A name that PageFind
    // does not know is skipped without a message, so a misspelt name here shows only as a window
    // missing from the table.
    for (const char* name :
         {"monidsp_frm", "alarm_frm", "alarmhis_frm", "highmoni_frm", "TjkMoni_frm", "didodsp_frm",
          "funcdsp_frm", "funcdsp2_frm", "unitlst_frm", "rotrea_frm", "poweron_frm", "swnum_frm",
          "motinf_frm", "inertia_frm", "absdata_frm", "vcauto_frm", "name_frm"})
        if (const monitor::PageEntry* e = monitor::PageFind(QLatin1String(name)))
            sslink::FormTableSet(QLatin1String(name), sslink::FormEntry{e->make, e->load, {}, {}});
    // Kept out of the list above because this page also carries file operations, where the loop
    // enters empty ones.
    if (const monitor::PageEntry* e = monitor::PageFind(QStringLiteral("alarmdsp_frm")))
        sslink::FormTableSet(QStringLiteral("alarmdsp_frm"),
                             sslink::FormEntry{e->make, e->load, ssfiles::AlarmFileOps(), {}});
    sslink::FormTableSet(QStringLiteral("paramet_frm"),
                 sslink::FormEntry{[] { return static_cast<QWidget*>(new ssparams::paramet_frm); },
                           ssparams::ParametLoad, ssfiles::ParametFileOps(), {}});
    sslink::FormTableRegister<ssparams::paralist2_frm>(QStringLiteral("paralist2_frm"));
    sslink::FormTableRegister<ssparams::parasta_frm>(QStringLiteral("parasta_frm"));
    ssfiles::RegisterParaSetForms();
    // The parameter list's changed-list and initial-values buttons.
    ssparams::ParamHooksGet().ShowParaList2 = [] { sslink::FormShow(QStringLiteral("paralist2_frm")); };
    // The list is found by name at each call. With no such window open, or one of another class,
    // the answer is false and ParaInit is not run.
    ssparams::ParamHooksGet().ParaInit = [] {
        auto* w = qobject_cast<ssparams::paramet_frm*>(platform::WindowFind(QStringLiteral("paramet_frm")));
        return w && w->ParaInit();
    };
    // Same pattern as PrgopeFileOps, but the work is done by the graph window's own methods. The
    // three operations must be set before the entry for graph2_frm is built from graphFile.
    sslink::FormFileOps graphFile;
    graphFile.Open = [](QWidget* w, const QString&) {
        auto* g = qobject_cast<graph::graph2_frm*>(w);
        return g && g->Graph2Load();
    };
    graphFile.Save = [](QWidget* w, const QString&) {
        auto* g = qobject_cast<graph::graph2_frm*>(w);
        return g && g->Graph2Save();
    };
    graphFile.Print = [](QWidget* w) {
        if (auto* g = qobject_cast<graph::graph2_frm*>(w))
            g->Graph2Print();
    };
    sslink::FormTableSet(QStringLiteral("graph2_frm"),
                 sslink::FormEntry{graph::MakeGraph2, graph::LoadGraph2, graphFile, {}});
    // The empty third member means no file operations: the main window keeps a File item off when
    // the active window has no routine for it.
    sslink::FormTableSet(QStringLiteral("jogope_frm"), sslink::FormEntry{testop::MakeJogope, testop::LoadJogope, {}, {}});
    sslink::FormTableSet(QStringLiteral("posope_frm"), sslink::FormEntry{testop::MakePosope, testop::LoadPosope, {}, {}});
    sslink::FormTableSet(QStringLiteral("prgope_frm"),
                 sslink::FormEntry{testop::MakePrgope, testop::LoadPrgope, PrgopeFileOps(), {}});
    sslink::FormTableSet(QStringLiteral("motor_frm"), sslink::FormEntry{testop::MakeMotor, testop::LoadMotor, {}, {}});
    sslink::FormTableSet(QStringLiteral("doout_frm"), sslink::FormEntry{testop::MakeDoout, testop::LoadDoout, {}, {}});
    // Item(5, 1) is the second entry of the fifth drop-down, as array 0 holds the main entries and
    // the index counts from 0. Without a main window or such an item the call does nothing, and
    // the state is not kept for later. Switching the item off also stops a click still put off by
    // a wait: ItemWaits checks the item again and beeps.
    testop::DooutHooksGet().IoFuncEnable = [](bool on) {
        if (mdimain_frm* m = MainForm())
            if (QAction* a = m->Item(5, 1))
                a->setEnabled(on);
    };
    sslink::FormTableSet(QStringLiteral("stepsend_frm"),
                         sslink::FormEntry{testop::MakeStepsend, testop::LoadStepsend, {}, {}});
    sslink::FormTableSet(QStringLiteral("autoope_frm"), sslink::FormEntry{testop::MakeAutoope, testop::LoadAutoope, {}, {}});
    // The second entry of the eighth drop-down. The first, Item(8, 0), is switched separately by
    // the graph window's hook further down.
    testop::PrgHooksGet().GainSearchEnable = [](bool on) {
        if (mdimain_frm* m = MainForm())
            if (QAction* a = m->Item(8, 1))
                a->setEnabled(on);
    };
    tuning::RegisterTuningForms();
    analyser::RegisterAnalyserForms();
    ssprog::RegisterProgramForms();
    devassign::RegisterDevAssignForms();
    closedloop::RegisterClosedLoopForms();
    // The pin window owns the device-assignment files (the palette's File
    // menu reaches them through it).
    sslink::FormTableRegister<devassign::FUNCDEV2_frm>(QStringLiteral("FUNCDEV2_frm"),
                                                       ssfiles::DevFileOps());
    gainsearch::RegisterGainSearchForms();
    simulation::RegisterSimulationForms();
    sslink::FormTableSet(QStringLiteral("msimu_frm"),
                 sslink::FormEntry{[] { return static_cast<QWidget*>(new simulation::msimu_frm); },
                           [](QWidget* w) {
                               // Done at load, not in the make function: SetFixedBorder works on
                               // the QMdiSubWindow that is the form's parent, and a form just made
                               // with new has no parent, so the call would return without effect.
                               mainwin::SetFixedBorder(w);
                               // The unchecked cast relies on the make function of this same
                               // entry, which creates an msimu_frm. Change the two together.
                               return static_cast<simulation::msimu_frm*>(w)->Form_Load();
                           },
                           ssfiles::MsimuFileOps(), {}});
    // The amplifier check at the end of the gain-search wizard opens the
    // first start page.
    sslink::GainHooks().ShowStartPage = [] { sslink::FormShow(QStringLiteral("bfgainsearch1_frm")); };
    // Start page 1 takes the analyser's result from a result file.
    gainsearch::Main().HgfFileLoad = [] { return analyser::HgfFileLoad(); };

    // The graph window's ties to the main window's menus.
    graph::Hooks().AnalyserItemEnable = [](bool on) {
        if (mdimain_frm* m = MainForm())
            if (QAction* a = m->Item(8, 0))
                a->setEnabled(on);
    };
    graph::Hooks().TuningOpen = [](int index) { MenuDispatch(6, index); };
    sslink::MainHooks().ResetTables = graph::GraphSetTblReset;

    // The parameter list's detail text (the older types; the newer ones show
    // help) is the monitor's detail window over the list.
    ssparams::ParamHooksGet().ShowDetInf = [] {
        monitor::detinf_frm::ShowModal(platform::WindowFind(QStringLiteral("paramet_frm")));
    };
}

} // namespace mainwin
