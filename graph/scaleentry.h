#pragma once
// What a typed scale is taken as, the same on both graph windows: the time
// per division and a channel's value per division.
#include <QString>

#include <functional>

class QComboBox;
class QEvent;

namespace graph {

// True when `t` holds nothing but the digits 0 to 9 (an empty text too).
bool AllDigits(const QString& t);
// The value of a text of digits, saturating far above every limit.
long long DigitsValue(const QString& t);

// The time per division typed: false when it holds a non-digit. Else the
// clamped text: 1..9999999, and never more than 32767 divisions over a
// record whose last point lies at `lastMs` (when `hasSamples`).
bool XDivAccept(const QString& text, bool hasSamples, double lastMs, QString& out);
// The value per division typed: false on a non-digit; else 1..130000.
bool YDivAccept(const QString& text, QString& out);

// Makes `box` a scale box of its window: a typed entry stays as typed (no
// completion from the list) and is never added to the list.
void ScaleBoxSetUp(QComboBox* box);
// An event of the scale box `box` (the box itself: keys and focus reach an
// editable box, which hands them to its line edit directly). Enter runs
// `apply` and goes no further (true); leaving the box runs it, its own list
// opening does not; the focus selects the whole text.
bool ScaleBoxEvent(QComboBox* box, QEvent* e, const std::function<void()>& apply);

} // namespace graph
