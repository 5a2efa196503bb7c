#pragma once
// The memory monitor: reads the amplifier's memory by address in two
// columns of four units, refreshed every 100 ms, and writes one unit. Opened
// only by the version window's hidden key.
#include "platform/windows.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace mainwin {

// Address rules of the monitor, by amplifier type and unit width (1, 2, 4).
namespace memaddr {

// The types whose addresses are normalised (all but 1, 2, 3, 4 and 8).
bool UsesDatamod(int type);
// `text` normalised: types 10-15 sign-extend 00008000-0000FFFF to
// FFFF8000-FFFFFFFF; the other normalised types fold 80000000 and above to
// 8000-FFFF for word and long units. A text that is not 8 hexadecimal
// digits, and every text of the other types, comes back unchanged.
QString Datamod(const QString& text, int width, int type);
// Base from which units 1 to 3 count, and whether bit 31 is set again on
// them (types 10-15).
struct Base {
    uint32_t b = 0;
    bool high = false;
};
Base UnitBase(uint32_t u, int type);
// Address of unit k (1 to 3) from start address u; false when it passes
// 7FFFFFFF before bit 31 is set again, which the monitor refuses.
bool UnitAddress(uint32_t u, int k, int width, int type, uint32_t& out);
// Exactly `n` hexadecimal digits once upper-cased.
bool HexField(const QString& text, int n);
// Value of unit at `address` from a good read reply (without station
// character): the data characters the width and type select.
QByteArray UnitValue(const QByteArray& reply, int width, int type, uint32_t address);

} // namespace memaddr

class debugmod_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit debugmod_frm(QWidget* parent = nullptr);

    // False when its texts could not be loaded (the window is then gone).
    bool Form_Load();
    Q_INVOKABLE void Form_Activate();
    void Form_Unload();
    void Option1_Click();
    void Command1_Click(int index);
    void Timer1_Timer();

    // Text11, Text22, Text33 (n = 1, 2, 3): exactly 8 hexadecimal digits
    // (after upper-casing) give 1, anything else 0.
    int InputChk(int n) const;
    QString Datamod(const QString& text) const;
    QString Dataread(int m);
    QString Datawrite();

    // Key handlers of the four text boxes; `key` is the character typed
    // (13 for Enter).
    void Text_GotFocus(QLineEdit* box);
    void Text_LostFocus(QLineEdit* box);
    void Text_KeyPress(QLineEdit* box, int key);

    int Width() const { return width_; }
    bool TimerRunning() const;

    std::array<QLabel*, 9> Label1{};
    std::array<QLabel*, 3> Label2{}, Label4{};
    std::array<QLabel*, 4> Label3{}, Label5{};
    QLabel *Label6, *Label7;
    QGroupBox* Frame1;
    std::array<QRadioButton*, 3> Option1{};
    QLineEdit *Text11, *Text22, *Text33, *Text44;
    std::array<QPushButton*, 2> Command1{};
    QTimer* Timer1;
    QStringList texts;
    std::vector<QByteArray> cmdRows; // rows 0 to 6 of the command group
    int LoadFailed = 0;
    int Identified = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    enum FieldFault { FieldOk, FieldBad, FieldNoRoom };
    QLineEdit* Box(int n) const;
    // Message for the fault ("0014", or "0372" when the units would pass
    // the top), then the field selected and focused.
    void Refuse(QLineEdit* box, FieldFault fault);
    // Command code and data number of row `i`; false (with a message) when
    // the command table gave no such row.
    bool Row(int i, QByteArray& cmd, QByteArray& dn);
    bool Identify();
    FieldFault StartFieldError(int n) const;

    int width_ = 4;
    bool busy_ = false;    // an exchange of a read is under way
    bool closing_ = false; // the close was accepted; handlers still on the stack stop
};

// Opens the memory monitor or brings it forward (the hidden key's hook).
void OpenDebugmod();
// Makes the version window's hidden key open the memory monitor.
void RegisterMemoryMonitor();

} // namespace mainwin
