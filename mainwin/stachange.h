#pragma once
// The station-change rule: before a new station becomes current, the open
// windows that hold state of the old station close, chosen by the amplifier
// type and the stations concerned. It runs while the old station is still
// current, so the closing windows' own exit sequences reach the old station.
#include <QString>
#include <QStringList>

namespace mainwin {

// The four window lists: A the input/output windows, B the axis-bound
// windows, C the windows holding settings or operations of one axis, D every
// station-bound window. Each in the order in which it closes its members.
const QStringList& StaChgListA();
const QStringList& StaChgListB();
const QStringList& StaChgListC();
const QStringList& StaChgListD();

// Which case applies: 0 none, 1 unit to axis (list A), 2 axis to unit
// (list B), 3 axis to axis (list C), 4 a single-station type (list D). Only
// the stations decide; the case is taken when a window of its list is open.
int StaChgCase(int ampType, const QString& oldStation, const QString& newStation,
               const QString& unitStaNo);
// The list of a case; empty for case 0.
const QStringList& StaChgList(int chgCase);

// Closing passes before the change is given up: a window that opens another
// window of the list while it closes is met by the next pass.
constexpr int StaChgMaxPasses = 16;

// Closes the windows of the old station `oldStation` (its station code) for
// a change to `newStation` (two digits). Tells the engineer once ("0185",
// "0155" on type 13) before the first window closes. Sets StaChgDone and
// returns 0 when none of the list's windows is open any more. When a window
// refuses to close, or windows keep reopening beyond the bound, it names the
// window that stays open by its caption ("9616"), leaves StaChgDone clear
// and returns 1:
// the station must not be changed then. Window events run between passes.
// No error trap: RunError goes to the caller.
int StaChgClose(const QString& oldStation, const QString& newStation);

// The window loaded as `name` as a message names it: " " and its caption,
// the text on its title bar (the program's internal name only for a window
// without one).
QString WindowNamed(const QString& name);

} // namespace mainwin
