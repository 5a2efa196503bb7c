#include "program/prgforms.h"

#include "link/formtable.h"
#include "link/globals.h"
#include "program/indadr.h"
#include "program/prgdata.h"
#include "program/prgope3.h"
#include "program/prgprint.h"
#include "program/prgstore.h"
#include "program/prgtest.h"
#include "program/ptbfile.h"
#include "program/ptbwin.h"

#include <QComboBox>

#include <utility>

namespace ssprog {

namespace {

bool FileOpen(QWidget*, const QString& path) {
    sslink::Sys().UserFilePath = path;
    // The reader takes the path only after a good read; a refused file
    // leaves the path of the programs in memory as it was.
    const QString before = std::exchange(Prg().PgfPath, QString());
    PgfFileOpen();
    if (Prg().PgfPath == path)
        return true;
    Prg().PgfPath = before;
    return false;
}

bool FileSave(QWidget*, const QString& path) {
    sslink::Sys().UserFilePath = path;
    return PgfFileSave();
}

// The point table's unit choice stays still while a file routine works on
// its grid.
template <class F> auto WithUnitLocked(QWidget* form, F f) {
    auto* w = qobject_cast<poszq5k_frm*>(form);
    w->Combo1->setEnabled(false);
    auto r = f(*w);
    w->Combo1->setEnabled(true);
    return r;
}

} // namespace

void RegisterProgramForms() {
    sslink::FormFileOps ops;
    ops.Open = FileOpen;
    ops.Save = FileSave;
    ops.Print = [](QWidget*) { PgfPrint(); };
    sslink::FormTableRegister<prgope2_frm>(PrgDataName, ops);
    sslink::FormFileOps ptb;
    ptb.Open = [](QWidget* form, const QString& path) {
        return WithUnitLocked(form, [&](poszq5k_frm& w) { return PosFileLoad(w, path); });
    };
    ptb.Save = [](QWidget* form, const QString& path) {
        return WithUnitLocked(form, [&](poszq5k_frm& w) { return PosFileSave(w, path); });
    };
    ptb.Print = [](QWidget* form) {
        WithUnitLocked(form, [](poszq5k_frm& w) {
            PosPrint(w);
            return true;
        });
    };
    sslink::FormTableRegister<poszq5k_frm>(PtbName, ptb);
    sslink::FormTableRegister<prgtest_frm>(PrgTestName);
    sslink::FormTableRegister<prgope3_frm>(PrgOpe3Name);
    sslink::FormTableRegister<indadr_frm>(IndAdrName);
}

} // namespace ssprog
