#pragma once
// Small helpers the parameter list's source files share.
#include <QApplication>
#include <QCursor>

namespace ssparams {

// The hourglass for the span of an operation; Done() ends it early.
class Hourglass {
  public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { Done(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
    void Done() {
        if (on_)
            QApplication::restoreOverrideCursor();
        on_ = false;
    }

  private:
    bool on_ = true;
};

// Message-box styles of the parameter pages.
constexpr int StyleOk = 48;       // exclamation, OK
constexpr int StyleOkCancel = 49; // exclamation, OK and Cancel

} // namespace ssparams
