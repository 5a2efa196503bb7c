#pragma once
// The load inertia: five values the amplifier estimates and the load
// inertia moment ratio, refreshed every 50 ms.
#include "monitor/diagpage.h"
#include "monitor/passcursor.h"

#include <array>

class QLabel;
class QPushButton;
class QTimer;

namespace monitor {

class inertia_frm : public DiagPage {
    Q_OBJECT
  public:
    explicit inertia_frm(QWidget* parent = nullptr);

    bool Form_Load();
    // Reads the six values into the labels: "0", or "" after a failed reply
    // or once the page is going.
    QString Dataget();

    std::array<QLabel*, 3> Label1{}; // 0 ratio caption, 1 note, 2 heading
    QLabel* Label2;                  // the ratio
    std::array<QLabel*, 5> Label3{}; // item names
    std::array<QLabel*, 5> Label4{}; // units
    std::array<QLabel*, 5> Label5{}; // values
    QPushButton* Command1;
    QTimer* Timer1;

    std::array<QString, 5> UnitText{};
    QString RatioUnit;

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Timer1_Timer();
    void Command1_Click();

  protected:
    void Form_Unload() override;

  private:
    bool ticking_ = false;
    PassCursor pass_;
};

} // namespace monitor
