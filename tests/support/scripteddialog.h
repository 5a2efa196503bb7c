#pragma once
// File dialogs answered by the test: each answer is the name typed ("" =
// Cancel; no answer left is a Cancel too); every request is recorded.
#include "platform/filedialog.h"

#include <QList>
#include <QString>

#include <deque>

namespace testsupport {

class ScriptedFileDialog : public platform::FileDialogPresenter {
  public:
    ScriptedFileDialog() { platform::SetFileDialog(this); }
    ~ScriptedFileDialog() override { platform::SetFileDialog(nullptr); }
    ScriptedFileDialog(const ScriptedFileDialog&) = delete;
    ScriptedFileDialog& operator=(const ScriptedFileDialog&) = delete;
    void Answer(const QString& name) { answers_.push_back(name); }
    QString Choose(const platform::FileDialogRequest& r) override {
        asked.append(r);
        if (answers_.empty())
            return QString();
        const QString a = answers_.front();
        answers_.pop_front();
        return a;
    }
    QList<platform::FileDialogRequest> asked;

  private:
    std::deque<QString> answers_;
};

} // namespace testsupport
