#pragma once
// The station setting window: which station on the serial line the program
// talks to. On confirmation the windows of the old station close first (the
// station-change rule), then the new station is stored in "stafix.dat" and
// made current.
#include "platform/windows.h"

#include <QStringList>
#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace mainwin {

class staset_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit staset_frm(QWidget* parent = nullptr);

    // False when its texts could not be loaded (the window is then unloaded).
    bool Form_Load();
    Q_INVOKABLE void Form_Activate();
    void Form_Unload();
    void Command1_Click(int index);

    QLabel* Label1;
    std::array<QComboBox*, 2> Combo1{}; // only Combo1(1) exists
    std::array<QPushButton*, 2> Command1{};

    QStringList StaEntries; // station texts padded to 5 characters; position = line number
    int LoadFailed = 0;
    QStringList texts;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    // Position of the selected station in the entry list; -1 when none is
    // selected.
    int SelectedLine() const;
    void Confirm();
};

// The set-up menu's two station items: opens the window or brings it
// forward.
void OpenStaset();

} // namespace mainwin
