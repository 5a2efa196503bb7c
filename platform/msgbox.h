#pragma once
// Message boxes go through one presenter: on screen a QMessageBox, in tests a
// scripted presenter that records what was asked and answers.
#include <QString>

namespace platform {

// Style values as the program passes them: button set (0 OK, 1 OK+Cancel,
// 3 Yes+No+Cancel) + icon (16 stop, 32 question, 48 exclamation,
// 64 information) + default (256 = second button).
enum MsgStyleBits : int {
    MbOk = 0,
    MbOkCancel = 1,
    MbYesNoCancel = 3,
    MbIconStop = 16,
    MbIconQuestion = 32,
    MbIconExclamation = 48,
    MbIconInformation = 64,
    MbDefaultButton2 = 256,
};

// Buttons pressed, as returned to callers.
enum MsgResult : int { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

struct MessageRequest {
    QString number; // four-digit message number
    QString title;
    QString text; // message text with the caller's appended text
    int style = 0;
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Shows the box modally and returns the button pressed.
    virtual int Present(const MessageRequest& m) = 0;
    // Tells the person something without stopping anything (the note that an
    // action was refused while the program waits on the amplifier): on screen
    // a beep and a note that goes by itself. A presenter that records notes
    // it beside the boxes; nothing is answered.
    virtual void Note(const MessageRequest& m) { (void)m; }
};

// The presenter in use (the on-screen one unless a test installed another).
MessagePresenter& CurrentPresenter();
// Installs `p` (nullptr restores the on-screen presenter). Not owned.
void SetPresenter(MessagePresenter* p);
// The on-screen presenter, whatever is installed (a test that answers real
// boxes as a person does records through its own and shows through this).
MessagePresenter& ScreenPresenter();

// The button a box of `style` returns when it is closed without a choice:
// Cancel where the box has one, else OK.
int CloseResult(int style);

} // namespace platform
