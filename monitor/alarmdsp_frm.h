#pragma once
// The values at the last alarm: the monitor values the amplifier stored
// when its last alarm occurred, read on request; the File menu saves them
// in an alarm-time value file, reads one back and prints them.
#include "monitor/pageutil.h"
#include "platform/windows.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QPushButton;

namespace monitor {

class alarmdsp_frm : public MoniPage {
    Q_OBJECT
  public:
    explicit alarmdsp_frm(QWidget* parent = nullptr);

    // False when the display texts could not be loaded: the window is to go.
    bool Form_Load();

    // The count, names and units, then the values; false when a read
    // failed or the window is closing.
    bool AlarmRead();
    bool AlarmData();
    // One character of a memory cell, "" when the read failed or the
    // window is closing.
    QString UnitGet(const QString& address, int position);

    std::array<QLabel*, 18> Label1{}; // item names
    std::array<QLabel*, 18> Label2{}; // values
    std::array<QLabel*, 18> Label3{}; // units
    std::array<QLabel*, 2> Label4{};  // headings
    std::array<QLabel*, 2> Label5{};  // "File:" and the file's path
    std::array<QPushButton*, 3> Command1{};

    bool LoadFailed = false;
    bool CloseReq = false;
    int LastRow = -1;

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Command1_Click(int index);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    QStringList texts_;
    std::vector<QByteArray> rows_;
};

} // namespace monitor
