#pragma once
// The pin assignment window: pin by pin, which device each input and output
// pin carries (type 12: per I/O unit, with its slot), read from the
// amplifier behind the parameter-block gate, with the dual-use pin of type
// 14 and the clearing of one pin.
#include "devassign/devtables.h"
#include "platform/windows.h"

#include <QColor>
#include <QStringList>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace devassign {

class SheetJob;

class FUNCDEV2_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit FUNCDEV2_frm(QWidget* parent = nullptr);
    bool Form_Load();
    bool LayoutInit();
    // Widens the slot and function columns to the longest slot and device
    // names the type offers, moving the columns and controls after them.
    void FitColumns();

    // Pin names of the tables and of the pin labels; "0" done, "1" failed.
    QString DiDoPinRead();

    // Codec: pack a row, unpack a value into a row, blank and redraw.
    void SetDevData(int direction, int row, const QString& slot);
    void GetDspData(int row, const QString& slotChar, const QString& code, int direction);
    void ClearDsp();
    void DataDsp();

    // Traffic.
    QString Dataget(const QByteArray& cmd, const QByteArray& dataNo, QByteArray& dispType,
                    QByteArray& raw);
    int Servowrite(char writeMode, const QString& value, int paraNo);
    QString PrBlkChk();
    void AllDevread();
    void AllautoRead();

    // The conflict rule, one for the drop and the check: a device `name` in
    // slot `slot` on a pin of `direction` collides with device `otherName`
    // in `otherSlot` on another pin of that side when it is the same device
    // and, on type 12, the slots collide (type 14: wherever it sits).
    static bool Collide(int direction, const QString& name, const QString& slot,
                        const QString& otherName, const QString& otherSlot);
    // The conflict check of the unit shown; ReadIFUCmp checks the base unit,
    // ReadKX7Cmp the extension unit (type 14: the amplifier's own pins).
    // They paint conflicting rows red and count them; they read DiEditRow
    // and DoEditRow.
    void UnitCmp();
    void ReadIFUCmp();
    void ReadKX7Cmp();
    // The pins of the unit shown checked afresh, earlier marks gone, after
    // its tables were replaced as a whole (a file loaded, a read): "0192"
    // when a pin is marked.
    void MarkConflicts();
    // Every pin row back to the window background.
    void UnpaintRows();

    // A palette entry of caption `caption` ("ABBR:Name") dropped on input
    // (DiDragDrop) or output row `row`: assigns, clears or refuses it.
    void DiDragDrop(int row, const QString& caption);
    void DoDragDrop(int row, const QString& caption);

    // Comparing with and writing to the amplifier (the unit shown).
    void AllDevVerify();
    void AllDevWrite();

    // Initial values of the definition file: GetInit fills every table;
    // DevInit(0) refreshes the device lists, DevInit(1) resets the unit shown
    // (type 12) or everything (type 14).
    void GetInit();
    void DevInit(int firstflg);

    // The File menu's Print: the assignment sheets of the type, one page
    // each (type 12: base unit, extension unit, check sheet; type 14: the
    // amplifier's pins, check sheet; other types nothing). A printer failure
    // throws RunError 482 and ends the print; the pages before it go out.
    // A cancelled print dialog prints nothing.
    void devPrint();
    // Sheet `sheet` (0, 1 pin sheets, 2 check sheet) as the next page of
    // `job`; other numbers add nothing. False when the print dialog was
    // cancelled.
    bool Print_Dev(int sheet, SheetJob& job);

    // Window state.
    int CurUnit = 0;
    QString StaText = QStringLiteral("-1");
    int ReadBusy = 0;
    int LoadFailed = 0;
    int DiEditRow = -1, DoEditRow = -1;
    int DiErrCount = 0, DoErrCount = 0;
    int DiPartnerRow = -1, DoPartnerRow = -1;
    int DiMapCount = 0, DoMapCount = 0;
    QStringList DevText;

    // Controls.
    QLabel* Label9 = nullptr;
    QComboBox* Combo1 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    std::array<QLabel*, 2> Label8{};
    std::array<QLabel*, 9> Label7{};
    std::array<QLabel*, 42> Label1{}, Label2{}, Label3{};
    std::array<QLabel*, 18> Label4{}, Label5{}, Label6{};
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    std::array<QPushButton*, 4> Command1{};
    std::array<QLabel*, 2> Label11{};

    // Cell of a row: column 0 pin name, 1 slot, 2 device (direction 1 =
    // inputs). RunError 9 outside the rows.
    QLabel* Cell(int direction, int column, int row) const;

    QColor RowColor(int direction, int row) const;
    void SetRowColor(int direction, int row, const QColor& c);
    static const QColor ConflictColor;

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Combo1_Click(int index);
    void Command1_Click(int index);
    void Option1_Click(int index);
    void Label3_Click(int row);
    void Label6_Click(int row);

  protected:
    void closeEvent(QCloseEvent* e) override;
    void QueryUnload(int& cancel) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void SelectUnitStation();
    void DragDrop(int direction, int row, const QString& caption);
    void UnitCheck(int unit);
    int LastRow(int direction) const;
    bool DevCheckPin(int direction, int row, const QString& code, QString& list);
    void ClearPin(int direction, int row);
    void ShowRows(int inputs, int outputs);
    bool optionSync_ = false;
};

} // namespace devassign
