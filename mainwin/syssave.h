#pragma once
// Saving the system settings: the set button of the system setting window
// rewrites the settings files in place, switches the automatic start off and
// runs the start-up again with the new settings.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mainwin {

class sysset_frm;

// The windows that stay open while the save closes every other one.
const QStringList& SysSaveKeptWindows();

// Writes `bytes` into file `name` of the system folder at byte `offset`,
// leaving every other byte as it is. RunError 53 when the file is missing,
// 62 when it is shorter than `minSize` bytes (its records are not all
// there), 75 when it cannot be written.
void WriteInPlace(const QString& name, qint64 offset, const QByteArray& bytes, qint64 minSize);

// "stafix.dat" line 1 with the station slot of `ampType` set to `station`
// (two characters), cut or blank-padded to 17 characters.
QByteArray StafixLineWith(const QByteArray& line, int ampType, const QByteArray& station);

// The set button. Every choice is checked and every window closed before the
// first byte is written: a busy write ("9603"), a cancelled confirmation, a
// choice without its table entry or a settings file too short ("0039"), or a
// window that refuses to close ("9615" naming it) leaves every file as it was.
void SysSave(sysset_frm& form);

} // namespace mainwin
