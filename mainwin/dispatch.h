#pragma once
// Menu dispatch: every item of the main window's menus to its window, with
// the gates some items pass first (the amplifier's parameter-block setting
// and tuning mode, the device-assignment question, an open gain search).
#include <QByteArray>

#include <functional>

namespace mainwin {

struct DispatchHooks {
    // Data number of tuning-table entry i (the parameter group tables). Raises
    // sslink::RunError for an entry outside the table. Unset: the tuning and
    // fully-closed items report a run-time error.
    std::function<QByteArray(int entry)> TunNo;

    void Reset() { *this = DispatchHooks(); }
};
DispatchHooks& DispatchHooksGet();

// Item `index` of menu array `array`: 0 the main entries (10 = help),
// 1 File, 2 .. 10 the groups. Indexes without an item do nothing.
void MenuDispatch(int array, int index);

// Group handlers `submenu2_Click` .. `submenu10_Click`.
void SubmenuClick(int group, int index);

// Sets the main window's menu hook to this dispatch.
void InstallDispatch();

} // namespace mainwin
