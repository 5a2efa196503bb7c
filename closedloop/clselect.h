#pragma once
// The selection dialogs of the fully-closed pages: `closdselectfc_frm` (first
// page) and `closdselectre_frm` (second page) compose the page's selection
// parameter from groups of option buttons, one digit a group, and edit the
// deviation alarm detection levels with a range check. Set writes into the
// page's entries only; the page's write sends them.
#include "closedloop/clfiles.h"
#include "platform/windows.h"

#include <QStringList>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace closedloop {

// The digits each dialog keeps for the whole run: a new opening starts from
// those the last one left.
struct SelectDigits {
    std::array<int, 4> fc{};  // Option1 .. Option4 of the first dialog
    std::array<int, 4> re{};  // Option1 .. Option4 of the second
    std::array<int, 3> re2{}; // Option5 .. Option7 of the second (type 11)
    void Reset() { *this = SelectDigits{}; }
};
SelectDigits& Digits();

class SelectDialog : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    SelectDialog(bool second, QWidget* parent = nullptr);
    bool Form_Load();

    // A click on option k of group g (1 to 7).
    void Option_Click(int group, int k);
    void Text1_Check(int index);
    void Command1_Click(int index);
    int ChkParaRange(int row, const QString& text);

    std::array<QLabel*, 9> Label1{};
    std::array<QLabel*, 3> Label3{};
    std::array<QWidget*, 4> Frame1{};
    std::array<QWidget*, 3> Frame2{};
    std::array<std::array<QRadioButton*, 4>, 8> Option{}; // Option[g][k], g 1..7
    std::array<QLineEdit*, 3> Text1{};
    std::array<QPushButton*, 2> Command1{};
    std::vector<ClosedParaRec> List;
    int FourthDigit = 0; // second dialog, type 11: set to 0 at every load

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    int& Stored(int group);
    int Values(int group) const; // how many values the group takes
    void ShowLevels();
    bool second_;
    QStringList texts_;
};

} // namespace closedloop
