/*
 * Turns a DLL name into a Linux file name and loads that library from the first search folder
 * holding it, else through the system loader's own search.
 */
#include "platform/sharedlib.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace platform {

// "AnaCalc.dll" becomes "libanacalc.so". A name already ending in ".so" loses only its folder and
// keeps its case.
QString SharedLibFileName(const QString& dllName) {
    QString base = QFileInfo(dllName).fileName();
    if (base.endsWith(".so"))
        return base;
    if (base.endsWith(".dll", Qt::CaseInsensitive))
        base.chop(4);
    base = base.toLower();
    if (!base.startsWith("lib"))
        base.prepend("lib");
    return base + ".so";
}

static QStringList SearchFolders() {
    QStringList dirs;
    const QString env = qEnvironmentVariable("SERVOSTAT_LIBDIR");
    if (!env.isEmpty())
        dirs << env;
    // /proc/self/exe works without a QCoreApplication (library tests).
    const QString exeDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (!exeDir.isEmpty())
        dirs << exeDir << QDir(exeDir).filePath("../lib");
    return dirs;
}

bool SharedLib::load(const QString& dllName) {
    const QString file = SharedLibFileName(dllName);
    error_.clear();
    for (const QString& dir : SearchFolders()) {
        const QString path = QDir(dir).filePath(file);
        if (!QFileInfo::exists(path))
            continue;
        auto lib = std::make_unique<QLibrary>(QDir::cleanPath(path));
        if (lib->load()) {
            // Replaced only on success, so a failed load leaves an earlier library in place.
            lib_ = std::move(lib);
            return true;
        }
        // The first file found decides: if it will not load, its error is reported and later
        // folders are not tried.
        error_ = lib->errorString();
        return false;
    }
    auto lib = std::make_unique<QLibrary>(file);
    if (lib->load()) {
        lib_ = std::move(lib);
        return true;
    }
    error_ = lib->errorString();
    return false;
}

} // namespace platform
