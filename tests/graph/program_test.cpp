// The graph as the program wires it: the Monitor menu opens the window from
// the program's table of windows, the window's own buttons open the channel
// and trigger dialogs, Start samples the simulated machine, and the File
// menu saves, reopens and prints the record.
#include "graph/clsgraph2.h"
#include "graph/graph2.h"
#include "graph/graphdlgs.h"
#include "graph/graphstate.h"
#include "graph/picturebox.h"
#include "mainwin/main_forms.h"
#include "pdfwords.h"
#include "picklist.h"
#include "printdialog.h"
#include "programfixture.h"
#include "typing.h"
#include "tests/mainwin/dispatchfixture.h"
#include "typing.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

namespace {

class GraphProgram : public mwtest::DispatchTest {
  protected:
    void SetUp() override {
        DispatchTest::SetUp();
        mainwin::RegisterFeatureForms();
        graph::Graph().Reset();
    }
    void TearDown() override {
        qDeleteAll(scripts_.children());
        DispatchTest::TearDown();
        graph::Graph().Reset();
        graph::Hooks().Reset();
    }

    // The main window of `type` and its simulated amplifier on the
    // program's port: types 12 and 13 with the unit at station 0 and axes at
    // stations 1 and 2. The program's clock and the amplifier's run fast.
    void StartFor(int type) {
        sslink::Sys().UnitStaNo = QStringLiteral("00");
        sslink::Sys().PicPath = folder.Path();
        // The multi-axis types at servo station 1, as the station window
        // leaves it: the graph's item is off at the unit.
        if (type == 12 || type == 13) {
            sslink::Sys().StaLineNo = 1;
            sslink::Sys().StafixLine = "00 00 01 01 00 00";
            folder.Write("stafix.dat", "00 00 01 01 00 00\r\n00\r\n");
        }
        OpenFor(type);
        sim::AmpOptions o;
        o.ampType = type;
        o.sysFolder = folder.Path();
        o.stationMode = sslink::Link().StaNoMode == 1;
        o.stations = {sim::StationNumber(sslink::Link().StaChar.at(0))};
        if (type == 12 || type == 13)
            o.stations = {0, 1, 2};
        o.unitStation = 0;
        clock_ = std::make_unique<testsupport::PeerClock>(20.0, 1000.0, amp_);
        platform::SetClock(clock_.get());
        o.clock = [c = clock_.get()] { return c->Now(); };
        sslink::LinkTrace::Get().clear();
        sslink::LinkTrace::Get().setEnabled(true);
        amp_ = std::make_unique<sim::AmpSim>(o);
        QString err;
        ASSERT_TRUE(amp_->Start(&err)) << err.toStdString();
        auto& port = sslink::commun_frm::Get().Comm1();
        port.setDevice(amp_->SlavePath());
        ASSERT_TRUE(port.setSettings("9600,E,8,1"));
        ASSERT_EQ(port.open(), platform::PortStatus::Ok);
    }

    // Runs `f` on the next modal dialog of kind D once it is open.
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
            if (open && open->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                open->reject();
            }
        });
        t->start();
    }
    // Runs `f` at the first event-loop pass where `when` holds.
    void During(std::function<bool()> when, std::function<void()> f) {
        auto* t = new QTimer(&scripts_);
        t->setInterval(0);
        QObject::connect(t, &QTimer::timeout, t, [t, when, f] {
            if (!when())
                return;
            t->stop();
            f();
        });
        t->start();
    }
    static void Pick(QComboBox* c, int data) { graphtest::Pick(c, data); }

    // The graph window opened from its menu item on `type` (a disabled item
    // opens nothing), with a record
    // of 200 samples taken: the speed (channel 1) rising through 1000 r/min
    // triggers at 50 %, the speed command (channel 0) beside it and the
    // zero-speed output as a digital channel. The window is in `win`.
    void SampledWindow(int type) {
        StartFor(type);
        if (HasFatalFailure())
            return;
        const bool multi = type == 12;
        const int axis = multi ? 1 : sim::StationNumber(sslink::Link().StaChar.at(0));
        sim::GraphSim gs;
        gs.buffSize = 200;
        amp_->SetGraph(axis, gs);
        amp_->SetTestMode(axis, '1');
        amp_->SetTestSpeed(axis, 2000, 400);

        msgs.shown.clear();
        ASSERT_TRUE(testsupport::ChooseMenuItem(3, 3)) << "the graph's menu item is off";
        auto* w = qobject_cast<graph::graph2_frm*>(platform::WindowFind("graph2_frm"));
        ASSERT_TRUE(w);
        win = w;
        EXPECT_EQ(ActiveName(), "graph2_frm");

        // The channel dialog from the window's button.
        bool channelDialog = false;
        OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
            channelDialog = true;
            Pick(d.CmbACh[0], 1);
            Pick(d.CmbACh[1], 0);
            const int zsp = d.CmbDCh[0]->findText(QStringLiteral("ZSP"), Qt::MatchStartsWith);
            ASSERT_GT(zsp, 0);
            Pick(d.CmbDCh[0], d.CmbDCh[0]->itemData(zsp).toInt());
            if (multi) {
                Pick(d.Combo1[0], axis);
                Pick(d.Combo1[1], axis);
                Pick(d.Combo2[0], axis);
            }
            d.BtnOK->click();
        });
        w->BtnWave->click();
        ASSERT_TRUE(channelDialog);
        ASSERT_TRUE(w->m_bWaveOK) << msgs.Numbers().join(' ').toStdString();

        // The trigger dialog: speed, 1000 r/min rising, at 50 %.
        bool triggerDialog = false;
        OnDialog<graph::graph2Trigger_frm>([&](graph::graph2Trigger_frm& d) {
            triggerDialog = true;
            if (multi)
                Pick(d.Combo1, axis);
            Pick(d.CmbSource, 1);
            testsupport::Type(d.CmbLevel, QStringLiteral("1000"));
            d.cmdUpDown[0]->click();
            Pick(d.CmbPosition, 50);
            d.BtnOK->click();
        });
        w->BtnTrigger->click();
        ASSERT_TRUE(triggerDialog);
        ASSERT_TRUE(w->TrigOK);

        // Once the amplifier waits for its trigger, the jog's forward
        // input starts the motor.
        During([&] { return amp_->Graph(axis).phase == 1; },
               [&] { amp_->SetTestSignal(axis, 1u << 10); });
        w->BtnStart->click();
        ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
        const graph::clsGraph2& m = *w->m_clsGraph2;
        ASSERT_TRUE(m.GraphDataOK);
        ASSERT_EQ(m.BuffSize(), 200);
        int cross = 0;
        while (cross < 200 && m.ACh(0, cross) < 1000)
            ++cross;
        EXPECT_EQ(cross, 100);
        EXPECT_EQ(amp_->Graph(axis).trigIndex, 100);
        // The mark above the plot stands over the crossing (its strip starts
        // with the plot; the mark's centre lies 5 pixels right of its time).
        QLabel* mark = w->lblTriggrPos();
        ASSERT_TRUE(mark->isVisibleTo(w));
        const double r = w->PicGraph()->width() / (double(m.TimeDev) * 10);
        const double xCross = m.TimeSum(cross) * r - double(m.GrapgXPos) * m.TimeDev * r;
        const double perSample = (m.TimeSum(1) - m.TimeSum(0)) * r;
        EXPECT_NEAR(mark->x() + mark->width() / 2.0 - 5, xCross, perSample + 1);
        EXPECT_GT(xCross, 0);
    }
    // File item `item` (0 Open, 1 Save, 2 Print) of the main window's File
    // menu, as a click triggers it, with the file dialog answered `path`.
    void File(int item, const QString& path) {
        ASSERT_TRUE(Item(1, item) && Item(1, item)->isEnabled()) << "File item " << item;
        if (!path.isEmpty())
            files.Answer(path);
        Item(1, item)->trigger();
    }

    QTemporaryDir dir;
    mwtest::ScriptedFileDialog files;
    QObject scripts_;
    QPointer<graph::graph2_frm> win;
};

// The speed (channel 1) rising through 1000 r/min triggers at 50 % of a
// 200-sample record, with the speed command (channel 0) beside it and the
// zero-speed output as a digital channel; the record is saved, opened again
// and printed from the File menu.
TEST_F(GraphProgram, MenuDialogsStartAndFileMenuOnASingleAndAMultiAxisType) {
    for (int type : {10, 12}) {
        SCOPED_TRACE(type);
        if (type != 10) {
            TearDown();
            SetUp();
        }
        SampledWindow(type);
        if (HasFatalFailure())
            return;
        graph::graph2_frm* w = win;
        const graph::clsGraph2& m = *w->m_clsGraph2;

        // File menu: save, take the record off, open it again, print it.
        const QString path = dir.filePath(QStringLiteral("run%1.gpf").arg(type));
        files.Answer(path);
        ASSERT_TRUE(Item(1, 1)->isEnabled());
        Item(1, 1)->trigger();
        ASSERT_TRUE(QFileInfo::exists(path)) << msgs.Numbers().join(' ').toStdString();
        EXPECT_EQ(w->lblFileName->text(), QFileInfo(path).fileName());
        std::vector<double> speed;
        for (int i = 0; i < 200; ++i)
            speed.push_back(m.ACh(0, i));
        w->m_clsGraph2->SetACh(0, 100, 0.0);
        files.Answer(path);
        Item(1, 0)->trigger();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
        ASSERT_TRUE(m.GraphDataOK);
        for (int i = 0; i < 200; ++i)
            ASSERT_NEAR(m.ACh(0, i), speed[size_t(i)], 1e-3) << i;
        // Printed: the print dialog answered with a PDF file, the file's
        // name, the channels and the time per division among the page's
        // words, the plot's texts inside the page.
        const QString pdf = dir.filePath(QStringLiteral("run%1.pdf").arg(type));
        testsupport::ScriptedPrintDialog printDialog;
        printDialog.AnswerFile(pdf);
        ASSERT_TRUE(Item(1, 2)->isEnabled());
        Item(1, 2)->trigger();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
        ASSERT_EQ(printDialog.shown.size(), 1);
        const testsupport::PdfText t = testsupport::ReadPdf(pdf);
        ASSERT_EQ(t.pages.size(), 1u);
        const QString words = t.PageText(1);
        EXPECT_TRUE(t.Find(QFileInfo(path).fileName())) << words.toStdString();
        EXPECT_TRUE(t.Find(w->CmbXDiv->currentText())) << words.toStdString();
        for (const QString& name : w->LblCh[0]->text().split(' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(words.contains(name)) << name.toStdString() << " in " << words.toStdString();
        for (const testsupport::PdfWord& x : t.words) {
            EXPECT_LE(x.x1, t.pages[0].width) << x.text.toStdString();
            EXPECT_LE(x.y1, t.pages[0].height) << x.text.toStdString();
        }
    }
}

// The machine name is typed into its box and goes into the graph file,
// whose texts are single-byte: a character without its byte there is
// refused where it is typed ("0232" names it; the rest of the name stays).
// The longest name the box takes, in Latin-1 letters, comes back from the
// file with the record. Before, "\u03a9mega\u20131" was taken and saved as
// "?mega?1" without a word.
TEST_F(GraphProgram, TheMachineNameReadsBackOrIsRefusedWhereItIsTyped) {
    SampledWindow(10);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Item(3, 3)->isEnabled()) << "the window came from an item a user can click";
    graph::graph2_frm* w = win;
    msgs.shown.clear();
    testsupport::ActivateAndFocus(main);
    QTest::mouseClick(w->txtHardName, Qt::LeftButton);
    QWidget* box = QApplication::focusWidget();
    ASSERT_EQ(box, w->txtHardName) << "the name box has the focus";
    testsupport::TypeText(box, QString::fromUtf8("\u03a9mega\u20131"));
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0232", "0232"}));
    EXPECT_TRUE(msgs.shown[0].text.endsWith(QString::fromUtf8("\u03a9")));
    EXPECT_EQ(w->txtHardName->text(), "mega1");
    msgs.shown.clear();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    const QString longest = QString::fromUtf8("Z\u00fcrich \u00b5-Achse \u00b118");
    ASSERT_EQ(longest.size(), 18);
    testsupport::TypeText(box, longest + "x"); // the 19th character is not taken
    EXPECT_EQ(w->txtHardName->text(), longest);
    EXPECT_TRUE(msgs.shown.isEmpty());

    // Samples at the edges of the file's number forms: negative, large,
    // tiny (exponent form), as the amplifier's data may give them.
    w->m_clsGraph2->SetACh(0, 3, -8388608.125);
    w->m_clsGraph2->SetACh(1, 5, 1.5e-7);
    w->m_clsGraph2->SetACh(1, 6, -0.000123456789012345);
    const graph::clsGraph2& m = *w->m_clsGraph2;
    std::vector<double> t, a0, a1;
    for (int i = 0; i < m.BuffSize(); ++i) {
        t.push_back(m.TimeSum(i));
        a0.push_back(m.ACh(0, i));
        a1.push_back(m.ACh(1, i));
    }
    const QString path = dir.filePath("name.gpf");
    File(1, path);
    ASSERT_TRUE(QFileInfo::exists(path)) << msgs.Numbers().join(' ').toStdString();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    testsupport::TypeText(box, "other");
    w->m_clsGraph2->SetACh(1, 7, 12345.0);
    File(0, path);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    EXPECT_EQ(w->txtHardName->text(), longest);
    ASSERT_EQ(m.BuffSize(), int(t.size()));
    // The file holds 15 significant digits of each real.
    auto same = [](double a, double b) {
        return std::abs(a - b) <= 1e-14 * std::max(1.0, std::abs(b));
    };
    for (int i = 0; i < m.BuffSize(); ++i) {
        ASSERT_TRUE(same(m.TimeSum(i), t[size_t(i)])) << i;
        ASSERT_TRUE(same(m.ACh(0, i), a0[size_t(i)])) << i << ": " << m.ACh(0, i);
        ASSERT_TRUE(same(m.ACh(1, i), a1[size_t(i)])) << i << ": " << m.ACh(1, i);
    }
    EXPECT_EQ(m.ACh(0, 3), -8388608.125);
}

} // namespace
