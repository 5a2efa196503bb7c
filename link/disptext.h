#pragma once
// Display texts: every caption, label and fixed word of a window comes from
// the display-text file of the amplifier type (`SysPath` + `DispTextFile`),
// lines "GGII text" with the text from column 6; a window holds only the
// keys. Plus three helpers that cut a text at a marker character.
#include <QString>
#include <QStringList>

namespace sslink {

// Copies the section that starts at the line keyed `startKey` (four
// characters) into texts[1], texts[2], ... up to the line before the first
// one whose group is `endKey` (two characters) or to the end of the file.
// A start key that is not in the file stores nothing and is no failure.
// `texts` is the window's text array: its size bounds the elements written.
// On a failure (file missing or empty, array too small, a section line
// shorter than five characters) shows "0039" with the error number and
// returns false; what was stored before stays.
bool DispTextLoad(QStringList& texts, const QString& startKey, const QString& endKey);

// Each shortens `text` in place and returns it.
QString CutAtCr(QString& text);    // before the first CR
QString CutAtNul(QString& text);   // before the first NUL, else before the first blank
QString CutAtBlank(QString& text); // before the first blank, then before the first CR

// The shared texts the start-up takes from display-text file `path` into
// Sys(): the group titles, `BtnText`, `StaCapText` and for types 12 and 13
// `StaCapText2` and `AxisCapText`. RunError on a failure; what was read
// before stays.
void ReadSharedTexts(const QString& path, int ampType);

} // namespace sslink
