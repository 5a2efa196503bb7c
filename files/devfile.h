#pragma once
// Device-assignment files ("*.prd"): one 70-byte record (number, name,
// value, unit, range, CR LF) per assignment, automatic-ON and option
// parameter, holding the value the pin window would write there.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sslink {
struct FormFileOps;
}
namespace devassign {
class FUNCDEV2_frm;
struct DevState;
}

namespace ssfiles {

// The file's bytes from the assignment tables. Type 14 sets the option
// parameter's head digit and value anew, as the saved file holds them.
// `dualOnInput`: the dual-use pin serves as an input. A text that does not
// fit its field gives no bytes, and the text in `refused`.
QByteArray DevFileEncode(int ampType, bool dualOnInput, QString* refused = nullptr);
// Writes the tables to `path` through the one save routine. False after a
// failure ("0012" shown) or a text that does not fit its field ("0231"
// naming it): the old file and the tables stay as they were.
bool DevFileSave(devassign::FUNCDEV2_frm* w, const QString& path);
// Reads `path` into the tables and repaints the pin rows of the unit
// shown, marking its pins in conflict by the window's rule ("0192"). The
// whole file is taken in before a table changes: a damaged one is refused
// with "0039" and its error number, and nothing changes.
bool DevFileLoad(devassign::FUNCDEV2_frm* w, const QString& path);

// Reads the records of a file's bytes `data` for type `type` (12 or 14;
// others read nothing) into the tables of `n`. `texts` holds the window's
// texts "A101".."A2" (slot names of type 12). Returns the side of the
// dual-use pin the file chose (0 input, 1 output, -1 none). RunError on a
// damaged record; `n` is then partly changed, so hand it a copy.
int DevFileDecode(int type, const QByteArray& data, const QStringList& texts,
                  devassign::DevState& n);

// The File menu's routines for the pin window (and the palette beside it).
sslink::FormFileOps DevFileOps();

} // namespace ssfiles
