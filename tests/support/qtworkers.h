#pragma once
// Qt draws large images with worker threads of its own pool ("Thread
// (pooled)"). Destroying the application stops them, but a worker may still
// be freeing its thread data while the process exits; the leak check at exit
// would then report that data as lost. A test program's main waits, after
// the application is gone, until those workers have ended.
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QThread>

namespace testsupport {

// The ids of Qt's pool workers running now.
inline QSet<QString> QtPoolWorkers() {
    QSet<QString> ids;
    const QString tasks = QStringLiteral("/proc/self/task/");
    for (const QString& t : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + t + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Thread (pooled)")
            ids.insert(t);
    }
    return ids;
}

// Waits (two seconds at most) until none of `workers` exists any more.
inline void WaitForQtPoolWorkers(const QSet<QString>& workers) {
    for (int i = 0; i < 400; ++i) {
        bool left = false;
        for (const QString& t : workers)
            left = left || QDir(QStringLiteral("/proc/self/task/") + t).exists();
        if (!left)
            return;
        QThread::usleep(5000);
    }
}

} // namespace testsupport
