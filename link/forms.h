#pragma once
// Services every window shares: the system font and colours applied at load,
// placing a dialog, switching the main window's File and Help menus, clearing
// a file label, resetting the parameter grid's selection, and the help file.
#include <QKeyCombination>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace sslink {

// The main window's menu items these services switch. The main window fills
// them when it builds its menu; until then the switches change only the
// shared state.
struct MainMenuHooks {
    std::array<QPointer<QAction>, 3> FileItem; // File items 0 open, 1 save, 2 print
    QPointer<QAction> HelpEntry;               // main entry 10, the help command
    QPointer<QWidget> MainForm;                // shows the main caption
    QPointer<QMdiArea> Area;                   // holds the feature windows
    // Menu item `index` of item array `array` (0 the main entries), or nullptr.
    std::function<QAction*(int array, int index)> Item;
    QPointer<QAction> ForcedOutput;            // Test item 3: off while a function display is open

    void Reset() { *this = MainMenuHooks(); }
};
MainMenuHooks& MainMenus();

// The main window, or nullptr while it is not loaded.
QWidget* MainWindow();
// Menu item `index` of item array `array` of the main window, or nullptr.
QAction* MainMenuItem(int array, int index);

// Places feature window `form` in the main window's area (before its load
// handler runs, so that it is placed from the area); nullptr without a main
// window.
QMdiSubWindow* AddChild(QWidget* form);

// Sizes the frame of child window `form` so that the window shows at `size`
// (invalid: the size the window has given itself), whatever the area would
// give it; the size is kept as the window's property "formSize".
void FitFrame(QWidget* form, QSize size = QSize());

// Opens feature window `name` as a child of the main window: an open one is
// brought to the front; otherwise `make` builds it, it is placed in the
// area and `load` runs (false: its load failed and it is gone). Nullptr
// without a main window or after a failed load.
QWidget* OpenChild(const QString& name, const std::function<QWidget*()>& make,
                   const std::function<bool(QWidget*)>& load);

// The hidden key combination of the whole program: setting "Keys/Hidden",
// Ctrl+Shift+F12 when unset.
QKeyCombination HiddenKey();

// Shows the main caption (`GroupTitle(0)`) on the main window, if there is one.
void MainCaptionShow();

// The window's name as the program knows it: its name in the window
// collection (its object name), else its class name.
QString FormName(const QWidget* form);

// Applies the system font (`SysFontName`) to the controls of `form` and the
// button-face background to the form and its controls, by control kind and by
// the two window lists. A size flag of -1 also sets 9 points and places a
// child window of the main window, unless maximised, at the top left corner,
// cascaded a title bar's height from the windows open before it; a window's
// load handler therefore runs once the window sits in the main window's area.
void SetFormFont(QWidget* form, int sizeFlag);

// Centres `form` on the main window: a child window with its frame on the
// main window's client area, any other window on the main window itself (on
// the screen without a main window); either wholly inside the area or the
// screen. The window is marked centred (property "formCentred").
void FormCenter(QWidget* form);
// `window` centred on `around`, moved as little as it takes to lie wholly in
// `screen`.
QPoint FormCenterPos(QRect around, QSize window, QRect screen);

// Gives `control` the focus unless its window is no longer the one in front
// of the main window's area: a window a person brought to the front while
// the control's window waited on the amplifier stays there.
void FocusIfInFront(QWidget* control);

// Called by the windows from their load and unload handlers; does nothing.
void FormHook(QWidget* form);

// The closing of window `form` whose close acts during an exchange's wait
// (its end flag set by then): `exit` runs now when no wait runs; else as a
// stop, between two exchanges, once no handler of the window waits (at
// once when none does), the window kept until then and deleted after it.
// True when it did not run at once outside a wait.
bool ExitWhenFree(QWidget* form, std::function<void()> exit);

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
