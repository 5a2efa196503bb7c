#pragma once
// The File menu: open, save and print act on the active window, each kind of
// window with its own file type, file label and file routines; exit closes
// the main window.
#include "platform/hooks.h"

#include <QString>

#include <functional>

class QWidget;

namespace mainwin {

struct FileMenuHooks {
    // Switches the File items by the first value cell of the window's grid
    // (link's stations service). Unset: nothing is switched.
    platform::Hook<void(QWidget* form, const QString& gridName)> FileMenuByGrid{
        "filemenu.FileMenuByGrid"};

    void Reset() { *this = FileMenuHooks(); }
};
FileMenuHooks& FileMenuHooksGet();

// `submenu1_Click`: 0 open, 1 save, 2 print, 3 exit.
void FileMenuClick(int index);

// Whether File item `index` (0 open, 1 save, 2 print) would do anything for
// the active window: a window whose file routine is not built yet keeps the
// item disabled, whatever the window switches.
bool FileItemUsable(int index);

} // namespace mainwin
