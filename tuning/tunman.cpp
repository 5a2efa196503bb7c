/*
 * Builds and runs the two manual tuning pages with one class, whose differences lie in a PageDef
 * table chosen by mode. The constructor makes the controls and the loop diagram, Form_Load fills
 * in texts, limits and dimming, and the first activation reads the amplifier. After that a typed
 * or stepped value goes through a range check into the shared cache, and on to the amplifier while
 * continuous writing is on. Reads and writes let events run, so the code checks that the page
 * still exists before touching it again. The buttons mostly hand over to the shared tuning
 * operations, which find the page's controls by object name.
 */
#include "tuning/tunman.h"

#include "link/checks.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/gainprep.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/entryleft.h"
#include "platform/waitrule.h"
#include "tuning/tundiagram.h"
#include "tuning/tunform.h"
#include "tuning/tuning.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace tuning {

using sslink::Sys;

namespace {

// Texts of the page's screen section; the array bounds what is stored.
constexpr int kTextSlots = 100;

// A box is known by its index: entries and boxLabels are ordered by it, positionBoxes and
// speedBoxes hold it, and it is the number in names such as "Text7(0)" and "UpDown1(0)". Adding or
// moving a box means changing all of these together, and the dim lists as well.
struct PageDef {
    const char* name;
    const char* key;
    const char* end;
    const char* box;          // name of the gain boxes
    std::vector<int> entries; // tuning entry of each gain box
    const char* dash;         // dash label beside the variable-gain box
    // Label receiving display-text line n (index n - 1); "" = none.
    std::vector<std::vector<const char*>> lines;
    // Dimmed at load by control-mode code 2 or 3, and by code 4.
    std::vector<const char*> dim23, dim4;
    // Labels of each gain box: its name, short name and unit.
    std::vector<std::array<const char*, 3>> boxLabels;
    // The boxes of the position and of the speed controller block.
    std::vector<int> positionBoxes, speedBoxes;
};

// A mode other than 1 gets the second page. The tables are static, so the returned reference stays
// valid for the life of the program.
const PageDef& PageOf(int mode) {
    static const PageDef m1{"tunman1_frm",
                            "6601",
                            "67",
                            "Text7",
                            {3, 6, 7},
                            "Label20",
                            {{},
                             {"Frame2"},
                             {"Label12"},
                             {"Label11"},
                             {"Label1"},
                             {"Label22"},
                             {"Label3"},
                             {"Check1"},
                             {"Command2"},
                             {"Label16"},
                             {"Label2"},
                             {"Command1(0)"},
                             {"Command8"},
                             {"Command9"},
                             {"Command10"},
                             {"Command11"},
                             {"Label10"},
                             {"Label4"},
                             {"Label5"},
                             {"Label6"},
                             {"Label9", "Label14"},
                             {"Label19"}},
                            {"Label1", "Label4", "Label9", "Text7(0)", "UpDown1(0)"},
                            {"Label12", "Label10",  "Label11",  "Text8",      "Label1",
                             "Label4",  "Label9",   "Text7(0)", "UpDown1(0)", "Label22",
                             "Label5",  "Label14",  "Text7(1)", "UpDown1(1)", "Label3",
                             "Label6",  "Label19",  "Text7(2)", "UpDown1(2)", "Check1",
                             "Label20", "Command14"},
                            {{{"Label1", "Label4", "Label9"}},
                             {{"Label22", "Label5", "Label14"}},
                             {{"Label3", "Label6", "Label19"}}},
                            {0},
                            {1, 2}};
    // The box order differs from the entry order here: box 1 holds entry 5 and box 2 holds entry
    // 4. The position block therefore takes boxes 0 and 2, which are entries 3 and 4, and the
    // speed block boxes 1, 3 and 4, which are entries 5, 6 and 7.
    static const PageDef m2{"tunman2_frm",
                            "6701",
                            "68",
                            "Text1",
                            {3, 5, 4, 6, 7},
                            "Label28",
                            {{},
                             {"Frame2"},
                             {"Label12"},
                             {"Label11"},
                             {"Label3"},
                             {"Label4"},
                             {"Label24"},
                             {"Check1"},
                             {"Command2"},
                             {"Label16"},
                             {"Label2"},
                             {"Command1(0)"},
                             {"Command8"},
                             {"Command9"},
                             {"Command10"},
                             {"Command11"},
                             {"Label13"},
                             {"Label21"},
                             {"Label10"},
                             {"Label5"},
                             {"Label15"},
                             {"Label6"},
                             {"Label22"},
                             {"Label25"},
                             {"Label9", "Label14", "Label19", "Label23"},
                             {"Label26"}},
                            {"Label3", "Label5", "Label9", "Text1(0)", "UpDown1(0)"},
                            {"Label12", "Label10",  "Label11",  "Text8",      "Label3",
                             "Label5",  "Label9",   "Text1(0)", "UpDown1(0)", "Label13",
                             "Label15", "Label19",  "Text1(2)", "UpDown1(2)", "Label4",
                             "Label6",  "Label14",  "Text1(1)", "UpDown1(1)", "Label21",
                             "Label22", "Label23",  "Text1(3)", "UpDown1(3)", "Label24",
                             "Label25", "Label26",  "Text1(4)", "UpDown1(4)", "Check1",
                             "Label28", "Command14"},
                            {{{"Label3", "Label5", "Label9"}},
                             {{"Label4", "Label6", "Label14"}},
                             {{"Label13", "Label15", "Label19"}},
                             {{"Label21", "Label22", "Label23"}},
                             {{"Label24", "Label25", "Label26"}}},
                            {0, 2},
                            {1, 3, 4}};
    return mode == 1 ? m1 : m2;
}

// "0039" with the error's description, as the page's load reports it.
void TunmanShowRunError(const sslink::RunError& e) {
    try {
        sslink::MsgShow("0039", QStringLiteral(" ") + QString::fromStdString(e.what()), 48);
    } catch (const sslink::RunError&) {
    }
}

} // namespace

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
    auto* lay = new QGridLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_})
        b->setFixedSize(16, 12);
    lay->addWidget(up_, 0, 0);
    lay->addWidget(down_, 1, 0);
    connect(up_, &QToolButton::clicked, this, platform::Slot([this] { Step(1); }));
    connect(down_, &QToolButton::clicked, this, platform::Slot([this] { Step(-1); }));
}

// Changes the text of the buddy box and then reports it through Change; the value is checked and
// stored by whoever handles that signal. Without a buddy it does nothing.
void UpDown::Step(int direction) {
    if (!Buddy)
        return;
    // The box may hold a decimal value read from the amplifier: the step
    // goes to the next whole number in its direction.
    bool ok = false;
    const double d = QLocale().toDouble(Buddy->text().trimmed(), &ok);
    // Rounding against the direction first keeps a decimal from being jumped over: with an
    // increment of 1, 12.5 goes up to 13 (floor 12 plus 1) and down to 12 (ceil 13 minus 1).
    const double base = direction > 0 ? std::floor(d) : std::ceil(d);
    // A text that is no number becomes Min. std::clamp requires Min to be no greater than Max, so
    // the limits from the tuning table must be in that order.
    const int next =
        ok ? int(std::clamp(base + direction * Increment, double(Min), double(Max))) : Min;
    // At a limit the clamped value equals the present one, and no Change is sent, which saves a
    // needless check and write.
    if (ok && next == d)
        return;
    // The text must be in the box before Change is sent, because the handler reads it from there.
    Buddy->setText(QString::number(next));
    emit Change();
}

tunman_frm::tunman_frm(int mode, QWidget* parent) : platform::Form<QWidget>(parent), Mode(mode) {
    const PageDef& s = PageOf(mode);
    setObjectName(QLatin1String(s.name));
    // The object names matter beyond looks: texts, dimming and the shared operations all find a
    // control by its name, and one that isn't found is passed over silently.
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto button = [this](const QString& name, void (tunman_frm::*slot)()) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        // A null slot leaves the button unconnected; Command7 uses this and gets its own handler
        // further down.
        if (slot)
            connect(b, &QPushButton::clicked, this, platform::Slot(this, slot));
        return b;
    };
    auto picture = [&](const QString& name, void (tunman_frm::*slot)()) {
        QPushButton* b = button(name, slot);
        b->setMinimumSize(64, 40);
        return b;
    };

    // The gain boxes, each with its up/down, in the order of their entries.
    for (size_t i = 0; i < s.entries.size(); ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(s.box)).arg(i));
        // The page watches its boxes through eventFilter, which is how it notices Enter and the
        // focus leaving a box.
        box->installEventFilter(this);
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
        auto* ud = new UpDown(this);
        ud->setObjectName(QStringLiteral("UpDown1(%1)").arg(i));
        ud->Buddy = box;
        // The index is captured by value because the loop variable is gone when the signal comes.
        connect(ud, &UpDown::Change, this, platform::Slot([this, i] { UpDown_Change(int(i)); }));
        Gain.push_back(box);
        UpDown1.push_back(ud);
        // Gain, UpDown1 and GainEntry grow together, so one index finds a box, its up/down and its
        // tuning entry.
        GainEntry.push_back(s.entries[i]);
    }
    Text8 = new QLineEdit(this);
    Text8->setObjectName(QStringLiteral("Text8"));
    Text8->installEventFilter(this);
    Text8->setFixedWidth(Text8->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));

    // The loop: command, command filter, position controller, speed
    // controller, filter, load; each box in its block beside its labels.
    auto* diagram = new LoopDiagram;
    diagram->setObjectName(QStringLiteral("Diagram"));
    // Places the existing boxes and up/downs with newly made labels in the order of the index
    // list: name, short name, box, up/down, unit.
    auto block = [&](const std::vector<int>& boxes) {
        auto* b = new LoopBlock;
        for (int i : boxes) {
            const auto& l = s.boxLabels[size_t(i)];
            b->AddGain(label(l[0]), label(l[1]), Gain[size_t(i)], UpDown1[size_t(i)], label(l[2]));
        }
        return b;
    };
    auto* positionSum = new SumPoint;
    auto* speedSum = new SumPoint;
    QLabel* command = label("Label16");
    Command14 = picture(QStringLiteral("Command14"), &tunman_frm::Command14_Click);
    Command15 = picture(QStringLiteral("Command15"), &tunman_frm::Command15_Click);
    auto* load = new LoopBlock;
    load->AddGain(label("Label12"), label("Label10"), Text8, nullptr, label("Label11"));
    // The order of this list is the order of the loop, from the command on the one side to the
    // load on the other.
    for (QWidget* w :
         std::initializer_list<QWidget*>{command, Command14, positionSum, block(s.positionBoxes),
                                         speedSum, block(s.speedBoxes), Command15, load})
        diagram->Add(w);
    diagram->SetFeedback(speedSum, positionSum);

    // Above the diagram: its heading and the variable-gain items.
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    // clicked comes from the user's click but not from setChecked, so code that sets the box
    // itself must also set Command2's enabled state.
    connect(Check1, &QCheckBox::clicked, this, platform::Slot(this, &tunman_frm::Check1_Click));
    QLabel* dash = label(s.dash);
    dash->setFrameShape(QFrame::HLine);
    dash->setFixedWidth(24);
    Command2 = button(QStringLiteral("Command2"), &tunman_frm::Command2_Click);
    auto* head = new QHBoxLayout;
    head->addWidget(label("Label2"));
    head->addStretch(1);
    head->addWidget(Check1);
    head->addWidget(dash);
    head->addWidget(Command2);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame2"));
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->addLayout(head);
    inFrame->addWidget(diagram);

    // Below it the row of buttons and the continuous-write indicator.
    Command1 = button(QStringLiteral("Command1(0)"), &tunman_frm::Command1_Click);
    Command8 = button(QStringLiteral("Command8"), &tunman_frm::Command8_Click);
    Command9 = button(QStringLiteral("Command9"), &tunman_frm::Command9_Click);
    Picture10 = new QLabel(this);
    Picture10->setObjectName(QStringLiteral("Picture10"));
    Picture10->setMinimumSize(24, 24);
    Command10 = button(QStringLiteral("Command10"), &tunman_frm::Command10_Click);
    Command11 = button(QStringLiteral("Command11"), &tunman_frm::Command11_Click);
    Command7 = button(QStringLiteral("Command7"), nullptr);
    connect(Command7, &QPushButton::clicked, this,
            platform::Slot([this] { platform::WindowUnload(this); }));
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command8, Command9, Picture10,
                                                      Command10, Command11})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(Command7);

    auto* page = new QVBoxLayout(this);
    page->addWidget(frame);
    page->addLayout(buttons);
    // Keeps the page at the size its layout asks for, so longer texts or newly shown controls
    // resize it; resizeEvent then fits the frame.
    page->setSizeConstraint(QLayout::SetFixedSize);
}

QLabel* tunman_frm::L(const QString& name) {
    return findChild<QLabel*>(name);
}

// Only ever disables. A control dimmed here stays so until other code enables it, and names not
// found on the page are skipped.
void tunman_frm::Dim(const QStringList& names) {
    for (const QString& n : names)
        if (QWidget* w = Ctl(this, n))
            w->setEnabled(false);
}

// Returns false only when the texts can't be loaded, and OpenPage then drops the page if it stands
// alone. A run-time error is reported, but the result is still true, so the page opens with
// whatever was set up before it.
bool tunman_frm::Form_Load() {
    const PageDef& s = PageOf(Mode);
    try {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->move(0, 0);
        else
            move(0, 0);
        sslink::SetFormFont(this, 0);
        texts.clear();
        // Makes 101 slots, so that the texts can be used by their numbers 1 to 100; slot 0 stays
        // unused.
        for (int i = 0; i <= kTextSlots; ++i)
            texts << QString();
        if (!sslink::DispTextLoad(texts, QLatin1String(s.key), QLatin1String(s.end)))
            return false;
        setWindowTitle(texts[1]);
        // Starts at 1 because lines[0] stands for text 1, the window title set above. From there
        // lines[n] takes text n + 1: Frame2 in lines[1] gets texts[2]. A label, a button or check
        // box, and a group box each need their own call.
        for (size_t n = 1; n < s.lines.size(); ++n)
            for (const char* name : s.lines[n]) {
                QWidget* w = Ctl(this, QLatin1String(name));
                if (auto* l = qobject_cast<QLabel*>(w))
                    l->setText(texts[int(n) + 1]);
                else if (auto* b = qobject_cast<QAbstractButton*>(w))
                    b->setText(texts[int(n) + 1]);
                else if (auto* g = qobject_cast<QGroupBox*>(w))
                    g->setTitle(texts[int(n) + 1]);
            }
        Command7->setText(Sys().BtnText[3]);
        PicLoad(Command14, sslink::Link().SysPath + QStringLiteral("07b04of.bmp"));
        PicLoad(Command15, sslink::Link().SysPath + QStringLiteral("07b10of.bmp"));
        SetTuneLayout(this);
        FirstDone = false;
        sslink::TunTextClear();
        Command2->setEnabled(Check1->isChecked());
        // This is the code already in Sys() when the page loads; the page's own read comes only
        // with its first activation, and the dimming is not redone then.
        const int code = Sys().TunMode[0];
        // On this model ModelShift turns the digits 0 and 1 into the codes 2 and 3, so those codes
        // don't dim the position controls here. Code 4 still dims its list.
        const bool mv1 = Sys().AmpType == 15 && Sys().ModelVariant == 1;
        QStringList dim;
        if ((code == 2 || code == 3) && !mv1)
            for (const char* n : s.dim23)
                dim << QLatin1String(n);
        if (code == 4)
            for (const char* n : s.dim4)
                dim << QLatin1String(n);
        Dim(dim);
        // The flag is shared by the tuning windows, so loading a page ends any continuous writing
        // left on, and the user must switch it on again.
        Tun().TunOnline = 0;
        PicLoad(Picture10, Sys().PicPath + QStringLiteral("OFF.bmp")); // the indicator shows it
        Sys().TunVal[8] = QStringLiteral("0.0");
        Init();
    } catch (const sslink::RunError& e) {
        TunmanShowRunError(e);
    }
    return true;
}

// Takes the limits of each up/down from the tuning table. It has to run before the first click on
// an up/down, since Step clamps to these limits.
void tunman_frm::Init() {
    const auto& tbl = Sys().TunTbl;
    for (size_t i = 0; i < UpDown1.size(); ++i) {
        const size_t e = size_t(GainEntry[i]);
        // The error thrown here is caught and reported by Form_Load.
        if (e >= tbl.size())
            throw sslink::RunError(sslink::ErrSubscript,
                                   QStringLiteral("No tuning entry %1").arg(e));
        // Whole numbers, as the limits of an up/down are.
        const QLocale loc;
        // Rounded to the nearest whole number, so "500.4" gives 500. A text that is no number in
        // the current locale gives 0.
        UpDown1[i]->Min = int(std::lround(loc.toDouble(tbl[e].Min.trimmed())));
        UpDown1[i]->Max = int(std::lround(loc.toDouble(tbl[e].Max.trimmed())));
        UpDown1[i]->Increment = 1;
        UpDown1[i]->Buddy = Gain[i];
    }
    if (Mode == 2)
        Command2->setEnabled(Check1->isChecked());
}

void tunman_frm::Form_Activate() {
    // The amplifier is read on the first activation only; coming back to the page later keeps the
    // values in the boxes.
    if (!FirstDone) {
        FirstDone = true; // before the read: its replies let events run
        QPointer<tunman_frm> self(this);
        Command1_Click();
        if (!self)
            return;
    }
    // Activated by a click into one of its boxes: what is typed next goes
    // to that box, not to the ratio's.
    QWidget* f = QApplication::focusWidget();
    // std::exchange stands first in the condition so that the flag is cleared on every activation,
    // even when no box has the focus. One click therefore counts for one activation.
    const bool clicked = std::exchange(clickedIn_, false) && f && isAncestorOf(f);
    if (Text8->isEnabled() && !clicked)
        Text8->setFocus();
}

// Reads the amplifier into the cache, then shows the cache in the boxes. The page may be destroyed
// during the read, and so no member is used afterwards without asking self.
void tunman_frm::Command1_Click() {
    QPointer<tunman_frm> self(this);
    ReadTune(Check1->isChecked(), Mode);
    if (!self)
        return;
    Text8->setText(Sys().TunVal[8]);
    // Setting the text starts no range check or write: a value is accepted only on Enter, on
    // leaving the box or from an up/down.
    for (size_t i = 0; i < Gain.size(); ++i)
        Gain[i]->setText(Sys().TunVal[size_t(GainEntry[i])]);
}

// The name chosen here later decides which entries are written, because WriteTunePara goes by the
// page's name. With the variable-gain box checked, the pages ending in 11 and 21 add entries 12 to
// 18. OnlineToggle makes the same choice for continuous writing, so the two must stay in step.
void tunman_frm::Command8_Click() {
    QString dlg;
    if (Sys().TunMode[0] == 4)
        dlg = QStringLiteral("ampprwrtflt_frm");
    else if (Mode == 1)
        dlg = Check1->isChecked() ? QStringLiteral("ampprwrtmn11_frm")
                                  : QStringLiteral("ampprwrtmn12_frm");
    else
        dlg = Check1->isChecked() ? QStringLiteral("ampprwrtmn21_frm")
                                  : QStringLiteral("ampprwrtmn22_frm");
    OpenTuneDialog(dlg);
}

void tunman_frm::Command9_Click() {
    OnlineToggle(this);
}
void tunman_frm::Command10_Click() {
    VerifyTune(Check1->isChecked(), Mode);
}
void tunman_frm::Command11_Click() {
    ShowParaMoni(Check1->isChecked());
}
void tunman_frm::Command2_Click() {
    ShowChgGain(Check1->isChecked(), Mode);
}
void tunman_frm::Command14_Click() {
    ShowCmdFilter();
}
void tunman_frm::Command15_Click() {
    OpenTuneDialog(QStringLiteral("fltset_frm"));
}
void tunman_frm::Check1_Click() {
    Command2->setEnabled(Check1->isChecked());
}

// Checks the text of one gain box, stores it in the cache and, while continuous writing is on,
// sends it. checking_ blocks a second check while one is running, which focus changes or events
// during the exchange could otherwise start. An index outside the boxes is ignored.
void tunman_frm::GainAccept(int index) {
    if (index < 0 || index >= int(Gain.size()) || checking_)
        return;
    checking_ = true;
    QPointer<tunman_frm> self(this);
    try {
        // Cleared first, so a run-time error during the check leaves it false.
        LastCheck = false;
        QLineEdit* box = Gain[size_t(index)];
        const int entry = GainEntry[size_t(index)];
        const QString text = box->text();
        // Gains are whole numbers: the check takes plain digits only.
        const bool ok = sslink::ChkTunRange(entry, text);
        LastCheck = ok;
        // The cache is set before the write, and a refused text reaches neither; the box then gets
        // the focus back with its text selected for retyping.
        if (ok) {
            Sys().TunVal[size_t(entry)] = text;
            if (Tun().TunOnline == 1)
                TunWrite(entry, text);
        } else if (self) {
            box->selectAll();
            box->setFocus();
        }
    } catch (const sslink::RunError& e) {
        TunmanShowRunError(e);
    }
    // checking_ is a member, so it may be reset only if the page has survived. The reset comes
    // after the catch so that an error can't leave the boxes blocked.
    if (self)
        checking_ = false;
}

// Step has already put the new number into the box. If the page isn't active or the box is
// disabled, the number stays there without being checked or stored.
void tunman_frm::UpDown_Change(int index) {
    // The page is the active window: its window is, and in the main
    // window's area its frame is the active child.
    bool active = QApplication::activeWindow() == window();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        active = active && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
    if (!active || !Gain[size_t(index)]->isEnabled())
        return;
    // Moving the focus first makes a different box that was being edited lose it, so that box's
    // value is handled through eventFilter before this one is accepted.
    Gain[size_t(index)]->setFocus();
    GainAccept(index);
}

// Shares checking_ with GainAccept, so a check of the ratio and one of a gain never overlap. No
// catch for a RunError is needed here because ChkInertia reports it itself.
void tunman_frm::Text8_Accept() {
    if (checking_)
        return;
    checking_ = true;
    QPointer<tunman_frm> self(this);
    ChkInertia(this, QStringLiteral("Text8"));
    if (self)
        checking_ = false;
}

bool tunman_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        auto* box = qobject_cast<QLineEdit*>(o);
        if (!box)
            return false;
        // For Text8 the search ends at Gain.end(), which gives an index one past the last box;
        // accept tests for Text8 first and so never uses it.
        const int index = int(std::find(Gain.begin(), Gain.end(), box) - Gain.begin());
        auto accept = [&] {
            if (box == Text8)
                Text8_Accept();
            else
                GainAccept(index);
        };
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                accept();
                // Enter is consumed, so it accepts the value but isn't handled again by the box or
                // passed on to the page.
                return true;
            }
        } else if (e->type() == QEvent::FocusIn) {
            // Remembers whether the focus came from a mouse click; Form_Activate uses this to
            // decide whether it may move the focus to Text8.
            clickedIn_ = static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason;
        } else if (platform::EntryLeft(o, e)) {
            // A message box or another window taking the focus is no leaving,
            // nor is the page closing.
            const auto r = static_cast<QFocusEvent*>(e)->reason();
            if (r != Qt::ActiveWindowFocusReason && isVisible())
                accept();
        }
        // Apart from Enter, events go on to the box, which needs its focus and key events to work
        // normally.
        return false;
    });
}

bool tunman_frm::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // In the main window's area the main window activates it; standing alone
        // it learns of its activation itself.
        if (isWindow() && e->type() == QEvent::WindowActivate)
            platform::AfterWaits(this, [this] { Form_Activate(); });
        return platform::Form<QWidget>::event(e);
    });
}

void tunman_frm::keyPressEvent(QKeyEvent* e) {
    platform::Caught([&] {
        // On types 11 and 13 this key shows the variable-gain check box, its dash and its button.
        // It only makes them visible and doesn't change the check mark. The key ends here, while
        // other keys get the default handling.
        if (e->keyCombination() == sslink::HiddenKey() &&
            (Sys().AmpType == 11 || Sys().AmpType == 13)) {
            Check1->setVisible(true);
            if (QWidget* d = Ctl(this, QLatin1String(PageOf(Mode).dash)))
                d->setVisible(true);
            Command2->setVisible(true);
            return;
        }
        QWidget::keyPressEvent(e);
    });
}

// The base class handles the event first, so FitFrame works with the page's new size.
void tunman_frm::resizeEvent(QResizeEvent* e) {
    platform::Caught([&] {
        platform::Form<QWidget>::resizeEvent(e);
        // The frame in the main window's area takes the page's whole size.
        FitFrame(this);
    });
}

void tunman_frm::Form_Unload() {
    Sys().TunMode[1] = 0;
    sslink::FormHook(this);
}

void tunman_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        e->accept();
        Form_Unload();
    });
}

namespace {

// Opens the page either as a child of the main window or standing alone, with the same
// construction and loading in both cases.
QWidget* OpenPage(int mode) {
    const QString name = QLatin1String(PageOf(mode).name);
    auto load = [](QWidget* w) { return static_cast<tunman_frm*>(w)->Form_Load(); };
    QWidget* w = nullptr;
    if (sslink::MainWindow()) {
        w = sslink::OpenChild(
            name, [mode] { return new tunman_frm(mode); }, load);
    } else {
        // The function captures by reference, so it has to run before OpenPage returns.
        w = platform::WindowOpen(name, [&]() -> QWidget* {
            auto* f = new tunman_frm(mode);
            platform::WindowLoad(f, name);
            // The window was entered by WindowLoad before loading, so a failed load must take it
            // out again with WindowClosed. deleteLater then frees it once control is back in the
            // event loop, and the caller gets nullptr.
            if (!load(f)) {
                platform::WindowClosed(f);
                f->deleteLater();
                return nullptr;
            }
            return f;
        });
    }
    // The first activation reads the amplifier: a window standing alone may
    // have been shown without becoming active.
    if (auto* p = qobject_cast<tunman_frm*>(w); p && !p->FirstDone && p->isWindow())
        platform::AfterWaits(p, [p] { p->Form_Activate(); });
    return w;
}

} // namespace

QWidget* OpenTunman1() {
    return OpenPage(1);
}
QWidget* OpenTunman2() {
    return OpenPage(2);
}

} // namespace tuning
