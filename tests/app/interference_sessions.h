#pragma once
// The sessions of the interference test for one window of one amplifier
// kind, in the program as main() starts it. A session (re)starts the
// program where needed, opens the window through its menu, runs one driver
// (the window's opening, or a press on one of its buttons) while a person
// acts at the driver's waits, closes the window by its close box, and checks
// what became of it (see interference_test.cpp).
#include "interference_boxes.h"
#include "interference_observe.h"
#include "programrun.h"
#include "scripteddialog.h"

#include "sim/ampsim.h"

#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QMdiSubWindow;
class QMenu;
class QWidget;

namespace mainwin {
class mdimain_frm;
}

namespace itest {

struct Case {
    apptest::Kind kind;
    int array = 0, index = 0;
    // A parameter the amplifier holds before the window opens (a page that
    // opens only on some settings): number, value; -1 none.
    int param = -1;
    quint32 value = 0;
};

inline void PrintTo(const Case& c, std::ostream* os) {
    *os << c.kind.Name().toStdString() << "_" << c.array << "_" << c.index;
}

// The windows of the program's table, by name; the child window among them
// that is not in `before` ("" none).
QStringList Names();
QString NewChild(const QStringList& before);

// Requests on the wire from entry `from` of the amplifier's log on that
// were begun while the answer to the frame before was still owed (one line
// for each), but for those that follow a request the link gave up.
QStringList Overlapping(const std::vector<sim::LogEntry>& log, size_t from);

// What arrives during a session.
enum class Act {
    None,        // nothing: the driver undisturbed
    Clicks,      // every other control, the driver twice, File > Open
    Acting,      // the controls that act during a wait
    CloseBox,    // the window's close box
    MainClose,   // the main window closed by its frame
    Alarm,       // an alarm on the amplifier
    LinkCut,     // a link that goes silent
    Monitor,     // a status monitor polls; the questions answered on screen
    Shift,       // the Shift key on a page where it stops the motion
    Stop,        // the page's Stop button
    Late,        // the amplifier answers a request late, past the link's resend
    StartInPoll, // the driver pressed while a status monitor's poll waits, Stop right after
};
const char* ActName(Act a);

// What a run of a driver did.
struct DriverRun {
    int waits = 0;
    std::vector<int> tickStarts; // the waits with which a poll's tick began
    QStringList driven;   // requests the driver's handler sent, in order
    QStringList messages; // boxes the driver's handler showed
    std::map<int, sim::Item> params;
    bool open = false; // the window still open after the driver
};

// A driver: -1 the window's opening, else the index of a control of its
// `kind` among the window's (their creation order), pressed after button
// `prefix` (-1: none) has run: a click on a button (check boxes too), the
// next entry of a list box chosen, Return in an entry, a cell of a grid
// clicked and Return there.
enum class DriverKind { Button, ListBox, EntryReturn, GridReturn };

struct Driver {
    int button = -1;
    int prefix = -1;
    QString name;
    DriverRun undisturbed;
    DriverKind kind = DriverKind::Button;
    // A start of a test page: the amount typed into its first entry before
    // the press ("" none); a resume: the start pressed and the page's Stop
    // (which holds what the start began) before the press.
    QString amount;
    bool resume = false;
    // A file opened through File > Open before the press ("" none): the
    // program that program operation runs.
    QString file;
};

class Sessions {
  public:
    explicit Sessions(const Case& c);
    ~Sessions();

    // The drivers of the window: its opening when it talks, and every button
    // that talks when pressed (alone, or after a button that reads). Each has
    // run undisturbed.
    std::vector<Driver> FindDrivers();
    // One session of `driver`, with `act` at the waits `at` (Monitor: at the
    // poll's waits, with `entry` a box typed into and left as well).
    void Run(const Driver& driver, Act act, const std::set<int>& at, bool entry = false);

    // The starts of the window where it is a test page that moves the
    // motor (JOG, positioning, step feed), and the resume of what its Stop
    // held, each run undisturbed: none elsewhere.
    std::vector<Driver> FindStarts();
    // The page's Stop button sends a stop, with nothing running.
    bool StopButtonStops() const { return !buttonStop_.isEmpty(); }

    // The windows of the menu items `items` opened one after the other,
    // polling together: the requests of each one's poll among the next
    // `requests` on the wire, by window.
    std::map<QString, int> PollTogether(const std::vector<std::pair<int, int>>& items,
                                        int requests);

    // The program ended through File > Exit.
    void End();

    bool HasActing() const { return hasActing_; }
    // Shift stops the motion on the window, and sends a stop.
    bool ShiftStops() const { return !shiftStop_.isEmpty(); }
    // The window has a box to type into.
    bool HasEntry() const { return hasEntry_; }
    // A status monitor can be opened beside the window.
    bool CanMonitor() const { return canMonitor_; }
    std::vector<std::string> problems;
    // What a person expects once a press acts within one exchange, not met
    // yet (failures with kOneExchangeRule).
    std::vector<std::string> open;

  private:
    bool StartProgram(QString* why);
    void StopProgram();
    mainwin::mdimain_frm* Main() const;
    QWidget* Window() const;
    // `by`: 0 by clicks, 1 by Alt and the access key, 2 by F10; -1 turning
    // from session to session.
    bool OpenByMenu(int array, int index, bool driver, int by = -1);
    bool OpenWindow(bool driver);
    void PressDriver();
    void CloseByPerson(QMdiSubWindow* sub);
    void CloseAll();
    void SaveFile();
    bool Session(Act act, const std::set<int>& at, bool entry, DriverRun* out);
    void Check(Act act, const std::string& what, size_t logFrom, const std::map<int, sim::Item>& before,
               DriverRun* out);
    void LeaveEntryDuringPoll();
    bool OpenMonitor();

    // The person's actions.
    QList<QAbstractButton*> AllButtons() const;
    QAbstractButton* Button(int i) const;
    QList<QWidget*> DriverControls(DriverKind k) const;
    QWidget* DriverWidget() const;
    QList<QWidget*> Controls(bool acting, bool disabledToo) const;
    void Press(QWidget* c, const QString& what);
    void Toward(QWidget* c);
    void Clicks();
    void FileOpen();
    void MenuKeys();
    void Escape();
    void ShiftStop();
    void StopPress();
    void LearnShiftStop();
    void LearnStopButton();
    QWidget* Named(const QString& name) const;
    void TypeAmount(const QString& amount);
    void OpenFile(const QString& path);
    void PressStartInPoll();
    void CheckStops(Act act, const std::function<void(const std::string&)>& fault,
                    const std::function<void(const std::string&)>& open);
    std::function<void()> ActionFor(Act a);

    // Running events until the program is idle (or, while a poll runs, two
    // of its ticks later); false when what was put off never ran.
    void RunUntil(const std::function<bool()>& done, int quietMs, int maxMs);
    bool Settle();
    std::map<int, sim::Item> Params();
    void Fault(const std::string& what, const std::string& s, size_t logFrom);

    const Case case_;
    Driver driver_;
    std::unique_ptr<apptest::ProgramRun> run_;
    std::unique_ptr<Boxes> boxes_;
    std::unique_ptr<testsupport::ScriptedFileDialog> files_;
    std::unique_ptr<Observer> obs_;
    QTemporaryDir dir_;
    QString savedFile_;
    QString opened_;
    QStringList existing_;
    QString monitor_; // the status monitor opened for the session
    // Pages where Shift stops the motion: the first request of that stop
    // (learned with nothing waiting), and where the Shift came in `sent`.
    QString shiftStop_;
    // The page's Stop button and its stop's first request, learned alike.
    QString stopButton_;
    QString buttonStop_;
    // Each stop pressed in a session: the requests on the wire then, the
    // wait (the driver's) it came at, how.
    struct StopAt {
        size_t sent;
        int wait;
        Act how;
    };
    std::vector<StopAt> stops_;
    bool hasActing_ = false;
    bool hasEntry_ = false;
    bool canMonitor_ = false;
    int mainGoneInWait_ = 0;
    int station_ = 0;
    int sessions_ = 0; // sessions so far: the way the menus are reached turns
};

} // namespace itest
