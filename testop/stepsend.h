#pragma once
// Step feed: puts the amplifier into test mode 5 and moves the motor by a
// typed number of steps. The older types 3 and 8 write the amount and a
// start row; the signal-word types code the amount into the forced signal
// word and start once the amplifier reports itself ready. Stop holds a
// feed (a second Stop ends it), Start resumes a held one. A poll shows the
// load gauge (types 1-3 and 8) or whether a feed is under way.
#include "platform/windows.h"
#include "testop/seqrun.h"
#include "testop/testcommon.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace testop {

class stepsend_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    stepsend_frm();
    bool Form_Load();
    // The entry at the first activation; later activations do nothing.
    void Form_Activate();
    void Command1_Click(int index); // 0 Start, 1 Stop, 2 Close
    void Timer1_Timer();            // load gauge, types 1-3 and 8
    void Timer2_Timer();            // status and remaining feed, the others

    // The signal word of a feed of `amount` steps (bits 0 and 17 and the
    // amount code), before its start bit.
    static quint32 FeedWord(int amount);

    QLineEdit* Text1;
    std::array<QLabel*, 2> Label1{};
    std::array<QLabel*, 2> Label2{}; // texts 3 and 4, never shown
    std::array<QPushButton*, 3> Command1{};
    QLabel* Picture1;
    QLabel* Label3;
    QLabel* Label5;
    QTimer* Timer1;
    QTimer* Timer2;

    std::vector<QByteArray> CmdRow;
    QStringList DispText;
    QString RunText;
    int TestMode = 0, LoadErr = 0, ActDone = 0, EndFlag = 0;
    int FeedMax = 0, SonWord = 0, InputStop = 0;

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    class Busy;
    bool Entry();
    bool SignalInput();
    bool AmountOk(const QString& text) const;
    // once: the request acts (starts a feed) and is never sent twice.
    bool Ex(int row, const QByteArray& tail, int len, QByteArray* reply = nullptr, bool once = false) {
        return Run.Ex(row, tail, len, reply, once);
    }
    // A write of a stop: false (the window closing) on a refused reply or an
    // alarm that has just come.
    bool StopEx(int row, const QByteArray& tail);
    // A row of a start or resume: nothing once a stop came after its press
    // or the window closes; else as StopEx.
    bool StartEx(int row, const QByteArray& tail, bool once = false);
    void Start();
    // The amount as it was checked at the start.
    bool Datawrite(const QString& amount);
    bool Datawrite2(const QString& amount);
    void Posstop();
    void Posstop2();
    // The run status word (`start`: read by a start, nothing after a stop);
    // false on a refused reply, an alarm risen or the window closing.
    bool RunStatus(bool start, quint32& word);
    QString MoniGet(int row, QByteArray* reply);
    void Testrst();
    void ShowLoad(int load);
    void Close();
    void RunError(const std::exception& e);

    // A stop asked for (Stop, the Shift key): a start under way sends
    // nothing more; the stop's own requests (StopNow) go out at once, or
    // right after the reply under way where a wait runs.
    void AskStop(bool key);
    void StopNow();
    bool stopByKey_ = false; // the stop asked for is the keyboard's
    SeqRun Run;
    int busy_ = 0;
    bool closed_ = false; // the exit rows are sent once
};

QWidget* MakeStepsend();
bool LoadStepsend(QWidget* w);

} // namespace testop
