#pragma once
// The graph window on a fresh system-folder copy against the simulated
// amplifier: open it for a type, make a channel and trigger setting as the
// dialogs would, run it, and read back what the amplifier was sent.
#include "graph/graph2.h"
#include "graph/graphdlgs.h"
#include "graph/graphstate.h"
#include "graph/picturebox.h"
#include "link/globals.h"
#include "link/link.h"
#include "linkfixture.h"
#include "platform/windows.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"
#include "typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <ostream>

#include "qstringprint.h"

namespace graphtest {

class GraphFixture : public testsupport::LinkFixture {
  protected:
    void TearDown() override {
        qDeleteAll(scripts_.children()); // dialog scripts that found no dialog
        if (win)
            delete win.data();
        platform::WindowsReset();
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
        sslink::Sys().DifMapFile = QStringLiteral("sigin.dat");
        sslink::Sys().DofMapFile = QStringLiteral("sigout.dat");
        graph::Graph().Reset();
    }

    graph::graph2_frm* Open() {
        QWidget* w = graph::OpenGraph2();
        win = qobject_cast<graph::graph2_frm*>(w);
        return win;
    }

    // What the channel and trigger dialogs leave behind on OK.
    void Choose(std::array<int, 2> ana, std::array<int, 4> dig = {-1, -1, -1, -1}) {
        win->m_clsGraph2->AChSel = ana;
        win->m_clsGraph2->DChSel = dig;
        win->m_bWaveOK = true;
        win->TrigOK = true;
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
    // Chooses the entry with item data `data` in a pick list, as a click on
    // it does.
    static void Pick(QComboBox* c, int data) {
        const int i = c->findData(data);
        ASSERT_GE(i, 0) << "no entry " << data;
        c->setCurrentIndex(i);
        emit c->activated(i);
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
    // The channel dialog: analog and digital choices by item data, then OK
    // (or Cancel).
    void WaveDialog(std::array<int, 2> ana, std::array<int, 4> dig, bool ok = true) {
        OnDialog<graph::graph2Sel_frm>([=](graph::graph2Sel_frm& d) {
            for (int ch = 0; ch < 2; ++ch)
                Pick(d.CmbACh[size_t(ch)], ana[size_t(ch)]);
            for (int k = 0; k < 4; ++k)
                Pick(d.CmbDCh[size_t(k)], dig[size_t(k)]);
            (ok ? d.BtnOK : d.BtnCancel)->click();
        });
    }
    // The trigger dialog: source, level (analog sources), edge, position.
    void TrigDialog(int src, bool up, int pos, const QString& level, bool ok = true) {
        OnDialog<graph::graph2Trigger_frm>([=](graph::graph2Trigger_frm& d) {
            Pick(d.CmbSource, src);
            if (src >= 0 && src <= 255)
                TypeAndLeave(d.CmbLevel, level);
            d.cmdUpDown[up ? 0 : 1]->click();
            if (src != -1)
                Pick(d.CmbPosition, pos);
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
    QPointer<graph::graph2_frm> win;
};

} // namespace graphtest
