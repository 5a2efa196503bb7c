#pragma once
// System colours and the kinds of controls on a window, as the program's
// window services tell them apart.
#include <QColor>
#include <QList>

class QWidget;

namespace platform {

enum class SysColor { ButtonFace, AppWorkspace, Highlight };
QColor SystemColor(SysColor c);

enum class ControlKind {
    Tab,     // tab control: takes only a font name
    NoFont,  // lines, shapes, scroll bars, sliders, images, progress bars,
             // up-down and animation controls, menus
    TextBox, // single- and multi-line text, spin boxes
    Picture, // drawing surfaces
    Grid,    // table grids
    Other,   // labels, buttons, frames, lists, combo boxes, ...
};

// The kind of `w`: the kind set with SetControlKind, else judged by its class.
ControlKind KindOf(const QWidget* w);
// Fixes the kind of a control the class alone does not tell (a drawing
// surface is a plain widget by class).
void SetControlKind(QWidget* w, ControlKind kind);

// The controls of a window, in creation order, frames and containers before
// what they hold. The inner parts of compound controls (the editor of a spin
// box, the bar and the pages of a tab control, the scroll bars of a list) are
// no controls of their own; the controls on a tab control's pages are.
QList<QWidget*> Controls(QWidget* window);

} // namespace platform
