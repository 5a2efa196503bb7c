#pragma once
// A test window on the simulated amplifier: a fresh system folder, the
// amplifier type's texts and tables as the start-up reads them, scripted
// message boxes, and the frames the amplifier received.
#include "link/disptext.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "linkfixture.h"
#include "platform/serialport.h"
#include "platform/windows.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"
#include "testop/testpage.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>

namespace optest {

class TestOpTest : public testsupport::LinkFixture {
  protected:
    void Start(int type, int variant = 0, sim::AmpOptions o = {}) {
        sslink::Sys().Reset();
        platform::WindowsReset();
        o.ampType = type;
        o.modelVariant = variant;
        o.sysFolder = folder.Path();
        StartLink(o);
        sslink::Link().SysPath = folder.Path();
        sslink::SysState& s = sslink::Sys();
        s.AmpType = type;
        s.ModelVariant = variant;
        s.DispTextFile = QStringLiteral("disp%1.dat").arg(type, 2, 10, QLatin1Char('0'));
        sslink::ReadSharedTexts(folder.Path() + s.DispTextFile, type);
        sslink::IdxLookupAll(folder.Path(), type, 0, variant, true);
        sslink::ParaTblLoad(s.AnaTbl, QStringLiteral("paramana.dat"));
        msgs.shown.clear();
    }

    void TearDown() override {
        for (int i = platform::WindowCount() - 1; i >= 0; --i)
            if (QWidget* w = platform::WindowAt(i); w && !w->parentWidget())
                delete w;
        platform::WindowsReset();
        QApplication::processEvents();
        LinkFixture::TearDown();
    }

    // Ends the simulator and the port, so that a table case can start anew.
    void TearDownLink() {
        sslink::commun_frm::Get().Comm1().close();
        if (amp_)
            amp_->Stop();
        amp_.reset();
        platform::SetClock(nullptr);
    }

    // Runs the entry and stops the timers, so that a test drives them.
    template <class W> W* Enter(QWidget* opened) {
        auto* w = qobject_cast<W*>(opened);
        if (!w)
            return nullptr;
        w->Form_Activate();
        if (platform::WindowFind(w->objectName()) == w) {
            w->Timer1->stop();
            w->Timer2->stop();
        }
        return w;
    }

    // Frames the amplifier received since the last clear, "CC data".
    QStringList Sent() const {
        QStringList out;
        for (const auto& e : amp_->Log())
            out << QString::fromLatin1(e.cmd + ' ' + e.data);
        return out;
    }
    int Count(const QString& prefix) const {
        int n = 0;
        for (const QString& f : Sent())
            n += f.startsWith(prefix) ? 1 : 0;
        return n;
    }
    bool Open(const char* name) const { return platform::WindowLoaded(QString::fromLatin1(name)); }
    std::string Dump() const {
        return (Sent().join(" | ") + "  msgs: " + msgs.Numbers().join(' ')).toStdString();
    }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter msgs;
};

} // namespace optest
