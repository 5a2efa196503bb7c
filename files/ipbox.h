#pragma once
// The two small boxes of the multi-station window's files: the name box over
// the parameter-set dialog (a new folder, or a column's file name), and the
// choice between the window's two printouts.
#include "platform/windows.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ssfiles {

// True when `name` may name a file or folder in the current folder: not a
// reserved device name, none of the characters " ' * / : ; \ |, and not "."
// or "..", so that it can never lead out of the folder. A file name holds no
// dot at all: a set file's extension counts from its first dot, so a name
// with one could never be read back. False after "0152" with the name.
bool ChkFileName(const QString& name, bool folder = false);

class IPBox_frm : public platform::Form<QDialog> {
    Q_OBJECT
  public:
    explicit IPBox_frm(QWidget* parent = nullptr);
    ~IPBox_frm() override;
    // False when its texts could not be loaded (the loader has said so).
    bool Form_Load();
    void Command1_Click(int index);
    // Makes the folder typed in the input box in the current folder.
    void DruMkDir();

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    std::array<QPushButton*, 2> Command1{};
};

class prdrumes_frm : public platform::Form<QDialog> {
    Q_OBJECT
  public:
    explicit prdrumes_frm(QWidget* parent = nullptr);
    ~prdrumes_frm() override;
    bool Form_Load();
    void Command1_Click(int index);

    std::array<QLabel*, 2> Label1{};
    std::array<QPushButton*, 3> Command1{};
};

} // namespace ssfiles
