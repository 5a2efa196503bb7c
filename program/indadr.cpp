/*
 * Drives a window that reads, edits and writes eight amplifier registers, four of kind R and four
 * of kind D. Form_Load fills the captions and the command rows in RegCmd, then runs RegRead; the
 * buttons run RegRead, RegWrite or close. Both transfers go through Ex, which picks a row of
 * RegCmd, so that table must be complete before either runs. The state of the radio buttons lives
 * in the shared system state: a complete write stores it there and a complete read restores it.
 * The event filter checks typed values early, but RegWrite checks them all again before it sends.
 */
#include "program/indadr.h"

#include "link/checks.h"
#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/entryleft.h"
#include "program/prgedit.h"
#include "program/prglang.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace ssprog {

namespace {

// Rows the command group must have: Ex reaches as far as row 5 (WriteD), which is index 4 of
// RegCmd.
constexpr int kRows = 5;
constexpr qint64 kRegMax = 999999;
// Characters that can be typed into a value box; a value read from the
// amplifier is shown whole, however long.
constexpr int kTypedMax = 9;

// Row numbers counted from 1; Ex subtracts one to index RegCmd, so ReadR uses RegCmd[1]. This code
// sends nothing from row 1.
enum Row { ReadR = 2, ReadD = 3, WriteR = 4, WriteD = 5 };

// A register value typed: a signed digit string from -999999 to 999999.
bool ValueOk(const QString& t, qint64& v) {
    if (t.isEmpty() || sslink::ChkSignedDigits(t, int(t.size())) != 0)
        return false;
    // The digit check leaves the range open, so it is tested after the conversion: 1000000 passes
    // as digits and is refused here. Use `v` only when the result is true.
    bool ok = false;
    v = t.toLongLong(&ok);
    return ok && v >= -kRegMax && v <= kRegMax;
}

// The eight data characters of a read reply as a signed 32-bit number.
QString ReplyValue(const QByteArray& reply) {
    // The first two characters of the reply are skipped. Anything but eight characters that parse
    // as hexadecimal throws, so a short reply never shows up as a zero.
    const QByteArray d = reply.mid(2, 8);
    bool ok = d.size() == 8;
    const quint32 v = ok ? d.toUInt(&ok, 16) : 0;
    if (!ok)
        throw sslink::RunError(sslink::ErrBadFileFormat, QStringLiteral("Invalid register value"));
    // The cast brings back the sign: FFFFFFFF is 4294967295 unsigned and becomes -1, while
    // 0000000A stays 10.
    return QString::number(qint32(v));
}

} // namespace

// Builds the controls with fixed places and names; the captions come later, in Form_Load. Index k
// stands for register k + 1 in both sets of value boxes, and RegRead and RegWrite rely on that.
indadr_frm::indadr_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setWindowTitle(QStringLiteral("Indirect Registers"));
    resize(546, 290);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(10, 8, 332, 272);
    for (int k = 0; k < 4; ++k) {
        auto* f = new QGroupBox(Frame1);
        f->setObjectName(QStringLiteral("Frame2(%1)").arg(k));
        // Four frames at a step of 61 fill the outer frame: the last starts at 22 + 183 = 205 and
        // ends at 261, inside the height of 272.
        f->setGeometry(10, 22 + 61 * k, 312, 56);
        Frame2[size_t(k)] = f;
        auto* t = new QLineEdit(f);
        t->setObjectName(QStringLiteral("txtRegValR(%1)").arg(k));
        t->setGeometry(10, 22, 96, 24);
        // The R and the D boxes both report to eventFilter, which is what checks a value on Enter
        // or when the box is left.
        t->installEventFilter(this);
        txtRegValR[size_t(k)] = t;
        for (int j = 0; j < 2; ++j) {
            // The frame is the parent of its two buttons, and Qt makes radio buttons with one
            // parent exclude each other, so each R register has its own choice. The pair of frame
            // k is 2k and 2k + 1: frame 2 holds buttons 4 and 5.
            auto* o = new QRadioButton(f);
            o->setObjectName(QStringLiteral("Option1(%1)").arg(2 * k + j));
            o->setGeometry(j == 0 ? 114 : 200, 24, j == 0 ? 84 : 106, 20);
            Option1[size_t(2 * k + j)] = o;
        }
    }
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(356, 14, 180, 14);
    for (int k = 0; k < 4; ++k) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label1(%1)").arg(k));
        l->setGeometry(356, 34 + 36 * k, 44, 24);
        Label1[size_t(k)] = l;
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("txtRegValD(%1)").arg(k));
        t->setGeometry(404, 34 + 36 * k, 130, 24);
        t->installEventFilter(this);
        txtRegValD[size_t(k)] = t;
    }
    for (int k = 0; k < 3; ++k) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label3(%1)").arg(k));
        l->setGeometry(356, 182 + 4 * k, 10, 2);
        Label3[size_t(k)] = l;
    }
    for (int k = 0; k < 3; ++k) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(k));
        connect(b, &QPushButton::clicked, this, platform::Slot([this, k] { Command1_Click(k); }));
        Command1[size_t(k)] = b;
    }
    Command1[0]->setGeometry(356, 206, 86, 30);
    Command1[1]->setGeometry(448, 206, 86, 30);
    Command1[2]->setGeometry(448, 246, 86, 30);
}

indadr_frm::~indadr_frm() = default;

// False means the texts could not be loaded. A fault in the command table or an exception caught
// here returns true with LoadFailed set instead, and Form_Activate then closes the window.
bool indadr_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    LoadFailed = 0;
    sslink::SetFormFont(this, -1);
    try {
        Texts = QStringList(20, QString());
        if (!sslink::DispTextLoad(Texts, QStringLiteral("AB01"), QStringLiteral("AC")))
            return false;
        setWindowTitle(Texts[1]);
        Frame2[0]->setTitle(Texts[2]);
        Frame2[1]->setTitle(Texts[3]);
        Frame2[2]->setTitle(Texts[11]);
        Frame2[3]->setTitle(Texts[12]);
        Label1[0]->setText(Texts[4]);
        Label1[1]->setText(Texts[5]);
        Label1[2]->setText(Texts[13]);
        Label1[3]->setText(Texts[14]);
        Frame1->setTitle(Texts[6]);
        for (int k = 0; k < 4; ++k) {
            Option1[size_t(2 * k)]->setText(Texts[7]);
            Option1[size_t(2 * k + 1)]->setText(Texts[8]);
        }
        Command1[0]->setText(Texts[9]);
        Command1[1]->setText(Texts[10]);
        Command1[2]->setText(s.BtnText[3]);
        RegCmd.clear();
        if (sslink::CmdGroupRead("AB", kRows, sslink::CmdGroupReq::Rows(), RegCmd) != 0) {
            LoadFailed = 1; // the table's fault has been shown
            return true;
        }
        // Ex indexes RegCmd without a check of its own, so a short table has to be stopped here,
        // before RegRead.
        if (int(RegCmd.size()) < kRows)
            throw sslink::RunError(
                sslink::ErrSubscript,
                QStringLiteral("Command group AB has %1 rows").arg(RegCmd.size()));
    } catch (const std::exception& e) {
        try {
            sslink::MsgShow(QStringLiteral("0039"),
                            QStringLiteral(" ") + QString::fromUtf8(e.what()), 48);
        } catch (const std::exception&) {
        }
        LoadFailed = 1;
        return true;
    }
    // Reached only with a full command table. RegRead reports its own errors, so a failed first
    // read still leaves the window loaded and usable.
    RegRead();
    return true;
}

// An activation that comes while the load runs is held by FormLoading until the load ends, so
// LoadFailed is settled by the time it is read here.
void indadr_frm::Form_Activate() {
    if (LoadFailed == 1)
        close();
}

// One exchange: the first two characters of the row are the command, `data` follows, and `len` is
// the reply length asked for. A reply that fails its check gives false, with the raw reply still
// in `reply` for the caller's label; an exception passes through to the caller.
bool indadr_frm::Ex(int row, const QByteArray& data, int len, QByteArray& reply) {
    sslink::SendCmd(RegCmd[size_t(row - 1)].left(2), data);
    reply = sslink::RecvReply(len);
    return sslink::ChkReply(QString(), reply) == 0;
}

// The hourglass while a read or a write runs.
void indadr_frm::WaitPointer(bool on) {
    // Qt stacks override cursors, so each call with true needs its own call with false, or the
    // hourglass stays.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Reads R1 to R4, then D1 to D4, and stops at the first bad reply. Boxes filled before that keep
// their new values and the rest keep their old text.
void indadr_frm::RegRead() {
    sslink::SysState& s = sslink::Sys();
    WaitPointer(true);
    QString label;
    try {
        bool ok = true;
        for (int d = 0; d < 2 && ok; ++d) {
            for (int n = 1; n <= 4; ++n) {
                // Kept outside the try so that the message for an exception can name the register
                // under way, with the reply if one had come.
                label = QStringLiteral("%1%2: ").arg(d ? 'D' : 'R').arg(n);
                QByteArray r;
                const bool good = Ex(d ? ReadD : ReadR, "0" + QByteArray::number(n), 13, r);
                label += QString::fromLatin1(r);
                if (!good) {
                    ok = false;
                    break;
                }
                (d ? txtRegValD : txtRegValR)[size_t(n - 1)]->setText(ReplyValue(r));
            }
        }
        // The replies are not used for the options; these come from the last complete write. Qt
        // does not let the checked button of a pair be unchecked directly, so a pair stored as two
        // zeros leaves the present choice alone.
        if (ok)
            for (int k = 0; k < 8; ++k)
                Option1[size_t(k)]->setChecked(s.RegOptState[size_t(k)] != 0);
    } catch (const std::exception&) {
        try {
            sslink::MsgShow(QStringLiteral("9412"), label, 48);
        } catch (const std::exception&) {
        }
    }
    WaitPointer(false);
}

// Works in three passes: collect the entries, check them all, then write and read back one at a
// time. A failure in the last pass stops it there: registers already written keep their new
// values, and the stored options stay as they were.
void indadr_frm::RegWrite() {
    sslink::SysState& s = sslink::Sys();
    WaitPointer(true);
    struct Entry {
        char kind;
        int n;
        QLineEdit* box;
        QString text;
        qint64 value = 0;
    };
    std::vector<Entry> entries;
    // The D registers come first in the list, so they are checked and sent before the R registers.
    for (int n = 1; n <= 4; ++n)
        entries.push_back(
            {'D', n, txtRegValD[size_t(n - 1)], txtRegValD[size_t(n - 1)]->text().trimmed()});
    for (int n = 1; n <= 4; ++n)
        entries.push_back(
            {'R', n, txtRegValR[size_t(n - 1)], txtRegValR[size_t(n - 1)]->text().trimmed()});
    if (std::all_of(entries.begin(), entries.end(),
                    [](const Entry& e) { return e.text.isEmpty(); })) {
        // The hourglass is taken off before each message, since the person has to answer it.
        WaitPointer(false);
        sslink::MsgShow(QStringLiteral("0014"), QString(), 48);
        txtRegValD[0]->setFocus();
        return;
    }
    // Nothing goes out before every entry has passed.
    for (Entry& e : entries) {
        // A blank box means its register is left alone. For the others, ValueOk also stores the
        // number in e.value, which the sending pass uses.
        if (e.text.isEmpty() || ValueOk(e.text, e.value))
            continue;
        WaitPointer(false);
        sslink::MsgShow(QStringLiteral("0029"),
                        QStringLiteral("%1%2: %3").arg(e.kind).arg(e.n).arg(e.text), 48);
        EditSelAll(e.box);
        e.box->setFocus();
        return;
    }
    QString label;
    try {
        for (const Entry& e : entries) {
            if (e.text.isEmpty())
                continue;
            const bool r = e.kind == 'R';
            const QByteArray no = "0" + QByteArray::number(e.n);
            QByteArray data = no;
            // R data is the number, an option part and the value: R2 with button 2 checked starts
            // with "02" and "30", otherwise with "02" and "00". D data has no option part, and its
            // value is asked for in 8 places instead of 6.
            if (r)
                data += (Option1[size_t(2 * (e.n - 1))]->isChecked() ? "30" : "00") +
                        HexFix(e.value, 6).toLatin1();
            else
                data += HexFix(e.value, 8).toLatin1();
            label = QStringLiteral("%1%2: ").arg(e.kind).arg(e.n) + QString::fromLatin1(data);
            QByteArray reply;
            if (!Ex(r ? WriteR : WriteD, data, 5, reply)) {
                WaitPointer(false);
                return;
            }
            label = QStringLiteral("%1%2: ").arg(e.kind).arg(e.n);
            const bool good = Ex(r ? ReadR : ReadD, no, 13, reply);
            label += QString::fromLatin1(reply);
            if (!good) {
                WaitPointer(false);
                return;
            }
            // Both sides are numbers turned back into text, so the way the value was typed, such
            // as with leading zeros, cannot count as a difference.
            if (ReplyValue(reply) != QString::number(e.value)) {
                WaitPointer(false);
                sslink::MsgShow(QStringLiteral("0008"), QString(), 48);
                return;
            }
        }
        // Stored only after every entry has been read back correctly. Checked is kept as -1, and
        // RegRead takes any nonzero value as checked.
        for (int k = 0; k < 8; ++k)
            s.RegOptState[size_t(k)] = Option1[size_t(k)]->isChecked() ? -1 : 0;
        WaitPointer(false);
        sslink::MsgShow(QStringLiteral("9413"), QString(), 64);
    } catch (const std::exception&) {
        WaitPointer(false);
        try {
            sslink::MsgShow(QStringLiteral("9412"), label, 48);
        } catch (const std::exception&) {
        }
    }
}

// A blank box passes, as it does in RegWrite. A bad value is selected and gets the focus back, so
// that typing replaces it.
bool indadr_frm::ValueChk(QLineEdit* box) {
    const QString t = box->text().trimmed();
    qint64 v = 0;
    if (t.isEmpty() || ValueOk(t, v))
        return true;
    // The message takes the focus from the box, which would bring the filter back here for the
    // same value; the flag makes the filter pass such events on.
    checking_ = true;
    sslink::MsgShow(QStringLiteral("0014"), QString(), 48);
    box->setSelection(0, int(t.size()));
    box->setFocus();
    checking_ = false;
    return false;
}

bool indadr_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        auto* box = qobject_cast<QLineEdit*>(o);
        if (box && !checking_ && box->isEnabled()) {
            if (e->type() == QEvent::KeyPress) {
                const int k = static_cast<QKeyEvent*>(e)->key();
                if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                    ValueChk(box);
                    // Enter is used up by the check, whether the value passed or not.
                    return true;
                }
                const QString typed = static_cast<QKeyEvent*>(e)->text();
                // Selected text is about to be replaced, so it does not count: 9 characters with 2
                // selected leave 7, and the key is let through. Keys without printable text, such
                // as Backspace, are not limited.
                if (!typed.isEmpty() && typed[0].isPrint() &&
                    box->text().size() - box->selectedText().size() >= kTypedMax)
                    return true;
            } else if (platform::EntryLeft(o, e) && isVisible()) {
                // Asked only while the window is visible, so a box that loses the focus because
                // the window is hidden brings up no message.
                ValueChk(box);
            }
        }
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

void indadr_frm::Command1_Click(int index) {
    switch (index) {
    case 0:
        RegRead();
        break;
    case 1:
        RegWrite();
        break;
    default:
        // A close during an exchange is put off by the form's own event handler until the wait is
        // over, unless the window is marked to close during waits.
        close();
        break;
    }
}

} // namespace ssprog
