#pragma once
// The amplifier parameter monitors: the gains the amplifier uses now, read
// every second, without (`ampprmoni2_frm`) and with (`ampprmoni1_frm`) the
// variable-gain ratios and the gains after a changeover. They read the
// amplifier only and leave the tuning cache alone.
#include "tuning/tunform.h"

class QPushButton;
class QTimer;

namespace tuning {

class ampprmoni_frm : public TunForm {
    Q_OBJECT
  public:
    explicit ampprmoni_frm(const QString& name);
    bool Form_Load();
    void Form_Activate() override;
    void Timer1_Timer();
    void Command1_Click(int index) override;

    bool VarGain() const { return varGain_; }
    // The layout chosen at loading: the speed layout leaves the first
    // position gain out.
    bool SpeedLayout = false;
    int Closing = 0;      // 1 once the window is closing
    int Interval = 1000;  // refresh period in ms (of the program's clock)
    QTimer* Timer1 = nullptr;
    QPushButton* CloseButton = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void Refresh();
    bool varGain_;
};

} // namespace tuning
