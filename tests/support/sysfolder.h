#pragma once
// A fresh copy of the system folder for one test, so that tests never touch
// the committed files and may change their copy freely.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

class TempSysFolder {
public:
    TempSysFolder() {
        const QDir src(QStringLiteral(SERVOSTAT_SYSDATA_DIR));
        for (const QString& f : src.entryList({"*.dat", "*.idx", "*.bmp", "*.wmf"}, QDir::Files))
            QFile::copy(src.filePath(f), dir_.filePath(f));
        // The help files of the newer types live in a subfolder.
        QDir(dir_.path()).mkdir(QStringLiteral("help"));
        const QDir help(src.filePath(QStringLiteral("help")));
        for (const QString& f : help.entryList({"*.htm"}, QDir::Files))
            QFile::copy(help.filePath(f), dir_.filePath(QStringLiteral("help/") + f));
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
