#pragma once
// The pages before the search window: the wizard's two pages, the two start
// pages, and the in-position range dialog.
#include "platform/windows.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace gainsearch {

// Wizard page 1: what the search does; Next reads the gains it may change.
class gainsearchwiz1_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit gainsearchwiz1_frm(QWidget* parent = nullptr);
    bool Form_Load();
    Q_INVOKABLE void Form_Activate();
    void Command1_Click(); // Next

    std::array<QLabel*, 12> Label1{};
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Picture2 = nullptr;
    QPushButton* Command1 = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;
};

// Wizard page 2: the conditions of a good search; Next hands over to the
// amplifier check. Closing it writes "gswiz.dat".
class gainsearchwiz2_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit gainsearchwiz2_frm(QWidget* parent = nullptr);
    bool Form_Load();
    Q_INVOKABLE void Form_Activate();
    void Command1_Click(); // Next
    void Command2_Click(); // in-position range

    std::array<QLabel*, 15> Label1{};
    QLabel* Label2 = nullptr;
    QLabel* Picture2 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;
};

// Writes "gswiz.dat" (records 1 to 5 of four bytes; the check box state in
// record 5) through the program's save routine. False after "0039".
bool GsWizWrite(const QString& folder, bool ticked);

// What the second start page proposes from the analyser result: the load
// inertia ratio text, the speed-gain limit (held to the range of tuning
// entry 6) and its text, and whether a search can start at all.
struct StartProposal {
    bool start = false;
    double limit = 0;
    QString ratioText, limitText;
};
StartProposal ProposeStart(double anaJe, double anaJm, double anaWmax, double anaWz1,
                           double limitMin, double limitMax);

// Start page 1: where the analyser result comes from.
class bfgainsearch1_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit bfgainsearch1_frm(QWidget* parent = nullptr);
    bool Form_Load();
    Q_INVOKABLE void Form_Activate();
    void Command1_Click();          // browse
    void Command2_Click(int index); // Next, analyser, Cancel
    void Text1_LostFocus();

    std::array<QLabel*, 2> Label1{};
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    std::array<QPushButton*, 3> Command2{};

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

// Start page 2: the load inertia ratio, the speed-gain limit and the trial
// option; Start opens the search window.
class bfgainsearch2_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit bfgainsearch2_frm(QWidget* parent = nullptr);
    bool Form_Load();
    Q_INVOKABLE void Form_Activate();
    void Command1_Click(int index); // Start, Back, Cancel
    bool RatioCheck();
    bool LimitCheck();

    std::array<QLabel*, 7> Label1{};
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr; // Text2(0)
    std::array<QRadioButton*, 2> Option1{};
    std::array<QPushButton*, 3> Command1{};
    QPushButton* Command2 = nullptr;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    bool checking_ = false;
};

// The in-position range dialog, a window of its own.
class inpset_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit inpset_frm(QWidget* parent = nullptr);
    bool Form_Load();
    void Form_Activate();
    void Command1_Click(int index); // Set, Cancel
    bool EntryOk();

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    std::array<QPushButton*, 2> Command1{};

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    // The refusal's "0014" is up; the dialog lost the activation to it, so
    // the activation that follows is its return, not the person's.
    bool refusing_ = false;
    bool backFromRefusal_ = false;
};

// Opens the in-position range dialog over the main window (or brings it to
// the front).
QWidget* OpenInpset();

} // namespace gainsearch
