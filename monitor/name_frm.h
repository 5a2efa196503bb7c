#pragma once
// The amplifier's name: the four characters it stores, and a new name of up
// to four letters and digits written to it and read back.
#include "monitor/diagpage.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace monitor {

class name_frm : public DiagPage {
    Q_OBJECT
  public:
    explicit name_frm(QWidget* parent = nullptr);

    bool Form_Load();
    // Reads the name into Label2; false when the read failed (the page goes).
    bool NameRead();
    // Message "0014" when the entry is refused; true when it may be written.
    bool EntryCheck();

    std::array<QLabel*, 3> Label1{};
    QLabel* Label2; // the name the amplifier holds
    QLabel* Label3; // note
    QLineEdit* Text1;
    std::array<QPushButton*, 2> Command1{}; // 0 write; 1 (out of sight) closes
    QPushButton* Command2;                  // close

  public slots:
    void Form_Activate() override;
    void Command1_Click(int index);

  private:
    bool busy_ = false;
};

// The data field of a name: the data number and the four character codes,
// the entry padded with blanks ("AB1" gives 41423120).
QByteArray NameField(const QByteArray& dataNo, const QString& entry);

} // namespace monitor
