#pragma once
// What the gain-search windows need of the program above them: opening a
// window of the program's table, placing a child window in the main window,
// switching a menu item, the File menu's Open, the analyser result file
// reader, and the clock of the search's waits. The program sets them when
// it starts; tests may put another clock in place.
#include "platform/hooks.h"

#include <QString>

#include <functional>

class QWidget;

namespace gainsearch {

struct MainServices {
    // Opens window `name` from the program's table (or brings it to the front).
    std::function<QWidget*(const QString& name)> Show;
    // Places a new window in the main window's area and runs its load;
    // nullptr when the load failed (the window is gone then).
    std::function<QWidget*(const QString& name, const std::function<QWidget*()>& make,
                           const std::function<bool(QWidget*)>& load)>
        OpenChild;
    // Enables or disables item `index` of item array `array` of the main menu.
    std::function<void(int array, int index, bool on)> ItemEnable;
    // The File menu's Open, dispatched by the active window.
    std::function<void()> FileOpen;
    // Reads the analyser result file named by `UserFilePath` into the
    // analyser's result; false when it was refused (its message shown, the
    // result in memory as it was).
    platform::Hook<bool()> HgfFileLoad{"gainsearch.HgfFileLoad"};

    void Reset() { *this = MainServices(); }
};
MainServices& Main();

// The clock of the waits after falling gain steps.
class SearchClock {
  public:
    virtual ~SearchClock() = default;
    virtual void Wait(double seconds) = 0;
};
// The clock in use: the program's clock unless a test put another in place
// (nullptr restores it). Not owned.
SearchClock& Clock();
void SetClock(SearchClock* c);

// Opens window `name` through the program's table; nullptr without one.
QWidget* ShowForm(const QString& name);
// The main menu's program-operation item (test operation, item 4): off
// while a gain-search page is active, on again when it closes (not on
// type 14, whose menu keeps it off).
void ProgOpeItem(bool on);
// The item on again as window `closing` of the gain search goes, unless
// another of its windows, which hold it off, stays open (the next page, or
// the search window a page opened before it closed).
void ProgOpeItemAfter(const QWidget* closing);

} // namespace gainsearch
