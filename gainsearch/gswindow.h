#pragma once
// The search window `gainsearch_frm`: the last page of the gain-search
// sequence. Start runs the whole search inside its handler; Pause, Resume,
// Stop, Back, End and the close box act by changing the run state, which
// the running search looks at between its trials. Write and Verify send the
// result to the amplifier and check it; closing steps the gains back to the
// saved ones where the state asks for it.
#include "gainsearch/gsengine.h"
#include "platform/windows.h"

#include <QStringList>
#include <QWidget>

#include <array>

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform {
class Animation;
}

namespace gainsearch {

// The window's parameter write of one item (write mode, data number, value
// as display text): 0 written or read-only, 1 failed (already reported).
// It reads the item's format first and the value back afterwards, and on the
// unit types asks the unit for an alarm.
int Servowrite(const QByteArray& writemode, const QByteArray& dataNo, const QString& data);

class gainsearch_frm : public platform::Form<QWidget>, public SearchIo {
    Q_OBJECT
  public:
    explicit gainsearch_frm(QWidget* parent = nullptr);

    bool Form_Load();
    Q_INVOKABLE void Form_Activate();
    void Command1_Click(int index); // Start, Pause/Resume, Stop
    void Command2_Click(int index); // Back, End
    void Command3_Click(int index); // Write, Verify

    SearchWindowState W;
    SearchEngine Engine{*this, W};
    QStringList Texts;

    std::array<QLabel*, 10> Label1{};
    std::array<QLabel*, 18> Label3{};
    std::array<QLabel*, 6> Label4{};
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr; // Label6(0)
    QLabel* Label7 = nullptr;
    std::array<QPushButton*, 3> Command1{};
    std::array<QPushButton*, 2> Command2{};
    std::array<QPushButton*, 2> Command3{};
    std::array<QProgressBar*, 3> ProgressBar{}; // ProgressBar1 to ProgressBar3
    platform::Animation* Animation1 = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;

    // SearchIo.
    QByteArray Ask(const QByteArray& cmd, const QByteArray& data, int length) override;
    int ChkReply(const QByteArray& reply) override;
    bool AlarmRiseChk(const QByteArray& reply) override;
    int Servowrite(int entry, const QString& text) override;
    QByteArray DataNo(int entry) override;
    QString DataRead(int entry) override;
    QString SigRead(const QByteArray& cmd, const QByteArray& data) override;
    int AmpType() override;
    void Events() override;
    void WaitEvents() override;
    void Wait(double seconds) override;
    int Msg(const char* number, int style) override;
    void Progress(int bar, int percent) override;
    void TrialValue(double seconds) override;
    void FailureNote(bool failed) override;
    void SettlingTime(double seconds) override;
    void StartBack(bool on) override;
    void WriteVerify(bool on) override;
    void ResultLabels(const std::array<QString, 6>& texts) override;
    void AnimationPlay() override;
    void AnimationEnd() override;
    void PointerBusy(bool busy) override;
    void Unload() override;
    void CloseWindow() override;

  private:
    bool Form_QueryUnload();
    bool Form_Unload();
    void Verify();
    void Fail(); // the animation stopped and closed after a run-time error
    // A search runs (running, paused or asked to stop).
    bool Running() const;
    // The window closes once no exchange waits.
    void CloseAfterWaits();
    bool closePending_ = false;
};

// The mismatch list that Verify shows.
class gainsearchmsg_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit gainsearchmsg_frm(QWidget* parent = nullptr);
    bool Form_Load();
    Q_INVOKABLE void Form_Activate();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QLabel*, 2> Label3{};
    std::array<QLabel*, 18> Label4{};
    QPushButton* Command1 = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;
};

} // namespace gainsearch
