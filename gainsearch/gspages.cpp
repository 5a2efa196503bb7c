/*
 * Builds and runs the dialogs that lead up to the gain search: two wizard pages, two start pages
 * and the entry box for the in-position range. Form_Load fills a page from a numbered text section
 * and returns false when the page must not open; the button handlers then read the amplifier,
 * check entries and move on to the next page. Pages hand values on through Gs(), analyser::Ana()
 * and sslink::Sys(), so these must be set before the next page is shown. GsBackFlag tells start
 * page 2 whether to propose new values or restore the earlier ones. Amplifier exchanges and
 * message boxes can outlive a page, so handlers keep a QPointer to themselves and test it before
 * touching members again.
 */
#include "gainsearch/gspages.h"

#include "analyser/anastate.h"
#include "gainsearch/gsmain.h"
#include "gainsearch/gsnumeric.h"
#include "gainsearch/gsstate.h"
#include "link/checks.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/gainprep.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/entryleft.h"
#include "platform/filesave.h"
#include "platform/waitrule.h"
#include "tuning/tuning.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

namespace gainsearch {

namespace {

constexpr int kGspagesStyleOk = 0;
constexpr int kGspagesStyleExclamation = 48;
// The pages index the loaded list directly, so an index used below must stay under this size; the
// highest is 19, on wizard page 2.
constexpr int kTextSlots = 40;

// The widget belongs to its Qt parent, which deletes it, so the pointers kept in the page members
// are never deleted by hand. The same holds for the two helpers below.
QLabel* MakeLabel(QWidget* p, const QString& name, int x, int y, int w, int h = 20) {
    auto* l = new QLabel(p);
    l->setObjectName(name);
    l->setGeometry(x, y, w, h);
    return l;
}

QPushButton* MakeButton(QWidget* p, const QString& name, int x, int y, int w, int h = 30) {
    auto* b = new QPushButton(p);
    b->setObjectName(name);
    b->setGeometry(x, y, w, h);
    return b;
}

QLineEdit* MakeBox(QWidget* p, const QString& name, int x, int y, int w) {
    auto* t = new QLineEdit(p);
    t->setObjectName(name);
    t->setGeometry(x, y, w, 24);
    return t;
}

// Qt stacks override cursors and one restore takes off just one of them, so the loop runs until
// the stack is empty and no wait pointer from a nested call is left.
void RestorePointer() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// An unexpected error while a page loads: said by number, the pointer back.
void LoadError(const sslink::RunError& e) {
    RestorePointer();
    // Showing the message can itself raise a RunError. It is dropped here because callers are
    // already inside their own catch block and have nothing further to report to.
    try {
        sslink::MsgShow(
            "0039", QStringLiteral(" %1 %2").arg(e.number()).arg(QString::fromStdString(e.what())),
            kGspagesStyleExclamation);
    } catch (const sslink::RunError&) {
    }
}

// Raises instead of returning a result. The wizard pages call it last in Form_Load, so a missing
// picture costs just the picture: the captions are in place, the error is shown and the page still
// opens.
void ShowPicture(QLabel* box, const QString& file) {
    const QString path = sslink::Link().SysPath + file;
    QPixmap p;
    // Tested apart from the load, so that a missing file and a damaged picture are reported with
    // different error numbers.
    if (!QFile::exists(path))
        throw sslink::RunError(sslink::ErrFileNotFound, QStringLiteral("File not found: ") + path);
    if (!p.load(path))
        throw sslink::RunError(sslink::ErrBadFileFormat,
                               QStringLiteral("Invalid picture: ") + path);
    box->setPixmap(p);
}

// The window's texts from its section; false (after "0039") when they cannot
// be read.
bool LoadTexts(QStringList& t, const char* key, const char* end) {
    t = QStringList(kTextSlots);
    return sslink::DispTextLoad(t, QLatin1String(key), QLatin1String(end));
}

// "2D"/"11": the motor inertia (the analyser's unit) into `jm`; false when
// the reply was refused, or, with `alarmStops`, an alarm has just come up.
bool ReadMotorInertia(double& jm, bool alarmStops) {
    // The reply must be collected right after the command. `jm` is written just on success, so a
    // caller's value survives a refused reply.
    sslink::SendCmd("2D", "11");
    const QByteArray r = sslink::RecvReply(13);
    const int bad = sslink::ChkReply(QString(), r);
    const bool rose = alarmStops && sslink::AlarmRiseChk(r) != 0;
    // Ten characters are the least that hold the two leading ones and the eight hex digits read
    // below; a shorter reply counts as refused.
    if (bad != 0 || rose || r.size() < 10)
        return false;
    // Eight hex digits taken as a signed 32-bit number in ten-thousandths: "00003039" is 12345 and
    // gives 1.2345, "FFFFFFFF" is -1 and gives -0.0001. Going through toUInt matters, since a
    // signed parse would reject values from 80000000 up.
    jm = double(qint32(r.mid(2, 8).toUInt(nullptr, 16))) / 10000;
    return true;
}

void Close(QWidget* w) {
    platform::WindowUnload(w);
}

// The older amplifier types have no gain or tuning table (their group
// files hold no parameter column): the search has no parameters to work
// on, and says so before anything is read.
bool TablesHeld() {
    if (sslink::ParaTblColumn(sslink::Sys().AmpType) != 0)
        return true;
    sslink::MsgShow("0168", QString(), kGspagesStyleOk);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Wizard page 1.

gainsearchwiz1_frm::gainsearchwiz1_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setFixedSize(620, 420);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    Picture2 = MakeLabel(this, QStringLiteral("Picture2"), 12, 12, 160, 200);
    for (int i = 0; i <= 6; ++i)
        Label1[size_t(i)] =
            MakeLabel(this, QStringLiteral("Label1(%1)").arg(i), 188, 12 + 20 * i, 420);
    Label2 = MakeLabel(this, QStringLiteral("Label2"), 188, 162, 420);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    for (int i = 7; i <= 11; ++i)
        Label1[size_t(i)] =
            MakeLabel(this, QStringLiteral("Label1(%1)").arg(i), 188, 186 + 20 * (i - 7), 420);
    Label3 = MakeLabel(this, QStringLiteral("Label3"), 188, 300, 420);
    Command1 = MakeButton(this, QStringLiteral("Command1"), 490, 372, 116, 32);
    connect(Command1, &QPushButton::clicked, this, platform::Slot([this] { Command1_Click(); }));
    // The close box ends the wizard at once, also while Next reads: the
    // reads end with the page, and nothing more is read for it.
    platform::ClosesDuringWaits(this);
}

// False means the page must not open: no parameter table for this amplifier type, or no texts. A
// RunError on the way is shown and still gives true, so the page opens with whatever was set up to
// that point.
bool gainsearchwiz1_frm::Form_Load() {
    try {
        if (!TablesHeld())
            return false;
        sslink::SetFormFont(this, 0);
        QStringList t;
        if (!LoadTexts(t, "5601", "57"))
            return false;
        setWindowTitle(t[1]);
        for (int i = 0; i <= 6; ++i)
            Label1[size_t(i)]->setText(t[i + 2]);
        Label2->setText(t[9]);
        for (int i = 7; i <= 11; ++i)
            Label1[size_t(i)]->setText(t[i + 3]);
        Label3->setText(t[15]);
        Command1->setText(t[16]);
        sslink::FormCenter(this);
        // Every search from the menu starts without a file and without results.
        Gs().GsFilePath.clear();
        sslink::WizTextClear();
        ShowPicture(Picture2, QStringLiteral("27g01.bmp"));
    } catch (const sslink::RunError& e) {
        LoadError(e);
    }
    return true;
}

void gainsearchwiz1_frm::Form_Activate() {
    ProgOpeItem(false);
}

void gainsearchwiz1_frm::Command1_Click() {
    // The page can be closed while DataRead waits for the amplifier. The pointer turns null when
    // the page is deleted, and no member may be touched after that.
    QPointer<gainsearchwiz1_frm> self(this);
    SearchShared& s = Gs();
    try {
        // GainNo turns each entry into the parameter number to read, and OrigIndex gives its slot
        // in GsOrigGain; the two must be called with the same entry or a gain lands in the wrong
        // slot.
        for (int e : {3, 4, 5, 6, 7, 8, 2}) {
            QByteArray format, digits;
            const QString t = sslink::DataRead("05", sslink::GainNo(e), format, digits);
            if (!self)
                return;
            s.GsOrigGain[size_t(OrigIndex(e))] = t;
            // An empty text is how a failed read shows itself. The wizard ends there, since the
            // search needs the full set of original gains; those read earlier in the loop stay in
            // GsOrigGain.
            if (t.isEmpty()) {
                Close(this);
                return;
            }
        }
    } catch (const sslink::RunError& e) {
        // An entry the gain table lacks (a damaged system folder): said with
        // its reason, and the wizard ends as after a failed read.
        LoadError(e);
        if (self)
            Close(this);
        return;
    }
    // Reached only with all seven gains stored. The next page is opened before this one closes,
    // and the pointer is tested again because opening a window may also run events.
    ShowForm(QStringLiteral("gainsearchwiz2_frm"));
    if (self)
        Close(this);
}

// Qt does not support exceptions that leave an event handler, so the work is handed to
// platform::Caught. The other close handlers do the same.
void gainsearchwiz1_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        ProgOpeItemAfter(this);
        e->accept();
    });
}

// ---------------------------------------------------------------------------
// Wizard page 2.

gainsearchwiz2_frm::gainsearchwiz2_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setFixedSize(620, 440);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    Picture2 = MakeLabel(this, QStringLiteral("Picture2"), 12, 12, 160, 200);
    int y = 12;
    for (int n : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
        Label1[size_t(n)] = MakeLabel(this, QStringLiteral("Label1(%1)").arg(n), 188, y, 420);
        y += n == 1 || n == 12 ? 26 : 19;
    }
    Label2 = MakeLabel(this, QStringLiteral("Label2"), 188, y + 8, 420);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(188, y + 36, 420, 22);
    // The check box's own caption (its page text does not name it).
    Check1->setText(QStringLiteral("Do not show this message next time"));
    Command2 = MakeButton(this, QStringLiteral("Command2"), 188, 392, 170, 32);
    Command1 = MakeButton(this, QStringLiteral("Command1"), 490, 392, 116, 32);
    connect(Command1, &QPushButton::clicked, this, platform::Slot([this] { Command1_Click(); }));
    connect(Command2, &QPushButton::clicked, this, platform::Slot([this] { Command2_Click(); }));
}

bool gainsearchwiz2_frm::Form_Load() {
    try {
        sslink::SetFormFont(this, 0);
        QStringList t;
        if (!LoadTexts(t, "5701", "58"))
            return false;
        setWindowTitle(t[1]);
        for (int n : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
            Label1[size_t(n)]->setText(t[n + 2]);
        Label2->setText(t[17]);
        Command2->setText(t[18]);
        Command1->setText(t[19]);
        sslink::FormCenter(this);
        ShowPicture(Picture2, QStringLiteral("28g01.bmp"));
    } catch (const sslink::RunError& e) {
        LoadError(e);
    }
    return true;
}

void gainsearchwiz2_frm::Form_Activate() {
    ProgOpeItem(false);
}

void gainsearchwiz2_frm::Command1_Click() {
    // The page closes first (and writes its file); the check follows.
    Close(this);
    // Uses nothing of the page, which may already be on its way out after the Close above.
    sslink::GainSearchPrep();
}

void gainsearchwiz2_frm::Command2_Click() {
    OpenInpset();
}

void gainsearchwiz2_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        ProgOpeItemAfter(this);
        // Saved on closing and not on Next, so a tick also counts when the page is left by its
        // close box. The result is not needed: a failure has already been shown, and the page
        // closes either way.
        GsWizWrite(sslink::Link().SysPath, Check1->isChecked());
        e->accept();
    });
}

// Rewrites the first 20 bytes (five records) and keeps the rest of the file. With the box ticked,
// records 1 to 4 hold "00" and record 5 holds "01"; a 28-byte file keeps its bytes 20 to 27.
bool GsWizWrite(const QString& folder, bool ticked) {
    const QString path = QDir(folder).filePath(QStringLiteral("gswiz.dat"));
    // Four-byte records: two digits and CR LF; records past the fifth stay.
    QByteArray bytes;
    platform::FileResult r = platform::ReadWhole(path, 1024 * 1024, bytes);
    // A file that exists but cannot be read is left alone: writing now would lose the records
    // after the fifth. A file that does not exist is no error and is created below.
    if (!r.Ok() && QFile::exists(path)) {
        RestorePointer();
        sslink::MsgShow("0039", QStringLiteral(" %1 %2").arg(r.number).arg(r.text),
                        kGspagesStyleExclamation);
        return false;
    }
    if (!r.Ok())
        bytes.clear();
    QByteArray head;
    for (int rec = 1; rec <= 5; ++rec)
        head += (rec == 5 && ticked ? "01" : "00") + QByteArray("\r\n");
    // mid() past the end gives an empty array, so a missing or short file simply comes out as the
    // 20 bytes of the head.
    bytes = head + bytes.mid(head.size());
    r = platform::SaveFile(path, bytes);
    if (!r.Ok()) {
        RestorePointer();
        sslink::MsgShow("0039", QStringLiteral(" %1 %2").arg(r.number).arg(r.text),
                        kGspagesStyleExclamation);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Start page 1.

bfgainsearch1_frm::bfgainsearch1_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setFixedSize(580, 240);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    Label1[0] = MakeLabel(this, QStringLiteral("Label1(0)"), 12, 12, 556);
    Label1[1] = MakeLabel(this, QStringLiteral("Label1(1)"), 12, 34, 556, 36);
    Label1[1]->setWordWrap(true);
    Label2 = MakeLabel(this, QStringLiteral("Label2"), 12, 84, 96);
    Text1 = MakeBox(this, QStringLiteral("Text1"), 110, 82, 340);
    Command1 = MakeButton(this, QStringLiteral("Command1"), 458, 80, 110, 28);
    Label3 = MakeLabel(this, QStringLiteral("Label3"), 12, 128, 556);
    // Created without a size and placed afterwards, because the order on screen is not the index
    // order: button 1 is at the left, then 0, then 2.
    for (int i = 0; i < 3; ++i)
        Command2[size_t(i)] = MakeButton(this, QStringLiteral("Command2(%1)").arg(i), 0, 0, 0);
    Command2[1]->setGeometry(12, 192, 170, 32);
    Command2[0]->setGeometry(338, 192, 110, 32);
    Command2[2]->setGeometry(458, 192, 110, 32);
    connect(Command1, &QPushButton::clicked, this, platform::Slot([this] { Command1_Click(); }));
    for (int i = 0; i < 3; ++i)
        connect(Command2[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command2_Click(i); }));
    Text1->installEventFilter(this);
}

bool bfgainsearch1_frm::Form_Load() {
    try {
        sslink::SetFormFont(this, 0);
        sslink::FormCenter(this);
        QStringList t;
        if (!LoadTexts(t, "5801", "59"))
            return false;
        setWindowTitle(t[1]);
        Label1[0]->setText(t[2]);
        Label1[1]->setText(t[3]);
        Label2->setText(t[4]);
        Command1->setText(t[5]);
        Command2[0]->setText(t[7]);
        Command2[1]->setText(t[6]);
        Command2[2]->setText(sslink::Sys().BtnText[3]);
        Label3->setText(t[8]);
        const QString& file = Gs().GsFilePath;
        // Filled when the person comes back to this page during a search: the file is named and
        // loaded again. Wizard page 1 clears GsFilePath, so a fresh search finds an empty box.
        // UserFilePath is set before the load is started.
        if (!file.isEmpty()) {
            sslink::Sys().UserFilePath = file;
            Text1->setText(file);
            Main().HgfFileLoad();
        } else {
            Text1->clear();
        }
        const int type = sslink::Sys().AmpType;
        // These two types cannot start from an analyser measurement, so the button to the analyser
        // and its hint are hidden. Command2_Click keeps the same rule by refusing an empty file
        // name for them.
        if (type == 11 || type == 13) {
            Command2[1]->setVisible(false);
            Label3->setVisible(false);
        }
    } catch (const sslink::RunError& e) {
        LoadError(e);
    }
    return true;
}

void bfgainsearch1_frm::Form_Activate() {
    ProgOpeItem(false);
}

void bfgainsearch1_frm::Command1_Click() {
    // FileOpen is a hook that may not be set; without one the button does nothing.
    if (Main().FileOpen)
        Main().FileOpen();
}

// Updates just UserFilePath. GsFilePath must keep the file of the last accepted Next, because
// Command2_Click compares the box with it to see whether the file has changed.
void bfgainsearch1_frm::Text1_LostFocus() {
    sslink::Sys().UserFilePath = Text1->text();
}

void bfgainsearch1_frm::Command2_Click(int index) {
    SearchShared& s = Gs();
    sslink::SysState& sys = sslink::Sys();
    QPointer<bfgainsearch1_frm> self(this);
    try {
        if (index == 2) {
            Close(this);
            return;
        }
        if (index == 1) {
            // The analyser is not opened while this window is loaded; the message is shown and the
            // page stays as it is.
            if (platform::WindowLoaded(QStringLiteral("graph2_frm"))) {
                sslink::MsgShow("9604", QString(), kGspagesStyleExclamation);
                return;
            }
            Close(this);
            ShowForm(QStringLiteral("macana_frm"));
            return;
        }
        // Next.
        const QString text = Text1->text();
        // Results kept from an earlier pass belong to the earlier file. The comparison has to come
        // before GsFilePath is overwritten further down, or a change would go unnoticed.
        if (text != s.GsFilePath)
            sslink::WizTextClear();
        if (text.isEmpty()) {
            if (sys.AmpType == 11 || sys.AmpType == 13) {
                sslink::MsgShow("0161", QString(), kGspagesStyleOk);
                return;
            }
            // Without a file the search works on the analyser result in memory, so at least one of
            // the two flags must say that a result was measured or loaded.
            if (sys.AnaMeasFlag == 0 && sys.AnaFileFlag == 0) {
                sslink::MsgShow("0110", QString(), kGspagesStyleOk);
                return;
            }
            s.GsFilePath.clear();
        } else {
            sys.UserFilePath = text;
            // Opened just to prove that the file can be read; it is closed again without reading.
            // GsFilePath takes the name after this test, so a refused name is not remembered.
            QFile f(sys.UserFilePath);
            if (!f.open(QIODevice::ReadOnly)) {
                sslink::MsgShow("0157", QString(), kGspagesStyleExclamation);
                return;
            }
            f.close();
            s.GsFilePath = sys.UserFilePath;
        }
        // Start page 2 overwrites AnaWmax in LimitCheck, so the analyser's value is kept here for
        // a later return. The flag -1 makes that page show fresh proposals. Both must be set
        // before it is opened, as its Form_Load reads them.
        s.GsWmaxSave = analyser::Ana().AnaWmax;
        s.GsBackFlag = -1;
        double jm = 0;
        // Alarms are not looked at here, only whether the reply is good. A refused reply ends the
        // start page, because page 2 divides by this inertia.
        if (!ReadMotorInertia(jm, false)) {
            if (self)
                Close(this);
            return;
        }
        analyser::Ana().AnaJm = jm;
        ShowForm(QStringLiteral("bfgainsearch2_frm"));
        if (self)
            Close(this);
    } catch (const sslink::RunError& e) {
        LoadError(e);
    }
}

bool bfgainsearch1_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (o == Text1 && e->type() == QEvent::FocusOut)
            Text1_LostFocus();
        // False lets the box handle its own focus loss as well; swallowing the event would leave
        // its cursor and selection in the focused state.
        return false;
    });
}

void bfgainsearch1_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        ProgOpeItemAfter(this);
        e->accept();
    });
}

// ---------------------------------------------------------------------------
// Start page 2.

StartProposal ProposeStart(double anaJe, double anaJm, double anaWmax, double anaWz1,
                           double limitMin, double limitMax) {
    // Worked example: anaJe 3.5, anaJm 1 and anaWmax 200 give J 3.5, and 3.5 * 0.9 * 200 is a
    // limit of 630 if the range allows it. The ratio text is 2.5, since anaJe counts the motor's
    // own inertia in and the ratio leaves it out.
    StartProposal p;
    const double J = Round1(Div(anaJe, anaJm));
    double g = 0;
    // Three zeros mean there is no analyser result: `start` stays false and the limit text becomes
    // "0". anaWz1 serves in this test alone and does not enter the calculation.
    if (anaJe != 0 || anaWz1 != 0 || anaWmax != 0) {
        p.start = true;
        // Rounded to whole tens with a half going to the even neighbour: 625 becomes 62.5, then
        // 62, and gives 620.
        g = Round(J * 0.9 * anaWmax / 10) * 10;
        // Held to the range after rounding, so a bound that is not a multiple of ten is proposed
        // exactly.
        if (g > limitMax)
            g = limitMax;
        else if (g < limitMin)
            g = limitMin;
        p.limit = g;
    }
    // The plain division is covered by Div above, which has already raised error 11 for a zero
    // anaJm. Taken from the unrounded quotient, not from J.
    const double r = anaJe / anaJm - 1;
    // A ratio of zero, below zero or above 300 is not proposed and shows as "0.0"; 300 itself is
    // still accepted. Others are rounded to one decimal, so 2.46 shows as 2.5 in the locale's
    // writing.
    p.ratioText = r > 0 && r <= 300 ? PlainText(Round1(r)) : Fixed1(0);
    p.limitText = QString::number(qint64(Int(g)));
    return p;
}

bfgainsearch2_frm::bfgainsearch2_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setFixedSize(580, 300);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    Label1[0] = MakeLabel(this, QStringLiteral("Label1(0)"), 12, 12, 556);
    Label1[1] = MakeLabel(this, QStringLiteral("Label1(1)"), 12, 32, 556);
    Label1[2] = MakeLabel(this, QStringLiteral("Label1(2)"), 12, 72, 170);
    Text1 = MakeBox(this, QStringLiteral("Text1"), 190, 70, 100);
    Label1[5] = MakeLabel(this, QStringLiteral("Label1(5)"), 300, 72, 80);
    Label1[3] = MakeLabel(this, QStringLiteral("Label1(3)"), 12, 104, 170);
    Text2 = MakeBox(this, QStringLiteral("Text2(0)"), 190, 102, 100);
    Label1[6] = MakeLabel(this, QStringLiteral("Label1(6)"), 300, 104, 80);
    Label1[4] = MakeLabel(this, QStringLiteral("Label1(4)"), 12, 142, 170);
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)] = new QRadioButton(this);
        Option1[size_t(i)]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        Option1[size_t(i)]->setGeometry(190, 140 + 24 * i, 250, 22);
        // The flag is -1 for the first option and 0 for the second. Qt sends clicked() for a
        // user's click but not for setChecked(), which is why Form_Load sets the flag itself next
        // to the button.
        connect(Option1[size_t(i)], &QRadioButton::clicked, this,
                platform::Slot([i] { Gs().GsOptionFlag = i == 0 ? -1 : 0; }));
    }
    Label2 = MakeLabel(this, QStringLiteral("Label2"), 12, 206, 556);
    Command2 = MakeButton(this, QStringLiteral("Command2"), 12, 252, 170, 32);
    for (int i = 0; i < 3; ++i) {
        Command1[size_t(i)] =
            MakeButton(this, QStringLiteral("Command1(%1)").arg(i), 218 + 120 * i, 252, 110, 32);
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
    }
    Text1->installEventFilter(this);
    Text2->installEventFilter(this);
}

bool bfgainsearch2_frm::Form_Load() {
    SearchShared& s = Gs();
    analyser::AnaState& a = analyser::Ana();
    try {
        sslink::SetFormFont(this, 0);
        sslink::FormCenter(this);
        QStringList t;
        if (!LoadTexts(t, "5901", "60"))
            return false;
        setWindowTitle(t[1]);
        for (int i = 0; i <= 6; ++i)
            Label1[size_t(i)]->setText(t[i + 2]);
        Option1[0]->setText(t[10]);
        Option1[1]->setText(t[11]);
        Label2->setText(t[12]);
        Command2->setText(t[13]);
        Command1[0]->setText(t[14]);
        Command1[1]->setText(t[15]);
        Command1[2]->setText(sslink::Sys().BtnText[3]);

        // The option is not remembered: the first one at every opening.
        Option1[0]->setChecked(true);
        s.GsOptionFlag = -1;
        Command2->setVisible(false);
        // On a return, AnaWmax still holds what LimitCheck worked out from the typed limit. The
        // analyser's own value is put back first, so that the proposal below starts from it again.
        if (s.GsBackFlag == 0)
            a.AnaWmax = s.GsWmaxSave;
        double jm = 0;
        // Here an alarm that has just come up also ends the load, unlike on start page 1. AnaJm
        // then keeps its earlier value.
        if (!ReadMotorInertia(jm, true))
            return true; // the boxes stay empty, Start stays enabled
        a.AnaJm = jm;
        // at() raises std::out_of_range when the entry is absent. That is no RunError, hence the
        // second catch block below. The bounds are display texts and go through Num.
        const auto& row = sslink::Sys().TunTbl.at(6);
        const StartProposal p =
            ProposeStart(a.AnaJe, a.AnaJm, a.AnaWmax, a.AnaWz1, Num(row.Min), Num(row.Max));
        Command1[0]->setEnabled(p.start);
        if (p.start)
            s.wsc2_min = p.limit;
        Text1->setText(p.ratioText);
        Text2->setText(p.limitText);
        // The entries of the last Start replace the proposal on a return. wsc2_min still holds the
        // proposed limit at this point; LimitCheck sets it from the box before the search opens.
        if (s.GsBackFlag == 0) {
            Text1->setText(s.GsRatioText);
            Text2->setText(s.GsLimitText);
        }
    } catch (const sslink::RunError& e) {
        LoadError(e);
    } catch (const std::out_of_range&) {
        LoadError(sslink::RunError(sslink::ErrSubscript,
                                   QStringLiteral("Subscript out of range: tuning entry 6")));
    }
    return true;
}

void bfgainsearch2_frm::Form_Activate() {
    ProgOpeItem(false);
}

// Accepts the ratio box and turns it into the total inertia, the reverse of ProposeStart: ratio
// 2.5 with a motor inertia of 2 gives AnaJe 7. On a refusal AnaJe is left unchanged.
bool bfgainsearch2_frm::RatioCheck() {
    tuning::Tun().TunOnline = 0; // never written from here; ends continuous writing
    if (!tuning::ChkInertia(this, QStringLiteral("Text1")))
        return false;
    analyser::AnaState& a = analyser::Ana();
    a.AnaJe = (Num(Text1->text()) + 1) * a.AnaJm;
    return true;
}

bool bfgainsearch2_frm::LimitCheck() {
    // The same tuning entry 6 whose bounds held the proposal. A refused text stays in the box,
    // selected for correction, and no shared value is changed.
    if (!sslink::ChkTunRange(6, Text2->text())) {
        Text2->selectAll();
        Text2->setFocus();
        return false;
    }
    analyser::AnaState& a = analyser::Ana();
    SearchShared& s = Gs();
    s.wsc2_min = Num(Text2->text());
    // Worked out again from the ratio box, because leaving the limit box runs this check alone,
    // without RatioCheck.
    a.AnaJe = (Num(Text1->text()) + 1) * a.AnaJm;
    // Turns the limit back into the speed that ProposeStart would have needed for it: limit 630
    // with ratio 2.5 gives 630 / 0.9 = 700, divided by 3.5 is 200. A zero inertia raises error 11
    // in Div.
    a.AnaWmax = Div(Div(s.wsc2_min, 0.9), Div(a.AnaJe, a.AnaJm));
    return true;
}

void bfgainsearch2_frm::Command1_Click(int index) {
    SearchShared& s = Gs();
    QPointer<bfgainsearch2_frm> self(this);
    try {
        if (index == 2) {
            Close(this);
            return;
        }
        if (index == 1) {
            ShowForm(QStringLiteral("bfgainsearch1_frm"));
            if (self)
                Close(this);
            return;
        }
        // Kept results are valid just for the entries they were found with, so a changed text
        // drops them. The comparison must come before the two texts are stored; Form_Load also
        // uses them to refill the boxes on a return.
        if (Text2->text() != s.GsLimitText || Text1->text() != s.GsRatioText)
            sslink::WizTextClear();
        s.GsRatioText = Text1->text();
        s.GsLimitText = Text2->text();
        // Keeps eventFilter from starting a second check while this one runs, since a message box
        // or setFocus() moves the focus out of a box.
        checking_ = true;
        // The ratio comes first: LimitCheck uses the ratio text and does not test it, and it is
        // skipped when the ratio is refused.
        const bool ok = RatioCheck() && LimitCheck();
        // A refusal's message box may outlast the page, so the pointer is tested before checking_
        // is written.
        if (!self)
            return;
        checking_ = false;
        if (!ok)
            return;
        sslink::Sys().GsClosed = 0;
        ShowForm(QStringLiteral("gainsearch_frm"));
        if (self)
            Close(this);
    } catch (const sslink::RunError& e) {
        if (self)
            checking_ = false;
        LoadError(e);
    }
}

bool bfgainsearch2_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // Events of other widgets, and those caused by a running check, pass through untouched.
        if (checking_ || (o != Text1 && o != Text2))
            return false;
        bool run = false;
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            run = k == Qt::Key_Return || k == Qt::Key_Enter;
        } else if (platform::EntryLeft(o, e)) {
            // A message box or another window taking the focus is no leaving.
            run = static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason;
        }
        if (!run)
            return false;
        QPointer<bfgainsearch2_frm> self(this);
        // Set before the check because a refusal shows a message and puts the focus back, which
        // would otherwise bring the filter in here again.
        checking_ = true;
        try {
            if (o == Text1)
                RatioCheck();
            else
                LimitCheck();
        } catch (const sslink::RunError& err) {
            LoadError(err);
        }
        if (self)
            checking_ = false;
        // Reached just when a check has run. Enter is swallowed, as the check was its whole
        // purpose; a focus loss is passed on so that the box can finish its own handling.
        return e->type() == QEvent::KeyPress;
    });
}

void bfgainsearch2_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        ProgOpeItemAfter(this);
        e->accept();
    });
}

// ---------------------------------------------------------------------------
// The in-position range dialog.

inpset_frm::inpset_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setFixedSize(340, 120);
    Label1 = MakeLabel(this, QStringLiteral("Label1"), 12, 18, 190);
    Text1 = MakeBox(this, QStringLiteral("Text1"), 210, 16, 116);
    Command1[0] = MakeButton(this, QStringLiteral("Command1(0)"), 98, 72, 110, 32);
    Command1[1] = MakeButton(this, QStringLiteral("Command1(1)"), 216, 72, 110, 32);
    for (int i = 0; i < 2; ++i)
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
    Text1->installEventFilter(this);
}

// Sets the captions alone. The value comes from the amplifier when the window is activated,
// through event() and Form_Activate.
bool inpset_frm::Form_Load() {
    try {
        sslink::SetFormFont(this, 0);
        sslink::FormCenter(this);
        QStringList t;
        if (!LoadTexts(t, "8301", "84"))
            return false;
        setWindowTitle(t[1]);
        Label1->setText(t[2]);
        Command1[0]->setText(t[3]);
        Command1[1]->setText(sslink::Sys().BtnText[3]);
    } catch (const sslink::RunError& e) {
        LoadError(e);
    }
    return true;
}

// Reads the range again at each activation that event() lets through, replacing what stands in the
// box. The dialog may be closed during the read, hence the test before the text is set.
void inpset_frm::Form_Activate() {
    QPointer<inpset_frm> self(this);
    try {
        QByteArray format, digits;
        const QString v = sslink::DataRead("05", sslink::GainNo(9), format, digits);
        if (self)
            Text1->setText(v);
    } catch (const sslink::RunError& e) {
        LoadError(e);
    }
}

// Accepts 0 to 10000, digits only. On a refusal it shows the message and selects the entry; it
// also returns false when the dialog went away behind that message, so a caller must touch no
// member after false.
bool inpset_frm::EntryOk() {
    const QString t = Text1->text();
    // An empty box is no range: it would otherwise go out as 0.
    bool ok = !t.isEmpty() && sslink::ChkDigits(t, int(t.size())) == 0;
    // Digits only: a value beyond the range is refused before it is read as
    // a number that could overflow.
    if (ok && t.size() > 5)
        ok = false;
    if (ok && (t.toInt() < 0 || t.toInt() > 10000))
        ok = false;
    if (!ok) {
        QPointer<inpset_frm> self(this);
        // Tells event() that the coming loss of activation is due to this message box. It is reset
        // once the box is closed, so that later activations read the amplifier again.
        refusing_ = true;
        sslink::MsgShow("0014", QString(), kGspagesStyleExclamation);
        if (!self)
            return false;
        refusing_ = false;
        // What was typed stays for its correction, as in the other entries.
        Text1->setFocus();
        Text1->selectAll();
    }
    return ok;
}

void inpset_frm::Command1_Click(int index) {
    QPointer<inpset_frm> self(this);
    try {
        if (index == 0) {
            // A refused entry keeps the dialog open and writes nothing. An error raised by the
            // write also leaves it open, with the typed value still there.
            if (!EntryOk())
                return;
            sslink::DataWrite("0", sslink::GainNo(9), Text1->text());
        }
        if (self)
            Close(this);
    } catch (const sslink::RunError& e) {
        LoadError(e);
    }
}

bool inpset_frm::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // The read once the activation is over, and never inside another
        // exchange's wait (an activation may come there). The return from
        // the refusal's box reads nothing: the amplifier's value would
        // replace the entry the person is to correct.
        if (e->type() == QEvent::WindowDeactivate && refusing_)
            backFromRefusal_ = true;
        // The exchange runs just for an activation, as the event type is tested first. The mark
        // therefore lasts until the dialog comes back, skips that one read and is cleared by it.
        if (e->type() == QEvent::WindowActivate && !std::exchange(backFromRefusal_, false))
            platform::AfterWaits(this, [this] { Form_Activate(); });
        return platform::Form<QWidget>::event(e);
    });
}

bool inpset_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (o == Text1 && e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                // Enter checks the entry and sends nothing; writing to the amplifier takes the
                // first button. The key is swallowed so that it has no further effect in the
                // dialog.
                EntryOk();
                return true;
            }
        }
        return false;
    });
}

QWidget* OpenInpset() {
    const QString name = QStringLiteral("inpset_frm");
    return platform::WindowOpen(name, [&]() -> QWidget* {
        // A window of its own over the main window, not in its area.
        auto* w = new inpset_frm(sslink::MainMenus().MainForm);
        // A fixed dialog: its buttons as listed (no minimise or maximise
        // box), not the desktop's defaults.
        w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
        platform::WindowLoad(w, name);
        // The window was registered before its load, so a failed load has to undo both steps: it
        // is taken off the list first and then deleted through the event loop. The null result
        // tells that no dialog was opened.
        if (!w->Form_Load()) {
            platform::WindowClosed(w);
            w->deleteLater();
            return nullptr;
        }
        return w;
    });
}

} // namespace gainsearch
