#pragma once
// The tests' own count of the handlers running now, one inside another, as
// the application object of the tests' main follows its dispatches: 1 in a
// handler the event loop called, more inside the events a handler lets run
// while it waits, or inside a modal window's loop (0 outside every event).
// An event counts once it has reached the application's event filters (a
// test's filter notes it there with Reached): one the program keeps from
// its receiver never runs a handler.
class QEvent;
class QObject;

namespace apptest {

int DispatchesNow();
// `e` to `receiver` has reached the filters: its handler runs.
void Reached(const QObject* receiver, const QEvent* e);

} // namespace apptest
