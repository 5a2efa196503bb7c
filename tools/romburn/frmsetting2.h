#pragma once
// Environment settings: the serial port, the information file and, made from
// the write-control program beside it, the program's image in the working
// folder. The dialog is left only with complete settings or by ending the
// program.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace platform {
class SerialPort;
}

namespace romburn {

class frmSetting2 : public QDialog {
    Q_OBJECT
public:
    frmSetting2(platform::SerialPort& comSV, QWidget* parent);

    // True when the user chose to end the program from here.
    bool endProgram() const { return endProgram_; }

    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QLabel* lblSet[2];
    QComboBox* cboPortNo;
    QLineEdit* txtPath;
    QPushButton* cmdFileSel;
    QPushButton* cmdGo;
    QPushButton* CmdCancel;

    void cmdGo_Click();
    void cmdFileSel_Click();

protected:
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool Accept();
    bool selFile(QString& path);

    platform::SerialPort& comSV_;
    bool endProgram_ = false;
    bool accepted_ = false;
};

} // namespace romburn
