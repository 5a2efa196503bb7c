#pragma once
// The dialogs that edit the tuning cache's variable gains and command
// filters: the variable-gain settings (`chggainset_frm`, entries 12 to 18)
// and the command filters of position control (`comflt1_frm`, entries 19
// and 20) and of speed control (`comflt2_frm`, entries 21 to 23). Each
// checks what is typed against the tuning table's range and writes to the
// amplifier at once only while continuous writing is on.
#include "tuning/tunform.h"

#include <array>

class QLineEdit;
class QRadioButton;

namespace tuning {

class chggainset_frm : public TunForm {
    Q_OBJECT
  public:
    chggainset_frm();
    bool Form_Load();
    void Option1_Click(int index);
    void Command1_Click(int index) override;

    std::array<QRadioButton*, 5> Option1{};
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6;
    QString OpeningText; // entry 16 as the page opened
};

// Checks that leave a box: nothing when the focus goes to another window
// or to the page's Cancel button, or when the page closes.
class CmdFilterPage : public TunForm {
    Q_OBJECT
  protected:
    // Whether leaving `box` for the widget now focused is a leaving that
    // is checked.
    bool LeavingChecked() const;
    bool eventFilter(QObject* o, QEvent* e) override;
    virtual void BoxLeft(QLineEdit* box) = 0;
    // A refused box: its whole text selected, the focus back in it.
    static void Refocus(QLineEdit* box);
};

class comflt1_frm : public CmdFilterPage {
    Q_OBJECT
  public:
    comflt1_frm();
    bool Form_Load();
    void Option1_Click(int index);
    void Text1_LostFocus();
    void Command1_Click(int index) override;

    QLineEdit* Text1;
    std::array<QRadioButton*, 2> Option1{};
    QString OpeningText; // entry 20 as the page opened
    bool Shown = false;  // the stored way of acting has been shown

  protected:
    void BoxLeft(QLineEdit*) override { Text1_LostFocus(); }
};

class comflt2_frm : public CmdFilterPage {
    Q_OBJECT
  public:
    comflt2_frm();
    bool Form_Load();
    void TextN_LostFocus(int index); // Text1 to Text3
    void Command1_Click(int index) override;

    std::array<QLineEdit*, 3> Text{};

  protected:
    void BoxLeft(QLineEdit* box) override;
};

} // namespace tuning
