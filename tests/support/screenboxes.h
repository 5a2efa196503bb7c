#pragma once
// Message boxes shown for real, on screen, each recorded; the busy notes
// recorded too.
#include "platform/msgbox.h"

#include <QStringList>

namespace testsupport {

class ScreenBoxes : public platform::MessagePresenter {
  public:
    ScreenBoxes() { platform::SetPresenter(this); }
    ~ScreenBoxes() override { platform::SetPresenter(nullptr); }
    int Present(const platform::MessageRequest& m) override {
        shown << m.number;
        return platform::ScreenPresenter().Present(m);
    }
    void Note(const platform::MessageRequest& m) override { notes << m.number; }
    QStringList shown, notes;
};

} // namespace testsupport
