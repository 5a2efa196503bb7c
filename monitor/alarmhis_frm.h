#pragma once
// The alarm-history window: reads the history the amplifier of the current
// station keeps, entry by entry, into a grid (number, display number, name,
// hours, detail code), reads it again every 5000 ms and clears it after a
// confirmation.
#include "monitor/pageutil.h"
#include "platform/windows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace monitor {

class alarmhis_frm : public MoniPage {
    Q_OBJECT
  public:
    explicit alarmhis_frm(QWidget* parent = nullptr);

    // Most entries read: a count beyond it (a damaged reply) reads these.
    static constexpr int MaxEntries = 32;
    static constexpr int ShownRows = 6; // entry rows the grid always has

    // False when the display texts could not be loaded: the window is to go.
    bool Form_Load();

    // Each returns the empty text on failure.
    QString Alarmhis();
    QString AlarmhisGet(const QByteArray& cmd, const QByteArray& data);
    QString AlarmhourGet(const QByteArray& cmd, const QByteArray& data);
    QString Alarmhisclr();

    // The text of a grid cell ("" when it holds none).
    QString Cell(int row, int col) const;

    QLabel* Label1;
    QTableWidget* Grid1;
    std::array<QPushButton*, 2> Command1{};
    QTimer* Timer1;

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Timer1_Timer();
    void Command1_Click(int index);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void Form_Unload();
    void SetCell(int row, int col, const QString& text);
    void FitGrid();
    QByteArray EntryField(int row, int n) const;
    bool OldType() const;

    QStringList texts_;
    std::vector<QByteArray> rows_;
    QString noAlarm_;
    bool closing_ = false;
    bool readDone_ = false;
    bool loadFailed_ = false;
    bool busy_ = false;
};

} // namespace monitor
