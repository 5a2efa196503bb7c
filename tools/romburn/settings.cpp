/*
 * Moves the settings between the settings store and the shared Rom() state, keeps the recent-file
 * list and holds the one-instance lock. The lists' folder is not part of that state: it travels as
 * return value and parameter. The list routines read the stored list, rebuild it and write it back
 * whole. A lock folder set with SetFolder counts only for an Acquire that comes after it.
 */
#include "tools/romburn/settings.h"

#include "tools/romburn/common.h"

#include <QDir>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <unistd.h>

namespace romburn {

namespace {
const QString Section = QStringLiteral("Settings/");
QString g_lockFolder;

void MruStore(const QStringList& list) {
    auto s = OpenSettings();
    // All four slots are written; those past the list's end become empty, which is where MruList
    // stops. Two entries leave FileMRU3 and FileMRU4 empty.
    for (int i = 1; i <= 4; ++i)
        s->setValue(Section + "FileMRU" + QString::number(i), i <= list.size() ? list[i - 1] : QString());
}
} // namespace

QString SettingsLoad() {
    auto s = OpenSettings();
    RomState& r = Rom();
    r.InfPath = s->value(Section + "InfoPath", WorkFolder() + "WRCTL" + ".inf").toString();
    r.WrCtlPath = s->value(Section + "WrCntPrgPath", WorkFolder() + "WRCTL" + ".dat").toString();
    bool ok = false;
    // Read as text so that a non-number shows in ok: "abc", "-1" and "11" all give port 0, while a
    // missing key gives 1.
    const int port = s->value(Section + "RsCh", "1").toString().toInt(&ok);
    // A damaged value is "not usable", which the main window then asks for.
    r.ComPortNo = ok && port >= 0 && port <= 10 ? port : 0;
    return s->value(Section + "frmSvDwLdPATH").toString();
}

void SettingsSave(const QString& folder) {
    auto s = OpenSettings();
    const RomState& r = Rom();
    if (!folder.isEmpty())
        s->setValue(Section + "frmSvDwLdPATH", folder);
    s->setValue(Section + "RsCh", QString::number(r.ComPortNo));
    s->setValue(Section + "InfoPath", r.InfPath);
    s->setValue(Section + "WrCntPrgPath", r.WrCtlPath);
    s->sync();
}

QStringList MruList() {
    auto s = OpenSettings();
    QStringList list;
    for (int i = 1; i <= 4; ++i) {
        const QString p = s->value(Section + "FileMRU" + QString::number(i)).toString();
        if (p.isEmpty())
            break;
        list << p;
    }
    return list;
}

// Paths keep their case: on this system two names that differ only in case
// are two files.
QStringList MruAdd(const QString& path) {
    // With A, B, C, D stored, adding C gives C, A, B, D; adding E gives E, A, B, C and drops D.
    QStringList list{path};
    for (const QString& p : MruList())
        if (p != path)
            list << p;
    while (list.size() > 4)
        list.removeLast();
    MruStore(list);
    return list;
}

QStringList MruRemove(const QString& path) {
    QStringList list;
    for (const QString& p : MruList())
        if (p != path)
            list << p;
    MruStore(list);
    return list;
}

// Defined here, where QLockFile is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

void InstanceLock::SetFolder(const QString& folder) { g_lockFolder = folder; }

QString InstanceLock::LockPath() {
    QString dir = g_lockFolder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QString user = qEnvironmentVariable("USER", QString::number(::getuid()));
    return dir + "/romburn-" + user + ".lock";
}

bool InstanceLock::Acquire() {
    lock_ = std::make_unique<QLockFile>(LockPath());
    // A lock left by a crashed instance is taken over (its process is gone).
    lock_->setStaleLockTime(0);
    // Does not wait: a lock held by a running instance fails at once.
    if (lock_->tryLock(0))
        return true;
    lock_.reset();
    return false;
}

} // namespace romburn
