#pragma once
// The program test run: switches the amplifier into program test
// operation, drives its inputs from check boxes, shows its outputs as
// lamps, polls it every 400 ms and leaves the test mode with a fixed
// sequence when it closes. Opens the running-step display.
#include "platform/windows.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace ssprog {

// State the test window shares with the running-step display.
struct PrgTestShared {
    int PrgTestActive = 0; // program test operation is entered
    int PrgTestClosed = 1; // the test window is closing or closed
};
PrgTestShared& PrgTestState();

// A circular lamp: lit (solid) or dark.
class PrgLamp : public QWidget {
    Q_OBJECT
  public:
    explicit PrgLamp(QWidget* parent = nullptr) : QWidget(parent) {}
    bool Lit() const { return lit_; }
    void SetLit(bool on);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    bool lit_ = true; // solid at design
};

class prgtest_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    static constexpr int InMax = 25;
    static constexpr int OutMax = 16;

    explicit prgtest_frm(QWidget* parent = nullptr);
    ~prgtest_frm() override;

    bool Form_Load();
    void Form_Activate() override;
    void Timer1_Timer();
    void Check1_Click(int i);
    void Command1_Click(int index);

    quint32 TestInWord = 0;
    QString TestInText;
    quint32 TestInWord2 = 0;
    QString TestInText2;
    int IdClass = 0;
    int InLast = -1, OutLast = -1;
    int ClickLive = 0, TickBusy = 0, CloseAsked = 0, ExitDone = 0;
    int LinkLost = 0, LoadFailed = 0, ModeGone = 0, AlarmAtEntry = 0;
    QByteArray OutReply;
    std::array<int, InMax> TestInBit{};
    std::array<int, OutMax> TestOutBit{};
    std::vector<QByteArray> PrgTestCmd; // rows of group "AC"
    QStringList Texts;

    std::array<QCheckBox*, InMax> Check1{};
    std::array<QLabel*, InMax> Label3{};
    std::array<PrgLamp*, OutMax> Shape1{};
    std::array<QLabel*, OutMax> Label4{};
    std::array<QLabel*, 2> Label1{};
    std::array<QLabel*, 2> Label2{};
    std::array<QPushButton*, 2> Command1{};
    QTimer* Timer1 = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void LampInit();
    void InMaskMake(int i);
    int CloseStatusChk();
    void TestModeEnd();
    bool TestCmdSend();
    void Form_Unload();
    bool Entry();
    bool Poll();
    // Row n (1-based) with its data number followed by `tail`; the reply
    // of `len` characters. True when it may be used.
    bool Ex(int row, const QByteArray& tail, int len, QByteArray* reply = nullptr);
    bool Lit(int i) const;
    void RunError(const std::exception& e);
    void StepWinUnload(bool stopTimer);
    int signalBit_ = 0; // the test-operation signal's bit ("bitpos.dat" field 1)

    // The window is closing (its exit may still wait for a reply under way)
    // or its closing sequence has run: a poll touches nothing more.
    bool Ended() const;
    bool closing_ = false;
    bool inEntry_ = false;
};

inline const QString PrgTestName = QStringLiteral("prgtest_frm");

} // namespace ssprog
