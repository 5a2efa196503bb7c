// The analyser screen: the two settings and the excitation mode, the start,
// the gain and phase pictures with their scales and markers, and the buttons
// to the machine simulation, the gain search and the resonance-filter page.
#include "analyser/anastate.h"
#include "analyser/anawin.h"
#include "link/checks.h"
#include "link/cmdtable.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/mainexit.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "mainwin/dispatch.h"
#include "mainwin/mdimain.h"
#include "platform/caught.h"
#include "platform/waitrule.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

#include <cmath>
#include <utility>

namespace analyser {

namespace {

using sslink::Sys;

// Twips to pixels at the usual 15 twips a pixel.
int Px(int twips) {
    // Whole-number division drops the rest: 5895 twips give 393 pixels, 2325 give 155 and 700 give
    // 46.
    return twips / 15;
}
constexpr int kPicW = 5895 / 15, kPicH = 2325 / 15;
// Twips the marker panel and the controls below it stand lower than designed.
constexpr int Down = 240;
const QColor kPlotBack(128, 128, 128);

// A position rounded half to even.
double Even(double v) {
    // Half to even holds in the default rounding mode: 77.5 becomes 78 and 76.5 becomes 76.
    return std::nearbyint(v);
}

QString Num(double v) {
    return QString::number(v, 'g', 15);
}

// Form_Load switches this menu item off and closeEvent switches it on again, so it is off while
// the screen is open. Without a main window or the item nothing happens.
void GraphItemEnable(bool on) {
    if (mainwin::mdimain_frm* m = mainwin::MainForm())
        if (QAction* a = m->Item(3, 3))
            a->setEnabled(on);
}

} // namespace

// Builds the controls and connects them, but mostly leaves the texts to Form_Load and Init. The
// object names matter: Form_Load finds several labels and the option buttons again by name.
macana_frm::macana_frm() : Pic1(kPicW, kPicH, kPlotBack), Pic2(kPicW, kPicH, kPlotBack) {
    setObjectName(QStringLiteral("macana_frm"));
    // Its closing sends nothing: it may close while a measurement waits on
    // the amplifier, which shows it again, with its result, when it ends.
    platform::ClosesDuringWaits(this);
    setFixedSize(Px(9795), Px(8070));
    auto at = [](QWidget* w, int l, int t, int wd, int h) {
        w->setGeometry(Px(l), Px(t), Px(wd), Px(h));
    };

    Picture1 = NewLabel(QStringLiteral("Picture1"));
    Picture2 = NewLabel(QStringLiteral("Picture2"));
    at(Picture1, 855, 780, 5895, 2325);
    at(Picture2, 855, 3885, 5895, 2325);
    for (int i = 0; i < 6; ++i) {
        Label3[size_t(i)] = NewLabel(QStringLiteral("Label3(%1)").arg(i));
        Label4[size_t(i)] = NewLabel(QStringLiteral("Label4(%1)").arg(i));
        // Under the decade lines of the curves' axis.
        static const double hz[] = {0.1, 1, 10, 100, 1000, 2000};
        // The last one starts at the right edge, clear of the one before.
        const bool last = i == 5;
        // The caption box is 480 twips wide, so starting 240 to the left centres it on its
        // frequency's position.
        const int x = 855 + int(FreqX(hz[i], 5895)) - (last ? 0 : 240);
        at(Label3[size_t(i)], x, 3240, 480, 240);
        at(Label4[size_t(i)], x, 6345, 480, 240);
        Label3[size_t(i)]->setAlignment(last ? Qt::AlignLeft : Qt::AlignHCenter);
        Label4[size_t(i)]->setAlignment(last ? Qt::AlignLeft : Qt::AlignHCenter);
    }
    for (int i = 0; i < 7; ++i) {
        Label15[size_t(i)] = NewLabel(QStringLiteral("Label15(%1)").arg(i));
        Label16[size_t(i)] = NewLabel(QStringLiteral("Label16(%1)").arg(i));
        // Seven captions stand a sixth of the picture height apart, top to bottom. The fourth (i =
        // 3) is at 780 + 1162 - 110 = 1832; the 110 puts the middle of the 240 high box close to
        // the grid line.
        at(Label15[size_t(i)], 60, 780 + 2325 * i / 6 - 110, 750, 240);
        at(Label16[size_t(i)], 60, 3885 + 2325 * i / 6 - 110, 750, 240);
        Label15[size_t(i)]->setAlignment(Qt::AlignRight);
        Label16[size_t(i)]->setAlignment(Qt::AlignRight);
    }
    QLabel* l17 = NewLabel(QStringLiteral("Label17"));
    at(l17, 855, 420, 1500, 230);
    at(NewLabel(QStringLiteral("Label18"), QStringLiteral("[dB]")), 120, 420, 700, 230);
    QLabel* l20 = NewLabel(QStringLiteral("Label20"));
    at(l20, 855, 3525, 1500, 230);
    at(NewLabel(QStringLiteral("Label21"), QStringLiteral("[deg]")), 120, 3525, 700, 230);
    at(NewLabel(QStringLiteral("Label12")), 2500, 420, 2400, 230);
    at(NewLabel(QStringLiteral("Label13")), 2500, 3525, 2400, 230);
    Label11 = NewLabel(QStringLiteral("Label11"));
    at(Label11, 5100, 420, 1650, 230);
    Label11->setStyleSheet(QStringLiteral("color: rgb(192,0,0); font-weight: bold"));

    for (int i = 0; i < 2; ++i) {
        Label1[size_t(i)] = NewLabel(QStringLiteral("Label1(%1)").arg(i));
        Label2[size_t(i)] = NewLabel(QStringLiteral("Label2(%1)").arg(i));
        at(Label1[size_t(i)], 120, 15 + 195 * i, 1200, 195);
        at(Label2[size_t(i)], 1350, 15 + 195 * i, 5400, 195);
    }

    // Settings tab.
    SSTab1 = new QTabBar(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(QString());
    SSTab1->addTab(QString());
    at(SSTab1, 6900, 480, 2800, 330);
    Picture4_0 = new QWidget(this);
    Picture4_0->setObjectName(QStringLiteral("Picture4(0)"));
    Picture4_1 = new QWidget(this);
    Picture4_1->setObjectName(QStringLiteral("Picture4(1)"));
    // Both pages fill the same rectangle. Init and TabClick show one and hide the other.
    at(Picture4_0, 6900, 810, 2800, 1800);
    at(Picture4_1, 6900, 810, 2800, 1800);
    auto inPage = [](QWidget* page, QWidget* w, int l, int t, int wd, int h) {
        w->setParent(page);
        w->setGeometry(Px(l), Px(t), Px(wd), Px(h));
    };
    for (int i = 0; i < 2; ++i) {
        Text1[size_t(i)] = NewBox(QStringLiteral("Text1(%1)").arg(i));
        inPage(Picture4_0, NewLabel(QStringLiteral("Label8(%1)").arg(i)), 60, 120 + 600 * i, 1200,
               270);
        inPage(Picture4_0, Text1[size_t(i)], 1300, 90 + 600 * i, 700, 300);
        inPage(Picture4_0, NewLabel(QStringLiteral("Label19(%1)").arg(i)), 2050, 120 + 600 * i, 700,
               270);
    }
    for (int i = 0; i < 3; ++i)
        inPage(Picture4_0, NewLabel(QStringLiteral("Label9(%1)").arg(i)), 60, 1080 + 230 * i, 2700,
               230);
    inPage(Picture4_0, NewLabel(QStringLiteral("Label22")), 60, 400, 2700, 200);
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)] = NewOption(QStringLiteral("Option1(%1)").arg(i));
        inPage(Picture4_1, Option1[size_t(i)], 60, 60 + 330 * i, 2600, 300);
        // clicked comes from the user's click and not from setChecked, so Init has to set
        // Label10's state itself.
        connect(Option1[size_t(i)], &QRadioButton::clicked, this,
                platform::Slot([this, i] { Label10->setEnabled(i == 1); }));
    }
    Label10 = NewLabel(QStringLiteral("Label10"));
    Label10->setWordWrap(true);
    inPage(Picture4_1, Label10, 60, 760, 2650, 700);

    Command1[0] = NewButton(QStringLiteral("Command1(0)"));
    at(Command1[0], 6900, 2700, 1300, 450);
    Command1[1] = NewButton(QStringLiteral("Command1(1)"));
    Command1[1]->hide(); // never shown; the screen calls it itself
    Command7 = NewButton(QStringLiteral("Command7"));
    at(Command7, 8350, 2700, 1350, 450);

    // Marker panel: headings, then one row per marker (caption, frequency
    // box, unit, gain value, phase value), then the inertia ratio.
    QWidget* p3 = new QWidget(this);
    p3->setObjectName(QStringLiteral("Picture3"));
    // Below the gain curve's frequency captions, which run past the curve's
    // right edge ("2kHz"); the controls under the panel follow it down.
    at(p3, 6900, 3250 + Down, 2800, 1550);
    static const int headX[] = {60, 820, 1650, 60};
    static const int headY[] = {40, 40, 40, 1290};
    static const int headW[] = {740, 810, 1140, 1100}; // each clear of the next
    for (int i = 0; i < 4; ++i)
        inPage(p3, NewLabel(QStringLiteral("Label5(%1)").arg(i)), headX[i], headY[i], headW[i],
               240);
    for (int i = 0; i < 4; ++i) {
        Label6[size_t(i)] = NewLabel(QStringLiteral("Label6(%1)").arg(i));
        Label7[size_t(i)] = NewLabel(QStringLiteral("Label7(%1)").arg(i));
    }
    Text4 = NewBox(QStringLiteral("Text4"));
    Text3 = NewBox(QStringLiteral("Text3"));
    // Two lines a marker: its gain above its phase, both under their
    // heading with room for the widest ("-100dB", "-1000deg"); the caption,
    // box and unit between the two lines.
    for (int m = 0; m < 2; ++m) {
        // The first marker uses Label6 with Text4, the second Label7 with Text3. MarkerEnter and
        // DrawBoth rely on this pairing, which runs against the order of the box numbers.
        auto& row = m == 0 ? Label6 : Label7;
        const int y = 300 + 500 * m;
        inPage(p3, row[0], 20, y + 120, 795, 240);
        inPage(p3, m == 0 ? Text4 : Text3, 820, y + 90, 520, 300);
        inPage(p3, row[1], 1360, y + 120, 280, 240);
        inPage(p3, row[2], 1650, y, 1120, 240);
        inPage(p3, row[3], 1650, y + 240, 1120, 240);
    }
    Label14 = NewLabel(QStringLiteral("Label14"));
    inPage(p3, Label14, 1400, 1290, 1300, 240);
    p3->setStyleSheet(QStringLiteral("QWidget#Picture3 { border: 1px solid gray; }"));

    Combo1 = NewCombo(QStringLiteral("Combo1"));
    Combo2 = NewCombo(QStringLiteral("Combo2"));
    Combo1->setEditable(true);
    Combo2->setEditable(true);
    at(Combo1, 6900, 4900 + Down, 800, 330);
    at(Combo2, 6900, 5300 + Down, 800, 330);
    // Index 0 is the up arrow and 1 the down arrow; Shift receives the same index. Command3 moves
    // the gain scale, Command4 the phase scale.
    for (int i = 0; i < 2; ++i) {
        Command3[size_t(i)] =
            NewButton(QStringLiteral("Command3(%1)").arg(i), i == 0 ? "\u25B2" : "\u25BC");
        Command4[size_t(i)] =
            NewButton(QStringLiteral("Command4(%1)").arg(i), i == 0 ? "\u25B2" : "\u25BC");
        at(Command3[size_t(i)], 7750 + 420 * i, 4900 + Down, 400, 330);
        at(Command4[size_t(i)], 7750 + 420 * i, 5300 + Down, 400, 330);
        connect(Command3[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Shift(true, i); }));
        connect(Command4[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Shift(false, i); }));
    }
    at(NewLabel(QStringLiteral("Label12b")), 8650, 4950 + Down, 1000, 270);
    Command5 = NewButton(QStringLiteral("Command5"));
    Command8 = NewButton(QStringLiteral("Command8"));
    at(Command5, 6900, 5690 + Down, 1350, 400); // clear of the phase curve's captions
    at(Command8, 8350, 5690 + Down, 1350, 400);
    for (int i = 0; i < 2; ++i) {
        Command2[size_t(i)] = NewButton(QStringLiteral("Command2(%1)").arg(i));
        // Below the frequency labels of the phase curve.
        at(Command2[size_t(i)], 6900 + 1450 * i, 6650, 1350, 450);
    }
    Command6 = NewButton(QStringLiteral("Command6"));
    at(Command6, 8350, 7300, 1350, 450);

    connect(Command1[0], &QPushButton::clicked, this, platform::Slot([this] { Start(); }));
    connect(Command5, &QPushButton::clicked, this, platform::Slot([this] { ScaleFit(); }));
    connect(Command8, &QPushButton::clicked, this, platform::Slot([this] { Redraw(); }));
    connect(Command7, &QPushButton::clicked, this,
            platform::Slot([] { sslink::FormShow(QStringLiteral("nfset_frm")); }));
    connect(Command2[0], &QPushButton::clicked, this, platform::Slot([] {
                // Only a measured result sets the flag; with a result read from a file the
                // simulation opens without it being set here.
                if (Sys().AnaMeasFlag == 1)
                    Sys().SimFromAna = 1;
                sslink::FormShow(QStringLiteral("msimu_frm"));
            }));
    connect(Command2[1], &QPushButton::clicked, this,
            platform::Slot([] { mainwin::MenuDispatch(8, 1); }));
    connect(Command6, &QPushButton::clicked, this, platform::Slot([this] {
                // ScreenReady goes to 0 before the unload, so TabClick does nothing from here on
                // and a later Form_Activate would start with empty pictures. The file path is
                // cleared only on this way out, not in closeEvent.
                ScreenReady = 0;
                Sys().UserFilePath.clear();
                platform::WindowUnload(this);
            }));
    // The gain division is applied at each change of the text, typing included. Code that sets
    // this box itself must block its signals, as Init and ScaleFit do.
    connect(Combo1, &QComboBox::currentTextChanged, this,
            platform::Slot([this] { ComboGainApply(); }));
    // Picking from the list changes the text before activated arrives. The flag is normally still
    // 0 at that moment, so the text change is passed over and the choice is applied here.
    connect(Combo2, &QComboBox::activated, this, platform::Slot([this] {
                PhaseUserChg = 1;
                ComboPhaseApply();
            }));
    // A changed text counts only after a key press in the box, which Form_KeyDown notes in
    // PhaseUserChg, or after a pick from the list.
    connect(Combo2, &QComboBox::currentTextChanged, this, platform::Slot([this] {
                if (PhaseUserChg == 1)
                    ComboPhaseApply();
            }));
    connect(SSTab1, &QTabBar::tabBarClicked, this, platform::Slot([this](int i) { TabClick(i); }));
    Combo2->installEventFilter(this);
    Text3->installEventFilter(this);
    Text4->installEventFilter(this);
    Text1[0]->installEventFilter(this);
    Text1[1]->installEventFilter(this);
}

// Prepares the texts, pictures and start values each time the screen is loaded. It returns false
// only when the texts cannot be loaded. An exception is reported and the result is still true, so
// the screen may then open partly filled. AnaMeasFlag is left as it is, so a measured result
// outlives the screen.
bool macana_frm::Form_Load() {
    sslink::SysState& s = Sys();
    s.AnaFileFlag = 0;
    IdRead = 0;
    s.AnaShownFlag = 0;
    Ana().AnaAltFlag = 0;
    try {
        sslink::SetFormFont(this, 9);
        // The analyser's rows; the older types have none (they never get
        // past the parameter-block check).
        if (s.AmpType >= 10 && s.AmpType <= 15) {
            std::vector<QByteArray> rows;
            // At most six rows are kept, whatever the read returns. Start hands row 5 to the start
            // sequence, so for other amplifier types that row keeps its earlier content.
            sslink::CmdGroupRead("49", 6, sslink::CmdGroupReq::Rows(), rows);
            for (size_t i = 0; i < rows.size() && i < 6; ++i)
                CmdRows[i] = rows[i];
        }
        // The T(n) calls below read from the texts loaded here, so this has to come first.
        if (!LoadTexts("5301", "54"))
            return false;
        setWindowTitle(T(1));
        Label1[0]->setText(T(2));
        Label1[1]->setText(T(3));
        SSTab1->setTabText(0, T(4));
        SSTab1->setTabText(1, T(5));
        // The order of the names is the order of the texts: entry 0 takes text 6 and entry 7 takes
        // text 13. A new name in the middle would shift the texts after it.
        const char* names[] = {"Label8(0)", "Label8(1)",  "Label9(0)",  "Label9(1)",
                               "Label9(2)", "Option1(0)", "Option1(1)", "Label10"};
        for (int i = 0; i < 8; ++i) {
            // Each name is tried as a label first and then as an option button; one that is
            // neither is passed over.
            if (QLabel* l = L(QLatin1String(names[i])))
                l->setText(T(6 + i));
            else if (auto* o = C<QRadioButton>(QLatin1String(names[i])))
                o->setText(T(6 + i));
        }
        for (int i = 0; i < 4; ++i)
            L(QStringLiteral("Label5(%1)").arg(i))->setText(T(21 + i));
        Label6[0]->setText(T(25));
        Label7[0]->setText(T(26));
        Command5->setText(T(27));
        Command2[0]->setText(T(28));
        Command2[1]->setText(T(29));
        L(QStringLiteral("Label12"))->setText(T(30));
        L(QStringLiteral("Label13"))->setText(T(31));
        L(QStringLiteral("Label19(0)"))->setText(T(32));
        L(QStringLiteral("Label19(1)"))->setText(T(33));
        L(QStringLiteral("Label17"))->setText(T(34));
        L(QStringLiteral("Label20"))->setText(T(35));
        Command8->setText(T(36));
        L(QStringLiteral("Label22"))->setText(T(37));
        Label6[1]->setText(T(38));
        Label7[1]->setText(T(38));
        Label11->setText(T(40));
        Command6->setText(s.BtnText[3]);
        const QString dir = sslink::Link().SysPath;
        // The button shows the picture when the bitmap loads and its text otherwise, so a missing
        // file still leaves a usable button.
        const QPixmap start(dir + QStringLiteral("/18b01of.bmp"));
        if (!start.isNull())
            Command1[0]->setIcon(start);
        Command1[0]->setText(start.isNull() ? T(39) : QString());
        Command1[0]->setIconSize(Command1[0]->size() - QSize(8, 8));
        const QPixmap flt(dir + QStringLiteral("/Machinefltof.BMP"));
        if (!flt.isNull())
            Command7->setIcon(flt);
        Command7->setText(flt.isNull() ? T(14) : QString());
        Command7->setIconSize(Command7->size() - QSize(8, 8));
        // Init comes before the lines that hide controls. The identification caption then stays
        // hidden until IdShow or Start has a name for it.
        Init();
        Label1[1]->hide();
        GraphItemEnable(false);
        // These types have no gain search button: 11, 13, and 15 with variant 1.
        if (s.AmpType == 11 || s.AmpType == 13 || (s.AmpType == 15 && s.ModelVariant == 1))
            Command2[1]->hide();
        KeyPreview();
    } catch (const std::exception& e) {
        tuning::ReportErrText(e);
        QApplication::restoreOverrideCursor();
    }
    return true;
}

// Puts the inputs, captions, scales and analyser settings back to their start values. The flags
// that say whether a result is held are not touched here.
void macana_frm::Init() {
    Label11->hide();
    SSTab1->setCurrentIndex(0);
    tabPage_ = 0;
    Picture4_0->raise();
    Picture4_0->show();
    Picture4_1->hide();
    Option1[0]->setChecked(true);
    Label10->setEnabled(false);
    Text1[0]->setText(QStringLiteral("50"));
    Text1[1]->setText(QStringLiteral("10"));
    Text3->clear();
    Text4->clear();
    // The ratio belongs to the result the reset clears.
    Label14->clear();
    const QStringList freq = {QStringLiteral("0.1"), "1", "10", "100", "1000", "2kHz"};
    for (int i = 0; i < 6; ++i) {
        Label3[size_t(i)]->setText(freq[i]);
        Label4[size_t(i)]->setText(freq[i]);
    }
    for (int i = 0; i < 7; ++i) {
        // The gain captions run 80, 60, 40, 20, 0, -20, -40 and the phase captions 135, 90, 45, 0,
        // -45, -90, -135. They must agree with the divisions set below and the zero lines set in
        // Form_Activate.
        Label15[size_t(i)]->setText(Num(80 - 20 * i));
        Label16[size_t(i)]->setText(Num(135 - 45 * i));
    }
    {
        // Without the blockers, clearing and filling the boxes would run ComboGainApply on
        // half-filled content, with its range check and message.
        const QSignalBlocker b1(Combo1), b2(Combo2);
        Combo1->clear();
        Combo1->addItems({"60", "40", "20", "10", " 5"});
        Combo1->setEditText(QStringLiteral("20"));
        Combo2->clear();
        Combo2->addItems({"180", "120", " 90", " 60", " 45", " 30"});
        Combo2->setEditText(QStringLiteral("45"));
    }
    // The same divisions as the texts just put in the boxes, which the blocked signals could not
    // pass on.
    AnaScale().AnaGainDiv = 20;
    AnaScale().AnaPhaseDiv = 45;
    AnaSettingsReset();
}

// A result counts as held whether it was measured or read from a file. Redraw, ScaleFit, Shift,
// the combo boxes and the marker entry all depend on this test.
bool macana_frm::ResultHeld() const {
    return Sys().AnaMeasFlag == 1 || Sys().AnaFileFlag == 1;
}

void macana_frm::ShowPictures() {
    // fromImage makes a copy, so drawing in Pic1 or Pic2 is not seen until this has run again.
    Picture1->setPixmap(QPixmap::fromImage(Pic1.Image()));
    Picture2->setPixmap(QPixmap::fromImage(Pic2.Image()));
}

// Draws both curves from the current scales and refreshes the marker panel. Code that changes a
// scale or a marker stores the new value first and then calls this. The grid comes before the
// curve in each picture.
void macana_frm::DrawBoth() {
    AnaScaleState& sc = AnaScale();
    MarkerTexts t;
    GainGridDraw(Pic1);
    GainPlot(Pic1, sc.AnaGainZero, sc.AnaGainDiv, t);
    PhaseGridDraw(Pic2);
    MarkerTexts t2;
    // The phase plot is handed the gain picture as well, so it runs after the gain grid and curve
    // have been drawn.
    PhasePlot(Pic2, Pic1, sc.AnaPhaseZero, sc.AnaPhaseDiv, t2);
    // The curves write the marker texts in their own format.
    Text4->setText(t.Freq1);
    // Both frequencies are taken from the gain plot's texts; the phase plot supplies only its two
    // values.
    Text3->setText(t.Freq2);
    Label6[2]->setText(t.Value1);
    Label7[2]->setText(t.Value2);
    Label6[3]->setText(t2.Value1);
    Label7[3]->setText(t2.Value2);
    ShowPictures();
}

// The first activation after a load lays out empty pictures; later ones show the result held.
// ScreenReady tells the two apart.
void macana_frm::Form_Activate() {
    if (Ana().AnaAltFlag == 0)
        Label11->hide();
    AnaScaleState& sc = AnaScale();
    if (ScreenReady == 0) {
        const int h = Pic1.H();
        sc.AnaGainDiv = 20;
        // Zero lies where the start captions say 0: the gain's fifth caption, 4/6 down (155 * 4 /
        // 6 gives 103), and the phase's fourth, half way down (77.5 gives 78).
        sc.AnaGainZero = Even(h * 4.0 / 6);
        sc.AnaPhaseDiv = 45;
        sc.AnaPhaseZero = Even(h * 3.0 / 6);
        GainGridDraw(Pic1);
        PhaseGridDraw(Pic2);
        ShowPictures();
        Text3->clear();
        Text4->clear();
        // The marker boxes stay off until ResultShow finds a result. CompositeToggle reads Text3's
        // state as the sign that there is one.
        Text3->setEnabled(false);
        Text4->setEnabled(false);
        ScreenReady = 1;
    } else {
        ResultShow();
    }
    // Done on both paths, because a measurement may have begun or ended while another window was
    // active.
    BusyControls(AnaMeasuring());
}

// The result held, measured or read from a file, drawn with its markers.
void macana_frm::ResultShow() {
    const sslink::SysState& s = Sys();
    // A first gain sample of 0 is taken as no measured data, even with the flag set.
    const bool measured = s.AnaMagd[0] != 0 && s.AnaMeasFlag == 1;
    if (measured) {
        // This drawing does not depend on AnaShownFlag, whereas Redraw below does nothing while
        // that flag is 0. A result from a file is drawn through Redraw alone.
        DrawBoth();
        Command1[1]->setEnabled(true);
    }
    if (measured || s.AnaFileFlag == 1) {
        Text3->setEnabled(true);
        Text4->setEnabled(true);
        Redraw();
    }
}

// Shows a fresh measurement on a screen that has just been loaded. Both flags are set before
// ResultShow: AnaShownFlag because Redraw returns without it, ScreenReady so that a later
// Form_Activate does not clear the pictures.
void macana_frm::MeasuredShow() {
    AnaDataSet(AnaMainSet());
    Sys().AnaShownFlag = 1;
    ScreenReady = 1;
    RatioShow();
    ResultShow();
}

void macana_frm::IdShow(const QString& name) {
    Label2[1]->setText(name);
    Label1[1]->show();
    // From now on TabClick does not ask the amplifier for its identification again.
    IdRead = 1;
}

// Brings the screen up after a measurement. If it was open already it is only shown; if it had
// been closed, the new one gets the result and the identification line back.
void AnaScreenAgain(bool measured) {
    // Has to be asked before FormShow, which loads the screen and would make the answer true each
    // time.
    const bool open = platform::WindowLoaded(QStringLiteral("macana_frm"));
    // The stored name is taken and emptied in one step, so it serves one return only, even when
    // the screen turns out to be open.
    const QString id = std::exchange(Ana().AnaScreenId, QString());
    auto* screen = qobject_cast<macana_frm*>(sslink::FormShow(QStringLiteral("macana_frm")));
    if (!screen || open)
        return;
    if (measured)
        screen->MeasuredShow();
    // The load has hidden the line the closed screen showed: the same
    // amplifier is on the line.
    if (!id.isEmpty())
        screen->IdShow(id);
}

void macana_frm::Form_Deactivate() {
    sslink::FileMenuEnable(0);
}

// A measurement counts as going on while the start sequence runs or while one of the three windows
// is loaded, even if that window is only waiting for the user. The start, the identification read
// and the composite switch all hold back on this answer.
bool AnaMeasuring() {
    if (auto* s = qobject_cast<macana_frm*>(platform::WindowFind(QStringLiteral("macana_frm"))))
        if (s->StartRunning())
            return true;
    for (const char* name : {"manaope_frm", "manamsg_frm", "manadat_frm"})
        if (platform::WindowLoaded(QLatin1String(name)))
            return true;
    return false;
}

void AnaScreenRefresh() {
    // The refresh runs from the event loop, after the caller has returned, so it sees the windows
    // as they are then. The screen is looked up at that time too; if it has closed meanwhile,
    // nothing happens.
    QTimer::singleShot(0, qApp, platform::Slot([] {
                           if (auto* s = qobject_cast<macana_frm*>(
                                   platform::WindowFind(QStringLiteral("macana_frm"))))
                               s->BusyRefresh();
                       }));
}

bool macana_frm::IsActiveChild() const {
    QMdiArea* area = sslink::MainMenus().Area;
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    // With no area or no active window the answer is false.
    return sub && sub->widget() == this;
}

void macana_frm::BusyControls(bool busy) {
    // The start, the windows that read from the amplifier (simulation, gain
    // search, filter page): no second exchange beside the measurement's.
    for (QWidget* w : {static_cast<QWidget*>(Command1[0]), static_cast<QWidget*>(Command2[0]),
                       static_cast<QWidget*>(Command2[1]), static_cast<QWidget*>(Command7)})
        w->setEnabled(!busy);
    // The File items read over, or save, the data being measured.
    if (IsActiveChild())
        sslink::FileMenuEnable(busy ? 0 : 1);
}

void macana_frm::BusyRefresh() {
    BusyControls(AnaMeasuring());
}

// Shows the load inertia as a multiple of the motor's, from the total: 3.5 over 1 gives 2.5.
// Values below 1 are shown as 0.0, so a total of 1.8 over 1 does not show 0.8. A zero motor
// inertia or a result that is not finite empties the label.
void macana_frm::RatioShow() {
    const AnaState& a = Ana();
    double r = a.AnaJm != 0 ? a.AnaJe / a.AnaJm - 1 : 0;
    if (a.AnaJm == 0 || !std::isfinite(r)) {
        Label14->clear();
        return;
    }
    if (r < 1)
        r = 0;
    // The unit in the interface's language: the screen's text 41.
    Label14->setText(QString::number(r, 'f', 1) + QLatin1Char(' ') + T(41));
}

// Silent while nothing has been shown yet; the message comes only when a picture was shown and its
// result is no longer held.
void macana_frm::Redraw() {
    if (Sys().AnaShownFlag == 0)
        return;
    if (!ResultHeld()) {
        sslink::MsgShow("0113", QString(), 0);
        return;
    }
    DrawBoth();
}

// Rescales the gain axis around its middle caption. With 20 in the middle and d = 10 the captions
// become 50, 40, 30, 20, 10, 0, -10, and the zero line is 155 * 20 / 60 + 77.5 = 129.2, rounded to
// 129, level with the caption 0.
void macana_frm::RelabelGain(int d) {
    const double mid = Label15[3]->text().toDouble();
    // Both loops work outwards from the middle, because each caption is computed from the
    // neighbour just written.
    for (int i = 2; i >= 0; --i)
        Label15[size_t(i)]->setText(Num(Label15[size_t(i + 1)]->text().toDouble() + d));
    for (int i = 4; i <= 6; ++i)
        Label15[size_t(i)]->setText(Num(Label15[size_t(i - 1)]->text().toDouble() - d));
    const int h = Pic1.H();
    AnaScale().AnaGainZero = Even(h * std::trunc(mid) / (6.0 * d) + h / 2.0);
}

// Takes the division from the gain box. The text is checked before the result is looked for, so a
// wrong entry brings the message even with nothing drawn. A valid entry without a result changes
// neither scale nor captions.
void macana_frm::ComboGainApply() {
    const QString t = Combo1->currentText().trimmed();
    if (sslink::ChkNumRange(t, 1, 9999) != 0) {
        sslink::MsgShow("0014", QString(), 48);
        Combo1->lineEdit()->selectAll();
        Combo1->setFocus();
        return;
    }
    if (Sys().AnaShownFlag == 0 || ScreenReady != 1 || !ResultHeld())
        return;
    const int d = t.toInt();
    AnaScale().AnaGainDiv = d;
    // The division and the new zero line are both stored before DrawBoth reads them.
    RelabelGain(d);
    DrawBoth();
}

// Works like ComboGainApply, but puts 0 back in the middle instead of keeping the caption there:
// 90 gives 270, 180, 90, 0, -90, -180, -270. An earlier shift of the phase scale is lost by this.
void macana_frm::ComboPhaseApply() {
    const QString t = Combo2->currentText().trimmed();
    if (sslink::ChkNumRange(t, 1, 9999) != 0) {
        sslink::MsgShow("0014", QString(), 48);
        Combo2->lineEdit()->selectAll();
        Combo2->setFocus();
        return;
    }
    if (Sys().AnaShownFlag == 0 || ScreenReady != 1 || !ResultHeld())
        return;
    const int d = t.toInt();
    AnaScale().AnaPhaseDiv = d;
    Label16[3]->setText(QStringLiteral("0"));
    for (int i = 2; i >= 0; --i)
        Label16[size_t(i)]->setText(Num(Label16[size_t(i + 1)]->text().toDouble() + d));
    for (int i = 4; i <= 6; ++i)
        Label16[size_t(i)]->setText(Num(Label16[size_t(i - 1)]->text().toDouble() - d));
    AnaScale().AnaPhaseZero = Even(Pic2.H() / 2.0);
    DrawBoth();
    // Cleared only once an entry has been applied. After a refused one the flag stays set, so the
    // corrected text is still taken as the user's.
    PhaseUserChg = 0;
}

// Moves the visible range by one division and keeps the division itself. From the start gain
// scale, index 0 gives captions 60 to -60 and moves zero from 103 to 77; index 1 gives 100 to -20
// and moves it to 129.
void macana_frm::Shift(bool gain, int index) {
    if (Sys().AnaShownFlag == 0 || !ResultHeld())
        return;
    auto& labels = gain ? Label15 : Label16;
    AnaScaleState& sc = AnaScale();
    const int d = gain ? sc.AnaGainDiv : sc.AnaPhaseDiv;
    // A reference, so the new zero line lands directly in the shared scale that DrawBoth reads.
    double& zero = gain ? sc.AnaGainZero : sc.AnaPhaseZero;
    const int h = gain ? Pic1.H() : Pic2.H();
    if (index == 0) {
        // Copied from the top down, so that each caption is read before it is overwritten. The
        // last one still holds its old value, from which the new one is made.
        for (int i = 0; i <= 5; ++i)
            labels[size_t(i)]->setText(labels[size_t(i + 1)]->text());
        labels[6]->setText(Num(labels[6]->text().toDouble() - d));
        zero = Even(zero - h / 6.0);
    } else {
        // The same in the other direction: copied from the bottom up, with the top caption left to
        // be renewed.
        for (int i = 5; i >= 0; --i)
            labels[size_t(i + 1)]->setText(labels[size_t(i)]->text());
        labels[0]->setText(Num(labels[0]->text().toDouble() + d));
        zero = Even(h / 6.0 + zero);
    }
    DrawBoth();
}

// Chooses division and position for both pictures so that the curves fit. A gain from -50 to 25
// spans 75, which is below 120 and gives 20 a division. The bottom becomes -60 and the captions
// run from 60 down to -60.
void macana_frm::ScaleFit() {
    if (Sys().AnaShownFlag == 0)
        return;
    if (!ResultHeld()) {
        sslink::MsgShow("0113", QString(), 0);
        return;
    }
    AnaScaleState& sc = AnaScale();
    // Each gain limit is six times its division, the full height. Each phase limit below is five
    // times its division, which leaves one division spare. Limits and divisions pair up by
    // position, and the limits must rise, since the first one above the range wins.
    static const int gainLim[] = {30, 60, 120, 240, 360, 480, 600};
    static const int gainDiv[] = {5, 10, 20, 40, 60, 80, 100};
    static const int phLim[] = {150,  225,  300,  450,  600,  675,  750,  900,  1050,
                                1125, 1200, 1350, 1500, 1575, 1800, 1950, 2025, 2100};
    static const int phDiv[] = {30,  45,  60,  90,  120, 135, 150, 180, 210,
                                225, 240, 270, 300, 315, 360, 390, 405, 420};
    for (int pic = 0; pic < 2; ++pic) {
        const bool gain = pic == 0;
        const double mx = gain ? sc.AnaGainMax : sc.AnaPhaseMax;
        const double mn = gain ? sc.AnaGainMin : sc.AnaPhaseMin;
        const double r = Even(mx - mn);
        // When the range reaches the last limit or goes beyond it, no entry matches and the
        // division in use stays.
        int& div = gain ? sc.AnaGainDiv : sc.AnaPhaseDiv;
        const int* lim = gain ? gainLim : phLim;
        const int* dv = gain ? gainDiv : phDiv;
        const int n = gain ? 7 : 18;
        for (int i = 0; i < n; ++i)
            if (r < lim[i]) {
                div = dv[i];
                break;
            }
        const int d = div;
        double b = 0;
        // Below zero the bottom is a multiple of the division strictly under the minimum: with 20
        // a division, -50 gives -60, and -40 also gives -60.
        if (mn < 0) {
            b = -d;
            while (!(b < mn))
                b -= d;
        } else if (mx >= 0) {
            b = 0;
            // From zero up the bottom is the highest multiple not above the minimum: with 20 a
            // division, 45 gives 40.
            while (b + d <= mn)
                b += d;
        } else {
            // Reached when neither the minimum is below zero nor the maximum at or above it, for
            // instance when both are not a number. Nothing is redrawn then.
            return;
        }
        // The zero line is counted from the picture's lower edge: a bottom of -60 at 20 a division
        // puts it three sixths above that edge, at 77.5 before rounding.
        const int h = gain ? Pic1.H() : Pic2.H();
        (gain ? sc.AnaGainZero : sc.AnaPhaseZero) = Even(h / 6.0 * (b / d) + h);
        auto& labels = gain ? Label15 : Label16;
        labels[6]->setText(Num(b));
        // Filled from the bottom up, each caption one division above the one just written.
        for (int i = 5; i >= 0; --i)
            labels[size_t(i)]->setText(Num(labels[size_t(i + 1)]->text().toDouble() + d));
        QComboBox* c = gain ? Combo1 : Combo2;
        // Without the blocker the new text would run ComboGainApply, which would rescale around
        // the middle caption and draw before the phase had been fitted.
        const QSignalBlocker block(c);
        c->setEditText(QString::number(d));
    }
    DrawBoth();
}

// Takes a marker frequency typed by the user; second selects Text3 and the second marker. It needs
// a result held and valid settings, and otherwise leaves the marker where it was.
void macana_frm::MarkerEnter(bool second) {
    if (!ResultHeld())
        return;
    if (!SettingsOk())
        return;
    // The leading number of the text.
    const QString t = (second ? Text3 : Text4)->text().trimmed();
    // The box may hold more than the number, so reading stops at the first character that cannot
    // belong to it: "100Hz" gives 100. A text without a leading number gives 0, which the range
    // check refuses.
    int n = 0;
    while (n < t.size() &&
           (t[n].isDigit() || t[n] == '.' || (n == 0 && (t[n] == '-' || t[n] == '+'))))
        ++n;
    const double v = t.left(n).toDouble();
    // The same span as the frequency axis, 0.1 to 2000. The accepted value is stored as an angular
    // frequency: 100 becomes about 628.3.
    if (v < 0.1 || v > 2000) {
        sslink::MsgShow("0014", QString(), 0);
        return;
    }
    (second ? Ana().AnaWz1 : Ana().AnaWp1) = v * kTwoPi;
    // The drawing also writes the marker boxes anew, so the typed text is replaced by the plot's
    // own format.
    DrawBoth();
}

// Runs the start sequence's own input check on the two settings without starting anything. On a
// fault the box at issue is selected for retyping, and a negative SelectedField means that none is
// named.
bool macana_frm::SettingsOk() {
    StartSeqUi ui;
    ui.Text1 = {Text1[0]->text(), Text1[1]->text()};
    if (seq_.InputChk(ui) == 0)
        return true;
    if (ui.SelectedField >= 0) {
        Text1[size_t(ui.SelectedField)]->selectAll();
        Text1[size_t(ui.SelectedField)]->setFocus();
    }
    return false;
}

void macana_frm::TabClick(int page) {
    // The signal also comes for a click on the tab already open, so the page is compared with the
    // one remembered.
    if (ScreenReady == 0 || page == tabPage_)
        return;
    // Not beside a measurement's requests: a later click reads it.
    if (IdRead == 0 && !AnaMeasuring()) {
        // Done once for each load, at the first change of page that finds no measurement going on.
        // When the reply fails its check IdRead stays 0, and the next change of page asks again.
        sslink::SendCmd("1F", "80");
        const QByteArray r = sslink::RecvReply(13);
        if (sslink::ChkReply(QString(), r) == 0) {
            // Eight hex digits make four characters: "41423132" gives "AB12".
            const QString id = QString::fromLatin1(r.mid(2, 8));
            QString name;
            for (int k = 0; k < 4; ++k)
                name += QChar::fromLatin1(char(id.mid(2 * k, 2).toInt(nullptr, 16)));
            IdShow(name);
        }
    }
    tabPage_ = page;
    Picture4_1->setVisible(page == 1);
    Picture4_0->setVisible(page == 0);
    // The note belongs to the second mode, so it is dimmed again while the first is chosen.
    if (page == 0 && Option1[0]->isChecked())
        Label10->setEnabled(false);
}

// Switches between the plain and the composite data. It needs the marker boxes enabled, thus a
// result shown, and an empty Label2(0).
void macana_frm::CompositeToggle() {
    if (!Text3->isEnabled() || !Label2[0]->text().isEmpty())
        return;
    // The switch copies a whole set over the samples a measurement fills.
    if (AnaMeasuring())
        return;
    // The label is also the memory of which set is in use: visible means composite.
    if (Label11->isVisible()) {
        Label11->hide();
        AnaComposite(false);
    } else {
        // If the composite set cannot be put in place, the label and the pictures stay as they
        // were.
        if (!AnaComposite(true))
            return;
        Label11->show();
    }
    Redraw();
}

// Returns true for a key dealt with here. Enter has a meaning only in the marker and settings
// boxes.
bool macana_frm::Form_KeyDown(QKeyEvent* e) {
    if (IsHiddenKey(e)) {
        CompositeToggle();
        return true;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
        if (QApplication::focusWidget() == Combo2->lineEdit() ||
            QApplication::focusWidget() == Combo2)
            PhaseUserChg = 1;
        return false;
    }
    QWidget* f = QApplication::focusWidget();
    if (f == Text3 || f == Text4) {
        MarkerEnter(f == Text3);
        return true;
    }
    if (f == Text1[0] || f == Text1[1]) {
        // Enter only checks the settings; the start reads them from the boxes later.
        SettingsOk();
        return true;
    }
    return false;
}

// Runs the start sequence and acts on its outcome. The sequence waits for the amplifier, so other
// events are handled in between: the screen may be destroyed or asked to close before Run returns.
void macana_frm::Start() {
    // One start at a time, and none beside a measurement.
    if (AnaMeasuring())
        return;
    // Comes before Run, so that the buttons are already off during its waits.
    BusyControls(true);
    StartSeqUi ui;
    ui.Text1 = {Text1[0]->text(), Text1[1]->text()};
    ui.Option1 = Option1[1]->isChecked() ? 1 : 0;
    ui.IdRead = IdRead;
    // Becomes null if the screen is destroyed during the sequence; after that no member may be
    // touched.
    QPointer<macana_frm> self(this);
    const AnaStartSeq::Result res = seq_.Run(ui, CmdRows[5]);
    if (!self)
        return;
    // Set by closeEvent when the program's end met the running sequence. The exit, held up there,
    // is taken up again here.
    if (exitReq_) {
        // The end of the program waited for the sequence: no confirmation,
        // and what a finished sequence changed goes back as on a stop.
        exitReq_ = false;
        if (res == AnaStartSeq::Result::Confirm)
            seq_.Restore();
        sslink::MainExitResume();
        return;
    }
    // The sequence may have read the identification itself. It is taken over only if the screen
    // has none yet, and TabClick then need not ask.
    if (ui.IdRead == 1 && IdRead == 0) {
        IdRead = 1;
        Label2[1]->setText(ui.Label2_1);
        Label1[1]->setVisible(ui.Label1_1Visible);
    }
    if (ui.SelectedField >= 0) {
        Text1[size_t(ui.SelectedField)]->selectAll();
        Text1[size_t(ui.SelectedField)]->setFocus();
    }
    switch (res) {
    case AnaStartSeq::Result::CloseScreen:
        // Returns at once, because the object may be gone after the unload.
        platform::WindowUnload(this);
        return;
    case AnaStartSeq::Result::Confirm:
        sslink::FormShow(QStringLiteral("manaope_frm"));
        break;
    default:
        break;
    }
    // Showing the confirmation window may have closed this screen, so the pointer is tested again.
    // The refresh keeps the buttons off while that window is loaded and turns them on after a
    // stop.
    if (self)
        BusyRefresh();
}

// Refuses to close while the start sequence runs. Otherwise it gives back the menu state and notes
// what AnaScreenAgain needs to rebuild the screen.
void macana_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // A start sequence still waiting for the amplifier keeps the screen
        // until it is over; the end of the program goes on once it has finished.
        if (seq_.Running()) {
            // Once set, the request stays until Start has seen it, even if a further close event
            // arrives during the wait.
            exitReq_ = exitReq_ || sslink::MainExiting();
            e->ignore();
            // An ordinary close is tried again after the waits. When the program is ending Start
            // resumes the exit instead, so no second close is queued here.
            if (!exitReq_)
                platform::AfterWaits(this, [this] { close(); });
            return;
        }
        // The sequence is over at this point, so the AnaMeasuring call below can be true only
        // through one of the three measurement windows.
        GraphItemEnable(true);
        Sys().AnaShownFlag = 0;
        sslink::FileMenuEnable(0);
        // Closed while a measurement goes on, the screen comes back when it
        // ends, with its identification line.
        Ana().AnaScreenId = AnaMeasuring() && IdRead == 1 ? Label2[1]->text() : QString();
        // The base class comes last, after the labels have been read and the shared flags set.
        tuning::TunForm::closeEvent(e);
    });
}

} // namespace analyser
