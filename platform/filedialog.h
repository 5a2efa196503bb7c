#pragma once
// The common open and save dialogs go through one presenter: on screen a
// QFileDialog, in tests a scripted presenter that records what was asked and
// answers with a typed name or a cancel.
#include "platform/filesave.h"

#include <QString>

#include <functional>

namespace platform {

struct FileDialogRequest {
    bool save = false;         // save dialog (else open)
    QString filter;            // "description|pattern|description|pattern..."
    QString defaultExt;        // without the dot; "" = none
    bool hideReadOnly = false; // open: no read-only check box
    // Save: asked, with the file that will be replaced (the name chosen,
    // default extension added, or the file at the end of its links), before
    // an existing file is replaced; false shows the dialog again. Unset: no
    // question.
    std::function<bool(const QString& path)> replaceOk;
    // Save: told about a name that cannot be saved to (too long for the file
    // system, a loop of links), with the reason; the dialog then comes again
    // with that name. Unset: the name is taken, for the writer to report.
    std::function<void(const QString& path, const FileResult& why)> refused;
    // The name, with its folder, the dialog starts with ("" = its own
    // choice). The dialog shown again after a refusal or a Cancel at the
    // question keeps the name given.
    QString initial;
};

class FileDialogPresenter {
  public:
    virtual ~FileDialogPresenter() = default;
    // Shows the dialog modally and returns the name chosen or typed, or the
    // empty text when it was cancelled.
    virtual QString Choose(const FileDialogRequest& r) = 0;
};

// The presenter in use (the on-screen one unless a test installed another).
FileDialogPresenter& CurrentFileDialog();
// Installs `p` (nullptr restores the on-screen presenter). Not owned.
void SetFileDialog(FileDialogPresenter* p);

// Shows the dialog through the current presenter. A name without an
// extension gets the default one; a save refuses a name that cannot be
// saved to (`refused`) and asks `replaceOk` about the file it would replace
// when that file is there. The empty text means cancelled.
QString FileDialogShow(const FileDialogRequest& r);

// The filter in the dialog's own form: "desc (pattern);;desc (pattern)".
QString FileDialogFilter(const QString& filter);
// `name` with ".ext" appended when its file name has no extension.
QString WithDefaultExt(const QString& name, const QString& ext);

} // namespace platform
