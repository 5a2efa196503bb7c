// The one save routine: a file is replaced whole or not at all, wherever a
// write fails; failures are numbered; temporaries of killed saves are
// cleaned once their process has ended.
#include "platform/filesave.h"

#include "interruptedsave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace platform;

class FileSave : public ::testing::Test {
  protected:
    void TearDown() override { ClearSaveFault(); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QByteArray Read(const QString& name) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    void Write(const QString& name, const QByteArray& b) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
    QStringList Temporaries() const {
        QStringList out;
        for (const QString& e : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (IsSaveTemporary(e))
                out << e;
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(FileSave, NewAndReplacedFilesKeepTheirPermissions) {
    ASSERT_TRUE(SaveFile(Path("new.dat"), "abc").Ok());
    EXPECT_EQ(Read("new.dat"), "abc");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("new.dat")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "a new file is not private to its owner";

    Write("old.dat", QByteArray(5000, 'o'));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("old.dat")).constData(), 0640), 0);
    ASSERT_TRUE(SaveFile(Path("old.dat"), "short").Ok());
    EXPECT_EQ(Read("old.dat"), "short") << "a longer old file keeps no tail";
    ASSERT_EQ(::stat(QFile::encodeName(Path("old.dat")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A link is followed: the file it names is replaced, the link stays.
    Write("real.dat", "old");
    ASSERT_TRUE(QFile::link(Path("real.dat"), Path("link.dat")));
    ASSERT_TRUE(SaveFile(Path("link.dat"), "new").Ok());
    EXPECT_TRUE(QFileInfo(Path("link.dat")).isSymLink());
    EXPECT_EQ(Read("real.dat"), "new");
    EXPECT_TRUE(Temporaries().isEmpty());
}

TEST_F(FileSave, AWriteFailingAnywhereLeavesTheOldFileAndNoTemporary) {
    const QByteArray oldBytes = QByteArray(300, 'o');
    const QByteArray newBytes = QByteArray(700, 'n');
    Write("f.dat", oldBytes);
    for (qint64 n : {0, 1, 299, 300, 699}) {
        SCOPED_TRACE(n);
        SetSaveFault({n, ENOSPC, false});
        const FileResult r = SaveFile(Path("f.dat"), newBytes);
        EXPECT_TRUE(SaveFaultStruck());
        EXPECT_EQ(r.number, 61) << "disk full";
        EXPECT_FALSE(r.text.isEmpty());
        EXPECT_EQ(Read("f.dat"), oldBytes);
        EXPECT_TRUE(Temporaries().isEmpty());
    }
    // A fault beyond the file's size does not strike: the save goes through.
    SetSaveFault({700, ENOSPC, false});
    EXPECT_TRUE(SaveFile(Path("f.dat"), newBytes).Ok());
    EXPECT_FALSE(SaveFaultStruck());
    EXPECT_EQ(Read("f.dat"), newBytes);
}

TEST_F(FileSave, FailuresAreNumbered) {
    const struct {
        const char* what;
        QString path;
        int error; // 0: no fault
        int number;
    } cases[] = {
        {"folder missing", Path("no/such/x.dat"), 0, 76},
        {"a folder in the way", dir.path(), 0, 75},
        {"permission denied", Path("p.dat"), EACCES, 70},
        {"quota", Path("q.dat"), EDQUOT, 61},
        {"input/output error", Path("io.dat"), EIO, 75},
        {"no name", QString(), 0, 76},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.error)
            SetSaveFault({2, c.error, false});
        EXPECT_EQ(SaveFile(c.path, "data").number, c.number);
        ClearSaveFault();
        EXPECT_TRUE(Temporaries().isEmpty());
    }
}

TEST_F(FileSave, SeveralFilesAreReplacedOnlyWhenAllAreWritten) {
    Write("a.dat", "A-old");
    Write("b.dat", "B-old");
    // The fault strikes in the second file: neither file changes.
    SetSaveFault({8, ENOSPC, false});
    EXPECT_EQ(SaveFiles({{Path("a.dat"), "A-new"}, {Path("b.dat"), "B-new"}}).number, 61);
    EXPECT_EQ(Read("a.dat"), "A-old");
    EXPECT_EQ(Read("b.dat"), "B-old");
    EXPECT_TRUE(Temporaries().isEmpty());
    // A folder that is not there fails before anything is replaced.
    EXPECT_EQ(SaveFiles({{Path("a.dat"), "A-new"}, {Path("none/b.dat"), "B-new"}}).number, 76);
    EXPECT_EQ(Read("a.dat"), "A-old");
    EXPECT_TRUE(Temporaries().isEmpty());
    ASSERT_TRUE(SaveFiles({{Path("a.dat"), "A-new"}, {Path("b.dat"), "B-new"}}).Ok());
    EXPECT_EQ(Read("a.dat") + Read("b.dat"), "A-newB-new");
}

// Several files saved as one set and killed before any of their renames
// (the journal's, each file's, the journal's removal): after the next sweep
// of the folder they are all old or all new, and nothing is left beside
// them. A journal of a save still running is left alone with its
// temporaries.
TEST_F(FileSave, ASetKilledAtAnyRenameIsWholeAfterTheNextSweep) {
    const QStringList names = {"a.dat", "b.dat", "c.dat"};
    for (int n = 0; n <= 5; ++n) {
        SCOPED_TRACE(n);
        for (const QString& f : names)
            Write(f, f.toLatin1() + "-old");
        std::vector<SaveItem> items;
        for (const QString& f : names)
            items.push_back({Path(f), f.toLatin1() + "-new"});
        SetSaveFault({-1, ENOSPC, true, n});
        const bool ok = SaveFiles(items).Ok();
        const bool struck = SaveFaultStruck();
        ClearSaveFault();
        EXPECT_EQ(struck, n < 5);
        EXPECT_EQ(ok, !struck);
        RemoveStaleTemporaries(dir.path());
        const QByteArray age = n >= 1 ? "-new" : "-old";
        for (const QString& f : names)
            EXPECT_EQ(Read(f), f.toLatin1() + age) << f.toStdString();
        EXPECT_EQ(Temporaries(), QStringList());
    }
    // Process 1 is always there: its set is neither finished nor swept.
    Write(".a.dat.part-1-7", "a-running");
    Write(".a.dat.set-1-8", QByteArray(".a.dat.part-1-7\0a.dat\0", 22));
    RemoveStaleTemporaries(dir.path());
    EXPECT_EQ(Read("a.dat"), "a.dat-new");
    EXPECT_EQ(Temporaries(), (QStringList{".a.dat.part-1-7", ".a.dat.set-1-8"}));
}

TEST_F(FileSave, TemporariesOfKilledSavesAreCleaned) {
    Write("k.dat", "old");
    SetSaveFault({2, ENOSPC, true});
    EXPECT_FALSE(SaveFile(Path("k.dat"), "new contents").Ok());
    EXPECT_EQ(Read("k.dat"), "old");
    ASSERT_EQ(Temporaries().size(), 1) << "a killed save leaves its temporary";
    // A dead process's temporary of another file, and one of a process
    // still running (pid 1 is always there).
    Write(".other.dat.part-999999999-1", "x");
    Write(".k.dat.part-1-1", "x");
    EXPECT_TRUE(IsSaveTemporary(".other.dat.part-999999999-1"));
    EXPECT_FALSE(IsSaveTemporary("k.dat"));
    EXPECT_FALSE(IsSaveTemporary(".k.dat.part-x-1"));

    // The next save of the same file removes its own stale temporaries only.
    ASSERT_TRUE(SaveFile(Path("k.dat"), "new").Ok());
    EXPECT_EQ(Read("k.dat"), "new");
    EXPECT_EQ(Temporaries(), (QStringList{".k.dat.part-1-1", ".other.dat.part-999999999-1"}));
    // A sweep of the folder removes every stale one.
    EXPECT_EQ(RemoveStaleTemporaries(dir.path()), 1);
    EXPECT_EQ(Temporaries(), QStringList{".k.dat.part-1-1"});
}

// Files left in a folder by someone else, shaped like the journals of sets
// whose process has ended and like temporaries, naming paths inside and
// outside the folder (and a pipe named like a journal): a save into that
// folder writes its own file and nothing else, and a sweep of the folder
// follows none of them and waits on none. Before, a save renamed the first
// path of such a journal over the second, wherever they were.
TEST_F(FileSave, LeftoversOfOthersAreNeverActedOn) {
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim.txt");
    const QString bait = elsewhere.filePath(".bait.part-999999999-1");
    for (const QString& f : {victim, bait}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.toLocal8Bit());
    }
    Write("in.dat", "inside");
    Write(".in.dat.part-999999999-5", "the new inside");
    Write(".x.part-999999999-6", "x");
    // A temporary's name on a link to a file elsewhere.
    ASSERT_TRUE(QFile::link(victim, Path(".saved.prm.part-999999999-9")));
    const QByteArray nul(1, '\0');
    auto journal = [&](const QByteArray& temp, const QByteArray& target) {
        return temp + nul + target + nul;
    };
    const QByteArray up = "../" + QFileInfo(elsewhere.path()).fileName().toLocal8Bit() + '/';
    const struct {
        const char* name;
        QByteArray bytes;
    } planted[] = {
        {".saved.prm.set-999999999-2", journal(bait.toLocal8Bit(), victim.toLocal8Bit())},
        {".in.dat.set-999999999-3",
         journal(Path(".in.dat.part-999999999-5").toLocal8Bit(), Path("in.dat").toLocal8Bit())},
        {".a.set-999999999-4", journal(up + ".bait.part-999999999-1", "in.dat")},
        {".b.set-999999999-7", journal(".in.dat.part-999999999-5", up + "victim.txt")},
        {".c.set-999999999-8", journal(".x.part-999999999-6", "in.dat")},
        {".d.set-999999999-10", journal(".in.dat.part-999999999-5", "in.dat") + "tail"},
        {".e.set-999999999-11", journal(".in.dat.part-1-5", "in.dat")},
    };
    for (const auto& p : planted)
        Write(p.name, p.bytes);
    // A pipe shaped like a journal, which a reader would wait on for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(".f.set-999999999-12")).constData(), 0600), 0);
    const auto before = testsupport::FolderSnapshot(dir.path());
    const auto beforeElsewhere = testsupport::FolderSnapshot(elsewhere.path());

    ASSERT_TRUE(SaveFile(Path("saved.prm"), "saved").Ok());
    auto after = testsupport::FolderSnapshot(dir.path());
    EXPECT_EQ(after.take(Path("saved.prm")), "saved");
    EXPECT_EQ(after, before);
    EXPECT_EQ(testsupport::FolderSnapshot(elsewhere.path()), beforeElsewhere);

    RemoveStaleTemporaries(dir.path());
    after = testsupport::FolderSnapshot(dir.path());
    after.remove(Path("saved.prm"));
    EXPECT_EQ(after, before);
    EXPECT_EQ(testsupport::FolderSnapshot(elsewhere.path()), beforeElsewhere);
}

} // namespace

namespace {

TEST_F(FileSave, ReadsWholeFilesUpToALimit) {
    Write("r.dat", "12345");
    QByteArray b = "kept";
    const struct {
        const char* what;
        QString path;
        qint64 max;
        int number;
    } cases[] = {
        {"too long", Path("r.dat"), 4, 7},
        {"missing file", Path("none.dat"), 100, 53},
        {"missing folder", Path("none/r.dat"), 100, 76},
        {"a folder", dir.path(), 100, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadWhole(c.path, c.max, b).number, c.number);
        EXPECT_EQ(b, "kept");
    }
    ASSERT_TRUE(ReadWhole(Path("r.dat"), 5, b).Ok());
    EXPECT_EQ(b, "12345");
}

} // namespace
