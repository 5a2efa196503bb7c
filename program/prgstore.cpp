#include "program/prgstore.h"

#include "link/checks.h"
#include "link/globals.h"
#include "link/messages.h"
#include "platform/filedialog.h"
#include "platform/filesave.h"
#include "program/prglang.h"
#include "program/prgwindows.h"

#include <QRegularExpression>

#include <functional>
#include <vector>

namespace ssprog {

namespace {

// A program file holds at most 16 x 120 short lines; anything far beyond
// that is not one, and is refused before it is read into memory.
constexpr qint64 PgfMaxBytes = 1 << 20;

PgfSaveDialogFn g_saveDialog;

bool PgfWrite();

// The File menu's save dialog for program files, its overwrite question
// included.
std::optional<QString> StandardSaveDialog() {
    platform::FileDialogRequest r;
    r.save = true;
    r.filter = QStringLiteral("*.pgf|*.pgf|All File|*.*");
    r.defaultExt = QStringLiteral("pgf");
    r.replaceOk = sslink::AskReplace;
    r.refused = sslink::SaveNameRefused;
    const QString path = platform::FileDialogShow(r);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// Ends the words with STOP the way PrgStopAdd does; true when a STOP was
// added after other steps.
bool StopAddWords(StepWords& w) {
    if (w[0] == 0) {
        w[0] = StopWord;
        return false;
    }
    for (int k = 1; k < PrgSlots; ++k) {
        if (w[size_t(k - 1)] == StopWord)
            return false;
        if (w[size_t(k)] == 0) {
            w[size_t(k)] = StopWord;
            return true;
        }
    }
    return false;
}

// Lines of a file: a line ends at CR, CR LF or LF (files edited on this
// system end their lines with LF alone); a last line without end counts.
QStringList FileLines(const QByteArray& bytes) {
    QStringList lines;
    QByteArray cur;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(QString::fromLatin1(cur));
            cur.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            cur.append(c);
        }
    }
    if (!cur.isEmpty())
        lines.append(QString::fromLatin1(cur));
    return lines;
}

void FileError(int style, int errNo, const QString& reason) {
    // The text ends in a colon: the appended part starts with a blank.
    sslink::MsgShow("0012",
                    QStringLiteral(" '%1' (%2: %3)").arg(sslink::Sys().UserFilePath).arg(errNo).arg(reason),
                    style);
}

// Window changes made while a file is read, kept back until the read has
// succeeded: a failed read leaves the editors as they were.
class Deferred : public PrgWinHost {
  public:
    explicit Deferred(PrgWinHost& real) : real_(real) {}
    void Replay() {
        for (auto& op : ops_)
            op(real_);
    }
    bool IsOpen(int p) const override {
        return real_.IsOpen(p) || (p >= 0 && p < PrgEditCount && opened_[size_t(p)]);
    }
    void Open(int p) override {
        if (p >= 0 && p < PrgEditCount)
            opened_[size_t(p)] = true;
        Add([p](PrgWinHost& h) { h.Open(p); });
    }
    void ErrListClear(int p) override {
        Add([p](PrgWinHost& h) { h.ErrListClear(p); });
    }
    void ErrListAdd(int p, const QString& e) override {
        Add([p, e](PrgWinHost& h) { h.ErrListAdd(p, e); });
    }
    bool CheckEnabled(int p) const override { return real_.CheckEnabled(p); }
    void SetCheckEnabled(int p, bool on) override {
        Add([p, on](PrgWinHost& h) { h.SetCheckEnabled(p, on); });
    }
    QString Text(int p) const override { return real_.Text(p); }
    void SetText(int p, const QString& t) override {
        Add([p, t](PrgWinHost& h) { h.SetText(p, t); });
    }
    void ErrListShow(int p) override {
        Add([p](PrgWinHost& h) { h.ErrListShow(p); });
    }
    void LineNoShow(int p) override {
        Add([p](PrgWinHost& h) { h.LineNoShow(p); });
    }
    void StepCountsShow() override {
        Add([](PrgWinHost& h) { h.StepCountsShow(); });
    }
    QString FileLabel() const override { return real_.FileLabel(); }

  private:
    void Add(std::function<void(PrgWinHost&)> op) { ops_.push_back(std::move(op)); }
    PrgWinHost& real_;
    std::vector<std::function<void(PrgWinHost&)>> ops_;
    std::array<bool, PrgEditCount> opened_{};
};

// Installs a host for the lifetime of the guard.
class HostSwap {
  public:
    HostSwap(PrgWinHost& now, PrgWinHost* before) : before_(before) { SetPrgWin(&now); }
    ~HostSwap() { SetPrgWin(before_); }

  private:
    PrgWinHost* before_;
};

void ShowErrors(int p, PrgWinHost& w) {
    w.SetText(p, Prg().PrgStore[size_t(p)].WorkText);
    w.SetCheckEnabled(p, false);
    w.ErrListShow(p);
}

} // namespace

void SetPgfSaveDialog(PgfSaveDialogFn fn) {
    g_saveDialog = std::move(fn);
}

void PrgStopAdd(int p) {
    if (p < 0 || p >= PrgCount)
        return;
    PrgRec& r = Prg().PrgStore[size_t(p)];
    if (r.WorkWord[0] == 0) {
        r.WorkWord[0] = StopWord;
        r.WorkText = QStringLiteral("STOP") + CrLf;
        return;
    }
    if (StopAddWords(r.WorkWord)) {
        if (!r.WorkText.endsWith(CrLf))
            r.WorkText += CrLf;
        r.WorkText += QStringLiteral("STOP") + CrLf;
    }
}

void PrgCommit(int p) {
    if (p < 0 || p >= PrgCount)
        return;
    PrgRec& r = Prg().PrgStore[size_t(p)];
    r.CommText = r.WorkText;
    r.CommWord = r.WorkWord;
}

void PrgClear() {
    for (PrgRec& r : Prg().PrgStore) {
        r.CommText = QStringLiteral("STOP") + CrLf;
        r.CommWord.fill(0);
        r.CommWord[0] = StopWord;
    }
}

void PrgTextCollect() {
    for (int p = 0; p < PrgCount; ++p) {
        PrgRec& r = Prg().PrgStore[size_t(p)];
        r.WorkText = r.CommText;
        if (PrgWin().IsOpen(p) && PrgWin().CheckEnabled(p))
            r.WorkText = PrgWin().Text(p);
        if (!r.WorkText.endsWith(CrLf))
            r.WorkText += CrLf;
    }
}

int PrgDirtyChk() {
    if (Prg().PrgDirty)
        return -1;
    for (int p = 0; p < PrgCount; ++p)
        if (PrgWin().IsOpen(p) && PrgWin().CheckEnabled(p))
            return -1;
    return 0;
}

int PrgSaveAsk() {
    if (!PrgDirtyChk())
        return 7;
    const int a = sslink::MsgShow("9400", QString(), 35);
    if (a != 6)
        return a;
    QString& path = sslink::Sys().UserFilePath;
    const QString before = path;
    if (path.isEmpty()) {
        const std::optional<QString> chosen = g_saveDialog ? g_saveDialog() : StandardSaveDialog();
        if (!chosen)
            return 2;
        if (chosen->isEmpty())
            return 0;
        path = *chosen;
    }
    // A failed save keeps no path it did not write to.
    if (!PgfFileSave())
        path = before;
    return PrgDirtyChk() ? 2 : 6;
}

int PrgWriteAsk() {
    return sslink::MsgShow("9409", QString(), 49);
}

bool PgfFileSave() {
    // A refused or failed save leaves the store as it was, working copies
    // included.
    const auto before = Prg().PrgStore;
    const bool ok = PgfWrite();
    if (!ok)
        Prg().PrgStore = before;
    return ok;
}

namespace {

bool PgfWrite() {
    PrgTextCollect();
    std::array<bool, PrgCount> unchecked{}, stopAdded{};
    QByteArray bytes;
    for (int p = 0; p < PrgCount; ++p) {
        PrgRec& r = Prg().PrgStore[size_t(p)];
        unchecked[size_t(p)] = PrgWin().IsOpen(p) && PrgWin().CheckEnabled(p);
        // A text is never changed on its way to the file.
        if (!sslink::SingleByteText(r.WorkText)) {
            static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
            for (const QString& line : r.WorkText.split(lineEnd))
                if (!sslink::SingleByteText(line)) {
                    sslink::FileTextRefused(line);
                    return false;
                }
        }
        // The file must read back as the same programs, and the reader ends
        // a program at its first STOP line: a text without one gets its STOP
        // here, and one with a command after it is refused (the reader would
        // make that command the start of the next program).
        const QStringList lines = FileLines(r.WorkText.toLatin1());
        qsizetype stop = 0;
        while (stop < lines.size() && LineKeyword(lines[stop]) != QLatin1String("STOP"))
            ++stop;
        auto refuse = [p](const QString& number, const QString& line) {
            sslink::MsgShow(number, QStringLiteral(" (Program No.%1: %2)").arg(p + 1).arg(line),
                            16);
            return false;
        };
        for (qsizetype i = stop + 1; i < lines.size(); ++i)
            if (!IsBlank(lines[i]))
                return refuse(PrgErr::AfterStop, lines[i]);
        // Nor would the reader take more command lines than a program has
        // step slots.
        int commands = 1; // its STOP line, found or added
        for (qsizetype i = 0; i < stop; ++i)
            if (!IsBlank(lines[i]) && ++commands > PrgSlots)
                return refuse(PrgErr::Full, lines[i]);
        if (stop == lines.size()) {
            r.WorkText += QStringLiteral("STOP") + CrLf;
            StopAddWords(r.WorkWord);
            stopAdded[size_t(p)] = true;
        }
        bytes += r.WorkText.toLatin1();
    }
    const platform::FileResult saved = platform::SaveFile(sslink::Sys().UserFilePath, bytes);
    if (!saved.Ok()) {
        FileError(16, saved.number, saved.text);
        return false;
    }
    Prg().PrgDirty = 0;
    for (int p = 0; p < PrgCount; ++p) {
        PrgRec& r = Prg().PrgStore[size_t(p)];
        // An unchecked text is saved and committed as the user typed it
        // (with its STOP line added when it had none), with the working
        // words as they stand (its last compile or read).
        // Any other program keeps its committed words: a compare may have
        // left the amplifier's words in its working copy.
        if (!unchecked[size_t(p)])
            r.WorkWord = r.CommWord;
        PrgCommit(p);
        if (PrgWin().IsOpen(p) && stopAdded[size_t(p)])
            PrgWin().SetText(p, r.CommText); // the editor shows what was saved
        if (PrgWin().IsOpen(p))
            PrgWin().SetCheckEnabled(p, false);
    }
    return true;
}

} // namespace

void PgfFileOpen() {
    PrgModState& m = Prg();
    const QString path = sslink::Sys().UserFilePath;
    QByteArray bytes;
    const platform::FileResult read = platform::ReadWhole(path, PgfMaxBytes, bytes);
    if (!read.Ok()) {
        FileError(0, read.number, read.text);
        return;
    }

    PrgWinHost& real = PrgWin();
    Deferred win(real);
    const auto before = m.PrgStore;
    const int savedRange = m.PrgRangeChk;
    // What is wrong with the file, and on which of its lines.
    QString failWhy;
    {
        HostSwap swap(win, PrgWinInstalled());
        m.PrgRangeChk = 0;
        int p = 0, j = 0;
        bool shown = false;
        ChkStateInit(0);
        for (PrgRec& r : m.PrgStore) {
            r.WorkText.clear();
            r.WorkWord.fill(0);
        }
        int lineNo = 0;
        for (const QString& line : FileLines(bytes)) {
            ++lineNo;
            ChkStateRec& s = m.ChkState;
            if (s.ChkAbort) {
                s.ChkOk = 0;
                break;
            }
            if (s.StopSeen) {
                if (s.ChkOk == 0)
                    ShowErrors(p, win);
                if (p + 1 == PrgCount) {
                    shown = true;
                    break;
                }
                ++p;
                j = 0;
                ChkStateInit(p);
            }
            ++m.ChkState.ChkLineNo;
            PrgRec& r = m.PrgStore[size_t(p)];
            r.WorkText += line + CrLf;
            if (IsBlank(line))
                continue;
            const quint32 w = PrgLineChk(p, line);
            if (m.ChkState.NumTooBig) {
                failWhy = QStringLiteral("Line %1: a number beyond 32 bits in \"%2\"")
                              .arg(lineNo)
                              .arg(line);
                break;
            }
            if (w == 0) {
                m.ChkState.ChkOk = 0;
                continue;
            }
            if (j >= PrgSlots) {
                failWhy = QStringLiteral("Line %1: more than %2 steps in program %3")
                              .arg(lineNo)
                              .arg(PrgSlots)
                              .arg(p + 1);
                break;
            }
            r.WorkWord[size_t(j++)] = w;
        }
        if (failWhy.isEmpty() && !shown && m.ChkState.ChkOk == 0)
            ShowErrors(p, win);
        m.PrgRangeChk = savedRange;
    }
    if (!failWhy.isEmpty()) {
        // Nothing of a failed read reaches the store or the windows; the
        // file, read whole, is at fault, not the reading.
        m.PrgStore = before;
        sslink::FileDamagedShow(failWhy, path, 0);
        return;
    }
    win.Replay();
    m.PgfPath = path;
    for (int p = 0; p < PrgCount; ++p) {
        PrgStopAdd(p);
        PrgCommit(p);
        if (real.IsOpen(p)) {
            real.SetText(p, m.PrgStore[size_t(p)].WorkText);
            real.SetCheckEnabled(p, false);
        }
    }
    m.PrgDirty = 0;
    real.StepCountsShow();
}

} // namespace ssprog
