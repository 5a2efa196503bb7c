#pragma once
// The input/output function displays: which of the amplifier's input and
// output functions are on, every 200 ms. `funcdsp_frm` (type 14) shows the
// functions of the current station as labels; `funcdsp2_frm` (type 12)
// shows a grid of functions by axis, reading each connected axis at its own
// station. While either is open the forced-output item of the Test menu is
// off.
#include "monitor/pageutil.h"
#include "monitor/passcursor.h"
#include "platform/windows.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace monitor {

// One record of a function map file: abbreviation (trailing blanks
// removed; empty: no function) and its bit counted across the words.
struct FuncMapRec {
    QString Name;
    int Bit = 0;
};
constexpr int FuncRecLen = 8;
std::vector<FuncMapRec> FuncMapParse(const QByteArray& data);

// The function words of one list mapped onto rows: record pointer and row
// number run on from word to word; a record whose bit lies beyond word w
// ends the word. `show(row, on)` is called for each function of word `w`
// (1-based) and gives the row to the next record.
struct FuncWalk {
    const std::vector<FuncMapRec>* recs = nullptr;
    size_t r = 0;
    int k = 0;
    template <class F> void Word(int w, quint32 word, F show) {
        for (; r < recs->size(); ++r) {
            const FuncMapRec& rec = (*recs)[r];
            if (rec.Bit > 32 * w - 1)
                break;
            if (rec.Name.isEmpty())
                continue;
            const int bit = rec.Bit - 32 * (w - 1);
            show(k++, rec.Name, bit >= 0 && bit <= 31 && (word >> bit & 1u));
        }
    }
};

class funcdsp_frm : public MoniPage {
    Q_OBJECT
  public:
    explicit funcdsp_frm(QWidget* parent = nullptr);

    bool Form_Load();
    // One read of every function word: "0" when done, "" when a reply check
    // failed or the page is closing.
    QString DiDoRead();
    void Labelinit();

    std::array<QLabel*, 50> Label4{}; // input functions
    std::array<QLabel*, 50> Label5{}; // output functions
    std::array<QLabel*, 2> Label1{}, Label2{}, Label3{};
    std::array<QPushButton*, 2> Command1{};
    QTimer* Timer1;

    bool LoadFailed = false;
    bool Activated = false;
    bool Primed = false;
    bool CloseReq = false;
    int DiCount = 0, DoCount = 0;

  public slots:
    void Form_Activate() override;
    void Timer1_Timer();
    void Command1_Click(int index);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    // Reads function word `w` (from 1) of the inputs or outputs: false when
    // the read is to end (a failed check has closed the page, or it closes).
    bool Read(bool output, int w, QByteArray& reply);

    QStringList texts_;
    std::vector<QByteArray> rows_;
    bool ticking_ = false;
    PassCursor pass_;
};

class funcdsp2_frm : public MoniPage {
    Q_OBJECT
  public:
    explicit funcdsp2_frm(QWidget* parent = nullptr);

    bool Form_Load();
    // One read of every function word of axis index `axis` at station
    // character `station`: "0" when done or stopped by the closing, "" when
    // a reply check failed.
    QString DiDoRead(const QByteArray& station, int axis);
    QString SigNameLoad();
    void Labelinit(int mode);

    std::array<QLabel*, 40> Label4{};                 // input function names
    std::array<QLabel*, 20> Label5{};                 // output function names
    std::array<std::array<QLabel*, 40>, 8> InCell{};  // by axis index, input rows
    std::array<std::array<QLabel*, 20>, 8> OutCell{}; // by axis index, output rows
    std::array<QLabel*, 3> Label22{}, Label26{}, Label27{};
    std::array<QLabel*, 16> Label23{};
    std::array<QLabel*, 8> Label25{};
    std::array<QFrame*, 3> Line1{};
    std::array<QLabel*, 2> Label1{}, Label2{}, Label3{};
    std::array<QPushButton*, 2> Command1{};
    QTimer* Timer1;

    bool LoadFailed = false;
    bool Activated = false;
    bool Primed = false;
    bool CloseReq = false;
    int DiCount = 0, DoCount = 0;
    int DiRows = 0, DoRows = 0;
    int SavedSta = 0;
    QByteArray LastAxisChar;

  public slots:
    void Form_Activate() override;
    void Timer1_Timer();
    void Command1_Click(int index);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    enum class ReadEnd { Done, Primed, Stop, Failed };
    ReadEnd WordsRead(const QByteArray& station, int axis, bool output);
    void CurrentStation(int number);

    QStringList texts_;
    std::vector<QByteArray> rows_;
    bool ticking_ = false;
};

} // namespace monitor
