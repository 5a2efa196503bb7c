#pragma once
// Stand-in windows under the names of other subsystems' windows, with a close
// handler the test decides: accept, refuse, or open another window first.
#include "platform/windows.h"

#include <QCloseEvent>
#include <QWidget>

#include <functional>

namespace mwtest {

class StandIn : public platform::Form<QWidget> {
  public:
    // Runs on every close; false keeps the window open.
    std::function<bool()> onClose;

  protected:
    void closeEvent(QCloseEvent* e) override {
        if (onClose && !onClose())
            e->ignore();
        else
            e->accept();
    }
};

// Loads a stand-in window under `name` (not shown).
inline StandIn* OpenStandIn(const QString& name, std::function<bool()> onClose = {}) {
    auto* w = new StandIn;
    w->onClose = std::move(onClose);
    platform::WindowLoad(w, name);
    return w;
}

} // namespace mwtest
