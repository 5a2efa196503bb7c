#pragma once
// Messages by number: titles and texts come from "message.dat" in the system
// folder, read afresh on every call.
#include "platform/filesave.h"

#include <QString>

namespace sslink {

// Shows message `number` with `extra` appended directly to its text, in the
// box style `style`, and returns the button pressed. A missing file, a number
// no line carries or a line without its second blank raise RunError; no box
// is shown then.
int MsgShow(const QString& number, const QString& extra, int style);
// Tells message `number` without stopping anything: a note that goes by
// itself (the refusal of an action while the program waits on the amplifier).
void MsgNote(const QString& number);

int AskMsg64(); // "0064", OK/Cancel with exclamation
int AskMsg86(); // "0086", OK/Cancel with exclamation
// "0126" with `path`, OK/Cancel with a question: true when the user agrees
// that the file `path` is replaced.
bool AskReplace(const QString& path);

// What follows a file message's text: the failure's number, then the
// system's reason and the file on a line of their own.
QString FileFailureText(int number, const QString& reason, const QString& path);
// "0012": the file `r.file` could not be read or written, with the number
// and the reason of the failure `r`.
void FileFailureShow(const platform::FileResult& r, int style);
// "0039": the file `path` could not be taken (damaged, or not read or
// written), with the error's number and the reason; the file is named,
// whatever the reason.
void FileErrorShow(int number, const QString& reason, const QString& path, int style);
// "0242": the file `path` was read but not taken, damaged or of another
// kind, with `reason` (where in the file, and what is wrong there).
void FileDamagedShow(const QString& reason, const QString& path, int style);
// Tells a save's file dialog, in "0012", why a name cannot be saved to.
void SaveNameRefused(const QString& path, const platform::FileResult& why);

} // namespace sslink
