/*
 * Runs the JOG page on top of TestPage, to which it gives its command rows and its own steps for
 * entry, limits and exit. A start takes speed and acceleration time from the two boxes, checks
 * them against MaxSpeed and MaxAccTime, writes them and only then sends the direction word. Stops
 * come from the Stop button or from Shift in the event filter and end a start that is still
 * waiting. On type 7 AfterEnter keeps the amplifier's own values, which ExitAfter writes back.
 */
#include "testop/jogope.h"

#include "link/checks.h"
#include "link/dataitem.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/paratbl.h"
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

namespace testop {

namespace {

// Rows of group 23.
enum JogRow {
    // ParaReadRow and ParaWriteRow each stand for two neighbouring rows, reached by adding 0 or 1,
    // so the number after each is taken as well.
    AccRow = 2,
    SpeedRow = 3,
    JogopeSignalRow = 4,
    MaxSpeedRow = 11,
    MaxAccRow = 12,
    SavedSpeedRow = 14,
    ParaReadRow = 15,
    ParaWriteRow = 17,
    StrokeRow = 19,
};
// Given by position, so the order counts. The 4 and the final 3 are JogopeSignalRow and SpeedRow
// again; a change in the row numbers must be made in both places.
constexpr SeqRows kRows{0, 1, 4, 5, 6, 7, 8, 9, 10, 13, 3};

QLabel* MakeLabel(QWidget* p, const QString& name, int x, int y, int w, int h = 20) {
    auto* l = new QLabel(p);
    l->setObjectName(name);
    l->setGeometry(x, y, w, h);
    return l;
}

QString RangeText(qint64 limit) {
    return QStringLiteral("( 0-%1 )").arg(limit);
}

} // namespace

jogope_frm::jogope_frm() : TestPage(kRows, "0001", 100) {
    setFixedSize(470, 230);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    const int ys[2] = {20, 80};
    // Each value has three labels: its caption, the range below the box and the text to the right
    // of it. The second value uses labels 3 to 5.
    for (int e = 0; e < 2; ++e) {
        Label1[size_t(3 * e)] =
            MakeLabel(this, QStringLiteral("Label1(%1)").arg(3 * e), 10, ys[e], 130);
        Label1[size_t(3 * e + 1)] =
            MakeLabel(this, QStringLiteral("Label1(%1)").arg(3 * e + 1), 150, ys[e] + 26, 110);
        Label1[size_t(3 * e + 2)] =
            MakeLabel(this, QStringLiteral("Label1(%1)").arg(3 * e + 2), 265, ys[e], 60);
    }
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(150, 18, 110, 24);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(150, 78, 110, 24);
    Label4 = MakeLabel(this, QStringLiteral("Label4"), 10, 140, 320, 40);
    Label4->setWordWrap(true);
    Label3 = MakeLabel(this, QStringLiteral("Label3"), 10, 185, 320, 40);
    Label3->setWordWrap(true);
    // Starts at the lower edge of the 230-pixel window, so it can be seen only after Form_Load has
    // enlarged the window.
    Label5 = MakeLabel(this, QStringLiteral("Label5"), 10, 230, 450, 40);
    Label5->setWordWrap(true);
    for (int i = 0; i < 2; ++i) {
        Command2[size_t(i)] = new QPushButton(this);
        Command2[size_t(i)]->setObjectName(QStringLiteral("Command2(%1)").arg(i));
        Command2[size_t(i)]->setGeometry(345, 15 + 45 * i, 110, 38);
        connect(Command2[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command2_Click(i); }));
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        Command1[size_t(i)]->setGeometry(345, 115 + 55 * i, 110, 38);
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
        // Stop and Close only set what a waiting start reads.
        platform::ActsDuringWaits(Command1[size_t(i)]);
    }
    // Key preview: the window sees every key before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    installEventFilter(this);
    // Shift's stop reaches the filter whatever waits.
    platform::ShiftStops(this);
}

// On false the caller deletes the window. The wait cursor is taken back on both ways out.
bool jogope_frm::Form_Load() {
    setCursor(Qt::WaitCursor);
    if (!LoadCommon(QStringLiteral("2301"), QStringLiteral("24"), "23", 21)) {
        unsetCursor();
        return false;
    }
    const sslink::SysState& s = sslink::Sys();
    setWindowTitle(Texts[1]);
    // Texts 2 to 7 go to labels 0 to 5.
    for (int i = 0; i < 6; ++i)
        Label1[size_t(i)]->setText(Texts[i + 2]);
    Label4->setText(Texts[10]);
    Command2[0]->setText(Texts[11]);
    Command2[1]->setText(Texts[12]);
    Command1[0]->setText(Texts[13]);
    Command1[1]->setText(s.BtnText[3]);
    Label3->setText(Texts[15]);
    // The model that keeps the JOG mode after the window closes says so, as
    // its forced-output and step-feed pages do: the window grows to hold it.
    const bool keeps = s.AmpType == 14 && s.ModelVariant == 2;
    Label3->setVisible(keeps);
    Label5->setText(Texts[16]);
    Label5->setVisible(keeps);
    if (keeps)
        setFixedSize(470, 275);
    // Starting limits, with a text of their own for types 3, 7 and 8. Limits replaces them where
    // the amplifier reports its maximum.
    MaxAccTime = 50000;
    if (s.AmpType == 3 || s.AmpType == 7 || s.AmpType == 8) {
        MaxAccTime = 20000;
        Label1[4]->setText(Texts[14]);
    }
    unsetCursor();
    return true;
}

// Only type 7 needs a signal word before the entry: 0x20000 plus InputBit, as eight hexadecimal
// digits. Other types pass straight through.
bool jogope_frm::PreEntrySignal() {
    if (sslink::Sys().AmpType != 7)
        return true;
    QByteArray r;
    // A link error here leaves the window open and not entered: the next
    // activation starts over.
    if (!Ex(JogopeSignalRow, HexField((1 << 17) + InputBit, 8), 5, &r))
        return false;
    if (Closing)
        return false;
    if (sslink::AlarmChk(r)) {
        ClearAlarmFlag();
        Close();
        return false;
    }
    return true;
}

// Sets the upper bounds that a start and the Enter key check against. Old timer types get a fixed
// speed limit and keep the time limit from Form_Load.
bool jogope_frm::Limits() {
    const int t = sslink::Sys().AmpType;
    if (OldTimerType(t)) {
        MaxSpeed = 5175;
        return true;
    }
    QByteArray r;
    // Both reads share this check: a failed exchange or an alarm closes the page, and a page
    // closed during the wait just ends. The reply stays in r for the caller.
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
    if (!read(MaxSpeedRow, 9))
        return false;
    // Four digits after the two leading characters: 1388 gives 5000, shown as ( 0-5000 ).
    MaxSpeed = HexSigned16(r.mid(2, 4));
    Label1[1]->setText(RangeText(MaxSpeed));
    if (!read(MaxAccRow, 13))
        return false;
    MaxAccTime = HexSigned32(r.mid(2, 8));
    Label1[4]->setText(RangeText(MaxAccTime));
    return true;
}

// Puts the starting values into the boxes. On type 7 it also stores the speed and two parameters,
// because a start overwrites them; an error during these reads closes the page.
bool jogope_frm::AfterEnter() {
    Text1->setText(QStringLiteral("200"));
    Text2->setText(QStringLiteral("1000"));
    if (sslink::Sys().AmpType != 7)
        return true;
    QByteArray r;
    if (!Ex(SavedSpeedRow, {}, 9, &r)) {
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
    SavedSpeed = HexSigned16(r.mid(2, 4));
    for (int k = 0; k < 2; ++k) {
        const QByteArray& row = Row(ParaReadRow + k);
        QByteArray fmt, dig;
        const QString v = sslink::DataRead(row.left(2), row.mid(3, 2), fmt, dig);
        if (v.isEmpty()) {
            Close();
            return false;
        }
        if (Closing)
            return false;
        SavedValues[size_t(k)] = v;
        // Raised only after the value is stored, so ExitAfter writes back one value if the second
        // read fails.
        SavedCount = k + 1;
    }
    return true;
}

void jogope_frm::ModeLeft() {
    const int t = sslink::Sys().AmpType;
    if (t != 6 && t != 11 && t != 13)
        sslink::MsgShow("0054", QString(), 48);
}

void jogope_frm::ExitStopOnly() {
    Motstop();
}

void jogope_frm::ExitAfter() {
    // Only type 7 had values stored. right(4) keeps the low four digits should a negative speed
    // come out longer.
    if (sslink::Sys().AmpType != 7)
        return;
    // Only the values read at entry go back; none is written empty.
    if (!Ex(SpeedRow, HexField(SavedSpeed, 4).right(4), 5))
        return;
    // Passes false for start, since this write belongs to the exit and must not depend on the
    // state of a run.
    for (int k = 0; k < SavedCount; ++k)
        if (Servowrite(k, QStringLiteral("1"), SavedValues[size_t(k)], false) != 0)
            return;
}

// Sends the stop pattern first and then speed 0; if the first is not accepted, the second is left
// out. An error is shown and closes the page.
void jogope_frm::Motstop() {
    Busy b(this);
    try {
        if (StopEx(JogopeSignalRow, StopPattern().toLatin1(), 5))
            StopEx(SpeedRow, "0000", 5);
    } catch (const std::exception& e) {
        ShowRunError(e);
        Close();
    }
}

// Reads the item first, because its format decides how the text is turned into digits. Returns 0
// on success and 1 when the read, the conversion or the write fails.
int jogope_frm::Servowrite(int k, const QString& mode, const QString& text, bool start) {
    const QByteArray& rd = Row(ParaReadRow + k);
    QByteArray fmt, dig;
    if (sslink::DataRead(rd.left(2), rd.mid(3, 2), fmt, dig).isEmpty())
        return 1;
    // The lowest bit of the first format digit marks a decimal item: 1 or 3 is decimal, 0 or 2 is
    // hexadecimal.
    const bool decimal = fmt.size() >= 1 && (QByteArray(1, fmt[0]).toInt(nullptr, 16) & 1);
    QByteArray field;
    if (!WriteField(text, decimal, sslink::LocaleSep(), field)) {
        sslink::MsgShow("0014", QString(), 48);
        return 1;
    }
    if (!start)
        return Ex(ParaWriteRow + k, mode.toLatin1() + field, 5) ? 0 : 1;
    // A start's write: nothing after a stop that came during the read.
    return Run.Row(ParaWriteRow + k, mode.toLatin1() + field, 5) == Step::Ok ? 0 : 1;
}

// Writes the speed, then the acceleration time. Type 7 takes the time as two parameters, both set
// to the same text; the others take one field, where 1000 becomes 000003E8. False means that the
// start must not go on.
bool jogope_frm::Datawrite(const QString& speed, const QString& acc) {
    if (!RunEx(SpeedRow, HexField(speed.toInt(), 4), 5))
        return false;
    if (sslink::Sys().AmpType == 7) {
        // As typed: the write pads it to its six value digits (padded to
        // eight here, a hexadecimal item would not fit them).
        for (int k = 0; k < 2; ++k) {
            if (Run.Ended())
                return false;
            if (Servowrite(k, QStringLiteral("1"), acc, true) != 0) {
                // A write that was cut short by a stop is no failure, so the page stays open.
                if (!Run.Ended())
                    Close();
                return false;
            }
        }
        return !Run.Ended();
    }
    return RunEx(AccRow, HexField(acc.toInt(), 8), 5);
}

void jogope_frm::Command2_Click(int index) {
    if (Closing || !Activated)
        return;
    Busy b(this);
    // A stop asked for while the press waited its turn: nothing starts.
    if (!Run.Begin())
        return;
    const sslink::SysState& s = sslink::Sys();
    const int t = s.AmpType;
    // The values as they are as the start is pressed: a key typed while
    // the start waits counts from the next start.
    const QString speed = Text1->text(), acc = Text2->text();
    try {
        // Wrapped in a lambda so that a return ends the start sequence alone, while exceptions
        // still reach the catch below.
        [&] {
            QByteArray r;
            if (t == 7 || t == 14) {
                if (!StartRead(StrokeRow, 13, &r))
                    return;
                // Each direction has its own bit: 2 for index 0 and 4 for index 1. A word of
                // 00000004 lets only index 1 start; otherwise the motor is stopped and the
                // operator told.
                if (!(HexWord(r.mid(2, 8)) & (index == 0 ? 2u : 4u))) {
                    Motstop();
                    sslink::MsgShow("0195", QString(), 48);
                    return;
                }
            }
            const std::tuple<QLineEdit*, QString, qint32> boxes[] = {{Text1, speed, MaxSpeed},
                                                                     {Text2, acc, MaxAccTime}};
            for (const auto& [box, text, limit] : boxes) {
                // An empty box ends the start without a message, before anything has been written.
                if (text.isEmpty())
                    return;
                if (sslink::ChkNumRange(text, 0, limit) != 0) {
                    sslink::MsgShow("0014", QString(), 48);
                    box->setFocus();
                    return;
                }
            }
            if (!Datawrite(speed, acc))
                return;
            QByteArray word;
            // Older types take one fixed word per direction. The others first get the stop pattern
            // and must report ready before the direction word follows.
            if (OldSignalType(t)) {
                word = index == 0 ? "00000431" : "00000831";
            } else {
                if (!RunEx(JogopeSignalRow, StopPattern().toLatin1(), 5) || !ReadyForStart())
                    return;
                word = sslink::BitPosRead(index).toLatin1();
            }
            // The last step, after the values are in place; nothing follows that would depend on
            // its result.
            RunEx(JogopeSignalRow, word, 5);
        }();
    } catch (const std::exception& e) {
        ShowRunError(e);
        Close();
    }
}

void jogope_frm::Command1_Click(int index) {
    if (index == 0) {
        AskStop();
        return;
    }
    // Both timers stop before closing, so that no tick starts an exchange on the way out.
    Timer1->stop();
    Timer2->stop();
    Close();
}

bool jogope_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (e->type() == QEvent::FocusIn && (o == Text1 || o == Text2)) {
            auto* box = static_cast<QLineEdit*>(o);
            // Selected in a later turn of the event loop, because the mouse press that gave the
            // focus would place the cursor and drop the selection. With the box as context, the
            // call lapses if the box is destroyed.
            QTimer::singleShot(0, box, platform::Slot([box] { box->selectAll(); }));
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        // Pressing Shift itself counts, as the modifiers describe the state after the press. Shift
        // together with Ctrl or Alt does not stop.
        auto* k = static_cast<QKeyEvent*>(e);
        // Shift alone, with any key: stop.
        if ((k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
            Qt::ShiftModifier) {
            AskStop();
            if (!Closing)
                Command1[0]->setFocus();
            return true; // handled once: the window does not see it again
        }
        // Enter only checks the value against its limit and selects it again if it is out of
        // range; nothing is sent until a start.
        if ((o == Text1 || o == Text2) &&
            (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            auto* box = static_cast<QLineEdit*>(o);
            if (sslink::ChkNumRange(box->text(), 0, o == Text1 ? MaxSpeed : MaxAccTime) != 0) {
                sslink::MsgShow("0014", QString(), 48);
                box->selectAll();
            }
            return true;
        }
        return false;
    });
}

QWidget* MakeJogope() {
    return new jogope_frm;
}

bool LoadJogope(QWidget* w) {
    auto* f = qobject_cast<jogope_frm*>(w);
    return f && f->Form_Load();
}

// Builds and loads the window inside the callback. If loading fails, the widget is deleted here,
// as nobody else holds it yet, and null is returned.
QWidget* OpenJogope() {
    return platform::WindowOpen(QStringLiteral("jogope_frm"), []() -> QWidget* {
        QWidget* w = MakeJogope();
        if (!LoadJogope(w)) {
            delete w;
            return nullptr;
        }
        return w;
    });
}

} // namespace testop
