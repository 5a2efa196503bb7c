#pragma once
// Saving the system settings: the set button of the system setting window
// rewrites the value bytes of the settings files, switches the automatic
// start off and runs the start-up again with the new settings. The files
// are replaced whole through the one save routine, never record by record.
#include "link/runerror.h"
#include "platform/filesave.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace mainwin {

class sysset_frm;

// The windows that stay open while the save closes every other one.
const QStringList& SysSaveKeptWindows();

// The values a settings save writes: bytes at a byte offset of the file.
struct ValueWrite {
    qint64 offset;
    QByteArray bytes;
};
// File `name` of the system folder with `writes` made into it and every
// other byte as it was: what writing the values in place would leave, for
// the one save routine to put in place whole. RunError 53 when the file is
// missing, 62 when it is shorter than `minSize` bytes (its records are not
// all there) or than the writes reach; FileRunError when it cannot be read.
platform::SaveItem ValuesWritten(const QString& name, qint64 minSize,
                                 const std::vector<ValueWrite>& writes);
// Saves settings files as one (none replaced unless all are written);
// FileRunError with the failure's number (61 disk full, 70 permission
// denied, 75 other access errors), the file and the system's reason.
void SettingsSave(const std::vector<platform::SaveItem>& files);
// A failed settings save's message: "0012" naming the file and the
// system's reason when a file could not be read or written, else "0039"
// with the error's number.
void SettingsErrorShow(const sslink::RunError& e);
// One file's values: ValuesWritten and SettingsSave.
void WriteValues(const QString& name, qint64 offset, const QByteArray& bytes, qint64 minSize);

// "stafix.dat" line 1 with the station slot of `ampType` set to `station`
// (two characters), cut or blank-padded to 17 characters.
QByteArray StafixLineWith(const QByteArray& line, int ampType, const QByteArray& station);

// The set button. Every choice is checked and every window closed before the
// first byte is written: a busy write ("9603"), a cancelled confirmation, a
// choice without its table entry or a settings file too short ("0039"), or a
// window that refuses to close ("9615" naming it) leaves every file as it was.
void SysSave(sysset_frm& form);

} // namespace mainwin
