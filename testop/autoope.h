#pragma once
// The automatic start: "autoope.dat" in the system folder (line 1 "1" opens
// program operation at start-up, line 2 the program it loads) and the
// window that switches it.
#include "platform/windows.h"

#include <QString>

#include <array>

class QLabel;
class QPushButton;
class QRadioButton;

namespace testop {

struct AutoFile {
    bool on = false; // line 1 begins with "1"
    QString path;    // line 2, may be empty
};
// Reads "autoope.dat"; false when it is missing or unreadable.
bool AutoFileRead(AutoFile& f);
// Writes "autoope.dat" through the one save routine: "1" and `path` when
// `on`, else the single line "0" (with `keepPath` false, "1" alone). A path
// the single-byte file cannot hold is refused ("0231"): false, nothing
// written.
bool AutoFileSave(bool on, const QString& path, bool keepPath = true);

class autoope_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    autoope_frm();
    bool Form_Load();
    void Option1_Click();
    void Command2_Click(int index); // 0 OK, 1 cancel

    std::array<QRadioButton*, 2> Option1{};
    std::array<QPushButton*, 2> Command2{};
    std::array<QLabel*, 3> Label1{};
    int AutoChoice = 0;
    int LoadFailed = 0;

  protected:
    bool event(QEvent* e) override;
};

QWidget* MakeAutoope();
bool LoadAutoope(QWidget* w);

} // namespace testop
