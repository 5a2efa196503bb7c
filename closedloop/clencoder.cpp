/*
 * Runs a page that reads two parameters over the link into entries and writes them back. Form_Load
 * must succeed in reading the command and parameter rows before the read and write buttons are of
 * use. Both transfers follow one sequence: Unlock saves a setting and replaces it, Dataget and
 * Servowrite move the values, and Restore puts the saved setting back. Entries are normalised and
 * range checked when they are left or Return is pressed. The page may close or be deleted during a
 * reply or message, so the transfers test Closing and a QPointer before going on.
 */
#include "closedloop/clencoder.h"

#include "link/checks.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "platform/caught.h"
#include "platform/entryleft.h"
#include "platform/msgbox.h"
#include "platform/registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace closedloop {

namespace {

// Divides by 15 and rounds to the nearest whole number for sizes of zero or more: 1300 gives 1307
// / 15 = 87.
constexpr int Tw(int t) {
    return (t + 7) / 15;
}
constexpr int kExcl = 48, kExclOkCancel = 49;

// Qt stacks override cursors, so each push needs one pop; the destructor supplies it on an early
// return too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Tests the 8 bit of the first format character read as a hex digit: 'A' is 10, so it is
// read-only, while '7' is not. An empty format, or a character that is no hex digit, counts as 0
// and so as writable.
bool ReadOnly(const QByteArray& fmt) {
    const char c = fmt.isEmpty() ? '0' : fmt[0];
    const int v = QByteArray(1, c).toInt(nullptr, 16);
    return (v & 8) != 0;
}

QString RTrim(QString s) {
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

} // namespace

// Unlock sends this value through BlkServowrite, which refuses it unless its last six characters,
// after zero padding, are hex digits.
QString EncoderBlockValue() {
    return platform::RegSetting(QStringLiteral("Keys/EncoderInfo"), QStringLiteral("BEAD"));
}

closedreinf_frm::closedreinf_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setWindowFlags(windowFlags() & ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    setFixedSize(Tw(4755), Tw(2340));
    auto label = [this](const QString& name, int x, int y, int w) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setGeometry(Tw(x), Tw(y), Tw(w), Tw(300));
        return l;
    };
    for (int i = 0; i < 2; ++i) {
        const int top = i ? 1200 : 720;
        Label1[size_t(i)] = label(QStringLiteral("Label1(%1)").arg(i), 120, top, 1440);
        Label1[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        t->setGeometry(Tw(1680), Tw(top - 15), Tw(1300), Tw(330));
        t->setAlignment(Qt::AlignRight);
        t->installEventFilter(this);
        // Return and loss of focus both lead to Text1_Check, so an entry gets the same treatment
        // either way.
        connect(t, &QLineEdit::returnPressed, this, platform::Slot([this, i] { Text1_Check(i); }));
        Text1[size_t(i)] = t;
        Label2[size_t(i)] = label(QStringLiteral("Label2(%1)").arg(i), 3120, top, 1500);
    }
    Label1[2] = label(QStringLiteral("Label1(2)"), 3120, 240, 1500);
    for (int k = 0; k < 3; ++k) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(k));
        b->setGeometry(Tw(120 + k * 1560), Tw(1800), Tw(1440), Tw(405));
        connect(b, &QPushButton::clicked, this, platform::Slot([this, k] { Command1_Click(k); }));
        Command1[size_t(k)] = b;
    }
}

// A failed text load returns false. A later failure is shown to the user, but the page still opens
// with reading and writing disabled, leaving the third button to close it.
bool closedreinf_frm::Form_Load() {
    sslink::SetFormFont(this, -1);
    Closing = 0;
    texts_ = QStringList(10, QString());
    if (!sslink::DispTextLoad(texts_, QStringLiteral("AE01"), QStringLiteral("AF")))
        return false;
    try {
        setWindowTitle(texts_[1]);
        Label1[0]->setText(texts_[2]);
        Label1[1]->setText(texts_[3]);
        Command1[0]->setText(texts_[4]);
        Command1[1]->setText(texts_[5]);
        Label2[0]->clear();
        Label2[1]->clear();
        Label1[2]->setText(texts_[6]);
        Command1[2]->setText(sslink::Sys().BtnText[3]);
        CmdRow = CmdRows("AE", 3);
        List = ListRead(QStringLiteral("reppara.idx"));
        // Row takes the last two records, so a shorter list is treated as a failed load.
        if (List.size() < 2)
            throw sslink::RunError(sslink::ErrPastEnd,
                                   QStringLiteral("Input past end of file: encoder rows"));
    } catch (const std::exception& e) {
        // Showing the message can itself throw; swallowing that lets the buttons below still be
        // disabled.
        try {
            sslink::MsgShow(QStringLiteral("0039"),
                            QStringLiteral(" ") + QString::fromStdString(e.what()), kExcl);
        } catch (const std::exception&) {
        }
        // Without its rows the page has nothing it could send.
        for (QPushButton* b : {Command1[0], Command1[1]})
            b->setEnabled(false);
    }
    sslink::FitFrame(this, size());
    return true;
}

// Maps 0 and 1 to the last two records: with seven in the list, they are indexes 5 and 6. Anything
// else gives null. The transfers use the result unchecked, relying on Form_Load having disabled
// their buttons when the list is short. The pointer refers into List and does not outlive a change
// to it.
const ClosedParaRec* closedreinf_frm::Row(int i) const {
    const size_t n = List.size();
    return n >= 2 && i >= 0 && i < 2 ? &List[n - 2 + size_t(i)] : nullptr;
}

// Returns an empty string for a closing page, a refused reply or malformed data, so callers test
// for that. The format and digits are handed back separately because callers need the format to
// decide whether and how to write.
QString closedreinf_frm::Dataget(const QByteArray& cmd, const QByteArray& dn, QByteArray& fmt,
                                 QByteArray& digits) {
    if (Closing)
        return {};
    QPointer<closedreinf_frm> self(this);
    sslink::SendCmd(cmd, dn);
    const QByteArray r = sslink::RecvReply(13);
    // The pointer is tested first, since Closing is a member and cannot be read once the page is
    // deleted.
    if (!self || Closing || sslink::ChkReply(QString(), r) != 0)
        return {};
    fmt = r.mid(2, 2);
    digits = r.mid(4, 6);
    if (fmt.size() != 2 || digits.size() != 6 || !sslink::IsHexDigits(digits)) {
        sslink::MsgShow(QStringLiteral("0002"), QString(), 16);
        return {};
    }
    return sslink::DataDecode(fmt + digits, sslink::F1Rule::DecimalDigit);
}

int closedreinf_frm::BlkServowrite(const QString& mode, const QByteArray& dn,
                                   const QString& value) {
    // Pads on the left and keeps the last six characters, so "1F" becomes "00001F".
    const QByteArray v = value.toLatin1().rightJustified(8, '0').right(6);
    if (!sslink::IsHexDigits(v)) {
        sslink::MsgShow(QStringLiteral("0014"), QStringLiteral("\r\n") + value, kExcl);
        return 1;
    }
    sslink::SendCmd(CmdRow[2].left(2), dn + mode.toLatin1() + "0" + v);
    return sslink::ChkReply(QString(), sslink::RecvReply(5)) != 0 ? 1 : 0;
}

// Reads the parameter first, because the field to send is built from its current format. Returns 0
// when nothing stands in the way and 1 on failure.
int closedreinf_frm::Servowrite(const QString& mode, const QString& paraNo, int i) {
    const QByteArray dn = sslink::Hex2(paraNo.trimmed()).toLatin1();
    QByteArray fmt, digits;
    if (Dataget(CmdRow[1].left(2), dn, fmt, digits).isEmpty())
        return 1;
    // A read-only parameter is skipped without an error; the caller's read back shows whether its
    // value matches.
    if (ReadOnly(fmt))
        return 0;
    const QByteArray field = sslink::DataWriteField(fmt, Text1[size_t(i)]->text());
    if (field.isEmpty())
        return 1;
    sslink::SendCmd(CmdRow[2].left(2), dn + mode.toLatin1() + field);
    return sslink::ChkReply(QString(), sslink::RecvReply(5)) != 0 ? 1 : 0;
}

bool closedreinf_frm::Unlock() {
    QByteArray fmt, digits;
    const QByteArray blk = sslink::TunNo(1);
    // Only a read that yields neither value nor format stops here.
    if (sslink::DataRead(CmdRow[1].left(2), blk, fmt, digits).isEmpty() && fmt.isEmpty())
        return false;
    savedFmt_ = fmt;
    savedDigits_ = digits;
    if (BlkServowrite(QStringLiteral("0"), blk, EncoderBlockValue()) != 0)
        return false;
    // Set only after the write is accepted, so Restore sends nothing when the setting was not
    // replaced.
    unlocked_ = true;
    return true;
}

// Sends directly instead of through Dataget, so a page that is closing still writes the setting
// back as long as the object exists.
bool closedreinf_frm::Restore() {
    if (!unlocked_)
        return true;
    // Cleared before sending, so the guard's call after an explicit Restore does nothing, even if
    // that first attempt failed.
    unlocked_ = false;
    // The setting goes back as the amplifier showed it: format and digits.
    const QByteArray d = savedFmt_.size() == 2 ? savedFmt_.mid(1, 1) : QByteArray("0");
    // With a saved format "03" and digits "00012A", the data after the number and mode is
    // "300012A" behind the "0", that is "0300012A" in all.
    sslink::SendCmd(CmdRow[2].left(2), sslink::TunNo(1) + "0" + d + savedDigits_);
    if (sslink::ChkReply(QString(), sslink::RecvReply(5)) != 0) {
        sslink::MsgShow(QStringLiteral("9515"), QString(), kExcl);
        return false;
    }
    return true;
}

void closedreinf_frm::Allpararead() {
    QPointer<closedreinf_frm> self(this);
    try {
        WaitCursor wait;
        if (!Unlock())
            return;
        // From here every way out writes the saved setting back.
        struct Guard {
            closedreinf_frm* f;
            QPointer<closedreinf_frm> alive;
            ~Guard() {
                if (alive)
                    f->Restore();
            }
        } guard{this, self};
        // The normal cursor returns while messages are open. The wait cursor is set again
        // afterwards, so that the destructor of wait has one to remove.
        QApplication::restoreOverrideCursor();
        sslink::MsgShow(QStringLiteral("9502"), QString(), kExcl);
        const bool ok =
            sslink::MsgShow(QStringLiteral("9503"), QString(), kExclOkCancel) != platform::IdCancel;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        bool withheld = false;
        if (ok) {
            for (int i = 0; i < 2; ++i) {
                QByteArray fmt, digits;
                const QString v = Dataget(CmdRow[1].left(2), Row(i)->DataNo(), fmt, digits);
                if (!self || v.isEmpty())
                    return;
                // The entry is emptied instead of showing the value, and a later write skips empty
                // entries.
                if (ReadOnly(fmt)) {
                    Text1[size_t(i)]->clear();
                    withheld = true;
                } else {
                    Text1[size_t(i)]->setText(v);
                }
            }
        }
        // Restoring before the closing message means the result is announced only once the setting
        // is back; a failure has already shown its own message.
        if (!Restore())
            return;
        QApplication::restoreOverrideCursor();
        sslink::MsgShow(!ok        ? QStringLiteral("9508")
                        : withheld ? QStringLiteral("9509")
                                   : QStringLiteral("9504"),
                        QString(), kExcl);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } catch (const std::exception& e) {
        try {
            sslink::MsgShow(QStringLiteral("0039"),
                            QStringLiteral(" ") + QString::fromStdString(e.what()), kExcl);
        } catch (const std::exception&) {
        }
    }
}

void closedreinf_frm::Allparawrite2() {
    QPointer<closedreinf_frm> self(this);
    WaitCursor wait;
    // The signal is read before Unlock, so a status of "1" ends the write with no setting changed.
    const QString status = sslink::SigRead(CmdRow[0].left(2), CmdRow[0].mid(3, 2), 13);
    if (!self || status.isEmpty())
        return;
    if (status == QLatin1String("1")) {
        sslink::MsgShow(QStringLiteral("9505"), QString(), kExcl);
        return;
    }
    if (!Unlock())
        return;
    // Covers the early returns in the loop below; the QPointer keeps it from touching a deleted
    // page.
    struct Guard {
        closedreinf_frm* f;
        QPointer<closedreinf_frm> alive;
        ~Guard() {
            if (alive)
                f->Restore();
        }
    } guard{this, self};
    sslink::MsgShow(QStringLiteral("9502"), QString(), kExcl);
    const bool ok =
        sslink::MsgShow(QStringLiteral("9506"), QString(), kExclOkCancel) != platform::IdCancel;
    QString notWritten;
    bool mismatch = false;
    if (ok) {
        for (int i = 0; i < 2; ++i) {
            // An empty entry is passed over, so one parameter can be written without the other.
            const QString text = RTrim(Text1[size_t(i)]->text());
            if (text.isEmpty())
                continue;
            const ClosedParaRec* row = Row(i);
            QByteArray fmt, digits;
            const QString cur = Dataget(CmdRow[1].left(2), row->DataNo(), fmt, digits);
            if (!self || cur.isEmpty())
                return;
            // The format has two characters here, as Dataget returns a value only after checking
            // that. With the 1 bit clear and a second character other than '0', a changed value is
            // listed for the user and not sent.
            const int f1 = QByteArray(1, fmt[0]).toInt(nullptr, 16);
            if ((f1 & 1) == 0 && fmt[1] != '0' && cur != text)
                notWritten += QString::fromLatin1(row->No.trimmed()) + u' ';
            else if (Servowrite(QStringLiteral("0"), QString::fromLatin1(row->No), i) != 0 || !self)
                return;
            // Unsent values are read back too. If "0100" is stored and "0200" was typed but listed
            // as not written, the read gives "0100", which counts as a mismatch.
            const QString back = Dataget(CmdRow[1].left(2), row->DataNo(), fmt, digits);
            if (!self || back.isEmpty())
                return;
            // The comparison is by exact text, so "1A" and "001A" differ; Text1_Check's upper case
            // and padding matter here.
            if (back == text)
                Label2[size_t(i)]->setText(back);
            else
                mismatch = true;
        }
        if (!notWritten.isEmpty())
            sslink::MsgShow(QStringLiteral("9512"), notWritten, kExcl);
    }
    if (!Restore())
        return;
    if (ok && !mismatch) {
        sslink::MsgShow(QStringLiteral("9507"), QString(), kExcl);
        return;
    }
    // A cancelled or partly matching write leaves no confirmed value on display, even for a row
    // that did match.
    Label2[0]->clear();
    Label2[1]->clear();
    sslink::MsgShow(ok ? QStringLiteral("9511") : QStringLiteral("9510"), QString(), kExcl);
}

// Returns 0 for an accepted entry and -1 otherwise. A missing row or range definition refuses the
// entry without a message.
int closedreinf_frm::ChkParaRange(int row, const QString& text) {
    const ClosedParaRec* r = Row(row);
    QString min, max;
    if (!r || !sslink::ParaDefGet(QString::fromLatin1(r->No.trimmed()), min, max))
        return -1;
    if (PositionsWithin(text, min, max, 4))
        return 0;
    sslink::MsgShow(
        QStringLiteral("9513"),
        QStringLiteral(" ( ") + min + QStringLiteral(" - ") + max + QStringLiteral(" )"), 0);
    return -1;
}

bool closedreinf_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (platform::EntryLeft(o, e)) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            // Switching to another window is not leaving the entry, so it does not start a check.
            if (reason != Qt::ActiveWindowFocusReason)
                for (size_t i = 0; i < Text1.size(); ++i)
                    if (Text1[i] == o)
                        Text1_Check(int(i));
        }
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

void closedreinf_frm::Text1_Check(int index) {
    // Shared by both entries. Refusing one moves the focus back to it, which makes the other entry
    // lose focus and would start a check there in the middle of this one.
    static bool inCheck = false;
    QLineEdit* t = Text1[size_t(index)];
    if (inCheck || t->text().isEmpty())
        return;
    inCheck = true;
    QString text = t->text().toUpper();
    t->setText(text);
    bool refused = false;
    if (text.contains(sslink::LocaleSep())) {
        sslink::MsgShow(QStringLiteral("0014"), QString(), kExcl);
        refused = true;
    } else {
        if (text.size() < 4) {
            // Short entries are filled to four characters, so "1F" becomes "001F" in the entry as
            // well as in the check.
            text = text.rightJustified(4, u'0');
            t->setText(text);
        }
        refused = ChkParaRange(index, text) != 0;
    }
    if (refused) {
        t->selectAll();
        t->setFocus();
    }
    // Released only after setFocus, whose focus events must still find the check in progress.
    inCheck = false;
}

void closedreinf_frm::Command1_Click(int index) {
    switch (index) {
    case 0:
        Label2[0]->clear();
        Label2[1]->clear();
        Allpararead();
        break;
    case 1:
        Label2[0]->clear();
        Label2[1]->clear();
        // One filled entry is enough to go on.
        if (Text1[0]->text().isEmpty() && Text1[1]->text().isEmpty()) {
            sslink::MsgShow(QStringLiteral("9514"), QString(), kExcl);
            return;
        }
        if (sslink::MsgShow(QStringLiteral("9501"), QString(), kExclOkCancel) != platform::IdCancel)
            Allparawrite2();
        break;
    default:
        // Set before close so that a Dataget still waiting for its reply gives up when it resumes.
        Closing = 1;
        close();
        break;
    }
}

void closedreinf_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // Closing by the window frame does not pass through Command1_Click, so the flag is set
        // here as well.
        Closing = 1;
        sslink::FormHook(this);
        e->accept();
    });
}

} // namespace closedloop
