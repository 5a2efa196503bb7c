#pragma once
// Test mode 3: one button switches the amplifier into the mode in which it
// tests its motor by itself; the window shows while the amplifier reports
// the mode. Nothing leaves the mode from here, and closing sends nothing.
#include "platform/windows.h"

#include <QByteArray>
#include <QStringList>

#include <array>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace testop {

class motor_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    motor_frm();
    bool Form_Load();
    void Command2_Click(); // switch on
    void Command1_Click(); // close
    void Timer1_Timer();

    std::array<QLabel*, 2> Label1{};
    QLabel* Label2;
    QFrame* Shape1;
    QPushButton* Command1;
    QPushButton* Command2;
    QTimer* Timer1;
    QString Mode3Text;
    std::vector<QByteArray> Rows;
    int LoadFailed = 0, Activated = 0, Closing = 0;

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void Form_Activate();
    bool Ex(int row, const QByteArray& tail, int len, QByteArray* reply);
    int busy_ = 0; // a handler of the window runs: ticks let pass
};

QWidget* MakeMotor();
bool LoadMotor(QWidget* w);

} // namespace testop
