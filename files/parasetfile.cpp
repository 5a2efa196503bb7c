/*
 * Looks up the loaded multi-station window and cross-casts it to StaSetHost, giving nullptr where
 * it does not implement that, and registers two dialogs by name.
 */
#include "files/parasetfile.h"

#include "files/ipbox.h"
#include "files/parasv.h"
#include "link/formtable.h"
#include "platform/windows.h"

#include <QWidget>

namespace ssfiles {

StaSetHost* StaSetHostFind() {
    return dynamic_cast<StaSetHost*>(platform::WindowFind(QStringLiteral("parasta_frm")));
}

void RegisterParaSetForms() {
    sslink::FormTableRegister<parasv_frm>(QStringLiteral("parasv_frm"));
    sslink::FormTableRegister<prdrumes_frm>(QStringLiteral("prdrumes_frm"));
}

} // namespace ssfiles
