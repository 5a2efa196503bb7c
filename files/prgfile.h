#pragma once
// Test-operation programs ("*.prg"): one command per line, checked and
// translated into the command list that program operation runs. The
// routines fill program operation's list and the shared program state;
// they send nothing to the amplifier.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QListWidget;
class QPlainTextEdit;

namespace ssfiles {

constexpr int kPrgMaxCmds = 300;
constexpr int kPrgOpeRows = 15;

// The program program operation runs, shared by its window, its editor and
// the file routines.
struct PrgState {
    // Command rows of group "04" as "CC DD"; program operation fills them at
    // its load. Rows 2 (STC), 3 (SPN) and 5 (MOV) translate command lines.
    std::array<QByteArray, kPrgOpeRows> PrgOpeCmd{};
    std::array<QString, kPrgMaxCmds + 1> PrgCmdList{};
    int PrgCmdCount = 0;
    double PrgTimes = 1.0; // passes
    int PrgTimesFlag = 0;  // 1: the program's first line is TIMES(n), list entry 0
    int PrgChanged = 0;    // 1: edited in the editor and not saved since
    void Reset() { *this = PrgState(); }
};
PrgState& Prg();

// Where a program text comes from: a file, or the editor, whose check reads
// values as real numbers (a file's as the whole numbers the loader reads).
enum class PrgSource { File, Editor };

// The outcome of checking a whole program text.
struct PrgCheck {
    QString msg;    // "" when every line was accepted; else "0015", "0023", "0035" or "0039"
    QString extra;  // what the message appends: the line, or the run-time error number
    QString reason; // of a run-time error: what in the line caused it
    int line = 0;   // of a refusal: the line's place among `lines` (from 1)
    QStringList list;          // the accepted lines as shown and saved, TIMES included
    std::vector<QString> cmds; // translated commands
    double times = 1.0;
    int timesFlag = 0;
    bool Ok() const { return msg.isEmpty(); }
};

// Checks and translates `lines` (as read or typed; empty lines are skipped)
// with the command rows `rows`.
PrgCheck PrgCompile(const QStringList& lines, PrgSource src,
                    const std::array<QByteArray, kPrgOpeRows>& rows);

// The lines of a program file: ended by CR LF, CR or LF; a last line end
// starts no further line. Bytes are single-byte characters.
QStringList PrgFileLines(const QByteArray& bytes);
// The lines of the editor's text: the text up to each line end; a text that
// does not end with one gets one appended first (in `text`), and what
// follows the last line end is not read.
QStringList PrgTextLines(QString& text);

// Puts an accepted program into the shared state and `list`.
void PrgApply(const PrgCheck& c, QListWidget* list);

// Loads the file at `UserFilePath` into `list` and the shared state. A file
// that cannot be read, or with any line refused, shows its message and
// changes nothing: false.
bool PrgFileLoad(QListWidget* list);
// Checks the text of `text` into `list` and the shared state: 0 when it was
// taken; otherwise the button of the message shown ("0015", "0023",
// "0035"), and the program stays as it was.
int PrgTextChk(QPlainTextEdit* text, QListWidget* list);
// Writes the items of `list` to `UserFilePath`, one line each ended by
// CR LF, through the one save routine. True when written (`PrgChanged`
// becomes 0); false after "0012" or "0039" (the old file stays whole).
bool PrgFileSave(const QListWidget* list);
// Prints `label1` and `label4` (the file) as a heading, a rule and the
// items of `list`. RunError 482 on a printer failure.
void PrgPrint(const QString& label1, const QString& label4, const QListWidget* list);

} // namespace ssfiles
