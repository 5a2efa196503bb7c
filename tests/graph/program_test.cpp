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
#include "platform/printer.h"
#include "tests/mainwin/dispatchfixture.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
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
        platform::SetPrintToFile(QString());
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
    static void Pick(QComboBox* c, int data) {
        const int i = c->findData(data);
        ASSERT_GE(i, 0) << "no entry " << data;
        c->setCurrentIndex(i);
        emit c->activated(i);
    }

    QTemporaryDir dir;
    mwtest::ScriptedFileDialog files;
    QObject scripts_;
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
        main->submenu_Click(3, 3);
        auto* w = qobject_cast<graph::graph2_frm*>(platform::WindowFind("graph2_frm"));
        ASSERT_TRUE(w);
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
            d.CmbLevel->setEditText(QStringLiteral("1000"));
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

        // File menu: save, take the record off, open it again, print it.
        const QString path = dir.filePath(QStringLiteral("run%1.gpf").arg(type));
        files.Answer(path);
        mainwin::FileMenuClick(1);
        ASSERT_TRUE(QFileInfo::exists(path)) << msgs.Numbers().join(' ').toStdString();
        EXPECT_EQ(w->lblFileName->text(), QFileInfo(path).fileName());
        std::vector<double> speed;
        for (int i = 0; i < 200; ++i)
            speed.push_back(m.ACh(0, i));
        w->m_clsGraph2->SetACh(0, 100, 0.0);
        files.Answer(path);
        mainwin::FileMenuClick(0);
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
        ASSERT_TRUE(m.GraphDataOK);
        for (int i = 0; i < 200; ++i)
            ASSERT_NEAR(m.ACh(0, i), speed[size_t(i)], 1e-3) << i;
        const QString pdf = dir.filePath(QStringLiteral("run%1.pdf").arg(type));
        platform::SetPrintToFile(pdf);
        mainwin::FileMenuClick(2);
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(5) == "%PDF-");
    }
}

} // namespace
