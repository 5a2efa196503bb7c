// The motor and machine dialog and the speed pattern dialog of the
// simulation.
#include "platform/caught.h"
#include "platform/entryleft.h"
#include "simulation/simwin.h"

#include "analyser/anastate.h"
#include "analyser/anawin.h"
#include "link/checks.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/messages.h"
#include "mainwin/filemenu.h"
#include "simulation/simcore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>

namespace simulation {

namespace {

QLabel* SimdlgMakeLabel(QWidget* p, const char* name, int x, int y, int w, int h = 20) {
    auto* l = new QLabel(p);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, h);
    return l;
}
QLineEdit* MakeBox(QWidget* p, const QString& name, int x, int y, int w) {
    auto* t = new QLineEdit(p);
    t->setObjectName(name);
    t->setGeometry(x, y, w, 22);
    return t;
}
QPushButton* SimdlgMakeButton(QWidget* p, const QString& name, int x, int y, int w, int h = 26) {
    auto* b = new QPushButton(p);
    b->setObjectName(name);
    b->setGeometry(x, y, w, h);
    return b;
}
// A number as typed: digits with at most one decimal point (no sign, no
// exponent, no blanks).
bool PlainNumber(const QString& t, double& v) {
    int dots = 0;
    for (QChar c : t) {
        if (c == '.' || c == QLocale().decimalPoint().at(0))
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    if (t.isEmpty() || dots > 1)
        return false;
    // In a locale with a decimal comma both 1.5 and 1,5 get this far and read as 1.5. A lone point
    // gets here too, but the conversion refuses it.
    QString c = t;
    c.replace(QLocale().decimalPoint(), QStringLiteral("."));
    bool ok = false;
    v = QLocale::c().toDouble(c, &ok);
    return ok;
}

// The torque limit as its box takes it back: whole digits only, so a
// fractional limit from the motor file shows its whole part.
QString TrqLimitText(double v) {
    // Zero shows as an empty box, which TorqueLimitOk accepts without changing the stored limit.
    return v != 0 ? sslink::EntryNumber(std::floor(v), 0) : QString();
}

// The motor's values the simulation takes from its line.
void TakeMotor(const QString& line) {
    MsimState& s = Msim();
    s.MotLine = line;
    s.MotName = line.left(12);
    // The inertia goes through a local because MotCol writes 0 on blank columns; the last good Jm
    // then stays.
    double jm = 0;
    if (MotCol(line, 60, 68, jm)) {
        s.Jm = jm;
        analyser::Ana().AnaJm = jm * 10000; // the analyser's unit, 10^-4 kg m^2
    }
    MotCol(line, 100, 105, s.RatedSpeed);
    MotCol(line, 106, 111, s.MaxSpeed);
    MotCol(line, 24, 29, s.TrqLimit);
}

} // namespace

// ---------------------------------------------------------------- motor

msimumot_frm::msimumot_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    // Only builds and wires the widgets. Texts, values and enabled states come in Form_Load, so
    // the window is not usable before that has run.
    setObjectName(QStringLiteral("msimumot_frm"));
    resize(440, 330);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(6, 6, 428, 318);
    auto* t0 = new QWidget;
    auto* t1 = new QWidget;
    SSTab1->addTab(t0, QString());
    SSTab1->addTab(t1, QString());
    Label1 = SimdlgMakeLabel(t0, "Label1", 12, 16, 150);
    Combo1 = new QComboBox(t0);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setGeometry(170, 14, 200, 24);
    Label11 = SimdlgMakeLabel(t0, "Label11", 170, 16, 200);
    Label2 = SimdlgMakeLabel(t0, "Label2", 12, 56, 150);
    Text1 = MakeBox(t0, QStringLiteral("Text1"), 170, 54, 80);
    Option1[0] = new QRadioButton(t1);
    Option1[1] = new QRadioButton(t1);
    Option2[0] = new QRadioButton(t1);
    Option2[1] = new QRadioButton(t1);
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        Option2[size_t(i)]->setObjectName(QStringLiteral("Option2(%1)").arg(i));
        // All four radio buttons share the parent t1, and Qt would treat them as one exclusive
        // group. Taking these two out leaves Option1 as a pair of its own; Option2_Click keeps
        // this pair exclusive by hand.
        Option2[size_t(i)]->setAutoExclusive(false);
    }
    Option1[0]->setGeometry(10, 8, 400, 22);
    Option2[0]->setGeometry(30, 32, 380, 22);
    Option2[1]->setGeometry(30, 56, 380, 22);
    Text2 = MakeBox(t1, QStringLiteral("Text2"), 50, 80, 250);
    Command2 = SimdlgMakeButton(t1, QStringLiteral("Command2"), 306, 78, 104);
    Label5 = SimdlgMakeLabel(t1, "Label5", 50, 110, 250);
    Text5 = MakeBox(t1, QStringLiteral("Text5"), 306, 108, 60);
    Option1[1]->setGeometry(10, 140, 400, 22);
    Label9 = SimdlgMakeLabel(t1, "Label9", 30, 168, 160);
    Text3 = MakeBox(t1, QStringLiteral("Text3"), 196, 166, 70);
    Label3 = SimdlgMakeLabel(t1, "Label3", 272, 168, 50);
    Label7 = SimdlgMakeLabel(t1, "Label7", 326, 168, 90);
    Label20 = SimdlgMakeLabel(t1, "Label20", 30, 198, 160);
    Text4 = MakeBox(t1, QStringLiteral("Text4"), 196, 196, 70);
    Label4 = SimdlgMakeLabel(t1, "Label4", 272, 198, 30);
    Label8 = SimdlgMakeLabel(t1, "Label8", 196, 222, 200);
    // Both pages carry their own pair of buttons, but each pair does the same: Command3_Click
    // checks the entries of both pages whichever one is showing.
    for (int tab = 0; tab < 2; ++tab) {
        QWidget* t = tab == 0 ? t0 : t1;
        Command3[size_t(tab)] =
            SimdlgMakeButton(t, QStringLiteral("Command3(%1)").arg(tab), 196, 252, 100);
        Command4[size_t(tab)] =
            SimdlgMakeButton(t, QStringLiteral("Command4(%1)").arg(tab), 306, 252, 100);
        connect(Command3[size_t(tab)], &QPushButton::clicked, this,
                platform::Slot(this, &msimumot_frm::Command3_Click));
        connect(Command4[size_t(tab)], &QPushButton::clicked, this,
                platform::Slot(this, &QWidget::close));
    }
    // The clicked signal comes from the user, not from setChecked, so code that sets a button has
    // to call the handler itself, as Form_Load does.
    connect(Option1[0], &QRadioButton::clicked, this, platform::Slot([this] { Option1_Click(0); }));
    connect(Option1[1], &QRadioButton::clicked, this, platform::Slot([this] { Option1_Click(1); }));
    connect(Option2[0], &QRadioButton::clicked, this, platform::Slot([this] { Option2_Click(0); }));
    connect(Option2[1], &QRadioButton::clicked, this, platform::Slot([this] { Option2_Click(1); }));
    // The activated signal is sent for a choice by the user; setEditText in this class therefore
    // starts no motor lookup.
    connect(Combo1, &QComboBox::activated, this, platform::Slot(this, &msimumot_frm::Combo1_Click));
    connect(Command2, &QPushButton::clicked, this,
            platform::Slot(this, &msimumot_frm::Command2_Click));
    // Connected after the pages were added, so adding them does not run it. On return to the motor
    // page it shows either the analyser's motor as a fixed label or the box for choosing one, to
    // match Option1 on the other page.
    connect(SSTab1, &QTabWidget::currentChanged, this, platform::Slot([this](int now) {
                if (now != 0)
                    return;
                const bool ana = Option1[0]->isChecked();
                Combo1->setVisible(!ana);
                Label11->setVisible(ana);
                if (ana)
                    Label11->setText(analyser::Ana().AnaMotName.trimmed());
                else
                    Combo1->setEditText(Msim().MotName.trimmed());
            }));
}

// Loads the texts, then the motor list, then sets the options from Source (0 typed in, 1 analyser,
// 2 file) and fills the remaining boxes last. A failed text load returns false before any shared
// value is touched.
bool msimumot_frm::Form_Load() {
    using namespace sslink;
    MsimState& s = Msim();
    SetFormFont(this, 0);
    WinText = QStringList();
    for (int i = 0; i <= 25; ++i)
        WinText << QString();
    if (!DispTextLoad(WinText, QStringLiteral("6401"), QStringLiteral("65")))
        return false;
    // value() gives an empty string past the end of the list, so a missing text leaves a blank
    // label.
    auto T = [this](int n) { return WinText.value(n); };
    setWindowTitle(T(1));
    SSTab1->setTabText(0, T(2));
    SSTab1->setTabText(1, T(3));
    Label1->setText(T(4));
    Label2->setText(T(5));
    Command3[0]->setText(T(6));
    Command3[1]->setText(T(6));
    Option1[0]->setText(T(8));
    Option1[1]->setText(T(9));
    Option2[0]->setText(T(10));
    Option2[1]->setText(T(11));
    Command2->setText(T(12));
    Label5->setText(T(13));
    Label9->setText(T(14));
    Label3->setText(T(15));
    Label7->setText(T(16));
    Label20->setText(T(17));
    Label8->setText(T(18));
    Label4->setText(T(19));
    Command4[0]->setText(Sys().BtnText[2]);
    Command4[1]->setText(Sys().BtnText[2]);
    FormCenter(this);

    for (QLineEdit* t : {Text1, Text2, Text3, Text4, Text5})
        t->clear();
    Text3->setText(sslink::EntryNumber(s.LoadRatioText));
    analyser::AnaState& a = analyser::Ana();
    // With Source 1 and AnaMeasFlag still 0, a name left from earlier must not show, so the label
    // below comes up empty.
    if (Sys().AnaMeasFlag == 0 && s.Source == 1)
        a.AnaMotName.clear();
    QStringList names;
    // A missing list is reported but does not stop the load; the window opens with an empty
    // choice.
    if (!MotorList(names))
        MsgShow(QStringLiteral("0039"), QStringLiteral("53 motidx.dat"), 48);
    Combo1->clear();
    Combo1->addItems(names);
    if (s.Source != 0) {
        Label11->setText(a.AnaMotName.trimmed());
        Label11->show();
        Combo1->hide();
    } else {
        Combo1->show();
        Combo1->setEditText(s.MotName.trimmed());
        Label11->hide();
        QString line, last;
        // Takes the motor's values again from the file, so they match the name shown in the box.
        if (MotorFind(Combo1->currentText().trimmed(), line, last) == 1)
            TakeMotor(line);
    }
    SSTab1->setCurrentIndex(0);
    // Zero means no limit is set, as after OpeningReset. A limit that is already set stays, and
    // columns without a number change nothing.
    double lim = 0;
    if (s.TrqLimit == 0 && MotCol(s.MotLine, 24, 29, lim))
        s.TrqLimit = lim;
    // Option1_Click comes before Option2_Click: the first enables all controls of the analyser
    // choice, the second then switches off those its option does not use.
    if (s.Source == 1) {
        Option1[0]->setChecked(true);
        Option1_Click(0);
        Option2[0]->setChecked(true);
        Option2[1]->setChecked(false);
        Option2_Click(0);
        Command2->setEnabled(false);
    } else if (s.Source == 2) {
        Option1[0]->setChecked(true);
        Option1_Click(0);
        Option2[1]->setChecked(true);
        Option2[0]->setChecked(false);
        Option2_Click(1);
        Command2->setEnabled(true);
    } else {
        Option1[1]->setChecked(true);
        Option1_Click(1);
    }
    Text4->setText(sslink::EntryNumber(s.ResFreqText, 0));
    Text1->setText(TrqLimitText(s.TrqLimit));
    Text5->setText(QString::number(s.Friction));
    // Text2 is filled only after Option2_Click(1) has run above. With a path already in the box
    // that call would load the file and search the motor again.
    Text2->setText(s.AnaFile);
    // An activation that came during the load takes effect only now. The Option2_Click calls above
    // thus left AnaMotName alone, which they change only while MotActive is 1.
    loaded_ = true;
    if (activatedEarly_)
        s.MotActive = 1;
    return true;
}

void msimumot_frm::Form_Activate() {
    // The area may activate the window before its load has run; the load's
    // option logic must see it as not yet activated.
    if (loaded_)
        Msim().MotActive = 1;
    else
        activatedEarly_ = true;
}

void msimumot_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // A window can receive more than one close event. The guard lets the shared flags be
        // cleared and FormHook be called once per window.
        if (!unloaded_) {
            unloaded_ = true;
            Msim().SubDlg = 0;
            Msim().MotActive = 0;
            sslink::FormHook(this);
        }
        e->accept();
    });
}

// Switches between the analyser's model (0) and a machine typed in by hand (1), enabling the
// entries of one and disabling those of the other. Source follows the choice.
void msimumot_frm::Option1_Click(int index) {
    MsimState& s = Msim();
    if (index == 0) {
        Text3->setEnabled(false);
        Text4->setEnabled(false);
        for (QWidget* w : {static_cast<QWidget*>(Option2[0]), static_cast<QWidget*>(Option2[1]),
                           static_cast<QWidget*>(Text5), static_cast<QWidget*>(Command2)})
            w->setEnabled(true);
        // Only a change from the typed-in machine picks the measured model. Sources 1 and 2 stay,
        // so clicking the button again does not lose a chosen file.
        if (s.Source == 0) {
            Option2[0]->setChecked(true);
            Option2[1]->setChecked(false);
            s.Source = 1;
        }
        Label11->setText(analyser::Ana().AnaMotName.trimmed());
    } else {
        // Both can be unchecked at once only because their automatic exclusivity is off.
        for (QRadioButton* o : Option2) {
            o->setChecked(false);
            o->setEnabled(false);
        }
        Text5->setEnabled(false);
        Command2->setEnabled(false);
        Text3->setEnabled(true);
        Text4->setEnabled(true);
        s.Source = 0;
        // Reads the box's motor again, since the limit and speeds in the shared record may still
        // be those of the analyser's motor.
        Combo1_Click();
    }
}

// Chooses between the analyser's present model (0) and one loaded from a file (1). Both use the
// one name AnaMotName, so SavedAnaMotName carries the measured motor's name across a stay on the
// file option.
void msimumot_frm::Option2_Click(int index) {
    MsimState& s = Msim();
    analyser::AnaState& a = analyser::Ana();
    Option2[size_t(index)]->setChecked(true);
    Option2[size_t(1 - index)]->setChecked(false);
    if (index == 0) {
        Text2->setEnabled(false);
        Command2->setEnabled(false);
        if (s.MotActive == 1) {
            if (a.AnaMotName.isEmpty() || a.AnaMotName != SavedAnaMotName) {
                a.AnaMotName = SavedAnaMotName;
                Label11->setText(a.AnaMotName.trimmed());
            } else if (s.Source == 2) {
                a.AnaMotName.clear();
            }
        }
        // Set last, because the branch above still needs the source that was valid before the
        // click.
        s.Source = 1;
    } else {
        Text2->setEnabled(true);
        Command2->setEnabled(true);
        s.Source = 2;
        // Put aside before the load below, because SrchMotName overwrites AnaMotName or clears it.
        SavedAnaMotName = a.AnaMotName;
        // HgfFileLoad takes no argument, so the path has to be in UserFilePath first. SrchMotName
        // comes after the load and tests the same path.
        if (!Text2->text().isEmpty()) {
            sslink::Sys().UserFilePath = Text2->text();
            analyser::HgfFileLoad();
            SrchMotName();
        }
    }
}

void msimumot_frm::Combo1_Click() {
    // An emptied box falls back to the motor taken last. MotName is padded to 12 columns, hence
    // the trimming.
    if (Combo1->currentText().isEmpty())
        Combo1->setEditText(Msim().MotName.trimmed());
    QString line, last;
    const int found = MotorFind(Combo1->currentText().trimmed(), line, last);
    // A file that cannot be read (-1) gets another message than a name without a line (0). Both
    // leave the shared motor values as they were.
    if (found < 0) {
        sslink::MsgShow(QStringLiteral("0039"), QStringLiteral("53 MotCnst.dat"), 48);
        return;
    }
    // A listed motor without data is reported, not replaced by another one.
    if (found == 0) {
        sslink::MsgShow(QStringLiteral("0151"), QString(), 48);
        return;
    }
    TakeMotor(line);
    const MsimState& s = Msim();
    // The new motor's limit replaces whatever was typed in the box, since a typed limit was meant
    // for the motor before.
    Text1->setText(TrqLimitText(s.TrqLimit));
}

void msimumot_frm::Command2_Click() {
    mainwin::FileMenuClick(0);
}

// Tests by opening the file, so one that exists but cannot be read fails as well. The file closes
// again when f goes out of scope.
bool msimumot_frm::MsimFlChk() const {
    QFile f(Text2->text());
    return f.open(QIODevice::ReadOnly);
}

// Ties the analyser's motor name to a line of the motor file and takes limit and speeds from it.
// MotName and Jm are left alone; they belong to the motor chosen in Combo1.
void msimumot_frm::SrchMotName() {
    MsimState& s = Msim();
    analyser::AnaState& a = analyser::Ana();
    QString line, last;
    const int found = MotorFind(a.AnaMotName, line, last);
    if (found < 0) {
        sslink::MsgShow(QStringLiteral("0039"), QStringLiteral("53 MotCnst.dat"), 48);
        return;
    }
    if (!sslink::Sys().UserFilePath.isEmpty() && found == 1) {
        s.MotLine = line;
        // The name is replaced by the one in the file's first 12 columns: "A/B" becomes the half
        // that was found.
        a.AnaMotName = line.left(12);
        MotCol(line, 24, 29, s.TrqLimit);
        MotCol(line, 100, 105, s.RatedSpeed);
        MotCol(line, 106, 111, s.MaxSpeed);
        // Command3_Click accepts the file option only with this flag set.
        sslink::Sys().AnaFileFlag = 1;
    } else {
        // The empty name makes Command3_Click stop with message 0151 and keep the window open.
        a.AnaMotName.clear();
    }
    Label11->setText(a.AnaMotName);
    Text1->setText(TrqLimitText(s.TrqLimit));
}

// Reports a refused entry and leads the user back to it. A negative tab leaves the page as it is,
// and a null box leaves the focus where it is.
void msimumot_frm::Refuse(int tab, QWidget* box, bool hide) {
    if (hide)
        setVisible(false);
    sslink::MsgShow(QStringLiteral("0014"), QString(), 48);
    if (hide)
        setVisible(true);
    // The page is switched before the focus is set, since a box on a hidden page cannot take the
    // focus at once.
    if (tab >= 0)
        SSTab1->setCurrentIndex(tab);
    if (box) {
        box->setFocus();
        if (auto* t = qobject_cast<QLineEdit*>(box))
            t->selectAll();
        else if (auto* c = qobject_cast<QComboBox*>(box); c && c->lineEdit())
            c->lineEdit()->selectAll();
    }
}

// Checks the typed limit against columns 24 to 29 of s.MotLine, so the caller must store the right
// line first. Whole numbers from 0 up to that maximum pass: with 12.7 in the file, 12 passes and
// 13 does not. An empty box passes and keeps the stored limit.
bool msimumot_frm::TorqueLimitOk() {
    MsimState& s = Msim();
    const QString t = Text1->text();
    if (t.isEmpty())
        return true;
    double max = 0;
    const bool haveMax = MotCol(s.MotLine, 24, 29, max);
    const double v = graph::AllDigits(t) ? QLocale::c().toDouble(t) : -1;
    if (!graph::AllDigits(t) || !haveMax || v < 0 || v > max) {
        // Dropping the limit makes the next Form_Load take the motor's own value again.
        s.TrqLimit = 0;
        Refuse(0, Text1);
        return false;
    }
    s.TrqLimit = v;
    return true;
}

// Takes the entries over by one of two paths: the analyser's model, measured or from a file, or a
// machine typed in by hand. The first failing check reports and returns with the window open;
// MachineSet becomes 1 only after all checks of the path have passed.
void msimumot_frm::Command3_Click() {
    using sslink::MsgShow;
    MsimState& s = Msim();
    analyser::AnaState& a = analyser::Ana();
    sslink::SysState& sys = sslink::Sys();
    QString line, last;
    if (Option1[0]->isChecked()) {
        // Nothing has been measured yet: answer 1 opens the analyser's window and closes this one,
        // while another answer brings this one back. Neither goes on to the checks below.
        if (Option2[0]->isChecked() && sys.AnaMeasFlag == 0) {
            setVisible(false);
            if (MsgShow(QStringLiteral("0081"), QString(), 49) == 1) {
                if (QWidget* w = sslink::FormShow(QStringLiteral("macana_frm")))
                    w->setFocus();
                close();
            } else {
                setVisible(true);
            }
            return;
        }
        // A measured model and one from a file both need a motor name, because the motor's line is
        // looked up by it further down.
        if (((sys.AnaMeasFlag == 1 && Option2[0]->isChecked()) || Option2[1]->isChecked()) &&
            a.AnaMotName.isEmpty()) {
            MsgShow(QStringLiteral("0151"), QString(), 48);
            SSTab1->setCurrentIndex(1);
            return;
        }
        if (Option2[1]->isChecked()) {
            if (Text2->text().isEmpty() || sys.AnaFileFlag == 0) {
                MsgShow(QStringLiteral("0082"), QString(), 48);
                SSTab1->setCurrentIndex(1);
                return;
            }
            // The file may have gone since it was loaded, so it is tried again here.
            if (!MsimFlChk()) {
                MsgShow(QStringLiteral("0157"), QString(), 48);
                SSTab1->setCurrentIndex(1);
                return;
            }
        }
        // An empty box gets the message only; page and focus stay as they are. A wrong value also
        // leads back to its box.
        if (Text5->text().isEmpty())
            return Refuse(-1, nullptr);
        if (!graph::AllDigits(Text5->text()) || sslink::ChkNumRange(Text5->text(), 0, 100) != 0)
            return Refuse(1, Text5);
        s.Friction = Text5->text().toInt();
        const int found = MotorFind(a.AnaMotName, line, last);
        if (found != 1) {
            MsgShow(QStringLiteral("0151"), QString(), 48);
            SSTab1->setCurrentIndex(1);
            return;
        }
        // Has to come before TorqueLimitOk, which reads the motor's maximum from this line.
        s.MotLine = line;
        if (!TorqueLimitOk())
            return;
        s.UseAnaModel = 1;
        s.MachineSet = 1;
        s.AnaFile = Text2->text();
        close();
        return;
    }

    s.UseAnaModel = 0;
    // Looks up the motor taken last, not the text in the box. If that is SMA40 while the box reads
    // SMB75, the name test below stops with message 0151, so values of one motor never go with the
    // name of another.
    const int found = MotorFind(s.MotName.trimmed(), line, last);
    const QString typed = Combo1->currentText().trimmed();
    // Combo1 can be edited, so its text need not be one of its entries.
    bool listed = false;
    for (int i = 0; i < Combo1->count(); ++i)
        listed = listed || Combo1->itemText(i).trimmed() == typed;
    if (!listed)
        return Refuse(0, Combo1, false);
    // The motor must have data: a listed name missing from the motor file
    // is reported rather than replaced by the file's last motor.
    if (found != 1 || line.left(12).trimmed() != typed) {
        MsgShow(QStringLiteral("0151"), QString(), 48);
        SSTab1->setCurrentIndex(0);
        return;
    }
    s.MotLine = line;
    if (!TorqueLimitOk())
        return;
    double u = 0;
    const QString ut = Text3->text();
    if (ut.isEmpty())
        return Refuse(-1, nullptr);
    // The load ratio may have decimals, from 0 to 300; the resonance frequency below must be a
    // whole number from 10 to 2000.
    if (!PlainNumber(ut, u) || u < 0 || u > 300)
        return Refuse(1, Text3);
    const QString ft = Text4->text();
    if (ft.isEmpty())
        return Refuse(-1, nullptr);
    if (!graph::AllDigits(ft) || sslink::ChkNumRange(ft, 10, 2000) != 0)
        return Refuse(1, Text4);
    const double f = ft.toInt();
    s.LoadRatioText = u;
    s.LoadRatio = float(u);
    s.ResFreqText = f;
    s.ResFreq = float(f);
    double jm = s.Jm;
    MotCol(line, 60, 68, jm);
    s.Jm = jm;
    // Mass receives multiples of the motor inertia, not kg m^2: a ratio of 9 stores 2 and 8. A
    // ratio of 0 stores a spring constant of 0.
    TwoMass(s.LoadRatio, s.ResFreq, s.Jm, s.Mass[0], s.Mass[1], s.SpringK);
    s.UseAnaModel = 0;
    if (!Option2[1]->isChecked()) {
        Text2->clear();
        s.AnaFile.clear();
    }
    s.MachineSet = 1;
    close();
}

// ---------------------------------------------------------------- pattern

namespace {

// The trapezoid with its labels, as the dialog shows it.
QPixmap TrapezoidPicture(int w, int h) {
    QPixmap pm(w, h);
    pm.fill(Qt::white);
    QPainter p(&pm);
    // Leaves 28 pixels below for the time labels and 24 above for the speed label; a height of 150
    // puts the base line at 122.
    const int base = h - 28, top = 24;
    // Six corners bound the five sections T1 to T5, so the label with index i is centred between
    // x[i] and x[i + 1].
    const int x[6] = {10, 60, 110, 200, 250, w - 10};
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(6, base, w - 6, base);
    p.setPen(QPen(Qt::blue, 2));
    p.drawLine(x[0], base, x[1], base);
    // The upright steps at both ends stand for the start and end speeds Wm1 and Wm2. Their heights
    // are fixed; the picture does not follow the typed values.
    p.drawLine(x[1], base, x[1], base - 14);
    p.drawLine(x[1], base - 14, x[2], top);
    p.drawLine(x[2], top, x[3], top);
    p.drawLine(x[3], top, x[4], base - 10);
    p.drawLine(x[4], base - 10, x[4], base);
    p.drawLine(x[4], base, x[5], base);
    p.setPen(Qt::black);
    const char* t[5] = {"T1", "T2", "T3", "T4", "T5"};
    for (int i = 0; i < 5; ++i)
        p.drawText(QRect(x[i], base + 4, x[i + 1] - x[i], 16), Qt::AlignCenter,
                   QLatin1String(t[i]));
    p.drawText(QRect(x[2], 4, x[3] - x[2], 16), Qt::AlignCenter, QStringLiteral("Speed"));
    p.drawText(QRect(x[1] - 40, base - 30, 40, 16), Qt::AlignRight, QStringLiteral("Wm1"));
    p.drawText(QRect(x[4] + 4, base - 26, 40, 16), Qt::AlignLeft, QStringLiteral("Wm2"));
    return pm;
}

} // namespace

// Builds the eight boxes in the order PatternRule counts them: 0 to 4 are the times, 5 the speed,
// 6 and 7 the start and end speeds. Changing the order here means changing that rule and
// Command1_Click too.
msimusp_frm::msimusp_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setObjectName(QStringLiteral("msimusp_frm"));
    resize(560, 300);
    Picture = SimdlgMakeLabel(this, "Picture1", 10, 10, 300, 150);
    Picture->setPixmap(TrapezoidPicture(300, 150));
    // The times stand to the right of the picture and the speeds below it. Box 6 is row 1 of the
    // lower group, at x 10 and y 200, with "Label13".
    for (int i = 0; i < 8; ++i) {
        const int col = i < 5 ? 0 : 1;
        const int row = i < 5 ? i : i - 5;
        const int x = col == 0 ? 320 : 10, y = col == 0 ? 10 + 30 * row : 170 + 30 * row;
        // The string behind qPrintable lives until the call ends; by then setObjectName has made
        // its own.
        Labels[size_t(i)] =
            SimdlgMakeLabel(this, qPrintable(QStringLiteral("Label%1").arg(7 + i)), x, y + 2, 130);
        Text1[size_t(i)] = MakeBox(this, QStringLiteral("Text1(%1)").arg(i), x + 134, y, 90);
        Text1[size_t(i)]->setAlignment(Qt::AlignRight);
        // A box is checked in two ways: the filter sees it being left, and returnPressed covers
        // Enter, which does not move the focus by itself.
        Text1[size_t(i)]->installEventFilter(this);
        connect(Text1[size_t(i)], &QLineEdit::returnPressed, this,
                platform::Slot([this, i] { BoxTest(i); }));
    }
    Command1 = SimdlgMakeButton(this, QStringLiteral("Command1"), 330, 262, 105, 28);
    Command2 = SimdlgMakeButton(this, QStringLiteral("Command2"), 445, 262, 105, 28);
    connect(Command1, &QPushButton::clicked, this,
            platform::Slot(this, &msimusp_frm::Command1_Click));
    connect(Command2, &QPushButton::clicked, this, platform::Slot(this, &QWidget::close));
}

bool msimusp_frm::Form_Load() {
    using namespace sslink;
    SetFormFont(this, 0);
    WinText = QStringList();
    for (int i = 0; i <= 15; ++i)
        WinText << QString();
    if (!DispTextLoad(WinText, QStringLiteral("6501"), QStringLiteral("66")))
        return false;
    setWindowTitle(WinText.value(1));
    Command1->setText(WinText.value(2));
    for (int i = 0; i < 8; ++i)
        Labels[size_t(i)]->setText(WinText.value(3 + i));
    Command2->setText(Sys().BtnText[2]);
    FormCenter(this);
    const MsimState& s = Msim();
    // T counts from 1, so box i shows T[i + 1]. number() keeps six significant digits: the longest
    // time allowed, 100000, still prints as plain digits, while a million would read 1e+06 and
    // fail the digits rule.
    for (int i = 0; i < 5; ++i)
        Text1[size_t(i)]->setText(QString::number(double(s.T[size_t(i + 1)])));
    Text1[5]->setText(QString::number(s.Speed));
    Text1[6]->setText(QString::number(double(s.Wm1)));
    Text1[7]->setText(QString::number(double(s.Wm2)));
    return true;
}

int msimusp_frm::Rangechk(int i) const {
    if (i > 7)
        return 0;
    // The digits rule is tested apart; here only the ranges.
    const QString t = Text1[size_t(i)]->text();
    if (!graph::AllDigits(t))
        return 0;
    // The speed is taken from box 5 as it stands, not from the stored Speed, so start and end
    // speeds are measured against an entry not yet taken over.
    return PatternRule(i, t, Text1[5]->text(), Msim().MaxSpeed);
}

bool msimusp_frm::BoxTest(int i) {
    if (checking_)
        return true;
    QLineEdit* box = Text1[size_t(i)];
    if (graph::AllDigits(box->text()) && Rangechk(i) == 0)
        return true;
    // The message and setFocus move the focus, which can bring eventFilter back into this method.
    // The flag lets that inner call pass instead of showing a second message.
    checking_ = true;
    sslink::MsgShow(QStringLiteral("0014"), QString(), 48);
    box->setFocus();
    box->selectAll();
    checking_ = false;
    return false;
}

bool msimusp_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // Leaving a box for Cancel, for the window's own frame (its close box,
        // its title bar) or by the window's closing checks nothing.
        if (platform::EntryLeft(o, e) && isActiveWindow() && !unloaded_) {
            // The event tells only which box was left; the application knows where the focus went.
            // Null means no widget of this program has it, and then nothing is checked.
            QWidget* next = QApplication::focusWidget();
            if (next != Command2 && next != parentWidget() && next && next->window() == window())
                for (int i = 0; i < 8; ++i)
                    if (o == Text1[size_t(i)])
                        BoxTest(i);
        }
        // The event goes on to the base class after a failed check as well, so the box still
        // handles its own loss of focus.
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

void msimusp_frm::Command1_Click() {
    // All boxes are tested before one value is stored. A box that was fine when left may fail now:
    // a start speed of 1500 passes against 2000, but not once the speed has been changed to 1000.
    for (int i = 0; i < 8; ++i)
        if (!BoxTest(i))
            return;
    MsimState& s = Msim();
    auto val = [this](int i) { return float(QLocale::c().toDouble(Text1[size_t(i)]->text())); };
    for (int i = 0; i < 5; ++i)
        s.T[size_t(i + 1)] = val(i);
    // PatternRule has held the speed to the motor's maximum, so it is checked before this
    // narrowing.
    s.Speed = qint32(std::nearbyint(QLocale::c().toDouble(Text1[5]->text())));
    s.Wm1 = val(6);
    s.Wm2 = val(7);
    // Zero passes the range rule of box 5, so it is caught here and the window stays open.
    if (s.Speed == 0) {
        sslink::MsgShow(QStringLiteral("0111"), QString(), 16);
        return;
    }
    close();
}

void msimusp_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        if (!unloaded_) {
            // Raised first because eventFilter reads it: a box losing the focus while the window
            // closes then brings up no message.
            unloaded_ = true;
            Msim().SubDlg = 0;
            sslink::FormHook(this);
        }
        e->accept();
    });
}

} // namespace simulation
