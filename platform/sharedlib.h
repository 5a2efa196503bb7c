#pragma once
// Run-time loading of the numeric libraries by their historical names.
#include <QLibrary>
#include <QString>
#include <memory>

namespace platform {

// Maps a DLL name such as "anacalc.dll" to the Linux file name "libanacalc.so".
QString SharedLibFileName(const QString& dllName);

// Folders searched, in order: $SERVOSTAT_LIBDIR, the program's folder, ../lib
// beside the program; then the system's own search path.
class SharedLib {
public:
    // Loads the library; false with errorString() set when it cannot be found
    // or loaded.
    bool load(const QString& dllName);
    bool isLoaded() const { return lib_ && lib_->isLoaded(); }
    QString errorString() const { return error_; }
    QString fileName() const { return lib_ ? lib_->fileName() : QString(); }

    // Typed export by name (C calling convention); nullptr when absent.
    template <class Fn> Fn resolve(const char* symbol) {
        return lib_ ? reinterpret_cast<Fn>(lib_->resolve(symbol)) : nullptr;
    }

private:
    std::unique_ptr<QLibrary> lib_;
    QString error_;
};

} // namespace platform
