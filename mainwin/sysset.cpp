/*
 * Builds the system setting window, fills it from the settings files and keeps the lists that
 * depend on the chosen kind in step with it. OpenSysset creates the window and runs Form_Load,
 * which selects the stored values; after that the user's picks arrive in Combo1_Click and
 * Option2_Click. The set button hands the whole form to SysSave, which reads the kind, baud rate
 * and port by list position, so each of these lists must be filled in the same order as its table.
 * A RunError while loading sets LoadFailed, and Form_Activate then unloads the window.
 */
#include "mainwin/sysset.h"

#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "mainwin/mdimain.h"
#include "mainwin/splash.h"
#include "mainwin/syssave.h"
#include "mainwin/version.h"
#include "platform/caught.h"
#include "platform/registry.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace mainwin {

namespace {

const QString kSyssetName = QStringLiteral("sysset_frm");
// The highest text index, not the count: Form_Load makes entries 0 to 100, 101 in all.
constexpr int kSyssetTextCount = 100;

void SyssetPlace(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
}

// The same range as IsStationType in syssave.cpp; the two have to change together.
bool SyssetIsStationType(int t) {
    return t >= 10 && t <= 15;
}
// The types that may run with or without station characters. They are the same three for which the
// save writes station "00" when mode 0 is chosen.
bool HasStationChoice(int t) {
    return t == 10 || t == 14 || t == 15;
}

// Compares whole texts and takes the first of equal ones. The -1 for no match can go straight to
// setCurrentIndex, which then selects nothing.
int FirstEqual(const QComboBox* c, const QString& text) {
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i) == text)
            return i;
    return -1;
}

// The last line of "stafix.dat" (the unit station in a well-formed file).
QByteArray StafixLastLine() {
    QFile f(sslink::Link().SysPath + QStringLiteral("stafix.dat"));
    sslink::OpenForRead(f);
    QByteArray line, last;
    while (sslink::ReadTextLine(f, line))
        last = line;
    return last;
}

} // namespace

// An empty key sequence falls back to Ctrl+Shift+F11. Of a setting with several key strokes in a
// row, the first alone counts.
QKeyCombination NoParityKey() {
    const QKeySequence seq(
        platform::RegSetting(QStringLiteral("Keys/NoParity"), QStringLiteral("Ctrl+Shift+F11")),
        QKeySequence::PortableText);
    return seq.isEmpty() ? QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F11)
                         : seq[0];
}

sysset_frm::sysset_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    // The kind boxes are 300 twips wider than designed, so that the longest
    // model name fits; the frames beside them and the window move over by it.
    setFixedSize(Twips(8145), Twips(3825));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    const int labelTop[] = {300, 840, 1395, 1950};
    for (int i = 0; i < 5; ++i) {
        Label1[i] = new QLabel(this);
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        Label1[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SyssetPlace(Label1[i], 225, i < 4 ? labelTop[i] : 2500, 2300, 375);
    }
    Label1[4]->setVisible(false); // in the layout, never used

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    SyssetPlace(Frame1, 5540, 120, 2540, 780);
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    SyssetPlace(Frame2, 5540, 1080, 2540, 1260);

    const int comboTop[] = {280, 840, 1365, 1920};
    for (int i = 0; i < 5; ++i) {
        // The class list is a child of Frame1, so its position below is relative to the frame, not
        // the window.
        Combo1[i] = new QComboBox(i == 4 ? static_cast<QWidget*>(Frame1) : this);
        Combo1[i]->setObjectName(QStringLiteral("Combo1(%1)").arg(i));
        if (i < 4)
            SyssetPlace(Combo1[i], 2540, comboTop[i], 2850, 300);
        else
            SyssetPlace(Combo1[i], 82, 300, 2380, 300);
        // The activated signal comes from a pick by the user, not from setCurrentIndex, so
        // Form_Load can select entries without setting off clicks.
        connect(Combo1[i], &QComboBox::activated, this,
                platform::Slot([this, i] { Combo1_Click(i); }));
    }
    for (int i = 0; i < 2; ++i) {
        Option2[i] = new QRadioButton(Frame2);
        Option2[i]->setObjectName(QStringLiteral("Option2(%1)").arg(i));
        SyssetPlace(Option2[i], 210, i == 0 ? 255 : 765, 1815, 375);
        connect(Option2[i], &QRadioButton::clicked, this,
                platform::Slot([this, i] { Option2_Click(i); }));
    }
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    SyssetPlace(Label2, 5820, 2520, 2055, 375);
    Label2->setVisible(false);
    for (int i = 0; i < 2; ++i) {
        Command1[i] = new QPushButton(this);
        Command1[i]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        SyssetPlace(Command1[i], i == 0 ? 1800 : 4440, i == 0 ? 3120 : 3135, 1800, 495);
        connect(Command1[i], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
    }

    // Key preview: the window sees key presses before its controls.
    installEventFilter(this);
    // Reaches the controls inside the frames too, but just those that exist by now; a control
    // created after this loop would not have its keys previewed.
    for (QWidget* c : findChildren<QWidget*>())
        c->installEventFilter(this);
}

int sysset_frm::ChosenType() const {
    const int k = Combo1[0]->currentIndex();
    return k >= 0 && k < KindTbl.size() ? KindTbl[k].type : 0;
}

void sysset_frm::ShowUnitStation(bool on) {
    // Not isVisible(): the window itself may not be shown yet.
    Label1[3]->setVisible(on);
    Combo1[3]->setVisible(on);
}

// Leaves the checked state alone. Plan reads that state without asking whether the buttons are
// enabled, so a greyed choice is still the one saved.
void sysset_frm::StationOptionsEnable(bool on) {
    Frame2->setEnabled(on);
    Option2[0]->setEnabled(on);
    Option2[1]->setEnabled(on);
}

// The class number travels as item data, because the filtered list no longer matches the record
// positions. ClassVal is not touched here; the caller selects an entry through Choose to set it.
void sysset_frm::ClassListFill(int type, int variant) {
    Combo1[4]->clear();
    for (const sslink::ClsRec& c : sslink::ReadClasses(sslink::Link().SysPath))
        if (c.type == type && c.variant == variant)
            Combo1[4]->addItem(c.name, c.cls);
}

bool sysset_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    const QString& sysPath = sslink::Link().SysPath;
    LoadFailed = 0;
    ClassVal = 0;
    try {
        sslink::SetFormFont(this, -1);

        const sslink::SysfixValues stored = sslink::ReadSysfix(sysPath);
        ClassVal = stored.ParaFlag;
        // Brings the stored value down to 0 or 1, since it indexes Option2 below: 3 becomes 1.
        const int storedMode = stored.StaNoMode >= 1 ? 1 : 0;
        ChosenVariant = stored.ModelVariant;

        texts.clear();
        for (int i = 0; i <= kSyssetTextCount; ++i)
            texts.append(QString());
        if (!sslink::DispTextLoad(texts, QStringLiteral("0101"), QStringLiteral("02")))
            return false;

        setWindowTitle(texts[1]);
        for (int i = 0; i < 4; ++i)
            Label1[i]->setText(texts[i + 2]);
        Option2[0]->setText(texts[11]);
        Option2[1]->setText(texts[12]);
        Command1[0]->setText(s.BtnText[1]);
        Command1[1]->setText(s.BtnText[2]);
        Frame1->setTitle(texts[7]);
        Frame2->setTitle(texts[10]);
        Label2->setText(texts[17]);

        // Kinds: the record of the stored type and variant, else the record
        // whose number is the stored type.
        KindTbl = sslink::ReadKinds(sysPath);
        if (KindTbl.isEmpty())
            throw sslink::RunError(sslink::ErrPastEnd, QStringLiteral("kindsdsp.dat is empty"));
        Combo1[0]->clear();
        int sel = -1;
        for (int k = 0; k < KindTbl.size(); ++k) {
            Combo1[0]->addItem(KindTbl[k].name);
            if (sel < 0 && KindTbl[k].type == stored.AmpType &&
                KindTbl[k].variant == stored.ModelVariant)
                sel = k;
        }
        // With no exact match, the type number serves as a record number counted from 1: type 12
        // selects entry 11. The range check that follows also catches type 0, which gives -1.
        if (sel < 0)
            sel = stored.AmpType - 1;
        if (sel < 0 || sel >= KindTbl.size())
            throw sslink::RunError(sslink::ErrSubscript,
                                   QStringLiteral("No kind for type %1").arg(stored.AmpType));
        // This runs the kind's click, which selects the first class, clears NoParity and, between
        // station types, checks Option2(1). The stored class, mode and parity must therefore be
        // put back after it, as the steps below do.
        Choose(0, FirstEqual(Combo1[0], KindTbl[sel].name));
        const int loadedType = KindTbl[sel].type;

        Combo1[3]->clear();
        for (const QString& t : sslink::ReadStationTexts(sysPath))
            Combo1[3]->addItem(t);
        // The number is kept without padding but looked up with two digits: a last line of "05" is
        // stored as "5" and searched for as "05".
        s.UnitStaNo = QString::number(sslink::RoundInt(sslink::Val(StafixLastLine())));
        Combo1[3]->setCurrentIndex(FirstEqual(
            Combo1[3], QStringLiteral("%1").arg(s.UnitStaNo.toInt(), 2, 10, QChar('0'))));
        ShowUnitStation(loadedType == 12);

        ClassListFill(loadedType, ChosenVariant);
        int cls = -1;
        for (int i = 0; i < Combo1[4]->count() && cls < 0; ++i)
            if (Combo1[4]->itemData(i).toInt() == stored.ParaFlag)
                cls = i;
        // Adding items to an empty combo box selects the first one by itself, so a class that is
        // not found needs the explicit -1 to show as no choice.
        if (cls >= 0)
            Choose(4, cls);
        else
            Combo1[4]->setCurrentIndex(-1);

        // Both buttons share Frame2 as parent, so checking one clears the other.
        Option2[storedMode]->setChecked(true);
        if (!HasStationChoice(loadedType))
            StationOptionsEnable(false);

        BaudTbl.clear();
        for (const QByteArray& r :
             sslink::ReadRecords(sysPath + QStringLiteral("bolatdsp.dat"), sslink::BaudRecLen))
            BaudTbl << QString::fromLatin1(r.left(5));
        Combo1[1]->clear();
        Combo1[1]->addItems(BaudTbl);
        // Baud records count from 1, so record 3 is entry 2; Plan adds the 1 back on saving. Ports
        // count from 0 and are used as they are.
        if (stored.BaudNo < 1 || stored.BaudNo > BaudTbl.size())
            throw sslink::RunError(sslink::ErrSubscript,
                                   QStringLiteral("No baud record %1").arg(stored.BaudNo));
        Combo1[1]->setCurrentIndex(stored.BaudNo - 1);

        PortTbl = sslink::ReadPortNames(sysPath);
        Combo1[2]->clear();
        Combo1[2]->addItems(PortTbl);
        if (stored.ComPort < 0 || stored.ComPort >= PortTbl.size())
            throw sslink::RunError(sslink::ErrSubscript,
                                   QStringLiteral("No port %1").arg(stored.ComPort));
        // By position: two port names may share their first four characters.
        Combo1[2]->setCurrentIndex(stored.ComPort);

        // The stored class filters the parameter pages again.
        if (loadedType < 4) {
            // Below type 4 any non-zero flag becomes 1 with class "S", and zero gives "N". Types
            // above 9 keep the stored number, and types 4 to 9 leave both values as they were.
            s.ParaFlag = stored.ParaFlag != 0 ? 1 : 0;
            s.ParaClass = stored.ParaFlag != 0 ? QStringLiteral("S") : QStringLiteral("N");
        } else if (loadedType > 9) {
            s.ParaFlag = stored.ParaFlag;
        }

        NoParity = s.ParityNone ? 1 : 0;
        Label2->setVisible(NoParity == 1);
    } catch (const sslink::RunError& e) {
        // A failure of the message itself is swallowed, so that LoadFailed is still set. The
        // function then returns true, and the window lives until Form_Activate unloads it.
        try {
            sslink::MsgShow("0039", QStringLiteral(" %1").arg(e.number()), 48);
        } catch (const sslink::RunError&) {
        }
        LoadFailed = 1;
    }
    return true;
}

// setCurrentIndex alone would leave ClassVal, the class list and the station options behind, so
// code that picks a kind or class should come through here.
void sysset_frm::Choose(int index, int entry) {
    Combo1[index]->setCurrentIndex(entry);
    Combo1_Click(index);
}

void sysset_frm::Combo1_Click(int index) {
    if (index == 4) {
        if (Combo1[4]->currentIndex() >= 0)
            ClassVal = Combo1[4]->currentData().toInt();
        return;
    }
    // Baud rate, port and unit station need no follow-up; Plan reads them from the lists when
    // saving.
    if (index != 0)
        return;
    const int k = Combo1[0]->currentIndex();
    if (k < 0 || k >= KindTbl.size())
        return;
    const int chosen = KindTbl[k].type;
    ChosenVariant = KindTbl[k].variant;
    // Both the running and the chosen type must be station types; otherwise the buttons stay as
    // they are. With type 12 running, choosing 10 leaves the mode open, while choosing 11 fixes it
    // at Option2(1).
    if (SyssetIsStationType(sslink::Sys().AmpType) && SyssetIsStationType(chosen)) {
        Option2[1]->setChecked(true);
        StationOptionsEnable(HasStationChoice(chosen));
    }
    ShowUnitStation(chosen == 12);
    ClassListFill(chosen, ChosenVariant);
    if (Combo1[4]->count() > 0)
        Choose(4, 0);
    // Picking a kind drops the no-parity setting, so its key has to be pressed again afterwards.
    NoParity = 0;
    Label2->setVisible(false);
}

void sysset_frm::Option2_Click(int index) {
    if (Option2[index]->isChecked())
        Option2[1 - index]->setChecked(false);
}

// SysSave may already have unloaded the window when it returns, so nothing here may use the form
// after the call.
void sysset_frm::Command1_Click(int index) {
    if (index == 0)
        SysSave(*this);
    else
        platform::WindowUnload(this);
}

void sysset_frm::Form_Activate() {
    // The zero timer puts the unload off until the activation has finished, and with this as its
    // context the call is dropped if the window is destroyed first.
    if (LoadFailed == 1)
        QTimer::singleShot(0, this, platform::Slot([this] { platform::WindowUnload(this); }));
}

void sysset_frm::Form_KeyDown(QKeyCombination key) {
    // The hidden key only switches things on; pressing it again does not undo it. It is tested
    // first, so it wins if both keys are set alike.
    if (key == sslink::HiddenKey()) {
        StationOptionsEnable(true);
        if (mdimain_frm* m = MainForm())
            if (QAction* a = m->Item(2, 1))
                a->setEnabled(true);
    } else if (key == NoParityKey()) {
        // Changes the window's own state; the running ParityNone follows when SysSave copies it
        // after writing the files.
        NoParity = NoParity == 1 ? 0 : 1;
        Label2->setVisible(NoParity == 1);
    }
}

void sysset_frm::Form_Unload() {
    sslink::FormHook(this);
}

bool sysset_frm::eventFilter(QObject* watched, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            const QKeyCombination key = KeyOf(k);
            if (key == sslink::HiddenKey() || key == NoParityKey()) {
                Form_KeyDown(key);
                // Swallowing the key matters: an unhandled key press passes from a control to its
                // parent, which is filtered too, and the no-parity toggle would flip twice.
                return true;
            }
        }
        return platform::Form<QWidget>::eventFilter(watched, e);
    });
}

void sysset_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        e->accept();
        Form_Unload();
    });
}

void OpenSysset() {
    // The cast in the load step relies on kSyssetName being used for sysset_frm windows alone.
    QWidget* w = sslink::OpenChild(
        kSyssetName, [] { return new sysset_frm; },
        [](QWidget* form) { return static_cast<sysset_frm*>(form)->Form_Load(); });
    if (!w)
        return;
    SetFixedBorder(w);
    w->setFocus();
}

} // namespace mainwin
