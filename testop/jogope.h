#pragma once
// The JOG window: turns the motor forward or in reverse at the typed speed
// and acceleration time while the amplifier is in the JOG test mode.
#include "testop/testpage.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace testop {

class jogope_frm : public TestPage {
    Q_OBJECT
  public:
    jogope_frm();
    bool Form_Load();

    void Command2_Click(int index); // 0 forward, 1 reverse
    void Command1_Click(int index); // 0 stop, 1 close
    void Motstop();

    std::array<QLabel*, 6> Label1{};
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5; // where the model keeps the mode after the window closes
    std::array<QPushButton*, 2> Command1{};
    std::array<QPushButton*, 2> Command2{};
    QLineEdit* Text1;
    QLineEdit* Text2;

    qint32 MaxSpeed = 5175;
    qint32 MaxAccTime = 50000;
    qint16 SavedSpeed = 0;
    std::array<QString, 2> SavedValues;
    int SavedCount = 0;

  protected:
    bool PreEntrySignal() override;
    bool Limits() override;
    bool AfterEnter() override;
    void ModeLeft() override;
    void ExitStopOnly() override;
    void ExitAfter() override;
    void StopNow() override { Motstop(); }
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    // Writes the speed and the acceleration time as they were checked at
    // the start (what is typed meanwhile counts from the next start).
    bool Datawrite(const QString& speed, const QString& acc);
    // `start`: a write of a start, not sent after a stop.
    int Servowrite(int k, const QString& mode, const QString& text, bool start);
};

// The window made and loaded apart (for the main window's child frames),
// and opened as a whole (or brought to the front).
QWidget* MakeJogope();
bool LoadJogope(QWidget* w);
QWidget* OpenJogope();

} // namespace testop
