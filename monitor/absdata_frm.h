#pragma once
// The absolute encoder's position data, refreshed every 100 ms: two upper
// values, and a block of the values now (left) and at the last home
// position setting (right). The older types 1 to 4 and 8 read most values
// as text and scale one of them; the others read 32-bit numbers.
#include "monitor/diagpage.h"
#include "monitor/passcursor.h"

#include <array>

class QLabel;
class QPushButton;
class QTimer;

namespace monitor {

class absdata_frm : public DiagPage {
    Q_OBJECT
  public:
    explicit absdata_frm(QWidget* parent = nullptr);

    bool Form_Load();
    // One monitor read with row `row`'s command: the display text, or ""
    // after a failed reply or once the page is going.
    QString MoniGet(size_t row, const QByteArray& dataNo);

    std::array<QLabel*, 21> Label1{}; // captions and notes
    std::array<QLabel*, 6> Label2{};  // upper values 0-1, block 2-5
    std::array<QLabel*, 4> Label3{};  // second block line (types 11 and 13)
    QPushButton* Command1;
    QTimer* Timer1;

    bool HiddenShown = false;
    std::array<QByteArray, 2> ScaleNo{};
    std::array<int, 2> ScaleVal{};
    std::array<int, 2> MoniOffset{};

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Timer1_Timer();
    void Command1_Click();

  protected:
    void Form_Unload() override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    bool OldType() const;
    void TickOld();
    void TickNew();
    // A 13-character read of row `row` shown in `label`; false when the
    // tick is to stop.
    bool ReadNew(size_t row, QLabel* label);
    // The older types' data number n + k, decimal, at least two digits.
    QByteArray OldDn(int k) const;

    bool ticking_ = false;
    int n_ = 0;                       // row 0's data number read as decimal
    std::array<bool, 2> scaleOk_{};   // the scale value is a 16-bit number
    PassCursor pass_;                 // the newer types' values
};

// ScaleVal(1) / ScaleVal(0) x v rounded to a 32-bit integer, halves to the
// even neighbour; false when the scale is 0 or the result leaves 32 bits.
bool ScaledValue(qint64 num, qint64 den, qint64 v, qint32& out);

} // namespace monitor
