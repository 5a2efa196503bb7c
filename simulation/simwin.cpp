// The simulation window: the five gains, read from the amplifier or from a
// parameter file, and the buttons of the dialogs and of the run.
#include "simulation/simwin.h"

#include "analyser/anastate.h"
#include "link/checks.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/runerror.h"
#include "mainwin/filemenu.h"
#include "platform/caught.h"
#include "platform/entryleft.h"
#include "simulation/simcore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

namespace simulation {

namespace {

// Gain boxes in window order and their tuning-table entries.
constexpr int kEntry[5] = {3, 5, 4, 6, 7}; // PG1, VG1, PG2, VG2, VIC

// The parent p owns the label, so nothing here deletes it; the same holds for the buttons below.
QLabel* SimwinMakeLabel(QWidget* p, const char* name, int x, int y, int w, int h = 18) {
    auto* l = new QLabel(p);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, h);
    return l;
}
QPushButton* SimwinMakeButton(QWidget* p, const QString& name, int x, int y, int w, int h = 26) {
    auto* b = new QPushButton(p);
    b->setObjectName(name);
    b->setGeometry(x, y, w, h);
    return b;
}

// The trapezoid of the speed command, drawn once.
QPixmap PatternPicture(int w, int h) {
    QPixmap pm(w, h);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(8, h - 10, w - 8, h - 10);
    p.setPen(QPen(Qt::blue, 2));
    // For the 190 by 120 picture the line runs along y = 110 to x = 38, climbs to y = 12 at x =
    // 76, stays there to x = 114, and is back at y = 110 at x = 152.
    const QPoint pts[] = {{10, h - 10},    {w / 5, h - 10},     {2 * w / 5, 12},
                          {3 * w / 5, 12}, {4 * w / 5, h - 10}, {w - 10, h - 10}};
    p.drawPolyline(pts, 6);
    return pm;
}

// Tells whether w sits in the active subwindow of its MDI area. A widget that is not inside such
// an area counts as active, so GainConfirm still checks its boxes.
bool ActiveHere(const QWidget* w) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        if (QMdiArea* area = sub->mdiArea())
            return area->activeSubWindow() == sub;
    return true;
}

} // namespace

// Builds and connects the widgets only. Captions and up-down ranges come from Form_Load, and the
// gain values from the first Form_Activate.
msimu_frm::msimu_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setObjectName(QStringLiteral("msimu_frm"));
    resize(470, 330);
    Label16 = SimwinMakeLabel(this, "Label16", 10, 8, 450, 24);
    QFont big = Label16->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    Label16->setFont(big);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(10, 40, 210, 230);
    Image1 = SimwinMakeLabel(Frame1, "Image1", 10, 24, 190, 120);
    Image1->setPixmap(PatternPicture(190, 120));
    Command4 = SimwinMakeButton(Frame1, QStringLiteral("Command4"), 10, 160, 190, 28);
    Command5 = SimwinMakeButton(Frame1, QStringLiteral("Command5"), 10, 194, 190, 28);
    Label2 = SimwinMakeLabel(this, "Label2", 236, 44, 224, 20);
    Command3[0] = SimwinMakeButton(this, QStringLiteral("Command3(0)"), 236, 68, 224);
    Command3[1] = SimwinMakeButton(this, QStringLiteral("Command3(1)"), 236, 98, 224);
    const char* labels[5] = {"Label1", "Label3", "Label5", "Label8", "Label10"};
    // Index i means the same gain in Text, UpDown, GainLabel and kEntry, so a change of order has
    // to be made in all of them and in the switch of GainConfirm.
    for (int i = 0; i < 5; ++i) {
        const int y = 134 + 28 * i;
        GainLabel[size_t(i)] = SimwinMakeLabel(this, labels[i], 236, y + 2, 120, 20);
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        t->setGeometry(360, y, 80, 22);
        t->setAlignment(Qt::AlignRight);
        // Lets eventFilter notice when the focus leaves the box, which is the second way to
        // confirm a gain besides the Return key.
        t->installEventFilter(this);
        Text[size_t(i)] = t;
        auto* u = new QScrollBar(Qt::Vertical, this);
        u->setObjectName(QStringLiteral("UpDown%1").arg(i + 1));
        u->setGeometry(442, y, 16, 22);
        // A vertical scroll bar has its minimum at the top by default; inverted, the maximum is
        // there, so moving up raises the gain.
        u->setInvertedAppearance(true);
        u->setInvertedControls(true);
        UpDown[size_t(i)] = u;
        // Any change of the bar rewrites the box and confirms it at once. Code that sets the bar
        // without meaning a user entry must therefore block its signals, as Form_Load and
        // Form_Activate do.
        connect(u, &QScrollBar::valueChanged, this, platform::Slot([this, i](int v) {
                    Text[size_t(i)]->setText(QString::number(v));
                    GainConfirm(i);
                }));
        connect(t, &QLineEdit::returnPressed, this, platform::Slot([this, i] { GainConfirm(i); }));
    }
    Command1 = SimwinMakeButton(this, QStringLiteral("Command1"), 236, 286, 110, 30);
    Command2 = SimwinMakeButton(this, QStringLiteral("Command2"), 350, 286, 110, 30);
    connect(Command1, &QPushButton::clicked, this,
            platform::Slot(this, &msimu_frm::Command1_Click));
    connect(Command2, &QPushButton::clicked, this, platform::Slot(this, &QWidget::close));
    connect(Command3[0], &QPushButton::clicked, this,
            platform::Slot([this] { Command3_Click(0); }));
    connect(Command3[1], &QPushButton::clicked, this,
            platform::Slot([this] { Command3_Click(1); }));
    connect(Command4, &QPushButton::clicked, this,
            platform::Slot(this, &msimu_frm::Command4_Click));
    connect(Command5, &QPushButton::clicked, this,
            platform::Slot(this, &msimu_frm::Command5_Click));
}

// Returns false only when the window texts cannot be loaded. A motor file error is reported, but
// loading goes on with the default motor and the gain ranges.
bool msimu_frm::Form_Load() {
    using namespace sslink;
    SysState& sys = Sys();
    MsimState& s = Msim();
    SetFormFont(this, 0);
    WinText = QStringList();
    for (int i = 0; i <= 20; ++i)
        WinText << QString();
    if (!DispTextLoad(WinText, QStringLiteral("6301"), QStringLiteral("64")))
        return false;
    // QStringList::value gives an empty string for an index beyond the list, so a short text list
    // leaves captions blank instead of failing.
    auto T = [this](int n) { return WinText.value(n); };
    setWindowTitle(T(1));
    Label16->setText(T(2));
    Frame1->setTitle(T(3));
    Command4->setText(T(4));
    Label2->setText(T(5));
    Command3[0]->setText(T(6));
    Command3[1]->setText(T(7));
    Command5->setText(T(8));
    Command1->setText(T(9));
    // The texts come as PG1, PG2, VG1, VG2, VIC but the boxes stand as PG1, VG1, PG2, VG2, VIC,
    // hence text 11 goes to label 2 and text 12 to label 1.
    GainLabel[0]->setText(T(10)); // PG1
    GainLabel[2]->setText(T(11)); // PG2
    GainLabel[1]->setText(T(12)); // VG1
    GainLabel[3]->setText(T(13)); // VG2
    GainLabel[4]->setText(T(14)); // VIC
    Command2->setText(sys.BtnText[3]);
    // The top left of the main window's area: the frame moves, not the form
    // inside it.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->move(0, 0);
    else
        move(0, 0);
    // Makes the next Form_Activate fill the boxes from the simulation state again.
    activated_ = false;

    // Runs before the motor lookup, which stores its line and limits in this same state.
    s.OpeningReset();
    // The analyser's motor as the motor file names it.
    analyser::AnaState& a = analyser::Ana();
    QString line, last;
    // A negative result means the file could not be used, and 1 means the motor was found; other
    // results are treated as a motor that is not listed.
    const int found = MotorFind(a.AnaMotName, line, last);
    if (found < 0) {
        MsgShow(QStringLiteral("0039"), QStringLiteral("53 MotCnst.dat"), 48);
    } else if (sys.SimFromAna == 1 && found == 1) {
        // Only a window opened from the analyser takes over the motor's data. MsimRun later
        // compares Speed with this MaxSpeed, and a TrqLimit other than 0 makes it skip columns 24
        // to 29 of the line.
        s.MotLine = line;
        a.AnaMotName = line.left(12);
        MotCol(line, 24, 29, s.TrqLimit);
        MotCol(line, 100, 105, s.RatedSpeed);
        MotCol(line, 106, 111, s.MaxSpeed);
    } else {
        // Here just the name is brought in line with the file: its first 12 characters when found,
        // otherwise empty.
        a.AnaMotName = found == 1 ? line.left(12) : QString();
    }
    s.MotName = DefaultMotor(sys.AmpType);
    // The up-down ranges of the gains.
    for (int i = 0; i < 5; ++i) {
        const auto& tbl = sys.TunTbl;
        const size_t e = size_t(kEntry[i]);
        // An entry missing from the table, or a limit that is not a whole number, counts as 0.
        // With a minimum of 1 and an empty maximum, the range becomes 1 to 1.
        const int mn = e < tbl.size() ? tbl[e].Min.trimmed().toInt() : 0;
        const int mx = e < tbl.size() ? tbl[e].Max.trimmed().toInt() : 0;
        // A new range can push the bar's value to a limit. Unblocked, that would write the limit
        // into the box and confirm it as a gain.
        UpDown[size_t(i)]->blockSignals(true);
        UpDown[size_t(i)]->setRange(mn, std::max(mn, mx));
        UpDown[size_t(i)]->blockSignals(false);
    }
    return true;
}

// Fills the boxes on the first activation after loading only, so coming back from another window
// does not overwrite what has been typed.
void msimu_frm::Form_Activate() {
    const MsimState& s = Msim();
    if (!activated_) {
        // The 0 is a placeholder for VG2, which can hold a fraction and is taken from the state
        // directly in both loops.
        const int v[5] = {s.PG1, s.VG1, s.PG2, 0, s.VIC};
        for (int i = 0; i < 5; ++i)
            Text[size_t(i)]->setText(i == 3 ? sslink::EntryNumber(s.VG2, 0)
                                            : QString::number(v[i]));
        for (int i = 0; i < 5; ++i) {
            UpDown[size_t(i)]->blockSignals(true);
            // The bar takes whole numbers only, so a VG2 of 12.5 puts it at 12.
            UpDown[size_t(i)]->setValue(i == 3 ? int(s.VG2) : v[i]);
            UpDown[size_t(i)]->blockSignals(false);
        }
        activated_ = true;
    }
    sslink::FileMenuEnable(0);
}

bool msimu_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (platform::EntryLeft(o, e))
            for (int i = 0; i < 5; ++i)
                if (o == Text[size_t(i)]) {
                    // Leaving a box by its window's close button closes unchecked.
                    QWidget* next = QApplication::focusWidget();
                    // Focus that has gone to another top-level window does not confirm the box.
                    // Subwindows of one MDI area share their top-level window, so that case passes
                    // here and is caught by ActiveHere in GainConfirm.
                    if (next != Command2 && (!next || next->window() == window()))
                        GainConfirm(i);
                }
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

// True also means that nothing was checked, because a check is already running, the window is
// closing, or another subwindow is active. The gain is stored only after the range check has
// passed.
bool msimu_frm::GainConfirm(int i) {
    if (checking_ || unloaded_ || !ActiveHere(this))
        return true;
    // Giving the focus back to a refused box takes it from another one, possibly a gain box too,
    // and eventFilter would then start a second check inside this one.
    checking_ = true;
    QLineEdit* box = Text[size_t(i)];
    const QString t = box->text();
    const bool ok = sslink::ChkTunRange(kEntry[i], t);
    if (ok) {
        MsimState& s = Msim();
        // The whole-number reading serves four gains. VG2 is read again as a double below, since
        // toInt gives 0 for a text such as 12.5.
        const int v = t.toInt();
        switch (i) {
        case 0:
            s.PG1 = v;
            break;
        case 1:
            s.VG1 = v;
            break;
        case 2:
            s.PG2 = v;
            break;
        case 3:
            s.VG2 = t.toDouble();
            break;
        default:
            s.VIC = v;
            break;
        }
    } else {
        // The state keeps its earlier gain; the selected text can be overtyped straight away.
        box->selectAll();
        box->setFocus();
    }
    checking_ = false;
    return ok;
}

// Reads one setting from the amplifier and looks it up among those allowed for its type.
// Command3_Click goes on to the gains only when this returns 0.
int msimu_frm::MsimBlockChk() {
    using namespace sslink;
    const int type = Sys().AmpType;
    if (type < 10 || type > 15)
        return MsgShow(QStringLiteral("0168"), QString(), 0);
    QByteArray fmt, digits;
    QPointer<msimu_frm> self(this);
    const QString v = DataRead("05", SimNo(1), fmt, digits);
    // The test of self has to come before unloaded_, which is a member and must not be touched
    // once the window is gone. An empty answer stops the read too.
    if (v.isEmpty() || !self || unloaded_)
        return 1;
    const bool unit = type == 11 || type == 13;
    // The settings that open the extended parameters, one list per family.
    static const int unitSet[] = {1, 2, 3, 4, 5, 6}, otherSet[] = {1, 2, 4, 5, 6, 7};
    // The lists differ in two places: setting 3 is accepted only for types 11 and 13, setting 7
    // only for the others. Type 12 with setting 3 thus ends in message 0080.
    for (int b : unit ? unitSet : otherSet)
        if (v == QLatin1String(ParaBlockSet[size_t(b)]))
            return 0;
    return MsgShow(unit ? QStringLiteral("0117") : QStringLiteral("0080"), QString(), 0);
}

void msimu_frm::Command3_Click(int index) {
    // SubDlg is not 0 while a dialog opened from this window is up, and reading_ turns away a
    // second click that arrives while a read lets events run.
    if (Msim().SubDlg != 0 || reading_) {
        QApplication::beep();
        return;
    }
    if (index == 1) {
        mainwin::FileMenuClick(0);
        return;
    }
    // A read lets events run: the window may be closed meanwhile.
    QPointer<msimu_frm> self(this);
    reading_ = true;
    // Clears the flag on every way out, exceptions included, but only if the window still exists.
    // self is declared earlier and so outlives this object.
    struct Done {
        QPointer<msimu_frm>& w;
        ~Done() {
            if (w)
                w->reading_ = false;
        }
    } done{self};
    try {
        if (MsimBlockChk() != 0 || !self || unloaded_)
            return;
        // The gains are read one after another in box order, with kEntry turning the box index
        // into the tuning entry.
        for (int i = 0; i < 5; ++i) {
            QByteArray fmt, digits;
            const QString v = sslink::DataRead("05", sslink::SimNo(kEntry[i]), fmt, digits);
            if (!self || unloaded_)
                return;
            Text[size_t(i)]->setText(v.trimmed());
        }
    } catch (const sslink::RunError& e) {
        // Boxes filled before the error keep their new text.
        sslink::MsgShow(QStringLiteral("0039"), QString::number(e.number()), 48);
    }
}

void msimu_frm::Command1_Click() {
    // The run takes the gains the read is still filling in.
    if (reading_) {
        QApplication::beep();
        return;
    }
    // The result can be dropped because MsimRun reports its own failures.
    MsimRun();
}

void msimu_frm::Command4_Click() {
    // Set before the dialog is shown. Any value but 0 makes MsimRun and Command3_Click beep and
    // refuse, and closeEvent uses 1 to unload this dialog and 2 for the motor dialog.
    Msim().SubDlg = 1;
    if (QWidget* w = sslink::FormShow(QStringLiteral("msimusp_frm")))
        w->setFocus();
}

void msimu_frm::Command5_Click() {
    Msim().SubDlg = 2;
    if (QWidget* w = sslink::FormShow(QStringLiteral("msimumot_frm")))
        w->setFocus();
}

void msimu_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        if (!unloaded_) {
            // Set first, so that boxes losing the focus during the close are not checked, and so
            // that a second close event skips the cleanup.
            unloaded_ = true;
            MsimState& s = Msim();
            if (s.SubDlg == 1)
                platform::WindowUnload(QStringLiteral("msimusp_frm"));
            else if (s.SubDlg == 2)
                platform::WindowUnload(QStringLiteral("msimumot_frm"));
            // The next opening takes the analyser's motor only if this flag has been set again by
            // then.
            sslink::Sys().SimFromAna = 0;
            s.MotActive = 0;
            sslink::FormHook(this);
        }
        e->accept();
    });
}

} // namespace simulation
