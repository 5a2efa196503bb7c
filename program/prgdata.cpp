/*
 * Drives the program data window, which moves programs between the PC's store and the amplifier
 * one 32-bit word at a time. Command1_Click locks the transfer buttons and starts PrgRead,
 * PrgWrite or PrgCompare, which build on PrgWordRead and PrgWordWrite while SumAdd keeps the
 * running checksum. A read lands in the Work fields of the store and passes to the Comm fields
 * through PrgCommit, so a compare can hold the two sides against each other. Closing during a read
 * sets Unloaded, which makes the read return. Form_Load must run first, as it fetches the command
 * rows and fills the command table.
 */
#include "program/prgdata.h"

#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/waitrule.h"
#include "program/prgedit.h"
#include "program/prglang.h"
#include "program/prgstore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>

namespace ssprog {

namespace {

// Twips to pixels at 15 twips a pixel, rounded to the nearest: 4335 gives (4335 + 7) / 15 = 289.
constexpr int Tw(int t) {
    return (t + 7) / 15;
}
constexpr int kHeightShort = 4335;
constexpr int kHeightList = 6400;
constexpr int kDirWord = 121; // first directory word
constexpr int kSumWord = 125;

// Indexes into Cmd. The order must match the keys in LoadRows: RdWord is row A901, RegCount row
// A906.
enum PrgdataRow { RdWord, WrWord, ArgMin, ArgMax, WrStatus, RegCount };

QByteArray Hex(quint32 v, int digits) {
    return HexFix(qint64(v), digits).toLatin1();
}

bool IsHex8(const QByteArray& t) {
    if (t.size() != 8)
        return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// Matches the whole top byte in place, so the caller masks the word first. Null means that no
// command has this code; otherwise the pointer leads into the table itself, not to a copy.
const PrgCmdRec* CmdOf(quint32 topByte) {
    for (const PrgCmdRec& c : Prg().PrgCmdTbl)
        if (c.Code == topByte)
            return &c;
    return nullptr;
}

// Keyword and argument of a command word; the argument's sign is bit 23.
QString LineOf(const PrgCmdRec& c, quint32 word, bool reg) {
    if (!c.HasArg)
        return c.Keyword;
    const quint32 a = word & 0xFFFFFF;
    // Registers share one number range: 256 is R256, 257 is D1.
    if (reg)
        return a <= 256 ? QStringLiteral("%1(R%2)").arg(c.Keyword).arg(a)
                        : QStringLiteral("%1(D%2)").arg(c.Keyword).arg(a - 256);
    // Extends the 24-bit sign by hand: 0xFFFFFF becomes 16777215 - 16777216 = -1, while 0x7FFFFF
    // stays 8388607.
    const qint64 n = (a & 0x800000) ? qint64(a) - 0x1000000 : qint64(a);
    return QStringLiteral("%1(%2)").arg(c.Keyword).arg(n);
}

void CursorBusy() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
// Pops the whole stack of override cursors, so one call undoes several CursorBusy calls and a
// further call does nothing. PrgCompare and Command1_Click may therefore both free the cursor.
void CursorFree() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace

// Tries the top byte as it stands, then with bit 31 cleared; a match of the second kind is printed
// with a register argument.
QString PrgWordLine(quint32 word) {
    if (const PrgCmdRec* c = CmdOf(word & 0xFF000000))
        return LineOf(*c, word, false);
    if (const PrgCmdRec* c = CmdOf(word & 0x7F000000))
        return LineOf(*c, word, true);
    return QStringLiteral("Damaged!");
}

prgope2_frm::prgope2_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setWindowTitle(QStringLiteral("Program Data"));
    resize(Tw(6600), Tw(kHeightShort));
    Texts = QStringList(101, QString());
    auto label = [this](const QString& name, int x, int y, int w) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setGeometry(Tw(x), Tw(y), Tw(w), Tw(285));
        return l;
    };
    // The captions take 1680 twips; the fields start after them and the
    // file name ends before the buttons.
    for (int k = 0; k < 3; ++k) {
        Label1[size_t(k)] = label(QStringLiteral("Label1(%1)").arg(k), 240, 240 + 420 * k, 1680);
        Label4[size_t(k)] = label(QStringLiteral("Label4(%1)").arg(k), 240 + 1500 * k, 3300, 1400);
    }
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(Tw(1980), Tw(630), Tw(1000), Tw(315));
    Label2 = label(QStringLiteral("Label2"), 1980, 1080, 2700);
    Label2->setFrameShape(QFrame::Panel);
    Label3 = label(QStringLiteral("Label3"), 240, 1560, 1680);
    for (int k = 0; k < 2; ++k) {
        Label5[size_t(k)] = label(QStringLiteral("Label5(%1)").arg(k), 240, 1980 + 420 * k, 1680);
        Text1[size_t(k)] = new QLineEdit(this);
        Text1[size_t(k)]->setObjectName(QStringLiteral("Text1(%1)").arg(k));
        Text1[size_t(k)]->setReadOnly(true);
        Text1[size_t(k)]->setGeometry(Tw(1980), Tw(1980 + 420 * k), Tw(800), Tw(315));
        // Room for its text up to the buttons' column.
        Label6[size_t(k)] = label(QStringLiteral("Label6(%1)").arg(k), 2880, 1980 + 420 * k, 1800);
    }
    for (int k = 0; k < 5; ++k) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(k));
        b->setGeometry(Tw(4800), Tw(180 + 600 * k), Tw(1455), Tw(495));
        connect(b, &QPushButton::clicked, this, platform::Slot([this, k] { Command1_Click(k); }));
        Command1[size_t(k)] = b;
    }
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(Tw(120), Tw(3600), Tw(6300), Tw(1900));
    List1 = new QListWidget(Frame1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(Tw(60), Tw(120), Tw(6180), Tw(1700));
    CmpListShow(false);
    // Closing while the programs are read or compared stops the transfer at
    // its next word (Unloaded); Close only unloads. Writing refuses it.
    platform::ClosesDuringWaits(this);
    platform::ActsDuringWaits(Command1[4]);
}

// The compare list with its frame and headings lies below the window's
// short height: shown, the window grows to hold it; hidden, nothing of it
// is left cut at the lower edge.
void prgope2_frm::CmpListShow(bool on) {
    if (on)
        SetHeight(kHeightList);
    List1->setVisible(on);
    Frame1->setVisible(on);
    for (QLabel* l : Label4)
        l->setVisible(on);
    if (!on)
        SetHeight(kHeightShort);
}

prgope2_frm::~prgope2_frm() {
    // PrgEditors() outlives this window and both callbacks capture this, so they must be dropped
    // here, or a later call would reach a destroyed object.
    PrgWinQt& ed = PrgEditors();
    ed.stepCounts = nullptr;
    ed.fileLabel = nullptr;
    if (PrgWinInstalled() == &ed)
        SetPrgWin(nullptr);
}

bool prgope2_frm::LoadRows() {
    static const char* keys[6] = {"A901", "A902", "A903", "A904", "A905", "A906"};
    for (int k = 0; k < 6; ++k) {
        QByteArray dn;
        // Only rows of this type's block count; a missing one has been reported.
        if (sslink::CmdItemGet(keys[k], Cmd[size_t(k)], dn) != 0)
            return false;
    }
    return true;
}

bool prgope2_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    try {
        sslink::SetFormFont(this, -1);
        PrgClear();
        CmpListShown = 0;
        Unloaded = 0;
        s.ParaBusy[3] = 0;
        Prg().PrgRefreshReq = {0, 0};
        s.PrgRefreshReq = {false, false};
        if (!LoadRows())
            return false;
        if (!sslink::DispTextLoad(Texts, QStringLiteral("A901"), QStringLiteral("AA")))
            return false;
        setWindowTitle(Texts[1]);
        for (int k = 0; k < 3; ++k) {
            Label1[size_t(k)]->setText(Texts[2 + k]);
            Label4[size_t(k)]->setText(Texts[9 + k]);
        }
        for (int k = 0; k < 4; ++k)
            Command1[size_t(k)]->setText(Texts[5 + k]);
        Command1[4]->setText(s.BtnText[3]);
        for (int k = 0; k < 2; ++k) {
            Label6[size_t(k)]->setText(Texts[12 + k]);
            Label5[size_t(k)]->hide();
            Label6[size_t(k)]->hide();
            Text1[size_t(k)]->hide();
        }
        CtrlLock(0);
        PrgWinQt& ed = PrgEditors();
        ed.UnloadAll();
        ed.stepCounts = [this] { StepCountsShow(); };
        ed.fileLabel = [this] { return Label2->text(); };
        SetPrgWin(&ed);
        // Item p - 1 stands for program p, because Command1_Click passes the current index on as
        // the editor index.
        Combo1->clear();
        for (int p = 1; p <= PrgCount; ++p)
            Combo1->addItem(QStringLiteral(" %1").arg(p));
        CmdTblInit();
        Prg().PrgRangeChk = 0;
        Combo1->setCurrentIndex(0);
        Prg().PrgDirty = 0;
        s.UserFilePath.clear();
        if (s.LangName == QLatin1String("US")) {
            QFont f = List1->font();
            f.setPointSize(10);
            List1->setFont(f);
            List1->resize(List1->width(), Tw(1110));
        }
        return true;
    } catch (const std::exception& e) {
        try {
            sslink::MsgShow(QStringLiteral("0039"),
                            QStringLiteral(" ") + QString::fromStdString(e.what()), 48);
        } catch (const std::exception&) {
        }
        return false;
    }
}

void prgope2_frm::Form_Activate() {
    sslink::FileMenuEnable(1);
    // A refresh can be requested in the program state (-1) or in the system state (true); a
    // successful check in an editor sets both.
    const auto& r = Prg().PrgRefreshReq;
    const auto& q = sslink::Sys().PrgRefreshReq;
    if (r[0] == -1 || r[1] == -1 || q[0] || q[1])
        StepCountsShow();
}

void prgope2_frm::Form_Deactivate() {
    sslink::FileMenuEnable(0);
}

void prgope2_frm::StepCountsShow() {
    const int used = PrgStepTotal();
    for (int k = 0; k < 2; ++k) {
        Label5[size_t(k)]->show();
        Label6[size_t(k)]->show();
        Text1[size_t(k)]->show();
    }
    Text1[0]->setText(QString::number(used));
    Text1[1]->setText(QString::number(PrgSlots - used));
}

// Frame height less own height is the MDI decoration, which has to be kept: a 320-pixel frame
// around 289 pixels becomes 320 - 289 + 427 = 458 for the tall layout. Without an MDI frame the
// two heights cancel out.
void prgope2_frm::SetHeight(int twips) {
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    frame->resize(frame->width(), frame->height() - height() + Tw(twips));
}

// Locks (1) or frees (0) read, write and compare; other values are ignored. Close stays enabled,
// as it is the way to stop a running read.
void prgope2_frm::CtrlLock(int on) {
    if (on != 0 && on != 1)
        return;
    for (int k : {0, 1, 3})
        Command1[size_t(k)]->setEnabled(on == 0);
}

// ---- Checksum ----

void prgope2_frm::SumClear() {
    SumHi = 0;
    SumLo = 0;
}

// Adds modulo 2^32 in two 16-bit halves. Bit 31 is taken out first and put back as 0x8000 in the
// high half. With SumLo at 0xFFFF, adding 0x80000001 makes SumLo 0x10000, which wraps to 0 and
// carries, so SumHi grows by 0x8001. The last mask drops the carry out of bit 31.
void prgope2_frm::SumAdd(quint32 word) {
    const bool top = (word & 0x80000000u) != 0;
    word &= 0x7FFFFFFF;
    SumHi += word >> 16;
    SumLo += word & 0xFFFF;
    if (top)
        SumHi += 0x8000;
    if (SumLo > 0xFFFF) {
        SumLo &= 0xFFFF;
        SumHi += 1;
    }
    SumHi &= 0xFFFF;
}

quint32 prgope2_frm::SumGet() const {
    return quint32(SumHi) << 16 | quint32(SumLo);
}

// ---- One word ----

QString prgope2_frm::PrgWordRead(int address) {
    // Returns eight hexadecimal digits, or an empty string when the window was closed, the reply
    // failed its check or it held no word. Callers test Unloaded first, because this early return
    // leaves ReadErr as it was.
    if (Unloaded)
        return QString();
    sslink::SendCmd(Cmd[RdWord], Hex(quint32(address), 2));
    const QByteArray reply = sslink::RecvReply(13);
    ReadErr = 0;
    if (sslink::ChkReply(QString(), reply) != 0) {
        ReadErr = 1;
        return QString();
    }
    const QByteArray w = reply.mid(2, 8);
    if (!IsHex8(w)) {
        // A frame that passed its sum but holds no word.
        sslink::MsgShow(QStringLiteral("0002"), QString(), 16);
        ReadErr = 1;
        return QString();
    }
    return QString::fromLatin1(w);
}

// Sends address and word as one run of ten digits: word 1 at address 121 goes out as 7900000001.
// True only means that the reply passed its check, so PrgWrite reads program words back as well.
bool prgope2_frm::PrgWordWrite(int address, quint32 word) {
    sslink::SendCmd(Cmd[WrWord], Hex(quint32(address), 2) + Hex(word, 8));
    return sslink::ChkReply(QString(), sslink::RecvReply(5)) == 0;
}

QString prgope2_frm::PrgWordText(quint32 word) {
    return PrgWordLine(word) + CrLf;
}

// ---- Argument ranges ----

bool prgope2_frm::ArgRangeRead() {
    // Fetches the lower and upper limit of each command that takes an argument into the command
    // table. The first failure is reported by side and returns false; limits fetched before it
    // stay replaced.
    for (PrgCmdRec& c : Prg().PrgCmdTbl) {
        if (!c.HasArg)
            continue;
        const QByteArray op = Hex(c.Code >> 24, 2);
        for (int side = 0; side < 2; ++side) {
            sslink::SendCmd(Cmd[side == 0 ? ArgMin : ArgMax], op);
            const QByteArray reply = sslink::RecvReply(13);
            // Parsed as unsigned and then turned into a signed number, so FFFFFFFF becomes the
            // limit -1.
            const QByteArray v = reply.mid(2, 8);
            if (sslink::ChkReply(QString(), reply) != 0 || !IsHex8(v)) {
                sslink::MsgShow(side == 0 ? QStringLiteral("9402") : QStringLiteral("9403"),
                                QString(), 16);
                return false;
            }
            (side == 0 ? c.ArgMin : c.ArgMax) = qint32(v.toUInt(nullptr, 16));
        }
    }
    return true;
}

// ---- Write ----

void prgope2_frm::PrgWrite() {
    // Nothing is written until ranges, compilation and size have passed. Then come word 0, the
    // programs, zeros up to the last program word, the directory and finally the checksum. An
    // error before that last step returns at once: words already sent stay in the amplifier, and
    // the sum word is not renewed.
    PrgModState& m = Prg();
    if (!ArgRangeRead())
        return;
    PrgTextCollect();
    // Raised only around the compile loop, so the failing path has to put it back to 0 too.
    m.PrgRangeChk = -1;
    for (int p = 0; p < PrgCount; ++p) {
        if (!PrgCompile(p)) {
            m.PrgRangeChk = 0;
            return;
        }
    }
    m.PrgRangeChk = 0;
    // The programs and their directory must not overlap: refuse before any
    // word is written when they would not fit.
    if (PrgStepTotal() > PrgSlots) {
        sslink::MsgShow(PrgErr::Full, QString(), 48);
        return;
    }

    SumClear();
    if (!PrgWordWrite(0, StopWord))
        return;
    SumAdd(StopWord);
    // Next free address. Programs of 3 words, none and 5 words get the start addresses 1, 0 and 4.
    int next = 1;
    bool mismatch = false;
    for (int p = 0; p < PrgCount; ++p) {
        PrgRec& r = m.PrgStore[size_t(p)];
        if (r.CommWord[0] == StopWord || r.CommWord[0] == 0) {
            // Address 0 marks a program without steps; it takes no program word, not even for its
            // STOP.
            r.StartAdr = 0;
            continue;
        }
        r.StartAdr = next;
        for (int j = 0; j < PrgSlots; ++j) {
            const quint32 w = r.CommWord[size_t(j)];
            if (next > PrgSlots) {
                sslink::MsgShow(PrgErr::Full, QString(), 48);
                return;
            }
            // A step with a register argument is sent only if the amplifier has that register:
            // number 260 is D4, so the D count must be at least 4.
            if (w & RegFlag) {
                const quint32 a = w & 0xFFFFFF;
                const bool d = a > 256;
                const quint32 no = d ? a - 256 : a;
                sslink::SendCmd(Cmd[RegCount], d ? "01" : "00");
                const QByteArray reply = sslink::RecvReply(13);
                if (sslink::ChkReply(QString(), reply) != 0)
                    return;
                if (reply.mid(2, 8).toUInt(nullptr, 16) < no) {
                    sslink::MsgShow(QStringLiteral("9414"), QString(), 48);
                    return;
                }
            }
            if (!PrgWordWrite(next, w))
                return;
            // A failed read-back gives an empty string and so counts as a mismatch too. The
            // transfer goes on; only the final message changes.
            if (PrgWordRead(next) != QString::fromLatin1(Hex(w, 8)))
                mismatch = true;
            ++next;
            SumAdd(w);
            if (w == StopWord)
                break;
        }
    }
    // Clears what longer programs written earlier left behind. Zeros need no SumAdd, as they do
    // not change the sum.
    for (; next <= PrgSlots; ++next)
        if (!PrgWordWrite(next, 0))
            return;
    for (int k = 0; k < 4; ++k) {
        quint32 dir = 0;
        // Shifts in four addresses, the first program ending in the top byte: 1, 0, 4 and 9 give
        // 0x01000409.
        for (int j = 0; j < 4; ++j)
            dir = dir << 8 | quint32(m.PrgStore[size_t(4 * k + j)].StartAdr & 0xFF);
        if (!PrgWordWrite(kDirWord + k, dir))
            return;
        SumAdd(dir);
    }
    if (!PrgWordWrite(kSumWord, SumGet()))
        return;
    PrgWinHost& win = PrgWin();
    // Reached only after the whole transfer. An open editor whose check button was still enabled
    // has it switched off, and PrgDirty is set as after a check there.
    for (int p = 0; p < PrgCount; ++p) {
        PrgCommit(p);
        if (win.IsOpen(p) && win.CheckEnabled(p)) {
            win.SetCheckEnabled(p, false);
            m.PrgDirty = -1;
        }
    }
    sslink::MsgShow(mismatch ? QStringLiteral("9443") : QStringLiteral("9401"), QString(),
                    mismatch ? 48 : 64);
}

// ---- Read ----

void prgope2_frm::PrgRead() {
    // Reads the directory, the programs and then the checksum into the Work fields. A read that
    // breaks off returns before PrgCommit, so the Comm fields keep the programs they had. ReadErr,
    // DirEmpty and SumBad tell PrgCompare how it ended.
    PrgModState& m = Prg();
    SumBad = 0;
    DirEmpty = 0;
    SumClear();
    // Word 0 is not read; the sum takes its STOP for granted.
    SumAdd(StopWord);
    std::array<int, PrgCount> start{};
    bool anyDir = false;
    for (int k = 0; k < 4; ++k) {
        const QString w = PrgWordRead(kDirWord + k);
        // Tested before the empty result, because a closed window also yields an empty string and
        // must end without a message.
        if (Unloaded)
            return;
        if (w.isEmpty()) {
            if (!ReadErr)
                sslink::MsgShow(QStringLiteral("9404"), QString(), 16);
            return;
        }
        const quint32 v = w.toUInt(nullptr, 16);
        SumAdd(v);
        if (v != 0)
            anyDir = true;
        for (int j = 0; j < 4; ++j)
            start[size_t(4 * k + j)] = int((v >> (8 * (3 - j))) & 0xFF);
    }
    for (int p = 0; p < PrgCount; ++p) {
        PrgRec& r = m.PrgStore[size_t(p)];
        r.WorkText.clear();
        r.WorkWord.fill(0);
        r.StartAdr = start[size_t(p)];
        // Counts stored steps apart from the address, since words with a top byte of 00 enter the
        // sum but take no slot.
        int slot = 0;
        // Only words 1 to 120 hold programs, whatever the directory says.
        for (int a = start[size_t(p)], n = 0; a >= 1 && a <= PrgSlots && n < PrgSlots; ++a, ++n) {
            const QString w = PrgWordRead(a);
            if (Unloaded)
                return;
            if (w.isEmpty()) {
                sslink::MsgShow(QStringLiteral("9405"), QString(), 16);
                return;
            }
            const quint32 v = w.toUInt(nullptr, 16);
            SumAdd(v);
            if (w.startsWith(QLatin1String("00")))
                continue;
            r.WorkWord[size_t(slot++)] = v;
            r.WorkText += PrgWordText(v);
            if (v == StopWord)
                break;
        }
        PrgStopAdd(p);
    }
    if (anyDir) {
        const QString w = PrgWordRead(kSumWord);
        if (Unloaded)
            return;
        if (w.isEmpty()) {
            sslink::MsgShow(QStringLiteral("9406"), QString(), 16);
            return;
        }
        if (w.toUInt(nullptr, 16) != SumGet()) {
            SumBad = 1;
            sslink::MsgShow(QStringLiteral("9407"), QString(), 16);
            // A compare only looks: it keeps the PC's programs.
            if (CompareMode != -1)
                PrgClear();
            // The added item gets index PrgCount, which is the index of the reference editor.
            if (Combo1->count() < PrgEditCount)
                Combo1->addItem(QStringLiteral("ref."));
            // The reference editor opens afresh on what was read; the
            // program editors stay, unchecked text and all.
            PrgEditors().Unload(PrgCount);
            PrgEditors().Show(PrgCount);
            return;
        }
        // A compare stops before PrgCommit, so that CommWord still holds the PC's words beside the
        // amplifier's in WorkWord.
        if (CompareMode == -1)
            return;
    } else {
        DirEmpty = 1;
        if (CompareMode == -1) {
            sslink::MsgShow(QStringLiteral("9411"), QString(), 64);
            return;
        }
    }
    PrgWinHost& win = PrgWin();
    for (int p = 0; p < PrgCount; ++p) {
        // SetText shows CommText, so the commit comes first. Filling the box raises textChanged,
        // which enables the check button, so that button is switched off last.
        PrgCommit(p);
        if (win.IsOpen(p)) {
            win.SetText(p, m.PrgStore[size_t(p)].CommText);
            win.SetCheckEnabled(p, false);
        }
    }
    sslink::MsgShow(DirEmpty ? QStringLiteral("9411") : QStringLiteral("9408"), QString(), 64);
}

// ---- Compare ----

void prgope2_frm::PrgCompare() {
    PrgModState& m = Prg();
    bool any = false;
    for (const PrgRec& r : m.PrgStore)
        if (r.CommWord[0] != StopWord && r.CommWord[0] != 0)
            any = true;
    if (!any) {
        sslink::MsgShow(QStringLiteral("0011"), QString(), 48);
        CursorFree();
        return;
    }
    CompareMode = -1;
    PrgRead();
    // After any of these results the Work fields are no basis for a comparison, so nothing is
    // listed.
    if (ReadErr || DirEmpty || Unloaded || SumBad)
        return;
    int added = 0;
    for (int p = 0; p < PrgCount; ++p) {
        const PrgRec& r = m.PrgStore[size_t(p)];
        for (int j = 0; j < PrgSlots; ++j) {
            const quint32 cw = r.CommWord[size_t(j)];
            if (cw == r.WorkWord[size_t(j)])
                continue;
            const QString step =
                j + 1 < 10 ? QString(12, u' ') + QString::number(j + 1) + QString(12, u' ')
                           : QString(11, u' ') + QString::number(j + 1) + QString(13, u' ');
            QString cmd;
            if (cw != 0) {
                const PrgCmdRec* c = CmdOf(cw & 0x7F000000);
                cmd = c ? LineOf(*c, cw, (cw & RegFlag) != 0) : QStringLiteral("Damaged!");
            }
            List1->addItem(QString::number(p + 1) + step + cmd);
            ++added;
            if (!CmpListShown) {
                CmpListShow(true);
                CmpListShown = 1;
            }
            // The PC program ends at its STOP. If the amplifier's program is longer, this gives
            // one entry for the STOP instead of one for each extra step.
            if (cw == StopWord)
                break;
        }
    }
    if (added == 0) {
        sslink::MsgShow(QStringLiteral("9410"), QString(), 48);
        CursorFree();
    }
}

// ---- Buttons ----

void prgope2_frm::Command1_Click(int index) {
    sslink::SysState& s = sslink::Sys();
    switch (index) {
    case 0:
        CtrlLock(1);
        CursorBusy();
        CompareMode = 0;
        PrgRead();
        CursorFree();
        // The window has been closed during the read, so its controls are left alone.
        if (Unloaded)
            return;
        sslink::LabelClear(Label2);
        Prg().PgfPath.clear();
        StepCountsShow();
        CtrlLock(0);
        sslink::FocusIfInFront(this);
        break;
    case 1: {
        CursorBusy();
        sslink::SendCmd(Cmd[WrStatus], "00");
        const QByteArray reply = sslink::RecvReply(13);
        if (Unloaded || sslink::ChkReply(QString(), reply) != 0) {
            CursorFree();
            return;
        }
        // Character 9 is the last digit of the reply's eight data digits; a 1 there refuses the
        // write.
        if (reply.mid(9, 1) == "1") {
            CursorFree();
            sslink::MsgShow(QStringLiteral("9415"), QString(), 48);
            return;
        }
        CursorFree();
        if (PrgWriteAsk() == 2)
            return;
        CursorBusy();
        CtrlLock(1);
        // While this is 1, closeEvent refuses to close, so closing the window cannot cut the write
        // off between two words.
        s.ParaBusy[3] = 1;
        PrgWrite();
        s.ParaBusy[3] = 0;
        CursorFree();
        CtrlLock(0);
        sslink::FocusIfInFront(this);
        break;
    }
    case 2:
        PrgEditors().Show(Combo1->currentIndex());
        break;
    case 3:
        CursorBusy();
        if (CmpListShown == 1) {
            List1->clear();
            CmpListShow(false);
            CmpListShown = 0;
        } else {
            CtrlLock(1);
            CompareMode = -1;
            PrgCompare();
        }
        CursorFree();
        if (!Unloaded)
            CtrlLock(0);
        break;
    case 4:
        close();
        break;
    default:
        break;
    }
}

void prgope2_frm::QueryUnload(int& cancel) {
    if (sslink::Sys().ParaBusy[3] != 1 && PrgSaveAsk() == 2)
        cancel = -1;
}

void prgope2_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // A running write refuses the close before any question is asked. Only an accepted close
        // sets Unloaded, which ends a running PrgRead at its next test.
        if (sslink::Sys().ParaBusy[3] == 1) {
            sslink::MsgShow(QStringLiteral("9602"), QString(), 48);
            e->ignore();
            return;
        }
        if (!TakeQueryDone() && PrgSaveAsk() == 2) {
            e->ignore();
            return;
        }
        Unloaded = 1;
        PrgEditors().UnloadAll();
        Prg().PgfPath.clear();
        sslink::FileMenuEnable(0);
        e->accept();
    });
}

} // namespace ssprog
