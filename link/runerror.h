#pragma once
// A run-time error passed to the caller, with the error number the callers
// append to message "0039" (53 file not found, 62 input past end of file,
// 5 invalid procedure call, ...).
#include "platform/filesave.h"

#include <QString>
#include <stdexcept>

namespace sslink {

enum RunErrNo : int {
    ErrInvalidCall = 5,
    ErrFileNotFound = 53,
    ErrPastEnd = 62,
    ErrOverflow = 6,
    ErrSubscript = 9,       // index out of range (a table row, a station index)
    ErrBadFileFormat = 321, // a data file's record does not hold what it must
};

class RunError : public std::runtime_error {
public:
    RunError(int number, const QString& text)
        : std::runtime_error(text.toStdString()), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

// A file that could not be read or written: the failure keeps the file and
// the system's reason, for a message that names them.
class FileRunError : public RunError {
public:
    explicit FileRunError(const platform::FileResult& r)
        : RunError(r.number, r.file + QStringLiteral(": ") + r.text), result_(r) {}
    const platform::FileResult& result() const { return result_; }

private:
    platform::FileResult result_;
};

} // namespace sslink
