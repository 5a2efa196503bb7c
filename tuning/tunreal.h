#pragma once
// The auto-tuning page (`tunreal_frm`): the auto-tuning mode (mode 1, in
// which the amplifier estimates the load inertia ratio and the page can
// watch the estimate, or mode 2, in which the engineer enters it), the
// response level 1 to 15, and the row of buttons the manual pages have;
// and its monitor-options dialog (`tungain_frm`), which sets the sampling
// time of the inertia monitor.
#include "tuning/tunform.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tuning {

class tunreal_frm : public TunForm {
    Q_OBJECT
  public:
    tunreal_frm();
    bool Form_Load();
    void Form_Activate() override;

    void Command1_Click();  // amplifier read
    void Command8_Click();  // amplifier write
    void Command9_Click();  // continuous write
    void Command10_Click(); // verify
    void Command11_Click(); // parameter monitor
    void Command14_Click(); // command filter
    void Command15_Click(); // filter
    void Command16_Click(); // auto-tuning mode
    void Command3_Click();  // start the inertia monitor
    void Command4_Click();  // stop it
    void Command6_Click();  // monitor options
    void TunRealUpDn(int direction); // 1 up, 0 down
    void Timer1_Timer();
    void Text8_Accept();

    // The inertia monitor's period in ms of the program's clock (0: idle).
    int Interval() const { return interval_; }
    void SetInterval(int ms);

    QLineEdit* Text8 = nullptr;
    QLabel *Label3 = nullptr, *Picture8 = nullptr, *Picture10 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
                *Command6 = nullptr, *Command7 = nullptr, *Command8 = nullptr, *Command9 = nullptr,
                *Command10 = nullptr, *Command11 = nullptr, *Command12 = nullptr,
                *Command13 = nullptr, *Command14 = nullptr, *Command15 = nullptr,
                *Command16 = nullptr;
    QWidget* Check1 = nullptr;
    QTimer* Timer1 = nullptr;
    bool FirstDone = false;

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void ModeLook();
    // The type's response-level entry: 25 on types 11 and 13, else 2.
    static int LevelEntry();
    int interval_ = 0;
};

class tungain_frm : public TunForm {
    Q_OBJECT
  public:
    tungain_frm();
    bool Form_Load();
    void Command1_Click(int index) override; // 0 OK, 1 Cancel
    QComboBox* Combo2 = nullptr;
};

} // namespace tuning
