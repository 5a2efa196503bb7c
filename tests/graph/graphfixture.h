#pragma once
// The graph window on a fresh system-folder copy against the simulated
// amplifier, in the program wired as it starts (the main window, its table
// of windows and its menus): opened from the Monitor menu's item and
// activated by the main window, its settings made through the channel and
// trigger dialogs, list entries chosen from their pop-up lists, then run;
// the test reads back what the amplifier was sent.
#include "graph/graph2.h"
#include "graph/graphdlgs.h"
#include "graph/graphfile.h"
#include "graph/graphstate.h"
#include "graph/picturebox.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "linkfixture.h"
#include "mainwin/dispatch.h"
#include "mainwin/main_forms.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/program.h"
#include "picklist.h"
#include "platform/windows.h"
#include "programfixture.h"
#include "scripteddialog.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"
#include "typing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <ostream>
#include <utility>
#include <vector>

#include "qstringprint.h"

namespace graphtest {

// The trigger as its dialog sets it: source (-1 none), edge, position
// and, for an analog source, the level typed.
struct Trigger {
    int src = -1;
    bool up = true;
    int pos = 10;
    QString level = QStringLiteral("0");
    int station = -1; // the multi-axis types: the trigger's axis
};

class GraphFixture : public testsupport::LinkFixture {
  protected:
    void TearDown() override {
        qDeleteAll(scripts_.children()); // dialog scripts that found no dialog
        testsupport::CloseWindows();
        if (win)
            delete win.data();
        sslink::FormTableReset();
        sslink::MainMenus().Reset();
        mainwin::MainWinHooksGet().Reset();
        graph::Graph().Reset();
        graph::Hooks().Reset();
        testsupport::LinkFixture::TearDown();
    }

    // The link on a simulator of `type` (types 12 and 13: stations 0 to 3 on
    // one line) and the shared state of a started program.
    void Start(int type, std::vector<int> stations = {0}, std::vector<int> axes = {}) {
        sim::AmpOptions o;
        o.ampType = type;
        o.axes = axes;
        if (type == 12 || type == 13) {
            o.stationMode = true;
            o.stations = stations.size() > 1 ? stations : std::vector<int>{0, 1, 2, 3};
        }
        // Fast clocks: the link's waits (a silent amplifier costs a tenth of
        // a second per character, so a loaded machine still answers in
        // time), and the amplifier's own (its motor and sampling periods).
        o.timeScale = 20;
        StartLink(o, 20.0);
        sslink::Sys().Reset();
        sslink::Sys().AmpType = type;
        sslink::Link().SysPath = folder.Path();
        sslink::Sys().DispTextFile = QStringLiteral("disp%1.dat").arg(type, 2, 10, QChar('0'));
        sslink::Sys().BtnText = {QString(), "OK", "Cancel", "Close"};
        testsupport::CopyFiles(QDir(QStringLiteral(SERVOSTAT_SYSDATA_DIR)), {"*.bmp"},
                               QDir(folder.Path()));
        // Input signals: "SON" bit 0, "ZSP" bit 10; output "INP" bit 3.
        folder.Write("sigin.dat", "SON 00\r\nZSP 10\r\n");
        folder.Write("sigout.dat", "    05\r\nINP 03\r\n");
        graph::Graph().Reset();
        // The program as it starts: the type's texts and parameter tables,
        // the table of windows, the menus' dispatch and the main window.
        sslink::SysState& s = sslink::Sys();
        sslink::ReadSharedTexts(folder.Path() + s.DispTextFile, type);
        sslink::IdxLookupAll(folder.Path(), type, 0, 0, true);
        // The multi-axis types at servo station 1, as the station window
        // leaves it (the graph's item is off at the unit).
        if (type == 12 || type == 13) {
            s.UnitStaNo = QStringLiteral("00");
            s.StaLineNo = 1;
            s.StafixLine = "00 00 01 01 00 00";
            folder.Write("stafix.dat", "00 00 01 01 00 00\r\n00\r\n");
        }
        mainwin::RegisterFeatureForms();
        mainwin::InstallDispatch();
        mainwin::MainWinHooksGet().EndProgram = [] {};
        mainwin::ShowMain();
        main = mainwin::MainForm();
        ASSERT_TRUE(main);
        // The signal files of the test (the main window's load names the
        // type's own).
        s.DifMapFile = QStringLiteral("sigin.dat");
        s.DofMapFile = QStringLiteral("sigout.dat");
        Amp().ClearLog();
        boxes.shown.clear();
    }

    // The graph window opened from the Monitor menu's item as a click does
    // (a disabled item fails); nullptr when it did not stay open.
    graph::graph2_frm* Open() {
        EXPECT_TRUE(testsupport::ChooseMenuItem(3, 3)) << "the graph's menu item is off";
        win = qobject_cast<graph::graph2_frm*>(platform::WindowFind("graph2_frm"));
        return win;
    }
    // Makes the graph window the active one again, as a click on its frame.
    void Activate() { testsupport::ActivateChild(win); }

    QAction* File(int item) const { return main->Item(1, item); }
    // File item `item` (0 Open, 1 Save, 2 Print) chosen from the menu, with
    // the file dialog answered `path` (none for ""); a disabled item fails.
    void FileItem(int item, const QString& path = {}) {
        QAction* a = File(item);
        ASSERT_TRUE(a && a->isEnabled()) << "File item " << item << " is off";
        if (!path.isEmpty())
            files.Answer(path);
        a->trigger();
        QApplication::processEvents();
    }

    // The channels and the trigger set through their dialogs, opened from
    // the window's buttons and answered with OK.
    // For the multi-axis types with the axes `anaSta`, `digSta` and the
    // trigger's (-1: left as the dialog offers it).
    void Set(std::array<int, 2> ana, std::array<int, 4> dig = {-1, -1, -1, -1},
             const Trigger& t = {}, std::array<int, 2> anaSta = {-1, -1},
             std::array<int, 4> digSta = {-1, -1, -1, -1}) {
        WaveDialog(ana, dig, true, anaSta, digSta);
        win->BtnWave->click();
        TrigDialog(t.src, t.up, t.pos, t.level, true, t.station);
        win->BtnTrigger->click();
        ASSERT_TRUE(win->m_bWaveOK && win->TrigOK)
            << "the settings were not taken: " << boxes.Numbers().join(' ').toStdString();
    }

    // Runs `f` on the next modal dialog of kind D once it is open (from
    // within its modal loop), as a user at the screen would work it.
    template <class D, class F> void OnDialog(F f) {
        auto* t = new QTimer(&scripts_);
        t->setInterval(0);
        QObject::connect(t, &QTimer::timeout, t, [t, f] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d)
                return;
            t->stop();
            t->deleteLater();
            QPointer<D> open(d);
            f(*d);
            // A script that leaves its dialog open fails instead of hanging.
            if (open && open->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                open->reject();
            }
        });
        t->start();
    }
    // Settings made at an earlier opening of the window in this session:
    // the window opened from its menu item, the channel and trigger dialogs
    // answered with OK, the window closed; the program keeps them for the
    // type and the next opening applies them at its first activation.
    void Earlier(std::array<int, 2> ana, std::array<int, 4> dig = {-1, -1, -1, -1},
                 const Trigger& t = {}, std::array<int, 2> anaSta = {-1, -1},
                 std::array<int, 4> digSta = {-1, -1, -1, -1}) {
        ASSERT_TRUE(Open());
        Set(ana, dig, t, anaSta, digSta);
        if (HasFatalFailure())
            return;
        testsupport::CloseBox(win);
        QApplication::processEvents();
        ASSERT_FALSE(platform::WindowLoaded("graph2_frm"));
        Amp().ClearLog();
        boxes.shown.clear();
    }

    // Settings kept for the type from an opening the dialogs can no longer
    // repeat (an amplifier or unit that offered other channels or axes, the
    // program entered again for the same type): the stored record as the
    // dialogs' OK left it; the next opening applies it at its first
    // activation.
    void Kept(std::array<int, 2> ana, std::array<int, 4> dig = {-1, -1, -1, -1},
              const Trigger& t = {}, std::array<int, 2> anaSta = {-1, -1}) {
        graph::GraphSetRec& r = graph::Graph().GraphSetTbl[size_t(sslink::Sys().AmpType - 10)];
        r.SetFlag = {1, 1};
        r.AnaCh = ana;
        r.AnaColor = {8, 1};
        r.DigCh = dig;
        r.DigColor = {2, 3, 4, 5};
        for (size_t ch = 0; ch < 2; ++ch)
            r.AnaStaText[ch] = {QString::number(anaSta[ch]), QStringLiteral("-1")};
        r.TrgSrcText = QString::number(t.src);
        const bool level = t.src >= 0 && t.src <= 255;
        r.TrgLevOn = level ? -1 : 0;
        r.TrgLevVal = level ? t.level.toDouble() : 0;
        r.TrgUp = t.up ? -1 : 0;
        r.TrgPosText = QString::number(t.src == -1 ? -1 : t.pos);
        if (t.station != -1)
            r.TrgStaText = {QString::number(t.station), QStringLiteral("-1")};
    }

    // A record taken earlier, opened through File > Open from a graph file
    // of this window's kind in the test's folder: analog channel 1 only,
    // samples `a1` at times `t` (ms), under its scale caption `caption`.
    void OpenRecord(const std::vector<double>& t, const std::vector<double>& a1,
                    const QString& caption = QString()) {
        graph::GraphFileData f;
        f.ampType = sslink::Sys().AmpType;
        f.texts.hardName = QStringLiteral("Press 4");
        f.texts.chName[0] = QStringLiteral("Speed");
        f.aSel = {0, -1};
        f.sclCaption[0] = caption;
        f.yDivList[0] = QStringList{"10", "100", "1000"};
        f.t = t;
        f.a[0] = a1;
        f.a[1].assign(t.size(), 0);
        for (auto& d : f.d)
            d.assign(t.size(), 0);
        folder.Write("record.gpf", graph::GraphFileFormat(f, QStringLiteral("GRAPH2_FILE"), 0));
        const qsizetype shown = boxes.shown.size();
        FileItem(0, folder.File("record.gpf"));
        ASSERT_EQ(boxes.shown.size(), shown) << "the record's file was refused";
        ASSERT_TRUE(win->m_clsGraph2->GraphDataOK);
    }

    // List entries chosen from their pop-up lists (picklist.h).
    static void PickAt(QComboBox* c, int index) { graphtest::PickAt(c, index); }
    static void Pick(QComboBox* c, int data) { graphtest::Pick(c, data); }
    static void PickText(QComboBox* c, const QString& text) { graphtest::PickText(c, text); }

    // Resizes the graph window's frame in the main window's area so that the
    // window shows at `size`, as a drag of its edge does.
    void Resize(QSize size) {
        auto* sub = qobject_cast<QMdiSubWindow*>(win->parentWidget());
        ASSERT_TRUE(sub) << "the graph window has no frame in the main window";
        const QMargins m = sub->contentsMargins();
        sub->resize(size + QSize(m.left() + m.right(), m.top() + m.bottom()));
        QApplication::processEvents();
    }
    // Minimises the graph window's frame, as its title bar's button does.
    void Minimise() {
        auto* sub = qobject_cast<QMdiSubWindow*>(win->parentWidget());
        ASSERT_TRUE(sub) << "the graph window has no frame in the main window";
        sub->showMinimized();
        QApplication::processEvents();
    }

    // Moves scroll bar `bar` to `value` as a person does, one click on its
    // arrow at a time.
    static void ScrollTo(QScrollBar* bar, int value) {
        ASSERT_TRUE(bar->isVisible() && bar->isEnabled()) << "the scroll bar is not there to click";
        for (int n = 0; bar->value() != value; ++n) {
            ASSERT_LT(n, 10000) << "the scroll bar does not reach " << value;
            QStyleOptionSlider opt;
            opt.initFrom(bar);
            opt.orientation = bar->orientation();
            if (bar->orientation() == Qt::Horizontal)
                opt.state |= QStyle::State_Horizontal;
            opt.minimum = bar->minimum();
            opt.maximum = bar->maximum();
            opt.sliderPosition = opt.sliderValue = bar->value();
            opt.singleStep = bar->singleStep();
            opt.pageStep = bar->pageStep();
            opt.upsideDown = bar->invertedAppearance();
            const auto arrow = bar->value() < value ? QStyle::SC_ScrollBarAddLine
                                                    : QStyle::SC_ScrollBarSubLine;
            const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, arrow, bar);
            const int before = bar->value();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, r.center());
            ASSERT_NE(bar->value(), before) << "a click on the arrow did not move the bar";
        }
    }
    // Types `text` into an editable box as a person does (typing.h).
    static void Type(QComboBox* c, const QString& text) { testsupport::Type(c, text); }
    // ... then leaves it with Tab.
    static void TypeAndLeave(QComboBox* c, const QString& text) {
        Type(c, text);
        testsupport::KeyToFocus(Qt::Key_Tab);
    }
    // ... then presses Enter in it.
    static void TypeAndEnter(QComboBox* c, const QString& text) {
        Type(c, text);
        testsupport::KeyToFocus(Qt::Key_Return);
    }
    // The channel dialog: analog and digital choices by item data, for the
    // multi-axis types the axis of each channel that is on (`anaSta`,
    // `digSta`; -1 leaves it), then OK (or Cancel).
    void WaveDialog(std::array<int, 2> ana, std::array<int, 4> dig, bool ok = true,
                    std::array<int, 2> anaSta = {-1, -1},
                    std::array<int, 4> digSta = {-1, -1, -1, -1}) {
        OnDialog<graph::graph2Sel_frm>([=](graph::graph2Sel_frm& d) {
            for (int ch = 0; ch < 2; ++ch) {
                Pick(d.CmbACh[size_t(ch)], ana[size_t(ch)]);
                if (anaSta[size_t(ch)] != -1)
                    Pick(d.Combo1[size_t(ch)], anaSta[size_t(ch)]);
            }
            for (int k = 0; k < 4; ++k) {
                Pick(d.CmbDCh[size_t(k)], dig[size_t(k)]);
                if (digSta[size_t(k)] != -1)
                    Pick(d.Combo2[size_t(k)], digSta[size_t(k)]);
            }
            (ok ? d.BtnOK : d.BtnCancel)->click();
        });
    }
    // The trigger dialog: source, level (analog sources), edge, position,
    // for the multi-axis types the axis (`station`, -1 leaves it).
    void TrigDialog(int src, bool up, int pos, const QString& level, bool ok = true,
                    int station = -1) {
        OnDialog<graph::graph2Trigger_frm>([=](graph::graph2Trigger_frm& d) {
            Pick(d.CmbSource, src);
            if (station != -1)
                Pick(d.Combo1, station);
            if (src >= 0 && src <= 255)
                TypeAndLeave(d.CmbLevel, level);
            if (src != -1) {
                d.cmdUpDown[up ? 0 : 1]->click();
                Pick(d.CmbPosition, pos);
            }
            (ok ? d.BtnOK : d.BtnCancel)->click();
        });
    }

    // The amplifier's JOG (test mode 1) at `speed` r/min with `accMs`;
    // Forward() presses its forward input (bit 10 of the forced word).
    void Jog(int station, int speed, qint64 accMs) {
        Amp().SetTestMode(station, '1');
        Amp().SetTestSpeed(station, speed, accMs);
    }
    void Forward(int station, bool on) { Amp().SetTestSignal(station, on ? 1u << 10 : 0u); }
    void Forward(const std::vector<int>& stations, bool on) {
        Amp().SetTestSignals(stations, on ? 1u << 10 : 0u);
    }
    // The window's status line shows the amplifier waiting for its trigger.
    bool WaitingForTrigger() const {
        return win && win->lblMsg->isVisible() && win->lblMsg->text() == win->MsgText[1];
    }

    // The same with each run of status polls shown once.
    QStringList FramesPolledOnce() {
        QStringList out;
        for (const QString& f : Frames())
            if (!(f == "41 02" && !out.isEmpty() && out.last() == f))
                out << f;
        return out;
    }
    QStringList FramesOf(const QString& prefix) {
        QStringList out;
        for (const QString& f : Frames())
            if (f.startsWith(prefix))
                out << f;
        return out;
    }

    // A press on `b` as a person makes it: the program's rule for what may
    // happen while it waits on the amplifier sees it.
    static void Press(QWidget* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Lets events run until `done`, for a generous time; false when it did
    // not come.
    static bool Until(const std::function<bool()>& done) {
        return QTest::qWaitFor(done, 60000);
    }

    // Runs `f` inside the run, at the first event loop pass where `when` holds.
    void During(std::function<bool()> when, std::function<void()> f) {
        auto* t = new QTimer;
        t->setInterval(0);
        QObject::connect(t, &QTimer::timeout, t, [t, when, f] {
            if (!when())
                return;
            t->stop();
            t->deleteLater();
            f();
        });
        t->start();
    }

    QObject scripts_;
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
    testsupport::ScriptedFileDialog files;
    QPointer<graph::graph2_frm> win;
    QPointer<mainwin::mdimain_frm> main;
};

// The same, under the name of the tests of the window's place in the
// program (its File items, stored settings, printouts).
class GraphInMain : public GraphFixture {};

} // namespace graphtest
