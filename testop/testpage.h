#pragma once
// The test-mode sequence the JOG and positioning windows share: the checks
// and the entry at the first activation, the 50 ms status watchdog (or the
// load poll of the older types), and the exit when the window closes. A
// window supplies its command rows, its mode code and the points where it
// differs.
#include "platform/windows.h"
#include "testop/seqrun.h"
#include "testop/testcommon.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace testop {

// Row numbers of the sequence within a window's command group.
struct SeqRows {
    int entry, mode, signal, exit1, exit2, exit3, load, input, status, unitAlarm, speed;
};

class TestPage : public platform::Form<QWidget> {
    Q_OBJECT
  public slots:
    // The entry; runs to its end once per window.
    void Form_Activate();

  public:
    void Timer1_Timer(); // load poll, types 1-3 and 8
    void Timer2_Timer(); // watchdog

    QTimer* Timer1;
    QTimer* Timer2;
    int LoadFailed = 0, Activated = 0, Entered = 0, Closing = 0;
    int TickCount = 0, InputBit = 0;
    std::vector<QByteArray> Rows;
    QStringList Texts;

  protected:
    TestPage(const SeqRows& r, const char* modeCode, int timer1Ms);
    ~TestPage() override;

    // Common load: state reset, font, texts of `key` up to group `endGroup`,
    // the rows of `group` (at most `capacity`). False when the window must
    // close (texts missing) ; a run-time error sets LoadFailed.
    bool LoadCommon(const QString& key, const QString& endGroup, const QByteArray& group,
                    int capacity);

    // Sends row `row` with its data number followed by `tail`, reads `len`
    // characters and judges them: true when the reply may be used.
    // once: the request acts (starts a move) and is never sent twice.
    bool Ex(int row, const QByteArray& tail, int len, QByteArray* reply = nullptr, bool once = false) {
        return Run.Ex(row, tail, len, reply, once);
    }
    // Row `row` of the group; a row the table lacks raises, as Ex does.
    const QByteArray& Row(int row) const { return Run.RowText(row); }
    // The stop pattern of the type.
    QString StopPattern() const;
    void Close();
    // A stop asked for (the stop button, the Shift key): its words (StopNow)
    // go out at once, or right after the reply under way where a wait runs;
    // a start of this page pressed before it sends nothing more.
    void AskStop();
    virtual void StopNow() = 0;
    // One row of a start or resume, by the run handlers' rule: nothing once
    // the start has ended (a stop came after its press, the window closes);
    // a failed reply or a newly risen alarm closes the window. True when the
    // start goes on.
    bool RunEx(int row, const QByteArray& tail, int len, QByteArray* reply = nullptr,
               bool once = false);
    // One row of a stop or an exit's stop: it goes whatever started; a failed
    // reply or, unless the window closes, a newly risen alarm closes it.
    bool StopEx(int row, const QByteArray& tail, int len, QByteArray* reply = nullptr);
    // A read of a start: nothing once the start has ended; a failed reply
    // closes the window.
    bool StartRead(int row, int len, QByteArray* reply);
    // The start's ready wait and its refusal: true when the amplifier is ready.
    bool ReadyForStart();
    // Every start, resume and stop of the window goes through here.
    SeqRun Run;
    void ClearAlarmFlag();
    void ShowRunError(const std::exception& e);

    // Window points of the sequence. Each returns false when the entry must
    // end (having closed the window where its rule says so).
    virtual bool PreEntrySignal() = 0; // type 7, before the entry row
    virtual bool Limits() = 0;
    virtual bool AfterEnter() = 0;
    virtual void ModeLeft() = 0;     // the watchdog found the mode off
    virtual void ExitStopOnly() = 0; // type 14 variant 2
    virtual bool ExitBefore() { return true; }
    virtual void ExitAfter() {}
    virtual void Form_Unload();

    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

    // Marks a handler of the window as running: a tick that comes while
    // it lets events run (its waits, a message it shows) is let pass.
    class Busy {
      public:
        explicit Busy(TestPage* p) : p_(p) { ++p_->busy_; }
        ~Busy() { --p_->busy_; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

      private:
        TestPage* p_;
    };

    const SeqRows R;
    const QByteArray ModeCode;

  private:
    bool EntrySeq();
    void ExitSeq();
    bool InputBitSeq();
    bool AlarmAfter(const QByteArray& r);
    int busy_ = 0;
    bool activatePending_ = false; // an entry put off until no handler runs
};

} // namespace testop
