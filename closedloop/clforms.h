#pragma once
// Enters the fully-closed loop windows in the program's table of windows.
namespace closedloop {
void RegisterClosedLoopForms();
}
