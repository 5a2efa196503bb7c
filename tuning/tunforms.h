#pragma once
// Enters the tuning pages and their dialogs in the program's table of
// windows by name.

namespace tuning {

void RegisterTuningForms();

} // namespace tuning
