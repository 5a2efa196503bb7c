#pragma once
// The automatic gain search without its window: the first search level
// along kwpc1, the three trial passes over the grid, the bookkeeping between
// them, the run sequence of the Start button, the result gains and the
// return of the gains to the saved ones. It reaches the amplifier, the
// window's controls, its events and the clock only through `SearchIo`, so
// that it runs the same against the simulated amplifier, in the window, and
// against a scripted peer in the tests.
#include "gainsearch/gsgrid.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace gainsearch {

// Run states of the search window (`GsState`).
enum RunState : int {
    GsReady = 0,
    GsRunning = 1,
    GsStopAsked = 2,
    GsEnding = 3,
    GsDone = 4,
    GsPaused = 5,
    GsWritten = 6,
};

class SearchIo {
  public:
    virtual ~SearchIo() = default;

    // The link: one request and its reply of `length` characters, counted
    // without the station character.
    virtual QByteArray Ask(const QByteArray& cmd, const QByteArray& data, int length) = 0;
    // The reply check (0 usable, 1 refused: it has said why) and the alarm
    // rise (true when an alarm has just come up); the search asks both of
    // every reply, in this order.
    virtual int ChkReply(const QByteArray& reply) = 0;
    virtual bool AlarmRiseChk(const QByteArray& reply) = 0;
    // The window's parameter write of gain-table entry `entry` with write
    // mode "0": 0 written (or read-only), 1 failed (already reported).
    virtual int Servowrite(int entry, const QString& text) = 0;
    // Data number of gain-table entry `entry`.
    virtual QByteArray DataNo(int entry) = 0;
    // The display text of gain-table entry `entry` as the amplifier holds
    // it ("05"); empty when the read failed (already reported).
    virtual QString DataRead(int entry) = 0;
    // The signal bit of "bitpos.dat" in a status word: "1", "0", "" failed.
    virtual QString SigRead(const QByteArray& cmd, const QByteArray& data) = 0;
    virtual int AmpType() = 0;

    // Window events: run what is pending once; while paused, wait for more.
    virtual void Events() = 0;
    virtual void WaitEvents() = 0;
    // The clock of the waits after falling gain steps; no events run.
    virtual void Wait(double seconds) = 0;

    // Messages by number (style as `MsgShow`); the button pressed.
    virtual int Msg(const char* number, int style) = 0;

    // The search window's controls.
    virtual void Progress(int bar, int percent) = 0; // bar 1 to 3
    virtual void TrialValue(double seconds) = 0;     // Label6(0): plain text, shown
    virtual void FailureNote(bool failed) = 0;       // Label7: text 31 or empty
    virtual void SettlingTime(double seconds) = 0;   // Label2: "##0.000sec"
    virtual void StartBack(bool on) = 0;             // Start and Back enabled
    virtual void WriteVerify(bool on) = 0;           // Write and Verify enabled
    virtual void ResultLabels(const std::array<QString, 6>& texts) = 0; // Label4(0..5)
    virtual void AnimationPlay() = 0; // opens "search.avi" and plays it
    virtual void AnimationEnd() = 0;  // stops and closes it
    virtual void PointerBusy(bool busy) = 0; // the main window's hourglass
    // The window, found closed by the first level, is unloaded; the run
    // sequence's checkpoint closes it (its closing handles the restore).
    virtual void Unload() = 0;
    virtual void CloseWindow() = 0;
};

// The search window's state.
struct SearchWindowState {
    int GsState = GsReady;
    std::array<double, 8> GsGain{}; // gain-table entries 3 to 7 (by entry number)
    double GsInertiaRatio = 0;
    double GsEntry4Base = 0, GsEntry7Base = 0;
    double GsW170 = 0;
    double GsJm = 0;
    int GsLevel1Result = 0;
    // What the amplifier holds of entries 3 to 7 as far as the window wrote
    // them since it opened (by entry number; not known: the saved value),
    // and the point of the grid those gains belong to.
    std::array<double, 8> Held{};
    std::array<bool, 8> HeldKnown{};
    double HeldK = 0, HeldW = 0;
    bool HeldPoint = false;
    // The amplifier holds gains a search wrote and has not yet taken back
    // (a stopped or failed search, a Write cut short): a new start keeps
    // the saved gains it still owes instead of reading them again.
    bool SavedOwed = false;
};

class SearchEngine {
  public:
    SearchEngine(SearchIo& io, SearchWindowState& w) : io_(io), w_(w) {}

    // The Start button: preconditions, base values, set-up, first level,
    // passes, grid steps and the result.
    void Start();

    // First level along kwpc1 (0 done or stopped, 1 link failure).
    int At_kwpc1(int kwpc1_end, int SearchCount);
    // One trial pass over the points flagged with StepFlg (0 done or
    // stopped, 1 a link failure or a failed return to the saved gains).
    int ServoDrive(int kwpc1_end, int wsc2_end, SearchGrid& grid, int StepFlg, int& SearchCount);

    // The saved gains (`GsOrigGain`): entries 3 to 8 and 2 read from the
    // amplifier, all or none. False at the first failed read (the caller
    // says "0103").
    bool SavedRead();
    // One step (1 to 10) of the return ramp of gain `num` from `ga` towards
    // its saved text: 0, or 1 when the write failed.
    int RetGain(double ga, int i, const QString& prval, int num);
    // The gains back to the saved ones: the return ramp from what the
    // amplifier holds, then the saved texts exactly, entry 2 with all its
    // digits. 0, or 1 at the first failure (the rest is not written).
    int Restore();
    // The saved texts written exactly (entries 3 to 8, then entry 2 raw).
    // `stopAtFailure` false: failures of entries 3 to 7 are passed over.
    int ExactRestore(bool stopAtFailure);
    // Write: the mode write of entry 2, then the result gains and the ratio
    // (0 all written: state 6; 1 stopped at a failure).
    int WriteResult();

    // The -170 degree frequency of the analyser response.
    static double W170(const std::array<double, 303>& phad, const std::array<double, 303>& wd);
    // GsEntry4Base and GsEntry7Base from GsGain entry 6, AnaJe, GsJm, GsW170.
    void BaseValues(double anaJe);
    // The result gains for the chosen factors into GsGain.
    void ResultGains(double wsc2, double kwpc1);

    SearchGrid Grid; // Mtflg and ev of the running search

  private:
    bool Failed(const QByteArray& reply);
    bool WriteGain(int entry, double value);
    bool WriteText(int entry, const QString& text);
    // What the amplifier holds of entry 3 to 7: the last value written, or
    // the saved one.
    double HeldValue(int entry) const;
    void Trial(double k, double w);
    // Idle or end-of-run poll; false after a failed reply.
    bool Poll();
    // Lets events run once; waits out a pause. The state afterwards.
    int Checkpoint();
    void EndRun(bool startBack);
    int RawMode2(const QString& text);

    SearchIo& io_;
    SearchWindowState& w_;
};

} // namespace gainsearch
