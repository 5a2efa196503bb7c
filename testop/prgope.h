#pragma once
// Program operation: runs the test-operation program (files/prgfile.h) on
// the amplifier in the positioning test mode. The first Start makes the
// checks and the input mirroring; every Start enters the mode and runs the
// passes; a 50 ms watchdog stops the program (it never closes the window);
// closing leaves the mode. Events run between the requests of a run, and
// between its lines (a wait of its own, where other windows' polls take
// their turns), so Stop, the Shift key, the watchdog, the menus and the
// close act inside it.
#include "platform/windows.h"
#include "testop/seqrun.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace testop {

class prgope_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    prgope_frm();
    ~prgope_frm() override;
    bool Form_Load();

    void Command1_Click(int index); // 0 start, 1 stop, 2 edit, 3 close
    void Timer1_Timer();
    // The run; returns when it ends, is stopped or fails.
    void prgope();
    // The stop request of the amplifier side (row 7), once entered.
    void Prgrst();
    // Waits until the remaining move reads zero. `forRun`: a stop or a
    // closing window ends the wait as well. False when the move did not end.
    bool MovWait(bool forRun);
    // The exit rows.
    void Prgend();

    QListWidget* List1;
    std::array<QPushButton*, 4> Command1{};
    QLabel* Label1;
    QLabel* Label2; // endless repetition, shown only by the editor
    QLabel* Label3;
    QLabel* Label4; // the program file
    QLabel* Label5;
    QTimer* Timer1;

    int StopReq = 0, Entered = 0, EntryDone = 0, CloseAfter = 0, Closing = 0, LoadFailed = 0;
    int AutoStart = 0, InputBit = 0, SavedCount = 0;
    QString SavedPath;
    QStringList Texts;

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void QueryUnload(int& cancel) override;

  private:
    void Form_Activate();
    void Form_Deactivate();
    bool Form_Unload(); // false: the close was refused
    void Start();
    void StopAction();
    // The stop's requests: the amplifier's stop, then the move's end.
    void StopWords();
    bool Ex(int row, const QByteArray& tail, int len, QByteArray* reply = nullptr);
    bool FirstStart();
    bool RunPasses();
    bool RunLine(const QString& line);
    void Select(int entry);
    bool Gone() const { return Closing != 0; }
    void AutoFileWrite();

    // The exit requests of the closing.
    void Exit();
    // Lets events run between two lines of the run, where the watchdog
    // polls when due; true when the run must end (stopped or closing).
    bool EventPoint();
    // The pause the amplifier needs after a move, with no request of the
    // run between; events run meanwhile. `forRun`: a stop ends it (false).
    bool Settle(bool forRun);
    // The run ends: stopped (since its press), or the window closes.
    bool RunEnded() const;
    // The program group's rows, and the runner that holds the stop: a stop
    // asked after Start's press ends the run and its checks.
    std::vector<QByteArray> rows_;
    SeqRun Run{rows_, -1};
    double watchAt_ = 0; // when the run's watchdog polls next
    bool inTick_ = false;
    // The amplifier stopped answering and "0001" has said so: the requests
    // that follow (the stop, the waits) fail without a box of their own
    // until an answer comes again.
    bool linkLost_ = false;
    // `once`: the answer to a request sent only once (a move), judged as such.
    bool Judge(const QByteArray& reply, bool once = false);
    bool activated_ = false;
    QString autoPath_; // the program path the automatic start named
};

// The main window's ties: the analysis menu's gain-search item, which is
// off while program operation or its editor is the active window.
struct PrgHooks {
    std::function<void(bool)> GainSearchEnable;
};
PrgHooks& PrgHooksGet();

QWidget* MakePrgope();
bool LoadPrgope(QWidget* w);
// The loaded program operation window, or nullptr.
prgope_frm* PrgopeWindow();

} // namespace testop
