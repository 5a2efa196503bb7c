#pragma once
// The feature windows, found by window name in one table of factories. The
// menus, the File menu, help and the windows themselves open and address
// windows only through it. The program enters every window built into it;
// until a window is built, a stand-in window of that name opens in its place,
// with the closing behaviour the rest of the program relies on.
#include "platform/windows.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace sslink {

// What the File menu calls on a window (all optional). The window is the one
// the routine works on; the File menu has already put the path into the
// window's file label.
struct FormFileOps {
    // Reads file `path` (also in `UserFilePath`) into the window. False when
    // the read failed: the routine has shown its own message and left the
    // window as it was.
    std::function<bool(QWidget* form, const QString& path)> Open;
    // Writes the window's contents to `path` (also in `UserFilePath`) through
    // the one save routine (platform/filesave.h), so that the old file is
    // replaced only by a whole new one. False when nothing was saved: the
    // routine has shown why, and the old file stays as it was.
    std::function<bool(QWidget* form, const QString& path)> Save;
    // Prints the window. A printer failure throws sslink::RunError 482 with
    // the printer's text; a cancelled print dialog is no failure.
    std::function<void(QWidget* form)> Print;
};

struct FormEntry {
    std::function<QWidget*()> Make;     // builds the window, not yet loaded
    std::function<bool(QWidget*)> Load; // its load handler; false: it failed and goes
    FormFileOps File;
    // Set for a window that opens its own way (its frame, its focus): called
    // in place of Make and Load.
    std::function<void()> Open;
};

// Registers (or replaces) the window of `name`.
void FormTableSet(const QString& name, FormEntry entry);
// The usual case: a window class built with new and loaded by its
// `bool Form_Load()`.
template <class F> void FormTableRegister(const QString& name, FormFileOps file = {}) {
    FormTableSet(name, FormEntry{[] { return static_cast<QWidget*>(new F); },
                                 [](QWidget* w) { return static_cast<F*>(w)->Form_Load(); },
                                 std::move(file),
                                 {}});
}
// The registered entry of `name`, or nullptr (a stand-in serves then).
const FormEntry* FormTableFind(const QString& name);
// The File routines of the loaded window `form` (registered, or a stand-in's).
FormFileOps FormFileOpsOf(QWidget* form);
// Every window name the menus, the File menu and help address.
QStringList FormTableNames();
// Forgets every registration (tests).
void FormTableReset();

// Opens window `name` as a child of the main window, or brings the open one to
// the front. Returns it, or nullptr when it could not be loaded.
QWidget* FormShow(const QString& name);

// `control` opens window `name`: it stays disabled while the program has no
// such window (a stand-in is for the menus only).
void GateOnForm(QWidget* control, const QString& name);

// Opens window `name` as a modal dialog owned by the main window and returns
// when it has closed. A stand-in dialog records that it was shown and closes
// at once, as a user who cancels it would.
void FormShowModal(const QString& name);

// What the stand-ins were asked, across windows: "<window> Open <path>",
// "<window> Save", "<window> Print", "<window> Modal".
QStringList& StandInLog();

// A window of another subsystem not built into the program yet: it opens
// under its name, records what the File menu asked of it, and closes with
// that window's effects on the shared state and the menus.
class StandInForm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit StandInForm(const QString& name, QWidget* parent = nullptr);

    QStringList Calls;        // "Open <path>", "Save <path>", "Print"
    bool RefuseClose = false; // a close is refused (a run in progress)
    bool FailFile = false;    // the next file routine fails (save: after half a file)
    QString PrintError;       // not empty: the next print raises a printer error with it

    FormFileOps FileOps();

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    QString name_;
};

} // namespace sslink
