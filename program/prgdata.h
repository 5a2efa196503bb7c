#pragma once
// The program data window: moves the 16 programs between the PC and the
// amplifier's program memory, compares them, shows the step counts and
// opens the editors.
//
// Program memory: 126 words of 32 bits. Word 0 holds STOP; words 1 to 120
// the programs back to back, each ending with STOP, 0 behind the last;
// words 121 to 124 the start address of each program, one byte each,
// program 1 in the top byte of word 121; word 125 the sum modulo 2^32 of
// words 0 to 124.
#include "platform/windows.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ssprog {

// The program line of a step word: keyword and argument, "Damaged!" for a
// top byte that is no command; no line end.
QString PrgWordLine(quint32 word);

class prgope2_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit prgope2_frm(QWidget* parent = nullptr);
    ~prgope2_frm() override;

    bool Form_Load();
    void Command1_Click(int index);

    void SumClear();
    void SumAdd(quint32 word);
    quint32 SumGet() const;
    QString PrgWordRead(int address);
    bool PrgWordWrite(int address, quint32 word);
    static QString PrgWordText(quint32 word);
    bool ArgRangeRead();
    void PrgRead();
    void PrgWrite();
    void PrgCompare();
    void CtrlLock(int on);
    void StepCountsShow();

    qint64 SumHi = 0, SumLo = 0;
    int CompareMode = 0;
    int CmpListShown = 0;
    int DirEmpty = 0;
    int ReadErr = 0;
    int Unloaded = 0;
    int SumBad = 0; // the last read met a checksum mismatch
    std::array<QByteArray, 6> Cmd{};
    QStringList Texts;

    std::array<QPushButton*, 5> Command1{};
    QComboBox* Combo1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QListWidget* List1 = nullptr;
    std::array<QLineEdit*, 2> Text1{};
    QLabel* Label2 = nullptr;
    std::array<QLabel*, 3> Label1{};
    std::array<QLabel*, 3> Label4{};
    std::array<QLabel*, 2> Label5{};
    std::array<QLabel*, 2> Label6{};
    QLabel* Label3 = nullptr;

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void QueryUnload(int& cancel) override;

  private:
    void CmpListShow(bool on);
    void SetHeight(int twips);
    bool LoadRows();
};

// Window name of the program data window.
inline const QString PrgDataName = QStringLiteral("prgope2_frm");

} // namespace ssprog
