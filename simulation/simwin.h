#pragma once
// The simulation's windows: the main window with the five gains, the motor
// and machine dialog, and the speed pattern dialog.
#include "platform/windows.h"

#include <QStringList>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace simulation {

class msimu_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit msimu_frm(QWidget* parent = nullptr);
    bool Form_Load();
    void Form_Activate() override;

    void Command1_Click();          // run
    void Command3_Click(int index); // 0 amplifier, 1 parameter file
    void Command4_Click();          // speed pattern
    void Command5_Click();          // motor and machine
    // Parameter-block check before an amplifier read: 0 = go on.
    int MsimBlockChk();
    // Confirms box i (0..4); false when refused (the box keeps the focus).
    bool GainConfirm(int i);

    std::array<QLineEdit*, 5> Text{};
    std::array<QScrollBar*, 5> UpDown{};
    std::array<QLabel*, 5> GainLabel{};
    QLabel *Label16, *Label2, *Image1;
    QGroupBox* Frame1;
    QPushButton *Command1, *Command2, *Command4, *Command5;
    std::array<QPushButton*, 2> Command3{};
    QStringList WinText;

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    bool activated_ = false;
    bool checking_ = false;
    bool unloaded_ = false;
    bool reading_ = false; // the gains are being read from the amplifier
};

class msimumot_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit msimumot_frm(QWidget* parent = nullptr);
    bool Form_Load();
    void Form_Activate() override;

    void Option1_Click(int index);
    void Option2_Click(int index);
    void Combo1_Click();
    void Command3_Click();
    void Command2_Click(); // browse
    bool MsimFlChk() const;
    void SrchMotName();

    QTabWidget* SSTab1;
    QComboBox* Combo1;
    QLabel *Label1, *Label2, *Label11, *Label5, *Label9, *Label3, *Label7, *Label20, *Label8,
        *Label4;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5;
    std::array<QRadioButton*, 2> Option1{}, Option2{};
    QPushButton* Command2;
    std::array<QPushButton*, 2> Command3{}, Command4{};
    QStringList WinText;
    QString SavedAnaMotName;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    // "0014" with the dialog hidden meanwhile; then tab and box.
    void Refuse(int tab, QWidget* box, bool hide = true);
    bool TorqueLimitOk();
    bool unloaded_ = false;
    bool loaded_ = false, activatedEarly_ = false;
};

class msimusp_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit msimusp_frm(QWidget* parent = nullptr);
    bool Form_Load();

    int Rangechk(int i) const;
    bool BoxTest(int i); // false: refused, the box keeps the focus
    void Command1_Click();

    std::array<QLineEdit*, 8> Text1{};
    std::array<QLabel*, 8> Labels{};
    QLabel* Picture;
    QPushButton *Command1, *Command2;
    QStringList WinText;

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    bool checking_ = false;
    bool unloaded_ = false;
};

// The run of the simulation window's Run button: 0 done (the graph window
// shows the result), else the failure was reported.
int MsimRun();
// Loads the loop simulation under another name (tests).
void SetSimLibName(const QString& dllName);

// Enters the simulation's windows in the program's table of windows.
void RegisterSimulationForms();

} // namespace simulation
