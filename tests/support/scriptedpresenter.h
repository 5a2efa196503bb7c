#pragma once
// Message boxes answered by the test's script; every box is recorded.
#include "platform/msgbox.h"

#include <QList>
#include <QString>
#include <deque>
#include <functional>

namespace testsupport {

class ScriptedPresenter : public platform::MessagePresenter {
public:
    ScriptedPresenter() { platform::SetPresenter(this); }
    ~ScriptedPresenter() override { platform::SetPresenter(nullptr); }

    // Answers for the next boxes, in order; a box without a scripted answer
    // gets its first button (OK or Yes).
    void Answer(int button) { answers_.push_back(button); }
    // Closes the next box without a choice.
    void AnswerClose() { answers_.push_back(Close); }

    int Present(const platform::MessageRequest& m) override {
        shown.append(m);
        // What happens while the box is up (its own event loop runs); a
        // copy, so the handler may clear or replace itself.
        if (const auto f = whileShown)
            f(m);
        int a = (m.style & 7) == platform::MbYesNoCancel ? platform::IdYes : platform::IdOk;
        if (!answers_.empty()) {
            a = answers_.front();
            answers_.pop_front();
        }
        return a == Close ? platform::CloseResult(m.style) : a;
    }

    // A note takes no answer and runs nothing: it is only recorded.
    void Note(const platform::MessageRequest& m) override { shown.append(m); }

    QStringList Numbers() const {
        QStringList n;
        for (const auto& m : shown)
            n << m.number;
        return n;
    }

    QList<platform::MessageRequest> shown;
    // Runs while each box is up, before it is answered.
    std::function<void(const platform::MessageRequest&)> whileShown;

private:
    static constexpr int Close = -1;
    std::deque<int> answers_;
};

} // namespace testsupport
