#pragma once
// The running-step display: while a program test run goes on, lists the
// program the amplifier has selected and marks the step it executes,
// refreshed every 50 ms. Its first activation reads the programs from the
// amplifier; it never writes program memory.
#include "platform/windows.h"
#include "program/prgstate.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace ssprog {

class prgope3_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit prgope3_frm(QWidget* parent = nullptr);
    ~prgope3_frm() override;

    bool Form_Load();
    void Form_Activate() override;
    void Timer1_Timer();
    void Command1_Click();

    int RunPrgNoGet(); // -1 after a link failure (the window is closing)
    void PrgRead();
    void StepMark();

    quint32 SumGet() const { return Sum; }
    quint32 Sum = 0;
    QByteArray StepReply;
    int StepIdx = -1;
    int NoProgram = 0;
    int InTimer = 0, InActivate = 0, CloseReq = 0;
    int FirstActivate = -1;
    int ReadDone = 0;
    // The read kept to the window: the PC copy held unsaved changes.
    bool OwnCopy = false;
    std::array<StepWords, PrgCount> OwnWords{};
    QByteArray WordCmd; // "A901"
    std::vector<QByteArray> AdRows;
    QStringList Texts;

    QListWidget* List1 = nullptr;
    std::array<QLabel*, 2> Label1{};
    QLabel* Label2 = nullptr;
    QFrame* Line1 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer* Timer1 = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    QString PrgWordRead(int address, bool& failed);
    bool Ex(int entry, int len, QByteArray& reply);
    void CloseBoth();
    void ListProgram(int p);
    void Form_Unload();

    bool unloaded_ = false;
};

inline const QString PrgOpe3Name = QStringLiteral("prgope3_frm");

} // namespace ssprog
