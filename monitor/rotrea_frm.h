#pragma once
// Why the motor does not turn: the reasons the amplifier of the current
// station reports, listed by their texts from "rotrea.dat" (types 1, 2, 3
// and 8) or "rotrea2.dat" (the others); read at the first activation and
// again on request.
#include "monitor/diagpage.h"

#include <array>

class QFile;
class QLabel;
class QListWidget;
class QPushButton;

namespace monitor {

class rotrea_frm : public DiagPage {
    Q_OBJECT
  public:
    explicit rotrea_frm(QWidget* parent = nullptr);

    bool Form_Load();
    // The read of the types other than 1, 2, 3 and 8; adds to List1.
    // False when it stopped (a failed reply, the page going).
    bool RotreaProc();

    std::array<QLabel*, 2> Label1{};
    QListWidget* List1;
    QPushButton* Command1; // close
    QPushButton* Command2; // read again

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Command1_Click();
    void Command2_Click();

  protected:
    void Form_Unload() override;

  private:
    void Read();
    bool ReadOld();
    // The listed text of an older type's reason key (12 bytes).
    static QString OldText(QFile& f, const QByteArray& key);

    bool reading_ = false;
};

} // namespace monitor
