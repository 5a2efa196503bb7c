#pragma once
// Bench for the monitor windows: the simulated amplifier of one type on a
// pty, a fresh system-folder copy, the shared state set as the start-up
// leaves it for that type, and scripted message boxes.
#include "link/disptext.h"
#include "link/globals.h"
#include "link/link.h"
#include "linkfixture.h"
#include "ondialog.h"
#include "platform/windows.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <memory>

#include <ostream>

#include "qstringprint.h"

namespace testsupport {

class MoniFixture : public LinkFixture {
  protected:
    TempSysFolder folder;
    ScriptedPresenter boxes;

    // Starts the simulator for `type` (station mode with stations 0-3 for
    // the multi-axis types) and sets the state the start-up would.
    void StartType(int type, int variant = 0, sim::AmpOptions o = {}) {
        o.ampType = type;
        if (type == 12 || type == 13) {
            o.stationMode = true;
            o.stations = {0, 1, 2, 3};
            o.unitStation = type == 12 ? 3 : 0;
        }
        StartLink(o);
        using namespace sslink;
        Link().SysPath = folder.Path();
        Sys().Reset();
        SysState& s = Sys();
        s.AmpType = type;
        s.ModelVariant = variant;
        const QString tt = QStringLiteral("%1").arg(type, 2, 10, QLatin1Char('0'));
        s.DispTextFile = QStringLiteral("disp%1.dat").arg(tt);
        s.AlarmMsgFile = QStringLiteral("alm%1%2.dat").arg(tt).arg(variant);
        const QString tail = tt + QString::number(variant) + QStringLiteral("0.dat");
        s.MoniDefFile = QStringLiteral("mond") + tail;
        s.MoniIdxFile = (type == 12 || type == 13) ? QStringLiteral("moni") + tail : QString();
        const QString tv = tt + QString::number(variant) + QStringLiteral(".dat");
        s.DipMapFile = QStringLiteral("dip") + tv;
        s.DopMapFile = QStringLiteral("dop") + tv;
        s.DifMapFile = QStringLiteral("dif") + tv;
        s.DofMapFile = QStringLiteral("dof") + tv;
        s.SpeedUnit = {"m/min", "m/sec", "deg/min"};
        s.LenUnit = {"mm", "inch"};
        s.FeedUnit = {"mm/min", "inch/min"};
        s.UnitStaNo = QStringLiteral("3");
        ReadSharedTexts(folder.File(s.DispTextFile), type);
        if (type == 12 || type == 13) {
            Link().StaChar = "1";
            s.StaNo = 1;
        }
    }

    void TearDown() override {
        for (int i = platform::WindowCount() - 1; i >= 0; --i)
            delete platform::WindowAt(i);
        platform::WindowsReset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LinkFixture::TearDown();
    }

    // Lets queued calls and deferred deletes run.
    static void Settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Requests the simulator saw, as "cmd/data".
    QStringList Requests() const {
        QStringList out;
        for (const sim::LogEntry& e : amp_->Log())
            out << QString::fromLatin1(e.cmd + "/" + e.data);
        return out;
    }
    // The same with the station they went to, as "station:cmd/data".
    QStringList StationRequests() const {
        QStringList out;
        for (const sim::LogEntry& e : amp_->Log())
            out << QStringLiteral("%1:").arg(e.station) + QString::fromLatin1(e.cmd + "/" + e.data);
        return out;
    }
};

// Makes window `T` as the main window would: loaded into the collection
// under `name`, its load handler run, shown and activated.
template <class T> QPointer<T> OpenForm(const QString& name) {
    QPointer<T> w = new T;
    platform::WindowLoad(w, name);
    if (!w->Form_Load()) {
        w->close();
        return nullptr;
    }
    w->show();
    w->Form_Activate();
    return w;
}

} // namespace testsupport
