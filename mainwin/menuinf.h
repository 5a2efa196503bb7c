#pragma once
// The main window's caption and menu captions from "menuinf.dat": line 1 the
// caption, then per main entry a head line "Caption G,NN" followed by NN item
// lines for item array G (1 to 10). The multi-axis monitor's line (array 3,
// item 2) holds two captions, "A*xB": B for amplifier type 12, A otherwise.
#include <QString>

#include <functional>

namespace mainwin {

constexpr int CaptionTitle = -1; // `array` of the window caption
// Receives each caption as it is read: array CaptionTitle (the window),
// 0 (main entry `index`) or 1 to 10 (item `index` of that array).
using CaptionSetter = std::function<void(int array, int index, const QString& caption)>;

// Reads file `path`; captions read before a failure stay set. RunError on a
// missing file (53), a line missing inside a group (62), more head lines than
// main entries or more item lines than the array holds (9), a head line
// without a blank or a two-caption line without "*" on a type other than 12
// (5).
void MenuInfLoad(const QString& path, int ampType, const CaptionSetter& set);

} // namespace mainwin
