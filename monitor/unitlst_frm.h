#pragma once
// The unit list of a multi-axis amplifier: the unit, its axes and an
// additional unit, each with type name, station, state, motor and software
// version, read once when the window opens; the states are read again every
// 50 ms.
#include "monitor/pageutil.h"
#include "monitor/passcursor.h"
#include "platform/windows.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace monitor {

class unitlst_frm : public MoniPage {
    Q_OBJECT
  public:
    explicit unitlst_frm(QWidget* parent = nullptr);

    bool Form_Load();

    // Each fills its list and is false when a read failed or the window is
    // closing.
    bool RdTypeName();
    bool RdState();
    // Reads the state of axis `n` (0: the unit) into States (`ok` tells
    // whether the read was answered); false when the page closed or closes.
    bool StateRead(int n, bool& ok);
    // The unit and the axes that are on, whose states a pass reads.
    std::vector<int> StateAxes() const;
    bool RdMotor();
    bool RdSWVer();

    QTableWidget* MSFlexGrid1;
    QLabel* Label1;
    QPushButton* Command1;
    QTimer* Timer1;

    bool LoadFailed = false;
    bool CloseReq = false;
    bool Activated = false;
    std::array<QString, 10> TypeNames{};
    std::array<QString, 9> States{};
    std::array<QString, 9> Motors{}; // 1 to 8
    std::array<QString, 9> SwVers{};

    // The text of cell (row, column), "" when empty.
    QString Cell(int row, int col) const;

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Timer1_Timer();
    void Command1_Click();

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void SetCell(int row, int col, const QString& text);
    void Activate();
    // Station character of axis n (1 to 8), "" when it cannot be had.
    QByteArray AxisStation(int n);
    QByteArray UnitStation();
    bool AxisOn(int n) const;

    QStringList texts_;
    std::vector<QByteArray> rows_;
    bool busy_ = false;
    PassCursor pass_;
};

} // namespace monitor
