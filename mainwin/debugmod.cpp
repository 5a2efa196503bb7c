/*
 * Polls two columns of four memory units over the amplifier link and writes single units, with the
 * address arithmetic kept in free functions that touch no window. Enter in an address box checks
 * and normalises the start address and starts Timer1; its ticks call Dataread for each column,
 * which sends one command per unit and shows the values once all four have arrived. Receives let
 * window events run, so the window can be closed or destroyed in the middle of an exchange. Code
 * that waits therefore holds a QPointer to the window, tests it before reading closing_, and
 * relies on busy_ to keep ticks and activations from starting a second exchange.
 */
#include "mainwin/debugmod.h"

#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/splash.h"
#include "platform/caught.h"
#include "platform/waitrule.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>

#include <exception>

namespace mainwin {

namespace memaddr {

namespace {

bool Type10To15(int type) {
    return type >= 10 && type <= 15;
}

QString Hex8(uint32_t v) {
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

bool UsesDatamod(int type) {
    return !(type == 1 || type == 2 || type == 3 || type == 4 || type == 8);
}

// Stricter than QString::toUInt, which would also take a "0x" prefix. Text that passes with n = 8
// therefore converts without failing and fits 32 bits, so the callers skip the conversion's ok
// flag. Lower case passes, and the callers upper-case the text themselves.
bool HexField(const QString& text, int n) {
    if (text.size() != n)
        return false;
    for (QChar c : text) {
        const char16_t u = c.toUpper().unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return true;
}

// With type 10, "00009000" becomes "FFFF9000", while "00018000" lies outside the range and keeps
// its value. With type 5 and width 4, "80001234" becomes 8000 + 1234 = "00009234". Running it
// again on its own result changes nothing, so the fields may be normalised at every pass.
QString Datamod(const QString& text, int width, int type) {
    if (!UsesDatamod(type) || !HexField(text, 8))
        return text;
    uint32_t u = text.toUInt(nullptr, 16);
    if (Type10To15(type)) {
        if (u >= 0x8000 && u <= 0xFFFF)
            u |= 0xFFFF0000u;
    } else {
        if (width == 1)
            return text;
        // Only the low 15 bits survive and bit 15 is forced on, so "80001234" and "80009234" both
        // end as "00009234".
        if (u >= 0x80000000u)
            u = 0x8000 + (u & 0x7FFF);
    }
    return Hex8(u);
}

// For types 10-15 bit 31 is taken off before counting and handed back in `high`, so FFFF8000
// counts from 7FFF8000. The other types get the folded address itself.
Base UnitBase(uint32_t u, int type) {
    if (Type10To15(type))
        return {u & 0x7FFFFFFFu, (u & 0x80000000u) != 0};
    return {u < 0x80000000u ? u : 0x8000 + (u & 0x7FFF), false};
}

// With type 10, width 4 and start FFFFFFF8, unit 1 is 7FFFFFF8 + 4 = 7FFFFFFC, which becomes
// FFFFFFFC. Unit 2 would be 80000000 and is refused. On refusal `out` is left as it was.
bool UnitAddress(uint32_t u, int k, int width, int type, uint32_t& out) {
    const Base base = UnitBase(u, type);
    const uint64_t sum = uint64_t(base.b) + uint64_t(k) * uint64_t(width);
    if (sum > 0x7FFFFFFFu)
        return false;
    out = uint32_t(sum) | (base.high ? 0x80000000u : 0);
    return true;
}

// The first two characters of the reply are skipped. For a byte unit with the data "12AB", the
// older types yield "AB" at every address; the others yield "12" at an even address and "AB" at an
// odd one. A reply that is too short gives a shorter or empty value, not an error.
QByteArray UnitValue(const QByteArray& reply, int width, int type, uint32_t address) {
    const QByteArray data = reply.mid(2);
    if (width == 2)
        return data.left(4);
    if (width == 4)
        return data.left(8);
    // Bytes come in a word: the older types put the byte in the low half,
    // the others return the aligned word, the odd byte in its low half.
    const bool lowAlways = type == 1 || type == 2 || type == 3 || type == 8;
    return (lowAlways || (address & 1) != 0) ? data.mid(2, 2) : data.left(2);
}

} // namespace memaddr

namespace {

const QString kName = QStringLiteral("debugmod_frm");
// Highest text index, not the number of texts: Form_Load makes entries 0 to 100 and uses 1 to 11.
constexpr int kTextCount = 100;
// Rows by use: 0 reads a word (byte and word units), 1 reads a long, 2, 3 and 4 write a byte, a
// word and a long, and 5 and 6 fetch the identification texts.
constexpr int kRowCount = 7;
constexpr int kInterval = 100;

// ExGone means the window was destroyed during the exchange, so a caller must return without
// touching a member. Callers test for ExOk first and read closing_ only after it, which keeps that
// read off a destroyed window.
enum : int { ExOk, ExFailed, ExGone };

QLabel* MakeLabel(QWidget* parent, const QString& name, int left, int top, int width = 1200,
                  int height = 285) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
    return l;
}

QLineEdit* MakeText(QWidget* parent, const QString& name, int left, int top) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setGeometry(Twips(left), Twips(top), Twips(1335), Twips(375));
    return t;
}

// Reports an error that escaped a handler the way every handler does.
void ReportTrapped(int number) {
    // Showing the message can itself raise RunError. It is caught here because this runs inside
    // Trap's catch handlers, from which a second error would escape to the caller.
    try {
        sslink::MsgShow(QStringLiteral("0039"), QStringLiteral(" %1").arg(number), 48);
    } catch (const sslink::RunError&) {
        // Without the message file there is nothing left to show it with.
    }
}

// Runs a handler's work; false when an error escaped it (it has been shown).
template <class F> bool Trap(F&& f) {
    try {
        f();
        return true;
    } catch (const sslink::RunError& e) {
        ReportTrapped(e.number());
    } catch (const std::exception&) {
        ReportTrapped(sslink::ErrInvalidCall);
    }
    return false;
}

} // namespace

debugmod_frm::debugmod_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setFixedSize(Twips(6870), Twips(5280));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // Stores the label in Label1[k] as well as creating it. Form_Load writes to all nine entries
    // without a null test, so each index from 0 to 8 must be made in this constructor.
    const auto l1 = [this](int k, int left, int top, int width = 1400) {
        Label1[k] = MakeLabel(this, QStringLiteral("Label1(%1)").arg(k), left, top, width);
    };
    l1(0, 75, 180, 3200);
    l1(1, 315, 810, 3050);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(Twips(3390), Twips(30), Twips(1800), Twips(1200));
    for (int k = 0; k < 3; ++k) {
        Option1[size_t(k)] = new QRadioButton(Frame1);
        Option1[size_t(k)]->setObjectName(QStringLiteral("Option1(%1)").arg(k));
        Option1[size_t(k)]->setGeometry(Twips(120), Twips(240 + 300 * k), Twips(1560), Twips(285));
        connect(Option1[size_t(k)], &QRadioButton::clicked, this,
                platform::Slot([this] { Option1_Click(); }));
    }
    l1(2, 300, 1335);
    l1(3, 2010, 1320);
    // The second monitor's headings on the line of the first's, clear of
    // the unit frame above them.
    l1(4, 3465, 1335);
    l1(5, 5085, 1320);
    Text11 = MakeText(this, QStringLiteral("Text11"), 330, 1740);
    Text22 = MakeText(this, QStringLiteral("Text22"), 3480, 1740);
    // Tops of the four unit rows. The address labels use only rows 1 to 3, because the address of
    // unit 0 stands in the edit box; the value labels use all four.
    const int unitTops[4] = {1755, 2220, 2685, 3105};
    for (int k = 0; k < 3; ++k) {
        Label2[size_t(k)] =
            MakeLabel(this, QStringLiteral("Label2(%1)").arg(k), 345, unitTops[k + 1]);
        Label4[size_t(k)] =
            MakeLabel(this, QStringLiteral("Label4(%1)").arg(k), 3450, unitTops[k + 1]);
    }
    for (int k = 0; k < 4; ++k) {
        Label3[size_t(k)] = MakeLabel(this, QStringLiteral("Label3(%1)").arg(k), 2100, unitTops[k]);
        Label5[size_t(k)] = MakeLabel(this, QStringLiteral("Label5(%1)").arg(k), 5145, unitTops[k]);
    }
    l1(6, 360, 3780, 3000);
    Label6 = MakeLabel(this, QStringLiteral("Label6"), 3645, 3600, 3100);
    Label7 = MakeLabel(this, QStringLiteral("Label7"), 3645, 3960, 3100);
    l1(7, 360, 4245);
    l1(8, 1755, 4245);
    Text33 = MakeText(this, QStringLiteral("Text33"), 315, 4650);
    Text44 = MakeText(this, QStringLiteral("Text44"), 1740, 4665);
    const int buttonPos[2][2] = {{3420, 4395}, {5100, 4380}};
    for (int k = 0; k < 2; ++k) {
        Command1[size_t(k)] = new QPushButton(this);
        Command1[size_t(k)]->setObjectName(QStringLiteral("Command1(%1)").arg(k));
        Command1[size_t(k)]->setGeometry(Twips(buttonPos[k][0]), Twips(buttonPos[k][1]),
                                         Twips(1455), Twips(495));
        connect(Command1[size_t(k)], &QPushButton::clicked, this,
                platform::Slot([this, k] { Command1_Click(k); }));
    }
    // Closing ends a read after the unit in hand, also while it waits.
    platform::ClosesDuringWaits(this);
    platform::ActsDuringWaits(Command1[1]);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot([this] { Timer1_Timer(); }));
    // Its pass only reads: it ends at any wait where a person's input waits.
    platform::PollYields(Timer1);
    // The filter is what brings focus changes and keys to the Text_ handlers; a box left out of
    // this list would get no upper-casing, checking or Enter handling.
    for (QLineEdit* t : {Text11, Text22, Text33, Text44})
        t->installEventFilter(this);
}

// There are two ways to fail. Missing texts return false at once, while a RunError is reported,
// sets LoadFailed and still returns true, so that Form_Activate unloads the window later.
bool debugmod_frm::Form_Load() {
    LoadFailed = 0;
    Identified = 0;
    width_ = 4;
    // setChecked does not emit clicked, so Option1_Click does not run here; width_ is set by hand
    // above and must agree with the button chosen.
    Option1[2]->setChecked(true);
    try {
        sslink::SetFormFont(this, -1);
        texts.clear();
        for (int i = 0; i <= kTextCount; ++i)
            texts.append(QString());
        if (!sslink::DispTextLoad(texts, QStringLiteral("3701"), QStringLiteral("38")))
            return false;
        setWindowTitle(texts[1]);
        Label1[0]->setText(texts[1]);
        for (int k = 1; k <= 3; ++k)
            Label1[size_t(k)]->setText(texts[k + 1]);
        Label1[6]->setText(texts[5]);
        Frame1->setTitle(texts[6]);
        for (int k = 0; k < 3; ++k)
            Option1[size_t(k)]->setText(texts[7 + k]);
        Command1[0]->setText(texts[10]);
        Command1[1]->setText(texts[11]);
        // The second column's headings and those of the write fields are copied from the first
        // column's, so this must come after the loop that fills Label1[2] and Label1[3].
        Label1[4]->setText(Label1[2]->text());
        Label1[7]->setText(Label1[2]->text());
        Label1[5]->setText(Label1[3]->text());
        Label1[8]->setText(Label1[3]->text());
        // A missing group has said so already; its accesses are refused.
        cmdRows.clear();
        sslink::CmdGroupRead("37", kRowCount, sslink::CmdGroupReq::Rows(), cmdRows);
    } catch (const sslink::RunError& e) {
        ReportTrapped(e.number());
        LoadFailed = 1;
    }
    Text11->setText(QStringLiteral("00000000"));
    Text22->setText(QStringLiteral("00000000"));
    Text33->setText(QStringLiteral("00000000"));
    // Two digits per byte: width 4 gives eight zeros, the length Datawrite will ask for.
    Text44->setText(QString(2 * width_, u'0'));
    return true;
}

void debugmod_frm::Form_Activate() {
    if (LoadFailed == 1) {
        // Deferred to the event loop, so the window is not unloaded while its own activation
        // handler is still running.
        QTimer::singleShot(0, this, platform::Slot([this] { platform::WindowUnload(this); }));
        return;
    }
    // Activation can come again, also while Identify waits for a reply. busy_ stops a second
    // identification then and makes timer ticks skip as well.
    if (Identified == 1 || busy_ || closing_)
        return;
    QPointer<debugmod_frm> self(this);
    busy_ = true;
    bool ok = false;
    // `ok` stays false when an error is trapped, so a trapped error and a failed exchange both end
    // in the unload below.
    Trap([&] { ok = Identify(); });
    if (!self || closing_)
        return;
    busy_ = false;
    if (ok)
        Identified = 1;
    else
        QTimer::singleShot(0, this, platform::Slot([this] { platform::WindowUnload(this); }));
}

void debugmod_frm::Form_Unload() {
    sslink::FormHook(this);
}

// Text44 is not adjusted to the new width: after a change from 4 to 2 its eight digits are refused
// until four are entered. A refresh under way keeps its old width, and the next pass takes the new
// one.
void debugmod_frm::Option1_Click() {
    if (Option1[0]->isChecked())
        width_ = 1;
    else if (Option1[1]->isChecked())
        width_ = 2;
    else
        width_ = 4;
}

void debugmod_frm::Command1_Click(int index) {
    if (index == 0) {
        Trap([this] { Datawrite(); });
        return;
    }
    Timer1->stop();
    platform::WindowUnload(this);
}

bool debugmod_frm::TimerRunning() const {
    return Timer1->isActive();
}

void debugmod_frm::Timer1_Timer() {
    // A tick that falls due while a read waits for its reply is skipped:
    // exchanges never interleave on the line.
    if (busy_ || closing_)
        return;
    QPointer<debugmod_frm> self(this);
    busy_ = true;
    // Whichever receive ends the pass, the next tick runs as usual.
    const auto done = qScopeGuard([&] {
        if (self)
            busy_ = false;
    });
    bool ok = true;
    const bool trapped = !Trap([&] {
        if (!Text11->text().isEmpty())
            ok = !Dataread(1).isEmpty();
        // The second column is read only after the first succeeded. `self` must be tested before
        // closing_ and Text22, which are members of a window that may be gone.
        if (ok && self && !closing_ && !Text22->text().isEmpty())
            ok = !Dataread(2).isEmpty();
    });
    if (!self)
        return;
    busy_ = false;
    // Stopping here keeps a lasting fault from raising its message at every tick. Enter in Text11
    // or Text22 starts the refresh again.
    if (!ok || trapped)
        Timer1->stop();
}

// Any n other than 1, 2 or 3 gives Text44.
QLineEdit* debugmod_frm::Box(int n) const {
    return n == 1 ? Text11 : n == 2 ? Text22 : n == 3 ? Text33 : Text44;
}

int debugmod_frm::InputChk(int n) const {
    return memaddr::HexField(Box(n)->text(), 8) ? 1 : 0;
}

QString debugmod_frm::Datamod(const QString& text) const {
    return memaddr::Datamod(text, width_, sslink::Sys().AmpType);
}

// Whether the start address of field n can be read: 8 hexadecimal digits
// whose last unit stays below the top of the address range.
debugmod_frm::FieldFault debugmod_frm::StartFieldError(int n) const {
    if (InputChk(n) == 0)
        return FieldBad;
    // Normalised before the room test, because folding can make room: with type 5 and width 4,
    // FFFFFFFC becomes 0000FFFC and its last unit is 00010008.
    const uint32_t u = Datamod(Box(n)->text().toUpper()).toUInt(nullptr, 16);
    uint32_t last = 0;
    // Unit 3 is the farthest, so room for it means room for units 1 and 2. With type 10 and width
    // 4, 7FFFFFF0 passes (last unit 7FFFFFFC) and 7FFFFFF4 is refused (80000000).
    if (!memaddr::UnitAddress(u, 3, width_, sslink::Sys().AmpType, last))
        return FieldNoRoom;
    return FieldOk;
}

void debugmod_frm::Refuse(QLineEdit* box, FieldFault fault) {
    QPointer<debugmod_frm> self(this);
    if (fault == FieldNoRoom)
        sslink::MsgShow("0372", QString(), 48); // the last unit would pass the top
    else
        sslink::MsgShow("0014", QString(), 48);
    // The window may be closed while the message is up; `box` is its child and would be gone with
    // it, so neither is touched then.
    if (!self || closing_)
        return;
    box->selectAll();
    box->setFocus();
}

bool debugmod_frm::Row(int i, QByteArray& cmd, QByteArray& dn) {
    // Characters 0-1 are the command and 3-4 the data number; character 2 is skipped. A missing
    // row becomes an empty one and fails the same length test as a row with blanks in either part.
    const QByteArray row = size_t(i) < cmdRows.size() ? cmdRows[size_t(i)] : QByteArray();
    cmd = row.left(2).trimmed();
    dn = row.mid(3, 2).trimmed();
    if (cmd.size() == 2 && dn.size() == 2)
        return true;
    sslink::MsgShow("0371", QString(), 48); // our own: no row for this access
    return false;
}

// Sends, receives `length` characters and checks the reply. The receive
// lets window events run, so the window may have been closed meanwhile:
// then nothing of it is touched again.
static int ExchangeOn(QPointer<debugmod_frm> self, const QByteArray& cmd, const QByteArray& data,
                      int length, QByteArray& reply) {
    sslink::SendCmd(cmd, data);
    reply = sslink::RecvReply(length);
    // `reply` belongs to the caller's stack, so it may be filled even when the window is gone. The
    // pointer is tested again after ChkReply for the same reason as after the receive.
    if (!self)
        return ExGone;
    const int r = sslink::ChkReply(QString(), reply);
    if (!self)
        return ExGone;
    return r == 0 ? ExOk : ExFailed;
}

// False makes Form_Activate unload the window, so a type that has an identification must answer
// before the monitor can be used. Both texts are characters 3 to 17 of a 21-character reply.
bool debugmod_frm::Identify() {
    const int type = sslink::Sys().AmpType;
    if (!memaddr::UsesDatamod(type))
        return true; // the older types have nothing to identify
    QPointer<debugmod_frm> self(this);
    QByteArray cmd, dn, reply;
    if (type >= 10 && type <= 15) {
        if (ExchangeOn(self, "02", "70", 21, reply) != ExOk || closing_)
            return false;
        Label6->setText(QString::fromLatin1(reply.mid(3, 15)));
        if (type == 14 && sslink::Sys().ModelVariant == 2) {
            if (!Row(6, cmd, dn) || ExchangeOn(self, cmd, dn, 21, reply) != ExOk || closing_)
                return false;
            Label7->setText(QString::fromLatin1(reply.mid(3, 15)));
        }
        return true;
    }
    if (!Row(5, cmd, dn) || ExchangeOn(self, cmd, dn, 21, reply) != ExOk || closing_)
        return false;
    Label6->setText(QString::fromLatin1(reply.mid(3, 15)));
    return true;
}

// Returns "0" when all four units were read and an empty string otherwise; the timer pass tests
// only for empty.
QString debugmod_frm::Dataread(int m) {
    // Both start fields must be valid whichever column is read, and an empty field counts as bad.
    for (int n = 1; n <= 2; ++n) {
        const FieldFault fault = StartFieldError(n);
        if (fault != FieldOk) {
            Refuse(Box(n), fault);
            return {};
        }
    }
    // Written back to the boxes, so the address on the screen is the one sent. This also
    // overwrites whatever is being typed there, which is why focus or a key in these boxes stops
    // the timer.
    Text11->setText(Datamod(Text11->text().toUpper()));
    Text22->setText(Datamod(Text22->text().toUpper()));

    const int type = sslink::Sys().AmpType;
    // Copied because the unit option can change while a receive runs window events; the command,
    // reply length, addresses and value cut of one pass must all use the same width.
    const int width = width_;
    QByteArray cmd, dn;
    if (!Row(width == 4 ? 1 : 0, cmd, dn))
        return {};
    const int digits = width == 4 ? 8 : 4;
    QLineEdit* field = m == 1 ? Text11 : Text22;
    const auto& addrLabels = m == 1 ? Label2 : Label4;
    const auto& dataLabels = m == 1 ? Label3 : Label5;

    std::array<uint32_t, 4> addr{};
    std::array<QByteArray, 4> addrText;
    addrText[0] = field->text().toLatin1();
    addr[0] = addrText[0].toUInt(nullptr, 16);
    for (int k = 1; k <= 3; ++k) {
        memaddr::UnitAddress(addr[0], k, width, type, addr[size_t(k)]); // room checked above
        // Padded to the eight digits the command carries. Start 00001000 with width 4 gives
        // 00001004, 00001008 and 0000100C.
        addrText[size_t(k)] =
            QByteArray::number(addr[size_t(k)], 16).toUpper().rightJustified(8, '0');
        addrLabels[size_t(k - 1)]->setText(QString::fromLatin1(addrText[size_t(k)]));
    }

    QPointer<debugmod_frm> self(this);
    std::array<QByteArray, 4> values;
    for (int k = 0; k < 4; ++k) {
        QByteArray reply;
        // The reply is five characters longer than its data: 13 for a long and 9 for a word, which
        // also serves a byte unit. A close request ends the read after the unit in hand.
        if (ExchangeOn(self, cmd, dn + addrText[size_t(k)], digits + 5, reply) != ExOk || closing_)
            return {};
        values[size_t(k)] = memaddr::UnitValue(reply, width, type, addr[size_t(k)]);
    }
    // Shown only after the fourth reply, so a read that fails halfway leaves the previous values
    // in place rather than a mix of two passes.
    for (int k = 0; k < 4; ++k)
        dataLabels[size_t(k)]->setText(QString::fromLatin1(values[size_t(k)]));
    return QStringLiteral("0");
}

// Only one unit is written, so the address needs no room for units after it and InputChk is
// enough. Returns "0" on success and an empty string on refusal or failure.
QString debugmod_frm::Datawrite() {
    if (InputChk(3) == 0) {
        Refuse(Text33, FieldBad);
        return {};
    }
    Text33->setText(Datamod(Text33->text().toUpper()));
    const int width = width_;
    // Checked against the current width, since the unit may have been changed after the value was
    // typed.
    if (!memaddr::HexField(Text44->text(), 2 * width)) {
        Refuse(Text44, FieldBad);
        return {};
    }
    Text44->setText(Text44->text().toUpper());
    QByteArray cmd, dn;
    if (!Row(width == 1 ? 2 : width == 2 ? 3 : 4, cmd, dn))
        return {};
    // A byte is sent as a word with a zero high half: address 00001001 and value AB give the data
    // number, then "00001001", then "00AB".
    const QByteArray data =
        dn + Text33->text().toLatin1() + (width == 1 ? "00" : "") + Text44->text().toLatin1();
    QByteArray reply;
    if (ExchangeOn(QPointer<debugmod_frm>(this), cmd, data, 5, reply) != ExOk)
        return {};
    return QStringLiteral("0");
}

// Refuse also arrives here when it puts the focus on an address box, so a refused address leaves
// the refresh stopped.
void debugmod_frm::Text_GotFocus(QLineEdit* box) {
    if (box == Text11 || box == Text22)
        Timer1->stop();
    box->selectAll();
}

void debugmod_frm::Text_LostFocus(QLineEdit* box) {
    box->setText(box->text().toUpper());
}

// In the address boxes any key stops the refresh and only Enter with a valid address starts it
// again. Enter in Text33 just normalises the address, and Enter in Text44 moves to the write
// button; neither sends anything.
void debugmod_frm::Text_KeyPress(QLineEdit* box, int key) {
    if (box == Text11 || box == Text22) {
        Timer1->stop();
        if (key != 13)
            return;
        box->setText(box->text().toUpper());
        const FieldFault fault = StartFieldError(box == Text11 ? 1 : 2);
        if (fault != FieldOk) {
            Refuse(box, fault);
            return;
        }
        box->setText(Datamod(box->text()));
        Timer1->start(kInterval);
        return;
    }
    if (key != 13)
        return;
    if (box == Text33) {
        if (InputChk(3) == 1)
            box->setText(Datamod(box->text().toUpper()));
        else
            Refuse(box, FieldBad);
        return;
    }
    if (memaddr::HexField(box->text(), 2 * width_)) {
        box->setText(box->text().toUpper());
        Command1[0]->setFocus();
    } else {
        Refuse(box, FieldBad);
    }
}

// An exception counts as a handled event, so the box does not process it further.
bool debugmod_frm::eventFilter(QObject* watched, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (!box)
            return platform::Form<QWidget>::eventFilter(watched, e);
        switch (e->type()) {
        case QEvent::FocusIn:
            Text_GotFocus(box);
            // A click that gave the focus places the cursor after this; select again.
            QTimer::singleShot(0, box, platform::Slot([box] { box->selectAll(); }));
            break;
        case QEvent::FocusOut:
            Text_LostFocus(box);
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            // Return and keypad Enter both become 13. Keys that produce no text, such as the
            // arrows, become 0, which still stops the refresh in an address box.
            const int code = enter ? 13 : (k->text().isEmpty() ? 0 : k->text()[0].unicode());
            Trap([&] { Text_KeyPress(box, code); });
            // Enter may have shown a message during which the window was closed, so the filter
            // returns at once without using the box again.
            if (enter)
                return true; // consumed
            break;
        }
        default:
            break;
        }
        return platform::Form<QWidget>::eventFilter(watched, e);
    });
}

// closing_ is set before the rest of the close, so a read or identification still waiting further
// down the stack stops at its next test.
void debugmod_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        Timer1->stop();
        closing_ = true;
        e->accept();
        Form_Unload();
    });
}

void OpenDebugmod() {
    // OpenChild gets the window's name, a function to create it and one to load it. Without a
    // window as result there is no border to set.
    QWidget* w = sslink::OpenChild(
        kName, [] { return new debugmod_frm; },
        [](QWidget* form) { return static_cast<debugmod_frm*>(form)->Form_Load(); });
    if (!w)
        return;
    SetFixedBorder(w);
}

void RegisterMemoryMonitor() {
    MainWinHooksGet().ShowMemoryMonitor = OpenDebugmod;
}

} // namespace mainwin
