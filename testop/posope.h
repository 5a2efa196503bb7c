#pragma once
// The positioning window: moves the motor once by the typed distance at the
// typed speed and acceleration time, forward or in reverse, while the
// amplifier is in the positioning test mode. Type 7 writes its positioning
// items and drives the move (start, hold, resume, cancel) by signal bits.
#include "testop/testpage.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace testop {

class posope_frm : public TestPage {
    Q_OBJECT
  public:
    posope_frm();
    bool Form_Load();

    void Command1_Click(int index); // 0 forward, 1 reverse, 2 stop, 3 close
    void Posstop();
    void Posstop2();
    QString Tmpstop();

    std::array<QLabel*, 12> Label1{};
    std::array<QLabel*, 2> Label4{};
    QLabel* Label3;
    QLabel* Label5; // where the model keeps the mode after the window closes
    std::array<QPushButton*, 4> Command1{};
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;

    qint32 MaxSpeed = 5175;
    qint32 MaxAccTime = 50000;
    qint32 MaxDistance = 9999999;
    QString DistDecimals = QStringLiteral("0");
    qint16 GearNum = 0, GearDen = 0;
    std::array<QString, 5> SavedValues;
    int SavedCount = 0;
    std::array<QString, 5> ItemText;
    std::array<double, 5> ItemValue{};

  protected:
    bool PreEntrySignal() override;
    bool Limits() override;
    bool AfterEnter() override;
    void ModeLeft() override {}
    void ExitStopOnly() override;
    bool ExitBefore() override;
    void ExitAfter() override;
    void StopNow() override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    // The typed value of box `i` (0..2) checked; false after "0014" or when
    // the box is empty (`empty` tells which).
    // Checks `text`, the entry i's (normalised in place, and shown so).
    bool CheckBox(int i, QString& text, bool& empty, qint64& value);
    void Start(int index);
    bool Datawrite(int index, qint64 speed, qint64 time, qint64 distance);
    bool Datawrite2(int index, const QString texts[3]);
    // `start`: a write of a start, not sent after a stop.
    int Servowrite(int k, const QString& mode, const QString& value, bool start);
    // The run status word of type 7 (`start`: read by a start, not after a
    // stop). False on a failed reply, an alarm risen or the window closing.
    bool RunStatus(bool start, quint32& word);
};

QWidget* MakePosope();
bool LoadPosope(QWidget* w);
QWidget* OpenPosope();

} // namespace testop
