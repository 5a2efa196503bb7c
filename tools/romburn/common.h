#pragma once
// Shared services of the firmware download tool: the text table, the error
// trace, path splitting, the shared state of one run of the program, and the
// two small interfaces through which non-window code reaches the screen (the
// message-box presenter and the progress display).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class QSettings;

namespace romburn {

// Text of number n from the program's own table; a missing entry yields
// "<No definition (No.n)>".
QString ResText(int n);

// Folder up to and including its last "/" and, in `name`, the rest. A path
// without "/" gives the empty text and leaves `name` untouched.
QString SplitPath(const QString& path, QString& name);

// Where a failure happened (newest first), its details and reason texts.
struct ErrTraceRec {
    QString Trace;
    QString Detail;
    QString Message;
    bool empty() const { return Trace.isEmpty() && Detail.isEmpty() && Message.isEmpty(); }
};

// Box icons and buttons as the windows ask for them.
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo };
enum class MsgResult { Ok, Cancel, Yes, No };

// Every message box of the program goes through one presenter; tests install
// a scripted one.
class MsgPresenter {
public:
    virtual ~MsgPresenter() = default;
    virtual MsgResult Show(const QString& body, const QString& title, MsgIcon icon,
                           MsgButtons buttons) = 0;
};

// Progress display driven by the conversion and the protocols.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual bool setIni(double maxCnt, const QString& state, const QString& title) = 0;
    virtual bool setCnt(double nowCnt, const QString& msg) = 0;
};

// What the information file gives: taken whole from a file read to its
// end, never in part from one that was refused.
struct InfLayout {
    int32_t InfBlockSize = 0;
    int32_t InfBaud = 0;
    std::vector<uint32_t> FlashStart;
    std::vector<uint32_t> FlashEnd;
    uint32_t UserAreaStart = 0;
    uint32_t UserAreaEnd = 0;
    // Flash blocks with both ends.
    size_t FlashBlocks() const { return std::min(FlashStart.size(), FlashEnd.size()); }
};

// Module state shared by the conversion, the protocols and the windows.
struct RomState : InfLayout {
    // Error trace of the running operation and the text the user is shown.
    ErrTraceRec ErrTrace;
    QString ErrText;
    // Protocol state.
    int RecvTimeout = 5000;
    int DlMode = 0;
    int EraseCount[2] = {0, 0};
    // Environment settings.
    int ComPortNo = 1;
    QString InfPath;
    QString WrCtlPath;
};

RomState& Rom();
void RomReset();

// Prepends the non-empty texts to the fields of the trace.
void ErrAdd(const QString& trace, const QString& detail, const QString& message);
// Target takes the source's texts; the source is emptied.
void ErrTake(ErrTraceRec& source, ErrTraceRec& target);

// A run-time failure inside a routine: description and number, reported by
// the routine's "/ON ERROR" entry.
struct RunFail {
    QString desc;
    int number;
    QString Text() const { return desc + "(" + QString::number(number) + ")"; }
};
namespace rt {
inline RunFail OutOfMemory(const QString& what = "Out of memory") { return {what, 7}; }
inline RunFail Subscript(const QString& what = "Subscript out of range") { return {what, 9}; }
inline RunFail TypeMismatch(const QString& what = "Type mismatch") { return {what, 13}; }
inline RunFail FileNotFound(const QString& what = "File not found") { return {what, 53}; }
inline RunFail DeviceIo(const QString& what = "Device I/O error") { return {what, 57}; }
inline RunFail PastEnd(const QString& what = "Input past end of file") { return {what, 62}; }
inline RunFail Denied(const QString& what = "Permission denied") { return {what, 70}; }
inline RunFail PathAccess(const QString& what = "Path/File access error") { return {what, 75}; }
} // namespace rt

// Whole contents of a file; FileNotFound or Denied on failure.
QByteArray ReadFileBytes(const QString& path);

// Hooks the windows install: the presenter (null: boxes answer OK/Yes and are
// only recorded by nobody), the progress sink (null: no display) and the
// event pump the long loops call between exchanges.
void SetPresenter(MsgPresenter* p);
MsgPresenter* Presenter();
MsgResult Box(const QString& body, const QString& title, MsgIcon icon,
              MsgButtons buttons = MsgButtons::Ok);
void SetProgress(ProgressSink* p);
ProgressSink* Progress();
void DoEvents();

// Upper-case hexadecimal without leading zeros.
QString Hex(uint32_t v);

// Lines of a text file split at CR LF, a lone CR or a lone LF.
QStringList SplitLines(const QByteArray& data);

// Working folder: the program's folder, its parent when that ends in "/src";
// tests and the demo may point it elsewhere. Always ends in "/".
QString WorkFolder();
void SetWorkFolder(const QString& folder);

// Per-user settings store, section "Settings" is the caller's business.
std::unique_ptr<QSettings> OpenSettings();
void SetSettingsFile(const QString& file);

} // namespace romburn
