#pragma once
// The JOG and positioning windows as the Test menu opens them, on the
// simulated amplifier: the program wired as it runs, a fresh system folder,
// scripted message boxes and the frames the amplifier received. The
// windows' watchdog and load poll run on the event loop (ticks.h).
#include "link/globals.h"
#include "link/link.h"
#include "link/stations.h"
#include "testop/testpage.h"
#include "ticks.h"
#include "typing.h"
#include "wiredfixture.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>

namespace optest {

class TestOpTest : public wiredtest::WiredTest {
  protected:
    // The type's settings as the start-up leaves them, the main window and
    // the simulated amplifier; a window of an earlier table case and its
    // main window are gone first.
    void Start(int type, int variant = 0, sim::AmpOptions o = {}) {
        if (main)
            delete main.data();
        testsupport::CloseWindows();
        testsupport::ResetProgram();
        WireProgram();
        o.sysFolder = folder.Path();
        // The multi-axis types at a servo station (1), as the station window
        // leaves it (its line and "stafix.dat"); the unit is station 0.
        if (type == 12 || type == 13) {
            sslink::Sys().StaLineNo = 1;
            sslink::Sys().StafixLine = "00 00 01 01 00 00";
            folder.Write("stafix.dat", "00 00 01 01 00 00\r\n00\r\n");
        }
        WiredTest::Start(type, variant, o);
        // The port's start reset the link: the station the caption chose.
        if (type == 12 || type == 13)
            sslink::Link().StaChar = sslink::StaCharOf(sslink::Sys().StaNo);
        sta = sim::StationNumber(sslink::Link().StaChar.at(0));
        msgs.shown.clear();
    }

    // Ends the windows, the simulator and the port, so that a table case
    // can start anew.
    void EndCase() {
        testsupport::CloseWindows();
        sslink::commun_frm::Get().Comm1().close();
        if (amp_)
            amp_->Stop();
        amp_.reset();
        platform::SetClock(nullptr);
    }

    // Chooses Test menu item `index` (0 JOG, 1 positioning) as a click
    // does; the window opens and its first activation runs the entry.
    // False, with a failure added, when the item is missing or off.
    bool Choose(int index) {
        if (MenuItem(7, index))
            return true;
        ADD_FAILURE() << "Test menu item " << index << " is not there or off";
        return false;
    }
    // The window that item `index` opened, when it stayed open.
    template <class W> W* OpenPage(int index) {
        if (!Choose(index))
            return nullptr;
        return qobject_cast<W*>(platform::WindowFind(Names(7, index)));
    }

    // The frames sent, without the watchdog's or the load poll's requests
    // that the running window sent after its last exchange.
    QStringList SentBeforeTicks() const {
        QStringList s = Sent();
        while (!s.isEmpty() && (s.last() == "2A 02" || s.last() == "2A 00"))
            s.removeLast();
        return s;
    }

    // Replaces the text of the entry `box` as typed by a person.
    void TypeInto(QWidget* box, const QString& text) {
        testsupport::ActivateAndFocus(main);
        testsupport::Type(box, text);
    }
};

} // namespace optest
