#pragma once
// The power-on data: two counters the amplifier keeps about its power-on
// history, read once.
#include "monitor/diagpage.h"

#include <array>

class QLabel;
class QPushButton;

namespace monitor {

class poweron_frm : public DiagPage {
    Q_OBJECT
  public:
    explicit poweron_frm(QWidget* parent = nullptr);

    bool Form_Load();

    std::array<QLabel*, 3> Label1{};
    std::array<QLabel*, 2> Label2{};
    QPushButton* Command1;
    std::array<QString, 2> CountUnit{};

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;

  protected:
    void Form_Unload() override;

  private:
    bool reading_ = false;
};

} // namespace monitor
