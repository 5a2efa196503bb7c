#pragma once
// The per-user stored settings (section "Settings"), the list of recent
// download files, and the lock that keeps the program to one instance per
// user.
#include <QString>
#include <QStringList>
#include <memory>

class QLockFile;

namespace romburn {

// Reads "InfoPath", "WrCntPrgPath" and "RsCh" into the module state, with the
// working-folder defaults; returns the stored folder of the main window's
// lists ("frmSvDwLdPATH", empty when none).
QString SettingsLoad();
// Stores the environment settings and, when not empty, the folder.
void SettingsSave(const QString& folder);

// Recent files, newest first, up to the first empty entry.
QStringList MruList();
// The path first, then the old entries without it; four at most.
QStringList MruAdd(const QString& path);
// The old entries without the path.
QStringList MruRemove(const QString& path);

// One instance per user: a lock file in the user's runtime folder (tests
// point it elsewhere). Held while the object lives.
class InstanceLock {
public:
    InstanceLock();
    ~InstanceLock();
    bool Acquire();
    static void SetFolder(const QString& folder);
    static QString LockPath();

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace romburn
