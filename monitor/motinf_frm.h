#pragma once
// The motor connected to the amplifier: its type code and encoder
// resolution as the amplifier reports them, and its name from the motor
// type file, read once.
#include "monitor/diagpage.h"

#include <array>

class QLabel;
class QPushButton;

namespace monitor {

class motinf_frm : public DiagPage {
    Q_OBJECT
  public:
    explicit motinf_frm(QWidget* parent = nullptr);

    bool Form_Load();

    std::array<QLabel*, 4> Label1{}; // heading; captions of name, code, resolution
    std::array<QLabel*, 3> Label2{}; // name, code, resolution and unit
    QPushButton* Command1;
    QString ResUnit;

  public slots:
    // The help entry stays off from the load to the unload, whichever
    // window is active meanwhile: no deactivation handler.
    void Form_Activate() override;

  protected:
    void Form_Unload() override;

  private:
    bool reading_ = false;
};

} // namespace monitor
