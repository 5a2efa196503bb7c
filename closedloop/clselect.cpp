/*
 * Builds one window class as either of two dialogs, chosen by second_, and passes values between
 * it and the page that OpenPage returns. The constructor makes the controls; Form_Load must follow
 * to set the texts, copy the page's levels and split its selection text into digits. Clicks and
 * loading both change a digit through Option_Click, which writes straight into the shared
 * Digits(). Enter or leaving an entry runs Text1_Check against the list that Form_Load read.
 * Command1_Click joins the stored digits again and puts them, with the levels, into the page.
 */
#include "closedloop/clselect.h"

#include "closedloop/clpage.h"
#include "link/checks.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/entryleft.h"
#include "platform/msgbox.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace closedloop {

namespace {

// Twips to pixels at 15 to the pixel, rounded to the nearest by the added 7: 1000 gives 1007 / 15
// = 67, where plain division gives 66.
constexpr int ClselectTw(int t) {
    return (t + 7) / 15;
}

} // namespace

SelectDigits& Digits() {
    static SelectDigits d;
    return d;
}

SelectDialog::SelectDialog(bool second, QWidget* parent)
    : platform::Form<QWidget>(parent), second_(second) {
    setWindowFlags(windowFlags() & ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    const int W = 9000;
    setFixedSize(ClselectTw(W), ClselectTw(second ? 6120 : 3945));
    auto label = [this](const QString& name, int x, int y, int w) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setGeometry(ClselectTw(x), ClselectTw(y), ClselectTw(w), ClselectTw(285));
        return l;
    };
    // A button is numbered by its digit k but placed by k - first, so the second dialog's group 1,
    // with digits 1 and 2, starts at the left edge and leaves Option[1][0] null. Four options take
    // 4 * 1650 + 60 = 6660 twips, which from 2310 end at 8970, just inside the 9000 of the window.
    auto group = [this](int g, const QString& frameName, int y, int first, int count, int w) {
        auto* f = new QWidget(this);
        f->setObjectName(frameName);
        f->setGeometry(ClselectTw(2310), ClselectTw(y - 30), ClselectTw(count * w + 60),
                       ClselectTw(345));
        for (int k = first; k < first + count; ++k) {
            auto* o = new QRadioButton(f);
            o->setObjectName(QStringLiteral("Option%1(%2)").arg(g).arg(k));
            // Qt refuses to uncheck the checked button of an auto-exclusive group. Option_Click
            // does the clearing itself, and a group may have to show no choice at all.
            o->setAutoExclusive(false);
            o->setGeometry(ClselectTw((k - first) * w), 0, ClselectTw(w - 60), ClselectTw(330));
            connect(o, &QRadioButton::clicked, this,
                    platform::Slot([this, g, k] { Option_Click(g, k); }));
            Option[size_t(g)][size_t(k)] = o;
        }
        return f;
    };
    auto entry = [this](int i, int x, int y) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        t->setGeometry(ClselectTw(x), ClselectTw(y - 30), ClselectTw(1000), ClselectTw(330));
        t->setAlignment(Qt::AlignRight);
        // The filter sees the focus leave, returnPressed sees Enter; both end in Text1_Check with
        // the same index.
        t->installEventFilter(this);
        connect(t, &QLineEdit::returnPressed, this, platform::Slot([this, i] { Text1_Check(i); }));
        Text1[size_t(i)] = t;
    };
    if (!second) {
        const int tops[] = {270, 930, 1560, 2160, 2760};
        for (int k = 0; k < 5; ++k)
            Label1[size_t(k)] = label(QStringLiteral("Label1(%1)").arg(k), 120, tops[k], 2100);
        Frame1[0] = group(1, QStringLiteral("Frame1(0)"), 270, 0, 3, 1650);
        Frame1[1] = group(2, QStringLiteral("Frame1(1)"), 930, 0, 2, 1650);
        Frame1[2] = group(3, QStringLiteral("Frame1(2)"), 1560, 0, 4, 1650);
        entry(0, 2310, 2160);
        Label1[5] = label(QStringLiteral("Label1(5)"), 3360, 2160, 900);
        entry(1, 4400, 2160);
        Label1[6] = label(QStringLiteral("Label1(6)"), 5450, 2160, 1100);
        Frame1[3] = group(4, QStringLiteral("Frame1(3)"), 2760, 0, 2, 1650);
    } else {
        // This dialog has a sixth row caption, so the labels beside the first two entries are
        // Label1[6] and Label1[7] here, against 5 and 6 in the first dialog. ShowLevels relies on
        // that shift.
        const int tops[] = {180, 810, 1440, 2040, 2640, 3240};
        for (int k = 0; k < 6; ++k)
            Label1[size_t(k)] = label(QStringLiteral("Label1(%1)").arg(k), 120, tops[k], 2100);
        Frame1[0] = group(1, QStringLiteral("Frame1(0)"), 180, 1, 2, 1650);
        Frame1[1] = group(2, QStringLiteral("Frame1(1)"), 810, 0, 2, 1650);
        Frame1[2] = group(3, QStringLiteral("Frame1(2)"), 1440, 0, 4, 1650);
        entry(0, 2310, 2040);
        Label1[6] = label(QStringLiteral("Label1(6)"), 3360, 2040, 900);
        entry(1, 4400, 2040);
        Label1[7] = label(QStringLiteral("Label1(7)"), 5450, 2040, 1100);
        Frame1[3] = group(4, QStringLiteral("Frame1(3)"), 2640, 0, 2, 1650);
        entry(2, 2310, 3240);
        Label1[8] = label(QStringLiteral("Label1(8)"), 3360, 3240, 900);
        const int tops2[] = {3840, 4440, 5040};
        for (int k = 0; k < 3; ++k) {
            Label3[size_t(k)] = label(QStringLiteral("Label3(%1)").arg(k), 120, tops2[k], 2100);
            Frame2[size_t(k)] =
                group(5 + k, QStringLiteral("Frame2(%1)").arg(k), tops2[k], 0, 3, 1650);
        }
    }
    for (int k = 0; k < 2; ++k) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(k));
        b->setGeometry(ClselectTw(W - 3120 + k * 1560), ClselectTw(second ? 5595 : 3390),
                       ClselectTw(1440), ClselectTw(405));
        connect(b, &QPushButton::clicked, this, platform::Slot([this, k] { Command1_Click(k); }));
        Command1[size_t(k)] = b;
    }
}

// Gives the bound above the highest digit. Group 1 answers 3 for both dialogs; in the second,
// digit 0 is turned away by the null button instead.
int SelectDialog::Values(int group) const {
    switch (group) {
    case 1:
        return 3;
    case 3:
        return 4;
    case 2:
    case 4:
        return 2;
    default:
        return 3; // 5 to 7
    }
}

// Returns a reference into the shared digits, so assigning to it also affects later openings. The
// group must be 1 to 7: the index is not checked here, and 0 would wrap to a huge size_t.
int& SelectDialog::Stored(int group) {
    SelectDigits& d = Digits();
    if (group >= 5)
        return d.re2[size_t(group - 5)];
    return second_ ? d.re[size_t(group - 1)] : d.fc[size_t(group - 1)];
}

// A digit with no button is dropped and the group keeps its stored one: a 5 for group 2, which
// takes 0 and 1, changes nothing. setChecked does not emit clicked, so the loop below cannot call
// back into this method.
void SelectDialog::Option_Click(int group, int k) {
    if (group < 1 || group > 7)
        return;
    auto& opts = Option[size_t(group)];
    // The second dialog's function group has options 1 and 2 only.
    if (k < 0 || k >= Values(group) || !opts[size_t(k)]) {
        if (k >= 0 && k < 4 && opts[size_t(k)])
            opts[size_t(k)]->setChecked(false);
        return;
    }
    for (size_t j = 0; j < opts.size(); ++j)
        if (opts[j])
            opts[j]->setChecked(int(j) == k);
    // Stored at the click, not at Set, so closing the dialog does not take it back. ShowLevels
    // reads the stored digit and has to come after.
    Stored(group) = k;
    if (group == 3)
        ShowLevels();
}

// The digit of group 3 works as two flags: 1 shows the first level, 2 the second, 3 both and 0
// neither. A hidden entry keeps its text, and Text1_Check skips it.
void SelectDialog::ShowLevels() {
    const int m = Stored(3);
    const bool speed = m == 1 || m == 3, pos = m == 2 || m == 3;
    QLabel* u0 = Label1[second_ ? 6 : 5];
    QLabel* u1 = Label1[second_ ? 7 : 6];
    Text1[0]->setVisible(speed);
    u0->setVisible(speed);
    Text1[1]->setVisible(pos);
    u1->setVisible(pos);
}

bool SelectDialog::Form_Load() {
    const sslink::SysState& s = sslink::Sys();
    const int type = s.AmpType;
    sslink::SetFormFont(this, -1);
    texts_ = QStringList(40, QString());
    if (!sslink::DispTextLoad(texts_, second_ ? QStringLiteral("A801") : QStringLiteral("A601"),
                              second_ ? QStringLiteral("A9") : QStringLiteral("A7")))
        return false;
    // The groups as the last opening left them.
    for (int g = 1; g <= (second_ ? 7 : 4); ++g) {
        auto& opts = Option[size_t(g)];
        for (size_t j = 0; j < opts.size(); ++j)
            if (opts[j])
                opts[j]->setChecked(int(j) == Stored(g));
    }
    ShowLevels();
    ClosedPage* page = OpenPage(second_);
    try {
        if (!second_) {
            sslink::DotToLocal(texts_[8]);
            setWindowTitle(texts_[1]);
            for (int k = 0; k < 6; ++k)
                Label1[size_t(k)]->setText(texts_[2 + k]);
            Label1[6]->setText(type == 10 ? texts_[8].mid(3) : texts_[8]);
            for (int k = 0; k < 3; ++k)
                Option[1][size_t(k)]->setText(texts_[9 + k]);
            for (int k = 0; k < 2; ++k)
                Option[2][size_t(k)]->setText(texts_[12 + k]);
            for (int k = 0; k < 4; ++k)
                Option[3][size_t(k)]->setText(texts_[14 + k]);
            for (int k = 0; k < 2; ++k)
                Option[4][size_t(k)]->setText(texts_[18 + k]);
            Command1[0]->setText(texts_[20]);
        } else {
            setWindowTitle(texts_[1]);
            for (int k = 0; k < 9; ++k)
                Label1[size_t(k)]->setText(texts_[2 + k]);
            Option[1][1]->setText(texts_[11]);
            Option[1][2]->setText(texts_[12]);
            for (int k = 0; k < 2; ++k)
                Option[2][size_t(k)]->setText(texts_[13 + k]);
            for (int k = 0; k < 4; ++k)
                Option[3][size_t(k)]->setText(texts_[15 + k]);
            for (int k = 0; k < 2; ++k)
                Option[4][size_t(k)]->setText(texts_[19 + k]);
            Command1[0]->setText(texts_[21]);
            for (int k = 0; k < 3; ++k) {
                Label3[size_t(k)]->setText(texts_[22 + k]);
                Option[5][size_t(k)]->setText(texts_[25 + k]);
                Option[6][size_t(k)]->setText(texts_[25 + k]);
            }
            // Group 7 has its own text for option 0 but shares texts 26 and 27 with groups 5 and
            // 6.
            Option[7][0]->setText(texts_[28]);
            Option[7][1]->setText(texts_[26]);
            Option[7][2]->setText(texts_[27]);
        }
        Command1[1]->setText(s.BtnText[3]);
        // The levels follow the selection entry on the page: entries 6 and 7 after entry 5 on the
        // first, 5 to 7 after entry 4 on the second.
        const int first = second_ ? 5 : 6, count = second_ ? 3 : 2;
        for (int i = 0; i < count; ++i)
            Text1[size_t(i)]->setText(page && page->Text1[size_t(first + i)]
                                          ? page->Text1[size_t(first + i)]->text()
                                          : QString());
        // The page's selection parameter, digit by digit from the right.
        QString sel = page ? page->RowText(page->SelRow()) : QString();
        while (!sel.isEmpty() && sel.back().isSpace())
            sel.chop(1);
        // Group g reads position 4 - g: "2310" gives groups 1 to 4 the digits 0, 1, 3 and 2. Fewer
        // than four characters, as when no page is open, throw at g = 1 before any digit is
        // applied; a non-digit throws after the groups to its right were set.
        for (int g = 1; g <= 4; ++g) {
            if (sel.size() < 5 - g)
                throw sslink::RunError(
                    sslink::ErrInvalidCall,
                    QStringLiteral("Invalid procedure call: selection \"%1\"").arg(sel));
            const QChar c = sel[4 - g];
            if (!c.isDigit())
                throw sslink::RunError(13,
                                       QStringLiteral("Type mismatch: selection \"%1\"").arg(sel));
            Option_Click(g, c.digitValue());
        }
        ShowLevels();
        if (second_ && type == 11 && page && page->Text1[9]) {
            const QString sel2 = page->Text1[9]->text();
            // "0120" gives group 5 the 0, group 6 the 2 and group 7 the 1. Unlike above, a missing
            // or non-digit character is passed over and the group keeps its stored digit.
            for (int g = 5; g <= 7; ++g) {
                // Characters 4, 3, 2 give Option5, Option6, Option7.
                const int at = 8 - g;
                if (at < sel2.size() && sel2[at].isDigit())
                    Option_Click(g, sel2[at].digitValue());
            }
        }
        // Read last: an error above leaves List unfilled, and ChkParaRange then has no row to
        // accept a value by.
        List = ListRead(second_ ? QStringLiteral("reppara.idx") : QStringLiteral("fcppara.idx"));
    } catch (const std::exception& e) {
        try {
            sslink::MsgShow(QStringLiteral("0039"),
                            QStringLiteral(" ") + QString::fromStdString(e.what()), 48);
        } catch (const std::exception&) {
        }
        // After a reported error the first dialog still opens with what was set so far, while the
        // second refuses to load.
        if (second_)
            return false;
    }
    if (second_) {
        FourthDigit = 0;
        const bool eleven = type == 11, ten = type == 10;
        if (ten || eleven) {
            for (int k = 0; k < 3; ++k) {
                Label3[size_t(k)]->setVisible(eleven);
                Frame2[size_t(k)]->setVisible(eleven);
            }
            // Without the three lower groups the buttons move up to 3800, onto the place of the
            // group row at 3840, which is why those groups must be hidden. Types other than 10 and
            // 11 keep the constructor's layout.
            const int h = eleven ? 6700 : 4950, top = eleven ? 5600 : 3800;
            setFixedSize(ClselectTw(9000), ClselectTw(h));
            for (QPushButton* b : Command1)
                b->move(b->x(), ClselectTw(top));
        }
    }
    sslink::FitFrame(this, size());
    return true;
}

bool SelectDialog::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (platform::EntryLeft(o, e)) {
            // The cast needs EntryLeft to be true for focus events alone. Focus lost to another
            // window, such as a message box, starts no check.
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::ActiveWindowFocusReason)
                for (size_t i = 0; i < Text1.size(); ++i)
                    if (Text1[i] == o)
                        Text1_Check(int(i));
        }
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

// Returns 0 for an accepted value and -1 for a refused one. Rows are numbered like the page's
// entries, so the second dialog's entry 2 is checked against row 7.
int SelectDialog::ChkParaRange(int row, const QString& text) {
    // Without the list row or its definition there is no range: refused.
    QString min, max, no;
    if (row >= 0 && row < int(List.size())) {
        no = QString::fromLatin1(List[size_t(row)].No);
        // A failed lookup returns before the range message; a row outside the list does reach it,
        // with number and limits empty.
        if (!sslink::ParaDefGet(no.trimmed(), min, max))
            return -1;
        if (NumberWithin(text, min, max))
            return 0;
    }
    sslink::MsgShow(
        QStringLiteral("9300"),
        no + QStringLiteral(" : ( ") + min + QStringLiteral(" - ") + max + QStringLiteral(" )"), 0);
    return -1;
}

void SelectDialog::Text1_Check(int index) {
    // The message box and the setFocus below move the focus while a check is running. Without this
    // flag, returning to the refused entry would start a check of the entry just reached, so it is
    // cleared after setFocus.
    static bool inCheck = false;
    QLineEdit* t = Text1[size_t(index)];
    if (inCheck || !t || !t->isVisible())
        return;
    inCheck = true;
    const int type = sslink::Sys().AmpType;
    const QString text = t->text();
    bool refused = false;
    // A fraction is accepted in the first dialog alone: in both entries for types other than 10
    // and 11, and in the second entry for type 10.
    const bool wholeOnly = second_ || (index == 0 && type == 10) || type == 11;
    if (wholeOnly && text.contains(sslink::LocaleSep())) {
        sslink::MsgShow(QStringLiteral("0014"), QString(), 48);
        refused = true;
    } else if (ChkParaRange(index + (second_ ? 5 : 6), text) != 0) {
        refused = true;
    } else if (!second_ && index == 1 && type == 10) {
        // Brings the accepted value to one decimal without group separators: with English settings
        // 1234.56 becomes 1234.6 and 5 becomes 5.0.
        t->setText(QLocale()
                       .toString(QLocale().toDouble(text.trimmed()), 'f', 1)
                       .remove(QLocale().groupSeparator()));
    }
    if (refused) {
        t->selectAll();
        t->setFocus();
    }
    inCheck = false;
}

// Index 0 hands the values to the page and closes; any other index, or no open page, just closes.
// Level texts are copied as they stand, those of hidden entries included.
void SelectDialog::Command1_Click(int index) {
    if (index == 0) {
        ClosedPage* page = OpenPage(second_);
        if (page) {
            // Group 4 comes first, the order Form_Load splits by: digits 2, 1, 3, 0 for groups 1
            // to 4 give "0312", and the 1 of group 2 makes the page's sign "-".
            const int o1 = Stored(1), o2 = Stored(2), o3 = Stored(3), o4 = Stored(4);
            const QString sel = QStringLiteral("%1%2%3%4").arg(o4).arg(o3).arg(o2).arg(o1);
            page->Text1[size_t(page->SelRow())]->setText(sel);
            const int first = second_ ? 5 : 6, count = second_ ? 3 : 2;
            for (int i = 0; i < count; ++i)
                if (QLineEdit* t = page->Text1[size_t(first + i)])
                    t->setText(Text1[size_t(i)]->text());
            const QString sign = o2 == 1 ? QStringLiteral("-") : QStringLiteral("+");
            if (second_) {
                if (sslink::Sys().AmpType == 11 && page->Text1[9])
                    page->Text1[9]->setText(
                        QStringLiteral("0%1%2%3").arg(Stored(7)).arg(Stored(6)).arg(Stored(5)));
                page->Command6[0]->setText(sign);
            } else {
                page->Label1[5]->setText(sign);
            }
        }
    }
    close();
}

} // namespace closedloop
