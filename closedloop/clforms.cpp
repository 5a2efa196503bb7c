/*
 * Gives the program's window table a maker and a load step for the fully-closed windows, keyed by
 * window name. The loader receives a plain QWidget, so it casts to find the class whose Form_Load
 * applies; a widget of neither class yields false. ClosedPage and SelectDialog each serve two
 * names, told apart by the flag their constructor gets.
 */
#include "closedloop/clforms.h"

#include "closedloop/clencoder.h"
#include "closedloop/clpage.h"
#include "closedloop/clselect.h"
#include "link/formtable.h"

namespace closedloop {

void RegisterClosedLoopForms() {
    auto entry = [](auto make) {
        return sslink::FormEntry{[make] { return static_cast<QWidget*>(make()); },
                                 [](QWidget* w) {
                                     if (auto* p = qobject_cast<ClosedPage*>(w))
                                         return p->Form_Load();
                                     if (auto* d = qobject_cast<SelectDialog*>(w))
                                         return d->Form_Load();
                                     return false;
                                 },
                                 {},
                                 {}};
    };
    sslink::FormTableSet(FcName, entry([] { return new ClosedPage(false); }));
    sslink::FormTableSet(ReName, entry([] { return new ClosedPage(true); }));
    sslink::FormTableSet(QStringLiteral("closdselectfc_frm"), entry([] { return new SelectDialog(false); }));
    sslink::FormTableSet(QStringLiteral("closdselectre_frm"), entry([] { return new SelectDialog(true); }));
    sslink::FormTableRegister<closedreinf_frm>(EncName);
}

} // namespace closedloop
