#pragma once
// A save interrupted at several points: the save routine's writes fail after
// N bytes, as on a full disk (the save returns its failure) or as in a
// program killed there (its temporary stays until the next save of the
// file). After each, the file holds the old bytes or the new ones, never a
// mix, and no temporary is left once the save (or the next one) has ended.
#include "platform/filesave.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace testsupport {

inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// What a folder holds, its subfolders included: each entry's path and
// contents (a link: its target; a folder or a pipe: a mark).
inline QMap<QString, QByteArray> FolderSnapshot(const QString& folder) {
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        out[fi.filePath()] = fi.isSymLink() ? "-> " + QFile::encodeName(fi.symLinkTarget())
                             : fi.isDir()   ? QByteArray("<folder>")
                             : fi.isFile()  ? FileBytes(fi.filePath())
                                            : QByteArray("<special>"); // a pipe is not read
    }
    return out;
}

inline QStringList SaveTemporaries(const QString& path) {
    QStringList t;
    const QDir dir = QFileInfo(path).absoluteDir();
    for (const QString& e : dir.entryList(QDir::Files | QDir::Hidden))
        if (platform::IsSaveTemporary(e))
            t << e;
    return t;
}

// `prepare` puts the old file in place and readies the save; `save` saves
// to `path` (its result and messages are the caller's). `cuts` are byte
// counts within the new file; -1 stands for its length less one, -2 for
// half of it.
inline void CheckInterruptedSaves(const QString& path, const std::function<void()>& prepare,
                                  const std::function<void()>& save,
                                  std::vector<qint64> cuts = {0, 1, -2, -1}) {
    platform::ClearSaveFault();
    prepare();
    const QByteArray oldBytes = FileBytes(path);
    save();
    const QByteArray newBytes = FileBytes(path);
    ASSERT_NE(oldBytes, newBytes) << "the save must change the file for the check to mean anything";
    ASSERT_TRUE(SaveTemporaries(path).isEmpty());
    for (qint64 cut : cuts) {
        const qint64 n = cut == -1 ? newBytes.size() - 1 : cut == -2 ? newBytes.size() / 2 : cut;
        for (bool killed : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 after %2 of %3 bytes")
                             .arg(killed ? "killed" : "disk full")
                             .arg(n)
                             .arg(newBytes.size())
                             .toStdString());
            prepare();
            ASSERT_EQ(FileBytes(path), oldBytes);
            platform::SetSaveFault({n, ENOSPC, killed});
            save();
            const bool struck = platform::SaveFaultStruck();
            platform::ClearSaveFault();
            EXPECT_TRUE(struck);
            EXPECT_EQ(FileBytes(path), oldBytes) << "a save that failed changed the file";
            if (!killed) {
                EXPECT_EQ(SaveTemporaries(path), QStringList()) << "a failed save left its temporary";
            } else {
                // The next save of the file sweeps away what the dead one left.
                prepare();
                save();
                EXPECT_EQ(FileBytes(path), newBytes);
                EXPECT_EQ(SaveTemporaries(path), QStringList());
            }
        }
    }
}

} // namespace testsupport
