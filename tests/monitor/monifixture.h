#pragma once
// Bench for the monitor windows: the program wired as it runs (main window,
// menus, table of windows), the simulated amplifier of one type on a pty, a
// fresh system-folder copy, the shared state set as the start-up leaves it
// for that type, and scripted message boxes. Windows open through their
// menu items, and their timers run on the event loop (ticks.h).
#include "link/disptext.h"
#include "link/globals.h"
#include "link/link.h"
#include "mainwin/caption.h"
#include "ondialog.h"
#include "platform/windows.h"
#include "programfixture.h"
#include "ticks.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

#include <ostream>

#include "qstringprint.h"

namespace testsupport {

class MoniFixture : public WiredProgram {
  protected:
    ScriptedPresenter& boxes = msgs;

    void SetUp() override {}

    // Sets the state the start-up would for `type`, shows the main window
    // with the type's menus (its caption sets the type's station mode) and
    // starts the simulator on the program's port: stations 0-3 for the
    // multi-axis types, the current station 1, else the program's station.
    void StartType(int type, int variant = 0, sim::AmpOptions o = {}) {
        CloseWindows();
        ResetProgram();
        WireProgram();
        using namespace sslink;
        SysState& s = Sys();
        IdxLookupAll(folder.Path(), type, 0, variant, true);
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
        s.PicPath = folder.Path();
        if (type == 12 || type == 13)
            s.StaLineNo = 1;
        mainwin::ShowMain();
        main = mainwin::MainForm();
        ASSERT_TRUE(main);
        o.ampType = type;
        o.stationMode = Link().StaNoMode == 1;
        if (type == 12 || type == 13) {
            o.stations = {0, 1, 2, 3};
            o.unitStation = type == 12 ? 3 : 0;
        } else if (o.stationMode) {
            o.stations = {sim::StationNumber(Link().StaChar.at(0))};
            o.unitStation = o.stations.front();
        }
        const QByteArray station = Link().StaChar;
        StartLink(o);
        Link().SysPath = folder.Path();
        Link().StaChar = station;
        boxes.shown.clear();
    }

    // Makes station `n` the current one as the station window does after
    // its OK: the line chosen, the caption and the menus set for it.
    void SelectStation(int n) {
        sslink::Sys().StaLineNo = n;
        mainwin::MainCaptionSet();
    }

    // Lets queued calls and deferred deletes run; no poll tick.
    static void Settle() {
        TicksHeld held;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Leaves no child window active, as the main window's area does when
    // the activation goes elsewhere: the active page is deactivated.
    void Deactivate() {
        main->Area()->setActiveSubWindow(nullptr);
        QApplication::processEvents();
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
    // A poll's requests with the rounds folded into one when each asked the
    // same `size` requests: a tick that outlasts its period (a loaded
    // machine) is followed at once by the next, which can run before the
    // test looks. Anything else comes back as seen.
    static QStringList PollRound(const QStringList& seen, int size) {
        if (size <= 0 || seen.size() < size || seen.size() % size != 0)
            return seen;
        for (qsizetype i = size; i < seen.size(); ++i)
            if (seen[i] != seen[i % size])
                return seen;
        return seen.mid(0, size);
    }
};

// Opens window `T` under `name` through its menu item, as a click does:
// loaded, shown and activated by the program, its first tick still to come;
// nullptr when it did not stay open.
template <class T> QPointer<T> OpenForm(const QString& name) {
    TicksHeld held;
    QPointer<T> w = qobject_cast<T*>(OpenFromMenu(name));
    QApplication::processEvents();
    return w;
}

} // namespace testsupport
