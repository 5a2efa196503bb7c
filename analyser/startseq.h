#pragma once
// The analyser screen's start button: checks the entries and the amplifier,
// reads the amplifier's identification once per opening of the screen,
// puts the amplifier into test mode and analyser mode and writes the
// excitation settings. The screen owns one of these and acts on the result.
#include <QByteArray>
#include <QString>

#include <array>

namespace analyser {

// What the sequence reads from and writes to the screen.
struct StartSeqUi {
    std::array<QString, 2> Text1{QStringLiteral("50"), QStringLiteral("10")};
    int Option1 = 0;  // selected excitation mode option
    int IdRead = 0;   // 1 once the identification was read
    QString Label2_1; // amplifier name from the identification
    bool Label1_1Visible = false;
    int SelectedField = -1; // the entry refused by the input check
};

class AnaStartSeq {
  public:
    enum class Result {
        Stop,        // the click ends; the screen stays
        CloseScreen, // the screen is to be unloaded
        Confirm,     // the start confirmation is to be shown
        Busy,        // a sequence is already running: this click is ignored
    };

    // `row6` is the screen's sixth command row ("CC DD"), the alarm check
    // of the unit on types 12 and 13.
    Result Run(StartSeqUi& ui, const QByteArray& row6);

    // 1 when an entry is not digits only or out of range ("0014"), else 0.
    int InputChk(StartSeqUi& ui);
    // Writes both settings; 1 only when the input check failed.
    int Datawrite(StartSeqUi& ui);
    // 1: the parameter-block setting opens the extended blocks; 0: it does
    // not (or the type has no such setting); 2: link failure or alarm.
    int AnaBlockChk();

    bool Running() const { return busy_; }
    // Undoes what the last sequence changed in the amplifier (an aborted one
    // does so itself).
    void Restore();

  private:
    Result Sequence(StartSeqUi& ui, const QByteArray& row6);

    bool busy_ = false;
    bool selectSent_ = false;
    bool testEntered_ = false;
    bool paraChanged_ = false;
    bool anaModeSent_ = false;
};

// Settings of the parameter-block parameter that open the extended blocks
// for the analyser: five on types 10, 12, 14, 15; six on types 11 and 13.
bool AnaBlockOpen(int ampType, const QString& last4);

// Step 13's new value field: the seventh character becomes "1" (bits 4 to 7
// of the 32-bit value cleared, bit 4 set), upper case. Empty when the field
// is not eight hexadecimal characters.
QString AnaParaMark(const QString& field);

} // namespace analyser
