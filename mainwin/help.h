#pragma once
// Help by active window: types 10 to 15 open their help file at the context
// of the active window; the older types show the section of "syshelp.dat"
// that belongs to the active window's caption in the help-text window.
#include "platform/windows.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace mainwin {

// The active child window of the main window, or nullptr.
QWidget* ActiveForm();

// Help context of window `name` on amplifier type `type` (10 when the window
// has none of its own).
int HelpContextOf(const QString& name, int type);
// Parameter-help context of the current type and station.
int ParamHelpContext();
// Section of "syshelp.dat" for a window caption: the number of the group
// whose title it is ("00" to "48"), else "49".
QString HelpSectionOf(const QString& caption);

// The help entry of the main menu.
void HelpEntry();
// The parameter-help item of the parameter menu.
void ParamHelp();

// The help-text window of the older types.
class syshelp_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit syshelp_frm(QWidget* parent = nullptr);
    // False when its texts could not be loaded (it goes at once).
    bool Form_Load();

    int LoadFailed = 0;
    QGroupBox* Frame1;
    QPlainTextEdit* Text1;
    QPushButton* Command1;

  public slots:
    void Form_Activate();
    void Command1_Click();

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    QStringList texts_;
    bool unloadPending_ = false;
};

// The section of "syshelp.dat" in folder `sysPath`: the head line's text from
// column 7 and that of its further lines, each followed by CR LF. RunError
// when the file or the section is missing.
QString SysHelpText(const QString& sysPath, const QString& section);

} // namespace mainwin
