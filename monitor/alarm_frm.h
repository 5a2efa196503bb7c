#pragma once
// The current-alarm window: every 50 ms it reads the alarm of the current
// station, shows its display number, name and text from the alarm message
// file (for a parameter error the parameters in error, read from the
// amplifier) and, on the older types, a second alarm; a button resets the
// alarm after a confirmation.
#include "monitor/pageutil.h"
#include "monitor/passcursor.h"
#include "platform/windows.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QFile;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace monitor {

class alarm_frm : public MoniPage {
    Q_OBJECT
  public:
    explicit alarm_frm(QWidget* parent = nullptr);

    // False when the display texts could not be loaded: the window is to go.
    bool Form_Load();

    QString AlarmGet(int row);
    QString AlarmShow();
    QString Alarmrst();
    // The parameter-error lists: false when a request failed or the window
    // is closing; an empty list is a good, empty result.
    bool PrnoGet(int which, QString& text);
    bool PrnoGet2(int L, QString& text);

    // Controls.
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    std::array<QLabel*, 4> Label1{};
    std::array<QLabel*, 2> Label2{};
    std::array<QLabel*, 3> Label3{};
    std::array<QLabel*, 2> Label4{};
    QLabel* Label5;
    QPlainTextEdit* Text11;
    QPlainTextEdit* Text22;
    std::array<QPushButton*, 2> Command1{};
    QTimer* Timer1;

    // The text last put into each text box, line ends as built (CR LF).
    QString Text11Value, Text22Value;

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Timer1_Timer();
    void Command1_Click(int index);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void Form_Unload();
    void ShowOne(QFile& f, int which, const QString& code);
    bool Item(int row, const QByteArray& data, int length, QByteArray& reply);
    bool OldType() const;

    QStringList texts_;
    std::vector<QByteArray> rows_;
    QString noAlarm_;
    QStringList prefix_;
    std::array<QString, 8> bitName_{};
    bool closing_ = false;
    bool timerStarted_ = false;
    bool loadFailed_ = false;
    bool busy_ = false;
    PassCursor pass_;
    bool resetPending_ = false; // Reset pressed during a tick: it follows the tick
};

} // namespace monitor
