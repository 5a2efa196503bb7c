/*
 * Asks the amplifier how many reasons it has, then for each reason in turn, and lists the matching
 * texts from a record file. The first activation and Command2 both go through Read, which picks
 * ReadOld or RotreaProc by the amplifier type and unloads the page when the read did not complete.
 * `reading_` is set for the whole read, because events run during the receives. A reason without a
 * record is still listed, by what the amplifier sent.
 */
#include "monitor/rotrea_frm.h"

#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "platform/caught.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace monitor {

namespace {

// A record is a key of 12 bytes and a text of 36; OldText does not use the remaining two.
constexpr int OldRecLen = 50; // "rotrea.dat"
// A record is a code of 5 bytes and a text of 41; RotreaProc does not use the remaining two.
constexpr int NewRecLen = 48; // "rotrea2.dat"
constexpr int ItemsPerReason = 4;

// The one reason the older amplifiers split over two items (half-width
// katakana and a blank): the item after it completes it.
const QByteArray SplitReason("\xC5\xB2\xCC\xDE\xBF\xB8\xC4\xDE\xBE\xB2\x20", 11);

bool OldType() {
    const int t = sslink::Sys().AmpType;
    return t == 1 || t == 2 || t == 3 || t == 8;
}

QString RotreaHex(int v) {
    return QString::number(v, 16).toUpper();
}

QString RotreaTrimRight(const QByteArray& b) {
    QByteArray t = b;
    while (t.endsWith(' '))
        t.chop(1);
    return QString::fromLatin1(t);
}

// Shows the hourglass while the page loads.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

rotrea_frm::rotrea_frm(QWidget* parent) : DiagPage(parent) {
    auto* top = new QVBoxLayout(this);
    for (int i = 0; i < 2; ++i) {
        Label1[size_t(i)] = new QLabel(this);
        Label1[size_t(i)]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        Label1[size_t(i)]->setWordWrap(true);
    }
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setMinimumSize(340, 150);
    top->addWidget(Label1[0]);
    top->addWidget(List1);
    top->addWidget(Label1[1]);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    top->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this,
            platform::Slot(this, &rotrea_frm::Command1_Click));
    connect(Command2, &QPushButton::clicked, this,
            platform::Slot(this, &rotrea_frm::Command2_Click));
}

bool rotrea_frm::Form_Load() {
    LoadFailed = Activated = Closing = false;
    // An object and not a pair of calls, so that the early return below restores the cursor too.
    WaitCursor wait;
    sslink::SetFormFont(this, -1);
    if (!LoadTexts("1401", "15", 4))
        return false;
    setWindowTitle(texts_[1]);
    Label1[0]->setText(texts_[2]);
    Label1[1]->setText(texts_[3]);
    Command2->setText(texts_[4]);
    Command1->setText(sslink::Sys().BtnText[3]);
    LoadRows("14", 2, sslink::CmdGroupReq::Fixed(2), 2);
    return true;
}

void rotrea_frm::Form_Activate() {
    if (Closing)
        return; // an activation that reaches a page on its way out
    sslink::HelpMenuEnable(0);
    if (LoadFailed) {
        Unload();
        return;
    }
    if (Activated || reading_)
        return;
    Read();
}

void rotrea_frm::Form_Deactivate() {
    sslink::HelpMenuEnable(1);
}

void rotrea_frm::Form_Unload() {
    sslink::HelpMenuEnable(1);
}

void rotrea_frm::Command1_Click() {
    close();
}

void rotrea_frm::Command2_Click() {
    // A second read during the first would clear the list that the first is still filling.
    if (reading_ || LoadFailed)
        return;
    // Both readers append to the list, so the old lines must go first.
    List1->clear();
    Read();
}

// Runs one complete read and settles the page's state afterwards. The page may be deleted during
// the read, so `self` is tested before any member is touched, also after an exception.
void rotrea_frm::Read() {
    QPointer<rotrea_frm> self(this);
    reading_ = true;
    bool done = false;
    try {
        done = OldType() ? ReadOld() : RotreaProc();
    } catch (const std::exception& e) {
        if (!self)
            return;
        ReportException(e);
        done = false;
    }
    if (!self)
        return;
    reading_ = false;
    Activated = true;
    // A read that stopped because the page is closing needs no second unload.
    if (!done && !Closing)
        Unload();
}

// Asks for up to four items per reason and adds one line for each key they form. A split reason
// spans two items: the first is kept in `pending` and the next one completes it. False when a
// request was not answered with Ok, which makes Read unload the page.
bool rotrea_frm::ReadOld() {
    QByteArray r;
    if (Ask(0, Dn(0), 9, r) != Xr::Ok)
        return false;
    bool ok = false;
    // The count is four hexadecimal digits: "000A" means ten reasons.
    const int count = r.mid(2, 4).toInt(&ok, 16);
    if (!ok)
        throw sslink::RunError(
            ErrTypeMismatch,
            QStringLiteral("Type mismatch: reason count %1").arg(QString::fromLatin1(r.mid(2, 4))));
    QFile f(sslink::Link().SysPath + QStringLiteral("rotrea.dat"));
    // A missing file lists every reason as the amplifier sent it.
    (void)f.open(QIODevice::ReadOnly);
    QByteArray pending;
    for (int a = 1; a <= count; ++a) {
        for (int c = 1; c <= ItemsPerReason; ++c) {
            // The data number is the reason's digit followed by the item's: reason 10, item 3 asks
            // for "A3".
            if (Ask(1, (RotreaHex(a) + RotreaHex(c)).toLatin1(), 17, r) != Xr::Ok)
                return false;
            // A short reply is filled up with NUL bytes, so the end test below compares eleven
            // bytes in any case.
            const QByteArray t = r.mid(3, 11).leftJustified(11, '\0');
            if (t == QByteArray(11, '\0'))
                break; // the reason has no more items
            // An item that begins with a blank is passed over, unless it follows the split reason
            // and is the part that completes it.
            if (t.startsWith(' ') && pending != SplitReason)
                continue;
            if (t == SplitReason) {
                pending = t;
                continue;
            }
            QByteArray key;
            if (!pending.isEmpty()) {
                // Ten bytes of the split reason without its final blank, the fifth character of
                // this item and a blank make 12 bytes, the length of a record's key. An unsplit
                // item reaches the same length with 11 + 1.
                key = pending.left(10) + t.mid(4, 1) + ' ';
                pending.clear();
            } else {
                key = t + ' ';
            }
            List1->addItem(OldText(f, key));
        }
    }
    return true;
}

QString rotrea_frm::OldText(QFile& f, const QByteArray& key) {
    if (f.isOpen()) {
        // The file stays open for the whole read, so each search must go back to the first record.
        f.seek(0);
        for (;;) {
            const QByteArray rec = f.read(OldRecLen);
            // Key and text need 12 + 36 = 48 bytes, so a last record without its two trailing
            // bytes still counts.
            if (rec.size() < 48)
                break; // the end of the file: no such reason in it
            if (rec.left(12) == key)
                return RotreaTrimRight(rec.mid(12, 36));
        }
    }
    // Not in the file: the reason as the amplifier sent it.
    QByteArray k = key;
    // The blanks that only filled the key to its length are not shown.
    while (k.endsWith(' '))
        k.chop(1);
    return AmpText(k);
}

bool rotrea_frm::RotreaProc() {
    QByteArray r;
    if (Ask(0, Dn(0), 9, r) != Xr::Ok)
        return false;
    bool ok = false;
    const int count = r.mid(2, 4).toInt(&ok, 16);
    if (!ok)
        throw sslink::RunError(
            ErrTypeMismatch,
            QStringLiteral("Type mismatch: reason count %1").arg(QString::fromLatin1(r.mid(2, 4))));
    QFile f(sslink::Link().SysPath + QStringLiteral("rotrea2.dat"));
    QByteArray file;
    if (f.open(QIODevice::ReadOnly))
        file = f.readAll();
    const qsizetype n = file.size() / NewRecLen; // whole records only
    for (int b = 1; b <= count; ++b) {
        // The data number is the reason's own number, counted from 1.
        if (Ask(1, sslink::Hex2(b).toLatin1(), 9, r) != Xr::Ok)
            return false;
        const QByteArray code = r.mid(2, 4);
        QString text;
        bool found = false;
        // The last record is the fallback: it is never matched by its code.
        for (qsizetype i = 0; i + 1 < n && !found; ++i) {
            // The code field is blank-padded to five bytes, while the reply's code has four
            // characters; the blanks must go before the two can be equal.
            QByteArray c = file.mid(i * NewRecLen, 5);
            while (c.endsWith(' '))
                c.chop(1);
            if (c == code) {
                text = RotreaTrimRight(file.mid(i * NewRecLen + 5, 41));
                found = true;
            }
        }
        if (!found) {
            QString fallback;
            // Unlike the search above, this one includes the last record. Without a "ZZZZ" record,
            // or without the file (n is 0), the fallback stays empty and the code stands alone.
            for (qsizetype i = 0; i < n; ++i) {
                if (file.mid(i * NewRecLen, 4) == "ZZZZ") {
                    fallback = RotreaTrimRight(file.mid(i * NewRecLen + 5, 41));
                    sslink::CutAtBlank(fallback);
                    break;
                }
            }
            text = fallback + AmpText(code);
        }
        List1->addItem(text);
    }
    return true;
}

} // namespace monitor
