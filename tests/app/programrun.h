#pragma once
// The program as main() starts it: the program's own hooks and table of
// windows, the start-up against the simulated amplifier of one amplifier
// type on a pseudo-terminal, on a fresh copy of the system folder and a
// settings file of its own; then every window the menus open, one by one.
// The wiring and window-size tests and the screenshot tool walk it.
#include "platform/msgbox.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

class QProcess;
class QWidget;

namespace mainwin {
class mdimain_frm;
}
namespace platform {
class Clock;
}
namespace sim {
class AmpSim;
}
namespace testsupport {
class RemoteStallMeter;
}

namespace apptest {

// An amplifier type with its model variant; types 12 and 13 with the unit
// or a servo station current.
struct Kind {
    int type = 1;
    int variant = 0;
    bool servo = false;
    QString Name() const; // "10v1", "12servo"
};
// Every type and variant the program serves.
std::vector<Kind> AllKinds();
// Test names show the kind ("10v1").
void PrintTo(const Kind& kind, std::ostream* os);

// Message boxes answered at once, and recorded: No where a box offers it,
// else OK.
class QuietPresenter : public platform::MessagePresenter {
  public:
    QuietPresenter();
    ~QuietPresenter() override;
    int Present(const platform::MessageRequest& m) override;
    // Notes are recorded beside the boxes; they take no answer.
    void Note(const platform::MessageRequest& m) override { shown.append(m); }
    QList<platform::MessageRequest> shown;
    // Answers in place of the rule above where it returns a button (not 0).
    std::function<int(const platform::MessageRequest&)> answer;
    QStringList Numbers() const; // of the boxes shown so far
};

// A menu caption as a person reads it: without its access-key marks ("&").
QString Plain(const QString& caption);

// A menu item that opens something: array 2..10 (the groups), index.
struct MenuItem {
    int array = 0;
    int index = 0;
    QString caption;
    QString Name() const; // "submenu6(0) Parameter list"
};

class ProgramRun {
  public:
    explicit ProgramRun(Kind kind);
    ~ProgramRun();

    // The simulated amplifier as a program of its own on its pseudo-terminal,
    // started as scripts/run starts it (type, variant, stations, the
    // program's system folder) with these options added. Set before Start;
    // Amp() is then not available.
    bool standalone = false;
    QStringList ampsimArgs;
    // After the splash the standalone program's clock runs this many times
    // faster than real time, less the time the simulator stalls (its meter
    // asked over a socket): as fast as the simulator's --time-scale the
    // tests give it.
    static constexpr double ClockFactor = 10.0;
    qint64 AmpPid() const; // the standalone simulator's process
    QString AmpErrors();   // all it wrote to its error output so far

    // Starts the program; false (with why) when it did not come up.
    bool Start(QString* why);
    mainwin::mdimain_frm* Main() const;

    // The items of the groups that are enabled for this type (File and help
    // are not among them: they act on other windows or leave the program).
    std::vector<MenuItem> Items() const;
    // Triggers `item` as a click would and lets the events it leaves run;
    // returns the windows it loaded, the main window's children first.
    QList<QPointer<QWidget>> Open(const MenuItem& item);
    // Closes every window but the main window.
    void CloseChildren();
    // Lets pending events and deferred deletes run.
    static void Settle();
    // The simulated amplifier as the start left it, whatever the windows
    // opened since left in it (nothing for the standalone simulator).
    void FreshAmp();

    sim::AmpSim& Amp() { return *amp_; }
    QString SysPath() const { return sysPath_; }

    const Kind kind;
    QuietPresenter msgs;
    QByteArray autoope = "0\r\n";      // the automatic-operation switch the start finds
    // The in-process simulator: the wire time of this rate (0: none), and
    // the stations it serves where the kind has stations (empty: the
    // kind's own).
    int baud = 0;
    std::vector<int> stations;
    // How many times faster than real time the program's clock runs (the
    // splash, the link's waits, the windows' timers); a line paced at a
    // baud rate needs real time (1).
    double clockFactor = 100.0;
    std::function<void()> afterSplash; // runs while the splash is up

  private:
    QTemporaryDir dir_;
    QString sysPath_;
    QString slave_;
    QString ampErrors_;
    bool StartStandalone(QString* why);
    void Commission();
    std::unique_ptr<sim::AmpSim> amp_;
    std::unique_ptr<QProcess> proc_;
    std::unique_ptr<testsupport::RemoteStallMeter> meter_; // outlives the clock that asks it
    std::unique_ptr<platform::Clock> clock_;
};

} // namespace apptest
