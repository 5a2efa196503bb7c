#pragma once
// The pieces of the layout both graph windows share as their size changes:
// the minimum size, the scale's ticks and numbers, the time labels under the
// plot and the sampling row at the bottom.
#include <QRect>
#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QWidget;

namespace graph {

class PictureBox;

// Holds the window `form` (with its frame in the main window's area) at
// least minW x minH; a maximised frame raises the main window to it. False
// while nothing is to be laid out: the window or the main window is
// minimised, or the frame grew and the resize comes back with the new size.
bool LayoutAllowed(QWidget* form, int minW, int minH);
// The eleven ticks of each channel on `scale` and their numbers beside
// them, spread over a plot `plotH` pixels high, with the two upright rules.
void LayScaleTicks(PictureBox* scale, const std::array<QLabel*, 11>& ch1Zero,
                   const std::array<QLabel*, 11>& ch2Zero, int plotH);
// The times under the plot's left edge (2), middle (0) and right edge (1),
// and the unit under the right one, `unitDrop` pixels below its foot.
void LayTimeLabels(const std::array<QLabel*, 3>& msec, QLabel* unit, const QRect& plot,
                   int unitDrop);
// The times at the plot's left edge (2), middle (0) and right edge (1) for
// `timeDev` per division, the plot scrolled by `xPos` divisions.
void SetTimeTexts(const std::array<QLabel*, 3>& msec, int timeDev, int xPos);
// A time label as wide as its number needs, never narrower than laid out:
// the left one (`fromLeft`) grows to the right, the others about their middle.
void TimeLabelFit(QLabel* l, bool fromLeft);
// A scale number shown whole in its label's room: where it is wider, the
// label's font steps down from the scale strip's until it fits.
void ScaleLabelText(QLabel* l, const QString& text, bool bold);
// The sampling row along the bottom of a window `formH` high, right to left
// from the Quit button: the period's unit (1), value (2, underlined by
// `line`) and caption (0); above it the time per division with its unit.
void LaySamplingRow(const std::array<QLabel*, 3>& sampling, QWidget* line, QLabel* msDev,
                    QComboBox* xDiv, const QWidget* quit, int formH);

} // namespace graph
