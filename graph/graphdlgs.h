#pragma once
// The graph window's two modal setting dialogs: the channel selection
// (graph2Sel_frm) and the trigger setting (graph2Trigger_frm). Each is made
// afresh for one opening, set up from the model and the channel tables, and
// writes the model, the station tables and the stored settings only on an
// accepted OK; every other way of closing it counts as Cancel.
#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace graph {

class graph2_frm;

// Types 12 and 13: the connected axes as station-list entries (text, station
// number), through the connected-axis rows of command group "64". False when
// a read failed (the link has shown its message) or the group is missing
// (the table reader has); a group of more than three rows raises RunError.
bool AxisEntries(std::vector<std::pair<QString, int>>& out);

// The longest tail of a station caption that reads as a number, -1 for an
// empty caption, 0 when not even its last character is a digit.
int StationOfCaption(const QString& caption);

// The program's hidden key combination (setting "Keys/Hidden").
bool IsHiddenKey(const class QKeyEvent* e);

class graph2Sel_frm : public QDialog {
    Q_OBJECT
  public:
    explicit graph2Sel_frm(graph2_frm& owner);

    // The set-up. False when it could not finish: the axis read failed
    // (GraphDlgFail set) or an unexpected error was shown; the dialog is
    // then not to be shown.
    bool Form_Load();

    bool m_bCancel = true;

    std::array<QComboBox*, 2> CmbACh{}, CmbAChColor{}, Combo1{};
    std::array<QComboBox*, 4> CmbDCh{}, CmbDChColor{}, Combo2{};
    std::array<QLabel*, 2> ShapeAChColor{};
    std::array<QLabel*, 4> ShapeDChColor{};
    std::array<QLabel*, 10> lblGraphSel{};
    QLabel* Label1 = nullptr;
    QPushButton *BtnOK = nullptr, *BtnCancel = nullptr;

    void BtnOK_Click();
    void BtnCancel_Click();
    void AChListFill(bool showHidden);

  public slots:
    void reject() override; // Esc and the close box: Cancel

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void Build();
    bool SetUp();
    // The channel lists as wide as their longest entry, the dialog with them.
    void FitChannelLists();
    void ColorSwatch(QComboBox* list, QLabel* swatch);
    bool MultiAxis() const;

    graph2_frm& owner_;
    int defaultDig_ = -1; // item data of the type's default digital signal
};

class graph2Trigger_frm : public QDialog {
    Q_OBJECT
  public:
    explicit graph2Trigger_frm(graph2_frm& owner);

    bool Form_Load(); // as graph2Sel_frm::Form_Load

    bool m_bCancel = true;
    bool EdgeUpSel = true;

    QComboBox *Combo1 = nullptr, *CmbSource = nullptr, *CmbLevel = nullptr,
              *CmbPosition = nullptr;
    QLabel *lblTrgJK = nullptr, *LblUnit = nullptr;
    std::array<QLabel*, 5> lblTriggrt{};
    std::array<QPushButton*, 2> cmdUpDown{};
    QPushButton *BtnOK = nullptr, *BtnCancel = nullptr;

    void BtnOK_Click();
    void BtnCancel_Click();
    void CmbSource_Click();
    void cmdUpDown_Click(int index);
    void TrigSrcListFill(bool showHidden);
    // The level check: true when the level is valid or the source takes none.
    // A refused level gives "0014" and the focus goes back to the box.
    bool LevelCheck();

  public slots:
    void reject() override;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void Build();
    bool SetUp();
    int SourceId() const;
    bool MultiAxis() const;

    graph2_frm& owner_;
    bool checking_ = false;     // a level check (and its message) is under way
    QString refusedText_;       // the level text last refused, until it changes
    bool refused_ = false;
};

} // namespace graph
