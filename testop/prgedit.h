#pragma once
// The program text editor of program operation: the program as plain text,
// copy, cut and paste through the clipboard, OK checks the text into
// program operation's list, Cancel takes back the program as it was when
// the editor opened. Endless repetition of the program is switched here.
#include "platform/windows.h"

#include <QStringList>

#include <array>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace testop {

class prgedit_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    prgedit_frm();
    bool Form_Load();
    void Command1_Click(int index); // 0 copy, 1 paste, 2 cut, 3 OK, 4 cancel
    void Check1_Click();

    QPlainTextEdit* Text1;
    std::array<QPushButton*, 5> Command1{};
    QLabel* Label1;
    QLabel* Label2; // the program file
    QCheckBox* Check1;
    QStringList EditBackup;
    int LoadFailed = 0;

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

// Opens the editor on program operation's program (or brings it up).
QWidget* OpenPrgedit();

} // namespace testop
