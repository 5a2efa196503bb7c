/*
 * Runs the positioning test, which moves the motor by a typed distance, at a typed speed and
 * acceleration time, in one of two directions. TestPage supplies the common sequence, and the
 * overrides here add what this test needs at entry, while stopping and at exit. Amplifier type 7
 * goes its own way: its values are written as five items, whose old contents AfterEnter saves and
 * ExitAfter puts back, and its moves are started, held, resumed and cancelled by patterns of one
 * signal word. The other types get speed and time by commands of their own and start on a signed
 * distance. A start asks the shared Run state between its steps, so a stop pressed meanwhile ends
 * it.
 */
#include "testop/posope.h"

#include "link/checks.h"
#include "link/dataitem.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "platform/caught.h"
#include "platform/waitrule.h"
#include "testop/testcommon.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace testop {

namespace {

// Rows of group 24.
enum PosRow {
    TimeRow = 2,
    PosopeSpeedRow = 3,
    PosopeSignalRow = 4,
    StartRow = 9,
    StopRow = 10,
    SpeedLimitRow = 13,
    TimeLimitRow = 14,
    GearNumRow = 15,
    GearDenRow = 16,
    // The item rows come in two runs of five: item k is read by row 17 + k and written by row 22 +
    // k, so item 3 uses rows 20 and 25.
    ItemReadRow = 17,
    ItemWriteRow = 22,
    RunStatusRow = 27,
    PosopeStrokeRow = 30,
};
constexpr SeqRows kPosopeRows{0, 1, 4, 5, 6, 7, 8, 11, 12, 28, 3};
constexpr int kMaxRows = 33;

QLabel* PosopeMakeLabel(QWidget* p, const QString& name, int x, int y, int w, int h = 20) {
    auto* l = new QLabel(p);
    l->setObjectName(name);
    l->setGeometry(x, y, w, h);
    return l;
}

// The value of a display text with "." or the locale's separator.
double TextValue(QString t) {
    // With a comma as separator "1,25" gives 1.25. A text that is not a number gives 0.
    t.replace(sslink::LocaleSep(), QStringLiteral("."));
    return t.toDouble();
}

} // namespace

posope_frm::posope_frm() : TestPage(kPosopeRows, "0002", 50) {
    setFixedSize(520, 300);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    QLineEdit** boxes[3] = {&Text1, &Text2, &Text3};
    // Entry e owns labels 3e, 3e + 1 and 3e + 2. The middle one, below the box, shows the range,
    // which is why Limits writes to labels 1 and 4 and AfterEnter to 7.
    for (int e = 0; e < 3; ++e) {
        const int y = 20 + 65 * e;
        Label1[size_t(3 * e)] =
            PosopeMakeLabel(this, QStringLiteral("Label1(%1)").arg(3 * e), 10, y, 130);
        Label1[size_t(3 * e + 1)] =
            PosopeMakeLabel(this, QStringLiteral("Label1(%1)").arg(3 * e + 1), 150, y + 26, 120);
        Label1[size_t(3 * e + 2)] =
            PosopeMakeLabel(this, QStringLiteral("Label1(%1)").arg(3 * e + 2), 275, y, 90);
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text%1").arg(e + 1));
        box->setGeometry(150, y - 2, 120, 24);
        *boxes[e] = box;
    }
    // These two have no size and stay hidden, but they must exist: Form_Load sets the texts of all
    // twelve labels in one loop.
    Label1[9] = PosopeMakeLabel(this, QStringLiteral("Label1(9)"), 0, 0, 0, 0);
    Label1[10] = PosopeMakeLabel(this, QStringLiteral("Label1(10)"), 0, 0, 0, 0);
    Label1[9]->hide();
    Label1[10]->hide();
    for (QLabel* never : {Label1[9], Label1[10]})
        never->setProperty("neverShown", true);
    Label1[11] = PosopeMakeLabel(this, QStringLiteral("Label1(11)"), 10, 215, 360, 36);
    Label1[11]->setWordWrap(true);
    Label4[0] = PosopeMakeLabel(this, QStringLiteral("Label4(0)"), 150, 255, 120);
    Label4[1] = PosopeMakeLabel(this, QStringLiteral("Label4(1)"), 275, 255, 90);
    Label3 = PosopeMakeLabel(this, QStringLiteral("Label3"), 10, 275, 360, 20);
    // Lies from y 300 to 340, below the window's first height of 300; it comes into view when
    // Form_Load sets the height to 345.
    Label5 = PosopeMakeLabel(this, QStringLiteral("Label5"), 10, 300, 500, 40);
    Label5->setWordWrap(true);
    for (int i = 0; i < 4; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        Command1[size_t(i)]->setGeometry(390, 15 + 55 * i, 115, 40);
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
        // Stop and Close only set what a waiting start reads.
        if (i >= 2)
            platform::ActsDuringWaits(Command1[size_t(i)]);
    }
    // Has to follow the creation of the widgets, since it finds just those that exist by now. One
    // added later would miss the Shift stop while it has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    installEventFilter(this);
    // Shift's stop reaches the filter whatever waits.
    platform::ShiftStops(this);
}

bool posope_frm::Form_Load() {
    setCursor(Qt::WaitCursor);
    if (!LoadCommon(QStringLiteral("2401"), QStringLiteral("25"), "24", kMaxRows)) {
        unsetCursor();
        return false;
    }
    const sslink::SysState& s = sslink::Sys();
    setWindowTitle(Texts[1]);
    // Labels take texts 2 to 13 and the first three buttons 14 to 16. Texts 17 to 21 replace or
    // add to these for particular models below.
    for (int i = 0; i < 12; ++i)
        Label1[size_t(i)]->setText(Texts[i + 2]);
    for (int i = 0; i < 3; ++i)
        Command1[size_t(i)]->setText(Texts[i + 14]);
    Command1[3]->setText(s.BtnText[3]);
    Label3->setText(Texts[20]);
    // The model that keeps the positioning mode after the window closes says
    // so, as its forced-output and step-feed pages do: the window grows to
    // hold it.
    const bool keeps = s.AmpType == 14 && s.ModelVariant == 2;
    Label3->setVisible(keeps);
    Label5->setText(Texts[21]);
    Label5->setVisible(keeps);
    if (keeps)
        setFixedSize(520, 345);
    MaxAccTime = 50000;
    const bool t7 = s.AmpType == 7;
    // A first limit for the time. Limits replaces it with the amplifier's own value, except on the
    // older signal types, which keep this one.
    if (s.AmpType == 3 || t7 || s.AmpType == 8) {
        MaxAccTime = 20000;
        Label1[4]->setText(Texts[17]);
    }
    // Label4[1] must take over the text of Label1[8] before that label gets its new one, or the
    // old text is lost.
    if (t7) {
        Label4[1]->setText(Label1[8]->text());
        Label1[7]->setText(Texts[19]);
        Label1[8]->setText(Texts[18]);
    }
    Label4[0]->setVisible(t7);
    Label4[1]->setVisible(t7);
    DistDecimals = QStringLiteral("0");
    unsetCursor();
    return true;
}

// Type 7 gets two signal words, first InputBit and then 00000001. An alarm after either, or a
// failure of the second, closes the window; the other types need nothing here.
bool posope_frm::PreEntrySignal() {
    if (sslink::Sys().AmpType != 7)
        return true;
    QByteArray r;
    // This first request failing leaves the window open and not entered.
    if (!Ex(PosopeSignalRow, HexField(InputBit, 8), 5, &r) || Closing)
        return false;
    auto alarm = [&] {
        if (!sslink::AlarmChk(r))
            return false;
        ClearAlarmFlag();
        Close();
        return true;
    };
    if (alarm())
        return false;
    if (!Ex(PosopeSignalRow, "00000001", 5, &r)) {
        Close();
        return false;
    }
    return !Closing && !alarm();
}

bool posope_frm::Limits() {
    if (OldSignalType(sslink::Sys().AmpType)) {
        MaxSpeed = 5175;
        return true;
    }
    QByteArray r;
    // Leaves the reply in r for the caller. A failed exchange or an alarm closes the window, while
    // a window already closing just ends the reading.
    auto read = [&](int row, int len) {
        if (!Ex(row, {}, len, &r)) {
            Close();
            return false;
        }
        if (Closing)
            return false;
        if (sslink::AlarmChk(r)) {
            ClearAlarmFlag();
            Close();
            return false;
        }
        return true;
    };
    if (!read(SpeedLimitRow, 9))
        return false;
    // Four hex digits after the two leading characters: 1770 gives 6000 and the label "( 0-6000
    // )".
    MaxSpeed = qint32(HexWord(r.mid(2, 4)));
    Label1[1]->setText(QStringLiteral("( 0-%1 )").arg(MaxSpeed));
    if (!read(TimeLimitRow, 13))
        return false;
    // Capped because the limit is a signed 32-bit number: FFFFFFFF would otherwise become -1 and
    // leave no valid time.
    MaxAccTime = qint32(std::min<quint32>(HexWord(r.mid(2, 8)), 0x7FFFFFFF));
    Label1[4]->setText(QStringLiteral("( 0-%1 )").arg(MaxAccTime));
    return true;
}

// Fills in the starting values; for type 7 it also saves the five items a start will overwrite and
// reads the decimals and the gear. False means that the window has closed or is closing.
bool posope_frm::AfterEnter() {
    const bool t7 = sslink::Sys().AmpType == 7;
    Text1->setText(QStringLiteral("200"));
    Text2->setText(QStringLiteral("1000"));
    Text3->setText(QStringLiteral("131072"));
    MaxDistance = t7 ? 999999 : 9999999;
    if (!t7)
        return true;
    for (int i = 0; i < 5; ++i) {
        const QByteArray& row = Rows[size_t(ItemReadRow + i)];
        QByteArray fmt, dig;
        const QString v = sslink::DataRead(row.left(2), row.mid(3, 2), fmt, dig);
        if (v.isEmpty()) {
            Close();
            return false;
        }
        if (Closing)
            return false;
        SavedValues[size_t(i)] = v;
        // Counted item by item: if the read of item 2 fails, the count stays 2 and ExitAfter
        // writes back items 0 and 1.
        SavedCount = i + 1;
        // Item 3 is the one Datawrite2 fills with the distance, so the second character of its
        // format, a hex digit, sets the decimals of the third box.
        if (i == 3)
            DistDecimals = QString::fromLatin1(fmt.mid(1, 1));
    }
    const int d = DistDecimals.toInt(nullptr, 16);
    // With two decimals the default 131072 becomes 1310.72.
    if (d > 0) {
        Text3->setText(sslink::DecPointIns(Text3->text(), d));
        // The range names the limit the entry is checked against (9999.99
        // for two decimals), not the whole-number count of the text.
        Label1[7]->setText(
            QStringLiteral("( 0-%1 )").arg(sslink::DecPointIns(QString::number(MaxDistance), d)));
    }
    QByteArray r;
    for (int row : {GearNumRow, GearDenRow}) {
        if (!Ex(row, {}, 9, &r)) {
            Close();
            return false;
        }
        if (Closing)
            return false;
        if (sslink::AlarmChk(r)) {
            ClearAlarmFlag();
            Close();
            return false;
        }
        (row == GearNumRow ? GearNum : GearDen) = HexSigned16(r.mid(2, 4));
    }
    return true;
}

void posope_frm::ExitStopOnly() {
    Posstop();
}

bool posope_frm::ExitBefore() {
    if (sslink::Sys().AmpType != 7)
        return true;
    return Ex(PosopeSignalRow, HexField(InputBit, 8), 5);
}

// Puts the saved items back and gives up at the first that fails. They go as ordinary writes, not
// as a start's, so that an earlier stop does not hold them back.
void posope_frm::ExitAfter() {
    if (sslink::Sys().AmpType != 7)
        return;
    // Items that were never read are left alone, never written empty.
    for (int i = 0; i < SavedCount; ++i)
        if (Servowrite(i, QStringLiteral("1"), SavedValues[size_t(i)], false) != 0)
            return;
}

// "1" when the move is held, "0" when not, and an empty text when the status could not be read,
// which must not be taken for "not held".
QString posope_frm::Tmpstop() {
    quint32 w = 0;
    if (!RunStatus(false, w))
        return QString();
    return (w >> HeldBit & 1) ? QStringLiteral("1") : QStringLiteral("0");
}

// Sets word on success alone. False can mean a failed exchange, a stopped start, a closing window
// or an alarm, so callers look at Closing or Run.Ended() before they close the window themselves.
bool posope_frm::RunStatus(bool start, quint32& word) {
    QByteArray r;
    const bool ok = start ? StartRead(RunStatusRow, 13, &r) : Ex(RunStatusRow, {}, 13, &r);
    if (!ok || Closing || sslink::AlarmRiseChk(r))
        return false;
    word = HexWord(r.mid(2, 8));
    return true;
}

// The plain stop sends one command without asking whether a move is under way.
void posope_frm::Posstop() {
    Busy b(this);
    try {
        StopEx(StopRow, sslink::GuardValue, 5);
    } catch (const std::exception& e) {
        ShowRunError(e);
        Close();
    }
}

// The stop for type 7 depends on the status: the first stop of a move holds it, and a stop while
// it is held cancels it. If the status cannot be read, the window closes.
void posope_frm::Posstop2() {
    Busy b(this);
    try {
        quint32 w = 0;
        if (!RunStatus(false, w)) {
            if (!Closing)
                Close();
            return;
        }
        // Held: cancel the move. Otherwise hold it: the amplifier holds on
        // the hold bit rising, so where the word last written has it set
        // already (a resume cut short), it goes low first.
        if (w >> HeldBit & 1) {
            StopEx(PosopeSignalRow, "00000001", 5);
            return;
        }
        for (quint32 word : Run.RisingWords(HoldWord, HoldBit))
            if (!StopEx(PosopeSignalRow, HexField(word, 8), 5))
                return;
    } catch (const std::exception& e) {
        ShowRunError(e);
        Close();
    }
}

// Gives 0 on success and 1 on failure. The item is read first because the layout of the written
// field follows from its format; the value read is dropped.
int posope_frm::Servowrite(int k, const QString& mode, const QString& value, bool start) {
    const QByteArray& rd = Rows[size_t(ItemReadRow + k)];
    QByteArray fmt, dig;
    if (sslink::DataRead(rd.left(2), rd.mid(3, 2), fmt, dig).isEmpty())
        return 1;
    // Bit 0 of the first format digit decides: '3' means a decimal field, '2' does not. An empty
    // format counts as not decimal.
    const bool decimal = fmt.size() >= 1 && (QByteArray(1, fmt[0]).toInt(nullptr, 16) & 1);
    QByteArray field;
    if (!WriteField(value, decimal, sslink::LocaleSep(), field)) {
        sslink::MsgShow("0014", QString(), 48);
        return 1;
    }
    if (!start)
        return Ex(ItemWriteRow + k, mode.toLatin1() + field, 5) ? 0 : 1;
    // A start's write: nothing after a stop that came during the read.
    return Run.Row(ItemWriteRow + k, mode.toLatin1() + field, 5) == Step::Ok ? 0 : 1;
}

// Of the two kinds of false, empty tells a blank box, which callers pass over in silence, from a
// refused value, which they report. The text goes in and may come back changed, so callers must go
// on with the returned one.
bool posope_frm::CheckBox(int i, QString& text, bool& empty, qint64& value) {
    QLineEdit* box = i == 0 ? Text1 : i == 1 ? Text2 : Text3;
    const QString t = text;
    empty = t.isEmpty();
    if (empty)
        return false;
    const int d = DistDecimals.toInt(nullptr, 16);
    // A distance with decimals is brought into a normal form, which goes back both to the box and
    // to the caller, so that what is shown is what gets written.
    if (i == 2 && d > 0) {
        QString norm;
        if (!NormaliseDistance(t, d, MaxDistance, sslink::LocaleSep(), norm, value))
            return false;
        text = norm;
        box->setText(norm);
        return true;
    }
    // Whole numbers are checked against the limit of their own box: with MaxSpeed at 5175, a speed
    // of 6000 is refused.
    const qint32 limit = i == 0 ? MaxSpeed : i == 1 ? MaxAccTime : MaxDistance;
    if (sslink::ChkNumRange(t, 0, limit) != 0)
        return false;
    value = t.toLongLong();
    return true;
}

void posope_frm::Start(int index) {
    if (Closing || !Activated)
        return;
    Busy b(this);
    // A stop asked for while the press waited its turn: nothing starts.
    if (!Run.Begin())
        return;
    const int t = sslink::Sys().AmpType;
    // The values as they are as the start is pressed: a key typed while
    // the start waits counts from the next start.
    QString texts[3] = {Text1->text(), Text2->text(), Text3->text()};
    try {
        // The inner function lets each check give up with a plain return while exceptions still
        // reach the handler below.
        [&] {
            if (t == 7 || t == 14) {
                QByteArray r;
                if (!StartRead(PosopeStrokeRow, 13, &r))
                    return;
                // Each direction has its own permission bit. A word of 00000002 allows index 0 and
                // refuses index 1, which needs 00000004; a refusal sends the stop before the
                // message comes up.
                if (!(HexWord(r.mid(2, 8)) & (index == 0 ? 2u : 4u))) {
                    Posstop();
                    sslink::MsgShow("0195", QString(), 48);
                    return;
                }
            }
            qint64 v[3] = {};
            // The first box that fails ends the start, so nothing has been written when an entry
            // is wrong.
            for (int i = 0; i < 3; ++i) {
                bool empty = false;
                if (!CheckBox(i, texts[i], empty, v[i])) {
                    if (!empty) {
                        sslink::MsgShow("0014", QString(), 48);
                        (i == 0 ? Text1 : i == 1 ? Text2 : Text3)->setFocus();
                    }
                    return;
                }
            }
            if (t == 7)
                Datawrite2(index, texts);
            else
                Datawrite(index, v[0], v[1], v[2]);
        }();
    } catch (const std::exception& e) {
        ShowRunError(e);
        Close();
    }
}

// The order matters: speed, time and the stop pattern must be accepted and the amplifier ready
// before the distance goes out, as the distance itself starts the move. Index 1 sends it negated,
// so 131072 goes as -131072.
bool posope_frm::Datawrite(int index, qint64 speed, qint64 time, qint64 distance) {
    if (!RunEx(PosopeSpeedRow, HexField(speed, 4), 5) || !RunEx(TimeRow, HexField(time, 8), 5) ||
        !RunEx(PosopeSignalRow, StopPattern().toLatin1(), 5) || !ReadyForStart())
        return false;
    // The start moves by a distance: sent once, never again after a lost answer.
    return RunEx(StartRow, HexField(index == 1 ? -distance : distance, 8), 5, nullptr, true);
}

// The status picks one of three ways: a held move is resumed, a running one is left alone, and
// otherwise the items are written and a new move begins.
bool posope_frm::Datawrite2(int index, const QString texts[3]) {
    quint32 status = 0;
    // A stop during the read also gives false, but it is no fault, so the window stays open then.
    if (!RunStatus(true, status)) {
        if (!Closing && !Run.Ended())
            Close();
        return false;
    }
    if (status >> HeldBit & 1) {
        // Resume the held move: nothing is written.
        for (const char* row : {"00020001", "01020001", "00020001"})
            if (!RunEx(PosopeSignalRow, row, 5))
                return false;
        return true;
    }
    // A move under way (not held) is not started again.
    if (status >> MovingBit & 1)
        return false;
    // The typed time fills two items, 1 and 2. Entries of 200, 1000 and 1310.72 give 200, 1000,
    // 1000, 1310.72 and 0.
    ItemText = {texts[0], texts[1], texts[1], texts[2], QStringLiteral("0")};
    // The pulse count below uses item 3 as a number: a distance of 1.5 with a gear of 2 over 1
    // shows 3000.
    for (int i = 0; i < 5; ++i)
        ItemValue[size_t(i)] = TextValue(ItemText[size_t(i)]);
    for (int i = 0; i < 5; ++i) {
        if (Run.Ended())
            return false;
        if (Servowrite(i, QStringLiteral("1"), ItemText[size_t(i)], true) != 0) {
            if (!Run.Ended())
                Close();
            return false;
        }
        if (Closing)
            return false;
    }
    // Command pulses through the electronic gear; none without a gear.
    Label4[0]->setText(GearDen == 0 ? QString()
                                    : QString::number(std::llround(double(GearNum) / GearDen *
                                                                   ItemValue[3] * 1000)));
    // This word has both direction bits low, so the next one makes a single bit rise: 0800 for
    // index 0, 1000 for index 1.
    if (!RunEx(PosopeSignalRow, "000A0001", 5))
        return false;
    return RunEx(PosopeSignalRow, index == 0 ? "000A0801" : "000A1001", 5);
}

void posope_frm::StopNow() {
    if (sslink::Sys().AmpType == 7)
        Posstop2();
    else
        Posstop();
}

void posope_frm::Command1_Click(int index) {
    if (index <= 1) {
        Start(index);
    } else if (index == 2) {
        AskStop();
    } else {
        // The timer stops first, so no tick falls into the closing.
        Timer1->stop();
        Close();
    }
}

bool posope_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        QLineEdit* boxes[3] = {Text1, Text2, Text3};
        const int bi = o == Text1 ? 0 : o == Text2 ? 1 : o == Text3 ? 2 : -1;
        if (e->type() == QEvent::FocusIn && bi >= 0) {
            // Selecting waits for the next turn of the event loop, because the box handles the
            // focus and the mouse click after this filter and would undo the selection. With the
            // box as context, the call is dropped if the box is gone.
            QLineEdit* box = boxes[bi];
            QTimer::singleShot(0, box, platform::Slot([box] { box->selectAll(); }));
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Shift must be the sole modifier of the three: Shift with a letter stops, Ctrl+Shift does
        // not.
        if ((k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
            Qt::ShiftModifier) {
            AskStop();
            if (!Closing)
                Command1[2]->setFocus();
            return true; // handled once: the window does not see it again
        }
        // Enter checks the entry and starts nothing. The key is taken even when the value is good
        // or the box is empty.
        if (bi >= 0 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            bool empty = false;
            qint64 v = 0;
            QString text = boxes[bi]->text();
            if (!CheckBox(bi, text, empty, v) && !empty) {
                sslink::MsgShow("0014", QString(), 48);
                boxes[bi]->selectAll();
            }
            return true;
        }
        return false;
    });
}

QWidget* MakePosope() {
    return new posope_frm;
}

bool LoadPosope(QWidget* w) {
    auto* f = qobject_cast<posope_frm*>(w);
    return f && f->Form_Load();
}

QWidget* OpenPosope() {
    return platform::WindowOpen(QStringLiteral("posope_frm"), []() -> QWidget* {
        QWidget* w = MakePosope();
        // A window that fails to load is deleted here, as nothing else owns it yet, and the null
        // result tells that none was opened.
        if (!LoadPosope(w)) {
            delete w;
            return nullptr;
        }
        return w;
    });
}

} // namespace testop
