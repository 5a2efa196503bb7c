#pragma once
// The software number of the amplifier of the current station, read once.
#include "monitor/diagpage.h"

#include <array>

class QLabel;
class QPushButton;

namespace monitor {

class swnum_frm : public DiagPage {
    Q_OBJECT
  public:
    explicit swnum_frm(QWidget* parent = nullptr);

    bool Form_Load();

    std::array<QLabel*, 2> Label1{};
    QLabel* Label2; // the software number
    QPushButton* Command1;

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;

  protected:
    void Form_Unload() override;

  private:
    bool reading_ = false;
};

} // namespace monitor
