// The whole program path: the start-up with the program's own window hooks
// against the simulated amplifier on a pty: splash, main window, and the
// re-entry after new settings.
#include "mainwinfixture.h"
#include "testclocks.h"

#include "link/startup.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "sim/ampsim.h"

#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

using namespace mwtest;

namespace {

// Each test runs against a temporary registry file, a settings folder and a simulated amplifier,
// all made ready before sslink::Main() is called. The test then calls Main() twice: the first run
// shows the splash and opens the main window, the second goes through ReEntry and must reuse that
// window. The wrapped splash hook counts visible splashes across both runs.
class ProgramStart : public MainWinTest {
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
        sim::AmpOptions o;
        o.ampType = 1;
        amp_ = std::make_unique<sim::AmpSim>(o);
        QString err;
        ASSERT_TRUE(amp_->Start(&err)) << err.toStdString();
        // COM1 leads to the simulator's pty, so its path is read only after Start has succeeded.
        s.setValue("Ports/COM1", amp_->SlavePath());
        // Writes the pending values to the ini file now, while `s` is still alive, so the start-up
        // can read them there.
        s.sync();
        clock_ = std::make_unique<testsupport::PeerClock>(100.0, 1000.0, amp_);
        platform::SetClock(clock_.get());

        mainwin::InstallProgramHooks();
        // Look at the splash while it is up.
        const auto show = sslink::MainHooks().ShowSplash;
        // The wrapper calls the saved copy of the hook; calling MainHooks().ShowSplash here would
        // recurse. It counts only after show() returns, and only if the window is loaded and
        // visible.
        sslink::MainHooks().ShowSplash = [this, show] {
            show();
            if (QWidget* w = platform::WindowFind("setup_frm"); w && w->isVisible())
                ++splashes;
        };
    }

    void TearDown() override {
        sslink::commun_frm::Get().Comm1().close();
        if (amp_)
            amp_->Stop();
        // The fixture's members are destroyed after TearDown, so the global clock pointer is
        // dropped while clock_ still exists.
        platform::SetClock(nullptr);
        // Drops the splash wrapper too, which holds this fixture's `this`.
        sslink::MainHooks().Reset();
        qunsetenv("SERVOSTAT_REGISTRY");
        MainWinTest::TearDown();
    }

    QTemporaryDir regDir_;
    QString ini_;
    std::unique_ptr<sim::AmpSim> amp_;
    std::unique_ptr<platform::Clock> clock_;
    int splashes = 0;
};

TEST_F(ProgramStart, SplashThenMainWindowThenReEntry) {
    ASSERT_EQ(sslink::Main(), sslink::MainResult::GoOn);
    main = mainwin::MainForm();
    ASSERT_TRUE(main);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    EXPECT_EQ(splashes, 1);
    EXPECT_FALSE(platform::WindowLoaded("setup_frm"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->LoadFailed, 0);
    EXPECT_EQ(main->windowTitle(), "DV1 Basic(Standard),9600bps" + QString(10, ' ') +
                                       "Servostat - Servo Amplifier Set-up and Tuning" +
                                       QString(20, ' '));
    EXPECT_EQ(sslink::Link().OfflineFlag, 0);
    EXPECT_TRUE(sslink::commun_frm::Get().Comm1().isOpen());
    EXPECT_FALSE(main->Item(0, 7)->isEnabled()); // no analysis on type 1
    EXPECT_EQ(sslink::Sys().UserCorpStr, "Acme Drives");

    // New settings saved: type 4, and the start-up runs again. The open
    // main window loads again with the new type; no splash.
    folder.Write("sysfix.dat", "04\r\n02\r\n01\r\n00\r\n00\r\n00\r\n");
    sslink::Sys().ReEntry = true;
    // With the port closed here, the isOpen check at the end shows that the second run opened it
    // itself.
    sslink::commun_frm::Get().Comm1().close();
    ASSERT_EQ(sslink::Main(), sslink::MainResult::GoOn);
    // The same pointer as before: the window was loaded again in place, not replaced.
    EXPECT_EQ(mainwin::MainForm(), main.data());
    EXPECT_EQ(splashes, 1);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    // Record 1, "04", gives DV2 Compact and record 2, "02", gives 19200bps.
    EXPECT_TRUE(main->windowTitle().startsWith("DV2 Compact,19200bps"));
    EXPECT_FALSE(main->Item(4, 2)->isEnabled()); // values at alarm: off on type 4
    EXPECT_FALSE(main->Item(0, 8)->isEnabled());
    EXPECT_TRUE(sslink::commun_frm::Get().Comm1().isOpen());
}

} // namespace
