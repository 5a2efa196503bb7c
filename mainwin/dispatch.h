#pragma once
// Menu dispatch: every item of the main window's menus to its window, with
// the gates some items pass first (the amplifier's parameter-block setting
// and tuning mode, the device-assignment question, an open gain search).
namespace mainwin {

// Item `index` of menu array `array`: 0 the main entries (10 = help),
// 1 File, 2 .. 10 the groups. Indexes without an item do nothing.
void MenuDispatch(int array, int index);

// Group handlers `submenu2_Click` .. `submenu10_Click`.
void SubmenuClick(int group, int index);

// Sets the main window's menu hook to this dispatch and enters this
// library's own windows in the window table.
void InstallDispatch();

} // namespace mainwin
