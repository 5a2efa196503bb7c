/*
 * Implements three settings pages that edit entries of the shared cache Sys().TunVal and send them
 * to the amplifier when Tun().TunOnline is 1. Constructors create the controls under fixed object
 * names; Form_Load must follow, as it finds the controls by these names and fills in texts and
 * values. Command1_Click(0) checks the boxes, stores and sends them and closes the page, while
 * index 1 just closes it. The two command-filter pages also send a box's value as soon as it is
 * left. Link calls may outlive the page, so a QPointer is tested after them.
 */
#include "tuning/cmddlgs.h"

#include "link/checks.h"
#include "link/dataitem.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/entryleft.h"
#include "tuning/filterword.h"
#include "tuning/tuning.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tuning {

using sslink::Sys;

namespace {

// Returns a reference into the shared cache, so assigning to Val(n) changes the entry at once for
// everyone who reads Sys(). The entry number is not range-checked.
QString& Val(int entry) {
    return Sys().TunVal[size_t(entry)];
}

// The object name is what Form_Load later uses to find the frame and set its title.
QGroupBox* Frame(QWidget* parent, const QString& name) {
    auto* g = new QGroupBox(parent);
    g->setObjectName(name);
    return g;
}

// Builds names such as "Label5(2)". Constructor and Form_Load must pass the same base and index,
// or the control is not found.
QString Lbl(const char* base, int i) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(i);
}

// The value of a text of digits written back as a plain number (leading
// zeros dropped).
QString Normalised(const QString& digits) {
    // Text that is not a number gives "0", so callers check the entry's range first.
    return QString::number(digits.toLongLong());
}

// Data numbers the command-filter pages write by: parameters 7, 55, 11,
// 12 and 13.
constexpr const char* kCmdDataNo[] = {"07", "37", "0B", "0C", "0D"}; // entries 19 to 23

// Room for eight digits in the widget's own font.
int FixedBoxWidth(QWidget* w) {
    return w->fontMetrics().horizontalAdvance(QStringLiteral("00000000"));
}

} // namespace

// ---- chggainset_frm ---------------------------------------------------------

chggainset_frm::chggainset_frm() {
    setObjectName(QStringLiteral("chggainset_frm"));
    auto* page = new QGridLayout(this);
    // The window follows the layout's size hint and cannot be resized by hand, so it adapts when
    // Form_Load puts in the real texts.
    page->setSizeConstraint(QLayout::SetFixedSize);
    // Selection.
    QGroupBox* f1 = Frame(this, QStringLiteral("Frame1"));
    auto* l1 = new QVBoxLayout(f1);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        Option1[size_t(i)] = NewOption(Lbl("Option1", i));
        l1->addWidget(Option1[size_t(i)]);
        group->addButton(Option1[size_t(i)], i);
        // `clicked` comes from the user only, not from setChecked; Form_Load therefore calls
        // Option1_Click itself.
        connect(Option1[size_t(i)], &QRadioButton::clicked, this,
                platform::Slot([this, i] { Option1_Click(i); }));
    }
    page->addWidget(f1, 0, 0, 3, 1);
    // Condition.
    QGroupBox* f2 = Frame(this, QStringLiteral("Frame2"));
    auto* l2 = new QGridLayout(f2);
    QLabel* expl = NewLabel(Lbl("Label1", 0));
    expl->setWordWrap(true);
    l2->addWidget(expl, 0, 0, 1, 2);
    Text1 = NewBox(QStringLiteral("Text1"));
    Text1->setFixedWidth(FixedBoxWidth(Text1));
    l2->addWidget(Text1, 1, 0);
    l2->addWidget(NewLabel(QStringLiteral("Label2")), 1, 1);
    QLabel* note = NewLabel(QStringLiteral("Label7"));
    note->setWordWrap(true);
    l2->addWidget(note, 2, 0, 1, 2);
    page->addWidget(f2, 0, 1);
    // Time constant.
    QGroupBox* f3 = Frame(this, QStringLiteral("Frame3"));
    auto* l3 = new QGridLayout(f3);
    QLabel* expl3 = NewLabel(QStringLiteral("Label3"));
    expl3->setWordWrap(true);
    l3->addWidget(expl3, 0, 0, 1, 2);
    Text2 = NewBox(QStringLiteral("Text2"));
    Text2->setFixedWidth(FixedBoxWidth(Text2));
    l3->addWidget(Text2, 1, 0);
    l3->addWidget(NewLabel(QStringLiteral("Label4")), 1, 1);
    page->addWidget(f3, 1, 1);
    // Ratios.
    QGroupBox* f4 = Frame(this, QStringLiteral("Frame4"));
    auto* l4 = new QGridLayout(f4);
    // Addresses of the member pointers, so that one loop can create Text3 to Text6 and assign the
    // members.
    QLineEdit** boxes[] = {&Text3, &Text4, &Text5, &Text6};
    for (int k = 0; k < 4; ++k) {
        l4->addWidget(NewLabel(Lbl("Label5", k)), k, 0);
        *boxes[k] = NewBox(QStringLiteral("Text%1").arg(3 + k));
        (*boxes[k])->setFixedWidth(FixedBoxWidth(*boxes[k]));
        l4->addWidget(*boxes[k], k, 1);
        l4->addWidget(NewLabel(Lbl("Label6", k)), k, 2);
    }
    page->addWidget(f4, 2, 1);
    AddOkCancel(page);
}

// Returns false only when the texts cannot be loaded. An exception is reported, but the result is
// still true, and the page opens with whatever was filled in up to then.
bool chggainset_frm::Form_Load() {
    try {
        sslink::SetFormFont(this, 0);
        if (!LoadTexts("7701", "78"))
            return false;
        setWindowTitle(T(1));
        C<QGroupBox>(QStringLiteral("Frame1"))->setTitle(T(2));
        for (int i = 0; i < 5; ++i)
            Option1[size_t(i)]->setText(T(3 + i));
        C<QGroupBox>(QStringLiteral("Frame2"))->setTitle(T(8));
        L(Lbl("Label1", 0))->setText(T(9));
        C<QGroupBox>(QStringLiteral("Frame3"))->setTitle(T(10));
        L(QStringLiteral("Label3"))->setText(T(11));
        L(QStringLiteral("Label4"))->setText(T(12));
        C<QGroupBox>(QStringLiteral("Frame4"))->setTitle(T(13));
        for (int k = 0; k < 4; ++k)
            L(Lbl("Label5", k))->setText(T(14 + k));
        L(Lbl("Label6", 0))->setText(T(18));
        for (int k = 1; k < 4; ++k)
            L(Lbl("Label6", k))->setText(T(19));
        DialogBorder();
        sslink::FormCenter(this);
        // Box and entry numbers do not run in step: Text1 and Text2 show entries 17 and 18, Text3
        // to Text6 entries 12 to 15. The table in Command1_Click must keep the same pairs.
        Text1->setText(Val(17));
        Text2->setText(Val(18));
        bool ok = false;
        // When entry 12 is no number, the throw skips the rest of the filling, including the
        // options and OpeningText.
        const double gd2b = QLocale().toDouble(Val(12).trimmed(), &ok);
        if (!ok)
            throw sslink::RunError(13, QStringLiteral("Type mismatch: \"%1\"").arg(Val(12)));
        Text3->setText(sslink::EntryNumber(gd2b, 1));
        Text4->setText(Val(13));
        Text5->setText(Val(14));
        Text6->setText(Val(15));
        // The fourth character of entry 16 holds the selection. Digits 1 to 4 stand for options 0
        // to 3 and 0 for option 4, so "0102" checks option 1. Another character leaves every
        // option unchecked.
        const QString sel = Val(16).mid(3, 1);
        static const char digits[] = {'1', '2', '3', '4', '0'};
        for (int i = 0; i < 5; ++i)
            if (sel == QLatin1String(&digits[i], 1)) {
                Option1[size_t(i)]->setChecked(true);
                Option1_Click(i);
            }
        // Kept so that OK can tell whether the switching word differs from the one the page opened
        // with.
        OpeningText = Val(16);
        if (Sys().AmpType == 15 && Sys().ModelVariant == 1)
            Text4->setEnabled(false);
    } catch (const std::exception& e) {
        ReportErrNo(e);
    }
    return true;
}

// Adapts the condition box to the selection: options 1 to 3 need a typed value with a unit,
// options 0 and 4 do not. The isChecked test ignores calls for an option that is not the current
// one.
void chggainset_frm::Option1_Click(int index) {
    if (index < 0 || index > 4 || !Option1[size_t(index)]->isChecked())
        return;
    QPalette pal = Text1->palette();
    QLabel* unit = L(QStringLiteral("Label2"));
    QLabel* note = L(QStringLiteral("Label7"));
    if (index == 0) {
        // The input signal switches: no condition to type.
        Text1->setEnabled(false);
        pal.setColor(QPalette::Base, palette().color(QPalette::Button));
        Text1->setPalette(pal);
        unit->clear();
        note->setText(T(20));
    } else if (index <= 3) {
        Text1->setEnabled(true);
        pal.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
        Text1->setPalette(pal);
        // Options 1, 2 and 3 take texts 21, 22 and 23; text 20 is the note for option 0.
        unit->setText(T(20 + index));
        note->clear();
    } else {
        Text1->setEnabled(false);
        unit->clear();
        note->clear();
    }
}

void chggainset_frm::Command1_Click(int index) {
    if (index == 1) {
        platform::WindowUnload(this);
        return;
    }
    if (index != 0)
        return;
    // Becomes null when the page is destroyed during a link call, after which no member may be
    // touched.
    QPointer<chggainset_frm> self(this);
    // The word is read anew because only its fourth character belongs to this page; the first
    // three must go back as they are now.
    const QString fresh = TunRead(16);
    if (!self)
        return;
    // A switching setting that could not be read is not rebuilt from
    // nothing: the link has reported why, and the page stays as it is.
    if (fresh.isEmpty())
        return;
    Val(16) = fresh;
    static const char digits[] = {'1', '2', '3', '4', '0'};
    // Keeps three characters and appends the option's digit: "0102" with option 2 checked becomes
    // "0103". The digits are in the same order as in Form_Load.
    for (int i = 0; i < 5; ++i)
        if (Option1[size_t(i)]->isChecked())
            Val(16) = Val(16).left(3) + QLatin1Char(digits[i]);
    // Compares the whole word, so a difference in the first three characters since opening counts
    // as a change too.
    const bool changed = Val(16) != OpeningText;
    if (changed)
        Tun().TunChanged = 1;
    const struct {
        QLineEdit* box;
        int entry;
    } checks[] = {{Text1, 17}, {Text2, 18}, {Text3, 12}, {Text4, 13}, {Text5, 14}, {Text6, 15}};
    try {
        // Stops at the first refused value with the page still open. Boxes before it are already
        // in the cache, but nothing has been sent, because sending waits until all six have
        // passed.
        for (const auto& c : checks) {
            const QString text = c.box->text();
            // The ratio takes a plain decimal only: no exponent, sign or
            // blanks reach the amplifier.
            const bool plain = c.entry != 12 || PlainDecimal(text);
            if (!sslink::ChkTunRange(c.entry, plain ? text : QString()))
                return;
            Val(c.entry) = c.entry == 12 ? Fmt01(text) : text;
        }
        if (Tun().TunOnline == 1) {
            // Sends entries 12 to 18 in one run, the switching word (16) among them, whether or
            // not they changed.
            for (int e = 12; e <= 18; ++e)
                TunWrite(e, Val(e));
            if (!self)
                return;
            if (changed)
                sslink::MsgShow("0090", QString(), 0);
        }
    } catch (const std::exception& e) {
        ReportErrNo(e);
        return;
    }
    if (self)
        platform::WindowUnload(self);
}

// ---- command-filter pages -----------------------------------------------------

bool CmdFilterPage::LeavingChecked() const {
    // The page closing takes the focus away: no box is left by that.
    if (!isVisible())
        return false;
    // Without a new focus widget on this same page, the focus went to another window or
    // application, for example a message box. Checking then could bring up a refusal while the
    // user is elsewhere.
    QWidget* next = QApplication::focusWidget();
    if (!next || next->window() != window() || !isAncestorOf(next))
        return false;
    // Moving to Cancel skips the check, so a value out of range cannot keep the user from closing
    // the page.
    return next->objectName() != QLatin1String("Command1(1)");
}

// Sees the events of the boxes on which the constructor installed this filter and calls the page's
// BoxLeft when one is left. The event then goes on to the base class.
bool CmdFilterPage::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        auto* box = qobject_cast<QLineEdit*>(o);
        if (box && platform::EntryLeft(o, e) && LeavingChecked())
            BoxLeft(box);
        return TunForm::eventFilter(o, e);
    });
}

void CmdFilterPage::Refocus(QLineEdit* box) {
    // With the text selected, the next typing replaces the refused value.
    box->selectAll();
    box->setFocus();
}

comflt1_frm::comflt1_frm() {
    setObjectName(QStringLiteral("comflt1_frm"));
    auto* page = new QGridLayout(this);
    page->setSizeConstraint(QLayout::SetFixedSize);
    page->addWidget(NewLabel(Lbl("Label1", 0)), 0, 0, 1, 3);
    Text1 = NewBox(QStringLiteral("Text1"));
    Text1->setFixedWidth(FixedBoxWidth(Text1));
    Text1->installEventFilter(this);
    page->addWidget(Text1, 1, 0);
    page->addWidget(NewLabel(Lbl("Label1", 1)), 1, 1);
    page->addWidget(NewLabel(Lbl("Label1", 2)), 2, 0, 1, 3);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)] = NewOption(Lbl("Option1", i));
        group->addButton(Option1[size_t(i)], i);
        page->addWidget(Option1[size_t(i)], 3, i * 2, 1, 2);
        QLabel* pic = NewLabel(Lbl("Picture1", i));
        page->addWidget(pic, 4, i * 2, 1, 2);
        // `toggled` also fires on setChecked and for the button being switched off. The `on` test
        // drops the second case; the Shown flag deals with the first.
        connect(Option1[size_t(i)], &QRadioButton::toggled, this,
                platform::Slot([this, i](bool on) {
                    if (on)
                        Option1_Click(i);
                }));
    }
    AddOkCancel(page);
}

bool comflt1_frm::Form_Load() {
    try {
        if (!LoadTexts("7801", "79"))
            return false;
        setWindowTitle(T(1));
        L(Lbl("Label1", 0))->setText(T(2));
        L(Lbl("Label1", 2))->setText(T(3));
        Option1[0]->setText(T(4));
        Option1[1]->setText(T(5));
        L(Lbl("Label1", 1))->setText(T(6));
        PicLoad(L(Lbl("Picture1", 0)), sslink::Link().SysPath + QStringLiteral("11g01.bmp"));
        PicLoad(L(Lbl("Picture1", 1)), sslink::Link().SysPath + QStringLiteral("11g02.bmp"));
        sslink::SetFormFont(this, -1);
        DialogBorder();
        // Must be false before the setChecked calls below, which fire `toggled` and would
        // otherwise run the writing branch of Option1_Click.
        Shown = false;
        OpeningText = Val(20);
        Text1->setText(Val(19));
        // The third character selects the option: "0110" gives 1. With any other character the
        // page opens with no option checked, and Shown stays false, so clicking an option sends
        // nothing until OK.
        const QString d3 = Val(20).mid(2, 1);
        if (d3 == QLatin1String("0"))
            Option1[0]->setChecked(true);
        else if (d3 == QLatin1String("1"))
            Option1[1]->setChecked(true);
        else
            return true;
        Shown = true;
    } catch (const std::exception& e) {
        ReportErrNo(e);
    }
    return true;
}

// Only choosing option 0 is sent at once; option 1 waits for OK.
void comflt1_frm::Option1_Click(int index) {
    // The way of acting the page shows at loading is never written back.
    if (!Shown || Tun().TunOnline != 1 || index != 0 || !Option1[0]->isChecked())
        return;
    QPointer<comflt1_frm> self(this);
    try {
        // Fetches the current word so that the other three characters go back unchanged: "0110"
        // becomes "0100".
        Val(20) = TunRead(20);
        if (self && !Val(20).isEmpty()) {
            // The next line replaces the third character in place, so the word has to be checked
            // for its form first.
            RequireWord(Val(20));
            Val(20)[2] = u'0';
            TunWrite(20, Val(20));
        }
    } catch (const std::exception& e) {
        ReportErrNo(e);
    }
}

// A refused value takes the focus back to the box. An accepted one is sent as typed, while Val(19)
// keeps the old value until OK.
void comflt1_frm::Text1_LostFocus() {
    if (!sslink::ChkTunRange(19, Text1->text())) {
        Refocus(Text1);
        return;
    }
    if (Tun().TunOnline == 1)
        sslink::DataWrite("0", kCmdDataNo[0], Text1->text());
}

void comflt1_frm::Command1_Click(int index) {
    if (index == 1) {
        platform::WindowUnload(this);
        return;
    }
    if (index != 0)
        return;
    QPointer<comflt1_frm> self(this);
    try {
        // Checked again because the box may still have the focus when OK is triggered, in which
        // case the leaving check has not run.
        if (!sslink::ChkTunRange(19, Text1->text())) {
            Refocus(Text1);
            return;
        }
        Val(19) = Text1->text();
        if (Tun().TunOnline == 1)
            sslink::DataWrite("0", kCmdDataNo[0], Val(19));
        if (!self)
            return;
        // With neither option checked, the loop neither changes nor sends entry 20.
        for (int i = 0; i < 2; ++i) {
            if (!Option1[size_t(i)]->isChecked())
                continue;
            // A setting never read is built on "0000": the way of acting
            // is digit 3, whatever else the word holds.
            QString word = Val(20).size() == 4 ? Val(20) : QStringLiteral("0000");
            word[2] = i == 0 ? u'0' : u'1';
            Val(20) = word;
            // The comparison is with the word from loading, not with the cache, since
            // Option1_Click may have changed the cache in between.
            if (Val(20) != OpeningText)
                Tun().TunChanged = 1;
            if (Tun().TunOnline == 1) {
                sslink::DataWrite("0", kCmdDataNo[1], Val(20));
                if (!self)
                    return;
                // The flag is shared, so a change marked earlier by the switching page brings up
                // the message here as well. Clearing it keeps the message from coming again for
                // the same change.
                if (Tun().TunChanged == 1) {
                    sslink::MsgShow("0090", QString(), 0);
                    Tun().TunChanged = 0;
                }
            }
        }
    } catch (const std::exception& e) {
        ReportErrNo(e);
        return;
    }
    if (self)
        platform::WindowUnload(self);
}

comflt2_frm::comflt2_frm() {
    setObjectName(QStringLiteral("comflt2_frm"));
    auto* page = new QGridLayout(this);
    page->setSizeConstraint(QLayout::SetFixedSize);
    QLabel* pic = NewLabel(QStringLiteral("Picture1"));
    page->addWidget(pic, 0, 0, 1, 3, Qt::AlignHCenter);
    for (int k = 0; k < 3; ++k) {
        page->addWidget(NewLabel(Lbl("Label1", k)), k + 1, 0);
        // Boxes are named from Text1 upwards while their labels count from 0, hence k + 1 here and
        // k for the labels.
        Text[size_t(k)] = NewBox(QStringLiteral("Text%1").arg(k + 1));
        Text[size_t(k)]->setFixedWidth(FixedBoxWidth(Text[size_t(k)]));
        Text[size_t(k)]->installEventFilter(this);
        page->addWidget(Text[size_t(k)], k + 1, 1);
        page->addWidget(NewLabel(Lbl("Label3", k)), k + 1, 2);
    }
    AddOkCancel(page);
}

bool comflt2_frm::Form_Load() {
    try {
        if (!LoadTexts("7901", "80"))
            return false;
        setWindowTitle(T(1));
        for (int k = 0; k < 3; ++k) {
            L(Lbl("Label1", k))->setText(T(2 + k));
            L(Lbl("Label3", k))->setText(T(5));
        }
        sslink::SetFormFont(this, -1);
        PicLoad(L(QStringLiteral("Picture1")),
                sslink::Link().SysPath + QStringLiteral("11g03.bmp"));
        DialogBorder();
        for (int k = 0; k < 3; ++k) {
            // An empty entry becomes "0" in the cache itself, not just in the box, so opening the
            // page already changes it.
            if (Val(21 + k).isEmpty())
                Val(21 + k) = QStringLiteral("0");
            Text[size_t(k)]->setText(Val(21 + k));
        }
    } catch (const std::exception& e) {
        ReportErrNo(e);
    }
    return true;
}

// Turns the box that was left into its index, from which entry number and data number follow.
void comflt2_frm::BoxLeft(QLineEdit* box) {
    for (int k = 0; k < 3; ++k)
        if (Text[size_t(k)] == box)
            TextN_LostFocus(k);
}

void comflt2_frm::TextN_LostFocus(int k) {
    QLineEdit* box = Text[size_t(k)];
    // Indexes 0 to 2 stand for entries 21 to 23.
    if (!sslink::ChkTunRange(21 + k, box->text())) {
        Refocus(box);
        return;
    }
    // The value goes as typed; the cache keeps its own until OK.
    if (Tun().TunOnline == 1)
        sslink::DataWrite("0", kCmdDataNo[2 + k], box->text());
}

void comflt2_frm::Command1_Click(int index) {
    if (index == 1) {
        platform::WindowUnload(this);
        return;
    }
    if (index != 0)
        return;
    QPointer<comflt2_frm> self(this);
    try {
        // Each box is checked, stored and sent before the next one is looked at. If the third is
        // refused, the first two are already in the cache and, when online, at the amplifier.
        for (int k = 0; k < 3; ++k) {
            QLineEdit* box = Text[size_t(k)];
            if (!sslink::ChkTunRange(21 + k, box->text())) {
                Refocus(box);
                return;
            }
            // Stored and sent without leading zeros: "0012" becomes "12", whereas leaving the box
            // sent the text as typed.
            Val(21 + k) = Normalised(box->text());
            if (Tun().TunOnline == 1) {
                // kCmdDataNo starts at entry 19, so entry 21 + k finds its data number at index 2
                // + k.
                sslink::DataWrite("0", kCmdDataNo[2 + k], Val(21 + k));
                if (!self)
                    return;
            }
        }
    } catch (const std::exception& e) {
        ReportErrNo(e);
        return;
    }
    if (self)
        platform::WindowUnload(self);
}

} // namespace tuning
