#pragma once
// The two manual tuning pages: the gains of manual mode 1 (`tunman1_frm`)
// and manual mode 2 (`tunman2_frm`), each gain in a box with up/down arrows,
// the load inertia ratio, and the buttons that read, write, switch
// continuous writing, verify and open the parameter monitor.
#include "platform/windows.h"

#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tuning {

// An up/down control: steps the number in its buddy box by its increment
// within Min and Max, then reports the change.
class UpDown : public QWidget {
    Q_OBJECT
  public:
    explicit UpDown(QWidget* parent = nullptr);
    void Step(int direction); // +1 up, -1 down
    int Min = 0, Max = 100, Increment = 1;
    QLineEdit* Buddy = nullptr;
  signals:
    void Change();

  private:
    QToolButton* up_;
    QToolButton* down_;
};

class tunman_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    // `mode` 1: manual mode 1, 2: manual mode 2.
    explicit tunman_frm(int mode, QWidget* parent = nullptr);

    bool Form_Load();
    void Form_Activate() override;
    void Form_Unload();
    void Init();

    void Command1_Click();  // amplifier read
    void Command8_Click();  // amplifier write
    void Command9_Click();  // continuous write
    void Command10_Click(); // verify
    void Command11_Click(); // parameter monitor
    void Command2_Click();  // variable-gain settings
    void Command14_Click(); // command filter
    void Command15_Click(); // filter
    void Check1_Click();
    // Enter in, or leaving, gain box `index`; the up/down's change.
    void GainAccept(int index);
    void UpDown_Change(int index);
    void Text8_Accept();

    int Mode;
    std::vector<QLineEdit*> Gain; // Text7(i) or Text1(i)
    std::vector<UpDown*> UpDown1;
    std::vector<int> GainEntry; // tuning entry of each gain box
    QLineEdit* Text8 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* Command1 = nullptr; // Command1(0)
    QPushButton *Command2 = nullptr, *Command7 = nullptr, *Command8 = nullptr, *Command9 = nullptr,
                *Command10 = nullptr, *Command11 = nullptr, *Command14 = nullptr,
                *Command15 = nullptr;
    QLabel* Picture10 = nullptr;
    QStringList texts;
    bool FirstDone = false;
    bool LastCheck = false;

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    QLabel* L(const QString& name);
    void Dim(const QStringList& names);
    // A box's check runs: the focus it moves back into a refused box is
    // no leaving of the box that had it (two refused boxes would take the
    // focus from each other without end).
    bool checking_ = false;
    // The focus came into a box by a click: the activation the click
    // brings leaves it there.
    bool clickedIn_ = false;
};

// Openers for the menu dispatch: show the page (loading it when needed)
// and give it the focus.
QWidget* OpenTunman1();
QWidget* OpenTunman2();

} // namespace tuning
