#pragma once
// The help viewer: help files are HTML pages of the system folder, one anchor
// per help context (the anchor's name is the context number in decimal), shown
// in one help window for the whole run. The window stands on its own beside
// the program's windows, as the system's help program did.
#include <QString>

class QTextBrowser;

namespace platform {

// Help commands, as the program passes them to the viewer.
enum HelpCommand : int {
    HelpCmdContext = 1, // show the topic of a context
    HelpCmdQuit = 2,    // close the viewer
};

// Runs a help command on `file`. Context: opens (or reuses) the help window,
// shows `file` and scrolls to the context's anchor; a context without an
// anchor shows the file from its start. Quit: closes the help window when it
// shows `file`. Returns 0, or a run-time error number (53 when the file cannot
// be read, 5 for an unknown command) with `error` set to its text.
int ShowHelp(const QString& file, int context, int command, QString* error = nullptr);

// The open help window's page, or nullptr when it is closed (tests).
QTextBrowser* HelpBrowser();

// Closes the help window (tests).
void HelpViewerReset();

} // namespace platform
