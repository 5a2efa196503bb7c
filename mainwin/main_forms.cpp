// The windows of the feature subsystems, entered in the main window's table
// of windows by name. Only the program links them all; each library keeps to
// its own subsystem.
#include "mainwin/main_forms.h"

#include "analyser/anawin.h"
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
#include "testop/jogope.h"
#include "testop/posope.h"
#include "tuning/tunforms.h"

#include <QAction>

namespace mainwin {

void RegisterFeatureForms() {
    for (const char* name : {"monidsp_frm", "alarm_frm", "alarmhis_frm"})
        if (const monitor::PageEntry* e = monitor::PageFind(QLatin1String(name)))
            FormTableSet(QLatin1String(name), FormEntry{e->make, e->load, {}, {}});
    FormTableSet(QStringLiteral("paramet_frm"),
                 FormEntry{[] { return static_cast<QWidget*>(new ssparams::paramet_frm); },
                           ssparams::ParametLoad, ssfiles::ParametFileOps(), {}});
    FormTableSet(QStringLiteral("graph2_frm"), FormEntry{graph::MakeGraph2, graph::LoadGraph2, {}, {}});
    FormTableSet(QStringLiteral("jogope_frm"), FormEntry{testop::MakeJogope, testop::LoadJogope, {}, {}});
    FormTableSet(QStringLiteral("posope_frm"), FormEntry{testop::MakePosope, testop::LoadPosope, {}, {}});
    tuning::RegisterTuningForms();
    analyser::RegisterAnalyserForms();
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
