#pragma once
// The main program's calls into the numeric libraries "anacalc.dll" and
// "filtcalc.dll", each loaded by name at its first call. A library that
// cannot be loaded, or a routine it lacks, raises RunError in the caller.
#include <QString>

namespace mainwin {

// Calls `eig` of anacalc once on the 1 x 1 matrix 1.0, to find a missing or
// unusable library before the main window is used. Status and result are
// not looked at.
void AnacalcLoadTest();

// versiondll1 of anacalc plus versiondll2 of filtcalc.
double LibVersion();

// A version number as "#0.0000#": at least one digit before the decimal
// separator of the locale, four decimals, a fifth only when it is not 0.
QString VersionFormat(double v);

// Forgets the loaded libraries and restores their names.
void NumLibsReset();
// Loads anacalc under another name (tests: a library that is not there).
void SetAnacalcName(const QString& dllName);

} // namespace mainwin
