#pragma once
// The system setting window on a main window whose start-up can run again:
// a registry file naming the test's system folder, every COM port mapped to
// the simulated amplifier's pty.
#include "mainwinfixture.h"
#include "testclocks.h"

#include "link/startup.h"
#include "mainwin/sysset.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "sim/ampsim.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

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

    mainwin::sysset_frm* Open() {
        mainwin::OpenSysset();
        return qobject_cast<mainwin::sysset_frm*>(platform::WindowFind("sysset_frm"));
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
