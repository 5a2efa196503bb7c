#pragma once
// The automatic-ON window: which devices the current pin assignment delivers
// (type 12: to which of the eight slots; type 14: to any pin) and, for each
// input device the amplifier can switch on by itself, whether it does so.
// The settings are read from the amplifier, reset to the definition file's
// initial values, switched by clicking their cells, written with read-back
// and compared. It keeps no copy: everything goes into and comes from the
// shared tables the pin window, the files and the sheets use.
#include "devassign/devtables.h"
#include "platform/windows.h"

#include <QColor>
#include <QStringList>

#include <array>

class QFrame;
class QLabel;
class QPushButton;

namespace devassign {

class DevRing;

class DEVCHK_FRM : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit DEVCHK_FRM(QWidget* parent = nullptr);
    bool Form_Load();

    void AllautoRead();
    void AutoInit();
    void AllAutoWrite();
    void AutoVerify();
    // The display from the shared tables: the clean state of the type, then
    // the rings of the pins' devices and the automatic-ON cells.
    void ShapeInit();
    void DevMapMake();
    // Type 12: switches the cell of input `row` in cell array `column` (2 for
    // slot 1 up to 9 for slot 8); rows 0, 15 and 16 store their flag.
    void AutoCellToggle(int row, int column);
    // Type 14: switches the automatic-ON cell of input row `index`.
    void Label40_Click(int index);
    void PaintAuto();

    QString Dataget(const QByteArray& cmd, const QByteArray& dataNo, QByteArray* dispType = nullptr);
    QString PrBlkChk();
    int Servowrite(char writeMode, const QString& value, int paraNo);

    // The legend samples as designed; the painting takes its colours from
    // the samples themselves.
    static const QColor OffColor;
    static const QColor OnColor;
    static const QColor MarkColor;
    QColor Off() const;
    QColor On() const;

    QStringList DevChkText;
    QString DevChkSta = QStringLiteral("-1");
    int AutoReadBusy = 0;
    int AutoWriteBusy = 0; // 1 while the write or the comparison runs
    int DevChkClose = 0;

    std::array<QPushButton*, 5> Command1{};
    std::array<QLabel*, 2> Label28{}, Label25{};
    std::array<QLabel*, 6> Label26{};
    std::array<QLabel*, 4> Label29{}, Label30{};
    DevRing* Shape9 = nullptr;
    DevRing* Shape10 = nullptr;
    // Slot numbers 1 to 8 (entries 0-7, type 12) and the type-14 cell
    // headings (entries 8 and 9).
    std::array<QLabel*, 10> Label21{}, Label22{};
    // Type 12: input rows (Label1) with the cells of slots 1 to 8 (the
    // arrays Label2 to Label9) and their rings (Shape1 to Shape8); output
    // rows (Label10) with cells Label11 to Label18 and rings Shape11 to
    // Shape18. Index: [slot - 1][row].
    std::array<QLabel*, 19> Label1{};
    std::array<std::array<QLabel*, 19>, 8> InCell{};
    std::array<std::array<DevRing*, 19>, 8> InMark{};
    std::array<QLabel*, 10> Label10{};
    std::array<std::array<QLabel*, 10>, 8> OutCell{};
    std::array<std::array<DevRing*, 10>, 8> OutMark{};
    // Type 14: the input panel (Frame1) and the output panel (Frame2), one
    // row per device: abbreviation, cell, ring.
    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    std::array<QLabel*, 30> Label31{}, Label40{}, Label32{}, Label41{};
    std::array<DevRing*, 30> Shape20{}, Shape21{};

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Command1_Click(int index);

  protected:
    void closeEvent(QCloseEvent* e) override;
    void QueryUnload(int& cancel) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SelectStation();
    void NamesInit();
};

} // namespace devassign
