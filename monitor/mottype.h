#pragma once
// The motor type file "mottyp.dat" (111-byte records: the motor code in
// columns 1-8, then a name for each encoder resolution) and the lookup of a
// motor's name by its code and resolution.
#include <QByteArray>
#include <QString>

namespace monitor {

constexpr int MotTypeRecLen = 111;

// The name the record of `code` (eight characters, compared exactly) gives
// for `resolution`, trailing blanks removed. False when the file is missing,
// holds no record of the code (the first record of a code counts), or has
// no name field for that resolution.
bool MotTypeName(const QString& sysPath, const QByteArray& code, quint32 resolution,
                 QString& name);

} // namespace monitor
