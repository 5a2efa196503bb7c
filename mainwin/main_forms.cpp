// The windows of the feature subsystems, entered in the main window's table
// of windows by name. Only the program links them all; each library keeps to
// its own subsystem.
#include "mainwin/main_forms.h"

#include "devassign/palette.h"
#include "files/parafile.h"
#include "gainsearch/gsforms.h"
#include "graph/graph2.h"
#include "graph/graphstate.h"
#include "link/gainprep.h"
#include "link/startup.h"
#include "mainwin/dispatch.h"
#include "mainwin/formtable.h"
#include "mainwin/mdimain.h"
#include "monitor/pages.h"
#include "params/paramet.h"
#include "program/prgforms.h"
#include "files/prgfile.h"
#include "testop/doout.h"
#include "testop/autoope.h"
#include "testop/jogope.h"
#include "testop/motor.h"
#include "testop/prgope.h"
#include "testop/posope.h"
#include "tuning/tunforms.h"

#include <QAction>
#include <QLabel>

namespace mainwin {

namespace {

// The File menu on program operation: its program files.
FormFileOps PrgopeFileOps() {
    FormFileOps ops;
    ops.Open = [](QWidget* w, const QString&) {
        auto* f = qobject_cast<testop::prgope_frm*>(w);
        return f && ssfiles::PrgFileLoad(f->List1);
    };
    ops.Save = [](QWidget* w, const QString&) {
        auto* f = qobject_cast<testop::prgope_frm*>(w);
        return f && ssfiles::PrgFileSave(f->List1);
    };
    ops.Print = [](QWidget* w) {
        if (auto* f = qobject_cast<testop::prgope_frm*>(w))
            ssfiles::PrgPrint(f->Label1->text(), f->Label4->text(), f->List1);
    };
    return ops;
}

} // namespace

void RegisterFeatureForms() {
    for (const char* name :
         {"monidsp_frm", "alarm_frm", "alarmhis_frm", "rotrea_frm", "poweron_frm", "swnum_frm",
          "motinf_frm", "inertia_frm", "absdata_frm", "vcauto_frm", "name_frm"})
        if (const monitor::PageEntry* e = monitor::PageFind(QLatin1String(name)))
            FormTableSet(QLatin1String(name), FormEntry{e->make, e->load, {}, {}});
    FormTableSet(QStringLiteral("paramet_frm"),
                 FormEntry{[] { return static_cast<QWidget*>(new ssparams::paramet_frm); },
                           ssparams::ParametLoad, ssfiles::ParametFileOps(), {}});
    FormTableSet(QStringLiteral("graph2_frm"), FormEntry{graph::MakeGraph2, graph::LoadGraph2, {}, {}});
    FormTableSet(QStringLiteral("jogope_frm"), FormEntry{testop::MakeJogope, testop::LoadJogope, {}, {}});
    FormTableSet(QStringLiteral("posope_frm"), FormEntry{testop::MakePosope, testop::LoadPosope, {}, {}});
    FormTableSet(QStringLiteral("prgope_frm"),
                 FormEntry{testop::MakePrgope, testop::LoadPrgope, PrgopeFileOps(), {}});
    FormTableSet(QStringLiteral("motor_frm"), FormEntry{testop::MakeMotor, testop::LoadMotor, {}, {}});
    FormTableSet(QStringLiteral("doout_frm"), FormEntry{testop::MakeDoout, testop::LoadDoout, {}, {}});
    testop::DooutHooksGet().IoFuncEnable = [](bool on) {
        if (mdimain_frm* m = MainForm())
            if (QAction* a = m->Item(5, 1))
                a->setEnabled(on);
    };
    FormTableSet(QStringLiteral("autoope_frm"), FormEntry{testop::MakeAutoope, testop::LoadAutoope, {}, {}});
    testop::PrgHooksGet().GainSearchEnable = [](bool on) {
        if (mdimain_frm* m = MainForm())
            if (QAction* a = m->Item(8, 1))
                a->setEnabled(on);
    };
    tuning::RegisterTuningForms();
    ssprog::RegisterProgramForms();
    devassign::RegisterDevAssignForms();
    gainsearch::RegisterGainSearchForms();
    // The amplifier check at the end of the gain-search wizard opens the
    // first start page.
    sslink::GainHooks().ShowStartPage = [] { FormShow(QStringLiteral("bfgainsearch1_frm")); };

    // The graph window's ties to the main window's menus.
    graph::Hooks().AnalyserItemEnable = [](bool on) {
        if (mdimain_frm* m = MainForm())
            if (QAction* a = m->Item(8, 0))
                a->setEnabled(on);
    };
    graph::Hooks().TuningOpen = [](int index) { MenuDispatch(6, index); };
    sslink::MainHooks().ResetTables = graph::GraphSetTblReset;
}

} // namespace mainwin
