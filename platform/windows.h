#pragma once
// The program's loaded windows, in load order, each under its window name
// (the class name the program gives it, such as "paramet_frm"). A name is
// loaded at most once; opening a loaded window only brings it to the front;
// closing by code runs the window's own close handler, which may refuse.
#include "platform/caught.h"
#include <QDialog>
#include <QEvent>
#include <QString>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

int WindowCount();
QWidget* WindowAt(int index);         // nullptr outside 0 .. count - 1
QString WindowNameAt(int index);      // "" outside
QString WindowName(const QWidget* w); // "" when `w` is not loaded
QWidget* WindowFind(const QString& name);
bool WindowLoaded(const QString& name);

// Enters `w` at the end of the load order under `name`, which also becomes its
// object name, and makes a close that is accepted delete it (deferred). False,
// and nothing changes, when another window of that name is loaded; loading a
// loaded window again under its own name changes nothing and is true. The
// window must be made with new: closing it deletes it.
bool WindowLoad(QWidget* w, const QString& name);

// Opens window `name`. A loaded one is shown and brought to the front.
// Otherwise `make` builds it (a null result means its load failed and it is
// gone); it is loaded, shown and brought to the front. Returns the window, or
// nullptr when it could not be loaded.
QWidget* WindowOpen(const QString& name, const std::function<QWidget*()>& make);

// Shows `w` (restoring it when minimised) and makes it the active window; a
// window inside a multiple-document area activates its frame there.
void WindowToFront(QWidget* w);

// Closes `w` by code: its close handler runs and may refuse. True when it
// closed (it has left the collection at once), false when it refused. A null
// window is already closed.
bool WindowUnload(QWidget* w);
// The window of that name; true when it is not loaded.
bool WindowUnload(const QString& name);

// A window whose close was accepted leaves the collection. `Form` calls this;
// other windows leave it when they are destroyed.
void WindowClosed(QWidget* w);

// Forgets every entry (tests); the windows themselves are left alone.
void WindowsReset();

// The activation handlers every window of the program has. The main window
// calls them when one of its child windows becomes, or stops being, the
// active one: a window only overrides them, it never needs to be found by
// the name of a handler.
class FormHandlers {
  public:
    virtual ~FormHandlers() = default;
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    // How often the main window has activated the window.
    int ActivateCount() const { return activations_; }
    // Its load is running.
    bool Loading() const { return loading_; }
    // The window's closing rule as the main window asks it of every open
    // window before it closes any of them: setting `cancel` keeps them all
    // open. A window whose close asks the user something asks it here.
    virtual void QueryUnload(int& cancel) { (void)cancel; }

  protected:
    // True, once, when the close now running follows a QueryUnload that
    // let it go: the close does not ask again.
    bool TakeQueryDone() { return std::exchange(queryDone_, false); }

  private:
    friend bool FormQueryUnload(QWidget* w);
    friend void FormQueryForget(QWidget* w);
    friend void FormActivate(QWidget* w);
    friend void FormDeactivate(QWidget* w);
    friend void FormLoading(QWidget* w, bool loading);
    int activations_ = 0;
    bool loading_ = false;
    bool activatePending_ = false;
    bool queryDone_ = false;
};

// Asks the closing rule of `w` (QueryUnload): true when it lets the close go
// on, and the close that follows then asks nothing more. Any other widget
// always lets it go.
bool FormQueryUnload(QWidget* w);
// The close asked for did not happen after all: the next close asks again.
void FormQueryForget(QWidget* w);

// Runs the activation (deactivation) handler of `w`, a window of the program.
// Nothing happens for any other widget.
void FormActivate(QWidget* w);
void FormDeactivate(QWidget* w);
// While a window's load runs it is not activated: placing it in the main
// window's area may make it the active one before its load has set it up.
// Such an activation is held and runs when the load ends (`loading` false),
// unless the window was deactivated meanwhile.
void FormLoading(QWidget* w, bool loading);

// The title bar of a modal dialog or message box: a close button only, since
// it is answered, never minimised or maximised (a fixed size is kept).
// Every modal window the program makes goes through here.
void ModalFrame(QWidget* dialog);

// A close was accepted that deletes the window (the wait rule): a handler of
// it that waits is ended after the wait.
void NoteClosed(QWidget* w);
// A close that arrives while an exchange waits: true when it is put off
// until the exchange is over (the window then closes by itself), false for a
// window marked with ClosesDuringWaits.
bool CloseWaitsItsTurn(QWidget* w);
// The window's close acts at once during a wait: its closing rule sets the
// end flag its running exchange reads, and sends nothing while it waits.
void ClosesDuringWaits(QWidget* w);
bool ClosesDuringWaitsMarked(const QWidget* w);

// Base for the program's windows: whatever route closes the window (its close
// box, code, the frame of a multiple-document area), the collection learns of
// an accepted close at once, not only when the deferred delete runs; a close
// during a wait follows the wait rule. A window made as a dialog gets the
// modal dialog's title bar.
template <class Base> class Form : public Base, public FormHandlers {
  public:
    template <class... Args>
    requires std::is_constructible_v<Base, Args&&...>
    explicit Form(Args&&... args) : Base(std::forward<Args>(args)...) {
        if constexpr (std::is_base_of_v<QDialog, Base>)
            ModalFrame(this);
    }

  protected:
    bool event(QEvent* e) override {
        return platform::CaughtOr(true, [&]() -> bool {
            if (e->type() == QEvent::Close && CloseWaitsItsTurn(this)) {
                e->ignore();
                return true;
            }
            const bool r = Base::event(e);
            if (e->type() == QEvent::Close && e->isAccepted()) {
                if (this->testAttribute(Qt::WA_DeleteOnClose))
                    NoteClosed(this);
                WindowClosed(this);
            }
            return r;
        });
    }
};

} // namespace platform
