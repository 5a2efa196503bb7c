#pragma once
// Services every window shares: the system font and colours applied at load,
// placing a dialog, switching the main window's File and Help menus, clearing
// a file label, resetting the parameter grid's selection, and the help file.
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <array>

class QAction;
class QLabel;
class QWidget;

namespace sslink {

// The main window's menu items these services switch. The main window fills
// them when it builds its menu; until then the switches change only the
// shared state.
struct MainMenuHooks {
    std::array<QPointer<QAction>, 3> FileItem; // File items 0 open, 1 save, 2 print
    QPointer<QAction> HelpEntry;               // main entry 10, the help command
    QPointer<QWidget> MainForm;                // shows the main caption
    QPointer<QAction> ForcedOutput;            // Test item 3: off while a function display is open

    void Reset() { *this = MainMenuHooks(); }
};
MainMenuHooks& MainMenus();

// Shows the main caption (`GroupTitle(0)`) on the main window, if there is one.
void MainCaptionShow();

// The window's name as the program knows it: its name in the window
// collection (its object name), else its class name.
QString FormName(const QWidget* form);

// Applies the system font (`SysFontName`) to the controls of `form` and the
// button-face background to the form and its controls, by control kind and by
// the two window lists. A size flag of -1 also sets 9 points and moves a child
// window of the main window, unless maximised, to the top left corner; a
// window's load handler therefore runs once the window sits in the main
// window's area.
void SetFormFont(QWidget* form, int sizeFlag);

// Places `form` at top = screen height x 0.85 / 2 - height / 2, left = screen
// width / 2 - width / 2; a child window of the main window counts from the
// main window's client area, with its frame.
void FormCenter(QWidget* form);
QPoint FormCenterPos(QSize screen, QSize window);

// Called by the windows from their load and unload handlers; does nothing.
void FormHook(QWidget* form);

// Not 0: enables File items 0 to 2; 0: disables them and clears `UserFilePath`.
void FileMenuEnable(int flag);
// Not 0 enables, 0 disables the help entry of the main menu.
void HelpMenuEnable(int flag);
// Clears `UserFilePath` and the label's caption.
void LabelClear(QLabel* label);
// The parameter list's grid (`Grid1` of `paramet_frm`): current column 0,
// selection from column 0 to column 5 on the current row.
void GridSelReset();

// Opens the help file (`SysPath` + `HelpFile`) at `context`: -1, or 0 after
// message "0039".
int HelpShow(int context);
// Closes the help viewer of the help file; errors are ignored.
void HelpQuit();

} // namespace sslink
