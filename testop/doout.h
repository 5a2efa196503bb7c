#pragma once
// Forced output: puts the amplifier into test mode 4, shows its output
// signals with a lamp each (polled every 10 ms) and forces the chosen one
// on or off. Older types report and force one output at a time; the others
// carry their outputs as bits of 32-bit words named by the output signal
// map file. Closing clears every forced output and leaves the test mode.
#include "platform/hooks.h"
#include "platform/windows.h"

#include <QByteArray>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace testop {

class doout_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    static constexpr int Positions = 30;

    doout_frm();
    bool Form_Load();
    void Option1_Click(int index);
    void Command2_Click(int index); // 0 ON, 1 OFF
    void Command1_Click();          // Close
    void Combo1_Click();
    void Timer1_Timer();
    // The entry at the first activation; later activations do nothing.
    void Form_Activate();

    // Whether position k shows its signal ON (the lamp is the state store).
    bool ShownOn(int k) const { return shownOn_[size_t(k)]; }

    std::array<QRadioButton*, Positions> Option1{};
    std::array<QFrame*, Positions> Shape1{};
    std::array<QPushButton*, 2> Command2{};
    QPushButton* Command1;
    QComboBox* Combo1;
    QLabel* Label4;
    QLabel* Label5;
    std::array<QLabel*, 2> Label3{};
    std::array<QLabel*, 2> Label1{};
    QFrame* Shape2;
    QTimer* Timer1;

    std::vector<QByteArray> CmdRow;
    QStringList DispText;
    int TestMode = 0, LoadErr = 0, ActDone = 0, EndFlag = 0;
    int SelSig = 0, OutCount = 0, OutReq = 0, OutOn = 0;
    int UnitSel = 0, OutRefuse = 0, UnitFirstWord = 1, UnitLastWord = 1;
    int SpecialPin = 0;
    std::array<int, Positions> OptWord{};
    std::array<int, Positions> OptBit{};

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    bool Entry();
    bool Ex(int row, const QByteArray& data, int len, QByteArray* reply = nullptr);
    // The row's data number as stored, and its data number plus an offset
    // (hexadecimal without leading zeros).
    QByteArray RowDn(int row) const;
    QByteArray RowData(int row, int offset) const;
    bool SignalTable();
    QString DooutProc();
    QString Doout(int sig, bool on);
    QString Doout2(unsigned press);
    // The write a press of ON or OFF asked for: it goes out as a turn of its
    // own, right after the reply under way.
    void ForcedWrite(unsigned press, int sig, bool on);
    // The mask word `w` is to carry: as last asked for, else as the lamps show.
    quint32 WantedMask(int w) const;
    void DooutClear();
    void DspQ4ma();
    void Testrst();
    void Show(int k, bool on);
    void Name(int k, const QString& name);
    void RunError(const std::exception& e);
    void FailClose(const std::exception& e);

    std::array<bool, Positions> shownOn_{};
    std::map<int, quint32> wanted_; // newer types: each word as last asked for
    unsigned presses_ = 0;          // presses of ON and OFF so far
    int busy_ = 0;        // a handler of the window runs: ticks let pass
    bool closed_ = false; // the exit rows are sent once
};

// The main window's tie: the input/output function display (Diagnosis
// item 1) of types 12 and 14 is off while forced output is open.
struct DooutHooks {
    platform::Hook<void(bool)> IoFuncEnable{"doout_frm.IoFuncEnable", platform::HookUse::Gated};
};
DooutHooks& DooutHooksGet();

QWidget* MakeDoout();
bool LoadDoout(QWidget* w);

} // namespace testop
