#pragma once
// The windows of this folder that the main window opens from its menus: how
// each is made and loaded. The main window places the made window in its
// area, enters it in the window collection under its name, runs the load
// (false: the window is to go) and shows it; its activation handler
// (`Form_Activate`) does the first read.
#include <QString>

class QWidget;

namespace monitor {

struct PageEntry {
    const char* name;       // window name, such as "alarm_frm"
    QWidget* (*make)();     // a new window, not yet loaded
    bool (*load)(QWidget*); // its load handler
};

// The entry of window `name`, or nullptr.
const PageEntry* PageFind(const QString& name);

} // namespace monitor
