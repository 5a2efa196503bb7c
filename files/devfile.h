#pragma once
// Device-assignment files ("*.prd"): one 70-byte record (number, name,
// value, unit, range, CR LF) per assignment, automatic-ON and option
// parameter, holding the value the pin window would write there.
#include <QByteArray>
#include <QString>

namespace sslink {
struct FormFileOps;
}
namespace devassign {
class FUNCDEV2_frm;
}

namespace ssfiles {

// The file's bytes from the assignment tables. Type 14 sets the option
// parameter's head digit and value anew, as the saved file holds them.
// `dualOnInput`: the dual-use pin serves as an input.
QByteArray DevFileEncode(int ampType, bool dualOnInput);
// Writes the tables to `path` through the one save routine. False after a
// failure ("0012" shown, the old file as it was).
bool DevFileSave(devassign::FUNCDEV2_frm* w, const QString& path);
// Reads `path` into the tables and repaints the pin rows of the unit
// shown. The whole file is taken in before a table changes: a damaged one
// is refused with "0039" and its error number, and nothing changes.
bool DevFileLoad(devassign::FUNCDEV2_frm* w, const QString& path);

// The File menu's routines for the pin window (and the palette beside it).
sslink::FormFileOps DevFileOps();

} // namespace ssfiles
