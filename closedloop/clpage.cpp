/*
 * Runs both fully-closed pages in one class: a loop diagram or a grid of entries on the left, the
 * monitor on the right. Form_Load fills texts, rows and items from files; the first activation
 * polls once, reads the parameters and starts the timers. Other events can run while a reply is
 * awaited, so the methods share guards: a QPointer tells whether the page still exists, Closing
 * that it is on its way out, inTick_ that a poll or clear is under way. Button actions that meet a
 * running exchange are queued through Deferred.
 */
#include "closedloop/clpage.h"

#include "closedloop/cldiagram.h"

#include "link/checks.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/entryleft.h"
#include "platform/msgbox.h"
#include "platform/waitrule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <utility>

#include <climits>

namespace closedloop {

namespace {

constexpr int ClpageTw(int t) {
    // Twips to pixels, 15 to one, rounded to the nearest for the positive values used here: 920
    // gives 61 and 1480 gives 99.
    return (t + 7) / 15;
}
constexpr int kStyleOk = 0;
constexpr int kStyleExcl = 48;
constexpr int kStyleOkCancel = 49;
constexpr int kDipRecLen = 23;

// Bound to a scope so that each early return and exception in the long reads and writes gives the
// cursor back. Qt stacks override cursors, so nested uses pair up.
struct ClpageWaitCursor {
    ClpageWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ClpageWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A character that is no hexadecimal digit counts as 0, so the callers find no flag bit set in it.
// 'B' gives 11, with the bits 8, 2 and 1 set.
int HexDigit(char c) {
    const int v = QByteArray(1, c).toInt(nullptr, 16);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') ? v : 0;
}

// Leading blanks stay, because the result is compared with the decoded value character by
// character.
QString ClpageRTrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

// The lines of the diagram that the control word switches: the motor-side
// path (shown while the load side is not in force) and the load-side path.
constexpr int kMotorPath[] = {25, 32, 33};
constexpr int kLoadPath[] = {26, 34, 35};

} // namespace

// The cast gives null for a window of another class, so a caller has to test the result.
ClosedPage* OpenPage(bool second) {
    return qobject_cast<ClosedPage*>(platform::WindowFind(second ? ReName : FcName));
}

// Makes the controls only, with no file read and no amplifier traffic. Form_Load has to follow
// before the rows, items and commands exist.
ClosedPage::ClosedPage(bool second, QWidget* parent)
    : platform::Form<QWidget>(parent), second_(second) {
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    Build();
}

QLabel* ClosedPage::MakeLabel(const QString& name, const QRect& r) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
}

QLabel* ClosedPage::MakeLamp(const QString& name, const QRect& r) {
    QLabel* l = MakeLabel(name, r);
    l->setFrameShape(QFrame::Box);
    // Lamp() colours the palette's window role, which a label paints only when it fills its own
    // background.
    l->setAutoFillBackground(true);
    return l;
}

QLabel* ClosedPage::TwLabel(const QString& name, int x, int y, int w, int h) {
    return MakeLabel(name, QRect(ClpageTw(x), ClpageTw(y), ClpageTw(w), ClpageTw(h)));
}

QLabel* ClosedPage::TwLamp(const QString& name, int x, int y) {
    return MakeLamp(name, QRect(ClpageTw(x), ClpageTw(y), ClpageTw(300), ClpageTw(285)));
}

QPushButton* ClosedPage::MakeButton(const QString& name, int x, int y, int w) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setGeometry(ClpageTw(x), ClpageTw(y), ClpageTw(w), ClpageTw(390));
    return b;
}

// Hooks up both ways of finishing an entry: Return calls Text1_Check directly, and the event
// filter calls it when the focus leaves. The index is also that of the row in Rows, so Text1 and
// Rows have to stay in step.
QLineEdit* ClosedPage::MakeEntry(int i, const QRect& r) {
    auto* t = new QLineEdit(this);
    t->setObjectName(QStringLiteral("Text1(%1)").arg(i));
    t->setGeometry(r);
    t->setAlignment(Qt::AlignRight);
    t->installEventFilter(this);
    connect(t, &QLineEdit::returnPressed, this, platform::Slot([this, i] { Text1_Check(i); }));
    Text1[size_t(i)] = t;
    return t;
}

// The second page: its entries under their captions, four to a row, the
// feedback paths between the first row and the second, laid out in twips.
void ClosedPage::BuildSecondLayout() {
    auto label = [this](const QString& name, int x, int y, int w, int h = 285) {
        return TwLabel(name, x, y, w, h);
    };
    auto lamp = [this](const QString& name, int x, int y) { return TwLamp(name, x, y); };
    auto line = [this](int n, int x, int y, int w) {
        auto* f = new QFrame(this);
        f->setObjectName(QStringLiteral("Line%1").arg(n));
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Plain);
        f->setGeometry(ClpageTw(x), ClpageTw(y), ClpageTw(w), ClpageTw(30));
        Lines.push_back(f);
        return f;
    };
    auto button = [this](const QString& name, int x, int y, int w) {
        return MakeButton(name, x, y, w);
    };
    auto col = [](int c) { return 120 + c * 1770; };
    for (int k = 0; k < 4; ++k)
        Label1[size_t(k)] = label(QStringLiteral("Label1(%1)").arg(k), 120 + k * 1410, 180, 1380);
    // Entries of the diagram: four to a row, each under its caption; the
    // feedback paths run between the first row and the second.
    auto entryPos = [&](int i, int& x, int& y) {
        // Entry 6 falls in column 2 of the second row: x is 120 + 2 * 1770 = 3660 and y is 2340.
        static const int rowTop[] = {900, 2340, 3120};
        x = col(i % 4);
        y = rowTop[i / 4];
    };
    for (int i = 0; i < 10; ++i) {
        // Row 8 has a choice list and no line entry, so Text1[8] is never set here and code that
        // walks Text1 has to test for null.
        if (i == 8)
            continue;
        int x, y;
        entryPos(i, x, y);
        MakeEntry(i, QRect(ClpageTw(x), ClpageTw(y), ClpageTw(1200), ClpageTw(330)));
    }
    // Place 0 now holds a list on the same spot as its line entry; Form_Load hides one of the two
    // on types 10 and 11.
    for (int i : {0, 8}) {
        int x, y;
        entryPos(i, x, y);
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("Combo1(%1)").arg(i));
        c->setGeometry(ClpageTw(x), ClpageTw(y), ClpageTw(1500), ClpageTw(330));
        Combo1[size_t(i)] = c;
    }
    auto caption = [&](const QString& name, int i) {
        int x, y;
        entryPos(i, x, y);
        return label(name, x, y - 300, 1700);
    };
    // Captions the display texts give beyond the named labels.
    auto extra = [&](int i) {
        QLabel* l = caption(QStringLiteral("Caption(%1)").arg(i), i);
        Captions.push_back({l, i});
        return l;
    };
    // Labels at both ends of the two feedback paths.
    auto pathLabel = [&](const QString& name, int row, bool right) {
        return label(name, right ? 5880 : 120, row ? 1680 : 1380, right ? 1380 : 1150);
    };
    for (int k = 0; k < 4; ++k)
        Label6[size_t(k)] = caption(QStringLiteral("Label6(%1)").arg(k), k);
    Label10[0] = caption(QStringLiteral("Label10"), 0); // type 11: over the choice list
    // The order matters: Form_Load hands the texts 24, 32, 33, 34 and 35 to these captions by
    // position, so place 4 gets text 24 and place 9 gets text 35.
    for (int i : {4, 5, 6, 7, 9})
        extra(i);
    Label6[5] = caption(QStringLiteral("Label6(5)"), 8);
    Label5[0] = pathLabel(QStringLiteral("Label5(0)"), 0, false);
    Label5[1] = pathLabel(QStringLiteral("Label5(1)"), 0, true);
    // On the lower path index 3 is the left end and 2 the right, the reverse of the upper path.
    // Form_Load gives 0, 1 and 3 one text and 2 another, so swapping them would mislabel the path.
    Label5[3] = pathLabel(QStringLiteral("Label5(3)"), 1, false);
    Label5[2] = pathLabel(QStringLiteral("Label5(2)"), 1, true);
    Label1[5] = label(QStringLiteral("Label1(5)"), col(1) + 1290, 920, 300);
    Label1[6] = label(QStringLiteral("Label1(6)"), col(2) + 1290, 920, 300);
    Label1[5]->setText(QStringLiteral("+"));
    Label1[6]->setText(QStringLiteral("-"));
    // This button has two uses: Polarity() writes the sign on it, and a click opens the selection
    // dialog.
    Command6[0] = button(QStringLiteral("Command6"), col(0) + 1260, 2340, 420);
    Command6[0]->setText(QStringLiteral("+"));
    connect(Command6[0], &QPushButton::clicked, this, platform::Slot([this] { SelectShow(); }));
    line(20, 1350, 1500, 4450);
    line(21, 1350, 1800, 4450);
    Label9[4] = label(QStringLiteral("Label9(4)"), 120, 3600, 1300);
    Label19[0] = lamp(QStringLiteral("Label19(0)"), 1480, 3600);
    Label9[5] = label(QStringLiteral("Label9(5)"), 1900, 3600, 1300);
    Label19[1] = lamp(QStringLiteral("Label19(1)"), 3260, 3600);
    Label14 = label(QStringLiteral("Label14"), 3700, 3600, 1700);
    Label9[0] = label(QStringLiteral("Label9(0)"), 120, 4020, 1500);
    Label9[2] = lamp(QStringLiteral("Label9(2)"), 1680, 4020);
    Label9[1] = label(QStringLiteral("Label9(1)"), 2100, 4020, 1500);
    Label9[3] = lamp(QStringLiteral("Label9(3)"), 3660, 4020);
    Label12[0] = label(QStringLiteral("Label12(0)"), 120, 4440, 1800);
    Label12[1] = label(QStringLiteral("Label12(1)"), 1980, 4440, 1400);
    Label13[0] = lamp(QStringLiteral("Label13(0)"), 3420, 4440);
    Label12[2] = label(QStringLiteral("Label12(2)"), 3840, 4440, 1400);
    Label13[1] = lamp(QStringLiteral("Label13(1)"), 5280, 4440);
    auto* shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("Shape4"));
    shape->setFrameShape(QFrame::Box);
    shape->setGeometry(ClpageTw(5700), ClpageTw(3600), ClpageTw(1400), ClpageTw(600));
    line(19, 5700, 4300, 1400);
}

// The first page: the loop drawn as blocks and arrows, from the command
// through the gear, the summing point, the position and speed loops to the
// motor and its load; below, the motor encoder's feedback and the load-side
// encoder's feedback (through its resolution, the detector polarity and the
// feedback filter), of which the one in force closes the loop, and the
// comparison of the two that the deviation check limits. Laid out in
// pixels; every caption sits in its block or beside its entry.
void ClosedPage::BuildDiagram() {
    // Made before the labels and entries so that they lie on top of it: in Qt a child widget
    // created later is stacked above its earlier siblings.
    Diagram = new ClosedDiagram(this);
    Diagram->setGeometry(0, 0, 480, 316); // above the buttons, left of the monitor
    using S = ClosedDiagram::Shape;
    const auto centred = [](QLabel* l) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        return l;
    };
    constexpr int fwd = 62; // the forward path
    constexpr int motorY = 130, loadY = 214;
    constexpr int sumX = 196;
    // Command and gear: numerator over denominator.
    Label1[0] = MakeLabel(QStringLiteral("Label1(0)"), QRect(4, 42, 66, 18));
    Diagram->AddPath({{4, fwd}, {72, fwd}}, true);
    Diagram->AddBlock(QStringLiteral("Gear"), S::Box, QRect(72, 24, 100, 72));
    Label1[1] = centred(MakeLabel(QStringLiteral("Label1(1)"), QRect(74, 25, 96, 17)));
    Label6[0] = MakeLabel(QStringLiteral("Label6(0)"), QRect(72, 4, 120, 18));
    MakeEntry(0, QRect(82, 43, 80, 22));
    Diagram->AddPath({{82, 67}, {162, 67}}, false); // the fraction bar
    MakeEntry(1, QRect(82, 69, 80, 22));
    Label6[1] = MakeLabel(QStringLiteral("Label6(1)"), QRect(72, 98, 120, 18));
    // Summing point: the command minus the feedback.
    Diagram->AddPath({{172, fwd}, {sumX - 10, fwd}}, true);
    // The corner is 10 pixels left of and above the centre and the side is 21, so the circle spans
    // 186 to 206 and sits exactly on 196, the line on which both feedbacks rise.
    Diagram->AddBlock(QStringLiteral("Sum"), S::Circle, QRect(sumX - 10, fwd - 10, 21, 21));
    Label1[6] = MakeLabel(QStringLiteral("Label1(6)"), QRect(174, 40, 12, 18));
    Label1[7] = MakeLabel(QStringLiteral("Label1(7)"), QRect(200, 74, 12, 18));
    // Position loop, speed loop, motor, the shaft to the load.
    Diagram->AddPath({{sumX + 11, fwd}, {218, fwd}}, true);
    Diagram->AddBlock(QStringLiteral("Position loop"), S::Box, QRect(218, 42, 72, 40));
    Label1[2] = centred(MakeLabel(QStringLiteral("Label1(2)"), QRect(220, 44, 68, 36)));
    Diagram->AddPath({{290, fwd}, {302, fwd}}, true);
    Diagram->AddBlock(QStringLiteral("Speed loop"), S::Box, QRect(302, 42, 64, 40));
    Label1[3] = centred(MakeLabel(QStringLiteral("Label1(3)"), QRect(304, 44, 60, 36)));
    Diagram->AddPath({{366, fwd}, {378, fwd}}, true);
    Diagram->AddBlock(QStringLiteral("Motor"), S::Box, QRect(378, 46, 50, 32));
    Label1[4] = centred(MakeLabel(QStringLiteral("Label1(4)"), QRect(380, 48, 46, 28)));
    Diagram->AddShaft({428, fwd}, {448, fwd});
    Diagram->AddBlock(QStringLiteral("Load"), S::Load, QRect(448, 46, 28, 32));
    // The two encoders, under the motor and under the load.
    Diagram->AddPath({{403, 78}, {403, 86}}, false);
    Diagram->AddBlock(QStringLiteral("Motor encoder"), S::Box, QRect(395, 86, 17, 12));
    Diagram->AddPath({{462, 78}, {462, 86}}, false);
    Diagram->AddBlock(QStringLiteral("Load encoder"), S::Box, QRect(454, 86, 17, 12));
    // The motor encoder's feedback, to the comparison and (semi-closed) to
    // the summing point.
    constexpr int cmpX = 336;
    Label5[2] = MakeLabel(QStringLiteral("Label5(2)"), QRect(336, 104, 64, 18));
    Label5[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Diagram->AddPath({{403, 98}, {403, motorY}, {cmpX, motorY}}, false);
    Diagram->AddBlock(QStringLiteral("Motor branch"), S::Dot, QRect(cmpX - 2, motorY - 2, 5, 5));
    Label5[0] = MakeLabel(QStringLiteral("Label5(0)"), QRect(sumX + 8, motorY - 20, 66, 18));
    // The number after the arrow flag lets SetLineShown switch a path. 25, 32 and 33 are the
    // members of kMotorPath, so a path added to this branch needs a number there too, or it stays
    // drawn while the load side is in force.
    Diagram->AddPath({{cmpX, motorY}, {sumX, motorY}}, false, 25);
    Diagram->AddPath({{sumX, motorY}, {sumX, 100}}, false, 32);
    Diagram->AddPath({{sumX, 100}, {sumX, fwd + 11}}, true, 33);
    // The load-side encoder's feedback: resolution, detector polarity and
    // feedback filter, to the comparison and (fully-closed) to the summing
    // point.
    Diagram->AddPath({{462, 98}, {462, loadY}, {452, loadY}}, false);
    Label5[3] = MakeLabel(QStringLiteral("Label5(3)"), QRect(392, loadY + 14, 66, 18));
    Label6[2] = MakeLabel(QStringLiteral("Label6(2)"), QRect(360, loadY - 30, 100, 18));
    MakeEntry(2, QRect(372, loadY - 11, 80, 22));
    Diagram->AddPath({{372, loadY}, {362, loadY}}, true);
    Diagram->AddBlock(QStringLiteral("Polarity"), S::Circle, QRect(342, loadY - 10, 21, 21));
    Label1[5] = MakeLabel(QStringLiteral("Label1(5)"), QRect(346, loadY - 9, 13, 18));
    Label1[5]->setAlignment(Qt::AlignCenter);
    Diagram->AddPath({{342, loadY}, {cmpX, loadY}}, false);
    Diagram->AddBlock(QStringLiteral("Load branch"), S::Dot, QRect(cmpX - 2, loadY - 2, 5, 5));
    Diagram->AddPath({{cmpX, loadY}, {324, loadY}}, true);
    Label6[4] = MakeLabel(QStringLiteral("Label6(4)"), QRect(232, loadY - 30, 100, 18));
    MakeEntry(4, QRect(244, loadY - 11, 80, 22));
    Label5[1] = MakeLabel(QStringLiteral("Label5(1)"), QRect(sumX + 8, loadY + 14, 66, 18));
    Diagram->AddPath({{244, loadY}, {sumX, loadY}}, false, 26);
    Diagram->AddPath({{sumX, loadY}, {sumX, 100}}, false, 34);
    // Lies over path 33: both groups end in the same stretch, from y 100 to y 73 at the summing
    // point. That stretch therefore stays drawn whichever group is shown.
    Diagram->AddPath({{sumX, 100}, {sumX, fwd + 11}}, true, 35);
    // The comparison of the two: its difference against the error limit.
    constexpr int cmpY = 164;
    // The two branches reach the circle from above and below. It spans y 154 to 174, so the motor
    // arrow ends at 154 and the load arrow at 175.
    Diagram->AddPath({{cmpX, motorY}, {cmpX, cmpY - 10}}, true);
    Diagram->AddPath({{cmpX, loadY}, {cmpX, cmpY + 11}}, true);
    Diagram->AddBlock(QStringLiteral("Comparison"), S::Circle, QRect(cmpX - 10, cmpY - 10, 21, 21));
    Diagram->AddPath({{cmpX + 11, cmpY}, {372, cmpY}}, true);
    Label6[3] = MakeLabel(QStringLiteral("Label6(3)"), QRect(372, cmpY - 31, 86, 18));
    MakeEntry(3, QRect(372, cmpY - 11, 80, 22));
    // The deviation levels, by speed and by position, left of the loop.
    Captions.push_back({MakeLabel(QStringLiteral("Caption(6)"), QRect(4, 146, 104, 18)), 6});
    MakeEntry(6, QRect(4, 164, 80, 22));
    Captions.push_back({MakeLabel(QStringLiteral("Caption(7)"), QRect(4, 192, 104, 18)), 7});
    MakeEntry(7, QRect(4, 210, 80, 22));
    // The selection parameter, the lamps of the deviation alarm and of the
    // loop in force.
    Label6[5] = MakeLabel(QStringLiteral("Label6(5)"), QRect(352, 262, 58, 19));
    MakeEntry(5, QRect(412, 261, 64, 22));
    Label9[0] = MakeLabel(QStringLiteral("Label9(0)"), QRect(4, 262, 104, 19));
    Label8[1] = MakeLamp(QStringLiteral("Label8(1)"), QRect(110, 262, 20, 19));
    Label9[1] = MakeLabel(QStringLiteral("Label9(1)"), QRect(142, 262, 84, 19));
    Label9[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label8[2] = MakeLamp(QStringLiteral("Label8(2)"), QRect(230, 262, 20, 19));
    Label9[2] = MakeLabel(QStringLiteral("Label9(2)"), QRect(254, 262, 84, 19));
    Label10[0] = MakeLabel(QStringLiteral("Label10(0)"), QRect(4, 290, 104, 19));
    Label10[1] = MakeLabel(QStringLiteral("Label10(1)"), QRect(110, 290, 74, 19));
    Label10[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label8[3] = MakeLamp(QStringLiteral("Label8(3)"), QRect(188, 290, 20, 19));
    Label10[2] = MakeLabel(QStringLiteral("Label10(2)"), QRect(212, 290, 84, 19));
    Label10[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label8[4] = MakeLamp(QStringLiteral("Label8(4)"), QRect(300, 290, 20, 19));
    Label1[5]->setText(QStringLiteral("+"));
    Label1[6]->setText(QStringLiteral("+"));
    Label1[7]->setText(QStringLiteral("-"));
    // Tab walks the entries in their rows' order, wherever the drawing puts them.
    for (size_t i = 1; i < 8; ++i)
        setTabOrder(Text1[i - 1], Text1[i]);
    // Semi-closed until the amplifier says otherwise.
    for (int n : kLoadPath)
        Diagram->SetLineShown(n, false);
}

void ClosedPage::Build() {
    // In twips; the window becomes 836 by 360 pixels. The foot row is measured back from H and the
    // close button from W, so they move along when the size changes.
    const int W = 12540, H = 5400;
    setFixedSize(ClpageTw(W), ClpageTw(H));
    auto label = [this](const QString& name, int x, int y, int w, int h = 285) {
        return TwLabel(name, x, y, w, h);
    };
    auto lamp = [this](const QString& name, int x, int y) { return TwLamp(name, x, y); };
    auto button = [this](const QString& name, int x, int y, int w) {
        return MakeButton(name, x, y, w);
    };
    if (!second_)
        BuildDiagram();
    else
        BuildSecondLayout();
    // The monitor.
    Label7 = label(QStringLiteral("Label7"), 7320, 180, 2400);
    Label8[0] = lamp(QStringLiteral("Label8(0)"), 11160, 180);
    // The first page has five free places and three in the frame, which then starts at 600 + 5 *
    // 390 + 60 = 2610 twips; the second has three and three, with the frame at 1830.
    const int places = second_ ? 6 : 8, framed = second_ ? 3 : 5;
    const int frameTop = 600 + framed * 390 + 60;
    auto* frame = new QFrame(this);
    frame->setObjectName(second_ ? QStringLiteral("Frame2") : QStringLiteral("Frame2(1)"));
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(ClpageTw(7260), ClpageTw(frameTop), ClpageTw(4380),
                       ClpageTw(420 + (places - framed) * 390));
    Label11 = label(QStringLiteral("Label11(0)"), 7380, frameTop + 60, 3000);
    for (int i = 0; i < places; ++i) {
        // Place 6 of the first page is the second one inside the frame: 2610 + 420 + 390 = 3420
        // twips.
        const int y = i < framed ? 600 + i * 390 : frameTop + 420 + (i - framed) * 390;
        Label2[size_t(i)] = label(QStringLiteral("Label2(%1)").arg(i), 7320, y, 1900);
        Label3[size_t(i)] = label(QStringLiteral("Label3(%1)").arg(i), 9270, y, 1400, 300);
        Label3[size_t(i)]->setFrameShape(QFrame::Panel);
        Label3[size_t(i)]->setFrameShadow(QFrame::Sunken);
        Label3[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label4[size_t(i)] = label(QStringLiteral("Label4(%1)").arg(i), 10720, y, 800);
    }
    // The items that get a clear button beside them. Command1_Click holds the same numbers in its
    // own tables, and the two have to change together, or a button clears a line it does not stand
    // beside.
    const std::vector<int> clears = second_ ? std::vector<int>{0, 2} : std::vector<int>{0, 3, 4};
    for (size_t k = 0; k < clears.size(); ++k) {
        const int y = 600 + clears[k] * 390 - 45;
        Command1[k] = button(QStringLiteral("Command1(%1)").arg(k), 11580, y, 840);
        connect(Command1[k], &QPushButton::clicked, this,
                platform::Slot([this, k] { Command1_Click(int(k)); }));
    }
    const int monBottom = frameTop + 420 + (places - framed) * 390 + 120;
    for (int k = 0; k < 2; ++k) {
        Command3[size_t(k)] =
            button(QStringLiteral("Command3(%1)").arg(k), 7320 + k * 1260, monBottom, 1140);
        connect(Command3[size_t(k)], &QPushButton::clicked, this,
                platform::Slot([this, k] { Command3_Click(k); }));
    }
    // Buttons along the foot.
    const int foot = H - 570;
    Command2 = button(QStringLiteral("Command2"), 120, foot, 1500);
    connect(Command2, &QPushButton::clicked, this, platform::Slot([this] { SelectShow(); }));
    QPushButton* read = button(
        second_ ? QStringLiteral("Command4(0)") : QStringLiteral("Command6(0)"), 1740, foot, 1400);
    QPushButton* write = button(
        second_ ? QStringLiteral("Command4(1)") : QStringLiteral("Command6(1)"), 3240, foot, 1400);
    connect(read, &QPushButton::clicked, this, platform::Slot([this] { ReadAll(); }));
    connect(write, &QPushButton::clicked, this, platform::Slot([this] { WriteAll(); }));
    // On the second page Command6[0] is already the sign button, so read and write are kept in
    // Command4 there and in Command6 on the first page. Form_Load sets their texts by the same
    // split.
    if (second_) {
        Command4[0] = read;
        Command4[1] = write;
        Command5 = button(QStringLiteral("Command5"), 4740, foot, 1800);
        connect(Command5, &QPushButton::clicked, this, platform::Slot([this] { EncoderShow(); }));
    } else {
        Command6[0] = read;
        Command6[1] = write;
    }
    Command4[2] = button(QStringLiteral("Command4(2)"), W - 1420, foot, 1300);
    connect(Command4[2], &QPushButton::clicked, this, platform::Slot([this] { CloseButton(); }));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot([this] { Timer1_Timer(); }));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connect(Timer2, &QTimer::timeout, this, platform::Slot([this] { Timer2_Timer(); }));
    // Both passes only read: they end at any wait where a person's input
    // waits.
    platform::PollYields(Timer1);
    platform::PollYields(Timer2);
}

// Searches by object name, because Lines holds the frames in the order they were made, not by
// number. Null when no line of that number was drawn.
QFrame* ClosedPage::Line(int n) const {
    for (QFrame* f : Lines)
        if (f->objectName() == QStringLiteral("Line%1").arg(n))
            return f;
    return nullptr;
}

// Off means the page's own background colour, so the lamp shows as an empty box. The "lit"
// property carries the same state, readable without comparing colours. A null label is passed
// over.
void ClosedPage::Lamp(QLabel* l, bool red) {
    if (!l)
        return;
    QPalette p = l->palette();
    p.setColor(QPalette::Window, red ? QColor(Qt::red) : palette().color(QPalette::Window));
    l->setPalette(p);
    l->setProperty("lit", red);
}

// Called from catch blocks, so a failure of the message itself is dropped here instead of leaving
// the handler as a second exception.
void ClosedPage::ReportError(const std::exception& e) {
    try {
        sslink::MsgShow(QStringLiteral("0039"),
                        QStringLiteral(" ") + QString::fromStdString(e.what()), kStyleExcl);
    } catch (const std::exception&) {
    }
}

// Returns false when the display texts cannot be loaded. A failure after that is reported and
// noted in LoadFailed while the result is still true; Form_Activate then closes the page.
bool ClosedPage::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    const int type = s.AmpType;
    // A -1 left over from earlier would make the first activation close the page at once.
    s.CommErrFlag = 0;
    LoadFailed = FirstDone = Closing = 0;
    sslink::SetFormFont(this, -1);
    sslink::FitFrame(this, size());
    if (!second_) {
        Lamp(Label8[0], true);
        Lamp(Label8[1], true);
        for (int k = 2; k < 5; ++k)
            Lamp(Label8[size_t(k)], false);
    } else {
        Lamp(Label9[2], true);
        Lamp(Label9[3], false);
        Lamp(Label8[0], false);
        for (QLabel* l : Label19)
            Lamp(l, false);
        for (QLabel* l : Label13)
            Lamp(l, false);
    }
    // Sized beforehand because the code below reads texts_ by fixed numbers, up to 35 on the
    // second page.
    texts_ = QStringList(40, QString());
    if (!sslink::DispTextLoad(texts_, second_ ? QStringLiteral("A701") : QStringLiteral("A501"),
                              second_ ? QStringLiteral("A8") : QStringLiteral("A6")))
        return false;
    try {
        setWindowTitle(texts_[1]);
        // QWidget has no setText, so the casts choose between label and button. A null control
        // fails both casts and is skipped.
        auto set = [this](QWidget* w, int n) {
            if (auto* l = qobject_cast<QLabel*>(w))
                l->setText(texts_[n]);
            else if (auto* b = qobject_cast<QPushButton*>(w))
                b->setText(texts_[n]);
        };
        if (!second_) {
            for (int k = 0; k < 5; ++k)
                set(Label1[size_t(k)], 2 + k);
            for (QLabel* l : Label5)
                set(l, 7);
            for (int k = 0; k < 6; ++k)
                set(Label6[size_t(k)], 8 + k);
            for (QPushButton* b : {Command1[0], Command1[1], Command1[2]})
                set(b, 14);
            set(Label7, 15);
            set(Command3[0], 16);
            set(Command3[1], 17);
            for (int k = 0; k < 3; ++k)
                set(Label9[size_t(k)], 18 + k);
            set(Command6[0], 21);
            set(Command6[1], 22);
            set(Command2, 23);
            set(Label11, 24);
            Captions[0].first->setText(texts_[25]);
            Captions[1].first->setText(texts_[29]);
            for (int k = 0; k < 3; ++k) {
                set(Label10[size_t(k)], 26 + k);
                // getmoni reads the word behind this lamp pair on type 11 only; on other types the
                // lamps would show a state that nothing updates.
                Label10[size_t(k)]->setVisible(type == 11);
            }
            Label8[3]->setVisible(type == 11);
            Label8[4]->setVisible(type == 11);
        } else {
            for (int k = 0; k < 4; ++k)
                set(Label1[size_t(k)], 2 + k);
            for (int k : {0, 1, 3})
                set(Label5[size_t(k)], 6);
            set(Label5[2], 7);
            for (int k = 0; k < 4; ++k)
                set(Label6[size_t(k)], 8 + k);
            set(Label6[5], 12);
            set(Label10[0], 13);
            set(Label7, 14);
            set(Label9[4], 15);
            set(Label9[5], 16);
            set(Label9[0], 17);
            set(Label9[1], 18);
            set(Command3[0], 19);
            set(Command3[1], 20);
            set(Command4[0], 21);
            set(Command4[1], 22);
            set(Command2, 23);
            set(Label11, 25);
            set(Command1[0], 26);
            set(Command1[1], 26);
            for (int k = 0; k < 3; ++k)
                set(Label12[size_t(k)], 27 + k);
            set(Command5, 30);
            set(Label14, 31);
            const int extraText[] = {24, 32, 33, 34, 35};
            for (size_t k = 0; k < Captions.size(); ++k)
                Captions[k].first->setText(texts_[extraText[k]]);
            // The choice list's caption takes the entry's place on type 11.
            Label6[0]->setVisible(type != 11);
        }
        Command4[2]->setText(s.BtnText[3]);
        // Rows are used by fixed index: 0 clears an item, 1 reads and 2 writes a parameter, 3 is
        // the status asked before writing, 4 to 6 feed the lamps and inputs. Hence seven are
        // demanded here, and fewer throw at load rather than at first use.
        CmdRow = CmdRows(second_ ? "A7" : "A5", 7);
        Rows = ListRead(second_ ? QStringLiteral("reppara.idx") : QStringLiteral("fcppara.idx"));
        if (second_) {
            // The last two records belong to the encoder information page.
            if (Rows.size() < 3)
                throw sslink::RunError(sslink::ErrPastEnd,
                                       QStringLiteral("Input past end of file: second page list"));
            Rows.resize(Rows.size() - 2);
        }
        // Rows and items beyond the page's places have no control to show in.
        if (Rows.size() > (second_ ? 10u : 8u))
            Rows.resize(second_ ? 10 : 8);
        Items =
            MoniRead(second_ ? QStringLiteral("remonitor.idx") : QStringLiteral("fcmonitor.idx"));
        if (Items.size() > (second_ ? 6u : 8u))
            Items.resize(second_ ? 6 : 8);
        // The second page makes fewer labels than the array has slots, hence the null test. A
        // place without an item gets empty texts, so nothing from an earlier load remains.
        for (size_t i = 0; i < Label2.size(); ++i) {
            if (!Label2[i])
                continue;
            Label2[i]->setText(i < Items.size() ? QString::fromLatin1(Items[i].Name) : QString());
            Label4[i]->setText(i < Items.size() ? QString::fromLatin1(Items[i].Unit) : QString());
        }
        if (second_) {
            Lamp(Label8[0], false);
            Combo1[0]->clear();
            // Reads and writes use the position in the list, not its text: a parameter value of 1
            // selects "8" here. Reordering the choices would therefore change what is written; the
            // same holds for the list of row 8.
            Combo1[0]->addItems({QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("64")});
            Combo1[8]->clear();
            // Load encoder resolutions, pulses per revolution.
            for (int pulses : {1048576, 131072, 16384, 8192})
                Combo1[8]->addItem(QString::number(pulses));
            QFile f(sslink::Link().SysPath + QStringLiteral("reencoderid.dat"));
            if (!f.open(QIODevice::ReadOnly))
                throw sslink::RunError(sslink::ErrFileNotFound,
                                       QStringLiteral("File not found: reencoderid.dat"));
            const QByteArray all = f.readAll();
            EncoderIds.clear();
            // Each record takes four bytes with the id in the first two; a remainder shorter than
            // four is dropped.
            for (qsizetype at = 0; at + 4 <= all.size(); at += 4)
                EncoderIds << all.mid(at, 2).trimmed();
            if (EncoderIds.isEmpty())
                throw sslink::RunError(sslink::ErrPastEnd,
                                       QStringLiteral("Input past end of file: reencoderid.dat"));
            // These controls are all shown on type 11 and all hidden on type 10, and entry 0 goes
            // the opposite way because the list Combo1[0] stands in its place. Other types keep
            // the visibility they had.
            if (type == 10 || type == 11) {
                const bool eleven = type == 11;
                for (QWidget* w :
                     std::initializer_list<QWidget*>{findChild<QFrame*>(QStringLiteral("Shape4")),
                                                     Line(19),
                                                     Label5[3],
                                                     Label6[5],
                                                     Label10[0],
                                                     Combo1[8],
                                                     Label9[0],
                                                     Label9[1],
                                                     Label9[2],
                                                     Label9[3],
                                                     Label9[4],
                                                     Label9[5],
                                                     Label19[0],
                                                     Label19[1],
                                                     Label12[0],
                                                     Label12[1],
                                                     Label12[2],
                                                     Label13[0],
                                                     Label13[1],
                                                     Combo1[0],
                                                     Label14})
                    w->setVisible(eleven);
                Text1[0]->setVisible(!eleven);
            }
        } else if (type == 11) {
            // Disabled but not hidden, so a read still fills the two entries for the user to see.
            Text1[0]->setEnabled(false);
            Text1[1]->setEnabled(false);
        }
    } catch (const std::exception& e) {
        ReportError(e);
        LoadFailed = 1;
    }
    return true;
}

// Closes from the event loop, not from the caller's stack: callers are often inside an exchange or
// a timer pass and still have members to touch. Closing is set at once, so code that is waiting
// stops at its next test. The shot is bound to the page and lapses if the page is destroyed first.
void ClosedPage::CloseLater() {
    Closing = 1;
    Timer1->stop();
    Timer2->stop();
    QTimer::singleShot(0, this, platform::Slot([this] { close(); }));
}

void ClosedPage::Form_Activate() {
    if (LoadFailed == 1) {
        CloseLater();
        return;
    }
    if (FirstDone)
        return;
    FirstDone = 1; // at once: the reads below let other activations run
    // Turns null when the page is destroyed while a read waits. It has to be tested before any
    // member, Closing included, which is why each test below puts it first.
    QPointer<ClosedPage> self(this);
    try {
        if (sslink::Sys().CommErrFlag == -1) {
            CloseLater();
            return;
        }
        // Runs before the parameters are read, so on a fresh first page the selection entry is
        // still empty and the lamps that depend on it stay hidden until the first timer pass.
        getmoni();
        if (!self || Closing)
            return;
        Allpararead();
        if (!self || Closing)
            return;
        const bool inputs = second_ && sslink::Sys().AmpType == 11;
        // Asks how many input words there are, before the timers start: DiRead, run by Timer2,
        // reads that many on each pass.
        if (inputs) {
            QByteArray r;
            if (!Exchange(CmdRow[5].left(2), CmdRow[5].mid(3, 2), 9, r, false))
                return;
            // Digits that do not parse convert to 0, and DiRead then asks for no word. The reply
            // 0020 gives 32 and is held at 16.
            bool ok = false;
            // Two lamps show the inputs: more words than the amplifier has
            // pins cannot be.
            InputWords = std::clamp(int(r.mid(2, 4).toUInt(&ok, 16)), 0, 16);
        }
        StartMonitor();
    } catch (const std::exception& e) {
        ReportError(e);
        if (self)
            CloseLater();
    }
}

void ClosedPage::StartMonitor() {
    Lamp(Label8[0], true);
    Timer1->start(platform::TimerMs(100));
    // The input lamps are shown on the second page of type 11 only, so Timer2 runs only there. The
    // stop in the other branch also ends a run left over from before.
    if (second_ && sslink::Sys().AmpType == 11)
        Timer2->start(platform::TimerMs(200));
    else
        Timer2->stop();
}

void ClosedPage::StopMonitor() {
    Lamp(Label8[0], false);
    Timer1->stop();
    Timer2->stop();
}

// Sends one command and takes its reply. False means the caller has to return without touching a
// member, because the page is closing or already gone; a refused or short reply has then scheduled
// the close itself. With setCommErr the failure also goes into the shared flag, which the timers
// and Form_Activate test.
bool ClosedPage::Exchange(const QByteArray& cmd, const QByteArray& data, int len, QByteArray& reply,
                          bool setCommErr) {
    QPointer<ClosedPage> self(this);
    sslink::SendCmd(cmd, data);
    reply = sslink::RecvReply(len);
    if (!self)
        return false;
    // A reply may lack two characters of `len`. For 13 that still leaves 11, and the eight digits
    // read with mid(2, 8) end at the tenth; for 9 it leaves 7, enough for mid(2, 4).
    if (sslink::ChkReply(QString(), reply) != 0 || reply.size() < len - 2) {
        if (setCommErr)
            sslink::Sys().CommErrFlag = -1;
        CloseLater();
        return false;
    }
    // The close was asked for while the reply was awaited, so even a good reply is dropped.
    if (Closing) {
        CloseLater();
        return false;
    }
    return true;
}

// Reads one item and splits the reply into two format characters and six digits, both handed back
// because the callers need the format's flags. Returns "" on any failure, after message 0002 when
// the fields are malformed, and callers take "" as the sign to stop. Unlike Exchange, a bad reply
// does not close the page.
QString ClosedPage::Dataget(const QByteArray& cmd, const QByteArray& dn, QByteArray& fmt,
                            QByteArray& digits) {
    if (Closing)
        return {};
    QPointer<ClosedPage> self(this);
    sslink::SendCmd(cmd, dn);
    const QByteArray r = sslink::RecvReply(13);
    if (!self || Closing || sslink::ChkReply(QString(), r) != 0)
        return {};
    fmt = r.mid(2, 2);
    digits = r.mid(4, 6);
    if (fmt.size() != 2 || !sslink::IsHexDigits(digits) || digits.size() != 6) {
        sslink::MsgShow(QStringLiteral("0002"), QString(), 16);
        return {};
    }
    return sslink::DataDecode(fmt + digits, sslink::F1Rule::DecimalDigit);
}

// True for the rows whose value is a position in a choice list. On other types row 0 goes through
// its line entry, and row 8 has no control to read or write.
bool ClosedPage::ComboRow(int row) const {
    return second_ && sslink::Sys().AmpType == 11 && (row == 0 || row == 8);
}

// What a write will send: the list position for a choice row, so its first choice gives "0",
// otherwise the entry's text. A row without a control gives "", which Allparawrite2 skips.
QString ClosedPage::RowText(int row) const {
    if (ComboRow(row))
        return QString::number(Combo1[size_t(row)]->currentIndex());
    const QLineEdit* t = row >= 0 && row < int(Text1.size()) ? Text1[size_t(row)] : nullptr;
    return t ? t->text() : QString();
}

// The sign comes from the third character of the selection: "0010" shows a minus, "0100" a plus. A
// shorter text or another character leaves the old sign standing.
void ClosedPage::Polarity() {
    const QString sel = RowText(SelRow());
    if (sel.size() < 3)
        return;
    const QString sign = sel[2] == u'0'   ? QStringLiteral("+")
                         : sel[2] == u'1' ? QStringLiteral("-")
                                          : QString();
    if (sign.isEmpty())
        return;
    if (second_)
        Command6[0]->setText(sign);
    else
        Label1[5]->setText(sign);
}

// Fills the entries row by row and returns at the first failed read, so the rows before it hold
// new values and those after it their old ones. Kind '1' rows are fetched with their own command;
// parameters go through Dataget.
void ClosedPage::Allpararead() {
    ClpageWaitCursor wait;
    QPointer<ClosedPage> self(this);
    try {
        for (size_t i = 0; i < Rows.size(); ++i) {
            const ClosedParaRec& row = Rows[i];
            QLineEdit* entry = Text1[i];
            if (row.Kind == '1') {
                QByteArray r;
                if (!Exchange(row.ReqCmd(), row.ReqDn(), 13, r, true))
                    return;
                // Signed32 gives "" for malformed digits, so a damaged reply blanks the entry
                // instead of leaving the previous value.
                if (entry)
                    entry->setText(Signed32(r.mid(2, 8)));
                continue;
            }
            if (second_ && row.Kind == '2') {
                if (entry) {
                    // For a fixed row the number field is itself the value shown, and nothing is
                    // sent. Read-only also makes Text1_Check pass the entry over.
                    entry->setText(QString::fromLatin1(row.No.trimmed()));
                    entry->setReadOnly(true);
                }
                continue;
            }
            if (second_ && row.Kind != '0')
                continue;
            if (!entry && !ComboRow(int(i)))
                continue; // no place on this page
            QByteArray fmt, digits;
            const QString v = Dataget(CmdRow[1].left(2), row.DataNo(), fmt, digits);
            if (!self || v.isEmpty())
                return;
            // The 8 bit of the first format digit marks an item that is not to be written: 'A' (8
            // + 2) has it, '3' does not. Servowrite makes the same test.
            const bool readOnly = (HexDigit(fmt[0]) & 8) != 0;
            if (ComboRow(int(i))) {
                QComboBox* c = Combo1[i];
                bool ok = false;
                // A read-only item puts the list at its first choice. Otherwise the value has to
                // be a position in the list: with the three choices of row 0, the values 0 to 2
                // pass and 3 raises the error below.
                const int pos = readOnly ? 0 : v.trimmed().toInt(&ok);
                if (!readOnly && (!ok || pos < 0 || pos >= c->count()))
                    throw sslink::RunError(
                        sslink::ErrInvalidCall,
                        QStringLiteral("Invalid property value: row %1 reads %2").arg(i).arg(v));
                c->setCurrentIndex(pos);
            } else {
                // Blank for a read-only item, which also makes Allparawrite2 skip the row, since
                // it passes over empty texts.
                entry->setText(readOnly ? QString() : v);
            }
        }
        Polarity();
    } catch (const std::exception& e) {
        ReportError(e);
    }
}

// Returns 0 when the value was accepted or the item is read-only, and 1 when a read failed, the
// text did not fit the item or the write was refused. The item is read first because only its
// reply tells the format in which the text has to be encoded.
int ClosedPage::Servowrite(const QString& mode, int row) {
    const ClosedParaRec& rec = Rows[size_t(row)];
    const QString text = RowText(row);
    QByteArray fmt, digits;
    if (Dataget(CmdRow[1].left(2), rec.DataNo(), fmt, digits).isEmpty())
        return 1;
    if (HexDigit(fmt[0]) & 8)
        return 0;
    // Text that is not the item's number never goes into a frame ("0014").
    const QByteArray field = sslink::DataWriteField(fmt, text);
    if (field.isEmpty())
        return 1;
    QPointer<ClosedPage> self(this);
    // The data part is number, mode, value: for parameter 26 in mode "0" it is "1A", then "0",
    // then the encoded field.
    sslink::SendCmd(CmdRow[2].left(2), rec.DataNo() + mode.toLatin1() + field);
    const QByteArray r = sslink::RecvReply(5);
    if (!self)
        return 1;
    return sslink::ChkReply(QString(), r) != 0 ? 1 : 0;
}

// Writes the rows one by one and reads each back. The first failed exchange ends the run without
// the closing messages, and rows written before it stay written.
void ClosedPage::Allparawrite2() {
    ClpageWaitCursor wait;
    QPointer<ClosedPage> self(this);
    // Asked once, before the first write. "1" needs the user's consent through message 0199; an
    // empty status means the read failed, and nothing is written.
    const QString status = sslink::SigRead(CmdRow[3].left(2), CmdRow[3].mid(3, 2), 13);
    if (!self || status.isEmpty())
        return;
    if (status == QLatin1String("1") &&
        sslink::MsgShow(QStringLiteral("0199"), QString(), kStyleOkCancel) == platform::IdCancel)
        return;
    QString notWritten, differs;
    for (size_t i = 0; i < Rows.size(); ++i) {
        const ClosedParaRec& row = Rows[i];
        if (row.Kind != '0' || (!Text1[i] && !ComboRow(int(i))))
            continue;
        // The text is taken when the row's turn comes, and an empty one means nothing to write, as
        // with the entries that Allpararead left blank.
        const QString text = RowText(int(i));
        if (text.isEmpty())
            continue;
        QByteArray fmt, digits;
        // The present value and format decide whether the row may be written at all. Servowrite
        // reads the item again for itself, so this read cannot be dropped in its favour.
        const QString cur = Dataget(CmdRow[1].left(2), row.DataNo(), fmt, digits);
        if (!self || cur.isEmpty())
            return;
        // A row is left out when the format's first digit lacks the 1 bit, its second digit is not
        // '0' and the text differs from the present value. With format "02", a 5 entered over a 6
        // is only noted; with "12" it is written.
        const QString no = QString::fromLatin1(row.No.trimmed());
        // A blank-digit item whose digits changed meanwhile keeps its value.
        if ((HexDigit(fmt[0]) & 1) == 0 && fmt[1] != '0' && ClpageRTrim(text) != cur)
            notWritten += no + u' ';
        else if (Servowrite(QStringLiteral("0"), int(i)) == 1 || !self)
            return;
        // Rows left out are read back too. Such a row still holds its old value, so it is normally
        // named in both messages.
        const QString back = Dataget(CmdRow[1].left(2), row.DataNo(), fmt, digits);
        if (!self || back.isEmpty())
            return;
        // Characters are compared, not numbers: "5.0" against "5" counts as different.
        if (back != ClpageRTrim(text))
            differs += no + u' ';
    }
    if (!notWritten.isEmpty())
        sslink::MsgShow(QStringLiteral("0029"), notWritten, kStyleExcl);
    if (!differs.isEmpty())
        sslink::MsgShow(QStringLiteral("0019"), QStringLiteral("\r\n") + differs, kStyleExcl);
    // Comes after a run that went through all rows, even when the two messages above named some of
    // them.
    sslink::MsgShow(QStringLiteral("0021"), QString(), kStyleExcl);
}

// Gives 0 inside the range and -1 otherwise. The selection row is checked position by position,
// each other row as one number, with both limits taken from the parameter's definition.
int ClosedPage::ChkParaRange(int row, const QString& text) {
    if (row < 0 || row >= int(Rows.size()))
        return -1;
    const QString no = QString::fromLatin1(Rows[size_t(row)].No);
    QString min, max;
    // Without its definition record a value has no range to lie in
    // (ParaDefGet has said why): it is refused.
    if (!sslink::ParaDefGet(no.trimmed(), min, max))
        return -1;
    const bool inside =
        row == SelRow() ? PositionsWithin(text, min, max, INT_MAX) : NumberWithin(text, min, max);
    if (inside)
        return 0;
    // For parameter 5 with limits 0 and 100 the text reads "  5 : ( 0 - 100 )"; the number keeps
    // its blank padding.
    sslink::MsgShow(QStringLiteral("9300"),
                    no + QStringLiteral(" : ( ") + min + QStringLiteral(" - ") + max +
                        QStringLiteral(" )"),
                    kStyleOk);
    return -1;
}

// Runs the range check when an entry is left, then passes the event to the base class, so the
// entry still handles the loss of focus itself.
bool ClosedPage::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (platform::EntryLeft(o, e)) {
            // The cast is unchecked and relies on EntryLeft accepting focus events only.
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            // Only the user leaving the entry counts: a message box or another
            // window taking the focus is no leaving.
            if (reason != Qt::ActiveWindowFocusReason)
                for (size_t i = 0; i < Text1.size(); ++i)
                    if (Text1[i] == o)
                        Text1_Check(int(i));
        }
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

// Checks one entry after Return or after the focus has left it, and sends no parameter to the
// amplifier. A refused text stays in place, selected and with the focus back, so that it can be
// corrected. Read-only entries and those without a row are passed over.
void ClosedPage::Text1_Check(int index) {
    // One flag serves the entries of both pages, because taking the focus back in refuse() makes
    // another entry lose it, which would start a second check inside the first.
    static bool inCheck = false; // a message box of the check takes the focus
    QLineEdit* t = Text1[size_t(index)];
    if (inCheck || !t || Closing || index >= int(Rows.size()) || t->isReadOnly())
        return;
    if (second_ && sslink::Sys().AmpType == 11 && index == 1)
        return;
    inCheck = true;
    auto refuse = [t] {
        t->selectAll();
        t->setFocus();
    };
    QString text = t->text();
    if (text.contains(sslink::LocaleSep())) {
        sslink::MsgShow(QStringLiteral("0014"), QString(), kStyleExcl);
        refuse();
    } else {
        // Digits are filled with zeros to four, "10" becoming "0010", so that PositionsWithin
        // compares matching positions and Polarity() finds a third character.
        if (index == SelRow() && !text.isEmpty() &&
            sslink::ChkDigits(text, int(text.size())) == 0) {
            text = text.rightJustified(4, u'0');
            t->setText(text);
        }
        if (ChkParaRange(index, text) != 0)
            refuse();
        // Follows the text now in the entry, whether it was accepted or refused.
        Polarity();
    }
    inCheck = false;
}

// One poll: the items in file order into their labels, then the words behind the lamps. A failed
// exchange ends it there, with the close already scheduled by Exchange, and the labels set so far
// keep their new texts.
void ClosedPage::getmoni() {
    QPointer<ClosedPage> self(this);
    QString encoderId;
    for (size_t i = 0; i < Items.size(); ++i) {
        const ClosedMoniRec& it = Items[i];
        QByteArray r;
        if (!Exchange(it.Cmd, it.DataNo, it.Len, r, true))
            return;
        const int place = int(i);
        // The place on the page decides how a reply is decoded, not the item's record. Moving an
        // item to another position in the file therefore changes how its value is read.
        enum { Status, Dec32, Raw4, Raw8 } form;
        if (!second_)
            form = (place == 0 || place == 3 || place == 4) ? Status
                   : place <= 2                             ? Dec32
                   : place == 5                             ? Raw4
                                                            : Raw8;
        else
            form = place <= 2 ? Status : place == 3 ? Raw4 : Raw8;
        QString text;
        switch (form) {
        case Status: {
            // In a status reply character 4 gives the decimal places, character 5 the kind and 6
            // to 13 the value. Kind "0" is a signed number, so 0000001E shows 30; other kinds show
            // the digits as received.
            const QByteArray v = r.mid(6, 8);
            text = r.mid(5, 1) == "0" ? Signed32(v) : QString::fromLatin1(v);
            const char d = r.size() > 4 ? r[4] : '0';
            // A '0', or anything that is no digit, leaves the text without a decimal point.
            if (d != '0' && d >= '1' && d <= '9')
                text = sslink::DecPointIns(text, d - '0');
            break;
        }
        case Dec32:
            text = Signed32(r.mid(2, 8));
            break;
        case Raw4:
            text = QString::fromLatin1(r.mid(2, 4));
            break;
        case Raw8:
            text = QString::fromLatin1(r.mid(2, 8));
            break;
        }
        // This item carries the encoder id in characters 2 and 3 of its text: "00130000" gives
        // "13". Only the second page uses the id further down.
        if (it.Code == (second_ ? "04" : "06")) {
            text = text.mid(2, 2);
            encoderId = text;
        }
        Label3[i]->setText(text);
    }
    // Reads the 32-bit word of one command row. False has the same meaning as in Exchange: the
    // page may be gone, so the caller returns at once.
    auto word = [&](int row, quint32& v) {
        QByteArray r;
        if (!Exchange(CmdRow[size_t(row)].left(2), CmdRow[size_t(row)].mid(3, 2), 13, r, true))
            return false;
        v = r.mid(2, 8).toUInt(nullptr, 16);
        return true;
    };
    const int type = sslink::Sys().AmpType;
    if (!second_) {
        // The five controls below show while the selection's fourth character is 2, as in "0012".
        // It is taken from the entry, so a change typed but not yet written already counts.
        const QString sel = Text1[5]->text();
        const bool fn2 = sel.size() >= 4 && sel[3] == u'2';
        for (QWidget* w : {static_cast<QWidget*>(Label9[0]), static_cast<QWidget*>(Label9[1]),
                           static_cast<QWidget*>(Label9[2]), static_cast<QWidget*>(Label8[1]),
                           static_cast<QWidget*>(Label8[2])})
            w->setVisible(fn2);
        quint32 v = 0;
        if (!word(4, v))
            return;
        // Bit 28 is the lowest bit of the first hexadecimal digit: the reply digits 10000000 light
        // the lamp.
        Lamp(Label8[1], v & (1u << 28));
        if (!word(5, v))
            return;
        // Bit 16, as in 00010000, says that the load side closes the loop. One flag drives both
        // loops below with opposite sense, so one feedback path is drawn and the other hidden.
        const bool load = v & (1u << 16);
        Lamp(Label8[2], load);
        for (int n : kMotorPath)
            Diagram->SetLineShown(n, !load);
        for (int n : kLoadPath)
            Diagram->SetLineShown(n, load);
        if (type == 11) {
            if (!word(6, v))
                return;
            // One bit drives the pair in opposition, so exactly one of the two lamps is lit.
            Lamp(Label8[3], v & 1);
            Lamp(Label8[4], !(v & 1));
        }
    } else {
        // For an encoder id listed in reencoderid.dat the entries 2 and 3 are locked; for another
        // id they are open. This is decided anew at each poll, so it follows the id the amplifier
        // reports.
        const bool known = EncoderIds.contains(encoderId.toLatin1());
        Text1[2]->setEnabled(!known);
        Text1[3]->setEnabled(!known);
        if (type == 11) {
            quint32 v = 0;
            if (!word(6, v))
                return;
            Lamp(Label13[0], v & 1);
            Lamp(Label13[1], !(v & 1));
        }
    }
}

// The first exchange's reply is thrown away: it serves to make this the item read last, which is
// the one the clear acts on. If that read fails the clear is not sent, since it could hit another
// item.
void ClosedPage::MoniClear(int item) {
    if (item < 0 || item >= int(Items.size()))
        return;
    const ClosedMoniRec& it = Items[size_t(item)];
    // The amplifier clears the item read last: no poll tick may read another
    // between the item's read and the clear.
    const bool wasInTick = std::exchange(inTick_, true);
    QPointer<ClosedPage> self(this);
    QByteArray r;
    if (Exchange(it.Cmd, it.DataNo, it.Len, r, false) && self)
        Exchange(CmdRow[0].left(2), CmdRow[0].mid(3, 2) + sslink::GuardValue, 5, r, false);
    // Puts the former value back rather than false, so that a flag already set by an outer pass
    // stays set.
    if (self)
        inTick_ = wasInTick;
}

// Reads the input words and sets the two input lamps from them, using the map file to find each
// signal's bit. Returns "0" after a full pass and "" when an exchange failed; a map that cannot be
// opened throws.
QString ClosedPage::DiRead() {
    QFile f(sslink::Link().SysPath + sslink::Sys().DipMapFile);
    if (!f.open(QIODevice::ReadOnly))
        throw sslink::RunError(sslink::ErrFileNotFound,
                               QStringLiteral("File not found: %1").arg(sslink::Sys().DipMapFile));
    const QByteArray map = f.readAll();
    f.close();
    // A partial record at the end is dropped by the division. Of the 23 bytes, 0 to 15 hold a text
    // whose absence marks an unused record, 16 to 18 the word number and 19 to 20 the bit.
    const int recs = int(map.size() / kDipRecLen);
    const int base = CmdRow[4].mid(3, 2).toInt(nullptr, 16);
    int k = 0, pos = 0;
    for (int j = 1; j <= InputWords; ++j) {
        QByteArray r;
        // The words have consecutive data numbers: with a base of hexadecimal 10, word 3 is asked
        // for as "12".
        if (!Exchange(CmdRow[4].left(2), sslink::Hex2(base + j - 1).toLatin1(), 13, r, false))
            return {};
        const quint32 w = r.mid(2, 8).toUInt(nullptr, 16);
        // `pos` goes on from the previous word: with the word numbers 1, 1, 2 the first two
        // records belong to word 1 and the third to word 2. This relies on the map being sorted by
        // word number, as a record with a lower number would hold up the walk.
        for (; pos < recs; ++pos) {
            const QByteArray rec = map.mid(pos * kDipRecLen, kDipRecLen);
            if (rec.mid(16, 3).trimmed().toInt() != j)
                break;
            if (rec.left(16).trimmed().isEmpty())
                continue;
            // A number outside 0 to 31 leaves the lamp off; shifting a 32-bit value that far is
            // undefined in C++.
            const int bit = rec.mid(19, 2).trimmed().toInt();
            // The page has two input lamps; further signals have none.
            if (k < int(Label19.size())) {
                const bool on = bit >= 0 && bit < 32 && (w & (1u << bit));
                Lamp(Label19[size_t(k)], on);
                Label19[size_t(k)]->setFrameShape(on ? QFrame::Box : QFrame::NoFrame);
            }
            ++k;
        }
    }
    return QStringLiteral("0");
}

void ClosedPage::Timer1_Timer() {
    // A tick that meets a running pass or clear is dropped, not queued; the timer brings the next
    // one by itself.
    if (inTick_)
        return;
    // The flag lies in the shared state, so a link failure recorded elsewhere in the program
    // closes this page too.
    if (sslink::Sys().CommErrFlag == -1) {
        CloseLater();
        return;
    }
    inTick_ = true;
    QPointer<ClosedPage> self(this);
    // Whichever receive ends the pass, the next tick runs as usual.
    const auto done = qScopeGuard([&] {
        // The guard can run after the page has been destroyed, so it tests the pointer before it
        // touches the member.
        if (self)
            inTick_ = false;
    });
    getmoni();
    if (!self)
        return;
    inTick_ = false;
    // getmoni returns no result; Closing is how this pass learns that an exchange failed or that a
    // close was asked for meanwhile.
    if (Closing)
        CloseLater();
}

void ClosedPage::Timer2_Timer() {
    sslink::SysState& s = sslink::Sys();
    if (s.CommErrFlag == -1) {
        CloseLater();
        return;
    }
    // Shares inTick_ with Timer1 and MoniClear, so an input pass never starts inside a poll or
    // between an item's read and its clear.
    if (s.MoniHold == 1 || inTick_)
        return;
    const int type = s.AmpType;
    if (type < 5 || type == 8)
        return;
    inTick_ = true;
    QPointer<ClosedPage> self(this);
    // Whichever receive ends the pass, the next tick runs as usual.
    const auto done = qScopeGuard([&] {
        if (self)
            inTick_ = false;
    });
    QString r;
    try {
        r = DiRead();
    } catch (const std::exception& e) {
        // Stopped before the message: with the map file missing, each later pass would fail the
        // same way and show the error again.
        Timer2->stop();
        ReportError(e);
        return;
    }
    if (!self)
        return;
    inTick_ = false;
    if (r.isEmpty()) {
        if (!Closing)
            s.CommErrFlag = -1;
        CloseLater();
    }
}

void ClosedPage::Command1_Click(int index) {
    // From button to monitor item: button 1 clears item 3 on the first page and item 2 on the
    // second.
    static const int first[] = {0, 3, 4};
    static const int second[] = {0, 2};
    if (index < 0 || index >= (second_ ? 2 : 3))
        return;
    if (Deferred([this, index] { Command1_Click(index); }))
        return;
    MoniClear(second_ ? second[index] : first[index]);
}

// True means the action now waits in the queue and will call the whole method again, so the caller
// has to return at once; false means go ahead. The repeated call goes through this test anew and
// may be queued once more.
bool ClosedPage::Deferred(std::function<void()> act) {
    if (!inTick_ && platform::ExchangeAllowed())
        return false;
    // An exchange is waiting on the amplifier: the button's own follows it,
    // in the one queue of what waits its turn.
    platform::AfterWaits(this, [this, act = std::move(act)] {
        // The page may have begun to close before the action's turn comes, and then it is dropped.
        if (!Closing)
            act();
    });
    return true;
}

void ClosedPage::Command3_Click(int index) {
    if (index == 0)
        StartMonitor();
    else
        StopMonitor();
}

void ClosedPage::ReadAll() {
    if (Deferred([this] { ReadAll(); }))
        return;
    Allpararead();
}

// The question comes before the monitor stops, so a cancelled write leaves the polling as it was.
// The monitor is stopped so that no poll falls between the writes, and it is not restarted here:
// the user does that with Command3(0).
void ClosedPage::WriteAll() {
    if (Deferred([this] { WriteAll(); }))
        return;
    if (sslink::MsgShow(QStringLiteral("9301"), QString(), kStyleOkCancel) == platform::IdCancel)
        return;
    StopMonitor();
    Allparawrite2();
}

void ClosedPage::CloseButton() {
    Timer1->stop();
    Timer2->stop();
    // Set before close(), so that an exchange still waiting for its reply stops when it returns.
    Closing = 1;
    close();
}

void ClosedPage::SelectShow() {
    // The dialog shows the page's selection: it opens once the page's
    // exchange under way has read it.
    if (Deferred([this] { SelectShow(); }))
        return;
    sslink::FormShow(second_ ? QStringLiteral("closdselectre_frm")
                             : QStringLiteral("closdselectfc_frm"));
}

void ClosedPage::EncoderShow() {
    if (Deferred([this] { EncoderShow(); }))
        return;
    // The encoder page changes the block setting for the length of its own sequence and then
    // restores it, so this page's polling is ended before that window opens. Nothing here starts
    // it again afterwards.
    StopMonitor();
    sslink::FormShow(QStringLiteral("closedreinf_frm"));
}

// The common end of CloseButton, CloseLater and the window's own close box, so it stops the timers
// and sets Closing again for the last of these. The dialogs opened from this page are unloaded
// with it, as they work on its selection and encoder data.
void ClosedPage::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        Timer1->stop();
        Timer2->stop();
        Closing = 1;
        platform::WindowUnload(second_ ? QStringLiteral("closdselectre_frm")
                                       : QStringLiteral("closdselectfc_frm"));
        if (second_)
            platform::WindowUnload(QStringLiteral("closedreinf_frm"));
        sslink::FormHook(this);
        e->accept();
    });
}

} // namespace closedloop
