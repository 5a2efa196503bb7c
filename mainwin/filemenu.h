#pragma once
// The File menu: open, save and print act on the active window, each kind of
// window with its own file type, file label and file routines; exit closes
// the main window.
#include <QString>

#include <functional>

class QWidget;

namespace mainwin {

struct FileMenuHooks {
    // Switches the File items by the first value cell of the window's grid
    // (link's stations service). Unset: nothing is switched.
    std::function<void(QWidget* form, const QString& gridName)> FileMenuByGrid;

    void Reset() { *this = FileMenuHooks(); }
};
FileMenuHooks& FileMenuHooksGet();

// `submenu1_Click`: 0 open, 1 save, 2 print, 3 exit.
void FileMenuClick(int index);

} // namespace mainwin
