/*
 * Polls the amplifier on a timer and shows its position values, with two read paths chosen by
 * AmpType. Form_Load fetches the texts and command rows and sets up what the type needs;
 * Form_Activate starts the timer, and each tick runs TickOld or TickNew. Requests let events run,
 * so the page may be closing or destroyed when one returns, and the code after each request tests
 * for that before touching members. CommErrFlag is shared program state: a failed read in the
 * newer path sets it to -1, and a tick that finds -1 unloads the page.
 */
#include "monitor/absdata_frm.h"

#include "link/checks.h"
#include "link/dataitem.h"
#include "link/forms.h"
#include "link/globals.h"
#include "monitor/monicommon.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/waitrule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace monitor {

namespace {

// Most rows the page's group may hold.
constexpr int GroupRows = 8;

QLabel* MakeLabel(QWidget* parent, const QString& name, bool value) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    if (value) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(130);
    } else {
        l->setWordWrap(true);
    }
    return l;
}

// Drops leading spaces only; trailing ones stay, and a text of spaces alone becomes empty.
QString LeftTrimmed(const QByteArray& b) {
    qsizetype i = 0;
    while (i < b.size() && b[i] == ' ')
        ++i;
    return QString::fromLatin1(b.mid(i));
}

// The display text of a scale item as a 16-bit number, rounded as the
// amplifier's own conversion rounds (halves to even).
bool To16(const QString& text, int& v) {
    QString t = text.trimmed();
    t.replace(sslink::LocaleSep(), QStringLiteral("."));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    const double r = std::nearbyint(d);
    // The range is tested after rounding and before the cast, since casting an out-of-range double
    // to int is undefined. 32767.4 rounds to 32767 and passes; 32767.5 rounds to 32768 and is
    // refused, leaving v as it was.
    if (r < -32768 || r > 32767)
        return false;
    v = int(r);
    return true;
}

QKeySequence HiddenKey() {
    return QKeySequence::fromString(
        platform::RegSetting(QStringLiteral("Keys/Hidden"), QStringLiteral("Ctrl+Shift+F12")));
}

} // namespace

bool ScaledValue(qint64 num, qint64 den, qint64 v, qint32& out) {
    if (den == 0)
        return false;
    qint64 q = num * v; // |num|, |den| < 2^15, |v| < 2^31: no overflow
    // Moves the sign to the numerator, so that the remainder can be compared with a positive
    // denominator.
    if (den < 0) {
        q = -q;
        den = -den;
    }
    qint64 quo = q / den;
    const qint64 rem = q % den;
    const qint64 twice = 2 * (rem < 0 ? -rem : rem);
    // Division truncates toward zero, so the quotient moves one step away from zero when the
    // remainder is over half, or exactly half with an odd quotient: 5/2 stays 2, 7/2 becomes 4 and
    // -7/2 becomes -4. The direction comes from q, because the quotient may be 0 and have no sign:
    // -3/4 gives 0 and then -1.
    if (twice > den || (twice == den && quo % 2 != 0))
        quo += q < 0 ? -1 : 1;
    // Checked after rounding, which can itself carry the quotient past the limit; out is not
    // written on failure.
    if (quo < std::numeric_limits<qint32>::min() || quo > std::numeric_limits<qint32>::max())
        return false;
    out = qint32(quo);
    return true;
}

absdata_frm::absdata_frm(QWidget* parent) : DiagPage(parent) {
    for (int i = 0; i < 21; ++i)
        Label1[size_t(i)] = MakeLabel(this, QStringLiteral("Label1(%1)").arg(i), false);
    for (int i = 0; i < 6; ++i)
        Label2[size_t(i)] = MakeLabel(this, QStringLiteral("Label2(%1)").arg(i), true);
    // Labels 2 and 3 are value boxes; 0 and 1 are the captions placed above them.
    for (int i = 0; i < 4; ++i)
        Label3[size_t(i)] = MakeLabel(this, QStringLiteral("Label3(%1)").arg(i), i >= 2);
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(Label1[0]);
    head->addStretch();
    head->addWidget(Label1[1]);
    top->addLayout(head);
    // Upper values with their notes.
    auto* upper = new QGridLayout;
    upper->addWidget(Label1[2], 0, 0);
    upper->addWidget(Label1[3], 0, 1);
    upper->addWidget(Label2[0], 1, 0);
    upper->addWidget(Label2[1], 1, 1);
    upper->addWidget(Label1[4], 2, 0);
    upper->addWidget(Label1[5], 2, 1);
    upper->addWidget(Label1[6], 3, 0, 1, 2);
    top->addLayout(upper);
    // The block: a heading line, the note over the right column, then the
    // left (now) and right (at home setting) columns.
    auto* block = new QGridLayout;
    block->addWidget(Label1[7], 0, 0);
    block->addWidget(Label1[8], 0, 1);
    block->addWidget(Label1[9], 0, 2);
    block->addWidget(Label1[20], 1, 2);
    block->addWidget(Label1[10], 2, 1);
    block->addWidget(Label1[11], 2, 2);
    block->addWidget(Label1[12], 3, 1);
    block->addWidget(Label1[13], 3, 2);
    block->addWidget(Label2[2], 4, 1);
    block->addWidget(Label2[3], 4, 2);
    block->addWidget(Label3[0], 5, 1);
    block->addWidget(Label3[1], 5, 2);
    block->addWidget(Label3[2], 6, 1);
    block->addWidget(Label3[3], 6, 2);
    block->addWidget(Label1[14], 7, 1);
    block->addWidget(Label1[15], 7, 2);
    auto* left3 = new QHBoxLayout;
    left3->addWidget(Label1[16]);
    left3->addWidget(Label2[4]);
    auto* right3 = new QHBoxLayout;
    right3->addWidget(Label1[17]);
    right3->addWidget(Label2[5]);
    block->addLayout(left3, 8, 1);
    block->addLayout(right3, 8, 2);
    top->addLayout(block);
    top->addWidget(Label1[18]);
    top->addWidget(Label1[19]);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    buttons->addWidget(Command1);
    top->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this,
            platform::Slot(this, &absdata_frm::Command1_Click));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &absdata_frm::Timer1_Timer));
    // Its pass only reads: it ends at any wait where a person's input waits.
    platform::PollYields(Timer1);
}

// Selects the read path in Timer1_Timer and the row count in Form_Load, so both follow one list of
// types.
bool absdata_frm::OldType() const {
    const int t = sslink::Sys().AmpType;
    return (t >= 1 && t <= 4) || t == 8;
}

bool absdata_frm::Form_Load() {
    LoadFailed = Activated = Closing = HiddenShown = false;
    // Clears a failure left by an earlier exchange; otherwise the first tick would unload the page
    // at once.
    sslink::Sys().CommErrFlag = 0;
    sslink::SetFormFont(this, 0);
    PlaceTopLeft();
    if (!LoadTexts("1901", "20", 24))
        return false;
    setWindowTitle(texts_[1]);
    // Texts 2 to 21 go to labels 0 to 19. Label1[20] is set apart from the loop because texts 22
    // and 23 belong to Label3.
    for (int i = 0; i < 20; ++i)
        Label1[size_t(i)]->setText(texts_[i + 2]);
    Label3[0]->setText(texts_[22]);
    Label3[1]->setText(texts_[23]);
    Label1[20]->setText(texts_[24]);
    Command1->setText(sslink::Sys().BtnText[3]);

    const int type = sslink::Sys().AmpType;
    // The number of rows must cover the highest row index the type's tick uses. Type 6 reads row 0
    // alone; types 11 and 13 skip row 4 but go up to row 7, hence 8.
    size_t needed = 2;
    if (OldType())
        needed = 3;
    else if (type == 6)
        needed = 1;
    else if (type == 10 || type == 12 || type == 14 || type == 15)
        needed = 6;
    else if (type == 11 || type == 13)
        needed = 8;
    LoadRows("19", GroupRows, sslink::CmdGroupReq::Rows(), needed);
    if (LoadFailed)
        return true;

    // These defaults mean "none": an empty ScaleNo[0] makes TickOld skip the scale reads, and a
    // MoniOffset[0] of 0 makes it skip the monitor items. Type 4 keeps both, type 2 sets only the
    // offsets.
    ScaleNo = {};
    MoniOffset = {0, 0};
    switch (type) {
    case 1:
        ScaleNo = {"04", "05"};
        MoniOffset = {13, 14};
        break;
    case 2:
        MoniOffset = {11, 12};
        for (int i : {3, 18, 19})
            Label1[size_t(i)]->setEnabled(false);
        // Its position texts sit ten data numbers lower.
        if (rows_[0].size() > 3 && rows_[0][3] >= '1' && rows_[0][3] <= '9')
            rows_[0][3] = char(rows_[0][3] - 1);
        break;
    case 3:
    case 8:
        ScaleNo = {"05", "06"};
        MoniOffset = {13, 14};
        break;
    case 6:
        for (int i : {3, 18, 19})
            Label1[size_t(i)]->setEnabled(false);
        break;
    case 10:
    case 12:
    case 14:
    case 15:
        for (QLabel* l : Label3)
            l->setEnabled(false);
        break;
    case 11:
    case 13:
        Label1[13]->setEnabled(false);
        Label2[3]->setEnabled(false);
        for (int i : {4, 5, 6, 18, 19})
            Label1[size_t(i)]->setVisible(false);
        break;
    default:
        break;
    }
    // Has to follow the switch, since type 2 alters row 0's text there. OldDn counts on from this
    // number.
    n_ = LeadingInt(Dn(0));
    return true;
}

void absdata_frm::Form_Activate() {
    if (Closing)
        return; // an activation that reaches a page on its way out
    sslink::HelpMenuEnable(1);
    if (LoadFailed) {
        Unload();
        return;
    }
    // Later activations find Activated set and leave the running timer alone.
    if (!Activated) {
        Timer1->start(platform::TimerMs(100));
        Activated = true;
    }
}

void absdata_frm::Form_Deactivate() {
    sslink::HelpMenuEnable(1);
}

void absdata_frm::Form_Unload() {
    Timer1->stop();
    sslink::HelpMenuEnable(1);
}

void absdata_frm::Command1_Click() {
    // Set before closing, so that a TickOld waiting in a request finds it on return and leaves
    // without touching the labels.
    Closing = true;
    Timer1->stop();
    close();
}

void absdata_frm::keyPressEvent(QKeyEvent* e) {
    const int type = sslink::Sys().AmpType;
    // Shows the labels that Form_Load hid for types 11 and 13; with other types the key goes to
    // the base page.
    if ((type == 11 || type == 13) && QKeySequence(e->keyCombination()) == HiddenKey()) {
        for (int i : {4, 5, 6, 18, 19})
            Label1[size_t(i)]->setVisible(true);
        // The first character of Label1[4] is appended to the caption once; without the flag each
        // press would add another.
        if (!HiddenShown) {
            Label1[3]->setText(Label1[3]->text() + u' ' + Label1[4]->text().left(1));
            HiddenShown = true;
        }
        sslink::FitFrame(this); // room for the rows shown
        return;
    }
    DiagPage::keyPressEvent(e);
}

// Pads but does not cut: with n_ = 5, k = 1 gives "06"; with n_ = 99 it gives "100".
QByteArray absdata_frm::OldDn(int k) const {
    return QByteArray::number(n_ + k).rightJustified(2, '0');
}

// An empty result stands both for a failed reply and for a page on its way out, so the caller has
// to test the page before treating it as a failure.
QString absdata_frm::MoniGet(size_t row, const QByteArray& dataNo) {
    QByteArray r;
    if (Ask(row, dataNo, 17, r) != Xr::Ok)
        return {};
    return MoniValueDecode(r);
}

void absdata_frm::Timer1_Timer() {
    // A receive lets events run: a second tick must not start inside one.
    if (ticking_)
        return;
    if (sslink::Sys().CommErrFlag == -1) {
        Timer1->stop();
        Unload();
        return;
    }
    // A tick can end with the page destroyed; the scope guard then must not write to ticking_.
    QPointer<absdata_frm> self(this);
    ticking_ = true;
    // Whichever receive ends the pass, the next tick runs as usual.
    const auto done = qScopeGuard([&] {
        if (self)
            ticking_ = false;
    });
    if (OldType())
        TickOld();
    else
        TickNew();
}

// The value is the eight characters from index 2 of the reply. If they do not convert as
// hexadecimal they are shown as they came, and the pass goes on.
bool absdata_frm::ReadNew(size_t row, QLabel* label) {
    QByteArray r;
    const Xr x = Ask(row, Dn(row), 13, r);
    // The page is going, so neither the label nor any member may be touched.
    if (x == Xr::Gone)
        return false;
    if (x == Xr::Failed) {
        Timer1->stop();
        sslink::Sys().CommErrFlag = -1;
        Unload();
        return false;
    }
    qint64 v = 0;
    label->setText(HexS32(r.mid(2, 8), v) ? QString::number(v) : QString::fromLatin1(r.mid(2, 8)));
    return true;
}

void absdata_frm::TickNew() {
    const int type = sslink::Sys().AmpType;
    struct Place {
        size_t row;
        QLabel* label;
    };
    // The order must be the same at each tick, because the pass resumes by index; it depends on
    // nothing but the type.
    std::vector<Place> places = {{0, Label2[0]}};
    if (type == 6) {
        Label2[1]->clear();
    } else {
        // Rows 2 and 3 fill the left column, labels 2 and 4; rows 4 and 5 fill the right one,
        // labels 3 and 5. Types 11 and 13 leave out row 4, whose label Form_Load disabled, and add
        // the two Label3 boxes.
        places.push_back({1, Label2[1]});
        if (type == 10 || type == 12 || type == 14 || type == 15)
            places.insert(places.end(),
                          {{2, Label2[2]}, {3, Label2[4]}, {4, Label2[3]}, {5, Label2[5]}});
        else if (type == 11 || type == 13)
            places.insert(
                places.end(),
                {{2, Label2[2]}, {3, Label2[4]}, {5, Label2[5]}, {6, Label3[2]}, {7, Label3[3]}});
    }
    // The values in turn from where the last pass stopped.
    pass_.Pass(places.size(), [&](size_t i) { return ReadNew(places[i].row, places[i].label); });
}

void absdata_frm::TickOld() {
    const int type = sslink::Sys().AmpType;
    auto stop = [this] {
        Timer1->stop();
        Unload();
    };
    QPointer<absdata_frm> self(this);
    if (!ScaleNo[0].isEmpty()) {
        // The scale is read anew in each tick. An empty text counts as a failed read and ends the
        // page, whereas a text that is no 16-bit number only clears scaleOk_ and leaves the scaled
        // value blank.
        for (size_t k = 0; k < 2; ++k) {
            QByteArray format, digits;
            const QString text = sslink::DataRead(Cmd(1), ScaleNo[k], format, digits);
            if (!self || Closing)
                return;
            if (text.isEmpty()) {
                stop();
                return;
            }
            scaleOk_[k] = To16(text, ScaleVal[k]);
        }
    }
    QByteArray r;
    Xr x = Ask(0, OldDn(1), 17, r);
    // A page that is going returns quietly; only a real failure stops the timer and unloads.
    if (x != Xr::Ok) {
        if (x == Xr::Failed)
            stop();
        return;
    }
    const QByteArray text = r.mid(2, 12);
    Label2[0]->setText(LeftTrimmed(text));
    QString scaled;
    if (type == 1 || type == 3 || type == 8) {
        // A scale that is 0 or no 16-bit number, and a result beyond 32
        // bits, show nothing rather than stop the page.
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        qint32 s = 0;
        // Keeping v within 32 bits is what lets ScaledValue multiply in 64 bits without overflow.
        // With ScaleVal = {2, 3} and v = 5 the product 15 is divided by 2, and 7.5 is shown as 8.
        if (ok && v >= std::numeric_limits<qint32>::min() &&
            v <= std::numeric_limits<qint32>::max() && scaleOk_[0] && scaleOk_[1] &&
            ScaledValue(ScaleVal[1], ScaleVal[0], v, s))
            scaled = QString::number(s);
    }
    Label2[1]->setText(scaled);

    // Right column: the values of the last home position setting.
    for (int k : {2, 3}) {
        x = Ask(0, OldDn(k), 17, r);
        if (x != Xr::Ok) {
            if (x == Xr::Failed)
                stop();
            return;
        }
        // Data number n_ + 2 goes to label 3 and n_ + 3 to label 5. Only the last seven of the
        // twelve text characters are shown.
        Label2[k == 2 ? 3 : 5]->setText(LeftTrimmed(r.mid(7, 7)));
    }
    // Left column: two monitor items; type 4 has none.
    if (MoniOffset[0] <= 0)
        return;
    // Unlike OldDn, this data number is read as hexadecimal. The offsets count from 1: base 0x10
    // with offset 13 asks for 0x10 + 13 - 1 = 0x1C.
    const int b = Dn(2).toInt(nullptr, 16);
    for (size_t k = 0; k < 2; ++k) {
        const QString v = MoniGet(2, sslink::Hex2(b + MoniOffset[k] - 1).toLatin1());
        // Comes before the empty test, because MoniGet also returns an empty text when the page is
        // going, and stop would then use a page that may no longer exist.
        if (!self || Closing)
            return;
        if (v.isEmpty()) {
            stop();
            return;
        }
        Label2[k == 0 ? 2 : 4]->setText(v);
    }
}

} // namespace monitor
