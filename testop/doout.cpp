/*
 * Runs the window through which an operator forces amplifier outputs. Form_Load fills the texts
 * and reads the command rows; the first activation runs Entry, which switches the test mode on and
 * starts Timer1, whose ticks poll the outputs into lamps. A press of ON or OFF is queued as a turn
 * for ForcedWrite. Events get through while an exchange waits for its reply, so a handler tests
 * its QPointer and EndFlag before going on, and busy_ holds off ticks and activations meanwhile.
 * closeEvent sets EndFlag and lets Testrst undo the mode once no handler waits.
 */
#include "testop/doout.h"

#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "platform/caught.h"
#include "platform/waitrule.h"
#include "testop/testcommon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace testop {

namespace {

// Indexes into CmdRow, so the values must match the order of rows in command group 26. Form_Load
// insists on the rows up to PinRow; the two axis rows are fetched with at() in DspQ4ma, where a
// shorter table throws.
enum Row {
    Entry1 = 0,
    Entry2 = 1,
    CountRow = 2,
    ModeRow = 3,
    ReadRow = 4,
    WriteRow = 5,
    OldClearRow = 6,
    Exit1 = 7,
    Exit2 = 8,
    Exit3 = 9,
    StatusRow = 10,
    SignalRow = 11,
    PinRow = 12,
    AxisMapRow = 13,
    AxisStaRow = 14
};

// Of each 23-byte map record SignalTable reads the name in bytes 0 to 15, the word in 16 to 18 and
// the bit in 19 and 20.
constexpr int MapRecLen = 23;
// Of each unit record the unit number is in bytes 0 to 3, the first word in 20 to 22, the last
// word in 23 to 25 and the first map record in 26 to 28.
constexpr int UnitRecLen = 31;
constexpr int MacIdxRecLen = 14;
constexpr int MaxRows = 16;

// Decides between the two protocols: these types exchange one output per command, the others a
// whole word of outputs.
bool OldType(int t) {
    return (t >= 1 && t <= 4) || t == 8;
}

// A number outside 0 to 31 gives an empty mask, because shifting a 32-bit value that far is
// undefined. Bit(4) is 0x10.
quint32 Bit(int b) {
    return b >= 0 && b <= 31 ? quint32(1) << b : 0;
}

QByteArray HexNoZeros(int v) {
    return QByteArray::number(v, 16).toUpper();
}

// The leading decimal digits of a fixed field; blanks read as 0.
int FieldNumber(const QByteArray& f) {
    const QByteArray t = f.trimmed();
    int n = 0, i = 0;
    // The bound on n ends the loop before an int can overflow: the largest result is 999999. A
    // field of "12A" gives 12, and one without leading digits gives 0.
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && n < 100000)
        n = n * 10 + (t[i++] - '0');
    return n;
}

} // namespace

// The static is built at the first call and shared from then on, so whoever binds the hook and
// this window see the same object.
DooutHooks& DooutHooksGet() {
    static DooutHooks h;
    return h;
}

doout_frm::doout_frm() {
    setFixedSize(560, 520);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    for (int k = 0; k < Positions; ++k) {
        // Two columns of 15: position 17 falls in column 1, row 2, which puts its lamp at x 214, y
        // 66.
        const int col = k / 15, row = k % 15;
        auto* lamp = new QFrame(this);
        lamp->setObjectName(QStringLiteral("Shape1(%1)").arg(k));
        lamp->setGeometry(14 + 200 * col, 14 + 26 * row, 14, 14);
        lamp->setFrameShape(QFrame::Box);
        lamp->setAutoFillBackground(true);
        Shape1[size_t(k)] = lamp;
        // Radio buttons with the same parent exclude each other, so choosing one signal releases
        // the one chosen before.
        auto* o = new QRadioButton(this);
        o->setObjectName(QStringLiteral("Option1(%1)").arg(k));
        o->setGeometry(34 + 200 * col, 8 + 26 * row, 170, 24);
        o->setAutoFillBackground(true);
        connect(o, &QRadioButton::clicked, this, platform::Slot([this, k] { Option1_Click(k); }));
        Option1[size_t(k)] = o;
    }
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Command2(%1)").arg(i));
        b->setGeometry(420, 20 + 50 * i, 120, 40);
        connect(b, &QPushButton::clicked, this, platform::Slot([this, i] { Command2_Click(i); }));
        Command2[size_t(i)] = b;
    }
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(420, 460, 120, 40);
    connect(Command1, &QPushButton::clicked, this,
            platform::Slot(this, &doout_frm::Command1_Click));
    // Legend: a grey option with a black lamp is ON, a white one OFF.
    Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(420, 150, 14, 14);
    Shape2->setAutoFillBackground(true);
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        l->setGeometry(440, 144 + 30 * i, 30, 24);
        l->setAutoFillBackground(true);
        l->setFrameShape(QFrame::Box);
        Label1[size_t(i)] = l;
        auto* t = new QLabel(this);
        t->setObjectName(QStringLiteral("Label3(%1)").arg(i));
        t->setGeometry(478, 144 + 30 * i, 70, 24);
        Label3[size_t(i)] = t;
    }
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(420, 220, 130, 24);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(420, 246, 130, 26);
    // activated comes from the user's choice only, so setCurrentIndex in Form_Load does not start
    // a unit change.
    connect(Combo1, &QComboBox::activated, this, platform::Slot([this] { Combo1_Click(); }));
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(14, 410, 390, 90);
    Label5->setWordWrap(true);
    Timer1 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &doout_frm::Timer1_Timer));
    // The choice of a signal and Close only set what the poll reads: they
    // act while it waits. A close then lets the tick end after its reply;
    // the exit follows the wait. On and Off act while it waits too: their
    // write goes out right after the reply under way.
    for (QRadioButton* o : Option1)
        platform::ActsDuringWaits(o);
    for (QPushButton* b : Command2)
        platform::ActsDuringWaits(b);
    platform::ActsDuringWaits(Command1);
    platform::ClosesDuringWaits(this);
}

void doout_frm::Show(int k, bool on) {
    // WantedMask builds a word from these flags when no press has asked for it yet, so they must
    // change together with the colours.
    shownOn_[size_t(k)] = on;
    // A button fills its background in the button colour.
    QPalette p = Option1[size_t(k)]->palette();
    const QColor back = on ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white);
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::Button, back);
    Option1[size_t(k)]->setPalette(p);
    QPalette l = Shape1[size_t(k)]->palette();
    l.setColor(QPalette::Window, on ? QColor(Qt::black) : QColor(Qt::white));
    l.setColor(QPalette::WindowText, on ? QColor(Qt::black) : QColor(Qt::gray));
    Shape1[size_t(k)]->setPalette(l);
}

// A position without a signal shows nothing: an empty option and lamp
// would look like an output that cannot be chosen.
// Nor does it take the keyboard: the frame, activated, gives it to the
// first control in the window's chain that takes it by Tab, shown or not;
// a hidden one would leave it nowhere, and the main window, active again
// after the page's question, would give it to another window's control
// (which then comes to the front).
void doout_frm::Name(int k, const QString& name) {
    // The text doubles as the mark of a used position: Command2_Click, WantedMask and DooutProc
    // pass over a position whose text is empty.
    Option1[size_t(k)]->setText(name);
    Option1[size_t(k)]->setVisible(!name.isEmpty());
    Option1[size_t(k)]->setFocusPolicy(name.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    Shape1[size_t(k)]->setVisible(!name.isEmpty());
}

// Called from catch blocks, so a failure of the message itself is swallowed here instead of
// leaving the handler as a second exception. The number is added only for the link's own error
// type.
void doout_frm::RunError(const std::exception& e) {
    const auto* re = dynamic_cast<const sslink::RunError*>(&e);
    try {
        sslink::MsgShow(
            "0039",
            re ? QStringLiteral(" %1 (%2)").arg(QString::fromUtf8(e.what())).arg(re->number())
               : QStringLiteral(" %1").arg(QString::fromUtf8(e.what())),
            48);
    } catch (const std::exception&) {
    }
}

// A failed exchange of the poll or of a forced write: told, and the page ends.
void doout_frm::FailClose(const std::exception& e) {
    // The timer goes first, so that no tick polls while the message is up.
    Timer1->stop();
    RunError(e);
    close();
}

// Returns false only when the texts cannot be loaded. Other failures set LoadErr and still return
// true: the window opens, and its first activation closes it.
bool doout_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    s.LastStatus.clear();
    TestMode = LoadErr = ActDone = SelSig = OutReq = EndFlag = OutRefuse = 0;
    wanted_.clear();
    // Timer1_Timer closes the window on -1, so a value left from an earlier failure must not
    // survive into this run.
    s.CommErrFlag = 0;
    try {
        sslink::SetFormFont(this, -1);
        DispText = QStringList();
        for (int i = 0; i < 12; ++i)
            DispText << QString();
        if (!sslink::DispTextLoad(DispText, QStringLiteral("2601"), QStringLiteral("27")))
            return false;
        setWindowTitle(DispText[1]);
        Command2[0]->setText(DispText[2]);
        Command2[1]->setText(DispText[3]);
        Label3[0]->setText(DispText[4]);
        Label3[1]->setText(DispText[5]);
        Label4->setText(DispText[6]);
        Combo1->clear();
        Combo1->addItem(DispText[7]);
        Combo1->addItem(DispText[8]);
        // Index 0 goes with UnitSel 0, the unit the first SignalTable call reads.
        Combo1->setCurrentIndex(0);
        Label5->setText(DispText[9]);
        Command1->setText(s.BtnText[3]);
        Combo1->setVisible(s.AmpType == 12);
        Label4->setVisible(s.AmpType == 12);
        // The same condition under which Testrst leaves the mode switched on.
        Label5->setVisible(s.AmpType == 14 && s.ModelVariant == 2);
        QPalette on = Label1[0]->palette();
        on.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        Label1[0]->setPalette(on);
        QPalette off = Label1[1]->palette();
        off.setColor(QPalette::Window, Qt::white);
        Label1[1]->setPalette(off);
        QPalette lamp = Shape2->palette();
        lamp.setColor(QPalette::Window, Qt::black);
        Shape2->setPalette(lamp);
        // Hides all positions until SignalTable or the first poll names them.
        DooutClear();
        CmdRow.clear();
        // A failed read only sets LoadErr, while a table that is too short throws and is reported
        // by the catch below. PinRow is 12, so 13 rows are the least that pass.
        if (sslink::CmdGroupRead("26", MaxRows, sslink::CmdGroupReq::Rows(), CmdRow) != 0)
            LoadErr = 1;
        else if (int(CmdRow.size()) <= PinRow)
            throw sslink::RunError(
                sslink::ErrSubscript,
                QStringLiteral("Command group 26 has %1 rows").arg(CmdRow.size()));
        UnitSel = 0;
        // closeEvent calls the hook with true under the same type test; the two conditions have to
        // stay alike or the display would remain off.
        if ((s.AmpType == 12 || s.AmpType == 14) && DooutHooksGet().IoFuncEnable)
            DooutHooksGet().IoFuncEnable(false);
    } catch (const std::exception& e) {
        RunError(e);
        LoadErr = 1;
    }
    return true;
}

// The activation is passed on to the base class as well; the entry is merely scheduled here and
// decides for itself whether there is anything to do.
bool doout_frm::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // The entry talks to the amplifier: it runs once no handler runs.
        if (e->type() == QEvent::WindowActivate)
            platform::AfterWaits(this, [this] { Form_Activate(); });
        return platform::Form<QWidget>::event(e);
    });
}

// A row holds the command in its first two characters and the data number in characters 3 and 4.
// at() throws if the row is missing.
QByteArray doout_frm::RowDn(int row) const {
    return CmdRow.at(size_t(row)).mid(3, 2).trimmed();
}

// The offset is added in hexadecimal: a stored 10 with offset 10 gives 1A. An unreadable number
// counts as 0. The index is unchecked, which holds because callers pass only ReadRow and WriteRow,
// both within the rows Form_Load demands.
QByteArray doout_frm::RowData(int row, int offset) const {
    bool ok = false;
    const int dn = CmdRow[size_t(row)].mid(3, 2).trimmed().toInt(&ok, 16);
    return HexNoZeros((ok ? dn : 0) + offset);
}

// One exchange: send the row's command with the data, wait for len characters and check the reply.
// The window may be closed or destroyed during the wait, so no member is touched after RecvReply,
// and callers must test for that before using theirs. The reply is handed over even when the check
// fails.
bool doout_frm::Ex(int row, const QByteArray& data, int len, QByteArray* reply) {
    if (row < 0 || row >= int(CmdRow.size()))
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("No command row %1").arg(row));
    sslink::SendCmd(CmdRow[size_t(row)].left(2), data);
    const QByteArray r = sslink::RecvReply(len);
    if (reply)
        *reply = r;
    return sslink::ChkReply(QString(), r) == 0;
}

void doout_frm::Form_Activate() {
    // An activation that a message of the entry brings does not start it again.
    if (busy_ > 0 || EndFlag)
        return;
    // A failed load was reported in Form_Load or left only this flag; nothing has been sent yet,
    // so the window simply closes.
    if (LoadErr) {
        close();
        return;
    }
    if (ActDone)
        return;
    QPointer<doout_frm> self(this);
    // Keeps a second activation and the timer out while Entry waits for replies or for the
    // operator's answer.
    ++busy_;
    try {
        Entry();
    } catch (const std::exception& e) {
        RunError(e);
        if (self && !EndFlag)
            close();
    }
    // If the window was destroyed during the entry, its counter went with it.
    if (self)
        --busy_;
}

// Switches the test mode on in a fixed order: read the status, ask the operator, send the two
// entry rows, set the mode, then read what the poll needs. TestMode turns 1 only after the mode
// row is accepted, since Testrst uses it to decide whether there is anything to undo. Success
// leaves the timer running and ActDone set.
bool doout_frm::Entry() {
    QPointer<doout_frm> self(this);
    const int t = sslink::Sys().AmpType;
    QByteArray r;
    const QByteArray guard(sslink::GuardValue);
    // Closes at most once: if the window is gone or already closing, only the false is returned.
    auto fail = [&] {
        if (self && !EndFlag)
            close();
        return false;
    };
    const bool got = Ex(StatusRow, RowDn(StatusRow), 9, &r);
    if (!self || EndFlag)
        return false;
    if (!got || !sslink::ChkStatDigit(r))
        return fail();
    // Character 5 is the last of the four status digits and tells the running mode, with 0 for
    // none. A reply too short to hold it is treated like another mode and shown as a question
    // mark.
    if (r.size() < 6 || r[5] != '0') {
        // Another operation mode is on.
        sslink::StopCauseMsg(QString(QChar::fromLatin1(r.size() >= 6 ? r[5] : '?')));
        return fail();
    }
    // An answer of 2 leaves while the amplifier is still as it was found; only the status has been
    // read.
    if (sslink::AskMsg86() == 2)
        return fail();
    if (!self || EndFlag)
        return false;
    // A failure here closes with TestMode still 0, so the exit sends no rows.
    for (const auto& [row, tail] : {std::pair<int, QByteArray>{Entry1, guard}, {Entry2, guard}}) {
        if (!Ex(row, RowDn(row) + tail, 5) || !self || EndFlag)
            return fail();
    }
    const bool modeOk = Ex(ModeRow, RowDn(ModeRow) + "0004", 5);
    if (modeOk && self && EndFlag) {
        // Closed while the mode row waited: the exit that follows the wait
        // leaves the mode.
        TestMode = 1;
        return false;
    }
    if (!modeOk || !self || EndFlag)
        return fail();
    // From here on each way out goes through Testrst, which clears the outputs and leaves the
    // mode.
    TestMode = 1;
    // The order of the tests matters: the reply is judged for an alarm only when the exchange
    // succeeded and the window is still open.
    if (!Ex(CountRow, RowDn(CountRow), 9, &r) || !self || EndFlag || sslink::AlarmRiseChk(r)) {
        Timer1->stop();
        return fail();
    }
    // Four hexadecimal digits after the two leading characters. Older types use the count as
    // outputs, the others as 32-bit words.
    OutCount = int(HexWord(r.mid(2, 4)));
    // Has to be read before SignalTable runs, which uses it to decide whether one of the pins is
    // listed.
    if (t == 7 || t == 14) {
        if (!Ex(PinRow, RowDn(PinRow), 9, &r) || !self || EndFlag)
            return fail();
        SpecialPin = int(HexWord(r.mid(2, 4)));
    }
    // Older types have no map: their names arrive with each polled reply.
    if (!OldType(t) && !SignalTable())
        return fail();
    Timer1->start(10);
    ActDone = 1;
    return true;
}

// The listed signals of the words in range, from the output signal map
// file (and, on type 12, the chosen unit of the output unit file). A
// missing or damaged file is a run-time error.
bool doout_frm::SignalTable() {
    sslink::SysState& s = sslink::Sys();
    const QString sys = sslink::Link().SysPath;
    auto readAll = [](const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw sslink::RunError(sslink::ErrFileNotFound,
                                   QStringLiteral("%1 cannot be read").arg(path));
        return f.readAll();
    };
    // Without a unit file the whole range of words is listed from the first map record on.
    int first = 1, last = OutCount, startRec = 1;
    if (s.AmpType == 12) {
        // The index has one 14-byte name per type, counted from type 1, so type 12 starts at byte
        // 154.
        const QByteArray idx = readAll(sys + QStringLiteral("dopmac.idx"));
        QString name = QString::fromLatin1(idx.mid((s.AmpType - 1) * MacIdxRecLen, MacIdxRecLen));
        name = name.trimmed();
        sslink::CutAtBlank(name);
        if (name.isEmpty())
            throw sslink::RunError(sslink::ErrFileNotFound,
                                   QStringLiteral("dopmac.idx names no unit file"));
        const QByteArray units = readAll(sys + name);
        bool found = false;
        // The 2 lets the last record lack its final two bytes: 60 bytes still hold two records of
        // 31.
        for (int i = 0; (i + 1) * UnitRecLen <= units.size() + 2; ++i) {
            const QByteArray rec = units.mid(i * UnitRecLen, UnitRecLen);
            // The file counts units from 1, UnitSel from 0.
            if (FieldNumber(rec.left(4)) == UnitSel + 1) {
                first = FieldNumber(rec.mid(20, 3));
                last = FieldNumber(rec.mid(23, 3));
                startRec = FieldNumber(rec.mid(26, 3));
                found = true;
                break;
            }
        }
        // startRec is turned into an index by subtracting 1, so 0 must be refused here, as must an
        // empty or reversed range of words.
        if (!found || first < 1 || last < first || startRec < 1)
            throw sslink::RunError(
                sslink::ErrSubscript,
                QStringLiteral("%1 has no record for unit %2").arg(name).arg(UnitSel + 1));
        // DooutProc and Doout2 poll and write this range later on.
        UnitFirstWord = first;
        UnitLastWord = last;
    }
    const QByteArray map = readAll(sys + s.DopMapFile);
    // The division drops an incomplete record at the end: 50 bytes give 2 records.
    const int recs = int(map.size() / MapRecLen);
    int rec = startRec - 1, k = 0;
    for (int w = first; w <= last; ++w) {
        // A single pass over the file, which needs the records in ascending order of words. A
        // record of another word stays current for the next w: with records for words 1, 1 and 3,
        // word 2 takes none and word 3 takes the third.
        while (rec < recs) {
            const QByteArray r = map.mid(rec * MapRecLen, MapRecLen);
            if (FieldNumber(r.mid(16, 3)) != w)
                break;
            // Advanced before the skips below; otherwise a skipped record would be read again
            // without end.
            ++rec;
            QString name = QString::fromLatin1(r.left(16));
            while (name.endsWith(QLatin1Char(' ')))
                name.chop(1);
            // A record without a name takes no position, so the window has no gaps.
            if (name.isEmpty())
                continue;
            if ((s.AmpType == 7 || s.AmpType == 14) && name == QLatin1String("CN1A-19") &&
                SpecialPin != 1)
                continue;
            // Two digits can reach 99. Anything above 31 has no place in the word and is reported,
            // since Bit would turn it into an empty mask.
            const int bit = FieldNumber(r.mid(19, 2));
            if (bit > 31)
                throw sslink::RunError(
                    sslink::ErrSubscript,
                    QStringLiteral("%1: bit %2 of %3").arg(s.DopMapFile).arg(bit).arg(name));
            // The window has 30 positions: further signals are not shown.
            if (k >= Positions)
                continue;
            Name(k, name);
            OptWord[size_t(k)] = w;
            OptBit[size_t(k)] = bit;
            ++k;
        }
    }
    return true;
}

void doout_frm::Option1_Click(int index) {
    SelSig = index;
}

void doout_frm::Command2_Click(int index) {
    // Set by DspQ4ma when the second unit is chosen but its axis entry is absent.
    if (OutRefuse == 1) {
        sslink::MsgShow("0179", QString(), 48);
        return;
    }
    // A press with an unused position selected does nothing.
    if (SelSig >= 0 && SelSig < Positions && !Option1[size_t(SelSig)]->text().isEmpty()) {
        OutOn = index == 0 ? 1 : 0;
        OutReq = 1;
        const int sig = SelSig;
        const bool on = OutOn == 1;
        if (!OldType(sslink::Sys().AmpType)) {
            // What this press asks for is kept at once: a later press of
            // another signal of the same word writes it too.
            const int w = OptWord[size_t(sig)];
            const quint32 b = Bit(OptBit[size_t(sig)]);
            // Starts from what the word is already meant to carry and changes one bit: from 0x5,
            // ON for bit 1 gives 0x7 and OFF for bit 0 gives 0x4.
            const quint32 m = WantedMask(w);
            wanted_[w] = on ? (m | b) : (m & ~b);
        }
        // ForcedWrite and Doout2 compare this number with presses_ to learn whether a later press
        // has replaced theirs.
        const unsigned press = ++presses_;
        // Turns go in the order of their presses: the last one pressed is
        // the last word on the line.
        QPointer<doout_frm> self(this);
        // The signal and its state go along by value, because SelSig and OutOn may have changed by
        // the time the turn runs.
        platform::StopTurn([self, press, sig, on] {
            if (self)
                self->ForcedWrite(press, sig, on);
        });
    }
}

// A request stored in wanted_ wins over the lamps. Without one, the lit positions of the word are
// joined: bits 0 and 4 lit give 0x11. Bits that have no position come out as 0.
quint32 doout_frm::WantedMask(int w) const {
    const auto it = wanted_.find(w);
    if (it != wanted_.end())
        return it->second;
    quint32 m = 0;
    for (int k = 0; k < Positions; ++k)
        if (OptWord[size_t(k)] == w && !Option1[size_t(k)]->text().isEmpty() && shownOn_[size_t(k)])
            m |= Bit(OptBit[size_t(k)]);
    return m;
}

void doout_frm::ForcedWrite(unsigned press, int sig, bool on) {
    // The turn may come up after the window began to close, when Testrst is to have the last word
    // on the outputs.
    if (EndFlag || TestMode == 0)
        return;
    QPointer<doout_frm> self(this);
    ++busy_;
    try {
        const QString r = OldType(sslink::Sys().AmpType) ? Doout(sig, on) : Doout2(press);
        if (self && !EndFlag) {
            // An empty result means failure, "0" means the write went through or was replaced by a
            // later press.
            if (r.isEmpty()) {
                Timer1->stop();
                close();
            } else if (press == presses_) {
                OutReq = 0;
            }
        }
    } catch (const std::exception& e) {
        if (self)
            FailClose(e);
    }
    if (self)
        --busy_;
}

void doout_frm::Command1_Click() {
    // Set before close(), so that a handler waiting for a reply finds it as soon as the wait ends.
    EndFlag = 1;
    Timer1->stop();
    close();
}

void doout_frm::Timer1_Timer() {
    // A tick while another handler of the window runs (its message is up)
    // is let pass: the next one polls.
    if (busy_ > 0 || EndFlag)
        return;
    sslink::SysState& s = sslink::Sys();
    // -1 marks a failed exchange, set below and in DooutProc and Doout2. The link is not tried
    // again for polling.
    if (s.CommErrFlag == -1) {
        Timer1->stop();
        close();
        return;
    }
    QPointer<doout_frm> self(this);
    // An exchange can outlast the 10 ms interval; without the counter, ticks would nest inside the
    // one that waits.
    ++busy_;
    const int t = s.AmpType;
    auto stopClose = [&] {
        if (self && !EndFlag) {
            Timer1->stop();
            close();
        }
    };
    try {
        bool go = true;
        if (OldType(t)) {
            // The window has room for 30 outputs; a larger count is cut, and the rest are not
            // polled.
            const int n = std::min(OutCount, int(Positions));
            for (int i = 0; i < n && go; ++i) {
                QByteArray r;
                const bool ok = Ex(ReadRow, RowData(ReadRow, i), 9, &r);
                if (!self || EndFlag) {
                    go = false;
                    break;
                }
                if (!ok || sslink::AlarmRiseChk(r)) {
                    stopClose();
                    go = false;
                    break;
                }
                // Character 2 is the state, with 8 for ON, and characters 3 to 5 are the name
                // shown beside the lamp.
                Name(i, QString::fromLatin1(r.mid(3, 3)));
                Show(i, r.size() > 2 && r[2] == '8');
            }
        } else {
            if (DooutProc().isEmpty() || !self || EndFlag) {
                stopClose();
                go = false;
            }
        }
        if (go) {
            // After the outputs, each tick reads the status too, to notice an alarm or the loss of
            // the mode.
            QByteArray r;
            const bool ok = Ex(StatusRow, RowDn(StatusRow), 9, &r);
            if (self && !EndFlag) {
                if (!ok) {
                    s.CommErrFlag = -1;
                    stopClose();
                } else if (sslink::AlarmRiseChk(r)) {
                    stopClose();
                } else if (r.size() >= 6 && r[5] == '0') {
                    // The amplifier has left the test mode.
                    Timer1->stop();
                    if (t == 4 || t == 5 || t == 7 || t == 9 || t == 10 || t == 12 || t == 14 ||
                        t == 15)
                        sslink::MsgShow("0054", QString(), 48);
                    // The window may have gone while the message was up.
                    if (self)
                        close();
                }
            }
        }
    } catch (const std::exception& e) {
        if (self)
            FailClose(e);
    }
    if (self)
        --busy_;
}

// Polls word by word and redraws the lamps. Returns "0" on success and an empty string when the
// poll must end; the caller then closes. A failed exchange also sets CommErrFlag, an alarm does
// not.
QString doout_frm::DooutProc() {
    QPointer<doout_frm> self(this);
    sslink::SysState& s = sslink::Sys();
    // Type 12 reads the chosen unit's words only, the words it also writes.
    const int first = s.AmpType == 12 ? UnitFirstWord : 1;
    // The unit file may name words beyond the count the amplifier reported; those are not asked
    // for.
    const int last = s.AmpType == 12 ? std::min(UnitLastWord, OutCount) : OutCount;
    for (int w = first; w <= last; ++w) {
        QByteArray r;
        // Words count from 1 and data numbers from the row's own, so word 1 has offset 0. The 13
        // characters hold eight hexadecimal digits from position 2.
        const bool ok = Ex(ReadRow, RowData(ReadRow, w - 1), 13, &r);
        if (!self || EndFlag)
            return QString();
        if (!ok) {
            s.CommErrFlag = -1;
            return QString();
        }
        if (sslink::AlarmRiseChk(r))
            return QString();
        const quint32 word = HexWord(r.mid(2, 8));
        // A word of 00000011 lights the positions with bits 0 and 4 and darkens the word's others.
        for (int k = 0; k < Positions; ++k)
            if (OptWord[size_t(k)] == w && !Option1[size_t(k)]->text().isEmpty())
                Show(k, word & Bit(OptBit[size_t(k)]));
    }
    return QStringLiteral("0");
}

// Writes one output for the older types: the position is the offset of the data number, followed
// by 0001 for ON or 0000 for OFF.
QString doout_frm::Doout(int sig, bool on) {
    QPointer<doout_frm> self(this);
    QByteArray r;
    const bool ok = Ex(WriteRow, RowData(WriteRow, sig) + (on ? "0001" : "0000"), 5, &r);
    if (!self)
        return QString();
    if (!ok || sslink::AlarmRiseChk(r)) {
        if (!EndFlag)
            close();
        return QString();
    }
    return QStringLiteral("0");
}

// Writes all words of the range for the newer types, not only the one that changed. A press that
// has been replaced leaves the loop and still returns "0", so ForcedWrite does not take it for a
// failure and close.
QString doout_frm::Doout2(unsigned press) {
    QPointer<doout_frm> self(this);
    sslink::SysState& s = sslink::Sys();
    const int first = s.AmpType == 12 ? UnitFirstWord : 1;
    const int last = s.AmpType == 12 ? UnitLastWord : OutCount;
    for (int w = first; w <= last; ++w) {
        // A later press writes every word as then asked for: this one ends.
        if (press != presses_ || EndFlag)
            break;
        // Each word carries its signals as last asked for, else as shown
        // (a lamp may not yet show what an earlier press wrote).
        const quint32 m = WantedMask(w);
        QByteArray r;
        const bool ok = Ex(WriteRow, RowData(WriteRow, w - 1) + HexField(m, 8), 5, &r);
        if (!self)
            return QString();
        if (!ok) {
            // Only a failed exchange marks the link as lost; an alarm below closes the window
            // without it.
            s.CommErrFlag = -1;
            return QString();
        }
        if (sslink::AlarmRiseChk(r)) {
            if (!EndFlag)
                close();
            return QString();
        }
    }
    return QStringLiteral("0");
}

void doout_frm::DooutClear() {
    for (int k = 0; k < Positions; ++k) {
        Name(k, QString());
        // Word 0 matches no polled or written word, since those count from 1.
        OptWord[size_t(k)] = 0;
        OptBit[size_t(k)] = 0;
        Show(k, false);
    }
}

void doout_frm::Combo1_Click() {
    if (EndFlag)
        return;
    // Polling pauses while the positions are emptied and listed anew; DspQ4ma starts it again at
    // the end.
    Timer1->stop();
    UnitSel = Combo1->currentIndex() == 1 ? 1 : 0;
    if (UnitSel == 0)
        OutRefuse = 0;
    DooutClear();
    DspQ4ma();
}

// Lists the signals of the newly chosen unit: it reads the axis list, decides whether forcing is
// refused, reads the word count again and fills the positions. Failures close the window.
void doout_frm::DspQ4ma() {
    Timer1->stop();
    if (LoadErr == 1) {
        close();
        return;
    }
    if (busy_ > 0 || EndFlag)
        return;
    QPointer<doout_frm> self(this);
    ++busy_;
    try {
        OutRefuse = 0;
        sslink::SysState& s = sslink::Sys();
        const QByteArray map = CmdRow.at(AxisMapRow), sta = CmdRow.at(AxisStaRow);
        bool go = sslink::AxisListRead(map, sta);
        // No decrement of busy_ is due here: the counter went with the window.
        if (!self)
            return;
        if (!go) {
            if (!EndFlag)
                close();
        } else {
            if (!s.AxisPresent[16] && UnitSel == 1)
                OutRefuse = 1;
            QByteArray r;
            const bool ok = Ex(CountRow, RowDn(CountRow), 9, &r);
            if (!self)
                return;
            // Already closing: the exit is on its way, so nothing is done.
            if (EndFlag) {
            } else if (!ok || sslink::AlarmRiseChk(r)) {
                close();
            } else {
                OutCount = int(HexWord(r.mid(2, 4)));
                // Failures come as exceptions, so the result needs no test; the timer starts only
                // once the positions are complete.
                SignalTable();
                Timer1->start(10);
            }
        }
    } catch (const std::exception& e) {
        if (self) {
            RunError(e);
            close();
        }
    }
    if (self)
        --busy_;
}

// Undoes the entry in order: clear the outputs, send the exit rows, and set the mode to 0000 last.
// The first exchange that fails ends the sequence.
void doout_frm::Testrst() {
    sslink::SysState& s = sslink::Sys();
    const int t = s.AmpType;
    if (TestMode == 0)
        return;
    const QByteArray guard(sslink::GuardValue);
    // Every type releases what it forced, so that no output stays forced
    // after the window that shows it has gone.
    if (OldType(t)) {
        if (!Ex(OldClearRow, RowDn(OldClearRow) + "00000000", 5))
            return;
    } else {
        // Covers all words and not just the chosen unit's, because outputs of the other unit may
        // have been forced before the choice changed.
        for (int w = 1; w <= OutCount; ++w)
            if (!Ex(WriteRow, RowData(WriteRow, w - 1) + "00000000", 5))
                return;
    }
    // Type 14 variant 2 stays in test mode 4.
    if (t == 14 && s.ModelVariant == 2)
        return;
    if (t == 1 || t == 3 || t == 8)
        if (!Ex(SignalRow, RowDn(SignalRow) + "00000000", 5))
            return;
    if (!Ex(Exit1, RowDn(Exit1) + guard, 5) || !Ex(Exit2, RowDn(Exit2) + guard, 5))
        return;
    // Types 12 and 13 go without the third exit row; the type tests come first, so it is not sent
    // for them.
    if (t != 12 && t != 13 && !Ex(Exit3, RowDn(Exit3) + guard, 5))
        return;
    Ex(ModeRow, RowDn(ModeRow) + "0000", 5);
}

void doout_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // A further close() finds the exit already arranged and is merely accepted, so the exit
        // rows go out once.
        if (closed_) {
            e->accept();
            return;
        }
        closed_ = true;
        const int t = sslink::Sys().AmpType;
        if ((t == 12 || t == 14) && DooutHooksGet().IoFuncEnable)
            DooutHooksGet().IoFuncEnable(true);
        EndFlag = 1;
        Timer1->stop();
        e->accept();
        // Inside a wait the exit follows it: the handler that waits ends after
        // its reply, finding EndFlag.
        sslink::ExitWhenFree(this, [this] {
            // An error while leaving the mode is reported, and FormHook still runs after it.
            try {
                Testrst();
            } catch (const std::exception& e2) {
                RunError(e2);
            }
            sslink::FormHook(this);
        });
    });
}

// Created without a parent, so the caller takes it over; Form_Load has not run yet.
QWidget* MakeDoout() {
    return new doout_frm;
}

// A null pointer or a widget of another class gives false, just like a failed load.
bool LoadDoout(QWidget* w) {
    auto* f = qobject_cast<doout_frm*>(w);
    return f && f->Form_Load();
}

} // namespace testop
