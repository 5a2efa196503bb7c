#pragma once
// The status monitor: every monitor item of the current station with its
// name, value and unit, refreshed every 100 ms; a button clears the
// amplifier's cumulative values.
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
class QTimer;

namespace monitor {

class monidsp_frm : public MoniPage {
    Q_OBJECT
  public:
    explicit monidsp_frm(QWidget* parent = nullptr);

    // False when the display texts could not be loaded: the window is to go.
    bool Form_Load();

    void MoniClear();
    // One character of a memory cell, "" when the read failed.
    QString UnitGet(const QString& address, int position);

    std::array<QLabel*, 18> Label1{}; // item names
    std::array<QLabel*, 18> Label2{}; // values
    std::array<QLabel*, 18> Label3{}; // units
    std::array<QLabel*, 2> Label4{};
    std::array<QPushButton*, 3> Command1{};
    QTimer* Timer1;

    bool LoadFailed = false;
    bool Activated = false;
    bool InTick = false;
    bool CloseReq = false;
    QByteArray PageSta;
    int LastRow = -1;

  public slots:
    void Form_Activate() override;
    void Timer1_Timer();
    void Command1_Click(int index);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void Activate();
    // The items of the station now current read anew, from a tick.
    void Reactivate();
    bool MoniUnitText(int row, const QString& recUnit, QString& text);
    int ItemDn() const;
    bool ExtraType() const;

    QStringList texts_;
    std::vector<QByteArray> rows_;
    bool ticking_ = false;
    PassCursor pass_;
    bool clearPending_ = false; // Clear pressed during a tick: it follows the tick
    bool activating_ = false;
};

} // namespace monitor
