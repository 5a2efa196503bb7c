#pragma once
// The system setting window: amplifier kind and class, baud rate, serial
// port, station characters in frames, the unit station of a multi-axis unit
// and, through its own hidden key, a port setting without parity. Its set
// button saves the choices and runs the start-up again (syssave.h).
#include "link/settings.h"
#include "platform/windows.h"

#include <QKeyCombination>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace mainwin {

// The window's own hidden key (no parity): setting "Keys/NoParity",
// Ctrl+Shift+F11 when unset.
QKeyCombination NoParityKey();

class sysset_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit sysset_frm(QWidget* parent = nullptr);

    // False when its texts could not be loaded (the window is then unloaded).
    bool Form_Load();
    Q_INVOKABLE void Form_Activate();
    void Form_KeyDown(QKeyCombination key);
    void Form_Unload();
    void Combo1_Click(int index);
    void Option2_Click(int index);
    void Command1_Click(int index);

    // Selects entry `entry` of list `index` and runs its click, as a click
    // on the list does.
    void Choose(int index, int entry);

    std::array<QLabel*, 5> Label1{};
    std::array<QComboBox*, 5> Combo1{};
    QGroupBox *Frame1, *Frame2;
    std::array<QRadioButton*, 2> Option2{};
    QLabel* Label2;
    std::array<QPushButton*, 2> Command1{};

    // Window state.
    QList<sslink::KindRec> KindTbl; // record n of "kindsdsp.dat" is entry n - 1
    QStringList BaudTbl;            // first five characters of each baud record
    QStringList PortTbl;            // entry k names port number k
    int ClassVal = 0;
    int ChosenVariant = 0;
    int NoParity = 0;
    int LoadFailed = 0;
    QStringList texts;

    // The type of the chosen kind; 0 when no kind is chosen.
    int ChosenType() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void ClassListFill(int type, int variant);
    void ShowUnitStation(bool on);
    void StationOptionsEnable(bool on);
};

// The set-up menu's system setting item: opens the window or brings it
// forward.
void OpenSysset();

} // namespace mainwin
