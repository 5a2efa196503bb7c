#pragma once
// The main window with the menu dispatch installed, stand-in windows, a
// scripted file dialog, and on request the simulated amplifier on a pty.
#include "scripteddialog.h"
#include "link/dataitem.h"
#include "link/formtable.h"
#include "link/link.h"
#include "link/runerror.h"
#include "link/trace.h"
#include "mainwin/dispatch.h"
#include "mainwin/filemenu.h"
#include "mainwinfixture.h"
#include "testclocks.h"
#include "platform/clock.h"
#include "platform/filedialog.h"
#include "platform/serialport.h"
#include "sim/ampsim.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <deque>
#include <memory>

namespace mwtest {

using testsupport::ScriptedFileDialog;

class DispatchTest : public MainWinTest {
  protected:
    void SetUp() override {
        MainWinTest::SetUp();
        sslink::FormTableReset();
        mainwin::FileMenuHooksGet().Reset();
        mainwin::InstallDispatch();
    }

    void TearDown() override {
        if (HasFailure())
            for (const QString& l : sslink::LinkTrace::Get().lines())
                std::fprintf(stderr, "  %s\n", qPrintable(l));
        if (amp_) {
            sslink::commun_frm::Get().Comm1().close();
            amp_->Stop();
            platform::SetClock(nullptr);
            sslink::LinkTrace::Get().setEnabled(false);
        }
        MainWinTest::TearDown();
        sslink::FormTableReset();
    }

    // The simulated amplifier of `type` on the program's port, and the
    // tuning table entries 1, 2 and 24 at data numbers 40, 41 and 42.
    // `baud` > 0: its characters take the wire time of that bit rate.
    void StartAmp(int type, int baud = 0) {
        sim::AmpOptions o;
        o.ampType = type;
        o.baud = baud;
        // The main window has set the station mode of the type.
        o.stationMode = sslink::Link().StaNoMode == 1;
        o.stations = {sim::StationNumber(sslink::Link().StaChar.at(0))};
        o.unitStation = o.stations.front();
        sslink::LinkTrace::Get().clear();
        sslink::LinkTrace::Get().setEnabled(true);
        clock_ = std::make_unique<testsupport::PeerClock>(20.0, 1000.0, amp_);
        platform::SetClock(clock_.get());
        o.clock = [c = clock_.get()] { return c->Now(); };
        amp_ = std::make_unique<sim::AmpSim>(o);
        QString err;
        ASSERT_TRUE(amp_->Start(&err)) << err.toStdString();
        auto& port = sslink::commun_frm::Get().Comm1();
        port.setDevice(amp_->SlavePath());
        ASSERT_TRUE(port.setSettings(QStringLiteral("%1,E,8,1").arg(baud > 0 ? baud : 9600)));
        ASSERT_EQ(port.open(), platform::PortStatus::Ok);
        // Tuning-table entries 1, 2 and 24 at data numbers 40, 41 and 42.
        auto& tbl = sslink::Sys().TunTbl;
        tbl.resize(26);
        tbl[1].No = "64";
        tbl[2].No = "65";
        tbl[24].No = "66";
    }
    // A four-digit hexadecimal item as the amplifier shows it.
    void SetHexItem(int dataNo, const char* shown) {
        amp_->SetItem(AmpStation(), dataNo,
                      sim::Item{'0', '0', QByteArray(shown).toUInt(nullptr, 16)});
    }

    int AmpStation() const { return sim::StationNumber(sslink::Link().StaChar.at(0)); }

    // Type, variant and the main window opened for them. The windows the
    // tests open (stand-ins and plain windows) switch the File items on when
    // the main window's area activates them, as the windows with file
    // routines do; the program's file table keeps off what the active
    // window cannot do.
    void OpenFor(int type, int variant = 0) {
        SetType(type, variant, 0);
        ASSERT_TRUE(OpenMain());
        QObject::connect(main->Area(), &QMdiArea::subWindowActivated, main, [](QMdiSubWindow* sub) {
            if (sub)
                sslink::FileMenuEnable(1);
        });
    }
    // File item `index` (0 Open, 1 Save, 2 Print, 3 Exit) chosen from the
    // main window's File menu as a click does; false when it is off.
    bool FileItem(int index) {
        QAction* a = main ? main->Item(1, index) : nullptr;
        if (!a || !a->isEnabled())
            return false;
        a->trigger();
        QApplication::processEvents();
        return true;
    }

    QWidget* Active() const {
        QMdiSubWindow* sub = main ? main->Area()->currentSubWindow() : nullptr;
        return sub ? sub->widget() : nullptr;
    }
    QString ActiveName() const { return platform::WindowName(Active()); }

    int Loaded(const QString& name) const {
        int n = 0;
        for (int i = 0; i < platform::WindowCount(); ++i)
            n += platform::WindowNameAt(i) == name;
        return n;
    }

    QWidget* Open(const QString& name) { return sslink::FormShow(name); }

    std::unique_ptr<sim::AmpSim> amp_;
    std::unique_ptr<platform::Clock> clock_;
};

} // namespace mwtest
