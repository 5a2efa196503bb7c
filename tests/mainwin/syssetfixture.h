#pragma once
// The system setting window on a main window whose start-up can run again:
// a registry file naming the test's system folder, every COM port mapped to
// the simulated amplifier's pty.
#include "mainwinfixture.h"
#include "programfixture.h"
#include "testclocks.h"

#include "link/startup.h"
#include "mainwin/sysset.h"
#include "platform/clock.h"
#include "platform/filesave.h"
#include "platform/serialport.h"
#include "sim/ampsim.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace mwtest {

class SyssetTest : public MainWinTest {
  protected:
    void SetUp() override {
        MainWinTest::SetUp();
        sslink::MainHooks().Reset();
        ini_ = regDir_.path() + "/registry.ini";
        qputenv("SERVOSTAT_REGISTRY", ini_.toLocal8Bit());
        QSettings s(ini_, QSettings::IniFormat);
        s.setValue("CurrentVersion/SystemFilePath", folder.Path());
        s.setValue("CurrentVersion/SystemFontName", "Sans Serif");
        s.setValue("CurrentVersion/UserCorp", "Acme Drives");
        s.setValue("CurrentVersion/UserName", "J. Smith");
        s.setValue("CurrentVersion/Language", "English");
        amp_ = std::make_unique<sim::AmpSim>(sim::AmpOptions{});
        QString err;
        ASSERT_TRUE(amp_->Start(&err)) << err.toStdString();
        for (int n = 1; n <= 10; ++n)
            s.setValue(QStringLiteral("Ports/COM%1").arg(n), amp_->SlavePath());
        s.sync();
        clock_ = std::make_unique<testsupport::PeerClock>(100.0, 1000.0, amp_);
        platform::SetClock(clock_.get());
        mainwin::InstallProgramHooks();
    }

    void TearDown() override {
        sslink::commun_frm::Get().Comm1().close();
        if (amp_)
            amp_->Stop();
        platform::SetClock(nullptr);
        sslink::MainHooks().Reset();
        qunsetenv("SERVOSTAT_REGISTRY");
        MainWinTest::TearDown();
    }

    // Starts the program as the start-up would with these settings files.
    void Start(const QByteArray& sysfix, const QByteArray& stafix) {
        folder.Write("sysfix.dat", sysfix);
        folder.Write("stafix.dat", stafix);
        // A second start in one test runs as the re-entry: the main window
        // loads again for the new type.
        sslink::Sys().ReEntry = mainwin::MainForm() != nullptr;
        sslink::commun_frm::Get().Comm1().close();
        ASSERT_EQ(sslink::Main(), sslink::MainResult::GoOn);
        main = mainwin::MainForm();
        ASSERT_TRUE(main);
        msgs.shown.clear();
    }

    // The system setting item of the setting menu, chosen as a person does.
    mainwin::sysset_frm* Open() {
        if (!testsupport::ChooseMenuItem(2, 0)) {
            ADD_FAILURE() << "the system setting item is not there or off";
            return nullptr;
        }
        return qobject_cast<mainwin::sysset_frm*>(platform::WindowFind("sysset_frm"));
    }

    // From the running settings `sysfix`, `stafix` and "autoope.dat"
    // `autoope`, the system setting window chooses the kind "DV4-N Network
    // Unit" (type 13) with unit station 5 and saves with OK, `fault` armed
    // just before the click: all three files change.
    void SaveAsNetworkUnit(const QByteArray& sysfix, const QByteArray& stafix,
                           const QByteArray& autoope, const platform::SaveFault& fault) {
        Start(sysfix, stafix);
        folder.Write("autoope.dat", autoope);
        auto* w = Open();
        ASSERT_TRUE(w);
        w->Choose(0, w->Combo1[0]->findText("DV4-N Network Unit"));
        w->Choose(3, 5);
        w->Choose(2, 2);
        platform::SetSaveFault(fault);
        QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    }

    QByteArray Read(const QString& name) const {
        QFile f(folder.File(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir regDir_;
    QString ini_;
    std::unique_ptr<sim::AmpSim> amp_;
    std::unique_ptr<platform::Clock> clock_;
};

} // namespace mwtest
