#pragma once
// The multi-axis monitor: up to 16 monitor items taken from the unit of a
// multi-axis amplifier and from the axes behind it, each polled at its own
// station every 100 ms; the choice is kept for the next opening and checked
// against the unit's axes when the window opens. Its dialog `TjkSel_frm`
// chooses the items axis by axis. On the single-axis types whose menu offers
// it, it watches the items of the amplifier at the current station.
#include "monitor/monishared.h"
#include "monitor/pageutil.h"
#include "monitor/passcursor.h"
#include "monitor/pollpace.h"
#include "platform/windows.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace monitor {

// The station character the items of axis row `r` are polled at.
QByteArray MultiRowStation(int r);

class TjkMoni_frm : public MoniPage {
    Q_OBJECT
  public:
    explicit TjkMoni_frm(QWidget* parent = nullptr);

    // False when the window is to go (it could not be loaded).
    bool Form_Load();
    void MoniClear();

    QLabel* Label1;
    std::array<QLabel*, 16> Label2{}; // item names
    std::array<QLabel*, 16> Label3{}; // values
    std::array<QLabel*, 16> Label4{}; // units
    std::array<QLabel*, 16> Label5{}; // axis captions
    std::array<QLabel*, 2> Label6{};
    std::array<QPushButton*, 3> Command1{};
    QTimer* Timer1;

    bool LoadFailed = false;
    bool Activated = false;
    bool CloseReq = false;

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Timer1_Timer();
    void Command1_Click(int index);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    // True when the stored choice names an axis the unit no longer has (or,
    // type 12, one whose station changed); false also after a failed read,
    // which sets LoadFailed.
    bool ConfigChanged();
    void RowsEmpty();
    void Poll();

    QStringList texts_;
    std::vector<QByteArray> rows_;
    std::unique_ptr<PollPace> pace_;
    PassCursor pass_;
};

class TjkSel_frm : public platform::Form<QDialog> {
    Q_OBJECT
  public:
    explicit TjkSel_frm(TjkMoni_frm* page, QWidget* parent = nullptr);

    bool Form_Load();
    // Stores the lines selected for the current axis into the working
    // table; false when the 16-item limit refuses them.
    bool SelStore();

    QComboBox* Combo1;
    QListWidget* List1;
    std::array<QPushButton*, 2> Command1{};

    bool LoadFailed = false;
    bool Activated = false;
    int CurAxis = 0;
    int LastItem = -1;
    int SelCount = 0;
    int OkDone = 0;
    QStringList ItemNames, ItemUnits, ItemCmds;
    MultiTable WorkCopy{};

    void done(int r) override;

  public slots:
    void Form_Activate();
    void Combo1_Click(int index);
    void Command1_Click(int index);

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    // The working table's row of axis `axis` (a station number), -1 for none.
    int AxisRow(int axis) const;
    void AxisChoose(int index);
    bool EntryAdd(const QString& text, int station);

    QPointer<TjkMoni_frm> page_;
    QStringList texts_;
    std::vector<QByteArray> rows_;
    bool choosing_ = false;
    bool emptyClose_ = false; // the item count could not be read
};

} // namespace monitor
