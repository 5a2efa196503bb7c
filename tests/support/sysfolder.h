#pragma once
// A fresh copy of the system folder for one test, so that tests never touch
// the committed files and may change their copy freely.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace testsupport {

// Copies one file, as QFile::copy does but without its flush to the disk:
// a test's copies die with the test, and hundreds of syncs per test cost
// seconds on a busy disk. False when `to` exists or `from` cannot be read.
inline bool CopyFile(const QString& from, const QString& to) {
    std::error_code ec;
    return std::filesystem::copy_file(from.toStdString(), to.toStdString(), ec) && !ec;
}

// Copies the files of `src` that match `patterns` into `dst`.
inline void CopyFiles(const QDir& src, const QStringList& patterns, const QDir& dst) {
    for (const QString& f : src.entryList(patterns, QDir::Files))
        CopyFile(src.filePath(f), dst.filePath(f));
}

class TempSysFolder {
public:
    TempSysFolder() {
        const QDir src(QStringLiteral(SERVOSTAT_SYSDATA_DIR));
        CopyFiles(src, {"*.dat", "*.idx", "*.bmp", "*.wmf"}, QDir(dir_.path()));
        // The help files of the newer types live in a subfolder.
        QDir(dir_.path()).mkdir(QStringLiteral("help"));
        CopyFiles(QDir(src.filePath(QStringLiteral("help"))), {"*.htm"},
                  QDir(dir_.filePath(QStringLiteral("help"))));
    }
    // The folder with a trailing separator, as the program keeps it.
    QString Path() const { return dir_.path() + '/'; }
    QString File(const QString& name) const { return dir_.filePath(name); }
    // Replaces a file of the copy.
    void Write(const QString& name, const QByteArray& bytes) const {
        QFile f(File(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
