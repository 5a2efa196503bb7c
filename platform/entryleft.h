#pragma once
// Whether a focus-out leaves an entry, for the checks that run when an entry
// is left. A menu that opens (a click on its title, Alt, F10, an access key,
// the entry's own context menu) only borrows the keys: the entry keeps the
// focus and has it back when the menu closes, as the original's menus never
// took it. Qt tells the entry of the menu from inside its own menu code, and
// a box shown there runs its loop under that code, which closes the menu
// and returns into it as if still open (the menu bar then reads the menu it
// has lost). The check runs when the keys really go elsewhere: the window
// the chosen item opens, a click, Tab.
#include <QEvent>
#include <QFocusEvent>

namespace platform {

inline bool EntryLeft(const QEvent* e) {
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(e)->reason();
    return r != Qt::PopupFocusReason && r != Qt::MenuBarFocusReason;
}

} // namespace platform
