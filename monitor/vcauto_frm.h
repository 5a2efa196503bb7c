#pragma once
// The analog input offset adjustment: a button starts the amplifier's own
// adjustment; the stored offset and the input voltage are shown every
// 50 ms.
#include "monitor/diagpage.h"

#include <array>

class QLabel;
class QPushButton;
class QTimer;

namespace monitor {

class vcauto_frm : public DiagPage {
    Q_OBJECT
  public:
    explicit vcauto_frm(QWidget* parent = nullptr);

    bool Form_Load();
    // The older types' monitor read of the second value: its display text,
    // or "" after a failed reply or once the page is going.
    QString MoniGet(size_t row);

    std::array<QLabel*, 5> Label1{};
    std::array<QLabel*, 2> Label2{};
    QPushButton* Command1; // start
    QPushButton* Command2; // close
    QTimer* Timer1;
    std::array<QString, 2> ValUnit{};

  public slots:
    void Form_Activate() override;
    void Timer1_Timer();
    void Command1_Click();
    void Command2_Click();

  protected:
    void Form_Unload() override;

  private:
    bool OldType() const; // types 1, 2, 3 and 8
    // A failed 9-character poll: the other polling pages close too.
    void PollFailed();

    bool ticking_ = false;

    bool adjustPending_ = false; // Adjust pressed during a tick: it follows the tick
};

} // namespace monitor
