#pragma once
// The main window: the multiple-document parent of every feature window and
// the menu bar whose captions come from "menuinf.dat" and whose item states
// follow the amplifier type.
#include "mainwin/menustate.h"
#include "platform/windows.h"

#include <QKeyCombination>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <vector>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace mainwin {

class mdimain_frm : public platform::Form<QMainWindow> {
    Q_OBJECT
  public:
    explicit mdimain_frm(QWidget* parent = nullptr);
    ~mdimain_frm() override;

    QMdiArea* Area() const { return area_; }

    // Menu item: array 0 = main entries 0..10, 1..10 = `submenu1`..`submenu10`.
    QAction* Item(int array, int index) const;
    QAction* mainmenu(int index) const { return Item(0, index); }

    int LoadFailed = 0;

    void MDIForm_Load();
    void MDIForm_Activate();
    // Another window of the system became active: after a declined end
    // of a failed load, the next activation asks again.
    void MDIForm_Deactivate() { endDeclined_ = false; }
    // Sets `cancel` to -1 to keep the window open.
    void MDIForm_QueryUnload(int& cancel, int unloadMode);
    void MDIForm_Unload(int& cancel);

    void mainmenu_Click(int index);
    void submenu_Click(int array, int index);
    void submenu1_Click(int index) { submenu_Click(1, index); }
    void submenu6_Click(int index) { submenu_Click(6, index); }
    void submenu8_Click(int index) { submenu_Click(8, index); }

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void EndAfterWaits(int tries);
    bool ItemWaits(int array, int index);

  private:
    void ChildActivated(QMdiSubWindow* sub);
    void MenuKeys();

    QMdiArea* area_;
    std::array<QMenu*, MainEntryCount - 1> menus_{};
    std::array<QAction*, MainEntryCount> main_{};
    std::array<std::vector<QAction*>, MainEntryCount> items_{};
    QPointer<QMdiSubWindow> activeChild_;
    bool exiting_ = false;       // the children are being closed for the end
    bool exitConfirmed_ = false; // the end was confirmed; a child held it up
    bool endDeclined_ = false;   // Cancel on the end question of a failed load
};

// The loaded main window, or nullptr.
mdimain_frm* MainForm();

// Deletes `w` once it is called from the event loop itself again: never
// inside a handler, nor inside the events a waiting handler lets run.
void DeleteWhenIdle(QWidget* w, int retryMs = 0);

// Gives the child window `form` a single fixed border: no minimise or
// maximise button, no sizing.
void SetFixedBorder(QWidget* form);

// The key combination of a key press, the keypad not told apart.
QKeyCombination KeyOf(const QKeyEvent* k);

} // namespace mainwin
