// The cursor read-out dialog and the conversions between cursor pixels and
// times, levels and sample indexes.
#include "graph/clsgraph2.h"
#include "graph/graphcursor.h"
#include "link/forms.h"
#include "link/messages.h"
#include "platform/caught.h"
#include "platform/entryleft.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>

namespace graph {

// Converts between cursor pixels and times, levels and sample indexes, and runs the read-out
// dialog on top of these conversions. The dialog keeps cursor positions, the chosen channel and
// the time or level mode in the clsGraph2 model, which it reaches through m_tgtForm, so that
// pointer must be set before anything useful happens. Activation fills the captions and restores
// the mode; choices, typed times and calls from the window all end in CursorRecalc, which rewrites
// the boxes. A typed time passes TypedValue, moves its bar and then stands in for the time
// computed from the pixel while its KeyInput flag is set.
double CursorTime(const clsGraph2& m, int x, int innerW) {
    const double T = m.TimeDev;
    // The drawing area is ten divisions wide. With TimeDev 2, GrapgXPos 3 and a width of 500,
    // pixel 250 gives 250 * 10 * 2 / 500 + 2 * 3 = 16.
    return x * 10.0 * T / innerW + T * m.GrapgXPos;
}

// Solves CursorTime's formula for the pixel, but scaled by the width with the border. TimeDev must
// not be zero. With TimeDev 2, GrapgXPos 3 and a width of 504, time 16 gives (16 - 6) * 504 / 20 =
// 252.
int CursorPixel(const clsGraph2& m, double t, int outerW) {
    const double T = m.TimeDev;
    return int(Nearest((t - T * m.GrapgXPos) * outerW / (10.0 * T)));
}

double CursorLevel(const clsGraph2& m, int ch, int y, int innerH) {
    // The channel's own units per division, not a whole number of them: a
    // scale of 0.5 per division reads as such.
    const double Y = m.YDiv.at(size_t(ch));
    // Pixels count downwards from the top while levels rise upwards, hence the subtraction. With
    // 0.5 per division, a zero position of 5 and a height of 400, y = 100 gives 2.5 - 1.25 = 1.25,
    // and y = 200 gives 0.
    return Y * m.GraphZeroPos.at(size_t(ch)) - y * 10.0 * Y / innerH;
}

// Takes the first interval as valid for the whole record: at 0.5 per sample, time 10 gives index
// 20. The result is held to the range of a non-negative int, not to the length of the record.
int SampleIndex(const clsGraph2& m, double t) {
    // A record of one sample has no interval.
    const double dt = m.BuffSize() >= 2 ? m.TimeSum(1) - m.TimeSum(0) : 0;
    // Written as a negation so that a NaN interval ends here too, before the division.
    if (!(dt > 0))
        return 0;
    const double n = Nearest(t / dt);
    // The limits are tested on the double, because converting a value beyond int's range is
    // undefined.
    return n > 2147483647.0 ? 2147483647 : n < 0 ? 0 : int(n);
}

QString ReadoutText(double v) {
    QLocale l;
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString s = l.toString(v, 'f', 1);
    // A value such as -0.04 rounds to zero but would keep its sign in the text.
    if (Nearest(v * 10) == 0)
        s = l.toString(0.0, 'f', 1); // no "-0.0"
    return s;
}

namespace {

QLineEdit* Box(QWidget* p, int x, int y, int w = 84) {
    auto* b = new QLineEdit(p);
    b->setGeometry(x, y, w, 22);
    b->setAlignment(Qt::AlignRight);
    return b;
}
QLabel* Label(QWidget* p, int x, int y, int w = 70) {
    auto* l = new QLabel(p);
    // Two pixels down centres the 18-pixel label on a 22-pixel box in the same row.
    l->setGeometry(x, y + 2, w, 18);
    return l;
}

} // namespace

// Builds the controls without captions, as those come from the model and m_tgtForm is still null
// here. Form_Activate fills them in later.
graph2Cursor_frm::graph2Cursor_frm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("graph2Cursor_frm"));
    setFixedSize(358, 274);
    fraCursor = new QGroupBox(this);
    fraCursor->setGeometry(8, 4, 170, 64);
    fraCh = new QGroupBox(this);
    fraCh->setGeometry(200, 4, 150, 64);
    auto* gCur = new QButtonGroup(this);
    auto* gCh = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        optCursor[size_t(i)] = new QRadioButton(fraCursor);
        optCursor[size_t(i)]->setGeometry(8, 18 + 22 * i, 156, 20);
        gCur->addButton(optCursor[size_t(i)], i);
        optCh[size_t(i)] = new QRadioButton(fraCh);
        optCh[size_t(i)]->setGeometry(8, 18 + 22 * i, 136, 20);
        gCh->addButton(optCh[size_t(i)], i);
        // A choice made from code counts as a click when it changes the
        // selection, as a click by the user does.
        connect(optCursor[size_t(i)], &QRadioButton::toggled, this,
                platform::Slot([this, i](bool on) {
                    // A change of selection toggles two buttons, one off and one on; acting on the
                    // one that goes on handles it once.
                    if (on)
                        optCursor_Click(i);
                }));
        connect(optCh[size_t(i)], &QRadioButton::toggled, this, platform::Slot([this, i](bool on) {
                    if (on)
                        optCh_Click(i);
                }));
    }
    const int y0 = 78, dy = 28;
    lblA = Label(this, 8, y0);
    lblB = Label(this, 8, y0 + dy);
    lblA_B = Label(this, 8, y0 + 2 * dy);
    lblAV = Label(this, 8, y0 + 3 * dy);
    lblMax = Label(this, 8, y0 + 4 * dy);
    lblMin = Label(this, 8, y0 + 5 * dy);
    txtA = Box(this, 80, y0);
    txtB = Box(this, 80, y0 + dy);
    txtA_B = Box(this, 80, y0 + 2 * dy);
    txtAV = Box(this, 80, y0 + 3 * dy);
    txtMax = Box(this, 80, y0 + 4 * dy);
    txtMin = Box(this, 80, y0 + 5 * dy);
    // Units 0 to 2 stand beside the RMS, maximum and minimum boxes, units 3 to 5 beside the values
    // at A, B and their difference. For r = 0, unit 3 is at y = 78 and unit 0 at y = 162.
    for (int r = 0; r < 3; ++r) {
        lblmsec[size_t(r)] = Label(this, 168, y0 + r * dy, 30);
        lblUnit[size_t(3 + r)] = Label(this, 296, y0 + r * dy, 58);
        lblUnit[size_t(r)] = Label(this, 168, y0 + (3 + r) * dy, 120);
    }
    txtAVal = Box(this, 204, y0, 88);
    txtBVal = Box(this, 204, y0 + dy, 88);
    txtA_BVal = Box(this, 204, y0 + 2 * dy, 88);
    for (QLineEdit* b : {txtA_B, txtAVal, txtBVal, txtA_BVal, txtAV, txtMax, txtMin})
        b->setReadOnly(true);
    BtnClose = new QPushButton(this);
    BtnClose->setGeometry(262, 240, 88, 26);
    // Otherwise Enter in the dialog could press this button and close the read-out.
    BtnClose->setAutoDefault(false);
    connect(BtnClose, &QPushButton::clicked, this,
            platform::Slot(this, &graph2Cursor_frm::BtnClose_Click));
    for (QLineEdit* b : {txtA, txtB})
        b->installEventFilter(this);
    // textEdited reports the user's typing but not setText, so a refusal is lifted by a real
    // correction and not by the dialog rewriting the box.
    connect(txtA, &QLineEdit::textEdited, this, platform::Slot([this] {
                if (refused_ == txtA)
                    refused_ = nullptr;
            }));
    connect(txtB, &QLineEdit::textEdited, this, platform::Slot([this] {
                if (refused_ == txtB)
                    refused_ = nullptr;
            }));
    // Load: box colours, the system font; topmost from the window flags.
    BakChg(1);
    sslink::SetFormFont(this, 0);
    CaptionSet = false;
}

graph2Cursor_frm::~graph2Cursor_frm() = default;

// Mode 1 gives the two time boxes the normal entry background; other modes grey them like the
// result boxes. Colours are taken from the application palette, not from a box already repainted.
void graph2Cursor_frm::BakChg(int XYmode) {
    auto paint = [](QLineEdit* b, QPalette::ColorRole role) {
        QPalette p = b->palette();
        p.setColor(QPalette::Base, QPalette().color(role));
        b->setPalette(p);
    };
    for (QLineEdit* b : {txtA, txtB})
        paint(b, XYmode == 1 ? QPalette::Base : QPalette::Button);
    for (QLineEdit* b : {txtA_B, txtAV, txtMax, txtMin, txtAVal, txtBVal, txtA_BVal})
        paint(b, QPalette::Button);
}

bool graph2Cursor_frm::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        const bool r = QDialog::event(e);
        // Each activation refreshes the read-out, after the base class has handled the event.
        if (e->type() == QEvent::WindowActivate)
            Form_Activate();
        return r;
    });
}

// Does nothing while the cursors are off. Captions and mode are applied on the first activation
// and again after closeEvent has cleared CaptionSet; later activations just refresh the channel
// and the values.
void graph2Cursor_frm::Form_Activate() {
    if (!m_tgtForm)
        return;
    clsGraph2& m = m_tgtForm->CursorModel();
    if (!m.CursorBtn)
        return;
    if (!CaptionSet) {
        const auto& c = m.CursorCaption;
        setWindowTitle(c[0]);
        fraCursor->setTitle(c[1]);
        optCursor[0]->setText(c[2]);
        optCursor[1]->setText(c[3]);
        fraCh->setTitle(c[4]);
        optCh[0]->setText(c[5]);
        optCh[1]->setText(c[6]);
        lblA->setText(c[7]);
        lblB->setText(c[8]);
        lblA_B->setText(c[9]);
        lblAV->setText(c[10]);
        lblMax->setText(c[11]);
        lblMin->setText(c[12]);
        for (QLabel* l : lblmsec)
            l->setText(c[13]);
        BtnClose->setText(c[14]);
        // Cleared before the mode is restored, so that a time typed in an earlier showing does not
        // override the bar's position.
        m.KeyInput = {false, false};
        CursorChSet(m.CursorSelCh);
        CursorHVSet(m.CursorSelHV);
        CaptionSet = true;
    }
    // Repeated on every activation, so that the units follow a change in the model made since the
    // last one.
    CursorChSet(m.CursorSelCh);
    CursorRecalc(2);
}

// Checking the button may fire its toggled slot, which comes back here through optCh_Click. The
// nested call finds the button already checked, so it goes no deeper. The model is written first
// so that both runs see the same channel.
void graph2Cursor_frm::CursorChSet(int ch) {
    clsGraph2& m = m_tgtForm->CursorModel();
    m.CursorSelCh = ch;
    optCh[ch == 0 ? 0 : 1]->setChecked(true);
    const QString u = m.unit[ch == 0 ? 0 : 1];
    for (QLabel* l : lblUnit)
        l->setText(u);
}

void graph2Cursor_frm::optCh_Click(int i) {
    if (!m_tgtForm)
        return;
    CursorChSet(i);
    CursorRecalc(2);
}

// Mode 0 is times, mode 1 levels. The value boxes at A and B serve both modes and are not
// disabled. The time boxes are left empty, so callers follow up with CursorRecalc.
void graph2Cursor_frm::CursorHVSet(int hv) {
    clsGraph2& m = m_tgtForm->CursorModel();
    m.CursorSelHV = hv;
    if (hv == 0) {
        // When this changes the selection, optCursor_Click runs the whole switch inside this call;
        // the rest then runs once more with the same mode.
        optCursor[0]->setChecked(true);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 lblA, lblB, lblA_B, txtA, txtB, txtA_B, lblAV, txtAV, lblMax, txtMax, lblMin,
                 txtMin, lblUnit[0], lblUnit[1], lblUnit[2], lblmsec[0], lblmsec[1], lblmsec[2]})
            w->setEnabled(true);
        txtA->clear();
        txtB->clear();
        txtA_B->clear();
        m_tgtForm->CursorH();
    } else if (hv == 1) {
        optCursor[1]->setChecked(true);
        for (QLineEdit* b : {txtA, txtB, txtA_B, txtAV, txtMax, txtMin}) {
            b->setEnabled(false);
            b->clear();
        }
        for (QWidget* w :
             std::initializer_list<QWidget*>{lblmsec[0], lblmsec[1], lblmsec[2], lblAV, lblMax,
                                             lblMin, lblUnit[0], lblUnit[1], lblUnit[2]})
            w->setEnabled(false);
        m_tgtForm->CursorV();
    }
}

void graph2Cursor_frm::optCursor_Click(int i) {
    if (!m_tgtForm)
        return;
    // The typed times belong to boxes that the switch is about to clear, so the bars' positions
    // count again.
    m_tgtForm->CursorModel().KeyInput = {false, false};
    BakChg(i == 0 ? 1 : 2);
    CursorHVSet(i);
    CursorRecalc(2);
}

// Mode 1 is a request that this dialog ignores. In the time mode the boxes are filled from times
// and samples, in the level mode from the bars' heights alone.
void graph2Cursor_frm::CursorRecalc(int mode) {
    if (mode == 1 || !m_tgtForm)
        return;
    clsGraph2& m = m_tgtForm->CursorModel();
    const QSize inner = m_tgtForm->PlotInner();
    if (m.CursorSelHV == 0) {
        double t[2];
        QLineEdit* box[2] = {txtA, txtB};
        for (int i = 0; i < 2; ++i) {
            double typed = 0;
            // A typed time counts while its flag is set and its text is still valid; otherwise the
            // pixel decides. The text is then rewritten to one decimal, so a typed 12.34 becomes
            // 12.3 and is read as that next time.
            t[i] = m.KeyInput[size_t(i)] && TypedValue(box[i], typed)
                       ? typed
                       : CursorTime(m, m.CursorPosH[size_t(i)], inner.width());
            box[i]->setText(ReadoutText(t[i]));
        }
        // A minus B, so the difference is negative when A lies to the left: 10 and 25 give -15.0.
        txtA_B->setText(ReadoutText(t[0] - t[1]));
        const int ch = optCh[0]->isChecked() ? 0 : 1;
        // The times stay on show without data or with an unselected channel; the values that need
        // samples become dashes.
        if (!m.GraphDataOK || m.AChSel[size_t(ch)] == -1) {
            for (QLineEdit* b : {txtAV, txtMax, txtMin, txtAVal, txtBVal, txtA_BVal})
                b->setText(QStringLiteral("-"));
            return;
        }
        repaint(); // the times show before the statistics are computed
        const int nA = SampleIndex(m, t[0]), nB = SampleIndex(m, t[1]);
        double mx = 0, mn = 0, rms = 0;
        m.ReCalc(ch, nA, nB, mx, mn, rms);
        txtAV->setText(ReadoutText(rms));
        txtMax->setText(ReadoutText(mx));
        txtMin->setText(ReadoutText(mn));
        const double vA = m.ACh(ch, nA), vB = m.ACh(ch, nB);
        txtAVal->setText(ReadoutText(vA));
        txtBVal->setText(ReadoutText(vB));
        txtA_BVal->setText(ReadoutText(vA - vB));
        return;
    }
    // Levels follow from the scale and the zero position, so no recorded data is needed here, just
    // a selected channel.
    const int ch = m.CursorSelCh == 0 ? 0 : 1;
    if (m.AChSel[size_t(ch)] == -1) {
        for (QLineEdit* b : {txtAVal, txtBVal, txtA_BVal})
            b->setText(QStringLiteral("-"));
        return;
    }
    const double lA = CursorLevel(m, ch, m.CursorPosV[0], inner.height());
    const double lB = CursorLevel(m, ch, m.CursorPosV[1], inner.height());
    txtAVal->setText(ReadoutText(lA));
    txtBVal->setText(ReadoutText(lB));
    txtA_BVal->setText(ReadoutText(lA - lB));
}

// Accepts a finite number between the times shown on lblMsec(2) and lblMsec(1), both ends
// included. v is written even when the result is false, so callers must test the result before
// using it. m_tgtForm must be set.
bool graph2Cursor_frm::TypedValue(QLineEdit* box, double& v) const {
    const QString t = box->text().trimmed();
    bool ok = false;
    v = QLocale().toDouble(t, &ok);
    // The second try lets "12.5" pass where the user's locale writes a decimal comma.
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    const double lo = m_tgtForm->lblMsecText(2).toDouble();
    const double hi = m_tgtForm->lblMsecText(1).toDouble();
    return v >= lo && v <= hi;
}

// Runs when a time box is left. The message itself takes the focus away, so inMsg_ keeps that from
// starting another check. In the level mode the boxes are disabled and nothing is checked.
void graph2Cursor_frm::TypedTime(int i) {
    if (!m_tgtForm || inMsg_ || !txtA->isEnabled())
        return;
    QLineEdit* own = i == 0 ? txtA : txtB;
    QLineEdit* other = i == 0 ? txtB : txtA;
    // While the other box's refusal stands, leaving this one checks nothing:
    // two refused boxes must not hand the focus and the message back and
    // forth.
    if (refused_ && refused_ != own)
        return;
    double a = 0, b = 0;
    if (!TypedValue(own, i == 0 ? a : b)) {
        inMsg_ = true;
        sslink::MsgShow(QStringLiteral("0014"), QString(), 48);
        inMsg_ = false;
        // Set before setFocus, because taking the focus from the other box can bring its own
        // check, which must find this refusal standing.
        refused_ = own;
        own->selectAll();
        own->setFocus();
        return;
    }
    refused_ = nullptr;
    // An invalid time in the other box stops the move silently; that box gets its message when it
    // is left itself.
    if (!TypedValue(other, i == 0 ? b : a))
        return;
    clsGraph2& m = m_tgtForm->CursorModel();
    // Set before the recalculation, so the typed time is shown rather than the one its rounded
    // pixel would give.
    m.KeyInput[size_t(i)] = true;
    // A never lies right of B.
    const double t = a < b ? (i == 0 ? a : b) : (i == 0 ? b : a);
    // If the entry crosses the other cursor, it takes that cursor's time. With B at 20, typing 30
    // in A gives 20; with A at 30, typing 20 in B gives 30.
    own->setText(ReadoutText(t));
    m.CursorPosH[size_t(i)] = CursorPixel(m, t, m_tgtForm->PlotOuter().width());
    // The position is already stored, so the bar is asked to move by zero.
    m_tgtForm->CursorHMove(i, 0);
    CursorRecalc(2);
}

bool graph2Cursor_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        const int i = o == txtA ? 0 : o == txtB ? 1 : -1;
        if (i >= 0) {
            switch (e->type()) {
            case QEvent::FocusIn:
                // Selecting is put off until the event in progress is done, since a mouse click
                // that gives the focus would otherwise drop the selection again. With the dialog
                // as context, the call lapses if the dialog is destroyed first.
                QTimer::singleShot(0, this, platform::Slot([box = static_cast<QLineEdit*>(o)] {
                                       box->selectAll();
                                   }));
                break;
            case QEvent::FocusOut:
                if (platform::EntryLeft(o, e))
                    TypedTime(i);
                break;
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(e)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    // Enter moves on to the other box, which takes this one's time.
                    (i == 0 ? txtB : txtA)->setFocus();
                    if (!isActiveWindow())
                        TypedTime(i); // no focus change reaches a window that is not active
                    // Enter is consumed here, so neither the box nor the dialog acts on it as
                    // well.
                    return true;
                }
                break;
            }
            default:
                break;
            }
        }
        return QDialog::eventFilter(o, e);
    });
}

void graph2Cursor_frm::keyPressEvent(QKeyEvent* e) {
    platform::Caught([&] {
        // Esc does not close the read-out; only its button and its close box do.
        if (e->key() == Qt::Key_Escape)
            return;
        QDialog::keyPressEvent(e);
    });
}

// Hiding sends no close event, so the captions stay applied and CaptionSet stays true for the next
// showing.
void graph2Cursor_frm::BtnClose_Click() {
    hide();
    if (m_tgtForm)
        m_tgtForm->BtnCursor_Click();
}

void graph2Cursor_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // The close box ends the panel; the next showing applies the captions
        // again, as a fresh dialog would.
        e->accept();
        CaptionSet = false;
        // A refusal left standing would block the other box's check at the next showing.
        refused_ = nullptr;
        if (m_tgtForm) {
            // Forced on so that the handler starts from the cursors-on state, as in Graph2Load.
            m_tgtForm->CursorModel().CursorBtn = true;
            m_tgtForm->BtnCursor_Click();
        }
    });
}

} // namespace graph
