#pragma once
// The detail help window: a modal dialog with a help text of the system
// folder, chosen by the window that opens it: the help entry of the current
// parameter for the parameter list, the monitor help for the status
// monitor, the signal help for the input/output signal display.
#include "platform/windows.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace monitor {

class detinf_frm : public platform::Form<QDialog> {
    Q_OBJECT
  public:
    // `opener`: the active window when the help was asked for.
    explicit detinf_frm(QWidget* opener, QWidget* parent = nullptr);

    // False when the display texts could not be loaded.
    bool Form_Load();
    // True when the text could not be read (the message has been shown):
    // the window closes at its activation.
    bool Failed() const { return failed_; }

    QString Parahelp();
    QString Monihelp();
    QString Didohelp();

    // Opens the window modally over `opener`; returns when it is closed.
    static void ShowModal(QWidget* opener);

    QPlainTextEdit* Text1;
    QPushButton* Command1;
    QString Text1Value; // the text as read, CR LF after every line

  public slots:
    void Form_Activate();
    void Command1_Click();

  protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void SetText(const QString& text);

    QPointer<QWidget> opener_;
    QStringList texts_;
    bool failed_ = false;
};

} // namespace monitor
