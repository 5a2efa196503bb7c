/*
 * Builds the auto-tuning page and the small dialog that sets how often the page polls the load
 * ratio. Parameters are digit strings in the shared Sys().TunVal cache: entry 8 holds the ratio,
 * entry 2 the mode digit, and entry 2 or 25 the response level. Form_Load resets the state and the
 * first activation does a full read. After that, button clicks change cached digits and also write
 * them to the amplifier while Tun().TunOnline is 1. The dialog passes its value on through
 * Tun().TunSampTime, which the page takes when polling starts. Exchanges with the amplifier let
 * events run, so the page may be gone when one returns.
 */
#include "tuning/tunreal.h"

#include "link/checks.h"
#include "link/forms.h"
#include "link/gainprep.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/entryleft.h"
#include "platform/waitrule.h"
#include "tuning/tundiagram.h"
#include "tuning/tuning.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tuning {

using sslink::Sys;

namespace {

// Gives a reference into the shared cache, so an assignment through it changes the entry in place
// for every reader of TunVal.
QString& TunrealVal(int entry) {
    return Sys().TunVal[size_t(entry)];
}

// The level is written in decimal with two digits: level 5 gives 12m05.bmp and level 10 gives
// 12m10.bmp. In the parameter entry the same level is a single hex digit.
QString LevelPicture(int level) {
    return Sys().PicPath + QStringLiteral("12m%1.bmp").arg(level, 2, 10, QLatin1Char('0'));
}

} // namespace

// Only creates, names and wires the widgets. Form_Load fills in the texts and pictures later and
// finds the labels by the object names given here, so a renamed label has to be renamed there too.
tunreal_frm::tunreal_frm() {
    setObjectName(QStringLiteral("tunreal_frm"));
    // A null slot leaves the button unconnected, for those wired separately below because their
    // handler takes an argument or does more than one thing.
    auto button = [this](const char* name, void (tunreal_frm::*slot)()) {
        QPushButton* b = NewButton(QLatin1String(name));
        if (slot)
            connect(b, &QPushButton::clicked, this, platform::Slot(this, slot));
        return b;
    };
    // The loop as a block diagram: command, command filter, the gains the
    // amplifier tunes by the response level, the filter, the load.
    auto* diagram = new LoopDiagram;
    diagram->setObjectName(QStringLiteral("Diagram"));
    QLabel* command = NewLabel(QStringLiteral("Label16"));
    Command14 = button("Command14", &tunreal_frm::Command14_Click);
    Command15 = button("Command15", &tunreal_frm::Command15_Click);
    for (QPushButton* b : {Command14, Command15})
        b->setMinimumSize(64, 40);
    auto* sum = new SumPoint;

    auto* gains = new QFrame;
    gains->setFrameShape(QFrame::Box);
    auto* g = new QGridLayout(gains);
    g->addWidget(NewLabel(QStringLiteral("Label14")), 0, 0, 1, 3);
    g->addWidget(NewLabel(QStringLiteral("Label13")), 1, 0, 1, 3);
    Command12 = button("Command12", nullptr);
    Command13 = button("Command13", nullptr);
    Command12->setText(QStringLiteral("<"));
    Command13->setText(QStringLiteral(">"));
    for (QPushButton* b : {Command12, Command13})
        b->setFixedWidth(28);
    // Both arrows share one handler: 0 lowers the level, 1 raises it.
    connect(Command12, &QPushButton::clicked, this, platform::Slot([this] { TunRealUpDn(0); }));
    connect(Command13, &QPushButton::clicked, this, platform::Slot([this] { TunRealUpDn(1); }));
    Picture8 = NewLabel(QStringLiteral("Picture8"));
    Picture8->setMinimumSize(48, 24);
    Picture8->setAlignment(Qt::AlignCenter);
    g->addWidget(Command12, 2, 0);
    g->addWidget(Picture8, 2, 1);
    g->addWidget(Command13, 2, 2);
    g->addWidget(NewLabel(QStringLiteral("Label18")), 3, 0, 1, 2);
    g->addWidget(NewLabel(QStringLiteral("Label19")), 3, 2, Qt::AlignRight);

    auto* load = new QFrame;
    load->setFrameShape(QFrame::Box);
    auto* l = new QGridLayout(load);
    l->addWidget(NewLabel(QStringLiteral("Label12")), 0, 0, 1, 4);
    l->addWidget(NewLabel(QStringLiteral("Label10")), 1, 0);
    Text8 = NewBox(QStringLiteral("Text8"));
    Text8->setFixedWidth(Text8->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    Text8->installEventFilter(this);
    // Label3 and Text8 show the same ratio side by side in the layout. ModeLook keeps just one of
    // them visible, the label for reading and the box for typing.
    Label3 = NewLabel(QStringLiteral("Label3"));
    Label3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3->setFixedWidth(Text8->width());
    l->addWidget(Text8, 1, 1);
    l->addWidget(Label3, 1, 2);
    l->addWidget(NewLabel(QStringLiteral("Label11")), 1, 3);
    l->addWidget(NewLabel(QStringLiteral("Label9")), 2, 0, 1, 4);
    Command3 = button("Command3", &tunreal_frm::Command3_Click);
    Command4 = button("Command4", &tunreal_frm::Command4_Click);
    Command6 = button("Command6", &tunreal_frm::Command6_Click);
    auto* mon = new QHBoxLayout;
    mon->addWidget(Command3);
    mon->addWidget(Command4);
    mon->addWidget(Command6);
    l->addLayout(mon, 3, 0, 1, 4);

    // The list order is the order of the signal path, from the command to the load.
    for (QWidget* w :
         std::initializer_list<QWidget*>{command, Command14, sum, gains, Command15, load})
        diagram->Add(w);
    diagram->SetFeedback(nullptr, sum);

    // Above the diagram: the mode group and the (hidden) variable-gain items.
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame2"));
    Command16 = button("Command16", &tunreal_frm::Command16_Click);
    Command16->setMinimumSize(64, 40);
    auto* check = NewCheck(QStringLiteral("Check1"));
    check->setVisible(false);
    Check1 = check;
    Command2 = button("Command2", nullptr);
    Command2->setVisible(false);
    auto* head = new QHBoxLayout;
    head->addWidget(Command16);
    head->addWidget(NewLabel(QStringLiteral("Label2")));
    head->addStretch(1);
    head->addWidget(check);
    head->addWidget(Command2);
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->addLayout(head);
    inFrame->addWidget(diagram);

    Command1 = button("Command1", &tunreal_frm::Command1_Click);
    Command8 = button("Command8", &tunreal_frm::Command8_Click);
    Command9 = button("Command9", &tunreal_frm::Command9_Click);
    Picture10 = NewLabel(QStringLiteral("Picture10"));
    Picture10->setMinimumSize(24, 24);
    Command10 = button("Command10", &tunreal_frm::Command10_Click);
    Command11 = button("Command11", &tunreal_frm::Command11_Click);
    Command7 = button("Command7", nullptr);
    connect(Command7, &QPushButton::clicked, this, platform::Slot([this] {
                SetInterval(0);
                platform::WindowUnload(this);
            }));
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command8, Command9, Picture10,
                                                      Command10, Command11})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(Command7);

    auto* page = new QVBoxLayout(this);
    page->addWidget(frame);
    page->addLayout(buttons);
    // The fixed-size constraint ties the page to its size hint, so it follows when ModeLook hides
    // or shows a widget and can't be resized by hand.
    page->setSizeConstraint(QLayout::SetFixedSize);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &tunreal_frm::Timer1_Timer));
    // Its pass reads the ratio and, online, writes it back whole: ended at
    // any wait where a person's input waits, the next tick does it again.
    platform::PollYields(Timer1);
}

// Tells which cached entry carries the response level as its fourth digit: 25 for types 11 and 13,
// otherwise 2, where the level shares the entry with the mode digit.
int tunreal_frm::LevelEntry() {
    return TypeIn({11, 13}) ? 25 : 2;
}

// Takes milliseconds, and a negative value counts as 0, which stops polling. The clock converts
// the interval to real time, and the floor of 1 ms keeps a very short result from becoming a
// zero-interval timer.
void tunreal_frm::SetInterval(int ms) {
    interval_ = std::max(0, ms);
    // The window timer of the original idles at 0; a Qt timer would run
    // flat out.
    if (interval_ == 0)
        Timer1->stop();
    else
        Timer1->start(std::max(1, platform::CurrentClock().RealMs(interval_ / 1000.0)));
}

// Returns false only when the texts can't be loaded. An exception is reported, the remaining steps
// are skipped and the load still counts as done.
bool tunreal_frm::Form_Load() {
    try {
        sslink::SetFormFont(this, 0);
        if (!LoadTexts("6801", "69"))
            return false;
        setWindowTitle(T(1));
        C<QGroupBox>(QStringLiteral("Frame2"))->setTitle(T(2));
        const char* labels[] = {"Label9", "Label12", "Label11", "Label14", "Label13"};
        // The array order must match the text numbers: Label9 takes text 3 and Label13, the last,
        // takes text 7.
        for (int i = 0; i < 5; ++i)
            L(QLatin1String(labels[i]))->setText(T(3 + i));
        static_cast<QCheckBox*>(Check1)->setText(T(8));
        Command2->setText(T(9));
        L(QStringLiteral("Label16"))->setText(T(10));
        L(QStringLiteral("Label2"))->setText(T(11));
        Command1->setText(T(12));
        Command8->setText(T(13));
        Command9->setText(T(14));
        Command10->setText(T(15));
        Command11->setText(T(16));
        L(QStringLiteral("Label10"))->setText(T(17));
        L(QStringLiteral("Label18"))->setText(T(18));
        L(QStringLiteral("Label19"))->setText(T(19));
        Command3->setText(T(20));
        Command4->setText(T(21));
        Command7->setText(Sys().BtnText[3]);
        PicLoad(Command14, sslink::Link().SysPath + QStringLiteral("07b04of.bmp"));
        PicLoad(Command15, sslink::Link().SysPath + QStringLiteral("07b10of.bmp"));
        PicLoad(Command6, sslink::Link().SysPath + QStringLiteral("07b09of.bmp"));
        SetTuneLayout(this);
        adjustSize();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            sub->adjustSize();
            sub->move(0, 0);
        }
        // Makes the next Form_Activate read the amplifier again.
        FirstDone = false;
        sslink::TunTextClear();
        Command2->setEnabled(static_cast<QCheckBox*>(Check1)->isChecked());
        // Polling starts out at one second, and with TunOnline at 0 changes stay in the cache
        // until continuous writing is switched on.
        Tun().TunSampTime = 1;
        Tun().TunOnline = 0;
        PicLoad(Picture10, Sys().PicPath + QStringLiteral("OFF.bmp"));
        // The level starts at 5 in the cached level entry, what else it
        // holds from the amplifier.
        Tun().TunRespLevel = 5;
        const int level = LevelEntry();
        // Keeps the first three digits as read and replaces the fourth: "0123" becomes "0125". An
        // empty read leaves the cached entry untouched.
        if (const QString v = TunRead(level); !v.isEmpty())
            TunrealVal(level) = v.left(3) + QStringLiteral("5");
        // When the level lives in entry 25, entry 2 still has to be fetched, because
        // Command16_Click edits the mode digit there.
        if (level == 25)
            if (const QString v = TunRead(2); !v.isEmpty())
                TunrealVal(2) = v;
        PicLoad(Picture8, LevelPicture(5));
        TunrealVal(8) = QStringLiteral("0.0");
        ModeLook();
        if (TypeIn({10, 12, 15}) && Sys().TunMode[0] == 4) {
            for (QWidget* w : std::initializer_list<QWidget*>{
                     Command12, Command13, Picture8, L(QStringLiteral("Label14")), Command3,
                     Command4, Command6, L(QStringLiteral("Label10")), L(QStringLiteral("Label18")),
                     L(QStringLiteral("Label11")), L(QStringLiteral("Label12")),
                     L(QStringLiteral("Label13")), Command16, Command14,
                     L(QStringLiteral("Label9")), Label3, Text8})
                w->setEnabled(false);
        }
    } catch (const std::exception& e) {
        // Whatever was set before the exception stays as it is.
        ReportErrText(e);
    }
    return true;
}

// Matches the page to the current mode digit. In mode 1 the ratio is a read-only label and the
// monitoring buttons work; in other modes it is an editable box and those buttons are off. Call it
// after anything that may change the mode or the state of Command3.
void tunreal_frm::ModeLook() {
    const bool mode1 = TuneModeDigit() == QLatin1String("1");
    PicLoad(Command16,
            Sys().PicPath + (mode1 ? QStringLiteral("07n01.bmp") : QStringLiteral("07n02.bmp")));
    Text8->setVisible(!mode1);
    Label3->setVisible(mode1);
    for (QPushButton* b : {Command3, Command4, Command6})
        b->setEnabled(mode1);
}

void tunreal_frm::Form_Activate() {
    if (!FirstDone) {
        FirstDone = true; // before the read: its replies let events run
        QPointer<tunreal_frm> self(this);
        Command1_Click();
        // The page can be closed while the read runs, and the members below must not be touched
        // then.
        if (!self)
            return;
    }
    // The box is hidden in mode 1 and may have been disabled by Form_Load, so it gets the focus
    // only when it can be typed in.
    if (Text8->isEnabled() && Text8->isVisible())
        Text8->setFocus();
}

void tunreal_frm::Command1_Click() {
    QPointer<tunreal_frm> self(this);
    ReadTune(false, ModeAuto, Picture8);
    if (!self)
        return;
    // Both widgets are filled, whichever is visible, before ModeLook chooses between them.
    Text8->setText(TunrealVal(8));
    Label3->setText(TunrealVal(8));
    ModeLook();
}

void tunreal_frm::Command8_Click() {
    OpenTuneDialog(Sys().TunMode[0] == 4 ? QStringLiteral("ampprwrtflt_frm")
                                         : QStringLiteral("ampprwrtrl2_frm"));
}

void tunreal_frm::Command9_Click() {
    OnlineToggle(this);
}

void tunreal_frm::Command10_Click() {
    VerifyTune(false, ModeAuto);
}

void tunreal_frm::Command11_Click() {
    ShowParaMoni(false);
}

void tunreal_frm::Command14_Click() {
    ShowCmdFilter();
}

void tunreal_frm::Command15_Click() {
    OpenTuneDialog(QStringLiteral("fltset_frm"));
}

void tunreal_frm::Command6_Click() {
    OpenTuneDialog(QStringLiteral("tungain_frm"));
}

// Starts polling the ratio. The button stays disabled until Command4_Click. The sample time is
// taken here, so a value changed in the dialog while polling runs counts from the next start.
void tunreal_frm::Command3_Click() {
    Command3->setEnabled(false);
    // Seconds become milliseconds by rounding, not truncation: 0.7 stored as a float is slightly
    // below 0.7, and truncation would give 699 instead of 700.
    SetInterval(int(std::lround(double(Tun().TunSampTime) * 1000.0)));
}

void tunreal_frm::Command4_Click() {
    Command3->setEnabled(true);
    SetInterval(0);
}

// Switches between mode 1 and the other auto-tuning mode, which is digit 3 on types 11 and 13 and
// digit 2 elsewhere. The digit is changed in the cache first and sent only while continuous
// writing is on.
void tunreal_frm::Command16_Click() {
    const bool unitLike = TypeIn({11, 13});
    const bool toMode1 = TuneModeDigit() != QLatin1String("1");
    const QChar digit = toMode1 ? u'1' : (unitLike ? u'3' : u'2');
    QString& v = TunrealVal(2);
    // Pads on the right, so existing digits keep their positions: "01" becomes "0100". The slicing
    // below relies on four digits.
    if (v.size() < 4)
        v = v.leftJustified(4, u'0');
    // Types 11 and 13 keep the mode in the fourth digit, so "0013" becomes "0011". The others keep
    // it in the second, so "0235" becomes "0135" and the level digit 5 survives.
    if (unitLike)
        v = v.left(3) + digit;
    else
        v = v.left(1) + digit + v.mid(2, 2);
    if (Tun().TunOnline == 1) {
        QPointer<tunreal_frm> self(this);
        TunWrite(2, TunrealVal(2));
        if (!self)
            return;
    }
    // Only the widget about to be shown needs the ratio.
    const QString ratio = Fmt01(TunrealVal(8));
    if (toMode1) {
        Label3->setText(ratio);
    } else {
        Text8->setText(ratio);
        // Leaving mode 1 ends polling. This call also enables Command3, so ModeLook has to come
        // after it to disable the button again for the new mode.
        Command4_Click();
    }
    ModeLook();
}

// Moves the response level one step and puts it into the fourth digit of its entry. At either end
// of the range the level stays put, but the entry is still read and, online, written.
void tunreal_frm::TunRealUpDn(int direction) {
    QPushButton* clicked = direction == 1 ? Command13 : Command12;
    // Keeps a second click on the same arrow from starting another exchange while this one lets
    // events run.
    clicked->setEnabled(false);
    QPointer<tunreal_frm> self(this);
    const int entry = LevelEntry();
    int& level = Tun().TunRespLevel;
    // The range 1 to 15 keeps the level within one hex digit.
    if (direction == 1 && level < 15)
        ++level;
    else if (direction == 0 && level > 1)
        --level;
    PicLoad(Picture8, LevelPicture(level));
    // The first three digits are the amplifier's as it holds them now.
    const QString read = TunRead(entry);
    if (!self)
        return;
    // With "0109" read and level 10, the result is "010A". After an empty read the first three
    // digits are unknown, so the cached entry is used unchanged.
    const QString next =
        read.isEmpty() ? TunrealVal(entry) : read.left(3) + QString::number(level, 16).toUpper();
    if (Tun().TunOnline == 1) {
        TunWrite(entry, next);
        if (!self)
            return;
    }
    TunrealVal(entry) = next;
    clicked->setEnabled(true);
}

// One polling pass: reads the ratio into the cache and shows it in both widgets, overwriting
// whatever the box held.
void tunreal_frm::Timer1_Timer() {
    if (TickSkips())
        return;
    QPointer<tunreal_frm> self(this);
    QString v = TunRead(8);
    if (!self)
        return;
    // An empty reply is shown as a ratio of zero.
    if (v.isEmpty())
        v = QStringLiteral("0");
    TunrealVal(8) = Fmt01(v);
    Text8->setText(TunrealVal(8));
    Label3->setText(TunrealVal(8));
    // In auto-tuning mode 1 the ratio is the amplifier's own estimate: it
    // is shown, never written back or checked against the range.
    if (TuneModeDigit() != QLatin1String("1"))
        ChkInertia(this, QStringLiteral("Text8"));
}

// Shared end of an entry in the box, reached by Enter and by leaving it.
void tunreal_frm::Text8_Accept() {
    ChkInertia(this, QStringLiteral("Text8"));
}

// An exception in here is caught and the event then counts as handled.
bool tunreal_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (o == Text8) {
            if (e->type() == QEvent::KeyPress) {
                const int k = static_cast<QKeyEvent*>(e)->key();
                if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                    Text8_Accept();
                    // Enter is consumed, so it doesn't travel on to the page's own key handling.
                    return true;
                }
            } else if (platform::EntryLeft(o, e)) {
                // A message box or another window taking the focus is no leaving.
                const auto r = static_cast<QFocusEvent*>(e)->reason();
                // A hidden box is not checked, since the ratio is then shown by Label3 and nobody
                // has typed it.
                if (r != Qt::ActiveWindowFocusReason && Text8->isVisible())
                    Text8_Accept();
            }
        }
        return TunForm::eventFilter(o, e);
    });
}

// Stops the polling however the page is closed, not only through Command7.
void tunreal_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        SetInterval(0);
        Sys().TunMode[1] = 0;
        sslink::FormHook(this);
        e->accept();
    });
}

// ---- tungain_frm ------------------------------------------------------------

tungain_frm::tungain_frm() {
    setObjectName(QStringLiteral("tungain_frm"));
    auto* page = new QGridLayout(this);
    page->setSizeConstraint(QLayout::SetFixedSize);
    page->addWidget(NewLabel(QStringLiteral("Label1(1)")), 0, 0);
    Combo2 = NewCombo(QStringLiteral("Combo2"));
    // Editable, so that periods other than the listed ones can be typed.
    Combo2->setEditable(true);
    Combo2->setMinimumWidth(Combo2->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    page->addWidget(Combo2, 0, 1);
    page->addWidget(NewLabel(QStringLiteral("Label1(3)")), 0, 2);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* ok = NewButton(QStringLiteral("Command1"));
    QPushButton* cancel = NewButton(QStringLiteral("Command2"));
    for (QPushButton* b : {ok, cancel}) {
        b->setMinimumWidth(80);
        row->addWidget(b);
    }
    connect(ok, &QPushButton::clicked, this, platform::Slot([this] { Command1_Click(0); }));
    connect(cancel, &QPushButton::clicked, this, platform::Slot([this] { Command1_Click(1); }));
    page->addLayout(row, 1, 0, 1, 3);
}

bool tungain_frm::Form_Load() {
    try {
        sslink::SetFormFont(this, 0);
        if (!LoadTexts("8501", "86"))
            return false;
        setWindowTitle(T(1));
        L(QStringLiteral("Label1(1)"))->setText(T(2));
        L(QStringLiteral("Label1(3)"))->setText(T(3));
        C<QPushButton>(QStringLiteral("Command1"))->setText(Sys().BtnText[1]);
        C<QPushButton>(QStringLiteral("Command2"))->setText(Sys().BtnText[2]);
        Combo2->clear();
        Combo2->addItems({sslink::EntryNumber(0.2, 1), sslink::EntryNumber(0.5, 1),
                          QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"),
                          QStringLiteral("10")});
        // Set after the list is filled, because adding items to an empty combo box selects the
        // first one and would replace the text.
        Combo2->setCurrentText(sslink::EntryNumber(Tun().TunSampTime));
        DialogBorder();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->move(0, 0);
    } catch (const std::exception& e) {
        ReportErrText(e);
    }
    return true;
}

// Index 1 closes without storing anything. Otherwise the period is checked, and a refused entry
// keeps the dialog open with its text selected for retyping.
void tungain_frm::Command1_Click(int index) {
    if (index == 1) {
        platform::WindowUnload(this);
        return;
    }
    const QString text = Combo2->currentText();
    // The text must pass the plain-decimal check before the locale converts it, and a failed
    // conversion clears ok as well.
    bool ok = PlainDecimal(text);
    const double v = ok ? QLocale().toDouble(text, &ok) : 0;
    // Both limits are exclusive: 0 and 65 are refused, 64.9 is accepted. The negated comparisons
    // would also refuse a value that is not a number.
    if (!ok || !(v > 0) || !(v < 65)) {
        sslink::MsgShow("0014", QString(), 48);
        Combo2->lineEdit()->selectAll();
        Combo2->setFocus();
        return;
    }
    // Stored in seconds, which Command3_Click turns into the timer interval.
    Tun().TunSampTime = float(v);
    platform::WindowUnload(this);
}

} // namespace tuning
