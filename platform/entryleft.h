#pragma once
// Whether a focus-out leaves an entry, for the checks that run when an entry
// is left. A menu that opens (a click on its title, F10, an access key, the
// entry's own context menu) only borrows the keys, and so does the menu bar
// that Alt puts in its keyboard mode: the entry has them back when the menu
// closes. Qt tells the entry of the menu from inside its own menu code, and
// a box shown there runs its loop under that code: the box closes the menu,
// and the menu bar, back in its code, reads the menu it has lost. The check
// runs when the keys really go elsewhere: the window the chosen item opens,
// a click, Tab; and where they go from the menu bar straight to another
// control (Alt, then a click elsewhere), the entry is told then, by a
// focus-out of its own.
#include <QEvent>

class QObject;

namespace platform {

// True when `e`, delivered to `entry`, leaves it.
bool EntryLeft(QObject* entry, const QEvent* e);

// Forgets an entry that lent the menu bar the keys (tests).
void EntryLeftReset();

} // namespace platform
