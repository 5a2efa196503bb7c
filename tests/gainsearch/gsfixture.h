#pragma once
// The program's main window on a type 10 against the simulated amplifier
// seeded from a fresh copy of the system folder, the gain-search windows in
// the program's table, message boxes scripted, and the search's waits on a
// virtual clock that notes where in the amplifier's log each wait fell. The
// analyser holds a result of the simulated machine as a measurement leaves
// it.
#include "analyser/anastate.h"
#include "gainsearch/gsforms.h"
#include "gainsearch/gsmain.h"
#include "gainsearch/gsstate.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/gainprep.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "link/trace.h"
#include "linkfixture.h"
#include "programfixture.h"
#include "machine_sim.h"
#include "mainwin/dispatch.h"
#include "mainwin/filemenu.h"
#include "link/formtable.h"
#include "mainwin/main_forms.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/numlibs.h"
#include "mainwin/program.h"
#include "platform/windows.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"
#include "tuning/tuning.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <cmath>
#include <complex>
#include <numbers>

#include "qstringprint.h"

namespace gstest {

// Waits of the search: how long, and after how many frames the amplifier
// had received.
class VirtualClock : public gainsearch::SearchClock {
  public:
    explicit VirtualClock(sim::AmpSim*& amp) : amp_(amp) {}
    void Wait(double seconds) override {
        waits.push_back({amp_ ? amp_->FrameCount() : 0, seconds});
        now += seconds;
    }
    std::vector<std::pair<int, double>> waits;
    double now = 0;

  private:
    sim::AmpSim*& amp_;
};

class GsProgram : public testsupport::LinkFixture {
  protected:
    void SetUp() override {
        // The pictures and the animation live beside the data files.
        testsupport::CopyFiles(QDir(QStringLiteral(SERVOSTAT_SYSDATA_DIR)), {"*.bmp", "*.avi"},
                               QDir(folder.Path()));
        testsupport::ResetProgram();
        gainsearch::Gs().Reset();
        gainsearch::Main().Reset();
        analyser::Ana().Reset();
        tuning::Tun().Reset();
        sslink::GainHooks().Reset();
        gainsearch::SetClock(&clock);
    }

    // The program as it starts for the amplifier of `type`, on the simulator.
    void Start(int type = 10) {
        sim::AmpOptions o;
        o.ampType = type;
        o.sysFolder = folder.Path();
        // A slow clock: a busy machine must not turn a late reply into a resend.
        StartLink(o, 4.0);
        ampPtr = amp_.get();
        sslink::Link().SysPath = folder.Path();
        sslink::SysState& s = sslink::Sys();
        s.AmpType = type;
        s.BaudNo = 1;
        s.UserCorpStr = QStringLiteral("Acme Drives");
        s.UserNameStr = QStringLiteral("J. Smith");
        s.DispTextFile = QStringLiteral("disp%1.dat").arg(type, 2, 10, QLatin1Char('0'));
        sslink::ReadSharedTexts(folder.Path() + s.DispTextFile, type);
        sslink::IdxLookupAll(folder.Path(), type, 0, 0, true);
        // The program's table of windows and its menu dispatch, as the
        // program enters them when it starts.
        mainwin::InstallDispatch();
        mainwin::RegisterFeatureForms();
        mainwin::ShowMain();
        main = mainwin::MainForm();
        ASSERT_TRUE(main);
        AnalyserResult();
    }

    // The analyser's result of the simulated machine: its total inertia,
    // its anti-resonance as the characteristic frequencies, and its
    // response with the delay of the measurement (the phase reaches -170
    // degrees far above the loop's frequencies).
    static void AnalyserResult() {
        const machinesim::TwoInertia m;
        const machinesim::Truth t = machinesim::truth(m);
        analyser::AnaState& a = analyser::Ana();
        a.AnaJe = t.J * 1e4;
        a.AnaWmax = t.wz;
        a.AnaWz1 = t.wz;
        sslink::SysState& s = sslink::Sys();
        s.AnaMeasFlag = 1;
        std::vector<double> num, den;
        machinesim::transferFunction(m, num, den);
        s.AnaPhad[0] = s.AnaWd[0] = s.AnaMagd[0] = 1;
        s.AnaPhad[1] = s.AnaWd[1] = s.AnaMagd[1] = 300;
        for (int k = 0; k < 300; ++k) {
            const double w = std::pow(10.0, 0.5 + 4.0 * k / 299);
            const std::complex<double> jw(0, w);
            const std::complex<double> g = (num[0] * jw * jw + num[1] * jw + num[2]) /
                                           (((den[0] * jw + den[1]) * jw + den[2]) * jw + den[3]);
            double phase = std::arg(g) * 180 / std::numbers::pi - w * 0.0005 * 180 / std::numbers::pi;
            s.AnaWd[size_t(k + 2)] = w;
            s.AnaPhad[size_t(k + 2)] = phase;
            s.AnaMagd[size_t(k + 2)] = 20 * std::log10(std::abs(g));
        }
    }

    void TearDown() override {
        gainsearch::SetClock(nullptr);
        testsupport::CloseWindows();
        sslink::FormTableReset();
        gainsearch::Main().Reset();
        sslink::GainHooks().Reset();
        mainwin::NumLibsReset();
        LinkFixture::TearDown();
    }

    QWidget* Window(const QString& name) const { return platform::WindowFind(name); }
    template <class T = QWidget> T* Ctl(const QString& window, const QString& name) const {
        QWidget* w = Window(window);
        return w ? w->findChild<T*>(name) : nullptr;
    }
    void Click(const QString& window, const QString& button) {
        auto* b = Ctl<QAbstractButton>(window, button);
        ASSERT_TRUE(b) << window.toStdString() << " " << button.toStdString();
        ASSERT_TRUE(b->isEnabled()) << window.toStdString() << " " << button.toStdString();
        b->click();
        QApplication::processEvents();
    }
    QString Text(const QString& window, const QString& name) const {
        if (auto* l = Ctl<QLabel>(window, name))
            return l->text();
        if (auto* t = Ctl<QLineEdit>(window, name))
            return t->text();
        return QStringLiteral("<none>");
    }
    QString ActiveName() const {
        QMdiSubWindow* sub = main ? main->Area()->currentSubWindow() : nullptr;
        return sub ? platform::WindowName(sub->widget()) : QString();
    }

    // Parameter of gain-table entry `entry` in the amplifier, as a number.
    double Held(int entry) const {
        sim::Item it;
        amp_->GetParam(0, sslink::Sys().GainTbl[size_t(entry)].No.trimmed().toInt(), it);
        qint64 raw = it.raw & 0xFFFFFF;
        if (raw >= 0x800000)
            raw -= 0x1000000;
        const int decimals = (it.f2 >= '1' && it.f2 <= '9') ? it.f2 - '1' : 0;
        return double(raw) / std::pow(10.0, decimals);
    }
    // Gain-search entries written with "84", by data number, in order.
    QList<QByteArray> Writes() const {
        QList<QByteArray> r;
        for (const auto& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == "84")
                r << e.data;
        return r;
    }

    // Wizard, amplifier check and start pages up to the search window, as
    // the user goes through them; the in-position range set to `inpos`.
    void ToSearchWindow(const QString& inpos = QStringLiteral("10")) {
        mainwin::MenuDispatch(8, 1);
        ASSERT_EQ(ActiveName(), "gainsearchwiz1_frm");
        Click("gainsearchwiz1_frm", "Command1");
        ASSERT_EQ(ActiveName(), "gainsearchwiz2_frm");
        Click("gainsearchwiz2_frm", "Command2");
        ASSERT_TRUE(Window("inpset_frm"));
        if (!inpos.isEmpty()) {
            Ctl<QLineEdit>("inpset_frm", "Text1")->setText(inpos);
            Click("inpset_frm", "Command1(0)");
        }
        boxes.Answer(platform::IdOk); // "0078": the mode for the search
        Click("gainsearchwiz2_frm", "Command1");
        ASSERT_EQ(ActiveName(), "bfgainsearch1_frm");
        Click("bfgainsearch1_frm", "Command2(0)");
        ASSERT_EQ(ActiveName(), "bfgainsearch2_frm");
        Click("bfgainsearch2_frm", "Command1(0)");
        ASSERT_EQ(ActiveName(), "gainsearch_frm");
        boxes.shown.clear();
    }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
    sim::AmpSim* ampPtr = nullptr;
    VirtualClock clock{ampPtr};
    QPointer<mainwin::mdimain_frm> main;
};

} // namespace gstest
