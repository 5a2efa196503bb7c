#pragma once
// The high-speed monitor: up to four monitor items of the engineer's
// choice, polled every 100 ms; the choice and the last rows shown are kept
// per amplifier type and station kind for the next opening. Its dialog
// `highsel_frm` lists the items of the current station to choose from.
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

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace monitor {

class highmoni_frm : public MoniPage {
    Q_OBJECT
  public:
    explicit highmoni_frm(QWidget* parent = nullptr);

    // False when the display texts could not be loaded: the window is to go.
    bool Form_Load();
    void MoniClear();

    QLabel* Label1;
    std::array<QLabel*, 4> Label2{}; // item names
    std::array<QLabel*, 4> Label3{}; // values
    std::array<QLabel*, 4> Label4{}; // units
    std::array<QPushButton*, 3> Command1{};
    QTimer* Timer1;

    bool LoadFailed = false;
    bool CloseReq = false;
    QByteArray PageSta;

  public slots:
    void Form_Activate() override;
    void Timer1_Timer();
    void Command1_Click(int index);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void RowsClear();
    bool StationKindChanged() const;
    void Poll();

    QStringList texts_;
    std::unique_ptr<PollPace> pace_;
    PassCursor pass_;
};

// The item choice of the high-speed monitor, modal over the page.
class highsel_frm : public platform::Form<QDialog> {
    Q_OBJECT
  public:
    explicit highsel_frm(highmoni_frm* page, QWidget* parent = nullptr);

    // False when the display texts could not be loaded: the dialog is to go.
    bool Form_Load();
    // One character of a memory cell, "" when the read failed.
    QString UnitGet(const QString& address, int position);

    QListWidget* List1;
    std::array<QPushButton*, 2> Command1{};

    bool LoadFailed = false;
    bool Activated = false;
    QStringList ItemNames, ItemUnits, ItemCmds;

  public slots:
    void Form_Activate();
    void Command1_Click(int index);

    // Every way the dialog ends (OK, Cancel, the close box, a failed load)
    // comes here: the page's poll starts again.
    void done(int r) override;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    QPointer<highmoni_frm> page_;
    QStringList texts_;
    std::vector<QByteArray> rows_;
    bool activating_ = false;
};

} // namespace monitor
