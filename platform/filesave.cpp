#include "platform/filesave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace platform {

namespace {

// The base name inside a temporary's name is cut to this many bytes, so
// that the temporary's name stays within the file system's limit.
constexpr int kBaseMax = 200;

struct FaultState {
    std::mutex lock;
    SaveFault fault;
    qint64 written = 0;
    int renames = 0; // renames since the fault was set
    bool struck = false;
    unsigned seq = 0;
    std::set<std::string> inProgress; // temporaries this process is writing
};

FaultState& State() {
    static FaultState s;
    return s;
}

int ErrorNumber(int err) {
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 61; // disk full
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return 70; // permission denied
    case ENOENT:
    case ENOTDIR:
        return 76; // path not found
    case EMFILE:
    case ENFILE:
        return 67; // too many files
    case ENAMETOOLONG:
    case EINVAL:
        return 52; // bad file name
    default:
        return 75; // path/file access error
    }
}

FileResult Failure(int err) {
    return {ErrorNumber(err), QString::fromLocal8Bit(std::strerror(err))};
}

// A file that is not there: "file not found" when its folder is, else
// "path not found".
FileResult Missing(const QString& path) {
    if (QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return {53, QString::fromLocal8Bit(std::strerror(ENOENT))};
    return Failure(ENOENT);
}

// The file a save replaces: a symbolic link is followed to its file.
QString Target(const QString& path) {
    const QFileInfo fi(path);
    if (fi.isSymLink()) {
        const QString t = fi.symLinkTarget();
        if (!t.isEmpty())
            return t;
    }
    return fi.absoluteFilePath();
}

QByteArray BaseOf(const QString& name) {
    return QFile::encodeName(name).left(kBaseMax);
}

const QRegularExpression& TempPattern() {
    static const QRegularExpression re(QStringLiteral("^\\.(.*)\\.part-([0-9]+)-[0-9]+$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return re;
}

// The journal of a set of files being replaced: ".NAME.set-PID-N".
const QRegularExpression& SetPattern() {
    static const QRegularExpression re(QStringLiteral("^\\.(.*)\\.set-([0-9]+)-[0-9]+$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return re;
}

bool ProcessEnded(qint64 pid) {
    if (pid <= 0 || pid > 0x7FFFFFFF)
        return false;
    if (pid == qint64(::getpid()))
        return true; // ours: stale unless it is being written (checked by the caller)
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Writes all of `bytes` to `fd`, failing where a test's fault says.
// Returns 0, or the errno of the failure; `killed` is set when the fault
// asks the save to stop as a killed program would.
int WriteAll(int fd, const QByteArray& bytes, bool& killed, bool faultable = true) {
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    int faultErr = 0;
    if (faultable) {
        FaultState& s = State();
        std::lock_guard g(s.lock);
        if (s.fault.failAfter >= 0) {
            const qint64 room = std::max<qint64>(0, s.fault.failAfter - s.written);
            if (room < left) {
                left = room;
                faultErr = s.fault.error != 0 ? s.fault.error : EIO;
                killed = s.fault.killed;
                s.fault = SaveFault{};
                s.struck = true;
                s.written = 0;
            } else {
                s.written += left;
            }
        }
    }
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return faultErr;
}

struct Temp {
    QByteArray target; // encoded path of the file it replaces
    QByteArray path;   // encoded path of the temporary
    bool renamed = false;
};

// True when a test's fault asks the save to die before its next rename (as
// a killed program would: nothing cleaned up).
bool KilledBeforeRename() {
    FaultState& s = State();
    std::lock_guard g(s.lock);
    if (s.fault.killBeforeRename < 0)
        return false;
    if (s.renames++ < s.fault.killBeforeRename)
        return false;
    s.fault = SaveFault{};
    s.struck = true;
    s.renames = 0;
    return true;
}

void Forget(const Temp& t) {
    FaultState& s = State();
    std::lock_guard g(s.lock);
    s.inProgress.erase(t.path.toStdString());
}

void Discard(std::vector<Temp>& temps) {
    for (const Temp& t : temps) {
        if (!t.renamed)
            ::unlink(t.path.constData());
        Forget(t);
    }
    temps.clear();
}

// Creates and fills the temporary for `item`; on success it is appended to
// `temps`.
// `faultable`: a test's byte fault counts this file (a set's journal is
// not counted: the faults count the bytes of the files themselves).
FileResult WriteTemp(const SaveItem& item, std::vector<Temp>& temps, bool& killed,
                     bool faultable = true) {
    const QFileInfo target(Target(item.path));
    const QString folder = target.absolutePath();
    RemoveStaleTemporaries(folder, target.fileName());

    struct stat old {};
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return Failure(EISDIR);

    Temp t;
    t.target = targetName;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        unsigned seq;
        {
            FaultState& s = State();
            std::lock_guard g(s.lock);
            seq = ++s.seq;
        }
        t.path = QFile::encodeName(folder) + "/." + BaseOf(target.fileName()) + ".part-" +
                 QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(seq);
        fd = ::open(t.path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return Failure(errno);
    }
    if (fd < 0)
        return Failure(EEXIST);
    {
        FaultState& s = State();
        std::lock_guard g(s.lock);
        s.inProgress.insert(t.path.toStdString());
    }
    temps.push_back(t);
    if (exists) {
        // The new file keeps the old one's permissions and, where allowed,
        // its group.
        (void)::fchmod(fd, old.st_mode & 07777);
        if (old.st_gid != ::getegid())
            (void)::fchown(fd, uid_t(-1), old.st_gid);
    }
    int err = WriteAll(fd, item.bytes, killed, faultable);
    if (killed) {
        ::close(fd);
        return Failure(err);
    }
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        return Failure(err);
    return {};
}

void SyncFolder(const QByteArray& file) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd); // the rename itself is what a crash must not lose
        ::close(fd);
    }
}

} // namespace

FileResult SaveFile(const QString& path, const QByteArray& bytes) {
    return SaveFiles({SaveItem{path, bytes}});
}

FileResult SaveFiles(const std::vector<SaveItem>& files) {
    std::vector<Temp> temps;
    for (const SaveItem& item : files) {
        if (item.path.isEmpty()) {
            Discard(temps);
            return Failure(ENOENT);
        }
        bool killed = false;
        const FileResult r = WriteTemp(item, temps, killed);
        if (killed) {
            for (const Temp& t : temps)
                Forget(t); // left behind, as by a program that died here
            return r;
        }
        if (!r.Ok()) {
            Discard(temps);
            return r;
        }
    }
    // Ends the save leaving its files as they are, as a program that died
    // there would (or, after a failed rename of a committed set, for the
    // next sweep to finish).
    auto leave = [&temps](const QByteArray& journal, int err) {
        for (const Temp& t : temps)
            Forget(t);
        Forget(Temp{{}, journal, false});
        return Failure(err);
    };
    // Several files are replaced as one. A journal that names every
    // temporary and its file is put in place by a rename of its own before
    // the first file is replaced: a save that dies after that rename is
    // finished by the next sweep of the folder (the start-up's included),
    // one that dies before it leaves every old file. The set read is always
    // the old one or the new one.
    QByteArray journal;
    if (temps.size() > 1) {
        const QString folder = QFileInfo(QFile::decodeName(temps.front().target)).absolutePath();
        QByteArray list;
        for (const Temp& t : temps) {
            if (QFileInfo(QFile::decodeName(t.target)).absolutePath() != folder) {
                Discard(temps);
                return Failure(EXDEV); // the files of a set share one folder
            }
            list += t.path + '\0' + t.target + '\0';
        }
        unsigned seq;
        {
            FaultState& s = State();
            std::lock_guard g(s.lock);
            seq = ++s.seq;
        }
        journal = QFile::encodeName(folder) + "/." +
                  BaseOf(QFileInfo(QFile::decodeName(temps.front().target)).fileName()) + ".set-" +
                  QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(seq);
        std::vector<Temp> jt;
        bool dead = false;
        const FileResult r = WriteTemp({QFile::decodeName(journal), list}, jt, dead, false);
        if (!r.Ok()) {
            Discard(jt);
            Discard(temps);
            return r;
        }
        {
            FaultState& s = State();
            std::lock_guard g(s.lock);
            s.inProgress.insert(journal.toStdString());
        }
        if (KilledBeforeRename()) {
            Forget(jt.front());
            return leave(journal, EINTR);
        }
        if (::rename(jt.front().path.constData(), journal.constData()) != 0) {
            const int err = errno;
            Discard(jt);
            Discard(temps);
            Forget(Temp{{}, journal, false});
            return Failure(err);
        }
        jt.front().renamed = true;
        Discard(jt);
        SyncFolder(journal);
    }
    for (Temp& t : temps) {
        if (KilledBeforeRename())
            return leave(journal, EINTR);
        if (::rename(t.path.constData(), t.target.constData()) != 0) {
            const int err = errno;
            if (!journal.isEmpty())
                return leave(journal, err); // committed: the next sweep finishes it
            Discard(temps);
            return Failure(err);
        }
        t.renamed = true;
    }
    for (const Temp& t : temps)
        SyncFolder(t.target);
    if (!journal.isEmpty()) {
        if (KilledBeforeRename())
            return leave(journal, EINTR);
        ::unlink(journal.constData());
        SyncFolder(journal);
        Forget(Temp{{}, journal, false});
    }
    Discard(temps);
    return {};
}

FileResult ReadWhole(const QString& path, qint64 maxBytes, QByteArray& bytes) {
    if (path.isEmpty())
        return Missing(QStringLiteral("./"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Missing(path) : Failure(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return Failure(err);
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return {7, QStringLiteral("The file is larger than %1 bytes").arg(maxBytes)};
    }
    QByteArray out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return Failure(err);
        }
        if (n == 0)
            break;
        if (out.size() + n > maxBytes) { // grew while it was read
            ::close(fd);
            return {7, QStringLiteral("The file is larger than %1 bytes").arg(maxBytes)};
        }
        out.append(buf, n);
    }
    ::close(fd);
    bytes = out;
    return {};
}

bool IsSaveTemporary(const QString& fileName) {
    return TempPattern().match(fileName).hasMatch() || SetPattern().match(fileName).hasMatch();
}

namespace {

// Finishes, in `folder`, the sets whose journal is in place and whose save
// has ended: every temporary the journal names that is still there is
// renamed over its file, then the journal goes. A journal that cannot be
// finished stays for the next sweep, and its temporaries are returned so
// that they are not swept away as leftovers.
std::set<std::string> FinishSets(const QString& folder) {
    std::set<std::string> pending;
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList({QStringLiteral(".*.set-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries) {
        const QRegularExpressionMatch m = SetPattern().match(e);
        if (!m.hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(dir.absoluteFilePath(e));
        QByteArray list;
        if (!ReadWhole(dir.absoluteFilePath(e), 1 << 20, list).Ok())
            continue;
        // Pairs of temporary and file, each ended by a NUL.
        const QList<QByteArray> parts = list.split('\0');
        bool ended = ProcessEnded(m.captured(2).toLongLong());
        {
            FaultState& s = State();
            std::lock_guard g(s.lock);
            ended = ended && !s.inProgress.count(path.toStdString());
        }
        bool whole = true;
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            const QByteArray& temp = parts[i];
            const QByteArray& target = parts[i + 1];
            struct stat st {};
            if (temp.isEmpty() || ::lstat(temp.constData(), &st) != 0)
                continue; // renamed already
            if (!ended || target.isEmpty() || ::rename(temp.constData(), target.constData()) != 0) {
                whole = false;
                pending.insert(temp.toStdString());
            }
        }
        SyncFolder(path);
        if (ended && whole) {
            ::unlink(path.constData());
            SyncFolder(path);
        }
    }
    return pending;
}

} // namespace

int RemoveStaleTemporaries(const QString& folder, const QString& name) {
    // A set whose journal is in place is finished first: its temporaries
    // are the new files, not leftovers.
    const std::set<std::string> pending = FinishSets(folder);
    const QDir dir(folder);
    const QByteArray base = name.isEmpty() ? QByteArray() : BaseOf(name);
    const QStringList entries =
        dir.entryList({QStringLiteral(".*.part-*")}, QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString& e : entries) {
        const QRegularExpressionMatch m = TempPattern().match(e);
        if (!m.hasMatch())
            continue;
        if (!name.isEmpty() && QFile::encodeName(m.captured(1)) != base)
            continue;
        if (!ProcessEnded(m.captured(2).toLongLong()))
            continue;
        const QByteArray path = QFile::encodeName(dir.absoluteFilePath(e));
        if (pending.count(path.toStdString()))
            continue;
        {
            FaultState& s = State();
            std::lock_guard g(s.lock);
            if (s.inProgress.count(path.toStdString()))
                continue;
        }
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

void SetSaveFault(const SaveFault& f) {
    FaultState& s = State();
    std::lock_guard g(s.lock);
    s.fault = f;
    s.written = 0;
    s.renames = 0;
    s.struck = false;
}

void ClearSaveFault() {
    SetSaveFault(SaveFault{});
}

bool SaveFaultStruck() {
    FaultState& s = State();
    std::lock_guard g(s.lock);
    return s.struck;
}

} // namespace platform
