#pragma once
// Settings in place of the Windows registry: an INI file read
// through QSettings (organisation "Halverston", application "DRAVENT4K"),
// user scope falling back to system scope. The environment variable
// SERVOSTAT_REGISTRY names another file (tests, demo).
#include <QString>

namespace platform {

// A value of Software\Halverston\DRAVENT4K\CurrentVersion (group
// "CurrentVersion"). False when the value is absent.
bool RegReadValue(const QString& name, QString& value);

// A value of that group read as the registry's plain string type would be:
// Missing when absent or the store cannot be read, Other when the stored
// value is of another kind (a byte array or typed variant of the INI
// syntax). A text that holds commas comes back from the INI syntax as a
// list; it is joined again with ", ".
enum class RegKind { Missing, String, Other };
RegKind RegReadString(const QString& name, QString& value);

// The file the settings are read from and written to (SERVOSTAT_REGISTRY's
// file, else the per-user INI file), to name it where a value is missing.
QString RegStorePath();

// Any other setting by its key ("Ports/COM3", "Keys/Hidden"), or `def`.
QString RegSetting(const QString& key, const QString& def = QString());
// Stores a setting the program remembers between runs ("Print/File");
// false when the store cannot be written.
bool RegSaveSetting(const QString& key, const QString& value);

} // namespace platform
