#include "platform/filesave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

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

// As many links as the system itself follows in one name.
constexpr int kMaxLinks = 40;

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArray(".");
    return slash == 0 ? QByteArray("/") : path.left(slash);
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

bool InProgress(const QByteArray& path) {
    FaultState& s = State();
    std::lock_guard g(s.lock);
    return s.inProgress.count(path.toStdString()) != 0;
}

// A leftover the save routine may act on: a plain file (no link, no
// folder) that this user made.
bool OwnFile(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// The name of a file inside the folder: no path, nothing that leaves it.
bool PlainName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}

QByteArray NameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray InFolder(const QString& folder, const QByteArray& name) {
    return QFile::encodeName(folder) + '/' + name;
}

// A journal is a few pairs of names; a bigger file is none of ours.
constexpr qint64 kJournalMax = 1 << 16;

// The journal of a set: pairs of a temporary and the file it replaces, both
// by name inside the journal's folder, each name ended by a NUL.
struct Journal {
    QByteArray path; // encoded
    qint64 pid = 0;
    std::vector<std::pair<QByteArray, QByteArray>> pairs;
    bool valid = false; // one this routine could have written, as it stands
};

// The names a journal holds, read only when it is a plain file of this
// user (no link, no pipe that would hold the save up) and small.
QList<QByteArray> JournalParts(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    QByteArray list;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        st.st_size <= kJournalMax) {
        list.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < list.size()) {
            const ssize_t n = ::read(fd, list.data() + got, size_t(list.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        list.truncate(got);
    }
    ::close(fd);
    return list.isEmpty() ? QList<QByteArray>() : list.split('\0');
}

Journal JournalRead(const QString& folder, const QString& entry) {
    Journal j;
    const QRegularExpressionMatch m = SetPattern().match(entry);
    if (!m.hasMatch())
        return j;
    j.path = InFolder(folder, QFile::encodeName(entry));
    j.pid = m.captured(2).toLongLong();
    if (!OwnFile(j.path))
        return j;
    const QList<QByteArray> parts = JournalParts(j.path);
    // Whole pairs, the last name ended by its NUL.
    if (parts.size() < 3 || parts.size() % 2 != 1 || !parts.last().isEmpty())
        return j;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QByteArray& temp = parts[i];
        const QByteArray& target = parts[i + 1];
        if (!PlainName(temp) || !PlainName(target))
            return j;
        // Each temporary is the one that journal's save made for its file.
        const QRegularExpressionMatch t = TempPattern().match(QFile::decodeName(temp));
        if (!t.hasMatch() ||
            QFile::encodeName(t.captured(1)) != BaseOf(QFile::decodeName(target)) ||
            t.captured(2).toLongLong() != j.pid)
            return j;
        j.pairs.emplace_back(temp, target);
    }
    j.valid = true;
    return j;
}

QStringList Entries(const QString& folder, const QString& pattern) {
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
}

// Every name that a journal of this user in `folder` mentions: such a
// temporary is left alone by the sweeps of leftovers.
std::set<QByteArray> NamesInJournals(const QString& folder) {
    std::set<QByteArray> names;
    for (const QString& e : Entries(folder, QStringLiteral(".*.set-*")))
        if (SetPattern().match(e).hasMatch())
            for (const QByteArray& part : JournalParts(InFolder(folder, QFile::encodeName(e))))
                names.insert(NameOf(part));
    return names;
}

// Removes, in `folder`, the temporaries of ended saves (of file `name` only
// when it is given) that this user made and that no journal names.
int RemoveOwnLeftovers(const QString& folder, const QString& name) {
    const QByteArray base = name.isEmpty() ? QByteArray() : BaseOf(name);
    std::set<QByteArray> named;
    bool namedRead = false;
    int removed = 0;
    for (const QString& e : Entries(folder, QStringLiteral(".*.part-*"))) {
        const QRegularExpressionMatch m = TempPattern().match(e);
        if (!m.hasMatch() || (!name.isEmpty() && QFile::encodeName(m.captured(1)) != base))
            continue;
        if (!ProcessEnded(m.captured(2).toLongLong()))
            continue;
        const QByteArray path = InFolder(folder, QFile::encodeName(e));
        if (InProgress(path) || !OwnFile(path))
            continue;
        if (!std::exchange(namedRead, true))
            named = NamesInJournals(folder);
        if (named.count(QFile::encodeName(e)))
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

struct Temp {
    QByteArray target; // encoded path of the file it replaces
    QByteArray path;   // encoded path of the temporary
    bool renamed = false;
    QString given; // the path the caller named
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
    QString targetPath;
    const FileResult where = SaveTarget(item.path, targetPath);
    if (!where.Ok())
        return where;
    const QFileInfo target(targetPath);
    const QString folder = target.absolutePath();
    RemoveOwnLeftovers(folder, target.fileName());

    struct stat old {};
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return Failure(EISDIR);

    Temp t;
    t.given = item.path;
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

// Finishes, in `folder`, the sets whose journal is in place and whose save
// has ended: every temporary the journal names that is still there is
// renamed over its file, then the journal goes. Only a journal that this
// routine could have written is followed: this user's, naming temporaries
// of its own save and files inside the folder. Any other is left alone (one
// of this process's own goes). A journal that cannot be finished stays for
// the next sweep.
void FinishSets(const QString& folder) {
    for (const QString& e : Entries(folder, QStringLiteral(".*.set-*"))) {
        const Journal j = JournalRead(folder, e);
        if (j.path.isEmpty())
            continue;
        const bool ended = ProcessEnded(j.pid) && !InProgress(j.path);
        if (!ended)
            continue;
        if (!j.valid) {
            if (j.pid == qint64(::getpid()) && OwnFile(j.path))
                ::unlink(j.path.constData());
            continue;
        }
        bool whole = true;
        for (const auto& [temp, target] : j.pairs) {
            const QByteArray tp = InFolder(folder, temp);
            struct stat st {};
            if (::lstat(tp.constData(), &st) != 0)
                continue; // renamed already
            if (!OwnFile(tp) || ::rename(tp.constData(), InFolder(folder, target).constData()) != 0)
                whole = false;
        }
        SyncFolder(j.path);
        if (whole) {
            ::unlink(j.path.constData());
            SyncFolder(j.path);
        }
    }
}

FileResult SaveSet(const std::vector<SaveItem>& files);

} // namespace

FileResult SaveFile(const QString& path, const QByteArray& bytes) {
    return SaveSet({SaveItem{path, bytes}});
}

FileResult SaveFiles(const std::vector<SaveItem>& files) {
    // A set left half-replaced by a save that died is finished before a
    // new one is written over it.
    QString first;
    if (!files.empty() && SaveTarget(files.front().path, first).Ok())
        FinishSets(QFileInfo(first).absolutePath());
    return SaveSet(files);
}

namespace {

// The save of a set; `at` follows the file being worked on, so that a
// failure names it.
FileResult SaveSetAt(const std::vector<SaveItem>& files, QString& at) {
    std::vector<Temp> temps;
    for (const SaveItem& item : files) {
        at = item.path;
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
        Forget(Temp{{}, journal, false, {}});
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
        at = files.front().path;
        const QString folder = QFileInfo(QFile::decodeName(temps.front().target)).absolutePath();
        QByteArray list;
        for (const Temp& t : temps) {
            if (QFileInfo(QFile::decodeName(t.target)).absolutePath() != folder) {
                Discard(temps);
                return Failure(EXDEV); // the files of a set share one folder
            }
            list += NameOf(t.path) + '\0' + NameOf(t.target) + '\0';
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
            Forget(Temp{{}, journal, false, {}});
            return Failure(err);
        }
        jt.front().renamed = true;
        Discard(jt);
        SyncFolder(journal);
    }
    for (Temp& t : temps) {
        at = t.given;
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
        Forget(Temp{{}, journal, false, {}});
    }
    Discard(temps);
    return {};
}

FileResult SaveSet(const std::vector<SaveItem>& files) {
    QString at;
    FileResult r = SaveSetAt(files, at);
    if (!r.Ok())
        r.file = at;
    return r;
}

} // namespace

FileResult SaveTarget(const QString& path, QString& target) {
    if (path.isEmpty())
        return Failure(ENOENT);
    QByteArray p = QFile::encodeName(path);
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(p.constData(), &st) != 0) {
            // Not there: the save makes it (or finds its folder missing).
            if (errno == ENOENT)
                break;
            return Failure(errno);
        }
        if (!S_ISLNK(st.st_mode))
            break;
        if (links == kMaxLinks)
            return Failure(ELOOP);
        QByteArray to(PATH_MAX, '\0');
        const ssize_t n = ::readlink(p.constData(), to.data(), size_t(to.size()));
        if (n < 0)
            return Failure(errno);
        if (n >= to.size())
            return Failure(ENAMETOOLONG);
        to.truncate(n);
        p = to.startsWith('/') ? to : FolderOf(p) + '/' + to;
    }
    target = QFile::decodeName(p);
    return {};
}

namespace {

FileResult ReadWholeOf(const QString& path, qint64 maxBytes, QByteArray& bytes) {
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

} // namespace

FileResult ReadWhole(const QString& path, qint64 maxBytes, QByteArray& bytes) {
    FileResult r = ReadWholeOf(path, maxBytes, bytes);
    if (!r.Ok())
        r.file = path;
    return r;
}

bool IsSaveTemporary(const QString& fileName) {
    return TempPattern().match(fileName).hasMatch() || SetPattern().match(fileName).hasMatch();
}

int RemoveStaleTemporaries(const QString& folder) {
    // A set whose journal is in place is finished first: its temporaries
    // are the new files, not leftovers.
    FinishSets(folder);
    return RemoveOwnLeftovers(folder, QString());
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
