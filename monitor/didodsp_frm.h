#pragma once
// The input/output signal display: the state of the amplifier's input and
// output pins at the current station, every 200 ms. The older types answer
// signal by signal with a code named in "didoinf.dat"; the others answer
// 32-bit words whose bits the pin maps name; type 12 chooses between its
// base and extension I/O units.
#include "monitor/pageutil.h"
#include "monitor/passcursor.h"
#include "platform/windows.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace monitor {

// One record of a pin map file: pin name (16 characters, trailing blanks
// removed; empty: no pin at this bit), word and bit.
struct PinMapRec {
    QString Name;
    int Word = 0;
    int Bit = 0;
};
constexpr int PinRecLen = 23;
// The records of a pin map's bytes (a short tail is no record).
std::vector<PinMapRec> PinMapParse(const QByteArray& data);

// One record of a unit map file: unit number, first and last word, first
// pin record. RunError when a number field holds no number.
struct UnitMapRec {
    int Unit = 0, FirstWord = 0, LastWord = 0, FirstRec = 0;
};
constexpr int UnitRecLen = 31;
UnitMapRec UnitMapParse(const QByteArray& rec);

class didodsp_frm : public MoniPage {
    Q_OBJECT
  public:
    explicit didodsp_frm(QWidget* parent = nullptr);

    bool Form_Load();
    // Newer types: one read of every word; "0" when done, "" when a reply
    // check failed (the page has then closed) or the page is closing.
    QString DiDoRead();
    void Labelinit();

    std::array<QLabel*, 50> Label4{}; // inputs
    std::array<QLabel*, 50> Label5{}; // outputs
    std::array<QLabel*, 2> Label1{}, Label2{}, Label3{};
    QLabel* Label6;
    QComboBox* Combo1;
    std::array<QPushButton*, 2> Command1{};
    QTimer* Timer1;

    bool LoadFailed = false;
    bool Activated = false;
    bool Primed = false;
    bool CloseReq = false;
    int DiCount = 0, DoCount = 0;
    int DualPinMode = 0;
    int UnitIndex = 0;

  public slots:
    void Form_Activate() override;
    void Timer1_Timer();
    void Combo1_Click(int index);
    void Command1_Click(int index);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    bool Older() const;
    // The unit map record of `unit` (1 base, 2 extension) for inputs or
    // outputs: searched (`search`) or taken by number.
    UnitMapRec UnitMap(bool output, int unit, bool search) const;
    // The words of the inputs or outputs a read takes and the pin records
    // that name their bits (from record `start`).
    struct WordList {
        WordRange range;
        size_t start = 0;
        std::vector<PinMapRec> recs;
    };
    WordList Words(bool output) const;
    // Shows the pins of word `w` of `list`, whose value is `word`.
    void WordShow(bool output, const WordList& list, int w, quint32 word);
    // Reads signal or word `n` (from 1) of the inputs or outputs: false when
    // the read is to end (a failed check has closed the page, or it closes).
    bool Read(bool output, int n, int length, QByteArray& reply);
    // Older types: one read of every signal; false when it ended early.
    bool OldRead();
    void PinShow(bool output, int k, const PinMapRec& rec, quint32 word);

    QStringList texts_;
    std::vector<QByteArray> rows_;
    bool ticking_ = false;
    PassCursor pass_;
    // Older types: the label signal i of a pass takes (inputs, then outputs).
    std::vector<int> oldLabel_;
};

} // namespace monitor
