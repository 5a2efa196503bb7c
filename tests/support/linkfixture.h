#pragma once
// A link test bench: the simulated amplifier on a pty, the program's port
// opened on it, the link state reset, and the frame trace printed when a
// test fails.
#include "link/link.h"
#include "link/trace.h"
#include "testclocks.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "sim/ampsim.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// The amplifier of the link fixture that runs now (nullptr: none); what
// watches the wire for a test finds it here.
inline sim::AmpSim*& FixtureAmp() {
    static sim::AmpSim* amp = nullptr;
    return amp;
}

class LinkFixture : public ::testing::Test {
protected:
    // Starts the simulator with `o` and opens the port on it. The clock runs
    // `clockFactor` times faster than real time (1 = the real clock) while
    // the simulator is not answering; the simulator's motor and sampling
    // run on the same clock unless `o` names a clock or a time scale of its
    // own.
    void StartLink(sim::AmpOptions o = {}, double clockFactor = 20.0, double clockStart = 1000.0) {
        sslink::Link().Reset();
        sslink::Link().StaNoMode = o.stationMode ? 1 : 0;
        sslink::LinkTrace::Get().clear();
        sslink::LinkTrace::Get().setEnabled(true);
        // A simulator of an earlier start may read the clock until it stops.
        sslink::commun_frm::Get().Comm1().close();
        amp_.reset();
        if (clockFactor != 1.0) {
            clock_ = std::make_unique<PeerClock>(clockFactor, clockStart, amp_);
            platform::SetClock(clock_.get());
            if (!o.clock && (o.timeScale == 1.0 || o.timeScale == clockFactor))
                o.clock = [c = clock_.get()] { return c->Now(); };
        }
        amp_ = std::make_unique<sim::AmpSim>(o);
        FixtureAmp() = amp_.get();
        QString err;
        ASSERT_TRUE(amp_->Start(&err)) << err.toStdString();
        auto& port = sslink::commun_frm::Get().Comm1();
        port.setDevice(amp_->SlavePath());
        ASSERT_TRUE(port.setSettings("9600,E,8,1"));
        ASSERT_EQ(port.open(), platform::PortStatus::Ok) << port.errorString().toStdString();
    }

    void TearDown() override {
        if (HasFailure()) {
            for (const QString& l : sslink::LinkTrace::Get().lines())
                std::fprintf(stderr, "  %s\n", qPrintable(l));
        }
        sslink::commun_frm::Get().Comm1().close();
        if (amp_)
            amp_->Stop();
        platform::SetClock(nullptr);
        sslink::LinkTrace::Get().setEnabled(false);
    }

    sim::AmpSim& Amp() { return *amp_; }

    // Frames the simulator received since its log was cleared, as "cmd data".
    QStringList Frames() const {
        QStringList out;
        for (const sim::LogEntry& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame)
                out << QString::fromLatin1(e.cmd + ' ' + e.data);
        return out;
    }

    std::unique_ptr<sim::AmpSim> amp_;
    std::unique_ptr<platform::Clock> clock_;

  public:
    ~LinkFixture() override {
        if (FixtureAmp() == amp_.get())
            FixtureAmp() = nullptr;
    }
};

} // namespace testsupport
