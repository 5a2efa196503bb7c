#pragma once
// The class choice of the older types' initial values: "N" or "S".
#include "platform/windows.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace ssparams {

// 1 when the last class choice ended without OK.
int& ClassCancel();

class selectcls_frm : public platform::Form<QDialog> {
    Q_OBJECT
  public:
    explicit selectcls_frm(QWidget* parent = nullptr);
    ~selectcls_frm() override;
    // False when its texts could not be loaded (the message has been shown).
    bool Form_Load();
    void Command1_Click(int index);
    void reject() override;

    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    std::array<QPushButton*, 2> Command1{};
};

// Shows the class choice modally over `parent`: sets `ParaClass` on OK and
// returns `ClassCancel`.
int SelectClass(QWidget* parent);

} // namespace ssparams
