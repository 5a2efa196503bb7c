#pragma once
// What the program looked up in its system folder and did not find: a
// screen key, a message number, a command group or item, a help section.
// Each miss is also handled where it happens, as the reader's rules say
// (some readers go on silently); this list keeps the last of them, named
// exactly, for a user's report and for the tests of the system folder.
#include <QString>
#include <QStringList>

namespace sslink {

// Records "what" (for example "screen key 4301 in disp05.dat").
void NoteMissing(const QString& what);
// The misses recorded since the last clear, oldest first, each once.
QStringList MissingData();
void MissingDataClear();

} // namespace sslink
