#pragma once
// The one routine through which the program saves a file: the new contents
// go into a temporary file beside the old one, are synced to the disk, and
// only then renamed over the old file. A reader, or the program after a
// crash or a full disk, sees the old file or the new one, never a part of
// either, and a failure leaves no temporary behind.
//
// A save killed before it finished leaves its temporary,
// ".NAME.part-PID-N" beside NAME. Such a temporary is removed by the next
// save of NAME in that folder, and by RemoveStaleTemporaries (the start-up
// sweeps the system folder with it), once process PID has ended and only
// when this user made it. The temporary of a save still running in another
// process is left alone, and so is anything else a folder holds: a save
// touches only its own file and the temporaries of its kind.
#include <QByteArray>
#include <QString>

#include <cerrno>
#include <vector>

namespace platform {

// Outcome of a save or a read: number 0 on success, otherwise the run-time
// error number of the failure (7 out of memory: a file beyond the reader's
// limit; 52 bad file name, 53 file not found, 61 disk full, 67 too many
// files, 70 permission denied, 75 path/file access error, 76 path not found)
// and the system's description of it.
struct FileResult {
    FileResult() = default;
    FileResult(int n, const QString& t) : number(n), text(t) {}
    int number = 0;
    QString text;
    QString file; // on failure: the file it concerns, as the caller named it
    bool Ok() const { return number == 0; }
};

// The file a save of `path` writes: `path` itself, or, when it is a
// symbolic link, the file at the end of its chain of links (which need not
// exist yet: a dangling link's file is made). Fails for a loop of links (or
// a chain too long to follow), a name the file system cannot take (too
// long) and a folder on the way that is no folder. `target` is set only on
// success.
FileResult SaveTarget(const QString& path, QString& target);

// Replaces the file `path` (a symbolic link: the file at the end of its
// chain, every link kept) by `bytes`. A new file gets the usual
// permissions, a replaced one keeps its own.
FileResult SaveFile(const QString& path, const QByteArray& bytes);

struct SaveItem {
    QString path;
    QByteArray bytes;
};
// Saves several files of one folder as one set (the settings files of the
// system folder): every new file is written and synced before the first of
// them replaces its old file, so a failure while writing leaves every old
// file as it was; and a journal (".NAME.set-PID-N", NAME the first file's)
// naming each temporary and its file, by their names in that folder, is
// put in place before the first file is replaced, so that a save killed
// among the renames is finished by the next sweep of the folder
// (RemoveStaleTemporaries) or the next set saved there. Whoever reads the
// folder after a sweep finds the whole old set or the whole new one.
FileResult SaveFiles(const std::vector<SaveItem>& files);

// Reads the whole file `path` into `bytes`, refusing a file longer than
// `maxBytes` before reading it. `bytes` is changed only on success.
FileResult ReadWhole(const QString& path, qint64 maxBytes, QByteArray& bytes);

// True for the name (without folder) of a save's temporary file or of a
// set's journal.
bool IsSaveTemporary(const QString& fileName);
// Sweeps `folder` (the system folder, the only one that holds a set):
// finishes every set of files whose save ended after its journal was in
// place, then removes the temporaries of saves whose process has ended.
// Only a journal this routine could have written is followed (this user's,
// naming its own temporaries and files inside the folder by name); any other
// file is left alone. Returns how many temporaries went.
int RemoveStaleTemporaries(const QString& folder);

// A failure point for tests: the save's writes fail once `failAfter` bytes
// have been written since the fault was set (counted over every file of the
// saves that follow), with `error` as the system's error. `killed` makes
// the save stop there as a killed program would: nothing is cleaned up and
// its temporary stays. The fault strikes once and then clears itself.
struct SaveFault {
    qint64 failAfter = -1; // -1: no fault
    int error = ENOSPC;
    bool killed = false;
    // n >= 0: the save dies (as killed) before its rename number n, counted
    // from 0 over the saves that follow; a set's renames are its journal's,
    // then each file's, then the journal's removal.
    int killBeforeRename = -1;
};
void SetSaveFault(const SaveFault& f);
void ClearSaveFault();
// True once the fault set last has struck (false while it is still armed).
bool SaveFaultStruck();

} // namespace platform
