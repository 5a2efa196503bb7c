#pragma once
// The machine analyser's windows: the analyser screen `macana_frm`, the two
// start confirmations `manaope_frm` and `manamsg_frm`, the measurement run
// `manadat_frm` and the hidden print layout `prtmacana_frm`; and the result
// files ("*.hgf") the File menu reads and writes for the screen.
#include "analyser/anaplot.h"
#include "analyser/startseq.h"
#include "tuning/tunform.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <array>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace analyser {

// ---- The analyser screen -------------------------------------------------

class macana_frm : public tuning::TunForm {
    Q_OBJECT
  public:
    macana_frm();
    bool Form_Load();
    void Form_Activate() override;
    Q_INVOKABLE void Form_Deactivate();

    // The reset of the result and of the screen's defaults.
    void Init();
    // Gain grid and curve, phase grid and curve at the current scale.
    void DrawBoth();
    void Redraw();                     // the redraw button
    void ComboGainApply();             // dB per division
    void ComboPhaseApply();            // degrees per division (the user's choice)
    void Shift(bool gain, int index);  // one division (0 down, 1 up)
    void ScaleFit();
    void MarkerEnter(bool second);     // Enter in Text3 (second) or Text4
    void TabClick(int page);
    void CompositeToggle();
    void Start();                      // the start button
    // The controls that talk to the amplifier or open windows that do, and
    // the File items, are off while a measurement is under way.
    void BusyRefresh();
    // The load-inertia ratio of the result held (`Label14`).
    void RatioShow();
    // The amplifier's identification (`Label2(1)`) under its heading, read.
    void IdShow(const QString& name);
    // A measurement's result put back on a screen whose load has cleared
    // it (the screen closed while the measurement went on).
    void MeasuredShow();
    // The two settings' check (`InputChk`): "0014" and the bad entry
    // selected with the focus when one is refused.
    bool SettingsOk();
    // A start sequence waits on the amplifier.
    bool StartRunning() const { return seq_.Running(); }

    QLabel* Picture1;
    QLabel* Picture2;
    AnaPicture Pic1, Pic2;
    std::array<QLabel*, 6> Label3{}, Label4{};
    std::array<QLabel*, 7> Label15{}, Label16{};
    std::array<QLineEdit*, 2> Text1{};
    std::array<QRadioButton*, 2> Option1{};
    std::array<QPushButton*, 2> Command1{}, Command2{};
    std::array<QPushButton*, 2> Command3{}, Command4{};
    QPushButton *Command5, *Command6, *Command7, *Command8;
    QComboBox *Combo1, *Combo2;
    QLineEdit *Text3, *Text4;
    QTabBar* SSTab1;
    QWidget* Picture4_0;
    QWidget* Picture4_1;
    std::array<QLabel*, 2> Label1{}, Label2{};
    QLabel *Label10, *Label11, *Label14;
    std::array<QLabel*, 4> Label6{}, Label7{};

    std::array<QByteArray, 6> CmdRows;
    int IdRead = 0;
    int ScreenReady = 0;
    int PhaseUserChg = 0;

  protected:
    bool Form_KeyDown(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void ResultShow();
    void ShowPictures();
    void RelabelGain(int d);
    bool ResultHeld() const;
    void BusyControls(bool busy);
    bool IsActiveChild() const;
    AnaStartSeq seq_;
    int tabPage_ = 0;
    bool exitReq_ = false; // the end of the program waits for the start sequence
};

// True while a measurement is under way: the screen's start sequence, its
// two confirmations or the measurement window. Nothing else may then talk
// to the amplifier for the analyser or change the analyser's data.
bool AnaMeasuring();
// The analyser screen's controls follow AnaMeasuring() again (posted, so
// that a window closing now has left the table of windows).
void AnaScreenRefresh();
// The analyser screen shown again when a measurement closes; `measured`:
// with the result the measurement has just made.
void AnaScreenAgain(bool measured);

// ---- Start confirmations -------------------------------------------------

// Leaves the analyser mode and the test mode and writes the saved parameter
// back (both Cancels). True when the window is to close.
bool AnaLeave(bool writeBack);

// What both start confirmations share. They only take an answer (a press
// while one of their own requests waits is refused, as every press during
// a wait), and any other way of closing them (the frame, the end of the
// program, a station change) is their Cancel, with everything Cancel
// restores; a close that arrives while a request waits takes effect after it.
class AnaConfirm : public tuning::TunForm {
    Q_OBJECT
  public:
    void Command1_Click(int index) override;

  protected:
    virtual void Ok() = 0;
    // Leaving the analyser; false when the write-back got no answer (the
    // window then stays open).
    bool Cancel();
    // The window closes on its own path (a hand-over, the end of a check).
    void CloseOwn();
    bool Closed() const { return closed_; }
    void closeEvent(QCloseEvent* e) override;

  private:
    bool own_ = false;
    bool closed_ = false;
};

class manaope_frm : public AnaConfirm {
    Q_OBJECT
  public:
    manaope_frm();
    bool Form_Load();
    void Form_Activate() override;
    int RunActive = 0;

  protected:
    void Ok() override;

  private:
    void ModeCheck();
};

class manamsg_frm : public AnaConfirm {
    Q_OBJECT
  public:
    manamsg_frm();
    bool Form_Load();

  protected:
    void Ok() override;
};

// Types 7 and 14: the status word must carry bits 1 and 2 ("0195" and the
// analyser left, without the write-back, when it does not). False when the
// start may not go on; `failed` says whether the request itself failed.
bool AnaStatusWordOk(bool& failed, bool leave);

// ---- The measurement run -------------------------------------------------

class manadat_frm : public tuning::TunForm {
    Q_OBJECT
  public:
    manadat_frm();
    bool Form_Load();
    void Form_Activate() override;
    void Command1_Click(int index) override; // the stop button

    int Tungope();
    int SpdDataGet(int phase);

    int RunActive = 0;
    int AnaStopReq = 0;
    int AnaRunPhase = 0;
    int AnaFailed = 0;
    std::array<QLabel*, 3> Marker{};
    std::array<QProgressBar*, 4> ProgressBar{};
    std::array<QLabel*, 4> Label6{}; // the "%" beside each bar
    QPushButton* Command1Btn;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void Run();
    void AfterRun();
    void StopOp();  // the stop operation of a run: analyser mode ended, window to close
    void EndProc(); // the analyser mode ended after a failed read
    void Unload();  // the restoring sequence of the closing
    void Pause();
    bool running_ = false;
    bool measured_ = false; // the run's result is held, to be shown on the screen
    bool closeReq_ = false;
    bool closed_ = false;
    bool unloading_ = false;
    bool exitReq_ = false; // the end of the program waits for this window
};

// The motor name of `key` ("00" + six characters) at encoder resolution
// `resolution` from "mottyp.dat"; empty when not found.
QString MotorName(const QString& key, quint32 resolution);
// Amplitude digits: rounded half to even, "0" sent as "1", four upper-case
// hexadecimal digits.
QByteArray AmpHex(double v, bool zeroAsOne);

// ---- Print layout --------------------------------------------------------

class prtmacana_frm : public tuning::TunForm {
    Q_OBJECT
  public:
    prtmacana_frm();
    bool Form_Load();
    void Init();

    QLabel* Picture1;
    QLabel* Picture2;
    AnaPicture Pic1, Pic2;
    QLabel *Label11, *Label22, *Label23, *Label24, *Label25;
    std::array<QLabel*, 4> Label6{}, Label7{};
};

// ---- Result files --------------------------------------------------------

// Writes the current result to `UserFilePath` through the save routine;
// false (nothing written) when no result is held or the save failed.
bool HgfFileSave(macana_frm* screen);
// Reads `UserFilePath` onto the screen; false after its message.
bool HgfFileOpen(macana_frm* screen);
// Reads `UserFilePath` into the state only (`AnaJm` kept).
bool HgfFileLoad();
bool MotCnstGet(const QString& name, QString& value);
// The number forms of the file.
QString HgfMant2(double v);
QString HgfMant9(double v);
// The 58-byte records of the current result (960 of them); `storable`
// false when a value would not read back as it is (not finite, past the
// double range once rounded, a text too long or not single-byte).
QByteArray HgfRecords(macana_frm* screen, bool* storable = nullptr);

void RegisterAnalyserForms();

} // namespace analyser
