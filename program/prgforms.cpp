#include "program/prgforms.h"

#include "link/globals.h"
#include "mainwin/formtable.h"
#include "program/prgdata.h"
#include "program/prgprint.h"
#include "program/prgstore.h"

namespace ssprog {

namespace {

bool FileOpen(QWidget*, const QString& path) {
    sslink::Sys().UserFilePath = path;
    Prg().PgfPath.clear();
    PgfFileOpen();
    // The reader takes the path only after a good read.
    return Prg().PgfPath == path;
}

bool FileSave(QWidget*, const QString& tmp) {
    sslink::SysState& s = sslink::Sys();
    const QString chosen = s.UserFilePath;
    constexpr int kUnsaved = 0x5A5A;
    const int dirty = Prg().PrgDirty;
    Prg().PrgDirty = kUnsaved;
    s.UserFilePath = tmp;
    PgfFileSave();
    s.UserFilePath = chosen;
    const bool ok = Prg().PrgDirty != kUnsaved; // a good save clears the flag
    if (!ok)
        Prg().PrgDirty = dirty;
    return ok;
}

} // namespace

void RegisterProgramForms() {
    mainwin::FormFileOps ops;
    ops.Open = FileOpen;
    ops.Save = FileSave;
    ops.Print = [](QWidget*) { PgfPrint(); };
    mainwin::FormTableRegister<prgope2_frm>(PrgDataName, ops);
}

} // namespace ssprog
