#pragma once
// The point table window: the positioning points of an amplifier with
// built-in positioning, six values a point, read, edited, inserted and
// deleted, written with read-back and compared.
#include "platform/windows.h"

#include <QString>
#include <QStringList>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace ssprog {

inline const QString PtbName = QStringLiteral("poszq5k_frm");

// Shared with the point-table file routines.
struct PtbShared {
    int PosNowCol = 1;
    int PosLoading = 0;
    void Reset() { *this = PtbShared{}; }
};
PtbShared& Ptb();

// Text of a grid cell, empty when it holds none.
QString GridText(const QTableWidget& g, int r, int c);
// "Point 3, Speed": the cell (r, c) of the point table as its messages name it.
QString PosCellRef(const QTableWidget& g, int r, int c);

// The entry's ranges, which the point-table file's reader and the writes
// hold too: columns 2 to 6 (speed, acceleration, deceleration, dwell,
// auxiliary code) take whole numbers from 0 to PosColMax(c); a position
// takes at most PosDecimalsMax decimals, its digits without the separator
// lying within -PosDigitsMax to PosDigitsMax in every unit.
int PosColMax(int col);
constexpr qint64 PosDigitsMax = 999999;
constexpr int PosDecimalsMax = 3;
// The point rows the window opens with.
constexpr int PosPointsAtLoad = 31;
// True when `text`, with the decimal separator `sep`, is a value the entry
// of column `col` (1 to 6) takes: digits with an optional leading "-" and,
// for a position only, one separator followed by digits.
bool PosValueValid(int col, const QString& text, QChar sep);

class poszq5k_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit poszq5k_frm(QWidget* parent = nullptr);

    bool Form_Load();
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Command1_Click(int index);
    void Command3_Click(int index);
    void Combo1_Click();
    void Grid1_Click();
    void Text1_Enter();
    bool Form_KeyDown(int key);

    QString Dataget(const QByteArray& cmd, const QByteArray& dataNo, QString& fmt);
    int Servowrite(const QString& mode);
    int InputChk();
    void Poswrite();
    void Allposread();
    void Allposwrite();
    void poscmp();
    void posins();
    void posdel();
    void PosGridTop();

    // Decimals digit of unit entry k ('4', '3', '2', '0').
    static char UnitDigit(int k);
    static QString DiffList(const std::vector<std::pair<int, int>>& pointsAndCells,
                            const QString& prefix);

    int PosBusy = 0, PosClosing = 0, PosLoadErr = 0;
    // The points the amplifier holds, as far as the window knows: the table
    // it opens with until Read All brings the amplifier's own count. A file
    // of more points is not taken.
    int PosPoints = PosPointsAtLoad;
    std::array<double, 4> PosMin{}, PosMax{};
    std::vector<std::pair<QByteArray, QByteArray>> PosCmdRows; // code, data number
    QStringList PosTexts;

    QLabel* Label1[3]{};
    QLabel* Label2 = nullptr;
    QLabel* Label3[3]{};
    QTableWidget* Grid1 = nullptr;
    QPushButton* Command1[4]{};
    QPushButton* Command2 = nullptr;
    QPushButton* Command3[2]{};
    QComboBox* Combo1 = nullptr;
    QLineEdit* Text1 = nullptr;

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    QString Cell(int r, int c) const;
    void SetCell(int r, int c, const QString& t);
    void CursorTo(int r, int c);
    int CurRow() const;
    void ClearRow(int r, const QString& zero);
    bool CompareRun(bool writing);
    int LastRow() const;
    // Tells where Write All stopped when an exchange for cell (r, c) failed.
    void WriteAllStopped(int r, int c);
    int unitNow_ = 0;
    // The answer that ended the last exchange that failed, and whether the
    // last cell's write ended on one (rather than on the window's own
    // refusal of its value).
    QByteArray failedReply_;
    bool exchangeFailed_ = false;
    // Write All stops at the first answer that reports an alarm: the first
    // such answer of the run, and whether Write All runs.
    QByteArray alarmReply_;
    bool writingAll_ = false;
    void NoteAlarm(const QByteArray& reply);
};

} // namespace ssprog
